/*
 * Tests the camera viewer against three MJPEG sources: the printer simulator, a real ffmpeg
 * process, and a small server that plays one chosen fault from its own thread. A test puts the
 * source's port into CGlobalSettings::m_iMjpegStreamerPort before it builds the viewer, then waits
 * on framesShown() and on the text or picture of the viewer's label. init() resets the connection
 * settings before each test and data row. initTestCase() runs one viewer beforehand, because
 * faults() measures how far the peak memory of the whole process grows.
 */
#include <QtTest>

#include <QBuffer>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <atomic>

#include "printersimulator.h"
#include "videoviewerform.h"
#include "windowfixtures.h"

using TestSupport::PrinterSimulator;
using namespace WindowFixtures;

namespace {

// The buffer writes straight into the byte array, so no file is needed. One flat colour keeps the
// JPEG small, which matters where it is repeated or sent every 30 ms.
QByteArray jpegFrame()
{
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return jpeg;
}

// A JPEG whose header claims 20000 x 20000 pixels (1.6 GB to decode into).
QByteArray giantJpeg()
{
    QByteArray jpeg = jpegFrame();
    // FF C0 marks a baseline JPEG's frame header. After the two marker bytes come two of length
    // and one of precision, so the height starts at offset 5 and the width at offset 7.
    const int sof = jpeg.indexOf("\xff\xc0");
    if (sof < 0)
        return QByteArray();
    // Both sizes are 16-bit with the high byte first: 20000 is 0x4E20, stored as 4E 20. Only the
    // header changes; the picture data stays that of the 160 x 120 frame.
    for (int at : { sof + 5, sof + 7 }) {
        jpeg[at] = char(20000 >> 8);
        jpeg[at + 1] = char(20000 & 0xff);
    }
    return jpeg;
}

// Kept as the header announces it; the two dashes that introduce each part in the body are added
// by part().
const QByteArray Boundary = "camframe";

// No Content-Length is given, so the body lasts until the connection closes. The empty line at the
// end closes the headers, and parts can follow directly.
QByteArray multipartAnswer()
{
    return "HTTP/1.0 200 OK\r\nConnection: close\r\n"
           "Content-Type: multipart/x-mixed-replace;boundary="
        + Boundary + "\r\n\r\n";
}

// Content-Length counts the body alone, not the line break after it: a body cut to 100 bytes
// announces 100. Broken pictures therefore still arrive in intact framing.
QByteArray part(const QByteArray &body)
{
    return "--" + Boundary + "\r\nContent-Type: image/jpeg\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body + "\r\n";
}

// listen() without a port number lets the system pick an unused one. The probe closes on return,
// so nothing listens there until a test starts a server on it.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// Whether something listens on the loopback port, seen without connecting:
// FFmpeg's server takes one client only, and a probe would be that client.
bool listeningOn(quint16 port)
{
    QFile table("/proc/net/tcp");
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray local
        = "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Field 1 is the local address and field 3 the state, where 0A means listening. The size
        // check also drops the empty piece after the last line break.
        if (fields.size() > 3 && fields.at(1) == local && fields.at(3) == "0A")
            return true;
    }
    return false;
}

// The highest resident memory of this process so far, in MB.
qint64 peakResidentMb()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The line holds a label, padding, a number and "kB". mid(6) cuts the label, simplified()
        // the padding, and 12288 kB becomes 12. The kernel's mark does not fall when memory is
        // freed, so a short peak between two readings still shows.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).simplified().split(' ').first().toLongLong() / 1024;
    }
    return -1;
}

