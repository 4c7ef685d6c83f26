/*
 * Starts one printer simulator for the whole run and talks to its RPC port over a fresh TCP
 * connection for each test and each data row. Requests go out as a two-byte big-endian length
 * followed by JSON text, and replies are cut from the incoming stream by the same rule. Most tests
 * log in first, because the simulator answers other methods with an error until a login succeeds
 * on the connection. Bytes read beyond one reply stay in a shared buffer for the next read.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include "printersimulator.h"

using TestSupport::PrinterSimulator;

// The simulator's remote-control service spoken to with hand-made frames, so
// its answers are checked without the application's own JSON-RPC code.
class tst_RpcService : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void errorCodes_data();
    void errorCodes();
    void loginRequired();
    void notificationsAndRepliesNotAnswered();
    void splitFrames();

private:
    void send(const QByteArray &text);
    QJsonObject receive();
    QJsonObject call(const QByteArray &text);
    void login();

    // Declared before the simulator, so it is destroyed after it and the folder outlives the
    // process using it.
    QTemporaryDir m_storage;
    PrinterSimulator m_sim;
    QTcpSocket *m_socket = nullptr;
    // Bytes received but not yet returned as a reply; may hold part of a frame or several frames.
    QByteArray m_buffer;
};

void tst_RpcService::initTestCase()
{
    QVERIFY(m_storage.isValid());
    QVERIFY2(m_sim.start({ "--storage", m_storage.path(), "--password", "pw" }),
             qPrintable(m_sim.errorString()));
}

// Qt Test runs this before every test function and every data row, so no login carries over. The
// buffer is cleared because a failed test may leave unread bytes that would be taken for the next
// reply.
void tst_RpcService::init()
{
    m_buffer.clear();
    m_socket = new QTcpSocket;
    m_socket->connectToHost(QHostAddress::LocalHost, m_sim.rpcPort());
    QVERIFY(m_socket->waitForConnected(30000));
}

void tst_RpcService::cleanup()
{
    delete m_socket;
    m_socket = nullptr;
}

void tst_RpcService::send(const QByteArray &text)
{
    QByteArray frame;
    // High byte first: a text of 300 bytes is prefixed with 1 and 44. Two bytes limit a text to
    // 65535 bytes.
    frame.append(char(text.size() >> 8)).append(char(text.size() & 0xff)).append(text);
    m_socket->write(frame);
    m_socket->waitForBytesWritten(30000);
}

// Returns the oldest unread reply, or an empty object after 30 seconds; text that is not a JSON
// object also gives an empty one.
QJsonObject tst_RpcService::receive()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000) {
        // The buffer is checked before the socket, so a second reply that arrived together with
        // the first is returned without waiting.
        if (m_buffer.size() >= 2) {
            // The casts matter where char is signed: a length byte of 200 would otherwise count as
            // -56.
            const int length = (uchar(m_buffer[0]) << 8) | uchar(m_buffer[1]);
            if (m_buffer.size() >= 2 + length) {
                const QByteArray text = m_buffer.mid(2, length);
                m_buffer.remove(0, 2 + length);
                return QJsonDocument::fromJson(text).object();
            }
        }
        m_socket->waitForReadyRead(50);
        m_buffer += m_socket->readAll();
    }
    return QJsonObject();
}

QJsonObject tst_RpcService::call(const QByteArray &text)
{
    send(text);
    return receive();
}

// A failed check here returns only from this helper; the calling test goes on, though it is
// already marked as failed.
void tst_RpcService::login()
{
    const QJsonObject reply = call(
        R"({"jsonrpc":"2.0","id":1,"method":"echo","params":{"login":"rpc","ok":true,"password":"pw"}})");
    QCOMPARE(reply.value("result").toObject().value("ok").toBool(), true);
}

void tst_RpcService::errorCodes_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("code");
    // True where the reply must carry the request's id "x", false where it must carry a null id. A
    // request without a method gets null even though it sends an id.
    QTest::addColumn<bool>("idEchoed");

    QTest::newRow("unknown method")
        << QByteArray(R"({"jsonrpc":"2.0","id":"x","method":"fly"})") << -32601 << true;
    QTest::newRow("missing params")
        << QByteArray(R"({"jsonrpc":"2.0","id":"x","method":"set_speed"})") << -32602 << true;
    QTest::newRow("wrong param type") << QByteArray(
        R"({"jsonrpc":"2.0","id":"x","method":"set_speed","params":{"speed":"fast"}})")
                                      << -32602 << true;
    QTest::newRow("params not an object")
        << QByteArray(R"({"jsonrpc":"2.0","id":"x","method":"get_speed","params":[1]})") << -32602
        << true;
    QTest::newRow("not json") << QByteArray("{oops") << -32700 << false;
    QTest::newRow("empty frame") << QByteArray() << -32700 << false;
    QTest::newRow("no method") << QByteArray(R"({"jsonrpc":"2.0","id":"x"})") << -32600 << false;
    QTest::newRow("array") << QByteArray(R"([1,2])") << -32600 << false;
}

void tst_RpcService::errorCodes()
{
    QFETCH(QByteArray, request);
    QFETCH(int, code);
    QFETCH(bool, idEchoed);

    // Without the login, a valid method name would be refused for that reason and hide the code
    // under test.
    login();
    const QJsonObject reply = call(request);
    QCOMPARE(reply.value("jsonrpc").toString(), QString("2.0"));
    QCOMPARE(reply.value("error").toObject().value("code").toInt(), code);
    QVERIFY(!reply.value("error").toObject().value("message").toString().isEmpty());
    QVERIFY(!reply.contains("result"));
    if (idEchoed)
        QCOMPARE(reply.value("id").toString(), QString("x"));
    else
        QVERIFY(reply.value("id").isNull());
}

void tst_RpcService::loginRequired()
{
    QJsonObject reply = call(R"({"jsonrpc":"2.0","id":2,"method":"get_speed"})");
    QVERIFY(reply.contains("error"));
    QCOMPARE(reply.value("id").toInt(), 2);

    reply = call(
        R"({"jsonrpc":"2.0","id":3,"method":"echo","params":{"login":"rpc","ok":true,"password":"nope"}})");
    QCOMPARE(reply.value("result").toObject().value("ok").toBool(), false);
    // The refused password came back as a normal result with ok false; this shows that it did not
    // open the connection either.
    reply = call(R"({"jsonrpc":"2.0","id":4,"method":"get_speed"})");
    QVERIFY(reply.contains("error"));

    login();
    reply = call(R"({"jsonrpc":"2.0","id":5,"method":"get_speed"})");
    QCOMPARE(reply.value("result").toObject().value("speed").toInt(), 100);
    QCOMPARE(reply.value("id").toInt(), 5);
}

void tst_RpcService::notificationsAndRepliesNotAnswered()
{
    login();
    // No id makes this a notification, which JSON-RPC leaves unanswered.
    send(R"({"jsonrpc":"2.0","method":"get_speed"})");
    // Nor is a client's error object (it answers unreadable texts with one).
    send(R"({"error":{"code":-32700,"message":"m"},"jsonrpc":"2.0"})");
    // Replies are read in order of arrival, so an answer to either earlier text would be returned
    // here in place of "after". This avoids waiting out a timeout to prove silence.
    const QJsonObject reply = call(R"({"jsonrpc":"2.0","id":"after","method":"get_speed"})");
    QCOMPARE(reply.value("id").toString(), QString("after"));
}

void tst_RpcService::splitFrames()
{
    login();
    const QByteArray a = R"({"jsonrpc":"2.0","id":"a","method":"get_speed"})";
    const QByteArray b = R"({"jsonrpc":"2.0","id":"b","method":"get_temperature"})";
    QByteArray frames;
    // The high length byte can be a plain 0 because both texts are short: 47 and 53 bytes.
    frames.append(char(0)).append(char(a.size())).append(a);
    frames.append(char(0)).append(char(b.size())).append(b);
    // One byte at a time, then both answers in order.
    for (char c : frames) {
        m_socket->write(&c, 1);
        // Hands each byte to the system at once instead of letting the socket collect them into
        // one write.
        m_socket->flush();
    }
    QCOMPARE(receive().value("id").toString(), QString("a"));
    QCOMPARE(receive().value("id").toString(), QString("b"));
}

QTEST_GUILESS_MAIN(tst_RpcService)
#include "tst_rpcservice.moc"
