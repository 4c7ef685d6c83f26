/*
 * Drives txtProfileLoader from both ends: the low tests write blocks into a string through a
 * QTextStream and read them back, the later ones let a loader work on real files and then look at
 * what is on disk. Each block is an anchor line, "$Key: value" lines and an END_ line; a save
 * function writes it, findAnchor() finds it and a read function fills a record. Many file tests
 * keep the loader in an inner scope, because it may write or repair files when it is destroyed,
 * and compare the files only after that. The tests share nothing but the folder path, and init()
 * empties that folder before each of them.
 */
#include "cglobalsettings.h"
#include "filefixtures.h"
#include "profilefixtures.h"
#include "txtprofileloader.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QtTest>

#include <climits>
#include <cmath>

// The profile text format, the default profile file and the support list
// file, in a sandboxed profile folder.
class tst_txtProfileLoader : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once before everything else and init() before each test
    // function and each data row, so neither is a test of its own.
    void initTestCase();
    void init();

    // These tests work on strings in memory; those from defaultFileIsWrittenWhenMissing() on use
    // files in the profile folder.
    void baseBlockOfProfile0();
    void doubleText_data();
    void doubleText();
    void recordRoundTrip();
    void threshold_data();
    void threshold();
    void values_data();
    void values();
    void nullStream();
    void gcodeRoundTrip_data();
    void gcodeRoundTrip();
    void gcodeBlocks();

    void defaultFileIsWrittenWhenMissing();
    void defaultFileValues();
    void damagedDefaultFileKeptAsBackup();
    void profileNotInFileIsNoDamage();
    void extraProfileInFile();
    void storedNameOfProfile1();
    void missingMaxBlock();
    void missingEndGCodeBlocks();
    void nullTargets();
    void keptWithinLimits_data();
    void keptWithinLimits();

    void supportListMissing();
    void supportListFromFile();
    void unreadableSupportListKeptAsBackup();

private:
    // Set once in initTestCase(). The tests append "/defprofile.qmpro" and similar names to it.
    QString m_profileDir;
};

namespace {

using TestSupport::readFile;
using TestSupport::writeFile;

using TestSupport::builtInProfile;
using TestSupport::Profile;

} // namespace

void tst_txtProfileLoader::initTestCase()
{
    // Constructed before getProfilePath() is asked and, being static, alive until the program
    // ends, so it outlasts every test and every loader.
    static CGlobalSettings settings;
    m_profileDir = CGlobalSettings::getProfilePath();
    QVERIFY(QDir().mkpath(m_profileDir));
    // init() deletes this folder with everything in it. A folder outside the home directory fails
    // here, and after a failed initTestCase() Qt Test runs no test function.
    QVERIFY2(m_profileDir.startsWith(QDir::homePath()), "tests must run in a throwaway HOME");
}

// Gives each test and each data row an empty profile folder, so files and ".bak" copies left by an
// earlier one cannot satisfy or upset a later check.
void tst_txtProfileLoader::init()
{
    QDir dir(m_profileDir);
    // Returns true as well when the folder does not exist, so a missing folder is no failure; the
    // next step creates it again.
    QVERIFY(dir.removeRecursively());
    QVERIFY(QDir().mkpath(m_profileDir));
}

// Pins the exact text of the written blocks: key names, their order, number format and the empty
// line after the end line. A changed key or order shows up here even when reader and writer still
// agree with each other.
void tst_txtProfileLoader::baseBlockOfProfile0()
{
    Profile p = builtInProfile();
    QString text;
    QTextStream ts(&text);
    txtProfileLoader loader;
    QVERIFY(loader.saveBaseSettings(&ts, &p.base, "BASE_SETTINGS_DEF_0"));
    QVERIFY(loader.saveSupportSettings(&ts, &p.support, "SUPPORT_SETTINGS_DEF_0"));
    // A list such as PrintingTemperature is written with a semicolon after each value, the last
    // one included, and a bool as 0 or 1.
    QCOMPARE(text,
             QString("BASE_SETTINGS_DEF_0\n"
                     "$LayerHeight: 0.1\n"
                     "$ShellThickness: 1\n"
                     "$BottomTopThickness: 0.3\n"
                     "$FillDensity: 25\n"
                     "$PrintSpeed: 50\n"
                     "$PrintingTemperature: 220;220;220;220;\n"
                     "$PrintBedTemperature: 70\n"
                     "$supportType: 0\n"
                     "$platformAdhesionType: 0\n"
                     "$supportDualExtrusionType: 0\n"
                     "$enableRetraction: 1\n"
                     "$predefinedSettings: 0\n"
                     "$numExtrusion: 1\n"
                     "$AutoLevel: 0\n"
                     "$LayerSurfaceType: 0\n"
                     "END_BASE_SETTINGS_DEF_0\n"
                     "\n"
                     "SUPPORT_SETTINGS_DEF_0\n"
                     "$SectionalShape: 0\n"
                     "$BaseDiameter: 5\n"
                     "$BaseHeight: 5\n"
                     "$HeadDiameter: 1\n"
                     "$HeadHeight: 5\n"
                     "$RodDiameter: 3\n"
                     "$DistanceBetweenRod: 5\n"
                     "END_SUPPORT_SETTINGS_DEF_0\n"
                     "\n"));

    // A QTextStream on a string appends straight to that string, so clearing it leaves the next
    // block alone in the text and one stream serves the whole test.
    text.clear();
    QVERIFY(loader.saveAdvancedSettings(&ts, &p.advanced, "A"));
    QVERIFY(text.startsWith("A\n$NozzleSize: 0.5\n$RetractionSpeed: 120\n$RetractionDistance: 9\n"
                            "$RetractionDualAmount: 16.5\n$InitialLayerThickness: 0.3\n"
                            "$CutOffObjectBottom: 0\n$DualExtrusionOverlap: 0.2\n"
                            "$TravelSpeed: 150\n$BottomLayerSpeed: 20\n$InfillSpeed: 80\n"
                            "$MinimalLayerTime: 5\n$EnableCoolingFan: 1\n$SolidareaSpeed: 50\n"
                            "$Inset0Speed: 80\n$InsetxSpeed: 80\nEND_A\n\n"));

    text.clear();
    QVERIFY(loader.saveExpertSettings(&ts, &p.expert, "E"));
    const QStringList lines = text.split('\n');
    // One anchor line, 42 key lines and one end line, plus two empty parts that split() yields for
    // the two line ends after the end line: 46 in all.
    QCOMPARE(lines.size(), 1 + 42 + 1 + 2);
    // Index 0 is the anchor, so index n is the n-th key line. Picking the first, the last and a
    // few between catches a key that was added, dropped or moved.
    QCOMPARE(lines.at(1), QString("$LineCount: 1"));
    QCOMPARE(lines.at(9), QString("$StartDistance: 3"));
    QCOMPARE(lines.at(29), QString("$FilamentDiameter: 1.75;1.75;1.75;1.75;"));
    QCOMPARE(lines.at(35), QString("$SurfaceLayers: 2"));
    QCOMPARE(lines.at(42), QString("$SupportType: 1"));

    // The G-code blocks carry the built-in texts unchanged, CR LF included.
    text.clear();
    QVERIFY(loader.saveGCode(&ts, &p.start, "START_GCODE"));
    // builtInStartGCode() counts from 1 but the blocks count from 0, so text 1 belongs in
    // START_GCODE_0. The text has no final line end of its own, and the writer puts one before the
    // end line.
    const QString block0 = "START_GCODE_0\n" + defaultProfileLoader::builtInStartGCode(1)
        + "\nEND_START_GCODE_0\n\n";
    // 14 is "START_GCODE_0" with its line end, 668 the G-code in UTF-8 bytes, 1 the added line end
    // and 19 the end line with the empty line after it. This fixes the size of the built-in text,
    // which comparing the text with itself would not.
    QCOMPARE(block0.toUtf8().size(), 14 + 668 + 1 + 19);
    QVERIFY(text.startsWith(block0));
    QVERIFY(text.endsWith("M117 Printing...\nEND_START_GCODE_1\n\n"));
}