// FFmpeg's own MJPEG server with its 640x480 test pattern, for one viewer.
class FfmpegCamera
{
public:
    explicit FfmpegCamera(quint16 port) : m_port(port) { }
    ~FfmpegCamera() { stop(); }
    bool start()
    {
        m_process.setProgram("ffmpeg");
        // "-re" paces the pattern at its 30 frames a second instead of as fast as ffmpeg can
        // encode, and "-listen 1" makes ffmpeg the HTTP server.
        m_process.setArguments({ "-nostdin", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                                 "testsrc=size=640x480:rate=30", "-c:v", "mjpeg", "-f", "mpjpeg",
                                 "-listen", "1", QString("http://127.0.0.1:%1/").arg(m_port) });
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(Slow))
            return false;
        QElapsedTimer clock;
        clock.start();
        // A started process does not listen yet, so the port table is polled. qWait() runs the
        // event loop, through which QProcess notices an early exit and ends the loop. The result
        // comes from a last look at the table, so both a time-out and a dead process give false.
        while (!listeningOn(m_port) && clock.elapsed() < Slow
               && m_process.state() == QProcess::Running)
            QTest::qWait(20);
        return listeningOn(m_port);
    }
    // Gone at once, as a camera that loses power.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        // kill() gives ffmpeg no chance to finish its stream in good order. Waiting for the end
        // matters too, because streamEndsAndComesBack() starts the next server on the same port.
        m_process.kill();
        m_process.waitForFinished(Slow);
    }

private:
    quint16 m_port;
    QProcess m_process;
};

// A camera server playing one fault, in a thread of its own so that it
// answers whatever the viewer's thread does.
class FaultyCamera
{
public:
    enum Fault {
        WebPage,
        PageNotFound,
        BrokenPictures,
        GiantPictures,
        HugePart,
        EndlessPart,
        FramingBreaks,
        Stall
    };

