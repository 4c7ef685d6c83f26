#include <QtTest>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "cnetcommandsender.h"
#include "printersimulator.h"

using TestSupport::PrinterSimulator;

namespace {

// Waits that end as soon as the simulator has answered; the bound only
// matters when something hangs, and a loaded machine is slow.
constexpr int Bound = 30000;

// Tally of one sender's signals. The counts and lists grow over a whole test, so the login's reply
// is included and the first reply after it makes replies.size() 2.
struct Answers
{
    int connected = 0;
    int disconnected = 0;
    QList<QPair<QString, QVariant>> replies;
    QList<QPair<QString, QString>> errors;
};

// Puts the length of json in front of it as two bytes, high byte first: the 80-byte message used
// below gets 0x00 0x50, and 300 bytes would give 0x01 0x2C. The length has to fit 16 bits, so json
// may hold at most 65535 bytes.
QByteArray framed(const QByteArray &json)
{
    QByteArray frame;
    frame.append(char(json.size() >> 8));
    frame.append(char(json.size() & 0xff));
    return frame + json;
}

} // namespace

class tst_CNetCommandSender : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() before and cleanup() after each test slot, so no simulator, storage
    // folder or sender is shared between tests.
    void init();
    void cleanup();

    void loginAndRequest();
    void refusedWhileNotConnected();
    void oneRequestAtATime();
    void foreignIdIgnored();
    void errorReply();
    void clearedRequestsLateReplyComesApart();
    void lostLinkAndReconnect();
    void printerRequestEndsTheWait();

private:
    bool startSim(const QStringList &misbehave = QStringList());
    CNetCommandSender *makeSender(Answers *a, quint16 port = 0);
    bool login(CNetCommandSender *sender, Answers *a);

    QTemporaryDir *m_dir = nullptr;
    PrinterSimulator *m_sim = nullptr;
    CNetCommandSender *m_sender = nullptr;
};

void tst_CNetCommandSender::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    // Only constructed here. Each test starts it through startSim(), because the misbehaviour it
    // wants is a start argument.
    m_sim = new PrinterSimulator;
}

void tst_CNetCommandSender::cleanup()
{
    // The sender goes first, while the simulator it talks to still exists. It is null when a test
    // ended before makeSender(), and deleting null does nothing.
    delete m_sender;
    m_sender = nullptr;
    // Null if init() stopped early or the test removed the simulator itself.
    if (m_sim)
        QVERIFY(m_sim->stop());
    delete m_sim;
    m_sim = nullptr;
    delete m_dir;
    m_dir = nullptr;
}

// Starts the simulator with its storage inside the temporary folder and the password that login()
// sends. Several misbehaviours go out as one comma-separated argument. A simulator that started
// but reports port 0 counts as a failure too.
bool tst_CNetCommandSender::startSim(const QStringList &misbehave)
{
    QStringList args { QStringLiteral("--storage"), m_dir->filePath(QStringLiteral("printer")),
                       QStringLiteral("--password"), QStringLiteral("secret") };
    if (!misbehave.isEmpty())
        args << QStringLiteral("--misbehave") << misbehave.join(QLatin1Char(','));
    return m_sim->start(args) && m_sim->rpcPort() != 0;
}

// Creates the sender and records its signals in *a. Port 0 stands for the simulator's port; any
// other value reaches a server of the test's own. The fixture keeps ownership and cleanup()
// deletes the sender, so callers must not.
CNetCommandSender *tst_CNetCommandSender::makeSender(Answers *a, quint16 port)
{
    m_sender = new CNetCommandSender(QStringLiteral("127.0.0.1"), port ? port : m_sim->rpcPort());
    connect(m_sender, &CAbstractCommandSender::Connected, this, [a]() { ++a->connected; });
    connect(m_sender, &CAbstractCommandSender::Disconnected, this, [a]() { ++a->disconnected; });
    connect(m_sender, &CAbstractCommandSender::ResponseCommand, this,
            [a](QString method, QVariant result) {
                a->replies.append({ method, result });
            });
    connect(m_sender, &CAbstractCommandSender::ResponseErrorCommand, this,
            [a](QString method, QString message) {
                a->errors.append({ method, message });
            });
    return m_sender;
}

// Sends the credentials and waits for exactly one more reply, which must be an "echo" whose result
// has "ok" true. Counting from the replies already there lets it work again after a reconnect. An
// error reply does not end the loop, so it shows as false only after the full Bound.
bool tst_CNetCommandSender::login(CNetCommandSender *sender, Answers *a)
{
    const int before = a->replies.size();
    QVariantMap p;
    p.insert(QStringLiteral("login"), QStringLiteral("rpc"));
    p.insert(QStringLiteral("ok"), true);
    p.insert(QStringLiteral("password"), QStringLiteral("secret"));
    QVariant params = p;
    sender->executeCommand(QStringLiteral("echo"), params);
    QElapsedTimer clock;
    clock.start();
    while (a->replies.size() == before && clock.elapsed() < Bound)
        QTest::qWait(5);
    return a->replies.size() == before + 1 && a->replies.last().first == QLatin1String("echo")
        && a->replies.last().second.toMap().value(QStringLiteral("ok")).toBool();
}

