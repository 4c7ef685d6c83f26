#include <QtTest>

#include <QLabel>
#include <QProgressBar>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include "cusbsendthread.h"
#include "filefixtures.h"
#include "netsendfileform.h"
#include "printersimulator.h"
#include "usbsendfileform.h"
#include "windowfixtures.h"

using TestSupport::PrinterSimulator;
using namespace WindowFixtures;

namespace {

QByteArray pattern(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    quint32 x = 12345;
    for (int i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        data[i] = char(x >> 16);
    }
    return data;
}

QPushButton *button(QWidget *w, const char *name)
{
    return w->findChild<QPushButton *>(QLatin1String(name));
}

QString status(QWidget *w)
{
    return w->findChild<QLabel *>("labelStatus")->text();
}

// A click through the X server, as a user's mouse gives it: the click lands
// on whatever is under the pointer when the server delivers it.
bool xClick(const QPoint &global)
{
    return QProcess::execute("xdotool", { "mousemove", "--sync", QString::number(global.x()),
                                          QString::number(global.y()), "click", "1" })
        == 0;
}

// The number in a speed text such as "1.5 Kb/s".
double speedFigure(const QString &text)
{
    return text.section(QLatin1Char(' '), 0, 0).toDouble();
}

} // namespace

class tst_CSendFileForm : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void speedText_data();
    void speedText();
    void speedLabel();
    void setIPAddress_data();
    void setIPAddress();
    void refusedAddressSendsNothing();
    void netUploadComplete_data();
    void netUploadComplete();
    void netFailureNeverDone_data();
    void netFailureNeverDone();
    void fullBarIsNotDone_data();
    void fullBarIsNotDone();
    void pauseAndResume();
    void pauseThenCancel();
    void cancelGivesTheDialogBack();
    void clickMeantForPauseNeverPrints();
    void closeDuringUpload();
    void serialUpload_data();
    void serialUpload();
    void serialCancel();

private:
    void startSim(const QString &misbehave = QString());
    QString makeFile(const QString &name, int size);

    QScopedPointer<QTemporaryDir> m_storage;
    QScopedPointer<QTemporaryDir> m_source;
    QScopedPointer<PrinterSimulator> m_sim;
};

void tst_CSendFileForm::init()
{
    m_storage.reset(new QTemporaryDir);
    m_source.reset(new QTemporaryDir);
    m_sim.reset(new PrinterSimulator);
}

void tst_CSendFileForm::cleanup()
{
    m_sim.reset();
}

void tst_CSendFileForm::startSim(const QString &misbehave)
{
    QStringList args { "--storage", m_storage->path() };
    if (!misbehave.isEmpty())
        args << "--misbehave" << misbehave;
    QVERIFY2(m_sim->start(args), qPrintable(m_sim->errorString()));
}

QString tst_CSendFileForm::makeFile(const QString &name, int size)
{
    const QString path = m_source->filePath(name);
    TestSupport::writeFile(path, pattern(size));
    return path;
}

void tst_CSendFileForm::speedText_data()
{
    QTest::addColumn<float>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << 0.0f << "0.0 b/s";
    QTest::newRow("1023") << 1023.0f << "1023.0 b/s";
    QTest::newRow("1536") << 1536.0f << "1.5 Kb/s";
    QTest::newRow("1048576") << 1048576.0f << "1.0 Mb/s";
    QTest::newRow("beyond Mb") << 3.0f * 1024 * 1024 * 1024 << "3.0";
}

void tst_CSendFileForm::speedText()
{
    QFETCH(float, bytes);
    QFETCH(QString, text);
    QCOMPARE(CSendFileForm::speedText(bytes), text);
}

void tst_CSendFileForm::speedLabel()
{
    CNetSendFileForm form(true);
    auto *speed = form.findChild<QLabel *>("labelProgress");
    QTRY_COMPARE_WITH_TIMEOUT(speed->text(), QString("0.0 b/s"), 3000);
    form.uploadBytes(1000);
    form.uploadBytes(536);
    QTRY_COMPARE_WITH_TIMEOUT(speed->text(), QString("1.5 Kb/s"), 3000);
    // Each second starts from nothing again.
    QTRY_COMPARE_WITH_TIMEOUT(speed->text(), QString("0.0 b/s"), 3000);
}