    explicit FaultyCamera(Fault fault)
    {
        // The server has no parent because moveToThread() refuses an object that has one; the
        // destructor deletes it instead. As the context object of the connection below, it also
        // makes accept() run in the camera's thread.
        m_server = new QTcpServer;
        m_server->moveToThread(&m_thread);
        QObject::connect(m_server, &QTcpServer::newConnection, m_server,
                         [this, fault] { accept(fault); });
        m_thread.start();
        // listen() must run in the thread that owns the server. The blocking call returns once it
        // is done, so port() is valid when the constructor ends. It needs the thread's event loop,
        // hence start() comes first.
        QMetaObject::invokeMethod(
            m_server, [this] { m_server->listen(QHostAddress::LocalHost); },
            Qt::BlockingQueuedConnection);
    }
    ~FaultyCamera()
    {
        // The server and its child sockets are deleted in their own thread while its event loop
        // still runs. Only then may the loop quit, and wait() is needed because a QThread must not
        // be destroyed while running.
        QMetaObject::invokeMethod(
            m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    quint16 port() const { return m_server->serverPort(); }
    // Connections that the viewer dropped or the server closed.
    int closed() const { return m_closed; }

private:
    void accept(Fault fault)
    {
        // One signal may stand for several waiting connections, so the loop empties the queue. A
        // viewer that connects again meets the same fault.
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                ++m_closed;
                socket->deleteLater();
            });
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, fault] {
                // A request may come in pieces, so they are gathered until the empty line that
                // ends the headers. The state sits in properties of the socket, which keeps
                // connections apart, and "answered" lets play() run once for each.
                QByteArray request = socket->property("request").toByteArray() + socket->readAll();
                socket->setProperty("request", request);
                if (!socket->property("answered").toBool() && request.contains("\r\n\r\n")) {
                    socket->setProperty("answered", true);
                    play(socket, fault);
                }
            });
        }
    }

    void play(QTcpSocket *socket, Fault fault)
    {
        switch (fault) {
        case WebPage:
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 44\r\n"
                          "Connection: close\r\n\r\n<html><body>Printer status page</body></html>");
            // disconnectFromHost() sends what is still waiting to be written before it closes, so
            // the answer is not cut short.
            socket->disconnectFromHost();
            break;
        case PageNotFound:
            socket->write(
                "HTTP/1.0 404 Not Found\r\nContent-Type: text/plain\r\n\r\nNo such page\n");
            socket->disconnectFromHost();
            break;
        case BrokenPictures: {
            // One good frame, then parts that frame well but hold no picture.
            socket->write(multipartAnswer() + part(jpegFrame()));
            // As a child of the socket the timer dies with it, so nothing is written after the
            // connection is gone.
            auto *timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket, [socket] {
                static const QByteArray cut = jpegFrame().left(100);
                static const QByteArray junk = QByteArray("not a picture ").repeated(100);
                // An unset property reads as 0, so the first bad part is the junk, the second the
                // cut JPEG, and so on in turn. The cut one begins like a real picture, the junk
                // does not.
                const int n = socket->property("n").toInt();
                socket->setProperty("n", n + 1);
                socket->write(part(n % 2 ? cut : junk));
            });
            timer->start(30);
            break;
        }
        case GiantPictures: {
            socket->write(multipartAnswer());
            auto *timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket,
                             [socket] { socket->write(part(giantJpeg())); });
            timer->start(30);
            break;
        }
        case HugePart:
        case EndlessPart: {
            // A part that announces 2 GB, or none, and keeps coming, as fast as
            // the viewer reads it; the server's own buffer stays small.
            socket->write(multipartAnswer() + "--" + Boundary + "\r\nContent-Type: image/jpeg\r\n"
                          + (fault == HugePart ? "Content-Length: 2147483647\r\n" : "") + "\r\n");
            // Refills up to four chunks, 256 KB, each time the socket reports bytes written, so a
            // slow reader slows the sender. The state check is needed: on a dropped connection
            // write() adds nothing and the loop would never end. The filler repeats a single byte
            // and so can never contain the boundary.
            auto feed = [socket] {
                static const QByteArray chunk(64 * 1024, '\xab');
                while (socket->state() == QAbstractSocket::ConnectedState
                       && socket->bytesToWrite() < 4 * chunk.size())
                    socket->write(chunk);
            };
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, feed);
            feed();
            break;
        }
        case FramingBreaks: {
            // Good parts, then lines that never reach another boundary.
            socket->write(multipartAnswer() + part(jpegFrame()).repeated(10));
            auto *timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket, [socket] {
                socket->write(QByteArray("no boundary here\r\n").repeated(200));
            });
            timer->start(30);
            break;
        }
        case Stall:
            // Enough frames for any decoder to start, then silence on an open
            // connection.
            socket->write(multipartAnswer() + part(jpegFrame()).repeated(10));
            break;
        }
    }

    QThread m_thread;
    QTcpServer *m_server;
    // Counted in the camera's thread and read from the test's thread, hence atomic.
    std::atomic<int> m_closed { 0 };
};

// A label without a pixmap gives a null image, which streamEndsAndComesBack() uses to check that
// the last frame was taken away.
QImage shownPicture(const CVideoViewerForm &viewer)
{
    return viewer.findChild<QLabel *>("label")->pixmap(Qt::ReturnByValue).toImage();
}

// JPEG compression shifts colours, so each channel may be off by up to 47. For a red of 255, a
// value of 208 still passes and 207 does not.
bool near(QRgb pixel, QColor colour)
{
    return qAbs(qRed(pixel) - colour.red()) < 48 && qAbs(qGreen(pixel) - colour.green()) < 48
        && qAbs(qBlue(pixel) - colour.blue()) < 48;
}

// The message in the picture area without the note on the next attempt.
QString message(const CVideoViewerForm &viewer)
{
    // Takes the first line only; a text of one line comes back whole and an empty one stays empty.
    return viewer.findChild<QLabel *>("label")->text().section('\n', 0, 0);
}

} // namespace

class tst_CVideoViewerForm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanScreenshotPath_data();
    void cleanScreenshotPath();
    void streamAndScreenshot();
    void streamEndsAndComesBack();
    void faults_data();
    void faults();
    void closedPort();
    void stalledStreamClosesAtOnce();