// The three columns are the value saved, its text in the file and the value read back. The last
// differs from the first only where the text has lost digits.
void tst_txtProfileLoader::doubleText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("readBack");
    QTest::newRow("0.1") << 0.1 << "0.1" << 0.1;
    QTest::newRow("220") << 220.0 << "220" << 220.0;
    QTest::newRow("1.75") << 1.75 << "1.75" << 1.75;
    // Six significant digits are written, so 1234.5678 becomes 1234.57 and the rest is lost for
    // good; the value read back is the shortened one.
    QTest::newRow("six digits") << 1234.5678 << "1234.57" << 1234.57;
    // A million needs seven digits and so turns to exponent form, as does 0.00001 below. The
    // reader has to accept both.
    QTest::newRow("million") << 1e6 << "1e+06" << 1e6;
    QTest::newRow("small") << 0.00001 << "1e-05" << 0.00001;
    QTest::newRow("negative") << -2.5 << "-2.5" << -2.5;
}

void tst_txtProfileLoader::doubleText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QFETCH(double, readBack);

    // Whatever the user's locale, the files use ".".
    QLocale::setDefault(QLocale(QLocale::German));
    Profile p;
    p.base.LayerHeight = value;
    QString out;
    QTextStream ts(&out);
    txtProfileLoader loader;
    QVERIFY(loader.saveBaseSettings(&ts, &p.base, "B"));
    // The German locale covers only the write. Going back to C first keeps it from influencing the
    // checks and the read that follow.
    QLocale::setDefault(QLocale::c());
    QVERIFY2(out.contains("\n$LayerHeight: " + text + "\n"), qPrintable(out));

    QTextStream in(&out);
    baseSettings back {};
    // findAnchor() leaves the stream behind the anchor line, where the read function expects to
    // start; the read functions look for no anchor themselves.
    QVERIFY(loader.findAnchor(&in, "B"));
    QVERIFY(loader.readBaseSettings(&in, &back));
    QCOMPARE(back.LayerHeight, readBack);
}

// Saves four records with unusual values into one text, reads them into a second Profile and saves
// that again. The changed fields are compared one by one, the others through the equality of the
// two texts.
void tst_txtProfileLoader::recordRoundTrip()
{
    Profile p = builtInProfile();
    // Values the built-in profiles leave at their defaults.
    p.base.supportType = 5; // outside its list: kept as it is
    p.base.AutoLevel = true;
    // Only the third of the four temperatures changes. With the fourth still expected to be 220, a
    // shifted or repeated list element would be noticed.
    p.base.PrintingTemperature[2] = 195.5;
    p.expert.SolidInfillTop = true;
    p.expert.SolidInfillBottom = false;
    p.expert.SpiralizeOuterContour = true;
    // A negative count is legal for the block functions. Limits are applied only when a profile or
    // set is loaded, which keptWithinLimits() covers.
    p.expert.SurfaceLayers = -3;
    p.support.SectionalShape = 3;

    QString text;
    QTextStream ts(&text);
    txtProfileLoader loader;
    QVERIFY(loader.saveBaseSettings(&ts, &p.base, "B"));
    QVERIFY(loader.saveAdvancedSettings(&ts, &p.advanced, "A"));
    QVERIFY(loader.saveExpertSettings(&ts, &p.expert, "E"));
    QVERIFY(loader.saveSupportSettings(&ts, &p.support, "S"));

    Profile q;
    QTextStream in(&text);
    QVERIFY(loader.findAnchor(&in, "B") && loader.readBaseSettings(&in, &q.base));
    // Rewinding makes each lookup independent of where the reader before it stopped, so the order
    // of the blocks plays no part here.
    in.seek(0);
    QVERIFY(loader.findAnchor(&in, "A") && loader.readAdvancedSettings(&in, &q.advanced));
    in.seek(0);
    QVERIFY(loader.findAnchor(&in, "E") && loader.readExpertSettings(&in, &q.expert));
    in.seek(0);
    QVERIFY(loader.findAnchor(&in, "S") && loader.readSupportSettings(&in, &q.support));

    QCOMPARE(q.base.supportType, 5);
    QVERIFY(q.base.AutoLevel);
    QCOMPARE(q.base.PrintingTemperature[2], 195.5);
    QCOMPARE(q.base.PrintingTemperature[3], 220.0);
    QVERIFY(q.expert.SolidInfillTop && !q.expert.SolidInfillBottom);
    QVERIFY(q.expert.SpiralizeOuterContour);
    QCOMPARE(q.expert.SurfaceLayers, -3);
    QCOMPARE(q.support.SectionalShape, 3);

    // Every other field: what was read writes the same text again.
    QString again;
    QTextStream ts2(&again);
    QVERIFY(loader.saveBaseSettings(&ts2, &q.base, "B"));
    QVERIFY(loader.saveAdvancedSettings(&ts2, &q.advanced, "A"));
    QVERIFY(loader.saveExpertSettings(&ts2, &q.expert, "E"));
    QVERIFY(loader.saveSupportSettings(&ts2, &q.support, "S"));
    // Equal texts mean that the fields agree to the six digits the format holds, not to the last
    // bit of a double.
    QCOMPARE(again, text);
}

