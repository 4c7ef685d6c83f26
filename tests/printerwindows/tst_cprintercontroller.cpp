/*
 * Drives the printer controller against a simulated printer and checks what it reports, what it
 * uploads and when it starts a print. A test starts the simulator, whose ports or terminal path go
 * into the static CGlobalSettings, then asks the controller for a network or serial link and reads
 * the answer from signal spies. Network attempts report later through the event loop, while serial
 * ones have reported by the time the call returns, so the two are checked differently. Uploads run
 * in a modal dialog that holds up the sending call, so the code that operates the dialog is
 * registered before the send.
 */
#include <QtTest>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>

#include "cprintercontroller.h"
#include "crpccontroller.h"
#include "filefixtures.h"
#include "printersimulator.h"
#include "sendfileform.h"
#include "sendfilemainform.h"
#include "windowfixtures.h"

using TestSupport::PrinterSimulator;
using namespace WindowFixtures;

namespace {

// Given to the simulator at its start and to the controller on connecting, so the two match unless
// a test passes another word on purpose.
const char Password[] = "Sim-Pw-77";

// One report of the controller.
struct Report
{
    // True when the report concerns the network link, false for the serial one. It is set on
    // failures too, so a refused request still tells which kind was asked for.
    bool wifi;
    bool up;
    QString text;
};

// Unpacks the signal's three arguments in order. The index must be below spy.count(), so an
// emission that arrives later has to be waited for first.
Report report(const QSignalSpy &spy, int i)
{
    return { spy.at(i).at(0).toBool(), spy.at(i).at(1).toBool(), spy.at(i).at(2).toString() };
}

// Presses Send in the running upload dialog, waits for its end, then closes
// it with Print (print true) or Close.
void uploadThen(bool print, QString *status)
{
    // Register this before calling sendFileToPrinter, which returns only after the dialog has
    // ended. The status pointer is written while that call runs, so it must point to something
    // that outlives it.
    onModal<CSendFileForm>([print, status](CSendFileForm *dialog) {
        auto *send = dialog->findChild<QPushButton *>("pushButtonSend");
        auto *label = dialog->findChild<QLabel *>("labelStatus");
        QTest::mouseClick(send, Qt::LeftButton);
        // Send being enabled again counts as an end too, so a failed upload stops the wait early
        // and its message reaches the caller, where a comparison with "Done." shows it.
        QTRY_VERIFY_WITH_TIMEOUT(label->text() == "Done."
                                     || dialog->findChild<QPushButton *>("pushButtonSend")->isEnabled(),
                                 Slow);
        *status = label->text();
        auto *button = dialog->findChild<QPushButton *>(print ? "pushButtonPrint" : "pushButtonExit");
        // Calling the slot directly lets the firmware row of uploadAndPrint ask for a print as
        // well, so the refusal is tested beyond the visibility of the button.
        if (print)
            dialog->onPrinting(); // also when the button is hidden
        else
            QTest::mouseClick(button, Qt::LeftButton);
    });
}

} // namespace

// Qt Test calls each private slot as a test, once per row where a matching _data slot exists, with
// init() and cleanup() around every run. No simulator, stored file or setting carries over from
// one row to the next.
class tst_CPrinterController : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void networkToggle();
    void networkRefused_data();
    void networkRefused();
    void serialToggle();
    void serialWithoutPrinter_data();
    void serialWithoutPrinter();
    void linksStayApart();
    void uploadAndPrint_data();
    void uploadAndPrint();
    void printRefused();
    void linkGoneDuringUpload();
    void serialUpload();
    void serialLineLost_data();
    void serialLineLost();
    void uploadWithoutLink();
    void sendAfterPrinterRestart();
    void closedUploadIsTold();

private:
    // Extra arguments go after the storage and password options. A failed check inside returns
    // from this helper only, and the calling test runs on.
    void startSim(const QStringList &extra = {});
    // Needs a spy on ConnectionEstablished that has recorded nothing yet, because the result is
    // read from index 0.
    void connectNetwork(CPrinterController &controller, QSignalSpy &spy);

    // Receives the files uploaded to the simulator. It is declared before m_sim so that it is
    // destroyed after it, the same order cleanup() uses.
    QScopedPointer<QTemporaryDir> m_storage;
    QScopedPointer<PrinterSimulator> m_sim;
};

