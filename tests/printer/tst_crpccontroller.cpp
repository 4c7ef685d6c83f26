#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <climits>

#include "crpccontroller.h"
#include "cusbcommandsender.h"
#include "cusbsendthread.h"
#include "printersimulator.h"

using TestSupport::PrinterSimulator;

namespace {

const char Password[] = "s3cret-Pw";

// Time-outs and waits for what is not itself a time-out under test: replies
// and links may take this long on a loaded machine, and a wait ends as soon
// as its signal comes.
constexpr int Slow = 30000;

// Everything written to the debug log while a test runs.
QStringList g_log;
void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_log << message;
}

} // namespace

// One simulator and one controller logged in to it.
class Session
{
public:
    explicit Session(const QString &misbehave = QString(), const QString &password = Password)
    {
        QVERIFY(storage.isValid());
        QDir dir(storage.path());
        for (const char *name : { "b.gcode", "a.gcode", "part.gcode" }) {
            QFile f(dir.filePath(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(1024, ';'));
        }
        QVERIFY(dir.mkpath("sub2/deep") && dir.mkpath("sub1"));
        QFile inner(dir.filePath("sub1/inner.gcode"));
        QVERIFY(inner.open(QIODevice::WriteOnly));

        QStringList args { "--storage", storage.path(), "--password", Password };
        if (!misbehave.isEmpty())
            args << "--misbehave" << misbehave;
        QVERIFY2(sim.start(args), qPrintable(sim.errorString()));
        rpc.reset(new CRpcController("user", password));
        rpc->setTimeouts(Slow, Slow, Slow);
    }

    // Connects; connected records the outcome of the echo check.
    void connect()
    {
        connected.reset(new QSignalSpy(rpc.data(), &CRpcController::Connected));
        rpc->setNetSender("127.0.0.1", sim.rpcPort());
    }
    bool connectAndLogin()
    {
        connect();
        return connected->wait(Slow) && connected->count() == 1 && connected->at(0).at(0).toBool();
    }

    QTemporaryDir storage;
    PrinterSimulator sim;
    QScopedPointer<CRpcController> rpc;
    QScopedPointer<QSignalSpy> connected;
};

class tst_CRpcController : public QObject
{
    Q_OBJECT
private slots:
    void login_data();
    void login();
    void noPrinterListening();
    void temperatureAndGCode();
    void temperaturesAreTheNozzles_data();
    void temperaturesAreTheNozzles();
    void speedAndMoves();
    void printLifecycle();
    void listings();
    void busySenderRefusesAtOnce();
    void timeoutReleasesRequest();
    void lateReplyLeavesTheNewerWait();
    void listingTimeout();
    void wrongIdIgnored();
    void errorReplies();
    void misbehaviourEndsCleanly_data();
    void misbehaviourEndsCleanly();
    void overSerialLink();
    void serialSilence();
    void noSender();
    void hostileListingEnds_data();
    void hostileListingEnds();
    void printingReplies_data();
    void printingReplies();
};

void tst_CRpcController::login_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("ok");
    QTest::newRow("right password") << QString(Password) << true;
    QTest::newRow("wrong password") << QString("guess") << false;
}

void tst_CRpcController::login()
{
    QFETCH(QString, password);
    QFETCH(bool, ok);

    g_log.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    Session s(QString(), password);
    const int connectMs = 3000;
    s.rpc->setTimeouts(Slow, connectMs, Slow);
    s.connect();
    QVERIFY(s.connected->wait(Slow));
    // The connection time-out must not report a second result.
    QTest::qWait(connectMs + 200);
    qInstallMessageHandler(previous);

    QCOMPARE(s.connected->count(), 1);
    QCOMPARE(s.connected->at(0).at(0).toBool(), ok);
    QVERIFY(s.sim.waitForLine(ok ? "rpc-login: ok" : "rpc-login: refused") >= 0);
    // The password reaches neither our log nor the simulator's.
    QVERIFY(!g_log.isEmpty());
    for (const QString &line : qAsConst(g_log))
        QVERIFY2(!line.contains(password), qPrintable(line));
    for (const QString &line : s.sim.lines())
        QVERIFY2(!line.contains(password), qPrintable(line));
}

