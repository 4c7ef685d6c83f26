/*
 * Checks how MeshLoader picks, queues, loads and saves model files, together with the support
 * columns kept beside a model. Most slots write small files into a temporary folder, run the
 * loader on a printableObject and compare the return value with what the loader and the object
 * report afterwards. A first step writes one readable cube that later slots load or copy. Loads
 * that could block on a pipe go through a helper that runs them in a worker and sets a time limit,
 * so a stuck reader shows up as a failed check instead of a frozen run.
 */
#include "csupportobject.h"
#include "meshfixtures.h"
#include "meshloader.h"
#include "modeliofixtures.h"
#include "printableobject.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFutureWatcher>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Loads `path` in a worker as the main window does. A reader waiting on a
// pipe would never come back: after a generous bound the pipe gets a writer
// that closes at once, the reader sees its end, and the load counts as hung.
bool loadsWithoutWaiting(MeshLoader *loader, printableObject *obj, const QString &path,
                         const QString &pipe, bool *result)
{
    // The strings are captured by value, but loader and obj are raw pointers, so both have to stay
    // alive until the worker is done. The wait further down guarantees that before the caller's
    // locals go away.
    QFuture<bool> load = QtConcurrent::run([=] { return loader->loadMeshes(obj, path, "stl"); });
    QDeadlineTimer bound(15000);
    while (!load.isFinished() && !bound.hasExpired())
        QThread::msleep(5);
    // Read before the pipe is touched: opening the pipe below lets the worker finish, and a later
    // check would count a stuck load as a good one.
    const bool hung = !load.isFinished();
    if (hung && !pipe.isEmpty()) {
        // With O_NONBLOCK, opening a pipe for writing succeeds when a reader is there and fails at
        // once otherwise, so the test itself cannot block here. Closing the descriptor then gives
        // the reader its end of file.
        const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    // Waited for in the hung case too, since result() and the caller's objects need a finished
    // worker. An empty pipe name is meant for loads that have no pipe to wait on.
    load.waitForFinished();
    *result = load.result();
    return !hung;
}

} // namespace

// Qt Test runs the private slots as test functions, with initTestCase first. A slot ending in
// _data fills the table of rows for the slot of the same name, which then runs once per row.
class tst_MeshLoader : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void queue_data();
    void queue();
    void dispatchByFileType_data();
    void dispatchByFileType();
    void supportFileName_data();
    void supportFileName();
    void supportColumnsComeBack();
    void saveDispatch();
    void filters();
    void loadsInWorkerWithProgress();
    void refusesWhatIsNoRegularFile_data();
    void refusesWhatIsNoRegularFile();
    void supportFileThatIsAPipeIsSkipped();

private:
    // Shared by several slots and removed with the test object. Files written here need names of
    // their own, because one slot's output is still there when the next slot runs.
    QTemporaryDir m_dir;
    QString m_cube; // a readable STL file
};

void tst_MeshLoader::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_cube = m_dir.filePath("cube.stl");
    // A cube has 12 facets, so a successful load gives 12 * 3 = 36 vertices, the number later
    // checks compare with. If this step fails, Qt Test skips the test functions.
    QVERIFY(TestSupport::writeFile(m_cube, TestSupport::binaryStl(TestSupport::cube(10.0f))));
}

void tst_MeshLoader::queue_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("queued");

    // The queue keeps the given order and drops names of other types. "stlparts/d.obj" begins with
    // the letters stl, but its suffix is obj, so it stays out.
    QTest::newRow("by suffix, any case")
        << QStringList { "a.stl", "b.STL", "c.obj", "stlparts/d.obj" }
        << QStringList { "a.stl", "b.STL" };
    // What counts is the text after the last dot of the file name itself: "/m/stl" has no suffix
    // at all, and "/m/part.stl.bak" ends in bak.
    QTest::newRow("folder names do not count")
        << QStringList { "/x.stl.d/model.obj", "/m/part.Stl", "/m/stl", "/m/part.stl.bak" }
        << QStringList { "/m/part.Stl" };
    // The loop over queued names does not run for this row, which leaves the checks on an empty
    // queue from the very start.
    QTest::newRow("nothing") << QStringList {} << QStringList {};
}

