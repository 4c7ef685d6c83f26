#include "filefixtures.h"
#include <QtTest>

#include <QHostInfo>
#include <QStandardItemModel>
#include <QTcpServer>
#include <QTemporaryDir>

#include "csendthread.h"
#include "cword.h"
#include "printersimulator.h"

using TestSupport::PrinterSimulator;

namespace {

using TestSupport::readFile;
using TestSupport::writeFile;

struct Frame
{
    char type;
    QByteArray payload;
};

// Splits a trace of received bytes into frames; stops at the first bad one.
QVector<Frame> frames(const QByteArray &trace)
{
    QVector<Frame> out;
    int pos = 0;
    while (pos < trace.size()) {
        int length = 0;
        if (CWord::checkFrame(trace.constData() + pos, trace.size() - pos, CWord::MaxFrameSize,
                              &length)
            != CWord::Check::Complete)
            break;
        const QByteArray bytes = trace.mid(pos, length);
        CWord word;
        word.FromChar(bytes.constData());
        out.append({ word.type(), QByteArray(word.payload(), word.payloadLength()) });
        pos += length;
    }
    return out;
}

QByteArray frameBytes(int type, const QByteArray &payload, bool withPayload = true)
{
    CWord word;
    word.FromChar(withPayload ? payload.constData() : nullptr, payload.size(), type);
    return QByteArray(word.frame(), word.totalLength());
}

QByteArray pattern(int size, int seed = 1)
{
    QByteArray data(size, Qt::Uninitialized);
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (int i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        data[i] = char(x >> 16);
    }
    return data;
}

// Collects what one upload reports to its dialog.
struct Upload
{
    bool finished = false;
    int outcomes = 0;
    bool success = false;
    QString outcomeText;
    QStringList texts;
    QList<int> progress;
    quint64 bytes = 0;
    // Bytes the thread had handed to the connection when it ended.
    qint64 written = 0;
};

} // namespace

class tst_CSendThread : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void uploadsOneFile_data();
    void uploadsOneFile();
    void resumeAtSendsExactBytes();
    void progressFollowsThePrinter();
    void progressIsWhatThePrinterTook();
    void refusal();
    void userPauseAndResume();
    void printerPauseIgnoresUserResume();
    void userCancel_data();
    void userCancel();
    void userCancelOnAStalledPrinter();
    void userCancelWhileWaitingForGo();
    void printerEndsUpload_data();
    void printerEndsUpload();
    void folderUpload();
    void restartWalksAgainFromTheFirstEntry();
    void repeatedGoIsIgnored();
    void malformedAnswers_data();
    void malformedAnswers();
    void silentPrinterEndsOnFinish();
    void stalledPrinterTimesOut();
    void slowPrinterGetsTheWholeFile();
    void slowReaderGetsTheWholeFile_data();
    void slowReaderGetsTheWholeFile();
    void printerEndsAfterEverythingWasWritten_data();
    void printerEndsAfterEverythingWasWritten();
    void localReadErrorCancels();
    void connectionRefused();

private:
    bool startSim(const QStringList &misbehave = QStringList());
    CSendThread *makeThread(const QStringList &paths, Upload *upload, quint16 port = 0);
    // Starts the upload and waits for its end (see waitForEnd).
    bool runToEnd(CSendThread *thread, Upload *upload, int timeoutMs = 60000);
    // Waits until the finished() of an upload the test has started arrives,
    // then joins and deletes the thread; true if it ended with one outcome.
    // The bound only matters when the upload hangs; a loaded machine is slow.
    bool waitForEnd(CSendThread *thread, Upload *upload, int timeoutMs = 60000);
    QByteArray trace(int session = 1) const;
    // Waits until the simulator is done with the connection.
    bool simDone()
    {
        return m_sim->waitForLine(QStringLiteral("transfer: disconnected"), 30000) >= 0;
    }

    QTemporaryDir *m_dir = nullptr;
    PrinterSimulator *m_sim = nullptr;
    QStandardItemModel m_model;
};

void tst_CSendThread::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    m_sim = new PrinterSimulator;
    m_model.clear();
}

void tst_CSendThread::cleanup()
{
    if (m_sim)
        QVERIFY(m_sim->stop()); // a clean exit on SIGTERM
    delete m_sim;
    m_sim = nullptr;
    delete m_dir;
    m_dir = nullptr;
}

bool tst_CSendThread::startSim(const QStringList &misbehave)
{
    QStringList args { QStringLiteral("--storage"), m_dir->filePath(QStringLiteral("printer")),
                       QStringLiteral("--trace"), m_dir->filePath(QStringLiteral("trace")) };
    if (!misbehave.isEmpty())
        args << QStringLiteral("--misbehave") << misbehave.join(QLatin1Char(','));
    if (!m_sim->start(args)) {
        qWarning() << m_sim->errorString();
        return false;
    }
    return m_sim->transferPort() != 0;
}

QByteArray tst_CSendThread::trace(int session) const
{
    return readFile(m_dir->filePath(QStringLiteral("trace/transfer-%1.bin").arg(session)));
}