void tst_CPrinterController::init()
{
    // The settings are static and tests overwrite ports and serial path in them, so they are reset
    // before each run. The simulator is only created here; tests that need a printer start it
    // themselves.
    resetConnectionSettings();
    m_storage.reset(new QTemporaryDir);
    m_sim.reset(new PrinterSimulator);
}

void tst_CPrinterController::cleanup()
{
    cancelModals();
    // The simulator goes first because it stores into the directory that is removed next.
    m_sim.reset();
    m_storage.reset();
}

void tst_CPrinterController::startSim(const QStringList &extra)
{
    QVERIFY2(m_sim->start(QStringList { "--storage", m_storage->path(), "--password", Password }
                          + extra),
             qPrintable(m_sim->errorString()));
    // The ports are read from the running simulator, so this has to follow the start and precede
    // any connection attempt.
    CGlobalSettings::m_iRemoteControlPort = m_sim->rpcPort();
    CGlobalSettings::m_iSendFilePort = m_sim->transferPort();
}

void tst_CPrinterController::connectNetwork(CPrinterController &controller, QSignalSpy &spy)
{
    controller.setRpcTimeouts(Slow, Slow, Slow);
    controller.connectToPrinter("user", Password, true, true);
    // wait() counts only signals that arrive after it is entered. This works because a network
    // connection is reported from the event loop, not from within connectToPrinter.
    QVERIFY(spy.wait(Slow));
    QCOMPARE(report(spy, 0).text, QString("Connected"));
    QVERIFY(report(spy, 0).up);
}

void tst_CPrinterController::networkToggle()
{
    startSim();
    CPrinterController controller;
    QSignalSpy spy(&controller, &CPrinterController::ConnectionEstablished);
    connectNetwork(controller, spy);
    QVERIFY(report(spy, 0).wifi);
    QVERIFY(controller.getRpcController());

    // A second request on the same link closes it and opens nothing new.
    controller.connectToPrinter("user", Password, true, true);
    // Closing is reported within the call, so the count is already 2 without waiting.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(report(spy, 1).text, QString("Disconnected"));
    QVERIFY(report(spy, 1).wifi && !report(spy, 1).up);
    QVERIFY(!controller.getRpcController());
    // Gives a mistaken reconnect 300 ms to show itself; wait() returns false when no further
    // report comes.
    QVERIFY(!spy.wait(300));
}

void tst_CPrinterController::networkRefused_data()
{
    QTest::addColumn<bool>("wrongPassword");
    QTest::addColumn<QString>("reason"); // %1: the address and port
    QTest::newRow("wrong password") << true << "the printer at %1 refused the password.";
    QTest::newRow("nobody listening") << false << "no printer answers at %1.";
}

void tst_CPrinterController::networkRefused()
{
    QFETCH(bool, wrongPassword);
    QFETCH(QString, reason);
    QTcpServer closed;
    if (wrongPassword) {
        startSim();
    } else {
        // A port that was free a moment ago and has nobody behind it.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        // Read before close(), since a server that no longer listens returns port 0.
        CGlobalSettings::m_iRemoteControlPort = closed.serverPort();
        closed.close();
    }
    CPrinterController controller;
    // Limits how long an attempt that gets no answer can last, so the failure is reported while
    // the spy still waits.
    controller.setRpcTimeouts(2000, 2000, 2000);
    QSignalSpy spy(&controller, &CPrinterController::ConnectionEstablished);
    controller.connectToPrinter("user", wrongPassword ? "not-it" : Password, true, true);
    // The object exists as soon as the attempt begins, before its outcome is known.
    QVERIFY(controller.getRpcController());
    QVERIFY(spy.wait(Slow));
    QCOMPARE(spy.count(), 1);
    // The report says why.
    QCOMPARE(report(spy, 0).text,
             "Disconnected: "
                 + reason.arg("127.0.0.1:" + QString::number(CGlobalSettings::m_iRemoteControlPort)));
    QVERIFY(report(spy, 0).wifi && !report(spy, 0).up);
    // The object may outlive the report for a moment, so its removal is polled for instead of
    // checked at once.
    QTRY_VERIFY_WITH_TIMEOUT(!controller.getRpcController(), Slow);
}

