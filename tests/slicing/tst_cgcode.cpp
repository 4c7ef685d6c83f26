#include "cgcode.h"
#include "cgcodereader.h"
#include "cglobalsettings.h"
#include "clayermesh.h"
#include "profile.h"
#include "signalcounter.h"

#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// A G-code text of `layers` layers, each with one outer wall of `segments` segments.
QByteArray layeredGCode(int layers, int segments = 2)
{
    QByteArray out = "G92 E0\n";
    float e = 0;
    for (int l = 0; l < layers; ++l) {
        const QByteArray z = QByteArray::number(0.2 * (l + 1));
        out += ";LAYER:" + QByteArray::number(l) + "\nG0 X100 Y100 Z" + z + "\n;TYPE:WALL-OUTER\n";
        for (int s = 1; s <= segments; ++s) {
            e += 1;
            out += "G1 X" + QByteArray::number(100 + s) + " Y100 E" + QByteArray::number(e) + "\n";
        }
    }
    return out;
}

// Stands in for the view container: records what arrives and answers. A
// load's signals reach it on the test thread in the order sent, all ahead of
// that load's finished(), so they are in once a QueuedSignalCounter counts it.
class Receiver : public QObject
{
    Q_OBJECT
public:
    explicit Receiver(CGCode *loader) : m_loader(loader)
    {
        connect(loader, &CGCode::SetPathCount, this, &Receiver::pathCount);
        connect(loader, &CGCode::SetGCodeLayer, this, &Receiver::layer);
        connect(loader, &CGCode::SetProgress, this, [this](int p) { progress << p; });
        connect(loader, &CGCode::SetStatusMessage, this,
                [this](const QString &m) { messages << m; });
    }

    QList<int> pathCounts;
    QList<int> layers;
    QList<int> layerSegments;
    QList<float> firstX;
    QList<float> heights;
    QList<int> progress;
    QStringList messages;
    // Number of the layer at which the receiver stops the loader instead of answering.
    int stopAtLayer = -1;
    // Whether a receiver that stops the loader still answers later.
    bool answerAfterStop = true;
    bool answerPathCount = true;
    bool answerLayers = true;

public slots:
    void pathCount(int n)
    {
        pathCounts << n;
        if (answerPathCount && m_loader)
            m_loader->layerAdded();
    }
    void layer(GCodeLayer *l)
    {
        layers << l->number;
        int segments = 0;
        for (const GCodePath &p : qAsConst(l->paths))
            if (p.pathType != 0 && p.moveType != 0)
                segments += p.points.size() - 1;
        layerSegments << segments;
        firstX << l->paths.last().points.first().x;
        heights << l->paths.last().height;
        if (!m_loader)
            return;
        if (l->number == stopAtLayer) {
            m_loader->stop();
            // The answer comes later, as from a busy main thread.
            if (answerAfterStop)
                QTimer::singleShot(100, m_loader, &CGCode::layerAdded);
            return;
        }
        if (answerLayers)
            m_loader->layerAdded();
    }

private:
    // Queued calls may still arrive after a test has destroyed the loader.
    QPointer<CGCode> m_loader;
};

// Stands in for the view container when the loader writes into a mesh:
// appends each written layer to it and answers, or stops the loader at a
// given layer without answering.
class MeshReceiver : public QObject
{
    Q_OBJECT
public:
    MeshReceiver(CGCode *loader, CLayerMesh *mesh) : m_loader(loader), m_mesh(mesh)
    {
        connect(loader, &CGCode::SetBuiltLayer, this, &MeshReceiver::built);
        connect(loader, &CGCode::SetPathCount, this, [this](int) { ++handedOver; });
        connect(loader, &CGCode::SetGCodeLayer, this, [this](GCodeLayer *) { ++handedOver; });
        connect(loader, &CGCode::SetProgress, this, [this](int p) { progress << p; });
        connect(loader, &CGCode::SetStatusMessage, this,
                [this](const QString &m) { messages << m; });
    }

    QList<int> numbers;
    QList<int> progress;
    QStringList messages;
    int handedOver = 0;
    int stopAtLayer = -1;

public slots:
    void built(int number, int segments)
    {
        numbers << number;
        if (number == stopAtLayer) {
            m_loader->stop();
            return;
        }
        m_mesh->appendWrittenLayer(number, segments);
        m_loader->layerAdded();
    }

private:
    QPointer<CGCode> m_loader;
    CLayerMesh *m_mesh;
};