void tst_CNetCommandSender::loginAndRequest()
{
    QVERIFY(startSim());
    Answers a;
    CNetCommandSender *sender = makeSender(&a);
    QTRY_COMPARE_WITH_TIMEOUT(a.connected, 1, Bound);
    QVERIFY(sender->isConnected());
    QVERIFY(login(sender, &a));

    QVariantMap p;
    p.insert(QStringLiteral("speed"), 0.0f);
    QVariant params = p;
    sender->executeCommand(QStringLiteral("get_speed"), params);
    QVERIFY(sender->isWaiting());
    QTRY_COMPARE_WITH_TIMEOUT(a.replies.size(), 2, Bound);
    QCOMPARE(a.replies.last().first, QStringLiteral("get_speed"));
    QVERIFY(a.replies.last().second.toMap().contains(QStringLiteral("speed")));
    QVERIFY(!sender->isWaiting());
    QVERIFY(a.errors.isEmpty());
}

void tst_CNetCommandSender::refusedWhileNotConnected()
{
    QVERIFY(startSim());
    Answers a;
    CNetCommandSender *sender = makeSender(&a);
    QVariant params = QVariantMap();
    sender->executeCommand(QStringLiteral("get_speed"), params); // still connecting
    // No event has been handled since the call, so the refusal was emitted from within
    // executeCommand().
    QCOMPARE(a.errors.size(), 1);
    QCOMPARE(a.errors.first(),
             qMakePair(QStringLiteral("get_speed"), QStringLiteral("Disconnected")));
    QVERIFY(!sender->isWaiting());
}

void tst_CNetCommandSender::oneRequestAtATime()
{
    QVERIFY(startSim());
    Answers a;
    CNetCommandSender *sender = makeSender(&a);
    QTRY_COMPARE_WITH_TIMEOUT(a.connected, 1, Bound);
    QVERIFY(login(sender, &a));
    // Taken after the login, so that the difference below counts only what this test sends.
    const int requestsBefore = m_sim->lines().filter(QStringLiteral("rpc-request:")).size();
    QVariant params = QVariantMap();
    sender->executeCommand(QStringLiteral("get_speed"), params);
    sender->executeCommand(QStringLiteral("get_temperature"), params);
    QCOMPARE(a.errors.size(), 1);
    QCOMPARE(a.errors.first(),
             qMakePair(QStringLiteral("get_temperature"), QStringLiteral("Waiting response")));
    QTRY_COMPARE_WITH_TIMEOUT(a.replies.size(), 2, Bound);
    QCOMPARE(a.replies.last().first, QStringLiteral("get_speed"));
    // Gives a second request time to reach the simulator's log, had it been sent despite the
    // refusal.
    QTest::qWait(100);
    QCOMPARE(m_sim->lines().filter(QStringLiteral("rpc-request:")).size(), requestsBefore + 1);
}

void tst_CNetCommandSender::foreignIdIgnored()
{
    // The printer sends a reply with a foreign id before each real one.
    QVERIFY(startSim({ QStringLiteral("rpc-wrong-id") }));
    Answers a;
    CNetCommandSender *sender = makeSender(&a);
    QTRY_COMPARE_WITH_TIMEOUT(a.connected, 1, Bound);
    QVERIFY(login(sender, &a));
    QVariant params = QVariantMap();
    sender->executeCommand(QStringLiteral("get_temperature"), params);
    QTRY_COMPARE_WITH_TIMEOUT(a.replies.size(), 2, Bound);
    // Leaves time for a surplus reply to arrive; one passed on by mistake would make the count 3.
    QTest::qWait(100);
    QCOMPARE(a.replies.size(), 2);
    const QVariantMap result = a.replies.last().second.toMap();
    QVERIFY(result.contains(QStringLiteral("t1")));
    QVERIFY(result.value(QStringLiteral("t1")).toString() != QLatin1String("bogus"));
}

void tst_CNetCommandSender::errorReply()
{
    QVERIFY(startSim({ QStringLiteral("rpc-error") }));
    Answers a;
    CNetCommandSender *sender = makeSender(&a);
    QTRY_COMPARE_WITH_TIMEOUT(a.connected, 1, Bound);
    QVERIFY(login(sender, &a));
    QVariant params = QVariantMap();
    sender->executeCommand(QStringLiteral("get_speed"), params);
    QTRY_COMPARE_WITH_TIMEOUT(a.errors.size(), 1, Bound);
    QCOMPARE(a.errors.first(),
             qMakePair(QStringLiteral("get_speed"), QStringLiteral("Printer busy")));
    QVERIFY(!sender->isWaiting());
}

