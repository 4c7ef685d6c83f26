/*
 * Checks that a project saved from a scene names the right files, reads back the same, and is
 * never left half replaced. Each test that saves builds cube scenes with makeScene, saves them
 * through a CProjectFile into a QTemporaryDir, then opens the result with a fresh CProjectFile, so
 * that what it sees comes from disk and not from the saving object. Where geometry and support
 * columns matter, the model list goes on into a MeshLoader queue. The reading tests write project
 * files by hand instead. No state is shared between tests; each sandbox goes away with its scope.
 */
#include "cprojectfile.h"
#include "mesh.h"
#include "meshfixtures.h"
#include "meshloader.h"
#include "printableobject.h"
#include "profilefixtures.h"
#include "profileloader.h"
#include "scene.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Project files written from a real scene and read back; the model files are
// loaded again through the model loader's queue, as the main window does.

namespace {

// A scene of the given models (paths relative to `dir`, each a cube of
// `size` mm); the first one stands on `columns` support columns.
std::unique_ptr<scene> makeScene(const QDir &dir, const QStringList &models, float size = 10.0f,
                                 int columns = 1)
{
    // The scene owns its objects: one made by createNewObject is either handed back with
    // deleteNewObject when loading fails or added with appendNewObject, and a null result tells
    // the caller that a file could not be written or loaded.
    auto platform = std::make_unique<scene>();
    platform->setMachineSize(300, 300, 300);
    for (const QString &name : models) {
        const QString path = dir.filePath(name);
        if (!TestSupport::writeFile(path, TestSupport::binaryStl(TestSupport::cube(size))))
            return nullptr;
        printableObject *obj = platform->createNewObject(path);
        MeshLoader loader;
        if (!loader.loadMeshes(obj, path, "stl")) {
            platform->deleteNewObject(obj);
            return nullptr;
        }
        platform->appendNewObject(obj, false);
    }
    printableObject *first = platform->getObjectByInd(0);
    float x = 0, y = 0;
    first->getPosition(&x, &y);
    // The four lists run in parallel, one entry for each column. With columns = 2 the offsets are
    // (1, 1) and (2, 1), and both columns reach from 0 up to 4 mm. The other models get none, so a
    // reader can tell by the support count whether each model was given its own support file.
    QVector<glm::vec2> rel;
    QVector<float> tops, feet;
    QVector<supportSettings> settings;
    for (int i = 0; i < columns; ++i) {
        rel << glm::vec2(1 + i, 1);
        tops << 4.0f;
        feet << 0.0f;
        settings << TestSupport::builtInProfile().support;
    }
    // The offsets are relative to the position passed first, so the object's current position is
    // fetched above and the columns stay with it wherever the scene placed it.
    first->restoreSupport(glm::vec2(x, y), &rel, &tops, &feet, &settings);
    return platform;
}

// Every file a project names (models, their support files, the profile)
// with its bytes, keyed by path.
QMap<QString, QByteArray> projectFiles(const QString &projectFile)
{
    QMap<QString, QByteArray> files;
    CProjectFile project(projectFile);
    if (!project.read())
        return files;
    for (const QString &model : project.modelFiles() + project.missingModels()) {
        files[model] = TestSupport::readFile(model);
        files[MeshLoader::supportFileName(model)]
            = TestSupport::readFile(MeshLoader::supportFileName(model));
    }
    // A profile is reported either as found or as missing, with the other string empty, so joining
    // the two gives the one path in both cases.
    const QString profile = project.profileFile() + project.missingProfile();
    files[profile] = TestSupport::readFile(profile);
    return files;
}

// Reads `path` in a worker; a reader waiting on a pipe gets a writer that
// closes at once after a generous bound, and the read counts as hung.
bool readsWithoutWaiting(CProjectFile *project, const QString &path, bool *result)
{
    QFuture<bool> read = QtConcurrent::run([project] { return project->read(); });
    QDeadlineTimer bound(15000);
    while (!read.isFinished() && !bound.hasExpired())
        QThread::msleep(5);
    const bool hung = !read.isFinished();
    if (hung) {
        // Opening a pipe for writing with O_NONBLOCK succeeds only while a reader has it open, and
        // otherwise fails at once instead of blocking here too. Closing it again gives the waiting
        // reader an end of file, without which waitForFinished below would never return.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    read.waitForFinished();
    *result = read.result();
    return !hung;
}

// Always uses the built-in profile. A test that has to tell two profiles apart calls save itself,
// as saveIsAllOrNothing does.
bool saveProject(CProjectFile *project, scene *platform)
{
    TestSupport::Profile profile = TestSupport::builtInProfile();
    return project->save(platform, profile.bundle());
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

// Most tests have a _data function whose rows Qt Test feeds to the test of the same name, one run
// for each row. Every run makes its own sandbox, so rows can be added or reordered freely.
class tst_CProjectFile : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void saveAndRead_data();
    void saveAndRead();
    void missingParts_data();
    void missingParts();
    void readRefuses_data();
    void readRefuses();
    void readTakesOlderFiles_data();
    void readTakesOlderFiles();
    void saveIsAllOrNothing();
    void saveFailures_data();
    void saveFailures();
};

// The ending is added only when the chosen name does not already end in it, whatever its case, and
// the folder is the file name less one such ending. So "/p/x.vcpro.vcpro" stays as it is and its
// folder is "/p/x.vcpro", while the ".vcpro" within "a.vcprofiles" is not taken for an ending.
void tst_CProjectFile::names_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("folder");
    QTest::newRow("no extension") << "/p/job"
                                  << "/p/job.vcpro"
                                  << "/p/job";
    QTest::newRow("extension") << "/p/job.vcpro"
                               << "/p/job.vcpro"
                               << "/p/job";
    QTest::newRow("double extension") << "/p/x.vcpro.vcpro"
                                      << "/p/x.vcpro.vcpro"
                                      << "/p/x.vcpro";
    QTest::newRow("extension inside") << "/p/a.vcprofiles/job"
                                      << "/p/a.vcprofiles/job.vcpro"
                                      << "/p/a.vcprofiles/job";
    QTest::newRow("upper case") << "/p/JOB.VCPRO"
                                << "/p/JOB.VCPRO"
                                << "/p/JOB";
}

// folderFor gets the expected file name and not the result of fileNameFor, so a fault in one does
// not show up as a fault in the other.
void tst_CProjectFile::names()
{
    QFETCH(QString, chosen);
    QFETCH(QString, file);
    QFETCH(QString, folder);
    QCOMPARE(CProjectFile::fileNameFor(chosen), file);
    QCOMPARE(CProjectFile::folderFor(file), folder);
}

void tst_CProjectFile::saveAndRead_data()
{
    QTest::addColumn<QString>("chosen"); // relative to the sandbox
    QTest::addColumn<QStringList>("models"); // source files, relative to the sandbox
    QTest::addColumn<QString>("folder"); // expected project folder
    QTest::addColumn<QStringList>("names"); // expected model names in it
    QTest::addColumn<QString>("profile"); // expected profile file in it

    // Model and profile names are cut at the first dot: "b.part.stl" becomes "b", and in the next
    // row "x.vcpro.vcpro" gives "x.qmpro" although its folder keeps the name "x.vcpro".
    QTest::newRow("plain") << "out/job" << QStringList { "src/a.stl", "src/b.part.stl" }
                           << "out/job" << QStringList { "a", "b" } << "job.qmpro";
    QTest::newRow("double extension") << "out/x.vcpro.vcpro" << QStringList { "src/a.stl" }
                                      << "out/x.vcpro" << QStringList { "a" } << "x.qmpro";
    // Names are handed out in order and each must be free. The second and third cube become cube_2
    // and cube_3; the last source is itself called cube_2, finds that name taken by the second
    // cube, and becomes cube_2_2. "cube.STL" shows that the case of the ending makes no
    // difference.
    QTest::newRow("same base name")
        << "out/job" << QStringList { "one/cube.stl", "two/cube.stl", "cube.STL", "cube_2.stl" }
        << "out/job" << QStringList { "cube", "cube_2", "cube_3", "cube_2_2" } << "job.qmpro";
    QTest::newRow("non-ASCII") << QString::fromUtf8("Aufträge/Würfel")
                               << QStringList { QString::fromUtf8("src/Öl.stl"),
                                                QString::fromUtf8("src/立方体.stl") }
                               << QString::fromUtf8("Aufträge/Würfel")
                               << QStringList { QString::fromUtf8("Öl"),
                                                QString::fromUtf8("立方体") }
                               << QString::fromUtf8("Würfel.qmpro");
    // Here "stl" also occurs in the folder and in the project name, so code that looked for the
    // model's ending anywhere in the path would cut or replace the wrong part.
    QTest::newRow("folder with stl")
        << "models.stl/stl-job" << QStringList { "src/a.stl", "src/b.stl" } << "models.stl/stl-job"
        << QStringList { "a", "b" } << "stl-job.qmpro";
}

void tst_CProjectFile::saveAndRead()
{
    QFETCH(QString, chosen);
    QFETCH(QStringList, models);
    QFETCH(QString, folder);
    QFETCH(QStringList, names);
    QFETCH(QString, profile);

    QTemporaryDir sandbox;
    QVERIFY(sandbox.isValid());
    const QDir dir(sandbox.path());
    // The folder around the project file is made first, so that the test does not depend on save
    // creating it.
    QVERIFY(dir.mkpath(QFileInfo(dir.filePath(chosen)).path()));
    std::unique_ptr<scene> platform = makeScene(dir, models);
    QVERIFY(platform);

    // fileNameFor comes before the constructor because CProjectFile wants the full name with its
    // ending; the "no extension" row of saveFailures shows a bare name being refused.
    const QString fileName = CProjectFile::fileNameFor(dir.filePath(chosen));
    CProjectFile project(fileName);
    QVERIFY2(saveProject(&project, platform.get()), qPrintable(project.errorString()));
    QCOMPARE(project.folder(), dir.filePath(folder));

    // Models, then the profile as the last line without a line feed; UTF-8.
    QStringList expected;
    // For the "plain" row this gives out/job/a.stl and out/job/b.stl inside the sandbox, followed
    // by out/job/job.qmpro: three lines with two line feeds between them.
    for (const QString &name : names)
        expected << native(dir.filePath(folder + "/" + name + ".stl"));
    const QString profilePath = native(dir.filePath(folder + "/" + profile));
    QCOMPARE(TestSupport::readFile(fileName), (expected.join('\n') + '\n' + profilePath).toUtf8());
    QCOMPARE(project.modelFiles(), expected);
    QCOMPARE(project.profileFile(), profilePath);
    // A support file is expected for each model, also for those without columns.
    for (const QString &model : expected)
        QVERIFY2(QFileInfo(MeshLoader::supportFileName(model)).isFile(), qPrintable(model));
    QVERIFY(QFileInfo(profilePath).isFile());
    // The platform is untouched by the copies written from it.
    QCOMPARE(platform->getObjectCount(), models.size());
    QCOMPARE(platform->getObjectByInd(0)->getSupportCount(), 1);

    // A second object, since `project` still holds the lists that save filled in and would pass
    // without reading anything.
    CProjectFile reader(fileName);
    QVERIFY2(reader.read(), qPrintable(reader.errorString()));
    QCOMPARE(reader.modelFiles(), expected);
    QVERIFY(reader.missingModels().isEmpty());
    QCOMPARE(reader.profileFile(), profilePath);
    QVERIFY(reader.missingText().isEmpty());

    // The loader's queue takes exactly the models; each comes back with its
    // triangles (without columns) and its own support file.
    MeshLoader queue(reader.modelFiles());
    // Each round asks for the name and then loads, and loading is what moves the queue on. A list
    // with one entry too many would leave the queue filled at the final check.
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(queue.getNextFileName(), expected.at(i));
        printableObject loaded(expected.at(i));
        QVERIFY2(queue.loadMeshes(&loaded), qPrintable(queue.errorString()));
        QCOMPARE(loaded.getMeshCount(), 1);
        // A cube has 6 faces of 2 triangles with 3 vertices each, which makes 36. Columns written
        // into the model file as triangles would raise that number.
        QCOMPARE(loaded.getMeshByInd(0)->getVertexCount(), 36);
        QCOMPARE(loaded.getSupportCount(), i == 0 ? 1 : 0);
    }
    QVERIFY(queue.isQueueEmpty());
}