void tst_CPrinterController::serialToggle()
{
    startSim();
    // The pseudo-terminal is no system serial port: only the named port reaches it.
    CGlobalSettings::m_sSerialPort = m_sim->ptyPath();
    CPrinterController controller;
    QSignalSpy spy(&controller, &CPrinterController::ConnectionEstablished);
    CRpcController *atReport = nullptr;
    // Fetches the link object from inside the report. A listener told that the link is up must be
    // able to use it right then, not only after connectToPrinter has returned.
    connect(&controller, &CPrinterController::ConnectionEstablished, this,
            [&] { atReport = controller.getRpcController(); });
    controller.connectToPrinter("user", Password, false, true);
    // No wait is needed: the serial link is opened and reported before the call returns.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(report(spy, 0).text, QString("Connected to: %1").arg(m_sim->ptyPath()));
    QVERIFY(!report(spy, 0).wifi && report(spy, 0).up);
    QVERIFY(atReport);

    // The link really carries requests.
    QSignalSpy temp(atReport, &CRpcController::ResponseGetTemperature);
    atReport->requestGetTemperature();
    QVERIFY(temp.wait(Slow));
    // Just above absolute zero, so the check asks for a physically possible reading and does not
    // depend on the simulated temperature.
    QVERIFY(temp.at(0).at(0).toFloat() > -273);

    // The last argument, false, asks for the link to be closed. On a live network link, true
    // closes it as well, as networkToggle shows.
    controller.connectToPrinter("user", Password, false, false);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(report(spy, 1).text, QString("Disconnected"));
    QVERIFY(!report(spy, 1).up);
    QVERIFY(!controller.getRpcController());
}

void tst_CPrinterController::serialWithoutPrinter_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("status");
    QTest::newRow("named port that is not there")
        << "/nonexistent/ttyVC0" << "Disconnected: no printer answers on /nonexistent/ttyVC0";
    // This row counts on the test machine having no printer that detection could find.
    QTest::newRow("auto-detection") << "auto"
                                    << "Disconnected: Failed to autodetect serial port";
}

void tst_CPrinterController::serialWithoutPrinter()
{
    QFETCH(QString, port);
    QFETCH(QString, status);
    CGlobalSettings::m_sSerialPort = port;
    CPrinterController controller;
    QSignalSpy spy(&controller, &CPrinterController::ConnectionEstablished);
    controller.connectToPrinter("user", Password, false, true);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(report(spy, 0).text, status);
    QVERIFY(!report(spy, 0).up);
    QVERIFY(!controller.getRpcController());
    // Nothing is left behind: the next request tries again.
    controller.connectToPrinter("user", Password, false, true);
    // The second report must carry the reason again. A bare "Disconnected" would mean that the
    // first failure had left a link behind for this request to close.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(report(spy, 1).text, status);
}

