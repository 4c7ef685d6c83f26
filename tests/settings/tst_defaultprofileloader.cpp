/*
 * Checks the default print profiles, value limits, support settings and G-code texts that a
 * defaultProfileLoader hands out, by comparing them with literal figures. Each test builds its own
 * loader and its own setting structs, so no state passes from one test to the next. The loader
 * writes through pointers supplied by the caller; a test calls it and then reads its own structs
 * or lists back. Tests that run over many cases take their rows from a companion function with the
 * suffix _data. Fields the loader must not write are first set to marker values such as 42 or 7.
 */
#include "defaultprofileloader.h"

#include <QtTest>

#include <cstring>

// The built-in values are a contract with stored files and the engine: the
// tests check them against the figures they were taken from.
class tst_defaultProfileLoader : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs functions by name: profiles_data() runs first and fills the table, then
    // profiles() runs once for each row. Renaming one of a pair without the other breaks the link,
    // and the same holds for profileNames and gcodeTexts.
    void profiles_data();
    void profiles();
    void unknownProfileTouchesNothing();
    void nullMembersAreLeftAlone();
    void profileNames_data();
    void profileNames();
    void limits();
    void limitsLeaveUnlimitedFieldsAlone();
    void builtInSupportSettings();
    void gcodeTexts_data();
    void gcodeTexts();
    void defaultGCodeLists();
    void choiceTexts();
};

namespace {

// Owns the three setting structs that a load fills, so that a test can inspect them after the
// call.
struct Records
{
    baseSettings base;
    advancedSettings advanced;
    expertSettings expert;
    // The returned struct points into this object, so the Records must outlive it and stay where
    // it is. The last three pointers are null, which asks the loader for settings only, without
    // support values or G-code lists.
    profileLoaderStruct bundle()
    {
        return { &base, &advanced, &expert, nullptr, nullptr, nullptr };
    }
};

} // namespace

void tst_defaultProfileLoader::profiles_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("expected");

    // Values that differ between the two profiles, and a sample of the rest.
    const struct
    {
        // Serves both as part of the row name and as the lookup key in profiles(), so a new row
        // also needs an entry with exactly the same text in the hash there.
        const char *field;
        double normal, high;
    } rows[] = {
        { "LayerHeight", 0.1, 0.1 },
        { "ShellThickness", 1, 1.5 },
        { "BottomTopThickness", 0.3, 0.3 },
        { "PrintingTemperature[3]", 220, 220 },
        { "PrintBedTemperature", 70, 70 },
        { "enableRetraction", 1, 1 },
        { "numExtrusion", 1, 1 },
        { "NozzleSize", 0.5, 0.5 },
        { "RetractionSpeed", 120, 120 },
        { "RetractionDistance", 9, 9 },
        { "RetractionDualAmount", 16.5, 16.5 },
        { "InfillSpeed", 80, 50 },
        { "Inset0Speed", 80, 50 },
        { "InsetxSpeed", 80, 25 },
        { "SolidareaSpeed", 50, 50 },
        { "TravelSpeed", 150, 150 },
        { "MinimalLayerTime", 5, 5 },
        { "LineCount", 1, 1 },
        { "FanSpeedMin", 100, 100 },
        { "MinimumSpeed", 10, 10 },
        { "SolidInfillTop", 1, 1 },
        { "SolidInfillBottom", 1, 1 },
        { "BrimLineAmount", 20, 20 },
        { "FilamentDiameter[0]", 1.75, 1.75 },
        { "FilamentDiameter[3]", 1.75, 1.75 },
        { "SupportZDistance", 0.15, 0.15 },
        { "RetractioMinTravel", 1.5, 1.5 },
        { "RetractionCombing", 1, 1 },
        { "FirstLayerAirgap", 0.22, 0.22 },
        { "SurfaceLayers", 2, 2 },
        { "SurfaceLayerThickness", 0.27, 0.27 },
        { "WipeTowerVolume", 15, 15 },
        { "FanFullHeight", 0.5, 0.5 },
        { "SupportAngle", 60, 60 },
        { "SupportType", 1, 1 },
    };
    // Each entry gives two test rows, one per profile index. InfillSpeed, for example, becomes "0
    // InfillSpeed" expecting 80 and "1 InfillSpeed" expecting 50.
    for (const auto &r : rows) {
        QTest::addRow("0 %s", r.field) << 0 << QString::fromLatin1(r.field) << r.normal;
        QTest::addRow("1 %s", r.field) << 1 << QString::fromLatin1(r.field) << r.high;
    }
}