// The case with nothing missing is not repeated here, as saveAndRead covers it.
void tst_CProjectFile::missingParts_data()
{
    QTest::addColumn<bool>("dropModel");
    QTest::addColumn<bool>("dropProfile");
    QTest::newRow("model") << true << false;
    QTest::newRow("profile") << false << true;
    QTest::newRow("both") << true << true;
}

// Missing files do not make read fail. They move from the found lists to the missing ones, and
// missingText names them for the user.
void tst_CProjectFile::missingParts()
{
    QFETCH(bool, dropModel);
    QFETCH(bool, dropProfile);
    QTemporaryDir sandbox;
    const QDir dir(sandbox.path());
    std::unique_ptr<scene> platform = makeScene(dir, { "a.stl", "b.stl", "c.stl" });
    QVERIFY(platform);
    CProjectFile project(dir.filePath("job.vcpro"));
    QVERIFY2(saveProject(&project, platform.get()), qPrintable(project.errorString()));
    const QStringList written = project.modelFiles();
    // The middle one of three models is removed, so the remaining list also shows that the order
    // of the others is kept.
    if (dropModel)
        QVERIFY(QFile::remove(written.at(1)));
    if (dropProfile)
        QVERIFY(QFile::remove(project.profileFile()));

    CProjectFile reader(project.fileName());
    QVERIFY(reader.read());
    const QStringList rest = dropModel ? QStringList { written.at(0), written.at(2) } : written;
    QCOMPARE(reader.modelFiles(), rest);
    QCOMPARE(reader.missingModels(), dropModel ? QStringList { written.at(1) } : QStringList());
    QCOMPARE(reader.profileFile(), dropProfile ? QString() : project.profileFile());
    QCOMPARE(reader.missingProfile(), dropProfile ? project.profileFile() : QString());
    const QString text = reader.missingText();
    // Checked in both directions: a path is named exactly when its file was removed, so the text
    // must not mention a model or profile that is still there.
    QCOMPARE(text.contains(native(written.at(1))), dropModel);
    QCOMPARE(text.contains(native(project.profileFile())), dropProfile);
    QVERIFY(!text.contains(native(written.at(0))));
}

