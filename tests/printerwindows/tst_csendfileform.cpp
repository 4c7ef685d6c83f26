#include <QtTest>

#include <QLabel>
#include <QProgressBar>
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
    void closeDuringUpload();
    void serialUpload_data();
    void serialUpload();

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
    QVERIFY(!button(&form, "pushButtonExit")->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(status(&form), QString("Done."), Slow);
    QVERIFY(!progress.isEmpty());
    QVERIFY(!button(&form, "pushButtonSend")->isVisible());
    QVERIFY(!button(&form, "pushButtonPause")->isVisible());
    QVERIFY(!button(&form, "pushButtonCancel")->isVisible());
    QVERIFY(button(&form, "pushButtonExit")->isVisible());
    QCOMPARE(button(&form, "pushButtonPrint")->isVisible(), gcode);
    QCOMPARE(TestSupport::readFile(QDir(m_storage->path()).filePath("part.gcode")),
             TestSupport::readFile(file));

    QTest::mouseClick(button(&form, gcode ? "pushButtonPrint" : "pushButtonExit"), Qt::LeftButton);
    QTRY_VERIFY(!form.isVisible());
    QCOMPARE(form.isStartPrinting(), gcode);
}

void tst_CSendFileForm::netFailureNeverDone_data()
{
    QTest::addColumn<QString>("misbehave");
    QTest::newRow("refused") << "refuse";
    QTest::newRow("printer cancels") << "cancel-at=20000";
    QTest::newRow("connection dropped") << "drop-at=20000";
    QTest::newRow("printer closes") << "close-at=20000";
}

void tst_CSendFileForm::netFailureNeverDone()
{
    QFETCH(QString, misbehave);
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
    QVERIFY(status(&form) != "Done.");
    QVERIFY(!status(&form).isEmpty());
    QVERIFY(!button(&form, "pushButtonPrint")->isVisible());
    QVERIFY(!button(&form, "pushButtonPause")->isEnabled());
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
    QCOMPARE(button(&form, "pushButtonPrint")->isVisibleTo(&form), success);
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
    QTest::mouseClick(pause, Qt::LeftButton);
    QVERIFY(pause->isChecked());
    QVERIFY(m_sim->waitForLine("transfer: host paused", Slow) >= 0);
    // Past the printer's go, nothing moves while paused.
    QTest::qWait(2000);
    QCOMPARE(form.findChild<QProgressBar *>("progressBar")->value(), 0);
    QTest::mouseClick(pause, Qt::LeftButton);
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
    QCOMPARE(status(&form), QString("Canceled."));
    QVERIFY(TestSupport::readFile(QDir(m_storage->path()).filePath("part.gcode")).size() < 200000);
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

QTEST_MAIN(tst_CSendFileForm)
#include "tst_csendfileform.moc"