GCodeReaderSettings settings205()
{
    GCodeReaderSettings s;
    s.layerHeight = 0.2f;
    s.halfWidth = 102;
    s.halfDepth = 102;
    return s;
}

} // namespace

using TestSupport::QueuedSignalCounter;

class tst_CGCode : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void handOffAnswersEachLayerOnce();
    void progress_data();
    void progress();
    void noLayerComment();
    void stopWhileWaiting();
    void stopRightAfterStart_data();
    void stopRightAfterStart();
    void answerTimeOut();
    void missingFile();
    void stoppedLoadDeliversNothingMore();
    void destroyedWhileWaiting();
    void destroyedRightAfterStart();
    void profileValuesTakenAtStart();
    void loadOnCallingThread();
    void loadFromStream();
    void codeWords_data();
    void codeWords();
    void writesIntoTheTargetMesh();
    void stopWhileWritingIntoTheMesh();

private:
    bool writeGCode(const QByteArray &text);
    QString m_path;
};

void tst_CGCode::initTestCase()
{
    // A temp folder of this run only, so parallel tests never share temp.gcode.
    const QString tmp = QDir::homePath() + QStringLiteral("/tmp");
    QVERIFY(QDir().mkpath(tmp));
    qputenv("TMPDIR", QFile::encodeName(tmp));
    CGlobalSettings settings;
    CGCode loader(nullptr);
    m_path = loader.getGCodePath();
    QVERIFY(m_path.startsWith(tmp));
    QVERIFY(m_path.endsWith(QStringLiteral("/temp.gcode")));
}

void tst_CGCode::init()
{
    QFile::remove(m_path);
}