// How many key lines a block needs to be accepted: 14 of 15 for base, 15 of 15 for advanced, 30 of
// 42 for expert and 7 of 7 for support. Each record has one row exactly at its limit and one just
// below it.
void tst_txtProfileLoader::threshold_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("valid");
    QTest::newRow("base 15 of 15") << "base" << 15 << true;
    QTest::newRow("base 14 of 15") << "base" << 14 << true;
    QTest::newRow("base 13 of 15") << "base" << 13 << false;
    QTest::newRow("advanced 15 of 15") << "advanced" << 15 << true;
    QTest::newRow("advanced 14 of 15") << "advanced" << 14 << false;
    QTest::newRow("expert 30 of 42") << "expert" << 30 << true;
    QTest::newRow("expert 29 of 42") << "expert" << 29 << false;
    QTest::newRow("support 7 of 7") << "support" << 7 << true;
    QTest::newRow("support 6 of 7") << "support" << 6 << false;
}

// Saves a full block, keeps its first key lines and puts a stray key line behind the end line,
// then checks the reader's verdict and which fields it has touched.
void tst_txtProfileLoader::threshold()
{
    QFETCH(QString, record);
    QFETCH(int, lines);
    QFETCH(bool, valid);

    Profile p = builtInProfile();
    QString text;
    QTextStream ts(&text);
    txtProfileLoader loader;
    if (record == "base")
        loader.saveBaseSettings(&ts, &p.base, "X");
    else if (record == "advanced")
        loader.saveAdvancedSettings(&ts, &p.advanced, "X");
    else if (record == "expert")
        loader.saveExpertSettings(&ts, &p.expert, "X");
    else
        loader.saveSupportSettings(&ts, &p.support, "X");

    // Drop key lines from the end of the block, keeping the end line; a
    // line after the end line must not count.
    QStringList all = text.split('\n');
    // The four lines that are no keys are the anchor, the end line and the two empty parts after
    // it. A base block splits into 19 parts, which leaves 15 keys, and all.at(15) is then the last
    // key line.
    const int keys = all.size() - 4;
    QStringList block { all.at(0) };
    block += all.mid(1, lines);
    // The stray line is the block's last key. With 13 base lines kept, a reader that ran past
    // END_X would count 14 and wrongly accept the block. The final empty part gives the text a
    // closing line end.
    block << "END_X" << all.at(keys) << "";
    QString cut = block.join('\n');

    Profile q;
    // Sentinels show that fields without a line keep their values.
    q.expert.SupportType = 77;
    q.advanced.InsetxSpeed = 77;
    QTextStream in(&cut, QIODevice::ReadOnly);
    QVERIFY(loader.findAnchor(&in, "X"));
    bool ok = false;
    if (record == "base")
        ok = loader.readBaseSettings(&in, &q.base);
    else if (record == "advanced")
        ok = loader.readAdvancedSettings(&in, &q.advanced);
    else if (record == "expert")
        ok = loader.readExpertSettings(&in, &q.expert);
    else
        ok = loader.readSupportSettings(&in, &q.support);
    QCOMPARE(ok, valid);
    if (record == "expert") {
        // With 29 or 30 lines kept, the SupportType line stands only behind the end line. A
        // changed value would mean that the reader went on past it.
        QCOMPARE(q.expert.SupportType, 77);
        // LineCount comes from the first key line and is expected in the rejected case with 29
        // lines too: a reader stores values as it goes, so false does not mean that the record is
        // untouched.
        QCOMPARE(q.expert.LineCount, 1);
    }
    // With all 15 lines present InsetxSpeed is rightly overwritten, so its old value is expected
    // only for the shortened block.
    if (record == "advanced" && lines < 15)
        QCOMPARE(q.advanced.InsetxSpeed, 77.0);
}

// Each row feeds a single key line to a reader and lists what the field must hold afterwards; -1
// or four such entries stand for a field that was left alone.
void tst_txtProfileLoader::values_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariantList>("expected");

    // A braced list cannot be an operand of <<, so this turns it into a QVariantList first.
    auto l = [](std::initializer_list<QVariant> v) { return QVariantList(v); };
    QTest::newRow("leading spaces") << "   $LayerHeight: 0.2"
                                    << "LayerHeight" << l({ 0.2 });
    // A value that is no number is refused: the field keeps what it held.
    QTest::newRow("inside other text") << "x $LayerHeight: 0.2"
                                       << "LayerHeight" << l({ -1.0 });
    // Without the blank after the colon the line sets nothing, while extra blanks around a value
    // do no harm, as "int with spaces" shows.
    QTest::newRow("no blank after colon") << "$LayerHeight:0.2"
                                          << "LayerHeight" << l({ -1.0 });
    QTest::newRow("decimal comma") << "$LayerHeight: 0,2"
                                   << "LayerHeight" << l({ -1.0 });
    QTest::newRow("not a number") << "$LayerHeight: abc"
                                  << "LayerHeight" << l({ -1.0 });
    QTest::newRow("nan refused") << "$LayerHeight: nan"
                                 << "LayerHeight" << l({ -1.0 });
    QTest::newRow("inf refused") << "$LayerHeight: inf"
                                 << "LayerHeight" << l({ -1.0 });
    QTest::newRow("overflow refused") << "$LayerHeight: 1e400"
                                      << "LayerHeight" << l({ -1.0 });
    // An int field takes whole-number text only, so even 1.0 is refused. SurfaceLayers further
    // down is also stored as an int but accepts a fraction.
    QTest::newRow("int from 1.0") << "$numExtrusion: 1.0"
                                  << "numExtrusion" << l({ -1 });
    // The number is beyond INT_MAX, 2147483647. It is refused rather than wrapped or cut to the
    // limit, and the field stays at -1.
    QTest::newRow("int out of range") << "$numExtrusion: 99999999999"
                                      << "numExtrusion" << l({ -1 });
    QTest::newRow("int with spaces") << "$numExtrusion:  3 "
                                     << "numExtrusion" << l({ 3 });
    QTest::newRow("AutoLevel 2") << "$AutoLevel: 2"
                                 << "AutoLevel" << l({ true });
    // A switch is read as a number and is on for anything but 0. Cutting 0.5 to an int before the
    // test would turn it off.
    QTest::newRow("AutoLevel 0.5") << "$AutoLevel: 0.5"
                                   << "AutoLevel" << l({ true });
    QTest::newRow("AutoLevel 0") << "$AutoLevel: 0"
                                 << "AutoLevel" << l({ false });
    QTest::newRow("Spiralize 0.5") << "$SpiralizeOuterContour: 0.5"
                                   << "SpiralizeOuterContour" << l({ true });
    QTest::newRow("Spiralize nan") << "$SpiralizeOuterContour: nan"
                                   << "SpiralizeOuterContour" << l({ true });
    // The fraction is cut towards zero, not rounded: 2.9 gives 2, and -2.9 in the next row gives
    // -2 rather than -3.
    QTest::newRow("SurfaceLayers 2.9") << "$SurfaceLayers: 2.9"
                                       << "SurfaceLayers" << l({ 2 });
    QTest::newRow("SurfaceLayers -2.9") << "$SurfaceLayers: -2.9"
                                        << "SurfaceLayers" << l({ -2 });
    // A finite value too large for an int ends at INT_MAX. An infinite one, in the next row, is
    // refused instead and leaves -1.
    QTest::newRow("SurfaceLayers saturates") << "$SurfaceLayers: 1e20"
                                             << "SurfaceLayers" << l({ INT_MAX });
    QTest::newRow("SurfaceLayers inf refused") << "$SurfaceLayers: -inf"
                                               << "SurfaceLayers" << l({ -1 });
    // A list shorter than the array fills it from the front, and the extruders without a value
    // keep theirs.
    QTest::newRow("two temperatures") << "$PrintingTemperature: 200;210"
                                      << "PrintingTemperature" << l({ 200.0, 210.0, -1.0, -1.0 });
    // The last semicolon leaves an empty third part, which must not be stored as 0.
    QTest::newRow("two temperatures and empty")
        << "$PrintingTemperature: 200;210;"
        << "PrintingTemperature" << l({ 200.0, 210.0, -1.0, -1.0 });
    // The array has four elements, so the fifth part has to be dropped and not written past its
    // end.
    QTest::newRow("five parts") << "$PrintingTemperature: 1;2;3;4;5"
                                << "PrintingTemperature" << l({ 1.0, 2.0, 3.0, 4.0 });
    // Each part is judged alone and keeps its place: the refused nan leaves the second element at
    // -1, and 215 still lands in the third, with its blanks ignored.
    QTest::newRow("temperature nan") << "$PrintingTemperature: 200;nan; 215 "
                                     << "PrintingTemperature" << l({ 200.0, -1.0, 215.0, -1.0 });
}