void tst_CRpcController::noPrinterListening()
{
    // A port that nothing listens on: the link never comes up.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();

    CRpcController rpc("user", Password);
    QSignalSpy connected(&rpc, &CRpcController::Connected);
    QElapsedTimer timer;
    timer.start();
    rpc.setNetSender("127.0.0.1", port);
    QVERIFY(connected.wait(Slow));
    QVERIFY(timer.elapsed() >= CRpcController::ConnectTimeoutMs - 100);
    QCOMPARE(connected.at(0).at(0).toBool(), false);
    QTest::qWait(1500);
    QCOMPARE(connected.count(), 1);
}

void tst_CRpcController::temperatureAndGCode()
{
    Session s;
    QVERIFY(s.connectAndLogin());
    QSignalSpy temps(s.rpc.data(), &CRpcController::ResponseGetTemperature);
    QSignalSpy gcode(s.rpc.data(), &CRpcController::ResponseExecuteGCode);
    QSignalSpy timeouts(s.rpc.data(), &CRpcController::ResponseWaitTimeout);

    s.rpc->requestGetTemperature();
    QVERIFY(temps.wait(Slow));
    QCOMPARE(temps.at(0).at(0).toFloat(), 25.0f);
    QCOMPARE(temps.at(0).at(1).toFloat(), 25.0f);

    s.rpc->requestExecuteGCode("M104 S200");
    QVERIFY(gcode.wait(Slow));
    QCOMPARE(gcode.at(0).at(0).toBool(), true);
    QCOMPARE(gcode.at(0).at(1).toString(), QString("ok"));

    // The first hot end heats towards its target; the second stays cold.
    QTest::qWait(600);
    s.rpc->requestGetTemperature();
    QVERIFY(temps.wait(Slow));
    const float t1 = temps.at(1).at(0).toFloat();
    QVERIFY2(t1 > 30 && t1 < 200, qPrintable(QString::number(t1)));
    QCOMPARE(temps.at(1).at(1).toFloat(), 25.0f);

    s.rpc->requestExecuteGCode("M999");
    QVERIFY(gcode.wait(Slow));
    QCOMPARE(gcode.at(1).at(0).toBool(), false);
    QVERIFY(gcode.at(1).at(1).toString().contains("M999"));

    s.rpc->requestExecuteGCode("M105");
    QVERIFY(gcode.wait(Slow));
    QVERIFY(gcode.at(2).at(1).toString().contains("/200.0"));
    QCOMPARE(timeouts.count(), 0);
}

void tst_CRpcController::temperaturesAreTheNozzles_data()
{
    QTest::addColumn<QString>("gcode");
    QTest::addColumn<int>("heated"); // 0: none of t1 and t2, 1: t1, 2: t2
    QTest::newRow("second nozzle") << "M104 T1 S200" << 2;
    QTest::newRow("second nozzle, waiting") << "M109 T1 S200" << 2;
    QTest::newRow("bed") << "M140 S60" << 0;
    QTest::newRow("bed, waiting") << "M190 S60" << 0;
}

// The temperatures read are those of nozzles 1 and 2: heating the bed moves
// neither of them.
void tst_CRpcController::temperaturesAreTheNozzles()
{
    QFETCH(QString, gcode);
    QFETCH(int, heated);
    Session s;
    QVERIFY(s.connectAndLogin());
    QSignalSpy temps(s.rpc.data(), &CRpcController::ResponseGetTemperature);
    QSignalSpy reply(s.rpc.data(), &CRpcController::ResponseExecuteGCode);
    s.rpc->requestExecuteGCode(gcode);
    QVERIFY(reply.wait(Slow));
    QCOMPARE(reply.at(0), (QList<QVariant> { true, QString("ok") }));
    QTest::qWait(600);
    s.rpc->requestGetTemperature();
    QVERIFY(temps.wait(Slow));
    for (int nozzle : { 1, 2 }) {
        const float t = temps.at(0).at(nozzle - 1).toFloat();
        if (nozzle == heated)
            QVERIFY2(t > 30 && t < 200, qPrintable(QString::number(t)));
        else
            QCOMPARE(t, 25.0f);
    }
    // The bed is in the printer's own temperature report.
    s.rpc->requestExecuteGCode("M105");
    QVERIFY(reply.wait(Slow));
    QVERIFY2(reply.at(1).at(1).toString().contains(heated ? "B:25.0 /0.0" : "/60.0"),
             qPrintable(reply.at(1).at(1).toString()));
}