void tst_CPrinterController::linksStayApart()
{
    startSim();
    CGlobalSettings::m_sSerialPort = m_sim->ptyPath();
    CPrinterController controller;
    QSignalSpy spy(&controller, &CPrinterController::ConnectionEstablished);
    controller.connectToPrinter("user", Password, false, true);
    QVERIFY(report(spy, 0).up);
    // Kept to compare identity: the same address afterwards shows that the serial link was neither
    // closed nor replaced.
    CRpcController *serialRpc = controller.getRpcController();

    // A network request does not close the serial link's object.
    controller.connectToPrinter("user", Password, true, true);
    QCOMPARE(spy.count(), 2);
    // The network request is turned down with a report of its own kind, wifi true and up false,
    // though the serial link stays up.
    QVERIFY(report(spy, 1).wifi && !report(spy, 1).up);
    QCOMPARE(controller.getRpcController(), serialRpc);

    controller.connectToPrinter("user", Password, false, false);
    QVERIFY(!controller.getRpcController());

    // And a serial request does not replace a network link.
    QSignalSpy again(&controller, &CPrinterController::ConnectionEstablished);
    // Uses a new spy because connectNetwork reads report 0, and the first spy already holds the
    // serial reports.
    connectNetwork(controller, again);
    CRpcController *netRpc = controller.getRpcController();
    controller.connectToPrinter("user", Password, false, true);
    QCOMPARE(again.count(), 2);
    QVERIFY(!report(again, 1).wifi && !report(again, 1).up);
    QCOMPARE(controller.getRpcController(), netRpc);
}

void tst_CPrinterController::uploadAndPrint_data()
{
    // gcode is the kind of file passed to sendFileToPrinter, print is how the dialog is closed,
    // and started is whether a print must follow. Only G-code closed with Print starts one;
    // firmware does not, even when a print is asked for.
    QTest::addColumn<bool>("gcode");
    QTest::addColumn<bool>("print");
    QTest::addColumn<bool>("started");
    QTest::newRow("G-code closed with Print") << true << true << true;
    QTest::newRow("G-code closed with Close") << true << false << false;
    QTest::newRow("firmware closed with Print") << false << true << false;
}

void tst_CPrinterController::uploadAndPrint()
{
    QFETCH(bool, gcode);
    QFETCH(bool, print);
    QFETCH(bool, started);
    startSim();
    CPrinterController controller;
    QSignalSpy links(&controller, &CPrinterController::ConnectionEstablished);
    connectNetwork(controller, links);

    QTemporaryDir source;
    const QString file = source.filePath("part.gcode");
    QVERIFY(TestSupport::writeFile(file, QByteArray(20000, 'G')));
    QSignalSpy sent(&controller, &CPrinterController::FileHadSent);
    QSignalSpy result(&controller, &CPrinterController::StartPrintingResult);
    QString status;
    // Comes before the send, which blocks until this code has closed the dialog. That is also why
    // status can be compared straight afterwards.
    uploadThen(print, &status);
    controller.sendFileToPrinter(gcode, file);
    QCOMPARE(status, QString("Done."));
    QCOMPARE(TestSupport::readFile(QDir(m_storage->path()).filePath("part.gcode")).size(), 20000);

    if (started) {
        // The printer's answer to the print request arrives after the dialog has closed, so it has
        // to be waited for.
        QVERIFY(result.wait(Slow));
        QCOMPARE(result.at(0).at(0).toBool(), true);
        QCOMPARE(sent.count(), 1);
    } else {
        // A print that should not start gets 300 ms to betray itself before its absence is
        // accepted.
        QVERIFY(!result.wait(300));
        QCOMPARE(sent.count(), 0);
    }
}

void tst_CPrinterController::printRefused()
{
    startSim();
    CPrinterController controller;
    QSignalSpy links(&controller, &CPrinterController::ConnectionEstablished);
    connectNetwork(controller, links);
    QTemporaryDir source;
    const QString file = source.filePath("long.gcode");
    // Large enough to keep the printer busy with the first print while the second upload runs; a
    // short file could finish and let the second print start.
    QVERIFY(TestSupport::writeFile(file, QByteArray(400000, 'G')));

    QSignalSpy sent(&controller, &CPrinterController::FileHadSent);
    QSignalSpy result(&controller, &CPrinterController::StartPrintingResult);
    QString status;
    uploadThen(true, &status);
    controller.sendFileToPrinter(true, file);
    // The first answer is awaited before the second upload, so index 0 surely belongs to the first
    // print and index 1 to the second.
    QVERIFY(result.wait(Slow));
    QVERIFY(result.at(0).at(0).toBool());

    // The printer is busy with the first print: it refuses a second one, and
    // the refusal is reported, not a start.
    uploadThen(true, &status);
    controller.sendFileToPrinter(true, file);
    QTRY_COMPARE_WITH_TIMEOUT(result.count(), 2, Slow);
    QCOMPARE(result.at(1).at(0).toBool(), false);
    QVERIFY(!result.at(1).at(1).toString().isEmpty());
    // Still 1: the second file was uploaded but its print was refused, so FileHadSent follows an
    // accepted print and not a finished upload.
    QCOMPARE(sent.count(), 1);
}