CSendThread *tst_CSendThread::makeThread(const QStringList &paths, Upload *upload, quint16 port)
{
    for (const QString &p : paths)
        m_model.appendRow(new QStandardItem(p));
    auto *thread = new CSendThread(QStringLiteral("127.0.0.1"), port ? port : m_sim->transferPort(),
                                   &m_model);
    connect(thread, &CSendThread::SetText, this, [upload](QString t) { upload->texts << t; });
    connect(thread, &CSendThread::SetProgress, this, [upload](int p) { upload->progress << p; });
    connect(thread, &CSendThread::Bytes, this, [upload](uint b) { upload->bytes += b; });
    connect(thread, &CSendThread::Outcome, this, [upload](bool ok, QString text) {
        ++upload->outcomes;
        upload->success = ok;
        upload->outcomeText = text;
    });
    connect(thread, &QThread::finished, this, [upload]() { upload->finished = true; });
    // Read in the thread itself, where the count lives.
    connect(
        thread, &CSendThread::Outcome, thread,
        [upload, thread]() { upload->written = thread->writtenBytes(); }, Qt::DirectConnection);
    return thread;
}

bool tst_CSendThread::runToEnd(CSendThread *thread, Upload *upload, int timeoutMs)
{
    thread->setStackSize(100000);
    thread->start();
    return waitForEnd(thread, upload, timeoutMs);
}

bool tst_CSendThread::waitForEnd(CSendThread *thread, Upload *upload, int timeoutMs)
{
    // Never starts the thread: one that has ended may not have told this
    // thread yet, as finished() arrives here queued.
    QDeadlineTimer deadline(timeoutMs);
    while (!upload->finished && !deadline.hasExpired())
        QTest::qWait(5);
    if (!upload->finished) {
        qWarning("the upload did not end in time");
        return false; // the thread object is leaked rather than deleted while running
    }
    const bool joined = thread->wait(5000);
    QCoreApplication::processEvents();
    delete thread;
    return joined && upload->outcomes == 1;
}

static void ask(CSendThread *thread, uchar code)
{
    QMetaObject::invokeMethod(
        thread, [thread, code]() { thread->ResPauCan(code); }, Qt::QueuedConnection);
}

// The user cancels once the bar shows 5 %; `asked` tells whether it came to that.
static void cancelAtFivePercent(QObject *context, CSendThread *thread, bool *asked)
{
    QObject::connect(thread, &CSendThread::SetProgress, context, [asked, thread](int percent) {
        if (percent >= 5 && !*asked) {
            *asked = true;
            ask(thread, CancelCode);
        }
    });
}

void tst_CSendThread::uploadsOneFile_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("pieces");
    QTest::newRow("empty") << 0 << QList<int>();
    QTest::newRow("one byte") << 1 << QList<int> { 1 };
    QTest::newRow("exactly one piece") << 4096 << QList<int> { 4096 };
    QTest::newRow("three pieces") << 10000 << QList<int> { 4096, 4096, 1808 };
}

void tst_CSendThread::uploadsOneFile()
{
    QFETCH(int, size);
    QFETCH(QList<int>, pieces);
    QVERIFY(startSim());
    const QByteArray data = pattern(size);
    const QString path = m_dir->filePath(QStringLiteral("model.gcode"));
    QVERIFY(writeFile(path, data));

    Upload up;
    QVERIFY(runToEnd(makeThread({ path }, &up), &up));
    QVERIFY(up.success);
    QCOMPARE(up.progress.last(), 100);
    QVERIFY(up.texts.contains(QStringLiteral("Wait for acceptance...")));
    QVERIFY(simDone());
    QCOMPARE(readFile(m_dir->filePath(QStringLiteral("printer/model.gcode"))), data);

    const QVector<Frame> got = frames(trace());
    QVector<char> types;
    for (const Frame &f : got)
        types << f.type;
    QVector<char> expected { wordHostName, wordFileCount, wordTotalSize, wordInfoEnd,
                             wordFileName, wordFileSize,  wordFileReady };
    for (int i = 0; i < pieces.size(); ++i)
        expected << wordFileData;
    expected << wordFileEnd << wordAllDone;
    QCOMPARE(types, expected);
    QCOMPARE(got.at(1).payload, QByteArray("1\0", 2));
    QCOMPARE(got.at(2).payload, QByteArray::number(size) + '\0');
    QCOMPARE(got.at(4).payload, QByteArray("model.gcode"));
    QCOMPARE(got.at(5).payload, QByteArray::number(size));
    for (int i = 0; i < pieces.size(); ++i)
        QCOMPARE(got.at(7 + i).payload.size(), pieces.at(i));
    QCOMPARE(up.bytes, quint64(trace().size()));
}

