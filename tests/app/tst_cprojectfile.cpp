#include "cprojectfile.h"
#include "mesh.h"
#include "meshfixtures.h"
#include "meshloader.h"
#include "printableobject.h"
#include "profilefixtures.h"
#include "scene.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Project files written from a real scene and read back; the model files are
// loaded again through the model loader's queue, as the main window does.

namespace {

// A scene of the given models (paths relative to `dir`, each a 10 mm cube);
// the first one stands on one support column.
std::unique_ptr<scene> makeScene(const QDir &dir, const QStringList &models)
{
    auto platform = std::make_unique<scene>();
    platform->setMachineSize(300, 300, 300);
    for (const QString &name : models) {
        const QString path = dir.filePath(name);
        if (!TestSupport::writeFile(path, TestSupport::binaryStl(TestSupport::cube(10.0f))))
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
    QVector<glm::vec2> rel { glm::vec2(1, 1) };
    QVector<float> tops { 4.0f }, feet { 0.0f };
    QVector<supportSettings> settings { TestSupport::builtInProfile().support };
    first->restoreSupport(glm::vec2(x, y), &rel, &tops, &feet, &settings);
    return platform;
}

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
    void readTakesOlderFiles();
    void saveFailures_data();
    void saveFailures();
};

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

    QTest::newRow("plain") << "out/job" << QStringList { "src/a.stl", "src/b.part.stl" }
                           << "out/job" << QStringList { "a", "b" } << "job.qmpro";
    QTest::newRow("double extension") << "out/x.vcpro.vcpro" << QStringList { "src/a.stl" }
                                      << "out/x.vcpro" << QStringList { "a" } << "x.qmpro";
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
    QVERIFY(dir.mkpath(QFileInfo(dir.filePath(chosen)).path()));
    std::unique_ptr<scene> platform = makeScene(dir, models);
    QVERIFY(platform);

    const QString fileName = CProjectFile::fileNameFor(dir.filePath(chosen));
    CProjectFile project(fileName);
    QVERIFY2(saveProject(&project, platform.get()), qPrintable(project.errorString()));
    QCOMPARE(project.folder(), dir.filePath(folder));

    // Models, then the profile as the last line without a line feed; UTF-8.
    QStringList expected;
    for (const QString &name : names)
        expected << native(dir.filePath(folder + "/" + name + ".stl"));
    const QString profilePath = native(dir.filePath(folder + "/" + profile));
    QCOMPARE(TestSupport::readFile(fileName), (expected.join('\n') + '\n' + profilePath).toUtf8());
    QCOMPARE(project.modelFiles(), expected);
    QCOMPARE(project.profileFile(), profilePath);
    for (const QString &model : expected)
        QVERIFY2(QFileInfo(MeshLoader::supportFileName(model)).isFile(), qPrintable(model));
    QVERIFY(QFileInfo(profilePath).isFile());
    // The platform is untouched by the copies written from it.
    QCOMPARE(platform->getObjectCount(), models.size());
    QCOMPARE(platform->getObjectByInd(0)->getSupportCount(), 1);

    CProjectFile reader(fileName);
    QVERIFY2(reader.read(), qPrintable(reader.errorString()));
    QCOMPARE(reader.modelFiles(), expected);
    QVERIFY(reader.missingModels().isEmpty());
    QCOMPARE(reader.profileFile(), profilePath);
    QVERIFY(reader.missingText().isEmpty());

    // The loader's queue takes exactly the models; each comes back with its
    // triangles (without columns) and its own support file.
    MeshLoader queue(reader.modelFiles());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(queue.getNextFileName(), expected.at(i));
        printableObject loaded(expected.at(i));
        QVERIFY2(queue.loadMeshes(&loaded), qPrintable(queue.errorString()));
        QCOMPARE(loaded.getMeshCount(), 1);
        QCOMPARE(loaded.getMeshByInd(0)->getVertexCount(), 36);
        QCOMPARE(loaded.getSupportCount(), i == 0 ? 1 : 0);
    }
    QVERIFY(queue.isQueueEmpty());
}