void tst_CRpcController::speedAndMoves()
{
    Session s;
    QVERIFY(s.connectAndLogin());
    QSignalSpy setSpeed(s.rpc.data(), &CRpcController::ResponseSetSpeed);
    QSignalSpy getSpeed(s.rpc.data(), &CRpcController::ResponseGetSpeed);
    QSignalSpy moved(s.rpc.data(), &CRpcController::ResponseMoveAxis);

    s.rpc->requestSetSpeed(150);
    QVERIFY(setSpeed.wait(Slow));
    QCOMPARE(setSpeed.at(0), (QList<QVariant> { true, 150 }));
    s.rpc->requestSetSpeed(500);
    QVERIFY(setSpeed.wait(Slow));
    QCOMPARE(setSpeed.at(1), (QList<QVariant> { false, 150 }));
    s.rpc->requestGetSpeed();
    QVERIFY(getSpeed.wait(Slow));
    QCOMPARE(getSpeed.at(0).at(0).toInt(), 150);

    // Moves are relative; a float goes out as the nearest integer.
    s.rpc->requestMoveAxis(1, 0, 10.0f, 0, 0);
    QVERIFY(moved.wait(Slow));
    QCOMPARE(moved.at(0), (QList<QVariant> { true, 10.0f, 0.0f, 0.0f }));
    s.rpc->requestMoveAxis(1, 0, 0, 2.5f, 0);
    QVERIFY(moved.wait(Slow));
    QCOMPARE(moved.at(1), (QList<QVariant> { true, 10.0f, 3.0f, 0.0f }));
    s.rpc->requestMoveAxis(-1, 0, -50.0f, 0, 0);
    QVERIFY(moved.wait(Slow));
    QCOMPARE(moved.at(2), (QList<QVariant> { true, 0.0f, 3.0f, 0.0f }));
}

void tst_CRpcController::printLifecycle()
{
    Session s;
    // The simulator prints a second per 2 KiB: this print lasts long enough
    // for a slow test to see it run, pause and stop.
    QFile job(QDir(s.storage.path()).filePath("long.gcode"));
    QVERIFY(job.open(QIODevice::WriteOnly));
    QCOMPARE(job.write(QByteArray(64 * 1024, ';')), qint64(64 * 1024));
    job.close();
    QVERIFY(s.connectAndLogin());
    QSignalSpy selected(s.rpc.data(), &CRpcController::ResponseSelectFile);
    QSignalSpy started(s.rpc.data(), &CRpcController::ResponseStartPrinting);
    QSignalSpy paused(s.rpc.data(), &CRpcController::ResponsePausePrinting);
    QSignalSpy stopped(s.rpc.data(), &CRpcController::ResponseStopPrinting);
    QSignalSpy progress(s.rpc.data(), &CRpcController::ResponseGetPrintingProgress);

    s.rpc->requestGetPrintingProgress();
    QVERIFY(progress.wait(Slow));
    QCOMPARE(progress.at(0), (QList<QVariant> { false, 0 }));

    s.rpc->requestSelectFile(0, "../" + QFileInfo(s.storage.path()).fileName() + "/a.gcode");
    QVERIFY(selected.wait(Slow));
    QCOMPARE(selected.at(0).at(0).toBool(), false);
    s.rpc->requestSelectFile(0, "missing.gcode");
    QVERIFY(selected.wait(Slow));
    QCOMPARE(selected.at(1).at(0).toBool(), false);
    s.rpc->requestSelectFile(0, "long.gcode");
    QVERIFY(selected.wait(Slow));
    QCOMPARE(selected.at(2).at(0).toBool(), true);

    s.rpc->requestStartPrinting();
    QVERIFY(started.wait(Slow));
    QCOMPARE(started.at(0).at(0).toBool(), true);
    QTest::qWait(500);
    s.rpc->requestGetPrintingProgress();
    QVERIFY(progress.wait(Slow));
    QCOMPARE(progress.at(1).at(0).toBool(), true);
    const int first = progress.at(1).at(1).toInt();
    QTest::qWait(800);
    s.rpc->requestGetPrintingProgress();
    QVERIFY(progress.wait(Slow));
    QVERIFY2(progress.at(2).at(1).toInt() > first,
             qPrintable(QString("%1 then %2").arg(first).arg(progress.at(2).at(1).toInt())));

    s.rpc->requestPausePrinting();
    QVERIFY(paused.wait(Slow));
    QCOMPARE(paused.at(0).at(0).toBool(), true);
    s.rpc->requestStartPrinting(); // resumes
    QVERIFY(started.wait(Slow));
    QCOMPARE(started.at(1).at(0).toBool(), true);
    s.rpc->requestStopPrinting();
    QVERIFY(stopped.wait(Slow));
    QCOMPARE(stopped.at(0).at(0).toBool(), true);
    s.rpc->requestStopPrinting();
    QVERIFY(stopped.wait(Slow));
    QCOMPARE(stopped.at(1).at(0).toBool(), false);
}

