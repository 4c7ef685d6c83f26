/*
 * Checks an HTTP camera endpoint from the client side, over real local connections to one
 * simulator process that initTestCase() starts and the test functions share. The stream, snapshot
 * and refusal tests send raw requests through fetch() and inspect the returned bytes, while one
 * test hands the address to OpenCV instead. A stream does not need to end, so its test stops at a
 * byte count; the snapshot and refusal tests read until the server closes and require that it did.
 * Because a failed QVERIFY in initTestCase() skips the tests, they can rely on a nonzero camera
 * port.
 */
#include <QImage>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <opencv2/videoio.hpp>

#include "printersimulator.h"

using TestSupport::PrinterSimulator;

// The simulator's MJPEG camera, spoken to as a viewer would.
class tst_CameraService : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void streamAtViewerAddress();
    void stockDecoderReadsStream();
    void snapshot();
    void refusals_data();
    void refusals();

private:
    // Sends one request and reads until `until` bytes arrived or the peer closed.
    QByteArray fetch(const QByteArray &request, int until, bool *closed = nullptr);

    // Declared before m_sim, so the folder is removed only after the simulator using it has been
    // stopped.
    QTemporaryDir m_storage;
    PrinterSimulator m_sim;
};

void tst_CameraService::initTestCase()
{
    QVERIFY(m_storage.isValid());
    QVERIFY2(m_sim.start({ "--storage", m_storage.path() }), qPrintable(m_sim.errorString()));
    QVERIFY(m_sim.cameraPort() != 0);
}

QByteArray tst_CameraService::fetch(const QByteArray &request, int until, bool *closed)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_sim.cameraPort());
    // On a failed connection *closed keeps the caller's value, so callers start it at false.
    if (!socket.waitForConnected(30000))
        return QByteArray();
    socket.write(request);
    QByteArray data;
    QElapsedTimer timer;
    timer.start();
    // Stops at the byte target, after 30 seconds or when the peer closes; the target is a minimum,
    // as one read may overshoot it.
    while (data.size() < until && timer.elapsed() < 30000
           && socket.state() == QAbstractSocket::ConnectedState) {
        socket.waitForReadyRead(100);
        data += socket.readAll();
    }
    data += socket.readAll();
    if (closed)
        *closed = socket.state() != QAbstractSocket::ConnectedState;
    return data;
}

void tst_CameraService::streamAtViewerAddress()
{
    // The address the application hands the video player.
    const QByteArray data = fetch("GET /?action=stream?dummy=param.mjpg HTTP/1.1\r\n"
                                  "Host: 127.0.0.1\r\n\r\n",
                                  60000);
    const int headerEnd = data.indexOf("\r\n\r\n");
    QVERIFY(headerEnd > 0);
    const QByteArray header = data.left(headerEnd);
    QVERIFY(header.startsWith("HTTP/1.0 200 OK\r\n"));
    const QByteArray typeLine = "Content-Type: multipart/x-mixed-replace;boundary=";
    const int typeAt = header.indexOf(typeLine);
    QVERIFY(typeAt > 0);
    // Parts open with two dashes before the declared boundary; the split drops any header lines
    // after it.
    const QByteArray boundary = "--" + header.mid(typeAt + typeLine.size()).split('\r').first();

    // At least three complete parts, each a JPEG of the stated length.
    QList<QImage> frames;
    QList<QByteArray> bytes;
    int at = headerEnd + 4;
    // Each pass either adds a frame or fails a check and returns, so short data cannot loop for
    // ever.
    while (frames.size() < 3) {
        QVERIFY2(data.mid(at).startsWith(boundary + "\r\n"), "part does not open with boundary");
        const int partHeaderEnd = data.indexOf("\r\n\r\n", at);
        QVERIFY(partHeaderEnd > 0);
        const QByteArray partHeader = data.mid(at, partHeaderEnd - at);
        QVERIFY(partHeader.contains("Content-Type: image/jpeg"));
        const int lengthAt = partHeader.indexOf("Content-Length: ");
        QVERIFY(lengthAt > 0);
        const int length = partHeader.mid(lengthAt + 16).split('\r').first().toInt();
        QVERIFY(length > 0);
        QVERIFY(data.size() >= partHeaderEnd + 4 + length + 2);
        const QByteArray jpeg = data.mid(partHeaderEnd + 4, length);
        QVERIFY(jpeg.startsWith("\xff\xd8"));
        QImage image;
        QVERIFY(image.loadFromData(jpeg, "JPG"));
        QCOMPARE(image.size(), QSize(320, 240));
        frames << image;
        bytes << jpeg;
        // Advances by the stated length: with the part header ending at 200 and length 5000, the
        // picture spans 204 to 5203 and the next boundary must start at 5206, so a wrong length is
        // caught.
        at = partHeaderEnd + 4 + length;
        QCOMPARE(data.mid(at, 2), QByteArray("\r\n"));
        at += 2;
    }
    // A live stream: successive frames are not copies of one picture.
    QVERIFY(bytes.at(0) != bytes.at(1) || bytes.at(1) != bytes.at(2));
}

void tst_CameraService::stockDecoderReadsStream()
{
    // A stock decoder (OpenCV's FFmpeg capture) reads the stream as well.
    const QString address
        = QString("http://127.0.0.1:%1/?action=stream?dummy=param.mjpg").arg(m_sim.cameraPort());
    cv::VideoCapture capture(address.toStdString());
    QVERIFY(capture.isOpened());
    cv::Mat frame;
    for (int i = 0; i < 3; ++i) {
        QVERIFY(capture.read(frame));
        QCOMPARE(frame.cols, 320);
        QCOMPARE(frame.rows, 240);
    }
}

void tst_CameraService::snapshot()
{
    bool closed = false;
    // The 1 MiB target is there to let the server's close, not the byte count, end the read.
    const QByteArray data = fetch("GET /?action=snapshot HTTP/1.0\r\n\r\n", 1 << 20, &closed);
    QVERIFY(closed);
    QVERIFY(data.startsWith("HTTP/1.0 200 OK\r\n"));
    QVERIFY(data.contains("Content-Type: image/jpeg"));
    QImage image;
    QVERIFY(image.loadFromData(data.mid(data.indexOf("\r\n\r\n") + 4), "JPG"));
}

void tst_CameraService::refusals_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("answer");

    QTest::newRow("other path") << QByteArray("GET /index.html HTTP/1.1\r\n\r\n")
                                << QByteArray("HTTP/1.0 404");
    QTest::newRow("other action") << QByteArray("GET /?action=reboot HTTP/1.1\r\n\r\n")
                                  << QByteArray("HTTP/1.0 404");
    QTest::newRow("post") << QByteArray("POST /?action=stream HTTP/1.1\r\n\r\n")
                          << QByteArray("HTTP/1.0 404");
    // A header that never ends is cut off, not buffered for ever.
    QTest::newRow("endless header") << QByteArray("GET /?action=stream HTTP/1.1\r\nX: ")
            + QByteArray(20000, 'x') << QByteArray();
}

void tst_CameraService::refusals()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, answer);
    bool closed = false;
    const QByteArray data = fetch(request, 1 << 20, &closed);
    QVERIFY(closed);
    QVERIFY(data.startsWith(answer));
    // The word appears in a stream's header, so its absence shows that no stream was begun.
    QVERIFY(!data.contains("multipart"));
}

// QImage decoding needs no GUI application, so the test runs without a display.
QTEST_GUILESS_MAIN(tst_CameraService)
#include "tst_cameraservice.moc"
