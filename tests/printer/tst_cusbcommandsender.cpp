/*
 * Tests how a command sender puts a request on the serial line and answers it, with a reply or an
 * error credited to a method. init() makes a temporary directory and a simulator that is not yet
 * running; a test then calls startSim() and makeSender() and hands a request to executeCommand().
 * Answers come back as signals and collect in an Answers object, while the lines that reached the
 * simulator are read back from its trace. Unless a port is given, startSim() must come before
 * makeSender(), since the sending thread is built on the simulator's pty path.
 */
#include <QtTest>

#include <QDataStream>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "cusbcommandsender.h"
#include "cusbsendthread.h"
#include "printersimulator.h"

using TestSupport::PrinterSimulator;

namespace {

// Streams the bare map, the form the reply rows carry. A request wraps its map in a QVariant
// first, so this helper cannot build the expected request line.
QByteArray hexOf(const QVariantMap &map)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << map;
    return data.toHex().toUpper();
}

// Waits that end as soon as the simulator has answered; the bound only
// matters when something hangs, and a loaded machine is slow.
constexpr int Bound = 30000;

// Both lists keep the order of arrival: the method first, then its result or error text.
// replyParsing() adds up their sizes to prove that one request got one answer.
struct Answers
{
    QList<QPair<QString, QVariant>> replies;
    QList<QPair<QString, QString>> errors;
};

} // namespace

class tst_CUsbCommandSender : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void requestLineAndReply();
    void replyParsing_data();
    void replyParsing();
    void oneRequestAtATime();
    void printerError();
    void missingLineAnswers();

private:
    bool startSim(const QStringList &misbehave = QStringList());
    // A sender whose line waits timeoutMs for each answer.
    CUsbCommandSender *makeSender(Answers *answers, const QString &port = QString(),
                                  int timeoutMs = CUsbCommandSender::CommandTimeout);
    QList<QByteArray> serialLines() const;

    // cleanup() deletes and resets all four. makeSender() overwrites m_thread and m_sender without
    // looking at them, so a test calls it at most once.
    QTemporaryDir *m_dir = nullptr;
    PrinterSimulator *m_sim = nullptr;
    CUsbSendThread *m_thread = nullptr;
    CUsbCommandSender *m_sender = nullptr;
};

void tst_CUsbCommandSender::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    m_sim = new PrinterSimulator;
}

void tst_CUsbCommandSender::cleanup()
{
    // The sender was built on the thread, so it goes first. The simulator outlives both, and the
    // directory holding its storage and trace goes last.
    delete m_sender;
    m_sender = nullptr;
    delete m_thread;
    m_thread = nullptr;
    // Null after missingLineAnswers(), which deletes the simulator itself.
    if (m_sim)
        QVERIFY(m_sim->stop());
    delete m_sim;
    m_sim = nullptr;
    delete m_dir;
    m_dir = nullptr;
}

bool tst_CUsbCommandSender::startSim(const QStringList &misbehave)
{
    QStringList args { QStringLiteral("--storage"), m_dir->filePath(QStringLiteral("printer")),
                       QStringLiteral("--trace"), m_dir->filePath(QStringLiteral("trace")) };
    // Several faults become one comma-separated argument; with none, the option is left out.
    if (!misbehave.isEmpty())
        args << QStringLiteral("--misbehave") << misbehave.join(QLatin1Char(','));
    return m_sim->start(args) && !m_sim->ptyPath().isEmpty();
}