void tst_CSendThread::resumeAtSendsExactBytes()
{
    QVERIFY(startSim({ QStringLiteral("resume-at=8192") }));
    const QByteArray data = pattern(10000, 7);
    const QString path = m_dir->filePath(QStringLiteral("part.gcode"));
    QVERIFY(writeFile(path, data));
    // The printer kept the first 8192 bytes of an earlier attempt.
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("printer/part.gcode")), data.left(8192)));

    Upload up;
    QVERIFY(runToEnd(makeThread({ path }, &up), &up));
    QVERIFY(up.success);
    QCOMPARE(up.progress, (QList<int> { 100 }));
    QVERIFY(simDone());

    const QByteArray expected = frameBytes(wordHostName, QHostInfo::localHostName().toUtf8())
        + frameBytes(wordFileCount, QByteArray("1\0", 2))
        + frameBytes(wordTotalSize, QByteArray("10000\0", 6))
        + frameBytes(wordInfoEnd, QByteArray(), false)
        + frameBytes(wordFileName, QByteArray("part.gcode"))
        + frameBytes(wordFileSize, QByteArray("10000"))
        + frameBytes(wordFileReady, QByteArray(), false) + frameBytes(wordFileData, data.mid(8192))
        + frameBytes(wordFileEnd, QByteArray(), false)
        + frameBytes(wordAllDone, QByteArray(), false);
    QCOMPARE(trace(), expected);
    QCOMPARE(readFile(m_dir->filePath(QStringLiteral("printer/part.gcode"))), data);
}

void tst_CSendThread::progressFollowsThePrinter()
{
    // Values only grow, each is shown once with its text, the last is 100,
    // and the bytes reported add up to what the printer received.
    QVERIFY(startSim());
    const int size = 10 * 1000 * 1000 + 37;
    const QByteArray data = pattern(size, 11);
    const QString path = m_dir->filePath(QStringLiteral("long.gcode"));
    QVERIFY(writeFile(path, data));

    Upload up;
    QVERIFY(runToEnd(makeThread({ path }, &up), &up));
    QVERIFY(up.success);
    QVERIFY(simDone());
    QCOMPARE(readFile(m_dir->filePath(QStringLiteral("printer/long.gcode"))), data);

    QVERIFY(!up.progress.isEmpty());
    QCOMPARE(up.progress.last(), 100);
    QStringList texts;
    for (int i = 0; i < up.progress.size() - 1; ++i) {
        QVERIFY2(up.progress.at(i) < up.progress.at(i + 1), "progress went back or repeated");
        texts << QStringLiteral("Sending data... %1%").arg(up.progress.at(i));
    }
    texts << QStringLiteral("Sending data... 100%");
    QCOMPARE(up.texts.filter(QStringLiteral("Sending data... ")), texts);

    int pieces = 0;
    for (const Frame &f : frames(trace())) {
        if (f.type == wordFileData) {
            ++pieces;
            QVERIFY(f.payload.size() == CSendThread::PieceSize
                    || pieces * CSendThread::PieceSize > size);
        }
    }
    QCOMPARE(pieces, (size + CSendThread::PieceSize - 1) / CSendThread::PieceSize);
    QCOMPARE(up.bytes, quint64(trace().size()));
    QCOMPARE(up.written, qint64(trace().size()));
}

void tst_CSendThread::progressIsWhatThePrinterTook()
{
    // The printer stops reading after 64 KB: it holds that and what its
    // small buffers took, a few hundred KB of 8 MB. The bar may not show what
    // merely waits in this side's buffers.
    QVERIFY(startSim({ QStringLiteral("stall-at=65536") }));
    const int size = 8 * 1024 * 1024;
    const QString path = m_dir->filePath(QStringLiteral("stall.gcode"));
    QVERIFY(writeFile(path, pattern(size, 12)));
    Upload up;
    CSendThread *thread = makeThread({ path }, &up);
    thread->setWriteTimeout(1500);
    QVERIFY(runToEnd(thread, &up));
    QVERIFY(!up.success);
    QVERIFY(m_sim->waitForLine(QStringLiteral("transfer: stalled")) >= 0);
    // At most the 64 KB read, the simulator's 64 KB buffer and its kernel's
    // receive buffer (128 KB for the 64 KB it asked for), with a margin.
    const qint64 printerHolds = 512 * 1024;
    const int most = up.progress.isEmpty() ? 0 : *std::max_element(up.progress.begin(), up.progress.end());
    QVERIFY2(qint64(most) * size / 100 <= printerHolds,
             qPrintable(QStringLiteral("the bar showed %1%").arg(most)));
    QVERIFY2(up.bytes <= quint64(printerHolds) + 1024,
             qPrintable(QStringLiteral("%1 bytes reported as taken").arg(up.bytes)));
    QVERIFY(up.written > qint64(up.bytes));
}

void tst_CSendThread::refusal()
{
    QVERIFY(startSim({ QStringLiteral("refuse") }));
    const QString path = m_dir->filePath(QStringLiteral("a.gcode"));
    QVERIFY(writeFile(path, pattern(100)));
    Upload up;
    QVERIFY(runToEnd(makeThread({ path }, &up), &up));
    QVERIFY(!up.success);
    QVERIFY(up.texts.contains(QStringLiteral("Refused.")));
    QVERIFY(simDone());
    const QVector<Frame> got = frames(trace());
    QCOMPARE(got.size(), 4);
    QCOMPARE(got.last().type, char(wordInfoEnd));
}