void tst_txtProfileLoader::values()
{
    QFETCH(QString, line);
    QFETCH(QString, field);
    QFETCH(QVariantList, expected);

    baseSettings b {};
    expertSettings e {};
    // -1 marks "not written by the reader".
    b.LayerHeight = -1;
    b.numExtrusion = -1;
    // Starting from true means that the false expected for "AutoLevel 0" can come only from the
    // reader.
    b.AutoLevel = true;
    for (double &t : b.PrintingTemperature)
        t = -1;
    e.SpiralizeOuterContour = true;
    e.SurfaceLayers = -1;

    txtProfileLoader loader;
    // The text starts at the key line, since the readers need no anchor. One line is far below the
    // count they demand for a valid block, so their result is not looked at; only the stored value
    // matters.
    QString text = line + "\nEND_X\n";
    QTextStream in(&text);
    const bool isExpert = field == "SpiralizeOuterContour" || field == "SurfaceLayers";
    if (isExpert)
        loader.readExpertSettings(&in, &e);
    else
        loader.readBaseSettings(&in, &b);

    // One entry for a single field and four for the temperatures, so the final comparison covers
    // the number of values as well.
    QVariantList got;
    if (field == "LayerHeight")
        got << b.LayerHeight;
    else if (field == "numExtrusion")
        got << b.numExtrusion;
    else if (field == "AutoLevel")
        got << b.AutoLevel;
    else if (field == "SpiralizeOuterContour")
        got << e.SpiralizeOuterContour;
    else if (field == "SurfaceLayers")
        got << e.SurfaceLayers;
    else
        for (double t : b.PrintingTemperature)
            got << t;
    QCOMPARE(got, expected);
}

// A null stream must make the save, find and read functions return false instead of being
// dereferenced.
void tst_txtProfileLoader::nullStream()
{
    txtProfileLoader loader;
    Profile p = builtInProfile();
    QString name;
    bool flag = true;
    QVERIFY(!loader.saveBaseSettings(nullptr, &p.base, "B"));
    QVERIFY(!loader.saveGCode(nullptr, &p.start, "START_GCODE"));
    QVERIFY(!loader.saveSettingsName(nullptr, "n", true, "SETTINGS_NAME_0"));
    QVERIFY(!loader.findAnchor(nullptr, "B"));
    QVERIFY(!loader.readExpertSettings(nullptr, &p.expert));
    QVERIFY(!loader.readSettingsName(nullptr, &name, &flag));
    QVERIFY(!loader.readGCode(nullptr, &p.start, "START_GCODE"));
}

// Columns are the G-code handed to the writer and the G-code the reader returns. They differ where
// the line ends are brought into one form: LF only, and one at the end of any text that is not
// empty.
void tst_txtProfileLoader::gcodeRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("readBack");
    // The end line must start on a line of its own, so the writer adds the missing line end, and
    // the reader returns it as part of the text.
    QTest::newRow("no final line end") << "G28\nG1 X5"
                                       << "G28\nG1 X5\n";
    QTest::newRow("final line end kept once") << "G28\nG1 X5\n"
                                              << "G28\nG1 X5\n";
    QTest::newRow("trailing empty line") << "G28\n\n"
                                         << "G28\n\n";
    // An empty text stays empty, and a text of one line end keeps it, as the next row shows; the
    // two must not be confused.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("only a line end") << "\n"
                                     << "\n";
    QTest::newRow("CR LF becomes LF") << "G28\r\nG1\r\n"
                                      << "G28\nG1\n";
    // Only the block's own end line closes it. The text is saved as START_GCODE_0 and as
    // FINISH_GCODE_0, and END_FINISH_GCODE_1 ends neither of them.
    QTest::newRow("END_ inside the text") << "M117 END_OF_PRINT\nEND_FINISH_GCODE_1\nG90\n"
                                          << "M117 END_OF_PRINT\nEND_FINISH_GCODE_1\nG90\n";
    // The text sits in START_GCODE_0 and holds the anchor of the block that really follows. The
    // reader must pass its own end line before it looks for START_GCODE_1, or it would take "G90"
    // for the second text.
    QTest::newRow("other block's anchor inside the text") << "START_GCODE_1\nG90\n"
                                                          << "START_GCODE_1\nG90\n";
    QTest::newRow("UTF-8") << ";Drucker \u00fcber M\u00fchle \u6e29\u5ea6\n"
                           << ";Drucker \u00fcber M\u00fchle \u6e29\u5ea6\n";
}