void tst_CSendFileForm::setIPAddress_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("address") << "192.168.1.1" << 51234 << true;
    QTest::newRow("above 255") << "192.168.1.256" << 51234 << false;
    QTest::newRow("leading zero") << "192.168.001.1" << 51234 << false;
    QTest::newRow("host name") << "printer.local" << 51234 << false;
    QTest::newRow("unfinished") << "192.168.1." << 51234 << false;
    QTest::newRow("port 0") << "192.168.1.1" << 0 << false;
    QTest::newRow("port beyond 16 bits") << "192.168.1.1" << 70000 << false;
}

void tst_CSendFileForm::setIPAddress()
{
    QFETCH(QString, ip);
    QFETCH(int, port);
    QFETCH(bool, accepted);
    CNetSendFileForm form(true);
    QCOMPARE(form.setIPAddress(ip, port), accepted);
    QCOMPARE(button(&form, "pushButtonSend")->isEnabled(), accepted);
    // A refusal after an accepted address keeps the accepted one.
    QVERIFY(form.setIPAddress("10.0.0.1", 5000));
    QCOMPARE(form.setIPAddress(ip, port), accepted);
    QVERIFY(button(&form, "pushButtonSend")->isEnabled());
}

void tst_CSendFileForm::refusedAddressSendsNothing()
{
    CNetSendFileForm form(true);
    QVERIFY(!form.setIPAddress("300.1.1.1", 51234));
    form.addFiles({ makeFile("part.gcode", 100) });
    QVERIFY(!button(&form, "pushButtonSend")->isEnabled());
    QCOMPARE(status(&form), QString("The printer address is not valid: nothing can be sent."));
    form.onStartSending();
    QVERIFY(!button(&form, "pushButtonPause")->isEnabled());
    QVERIFY(button(&form, "pushButtonExit")->isVisibleTo(&form));
}

void tst_CSendFileForm::netUploadComplete_data()
{
    QTest::addColumn<bool>("gcode");
    QTest::newRow("G-code") << true;
    QTest::newRow("firmware") << false;
}

