/*
 * Drives a serial worker thread against a printer simulator on a pty and checks port detection,
 * commands, file uploads, pausing, cancelling and the loss of the line. A test starts the
 * simulator, if need be with a named fault, gets a worker from makeThread() and lets a Report
 * collect the signals. It then compares three views of the same exchange: the Report, the lines in
 * the simulator's serial log and the file in the simulator's storage. Worker signals reach the
 * Report through the test's event loop, so results are awaited with the QTRY macros; where timing
 * matters, a slot runs directly in the worker instead. cleanup() joins the workers before it stops
 * the simulator.
 */
#include "filefixtures.h"
#include <QtTest>

#include <QDataStream>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

#include "busycores.h"
#include "cusbsendthread.h"
#include "cword.h"
#include "printersimulator.h"

using TestSupport::BusyCores;
using TestSupport::PrinterSimulator;

namespace {

using TestSupport::readFile;
using TestSupport::writeFile;

// Makes repeatable bytes: the same seed gives the same sequence, so a shorter pattern is the
// beginning of a longer one, and another seed gives other content. The arithmetic is unsigned and
// wraps at 32 bits, which is well defined in C++.
QByteArray pattern(int size, int seed = 1)
{
    // May stay uninitialized because the loop writes each byte; a size of 0 gives an empty array.
    QByteArray data(size, Qt::Uninitialized);
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (int i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        // Takes bits 16 to 23, since the lowest bits of such a generator repeat after very few
        // steps.
        data[i] = char(x >> 16);
    }
    return data;
}

// What one serial thread reports.
struct Report
{
    QStringList responses;
    QList<QByteArray> replies;
    QStringList texts;
    QList<int> progress;
    // Sum over the Bytes signals; binaryUpload() shows that it covers the body lines with their
    // newlines, but neither the start nor the end line.
    quint64 bytes = 0;
    int finished = 0;
    int outcomes = 0;
    int linesLost = 0;
    bool success = false;
    QString outcomeText;
};

// Waits that end as soon as the simulator has done its part; the bound only
// matters when something hangs, and a loaded machine is slow.
constexpr int Bound = 30000;

// After the clock time there may be a space or the end of the text, because the outcome of an
// upload goes on with a sentence about the file left on the printer.
const QRegularExpression readTimeout(QStringLiteral("^ERROR:Wait read response timeout "
                                                    "\\d\\d:\\d\\d:\\d\\d(\\s|$)"));

} // namespace

class tst_CUsbSendThread : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void bodyLines_data();
    void bodyLines();
    void detection_data();
    void detection();
    void commandReply_data();
    void commandReply();
    void commandTimeout();
    void binaryUpload();
    void textUpload();
    void emptyFile();
    void resends_data();
    void resends();
    void printerCancels();
    void fileEndNotConfirmed();
    void silentPrinterTimesOut();
    void uploadsWholeUnderLoad_data();
    void uploadsWholeUnderLoad();
    void stalledPrinterWithinTimeout();
    void pauseHoldsAndKeepsCommand();
    void cancelWakesPausedUpload();
    void cancelSaysWhatThePrinterKeeps_data();
    void cancelSaysWhatThePrinterKeeps();
    void finishEndsPausedUpload();
    void lineGoesAway();
    void lineLossNoticedWhenItHappens_data();
    void lineLossNoticedWhenItHappens();
    void missingPortAnswersEveryRequest();

private:
    bool startSim(const QStringList &misbehave = QStringList());
    CUsbSendThread *makeThread(Report *report, const QString &port = QString());
    QList<QByteArray> serialLines() const;
    // Searches what the simulator itself has reported, not the serial log. Tests use it before
    // they read a stored file, since the worker may be done before the simulator has said so.
    bool simSaw(const QString &prefix) { return m_sim->waitForLine(prefix, Bound) >= 0; }
    // Pauses the upload from the worker itself right after its first accepted
    // line: the second line is then the one under way, so the upload stops
    // after exactly two body lines however slowly the test runs.
    void pauseAfterFirstLine(CUsbSendThread *thread);

    QTemporaryDir *m_dir = nullptr;
    PrinterSimulator *m_sim = nullptr;
    // Filled by makeThread() and emptied by cleanup(); detection() keeps its thread on the stack
    // instead.
    QList<CUsbSendThread *> m_threads;
};

void tst_CUsbSendThread::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    m_sim = new PrinterSimulator;
}

void tst_CUsbSendThread::cleanup()
{
    qDeleteAll(m_threads); // each stops and joins its worker
    m_threads.clear();
    // Null after missingPortAnswersEveryRequest(), which deletes the simulator early.
    if (m_sim)
        QVERIFY(m_sim->stop());
    delete m_sim;
    m_sim = nullptr;
    delete m_dir;
    m_dir = nullptr;
}

bool tst_CUsbSendThread::startSim(const QStringList &misbehave)
{
    QStringList args { QStringLiteral("--storage"), m_dir->filePath(QStringLiteral("printer")),
                       QStringLiteral("--trace"), m_dir->filePath(QStringLiteral("trace")) };
    if (!misbehave.isEmpty())
        args << QStringLiteral("--misbehave") << misbehave.join(QLatin1Char(','));
    // The reason is logged here because the caller's QVERIFY would show no more than a false
    // result.
    if (!m_sim->start(args)) {
        qWarning() << m_sim->errorString();
        return false;
    }
    return !m_sim->ptyPath().isEmpty();
}

