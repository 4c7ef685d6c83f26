/*
 * Checks what a profile derives from its settings: wall and layer counts, mouse actions,
 * micrometre values, text with tags filled in, and the argument list for the slicing engine. A
 * test changes the records through the pointers that profile hands out, calls one function and
 * compares the result, usually starting from the values in fillFixture(). The engine list
 * alternates "-s" with "key=value", and keysOf() and valueOf() take it apart. Tests that depend on
 * the time pass a fixed clock, and no state is kept between tests.
 */
#include "defaultpreferenceloader.h"
#include "defaultprofileloader.h"
#include "profile.h"

#include <QtTest>

#include <climits>
#include <cmath>
#include <limits>

// Slots ending in _data fill the table for the slot of the same name, which Qt Test then runs once
// per row. The class has no members, so the tests can run in any order or alone.
class tst_Profile : public QObject
{
    Q_OBJECT

private slots:
    void freshProfile();
    void walls_data();
    void walls();
    void solidLayers_data();
    void solidLayers();
    void mouseControl_data();
    void mouseControl();
    void conversions_data();
    void conversions();
    void indexedGettersStayInRange();

    void tags_data();
    void tags();
    void clockTags();

    void engineListOfBuiltInProfile();
    void engineListIsPairs();
    void engineList_data();
    void engineList();
    void engineListFullInfill();
    void adhesionBlock_data();
    void adhesionBlock();
    void gcodeEntries_data();
    void gcodeEntries();
    void startPrefix_data();
    void startPrefix();
};

namespace {

// A profile with distinct, easily recognised values in every record.
void fillFixture(profile &p)
{
    // The machine values are the built-in defaults: 205 x 205 x 200, one extruder, no heated bed.
    // Records not touched below keep what a fresh profile gives them. Many expected numbers in the
    // tables follow from this function, so a change here reaches rows far away.
    defaultPreferenceLoader().loadPreferenceSettings(QString(), p.getPreferenceSettings());
    baseSettings &b = *p.getBaseSettings();
    b.LayerHeight = 0.2;
    b.ShellThickness = 0.8;
    b.BottomTopThickness = 0.6;
    b.FillDensity = 20;
    b.PrintSpeed = 50;
    // The four temperatures differ so that a mixed-up index shows. The 0 for the third extruder
    // makes the fall back to the first temperature visible in startPrefix().
    b.PrintingTemperature[0] = 210;
    b.PrintingTemperature[1] = 215.5;
    b.PrintingTemperature[2] = 0;
    b.PrintingTemperature[3] = 230;
    b.supportType = 2;
    b.platformAdhesionType = 0;
    b.enableRetraction = 1;
    b.PrintBedTemperature = 60;
    b.supportDualExtrusionType = 1;
    b.numExtrusion = 1;
    advancedSettings &a = *p.getAdvancedSettings();
    a.NozzleSize = 0.4;
    a.RetractionSpeed = 40;
    a.RetractionDistance = 4.5;
    a.RetractionDualAmount = 16.5;
    a.InitialLayerThickness = 0.3;
    a.CutOffObjectBottom = 0.25;
    a.DualExtrusionOverlap = 0.15;
    a.TravelSpeed = 150;
    a.BottomLayerSpeed = 20;
    a.InfillSpeed = 80;
    a.SolidareaSpeed = 45;
    a.Inset0Speed = 30;
    a.InsetxSpeed = 60;
    // The .9 here and in FilamentFlow tells cutting off from rounding: the engine list must hold 5
    // and 99, not 6 and 100.
    a.MinimalLayerTime = 5.9;
    a.EnableCoolingFan = 1;
    expertSettings &e = *p.getExpertSettings();
    e.LineCount = 3;
    e.StartDistance = 3.5;
    e.FanOnLayerNumber = 2;
    e.FanSpeedMin = 40;
    e.FanSpeedMax = 90;
    e.MinimumSpeed = 10;
    e.CoolHeadLift = true;
    // Top and bottom are set differently so that a swap of the two skin counts is noticed: the
    // engine list gets 4 for the top and 0 for the bottom.
    e.SolidInfillTop = true;
    e.SolidInfillBottom = false;
    e.InfillOverlap = 15;
    e.MaterialAmount = 75;
    e.BrimLineAmount = 20;
    e.ExtraMargin = 5;
    e.LineSpacing = 1;
    e.BaseThickness = 0.3;
    e.BaseLineWidth = 0.7;
    e.InterfaceThickness = 0.2;
    e.InterfaceLineWidth = 0.2;
    e.CombineTypeA = true;
    e.KeepOpenFaces = true;
    for (double &d : e.FilamentDiameter)
        d = 1.75;
    // Just the last diameter differs, which shows that the one-based tag {filament_diameter_4}
    // reaches index 3.
    e.FilamentDiameter[3] = 2.85;
    e.FilamentFlow = 99.9;
    e.MinLength = 150;
    e.SupportXYDistance = 0.7;
    e.SupportZDistance = 0.15;
    e.RetractioMinTravel = 1.5;
    e.RetractionCombing = 2;
    e.RetractionMinExtrusion = 0.5;
    e.SpiralizeOuterContour = true;
    e.Airgap = 0.1;
    e.FirstLayerAirgap = 0.22;
    e.SurfaceLayers = 2;
    e.SurfaceLayerThickness = 0.27;
    e.SurfaceLayerLineWidth = 0.4;
    e.WipeTowerVolume = 15;
    e.FanFullHeight = 0.5;
    e.SupportAngle = 62.5;
    e.SupportType = 1;
}

// Settings stand at the odd positions, after their "-s". The cut is at the first '=', so G-code
// holding further equals signs does not disturb the key.
QStringList keysOf(const QStringList &list)
{
    QStringList keys;
    for (int i = 1; i < list.size(); i += 2)
        keys << list.at(i).section(QLatin1Char('='), 0, 0);
    return keys;
}

// The '=' is part of the match, or "raftAirGap" would also find "raftAirGapLayer0". The first hit
// wins and its value is returned whole. A missing key gives a marker text, which keeps it apart
// from a key with an empty value.
QString valueOf(const QStringList &list, const QString &key)
{
    for (int i = 1; i < list.size(); i += 2)
        if (list.at(i).startsWith(key + QLatin1Char('=')))
            return list.at(i).mid(key.size() + 1);
    return QStringLiteral("<absent>");
}

} // namespace