void tst_CRpcController::listings()
{
    Session s;
    QVERIFY(s.connectAndLogin());
    QSignalSpy files(s.rpc.data(), &CRpcController::ResponseGetFilesList);
    QSignalSpy dirs(s.rpc.data(), &CRpcController::ResponseGetDirList);

    s.rpc->requestGetFilesList(0, "");
    // A second listing while one runs fails at once.
    s.rpc->requestGetDirList(0, "");
    QCOMPARE(dirs.count(), 1);
    QCOMPARE(dirs.at(0), (QList<QVariant> { false, 0, QStringList() }));
    QVERIFY(files.wait(Slow));
    QCOMPARE(files.at(0),
             (QList<QVariant> { true, 0, QStringList { "a.gcode", "b.gcode", "part.gcode" } }));
    QCOMPARE(s.sim.lines().filter("rpc-request: get_file_name").size(), 3);

    s.rpc->requestGetDirList(0, "/");
    QVERIFY(dirs.wait(Slow));
    QCOMPARE(dirs.at(1), (QList<QVariant> { true, 0, QStringList { "sub1", "sub2" } }));

    s.rpc->requestGetFilesList(0, "sub1");
    QVERIFY(files.wait(Slow));
    QCOMPARE(files.at(1), (QList<QVariant> { true, 0, QStringList { "inner.gcode" } }));

    // An empty folder, and one outside the storage, end with ok false.
    s.rpc->requestGetFilesList(0, "sub2");
    QVERIFY(files.wait(Slow));
    QCOMPARE(files.at(2), (QList<QVariant> { false, 0, QStringList() }));
    s.rpc->requestGetDirList(0, "..");
    QVERIFY(dirs.wait(Slow));
    QCOMPARE(dirs.at(2).at(0).toBool(), false);
}

void tst_CRpcController::busySenderRefusesAtOnce()
{
    Session s;
    QVERIFY(s.connectAndLogin());
    QSignalSpy temps(s.rpc.data(), &CRpcController::ResponseGetTemperature);
    QSignalSpy gcode(s.rpc.data(), &CRpcController::ResponseExecuteGCode);

    s.rpc->requestGetTemperature();
    s.rpc->requestExecuteGCode("G28");
    QCOMPARE(gcode.count(), 1);
    QCOMPARE(gcode.at(0).at(0).toBool(), false);
    QCOMPARE(gcode.at(0).at(1).toString(), QString("Waiting response"));
    s.rpc->requestGetTemperature();
    QCOMPARE(temps.count(), 1);
    QCOMPARE(temps.at(0), (QList<QVariant> { -273.0f, -273.0f }));

    // The first request's reply still arrives.
    QVERIFY(temps.wait(Slow));
    QCOMPARE(temps.at(1), (QList<QVariant> { 25.0f, 25.0f }));
}