void tst_CPrinterController::linkGoneDuringUpload()
{
    startSim();
    CPrinterController controller;
    QSignalSpy links(&controller, &CPrinterController::ConnectionEstablished);
    connectNetwork(controller, links);
    QTemporaryDir source;
    const QString file = source.filePath("part.gcode");
    QVERIFY(TestSupport::writeFile(file, QByteArray(5000, 'G')));

    QSignalSpy sent(&controller, &CPrinterController::FileHadSent);
    QSignalSpy result(&controller, &CPrinterController::StartPrintingResult);
    // Send is never pressed here. The dialog goes straight to its print request after the link
    // object is gone, so the controller has to notice that when the dialog returns instead of
    // using an old pointer.
    onModal<CSendFileForm>([&controller](CSendFileForm *dialog) {
        // The link goes while the dialog runs; its object is deleted.
        controller.connectToPrinter("user", Password, true, false);
        QVERIFY(!controller.getRpcController());
        dialog->onPrinting();
    });
    controller.sendFileToPrinter(true, file);
    // The failure is reported before sendFileToPrinter returns, as there is no printer answer to
    // wait for.
    QCOMPARE(result.count(), 1);
    QCOMPARE(result.at(0).at(0).toBool(), false);
    QCOMPARE(sent.count(), 0);
}

void tst_CPrinterController::serialUpload()
{
    startSim();
    CGlobalSettings::m_sSerialPort = m_sim->ptyPath();
    CPrinterController controller;
    controller.connectToPrinter("user", Password, false, true);
    QVERIFY(controller.getRpcController());

    QTemporaryDir source;
    const QString file = source.filePath("fw.bin");
    QByteArray data(3000, Qt::Uninitialized);
    // Fills every byte left uninitialized above. Values wrap at 256, so i = 37 gives 259, stored
    // as 3, and the pattern repeats only every 256 bytes. Lost or swapped pieces then show up in
    // the comparison, which a file of equal bytes would hide.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    QVERIFY(TestSupport::writeFile(file, data));
    QString status;
    uploadThen(false, &status);
    controller.sendFileToPrinter(false, file);
    QCOMPARE(status, QString("Done."));
    // Waits until the simulator says that it has finished the file; reading the file on the
    // dialog's "Done." alone could come too early.
    QVERIFY(m_sim->waitForLine("serial: end fw.bin", Slow) >= 0);
    QCOMPARE(TestSupport::readFile(QDir(m_storage->path()).filePath("fw.bin")), data);
}

void tst_CPrinterController::serialLineLost_data()
{
    QTest::addColumn<bool>("uploadDialog");
    QTest::newRow("link idle") << false;
    QTest::newRow("upload dialog open") << true;
}