void tst_Profile::freshProfile()
{
    // Fixes the starting point for the other tests: empty names and G-code lists, zero numbers and
    // invalid colours. The G-code getters can be used at once, without loading anything.
    profile p;
    QCOMPARE(p.getProfileName(), QString());
    QVERIFY(p.getStartGCode()->isEmpty());
    QVERIFY(p.getEndGCode()->isEmpty());
    QVERIFY(p.getPreferenceSettings()->Language.isEmpty());
    QVERIFY(!p.getPreferenceSettings()->ModelColor[0].isValid());
    QCOMPARE(p.getBaseSettings()->LayerHeight, 0.0);
    p.setProfileName("Fine");
    QCOMPARE(p.getProfileName(), QString("Fine"));
    QVERIFY(p.parent() == nullptr);
}

// Width times lines gives the shell: 1.0 mm with a 0.4 nozzle becomes two lines of 0.5. For 0.7 a
// single line would be too wide, so it becomes two of 0.35. A shell thinner than the nozzle is one
// line of its own width.
void tst_Profile::walls_data()
{
    QTest::addColumn<double>("shell");
    QTest::addColumn<double>("nozzle");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("lines");
    QTest::newRow("0.8 / 0.4") << 0.8 << 0.4 << 0.4 << 2;
    QTest::newRow("1.0 / 0.4") << 1.0 << 0.4 << 0.5 << 2;
    QTest::newRow("0.7 / 0.4 too wide") << 0.7 << 0.4 << 0.35 << 2;
    QTest::newRow("0.3 / 0.4 thinner") << 0.3 << 0.4 << 0.3 << 1;
    // Without a shell the width falls back to the nozzle size, so later calculations still have a
    // usable line width although no wall is drawn.
    QTest::newRow("no shell") << 0.0 << 0.4 << 0.4 << 0;
    QTest::newRow("zero nozzle") << 0.8 << 0.0 << 0.8 << 1;
    // A nozzle of exactly 0.0001 is treated like zero: nothing is divided by it, and the shell
    // becomes one line of its full thickness.
    QTest::newRow("nozzle at the divisor") << 0.8 << 0.0001 << 0.8 << 1;
    // 1e12 / 0.4 is 2.5e12 lines, far beyond an int, so the count stops at INT_MAX. The width in
    // this row is not compared; see the branch in walls().
    QTest::newRow("huge shell saturates") << 1e12 << 0.4 << 1e12 / 2500000000.0 << INT_MAX;
}

void tst_Profile::walls()
{
    QFETCH(double, shell);
    QFETCH(double, nozzle);
    QFETCH(double, width);
    QFETCH(int, lines);
    profile p;
    p.getBaseSettings()->ShellThickness = shell;
    p.getAdvancedSettings()->NozzleSize = nozzle;
    // For the huge shell the exact width does not matter, just that it is a finite number.
    // Ordinary widths are compared with QCOMPARE, which allows a tiny relative difference between
    // doubles.
    if (shell < 1e6)
        QCOMPARE(p.calculateEdgeWidth(), width);
    else
        QVERIFY(std::isfinite(p.calculateEdgeWidth()));
    QCOMPARE(p.calculateLineCount(), lines);
}

// The result is one more than the layers that fill the thickness: 0.6 / 0.2 is three layers and
// gives 4, 0.8 / 0.1 is eight and gives 9.
void tst_Profile::solidLayers_data()
{
    QTest::addColumn<double>("layer");
    QTest::addColumn<double>("thickness");
    QTest::addColumn<int>("count");
    QTest::newRow("exact multiple gives one more") << 0.2 << 0.6 << 4;
    QTest::newRow("0.1 / 0.8") << 0.1 << 0.8 << 9;
    // A layer height of zero, below zero or exactly 0.0001 is not used as a divisor, and the count
    // is 1.
    QTest::newRow("zero layer") << 0.0 << 0.6 << 1;
    QTest::newRow("layer at the divisor") << 0.0001 << 0.6 << 1;
    QTest::newRow("negative layer") << -0.2 << 0.6 << 1;
    // Just above the limit the division does take place: 1e9 / 0.0001 is about 1e13, which no int
    // can hold, so the count stops at INT_MAX.
    QTest::newRow("thin layer saturates") << 0.00010000001 << 1e9 << INT_MAX;
    // Converting a NaN to int is undefined in C++, so it has to be caught before the cast. The
    // agreed result is 0.
    QTest::newRow("not a number") << 0.2 << std::numeric_limits<double>::quiet_NaN() << 0;
}

void tst_Profile::solidLayers()
{
    QFETCH(double, layer);
    QFETCH(double, thickness);
    QFETCH(int, count);
    profile p;
    p.getBaseSettings()->LayerHeight = layer;
    p.getBaseSettings()->BottomTopThickness = thickness;
    QCOMPARE(p.calculateSolidLayerCount(), count);
}