QList<QByteArray> tst_CUsbSendThread::serialLines() const
{
    QByteArray all = readFile(m_dir->filePath(QStringLiteral("trace/serial.log")));
    // Drops the final newline, which would otherwise add an empty last entry; "a\nb\n" gives two
    // lines. An empty log gives an empty list rather than one empty line.
    if (all.endsWith('\n'))
        all.chop(1);
    return all.isEmpty() ? QList<QByteArray>() : all.split('\n');
}

CUsbSendThread *tst_CUsbSendThread::makeThread(Report *r, const QString &port)
{
    // Only a null port stands for the simulator's. An empty but non-null one, such as QString(""),
    // is passed on as it is, and missingPortAnswersEveryRequest() uses that to get a thread
    // without a port.
    auto *thread = new CUsbSendThread(port.isNull() ? m_sim->ptyPath() : port);
    m_threads << thread;
    // With the test object as context, what the worker emits is queued to the test's thread. The
    // Report is thus written in that one thread and needs no lock, but it changes only while
    // events are processed.
    connect(thread, &CUsbSendThread::Response, this, [r](QString s) { r->responses << s; });
    connect(thread, &CUsbSendThread::ResponseCommand, this, [r](QByteArray b) { r->replies << b; });
    connect(thread, &CUsbSendThread::SetText, this, [r](QString s) { r->texts << s; });
    connect(thread, &CUsbSendThread::SetProgress, this, [r](int p) { r->progress << p; });
    connect(thread, &CUsbSendThread::Bytes, this, [r](uint b) { r->bytes += b; });
    connect(thread, &CUsbSendThread::FinishSendingFile, this, [r]() { ++r->finished; });
    connect(thread, &CUsbSendThread::LineLost, this, [r]() { ++r->linesLost; });
    connect(thread, &CUsbSendThread::Outcome, this, [r](bool ok, QString text) {
        ++r->outcomes;
        r->success = ok;
        r->outcomeText = text;
    });
    return thread;
}

void tst_CUsbSendThread::pauseAfterFirstLine(CUsbSendThread *thread)
{
    // Shared, so the flag lives as long as the connection that holds it, well after this function
    // has returned.
    auto done = std::make_shared<std::atomic<bool>>(false);
    connect(
        thread, &CUsbSendThread::SetProgress, thread,
        [thread, done](int) {
            // exchange() returns the old value, so the first progress signal pauses and later ones
            // do nothing. A second upload on the same thread therefore runs without a pause, as
            // cancelWakesPausedUpload() needs.
            if (!done->exchange(true))
                thread->ResPauCan(PauseCode);
        },
        Qt::DirectConnection);
}

// The last field is the XOR of the character codes of the hexadecimal text, not of the raw bytes.
// For 01AB, '0' ^ '1' is 1 and 'A' ^ 'B' is 3, which together give 2; for 616263 the pairs give 7,
// 4 and 5, together 6.
void tst_CUsbSendThread::bodyLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("two bytes") << CUsbSendThread::prepareSendingArr("\x01\xab", 2)
                               << QByteArray("FILE_BODY_B:01AB:2\n");
    QTest::newRow("abc") << CUsbSendThread::prepareSendingArr("abc", 3)
                         << QByteArray("FILE_BODY_B:616263:6\n");
    // The length is passed separately, so a zero byte is data and does not end the piece. Two
    // equal digits cancel out, hence the checksum 0.
    QTest::newRow("zero byte") << CUsbSendThread::prepareSendingArr("\0", 1)
                               << QByteArray("FILE_BODY_B:00:0\n");
    // Text goes out as 16-bit units with the low byte first: A is 0x0041 and becomes 4100, whose
    // digits XOR to 5.
    QTest::newRow("text A") << CUsbSendThread::prepareSendingStr(QStringLiteral("A"))
                            << QByteArray("FILE_BODY:4100:5\n");
    QTest::newRow("text beyond Latin-1")
        << CUsbSendThread::prepareSendingStr(QString(QChar(0x20ac))) // low byte first
        << QByteArray("FILE_BODY:AC20:") + QByteArray::number('A' ^ 'C' ^ '2' ^ '0') + "\n";
    QTest::newRow("empty text line")
        << CUsbSendThread::prepareSendingStr(QString()) << QByteArray("FILE_BODY::0\n");
}

// The lines were already built by the data function, so all that is left here is the comparison.
void tst_CUsbSendThread::bodyLines()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, expected);
    QCOMPARE(line, expected);
}

void tst_CUsbSendThread::detection_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("timeoutMs");
    // A port that answers gets a generous wait; a silent one the real second.
    QTest::newRow("answers IT IS ME and more") << QString() << true << Bound;
    QTest::newRow("answers in lower case") << "lowercase" << false << Bound;
    // QTest expects each value to have exactly the type of its column, so the constant is cast to
    // int.
    QTest::newRow("never answers") << "silent" << false << int(CUsbSendThread::DetectTimeoutMs);
}