void tst_CSendFileForm::netUploadComplete()
{
    QFETCH(bool, gcode);
    startSim();
    CNetSendFileForm form(gcode);
    QVERIFY(form.setIPAddress("127.0.0.1", m_sim->transferPort()));
    const QString file = makeFile("part.gcode", 300000);
    form.addFiles({ file });
    form.show();
    QSignalSpy progress(form.findChild<QProgressBar *>("progressBar"), &QProgressBar::valueChanged);
    QTest::mouseClick(button(&form, "pushButtonSend"), Qt::LeftButton);
    QVERIFY(!button(&form, "pushButtonSend")->isEnabled());
    // Every button keeps its place; Print waits, disabled, for a whole file.
    QVERIFY(button(&form, "pushButtonExit")->isVisible());
    QVERIFY(button(&form, "pushButtonExit")->isEnabled());
    QCOMPARE(button(&form, "pushButtonPrint")->isVisible(), gcode);
    QVERIFY(!button(&form, "pushButtonPrint")->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(status(&form), QString("Done."), Slow);
    QVERIFY(!progress.isEmpty());
    QCOMPARE(form.findChild<QProgressBar *>("progressBar")->value(), 100);
    for (const char *name : { "pushButtonSend", "pushButtonPause", "pushButtonCancel" }) {
        QVERIFY(button(&form, name)->isVisible());
        QVERIFY(!button(&form, name)->isEnabled());
    }
    QVERIFY(button(&form, "pushButtonExit")->isEnabled());
    QCOMPARE(button(&form, "pushButtonPrint")->isVisible(), gcode);
    QCOMPARE(button(&form, "pushButtonPrint")->isEnabled(), gcode);
    // The speed is the upload's own, also once whole seconds without bytes
    // passed (two ticks of the speed display).
    QTest::qWait(2500);
    auto *speed = form.findChild<QLabel *>("labelProgress");
    QVERIFY2(speedFigure(speed->text()) > 0, qPrintable(speed->text()));
    QCOMPARE(TestSupport::readFile(QDir(m_storage->path()).filePath("part.gcode")),
             TestSupport::readFile(file));

    QTest::mouseClick(button(&form, gcode ? "pushButtonPrint" : "pushButtonExit"), Qt::LeftButton);
    QTRY_VERIFY(!form.isVisible());
    QCOMPARE(form.isStartPrinting(), gcode);
}

void tst_CSendFileForm::netFailureNeverDone_data()
{
    QTest::addColumn<QString>("misbehave");
    QTest::addColumn<QString>("text");
    const QString closed = "The printer closed the connection before the file was complete.";
    QTest::newRow("refused") << "refuse" << "Refused.";
    QTest::newRow("printer cancels") << "cancel-at=20000" << "Canceled.";
    QTest::newRow("connection dropped") << "drop-at=20000" << closed;
    QTest::newRow("printer closes") << "close-at=20000" << closed;
}

void tst_CSendFileForm::netFailureNeverDone()
{
    QFETCH(QString, misbehave);
    QFETCH(QString, text);
    startSim(misbehave);
    CNetSendFileForm form(true);
    QVERIFY(form.setIPAddress("127.0.0.1", m_sim->transferPort()));
    // Larger than the socket buffers hold: the failure meets the upload
    // while it still writes.
    form.addFiles({ makeFile("part.gcode", 24 << 20) });
    form.show();
    QTest::mouseClick(button(&form, "pushButtonSend"), Qt::LeftButton);
    // The end of the upload gives Send back.
    QTRY_VERIFY_WITH_TIMEOUT(button(&form, "pushButtonSend")->isEnabled(), Slow);
    QCOMPARE(status(&form), text);
    QVERIFY(!button(&form, "pushButtonPrint")->isEnabled());
    QVERIFY(!button(&form, "pushButtonPause")->isEnabled());
    QVERIFY(button(&form, "pushButtonExit")->isEnabled());
}

void tst_CSendFileForm::fullBarIsNotDone_data()
{
    QTest::addColumn<bool>("success");
    QTest::addColumn<int>("bar");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("failure with the bar at 100")
        << false << 100 << "The printer did not confirm the end of the file."
        << "The printer did not confirm the end of the file.";
    QTest::newRow("failure without a reason") << false << 100 << "" << "Canceled.";
    QTest::newRow("success") << true << 100 << "" << "Done.";
}

void tst_CSendFileForm::fullBarIsNotDone()
{
    QFETCH(bool, success);
    QFETCH(int, bar);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // The verdict is the thread's, whatever the bar shows.
    CUsbSendFileForm form(true);
    form.findChild<QProgressBar *>("progressBar")->setValue(bar);
    form.uploadOutcome(success, text);
    form.threadFinished();
    QCOMPARE(status(&form), shown);
    QCOMPARE(button(&form, "pushButtonPrint")->isEnabled(), success);
}

void tst_CSendFileForm::pauseAndResume()
{
    // The printer waits before it takes the file: time to pause first.
    startSim("go-delay=1500");
    CNetSendFileForm form(true);
    QVERIFY(form.setIPAddress("127.0.0.1", m_sim->transferPort()));
    form.addFiles({ makeFile("part.gcode", 200000) });
    form.show();
    QSignalSpy codes(&form, &CSendFileForm::ResPauCan);
    auto *pause = button(&form, "pushButtonPause");
    QTest::mouseClick(button(&form, "pushButtonSend"), Qt::LeftButton);
    QVERIFY(m_sim->waitForLine("transfer: announced", Slow) >= 0);
    const QRect place = pause->geometry();
    QTest::mouseClick(pause, Qt::LeftButton);
    QVERIFY(pause->isChecked());
    // The dialog shows the pause and how to end it.
    QCOMPARE(pause->text(), QString("Resume"));
    QCOMPARE(status(&form), QString("Paused: press Resume to go on."));
    QCOMPARE(pause->geometry(), place);
    QVERIFY(m_sim->waitForLine("transfer: host paused", Slow) >= 0);
    // Past the printer's go, nothing moves while paused, and the printer's
    // acknowledgement does not hide the pause.
    QTest::qWait(2000);
    QCOMPARE(form.findChild<QProgressBar *>("progressBar")->value(), 0);
    QCOMPARE(status(&form), QString("Paused: press Resume to go on."));
    QTest::mouseClick(pause, Qt::LeftButton);
    QCOMPARE(pause->text(), QString("Pause"));
    QVERIFY(status(&form) != "Paused: press Resume to go on.");
    QVERIFY(m_sim->waitForLine("transfer: host resumed", Slow) >= 0);
    QTRY_COMPARE_WITH_TIMEOUT(status(&form), QString("Done."), Slow);
    QCOMPARE(codes.count(), 2);
    QCOMPARE(codes.at(0).at(0).value<uchar>(), uchar(25));
    QCOMPARE(codes.at(1).at(0).value<uchar>(), uchar(24));
}

void tst_CSendFileForm::pauseThenCancel()
{
    startSim("go-delay=3000");
    CNetSendFileForm form(true);
    QVERIFY(form.setIPAddress("127.0.0.1", m_sim->transferPort()));
    form.addFiles({ makeFile("part.gcode", 200000) });
    form.show();
    QSignalSpy codes(&form, &CSendFileForm::ResPauCan);
    auto *send = button(&form, "pushButtonSend");
    QTest::mouseClick(send, Qt::LeftButton);
    QVERIFY(m_sim->waitForLine("transfer: announced", Slow) >= 0);
    QTest::mouseClick(button(&form, "pushButtonPause"), Qt::LeftButton);
    QTest::mouseClick(button(&form, "pushButtonCancel"), Qt::LeftButton);
    QVERIFY(!button(&form, "pushButtonPause")->isChecked());
    QCOMPARE(codes.count(), 2);
    QCOMPARE(codes.at(1).at(0).value<uchar>(), uchar(26));
    // Send waits for the thread to end.
    QVERIFY(!send->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(send->isEnabled(), Slow);
    // Cancelled before the printer's go: the file it made holds nothing.
    QCOMPARE(status(&form), "Canceled: the printer keeps the 0 of " + QLocale().toString(200000)
                 + " bytes of part.gcode that arrived.");
    QVERIFY(m_sim->waitForLine("transfer: disconnected", Slow) >= 0);
    QCOMPARE(TestSupport::readFile(QDir(m_storage->path()).filePath("part.gcode")).size(), 0);
}

void tst_CSendFileForm::cancelGivesTheDialogBack()
{
    // A printer on a slow link: much of the file is still on its way when
    // the user cancels.
    startSim("slow-read=300000");
    CNetSendFileForm form(true);
    QVERIFY(form.setIPAddress("127.0.0.1", m_sim->transferPort()));
    const int size = 6 << 20;
    const QString file = makeFile("part.gcode", size);
    form.addFiles({ file });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *bar = form.findChild<QProgressBar *>("progressBar");
    auto *speed = form.findChild<QLabel *>("labelProgress");
    QTest::mouseClick(button(&form, "pushButtonSend"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() >= 3, Slow);
    // While it runs, the speed is a real figure.
    QTRY_VERIFY_WITH_TIMEOUT(speedFigure(speed->text()) > 0, Slow);

    QTest::mouseClick(button(&form, "pushButtonCancel"), Qt::LeftButton);
    // The dialog is the user's again at once: it says what happens and can
    // be closed; nothing is greyed while the upload winds down but what
    // would start another one beside it.
    QCOMPARE(status(&form), QString("Cancelling..."));
    QVERIFY(button(&form, "pushButtonExit")->isVisible());
    QVERIFY(button(&form, "pushButtonExit")->isEnabled());
    QVERIFY(!button(&form, "pushButtonPause")->isEnabled());
    QVERIFY(!button(&form, "pushButtonCancel")->isEnabled());

    // Then it tells what the printer kept.
    QTRY_VERIFY_WITH_TIMEOUT(button(&form, "pushButtonSend")->isEnabled(), Slow);
    QVERIFY(m_sim->waitForLine("transfer: disconnected", Slow) >= 0);
    const qint64 kept = QFileInfo(QDir(m_storage->path()).filePath("part.gcode")).size();
    QVERIFY(kept > 0 && kept < size);
    QCOMPARE(status(&form), "Canceled: the printer keeps the " + QLocale().toString(kept) + " of "
                 + QLocale().toString(size) + " bytes of part.gcode that arrived.");
    QVERIFY(bar->value() < 100);
    QVERIFY(!button(&form, "pushButtonPrint")->isEnabled());

    QTest::mouseClick(button(&form, "pushButtonExit"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), Slow);
    QVERIFY(!form.isStartPrinting());
}

void tst_CSendFileForm::clickMeantForPauseNeverPrints()
{
    // A fast upload ends before the user's click on Pause arrives: the click
    // finds the disabled Pause, never Print.
    startSim();
    CNetSendFileForm form(true);
    QVERIFY(form.setIPAddress("127.0.0.1", m_sim->transferPort()));
    form.addFiles({ makeFile("part.gcode", 100000) });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *pause = button(&form, "pushButtonPause");
    auto *print = button(&form, "pushButtonPrint");
    // Aimed at Pause while the upload runs, a little left of its middle.
    QTest::mouseClick(button(&form, "pushButtonSend"), Qt::LeftButton);
    const QPoint aim = pause->mapToGlobal(QPoint(pause->width() / 4, pause->height() / 2));
    QTRY_COMPARE_WITH_TIMEOUT(status(&form), QString("Done."), Slow);
    QVERIFY(xClick(aim));
    QTest::qWait(500); // the server's click reaches the dialog
    QVERIFY(form.isVisible());
    QVERIFY(!form.isStartPrinting());

    // The same way of clicking does reach Print where Print is.
    QVERIFY(xClick(print->mapToGlobal(print->rect().center())));
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), Slow);
    QVERIFY(form.isStartPrinting());
}

void tst_CSendFileForm::closeDuringUpload()
{
    startSim("go-delay=3000");
    CNetSendFileForm form(true);
    QVERIFY(form.setIPAddress("127.0.0.1", m_sim->transferPort()));
    form.addFiles({ makeFile("part.gcode", 200000) });
    form.show();
    QSignalSpy emergency(&form, &CSendFileForm::EmerFinish);
    QTest::mouseClick(button(&form, "pushButtonSend"), Qt::LeftButton);
    QVERIFY(m_sim->waitForLine("transfer: announced", Slow) >= 0);
    form.close();
    QCOMPARE(emergency.count(), 1);
    QCOMPARE(form.windowTitle(), QString("Send ...closing..."));
    // It waits for the thread, then closes by itself.
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), Slow);
    QCOMPARE(form.windowTitle(), QString("Send ...closing..."));
    QVERIFY(!form.isStartPrinting());
    QVERIFY(status(&form) != "Done.");
}