// The names lead to no real files on purpose. That shows the queue moving on after a failed load,
// so one unreadable file cannot block those behind it.
void tst_MeshLoader::queue()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, queued);

    MeshLoader loader(files);
    printableObject obj("x");
    for (const QString &name : queued) {
        QVERIFY(!loader.isQueueEmpty());
        QCOMPARE(loader.getNextFileName(), name);
        QVERIFY(!loader.loadMeshes(&obj)); // no such file, but it leaves the queue
        QCOMPARE(loader.getFileName(), name);
    }
    QVERIFY(loader.isQueueEmpty());
    QCOMPARE(loader.getNextFileName(), QString(""));
    // An empty queue loads nothing and keeps the name last loaded.
    const QString before = loader.getFileName();
    QVERIFY(!loader.loadMeshes(&obj));
    QCOMPARE(loader.getFileName(), before);
}

// The extension column is passed to the loader as it stands, apart from the file name, so its
// spelling can vary while the file stays the same.
void tst_MeshLoader::dispatchByFileType_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<bool>("notImplemented");

    QTest::newRow("stl") << "cube.stl"
                         << "stl" << true << false;
    QTest::newRow("STL") << "cube.stl"
                         << "STL" << true << false;
    QTest::newRow("from the file name") << "cube.stl"
                                        << "" << true << false;
    QTest::newRow("obj") << "m.obj"
                         << "obj" << false << true;
    QTest::newRow("OBJ") << "m.obj"
                         << "OBJ" << false << true;
    QTest::newRow("amf") << "m.amf"
                         << "amf" << false << true;
    QTest::newRow("dae") << "m.dae"
                         << "Dae" << false << true;
    // An unknown type fails like obj or amf, but without the message about a feature still to
    // come, so the two kinds of refusal stay distinguishable.
    QTest::newRow("txt") << "m.txt"
                         << "txt" << false << false;
    // What follows the first "." of a path with a dotted folder.
    QTest::newRow("dotted folder") << "my.stl.parts/m.obj"
                                   << "stl.parts/m.obj" << false << true;
}

void tst_MeshLoader::dispatchByFileType()
{
    QFETCH(QString, file);
    QFETCH(QString, extension);
    QFETCH(bool, loads);
    QFETCH(bool, notImplemented);

    // Just cube.stl exists. The other names point to nothing in the folder, and the "not yet
    // implemented" message has to appear for them all the same.
    const QString path = file == "cube.stl" ? m_cube : m_dir.filePath(file);
    printableObject obj(path);
    MeshLoader loader;
    // Has to be set up before the load, because it collects the messages logged while it exists.
    ModelIo::LogCapture log;
    QCOMPARE(loader.loadMeshes(&obj, path, extension), loads);
    QCOMPARE(loader.getFileName(), path);
    QCOMPARE(loader.getPrintableObject(), &obj);
    QCOMPARE(log.contains("Sorry, this feature is not yet implemented."), notImplemented);
    QCOMPARE(obj.getLastMesh()->getVertexCount(), loads ? 36 : 0);
    // The error text is empty exactly when the load succeeded, so a caller may use it to explain a
    // false result.
    QCOMPARE(loader.errorString().isEmpty(), loads);
}

// The part after the last dot is replaced by sup in lower case, whatever the case of the model's
// suffix. A dot in a folder name is not taken for the start of a suffix.
void tst_MeshLoader::supportFileName_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("support");

    QTest::newRow("plain") << "/models/part.stl"
                           << "/models/part.sup";
    QTest::newRow("upper case") << "/models/part.STL"
                                << "/models/part.sup";
    QTest::newRow("two dots") << "/models/a.b.stl"
                              << "/models/a.b.sup";
    QTest::newRow("dotted folder, no suffix") << "/dir.v2/model"
                                              << "";
    QTest::newRow("relative") << "part.stl"
                              << "part.sup";
}

void tst_MeshLoader::supportFileName()
{
    QFETCH(QString, model);
    QFETCH(QString, support);
    QCOMPARE(MeshLoader::supportFileName(model), support);
}