void tst_CProjectFile::readRefuses_data()
{
    QTest::addColumn<QString>("kind"); // "file", "none", "pipe" or "folder"
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("says");
    const QString notAProject = "is not a Vellumcraft Desktop project file.";
    QTest::newRow("no file") << "none" << QByteArray() << "No such file or directory";
    QTest::newRow("empty") << "file" << QByteArray() << notAProject;
    QTest::newRow("profile only") << "file" << QByteArray("/p/job/job.qmpro") << notAProject;
    QTest::newRow("line feeds only") << "file" << QByteArray("\n\n\n") << notAProject;
    // The generator has a fixed seed, so the noise is the same in each run and a failure can be
    // repeated.
    QByteArray noise(4096, '\0');
    QRandomGenerator random(23);
    for (char &c : noise)
        c = char(random.bounded(256));
    QTest::newRow("random bytes") << "file" << noise << notAProject;
    // The last line looks like a profile, but no line names a model, and a project needs at least
    // one.
    QTest::newRow("text with no model")
        << "file" << QByteArray("Shopping list\r\nmilk\r\nbread.qmpro\r\n") << notAProject;
    // Without the NUL this would be a well-formed project of one model and a profile. The length
    // is given because a QByteArray made from a plain pointer stops at the first NUL: 12 bytes of
    // model path, a line feed and 16 bytes of profile path make 29, so 30 takes in one NUL.
    QTest::newRow("paths with a NUL")
        << "file" << QByteArray("/p/job/a.stl\n/p/job/job.qmpro\0\0", 30) << notAProject;
    QTest::newRow("named pipe") << "pipe" << QByteArray() << "is a named pipe (FIFO)";
    QTest::newRow("folder") << "folder" << QByteArray() << "is a folder";
}

