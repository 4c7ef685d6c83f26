/*
 * Tests TcpHelper over a real loopback connection, where each message is a frame: a two-byte
 * length, high byte first, followed by the JSON text. Link builds the connection and hands one end
 * to the helper, while the test reads and writes raw bytes at the other end. Both ends share one
 * thread, so the helper makes progress when the test turns the event loop, and waits are bounded
 * by timeouts. The tests cover framing in both directions, the size limit, and the ways a link
 * ends.
 */
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "tcphelper.h"

using namespace JsonRPC;

namespace {

// Prefixes the text with its size: 300 bytes give 0x01 0x2c. Two bytes can express at most 65535,
// so longer text would get a wrong length.
QByteArray frame(const QByteArray &text)
{
    QByteArray out;
    out.append(char((text.size() >> 8) & 0xff));
    out.append(char(text.size() & 0xff));
    return out + text;
}

// Builds a minimal reply: id "a" and value 1 give {"id":"a","result":1}. The id is inserted
// unescaped, so it must not contain quotes.
QByteArray result(const char *id, int value)
{
    return QByteArray("{\"id\":\"") + id + "\",\"result\":" + QByteArray::number(value) + "}";
}

} // namespace

// A TcpHelper linked to one end of a loopback connection; the test plays the
// other end through `remote`.
class Link
{
public:
    Link()
    {
        QVERIFY(server.listen(QHostAddress::LocalHost));
        client = new QTcpSocket;
        client->connectToHost(QHostAddress::LocalHost, server.serverPort());
        // setSocket refuses a socket that is not connected, so the connection has to be complete
        // before the helper gets it.
        QVERIFY(client->waitForConnected(30000));
        QVERIFY(server.waitForNewConnection(30000));
        remote = server.nextPendingConnection();
        QVERIFY(remote);
        QVERIFY(helper.setSocket(client));
    }
    // The accepted socket is a child of server. This body runs before the members are destroyed,
    // so the socket is removed before server would delete it as well.
    ~Link() { delete remote; }

    // Reads whole frames arriving at the remote end.
    QList<QByteArray> receive(int count)
    {
        QList<QByteArray> texts;
        QByteArray buffer;
        QElapsedTimer timer;
        timer.start();
        // On timeout the list comes back shorter than asked for, so callers check its size before
        // using it.
        while (texts.size() < count && timer.elapsed() < 30000) {
            // Lets the helper's socket do its pending writes on this same thread; the short wait
            // below keeps the loop turning.
            QCoreApplication::processEvents();
            remote->waitForReadyRead(10);
            buffer += remote->readAll();
            // One read may hold several frames or just part of one. An incomplete frame stays in
            // buffer until more bytes arrive.
            while (buffer.size() >= 2) {
                // Where char is signed, a length byte of 0x80 or more would turn negative without
                // the casts and spoil the sum.
                const int len = (uchar(buffer[0]) << 8) | uchar(buffer[1]);
                if (buffer.size() < 2 + len)
                    break;
                texts << buffer.mid(2, len);
                buffer.remove(0, 2 + len);
            }
        }
        return texts;
    }

    QTcpServer server;
    QTcpSocket *client = nullptr;
    QTcpSocket *remote = nullptr;
    TcpHelper helper;
};

class tst_TcpHelper : public QObject
{
    Q_OBJECT
private slots:
    void refusesUnconnectedSocket();
    void callWritesOneFrame();
    void incomingFrames_data();
    void incomingFrames();
    void emptyFrameGetsParseError();
    void oversizedMessageRefused();
    void largestFramesRoundTrip();
    void disconnectUnlinks();
    void stalledWriteEndsLink();
};

void tst_TcpHelper::refusesUnconnectedSocket()
{
    TcpHelper helper;
    QVERIFY(!helper.setSocket(nullptr));
    QTcpSocket unconnected;
    QVERIFY(!helper.setSocket(&unconnected));
    // Both sockets were refused, so the helper still has no link and cannot send.
    QVERIFY(!helper.call("m", QVariant(), QVariant(1)));
}

void tst_TcpHelper::callWritesOneFrame()
{
    Link link;
    QVariantMap params;
    params["speed"] = 100;
    QVERIFY(link.helper.call("set_speed", params, QString("{x}")));
    const QList<QByteArray> texts = link.receive(1);
    QCOMPARE(texts.size(), 1);
    QCOMPARE(texts.at(0),
             QByteArray("{ \"id\" : \"{x}\", \"jsonrpc\" : \"2.0\", \"method\" : "
                        "\"set_speed\", \"params\" : { \"speed\" : 100 } }"));
}

void tst_TcpHelper::incomingFrames_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QStringList>("ids");

    const QByteArray a = frame(result("a", 1));
    const QByteArray b = frame(result("b", 2));
    QTest::newRow("two frames in one read")
        << QList<QByteArray> { a + b } << QStringList { "a", "b" };
    // The frame is 23 bytes long, so the first piece holds the length and five bytes of text.
    QTest::newRow("frame split across reads")
        << QList<QByteArray> { a.left(7), a.mid(7) } << QStringList { "a" };
    // The first piece is half of the length field, so the size is not known yet. The second
    // completes frame a and again ends on a lone length byte, this time of frame b.
    QTest::newRow("lone length byte")
        << QList<QByteArray> { a.left(1), a.mid(1) + b.left(1), b.mid(1) }
        << QStringList { "a", "b" };
}