void tst_txtProfileLoader::gcodeRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, readBack);

    txtProfileLoader loader;
    QStringList start { text, "second" };
    QStringList end { text };
    QString file;
    QTextStream ts(&file);
    QVERIFY(loader.saveGCode(&ts, &start, "START_GCODE"));
    QVERIFY(loader.saveGCode(&ts, &end, "FINISH_GCODE"));

    QStringList startBack, endBack;
    QTextStream in(&file);
    QVERIFY(loader.readGCode(&in, &startBack, "START_GCODE"));
    // The same stream is read on without a seek. The search for a further START_GCODE block after
    // the last one must therefore not put the FINISH_GCODE block out of reach.
    QVERIFY(loader.readGCode(&in, &endBack, "FINISH_GCODE"));
    QCOMPARE(startBack, QStringList({ readBack, "second\n" }));
    QCOMPARE(endBack, QStringList { readBack });

    // A second save and load changes nothing more.
    QString again;
    QTextStream ts2(&again);
    QVERIFY(loader.saveGCode(&ts2, &startBack, "START_GCODE"));
    QStringList twice;
    QTextStream in2(&again);
    QVERIFY(loader.readGCode(&in2, &twice, "START_GCODE"));
    // Line ends are settled after one pass, so loading and saving repeatedly does not make the
    // texts grow.
    QCOMPARE(twice, startBack);
}

// How many blocks are written and read, and in which order they are found.
void tst_txtProfileLoader::gcodeBlocks()
{
    txtProfileLoader loader;
    QStringList five { "a", "b", "c", "d", "e" };
    QString file;
    QTextStream ts(&file);
    QVERIFY(loader.saveGCode(&ts, &five, "START_GCODE"));
    QVERIFY(file.startsWith("START_GCODE_0\na\nEND_START_GCODE_0\n\nSTART_GCODE_1\nb\n"));
    QVERIFY(file.contains("START_GCODE_4\ne\nEND_START_GCODE_4\n\n"));

    QStringList back;
    QTextStream in(&file);
    QVERIFY(loader.readGCode(&in, &back, "START_GCODE"));
    // The writer puts out all five texts, but the reader stops after four, so the fifth is in the
    // file and not in the list.
    QCOMPARE(back, QStringList({ "a\n", "b\n", "c\n", "d\n" }));

    // Block 1 before block 0: only block 0 is found.
    QString swapped
        = "START_GCODE_1\nb\nEND_START_GCODE_1\n\nSTART_GCODE_0\na\nEND_START_GCODE_0\n";
    QTextStream in2(&swapped);
    back.clear();
    // Block 1 is looked for only behind block 0, so the copy in front of it is passed over. A
    // single block is enough for true.
    QVERIFY(loader.readGCode(&in2, &back, "START_GCODE"));
    QCOMPARE(back, QStringList { "a\n" });

    QString none = "FINISH_GCODE_0\nx\nEND_FINISH_GCODE_0\n";
    QTextStream in3(&none);
    back.clear();
    // Without a block of the wanted name the result is false and the list gets no entry.
    QVERIFY(!loader.readGCode(&in3, &back, "START_GCODE"));
    QVERIFY(back.isEmpty());
}

// A loader that finds no default profile file works from the built-in values and writes the file
// when it is destroyed.
void tst_txtProfileLoader::defaultFileIsWrittenWhenMissing()
{
    const QString path = m_profileDir + "/defprofile.qmpro";
    {
        baseSettings min {}, max {};
        txtProfileLoader loader;
        loader.loadMinMaxBaseSettings(&min, &max);
        QCOMPARE(max.numExtrusion, 4);
        // Still absent while the loader lives and present right after the scope: the destructor
        // does the writing.
        QVERIFY(!QFile::exists(path));
    }
    QVERIFY(QFile::exists(path));
    // There was no earlier file to keep, so no backup may appear.
    QVERIFY(!QFile::exists(path + ".bak"));

    const QString text = QString::fromUtf8(readFile(path));
    QVERIFY(text.startsWith("#Add comment\n\nSETTINGS_NAME_0\n$SettingsName: Quality Normal\n"
                            "$UseHardcodedName: 1\nEND_SETTINGS_NAME_0\n\nSETTINGS_NAME_1\n"
                            "$SettingsName: Quality High\n$UseHardcodedName: 1\n"
                            "END_SETTINGS_NAME_1\n\n\nBASE_SETTINGS_MIN\n$LayerHeight: 0.01\n"));
    const char *order[]
        = { "BASE_SETTINGS_MIN",       "BASE_SETTINGS_MAX",       "BASE_SETTINGS_DEF_0",
            "BASE_SETTINGS_DEF_1",     "ADVANCED_SETTINGS_MIN",   "ADVANCED_SETTINGS_MAX",
            "ADVANCED_SETTINGS_DEF_0", "ADVANCED_SETTINGS_DEF_1", "EXPERT_SETTINGS_MIN",
            "EXPERT_SETTINGS_MAX",     "EXPERT_SETTINGS_DEF_0",   "EXPERT_SETTINGS_DEF_1",
            "SUPPORT_SETTINGS_MIN",    "SUPPORT_SETTINGS_MAX",    "SUPPORT_SETTINGS_DEF_0",
            "START_GCODE_0",           "START_GCODE_1",           "FINISH_GCODE_0",
            "FINISH_GCODE_1" };
    int at = 0;
    for (const char *anchor : order) {
        // The line ends around the name keep the matching END_ line from being taken for the
        // anchor. Each search starts at the previous hit, so an anchor that is missing gives -1
        // and one that comes too early is not found; both fail the comparison.
        const int next = text.indexOf(QString("\n%1\n").arg(anchor), at);
        QVERIFY2(next > at, anchor);
        at = next;
    }
    // LF line ends only, apart from the CR LF inside the G-code texts.
    QCOMPARE(text.count("\r\n"), 18 + 25 + 11 + 12);
}