void tst_CSendThread::userPauseAndResume()
{
    // The printer waits before it lets the data begin: the pause comes first.
    QVERIFY(startSim({ QStringLiteral("go-delay=1000") }));
    const QByteArray data = pattern(256 * 1024, 3);
    const QString path = m_dir->filePath(QStringLiteral("big.gcode"));
    QVERIFY(writeFile(path, data));

    Upload up;
    CSendThread *thread = makeThread({ path }, &up);
    thread->setStackSize(100000);
    thread->start();
    QVERIFY(m_sim->waitForLine(QStringLiteral("transfer: announced")) >= 0);
    ask(thread, ResumeCode); // not paused: nothing to resume
    ask(thread, PauseCode);
    // The printer acknowledges the pause with its own PauseCode.
    QVERIFY(m_sim->waitForLine(QStringLiteral("transfer: host paused")) >= 0);
    QTRY_VERIFY_WITH_TIMEOUT(up.texts.contains(QStringLiteral("Paused.")), 30000);
    // Past the printer's Go, nothing moves while paused.
    QTest::qWait(1500);
    QVERIFY(up.progress.isEmpty());
    QVERIFY(!up.finished);

    ask(thread, ResumeCode); // still the user's pause, despite the acknowledgement
    // The upload ends while this thread handles no events, as on a busy
    // machine: its finished() is still queued when the wait begins.
    QVERIFY(thread->wait(60000));
    QVERIFY(waitForEnd(thread, &up));
    QVERIFY(up.success);
    QVERIFY(simDone());
    QCOMPARE(readFile(m_dir->filePath(QStringLiteral("printer/big.gcode"))), data);

    // One pause, one resume, and no data between them.
    const QVector<Frame> got = frames(trace());
    int pauses = 0, resumes = 0, dataBeforePause = 0;
    bool inPause = false;
    for (const Frame &f : got) {
        if (f.type == wordFileData && pauses == 0)
            ++dataBeforePause;
        if (f.type == PauseCode) {
            ++pauses;
            inPause = true;
        } else if (f.type == ResumeCode) {
            ++resumes;
            inPause = false;
        } else if (inPause) {
            QVERIFY2(f.type != wordFileData, "data sent while paused");
        }
    }
    QCOMPARE(pauses, 1);
    QCOMPARE(resumes, 1);
    QCOMPARE(dataBeforePause, 0);
}

void tst_CSendThread::printerPauseIgnoresUserResume()
{
    QVERIFY(startSim({ QStringLiteral("pause-at=100000"), QStringLiteral("pause-ms=400") }));
    const QByteArray data = pattern(256 * 1024, 5);
    const QString path = m_dir->filePath(QStringLiteral("p.gcode"));
    QVERIFY(writeFile(path, data));
    // The second file waits for the printer's Go, which comes after its
    // pause: the upload cannot end before the pause is seen.
    const QString second = m_dir->filePath(QStringLiteral("q.gcode"));
    QVERIFY(writeFile(second, pattern(10000, 6)));

    Upload up;
    CSendThread *thread = makeThread({ path, second }, &up);
    bool resumed = false;
    connect(thread, &CSendThread::SetText, this, [&](QString text) {
        if (text == QLatin1String("Paused.") && !resumed) {
            resumed = true;
            ask(thread, ResumeCode); // only the printer may end its pause
        }
    });
    QVERIFY(runToEnd(thread, &up));
    QVERIFY(resumed);
    QVERIFY(up.success);
    QVERIFY(simDone());
    QCOMPARE(readFile(m_dir->filePath(QStringLiteral("printer/p.gcode"))), data);
    QCOMPARE(readFile(m_dir->filePath(QStringLiteral("printer/q.gcode"))), pattern(10000, 6));
    for (const Frame &f : frames(trace()))
        QVERIFY2(f.type != ResumeCode && f.type != PauseCode, "the host paused or resumed");
    QVERIFY(m_sim->waitForLine(QStringLiteral("transfer: printer resumed")) >= 0);
}

void tst_CSendThread::userCancel_data()
{
    // The printer reads on from its buffers after the cancel: for the slower
    // one that takes longer than a fixed wait would allow.
    QTest::addColumn<QString>("fault");
    QTest::newRow("slow printer") << "slow-read=400000";
    QTest::newRow("slower printer") << "slow-read=50000";
}