// The result is a sum of bits, one per action whose code matches. The default codes are 17 (0x11)
// for four actions, 18 (0x12) for rotating and 24 (0x18) for zooming. The low hex digit is Qt's
// button value and the high one the modifier, with 1 for none. Left therefore gives 1 + 8 + 16 +
// 32 = 57, right gives 2.
void tst_Profile::mouseControl_data()
{
    QTest::addColumn<uint>("buttons");
    QTest::addColumn<uint>("modifiers");
    QTest::addColumn<int>("actions");
    QTest::newRow("left") << uint(Qt::LeftButton) << uint(Qt::NoModifier) << 57;
    QTest::newRow("right") << uint(Qt::RightButton) << uint(Qt::NoModifier) << 2;
    QTest::newRow("left + shift") << uint(Qt::LeftButton) << uint(Qt::ShiftModifier) << 0;
    // Qt's back button has the value 8, the same low digit as in the zoom code 0x18, so pressing
    // it reports zoom.
    QTest::newRow("back button is the wheel code")
        << uint(Qt::BackButton) << uint(Qt::NoModifier) << 4;
    // Two buttons together match no code, even though each of them alone does.
    QTest::newRow("two buttons") << uint(Qt::LeftButton | Qt::RightButton) << uint(Qt::NoModifier)
                                 << 0;
    QTest::newRow("middle") << uint(Qt::MiddleButton) << uint(Qt::NoModifier) << 0;
}

void tst_Profile::mouseControl()
{
    QFETCH(uint, buttons);
    QFETCH(uint, modifiers);
    QFETCH(int, actions);
    profile p;
    defaultPreferenceLoader().loadPreferenceSettings(QString(), p.getPreferenceSettings());
    QCOMPARE(p.getMouseControl(buttons, modifiers), actions);

    // A modifier code matches only its own modifier.
    p.getPreferenceSettings()->MouseObjRot = 0x41; // ctrl + left
    // Just the object rotation, bit 16, answers here, because the other left button codes ask for
    // no modifier. Adding shift on the next line makes the match fail, so modifiers are compared
    // as a whole.
    QCOMPARE(p.getMouseControl(Qt::LeftButton, Qt::ControlModifier), 16);
    QCOMPARE(p.getMouseControl(Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier), 0);
}

void tst_Profile::conversions_data()
{
    QTest::addColumn<double>("mm");
    QTest::addColumn<int>("um");
    QTest::newRow("0.2") << 0.2 << 200;
    // 2.01 * 1000 is slightly below 2010 in binary, so cutting off the fraction gives 2009.
    // Rounding instead would change the numbers sent to the engine.
    QTest::newRow("2.01 truncates") << 2.01 << 2009;
    QTest::newRow("negative truncates toward zero") << -0.0016 << -1;
    // Casting a double outside the int range is undefined in C++, so values are held at INT_MAX or
    // INT_MIN before the cast. NaN has no nearest end and becomes 0.
    QTest::newRow("too large saturates") << 1e10 << INT_MAX;
    QTest::newRow("too small saturates") << -1e10 << INT_MIN;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << INT_MAX;
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0;
}

void tst_Profile::conversions()
{
    QFETCH(double, mm);
    QFETCH(int, um);
    QCOMPARE(profile::micrometres(mm), um);
    // These checks do not depend on the row. A float -21.6f is really a little beyond -21.6, yet
    // it must give -21600 and print as "-21.6", without the extra digits that show up when it is
    // widened to double.
    QCOMPARE(profile::micrometres(-21.6f), -21600);
    QCOMPARE(profile::real(210.0), QString("210"));
    QCOMPARE(profile::real(62.5), QString("62.5"));
    QCOMPARE(profile::real(double(-21.6f)), QString("-21.6"));
}

void tst_Profile::indexedGettersStayInRange()
{
    profile p;
    p.getExpertSettings()->FilamentDiameter[3] = 2.85;
    p.getPreferenceSettings()->ExtruderOffset_X[2] = 5.5f;
    p.getPreferenceSettings()->ExtruderOffset_Y[0] = -1.5f;
    p.getPreferenceSettings()->MachineWidth = 300;
    p.getBaseSettings()->LayerHeight = 0.15;
    // The record holds doubles and the getter returns a float, hence the f on the expected value.
    // An index outside the array gives 0 and does not touch memory beside it: diameters end at
    // index 3, offsets at index 2.
    QCOMPARE(p.getFilamentDiameter(3), 2.85f);
    QCOMPARE(p.getFilamentDiameter(4), 0.0f);
    QCOMPARE(p.getFilamentDiameter(-1), 0.0f);
    QCOMPARE(p.getExtruderOffsetX(2), 5.5f);
    QCOMPARE(p.getExtruderOffsetX(3), 0.0f);
    QCOMPARE(p.getExtruderOffsetY(-1), 0.0f);
    // The preview gets one struct of plain values in single precision, so it needs no access to
    // the profile's records afterwards.
    const profilePreviewValues v = p.previewValues();
    QCOMPARE(v.layerHeight, 0.15f);
    QCOMPARE(v.machineWidth, 300);
    QCOMPARE(v.extruderOffsetX[2], 5.5f);
    QCOMPARE(v.extruderOffsetY[0], -1.5f);
}