private:
    QScopedPointer<QTemporaryDir> m_folder;
};

// QtTest calls this once, ahead of the first init(), so it has to reset the settings itself. The
// port has no listener: the viewer goes through a failed attempt and its message.
void tst_CVideoViewerForm::initTestCase()
{
    // One viewer through its whole course first, so that what the first
    // viewer of a process loads (network, fonts) is not counted as its memory.
    resetConnectionSettings();
    CGlobalSettings::m_iMjpegStreamerPort = freePort();
    CVideoViewerForm viewer(false);
    viewer.show();
    QTRY_VERIFY_WITH_TIMEOUT(!viewer.findChild<QLabel *>("label")->text().isEmpty(), Slow);
}

void tst_CVideoViewerForm::init()
{
    resetConnectionSettings();
    m_folder.reset(new QTemporaryDir);
}

void tst_CVideoViewerForm::cleanScreenshotPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("clean");
    QTest::newRow("date name") << "/home/u/shots/Wed May 8 14:03:02 2024.png"
                               << "/home/u/shots/Wed_May_8_14_03_02_2024.png";
    // Only the part after the last slash may change. Altering the folder as well would point the
    // screenshot at a folder that does not exist.
    QTest::newRow("folder with blank and colon")
        << "/home/u/my shots:1/Thu Jan 11 09:00:00 2024.png"
        << "/home/u/my shots:1/Thu_Jan_11_09_00_00_2024.png";
    QTest::newRow("no folder") << "a b.png"
                               << "a_b.png";
}

void tst_CVideoViewerForm::cleanScreenshotPath()
{
    QFETCH(QString, path);
    QFETCH(QString, clean);
    // The leading :: is required, since inside the class the plain name means this test slot.
    QCOMPARE(::cleanScreenshotPath(path), clean);
}

void tst_CVideoViewerForm::streamAndScreenshot()
{
    QTemporaryDir storage;
    PrinterSimulator sim;
    QVERIFY2(sim.start({ "--storage", storage.path() }), qPrintable(sim.errorString()));
    CGlobalSettings::m_iMjpegStreamerPort = sim.cameraPort();
    // A blank in the folder's name no longer breaks the screenshot.
    const QString folder = m_folder->filePath("camera shots");
    QVERIFY(QDir().mkpath(folder));
    // The screenshot has to land in this folder, which the check of absolutePath() below confirms.
    CGlobalSettings::setLastPath(CGlobalSettings::ScreenshotFile, folder);

    CVideoViewerForm viewer(true);
    QCOMPARE(viewer.streamAddress(),
             QString("http://127.0.0.1:%1/?action=stream?dummy=param.mjpg").arg(sim.cameraPort()));
    viewer.show();
    QTRY_VERIFY_WITH_TIMEOUT(viewer.framesShown() >= 3, Slow);
    QVERIFY(viewer.isStreaming());
    const QPixmap shown = viewer.findChild<QLabel *>("label")->pixmap(Qt::ReturnByValue);
    QCOMPARE(shown.size(), QSize(320, 240));

    QSignalSpy saved(&viewer, &CVideoViewerForm::ScreenshotSaved);
    viewer.onCaptureScreen();
    // wait() counts only signals that arrive after it begins, so the save has to report later
    // through the event loop, not from within onCaptureScreen().
    QVERIFY(saved.wait(Slow));
    QVERIFY(saved.at(0).at(0).toBool());
    const QFileInfo file(saved.at(0).at(1).toString());
    QCOMPARE(file.absolutePath(), QFileInfo(folder).absoluteFilePath());
    // Date and time, blanks and colons made underscores, ".png".
    QVERIFY2(QRegularExpression("^\\w+_\\w+_\\d{1,2}_\\d\\d_\\d\\d_\\d\\d_\\d{4}\\.png$")
                 .match(file.fileName())
                 .hasMatch(),
             qPrintable(file.fileName()));
    QImage png;
    // Naming the format makes the load depend on the contents being PNG, not on the file's suffix.
    QVERIFY(png.load(file.filePath(), "PNG"));
    QCOMPARE(png.size(), QSize(320, 240));
}