// Loads one profile and checks a single field of it. The whole load is repeated for each row, so a
// wrong value fails under its own row name and doesn't hide the others.
void tst_defaultProfileLoader::profiles()
{
    QFETCH(int, profile);
    QFETCH(QString, field);
    QFETCH(double, expected);

    Records r;
    profileLoaderStruct s = r.bundle();
    defaultProfileLoader loader;
    QVERIFY(loader.loadDefaultSettings(profile, &s));

    // C++ can't look up a member by its name at run time, so this table maps the text from the
    // data row to the loaded value. Integer-like fields are cast to double to let one column type
    // serve all of them.
    const QHash<QString, double> values {
        { "LayerHeight", r.base.LayerHeight },
        { "ShellThickness", r.base.ShellThickness },
        { "BottomTopThickness", r.base.BottomTopThickness },
        { "PrintingTemperature[3]", r.base.PrintingTemperature[3] },
        { "PrintBedTemperature", r.base.PrintBedTemperature },
        { "enableRetraction", double(r.base.enableRetraction) },
        { "numExtrusion", double(r.base.numExtrusion) },
        { "NozzleSize", r.advanced.NozzleSize },
        { "RetractionSpeed", r.advanced.RetractionSpeed },
        { "RetractionDistance", r.advanced.RetractionDistance },
        { "RetractionDualAmount", r.advanced.RetractionDualAmount },
        { "InfillSpeed", r.advanced.InfillSpeed },
        { "Inset0Speed", r.advanced.Inset0Speed },
        { "InsetxSpeed", r.advanced.InsetxSpeed },
        { "SolidareaSpeed", r.advanced.SolidareaSpeed },
        { "TravelSpeed", r.advanced.TravelSpeed },
        { "MinimalLayerTime", r.advanced.MinimalLayerTime },
        { "LineCount", double(r.expert.LineCount) },
        { "FanSpeedMin", double(r.expert.FanSpeedMin) },
        { "MinimumSpeed", double(r.expert.MinimumSpeed) },
        { "SolidInfillTop", double(r.expert.SolidInfillTop) },
        { "SolidInfillBottom", double(r.expert.SolidInfillBottom) },
        { "BrimLineAmount", double(r.expert.BrimLineAmount) },
        { "FilamentDiameter[0]", r.expert.FilamentDiameter[0] },
        { "FilamentDiameter[3]", r.expert.FilamentDiameter[3] },
        { "SupportZDistance", r.expert.SupportZDistance },
        { "RetractioMinTravel", r.expert.RetractioMinTravel },
        { "RetractionCombing", double(r.expert.RetractionCombing) },
        { "FirstLayerAirgap", r.expert.FirstLayerAirgap },
        { "SurfaceLayers", double(r.expert.SurfaceLayers) },
        { "SurfaceLayerThickness", r.expert.SurfaceLayerThickness },
        { "WipeTowerVolume", r.expert.WipeTowerVolume },
        { "FanFullHeight", r.expert.FanFullHeight },
        { "SupportAngle", r.expert.SupportAngle },
        { "SupportType", double(r.expert.SupportType) },
    };
    // Without this check a misspelt key would make value() return 0.0, and the failure would look
    // like a wrong setting instead of a missing entry.
    QVERIFY2(values.contains(field), qPrintable(field));
    // For doubles QCOMPARE allows a tiny relative difference, so figures such as 0.1 needn't match
    // bit for bit.
    QCOMPARE(values.value(field), expected);
}