void tst_MeshLoader::supportColumnsComeBack()
{
    // Columns saved beside a model come back with it.
    std::unique_ptr<printableObject> source(ModelIo::makeObject(TestSupport::cube(20.0f)));
    supportSettings s;
    s.SectionalShape = 2;
    s.BaseDiameter = 3.3;
    s.BaseHeight = 1;
    s.HeadDiameter = 0.8;
    s.HeadHeight = 1.2;
    s.RodDiameter = 1.1;
    s.DistanceBetweenRod = 2.5;
    // Offsets from the object's position. With the position (10, 5) used below, the columns stand
    // at (12, -3), (7, 9) and (10.5, 5.25).
    QVector<glm::vec2> rel { glm::vec2(2, -8), glm::vec2(-3, 4), glm::vec2(0.5f, 0.25f) };
    QVector<float> tops { 10.0f, 12.5f, 8.0f }, feet { 0.0f, 2.0f, 0.0f };
    QVector<supportSettings> settings { s, s, s };
    source->setPosition(10.0f, 5.0f, true);
    source->restoreSupport(glm::vec2(10, 5), &rel, &tops, &feet, &settings, nullptr);

    const QString model = m_dir.filePath("withsup.stl");
    MeshLoader saver;
    QVERIFY(saver.saveMeshes(source.get(), model, "stl", false));
    // The test writes the columns itself, under the name the loader will look for when it reads
    // the model.
    QVERIFY(source->saveSupportToFile(MeshLoader::supportFileName(model)));
    // A head of 12 bytes and 44 bytes for each column make 12 + 132 = 144.
    QCOMPARE(QFileInfo(m_dir.filePath("withsup.sup")).size(), qint64(12 + 44 * 3));

    printableObject loaded(model);
    MeshLoader loader;
    QVERIFY(loader.loadMeshes(&loaded, model, "stl"));
    QCOMPARE(loaded.getSupportCount(), 3);
    for (int i = 0; i < 3; ++i) {
        CSupportObject *a = source->getSupportObjByInd(i), *b = loaded.getSupportObjByInd(i);
        QCOMPARE(b->getLength(), a->getLength());
        QCOMPARE(b->getZ0(), a->getZ0());
        QCOMPARE(b->getSupportSettings()->SectionalShape, 2);
        // The file holds 32-bit floats, so 3.3 comes back as the nearest float widened to double,
        // which is not equal to the double 3.3.
        QCOMPARE(b->getSupportSettings()->BaseDiameter, double(3.3f));
        QCOMPARE(*b->getMesh()->getTransformedVertexes(), *a->getMesh()->getTransformedVertexes());
    }

    // The support file is read even when the model itself cannot be.
    const QString broken = m_dir.filePath("broken.stl");
    // Twenty bytes cannot even hold the 84 bytes that open a binary STL file, so the model is sure
    // to be refused.
    QVERIFY(TestSupport::writeFile(broken, QByteArray(20, 'x')));
    QVERIFY(QFile::copy(m_dir.filePath("withsup.sup"), m_dir.filePath("broken.sup")));
    printableObject failed(broken);
    // The result speaks for the model alone: it is false here although three columns were
    // restored. A caller that drops a failed object drops its columns with it.
    QVERIFY(!loader.loadMeshes(&failed, broken, "stl"));
    QCOMPARE(failed.getSupportCount(), 3);
}

void tst_MeshLoader::saveDispatch()
{
    std::unique_ptr<printableObject> obj(ModelIo::makeObject(TestSupport::cube(10.0f)));
    MeshLoader loader;
    const QString txt = m_dir.filePath("out.txt");
    QVERIFY(!loader.saveMeshes(obj.get(), txt, "txt", true));
    // A refused type must not leave an empty file behind, so the type has to be settled before the
    // target is created.
    QVERIFY(!QFile::exists(txt));
    const QString amf = m_dir.filePath("out.amf");
    QVERIFY(!loader.saveMeshes(obj.get(), amf, "amf", true));
    QVERIFY(!QFile::exists(amf));
    const QString stl = m_dir.filePath("out.stl");
    QVERIFY(loader.saveMeshes(obj.get(), stl, "stl", true));
    // Binary STL takes 84 bytes for header and facet count, then 50 per facet: 84 + 12 * 50 = 684.
    QCOMPARE(QFileInfo(stl).size(), qint64(84 + 12 * 50));
    QCOMPARE(loader.getFileName(), stl);
}

void tst_MeshLoader::filters()
{
    MeshLoader loader;
    QCOMPARE(loader.loadFilterString(),
             QString("Mesh files ( *.stl *.STL);;STL Files (*.stl *.STL)"));
    QCOMPARE(loader.saveFilterString(), QString("STL Files (*.stl)"));
    QCOMPARE(loader.loadSupportedExtensions(), QString("stl"));
    QCOMPARE(loader.saveSupportedExtensions(), QString("stl"));
}