void tst_Profile::tags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no tags") << "G28 ; home\nG1 Z5"
                             << "G28 ; home\nG1 Z5";
    // Speeds are kept in mm/s, while G-code feed rates are per minute: 150 * 60 = 9000. Both
    // occurrences have to be replaced.
    QTest::newRow("travel speed twice, x60") << "G1 F{travel_speed}\nG1 F{travel_speed}"
                                             << "G1 F9000\nG1 F9000";
    QTest::newRow("other speeds x60") << "{print_speed} {retraction_speed} {bottom_layer_speed}"
                                      << "3000 2400 1200";
    // Unlike the speeds above, this tag gives the stored value, 80, without the factor of 60.
    QTest::newRow("infill speed not multiplied") << "{infill_speed}"
                                                 << "80";
    QTest::newRow("feed rate integer x60") << "{cool_min_feedrate}"
                                           << "600";
    // Names must match exactly, including case, and a temperature tag needs its number. Anything
    // else is left in the text with its braces, so braces a user wrote for other purposes survive.
    QTest::newRow("unknown names stay") << "{print_temperature} {Layer_Height} {my_value}"
                                        << "{print_temperature} {Layer_Height} {my_value}";
    // The inner pair is the tag. The outer braces stay, and the result "{0.2}" is not looked up
    // again.
    QTest::newRow("nested braces") << "{{layer_height}}"
                                   << "{0.2}";
    QTest::newRow("unclosed brace") << "{layer_height"
                                    << "{layer_height";
    // Time, amount and weight are not known yet at this stage, so marker texts stand in for them.
    // With the default cost of 0 the cost tag reads "none".
    QTest::newRow("markers") << "{print_time} {filament_amount}m {filament_weight}g {filament_cost}"
                             << "#P_TIME# #F_AMNT#m #F_WGHT#g none";
    // Tag numbers start at 1 and array indexes at 0. The third temperature is given as the stored
    // 0; the fall back to the first one belongs to the heating commands, not to tags.
    QTest::newRow("temperatures")
        << "{print_temperature_1},{print_temperature_2},{print_temperature_3}"
        << "210,215.5,0";
    QTest::newRow("offset of single precision") << "{extruder_offset_x_1}"
                                                << "-21.6";
    // Flags are written as 1 or 0. The three fixture values are true, false, true, which read
    // together as "101".
    QTest::newRow("flags") << "{cool_head_lift}{solid_bottom}{fix_horrible_use_open_bits}"
                           << "101";
    QTest::newRow("expert values")
        << "{filament_diameter_1} {filament_diameter_4} {skirt_minimal_length} {support_type}"
        << "1.75 2.85 150 1";
    QTest::newRow("base choices") << "{support} {platform_adhesion} {support_dual_extrusion}"
                                  << "2 0 1";
    QTest::newRow("machine") << "{machine_width}x{machine_depth}x{machine_height} {has_heated_bed} "
                                "{extruder_head_size_min_y} {filament_physical_density}"
                             << "205x205x200 0 32.5 1240";
    // Both names resemble real settings but are not tags, so they stay as they are.
    QTest::newRow("undefined vocabulary stays") << "{solidarea_speed}{language}"
                                                << "{solidarea_speed}{language}";
}

void tst_Profile::tags()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    profile p;
    fillFixture(p);
    QCOMPARE(p.replaceTagMatch(text, QDateTime(QDate(2024, 3, 6), QTime(14, 5, 9))), expected);
}

void tst_Profile::clockTags()
{
    profile p;
    fillFixture(p);
    // Single digit hour, minute and second, so the leading zeros in the expected text are checked
    // too.
    const QDateTime at(QDate(2024, 3, 6), QTime(9, 5, 7)); // a Wednesday
    QCOMPARE(p.replaceTagMatch("{time} {print_time} {date}", at),
             QString("09:05:07 #P_TIME# 06.03.2024"));
    // The day name follows the system's language, so the expected text is taken from the same
    // locale instead of being spelled out. Qt counts days from Monday as 1, which makes Wednesday
    // 3.
    QCOMPARE(p.replaceTagMatch("{day}", at), QLocale::system().dayName(3, QLocale::ShortFormat));
    // Without a given clock the current time is used.
    const QString now = p.replaceTagMatch("{date}");
    // Midnight may pass between the call above and this check, so yesterday's date is accepted as
    // well.
    QVERIFY(now == QDate::currentDate().toString("dd.MM.yyyy")
            || now == QDate::currentDate().addDays(-1).toString("dd.MM.yyyy"));
}