// Reads profile 1, the support values and the G-code from a freshly written default file.
void tst_txtProfileLoader::defaultFileValues()
{
    {
        txtProfileLoader writer;
        QVERIFY(writer.saveDefaultSettings());
    }
    const QString path = m_profileDir + "/defprofile.qmpro";
    const QByteArray written = readFile(path);

    Profile p;
    QStringList start, end;
    supportSettings smin {}, smax {}, sdef {};
    {
        txtProfileLoader loader;
        // The members after the first three are null: those records are not wanted and must not be
        // touched.
        profileLoaderStruct s { &p.base, &p.advanced, &p.expert, nullptr, nullptr, nullptr };
        QVERIFY(loader.loadDefaultSettings(1, s));
        QCOMPARE(loader.getSettingsName(), QString("Quality High"));
        loader.loadDefaultSupportSettings(&smin, &smax, &sdef);
        loader.loadDefaultGCode(&start, &end);
    }
    // Profile 0 has a shell thickness of 1 and an inset speed of 80, so 1.5 here and 25 below
    // prove that profile 1 was loaded.
    QCOMPARE(p.base.ShellThickness, 1.5);
    QCOMPARE(p.advanced.InsetxSpeed, 25.0);
    QCOMPARE(sdef.RodDiameter, 3.0);
    QCOMPARE(smax.BaseHeight, 10.0);
    // The G-code read from the file has LF line ends and a final line end.
    QString expected = defaultProfileLoader::builtInStartGCode(2);
    expected.replace("\r\n", "\n");
    QCOMPARE(start.value(1), expected + "\n");
    QCOMPARE(end.size(), 2);
    // Compared after the loader is gone, when it has had its chance to write: reading a sound file
    // leaves every byte as it was.
    QCOMPARE(readFile(path), written);
}

// A default file that cannot be used is moved to ".bak" with its content intact and replaced by a
// complete one, while the caller gets the built-in values.
void tst_txtProfileLoader::damagedDefaultFileKeptAsBackup()
{
    const QString path = m_profileDir + "/defprofile.qmpro";
    // The base block has one key line where at least 14 are needed, and the other blocks are
    // absent.
    const QByteArray damaged = "#Add comment\nBASE_SETTINGS_DEF_0\n$LayerHeight: 0.25\nEND_\n";
    QVERIFY(writeFile(path, damaged));

    Profile p;
    bool ok = false;
    {
        txtProfileLoader loader;
        profileLoaderStruct s { &p.base, &p.advanced, &p.expert, nullptr, nullptr, nullptr };
        // The result is carried out of the scope, so the checks run once the loader has been
        // destroyed and the files are final.
        ok = loader.loadDefaultSettings(0, s);
    }
    QVERIFY(ok); // profile 0 is always there, from the built-in values
    QCOMPARE(p.base.LayerHeight, 0.1); // they win over the rejected block
    QCOMPARE(readFile(path + ".bak"), damaged);
    // The damaged file had no block for profile 1, so finding one shows that a full file was
    // written and not just a mended block.
    QVERIFY(readFile(path).contains("BASE_SETTINGS_DEF_1\n"));

    // The repaired file is sound: the next call rewrites nothing.
    QVERIFY(QFile::remove(path + ".bak"));
    const QByteArray repaired = readFile(path);
    {
        txtProfileLoader loader;
        profileLoaderStruct s { &p.base, &p.advanced, &p.expert, nullptr, nullptr, nullptr };
        QVERIFY(loader.loadDefaultSettings(0, s));
    }
    QVERIFY(!QFile::exists(path + ".bak"));
    QCOMPARE(readFile(path), repaired);
}

// Asking for a profile the file does not hold must fail quietly: no repair, no backup and no
// change to the caller's record.
void tst_txtProfileLoader::profileNotInFileIsNoDamage()
{
    {
        txtProfileLoader writer;
        QVERIFY(writer.saveDefaultSettings());
    }
    const QString path = m_profileDir + "/defprofile.qmpro";
    // A hand-edited but sound file: the comment line shows it is not rewritten.
    QByteArray edited = readFile(path);
    edited.replace("#Add comment", "#my printer");
    QVERIFY(writeFile(path, edited));

    Profile p;
    p.base.LayerHeight = 42;
    // The file holds profiles 0 and 1, so 2 and 3 are absent, and -1 is no profile number at all.
    // A new loader for each number also runs the destructor each time, which is where a needless
    // rewrite would happen.
    for (int i : { 2, 3, -1 }) {
        txtProfileLoader loader;
        profileLoaderStruct s { &p.base, &p.advanced, &p.expert, nullptr, nullptr, nullptr };
        QVERIFY(!loader.loadDefaultSettings(i, s));
    }
    QCOMPARE(p.base.LayerHeight, 42.0);
    QCOMPARE(readFile(path), edited);
    QVERIFY(!QFile::exists(path + ".bak"));
}

// Adds a profile 2 to the file by copying the blocks of profile 1. They land after the G-code
// blocks, so the loader has to find them wherever they stand.
void tst_txtProfileLoader::extraProfileInFile()
{
    {
        txtProfileLoader writer;
        QVERIFY(writer.saveDefaultSettings());
    }
    const QString path = m_profileDir + "/defprofile.qmpro";
    QString text = QString::fromUtf8(readFile(path));
    // Profile 2: profile 1's blocks under the number 2, with a layer height of its own.
    for (const char *family : { "BASE_SETTINGS_DEF_", "ADVANCED_SETTINGS_DEF_",
                                "EXPERT_SETTINGS_DEF_", "SETTINGS_NAME_" }) {
        const QString from = QString("\n%1%2\n").arg(family).arg(1);
        // The match begins with the line end before the anchor; adding 1 moves the start to the
        // anchor itself.
        const int begin = text.indexOf(from) + 1;
        const int stop = text.indexOf(QString("END_%1%2\n").arg(family).arg(1), begin);
        QString block = text.mid(begin, stop - begin) + QString("END_%1%2\n\n").arg(family).arg(1);
        // Renames the anchor and the end line together, because the end line contains the anchor's
        // name: END_BASE_SETTINGS_DEF_1 becomes END_BASE_SETTINGS_DEF_2.
        block.replace(QString("%1%2").arg(family).arg(1), QString("%1%2").arg(family).arg(2));
        text += block;
    }
    // The new height sets the copy apart from profile 1, whose value is 0.1. The shell thickness
    // of 1.5 checked below stays as copied.
    text.replace("BASE_SETTINGS_DEF_2\n$LayerHeight: 0.1\n",
                 "BASE_SETTINGS_DEF_2\n$LayerHeight: 0.06\n");
    QVERIFY(writeFile(path, text.toUtf8()));

    Profile p;
    txtProfileLoader loader;
    profileLoaderStruct s { &p.base, &p.advanced, &p.expert, nullptr, nullptr, nullptr };
    QVERIFY(loader.loadDefaultSettings(2, s));
    QCOMPARE(p.base.LayerHeight, 0.06);
    QCOMPARE(p.base.ShellThickness, 1.5);
    // The copied name block still says "Quality High" but has $UseHardcodedName set to 1, so the
    // stored name is ignored and one is made from the profile number.
    QCOMPARE(loader.getSettingsName(), QString("Default Settings (2)"));
}