void tst_CUsbSendThread::detection()
{
    QFETCH(QString, fault);
    QFETCH(bool, found);
    QFETCH(int, timeoutMs);
    QVERIFY(startSim(fault.isEmpty() ? QStringList() : QStringList { fault }));
    // Built without a port and used directly from the test's thread; the worker is not needed to
    // look for a printer.
    CUsbSendThread thread(QString(), nullptr);
    // A port that cannot be opened and the skipped ttyUSB0 come first.
    const bool ok = thread.autoDetectPort({ m_dir->filePath(QStringLiteral("no-such-tty")),
                                            QStringLiteral("ttyUSB0"), m_sim->ptyPath() },
                                          timeoutMs);
    QCOMPARE(ok, found);
    // A search that fails must leave no port open and no name behind, even though the simulator's
    // port was opened to ask it.
    QCOMPARE(thread.isPortOpen(), found);
    QCOMPARE(thread.getPortName(), found ? m_sim->ptyPath() : QString());
    // The question arrives exactly once, whether the answer is right, in the wrong case or
    // missing.
    QCOMPARE(serialLines(), QList<QByteArray> { "WHO ARE YOU" });
}

void tst_CUsbSendThread::commandReply_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("in one piece") << QString();
    QTest::newRow("in three pieces arriving apart") << "burst";
    QTest::newRow("late, a third at each adapter tick") << "adapter-tick";
}

void tst_CUsbSendThread::commandReply()
{
    QFETCH(QString, fault);
    QVERIFY(startSim(fault.isEmpty() ? QStringList() : QStringList { fault }));
    Report r;
    CUsbSendThread *thread = makeThread(&r);
    QByteArray params;
    {
        // The parameters are one QVariant around an empty map, written as upper-case hexadecimal
        // below.
        QDataStream out(&params, QIODevice::WriteOnly);
        out << QVariant(QVariantMap());
    }
    const QByteArray command = "get_speed:" + params.toHex().toUpper();
    thread->sendCommand(Bound, command);
    QTRY_COMPARE_WITH_TIMEOUT(r.replies.size(), 1, Bound);
    // The whole line, however it was split on the way.
    const QByteArray reply = r.replies.first();
    QVERIFY2(reply.startsWith("COMMAND:get_speed:"), reply);
    // The newline comes with the last piece. Together with the count of 1 above, this shows that
    // the pieces were joined and not reported one by one.
    QVERIFY2(reply.endsWith(":\n"), reply);
    QVERIFY(r.responses.isEmpty());
    QCOMPARE(serialLines(), QList<QByteArray> { "COMMAND:" + command });

    // The worker went back to sleep: the command is not sent again.
    QTest::qWait(100);
    QCOMPARE(serialLines().size(), 1);
    // Pausing and resuming with no upload under way must not make the worker repeat its last
    // command.
    thread->ResPauCan(PauseCode);
    thread->ResPauCan(ResumeCode);
    QTest::qWait(100);
    QCOMPARE(serialLines().size(), 1);
    QCOMPARE(r.replies.size(), 1);
}

void tst_CUsbSendThread::commandTimeout()
{
    QVERIFY(startSim({ QStringLiteral("silent") }));
    Report r;
    CUsbSendThread *thread = makeThread(&r);
    thread->sendCommand(200, "get_speed:00");
    // A time-out is reported through Response with a text; ResponseCommand, which carries printer
    // lines, must stay quiet.
    QTRY_COMPARE_WITH_TIMEOUT(r.responses.size(), 1, Bound);
    QVERIFY2(readTimeout.match(r.responses.first()).hasMatch(), qPrintable(r.responses.first()));
    QVERIFY(r.replies.isEmpty());
}

void tst_CUsbSendThread::binaryUpload()
{
    QVERIFY(startSim());
    // 1300 bytes make two full pieces of 512 and a last one of 276.
    const QByteArray data = pattern(1300);
    const QString path = m_dir->filePath(QStringLiteral("part.gcode"));
    QVERIFY(writeFile(path, data));
    Report r;
    CUsbSendThread *thread = makeThread(&r);
    thread->sendBinaryFile(10000, path);
    QTRY_COMPARE_WITH_TIMEOUT(r.finished, 1, Bound);
    QCOMPARE(r.outcomes, 1);
    QVERIFY(r.success);
    // Rounded percentages of the bytes taken: 512 of 1300 is 39.4, 1024 is 78.8 and shows as 79,
    // and the third piece makes 100. The second 100 follows once the file end is confirmed.
    QCOMPARE(r.progress, (QList<int> { 39, 79, 100, 100 }));
    // Waits until the simulator has ended the file, so that the stored copy is complete when it is
    // read on the next line.
    QVERIFY(simSaw(QStringLiteral("serial: end part.gcode 1300")));
    QCOMPARE(readFile(m_dir->filePath(QStringLiteral("printer/part.gcode"))), data);

    const QList<QByteArray> lines = serialLines();
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.first(), QByteArray("FILE_START:part.gcode"));
    const int pieces[] = { 512, 512, 276 };
    quint64 bytes = 0;
    for (int i = 0; i < 3; ++i) {
        const QByteArray piece = data.mid(i * 512, pieces[i]);
        const QByteArray hex = piece.toHex().toUpper();
        QCOMPARE(hex.size(), pieces[i] * 2);
        int sum = 0;
        // Repeats the checksum independently of prepareSendingArr(), so an error there would not
        // hide itself.
        for (char c : hex)
            sum ^= uchar(c);
        QCOMPARE(lines.at(1 + i), "FILE_BODY_B:" + hex + ':' + QByteArray::number(sum));
        // The log entries have lost their newline in serialLines(); the 1 adds it back, as the
        // worker counts it.
        bytes += lines.at(1 + i).size() + 1;
    }
    QCOMPARE(lines.last(), QByteArray("FILE_END:"));
    QCOMPARE(r.bytes, bytes);
}

