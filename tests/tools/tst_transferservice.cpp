/*
 * Uploads with unsafe file or folder names are sent to a simulator over TCP, and the tests check
 * that it cancels the transfer and leaves its storage empty. Frames are built and parsed with
 * CWord, the handshake must be accepted before the names go out, and the disconnect is awaited
 * before the folders are inspected. A second test checks that bad command-line options make the
 * start fail.
 */
#include <QtTest>

#include <QTcpSocket>
#include <QTemporaryDir>

#include "cword.h"
#include "printersimulator.h"

using TestSupport::PrinterSimulator;

namespace {

// With withPayload false, CWord gets a null pointer instead of a pointer to an empty payload; the
// frames that only mark an end use this.
QByteArray frame(int type, const QByteArray &payload = QByteArray(), bool withPayload = true)
{
    CWord word;
    word.FromChar(withPayload ? payload.constData() : nullptr, payload.size(), type);
    // The constructor copies the bytes, so the result does not depend on the local word.
    return QByteArray(word.frame(), word.totalLength());
}

// Reads frames from the socket until one arrives or the time is up.
char nextFrameType(QTcpSocket *socket, QByteArray *buffer, int timeoutMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        int length = 0;
        // Looks at buffered bytes first, since one read may bring several frames. Any result other
        // than Complete means waiting for more data until the time is up.
        if (CWord::checkFrame(buffer->constData(), buffer->size(), CWord::MaxFrameSize, &length)
            == CWord::Check::Complete) {
            CWord word;
            // Copied out before the buffer is shortened, because the word is parsed from these
            // bytes afterwards.
            const QByteArray bytes = buffer->left(length);
            buffer->remove(0, length);
            word.FromChar(bytes.constData());
            return word.type();
        }
        // Zero stands for a timeout; callers compare the result with the type they expect.
        if (clock.elapsed() > timeoutMs)
            return 0;
        if (socket->waitForReadyRead(50))
            buffer->append(socket->readAll());
    }
}

} // namespace

// The simulator's file-transfer service keeps every upload inside its storage
// folder, whatever names a host sends.
class tst_TransferService : public QObject
{
    Q_OBJECT
private slots:
    void unsafeNamesAreRefused_data();
    void unsafeNamesAreRefused();
    void badOptionsStopBeforeReady();
};

void tst_TransferService::unsafeNamesAreRefused_data()
{
    // The names are cast to int in each row because QFETCH needs exactly the column's type.
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("file ..") << int(wordFileName) << QByteArray("..");
    QTest::newRow("file .") << int(wordFileName) << QByteArray(".");
    QTest::newRow("empty file name") << int(wordFileName) << QByteArray("");
    QTest::newRow("file with a folder") << int(wordFileName) << QByteArray("../escape.gcode");
    QTest::newRow("absolute file") << int(wordFileName) << QByteArray("/tmp/escape.gcode");
    // The explicit length keeps the NUL and the "b"; without it the array would end at the NUL and
    // hold the harmless name "a".
    QTest::newRow("file with NUL") << int(wordFileName) << QByteArray("a\0b", 3);
    QTest::newRow("folder ..") << int(wordFolderName) << QByteArray("..");
    QTest::newRow("folder with a slash") << int(wordFolderName) << QByteArray("a/../../b");
}

void tst_TransferService::unsafeNamesAreRefused()
{
    QFETCH(int, type);
    QFETCH(QByteArray, name);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    PrinterSimulator sim;
    // Storage sits two levels down, so "../escape.gcode" would land in "store", where the listing
    // below would show it.
    QVERIFY2(
        sim.start({ QStringLiteral("--storage"), dir.filePath(QStringLiteral("store/inner")) }),
        qPrintable(sim.errorString()));

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, sim.transferPort());
    QVERIFY(socket.waitForConnected(30000));
    // The length of 2 keeps the NUL after the digit as part of the payload.
    socket.write(frame(wordHostName, "test") + frame(wordFileCount, QByteArray("1\0", 2))
                 + frame(wordTotalSize, QByteArray("3\0", 2))
                 + frame(wordInfoEnd, QByteArray(), false));
    QByteArray buffer;
    QCOMPARE(int(nextFrameType(&socket, &buffer)), int(wordAccepted));

    // A valid file follows the bad name in the same write, so the simulator must refuse the whole
    // transfer and not just skip to the next name.
    socket.write(frame(type, name) + frame(wordFileName, "x.gcode") + frame(wordFileSize, "3")
                 + frame(wordFileReady, QByteArray(), false));
    QCOMPARE(int(nextFrameType(&socket, &buffer)), int(CancelCode));
    QVERIFY(sim.waitForLine(QStringLiteral("error: unsafe")) >= 0);
    socket.abort(); // as the host does on a cancel
    // Waiting for this line lets the simulator finish with the connection before the folders are
    // listed.
    QVERIFY(sim.waitForLine(QStringLiteral("transfer: disconnected")) >= 0);
    // Nothing was written anywhere, inside or outside the storage folder.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("store")))
                 .entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList { QStringLiteral("inner") });
    QVERIFY(QDir(dir.filePath(QStringLiteral("store/inner")))
                .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                .isEmpty());
    QVERIFY(sim.stop());
}

// An unknown fault name and a port above 65535 must each make start() return false; the first case
// also checks that no process is left running.
void tst_TransferService::badOptionsStopBeforeReady()
{
    PrinterSimulator sim;
    QVERIFY(!sim.start({ QStringLiteral("--misbehave"), QStringLiteral("no-such-fault") }, 5000));
    QVERIFY(!sim.isRunning());
    QVERIFY(!sim.start({ QStringLiteral("--transfer-port"), QStringLiteral("70000") }, 5000));
}

QTEST_GUILESS_MAIN(tst_TransferService)
#include "tst_transferservice.moc"
