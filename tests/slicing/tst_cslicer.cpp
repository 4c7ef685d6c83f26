/*
 * Tests the class that turns a scene and a profile into a command line and a triangle file, runs
 * the slicing engine on them, and turns its output into signals, figures and log lines. The
 * parsing tests feed text straight to parseString() without a scene; the command-line tests call
 * fillCommandArgs() and read the triangle file back with a reader of their own; the run tests call
 * runSlicer() and wait in the event loop for SliceDone. In those runs a shell script takes the
 * engine's place: a test writes its answers into the engine folder first, and the number of starts
 * is read back from there. Profile, engine folder and temp files are shared, so init() puts them
 * back before each test function and data row.
 */
#include "cglobalsettings.h"
#include "cslicer.h"
#include "meshfixtures.h"
#include "meshloader.h"
#include "preferenceloader.h"
#include "printableobject.h"
#include "profile.h"
#include "profileloader.h"
#include "scene.h"
#include "vcresources.h"

#include "csupportobject.h"
#include "mesh.h"

#include <QTranslator>
#include <QtTest>

#include <cstring>

namespace {

// One counted group of triangle corners from the file. The two-extruder test expects one block per
// extruder, so the index of a block tells which extruder prints it.
struct Block
{
    // The count as stored in the file, in vertices and not triangles: a cube of 12 triangles gives
    // 36. After a successful read it equals vertices.size().
    int count = 0;
    QVector<glm::vec3> vertices;
};

// Reads a triangle file on its own terms: blocks of a little-endian int32
// count and count x, y, z little-endian floats.
bool readTriangleFile(const QString &path, QVector<Block> *blocks)
{
    // Blocks are appended to the caller's vector, which is not cleared here; a caller that reads a
    // second time must empty it first. An empty file is valid and adds no block. On failure, the
    // blocks read before the fault stay in the vector.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QDataStream in(&f);
    // QDataStream is big-endian by default, which would turn a stored count of 36 into a huge
    // number.
    in.setByteOrder(QDataStream::LittleEndian);
    // Without this, QDataStream reads a float as an 8-byte double, and two coordinates would be
    // swallowed at a time.
    in.setFloatingPointPrecision(QDataStream::SinglePrecision);
    while (!in.atEnd()) {
        Block b;
        in >> b.count;
        // The count is checked before the loop uses it: a file that ends inside the four count
        // bytes, or a negative count, makes the file invalid.
        if (in.status() != QDataStream::Ok || b.count < 0)
            return false;
        for (int i = 0; i < b.count; ++i) {
            float x, y, z;
            in >> x >> y >> z;
            b.vertices << glm::vec3(x, y, z);
        }
        // One check after the loop is enough, because a QDataStream keeps its first error status.
        // A block cut short is refused here and never reaches the vector.
        if (in.status() != QDataStream::Ok)
            return false;
        *blocks << b;
    }
    return true;
}

// Gives the corners in the order and position in which the tests expect them in the triangle file,
// that is, after the object's transformation.
QVector<glm::vec3> verticesOf(const mesh *m)
{
    // The vertex count, not the length of the buffer, says how many entries belong to the mesh, so
    // the copy stops there.
    return m->getTransformedVertexes()->mid(0, m->getVertexCount());
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and takes the rows of a slot
// from the one with the same name plus "_data". The helpers below the slots are ordinary methods
// and are not run as tests.
class tst_CSlicer : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the tests; what it sets up stays for all of them.
    void initTestCase();
    // Runs before each test function, and again before each row of a data-driven one.
    void init();

    // Output parsing.
    void progressLines_data();
    void progressLines();
    void printTime_data();
    void printTime();
    void filament_data();
    void filament();
    void figuresInEachLanguage_data();
    void figuresInEachLanguage();
    void layerCountLines();
    void logLines();
    void filamentCost();

    // Command line and triangle file.
    void commandLineOneExtruder();
    void commandLineTwoExtruders();
    void supportExtruderClamped();
    void offPlatformObjectsLeftOut();
    void tallerThanTheMachineLeftOut_data();
    void tallerThanTheMachineLeftOut();

    // Runs of the engine.
    void debounce();
    void emptySceneDoesNotStart();
    void placeholdersFilled();
    void replaceInFile_data();
    void replaceInFile();
    void layerCountAcrossReads();
    void failedEngine_data();
    void failedEngine();
    void engineNotStartable_data();
    void engineNotStartable();
    void triangleFileNotWritable();
    void figuresResetPerRun();
    void newRunKillsOldOne();
    void runOvertakenByARequestShowsNothing();

private:
    void writeFakeFile(const QString &name, const QByteArray &content);
    printableObject *addCube(scene *sc, float size, float x, float y);
    QStringList engineArgs() const;
    int engineRuns() const;
    // Holds the fake engine and also serves as its mailbox: tests put its answers here and it
    // leaves its records here. CGlobalSettings::vellumPath normally points to it.
    QString m_engineDir;
    // Path of the 20 mm cube that addCube() loads unless another size is asked for.
    QString m_stl;
    // Handed by pointer to each slicer, so a setting changed in a test is seen by the next
    // fillCommandArgs() or run of a slicer that already exists. A test that changes a value not
    // reset by init() must put it back itself, as filamentCost() does.
    profile m_profile;
    QTranslator m_english; // the window's language in these tests
};

// Order matters here: the temp folder is chosen before the settings are made, and the profile's
// defaults are loaded before single values are overridden.
void tst_CSlicer::initTestCase()
{
    vcInitResources();
    QVERIFY(m_english.load(QStringLiteral(":/lang/en")));
    QCoreApplication::installTranslator(&m_english);
    // A temp folder of this run only: the driver's files live there.
    const QString tmp = QDir::homePath() + QStringLiteral("/tmp");
    QVERIFY(QDir().mkpath(tmp));
    // On Unix, Qt takes the temp folder from TMPDIR, so it is set before the settings object and
    // the first slicer come into being.
    qputenv("TMPDIR", QFile::encodeName(tmp));
    CGlobalSettings settings;

    // The fake engine answers from files in its folder.
    m_engineDir = QDir::homePath() + QStringLiteral("/engine");
    QVERIFY(QDir().mkpath(m_engineDir));
    // QFile::copy() does not overwrite, so the home folder must not hold an engine from an earlier
    // run; the check fails if it does.
    QVERIFY(QFile::copy(QStringLiteral(VC_SOURCE_DIR "/tests/slicing/fakeengine.sh"),
                        m_engineDir + QStringLiteral("/Vellumslice")));
    // The copy must be executable by its owner, or it could not be started; engineNotStartable()
    // tests exactly that case.
    QVERIFY(QFile::setPermissions(m_engineDir + QStringLiteral("/Vellumslice"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The engine is a child process and inherits the environment, which is how the script learns
    // where its answer files are.
    qputenv("FAKE_ENGINE_DIR", QFile::encodeName(m_engineDir));

    m_stl = QDir::homePath() + QStringLiteral("/cube.stl");
    QVERIFY(TestSupport::writeFile(m_stl, TestSupport::binaryStl(TestSupport::cube(20.0f))));

    profileLoader loader;
    profileLoaderStruct s { m_profile.getBaseSettings(),
                            m_profile.getAdvancedSettings(),
                            m_profile.getExpertSettings(),
                            nullptr,
                            nullptr,
                            nullptr };
    QVERIFY(loader.loadDefaultSettings(0, s));
    supportSettings min, max;
    loader.loadDefaultSupportSettings(&min, &max, m_profile.getSupportSettings());
    loader.loadDefaultGCode(m_profile.getStartGCode(), m_profile.getEndGCode());
    preferenceLoader().loadDefaultPreferenceSettings(m_profile.getPreferenceSettings());
    // These diameters and the density below fix the weights the tests expect. 1000 mm of 1.75 mm
    // filament is about 2405 mm³, which at 1240 kg/m³ weighs 2.98 g; 500 mm of 2.85 mm filament is
    // about 3190 mm³ and weighs 3.96 g. Changing one of them invalidates the expected texts.
    m_profile.getExpertSettings()->FilamentDiameter[0] = 1.75;
    m_profile.getExpertSettings()->FilamentDiameter[1] = 2.85;
    m_profile.getPreferenceSettings()->Density = 1240.0f;
}

// Undoes what a previous test may have left in the shared state. A test that uses a new answer
// file or changes another machine setting needs a line for it here.
void tst_CSlicer::init()
{
    QDir engine(m_engineDir);
    // Answers and records of the last test go together. A leftover "sleep" or "exit" would change
    // the next run, and a leftover "runs" would make engineRuns() count starts of earlier tests.
    // Names that do not exist are simply passed over.
    for (const char *name :
         { "args", "runs", "gcode", "output1", "output2", "crash", "exit", "sleep" })
        engine.remove(QLatin1String(name));
    // engineNotStartable() points this to another folder.
    CGlobalSettings::vellumPath = m_engineDir;
    m_profile.getPreferenceSettings()->MachineWidth = 205;
    m_profile.getPreferenceSettings()->MachineDepth = 205;
    m_profile.getPreferenceSettings()->ExtruderCount = 1;
    m_profile.getBaseSettings()->supportDualExtrusionType = 0;
    const QString tmp = CGlobalSettings::getTempPath();
    QFile::remove(tmp + QStringLiteral("/temp.gcode"));
    // The path is cleared both as a folder and as a file, because QFile::remove() does not delete
    // a folder and triangleFileNotWritable() makes one where the triangle file belongs.
    QDir(tmp + QStringLiteral("/temp_f")).removeRecursively();
    QFile::remove(tmp + QStringLiteral("/temp_f"));
}

// Must be called before the engine starts, since the script answers from the files it finds. The
// name decides the effect, and only the names listed in init() are cleaned up afterwards.
void tst_CSlicer::writeFakeFile(const QString &name, const QByteArray &content)
{
    QVERIFY(TestSupport::writeFile(m_engineDir + QLatin1Char('/') + name, content));
}

// Loads a cube of the given edge length in mm into the scene and places it at x, y. The object is
// created under the name of the 20 mm file whatever its size, so tests that check names in
// messages call setFileName() themselves.
printableObject *tst_CSlicer::addCube(scene *sc, float size, float x, float y)
{
    printableObject *obj = sc->createNewObject(m_stl);
    MeshLoader loader;
    if (size != 20.0f) {
        // Other sizes get a file of their own, such as cube10.stl for 10, so that the shared 20 mm
        // file stays as it is.
        const QString path = QDir::homePath() + QStringLiteral("/cube%1.stl").arg(size);
        TestSupport::writeFile(path, TestSupport::binaryStl(TestSupport::cube(size)));
        loader.loadMeshes(obj, path, QStringLiteral("stl"));
    } else {
        loader.loadMeshes(obj, m_stl, QStringLiteral("stl"));
    }
    sc->appendNewObject(obj, true);
    // Positioned only after the mesh is loaded and the object is in the scene.
    obj->setPosition(x, y, true);
    return obj;
}

QStringList tst_CSlicer::engineArgs() const
{
    QFile f(m_engineDir + QStringLiteral("/args"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringList();
    QStringList args = QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'));
    args.removeLast();
    return args;
}

// Each start of the engine is one line in "runs", so the newlines are the number of starts. No
// file means that no engine has started since init() removed it, which is 0 and not an error.
int tst_CSlicer::engineRuns() const
{
    QFile f(m_engineDir + QStringLiteral("/runs"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().count('\n');
}

// Each row gives the text of one parseString() call and the progress values expected from it, in
// order. The stages share one scale: inset 5 of 10 gives 16, skin 5 of 10 gives 49, and a finished
// export 99.
void tst_CSlicer::progressLines_data()
{
    QTest::addColumn<QString>("chunk");
    QTest::addColumn<QList<int>>("progress");

    QTest::newRow("inset") << "Progress:inset:5:10\n" << QList<int>({ 16 });
    QTest::newRow("skin 5 of 10") << "Progress:skin:5:10\n" << QList<int>({ 49 });
    QTest::newRow("export done") << "Progress:export:10:10\n" << QList<int>({ 99 });
    QTest::newRow("other stage") << "Progress:other:1:10\n" << QList<int>({ 100 });
    // The middle line of the run gives no signal: 3 comes from 1 of 10 and 10 from 3 of 10, while
    // the 6 for 2 of 10 is dropped.
    QTest::newRow("run of three keeps first and last")
        << "Progress:inset:1:10\nProgress:inset:2:10\nProgress:inset:3:10\n"
        << QList<int>({ 3, 10 });
    // Here 6 comes from inset 2 of 10 and 46 from skin 4 of 10. The first lines of both runs give
    // nothing, unlike in the row above, where the run opens the chunk.
    QTest::newRow("runs split by another line")
        << "x\nProgress:inset:1:10\nProgress:inset:2:10\nLog "
           "line\nProgress:skin:1:10\nProgress:skin:4:10\n"
        << QList<int>({ 6, 46 });
    // Lines that lack a field or would divide by zero give no signal at all, whereas an unreadable
    // number, as in the "nan" row, still gives one with 0.
    QTest::newRow("too few fields") << "Progress:inset:1\n" << QList<int>();
    QTest::newRow("zero total") << "Progress:inset:1:0\n" << QList<int>();
    QTest::newRow("not a number") << "Progress:inset:nan:10\n" << QList<int>({ 0 });
    // A value too large for an int is held at the largest int instead of being converted, which
    // C++ leaves undefined.
    QTest::newRow("beyond int") << "Progress:inset:1e30:1\n" << QList<int>({ 2147483647 });
}

void tst_CSlicer::progressLines()
{
    QFETCH(QString, chunk);
    QFETCH(QList<int>, progress);

    // Parsing needs no scene and starts no engine, so a null scene will do here and in the other
    // parsing tests.
    CSlicer slicer(nullptr, &m_profile);
    QSignalSpy spy(&slicer, &CSlicer::SetProgress);
    slicer.parseString(chunk);
    QList<int> got;
    for (const QList<QVariant> &args : qAsConst(spy))
        got << args.at(0).toInt();
    QCOMPARE(got, progress);
}

// The expected seconds are the engine's figure times 1.25, cut to whole seconds: 3600 becomes
// 4500, shown as 1 hour 15 minutes. The text drops leftover seconds, so 125 s reads "2 minutes",
// and it leaves out the minutes when they are zero after whole hours.
void tst_CSlicer::printTime_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");

    QTest::newRow("3600 s") << "Print time:3600" << 4500 << "1 hour 15 minutes";
    QTest::newRow("100 s") << "Print time:100" << 125 << "2 minutes";
    QTest::newRow("5808 s") << "Print time:5808" << 7260 << "2 hours 1 minute";
    QTest::newRow("48 s") << "Print time:48" << 60 << "1 minute";
    QTest::newRow("whole hour") << "Print time:2880" << 3600 << "1 hour";
    QTest::newRow("whole hours") << "Print time:8640" << 10800 << "3 hours";
    // 47.9 × 1.25 is 59.875, cut to 59 and not rounded to 60, so the text stays at 0 minutes.
    QTest::newRow("fraction") << "Print time: 47.9" << 59 << "0 minutes";
    QTest::newRow("unreadable") << "Print time:soon" << 0 << "0 minutes";
    QTest::newRow("not a number") << "Print time:nan" << 0 << "0 minutes";
    // The seconds stop at the largest int, 2147483647. That is 596523 hours with 847 s left over,
    // hence 14 minutes.
    QTest::newRow("beyond int") << "Print time:1e30" << 2147483647 << "596523 hours 14 minutes";
}

void tst_CSlicer::printTime()
{
    QFETCH(QString, line);
    QFETCH(int, seconds);
    QFETCH(QString, text);

    CSlicer slicer(nullptr, &m_profile);
    slicer.parseString(line + QLatin1Char('\n'));
    QCOMPARE(slicer.getPrintTimeSeconds(), seconds);
    QCOMPARE(slicer.getPrintTime(), text);
    // getPrintTime2() is the English text meant for the G-code. It equals the window's text here
    // because the tests run with the English catalogue.
    QCOMPARE(slicer.getPrintTime2(), text);
    // Result lines are not engine log.
    QVERIFY(slicer.getSliceLog().isEmpty());
}

// The engine reports lengths in mm; the texts give meters and grams. A second extruder changes the
// form of the text, which then names both extruders.
void tst_CSlicer::filament_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("grams1");

    QTest::newRow("1000 mm at 1.75 mm, 1240 kg/m3") << "Filament:1000\n"
                                                    << "1.00 meters 2.98 grams" << 2.98f;
    QTest::newRow("second extruder, each named")
        << "Filament:1000\nFilament2:500\n"
        << "extruder 1: 1.00 meters 2.98 grams, extruder 2: 0.50 meters 3.96 grams" << 2.98f;
    QTest::newRow("no filament") << "Filament:0\n"
                                 << "0.00 meters 0.00 grams" << 0.0f;
    QTest::newRow("unreadable count is 0") << "Filament:lots\n"
                                           << "0.00 meters 0.00 grams" << 0.0f;
    // The colon must follow the word at once, or the "2" of the second extruder; otherwise the
    // line is no result and the figures stay at zero.
    QTest::newRow("Filament prefix of another word is no result") << "Filaments:1000\n"
                                                                  << "0.00 meters 0.00 grams" << 0.0f;
}

void tst_CSlicer::filament()
{
    QFETCH(QString, lines);
    QFETCH(QString, text);
    QFETCH(float, grams1);

    CSlicer slicer(nullptr, &m_profile);
    slicer.parseString(lines);
    QCOMPARE(slicer.getFilamentAmount(), text);
    QCOMPARE(slicer.getFilamentAmount2(), text);
    // The weight is in kilograms. Both sides are brought to hundredths of a gram and rounded,
    // since the expected value has only two decimals: 0.00298 kg and 2.98 g both give 298.
    QCOMPARE(qRound(slicer.getFilamentWeight(1) * 100000.0f), qRound(grams1 * 100.0f));
}

// The window's language gives the words and their plural forms; the G-code
// keeps the English ones. A figure with decimals is plural in English and
// German, and singular below 2 in French.
void tst_CSlicer::figuresInEachLanguage_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("filament");
    QTest::addColumn<QString>("englishTime");
    QTest::addColumn<QString>("englishFilament");

    QTest::newRow("French, singular")
        << ":/lang/fr" << "Print time:48\nFilament:400\n"
        << "1 minute" << "0.40 mètre 1.19 gramme" << "1 minute" << "0.40 meters 1.19 grams";
    // 1.90 is the case that tells the languages apart: French keeps "mètre" in the singular below
    // 2, while English has "meters". The 5.67 g beside it is plural in both, so each figure needs
    // its own plural choice.
    QTest::newRow("French, 1.90 m")
        << ":/lang/fr" << "Print time:2880\nFilament:1900\n"
        << "1 heure" << "1.90 mètre 5.67 grammes" << "1 hour" << "1.90 meters 5.67 grams";
    // 8688 × 1.25 is 10860 s, which is 3 hours 1 minute: a plural and a singular in one text.
    QTest::newRow("French, plural")
        << ":/lang/fr" << "Print time:8688\nFilament:2000\n"
        << "3 heures 1 minute" << "2.00 mètres 5.97 grammes" << "3 hours 1 minute"
        << "2.00 meters 5.97 grams";
    QTest::newRow("French, nothing")
        << ":/lang/fr" << "Print time:0\nFilament:0\n"
        << "0 minute" << "0.00 mètre 0.00 gramme" << "0 minutes" << "0.00 meters 0.00 grams";
    QTest::newRow("German")
        << ":/lang/de" << "Print time:5808\nFilament:1000\n"
        << "2 Stunden 1 Minute" << "1.00 Meter 2.98 Gramm" << "2 hours 1 minute"
        << "1.00 meters 2.98 grams";
    // 2928 × 1.25 is 3660 s, so both the hour and the minute are singular.
    QTest::newRow("German, one hour") << ":/lang/de" << "Print time:2928\nFilament:1000\n"
                                      << "1 Stunde 1 Minute" << "1.00 Meter 2.98 Gramm"
                                      << "1 hour 1 minute" << "1.00 meters 2.98 grams";
}

void tst_CSlicer::figuresInEachLanguage()
{
    QFETCH(QString, catalogue);
    QFETCH(QString, lines);
    QFETCH(QString, time);
    QFETCH(QString, filament);
    QFETCH(QString, englishTime);
    QFETCH(QString, englishFilament);

    QTranslator language;
    QVERIFY(language.load(catalogue));
    // Qt asks the translator installed last first, so this one goes before the English one from
    // initTestCase() until it is removed.
    QCoreApplication::installTranslator(&language);
    CSlicer slicer(nullptr, &m_profile);
    slicer.parseString(lines);
    // All texts are fetched while the language is installed and compared only after its removal. A
    // failing QCOMPARE leaves the function at once, so comparing earlier could skip the removal.
    const QStringList shown { slicer.getPrintTime(), slicer.getFilamentAmount() };
    const QStringList english { slicer.getPrintTime2(), slicer.getFilamentAmount2() };
    QCoreApplication::removeTranslator(&language);
    QCOMPARE(shown, QStringList({ time, filament }));
    QCOMPARE(english, QStringList({ englishTime, englishFilament }));
}

void tst_CSlicer::layerCountLines()
{
    CSlicer slicer(nullptr, &m_profile);
    QSignalSpy spy(&slicer, &CSlicer::SetLayerCount);
    // Only the first count of a chunk counts; chunks add up.
    slicer.parseString(QStringLiteral("Slicing...\nLayer count: 40\nLayer count: 7\n"));
    // The total is now 40 + 2 = 42, the 7 having been ignored. The next chunk has no space after
    // the colon and is read all the same, giving 45.
    slicer.parseString(QStringLiteral("Layer count: 2\n"));
    slicer.parseString(QStringLiteral("Layer count:3\n"));
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.at(0).at(0).toInt(), 40);
    QCOMPARE(spy.at(1).at(0).toInt(), 42);
    QCOMPARE(spy.at(2).at(0).toInt(), 45);
    // The line is logged like any other.
    QVERIFY(slicer.getSliceLog().contains(QStringLiteral("Layer count: 40")));

    // Huge counts saturate instead of overflowing.
    slicer.parseString(QStringLiteral("Layer count: 2000000000\n"));
    // The first huge count still fits, 45 + 2000000000 = 2000000045. The second would pass the
    // largest int, and the total stops there.
    slicer.parseString(QStringLiteral("Layer count: 2000000000\n"));
    QCOMPARE(spy.last().at(0).toInt(), 2147483647);
}

void tst_CSlicer::logLines()
{
    CSlicer slicer(nullptr, &m_profile);
    QSignalSpy status(&slicer, &CSlicer::SetStatusMessage);
    // Four kinds of line in one chunk: one ending in dots is logged and also shown as status, a
    // plain one is only logged, and "ok" and the empty line are dropped.
    slicer.parseString(QStringLiteral("Slicing model layers...\nok\nPlain note\n\n"));
    QCOMPARE(slicer.getSliceLog(), QStringList({ "Slicing model layers...", "Plain note" }));
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("Slicing model layers..."));
}

void tst_CSlicer::filamentCost()
{
    CSlicer slicer(nullptr, &m_profile);
    slicer.parseString(QStringLiteral("Filament:1000\n"));
    preferenceSettings *prefs = m_profile.getPreferenceSettings();
    // The costs are kept and put back at the end, because init() does not reset them.
    const float kg = prefs->CostKg, m = prefs->CostM;
    prefs->CostKg = 20.0f;
    prefs->CostM = 0.5f;
    // Cost by weight comes first, then cost by length: 0.00298 kg at 20 is 0.06, and 1 m at 0.5 is
    // 0.5. A price of zero drops its part, and with both at zero the text is empty.
    QCOMPARE(slicer.getFilamentCost(), QStringLiteral("0.06 / 0.5"));
    prefs->CostM = 0.0f;
    QCOMPARE(slicer.getFilamentCost(), QStringLiteral("0.06"));
    prefs->CostKg = 0.0f;
    QCOMPARE(slicer.getFilamentCost(), QString());
    prefs->CostKg = kg;
    prefs->CostM = m;
    QCOMPARE(slicer.getFilamentAmountFloat(1), 1.0f);
}

void tst_CSlicer::commandLineOneExtruder()
{
    scene sc;
    sc.setMachineSize(205, 205, 200);
    // Width and depth differ so that a mix-up of the two would show in the machine centre. The
    // depth comes from the profile, not from the scene's machine size above.
    m_profile.getPreferenceSettings()->MachineDepth = 150;
    printableObject *obj = addCube(&sc, 20.0f, 0.0f, 0.0f);
    CSlicer slicer(&sc, &m_profile);

    // The list is made separately and compared with the slice of the arguments that starts after
    // "-v" and "-p".
    QStringList settingsList = m_profile.createSlicerSettingsList();
    QStringList args = slicer.fillCommandArgs();
    if (args.mid(2, settingsList.size()) != settingsList) { // a minute turned meanwhile
        settingsList = m_profile.createSlicerSettingsList();
        args = slicer.fillCommandArgs();
    }
    QStringList expected { "-v", "-p" };
    // The centre is half the machine size in whole mm, given in thousandths: 205 / 2 is cut to 102
    // and becomes 102000, while 150 / 2 gives 75000.
    expected << settingsList << "-s"
             << "machineCenterX=102000"
             << "-s"
             << "machineCenterY=75000"
             << "-o" << slicer.getGCodePath() << "-b" << slicer.getTrianglePath() << "#"
             << "-s"
             << "autoCenter=0";
    QCOMPARE(args, expected);

    QVector<Block> blocks;
    QVERIFY(readTriangleFile(slicer.getTrianglePath(), &blocks));
    QCOMPARE(blocks.size(), 1);
    QCOMPARE(blocks[0].count, 36);
    QCOMPARE(blocks[0].vertices, verticesOf(obj->getMeshByInd(0)));
    // Four bytes of count and three 4-byte floats for each of the 36 vertices, 436 bytes in all,
    // with no header or padding.
    QCOMPARE(QFileInfo(slicer.getTrianglePath()).size(), qint64(4 + 12 * 36));
    // Little-endian count first.
    QFile f(slicer.getTrianglePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Read as raw bytes, so that the byte order is checked apart from the reader above: 36 is
    // hexadecimal 24 and comes first.
    QCOMPARE(f.read(4), QByteArray("\x24\x00\x00\x00", 4));
}

void tst_CSlicer::commandLineTwoExtruders()
{
    scene sc;
    sc.setMachineSize(205, 205, 200);
    m_profile.getPreferenceSettings()->ExtruderCount = 2;
    m_profile.getBaseSettings()->supportDualExtrusionType = 2;
    printableObject *obj = addCube(&sc, 20.0f, 0.0f, 0.0f);
    printableObject *second = addCube(&sc, 10.0f, 0.0f, 0.0f);
    // After the merge the first object holds both meshes, and the second object must leave the
    // scene, or its cube would be written once more. The mesh index then decides the extruder:
    // mesh 0 goes to the first block and mesh 1 to the second.
    sc.merge(obj, second);
    sc.removeObject(second);
    QCOMPARE(obj->getMeshCount(), 2);
    // One entry per support in each of these lists: the offset from the object's position, the
    // height of the top, the height of the foot and the settings. They must have the same length.
    QVector<glm::vec2> rel { glm::vec2(2, 2), glm::vec2(-3, 1) };
    QVector<float> tops { 5.0f, 6.0f }, feet { 0.0f, 0.0f };
    QVector<supportSettings> columnSettings { *m_profile.getSupportSettings(),
                                              *m_profile.getSupportSettings() };
    float px, py;
    obj->getPosition(&px, &py);
    obj->restoreSupport(glm::vec2(px, py), &rel, &tops, &feet, &columnSettings);
    QCOMPARE(obj->getSupportCount(), 2);

    CSlicer slicer(&sc, &m_profile);
    const QStringList args = slicer.fillCommandArgs();
    // There is one "#" for each block in the triangle file, so two extruders give two.
    QCOMPARE(args.mid(args.size() - 6),
             QStringList({ "-b", slicer.getTrianglePath(), "#", "#", "-s", "autoCenter=0" }));

    QVector<Block> blocks;
    QVERIFY(readTriangleFile(slicer.getTrianglePath(), &blocks));
    QCOMPARE(blocks.size(), 2);
    QCOMPARE(blocks[0].vertices, verticesOf(obj->getMeshByInd(0)));
    // With supports set to the second extruder, its block holds the second mesh followed by each
    // support in index order. The comparison below is exact, so that order is part of what is
    // tested.
    QVector<glm::vec3> second2 = verticesOf(obj->getMeshByInd(1));
    for (int s = 0; s < obj->getSupportCount(); ++s)
        second2 += verticesOf(obj->getSupportObjByInd(s)->getMesh());
    // Makes sure that the supports really have triangles; with none, the comparisons below would
    // prove nothing about them.
    QVERIFY(second2.size() > 36);
    QCOMPARE(blocks[1].count, second2.size());
    QCOMPARE(blocks[1].vertices, second2);
    // The 8 bytes are the two counts of 4 bytes each.
    QCOMPARE(QFileInfo(slicer.getTrianglePath()).size(), qint64(8 + 12 * (36 + second2.size())));

    // Supports from any extruder go with the first.
    m_profile.getBaseSettings()->supportDualExtrusionType = 0;
    slicer.fillCommandArgs();
    // The reader appends, so the blocks of the first file have to go first.
    blocks.clear();
    QVERIFY(readTriangleFile(slicer.getTrianglePath(), &blocks));
    QCOMPARE(blocks.size(), 2);
    QCOMPARE(blocks[1].count, 36);
    // Both cubes have 36 vertices, so once the supports move over, the first block has exactly the
    // size the second had before.
    QCOMPARE(blocks[0].count, second2.size());
}

void tst_CSlicer::supportExtruderClamped()
{
    // Supports asked of the second extruder on a one-extruder machine stay in.
    scene sc;
    sc.setMachineSize(205, 205, 200);
    // init() has set one extruder, so the choice of the second one here points past the end.
    m_profile.getBaseSettings()->supportDualExtrusionType = 2;
    printableObject *obj = addCube(&sc, 20.0f, 0.0f, 0.0f);
    QVector<glm::vec2> rel { glm::vec2(2, 2) };
    QVector<float> tops { 5.0f }, feet { 0.0f };
    QVector<supportSettings> columnSettings { *m_profile.getSupportSettings() };
    obj->restoreSupport(glm::vec2(0, 0), &rel, &tops, &feet, &columnSettings);
    QCOMPARE(obj->getSupportCount(), 1);

    CSlicer slicer(&sc, &m_profile);
    const QStringList args = slicer.fillCommandArgs();
    QCOMPARE(args.count(QStringLiteral("#")), 1);
    QVector<Block> blocks;
    QVERIFY(readTriangleFile(slicer.getTrianglePath(), &blocks));
    QCOMPARE(blocks.size(), 1);
    // The cube and the support share the only block; the support must not be lost and must not
    // open a second block.
    QCOMPARE(blocks[0].count, 36 + obj->getSupportObjByInd(0)->getMesh()->getVertexCount());
}

void tst_CSlicer::offPlatformObjectsLeftOut()
{
    scene sc;
    sc.setMachineSize(205, 205, 200);
    // Partly off the platform: neither its mesh nor its supports go.
    printableObject *off = addCube(&sc, 20.0f, 100.0f, 0.0f);
    QVERIFY(!sc.checkPlatform(off));
    CSlicer slicer(&sc, &m_profile);
    QStringList args = slicer.fillCommandArgs();
    // With no printable object there is no "#" at all, yet the triangle file is still created,
    // with zero bytes.
    QCOMPARE(args.count(QStringLiteral("#")), 0);
    QCOMPARE(args.mid(args.size() - 4),
             QStringList({ "-b", slicer.getTrianglePath(), "-s", "autoCenter=0" }));
    QCOMPARE(QFileInfo(slicer.getTrianglePath()).size(), qint64(0));

    // Only the one on the platform is written.
    printableObject *on = addCube(&sc, 10.0f, -20.0f, 0.0f);
    args = slicer.fillCommandArgs();
    QVector<Block> blocks;
    QVERIFY(readTriangleFile(slicer.getTrianglePath(), &blocks));
    QCOMPARE(blocks.size(), 1);
    QCOMPARE(blocks[0].vertices, verticesOf(on->getMeshByInd(0)));

    // The engine refuses an empty job: with every object off the platform it
    // is not started, and the run says why.
    sc.removeObject(on);
    addCube(&sc, 20.0f, -100.0f, 0.0f)->setFileName(QStringLiteral("/models/cube.stl"));
    // Two paths with the same file name: the message groups them as "cube.stl ×2", while
    // getLeftOutModels() lists each one.
    off->setFileName(QStringLiteral("/other/cube.stl"));
    QSignalSpy done(&slicer, &CSlicer::SliceDone);
    QSignalSpy info(&slicer, &CSlicer::SetInfoString);
    slicer.runSlicer();
    QVERIFY(done.wait(30000));
    QCOMPARE(done.at(0).at(0).toBool(), false);
    QCOMPARE(engineRuns(), 0);
    QCOMPARE(info.last().at(0).toString(),
             QStringLiteral("Nothing to print: no model lies wholly on the platform "
                            "(cube.stl ×2 partly off it)."));
    QCOMPARE(slicer.getLeftOutModels(), QStringList({ "cube.stl", "cube.stl" }));
}

// The cube is 20 mm high. The second row fixes the limit: a model exactly as tall as the machine
// is still printed.
void tst_CSlicer::tallerThanTheMachineLeftOut_data()
{
    QTest::addColumn<float>("machineHeight");
    QTest::addColumn<bool>("printed");
    QTest::newRow("taller than the machine") << 15.0f << false;
    QTest::newRow("as tall as the machine") << 20.0f << true;
}

// A model taller than the machine is left out as one off the platform is:
// not in the triangle file, named with the reason, and with nothing else
// on the platform the engine is not started.
void tst_CSlicer::tallerThanTheMachineLeftOut()
{
    QFETCH(float, machineHeight);
    QFETCH(bool, printed);
    scene sc;
    sc.setMachineSize(205, 205, machineHeight);
    printableObject *tall = addCube(&sc, 20.0f, 20.0f, 0.0f);
    tall->setFileName(QStringLiteral("/models/tall.stl"));
    printableObject *low = addCube(&sc, 10.0f, -20.0f, 0.0f);
    // The platform check passes, so in the 15 mm row the height alone is the reason for leaving
    // the model out.
    QVERIFY(sc.checkPlatform(tall));
    CSlicer slicer(&sc, &m_profile);
    slicer.fillCommandArgs();
    QVector<Block> blocks;
    QVERIFY(readTriangleFile(slicer.getTrianglePath(), &blocks));
    QCOMPARE(blocks.size(), 1);
    // Models on the same extruder share a block, one after the other in the order they were added
    // to the scene.
    QVector<glm::vec3> expected;
    if (printed)
        expected += verticesOf(tall->getMeshByInd(0));
    expected += verticesOf(low->getMeshByInd(0));
    QCOMPARE(blocks[0].vertices, expected);

    writeFakeFile(QStringLiteral("output1"), "Print time:60\nFilament:100\n");
    QSignalSpy done(&slicer, &CSlicer::SliceDone);
    QSignalSpy info(&slicer, &CSlicer::SetInfoString);
    slicer.runSlicer();
    QVERIFY(done.wait(30000));
    QCOMPARE(done.last().at(0).toBool(), true);
    const QString named = QStringLiteral("Not printed, taller than the machine's height of 15 mm: tall.stl");
    const QString text = info.last().at(0).toString();
    QVERIFY2(text.startsWith(QStringLiteral("Printing time: ")), qPrintable(text));
    // The reason follows the figures on a line of its own, and only if a model was left out. With
    // the 20 mm machine the text must not end with it.
    QCOMPARE(text.endsWith(QLatin1Char('\n') + named), !printed);
    QCOMPARE(slicer.getLeftOutModels(), printed ? QStringList() : QStringList({ "tall.stl" }));
    if (printed)
        return;

    // Nothing printable left: not started, both reasons named.
    sc.removeObject(low);
    addCube(&sc, 20.0f, 100.0f, 0.0f)->setFileName(QStringLiteral("/models/off.stl"));
    // Counted before the call, as the run above has already started the engine once.
    const int runs = engineRuns();
    slicer.runSlicer();
    QVERIFY(done.wait(30000));
    QCOMPARE(done.last().at(0).toBool(), false);
    QCOMPARE(engineRuns(), runs);
    QCOMPARE(info.last().at(0).toString(),
             QStringLiteral("Nothing to print: no model fits the machine.\n"
                            "Not printed, partly off the platform: off.stl\n")
                 + named);
}

void tst_CSlicer::debounce()
{
    // Five requests 300 ms apart start the engine once, a second after the
    // last. A loaded machine may stretch a gap towards that second (and a
    // coarse timer may fire up to 5 % early): such a round proves nothing
    // and is done again.
    for (int attempt = 0;; ++attempt) {
        if (attempt == 5)
            QSKIP("the machine never kept the requests closer than 900 ms");
        // A round that was given up may have started an engine, so the count begins anew.
        QFile::remove(m_engineDir + QStringLiteral("/runs"));
        scene sc;
        sc.setMachineSize(205, 205, 200);
        addCube(&sc, 20.0f, 0.0f, 0.0f);
        CSlicer slicer(&sc, &m_profile);
        QSignalSpy started(&slicer, &CSlicer::SliceStarted);
        QSignalSpy done(&slicer, &CSlicer::SliceDone);
        QElapsedTimer sinceLast;
        qint64 startedAfter = -1;
        // The time since the last request is taken inside the signal itself, so delays before the
        // test looks again do not add to it.
        connect(&slicer, &CSlicer::SliceStarted, this, [&] { startedAfter = sinceLast.elapsed(); });
        bool spaced = true;
        for (int i = 0; i < 5; ++i) {
            if (i > 0 && sinceLast.elapsed() >= 900)
                spaced = false;
            slicer.runSlicer();
            sinceLast.start();
            // Four waits of 300 ms put the last request about 1200 ms after the first. A delay
            // that counted from the first request would therefore start the engine too early and
            // be caught. There is no wait after the last request, so that the run is not missed.
            if (i < 4)
                QTest::qWait(300);
            // Asserted only while the gap is surely below a second; once a gap was too long, a
            // start is legitimate and the round is thrown away.
            if (spaced && sinceLast.elapsed() < 900)
                QCOMPARE(started.count(), 0);
        }
        if (!spaced)
            continue; // the slicer's end stops whatever this round started
        QVERIFY(done.wait(30000));
        QCOMPARE(started.count(), 1);
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.at(0).at(0).toBool(), true);
        QCOMPARE(engineRuns(), 1);
        QVERIFY(startedAfter >= 900);
        break;
    }
}

// Unlike a scene whose models all lie off the platform, an empty scene ends the run before any
// file is written, but it still reports SliceDone with false, so a waiting caller is released.
void tst_CSlicer::emptySceneDoesNotStart()
{
    scene sc;
    CSlicer slicer(&sc, &m_profile);
    QSignalSpy done(&slicer, &CSlicer::SliceDone);
    slicer.runSlicer();
    QVERIFY(done.wait(30000));
    QCOMPARE(done.at(0).at(0).toBool(), false);
    QCOMPARE(engineRuns(), 0);
    QVERIFY(!QFile::exists(slicer.getTrianglePath()));
    QVERIFY(!QFile::exists(slicer.getGCodePath()));
}

void tst_CSlicer::placeholdersFilled()
{
    scene sc;
    sc.setMachineSize(205, 205, 200);
    addCube(&sc, 20.0f, 0.0f, 0.0f);
    // The fake engine delivers this as its G-code. A time tag may occur more than once. Amount and
    // weight are filled in only as the whole pair "#F_AMNT#m #F_WGHT#g", so the lone amount tag
    // must stay as it is.
    writeFakeFile(
        QStringLiteral("gcode"),
        ";time #P_TIME#\n;again #P_TIME#\n;used #F_AMNT#m #F_WGHT#g\n;alone #F_AMNT#\nG1 X1\n");
    writeFakeFile(
        QStringLiteral("output1"),
        "Slicing...\nProgress:export:10:10\nPrint time:3600\nFilament:1000\nWrote G-code\n");
    CSlicer slicer(&sc, &m_profile);
    QSignalSpy done(&slicer, &CSlicer::SliceDone);
    QSignalSpy info(&slicer, &CSlicer::SetInfoString);
    QSignalSpy status(&slicer, &CSlicer::SetStatusMessage);
    slicer.runSlicer();
    QVERIFY(done.wait(30000));
    QCOMPARE(done.at(0).at(0).toBool(), true);

    QFile f(slicer.getGCodePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(
        f.readAll(),
        QByteArray(";time 1 hour 15 minutes\n;again 1 hour 15 minutes\n;used 1.00 meters 2.98 grams\n"
                   ";alone #F_AMNT#\nG1 X1\n"));
    QCOMPARE(
        info.last().at(0).toString(),
        QStringLiteral("Printing time: 1 hour 15 minutes \t Filament Info: 1.00 meters 2.98 grams"));
    // The final status quotes the last line of the log. Progress and result lines are not logged,
    // which leaves just the two lines checked below.
    QCOMPARE(status.last().at(0).toString(), QStringLiteral("Done (Wrote G-code)"));
    QCOMPARE(slicer.getSliceLog(), QStringList({ "Slicing...", "Wrote G-code" }));
    QVERIFY(!slicer.isRunning());
}

void tst_CSlicer::replaceInFile_data()
{
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("none") << QByteArray("G1 X1\n# no tag here #\n");
    QTest::newRow("both, repeated") << QByteArray(
        ";t #P_TIME#\n;u #F_AMNT#m #F_WGHT#g\n#P_TIME##P_TIME#\n;u #F_AMNT#m #F_WGHT#g");
    QTest::newRow("at both ends") << QByteArray("#P_TIME# middle #F_AMNT#m #F_WGHT#g");
    // Each near miss lacks one character of a full tag and must pass unchanged. The exception is
    // "##P_TIME#": a whole tag starts at its second "#", so only the first "#" remains before the
    // replacement.
    QTest::newRow("incomplete tags stay")
        << QByteArray("#P_TIM #F_AMNT# #F_WGHT#g #F_AMNT#m #F_WGHT# ##P_TIME# #P_TIME");
    QTest::newRow("empty") << QByteArray();
}

void tst_CSlicer::replaceInFile()
{
    QFETCH(QByteArray, text);

    const QVector<QPair<QByteArray, QByteArray>> replacements {
        { "#P_TIME#", "1 hour 15 minutes" }, { "#F_AMNT#m #F_WGHT#g", "1.00 meter 2.98 gram" }
    };
    // The expected result comes from plain replacement in memory, where block boundaries play no
    // part.
    QByteArray expected = text;
    for (const auto &r : replacements)
        expected.replace(r.first, r.second);

    // Tags cut by block boundaries anywhere are still found.
    const QString path = QDir::homePath() + QStringLiteral("/replace.gcode");
    // The sizes lie around the tag lengths: "#P_TIME#" has 8 characters and the amount and weight
    // pair 19, so 7 to 9 and 18 to 20 are one less, equal and one more. 1 and 2 cut each tag many
    // times, and 4096 takes the whole text at once.
    for (int block : { 1, 2, 7, 8, 9, 18, 19, 20, 4096 }) {
        // Written anew for each size, since the replacement changes the file in place.
        QVERIFY(TestSupport::writeFile(path, text));
        QVERIFY(CSlicer::replaceInFile(path, replacements, block));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), expected);
    }
    QVERIFY(
        !CSlicer::replaceInFile(QDir::homePath() + QStringLiteral("/missing.gcode"), replacements));
}

void tst_CSlicer::layerCountAcrossReads()
{
    scene sc;
    sc.setMachineSize(205, 205, 200);
    addCube(&sc, 20.0f, 0.0f, 0.0f);
    // The two parts of the line arrive separately, and neither alone is a layer count. The slicer
    // has to keep the unfinished line until the rest comes.
    writeFakeFile(QStringLiteral("output1"), "Layer cou");
    writeFakeFile(QStringLiteral("output2"), "nt: 17\n");
    CSlicer slicer(&sc, &m_profile);
    QSignalSpy layers(&slicer, &CSlicer::SetLayerCount);
    QSignalSpy done(&slicer, &CSlicer::SliceDone);
    slicer.runSlicer();
    QVERIFY(done.wait(30000));
    QList<int> counts;
    for (const QList<QVariant> &args : qAsConst(layers))
        counts << args.at(0).toInt();
    // The 0 is the reset at the start of the run; the 17 follows once the line is complete.
    QCOMPARE(counts, QList<int>({ 0, 17 }));
}

// A request that comes while the engine runs makes its result out of date:
// the run reports its end but shows no figures; the next run gives them.
void tst_CSlicer::runOvertakenByARequestShowsNothing()
{
    scene sc;
    sc.setMachineSize(205, 205, 200);
    addCube(&sc, 20.0f, 0.0f, 0.0f);
    writeFakeFile(QStringLiteral("output1"), "Print time:3600\n");
    writeFakeFile(QStringLiteral("output2"), "Filament:1000\n");
    CSlicer slicer(&sc, &m_profile);
    QSignalSpy done(&slicer, &CSlicer::SliceDone);
    QSignalSpy info(&slicer, &CSlicer::SetInfoString);
    // Lets only the first start ask again. Without it each run would be overtaken by its own
    // request, and no run would ever show figures.
    bool asked = false;
    connect(&slicer, &CSlicer::SliceStarted, this, [&] {
        if (!asked) {
            asked = true;
            slicer.runSlicer(); // the model moved while the engine ran
        }
    });
    slicer.runSlicer();
    // The first end belongs to the overtaken run. Whether it reports success is left open; what
    // counts is that no information text came with it.
    QVERIFY(done.wait(30000));
    QCOMPARE(info.count(), 0);
    QVERIFY(done.wait(30000));
    QCOMPARE(done.at(1).at(0).toBool(), true);
    QCOMPARE(engineRuns(), 2);
    QCOMPARE(info.count(), 1);
    QVERIFY(info.at(0).at(0).toString().startsWith(QStringLiteral("Printing time: ")));
}

// The message prefers the engine's own words: the last line beginning with "ERROR" if there is
// one, otherwise the exit status or the crash. Without an error line the message itself goes into
// the log.
void tst_CSlicer::failedEngine_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<bool>("crash");
    QTest::addColumn<QString>("message");
    // The log line that keeps the reason.
    QTest::addColumn<QString>("logged");

    // The last error line wins over the first. The print time in the output must not lead to
    // figures, as the run has failed.
    QTest::newRow("exit code with error lines")
        << QByteArray("ERROR: first\nSlicing...\nERROR: no triangles in block 1\nPrint time:3600\n")
        << false << "Slicing failed (ERROR: no triangles in block 1)"
        << "ERROR: no triangles in block 1";
    QTest::newRow("exit code without error line")
        << QByteArray("Slicing...\n") << false
        << "Slicing failed: the slicing engine ended with exit status 3"
        << "Slicing failed: the slicing engine ended with exit status 3";
    // The output ends without a newline, so the unfinished last line must still be read when the
    // engine ends.
    QTest::newRow("crash") << QByteArray("ERROR: out of memory") << true
                           << "Slicing failed (ERROR: out of memory)" << "ERROR: out of memory";
    QTest::newRow("crash without error line")
        << QByteArray("Slicing...\n") << true << "Slicing failed: the slicing engine crashed"
        << "Slicing failed: the slicing engine crashed";
}

void tst_CSlicer::failedEngine()
{
    QFETCH(QByteArray, output);
    QFETCH(bool, crash);
    QFETCH(QString, message);
    QFETCH(QString, logged);

    scene sc;
    sc.setMachineSize(205, 205, 200);
    addCube(&sc, 20.0f, 0.0f, 0.0f);
    // Gives the engine G-code to leave behind, so that the check for the missing file below tests
    // its removal.
    writeFakeFile(QStringLiteral("gcode"), ";time #P_TIME#\n");
    writeFakeFile(QStringLiteral("output1"), output);
    if (crash)
        writeFakeFile(QStringLiteral("crash"), "1");
    else
        writeFakeFile(QStringLiteral("exit"), "3");
    CSlicer slicer(&sc, &m_profile);
    QSignalSpy done(&slicer, &CSlicer::SliceDone);
    QSignalSpy status(&slicer, &CSlicer::SetStatusMessage);
    QSignalSpy info(&slicer, &CSlicer::SetInfoString);
    slicer.runSlicer();
    QVERIFY(done.wait(30000));
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).toBool(), false);
    QCOMPARE(status.last().at(0).toString(), message);
    // No half-made G-code is left to load or print, and no figures shown:
    // the print information keeps the reason, and so does the log.
    QVERIFY(!QFile::exists(slicer.getGCodePath()));
    QCOMPARE(info.count(), 1);
    QCOMPARE(info.at(0).at(0).toString(), message);
    QVERIFY2(slicer.getSliceLog().contains(logged), qPrintable(slicer.getSliceLog().join('|')));
    QVERIFY(!slicer.isRunning());
}

