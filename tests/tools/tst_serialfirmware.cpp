#include <QtTest>

#include <QSerialPort>
#include <QTemporaryDir>

#include "printersimulator.h"

using TestSupport::PrinterSimulator;

namespace {

QByteArray ask(QSerialPort *port, const QByteArray &line)
{
    port->write(line);
    port->waitForBytesWritten(30000);
    QByteArray reply;
    if (port->waitForReadyRead(30000)) {
        reply = port->readAll();
        while (port->waitForReadyRead(20))
            reply += port->readAll();
    }
    return reply;
}

} // namespace

// The simulator's serial firmware on its pseudo-terminal.
class tst_SerialFirmware : public QObject
{
    Q_OBJECT
private slots:
    void linkedLineAnswersAndStores();
    void adapterTickHandsOverPieces();
};

void tst_SerialFirmware::linkedLineAnswersAndStores()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("ttyPRINTER"));
    PrinterSimulator sim;
    QVERIFY2(sim.start({ QStringLiteral("--storage"), dir.filePath(QStringLiteral("store")),
                         QStringLiteral("--pty-link"), link }),
             qPrintable(sim.errorString()));
    QCOMPARE(QFileInfo(link).symLinkTarget(), sim.ptyPath());
    QCOMPARE(sim.value(QStringLiteral("pty-link")), link);

    QSerialPort port(link);
    QVERIFY(port.open(QIODevice::ReadWrite));
    port.setBaudRate(QSerialPort::Baud115200);
    QVERIFY(ask(&port, "WHO ARE YOU\n").startsWith("IT IS ME"));
    // A name that leaves the storage folder is refused; a plain one is taken.
    QVERIFY(ask(&port, "FILE_START:../escape.bin\n").startsWith("ERROR"));
    QCOMPARE(ask(&port, "FILE_START:plain.bin\n"), QByteArray("OK\n"));
    QCOMPARE(ask(&port, "FILE_BODY_B:616263:6\n"), QByteArray("OK\n"));
    QCOMPARE(ask(&port, "FILE_BODY_B:616263:7\n"), QByteArray("RESPOND\n")); // wrong checksum
    QCOMPARE(ask(&port, "FILE_BODY_B:6162G3:6\n"), QByteArray("RESPOND\n")); // not hexadecimal
    QCOMPARE(ask(&port, "FILE_END:\n"), QByteArray("OK\n"));
    port.close();

    QFile stored(dir.filePath(QStringLiteral("store/plain.bin")));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), QByteArray("abc"));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("escape.bin"))));

    // SIGTERM ends it cleanly and takes the link away.
    QVERIFY(sim.stop());
    QVERIFY(!QFileInfo(link).isSymLink());
}

// Through a USB-serial adapter's latency timer an answer reaches the host in
// several reads, its line ending last; it still arrives whole.
void tst_SerialFirmware::adapterTickHandsOverPieces()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    PrinterSimulator sim;
    QVERIFY2(sim.start({ QStringLiteral("--storage"), dir.filePath(QStringLiteral("store")),
                         QStringLiteral("--misbehave"), QStringLiteral("adapter-tick") }),
             qPrintable(sim.errorString()));
    QSerialPort port(sim.ptyPath());
    QVERIFY(port.open(QIODevice::ReadWrite));
    // A stalled test may find a whole answer waiting; of several, most come in pieces.
    int split = 0;
    for (int i = 0; i < 5; ++i) {
        port.write("WHO ARE YOU\n");
        QVERIFY(port.waitForBytesWritten(30000));
        QVERIFY(port.waitForReadyRead(30000));
        QByteArray answer = port.readAll();
        if (!answer.contains('\n'))
            ++split;
        while (!answer.contains('\n') && port.waitForReadyRead(30000))
            answer += port.readAll();
        QCOMPARE(answer, QByteArray("IT IS ME printer-sim\n"));
    }
    QVERIFY(split > 0);
    QVERIFY(sim.stop());
}

QTEST_GUILESS_MAIN(tst_SerialFirmware)
#include "tst_serialfirmware.moc"