void tst_defaultProfileLoader::unknownProfileTouchesNothing()
{
    // Indexes 0 and 1 are the loadable profiles, so this covers the value just below, the value
    // just above and one further away.
    for (int i : { -1, 2, 7 }) {
        Records r;
        // Neither profile uses 42 for these three fields, so a write to one of them before the
        // index is rejected would show up.
        r.base.LayerHeight = 42;
        r.advanced.NozzleSize = 42;
        r.expert.LineCount = 42;
        profileLoaderStruct s = r.bundle();
        defaultProfileLoader loader;
        QVERIFY(!loader.loadDefaultSettings(i, &s));
        QCOMPARE(r.base.LayerHeight, 42.0);
        QCOMPARE(r.advanced.NozzleSize, 42.0);
        QCOMPARE(r.expert.LineCount, 42);
    }
}

// A load must succeed with the support and G-code pointers null, still fill the base settings, and
// leave those pointers null. The settings name stays "default" afterwards.
void tst_defaultProfileLoader::nullMembersAreLeftAlone()
{
    Records r;
    supportSettings support {};
    support.BaseDiameter = 42;
    QStringList start { "mine" };
    profileLoaderStruct s = r.bundle();
    defaultProfileLoader loader;
    QVERIFY(loader.loadDefaultSettings(0, &s));
    QVERIFY(!s.support && !s.startGCode && !s.endGCode);
    QCOMPARE(r.base.LayerHeight, 0.1);
    QCOMPARE(support.BaseDiameter, 42.0);
    QCOMPARE(start, QStringList { "mine" });
    QCOMPARE(loader.getSettingsName(), QString("default"));
}

void tst_defaultProfileLoader::profileNames_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    // A negative index has no name at all, whereas 2 and above get a fallback name containing the
    // index as given, even though loadDefaultSettings() refuses to load such an index.
    QTest::newRow("negative") << -1 << QString();
    QTest::newRow("0") << 0 << "Quality Normal";
    QTest::newRow("1") << 1 << "Quality High";
    QTest::newRow("2") << 2 << "Default Settings (2)";
    QTest::newRow("5") << 5 << "Default Settings (5)";
}

void tst_defaultProfileLoader::profileNames()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    defaultProfileLoader loader;
    QCOMPARE(loader.getDefaultProfileName(index), name);
}

// Each call fills a pair of structs, minimum first and maximum second. The checks sample elements
// 1 and 2 of the array fields, so a loader that set the limits of element 0 alone would fail.
void tst_defaultProfileLoader::limits()
{
    baseSettings bmin {}, bmax {};
    advancedSettings amin {}, amax {};
    expertSettings emin {}, emax {};
    defaultProfileLoader loader;
    loader.loadMinMaxBaseSettings(&bmin, &bmax);
    loader.loadMinMaxAdvancedSettings(&amin, &amax);
    loader.loadMinMaxExpertSettings(&emin, &emax);

    QCOMPARE(bmin.LayerHeight, 0.01);
    QCOMPARE(bmax.LayerHeight, 100.0);
    QCOMPARE(bmin.PrintSpeed, 1.0);
    QCOMPARE(bmax.PrintingTemperature[2], 1000.0);
    QCOMPARE(bmin.numExtrusion, 1);
    QCOMPARE(bmax.numExtrusion, 4);
    QCOMPARE(amin.NozzleSize, 0.1);
    QCOMPARE(amax.NozzleSize, 10.0);
    QCOMPARE(amin.TravelSpeed, 0.1);
    QCOMPARE(amax.RetractionDistance, 100.0);
    QCOMPARE(amax.EnableCoolingFan, 1);
    QCOMPARE(emin.FilamentDiameter[1], 0.01);
    QCOMPARE(emax.FilamentDiameter[1], 10.0);
    QCOMPARE(emax.MinLength, 150.0);
    QCOMPARE(emax.SupportAngle, 90.0);
    QCOMPARE(emax.FanOnLayerNumber, 1000);
    QCOMPARE(emax.FilamentFlow, 100.0);
}