// A refusal has to name the file, give the reason and leave all four results empty, so that a
// caller who ignores the return value finds nothing to load.
void tst_CProjectFile::readRefuses()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(QString, says);
    QTemporaryDir sandbox;
    const QString fileName = QDir(sandbox.path()).filePath("job.vcpro");
    // The kind "none" matches no branch and leaves the path without a file.
    if (kind == "file")
        QVERIFY(TestSupport::writeFile(fileName, content));
    else if (kind == "pipe")
        QVERIFY(::mkfifo(QFile::encodeName(fileName).constData(), 0600) == 0);
    else if (kind == "folder")
        QVERIFY(QDir(sandbox.path()).mkdir("job.vcpro"));
    CProjectFile reader(fileName);
    // Each kind goes through the bounded reader, though only the pipe could make it wait: opening
    // a pipe for reading normally blocks until some process opens it for writing.
    bool read = true;
    QVERIFY2(readsWithoutWaiting(&reader, fileName, &read), "the reader waited for a writer");
    QVERIFY(!read);
    QVERIFY2(reader.errorString().contains(native(fileName)), qPrintable(reader.errorString()));
    QVERIFY2(reader.errorString().contains(says), qPrintable(reader.errorString()));
    QVERIFY(reader.modelFiles().isEmpty());
    QVERIFY(reader.missingModels().isEmpty());
    QVERIFY(reader.profileFile().isEmpty());
    QVERIFY(reader.missingProfile().isEmpty());
}