void tst_CUsbSendThread::textUpload()
{
    QVERIFY(startSim());
    const QString path = m_dir->filePath(QStringLiteral("start.gcode"));
    // The degree sign takes two bytes in UTF-8 but travels as one 16-bit unit, so this shows that
    // text is decoded before sending and stored as UTF-8 again.
    QVERIFY(writeFile(path, QStringLiteral("G28\n; temp 200\u00b0\nM104 S200\n").toUtf8()));
    Report r;
    CUsbSendThread *thread = makeThread(&r);
    thread->sendFile(10000, path);
    QTRY_COMPARE_WITH_TIMEOUT(r.finished, 1, Bound);
    QVERIFY(r.success);
    // Text progress goes by lines, not bytes: one of three is 33 and two are 67. By bytes the
    // first line would be 4 of 27, or 15.
    QCOMPARE(r.progress, (QList<int> { 33, 67, 100, 100 }));
    QVERIFY(simSaw(QStringLiteral("serial: end start.gcode")));
    // The prepared line ends with a newline that the log entry no longer has, hence trimmed().
    QCOMPARE(serialLines().at(1),
             CUsbSendThread::prepareSendingStr(QStringLiteral("G28")).trimmed());
    QCOMPARE(QString::fromUtf8(readFile(m_dir->filePath(QStringLiteral("printer/start.gcode")))),
             QStringLiteral("G28\n; temp 200\u00b0\nM104 S200\n"));
}

void tst_CUsbSendThread::emptyFile()
{
    QVERIFY(startSim());
    const QString path = m_dir->filePath(QStringLiteral("empty.gcode"));
    QVERIFY(writeFile(path, QByteArray()));
    Report r;
    CUsbSendThread *thread = makeThread(&r);
    thread->sendBinaryFile(10000, path);
    QTRY_COMPARE_WITH_TIMEOUT(r.finished, 1, Bound);
    QVERIFY(r.success);
    // With no body line there is no step to report, just the final 100. The printer still gets a
    // start and an end, and so holds an empty file.
    QCOMPARE(r.progress, QList<int> { 100 });
    QCOMPARE(serialLines(), (QList<QByteArray> { "FILE_START:empty.gcode", "FILE_END:" }));
}

void tst_CUsbSendThread::resends_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("success");
    // How often the first body line appears in the log. Eight requests to resend lead to a ninth
    // sending that is accepted; a ninth request ends the upload, so nine is the limit in each row.
    QTest::addColumn<int>("firstLineSent");
    QTest::newRow("8 RESPONDs then OK") << "respond=8" << true << 9;
    QTest::newRow("9 RESPONDs") << "respond=9" << false << 9;
    QTest::newRow("checksum never right") << "bad-checksum" << false << 9;
}

void tst_CUsbSendThread::resends()
{
    QFETCH(QString, fault);
    QFETCH(bool, success);
    QFETCH(int, firstLineSent);
    QVERIFY(startSim({ fault }));
    // 1000 bytes make two pieces, 512 and 488. In the failing rows the second one must never be
    // sent.
    const QByteArray data = pattern(1000);
    const QString path = m_dir->filePath(QStringLiteral("r.gcode"));
    QVERIFY(writeFile(path, data));
    Report r;
    CUsbSendThread *thread = makeThread(&r);
    thread->sendBinaryFile(10000, path);
    QTRY_COMPARE_WITH_TIMEOUT(r.finished, 1, Bound);
    QCOMPARE(r.success, success);
    // The file end is sent after a failure too, so the simulator reports an end in each row.
    QVERIFY(simSaw(QStringLiteral("serial: end")));

    const QList<QByteArray> lines = serialLines();
    const QByteArray first = CUsbSendThread::prepareSendingArr(data.constData(), 512).trimmed();
    QCOMPARE(lines.count(first), firstLineSent);
    QCOMPARE(lines.last(), QByteArray("FILE_END:"));
    if (success) {
        QCOMPARE(r.progress.last(), 100);
        QCOMPARE(readFile(m_dir->filePath(QStringLiteral("printer/r.gcode"))), data);
    } else {
        // Given up after the ninth answer: straight to the file end, and the
        // file the printer made holds nothing.
        QCOMPARE(lines.size(), 1 + 9 + 1);
        // No line was accepted, so the single report is 0.
        QCOMPARE(r.progress, QList<int> { 0 });
        QCOMPARE(r.outcomeText, QStringLiteral("The printer did not take a line after 9 tries. An "
                                               "empty file r.gcode stays on the printer."));
        QCOMPARE(readFile(m_dir->filePath(QStringLiteral("printer/r.gcode"))), QByteArray());
    }
}

void tst_CUsbSendThread::printerCancels()
{
    // The simulator takes the first body line and answers the second with a cancel.
    QVERIFY(startSim({ QStringLiteral("serial-cancel=2") }));
    const QString path = m_dir->filePath(QStringLiteral("c.gcode"));
    QVERIFY(writeFile(path, pattern(1300)));
    Report r;
    CUsbSendThread *thread = makeThread(&r);
    thread->sendBinaryFile(10000, path);
    QTRY_COMPARE_WITH_TIMEOUT(r.finished, 1, Bound);
    QVERIFY(!r.success);
    // Its own cancel, not the user's, and the line it took stays on it.
    QCOMPARE(r.outcomeText,
             QStringLiteral("The printer cancelled the upload. A partial file c.gcode stays on the "
                            "printer: 512 of its %1 bytes.")
                 .arg(QLocale().toString(1300)));
    QVERIFY(simSaw(QStringLiteral("serial: end c.gcode 512")));
    // The first 39 is for the line that was taken, 512 of 1300 bytes. The second comes at the end
    // and repeats the value, since the cancelled line does not count.
    QCOMPARE(r.progress, (QList<int> { 39, 39 }));
    const QList<QByteArray> lines = serialLines();
    QCOMPARE(lines.size(), 4); // start, line 1, line 2 (cancelled), end
    QCOMPARE(lines.last(), QByteArray("FILE_END:"));
}