void tst_MeshLoader::loadsInWorkerWithProgress()
{
    const QString big = m_dir.filePath("ball.stl");
    QVERIFY(TestSupport::writeFile(big, TestSupport::binaryStl(TestSupport::sphere(5.0f, 5000))));
    // Created with new so that the test decides when the destructor runs, since the destructor
    // emits progress as well.
    auto *loader = new MeshLoader;
    QSignalSpy progress(loader, &MeshLoader::progress);
    printableObject obj(big);
    QFutureWatcher<bool> watcher;
    // The spy is connected before setFuture, otherwise a quick load could finish unheard and the
    // wait below would run into its limit.
    QSignalSpy finished(&watcher, &QFutureWatcher<bool>::finished);
    watcher.setFuture(QtConcurrent::run([&]() { return loader->loadMeshes(&obj, big, "stl"); }));
    QVERIFY(finished.wait(20000));
    QVERIFY(watcher.result());
    // Lets progress signals still queued for this thread arrive before they are counted.
    QCoreApplication::processEvents();
    QVERIFY(progress.count() > 10);
    QCOMPARE(progress.last().at(0).toInt(), 100);
    // Deleting the loader reports 100 once more, even without a load.
    delete loader;
    QCOMPARE(progress.last().at(0).toInt(), 100);
    auto *idle = new MeshLoader;
    // A spy keeps what it recorded after the sender is gone, which is why the count can be read
    // after the delete.
    QSignalSpy idleProgress(idle, &MeshLoader::progress);
    delete idle;
    QCOMPARE(idleProgress.count(), 1);
}

void tst_MeshLoader::refusesWhatIsNoRegularFile_data()
{
    // What lies at the model's path, and what the refusal says it is.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("says");
    QTest::newRow("named pipe") << "fifo"
                                << "is a named pipe (FIFO), not a regular file";
    // The kind is judged at the end of the link, so a link gives the same message as the pipe it
    // leads to.
    QTest::newRow("link to a named pipe") << "link to fifo"
                                          << "is a named pipe (FIFO), not a regular file";
    // The device used is /dev/zero, which delivers bytes without end. A loader that simply read on
    // would not finish.
    QTest::newRow("device") << "device"
                            << "is a device, not a regular file";
    QTest::newRow("folder") << "folder"
                            << "is a folder, not a file";
}

void tst_MeshLoader::refusesWhatIsNoRegularFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, says);
    // A fresh folder for this row, because x.stl becomes something different each time.
    QTemporaryDir dir;
    const QString path = dir.filePath("x.stl");
    const QString pipe = dir.filePath("pipe");
    // Made for the device and folder rows too, where it just lies unused beside the model path.
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    if (kind == "fifo")
        QVERIFY(QFile::rename(pipe, path));
    else if (kind == "link to fifo")
        QVERIFY(QFile::link(pipe, path));
    else if (kind == "device")
        QVERIFY(QFile::link("/dev/zero", path));
    else
        QVERIFY(QDir(dir.path()).mkdir("x.stl"));

    printableObject obj(path);
    MeshLoader loader;
    bool loaded = true;
    // Renaming moved the pipe in the fifo row, so there the model path itself names it. In the
    // link row it still has its first name.
    QVERIFY2(loadsWithoutWaiting(&loader, &obj, path, kind == "fifo" ? path : pipe, &loaded),
             "the loader waited for a writer");
    QVERIFY(!loaded);
    QVERIFY2(loader.errorString().contains(says), qPrintable(loader.errorString()));
    QVERIFY(loader.errorString().contains(QDir::toNativeSeparators(path)));
    QCOMPARE(obj.getLastMesh()->getVertexCount(), 0);

    // The loader is free for the next file at once.
    printableObject cube(m_cube);
    // The same loader is used again, so a refusal must not leave it busy or let the old failure
    // spoil the next result.
    QVERIFY(loadsWithoutWaiting(&loader, &cube, m_cube, QString(), &loaded));
    QVERIFY(loaded);
}

void tst_MeshLoader::supportFileThatIsAPipeIsSkipped()
{
    // A pipe where a model's support file would lie: the model loads
    // without columns instead of waiting for the pipe.
    QTemporaryDir dir;
    const QString model = dir.filePath("part.stl");
    QVERIFY(QFile::copy(m_cube, model));
    const QString support = dir.filePath("part.sup");
    QVERIFY(::mkfifo(QFile::encodeName(support).constData(), 0600) == 0);
    printableObject obj(model);
    MeshLoader loader;
    // Starts as the opposite of the expected result, so the check below depends on what the load
    // really returned.
    bool loaded = false;
    QVERIFY2(loadsWithoutWaiting(&loader, &obj, model, support, &loaded),
             "the loader waited for the support file");
    QVERIFY(loaded);
    QCOMPARE(obj.getLastMesh()->getVertexCount(), 36);
    QCOMPARE(obj.getSupportCount(), 0);
}

// Runs with a QCoreApplication and no display. That is enough for the worker threads, the signals
// and the waiting used here.
QTEST_GUILESS_MAIN(tst_MeshLoader)
#include "tst_meshloader.moc"