// The serial line goes away (the adapter is unplugged) while nothing is asked
// of it: the link is reported lost when it happens, as a lost network link is.
void tst_CPrinterController::serialLineLost()
{
    QFETCH(bool, uploadDialog);
    // With the dialog, the printer cancels the upload, so Send is offered again.
    startSim(uploadDialog ? QStringList { "--misbehave", "serial-cancel=1" } : QStringList());
    // Copied while the simulator runs, because the expected message names the device after the
    // simulator has been stopped.
    const QString device = m_sim->ptyPath();
    CGlobalSettings::m_sSerialPort = device;
    CPrinterController controller;
    QSignalSpy links(&controller, &CPrinterController::ConnectionEstablished);
    controller.connectToPrinter("user", Password, false, true);
    QVERIFY(report(links, 0).up);
    const QString lost
        = QString("Disconnected: the serial line to the printer on %1 was lost.").arg(device);

    if (!uploadDialog) {
        // The line is watched from the link's start, before any request.
        QVERIFY(m_sim->stop());
        QTRY_COMPARE_WITH_TIMEOUT(links.count(), 2, Slow);
    } else {
        QTemporaryDir source;
        const QString file = source.filePath("fw.bin");
        QVERIFY(TestSupport::writeFile(file, QByteArray(1500, 'F')));
        QString afterLoss;
        onModal<CSendFileForm>([&](CSendFileForm *dialog) {
            // A failed check still ends the dialog's run.
            bool done = false;
            // The check macros return from the lambda on failure. Without the guard the modal
            // dialog would stay open and sendFileToPrinter would not return. The flag is set after
            // the click on Close, so a normal end does not close the dialog twice.
            const auto end = qScopeGuard([&] {
                if (!done)
                    dialog->close();
            });
            auto *send = dialog->findChild<QPushButton *>("pushButtonSend");
            auto *label = dialog->findChild<QLabel *>("labelStatus");
            QTest::mouseClick(send, Qt::LeftButton);
            // Both conditions matter: the text proves that the printer cancelled, and the enabled
            // button is needed for the second click to have any effect.
            QTRY_VERIFY_WITH_TIMEOUT(
                label->text().startsWith("The printer cancelled the upload.") && send->isEnabled(),
                Slow);
            // Unplugged while the dialog stays open: the link goes with the
            // line, and a new try no longer reaches the deleted thread.
            QVERIFY(m_sim->stop());
            // The loss has to be reported while the dialog's own event loop is running, not once
            // the dialog has closed.
            QTRY_COMPARE_WITH_TIMEOUT(links.count(), 2, Slow);
            QTest::mouseClick(send, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(send->isEnabled(), Slow);
            afterLoss = label->text();
            QTest::mouseClick(dialog->findChild<QPushButton *>("pushButtonExit"), Qt::LeftButton);
            done = true;
        });
        controller.sendFileToPrinter(false, file);
        QCOMPARE(afterLoss, QString("No serial link."));
    }
    QCOMPARE(report(links, 1).text, lost);
    QVERIFY(!report(links, 1).wifi && !report(links, 1).up);
    QVERIFY(!controller.getRpcController());
    // Reported once.
    QTest::qWait(300);
    QCOMPARE(links.count(), 2);
}

void tst_CPrinterController::uploadWithoutLink()
{
    CPrinterController controller;
    QTemporaryDir source;
    const QString file = source.filePath("part.gcode");
    QVERIFY(TestSupport::writeFile(file, "G1\n"));
    bool opened = false;
    // Should a dialog open by mistake, its event loop would run this timer, which notes the fact
    // and closes the dialog so that the test does not hang.
    QTimer::singleShot(500, this, [&opened] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            opened = true;
            w->close();
        }
    });
    controller.sendFileToPrinter(true, file);
    // The second call has neither a link nor a file name; it must return without a dialog too.
    controller.sendFileToPrinter(true, QString());
    // Longer than the 500 ms timer, so the timer fires while the captured variable still exists.
    QTest::qWait(700);
    QVERIFY(!opened);
}