void tst_CProjectFile::missingParts_data()
{
    QTest::addColumn<bool>("dropModel");
    QTest::addColumn<bool>("dropProfile");
    QTest::newRow("model") << true << false;
    QTest::newRow("profile") << false << true;
    QTest::newRow("both") << true << true;
}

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
    QCOMPARE(text.contains(native(written.at(1))), dropModel);
    QCOMPARE(text.contains(native(project.profileFile())), dropProfile);
    QVERIFY(!text.contains(native(written.at(0))));
}

void tst_CProjectFile::readRefuses_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("no file") << false << QByteArray();
    QTest::newRow("empty") << true << QByteArray();
    QTest::newRow("profile only") << true << QByteArray("/p/job/job.qmpro");
    QTest::newRow("line feeds only") << true << QByteArray("\n\n\n");
}

void tst_CProjectFile::readRefuses()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, content);
    QTemporaryDir sandbox;
    const QString fileName = QDir(sandbox.path()).filePath("job.vcpro");
    if (exists)
        QVERIFY(TestSupport::writeFile(fileName, content));
    CProjectFile reader(fileName);
    QVERIFY(!reader.read());
    QVERIFY(reader.errorString().contains(native(fileName)));
    QVERIFY(reader.modelFiles().isEmpty());
    QVERIFY(reader.profileFile().isEmpty());
}

void tst_CProjectFile::readTakesOlderFiles()
{
    // A file written by hand or by an older version: a trailing line feed,
    // an empty line, a line that is no model, and a profile line that names
    // no profile file (it would otherwise select a predefined set).
    QTemporaryDir sandbox;
    const QDir dir(sandbox.path());
    const QString a = dir.filePath("job/a.stl"), b = dir.filePath("job/b.stl");
    const QString profile = dir.filePath("job/job.qmpro");
    QVERIFY(TestSupport::writeFile(a, TestSupport::binaryStl(TestSupport::cube(5))));
    QVERIFY(TestSupport::writeFile(b, TestSupport::binaryStl(TestSupport::cube(5))));
    QVERIFY(TestSupport::writeFile(profile, "x"));
    QVERIFY(TestSupport::writeFile(dir.filePath("job/notes.txt"), "x"));

    const QString fileName = dir.filePath("job.vcpro");
    QVERIFY(TestSupport::writeFile(
        fileName,
        (a + "\n\n" + dir.filePath("job/notes.txt") + "\n" + b + "\n" + profile + "\n").toUtf8()));
    CProjectFile reader(fileName);
    QVERIFY(reader.read());
    QCOMPARE(reader.modelFiles(), (QStringList { a, b }));
    QCOMPARE(reader.missingModels(), QStringList { dir.filePath("job/notes.txt") });
    QCOMPARE(reader.profileFile(), profile);

    QVERIFY(TestSupport::writeFile(fileName, (a + "\n" + "default").toUtf8()));
    QVERIFY(reader.read());
    QCOMPARE(reader.modelFiles(), QStringList { a });
    QVERIFY(reader.profileFile().isEmpty());
    QCOMPARE(reader.missingProfile(), QString("default"));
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
    const bool hadOld
        = QFileInfo(path).dir().exists() && TestSupport::writeFile(path, "old project");

    CProjectFile project(path);
    QVERIFY(!saveProject(&project, platform.get()));
    QVERIFY2(project.errorString().startsWith("Unable save vellumcraft project file.\n"),
             qPrintable(project.errorString()));
    QVERIFY2(project.errorString().contains(reason), qPrintable(project.errorString()));
    if (hadOld)
        QCOMPARE(TestSupport::readFile(path), QByteArray("old project"));
}

QTEST_GUILESS_MAIN(tst_CProjectFile)
#include "tst_cprojectfile.moc"
