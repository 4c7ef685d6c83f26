#include <QtTest>

#include <algorithm>

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>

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

// Counts the mouse button releases the X server hands to a window.
class Releases : public QObject
{
public:
    explicit Releases(QWindow *window) { window->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            ++count;
        return false;
    }
};

// The number in a speed text such as "1.5 Kb/s".
double speedFigure(const QString &text)
{
    return text.section(QLatin1Char(' '), 0, 0).toDouble();
}

// Bytes a second in a speed text.
double speedBytes(const QString &text)
{
    double factor = 1;
    if (text.endsWith(" Kb/s"))
        factor = 1024;
    else if (text.endsWith(" Mb/s"))
        factor = 1024 * 1024;
    return speedFigure(text) * factor;
}

// Every text a label shows while it lives, also one that stays a moment only.
class LabelTrail : public QObject
{
public:
    explicit LabelTrail(QLabel *label) : m_label(label)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_texts.isEmpty() || m_texts.last() != m_label->text())
                m_texts << m_label->text();
        });
        m_timer.start(2);
    }
    QStringList texts() const { return m_texts; }

private:
    QLabel *m_label;
    QTimer m_timer;
    QStringList m_texts;
};

const char Confirming[]
    = "All data is on its way: waiting for the printer to confirm the end of the upload...";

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
    void slowPrinter();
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
    void resumeShowsWhatTheBarShows();
    void pauseThenCancel();
    void cancelGivesTheDialogBack();
    void clickMeantForPauseNeverPrints();
    void closeDuringUpload();
    void closeSaysWhatCancelSays_data();
    void closeSaysWhatCancelSays();
    void folderUploadOffersNoPrint();
    void serialUpload_data();
    void serialUpload();
    void serialPauseAndResume();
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
    // Before anything was sent the speed is nothing.
    CNetSendFileForm form(true);
    auto *speed = form.findChild<QLabel *>("labelProgress");
    QTRY_COMPARE_WITH_TIMEOUT(speed->text(), QString("0.0 b/s"), Slow);
}