// Built-in profile 0 with the built-in machine preferences, pair by pair.
void tst_Profile::engineListOfBuiltInProfile()
{
    profile p;
    defaultPreferenceLoader().loadPreferenceSettings(QString(), p.getPreferenceSettings());
    defaultProfileLoader loader;
    // The struct holds pointers into the profile's own records, so the loader fills the profile
    // directly and nothing has to be copied back. The order of the initialisers must match the
    // order of the struct's members.
    profileLoaderStruct s { p.getBaseSettings(),
                            p.getAdvancedSettings(),
                            p.getExpertSettings(),
                            nullptr,
                            nullptr,
                            nullptr };
    QVERIFY(loader.loadDefaultSettings(0, &s));
    loader.loadDefaultGCode(p.getStartGCode(), p.getEndGCode());

    const QStringList list = p.createSlicerSettingsList();
    QStringList pairs;
    // Even positions must hold "-s" and the setting follows at i + 1, so the list needs an even
    // length.
    for (int i = 0; i < list.size(); i += 2) {
        QCOMPARE(list.at(i), QString("-s"));
        pairs << list.at(i + 1);
    }
    const int start = keysOf(list).indexOf("startCode");
    QCOMPARE(keysOf(list).at(start + 1), QString("endCode"));
    // The two G-code texts are long and hold the current time, so they are taken out and checked
    // by parts. Removing the first moves endCode into the same position, which is why both calls
    // use the same index. 10 and 8 are the lengths of "startCode=" and "endCode=".
    const QString startCode = pairs.takeAt(start).mid(10);
    const QString endCode = pairs.takeAt(start).mid(8);

    // Order matters as well as content, and lengths are in micrometres. The infill distance
    // follows from width and density: 500 * 100 / 25 = 2000. The engine numbers offsets from 1, so
    // the first stored offset, -21.6, appears as extruderOffset[1].X. Settings that are switched
    // off, such as spiralizeMode, have no entry at all.
    const QStringList expected {
        "nozzleSize=500",
        "layerThickness=100",
        "initialLayerThickness=300",
        "filamentDiameter=1750",
        "filamentFlow=100",
        "extrusionWidth=500",
        "insetCount=2",
        "downSkinCount=4",
        "upSkinCount=4",
        "infillOverlap=15",
        "perimeterBeforeInfill=0",
        "initialSpeedupLayers=4",
        "initialLayerSpeed=20",
        "printSpeed=50",
        "infillSpeed=80",
        "skinSpeed=50",
        "inset0Speed=80",
        "insetXSpeed=80",
        "moveSpeed=150",
        "fanFullOnLayerNr=0",
        "fanSpeedMin=100",
        "fanSpeedMax=100",
        "supportAngle=-1",
        "supportEverywhere=0",
        "supportLineDistance=666",
        "supportXYDistance=700",
        "supportZDistance=150",
        "supportExtruder=-1",
        "retractionAmount=9000",
        "retractionSpeed=120",
        "retractionMinimalDistance=1500",
        "retractionAmountExtruderSwitch=16500",
        "retractionZHop=0",
        "minimalExtrusionBeforeRetraction=500",
        "enableCombing=1",
        "multiVolumeOverlap=200",
        "objectSink=0",
        "minimalLayerTime=5",
        "minimalFeedrate=10",
        "coolHeadLift=0",
        "extruderOffset[1].X=-21600",
        "extruderOffset[1].Y=0",
        "extruderOffset[2].X=0",
        "extruderOffset[2].Y=0",
        "extruderOffset[3].X=0",
        "extruderOffset[3].Y=0",
        "supportType=1",
        "sparseInfillLineDistance=2000",
        "skirtDistance=3000",
        "skirtLineCount=1",
        "skirtMinLength=150000",
        "fixHorrible=0",
    };
    QCOMPARE(pairs, expected);

    // One extruder heated to 220 without a heated bed, then the built-in text with its tags filled.
    QVERIFY2(startCode.startsWith("M104 T0 S220\nM109 T0 S220\nT0\n;Sliced at: "),
             qPrintable(startCode));
    // The tags were filled from the loaded profile. Amount and weight still show their markers,
    // and F9000 is the travel speed of 150 times 60.
    QVERIFY(startCode.contains(";Basic settings: Layer height: 0.1 Walls: 1 Fill: 25"));
    QVERIFY(startCode.contains(";Filament used: #F_AMNT#m #F_WGHT#g"));
    QVERIFY(startCode.contains("G1 Z15.0 F9000"));
    // No brace left means that the built-in text uses just the tags profile knows. An unknown tag
    // would have stayed in place.
    QVERIFY(!startCode.contains("{"));
    QVERIFY(endCode.startsWith(";End GCode"));
    QVERIFY(endCode.contains("F9000"));
    QVERIFY(!endCode.contains("{"));
}

void tst_Profile::engineListIsPairs()
{
    profile p;
    fillFixture(p);
    *p.getStartGCode() << "G28"
                       << "G28 ; two";
    *p.getEndGCode() << "M84"
                     << "M84 ; two";
    const QStringList list = p.createSlicerSettingsList();
    QVERIFY(list.size() % 2 == 0);
    for (int i = 0; i < list.size(); i += 2)
        QCOMPARE(list.at(i), QString("-s"));
    const QStringList keys = keysOf(list);
    // A set drops duplicates, so equal sizes prove that no key is given twice.
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
}