void tst_CNetCommandSender::clearedRequestsLateReplyComesApart()
{
    QVERIFY(startSim({ QStringLiteral("rpc-delay=400") }));
    Answers a;
    CNetCommandSender *sender = makeSender(&a);
    QTRY_COMPARE_WITH_TIMEOUT(a.connected, 1, Bound);
    QVERIFY(login(sender, &a));
    QVariant params = QVariantMap();
    // Set up before the request, so that no late reply can be missed.
    QSignalSpy late(sender, &CAbstractCommandSender::LateResponseCommand);
    sender->executeCommand(QStringLiteral("get_speed"), params);
    // The owner's reply time-out gives up on it (before its reply could have
    // been read: no event was handled since); the next request may go, and
    // its reply comes after the late one, which comes apart from it.
    sender->clearPending();
    QVERIFY(!sender->isWaiting());
    sender->executeCommand(QStringLiteral("get_temperature"), params);
    QVERIFY(a.errors.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(a.replies.size(), 2, Bound);
    // Longer than the 400 ms delay, so that a reply still under way would be counted by the checks
    // below.
    QTest::qWait(600);
    QCOMPARE(a.replies.size(), 2);
    QCOMPARE(a.replies.last().first, QStringLiteral("get_temperature"));
    QVERIFY(a.replies.last().second.toMap().contains(QStringLiteral("t1")));
    QCOMPARE(late.count(), 1);
    QCOMPARE(late.at(0).at(0).toString(), QStringLiteral("get_speed"));
    QVERIFY(late.at(0).at(1).toMap().contains(QStringLiteral("speed")));
}

void tst_CNetCommandSender::lostLinkAndReconnect()
{
    QVERIFY(startSim({ QStringLiteral("rpc-drop") }));
    Answers a;
    CNetCommandSender *sender = makeSender(&a);
    QTRY_COMPARE_WITH_TIMEOUT(a.connected, 1, Bound);
    QVERIFY(login(sender, &a));
    QVariant params = QVariantMap();
    sender->executeCommand(QStringLiteral("get_speed"), params);
    QTRY_COMPARE_WITH_TIMEOUT(a.disconnected, 1, Bound);
    QVERIFY(!sender->isConnected());
    QVERIFY(sender->isWaiting()); // the lost request stays pending until given up on
    sender->clearPending();

    // The link's socket went with the old connection; a new one is made.
    sender->reconnect();
    // The count includes the first connection, so 2 means the link came up again.
    QTRY_COMPARE_WITH_TIMEOUT(a.connected, 2, Bound);
    // The "echo" reply shows that the new connection carries requests and replies, not just that
    // it opened.
    QVERIFY(login(sender, &a));
}

// Checks that a message with "method" and "params" in place of a result is reported under its own
// method name, with its params as the result, and that the pending get_speed no longer waits.
void tst_CNetCommandSender::printerRequestEndsTheWait()
{
    // A printer that answers a request with a request of its own.
    delete m_sim;
    // Keeps cleanup() from stopping or deleting the simulator a second time.
    m_sim = nullptr;
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QTcpSocket *peer = nullptr;
    connect(&server, &QTcpServer::newConnection, this, [&]() {
        peer = server.nextPendingConnection();
        connect(peer, &QTcpSocket::readyRead, this, [&]() {
            // The request is read and dropped unparsed: whatever arrives gets the same answer.
            peer->readAll();
            peer->write(framed(R"({"id":5,"jsonrpc":"2.0","method":"printer_busy",)"
                               R"("params":{"reason":"door open"}})"));
        });
    });
    Answers a;
    CNetCommandSender *sender = makeSender(&a, server.serverPort());
    QTRY_COMPARE_WITH_TIMEOUT(a.connected, 1, Bound);
    QVariant params = QVariantMap();
    sender->executeCommand(QStringLiteral("get_speed"), params);
    // There is no login here, so the printer's message is the first entry.
    QTRY_COMPARE_WITH_TIMEOUT(a.replies.size(), 1, Bound);
    QCOMPARE(a.replies.first().first, QStringLiteral("printer_busy"));
    QCOMPARE(a.replies.first().second.toMap().value(QStringLiteral("reason")).toString(),
             QStringLiteral("door open"));
    QVERIFY(!sender->isWaiting());
}

// Provides the event loop that sockets and waits need, without requiring a display.
QTEST_GUILESS_MAIN(tst_CNetCommandSender)
#include "tst_cnetcommandsender.moc"