void tst_TcpHelper::incomingFrames()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QStringList, ids);

    Link link;
    QSignalSpy responses(&link.helper, &TcpHelper::readyResponse);
    for (const QByteArray &chunk : chunks) {
        link.remote->write(chunk);
        QVERIFY(link.remote->waitForBytesWritten(30000));
        // Let the helper see each piece on its own.
        QTest::qWait(30);
    }
    QTRY_COMPARE_WITH_TIMEOUT(responses.count(), ids.size(), 30000);
    // Responses must arrive in the order in which the frames were sent.
    for (int i = 0; i < ids.size(); ++i)
        QCOMPARE(responses.at(i).at(1).toString(), ids.at(i));
}

void tst_TcpHelper::emptyFrameGetsParseError()
{
    Link link;
    // Two zero bytes form a complete frame of length 0. It is handled as an empty message, which
    // is not valid JSON, so an error comes back.
    link.remote->write(QByteArray(2, '\0'));
    const QList<QByteArray> texts = link.receive(1);
    QCOMPARE(texts.size(), 1);
    QVERIFY(texts.at(0).contains("-32700"));
}

void tst_TcpHelper::oversizedMessageRefused()
{
    Link link;
    QVariantMap params;
    // The value alone already has the maximum size, so the JSON around it pushes the message over
    // the limit.
    params["gcode"] = QString(TcpHelper::MaxMessageSize, 'G');
    QVERIFY(!link.helper.call("execute_gcode", params, QString("{id}")));

    // Nothing went out, and the link still carries a normal request.
    params["gcode"] = "G28";
    QVERIFY(link.helper.call("execute_gcode", params, QString("{id}")));
    const QList<QByteArray> texts = link.receive(1);
    QCOMPARE(texts.size(), 1);
    QVERIFY(texts.at(0).contains("G28"));
}

void tst_TcpHelper::largestFramesRoundTrip()
{
    Link link;
    QSignalSpy responses(&link.helper, &TcpHelper::readyResponse);
    // Results that fill a frame to the 16-bit limit, several in one burst.
    const QByteArray head = "{\"id\":\"n\",\"result\":\"";
    // The 2 stands for the closing quote and brace. The head is 20 bytes, so the filler is 22
    // bytes short of the limit and the whole text meets it exactly.
    const QByteArray text
        = head + QByteArray(TcpHelper::MaxMessageSize - head.size() - 2, 'r') + "\"}";
    QCOMPARE(text.size(), TcpHelper::MaxMessageSize);
    // The small last frame arrives intact only if the reader consumed both full frames to the
    // exact byte.
    link.remote->write(frame(text) + frame(text) + frame(result("last", 3)));
    QTRY_COMPARE_WITH_TIMEOUT(responses.count(), 3, 30000);
    QCOMPARE(responses.at(0).at(0).toString().size(), text.size() - head.size() - 2);
    QCOMPARE(responses.at(2).at(1).toString(), QString("last"));
}

void tst_TcpHelper::disconnectUnlinks()
{
    Link link;
    QSignalSpy gone(&link.helper, &TcpHelper::disconnected);
    link.remote->disconnectFromHost();
    QTRY_COMPARE_WITH_TIMEOUT(gone.count(), 1, 30000);
    QVERIFY(!link.helper.call("m", QVariant(), QVariant(1)));
}

void tst_TcpHelper::stalledWriteEndsLink()
{
    Link link;
    // The far end stops reading, so the kernel buffers fill and writes stall.
    link.remote->setReadBufferSize(1024);
    // A short limit keeps the test quick; the loop below allows up to 60 seconds for the buffers
    // to fill and the limit to pass.
    link.helper.setWriteTimeout(300);
    QSignalSpy gone(&link.helper, &TcpHelper::disconnected);

    QVariantMap params;
    // Together with its JSON wrapping this stays below the frame limit, so size is not a reason
    // for a call to fail.
    params["gcode"] = QString(60000, 'G');
    QElapsedTimer timer;
    timer.start();
    while (gone.isEmpty() && timer.elapsed() < 60000) {
        // The result is ignored because calls may start to fail as the link goes down; the signal
        // is what ends the loop.
        link.helper.call("execute_gcode", params, QString("{id}"));
        QCoreApplication::processEvents();
        QTest::qWait(1);
    }
    // The stall must be reported exactly once, and the helper must then refuse calls as it does
    // after a normal disconnect.
    QCOMPARE(gone.count(), 1);
    QVERIFY(!link.helper.call("m", QVariant(), QVariant(1)));
}

QTEST_GUILESS_MAIN(tst_TcpHelper)
#include "tst_tcphelper.moc"