void tst_CSendThread::userCancel()
{
    // A printer on a slow link: the cancel comes while data is on its way,
    // and travels behind it.
    QFETCH(QString, fault);
    QVERIFY(startSim({ fault }));
    const int size = 4 * 1024 * 1024;
    const QString path = m_dir->filePath(QStringLiteral("c.gcode"));
    QVERIFY(writeFile(path, pattern(size)));
    Upload up;
    CSendThread *thread = makeThread({ path }, &up);
    bool asked = false;
    cancelAtFivePercent(this, thread, &asked);
    QVERIFY(runToEnd(thread, &up));
    QVERIFY(asked);
    QVERIFY(!up.success);
    QVERIFY(m_sim->waitForLine(QStringLiteral("upload: cancelled by host")) >= 0);
    QVERIFY(simDone());
    const QVector<Frame> got = frames(trace());
    QCOMPARE(got.last().type, char(CancelCode));
    QCOMPARE(got.at(got.size() - 2).type, char(wordFileData));
    QVERIFY(m_sim->waitForLine(QStringLiteral("stored:"), 0) < 0);

    // The part that arrived stays on the printer, and the text says how much.
    const qint64 kept = QFileInfo(m_dir->filePath(QStringLiteral("printer/c.gcode"))).size();
    QVERIFY(kept > 0 && kept < size);
    QCOMPARE(up.outcomeText,
             QStringLiteral("Canceled. A partial file c.gcode stays on the printer: %1 of its %2 "
                            "bytes.")
                 .arg(QLocale().toString(kept), QLocale().toString(size)));
    QCOMPARE(readFile(m_dir->filePath(QStringLiteral("printer/c.gcode"))), pattern(size).left(kept));
}

void tst_CSendThread::userCancelOnAStalledPrinter()
{
    // The printer stops reading: the cancel never reaches it, and how much
    // of the file it holds cannot be told from this side.
    QVERIFY(startSim({ QStringLiteral("stall-at=300000") }));
    const int size = 4 * 1024 * 1024;
    const QString path = m_dir->filePath(QStringLiteral("s.gcode"));
    QVERIFY(writeFile(path, pattern(size)));
    Upload up;
    CSendThread *thread = makeThread({ path }, &up);
    thread->setWriteTimeout(2000);
    bool asked = false;
    cancelAtFivePercent(this, thread, &asked);
    QVERIFY(runToEnd(thread, &up));
    QVERIFY(asked);
    QVERIFY(!up.success);
    QCOMPARE(up.outcomeText,
             QStringLiteral("Canceled. A partial file s.gcode may stay on the printer: how many of "
                            "its %1 bytes arrived cannot be known.")
                 .arg(QLocale().toString(size)));
    QVERIFY(m_sim->waitForLine(QStringLiteral("transfer: stalled"), 0) >= 0);
}

void tst_CSendThread::userCancelWhileWaitingForGo()
{
    QVERIFY(startSim({ QStringLiteral("go-delay=3000") }));
    const QString path = m_dir->filePath(QStringLiteral("w.gcode"));
    QVERIFY(writeFile(path, pattern(10000)));
    Upload up;
    CSendThread *thread = makeThread({ path }, &up);
    thread->start();
    QVERIFY(m_sim->waitForLine(QStringLiteral("transfer: announced")) >= 0);
    ask(thread, CancelCode);
    QVERIFY(waitForEnd(thread, &up));
    QVERIFY(!up.success);
    QCOMPARE(up.outcomeText, QStringLiteral("Canceled. An empty file w.gcode stays on the printer."));
    QVERIFY(m_sim->waitForLine(QStringLiteral("upload: cancelled by host")) >= 0);
    const QVector<Frame> got = frames(trace());
    QCOMPARE(got.last().type, char(CancelCode));
    QCOMPARE(got.at(got.size() - 2).type, char(wordFileReady));
}

void tst_CSendThread::printerEndsUpload_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("text");
    // The printer was inside the first file when it ended the upload.
    const QString partial = QStringLiteral(" A partial file e.gcode may stay on the printer: how "
                                           "many of its %1 bytes arrived cannot be known.")
                                .arg(QLocale().toString(256 * 1024));
    QTest::newRow("cancel") << "cancel-at=50000"
                            << "The printer cancelled the upload." + partial;
    QTest::newRow("close") << "close-at=50000"
                           << "The printer closed the connection before the file was complete."
            + partial;
    QTest::newRow("dropped connection")
        << "drop-at=50000"
        << "The printer closed the connection before the file was complete." + partial;
}

void tst_CSendThread::printerEndsUpload()
{
    QFETCH(QString, fault);
    QFETCH(QString, text);
    QVERIFY(startSim({ fault }));
    const QString path = m_dir->filePath(QStringLiteral("e.gcode"));
    QVERIFY(writeFile(path, pattern(256 * 1024)));
    // The second file waits for a Go the printer never sends, so the upload
    // cannot complete before the printer's end arrives.
    const QString second = m_dir->filePath(QStringLiteral("f.gcode"));
    QVERIFY(writeFile(second, pattern(100)));
    Upload up;
    QVERIFY(runToEnd(makeThread({ path, second }, &up), &up));
    QVERIFY(!up.success);
    QVERIFY(!up.outcomeText.isEmpty());
    if (!text.isEmpty())
        QCOMPARE(up.outcomeText, text);
    QVERIFY(up.texts.contains(up.outcomeText));
    for (const Frame &f : frames(trace()))
        QVERIFY(f.type != wordAllDone);
}