void tst_CSlicer::engineNotStartable_data()
{
    QTest::addColumn<bool>("present");
    QTest::newRow("missing") << false;
    QTest::newRow("not executable") << true;
}

void tst_CSlicer::engineNotStartable()
{
    QFETCH(bool, present);

    const QString dir = QDir::homePath() + QStringLiteral("/noengine");
    // Both rows use this folder, so a script left by the other row or an earlier run has to go.
    QDir(dir).removeRecursively();
    QVERIFY(QDir().mkpath(dir));
    // The script itself would run well; it is written without the permission to execute, which is
    // what this row tests.
    if (present)
        QVERIFY(
            TestSupport::writeFile(dir + QStringLiteral("/Vellumslice"), "#!/bin/sh\nexit 0\n"));
    CGlobalSettings::vellumPath = dir;

    scene sc;
    sc.setMachineSize(205, 205, 200);
    addCube(&sc, 20.0f, 0.0f, 0.0f);
    CSlicer slicer(&sc, &m_profile);
    QSignalSpy done(&slicer, &CSlicer::SliceDone);
    QSignalSpy started(&slicer, &CSlicer::SliceStarted);
    QSignalSpy status(&slicer, &CSlicer::SetStatusMessage);
    QSignalSpy info(&slicer, &CSlicer::SetInfoString);
    slicer.runSlicer();
    QVERIFY(done.wait(30000));
    QCOMPARE(done.at(0).at(0).toBool(), false);
    // SliceStarted stands for an engine that really runs, so a failed start reports only SliceDone
    // with false.
    QCOMPARE(started.count(), 0);
    const QString reason = QStringLiteral("Slicing failed: the slicing engine %1 could not be started")
                               .arg(dir + QStringLiteral("/Vellumslice"));
    QCOMPARE(status.last().at(0).toString(), reason);
    QVERIFY(!info.isEmpty());
    QCOMPARE(info.last().at(0).toString(), reason);
    // The log gets a single entry: the reason shown to the user, followed by a detail in brackets
    // that status and information text leave out.
    QCOMPARE(slicer.getSliceLog().size(), 1);
    QVERIFY2(slicer.getSliceLog().first().startsWith(reason + QStringLiteral(" (")),
             qPrintable(slicer.getSliceLog().first()));
    QVERIFY(!slicer.isRunning());
}