void tst_CSendFileForm::serialUpload_data()
{
    QTest::addColumn<QString>("misbehave");
    QTest::addColumn<bool>("done");
    QTest::newRow("complete") << "" << true;
    QTest::newRow("printer cancels") << "serial-cancel=2" << false;
    QTest::newRow("end not confirmed") << "fileend-error" << false;
}

void tst_CSendFileForm::serialUpload()
{
    QFETCH(QString, misbehave);
    QFETCH(bool, done);
    startSim(misbehave);
    CUsbSendThread thread(m_sim->ptyPath());
    QVERIFY(thread.isPortOpen());
    const QString file = makeFile("fw.bin", 5000);
    {
        CUsbSendFileForm form(false);
        QVERIFY(form.setUSBport(&thread));
        form.addFiles({ file });
        form.show();
        QTest::mouseClick(button(&form, "pushButtonSend"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(button(&form, "pushButtonSend")->isEnabled()
                                     || status(&form) == "Done.",
                                 Slow);
        QCOMPARE(status(&form) == "Done.", done);
        QVERIFY(!button(&form, "pushButtonPrint")->isVisible());
    }
    if (done)
        QCOMPARE(TestSupport::readFile(QDir(m_storage->path()).filePath("fw.bin")),
                 TestSupport::readFile(file));
}

void tst_CSendFileForm::serialCancel()
{
    startSim();
    CUsbSendThread thread(m_sim->ptyPath());
    QVERIFY(thread.isPortOpen());
    const int size = 4000 * 512;
    const QString file = makeFile("part.gcode", size);
    CUsbSendFileForm form(true);
    QVERIFY(form.setUSBport(&thread));
    form.addFiles({ file });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *bar = form.findChild<QProgressBar *>("progressBar");
    QTest::mouseClick(button(&form, "pushButtonSend"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() >= 3, Slow);
    QTest::mouseClick(button(&form, "pushButtonCancel"), Qt::LeftButton);
    QCOMPARE(status(&form), QString("Cancelling..."));
    QVERIFY(button(&form, "pushButtonExit")->isEnabled());

    // The file end follows the cancel: the part that arrived stays on the
    // printer under the file's name, and the dialog says how much of it.
    QTRY_VERIFY_WITH_TIMEOUT(button(&form, "pushButtonSend")->isEnabled(), Slow);
    QVERIFY(m_sim->waitForLine("serial: end part.gcode", Slow) >= 0);
    const QByteArray kept = TestSupport::readFile(QDir(m_storage->path()).filePath("part.gcode"));
    QVERIFY(kept.size() > 0 && kept.size() < size);
    QCOMPARE(kept, TestSupport::readFile(file).left(kept.size()));
    QCOMPARE(status(&form), "Canceled: the printer keeps the " + QLocale().toString(kept.size())
                 + " of " + QLocale().toString(size) + " bytes of part.gcode that arrived.");
    QVERIFY(bar->value() < 100);
    QVERIFY(!button(&form, "pushButtonPrint")->isEnabled());
}

QTEST_MAIN(tst_CSendFileForm)
#include "tst_csendfileform.moc"