void tst_CSendThread::folderUpload()
{
    QVERIFY(startSim());
    const QString root = m_dir->filePath(QStringLiteral("job"));
    QVERIFY(writeFile(root + QStringLiteral("/b.gcode"), pattern(5000, 1)));
    QVERIFY(writeFile(root + QStringLiteral("/A.gcode"), pattern(10, 2)));
    QVERIFY(writeFile(root + QStringLiteral("/sub/z.bin"), pattern(300, 3)));
    QVERIFY(writeFile(root + QStringLiteral("/sub/C.txt"), QByteArray()));
    QVERIFY(writeFile(root + QStringLiteral("/.hidden"), pattern(7, 4)));
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("last.gcode")), pattern(4097, 5)));

    Upload up;
    QVERIFY(runToEnd(makeThread({ root, m_dir->filePath(QStringLiteral("gone.gcode")),
                                  m_dir->filePath(QStringLiteral("last.gcode")) },
                                &up),
                     &up));
    QVERIFY(up.success);
    QVERIFY(simDone());

    // Entries by name without regard to case; no frame for ".", "..", hidden
    // entries or the vanished row.
    QStringList walk;
    const QVector<Frame> got = frames(trace());
    for (const Frame &f : got) {
        switch (f.type) {
        case wordFileCount:
            QCOMPARE(f.payload, QByteArray("5\0", 2));
            break;
        case wordTotalSize:
            QCOMPARE(f.payload, QByteArray("9407\0", 5));
            break;
        case wordFolderName:
            walk << QStringLiteral("folder ") + QString::fromUtf8(f.payload);
            break;
        case wordFolderEnd:
            walk << QStringLiteral("end");
            break;
        case wordFileName:
            walk << QString::fromUtf8(f.payload);
            break;
        default:
            break;
        }
    }
    QCOMPARE(walk,
             QStringList({ "folder job", "A.gcode", "b.gcode", "folder sub", "C.txt", "z.bin",
                           "end", "end", "last.gcode" }));
    const QString stored = m_dir->filePath(QStringLiteral("printer/"));
    QCOMPARE(readFile(stored + "job/b.gcode"), pattern(5000, 1));
    QCOMPARE(readFile(stored + "job/A.gcode"), pattern(10, 2));
    QCOMPARE(readFile(stored + "job/sub/z.bin"), pattern(300, 3));
    QVERIFY(QFileInfo::exists(stored + "job/sub/C.txt"));
    QVERIFY(!QFileInfo::exists(stored + "job/.hidden"));
    QCOMPARE(readFile(stored + "last.gcode"), pattern(4097, 5));
}

void tst_CSendThread::restartWalksAgainFromTheFirstEntry()
{
    // The restart comes while the walk is inside a sub-folder (at its file).
    QVERIFY(startSim({ QStringLiteral("restart-file=2") }));
    const QString root = m_dir->filePath(QStringLiteral("job"));
    QVERIFY(writeFile(root + QStringLiteral("/a.gcode"), pattern(1000, 1)));
    QVERIFY(writeFile(root + QStringLiteral("/sub/big.bin"), pattern(512 * 1024, 2)));
    QVERIFY(writeFile(root + QStringLiteral("/z.gcode"), pattern(2000, 3)));

    Upload up;
    QVERIFY(runToEnd(makeThread({ root }, &up), &up));
    QVERIFY(up.success);
    QVERIFY(simDone());
    const QString stored = m_dir->filePath(QStringLiteral("printer/job/"));
    QCOMPARE(readFile(stored + "a.gcode"), pattern(1000, 1));
    QCOMPARE(readFile(stored + "sub/big.bin"), pattern(512 * 1024, 2));
    QCOMPARE(readFile(stored + "z.gcode"), pattern(2000, 3));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("printer/z.gcode"))));

    int jobFolders = 0, ends = 0;
    for (const Frame &f : frames(trace())) {
        jobFolders += f.type == wordFolderName && f.payload == "job";
        ends += f.type == wordFolderEnd;
    }
    QCOMPARE(jobFolders, 2);
    QVERIFY(ends >= 2);
}

void tst_CSendThread::repeatedGoIsIgnored()
{
    QVERIFY(startSim({ QStringLiteral("double-go") }));
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("one.gcode")), pattern(9000, 1)));
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("two.gcode")), pattern(9000, 2)));
    Upload up;
    QVERIFY(runToEnd(makeThread({ m_dir->filePath(QStringLiteral("one.gcode")),
                                  m_dir->filePath(QStringLiteral("two.gcode")) },
                                &up),
                     &up));
    QVERIFY(up.success);
    QVERIFY(simDone());
    QCOMPARE(readFile(m_dir->filePath(QStringLiteral("printer/one.gcode"))), pattern(9000, 1));
    QCOMPARE(readFile(m_dir->filePath(QStringLiteral("printer/two.gcode"))), pattern(9000, 2));
    // Each file: announced, three pieces, ended; never a second walk beside the first.
    QVector<char> types;
    for (const Frame &f : frames(trace()))
        types << f.type;
    const QVector<char> perFile { wordFileName, wordFileSize, wordFileReady, wordFileData,
                                  wordFileData, wordFileData, wordFileEnd };
    QCOMPARE(types.mid(4), perFile + perFile + QVector<char> { wordAllDone });
}