void tst_CSendFileForm::slowPrinter()
{
    // A printer that reads a steady 50 KB a second, which its acknowledgements
    // report a window at a time: the speed stays a steady figure. Once all
    // data is on its way nothing is left to pause: a click on Pause then
    // pauses nothing, and the upload ends whole.
    startSim("slow-read=50000");
    CNetSendFileForm form(true);
    QVERIFY(form.setIPAddress("127.0.0.1", m_sim->transferPort()));
    const QString file = makeFile("part.gcode", 1500 * 1000);
    form.addFiles({ file });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *speed = form.findChild<QLabel *>("labelProgress");
    auto *label = form.findChild<QLabel *>("labelStatus");
    auto *pause = button(&form, "pushButtonPause");
    // The shown speed every 250 ms, and every step of the bar: the printer's
    // acknowledgements come a window at a time, seconds apart. On a loaded
    // machine the simulator itself can stall for seconds, and the figure then
    // rightly sinks: only figures the meter made over a stretch in which the
    // printer took data at its usual pace are judged.
    struct Sample
    {
        qint64 ms;
        QString text;
    };
    QVector<Sample> speeds;
    QVector<qint64> moves; // ms of every step of the bar
    QElapsedTimer clock;
    clock.start();
    connect(form.findChild<QProgressBar *>("progressBar"), &QProgressBar::valueChanged, this,
            [&] { moves << clock.elapsed(); });
    QTimer sampler;
    connect(&sampler, &QTimer::timeout, this, [&] {
        if (label->text().startsWith("Sending data... "))
            speeds.append({ clock.elapsed(), speed->text() });
    });
    sampler.start(250);
    LabelTrail trail(label);
    QTest::mouseClick(button(&form, "pushButtonSend"), Qt::LeftButton);

    // Within the test function's own time limit even when both waits are long.
    QTRY_COMPARE_WITH_TIMEOUT(status(&form), QString(Confirming), 3 * Slow);
    sampler.stop();
    QVERIFY(!pause->isEnabled());
    QVERIFY(!button(&form, "pushButtonCancel")->isEnabled());
    QVERIFY(xClick(pause->mapToGlobal(pause->rect().center())));
    QTRY_COMPARE_WITH_TIMEOUT(status(&form), QString("Done."), 3 * Slow);
    QVERIFY(!trail.texts().contains("Paused: press Resume to go on."));
    QVERIFY(!pause->isChecked());
    QVERIFY(button(&form, "pushButtonPrint")->isEnabled());
    QCOMPARE(TestSupport::readFile(QDir(m_storage->path()).filePath("part.gcode")),
             TestSupport::readFile(file));

    // While the printer takes data at its pace, no figure reads nothing and
    // none jumps.
    QVector<qint64> gaps;
    for (int i = 1; i < moves.size(); ++i)
        gaps << moves.at(i) - moves.at(i - 1);
    std::sort(gaps.begin(), gaps.end());
    QVERIFY2(gaps.size() >= 4, "the bar hardly moved");
    // The window's pace may alternate between two gaps: the usual gap is the
    // longer one.
    const qint64 usual = gaps.at(gaps.size() * 3 / 4);
    const auto steady = [&](qint64 now) {
        // The meter looks back 5 s, from the step before that on.
        if (moves.isEmpty() || moves.first() > now - 5000)
            return false;
        qint64 later = now;
        for (int i = moves.size() - 1; i >= 0; --i) {
            if (moves.at(i) > now)
                continue;
            if (later - moves.at(i) > usual * 3 / 2)
                return false;
            if (moves.at(i) <= now - 5000)
                break;
            later = moves.at(i);
        }
        return true;
    };
    QStringList all;
    QVector<Sample> judged;
    for (const Sample &sample : qAsConst(speeds)) {
        const bool judge = steady(sample.ms);
        all << (judge ? sample.text : QStringLiteral("(%1)").arg(sample.text));
        if (judge)
            judged << sample;
    }
    QVERIFY2(judged.size() >= 8, qPrintable(all.join(", ")));
    Sample least = judged.first(), most = least;
    for (const Sample &sample : qAsConst(judged)) {
        if (speedBytes(sample.text) < speedBytes(least.text))
            least = sample;
        if (speedBytes(sample.text) > speedBytes(most.text))
            most = sample;
    }
    // The extremes first: the whole list is long and the message is cut.
    QStringList steps;
    for (qint64 ms : qAsConst(moves))
        if (qAbs(ms - least.ms) < 6000 || qAbs(ms - most.ms) < 6000)
            steps << QString::number(ms);
    const QString why = QStringLiteral("least %1 at %2 ms, most %3 at %4 ms, usual step %5 ms; "
                                       "steps near them at %6; shown: %7")
                                .arg(least.text).arg(least.ms).arg(most.text).arg(most.ms)
                                .arg(usual).arg(steps.join(' '), all.join(", "));
    QVERIFY2(speedBytes(least.text) > 0 && speedBytes(most.text) <= 3 * speedBytes(least.text),
             qPrintable(why));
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
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), Slow);
    QCOMPARE(form.isStartPrinting(), gcode);
}

void tst_CSendFileForm::netFailureNeverDone_data()
{
    QTest::addColumn<QString>("misbehave");
    QTest::addColumn<QString>("text");
    // Each says what may stay on the printer of the file it did not get whole.
    const QString partial = " A partial file part.gcode may stay on the printer: how many of its "
        + QLocale().toString(24 << 20) + " bytes arrived cannot be known.";
    const QString closed = "The printer closed the connection before the file was complete.";
    QTest::newRow("refused") << "refuse" << "Refused.";
    QTest::newRow("printer cancels") << "cancel-at=20000"
                                     << "The printer cancelled the upload." + partial;
    QTest::newRow("connection dropped") << "drop-at=20000" << closed + partial;
    QTest::newRow("printer closes") << "close-at=20000" << closed + partial;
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
    form.addFiles({ makeFile("part.gcode", 100) });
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
    // Nothing was sent yet: the text is that of before the pause.
    QCOMPARE(status(&form), QString("Wait for acceptance..."));
    QVERIFY(m_sim->waitForLine("transfer: host resumed", Slow) >= 0);
    QTRY_COMPARE_WITH_TIMEOUT(status(&form), QString("Done."), Slow);
    QCOMPARE(codes.count(), 2);
    QCOMPARE(codes.at(0).at(0).value<uchar>(), uchar(25));
    QCOMPARE(codes.at(1).at(0).value<uchar>(), uchar(24));
}