void tst_txtProfileLoader::storedNameOfProfile1()
{
    {
        txtProfileLoader writer;
        QVERIFY(writer.saveDefaultSettings());
    }
    const QString path = m_profileDir + "/defprofile.qmpro";
    QByteArray text = readFile(path);
    // With $UseHardcodedName at 0 the name in the file counts; with 1, as in profile 0, the
    // built-in name is given.
    text.replace("$SettingsName: Quality High\n$UseHardcodedName: 1",
                 "$SettingsName: Fine PLA\n$UseHardcodedName: 0");
    QVERIFY(writeFile(path, text));

    Profile p;
    txtProfileLoader loader;
    profileLoaderStruct s { &p.base, &p.advanced, &p.expert, nullptr, nullptr, nullptr };
    QVERIFY(loader.loadDefaultSettings(1, s));
    QCOMPARE(loader.getSettingsName(), QString("Fine PLA"));
    // The same loader is used again, so the name must follow the latest load and not stick to the
    // first one.
    QVERIFY(loader.loadDefaultSettings(0, s));
    QCOMPARE(loader.getSettingsName(), QString("Quality Normal"));
}

// One missing limit block is replaced by its built-in values, while the limit block that is
// present still counts. The file is repaired and the edited one kept as a backup.
void tst_txtProfileLoader::missingMaxBlock()
{
    {
        txtProfileLoader writer;
        QVERIFY(writer.saveDefaultSettings());
    }
    const QString path = m_profileDir + "/defprofile.qmpro";
    QByteArray text = readFile(path);
    // The built-in minimum is 0.01, so 0.05 in the result can only have come from the file.
    text.replace("BASE_SETTINGS_MIN\n$LayerHeight: 0.01\n",
                 "BASE_SETTINGS_MIN\n$LayerHeight: 0.05\n");
    text.replace("\nBASE_SETTINGS_MAX\n", "\nBASE_SETTINGS_MAXIMUM\n");
    QVERIFY(writeFile(path, text));

    baseSettings min {}, max {};
    {
        txtProfileLoader loader;
        loader.loadMinMaxBaseSettings(&min, &max);
    }
    QCOMPARE(min.LayerHeight, 0.05);
    QCOMPARE(max.LayerHeight, 100.0);
    QCOMPARE(readFile(path + ".bak"), text);
    QVERIFY(readFile(path).contains("\nBASE_SETTINGS_MAX\n"));
}

// Start and end G-code are taken from the file together or not at all.
void tst_txtProfileLoader::missingEndGCodeBlocks()
{
    const QString path = m_profileDir + "/defprofile.qmpro";
    const QByteArray text = "START_GCODE_0\nG28\nEND_START_GCODE_0\n";
    QVERIFY(writeFile(path, text));
    // The old entries show that both lists are replaced and not added to.
    QStringList start { "x" }, end { "y" };
    {
        txtProfileLoader loader;
        loader.loadDefaultGCode(&start, &end);
    }
    QCOMPARE(start.size(), 2);
    // The file's own "G28" is not used, because a start text from the file with a built-in end
    // text would be a mixed pair.
    QCOMPARE(start.at(0), defaultProfileLoader::builtInStartGCode(1));
    QCOMPARE(end.at(1), defaultProfileLoader::builtInEndGCode(2));
    // Unlike the settings, incomplete G-code leads to no repair: the file keeps its content
    // although nearly everything else is missing from it too.
    QCOMPARE(readFile(path), text);
}

// Numbers read from a set or from the default profile are kept within the
// limits the forms use: the default profile file's, else the built-in ones.
void tst_txtProfileLoader::keptWithinLimits_data()
{
    QTest::addColumn<QString>("limitFrom"); // an edit of the default profile file
    QTest::addColumn<QString>("limitTo");
    QTest::addColumn<QString>("setFrom"); // an edit of a saved set; none: built-in profile 0
    QTest::addColumn<QString>("setTo");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("expected");

    // The built-in minimum for the layer height is 0.01, so 0 is raised to that and not rejected.
    QTest::newRow("layer height 0") << "" << "" << "$LayerHeight: 0.1\n"
                                    << "$LayerHeight: 0\n"
                                    << "LayerHeight" << 0.01;
    // The one temperature limit applies to each extruder. The second value is tested, since a
    // check of the first element alone would let 5000 through.
    QTest::newRow("second extruder's temperature")
        << "" << "" << "$PrintingTemperature: 220;220;220;220;\n"
        << "$PrintingTemperature: 220;5000;220;220;\n"
        << "Temperature2" << 1000.0;
    QTest::newRow("fan beyond 100 %") << "" << "" << "$FanSpeedMax: 100\n"
                                      << "$FanSpeedMax: 250\n"
                                      << "FanSpeedMax" << 100.0;
    // The block reader keeps a negative count as it stands, as recordRoundTrip() shows; raising it
    // to 0 is the work of the load functions.
    QTest::newRow("surface layers below 0") << "" << "" << "$SurfaceLayers: 2\n"
                                            << "$SurfaceLayers: -3\n"
                                            << "SurfaceLayers" << 0.0;
    QTest::newRow("support base") << "" << "" << "$BaseDiameter: 5\n"
                                  << "$BaseDiameter: 50\n"
                                  << "BaseDiameter" << 10.0;
    // A choice is no quantity, so cutting it to a limit would select something else. An unknown
    // number is passed on.
    QTest::newRow("a choice has no limits") << "" << "" << "$SupportType: 1\n"
                                            << "$SupportType: 7\n"
                                            << "SupportType" << 7.0;
    QTest::newRow("limit of the default profile file")
        << "ADVANCED_SETTINGS_MAX\n$NozzleSize: 10\n"
        << "ADVANCED_SETTINGS_MAX\n$NozzleSize: 0.4\n"
        << "" << ""
        << "NozzleSize" << 0.4;
    // Even the built-in profile obeys the file: its height of 0.1 lies below the edited minimum of
    // 0.2 and is raised to it.
    QTest::newRow("built-in profile beyond the file's limit")
        << "BASE_SETTINGS_MIN\n$LayerHeight: 0.01\n"
        << "BASE_SETTINGS_MIN\n$LayerHeight: 0.2\n"
        << "" << ""
        << "LayerHeight" << 0.2;
    // 0.45 is well within the built-in maximum of 10, so only the file's maximum of 0.4 can bring
    // it down.
    QTest::newRow("set beyond the file's limit")
        << "ADVANCED_SETTINGS_MAX\n$NozzleSize: 10\n"
        << "ADVANCED_SETTINGS_MAX\n$NozzleSize: 0.4\n"
        << "$NozzleSize: 0.5\n" << "$NozzleSize: 0.45\n"
        << "NozzleSize" << 0.4;
}