void tst_CUsbSendThread::fileEndNotConfirmed()
{
    QVERIFY(startSim({ QStringLiteral("fileend-error") }));
    const QString path = m_dir->filePath(QStringLiteral("f.gcode"));
    QVERIFY(writeFile(path, pattern(600)));
    Report r;
    CUsbSendThread *thread = makeThread(&r);
    thread->sendBinaryFile(10000, path);
    QTRY_COMPARE_WITH_TIMEOUT(r.finished, 1, Bound);
    QVERIFY(!r.success);
    // Both body lines are sent here, but without a confirmed file end the last report must stay
    // below 100, the value that stands for a complete file.
    QVERIFY(r.progress.last() < 100);
}

void tst_CUsbSendThread::silentPrinterTimesOut()
{
    QVERIFY(startSim({ QStringLiteral("silent") }));
    const QString path = m_dir->filePath(QStringLiteral("s.gcode"));
    QVERIFY(writeFile(path, pattern(600)));
    Report r;
    CUsbSendThread *thread = makeThread(&r);
    thread->sendBinaryFile(300, path);
    QTRY_COMPARE_WITH_TIMEOUT(r.finished, 1, Bound);
    QVERIFY(!r.success);
    QCOMPARE(r.progress, QList<int> { 0 });
    QVERIFY2(readTimeout.match(r.outcomeText).hasMatch(), qPrintable(r.outcomeText));
    // The unanswered start may have made the file.
    QVERIFY2(r.outcomeText.endsWith(" An empty file s.gcode may stay on the printer."),
             qPrintable(r.outcomeText));
    QVERIFY(r.texts.contains(r.outcomeText));
    // With the start unanswered, neither a body line nor a file end follows, unlike a failure
    // later in the upload.
    QCOMPARE(serialLines(), QList<QByteArray> { "FILE_START:s.gcode" });
}

void tst_CUsbSendThread::uploadsWholeUnderLoad_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("pieces"); // body lines of each upload
    // Pieces 3 ms apart make one reply only while the machine keeps up, so
    // that case gets many replies; each adapter tick takes 16 ms.
    QTest::newRow("answers in three pieces 3 ms apart") << "burst" << 40;
    QTest::newRow("answers late, a third at each adapter tick") << "adapter-tick" << 10;
}

// A reply split over several reads, with pauses stretched by a machine whose
// every core is busy, is still one reply: every upload arrives whole and is
// reported as such.
void tst_CUsbSendThread::uploadsWholeUnderLoad()
{
    QFETCH(QString, fault);
    QFETCH(int, pieces);
    QVERIFY(startSim({ fault }));
    Report r;
    CUsbSendThread *thread = makeThread(&r);
    // Keeps the cores busy until the end of the function, through all uploads.
    BusyCores load;
    constexpr int Uploads = 6;
    for (int i = 1; i <= Uploads; ++i) {
        const QString name = QStringLiteral("load%1.gcode").arg(i);
        // Size and content both change with i, so an upload cannot pass by matching the file of
        // the one before.
        const QByteArray data = pattern((pieces - 1) * CUsbSendThread::PieceSize + 100 * i, i);
        const QString path = m_dir->filePath(name);
        QVERIFY(writeFile(path, data));
        // Remembers how many lines the simulator has printed, so that the wait below looks at new
        // ones only.
        const int from = m_sim->lines().size();
        thread->sendBinaryFile(10000, path);
        // One Report serves all uploads and its counters are never reset, so finished must reach
        // i. The bound is doubled because the machine is kept busy on purpose.
        QTRY_COMPARE_WITH_TIMEOUT(r.finished, i, 2 * Bound);
        QVERIFY2(r.success, qPrintable(QStringLiteral("upload %1: %2").arg(i).arg(r.outcomeText)));
        QCOMPARE(r.progress.last(), 100);
        QVERIFY(m_sim->waitForLine(QStringLiteral("serial: end ") + name, Bound, from) >= 0);
        QCOMPARE(readFile(m_dir->filePath(QStringLiteral("printer/") + name)), data);
    }
    QCOMPARE(r.outcomes, Uploads);
}