void tst_CSendThread::malformedAnswers_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("garbage header") << "garbage-header";
    QTest::newRow("frame longer than its data") << "long-frame";
}

void tst_CSendThread::malformedAnswers()
{
    QFETCH(QString, fault);
    QVERIFY(startSim({ fault }));
    const QString path = m_dir->filePath(QStringLiteral("m.gcode"));
    QVERIFY(writeFile(path, pattern(100)));
    Upload up;
    QVERIFY(runToEnd(makeThread({ path }, &up), &up));
    QVERIFY(!up.success);
    QCOMPARE(up.outcomeText, QStringLiteral("The printer sent data that is not a transfer frame."));
    QVERIFY(simDone());
    QCOMPARE(frames(trace()).size(), 4); // nothing after the announcement
}

void tst_CSendThread::silentPrinterEndsOnFinish()
{
    QVERIFY(startSim({ QStringLiteral("silent") }));
    const QString path = m_dir->filePath(QStringLiteral("s.gcode"));
    QVERIFY(writeFile(path, pattern(100)));
    Upload up;
    CSendThread *thread = makeThread({ path }, &up);
    thread->start();
    QTRY_VERIFY_WITH_TIMEOUT(up.texts.contains(QStringLiteral("Wait for acceptance...")), 30000);
    QTest::qWait(200);
    QVERIFY(!up.finished);
    // The dialog is closed: the thread says goodbye and ends.
    QMetaObject::invokeMethod(
        thread, [thread]() { thread->Finish(); }, Qt::QueuedConnection);
    QVERIFY(waitForEnd(thread, &up));
    QVERIFY(!up.success);
    QVERIFY(m_sim->waitForLine(QStringLiteral("upload: closed by host")) >= 0);
}

void tst_CSendThread::stalledPrinterTimesOut()
{
    QVERIFY(startSim({ QStringLiteral("stall-at=65536") }));
    const QString path = m_dir->filePath(QStringLiteral("huge.gcode"));
    // The simulator keeps small socket buffers once it stalls, so a few
    // megabytes fill everything between the two sides.
    QVERIFY(writeFile(path, pattern(16 * 1024 * 1024)));
    Upload up;
    CSendThread *thread = makeThread({ path }, &up);
    thread->setWriteTimeout(1000);
    QVERIFY(runToEnd(thread, &up));
    QVERIFY(!up.success);
    QCOMPARE(up.outcomeText,
             QStringLiteral("The printer does not take the data (write timed out). A partial file "
                            "huge.gcode may stay on the printer: how many of its %1 bytes arrived "
                            "cannot be known.")
                 .arg(QLocale().toString(16 * 1024 * 1024)));
}

void tst_CSendThread::slowPrinterGetsTheWholeFile()
{
    // The printer stops reading for a while, so every frame is written before
    // it reads them; then it says it is back. Had the host closed at once,
    // that late frame would reset the connection and destroy the end of the
    // upload the printer had not read yet.
    QVERIFY(startSim({ QStringLiteral("nap-at=4096"), QStringLiteral("nap-ms=1000") }));
    // Larger than the simulator's own buffers, so most of it still waits in
    // the connection when the printer comes back.
    const QByteArray data = pattern(1024 * 1024, 9);
    const QString path = m_dir->filePath(QStringLiteral("slow.gcode"));
    QVERIFY(writeFile(path, data));
    Upload up;
    QVERIFY(runToEnd(makeThread({ path }, &up), &up));
    QVERIFY(up.success);
    QVERIFY(m_sim->waitForLine(QStringLiteral("transfer: awake")) >= 0);
    QVERIFY(simDone());
    QVERIFY(m_sim->waitForLine(QStringLiteral("upload: done"), 0) >= 0);
    QCOMPARE(readFile(m_dir->filePath(QStringLiteral("printer/slow.gcode"))), data);
}

void tst_CSendThread::slowReaderGetsTheWholeFile_data()
{
    QTest::addColumn<int>("rate");
    QTest::newRow("10000 B/s") << 10000;
    QTest::newRow("20000 B/s") << 20000;
}

void tst_CSendThread::slowReaderGetsTheWholeFile()
{
    // A printer that writes to its card over a slow link reads slowly: long
    // after the last frame went into the connection, it still takes data. The
    // upload waits for its close as long as it does, with the thread's own
    // write time-out.
    QFETCH(int, rate);
    QVERIFY(startSim({ QStringLiteral("slow-read=%1").arg(rate) }));
    const QByteArray data = pattern(300 * 1024, 21);
    const QString path = m_dir->filePath(QStringLiteral("card.gcode"));
    QVERIFY(writeFile(path, data));
    Upload up;
    QVERIFY(runToEnd(makeThread({ path }, &up), &up, 180000));
    QVERIFY2(up.success, qPrintable(up.outcomeText));
    QCOMPARE(up.progress.last(), 100);
    QVERIFY(simDone());
    QVERIFY(m_sim->waitForLine(QStringLiteral("upload: done"), 0) >= 0);
    QCOMPARE(readFile(m_dir->filePath(QStringLiteral("printer/card.gcode"))), data);
}