// A byte order mark stands directly before the first path, so unless it is skipped the first model
// would not be found under its name.
void tst_CProjectFile::readTakesOlderFiles_data()
{
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("line feeds") << QByteArray("\n") << QByteArray();
    QTest::newRow("Windows line ends") << QByteArray("\r\n") << QByteArray();
    QTest::newRow("Windows with byte order mark")
        << QByteArray("\r\n") << QByteArray("\xEF\xBB\xBF");
}

void tst_CProjectFile::readTakesOlderFiles()
{
    // A file written by hand, on Windows or by an older version: a trailing
    // line end, an empty line, a line that is no model, and a profile line
    // that names no profile file (it would otherwise select a predefined set).
    QFETCH(QByteArray, lineEnd);
    QFETCH(QByteArray, start);
    QTemporaryDir sandbox;
    const QDir dir(sandbox.path());
    const QString a = dir.filePath("job/a.stl"), b = dir.filePath("job/b.stl");
    const QString profile = dir.filePath("job/job.qmpro");
    QVERIFY(TestSupport::writeFile(a, TestSupport::binaryStl(TestSupport::cube(5))));
    QVERIFY(TestSupport::writeFile(b, TestSupport::binaryStl(TestSupport::cube(5))));
    QVERIFY(TestSupport::writeFile(profile, "x"));
    QVERIFY(TestSupport::writeFile(dir.filePath("job/notes.txt"), "x"));

    // The lines are a.stl, an empty one, notes.txt, b.stl and the profile, with a line end after
    // the last. The profile is therefore the last line that is not empty, not simply whatever
    // follows the last line end.
    const QString fileName = dir.filePath("job.vcpro");
    const QByteArray end = lineEnd;
    QVERIFY(TestSupport::writeFile(fileName,
                                   start + a.toUtf8() + end + end
                                       + dir.filePath("job/notes.txt").toUtf8() + end + b.toUtf8()
                                       + end + profile.toUtf8() + end));
    CProjectFile reader(fileName);
    QVERIFY2(reader.read(), qPrintable(reader.errorString()));
    QCOMPARE(reader.modelFiles(), (QStringList { a, b }));
    // notes.txt exists on disk and is still listed as missing, because its name is not that of a
    // model; the empty line is dropped without a report.
    QCOMPARE(reader.missingModels(), QStringList { dir.filePath("job/notes.txt") });
    QCOMPARE(reader.profileFile(), profile);
    QVERIFY(!reader.missingText().isEmpty());
    QVERIFY(!reader.missingText().contains(a));

    // The same object reads again, so the second read must clear what the first one left: the
    // models shrink from two to one, and the profile found before must be gone.
    QVERIFY(TestSupport::writeFile(fileName, start + a.toUtf8() + end + "default"));
    QVERIFY(reader.read());
    QCOMPARE(reader.modelFiles(), QStringList { a });
    QVERIFY(reader.profileFile().isEmpty());
    QCOMPARE(reader.missingProfile(), QString("default"));
}