void tst_CPrinterController::sendAfterPrinterRestart()
{
    startSim();
    CPrinterController controller;
    QSignalSpy links(&controller, &CPrinterController::ConnectionEstablished);
    connectNetwork(controller, links);
    QTemporaryDir source;
    const QString file = source.filePath("part.gcode");
    QVERIFY(TestSupport::writeFile(file, "G1 X1\n"));

    // The chooser as the print command runs it.
    CSendFileMainForm chooser(false, CSendFileMainForm::GCodeFile, file);
    // These two connections form a loop: the chooser's request goes to the controller, and a
    // refusal comes back as the chooser's status text.
    connect(&chooser, &CSendFileMainForm::SendFileToPrinter, &controller,
            &CPrinterController::sendFileToPrinter);
    connect(&controller, &CPrinterController::CommandFailed, &chooser,
            &CSendFileMainForm::showStatus);
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));

    // The printer restarts: its end of the link goes, and so does the link.
    QVERIFY(m_sim->stop());
    QVERIFY(links.wait(Slow));
    QVERIFY(!report(links, 1).up);
    QCOMPARE(report(links, 1).text,
             QString("Disconnected: the link to the printer at 127.0.0.1:%1 was lost.")
                 .arg(CGlobalSettings::m_iRemoteControlPort));
    // The printer runs again, but nothing calls connectToPrinter, so the link stays down and the
    // send below must be refused.
    QVERIFY2(m_sim->start({ "--storage", m_storage->path(), "--password", Password }),
             qPrintable(m_sim->errorString()));

    LogCapture log;
    bool opened = false;
    // Expected not to run. If a dialog did open, this would record it and close it, so the click
    // below could return.
    onModal<CSendFileForm>([&opened](CSendFileForm *dialog) {
        opened = true;
        dialog->close();
    });
    // Request, refusal and status text all pass through direct signal calls during this click, so
    // the label can be read immediately.
    QTest::mouseClick(chooser.findChild<QPushButton *>("pushButtonSend"), Qt::LeftButton);
    QVERIFY(!opened);
    QCOMPARE(chooser.findChild<QLabel *>("labelStatus")->text(),
             QString("No printer is connected: connect to the printer again, then send the file."));
    QVERIFY(log.contains("no printer link"));
}

void tst_CPrinterController::closedUploadIsTold()
{
    // The upload dialog is closed while much of the file is on its way: the
    // chooser it was sent from says what stays on the printer.
    startSim({ "--misbehave", "slow-read=300000" });
    CPrinterController controller;
    QSignalSpy links(&controller, &CPrinterController::ConnectionEstablished);
    connectNetwork(controller, links);
    QTemporaryDir source;
    const QString file = source.filePath("part.gcode");
    // 6 << 20 is 6 × 1048576 = 6291456 bytes, enough for the dialog to be closed with part of the
    // file still unsent.
    const int size = 6 << 20;
    QVERIFY(TestSupport::writeFile(file, QByteArray(size, 'G')));

    CSendFileMainForm chooser(false, CSendFileMainForm::GCodeFile, file);
    connect(&chooser, &CSendFileMainForm::SendFileToPrinter, &controller,
            &CPrinterController::sendFileToPrinter);
    connect(&controller, &CPrinterController::CommandFailed, &chooser,
            &CSendFileMainForm::showStatus);
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    onModal<CSendFileForm>([](CSendFileForm *dialog) {
        auto *bar = dialog->findChild<QProgressBar *>("progressBar");
        QTest::mouseClick(dialog->findChild<QPushButton *>("pushButtonSend"), Qt::LeftButton);
        // Lets some of the file go out first; closing at once could leave no partial file to
        // report.
        QTRY_VERIFY_WITH_TIMEOUT(bar->value() >= 3, Slow);
        dialog->close();
    });
    QTest::mouseClick(chooser.findChild<QPushButton *>("pushButtonSend"), Qt::LeftButton);
    // Data already on its way may still be written after the dialog closes. The size is final only
    // once the simulator has seen the connection end.
    QVERIFY(m_sim->waitForLine("transfer: disconnected", Slow) >= 0);
    const qint64 kept = QFileInfo(QDir(m_storage->path()).filePath("part.gcode")).size();
    QVERIFY(kept > 0 && kept < size);
    // The message must give the bytes the printer really stored, not those handed to the socket.
    // Numbers follow the default locale: in an English one, 1000000 stored bytes read "1,000,000
    // of its 6,291,456 bytes."
    QCOMPARE(chooser.findChild<QLabel *>("labelStatus")->text(),
             "Canceled. A partial file part.gcode stays on the printer: "
                 + QLocale().toString(kept) + " of its " + QLocale().toString(size) + " bytes.");
}

// Supplies main() with the application object that the windows need. The moc output is included
// below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(tst_CPrinterController)
#include "tst_cprintercontroller.moc"