void tst_CSendFileForm::resumeShowsWhatTheBarShows()
{
    // Paused while much is on its way: the bar goes on with what arrives,
    // the text says paused, and after Resume the text is the bar's again.
    startSim("slow-read=100000");
    CNetSendFileForm form(true);
    QVERIFY(form.setIPAddress("127.0.0.1", m_sim->transferPort()));
    form.addFiles({ makeFile("part.gcode", 6 << 20) });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *bar = form.findChild<QProgressBar *>("progressBar");
    auto *pause = button(&form, "pushButtonPause");
    QTest::mouseClick(button(&form, "pushButtonSend"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() >= 2, Slow);
    QTest::mouseClick(pause, Qt::LeftButton);
    const int pausedAt = bar->value();
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() > pausedAt, Slow);
    QCOMPARE(status(&form), QString("Paused: press Resume to go on."));
    QTest::mouseClick(pause, Qt::LeftButton);
    QCOMPARE(status(&form), QString("Sending data... %1%").arg(bar->value()));

    QTest::mouseClick(button(&form, "pushButtonCancel"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(button(&form, "pushButtonSend")->isEnabled(), Slow);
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
    QCOMPARE(status(&form), QString("Canceled. An empty file part.gcode stays on the printer."));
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

    LabelTrail trail(form.findChild<QLabel *>("labelStatus"));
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
    const QString canceled = "Canceled. A partial file part.gcode stays on the printer: "
        + QLocale().toString(kept) + " of its " + QLocale().toString(size) + " bytes.";
    QCOMPARE(status(&form), canceled);
    // While it wound down it said so, and nothing else.
    QStringList texts = trail.texts();
    texts.removeAll(canceled);
    QCOMPARE(texts, QStringList { "Cancelling..." });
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
    Releases releases(form.windowHandle());
    QVERIFY(xClick(aim));
    QTRY_COMPARE_WITH_TIMEOUT(releases.count, 1, Slow); // the server's click reached the dialog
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
    QSignalSpy codes(&form, &CSendFileForm::ResPauCan);
    QTest::mouseClick(button(&form, "pushButtonSend"), Qt::LeftButton);
    QVERIFY(m_sim->waitForLine("transfer: announced", Slow) >= 0);
    form.close();
    // The close cancels the upload, as Cancel does.
    QCOMPARE(codes.count(), 1);
    QCOMPARE(codes.at(0).at(0).value<uchar>(), uchar(26));
    QCOMPARE(emergency.count(), 0);
    QCOMPARE(form.windowTitle(), QString("Send ...closing..."));
    // It waits for the thread, then closes by itself.
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), Slow);
    QCOMPARE(form.windowTitle(), QString("Send ...closing..."));
    QVERIFY(!form.isStartPrinting());
    QVERIFY(status(&form) != "Done.");
    QCOMPARE(form.closedUploadText(),
             QString("Canceled. An empty file part.gcode stays on the printer."));
}

void tst_CSendFileForm::closeSaysWhatCancelSays_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Close button") << false;
    QTest::newRow("Escape key") << true;
}