void tst_CProjectFile::saveIsAllOrNothing()
{
    // A project saved over an older one and ended after each file it wrote
    // or removed: until the new project file is in place, the old one opens
    // with every file it names as it was; from then on, the new one opens
    // whole.
    int stoppedBeforeCommit = 0, stoppedAfterCommit = 0;
    // Each round stops the save one step later than the round before. It starts from a new sandbox
    // because a stopped save leaves some of its files behind.
    for (int stopAfter = 1;; ++stopAfter) {
        QTemporaryDir sandbox;
        const QDir dir(sandbox.path());
        const QString fileName = dir.filePath("job.vcpro");
        std::unique_ptr<scene> before = makeScene(dir, { "src/a.stl", "src/b.stl" }, 10.0f, 1);
        QVERIFY(before);
        TestSupport::Profile oldProfile = TestSupport::builtInProfile();
        CProjectFile first(fileName);
        QVERIFY2(first.save(before.get(), oldProfile.bundle()), qPrintable(first.errorString()));
        const QByteArray oldProject = TestSupport::readFile(fileName);
        const QMap<QString, QByteArray> oldFiles = projectFiles(fileName);
        // Two models with their support files and one profile make 5 entries.
        QCOMPARE(oldFiles.size(), 2 * 2 + 1);

        // The same names, other content: larger cubes, more columns, another layer height.
        std::unique_ptr<scene> after
            = makeScene(dir, { "new/a.stl", "new/b.stl", "new/c.stl" }, 20.0f, 2);
        QVERIFY(after);
        TestSupport::Profile newProfile = TestSupport::builtInProfile();
        // Doubling the layer height makes the two profile files differ, so the comparison at the
        // end of the round can tell which one the project names.
        newProfile.base.LayerHeight = oldProfile.base.LayerHeight * 2;
        CProjectFile second(fileName);
        int steps = 0;
        bool committed = false;
        // The observer is called after each file written or removed, and returning false ends the
        // save there. With stopAfter = 3 it returns true, true and false. The path is looked at
        // before the answer is given, so a save that ends right on the project file already counts
        // as committed.
        second.setStepObserver([&](const QString &path) {
            committed = committed || path == fileName;
            return ++steps < stopAfter;
        });
        const bool saved = second.save(after.get(), newProfile.bundle());
        // Fewer steps than allowed means the observer never said stop. The save has 13 steps, so
        // the rounds 1 to 13 are stopped and round 14 leaves the loop here.
        if (steps < stopAfter) {
            // Every step has been ended after: the last save ran to its end.
            QVERIFY(saved);
            break;
        }

        CProjectFile reopened(fileName);
        QVERIFY2(reopened.read(), qPrintable(reopened.errorString()));
        QVERIFY(reopened.missingModels().isEmpty());
        QVERIFY(!reopened.profileFile().isEmpty());
        // The expected state depends on whether the project file was among the steps seen, not on
        // the result of save, which is not checked for a stopped save.
        if (!committed) {
            ++stoppedBeforeCommit;
            QCOMPARE(TestSupport::readFile(fileName), oldProject);
            // Compares the paths as well as the bytes, so an old file that was overwritten,
            // removed or renamed too early shows up here.
            QCOMPARE(projectFiles(fileName), oldFiles);
        } else {
            ++stoppedAfterCommit;
            QCOMPARE(reopened.modelFiles().size(), 3);
        }
        // The models come back with their own columns.
        MeshLoader queue(reopened.modelFiles());
        for (int i = 0; i < reopened.modelFiles().size(); ++i) {
            printableObject loaded(queue.getNextFileName());
            QVERIFY2(queue.loadMeshes(&loaded), qPrintable(queue.errorString()));
            // Only the first model of each scene has columns: 1 in the old scene and 2 in the new
            // one. A new model paired with an old support file would give the wrong count.
            QCOMPARE(loaded.getSupportCount(), i == 0 ? (committed ? 2 : 1) : 0);
            float x0, y0, z0, x1, y1, z1;
            loaded.getMinimum(&x0, &y0, &z0);
            loaded.getMaximum(&x1, &y1, &z1);
            // The width tells old cubes of 10 mm from new ones of 20 mm; rounding takes away the
            // small error of float coordinates.
            QCOMPARE(qRound(x1 - x0), committed ? 20 : 10);
        }
        // The expected profile is written by the loader itself and compared byte by byte, so the
        // test needs no knowledge of the file format.
        const QString written = dir.filePath("written.qmpro");
        QVERIFY(profileLoader().saveSettings(
            written, committed ? newProfile.bundle() : oldProfile.bundle()));
        QCOMPARE(TestSupport::readFile(reopened.profileFile()), TestSupport::readFile(written));
    }
    // Three models and their support files and the profile come before the
    // project file; the two old models, their support files and the old
    // profile are removed after it.
    QCOMPARE(stoppedBeforeCommit, 3 * 2 + 1);
    QCOMPARE(stoppedAfterCommit, 1 + 2 * 2 + 1);
}