// Writes a default file and a set named "S", edits either or both as text, then loads with a new
// loader and compares one field with the limit it should have met.
void tst_txtProfileLoader::keptWithinLimits()
{
    QFETCH(QString, limitFrom);
    QFETCH(QString, limitTo);
    QFETCH(QString, setFrom);
    QFETCH(QString, setTo);
    QFETCH(QString, field);
    QFETCH(double, expected);

    // The text to replace must be there, or a row would go on with an unedited file and test
    // nothing. A failed check returns from the lambda only, but Qt Test still records it.
    auto edit = [](const QString &path, const QString &from, const QString &to) {
        QString text = QString::fromUtf8(readFile(path));
        QVERIFY2(text.contains(from), qPrintable(from));
        QVERIFY(writeFile(path, text.replace(from, to).toUtf8()));
    };
    {
        txtProfileLoader writer;
        QVERIFY(writer.saveDefaultSettings());
        Profile p = builtInProfile();
        QVERIFY(writer.savePredefinedSettings("S", p.bundle()));
    }
    if (!limitFrom.isEmpty())
        edit(m_profileDir + "/defprofile.qmpro", limitFrom, limitTo);
    if (!setFrom.isEmpty())
        edit(m_profileDir + "/_~qM~_S.qmpro", setFrom, setTo);

    Profile q;
    txtProfileLoader loader;
    // A row without an edit of the set loads built-in profile 0 from the default file, a row with
    // one loads the set.
    if (setFrom.isEmpty())
        QVERIFY(loader.loadDefaultSettings(0, q.bundle()));
    else
        QVERIFY(loader.loadPredefinedSettings("S", q.bundle()));
    // The fields are int and double; holding them all as double lets the rows share one column of
    // expected values.
    const QHash<QString, double> got {
        { "LayerHeight", q.base.LayerHeight },
        { "Temperature2", q.base.PrintingTemperature[1] },
        { "FanSpeedMax", q.expert.FanSpeedMax },
        { "SurfaceLayers", q.expert.SurfaceLayers },
        { "BaseDiameter", q.support.BaseDiameter },
        { "SupportType", q.expert.SupportType },
        { "NozzleSize", q.advanced.NozzleSize },
    };
    // value() gives 0 for an unknown key, so a misspelt field name could pass in the row that
    // expects 0.
    QVERIFY(got.contains(field));
    QCOMPARE(got.value(field), expected);
}

// Callers may ask for single records and pass null for the rest; the wanted one must still be
// filled.
void tst_txtProfileLoader::nullTargets()
{
    {
        txtProfileLoader writer;
        QVERIFY(writer.saveDefaultSettings());
    }
    // Only the expert record is wanted; nothing else may be written or break.
    expertSettings e {};
    txtProfileLoader loader;
    QVERIFY(loader.loadDefaultSettings(
        0, profileLoaderStruct { nullptr, nullptr, &e, nullptr, nullptr, nullptr }));
    QCOMPARE(e.SupportAngle, 60.0);
    supportSettings def {};
    loader.loadDefaultSupportSettings(nullptr, nullptr, &def);
    QCOMPARE(def.DistanceBetweenRod, 5.0);
    QStringList end;
    loader.loadDefaultGCode(nullptr, &end);
    QCOMPARE(end.size(), 2);
}

// Without a support list file the built-in lists are returned, and a file holding them is written
// once the loader is gone.
void tst_txtProfileLoader::supportListMissing()
{
    const QString path = m_profileDir + "/supportsettings.qmpro";
    {
        txtProfileLoader loader;
        QCOMPARE(loader.getSupportType(), QString("None; Everywhere; Touching buildplate"));
        QCOMPARE(loader.getPlatformAdhesionType(), QString("None; Brim; Raft"));
    }
    QCOMPARE(readFile(path),
             QByteArray("#Add comment\n\n$Support Type: None; Everywhere; Touching buildplate\n"
                        "$Platform Adhesion Type: None; Brim; Raft\n"));
    QVERIFY(!QFile::exists(path + ".bak"));
}

// A list from the file is returned as written, with its empty entries, and nothing is translated
// or trimmed away.
void tst_txtProfileLoader::supportListFromFile()
{
    const QString path = m_profileDir + "/supportsettings.qmpro";
    // The literal is split after \x9c because a hex escape takes in every hex digit that follows,
    // and the "be" of the next word would be part of it.
    const QByteArray text = "#mine\n$Support Type: Keine; \xc3\x9c"
                            "berall;;\n"
                            "$Platform Adhesion Type: \n";
    QVERIFY(writeFile(path, text));
    txtProfileLoader loader;
    QCOMPARE(loader.getSupportType(),
             QString::fromUtf8("Keine; \xc3\x9c"
                               "berall;;"));
    // A key line without a list keeps the built-in list.
    QCOMPARE(loader.getPlatformAdhesionType(), QString("None; Brim; Raft"));
    QCOMPARE(readFile(path), text);
}

// Something that stands at the path but cannot be opened as a file is set aside under the ".bak"
// name, and a new file takes its place.
void tst_txtProfileLoader::unreadableSupportListKeptAsBackup()
{
    // A folder in place of the file cannot be opened, even by root.
    const QString path = m_profileDir + "/supportsettings.qmpro";
    QVERIFY(QDir().mkpath(path));
    // The content shows later that the folder was moved as a whole and not deleted and created
    // anew.
    QVERIFY(writeFile(path + "/inside", "kept"));
    {
        txtProfileLoader loader;
        QCOMPARE(loader.getSupportType(), QString("None; Everywhere; Touching buildplate"));
    }
    QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(readFile(path + ".bak/inside"), QByteArray("kept"));
}

// Builds a main() around a QCoreApplication, so the tests need no display. The moc output is
// included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_txtProfileLoader)
#include "tst_txtprofileloader.moc"