void tst_Profile::engineList_data()
{
    // The first column lists changes to the fixture, separated by commas and applied by
    // engineList(). An empty one leaves the fixture as it is. "<absent>" as the value means the
    // key must not be in the list.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("layer 0.2") << ""
                               << "layerThickness"
                               << "200";
    QTest::newRow("edge width") << ""
                                << "extrusionWidth"
                                << "400";
    QTest::newRow("inset count") << ""
                                 << "insetCount"
                                 << "2";
    // The bottom is not solid in the fixture, so its count is 0. The key is still written.
    QTest::newRow("down skin off") << ""
                                   << "downSkinCount"
                                   << "0";
    QTest::newRow("up skin on") << ""
                                << "upSkinCount"
                                << "4";
    QTest::newRow("both skins") << "bothSolid"
                                << "downSkinCount"
                                << "4";
    // A height of zero is not passed on; the engine gets 1000, that is 1 mm.
    QTest::newRow("zero layer height") << "layer0"
                                       << "layerThickness"
                                       << "1000";
    QTest::newRow("initial layer") << ""
                                   << "initialLayerThickness"
                                   << "300";
    QTest::newRow("initial layer with brim") << "brim"
                                             << "initialLayerThickness"
                                             << "400";
    // With a bottom and top thickness of 0 the first layer takes the normal layer height, 200,
    // even though a brim is chosen.
    QTest::newRow("no bottom/top uses layer") << "brim,bt0"
                                              << "initialLayerThickness"
                                              << "200";
    QTest::newRow("flow truncated") << ""
                                    << "filamentFlow"
                                    << "99";
    QTest::newRow("2.01 mm") << "retract2.01"
                             << "retractionAmount"
                             << "2009";
    // Turning retraction off is expressed as a distance of 0; the stored 4.5 mm is not changed.
    QTest::newRow("retraction off") << "noRetract"
                                    << "retractionAmount"
                                    << "0";
    // With an infill speed of 0 the print speed is used. The change also sets that speed to 50.7,
    // so the expected 50 shows both the fall back and the cut fraction.
    QTest::newRow("infill speed falls back") << "infill0"
                                             << "infillSpeed"
                                             << "50";
    QTest::newRow("skin speed") << ""
                                << "skinSpeed"
                                << "45";
    QTest::newRow("fan off") << "fanOff"
                             << "fanSpeedMax"
                             << "0";
    QTest::newRow("fan on") << ""
                            << "fanSpeedMin"
                            << "40";
    // The angle keeps its fraction, unlike most numbers in the list. -1 stands for no support, as
    // the next row shows.
    QTest::newRow("support angle") << ""
                                   << "supportAngle"
                                   << "62.5";
    QTest::newRow("no support") << "support0"
                                << "supportAngle"
                                << "-1";
    QTest::newRow("support everywhere") << "support1"
                                        << "supportEverywhere"
                                        << "1";
    // Line width divided by the share of material: 400 * 100 / 75 = 533.3, cut to 533. An amount
    // of 0 gives -1 instead of a division by zero.
    QTest::newRow("support line distance") << ""
                                           << "supportLineDistance"
                                           << "533";
    QTest::newRow("no support material") << "material0"
                                         << "supportLineDistance"
                                         << "-1";
    // The choice counts from 1 and the extruder from 0, so 1 becomes 0. A choice outside the list,
    // such as 5, leaves the key out.
    QTest::newRow("support extruder") << ""
                                      << "supportExtruder"
                                      << "0";
    QTest::newRow("support extruder outside") << "dual5"
                                              << "supportExtruder"
                                              << "<absent>";
    QTest::newRow("sink") << ""
                          << "objectSink"
                          << "250";
    QTest::newRow("layer time") << ""
                                << "minimalLayerTime"
                                << "5";
    QTest::newRow("offset") << ""
                            << "extruderOffset[1].X"
                            << "-21600";
    QTest::newRow("lines support") << ""
                                   << "supportType"
                                   << "1";
    // Grid has no entry, while lines are written as 1, so a missing key is how the engine is told
    // to use a grid.
    QTest::newRow("grid support") << "grid"
                                  << "supportType"
                                  << "<absent>";
    QTest::newRow("infill distance") << ""
                                     << "sparseInfillLineDistance"
                                     << "2000";
    QTest::newRow("no infill") << "fill0"
                               << "sparseInfillLineDistance"
                               << "-1";
    // 400 * 100 / 99.9 is 400.4, cut to 400. That is the same distance as for full infill, but the
    // special skin counts in engineListFullInfill() belong to a density of 100.
    QTest::newRow("almost full") << "fill99.9"
                                 << "sparseInfillLineDistance"
                                 << "400";
    QTest::newRow("fix horrible") << ""
                                  << "fixHorrible"
                                  << "17";
    QTest::newRow("spiralize") << ""
                               << "spiralizeMode"
                               << "1";
    QTest::newRow("ooze shield") << ""
                                 << "enableOozeShield"
                                 << "1";
    // 1e12 mm does not fit an int once turned into micrometres, so the largest int is sent. A NaN
    // density in the next row ends as 0.
    QTest::newRow("huge layer saturates") << "layerHuge"
                                          << "layerThickness"
                                          << "2147483647";
    QTest::newRow("nan density") << "fillNaN"
                                 << "sparseInfillLineDistance"
                                 << "0";
}

void tst_Profile::engineList()
{
    QFETCH(QString, change);
    QFETCH(QString, key);
    QFETCH(QString, value);
    profile p;
    fillFixture(p);
    baseSettings &b = *p.getBaseSettings();
    advancedSettings &a = *p.getAdvancedSettings();
    expertSettings &e = *p.getExpertSettings();
    // Changes are applied from left to right. An unknown word stops the test, otherwise a typing
    // error in the table would quietly test the plain fixture.
    for (const QString &c : change.split(',', Qt::SkipEmptyParts)) {
        if (c == "bothSolid")
            e.SolidInfillBottom = true;
        else if (c == "layer0")
            b.LayerHeight = 0;
        else if (c == "brim")
            b.platformAdhesionType = 1;
        else if (c == "bt0")
            b.BottomTopThickness = 0;
        else if (c == "retract2.01")
            a.RetractionDistance = 2.01;
        else if (c == "noRetract")
            b.enableRetraction = 0;
        else if (c == "infill0") {
            a.InfillSpeed = 0;
            b.PrintSpeed = 50.7;
        } else if (c == "fanOff")
            a.EnableCoolingFan = 0;
        else if (c == "support0")
            b.supportType = 0;
        else if (c == "support1")
            b.supportType = 1;
        else if (c == "material0")
            e.MaterialAmount = 0;
        else if (c == "dual5")
            b.supportDualExtrusionType = 5;
        else if (c == "grid")
            e.SupportType = 0;
        else if (c == "fill0")
            b.FillDensity = 0;
        else if (c == "fill99.9")
            b.FillDensity = 99.9;
        else if (c == "layerHuge")
            b.LayerHeight = 1e12;
        else if (c == "fillNaN")
            b.FillDensity = std::numeric_limits<double>::quiet_NaN();
        else
            QFAIL(qPrintable("unknown change " + c));
    }
    QCOMPARE(valueOf(p.createSlicerSettingsList(), key), value);
}