void tst_CSendThread::printerEndsAfterEverythingWasWritten_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("text");
    // All of the file went out, but how much of it the printer read it never said.
    const QString partial = QStringLiteral(" A partial file late.gcode may stay on the printer: "
                                           "how many of its %1 bytes arrived cannot be known.")
                                .arg(QLocale().toString(200 * 1000));
    QTest::newRow("cancel") << "cancel-at=8192"
                            << "The printer cancelled the upload." + partial;
    QTest::newRow("close") << "close-at=8192"
                           << "The printer closed the connection before it had read the whole "
                              "upload."
            + partial;
    QTest::newRow("dropped with data unread")
        << "drop-at=8192"
        << "The printer dropped the connection before it had read the whole upload." + partial;
    QTest::newRow("stops reading")
        << "stall-at=8192" << "The printer did not confirm the end of the upload." + partial;
}

void tst_CSendThread::printerEndsAfterEverythingWasWritten()
{
    // The printer naps on the first piece while the host writes the rest and
    // AllDone into the connection; awake, it ends the upload (or gets stuck)
    // before it has read them. Written is not read: that is no success.
    QFETCH(QString, fault);
    QFETCH(QString, text);
    QVERIFY(startSim({ QStringLiteral("nap-at=4096"), QStringLiteral("nap-ms=1000"), fault }));
    // Past the simulator's two 64 KB buffers, so a drop leaves bytes unread
    // in the connection, yet small enough for the buffers between the two.
    const QByteArray data = pattern(200 * 1000, 4);
    const QString path = m_dir->filePath(QStringLiteral("late.gcode"));
    QVERIFY(writeFile(path, data));
    QByteArray all = frameBytes(wordHostName, QHostInfo::localHostName().toUtf8())
        + frameBytes(wordFileCount, QByteArray("1\0", 2))
        + frameBytes(wordTotalSize, QByteArray::number(data.size()) + '\0')
        + frameBytes(wordInfoEnd, QByteArray(), false)
        + frameBytes(wordFileName, QByteArray("late.gcode"))
        + frameBytes(wordFileSize, QByteArray::number(data.size()))
        + frameBytes(wordFileReady, QByteArray(), false);
    for (int at = 0; at < data.size(); at += CSendThread::PieceSize)
        all += frameBytes(wordFileData, data.mid(at, CSendThread::PieceSize));
    all += frameBytes(wordFileEnd, QByteArray(), false)
        + frameBytes(wordAllDone, QByteArray(), false);

    Upload up;
    CSendThread *thread = makeThread({ path }, &up);
    // Longer than the nap; the stuck printer is given up after it.
    thread->setWriteTimeout(5000);
    QVERIFY(runToEnd(thread, &up));
    QCOMPARE(up.written, qint64(all.size())); // every frame was written
    QVERIFY(!up.success);
    QCOMPARE(up.outcomeText, text);
    QVERIFY(up.texts.contains(text));
    QVERIFY(m_sim->waitForLine(QStringLiteral("transfer: awake")) >= 0);
}

void tst_CSendThread::localReadErrorCancels()
{
    QVERIFY(startSim({ QStringLiteral("go-delay=1000") }));
    const QString path = m_dir->filePath(QStringLiteral("shrinks.gcode"));
    QVERIFY(writeFile(path, pattern(20000)));
    Upload up;
    CSendThread *thread = makeThread({ path }, &up);
    thread->start();
    // The file shrinks once it is announced and before the printer's Go
    // lets the data start.
    QVERIFY(m_sim->waitForLine(QStringLiteral("transfer: announced")) >= 0);
    QVERIFY(QFile::resize(path, 100));
    QVERIFY(waitForEnd(thread, &up));
    QVERIFY(!up.success);
    QVERIFY(up.outcomeText.startsWith(QStringLiteral("Cannot read shrinks.gcode")));
    QVERIFY(m_sim->waitForLine(QStringLiteral("upload: cancelled by host")) >= 0);
    for (const Frame &f : frames(trace()))
        QVERIFY2(f.type != wordFileEnd && f.type != wordAllDone, "incomplete file ended as whole");
}

void tst_CSendThread::connectionRefused()
{
    // A port that was free a moment ago: nothing listens there.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    delete m_sim;
    m_sim = nullptr;

    const QString path = m_dir->filePath(QStringLiteral("r.gcode"));
    QVERIFY(writeFile(path, pattern(10)));
    Upload up;
    QVERIFY(runToEnd(makeThread({ path }, &up, port), &up));
    QVERIFY(!up.success);
    QCOMPARE(up.outcomeText,
             QStringLiteral("The printer at 127.0.0.1 does not accept uploads on port %1.").arg(port));
    QVERIFY(up.texts.contains(up.outcomeText));
}

QTEST_GUILESS_MAIN(tst_CSendThread)
#include "tst_csendthread.moc"