QList<QByteArray> tst_CUsbCommandSender::serialLines() const
{
    QFile f(m_dir->filePath(QStringLiteral("trace/serial.log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray all = f.readAll();
    // Without this, "a\nb\n" would split into three entries, the last one empty, and the line
    // counts would be one too high.
    if (all.endsWith('\n'))
        all.chop(1);
    // Splitting an empty array gives one empty entry, so an empty log is turned into an empty
    // list, the same result as a log that does not exist yet.
    return all.isEmpty() ? QList<QByteArray>() : all.split('\n');
}

CUsbCommandSender *tst_CUsbCommandSender::makeSender(Answers *a, const QString &port, int timeoutMs)
{
    // A null port stands for the simulator's own, which must be running by then; a port that is
    // given leaves m_sim untouched.
    m_thread = new CUsbSendThread(port.isNull() ? m_sim->ptyPath() : port);
    m_sender = new CUsbCommandSender(m_thread);
    m_sender->setCommandTimeout(timeoutMs);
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

void tst_CUsbCommandSender::requestLineAndReply()
{
    QVERIFY(startSim());
    Answers a;
    CUsbCommandSender *sender = makeSender(&a, QString(), Bound);
    QVariant params = QVariantMap();
    sender->executeCommand(QStringLiteral("get_speed"), params);
    // The sender must count as waiting as soon as executeCommand() returns; oneRequestAtATime()
    // depends on that for its refusal.
    QVERIFY(sender->isWaiting());
    QTRY_COMPARE_WITH_TIMEOUT(a.replies.size(), 1, Bound);
    QVERIFY(a.errors.isEmpty());
    QVERIFY(!sender->isWaiting());
    QCOMPARE(a.replies.first().first, QStringLiteral("get_speed"));
    QVERIFY(a.replies.first().second.toMap().contains(QStringLiteral("speed")));

    // The params travel as one QVariant holding the (empty) map.
    QByteArray expected;
    {
        QDataStream out(&expected, QIODevice::WriteOnly);
        out << QVariant(QVariantMap());
    }
    QCOMPARE(serialLines(),
             QList<QByteArray> { "COMMAND:get_speed:" + expected.toHex().toUpper() });
    QVERIFY(!expected.isEmpty());
}

void tst_CUsbCommandSender::replyParsing_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("message");

    QVariantMap speed;
    speed.insert(QStringLiteral("speed"), 120);
    // Split at the colons, this has four fields: COMMAND, the method, the hexadecimal map and an
    // empty one after the last colon. The "three fields" row lacks just that last colon and is
    // refused.
    QTest::newRow("reply for the pending method")
        << "COMMAND:get_speed:" + hexOf(speed) + ":" << true << "get_speed" << QString();
    QTest::newRow("lower-case hexadecimal and more fields")
        << "COMMAND:get_speed:" + hexOf(speed).toLower() + ":x:y\n"
        << true << "get_speed" << QString();
    // The line names set_speed, but the error is credited to get_speed, the method that is
    // pending.
    QTest::newRow("reply for another method")
        << "COMMAND:set_speed:" + hexOf(speed) + ":" << false << "get_speed"
        << "Wrong command";
    QTest::newRow("three fields") << "COMMAND:get_speed:" + hexOf(speed) << false << "get_speed"
                                  << "Wrong response";
    QTest::newRow("unreadable map") << QByteArray("COMMAND:get_speed:ZZ01:") << false << "get_speed"
                                    << "Wrong response";
    // Found by fuzzing: the reader reserved the count a list announced.
    QTest::newRow("list announcing more items than the reply holds")
        << QByteArray("COMMAND:get_speed:0000000100000A0073007000650065006400000009007FFFFFFF:")
        << false << "get_speed"
        << "Wrong response";
    // insert() replaces the value under the same key, so the map still has one entry. The rows
    // above already hold their encoded bytes and do not change.
    speed.insert(QStringLiteral("speed"), QPoint(1, 2));
    QTest::newRow("value of a type a printer never sends")
        << "COMMAND:get_speed:" + hexOf(speed) + ":" << false << "get_speed"
        << "Wrong response";
    QVariant nested = 120;
    // Leaves the number 120 inside 40 lists, each the single item of the next.
    for (int i = 0; i < 40; ++i)
        nested = QVariantList { nested };
    speed.insert(QStringLiteral("speed"), nested);
    QTest::newRow("lists nested deeper than a reply needs")
        << "COMMAND:get_speed:" + hexOf(speed) + ":" << false << "get_speed"
        << "Wrong response";
    // A complete ERROR line is credited to the method it names, although get_speed is pending. The
    // short one below carries no text and falls to get_speed.
    QTest::newRow("error for another method")
        << QByteArray("ERROR:move_axis:Out of range:") << false << "move_axis"
        << "Out of range";
    QTest::newRow("short error") << QByteArray("ERROR:move_axis") << false << "get_speed"
                                 << "Wrong response";
    QTest::newRow("anything else") << QByteArray("hello") << false << "get_speed"
                                   << "Unable to parse the response";
}

void tst_CUsbCommandSender::replyParsing()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, ok);
    QFETCH(QString, method);
    QFETCH(QString, message);

    // The printer stays silent; the test plays its answer itself.
    QVERIFY(startSim({ QStringLiteral("silent") }));
    Answers a;
    CUsbCommandSender *sender = makeSender(&a);
    int lineAnswers = 0;
    connect(m_thread, &CUsbSendThread::Response, this, [&lineAnswers]() { ++lineAnswers; });
    QVariant params = QVariantMap();
    sender->executeCommand(QStringLiteral("get_speed"), params);
    // Emitted on the test's own thread, so the sender has dealt with the reply when emit returns
    // and the checks below need no waiting.
    emit m_thread->ResponseCommand(reply);
    QVERIFY(!sender->isWaiting());
    if (ok) {
        QCOMPARE(a.replies.size(), 1);
        QCOMPARE(a.replies.first().first, method);
        QCOMPARE(a.replies.first().second.toMap().value(QStringLiteral("speed")).toInt(), 120);
        QVERIFY(a.errors.isEmpty());
    } else {
        QCOMPARE(a.errors.size(), 1);
        QCOMPARE(a.errors.first().first, method);
        QCOMPARE(a.errors.first().second, message);
        QVERIFY(a.replies.isEmpty());
    }
    // The thread's own time-out for that line comes later and is dropped.
    QTRY_COMPARE_WITH_TIMEOUT(lineAnswers, 1, Bound);
    // Had the late time-out been passed on as well, the sum would be 2.
    QCOMPARE(a.replies.size() + a.errors.size(), 1);
}

void tst_CUsbCommandSender::oneRequestAtATime()
{
    QVERIFY(startSim({ QStringLiteral("silent") }));
    Answers a;
    CUsbCommandSender *sender = makeSender(&a);
    QVariant params = QVariantMap();
    sender->executeCommand(QStringLiteral("get_speed"), params);
    // Refused while the first request is pending. The error is there before any event loop runs,
    // hence the plain compare.
    sender->executeCommand(QStringLiteral("get_temperature"), params);
    QCOMPARE(a.errors.size(), 1);
    QCOMPARE(a.errors.first(),
             qMakePair(QStringLiteral("get_temperature"), QStringLiteral("Waiting response")));
    // No answer within 200 ms: the time-out text goes to the pending method.
    QTRY_COMPARE_WITH_TIMEOUT(a.errors.size(), 2, Bound);
    // The refusal must not replace the pending method, or the time-out would be credited to
    // get_temperature.
    QCOMPARE(a.errors.last().first, QStringLiteral("get_speed"));
    QVERIFY2(QRegularExpression(
                 QStringLiteral("^ERROR:Wait read response timeout \\d\\d:\\d\\d:\\d\\d$"))
                 .match(a.errors.last().second)
                 .hasMatch(),
             qPrintable(a.errors.last().second));
    QVERIFY(!sender->isWaiting());
    // One line in the trace: the refused request never reached the printer.
    QCOMPARE(serialLines().size(), 1);
}

void tst_CUsbCommandSender::printerError()
{
    QVERIFY(startSim());
    Answers a;
    CUsbCommandSender *sender = makeSender(&a, QString(), Bound);
    QVariant params = QVariantMap();
    sender->executeCommand(QStringLiteral("no_such_method"), params);
    QTRY_COMPARE_WITH_TIMEOUT(a.errors.size(), 1, Bound);
    QCOMPARE(a.errors.first().first, QStringLiteral("no_such_method"));
    // The wording is the simulator's own, so the test asks only that there is some.
    QVERIFY(!a.errors.first().second.isEmpty());
    QVERIFY(!sender->isWaiting());
}

void tst_CUsbCommandSender::missingLineAnswers()
{
    delete m_sim;
    m_sim = nullptr;
    Answers a;
    // With a path given, makeSender() does not read m_sim, which is null by now. Nothing ever
    // creates "gone" in the fresh directory.
    CUsbCommandSender *sender = makeSender(&a, m_dir->filePath(QStringLiteral("gone")));
    QVariant params = QVariantMap();
    sender->executeCommand(QStringLiteral("get_speed"), params);
    QTRY_COMPARE_WITH_TIMEOUT(a.errors.size(), 1, Bound);
    QCOMPARE(a.errors.first(),
             qMakePair(QStringLiteral("get_speed"), QStringLiteral("Failed to connect.")));
    QVERIFY(!sender->isWaiting());
}

// Runs on QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(tst_CUsbCommandSender)
#include "tst_cusbcommandsender.moc"