void tst_CSendFileForm::closeSaysWhatCancelSays()
{
    // Closed while much of the file is on its way: the dialog goes once the
    // printer has read up to the cancel, and keeps for its opener what Cancel
    // would have said.
    QFETCH(bool, escape);
    startSim("slow-read=300000");
    CNetSendFileForm form(true);
    QVERIFY(form.setIPAddress("127.0.0.1", m_sim->transferPort()));
    const int size = 6 << 20;
    form.addFiles({ makeFile("part.gcode", size) });
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto *bar = form.findChild<QProgressBar *>("progressBar");
    QTest::mouseClick(button(&form, "pushButtonSend"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() >= 3, Slow);
    auto *close = button(&form, "pushButtonExit");
    QVERIFY(escape ? xKey("Escape") : xClick(close->mapToGlobal(close->rect().center())));
    QTRY_COMPARE_WITH_TIMEOUT(status(&form), QString("Cancelling..."), Slow);
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), Slow);
    QVERIFY(m_sim->waitForLine("transfer: disconnected", Slow) >= 0);
    const qint64 kept = QFileInfo(QDir(m_storage->path()).filePath("part.gcode")).size();
    QVERIFY(kept > 0 && kept < size);
    QCOMPARE(form.closedUploadText(), "Canceled. A partial file part.gcode stays on the printer: "
                 + QLocale().toString(kept) + " of its " + QLocale().toString(size) + " bytes.");
    QVERIFY(!form.isStartPrinting());
}

void tst_CSendFileForm::folderUploadOffersNoPrint()
{
    // A folder goes up whole, but Print would start whatever file the printer
    // picks: it is offered only after one G-code file.
    startSim();
    const QString folder = m_source->filePath("job");
    QVERIFY(QDir().mkpath(folder));
    TestSupport::writeFile(folder + "/a.gcode", pattern(5000));
    TestSupport::writeFile(folder + "/b.gcode", pattern(7000));
    CNetSendFileForm form(true);
    QVERIFY(form.setIPAddress("127.0.0.1", m_sim->transferPort()));
    form.addFiles({ folder });
    form.show();
    QTest::mouseClick(button(&form, "pushButtonSend"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(status(&form), QString("Done."), Slow);
    QCOMPARE(TestSupport::readFile(QDir(m_storage->path()).filePath("job/b.gcode")),
             pattern(7000));
    QVERIFY(button(&form, "pushButtonPrint")->isVisible());
    QVERIFY(!button(&form, "pushButtonPrint")->isEnabled());
    form.onPrinting();
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), Slow);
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

void tst_CSendFileForm::serialPauseAndResume()
{
    // The serial upload tells its progress, says paused while it is, and
    // goes back to the bar's figure on resume.
    startSim();
    CUsbSendThread thread(m_sim->ptyPath());
    QVERIFY(thread.isPortOpen());
    const QString file = makeFile("part.gcode", 1000 * 512);
    CUsbSendFileForm form(true);
    QVERIFY(form.setUSBport(&thread));
    form.addFiles({ file });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *bar = form.findChild<QProgressBar *>("progressBar");
    auto *pause = button(&form, "pushButtonPause");
    QTest::mouseClick(button(&form, "pushButtonSend"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() >= 3, Slow);
    QTRY_VERIFY_WITH_TIMEOUT(status(&form).startsWith("Sending data... "), Slow);
    QTest::mouseClick(pause, Qt::LeftButton);
    QCOMPARE(status(&form), QString("Paused: press Resume to go on."));
    QTest::qWait(300);
    QCOMPARE(status(&form), QString("Paused: press Resume to go on."));
    QTest::mouseClick(pause, Qt::LeftButton);
    QCOMPARE(status(&form), QString("Sending data... %1%").arg(bar->value()));
    QTRY_COMPARE_WITH_TIMEOUT(status(&form), QString("Done."), 4 * Slow);
    QVERIFY(m_sim->waitForLine("serial: end part.gcode", Slow) >= 0);
    QCOMPARE(TestSupport::readFile(QDir(m_storage->path()).filePath("part.gcode")),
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
    QCOMPARE(status(&form), "Canceled. A partial file part.gcode stays on the printer: "
                 + QLocale().toString(kept.size()) + " of its " + QLocale().toString(size)
                 + " bytes.");
    QVERIFY(bar->value() < 100);
    QVERIFY(!button(&form, "pushButtonPrint")->isEnabled());
}

QTEST_MAIN(tst_CSendFileForm)
#include "tst_csendfileform.moc"