void tst_CSlicer::triangleFileNotWritable()
{
    scene sc;
    sc.setMachineSize(205, 205, 200);
    addCube(&sc, 20.0f, 0.0f, 0.0f);
    CSlicer slicer(&sc, &m_profile);
    // A folder where the triangle file should go cannot be replaced by a file.
    QVERIFY(QDir().mkpath(slicer.getTrianglePath() + QStringLiteral("/x")));
    // An empty list is how fillCommandArgs() reports that the triangle file could not be written.
    // A good list is never empty, as it has at least the fixed options.
    QVERIFY(slicer.fillCommandArgs().isEmpty());

    QSignalSpy done(&slicer, &CSlicer::SliceDone);
    QSignalSpy status(&slicer, &CSlicer::SetStatusMessage);
    QSignalSpy info(&slicer, &CSlicer::SetInfoString);
    slicer.runSlicer();
    QVERIFY(done.wait(30000));
    QCOMPARE(done.at(0).at(0).toBool(), false);
    QCOMPARE(engineRuns(), 0);
    QVERIFY(status.last().at(0).toString().contains(slicer.getTrianglePath()));
    QVERIFY(!info.isEmpty());
    // The path is named in the status, and the print information repeats the same text, so the
    // reason stays readable there.
    QCOMPARE(info.last().at(0).toString(), status.last().at(0).toString());
}