// A printer that stops mid-upload is reported within the time-out the
// caller gave, not once for the line and again for the file end; the file
// end still follows, so the printer closes its file when it comes back.
void tst_CUsbSendThread::stalledPrinterWithinTimeout()
{
    QVERIFY(startSim());
    const QString path = m_dir->filePath(QStringLiteral("stall.gcode"));
    QVERIFY(writeFile(path, pattern(100 * CUsbSendThread::PieceSize)));
    Report r;
    CUsbSendThread *thread = makeThread(&r);
    pauseAfterFirstLine(thread);
    // Timed where the worker reports, not where this thread gets to it.
    QElapsedTimer clock;
    clock.start();
    // Stays -1 until the outcome is reported, which the check below tells apart from a real time.
    // It is atomic because the worker writes it while this thread reads it.
    std::atomic<qint64> reportedAt { -1 };
    // Declared after the clock and reportedAt and so destroyed before them. That ends the
    // connection whose lambda refers to both, before they go out of scope.
    QObject guard;
    connect(
        thread, &CUsbSendThread::Outcome, &guard,
        [&clock, &reportedAt](bool, QString) { reportedAt = clock.elapsed(); },
        Qt::DirectConnection);

    constexpr int TimeoutMs = 2000;
    thread->sendBinaryFile(TimeoutMs, path);
    // The printer stops with the second line taken in, answered or not.
    QTRY_COMPARE_WITH_TIMEOUT(serialLines().size(), 3, Bound);
    // Stopped while the upload is paused and resumed only afterwards, so the worker goes on
    // against a printer that can no longer answer.
    QVERIFY(m_sim->suspend());
    const qint64 stoppedAt = clock.elapsed();
    thread->ResPauCan(ResumeCode);
    QTRY_COMPARE_WITH_TIMEOUT(r.finished, 1, Bound);
    QVERIFY(!r.success);
    QVERIFY2(readTimeout.match(r.outcomeText).hasMatch(), qPrintable(r.outcomeText));
    // The line in flight may have been stored without its answer.
    QVERIFY2(r.outcomeText.endsWith(
                 QStringLiteral(" A partial file stall.gcode may stay on the printer: how many of "
                                "its %1 bytes arrived cannot be known.")
                     .arg(QLocale().toString(100 * CUsbSendThread::PieceSize))),
             qPrintable(r.outcomeText));
    QVERIFY(r.progress.last() < 100);
    // A bound on correctness, not a speed goal: well below twice the time-out.
    const qint64 after = reportedAt - stoppedAt;
    // The limit is 2000 + 1500 = 3500 ms. Waiting once for the line and once more for the file end
    // would take at least 4000 ms and fail.
    QVERIFY2(reportedAt >= 0 && after < TimeoutMs + 1500,
             qPrintable(QStringLiteral("reported %1 ms after the stop").arg(after)));

    // The file end has been waiting in the line while the simulator was stopped; once it runs
    // again, it reads it and closes the file.
    QVERIFY(m_sim->resume());
    QVERIFY(simSaw(QStringLiteral("serial: end stall.gcode")));
    QCOMPARE(serialLines().last(), QByteArray("FILE_END:"));
}

void tst_CUsbSendThread::pauseHoldsAndKeepsCommand()
{
    QVERIFY(startSim());
    const QByteArray data = pattern(100 * 512);
    const QString path = m_dir->filePath(QStringLiteral("p.gcode"));
    QVERIFY(writeFile(path, data));
    Report r;
    CUsbSendThread *thread = makeThread(&r);
    pauseAfterFirstLine(thread);
    thread->sendBinaryFile(10000, path);
    // The start and the two body lines, of which the second completed.
    QTRY_COMPARE_WITH_TIMEOUT(serialLines().size(), 3, Bound);
    // 512 of 51200 bytes is 1 percent. Though the second line has been sent, its progress is not
    // reported while the upload is paused.
    QTRY_COMPARE_WITH_TIMEOUT(r.progress, QList<int> { 1 }, Bound);
    // A command during the pause neither moves the upload nor gets lost.
    thread->sendCommand(Bound, "get_speed:00");
    thread->ResPauCan(PauseCode); // already paused: nothing changes
    // Gives a wrongly woken worker time to show itself; what follows checks that nothing happened,
    // which cannot be awaited.
    QTest::qWait(300);
    QCOMPARE(serialLines().size(), 3);
    QVERIFY(r.replies.isEmpty() && r.responses.isEmpty());
    QCOMPARE(r.finished, 0);

    thread->ResPauCan(ResumeCode);
    QTRY_COMPARE_WITH_TIMEOUT(r.finished, 1, Bound);
    QVERIFY(r.success);
    // Counts both kinds of answer, so that a time-out text ends the wait at once and the next
    // check then names the failure.
    QTRY_COMPARE_WITH_TIMEOUT(r.replies.size() + r.responses.size(), 1, Bound);
    QCOMPARE(r.replies.size(), 1);
    // The length of "COMMAND:get_speed:" is 18. Being the last line, the command went out after
    // the file end and not between body lines.
    QCOMPARE(serialLines().last().left(18), QByteArray("COMMAND:get_speed:"));
    QVERIFY(simSaw(QStringLiteral("serial: end p.gcode")));
    QCOMPARE(readFile(m_dir->filePath(QStringLiteral("printer/p.gcode"))), data);
}

void tst_CUsbSendThread::cancelWakesPausedUpload()
{
    QVERIFY(startSim());
    const QString path = m_dir->filePath(QStringLiteral("c.gcode"));
    QVERIFY(writeFile(path, pattern(100 * 512)));
    Report r;
    CUsbSendThread *thread = makeThread(&r);
    pauseAfterFirstLine(thread);
    thread->sendBinaryFile(10000, path);
    QTRY_COMPARE_WITH_TIMEOUT(serialLines().size(), 3, Bound);
    thread->ResPauCan(CancelCode);
    QTRY_COMPARE_WITH_TIMEOUT(r.finished, 1, Bound);
    QVERIFY(!r.success);
    // The start, two body lines and the file end make 4.
    QCOMPARE(serialLines().size(), 4); // no line after the pause but the file end
    QCOMPARE(serialLines().last(), QByteArray("FILE_END:"));
    // The second line counts now: 1024 of 51200 bytes is 2 percent.
    QCOMPARE(r.progress.last(), 2);
    // The two lines the printer took stay on it.
    QVERIFY(simSaw(QStringLiteral("serial: end c.gcode 1024 lines 2")));
    QCOMPARE(r.outcomeText,
             QStringLiteral("Canceled. A partial file c.gcode stays on the printer: %1 of its %2 "
                            "bytes.")
                 .arg(QLocale().toString(1024), QLocale().toString(100 * 512)));

    // The cancel belonged to that upload: the next one runs through.
    const QString next = m_dir->filePath(QStringLiteral("n.gcode"));
    QVERIFY(writeFile(next, pattern(700)));
    thread->sendBinaryFile(10000, next);
    QTRY_COMPARE_WITH_TIMEOUT(r.finished, 2, Bound);
    QVERIFY(r.success);
}