void tst_CProjectFile::saveFailures_data()
{
    // What stands in the way, as a path relative to the sandbox: a file where
    // a folder must be, or a folder where a file must be. Root ignores file
    // permissions, so these are the failures that hold for every user.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("blockFile");
    QTest::addColumn<QString>("blockFolder");
    QTest::addColumn<QString>("reason");
    QTest::newRow("location not writable") << "afile/job.vcpro"
                                           << "afile"
                                           << ""
                                           << "afile";
    QTest::newRow("folder taken by a file") << "job.vcpro"
                                            << "job"
                                            << ""
                                            << "job";
    // The second model is the one blocked, so the failure comes when the save is already past the
    // first.
    QTest::newRow("model taken by a folder") << "job.vcpro"
                                             << ""
                                             << "job/b.stl"
                                             << "b.stl";
    QTest::newRow("profile taken by a folder") << "job.vcpro"
                                               << ""
                                               << "job/job.qmpro"
                                               << "job.qmpro";
    QTest::newRow("no name") << ".vcpro"
                             << ""
                             << ""
                             << ".vcpro";
    QTest::newRow("no extension") << "job"
                                  << ""
                                  << ""
                                  << "job";
    // A project file holds one path on each line, so a name with a line break would read back as
    // two paths.
    QTest::newRow("line break") << "jo\nb.vcpro"
                                << ""
                                << ""
                                << "line break";
}

void tst_CProjectFile::saveFailures()
{
    QFETCH(QString, fileName);
    QFETCH(QString, blockFile);
    QFETCH(QString, blockFolder);
    QFETCH(QString, reason);
    QTemporaryDir sandbox;
    const QDir dir(sandbox.path());
    std::unique_ptr<scene> platform = makeScene(dir, { "src/a.stl", "src/b.stl" });
    QVERIFY(platform);
    if (!blockFile.isEmpty())
        QVERIFY(TestSupport::writeFile(dir.filePath(blockFile), "in the way"));
    if (!blockFolder.isEmpty())
        QVERIFY(dir.mkpath(blockFolder));
    // An earlier save of the project stays whole.
    const QString path = dir.filePath(fileName);
    // In the "location not writable" row the parent is a plain file, so exists() is false and no
    // old project is written. The order matters, as writeFile must not be tried there.
    const bool hadOld
        = QFileInfo(path).dir().exists() && TestSupport::writeFile(path, "old project");

    CProjectFile project(path);
    QVERIFY(!saveProject(&project, platform.get()));
    // The message starts with a fixed first line, and the reason, which names what stood in the
    // way, follows it.
    QVERIFY2(project.errorString().startsWith("Unable to save the Vellumcraft Desktop project file.\n"),
             qPrintable(project.errorString()));
    QVERIFY2(project.errorString().contains(reason), qPrintable(project.errorString()));
    if (hadOld)
        QCOMPARE(TestSupport::readFile(path), QByteArray("old project"));
}

// Runs with a QCoreApplication, so no display is needed. The class with Q_OBJECT is defined in
// this source file, which is why its moc output is included at the end.
QTEST_GUILESS_MAIN(tst_CProjectFile)
#include "tst_cprojectfile.moc"