void tst_Profile::engineListFullInfill()
{
    profile p;
    fillFixture(p);
    // Both skins are switched on, so without full infill the two counts would be written at their
    // usual place earlier in the list.
    p.getExpertSettings()->SolidInfillBottom = true;
    p.getBaseSettings()->FillDensity = 100;
    const QStringList list = p.createSlicerSettingsList();
    const QStringList keys = keysOf(list);
    // This is an index among the keys, not the list. Pair number k has its "-s" at 2k and its
    // setting at 2k + 1, so the two settings after this one are at 2 * at + 3 and 2 * at + 5.
    const int at = keys.indexOf("sparseInfillLineDistance");
    QVERIFY(at > 0);
    QCOMPARE(valueOf(list, "sparseInfillLineDistance"), QString("400"));
    QCOMPARE(keys.mid(at, 3),
             (QStringList { "sparseInfillLineDistance", "downSkinCount", "upSkinCount" }));
    QCOMPARE(list.at(2 * at + 3), QString("downSkinCount=10000"));
    QCOMPARE(list.at(2 * at + 5), QString("upSkinCount=10000"));
    // The usual entries have to be left out, not just followed by larger ones, so the engine does
    // not see two values for one key.
    QCOMPARE(keys.count("downSkinCount"), 1);
    QCOMPARE(keys.count("upSkinCount"), 1);
}

void tst_Profile::adhesionBlock_data()
{
    // The block is what the list holds from skirtDistance to its end, in order, for one choice of
    // platform adhesion.
    QTest::addColumn<int>("adhesion");
    QTest::addColumn<QStringList>("block");
    QTest::newRow("none") << 0
                          << QStringList { "skirtDistance=3500", "skirtLineCount=3",
                                           "skirtMinLength=150000", "fixHorrible=17" };
    // A brim is a skirt at distance 0 with the brim's own line count of 20. The minimum length is
    // left out.
    QTest::newRow("brim") << 1
                          << QStringList { "skirtDistance=0", "skirtLineCount=20",
                                           "fixHorrible=17" };
    // The skirt is switched off with a line count of 0. Most values are fixture lengths times
    // 1000. The gap under the first layer adds both air gaps, 0.1 + 0.22 = 0.32 mm, and the
    // interface spacing of 400 is twice its line width of 200. The speeds are the bottom layer
    // speed of 20.
    QTest::newRow("raft") << 2
                          << QStringList { "skirtDistance=0",
                                           "skirtLineCount=0",
                                           "raftMargin=5000",
                                           "raftLineSpacing=1000",
                                           "raftBaseThickness=300",
                                           "raftBaseLinewidth=700",
                                           "raftInterfaceThickness=200",
                                           "raftInterfaceLinewidth=200",
                                           "raftInterfaceLineSpacing=400",
                                           "raftAirGapLayer0=320",
                                           "raftAirGap=100",
                                           "raftBaseSpeed=20",
                                           "raftFanSpeed=0",
                                           "raftSurfaceThickness=270",
                                           "raftSurfaceLinewidth=400",
                                           "raftSurfaceLineSpacing=400",
                                           "raftSurfaceLayers=2",
                                           "raftSurfaceSpeed=20",
                                           "fixHorrible=17" };
    // A value outside the known choices behaves like no adhesion and produces the skirt.
    QTest::newRow("out of list") << 7
                                 << QStringList { "skirtDistance=3500", "skirtLineCount=3",
                                                  "skirtMinLength=150000", "fixHorrible=17" };
}

void tst_Profile::adhesionBlock()
{
    QFETCH(int, adhesion);
    QFETCH(QStringList, block);
    profile p;
    fillFixture(p);
    p.getBaseSettings()->platformAdhesionType = adhesion;
    const QStringList list = p.createSlicerSettingsList();
    // The value differs between rows, so the entry is found by pattern. The position is odd, and
    // steps of two from it collect the settings without their "-s".
    const int at = list.indexOf(QRegularExpression("skirtDistance=.*"));
    QVERIFY(at > 0);
    QStringList got;
    for (int i = at; i < list.size(); i += 2)
        got << list.at(i);
    // The fixture switches these two on, and they would stand inside the block. They have their
    // own rows in engineList_data().
    got.removeAll("spiralizeMode=1");
    got.removeAll("enableOozeShield=1");
    QCOMPARE(got, block);
    // Two positions back is the setting before, so nothing may slip in between the infill distance
    // and the adhesion block.
    QCOMPARE(list.at(at - 2), QString("sparseInfillLineDistance=2000"));
}

// One entry of each list is used. Its index is the smaller of the extruder count and the number of
// start entries, less one: 2 extruders with 4 entries take S1, and so do 4 extruders with 2
// entries.
void tst_Profile::gcodeEntries_data()
{
    QTest::addColumn<int>("extruders");
    QTest::addColumn<int>("startEntries");
    QTest::addColumn<int>("endEntries");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::newRow("no start entry") << 1 << 0 << 2 << "<absent>"
                                    << "<absent>";
    QTest::newRow("one extruder") << 1 << 2 << 2 << "S0"
                                  << "E0";
    QTest::newRow("two of four") << 2 << 4 << 4 << "S1"
                                 << "E1";
    QTest::newRow("four of two") << 4 << 2 << 2 << "S1"
                                 << "E1";
    // The end text uses the index found for the start text. Index 1 is outside an end list of one
    // entry, so just endCode is missing.
    QTest::newRow("end list shorter") << 2 << 2 << 1 << "S1"
                                      << "<absent>";
    // Without an extruder there is no index, and both keys are left out. The same happens when the
    // start list is empty, even if end entries exist.
    QTest::newRow("no extruder") << 0 << 2 << 2 << "<absent>"
                                 << "<absent>";
}