void tst_CUsbSendThread::cancelSaysWhatThePrinterKeeps_data()
{
    QTest::addColumn<bool>("binary");
    QTest::newRow("binary pieces") << true;
    QTest::newRow("text lines") << false;
}

void tst_CUsbSendThread::cancelSaysWhatThePrinterKeeps()
{
    QFETCH(bool, binary);
    QVERIFY(startSim());
    QByteArray data;
    if (binary) {
        // Long enough that 5 percent is reached with most of the file still to come, since the
        // cancel arrives a little later than the progress that triggers it.
        data = pattern(2000 * 512);
    } else {
        // Each line holds a character of two bytes in UTF-8, so a count of characters would differ
        // from the byte count that the outcome must give.
        for (int i = 0; i < 20000; ++i)
            data += QStringLiteral("G1 X%1 Y%2 ; \u00fcber %3\n")
                        .arg(i % 200)
                        .arg(i % 7)
                        .arg(i)
                        .toUtf8();
    }
    const QString path = m_dir->filePath(QStringLiteral("k.gcode"));
    QVERIFY(writeFile(path, data));
    Report r;
    CUsbSendThread *thread = makeThread(&r);
    // Cancelled while lines keep going, at whatever line the worker is on.
    connect(thread, &CUsbSendThread::SetProgress, this, [thread](int p) {
        if (p == 5)
            thread->ResPauCan(CancelCode);
    });
    if (binary)
        thread->sendBinaryFile(10000, path);
    else
        thread->sendFile(10000, path);
    QTRY_COMPARE_WITH_TIMEOUT(r.finished, 1, Bound);
    QVERIFY(!r.success);
    QVERIFY(simSaw(QStringLiteral("serial: end k.gcode")));
    QCOMPARE(serialLines().last(), QByteArray("FILE_END:"));
    const QByteArray stored = readFile(m_dir->filePath(QStringLiteral("printer/k.gcode")));
    QVERIFY(!stored.isEmpty() && stored.size() < data.size());
    // Where the upload stopped is not known beforehand, so the stored file is the measure: it must
    // be an unbroken beginning of the data, and the outcome below must name exactly its size.
    QCOMPARE(stored, data.left(stored.size()));
    QCOMPARE(r.outcomeText,
             QStringLiteral("Canceled. A partial file k.gcode stays on the printer: %1 of its %2 "
                            "bytes.")
                 .arg(QLocale().toString(stored.size()), QLocale().toString(data.size())));
    QVERIFY(r.progress.last() < 100);
}

void tst_CUsbSendThread::finishEndsPausedUpload()
{
    QVERIFY(startSim());
    const QString path = m_dir->filePath(QStringLiteral("q.gcode"));
    QVERIFY(writeFile(path, pattern(100 * 512)));
    Report r;
    CUsbSendThread *thread = makeThread(&r);
    pauseAfterFirstLine(thread);
    thread->sendBinaryFile(10000, path);
    QTRY_COMPARE_WITH_TIMEOUT(serialLines().size(), 3, Bound);
    // Returns once the worker has closed the file on the printer and ended.
    thread->Finish();
    // Checked without waiting, because Finish() must not return before the worker has ended.
    QVERIFY(thread->isFinished());
    QCOMPARE(serialLines().size(), 4);
    QCOMPARE(serialLines().last(), QByteArray("FILE_END:"));
    // The worker is gone, but its last signals are still queued for this thread and arrive only
    // once events are processed.
    QTRY_COMPARE_WITH_TIMEOUT(r.finished, 1, Bound);
    QVERIFY(!r.success);
}

void tst_CUsbSendThread::lineGoesAway()
{
    QVERIFY(startSim());
    const QString path = m_dir->filePath(QStringLiteral("g.gcode"));
    QVERIFY(writeFile(path, pattern(200 * 512)));
    Report r;
    CUsbSendThread *thread = makeThread(&r);
    pauseAfterFirstLine(thread);
    thread->sendBinaryFile(2000, path);
    QTRY_COMPARE_WITH_TIMEOUT(serialLines().size(), 3, Bound);
    // cleanup() calls stop() again and verifies the result, so stopping twice must succeed.
    QVERIFY(m_sim->stop()); // the printer is unplugged mid-upload
    thread->ResPauCan(ResumeCode);
    QTRY_COMPARE_WITH_TIMEOUT(r.finished, 1, Bound);
    QVERIFY(!r.success);
    // Which text appears depends on how the worker meets the loss, so the test asks only that
    // there is one.
    QVERIFY(!r.outcomeText.isEmpty());
    QVERIFY(r.progress.last() < 100);
}