bool tst_CGCode::writeGCode(const QByteArray &text)
{
    QFile f(m_path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

void tst_CGCode::handOffAnswersEachLayerOnce()
{
    QVERIFY(writeGCode(layeredGCode(200, 3)));
    CGCode loader(nullptr);
    loader.setReaderSettings(settings205());
    Receiver r(&loader);
    QueuedSignalCounter finished(&loader, &QThread::finished);
    // Repeated loads: a lost answer would hang one of them for a minute.
    for (int round = 0; round < 5; ++round) {
        r.layers.clear();
        r.pathCounts.clear();
        loader.setLayerCount(200);
        loader.start();
        QVERIFY(finished.waitForCount(round + 1));
        QTRY_COMPARE(r.layers.size(), 200);
        QCOMPARE(r.pathCounts, QList<int>({ 600 }));
        for (int i = 0; i < 200; ++i)
            QCOMPARE(r.layers[i], i + 1);
        QCOMPARE(loader.loadResult(), CGCode::LoadSucceeded);
    }
    // Handed-over layers are not kept a second time by the loader.
    for (const GCodeLayer &l : loader.getLayers())
        QVERIFY(l.paths.isEmpty());
    QCOMPARE(r.layerSegments.first(), 3);
    QCOMPARE(r.firstX.first(), -2.0f);
    QCOMPARE(r.messages.mid(0, 2),
             QStringList({ "Rendering layers (please wait)...", "Rendering layers..." }));
    QCOMPARE(loader.getLayers().size(), 200);
}

void tst_CGCode::progress_data()
{
    QTest::addColumn<int>("fileLayers");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QList<int>>("progress");

    // Reading reports each layer closed by a comment, then 100; the hand-off restarts at 0.
    QTest::newRow("as announced") << 4 << 4 << QList<int>({ 25, 50, 75, 100, 0, 25, 50, 75 });
    QTest::newRow("more layers than announced")
        << 4 << 2 << QList<int>({ 50, 100, 150, 100, 0, 50, 100, 150 });
    QTest::newRow("nothing announced") << 4 << 0 << QList<int>();
    // A value is sent once, while reading and while handing over.
    QTest::newRow("many layers per per cent") << 20 << 1000 << QList<int>({ 0, 1, 100, 0, 1 });
}

void tst_CGCode::progress()
{
    QFETCH(int, fileLayers);
    QFETCH(int, expected);
    QFETCH(QList<int>, progress);

    QVERIFY(writeGCode(layeredGCode(fileLayers)));
    CGCode loader(nullptr);
    Receiver r(&loader);
    QueuedSignalCounter finished(&loader, &QThread::finished);
    loader.setLayerCount(expected);
    loader.start();
    QVERIFY(finished.waitForCount(1));
    QTRY_COMPARE(r.layers.size(), fileLayers);
    QCOMPARE(r.progress, progress);
}

void tst_CGCode::noLayerComment()
{
    QVERIFY(writeGCode("G1 X10 E1\nG1 X20 E2\n"));
    CGCode loader(nullptr);
    Receiver r(&loader);
    QueuedSignalCounter finished(&loader, &QThread::finished);
    loader.setLayerCount(5);
    loader.start();
    QVERIFY(finished.waitForCount(1));
    QCOMPARE(r.pathCounts, QList<int>({ 0 }));
    QVERIFY(r.layers.isEmpty());
    QCOMPARE(r.progress, QList<int>({ 100 }));
}

void tst_CGCode::stopWhileWaiting()
{
    QVERIFY(writeGCode(layeredGCode(10)));
    // With a late answer, and with none at all: the stop itself ends the
    // wait, long before the answer time-out.
    for (bool answerAfterStop : { true, false }) {
        CGCode loader(nullptr);
        loader.setAnswerTimeout(600000);
        Receiver r(&loader);
        QueuedSignalCounter finished(&loader, &QThread::finished);
        r.stopAtLayer = 3;
        r.answerAfterStop = answerAfterStop;
        loader.setLayerCount(10);
        loader.start();
        QVERIFY(finished.waitForCount(1));
        QCOMPARE(r.layers, QList<int>({ 1, 2, 3 }));
    }
}

void tst_CGCode::stopRightAfterStart_data()
{
    QTest::addColumn<bool>("atHandOff");
    // Most often before the thread has begun to run, or while it reads.
    QTest::newRow("at once") << false;
    // Once the loader waits for the answer to its path count.
    QTest::newRow("at the hand-off") << true;
}

void tst_CGCode::stopRightAfterStart()
{
    QFETCH(bool, atHandOff);

    QVERIFY(writeGCode(layeredGCode(50)));
    // Released on the loader thread as it announces its paths, before it
    // waits for this thread's answer. It outlives the loader.
    QSemaphore announced;
    CGCode loader(nullptr);
    Receiver r(&loader);
    QueuedSignalCounter finished(&loader, &QThread::finished);
    connect(
        &loader, &CGCode::SetPathCount, this, [&announced] { announced.release(); },
        Qt::DirectConnection);
    for (int round = 0; round < 20; ++round) {
        loader.setLayerCount(50);
        loader.start();
        if (atHandOff)
            QVERIFY(announced.tryAcquire(1, 60000));
        // Whatever the loader has reached, the stop holds: it may have
        // announced its paths, but the answer comes from this thread only
        // after the stop, so no layer follows.
        loader.stop();
        QVERIFY(finished.waitForCount(round + 1));
        QVERIFY(r.layers.isEmpty());
        if (atHandOff)
            QCOMPARE(r.pathCounts.size(), round + 1);
        else
            QVERIFY(r.pathCounts.size() <= round + 1);
    }
    for (int n : qAsConst(r.pathCounts))
        QCOMPARE(n, 100);
}

void tst_CGCode::answerTimeOut()
{
    QVERIFY(writeGCode(layeredGCode(3)));
    CGCode loader(nullptr);
    loader.setAnswerTimeout(200);
    Receiver r(&loader);
    QueuedSignalCounter finished(&loader, &QThread::finished);
    r.answerPathCount = false;
    loader.setLayerCount(3);
    loader.start();
    QVERIFY(finished.waitForCount(1));
    QCOMPARE(r.pathCounts.size(), 1);
    QVERIFY(r.layers.isEmpty());
    // An answer that never came is a failed load, not a finished one.
    QCOMPARE(loader.loadResult(), CGCode::LoadFailed);
}

void tst_CGCode::missingFile()
{
    CGCode loader(nullptr);
    Receiver r(&loader);
    QueuedSignalCounter finished(&loader, &QThread::finished);
    loader.setLayerCount(3);
    loader.start();
    QVERIFY(finished.waitForCount(1));
    QVERIFY(r.pathCounts.isEmpty());
    QVERIFY(r.layers.isEmpty());
    QVERIFY(r.messages.isEmpty());
    QVERIFY(r.progress.isEmpty());
    QCOMPARE(loader.loadResult(), CGCode::LoadFailed);
}

// The main thread stops a load while layers it posted are still queued:
// none of them arrives, and the load counts as stopped, not done.
void tst_CGCode::stoppedLoadDeliversNothingMore()
{
    QVERIFY(writeGCode(layeredGCode(30)));
    CGCode loader(nullptr);
    Receiver r(&loader);
    r.answerLayers = false;
    QueuedSignalCounter finished(&loader, &QThread::finished);
    loader.setLayerCount(30);
    loader.start();
    QTRY_COMPARE_WITH_TIMEOUT(r.pathCounts.size(), 1, 60000);
    // Unanswered, the loader stops posting once its layers in flight are
    // out; answered from here, it posts more that are not yet delivered.
    QTRY_COMPARE_WITH_TIMEOUT(r.layers.size(), CGCode::kLayersInFlight + 1, 60000);
    for (int i = 0; i < 3; ++i)
        loader.layerAdded();
    QTest::qSleep(200);
    const int seen = r.layers.size();
    loader.stop();
    loader.wait();
    QCoreApplication::processEvents();
    QCOMPARE(r.layers.size(), seen);
    QVERIFY(finished.waitForCount(1));
    QCOMPARE(loader.loadResult(), CGCode::LoadStopped);
}

void tst_CGCode::destroyedWhileWaiting()
{
    QVERIFY(writeGCode(layeredGCode(10)));
    for (bool answerPathCount : { false, true }) {
        auto loader = std::make_unique<CGCode>(nullptr);
        Receiver r(loader.get());
        r.answerPathCount = answerPathCount;
        r.answerLayers = false;
        loader->setLayerCount(10);
        loader->start();
        QTRY_COMPARE_WITH_TIMEOUT(r.pathCounts.size(), 1, 60000);
        // Still waiting for an answer that never comes.
        QVERIFY(loader->isRunning());
        // The destructor stops, wakes and joins; pending layer copies go with
        // it, so no more arrive than the loader had in flight.
        loader.reset();
        QCoreApplication::processEvents();
        QVERIFY(r.layers.size() <= CGCode::kLayersInFlight + 1);
    }
}

void tst_CGCode::destroyedRightAfterStart()
{
    QVERIFY(writeGCode(layeredGCode(10)));
    for (int round = 0; round < 20; ++round) {
        auto loader = std::make_unique<CGCode>(nullptr);
        loader->setAnswerTimeout(120000);
        Receiver r(loader.get());
        QueuedSignalCounter finished(loader.get(), &QThread::finished);
        r.answerPathCount = false;
        loader->setLayerCount(10);
        loader->start();
        // Destroyed before the thread has begun to run: the destructor must
        // not end up waiting for an answer it blocks itself.
        QElapsedTimer clock;
        clock.start();
        loader.reset();
        QVERIFY2(clock.elapsed() < 60000, "the destructor sat out the answer time-out");
        // Its finished() was queued to this thread before the join.
        QVERIFY(finished.waitForCount(1));
    }
}

void tst_CGCode::profileValuesTakenAtStart()
{
    QVERIFY(writeGCode(";LAYER:0\n;TYPE:FILL\nG1 X110 Y100 E1\nT1\nG1 X110 Y100 E2\n"));
    profile p;
    p.getBaseSettings()->LayerHeight = 0.3;
    p.getPreferenceSettings()->MachineWidth = 205;
    p.getPreferenceSettings()->MachineDepth = 150;
    p.getPreferenceSettings()->ExtruderOffset_X[0] = 10.0f;
    p.getPreferenceSettings()->ExtruderOffset_Y[0] = -5.0f;

    CGCode loader(&p);
    Receiver r(&loader);
    QueuedSignalCounter finished(&loader, &QThread::finished);
    QList<glm::vec3> points;
    connect(&loader, &CGCode::SetGCodeLayer, this, [&](GCodeLayer *l) {
        for (const GCodePath &path : qAsConst(l->paths))
            for (const glm::vec3 &pt : path.points)
                points << pt;
    });
    // Changed after construction: the values count from setLayerCount on.
    p.getPreferenceSettings()->MachineWidth = 200;
    loader.setLayerCount(1);
    loader.start();
    QVERIFY(finished.waitForCount(1));
    QTRY_COMPARE(r.layers.size(), 1);
    QCOMPARE(r.heights.first(), 0.3f);
    QCOMPARE(points.last(), glm::vec3(20.0f, 20.0f, 0.0f));
    QCOMPARE(points[points.size() - 2], glm::vec3(10.0f, 25.0f, 0.0f));
}

void tst_CGCode::loadOnCallingThread()
{
    QVERIFY(writeGCode(layeredGCode(3)));
    CGCode loader(nullptr);
    loader.setAnswerTimeout(60000);
    Receiver r(&loader);
    QElapsedTimer clock;
    clock.start();
    loader.updateGCode();
    // Everything arrived during the call, with nothing to wait for.
    QCOMPARE(r.pathCounts, QList<int>({ 6 }));
    QCOMPARE(r.layers, QList<int>({ 1, 2, 3 }));
    QVERIFY(clock.elapsed() < 30000);
}

void tst_CGCode::loadFromStream()
{
    QString text = QString::fromLatin1(layeredGCode(2));
    QTextStream stream(&text);
    CGCode loader(nullptr);
    loader.setReaderSettings(settings205());
    Receiver r(&loader);
    loader.load(&stream);
    QCOMPARE(r.pathCounts, QList<int>({ 4 }));
    QCOMPARE(r.layers, QList<int>({ 1, 2 }));
    QCOMPARE(r.firstX, QList<float>({ -2.0f, -2.0f }));
}

// With a target mesh the layers are written into it while the file is read
// and announced in file order; the mesh ends as the one built from the
// handed-over layers, and the texts and the last progress are the same.
void tst_CGCode::writesIntoTheTargetMesh()
{
    QByteArray text = "G92 E0\n";
    float e = 0;
    for (int l = 0; l < 300; ++l) {
        text += ";LAYER:" + QByteArray::number(l) + "\nG0 X100 Y100 Z"
            + QByteArray::number(0.2 * (l + 1)) + "\n;TYPE:WALL-OUTER\n";
        for (int s = 1; s <= 40; ++s) {
            e += 1;
            text += "G1 X" + QByteArray::number(100 + s % 7) + " Y" + QByteArray::number(90 + s)
                + " E" + QByteArray::number(e) + "\n";
            if (s == 20)
                text += "T1\n;TYPE:FILL\nG1 E" + QByteArray::number(e - 2) + "\n";
        }
        text += "T0\n";
    }
    QVERIFY(writeGCode(text));

    // The reference: the file read, counted and added layer by layer.
    CGCodeReader reader(settings205());
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    reader.begin();
    reader.read(&file);
    QVERIFY(reader.finish());
    QVector<GCodeLayer> layers = reader.takeLayers();
    CLayerMesh reference;
    reference.setWallColor(0, QColor(200, 100, 50));
    reference.setWallColor(1, QColor(20, 40, 60));
    QVERIFY(reference.prepareArray(CGCodeReader::pathCount(layers)));
    for (GCodeLayer &l : layers)
        reference.addGCodeLayer(&l);

    CLayerMesh mesh;
    mesh.setWallColor(0, QColor(200, 100, 50));
    mesh.setWallColor(1, QColor(20, 40, 60));
    QVERIFY(mesh.prepareArray(CGCodeReader::segmentBound(text.size())));
    CGCode loader(nullptr);
    loader.setReaderSettings(settings205());
    loader.setTargetMesh(&mesh);
    // Colours are taken when the mesh is handed over, not while it is written.
    mesh.setWallColor(0, QColor("black"));
    MeshReceiver r(&loader, &mesh);
    QueuedSignalCounter finished(&loader, &QThread::finished);
    loader.setLayerCount(300);
    loader.start();
    QVERIFY(finished.waitForCount(1));
    QCOMPARE(loader.loadResult(), CGCode::LoadSucceeded);
    QCOMPARE(r.numbers.size(), 300);
    for (int i = 0; i < 300; ++i)
        QCOMPARE(r.numbers[i], i + 1);
    QCOMPARE(r.handedOver, 0);
    QCOMPARE(r.messages,
             QStringList({ "Rendering layers (please wait)...", "Rendering layers..." }));
    QCOMPARE(r.progress.last(), 100);

    const int n = reference.getDrawCount();
    QCOMPARE(mesh.getDrawCount(), n);
    QCOMPARE(mesh.getLayerCount(), 300);
    QCOMPARE(mesh.getLastLayer(), 300);
    QVERIFY(std::memcmp(mesh.getVertexArray(), reference.getVertexArray(), sizeof(float) * 3 * n)
            == 0);
    QVERIFY(std::memcmp(mesh.getNormalArray(), reference.getNormalArray(), sizeof(float) * 3 * n)
            == 0);
    QVERIFY(std::memcmp(mesh.getColorArray(), reference.getColorArray(), sizeof(float) * 4 * n)
            == 0);
    for (int i = 0; i < 300; ++i) {
        int a0 = 0, a1 = 0, b0 = 0, b1 = 0;
        QVERIFY(reference.layerSegments(i, &a0, &a1));
        QVERIFY(mesh.layerSegments(i, &b0, &b1));
        QCOMPARE(b1 - b0, a1 - a0);
    }
    // The paths are not kept once written.
    for (const GCodeLayer &l : loader.getLayers())
        QVERIFY(l.paths.isEmpty());
}

// A stop while the loader writes: it ends at once, nothing more is
// announced, and once it has been waited for nothing writes into the mesh
// any more (its arrays go right after; AddressSanitizer watches).
void tst_CGCode::stopWhileWritingIntoTheMesh()
{
    QVERIFY(writeGCode(layeredGCode(3000, 40)));
    for (int round = 0; round < 3; ++round) {
        auto mesh = std::make_unique<CLayerMesh>();
        QVERIFY(mesh->prepareArray(CGCodeReader::segmentBound(QFileInfo(m_path).size())));
        CGCode loader(nullptr);
        loader.setTargetMesh(mesh.get());
        MeshReceiver r(&loader, mesh.get());
        r.stopAtLayer = 5 + 100 * round;
        QueuedSignalCounter finished(&loader, &QThread::finished);
        loader.setLayerCount(3000);
        loader.start();
        QVERIFY(finished.waitForCount(1));
        QVERIFY(loader.wait(60000));
        QCOMPARE(loader.loadResult(), CGCode::LoadStopped);
        mesh.reset();
        QTest::qWait(50);
        QCOMPARE(r.numbers.last(), r.stopAtLayer);
    }
}

void tst_CGCode::codeWords_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("letter");

    QTest::newRow("plain") << "G1 X10.5 Y2"
                           << "X";
    QTest::newRow("several") << "G1 X10 X20"
                             << "X";
    QTest::newRow("last unreadable") << "G1 X10 Xq"
                                     << "X";
    QTest::newRow("letter inside") << "G1 X1X5"
                                   << "X";
    QTest::newRow("negative") << "G1 E-2.5"
                              << "E";
    QTest::newRow("missing") << "G1 Y2"
                             << "X";
    QTest::newRow("bare") << "G1 X"
                          << "X";
    QTest::newRow("double blank") << "G1  X7"
                                  << "X";
    QTest::newRow("nan") << "G1 Xnan"
                         << "X";
    QTest::newRow("int word") << "M104 T1 S0"
                              << "T";
    QTest::newRow("float G") << "G1.5 X1"
                             << "G";
}

void tst_CGCode::codeWords()
{
    QFETCH(QString, line);
    QFETCH(QString, letter);

    // The string helpers and the block reader agree on every word.
    const QByteArray bytes = line.toLatin1();
    const char c = letter.at(0).toLatin1();
    bool ok = false;
    float fast = 0;
    const bool fastOk = CGCodeReader::wordFloat(bytes.constData(), bytes.size(), c, &fast);
    const float slow = CGCode::getCodeFloat(line, letter, &ok);
    QCOMPARE(ok, fastOk);
    QCOMPARE(slow, fastOk ? fast : 0.0f);

    int fastInt = 0;
    const bool fastIntOk = CGCodeReader::wordInt(bytes.constData(), bytes.size(), c, &fastInt);
    const int slowInt = CGCode::getCodeInt(line, letter, &ok);
    QCOMPARE(ok, fastIntOk);
    QCOMPARE(slowInt, fastIntOk ? fastInt : 0);
}

QTEST_GUILESS_MAIN(tst_CGCode)
#include "tst_cgcode.moc"