void tst_Profile::gcodeEntries()
{
    QFETCH(int, extruders);
    QFETCH(int, startEntries);
    QFETCH(int, endEntries);
    QFETCH(QString, start);
    QFETCH(QString, end);
    profile p;
    fillFixture(p);
    // With a heating prefix the start text would no longer equal the bare entry that the table
    // expects.
    p.getBaseSettings()->PrintingTemperature[0] = 0; // no heating prefix
    p.getPreferenceSettings()->ExtruderCount = extruders;
    for (int i = 0; i < startEntries; ++i)
        *p.getStartGCode() << QStringLiteral("S%1").arg(i);
    for (int i = 0; i < endEntries; ++i)
        *p.getEndGCode() << QStringLiteral("E%1").arg(i);
    const QStringList list = p.createSlicerSettingsList();
    QCOMPARE(valueOf(list, "startCode"), start);
    QCOMPARE(valueOf(list, "endCode"), end);
    const QStringList keys = keysOf(list);
    // Apart from its value, startCode also has a fixed place, directly after coolHeadLift.
    if (start != "<absent>")
        QCOMPARE(keys.indexOf("startCode"), keys.indexOf("coolHeadLift") + 1);
}

void tst_Profile::startPrefix_data()
{
    QTest::addColumn<int>("extruders");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("expected");
    // The order saves time: M140 and M104 start heating without waiting, then M109 waits for the
    // nozzles and M190 for the bed. T0 selects the first extruder again. The second extruder has
    // no temperature of its own here, so it gets the first one's 210.
    QTest::newRow("two extruders, bed, auto level")
        << 2 << "t1=0,bed,level"
        << "G29.9\nM140 S60\nM104 T0 S210\nM104 T1 S210\nM109 T0 S210\nM109 T1 S210\nT0\n"
           "M190 S60\nUSER";
    // The bed temperature is 60 in the fixture, but without the heated bed flag no bed command is
    // written.
    QTest::newRow("one extruder, unheated bed flag off") << 1 << ""
                                                         << "M104 T0 S210\nM109 T0 S210\nT0\nUSER";
    QTest::newRow("second temperature used") << 2 << ""
                                             << "M104 T0 S210\nM104 T1 S215.5\nM109 T0 S210\n"
                                                "M109 T1 S215.5\nT0\nUSER";
    // A first temperature of 0 removes the nozzle commands for both extruders, although the second
    // has 215.5 set. The bed is still heated.
    QTest::newRow("first extruder unheated") << 2 << "t0=0,bed"
                                             << "M140 S60\nM190 S60\nUSER";
    // With a count of 0 there is no tool number to name, so a single M109 without T is written and
    // no tool is selected.
    QTest::newRow("no extruder count") << 0 << ""
                                       << "M109 S210\nUSER";
    // M92 comes first and appears because E_Step is not 0; the default of 0 leaves it out.
    QTest::newRow("steps per e") << 1 << "esteps"
                                 << "M92 E93\nM104 T0 S210\nM109 T0 S210\nT0\nUSER";
    // The profile holds four temperatures, so a count of 9 stops at T3. The third temperature is 0
    // and is replaced by the first, 210.
    QTest::newRow("count above four is clamped")
        << 9 << ""
        << "M104 T0 S210\nM104 T1 S215.5\nM104 T2 S210\nM104 T3 S230\n"
           "M109 T0 S210\nM109 T1 S215.5\nM109 T2 S210\nM109 T3 S230\nT0\nUSER";
    QTest::newRow("tags in the user text") << 1 << "t0=0"
                                           << "USER";
}

void tst_Profile::startPrefix()
{
    QFETCH(int, extruders);
    QFETCH(QString, setup);
    QFETCH(QString, expected);
    profile p;
    fillFixture(p);
    p.getPreferenceSettings()->ExtruderCount = extruders;
    // A new word in the table needs a branch here. Unlike engineList(), this chain passes over
    // words it does not know.
    for (const QString &s : setup.split(',', Qt::SkipEmptyParts)) {
        if (s == "t0=0")
            p.getBaseSettings()->PrintingTemperature[0] = 0;
        else if (s == "t1=0")
            p.getBaseSettings()->PrintingTemperature[1] = 0;
        else if (s == "bed")
            p.getPreferenceSettings()->HeatedBed = true;
        else if (s == "level")
            p.getBaseSettings()->AutoLevel = true;
        else if (s == "esteps")
            p.getPreferenceSettings()->E_Step = 93;
    }
    const QDateTime at(QDate(2024, 3, 6), QTime(9, 5, 7));
    QCOMPARE(p.addCommandToStartGCode("USER", at), expected);
    // Looking at just the last five characters leaves out the prefix, which differs from row to
    // row. The tag is filled in the user's text, and its Windows line end is kept.
    QCOMPARE(p.addCommandToStartGCode("{layer_height}\r\n", at).right(5), QString("0.2\r\n"));
}

// Runs without a display, even though the records hold colours, since QColor needs no GUI
// application.
QTEST_GUILESS_MAIN(tst_Profile)
#include "tst_profile.moc"