void tst_CVideoViewerForm::streamEndsAndComesBack()
{
    const quint16 port = freePort();
    CGlobalSettings::m_iMjpegStreamerPort = port;
    QScopedPointer<FfmpegCamera> camera(new FfmpegCamera(port));
    QVERIFY2(camera->start(), "ffmpeg does not serve its MJPEG stream");

    CVideoViewerForm viewer(false);
    viewer.show();
    QTRY_VERIFY2_WITH_TIMEOUT(viewer.framesShown() >= 3, qPrintable(message(viewer)), Slow);
    // FFmpeg's test pattern, whole and not clipped by the form's size: black,
    // red, yellow and white bars, the outer two at the frame's edges.
    auto *label = viewer.findChild<QLabel *>("label");
    QCOMPARE(shownPicture(viewer).size(), QSize(640, 480));
    const QRect area = label->contentsRect();
    QVERIFY2(area.width() >= 640 && area.height() >= 480,
             qPrintable(QString("picture area %1x%2").arg(area.width()).arg(area.height())));
    // grab() paints the label as the user sees it, while shownPicture() returns the stored pixmap,
    // which would be whole even if the label clipped it.
    const QImage seen = label->grab().toImage();
    // The frame is expected in the middle of the area. With an area of 700 x 500 at 0,0 the spare
    // 60 x 20 is halved, and the frame starts at 30,10.
    const QPoint origin = area.topLeft() + QPoint(area.width() - 640, area.height() - 480) / 2;
    QVERIFY(near(seen.pixel(origin + QPoint(3, 10)), Qt::black));
    QVERIFY(near(seen.pixel(origin + QPoint(120, 10)), Qt::red));
    QVERIFY(near(seen.pixel(origin + QPoint(360, 150)), Qt::yellow));
    QVERIFY(near(seen.pixel(origin + QPoint(636, 10)), Qt::white));

    // The server goes: the viewer says so instead of freezing on the last frame.
    camera->stop();
    QTRY_COMPARE_WITH_TIMEOUT(message(viewer), QString("The camera stream ended."), Slow);
    QVERIFY(label->text().contains("Trying again"));
    QVERIFY(shownPicture(viewer).isNull());

    // It keeps trying and shows frames again once the server is back.
    const int before = viewer.framesShown();
    // The old camera is destroyed here, but it has already stopped, so its destructor returns
    // early and does not touch the new server.
    camera.reset(new FfmpegCamera(port));
    QVERIFY2(camera->start(), "ffmpeg does not serve its MJPEG stream again");
    QTRY_VERIFY_WITH_TIMEOUT(viewer.framesShown() >= before + 3, Slow);
    QVERIFY(label->text().isEmpty());
    QVERIFY(near(shownPicture(viewer).pixel(120, 10), Qt::red));
}

// The fault travels as an int, which QtTest can store without registering the enum; faults() casts
// it back. framesFirst marks the faults that begin with good frames; for the others not one frame
// may be shown.
void tst_CVideoViewerForm::faults_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("framesFirst");

    const QString notCamera = "The address answered, but not with a camera stream.";
    const QString tooLarge
        = "The camera stream carries a picture larger than 8 MB; the stream was dropped.";
    QTest::newRow("web page") << int(FaultyCamera::WebPage) << notCamera << false;
    QTest::newRow("page not found") << int(FaultyCamera::PageNotFound) << notCamera << false;
    QTest::newRow("broken pictures")
        << int(FaultyCamera::BrokenPictures)
        << "The camera sends pictures that cannot be read; they are skipped." << true;
    QTest::newRow("pictures of 20000 x 20000 pixels")
        << int(FaultyCamera::GiantPictures)
        << "The camera sends pictures that cannot be read; they are skipped." << false;
    QTest::newRow("part announcing 2 GB") << int(FaultyCamera::HugePart) << tooLarge << false;
    QTest::newRow("part without end") << int(FaultyCamera::EndlessPart) << tooLarge << false;
    QTest::newRow("framing breaks off") << int(FaultyCamera::FramingBreaks)
                                        << "The camera stream is damaged; it was dropped." << true;
    QTest::newRow("stream falls silent")
        << int(FaultyCamera::Stall) << "The camera stopped sending pictures." << true;
}