void tst_CSlicer::figuresResetPerRun()
{
    scene sc;
    sc.setMachineSize(205, 205, 200);
    addCube(&sc, 20.0f, 0.0f, 0.0f);
    CSlicer slicer(&sc, &m_profile);
    QSignalSpy done(&slicer, &CSlicer::SliceDone);
    QSignalSpy info(&slicer, &CSlicer::SetInfoString);

    // The figure for the second extruder matters: if it outlived the run, the next text would name
    // both extruders instead of giving the plain form.
    writeFakeFile(QStringLiteral("output1"), "Print time:3600\nFilament:1000\nFilament2:10\n");
    slicer.runSlicer();
    QVERIFY(done.wait(30000));
    QCOMPARE(slicer.getPrintTime(), QStringLiteral("1 hour 15 minutes"));

    // The same slicer runs again and the output has no figures, so each figure shown must be a
    // fresh zero and not a value from the first run.
    writeFakeFile(QStringLiteral("output1"), "Sliced nothing\n");
    slicer.runSlicer();
    QVERIFY(done.wait(30000));
    QCOMPARE(done.count(), 2);
    QCOMPARE(info.last().at(0).toString(),
             QStringLiteral("Printing time: 0 minutes \t Filament Info: 0.00 meters 0.00 grams"));
    QCOMPARE(slicer.getSliceLog(), QStringList({ "Sliced nothing" }));
}