void tst_CRpcController::timeoutReleasesRequest()
{
    // Replies come 3 s late: well after the real 1 s reply time-out.
    Session s("rpc-delay=3000");
    QVERIFY(s.connectAndLogin());
    s.rpc->setTimeouts(CRpcController::ReplyTimeoutMs, Slow, Slow);
    QSignalSpy temps(s.rpc.data(), &CRpcController::ResponseGetTemperature);
    QSignalSpy speed(s.rpc.data(), &CRpcController::ResponseGetSpeed);
    QSignalSpy timeouts(s.rpc.data(), &CRpcController::ResponseWaitTimeout);

    QElapsedTimer timer;
    timer.start();
    s.rpc->requestGetTemperature();
    QVERIFY(timeouts.wait(Slow));
    QVERIFY2(timer.elapsed() >= CRpcController::ReplyTimeoutMs - 100,
             qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(temps.count(), 0);

    // The next request goes out instead of being refused as busy...
    const int from = s.sim.lines().size();
    s.rpc->requestGetSpeed();
    QCOMPARE(speed.count(), 0);
    QVERIFY(s.sim.waitForLine("rpc-request: get_speed", Slow, from) >= 0);
    QVERIFY(timeouts.wait(Slow));
    QCOMPARE(speed.count(), 0);

    // ...and the late replies still come, each as the answer to its own
    // request: a last request that is waited for comes back after both.
    s.rpc->setTimeouts(Slow, Slow, Slow);
    s.rpc->requestGetTemperature();
    QTRY_COMPARE_WITH_TIMEOUT(temps.count(), 2, Slow);
    QCOMPARE(temps.at(0), (QList<QVariant> { 25.0f, 25.0f }));
    QCOMPARE(temps.at(1), (QList<QVariant> { 25.0f, 25.0f }));
    QCOMPARE(speed.count(), 1);
    QCOMPARE(timeouts.count(), 2);
}

void tst_CRpcController::lateReplyLeavesTheNewerWait()
{
    // Replies come 1.5 s after their requests, past the 1 s time-out: the
    // first request's late reply arrives while the second one waits, and
    // does not end that wait.
    Session s("rpc-delay=1500");
    QVERIFY(s.connectAndLogin());
    s.rpc->setTimeouts(CRpcController::ReplyTimeoutMs, Slow, Slow);
    QSignalSpy moves(s.rpc.data(), &CRpcController::ResponseMoveAxis);
    QSignalSpy gcode(s.rpc.data(), &CRpcController::ResponseExecuteGCode);
    QSignalSpy timeouts(s.rpc.data(), &CRpcController::ResponseWaitTimeout);
    QList<bool> late;
    QObject::connect(s.rpc.data(), &CRpcController::ResponseMoveAxis, s.rpc.data(),
                     [&] { late << s.rpc->isAnsweringLate(); });
    QObject::connect(s.rpc.data(), &CRpcController::ResponseWaitTimeout, s.rpc.data(), [&] {
        if (timeouts.count() == 1)
            s.rpc->requestExecuteGCode("M114");
    });
    s.rpc->requestMoveAxis(1, 0, 10, 0, 0);
    QTRY_COMPARE_WITH_TIMEOUT(moves.count(), 1, Slow);
    QCOMPARE(moves.at(0).at(0).toBool(), true);
    QCOMPARE(late, QList<bool> { true });
    QCOMPARE(gcode.count(), 0);
    // The line's own time-out still comes, then its late answer.
    QTRY_COMPARE_WITH_TIMEOUT(timeouts.count(), 2, Slow);
    QTRY_COMPARE_WITH_TIMEOUT(gcode.count(), 1, Slow);
    QCOMPARE(gcode.at(0).at(0).toBool(), true);
    QVERIFY(!s.rpc->isAnsweringLate());
}

void tst_CRpcController::listingTimeout()
{
    // Replies come 3 s late: well after the real 1 s reply time-out.
    Session s("rpc-delay=3000");
    QVERIFY(s.connectAndLogin());
    s.rpc->setTimeouts(CRpcController::ReplyTimeoutMs, Slow, Slow);
    QSignalSpy dirs(s.rpc.data(), &CRpcController::ResponseGetDirList);
    QSignalSpy timeouts(s.rpc.data(), &CRpcController::ResponseWaitTimeout);

    // An unanswered listing ends as failed instead of blocking every later one.
    s.rpc->requestGetDirList(0, QString());
    QVERIFY(dirs.wait(Slow));
    QCOMPARE(dirs.at(0), (QList<QVariant> { false, 0, QStringList() }));
    QCOMPARE(timeouts.count(), 1);
    s.rpc->requestGetDirList(0, QString());
    QCOMPARE(dirs.count(), 1); // not refused at once: a new listing started
    QVERIFY(dirs.wait(Slow));
    QCOMPARE(dirs.count(), 2);
}

void tst_CRpcController::wrongIdIgnored()
{
    Session s("rpc-wrong-id");
    QVERIFY(s.connectAndLogin());
    QSignalSpy temps(s.rpc.data(), &CRpcController::ResponseGetTemperature);
    s.rpc->requestGetTemperature();
    QVERIFY(temps.wait(Slow));
    QTest::qWait(100);
    QCOMPARE(temps.count(), 1);
    QCOMPARE(temps.at(0), (QList<QVariant> { 25.0f, 25.0f }));
}

void tst_CRpcController::errorReplies()
{
    Session s("rpc-error");
    QVERIFY(s.connectAndLogin());
    // Each error reply must stop the reply timer, which then never fires.
    const int replyMs = 2000;
    s.rpc->setTimeouts(replyMs, Slow, Slow);
    QSignalSpy temps(s.rpc.data(), &CRpcController::ResponseGetTemperature);
    QSignalSpy gcode(s.rpc.data(), &CRpcController::ResponseExecuteGCode);
    QSignalSpy moved(s.rpc.data(), &CRpcController::ResponseMoveAxis);
    QSignalSpy printing(s.rpc.data(), &CRpcController::ResponseErrorPrinting);
    QSignalSpy files(s.rpc.data(), &CRpcController::ResponseGetFilesList);
    QSignalSpy timeouts(s.rpc.data(), &CRpcController::ResponseWaitTimeout);

    s.rpc->requestGetTemperature();
    QVERIFY(temps.wait(Slow));
    QCOMPARE(temps.at(0), (QList<QVariant> { -273.0f, -273.0f }));
    s.rpc->requestExecuteGCode("G28");
    QVERIFY(gcode.wait(Slow));
    QCOMPARE(gcode.at(0), (QList<QVariant> { false, QString("Printer busy") }));
    s.rpc->requestMoveAxis(1, 0, 10, 0, 0);
    QVERIFY(moved.wait(Slow));
    QCOMPARE(moved.at(0), (QList<QVariant> { false, 0.0f, 0.0f, 0.0f }));
    s.rpc->requestStartPrinting();
    QVERIFY(printing.wait(Slow));
    s.rpc->requestGetFilesList(0, "");
    QVERIFY(files.wait(Slow));
    QCOMPARE(files.at(0), (QList<QVariant> { false, 0, QStringList() }));
    QTest::qWait(replyMs + 200);
    QCOMPARE(timeouts.count(), 0);
}

void tst_CRpcController::misbehaviourEndsCleanly_data()
{
    QTest::addColumn<QString>("misbehave");
    QTest::addColumn<bool>("loginWorks");
    QTest::addColumn<bool>("linkDrops");

    QTest::newRow("echo never answered") << "rpc-silent" << false << false;
    QTest::newRow("garbage reply") << "rpc-garbage" << true << false;
    QTest::newRow("frame longer than its data") << "rpc-long-frame" << true << false;
    QTest::newRow("connection dropped") << "rpc-drop" << true << true;
}

void tst_CRpcController::misbehaviourEndsCleanly()
{
    QFETCH(QString, misbehave);
    QFETCH(bool, loginWorks);
    QFETCH(bool, linkDrops);

    Session s(misbehave);
    // A printer that never answers meets the real time-outs; otherwise the
    // login may take its time, and the real reply time-out follows it.
    if (!loginWorks)
        s.rpc->setTimeouts(CRpcController::ReplyTimeoutMs, CRpcController::ConnectTimeoutMs, Slow);
    QSignalSpy timeouts(s.rpc.data(), &CRpcController::ResponseWaitTimeout);
    QSignalSpy dropped(s.rpc.data(), &CRpcController::Disconnected);
    QSignalSpy temps(s.rpc.data(), &CRpcController::ResponseGetTemperature);
    s.connect();
    QVERIFY(s.connected->wait(Slow));
    QCOMPARE(s.connected->at(0).at(0).toBool(), loginWorks);
    if (!loginWorks) {
        // The unanswered echo ends in "not connected", once: the connection
        // time-out, due a second after the reply time-out, adds nothing.
        QCOMPARE(timeouts.count(), 1);
        QTest::qWait(CRpcController::ConnectTimeoutMs);
        QCOMPARE(s.connected->count(), 1);
        return;
    }
    s.rpc->setTimeouts(CRpcController::ReplyTimeoutMs, Slow, Slow);

    s.rpc->requestGetTemperature();
    if (linkDrops) {
        QVERIFY(dropped.wait(Slow));
    } else {
        QVERIFY(timeouts.wait(Slow));
        QCOMPARE(temps.count(), 0);
        // Nothing is left pending: the next request goes out.
        const int from = s.sim.lines().size();
        s.rpc->requestGetSpeed();
        QVERIFY(s.sim.waitForLine("rpc-request: get_speed", Slow, from) >= 0);
        QVERIFY(timeouts.wait(Slow));
    }
}

void tst_CRpcController::overSerialLink()
{
    Session s;
    QVERIFY(!s.sim.ptyPath().isEmpty());
    CUsbSendThread serial(s.sim.ptyPath());
    QVERIFY(serial.isPortOpen());
    {
        CRpcController rpc("user", Password);
        rpc.setTimeouts(Slow, Slow, Slow);
        rpc.setUsbSender(&serial);
        QSignalSpy temps(&rpc, &CRpcController::ResponseGetTemperature);
        QSignalSpy speed(&rpc, &CRpcController::ResponseSetSpeed);
        QSignalSpy moved(&rpc, &CRpcController::ResponseMoveAxis);
        QSignalSpy gcode(&rpc, &CRpcController::ResponseExecuteGCode);
        QSignalSpy files(&rpc, &CRpcController::ResponseGetFilesList);
        QSignalSpy started(&rpc, &CRpcController::ResponseStartPrinting);
        QSignalSpy timeouts(&rpc, &CRpcController::ResponseWaitTimeout);

        rpc.requestGetTemperature();
        QVERIFY(temps.wait(Slow));
        QCOMPARE(temps.at(0), (QList<QVariant> { 25.0f, 25.0f }));
        rpc.requestSetSpeed(120);
        QVERIFY(speed.wait(Slow));
        QCOMPARE(speed.at(0), (QList<QVariant> { true, 120 }));
        // The serial form keeps the float as it is.
        rpc.requestMoveAxis(1, 0, 2.5f, 0, 0);
        QVERIFY(moved.wait(Slow));
        QCOMPARE(moved.at(0), (QList<QVariant> { true, 2.5f, 0.0f, 0.0f }));
        rpc.requestExecuteGCode("G28");
        QVERIFY(gcode.wait(Slow));
        QCOMPARE(gcode.at(0), (QList<QVariant> { true, QString("ok") }));
        rpc.requestGetFilesList(0, QString());
        QVERIFY(files.wait(Slow));
        QCOMPARE(files.at(0),
                 (QList<QVariant> { true, 0, QStringList { "a.gcode", "b.gcode", "part.gcode" } }));
        rpc.requestStartPrinting();
        QVERIFY(started.wait(Slow));
        QCOMPARE(started.at(0).at(0).toBool(), true);
        QCOMPARE(timeouts.count(), 0);
    }
    serial.Finish();
}

void tst_CRpcController::serialSilence()
{
    Session s("silent");
    CUsbSendThread serial(s.sim.ptyPath());
    {
        // The silent line fails each request after the real 200 ms; the
        // reply timer must not give up on the request first.
        CRpcController rpc("user", Password);
        rpc.setTimeouts(Slow, Slow, CUsbCommandSender::CommandTimeout);
        rpc.setUsbSender(&serial);
        QSignalSpy temps(&rpc, &CRpcController::ResponseGetTemperature);
        QSignalSpy speed(&rpc, &CRpcController::ResponseGetSpeed);
        rpc.requestGetTemperature();
        QVERIFY(temps.wait(Slow));
        QCOMPARE(temps.at(0), (QList<QVariant> { -273.0f, -273.0f }));
        // The link is free again for the next request, which fails the same way.
        rpc.requestGetSpeed();
        QVERIFY(speed.wait(Slow));
        QCOMPARE(speed.at(0).at(0).toInt(), 0);
    }
    serial.Finish();
}

void tst_CRpcController::noSender()
{
    CRpcController rpc("user", Password);
    QSignalSpy dropped(&rpc, &CRpcController::Disconnected);
    QSignalSpy timeouts(&rpc, &CRpcController::ResponseWaitTimeout);
    rpc.requestGetTemperature();
    QCOMPARE(dropped.count(), 1);
    QVERIFY(timeouts.wait(Slow));
}

void tst_CRpcController::hostileListingEnds_data()
{
    QTest::addColumn<QList<int>>("indices"); // "cur_file_index" of each reply
    QTest::addColumn<int>("total");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("names");

    QTest::newRow("well-behaved") << QList<int> { 0, 1, 2 } << 3 << true << 3;
    // Cut off, incomplete: not a success.
    QTest::newRow("index that does not advance") << QList<int> { 0, 0 } << 5 << false << 2;
    // Found by fuzzing: the next index overflowed an int. It is past the total.
    QTest::newRow("largest index") << QList<int> { INT_MAX } << INT_MAX << true << 1;
    QTest::newRow("more entries than a storage holds")
        << QList<int> { CRpcController::MaxListingEntries - 1 } << INT_MAX << false << 1;
}

// Replies handed to the controller as its sender hands them over: a printer
// must not keep a listing going forever.
void tst_CRpcController::hostileListingEnds()
{
    QFETCH(QList<int>, indices);
    QFETCH(int, total);
    QFETCH(bool, ok);
    QFETCH(int, names);

    CRpcController rpc("user", Password);
    rpc.setTimeouts(Slow, Slow, Slow);
    QSignalSpy files(&rpc, &CRpcController::ResponseGetFilesList);
    // Without a sender, every step asked for reports the missing link.
    QSignalSpy asked(&rpc, &CRpcController::Disconnected);
    rpc.requestGetFilesList(0, "");
    for (int i = 0; i < indices.size(); ++i) {
        // The step for this reply was asked for (the next one comes 1 ms
        // after a reply, from the event loop).
        QTRY_COMPARE_WITH_TIMEOUT(asked.count(), i + 1, Slow);
        QCOMPARE(files.count(), 0);
        const QVariantMap reply { { "ok", true },
                                  { "file_location", 0 },
                                  { "cur_file_index", indices.at(i) },
                                  { "total_files", total },
                                  { "file_name", QString("f%1").arg(indices.at(i)) } };
        QVERIFY(QMetaObject::invokeMethod(&rpc, "responseCommand", Qt::DirectConnection,
                                          Q_ARG(QString, "get_file_name"), Q_ARG(QVariant, reply)));
    }
    // The last reply ended the listing at once; no further step is asked for.
    QCOMPARE(files.count(), 1);
    QCOMPARE(files.at(0).at(0).toBool(), ok);
    QCOMPARE(files.at(0).at(2).toStringList().size(), names);
    QTest::qWait(20);
    QCOMPARE(asked.count(), indices.size());
}

void tst_CRpcController::printingReplies_data()
{
    QTest::addColumn<bool>("start");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<bool>("pause");
    QTest::addColumn<QString>("signal"); // the one response emitted, or none

    QTest::newRow("start") << true << false << false << "start";
    QTest::newRow("stop") << false << true << false << "stop";
    QTest::newRow("pause") << false << false << true << "pause";
    QTest::newRow("start before stop and pause") << true << true << true << "start";
    QTest::newRow("stop before pause") << false << true << true << "stop";
    QTest::newRow("none set") << false << false << false << QString();
}

// A "printing" reply answers whichever of start, stop and pause it sets first.
void tst_CRpcController::printingReplies()
{
    QFETCH(bool, start);
    QFETCH(bool, stop);
    QFETCH(bool, pause);
    QFETCH(QString, signal);

    CRpcController rpc("user", Password);
    QSignalSpy started(&rpc, &CRpcController::ResponseStartPrinting);
    QSignalSpy stopped(&rpc, &CRpcController::ResponseStopPrinting);
    QSignalSpy paused(&rpc, &CRpcController::ResponsePausePrinting);
    const QVariantMap reply {
        { "ok", true }, { "start", start }, { "stop", stop }, { "pause", pause }
    };
    QVERIFY(QMetaObject::invokeMethod(&rpc, "responseCommand", Qt::DirectConnection,
                                      Q_ARG(QString, "printing"), Q_ARG(QVariant, reply)));
    QCOMPARE(started.count(), signal == "start" ? 1 : 0);
    QCOMPARE(stopped.count(), signal == "stop" ? 1 : 0);
    QCOMPARE(paused.count(), signal == "pause" ? 1 : 0);
    if (!signal.isEmpty()) {
        QSignalSpy &emitted = signal == "start" ? started : signal == "stop" ? stopped : paused;
        QCOMPARE(emitted.at(0).at(0).toBool(), true);
    }
}

QTEST_GUILESS_MAIN(tst_CRpcController)
#include "tst_crpccontroller.moc"