void tst_CVideoViewerForm::faults()
{
    QFETCH(int, fault);
    QFETCH(QString, text);
    QFETCH(bool, framesFirst);
    FaultyCamera camera { FaultyCamera::Fault(fault) };
    QVERIFY(camera.port() != 0);
    CGlobalSettings::m_iMjpegStreamerPort = camera.port();
    // Read after the camera is up and before the viewer exists, so the difference covers the
    // viewer's work along with what the camera thread sends.
    const qint64 peakBefore = peakResidentMb();

    CVideoViewerForm viewer(false);
    viewer.show();
    if (framesFirst)
        QTRY_VERIFY_WITH_TIMEOUT(viewer.framesShown() >= 1, Slow);
    QTRY_COMPARE_WITH_TIMEOUT(message(viewer), text, Slow);
    if (!framesFirst)
        QCOMPARE(viewer.framesShown(), 0);
    if (fault == FaultyCamera::HugePart || fault == FaultyCamera::EndlessPart) {
        // The stream is dropped, not read on for ever.
        QTRY_VERIFY_WITH_TIMEOUT(camera.closed() >= 1, Slow);
    }
    // Tens of MB at most (the sanitizer's quarantine keeps freed buffers),
    // not the gigabytes announced or sent.
    const qint64 growth = peakResidentMb() - peakBefore;
    // Decoding one giant picture or storing the announced part would go far past this limit, while
    // a rise from 210 to 240 MB counts as 30 and passes.
    QVERIFY2(growth < 150, qPrintable(QString("peak memory grew by %1 MB").arg(growth)));
}

void tst_CVideoViewerForm::closedPort()
{
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    CGlobalSettings::m_iMjpegStreamerPort = probe.serverPort();
    // Closing the probe leaves a port that was just in use and now refuses connections.
    probe.close();
    CVideoViewerForm viewer(false);
    auto *label = viewer.findChild<QLabel *>("label");
    // Still empty right after construction: the failure is reported later, while QTRY_COMPARE runs
    // the event loop. The whole text is compared, so no note on another attempt may follow it.
    QVERIFY(label->text().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(label->text(), QString("Video device not found."), Slow);
    QVERIFY(!viewer.isStreaming());
}

void tst_CVideoViewerForm::stalledStreamClosesAtOnce()
{
    FaultyCamera camera(FaultyCamera::Stall);
    CGlobalSettings::m_iMjpegStreamerPort = camera.port();
    // Installed before the viewer exists, so that lines from its whole life are kept. The capture
    // thread may log as well, which is why LogCapture guards its list with a mutex.
    LogCapture log;
    // Built on the heap so that the test picks the moment of deletion and can look at the log
    // right after it.
    auto *viewer = new CVideoViewerForm(false);
    QTRY_VERIFY_WITH_TIMEOUT(viewer->framesShown() >= 1, Slow);
    // The frames have run out: the capture waits for more.
    QTest::qWait(500);
    QVERIFY(!log.contains("close capture"));
    delete viewer;
    // The capture thread has ended and is gone with the viewer.
    QVERIFY(log.contains("close capture"));
}

QTEST_MAIN(tst_CVideoViewerForm)
#include "tst_cvideoviewerform.moc"