void tst_CSlicer::newRunKillsOldOne()
{
    scene sc;
    sc.setMachineSize(205, 205, 200);
    addCube(&sc, 20.0f, 0.0f, 0.0f);
    // Keeps the engine busy far longer than the delay before a start, so that the next request
    // meets a running one. The test takes the disappearance of this file as the sign that the
    // engine has picked it up; the following engine then finds none and ends quickly.
    writeFakeFile(QStringLiteral("sleep"), "30");
    CSlicer slicer(&sc, &m_profile);
    QSignalSpy started(&slicer, &CSlicer::SliceStarted);
    QSignalSpy done(&slicer, &CSlicer::SliceDone);
    slicer.runSlicer();
    QVERIFY(started.wait(30000));
    QVERIFY(slicer.isRunning());

    // The old run reports its end before the new engine starts (read when it
    // starts: the new engine may end before the test looks).
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(m_engineDir + QStringLiteral("/sleep")), 30000);
    // -1 means that the new engine has not started yet. The slot stores how many ends had been
    // reported at that moment, which must be 1, that of the killed run.
    int doneAtStart = -1;
    const QMetaObject::Connection atStart = connect(
        &slicer, &CSlicer::SliceStarted, this, [&] { doneAtStart = done.count(); });
    slicer.runSlicer();
    QTRY_VERIFY_WITH_TIMEOUT(doneAtStart >= 0, 30000);
    // Later starts in this test must not overwrite the number about to be checked.
    disconnect(atStart);
    QCOMPARE(doneAtStart, 1);
    QCOMPARE(done.at(0).at(0).toBool(), false);
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, 30000);
    QCOMPARE(done.at(1).at(0).toBool(), true);
    QCOMPARE(engineRuns(), 2);

    // An abort and the destructor each end a running engine and report it.
    writeFakeFile(QStringLiteral("sleep"), "30");
    slicer.runSlicer();
    QVERIFY(started.wait(30000));
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(m_engineDir + QStringLiteral("/sleep")), 30000);
    QVERIFY(slicer.isRunning());
    slicer.abortSlicer();
    // Checked without waiting: abortSlicer() has to end the engine and report it before it
    // returns.
    QCOMPARE(done.count(), 3);
    QCOMPARE(done.at(2).at(0).toBool(), false);
    QVERIFY(!slicer.isRunning());

    // Created on the heap so that the test decides when the destructor runs.
    auto *running = new CSlicer(&sc, &m_profile);
    int runningDone = 0;
    // A failed end adds 1 and a successful one 100, so a sum of 1 proves exactly one report, and
    // that it was a failure.
    connect(running, &CSlicer::SliceDone, this,
            [&runningDone](bool ok) { runningDone += ok ? 100 : 1; });
    QSignalSpy runningStarted(running, &CSlicer::SliceStarted);
    running->runSlicer();
    QVERIFY(runningStarted.wait(30000));
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(m_engineDir + QStringLiteral("/sleep")), 30000);
    // Fetched now, since the slicer can no longer be asked after the delete; its destructor must
    // leave no G-code behind.
    const QString gcode = running->getGCodePath();
    delete running;
    QCOMPARE(runningDone, 1);
    QVERIFY(!QFile::exists(gcode));
}

// Runs without a GUI but with an application object, whose event loop the timers, the engine
// process and the signal waits need.
QTEST_GUILESS_MAIN(tst_CSlicer)
#include "tst_cslicer.moc"