// Whether this process holds the device open, as the worker does while it
// watches the line.
static bool deviceHeldOpen(const QString &device)
{
    // Linux lists the open descriptors of a process here as links to what they refer to. Worker
    // threads share the descriptors of the process, so a port opened by the worker shows up too.
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // QDir::System is needed because entries that are neither plain files nor directories, such as
    // devices, are otherwise left out.
    for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        if (fd.symLinkTarget() == device)
            return true;
    }
    return false;
}

void tst_CUsbSendThread::lineLossNoticedWhenItHappens_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("watched before any request") << "watched";
    QTest::newRow("asleep after a command") << "command";
    QTest::newRow("upload paused") << "paused";
}

// A line that goes away is reported when it happens, without waiting for the
// next request; a paused upload ends with it, saying what the printer took.
void tst_CUsbSendThread::lineLossNoticedWhenItHappens()
{
    QFETCH(QString, state);
    QVERIFY(startSim());
    const QString device = m_sim->ptyPath();
    Report r;
    CUsbSendThread *thread = makeThread(&r);
    const QString path = m_dir->filePath(QStringLiteral("w.gcode"));
    QVERIFY(writeFile(path, pattern(100 * CUsbSendThread::PieceSize)));
    if (state == "watched") {
        thread->watchLine();
        // watchLine() answers with no signal the test could await, so the open descriptor shows
        // that the worker has begun to watch.
        QTRY_VERIFY_WITH_TIMEOUT(deviceHeldOpen(device), Bound);
    } else if (state == "command") {
        thread->sendCommand(Bound, "get_speed:00");
        QTRY_COMPARE_WITH_TIMEOUT(r.replies.size(), 1, Bound);
    } else {
        pauseAfterFirstLine(thread);
        thread->sendBinaryFile(10000, path);
        QTRY_COMPARE_WITH_TIMEOUT(serialLines().size(), 3, Bound);
        // The serial log shows that the second line arrived; this adds that the first was accepted
        // and reported before the line is cut.
        QTRY_COMPARE_WITH_TIMEOUT(r.progress, QList<int> { 1 }, Bound);
    }
    QCOMPARE(r.linesLost, 0);

    QVERIFY(m_sim->stop()); // the adapter is unplugged
    QTRY_COMPARE_WITH_TIMEOUT(r.linesLost, 1, Bound);
    // The worker must also let go of the device, not just report the loss.
    QTRY_VERIFY_WITH_TIMEOUT(!deviceHeldOpen(device), Bound);
    if (state == "paused") {
        // Ended by the loss itself, not by a resume.
        QTRY_COMPARE_WITH_TIMEOUT(r.finished, 1, Bound);
        QVERIFY(!r.success);
        QVERIFY2(r.outcomeText.startsWith("ERROR:Serial line lost "), qPrintable(r.outcomeText));
        // Both lines sent before the pause were confirmed, so the text gives an exact two pieces,
        // unlike the stalled printer, where the count cannot be known.
        QVERIFY2(r.outcomeText.endsWith(
                     QStringLiteral(" A partial file w.gcode stays on the printer: %1 of its %2 "
                                    "bytes.")
                         .arg(QLocale().toString(2 * CUsbSendThread::PieceSize),
                              QLocale().toString(100 * CUsbSendThread::PieceSize))),
                 qPrintable(r.outcomeText));
    } else {
        // Without an upload, the loss must not look like the end of one.
        QCOMPARE(r.finished, 0);
    }
    // A request after the loss is still answered (by a failure, or by a
    // printer that came back: another test's may take the device's name).
    const int answers = r.responses.size() + r.replies.size();
    // The count taken before makes this hold in each state, whether or not a command was answered
    // earlier.
    thread->sendCommand(200, "get_speed:00");
    QTRY_COMPARE_WITH_TIMEOUT(r.responses.size() + r.replies.size(), answers + 1, Bound);
}

void tst_CUsbSendThread::missingPortAnswersEveryRequest()
{
    delete m_sim;
    m_sim = nullptr;
    Report r;
    // A path is given, so makeThread() does not read m_sim, which is null here.
    CUsbSendThread *thread = makeThread(&r, m_dir->filePath(QStringLiteral("no-such-tty")));
    thread->sendCommand(200, "get_speed:00");
    QTRY_COMPARE_WITH_TIMEOUT(r.responses, QStringList { QStringLiteral("Failed to connect.") },
                              Bound);
    // The file is never written; the upload ends with one failure and a progress of 0 all the
    // same.
    thread->sendBinaryFile(10000, m_dir->filePath(QStringLiteral("x.gcode")));
    QTRY_COMPARE_WITH_TIMEOUT(r.finished, 1, Bound);
    QVERIFY(!r.success);
    QCOMPARE(r.progress, QList<int> { 0 });

    Report none;
    // Empty but not null, so it reaches the thread as a port without a name instead of being
    // replaced by the simulator's.
    CUsbSendThread *unfound = makeThread(&none, QString(""));
    QVERIFY(!unfound->isPortOpen());
    unfound->sendCommand(200, "get_speed:00");
    // Compared without waiting: with no port, sendCommand() answers before it returns, and no
    // worker is started for it.
    QCOMPARE(none.responses, QStringList { QStringLiteral("Error: port not open") });
    QVERIFY(!unfound->isRunning());
}

// Supplies main() with an event loop but no GUI. The moc output is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(tst_CUsbSendThread)
#include "tst_cusbsendthread.moc"
