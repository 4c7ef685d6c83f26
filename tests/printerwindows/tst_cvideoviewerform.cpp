#include <QtTest>

#include <QBuffer>
#include <QElapsedTimer>
#include <QLabel>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

#include <opencv2/core.hpp>
#include <opencv2/core/types_c.h>

#include "printersimulator.h"
#include "videoviewerform.h"
#include "windowfixtures.h"

using TestSupport::PrinterSimulator;
using namespace WindowFixtures;

namespace {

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

// An MJPEG server that sends a few frames and then falls silent, keeping
// the connection open, as a stalled camera does. It runs in its own thread:
// the viewer opens its stream while blocking the test's thread.
class StallingCamera
{
public:
    StallingCamera()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        m_port = probe.serverPort();
        probe.close();
        m_thread = std::thread([this] { serve(); });
        while (!m_listening && !m_failed)
            QThread::msleep(5);
    }
    ~StallingCamera()
    {
        m_stop = true;
        m_thread.join();
    }
    quint16 port() const { return m_port; }
    bool listening() const { return m_listening; }

private:
    void serve()
    {
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost, m_port)) {
            m_failed = true;
            return;
        }
        m_listening = true;
        QList<QTcpSocket *> clients;
        const QByteArray jpeg = jpegFrame();
        while (!m_stop) {
            if (server.waitForNewConnection(20)) {
                QTcpSocket *s = server.nextPendingConnection();
                s->waitForReadyRead(2000);
                s->readAll();
                s->write("HTTP/1.0 200 OK\r\nContent-Type: multipart/x-mixed-replace;boundary=b\r\n\r\n");
                for (int i = 0; i < 5; ++i)
                    s->write("--b\r\nContent-Type: image/jpeg\r\nContent-Length: "
                             + QByteArray::number(jpeg.size()) + "\r\n\r\n" + jpeg + "\r\n");
                s->waitForBytesWritten(2000);
                clients << s;
            }
            for (QTcpSocket *s : qAsConst(clients))
                s->readAll();
        }
        qDeleteAll(clients);
    }

    quint16 m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_listening { false };
    std::atomic<bool> m_failed { false };
};

} // namespace

class tst_CVideoViewerForm : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanScreenshotPath_data();
    void cleanScreenshotPath();
    void convertFrames();
    void streamAndScreenshot();
    void closedPort();
    void stalledStreamClosesSoon();

private:
    QScopedPointer<QTemporaryDir> m_folder;
};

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
    QTest::newRow("folder with blank and colon")
        << "/home/u/my shots:1/Thu Jan 11 09:00:00 2024.png"
        << "/home/u/my shots:1/Thu_Jan_11_09_00_00_2024.png";
    QTest::newRow("no folder") << "a b.png" << "a_b.png";
}

void tst_CVideoViewerForm::cleanScreenshotPath()
{
    QFETCH(QString, path);
    QFETCH(QString, clean);
    QCOMPARE(::cleanScreenshotPath(path), clean);
}

void tst_CVideoViewerForm::convertFrames()
{
    cv::Mat bgr(3, 5, CV_8UC3, cv::Scalar(10, 20, 30)); // blue, green, red
    const IplImage colour = cvIplImage(bgr);
    const QImage fromColour = IplImage2QImage(&colour);
    QCOMPARE(fromColour.size(), QSize(5, 3));
    QCOMPARE(fromColour.pixel(4, 2), qRgb(30, 20, 10));

    // Rows of 5 grey bytes are padded; the conversion follows the stride.
    cv::Mat grey(2, 5, CV_8UC1);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c)
            grey.at<uchar>(r, c) = uchar(r * 100 + c);
    const IplImage g = cvIplImage(grey);
    const QImage fromGrey = IplImage2QImage(&g);
    QCOMPARE(fromGrey.pixel(3, 1), qRgb(103, 103, 103));

    cv::Mat deep(2, 2, CV_16UC1, cv::Scalar(1));
    const IplImage d = cvIplImage(deep);
    QVERIFY(IplImage2QImage(&d).isNull());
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
    QVERIFY(png.load(file.filePath(), "PNG"));
    QCOMPARE(png.size(), QSize(320, 240));
}

void tst_CVideoViewerForm::closedPort()
{
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    CGlobalSettings::m_iMjpegStreamerPort = probe.serverPort();
    probe.close();
    CVideoViewerForm viewer(false);
    auto *label = viewer.findChild<QLabel *>("label");
    QVERIFY(label->text().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(label->text(), QString("Video device not found."), Slow);
    QVERIFY(!viewer.isStreaming());
}

void tst_CVideoViewerForm::stalledStreamClosesSoon()
{
    StallingCamera camera;
    QVERIFY(camera.listening());
    CGlobalSettings::m_iMjpegStreamerPort = camera.port();
    LogCapture log;
    auto *viewer = new CVideoViewerForm(false);
    QTRY_VERIFY_WITH_TIMEOUT(viewer->framesShown() >= 1, Slow);
    // Let the frames run out: the capture now hangs in a read.
    QTest::qWait(500);
    QElapsedTimer clock;
    clock.start();
    delete viewer;
    // The viewer does not sit out the stream's read time-out.
    QVERIFY2(clock.elapsed() < CVideoViewerForm::ReadTimeoutMs,
             qPrintable(QString::number(clock.elapsed())));
    // The capture ends by itself at its time-out and goes away.
    QTRY_VERIFY_WITH_TIMEOUT(log.contains("close capture"), Slow);
}

QTEST_MAIN(tst_CVideoViewerForm)
#include "tst_cvideoviewerform.moc"