// Some fields have no range, and the limit loaders must skip them. Callers therefore have to
// initialise both structs themselves, since these fields keep whatever they held before the call.
void tst_defaultProfileLoader::limitsLeaveUnlimitedFieldsAlone()
{
    baseSettings bmin {}, bmax {};
    expertSettings emin {}, emax {};
    bmin.supportDualExtrusionType = bmax.supportDualExtrusionType = 7;
    bmin.AutoLevel = bmax.AutoLevel = true;
    bmin.LayerSurfaceType = bmax.LayerSurfaceType = 9;
    // The markers for flags are true because a stray write of false, the value a zeroed struct
    // would hold, could not be told apart from an untouched false.
    emin.SpiralizeOuterContour = emax.OnlyFollowMeshSurface = true;
    emin.SupportType = emax.SupportType = 5;
    defaultProfileLoader loader;
    loader.loadMinMaxBaseSettings(&bmin, &bmax);
    loader.loadMinMaxExpertSettings(&emin, &emax);
    QCOMPARE(bmin.supportDualExtrusionType, 7);
    QCOMPARE(bmax.supportDualExtrusionType, 7);
    QVERIFY(bmin.AutoLevel && bmax.AutoLevel);
    QCOMPARE(bmax.LayerSurfaceType, 9);
    QVERIFY(emin.SpiralizeOuterContour && emax.OnlyFollowMeshSurface);
    QCOMPARE(emin.SupportType, 5);
    QCOMPARE(emax.SupportType, 5);
}

void tst_defaultProfileLoader::builtInSupportSettings()
{
    supportSettings min {}, max {}, def {};
    defaultProfileLoader loader;
    loader.loadDefaultSupportSettings(&min, &max, &def);
    // The figures follow the order in which the lambda below lists the fields. In the defaults 5,
    // 5, 1, 5, 3, 5 the 1 is therefore HeadDiameter and the 3 is RodDiameter.
    const double minValues[] = { 1, 1, 1, 1, 1, 1 };
    const double maxValues[] = { 10, 10, 10, 10, 10, 10 };
    const double defValues[] = { 5, 5, 1, 5, 3, 5 };
    auto values = [](const supportSettings &s) {
        return QVector<double> { s.BaseDiameter, s.BaseHeight,  s.HeadDiameter,
                                 s.HeadHeight,   s.RodDiameter, s.DistanceBetweenRod };
    };
    QCOMPARE(values(min), QVector<double>(std::begin(minValues), std::end(minValues)));
    QCOMPARE(values(max), QVector<double>(std::begin(maxValues), std::end(maxValues)));
    QCOMPARE(values(def), QVector<double>(std::begin(defValues), std::end(defValues)));
    QCOMPARE(min.SectionalShape, 0);
    QCOMPARE(def.SectionalShape, 0);
}

void tst_defaultProfileLoader::gcodeTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("endsWithLineEnd");
    QTest::addColumn<QString>("lastLine");

    // Sizes count the CR LF pairs. This text has 19 lines without a final line end, so 18 pairs
    // take 36 of the 668 bytes. Any edit to a built-in text means updating its row here.
    QTest::newRow("start, one extruder")
        << defaultProfileLoader::builtInStartGCode(1) << 668 << 19 << false << "M117 Printing...";
    QTest::newRow("start, two extruders")
        << defaultProfileLoader::builtInStartGCode(2) << 876 << 26 << false << "M117 Printing...";
    // The end texts close with CR LF, unlike the start texts. Their line count leaves out the
    // empty piece after that last line end, and the last line is the one before it.
    QTest::newRow("end, one extruder")
        << defaultProfileLoader::builtInEndGCode(1) << 603 << 11 << true
        << "G90                         ;absolute positioning";
    QTest::newRow("end, two extruders")
        << defaultProfileLoader::builtInEndGCode(2) << 659 << 12 << true
        << "G90                         ;absolute positioning";
}

void tst_defaultProfileLoader::gcodeTexts()
{
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QFETCH(int, lines);
    QFETCH(bool, endsWithLineEnd);
    QFETCH(QString, lastLine);

    // Measured in UTF-8 rather than in QString units, so a character outside ASCII would count as
    // more than one byte.
    QCOMPARE(text.toUtf8().size(), bytes);
    QCOMPARE(text.endsWith("\r\n"), endsWithLineEnd);
    QStringList split = text.split("\r\n");
    // Splitting a text that ends in CR LF leaves an empty last piece. The end text for one
    // extruder splits into 12 pieces, and removing the empty one gives the expected 11 lines.
    if (endsWithLineEnd)
        QCOMPARE(split.takeLast(), QString());
    QCOMPARE(split.size(), lines);
    QCOMPARE(split.last(), lastLine);
    // Every line end is CR LF; no bare LF or CR hides in a line.
    for (const QString &line : split)
        QVERIFY(!line.contains('\n') && !line.contains('\r'));
}

void tst_defaultProfileLoader::defaultGCodeLists()
{
    // The old entries, one in the first list and two in the second, show that the loader replaces
    // the contents whatever their length, and doesn't append.
    QStringList start { "old" }, end { "old", "older" };
    defaultProfileLoader loader;
    loader.loadDefaultGCode(&start, &end);
    // Position in the list is the extruder count minus one: entry 0 is the text for one extruder,
    // entry 1 the text for two.
    QCOMPARE(start,
             QStringList({ defaultProfileLoader::builtInStartGCode(1),
                           defaultProfileLoader::builtInStartGCode(2) }));
    QCOMPARE(end,
             QStringList({ defaultProfileLoader::builtInEndGCode(1),
                           defaultProfileLoader::builtInEndGCode(2) }));
    // The surrounding line ends make this match a complete line. Placeholders in braces must still
    // be there after loading, because the loader hands the texts out unexpanded.
    QVERIFY(start.at(1).contains("\r\nG1 F200 E-{retraction_dual_amount}\r\n"));
    QVERIFY(start.at(0).startsWith(";Sliced at: {day} {date} {time}\r\n;Basic settings: Layer "
                                   "height: {layer_height} Walls: {wall_thickness} Fill: "
                                   "{fill_density}\r\n"));
}

// Compares whole strings, so a changed order, spelling or "; " separator fails. No profile is
// loaded first: these texts and the settings name are available from a fresh loader.
void tst_defaultProfileLoader::choiceTexts()
{
    defaultProfileLoader loader;
    QCOMPARE(loader.getSupportType(), QString("None; Everywhere; Touching buildplate"));
    QCOMPARE(loader.getPlatformAdhesionType(), QString("None; Brim; Raft"));
    QCOMPARE(loader.getSectionalShape(), QString("triangle; square; hexagon; circle"));
    QCOMPARE(loader.getEnableCombing(), QString("Off; All; No Skin"));
    QCOMPARE(loader.getStructureType(), QString("Grid; Lines"));
    QCOMPARE(loader.getPredefinedSettingsList(), QStringList { "default" });
    QCOMPARE(loader.getExtension(), QString());
    QCOMPARE(loader.getSettingsName(), QString("default"));
}

// Generates a main() with a QCoreApplication, so the tests run without a display. The moc include
// after it is needed because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_defaultProfileLoader)
#include "tst_defaultprofileloader.moc"
