#include <QtTest>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

#include "controlform.h"
#include "crpccontroller.h"
#include "printersimulator.h"
#include "windowfixtures.h"

using TestSupport::PrinterSimulator;
using namespace WindowFixtures;

namespace {

const char Password[] = "Panel-Pw-9";
const QString NotYet = QStringLiteral(
    "The printer has not answered yet: it may still carry the command out.");

// The main window's wiring of the panel to a remote-control object.
void wire(CControlForm *panel, CRpcController *rpc)
{
    QObject::connect(panel, &CControlForm::GetTemperature, rpc, &CRpcController::requestGetTemperature);
    QObject::connect(panel, &CControlForm::GetSpeed, rpc, &CRpcController::requestGetSpeed);
    QObject::connect(panel, &CControlForm::ExecuteGCode, rpc, &CRpcController::requestExecuteGCode);
    QObject::connect(panel, &CControlForm::SetSpeed, rpc, &CRpcController::requestSetSpeed);
    QObject::connect(panel, &CControlForm::MoveAxis, rpc, &CRpcController::requestMoveAxis);
    QObject::connect(rpc, &CRpcController::ResponseGetTemperature, panel, &CControlForm::responseGetTemperature);
    QObject::connect(rpc, &CRpcController::ResponseGetSpeed, panel, &CControlForm::responseGetSpeed);
    QObject::connect(rpc, &CRpcController::ResponseExecuteGCode, panel, &CControlForm::responseExecuteGCode);
    QObject::connect(rpc, &CRpcController::ResponseSetSpeed, panel, &CControlForm::responseSetSpeed);
    QObject::connect(rpc, &CRpcController::ResponseMoveAxis, panel, &CControlForm::responseMoveAxis);
    QObject::connect(rpc, &CRpcController::ResponseWaitTimeout, panel, &CControlForm::responseWaitTimeout);
}

} // namespace

class tst_CControlForm : public QObject
{
    Q_OBJECT
private slots:
    void temperatures_data();
    void temperatures();
    void speedReplies_data();
    void speedReplies();
    void moveRequests_data();
    void moveRequests();
    void requestsWaitForTheirAnswer();
    void pollsOnlyWhileShown();
    void noPollWhileWaiting();
    void againstSimulator();
    void errorReplies();
    void enterMovesNothing_data();
    void enterMovesNothing();
    void unansweredRequestSaysSo();
    void lateAnswerReplacesTheWord();

private:
    template<typename T>
    T *child(CControlForm &f, const char *name)
    {
        return f.findChild<T *>(QLatin1String(name));
    }
};

void tst_CControlForm::temperatures_data()
{
    QTest::addColumn<float>("t1");
    QTest::addColumn<float>("t2");
    QTest::addColumn<QString>("text1");
    QTest::addColumn<QString>("text2");
    QTest::newRow("values") << 215.0f << 60.24f << "215.0" << "60.2";
    QTest::newRow("error reply") << -273.0f << -273.0f << "--" << "--";
    QTest::newRow("cold") << 0.0f << -12.5f << "0.0" << "-12.5";
}

void tst_CControlForm::temperatures()
{
    QFETCH(float, t1);
    QFETCH(float, t2);
    QFETCH(QString, text1);
    QFETCH(QString, text2);
    CControlForm panel;
    panel.responseGetTemperature(t1, t2);
    QCOMPARE(child<QLineEdit>(panel, "lineEditTemperature_1")->text(), text1);
    QCOMPARE(child<QLineEdit>(panel, "lineEditTemperature_2")->text(), text2);
}

void tst_CControlForm::speedReplies_data()
{
    QTest::addColumn<int>("reported");
    QTest::addColumn<bool>("setReply");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("slider");
    QTest::newRow("250 clamps to 200") << 250 << false << true << 200;
    QTest::newRow("-5 clamps to 0") << -5 << false << true << 0;
    QTest::newRow("read error keeps the last speed") << 0 << false << true << 120;
    QTest::newRow("change confirmed") << 150 << true << true << 150;
    QTest::newRow("change refused keeps the last speed") << 0 << true << false << 120;
}

void tst_CControlForm::speedReplies()
{
    QFETCH(int, reported);
    QFETCH(bool, setReply);
    QFETCH(bool, ok);
    QFETCH(int, slider);
    CControlForm panel;
    panel.setConnection(true);
    panel.responseGetSpeed(120);
    if (setReply) {
        child<QSlider>(panel, "horizontalSliderSpeed")->setValue(77); // the user's try
        panel.responseSetSpeed(ok, reported);
    }
    else {
        panel.responseGetSpeed(reported);
    }
    QCOMPARE(child<QSlider>(panel, "horizontalSliderSpeed")->value(), slider);
}

void tst_CControlForm::moveRequests_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("direction");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::newRow("X forward") << "pushButtonForward_1" << 1 << 10.0f << 0.0f;
    QTest::newRow("X reverse") << "pushButtonReverse_1" << -1 << -10.0f << 0.0f;
    QTest::newRow("Y forward") << "pushButtonForward_2" << 1 << 0.0f << 10.0f;
    QTest::newRow("Y reverse") << "pushButtonReverse_2" << -1 << 0.0f << -10.0f;
}

void tst_CControlForm::moveRequests()
{
    QFETCH(QString, button);
    QFETCH(int, direction);
    QFETCH(float, x);
    QFETCH(float, y);
    CControlForm panel;
    panel.setConnection(true);
    QSignalSpy spy(&panel, &CControlForm::MoveAxis);
    panel.findChild<QPushButton *>(button)->click();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), direction);
    QCOMPARE(spy.at(0).at(1).toInt(), 0);
    QCOMPARE(spy.at(0).at(2).toFloat(), x);
    QCOMPARE(spy.at(0).at(3).toFloat(), y);
    QCOMPARE(spy.at(0).at(4).toFloat(), 0.0f);
}

void tst_CControlForm::requestsWaitForTheirAnswer()
{
    CControlForm panel;
    auto *line = child<QLineEdit>(panel, "lineEditGCode");
    auto *forward = child<QPushButton>(panel, "pushButtonForward_1");
    QVERIFY(!line->isEnabled()); // no link yet
    panel.setConnection(true);
    QSignalSpy gcode(&panel, &CControlForm::ExecuteGCode);
    line->setText("M105");
    QTest::keyClick(line, Qt::Key_Return);
    QCOMPARE(gcode.count(), 1);
    QCOMPARE(gcode.at(0).at(0).toString(), QString("M105"));
    QVERIFY(!line->isEnabled() && !forward->isEnabled());
    panel.responseExecuteGCode(false, "Waiting response");
    QCOMPARE(line->text(), QString("Waiting response"));
    QVERIFY(line->isEnabled() && forward->isEnabled());

    // A reply time-out gives the controls back too.
    forward->click();
    QVERIFY(!forward->isEnabled());
    panel.responseWaitTimeout();
    QVERIFY(forward->isEnabled());
}

void tst_CControlForm::pollsOnlyWhileShown()
{
    CControlForm panel;
    panel.setConnection(true);
    QVERIFY(!panel.isPolling());
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QVERIFY(panel.isPolling());
    panel.hide();
    QVERIFY(!panel.isPolling());
    panel.show();
    QVERIFY(panel.isPolling());
    panel.setConnection(false);
    QVERIFY(!panel.isPolling());
}

void tst_CControlForm::noPollWhileWaiting()
{
    CControlForm panel;
    panel.setConnection(true);
    panel.show();
    QSignalSpy temp(&panel, &CControlForm::GetTemperature);
    QSignalSpy speed(&panel, &CControlForm::GetSpeed);
    child<QPushButton>(panel, "pushButtonForward_2")->click();
    // Two ticks while the move waits: nothing is asked.
    QVERIFY(QMetaObject::invokeMethod(&panel, "onUpdateTemp"));
    QVERIFY(QMetaObject::invokeMethod(&panel, "onUpdateTemp"));
    QCOMPARE(temp.count() + speed.count(), 0);
    panel.responseMoveAxis(true, 0, 10, 0);
    QVERIFY(QMetaObject::invokeMethod(&panel, "onUpdateTemp"));
    QCOMPARE(temp.count(), 1);
    // The temperature request waits now: the next tick asks nothing.
    QVERIFY(QMetaObject::invokeMethod(&panel, "onUpdateTemp"));
    QCOMPARE(speed.count(), 0);
    panel.responseGetTemperature(20, 20);
    QVERIFY(QMetaObject::invokeMethod(&panel, "onUpdateTemp"));
    QCOMPARE(speed.count(), 1);
}

void tst_CControlForm::againstSimulator()
{
    QTemporaryDir storage;
    PrinterSimulator sim;
    QVERIFY2(sim.start({ "--storage", storage.path(), "--password", Password }),
             qPrintable(sim.errorString()));
    CRpcController rpc("user", Password);
    rpc.setTimeouts(Slow, Slow, Slow);
    QSignalSpy connected(&rpc, &CRpcController::Connected);
    rpc.setNetSender("127.0.0.1", sim.rpcPort());
    QVERIFY(connected.wait(Slow));
    QVERIFY(connected.at(0).at(0).toBool());

    CControlForm panel;
    wire(&panel, &rpc);
    panel.setConnection(true);
    panel.show();
    auto *t1 = child<QLineEdit>(panel, "lineEditTemperature_1");
    auto *slider = child<QSlider>(panel, "horizontalSliderSpeed");
    // The first tick asks for the temperatures, the second for the speed.
    QTRY_VERIFY_WITH_TIMEOUT(!t1->text().isEmpty(), 4 * CControlForm::PollIntervalMs);
    QVERIFY(t1->text() != "--");
    QTRY_COMPARE_WITH_TIMEOUT(slider->value(), 100, 4 * CControlForm::PollIntervalMs);

    auto *line = child<QLineEdit>(panel, "lineEditGCode");
    line->setText("M220 S150");
    QTest::keyClick(line, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(line->isEnabled(), Slow);
    QCOMPARE(line->text(), QString("ok"));

    auto *forward = child<QPushButton>(panel, "pushButtonForward_1");
    QTRY_VERIFY_WITH_TIMEOUT(forward->isEnabled(), Slow);
    QSignalSpy moved(&rpc, &CRpcController::ResponseMoveAxis);
    forward->click();
    QVERIFY(moved.wait(Slow));
    QVERIFY(moved.at(0).at(0).toBool());
    QVERIFY(forward->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(slider->value(), 150, 4 * CControlForm::PollIntervalMs);
}

void tst_CControlForm::errorReplies()
{
    QTemporaryDir storage;
    PrinterSimulator sim;
    QVERIFY2(sim.start({ "--storage", storage.path(), "--password", Password, "--misbehave",
                         "rpc-error" }),
             qPrintable(sim.errorString()));
    CRpcController rpc("user", Password);
    rpc.setTimeouts(Slow, Slow, Slow);
    QSignalSpy connected(&rpc, &CRpcController::Connected);
    rpc.setNetSender("127.0.0.1", sim.rpcPort());
    QVERIFY(connected.wait(Slow));

    CControlForm panel;
    wire(&panel, &rpc);
    panel.setConnection(true);
    panel.responseGetSpeed(80);
    QSignalSpy temp(&rpc, &CRpcController::ResponseGetTemperature);
    rpc.requestGetTemperature();
    QVERIFY(temp.wait(Slow));
    // The printer's error is shown as no value, not as 0.
    QCOMPARE(child<QLineEdit>(panel, "lineEditTemperature_1")->text(), QString("--"));
    QSignalSpy speed(&rpc, &CRpcController::ResponseGetSpeed);
    rpc.requestGetSpeed();
    QVERIFY(speed.wait(Slow));
    QCOMPARE(child<QSlider>(panel, "horizontalSliderSpeed")->value(), 80);
}

void tst_CControlForm::enterMovesNothing_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("temperature 1") << "lineEditTemperature_1" << "";
    QTest::newRow("temperature 2") << "lineEditTemperature_2" << "";
    QTest::newRow("empty G-code line") << "lineEditGCode" << "";
    QTest::newRow("blank G-code line") << "lineEditGCode" << "   ";
    QTest::newRow("speed slider") << "horizontalSliderSpeed" << "";
}

void tst_CControlForm::enterMovesNothing()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    CControlForm panel;
    panel.setConnection(true);
    panel.show();
    panel.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    panel.responseGetTemperature(210, 60);
    if (auto *line = panel.findChild<QLineEdit *>(field))
        line->setText(text);
    QWidget *target = panel.findChild<QWidget *>(field);
    target->setFocus();
    QCOMPARE(QApplication::focusWidget(), target);

    QSignalSpy moved(&panel, &CControlForm::MoveAxis);
    QSignalSpy gcode(&panel, &CControlForm::ExecuteGCode);
    QSignalSpy speed(&panel, &CControlForm::SetSpeed);
    QTest::keyClick(target, Qt::Key_Return);
    QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(moved.count(), 0);
    QCOMPARE(gcode.count(), 0);
    QCOMPARE(speed.count(), 0);
    // Nothing waits for an answer: the controls stay usable.
    QVERIFY(child<QPushButton>(panel, "pushButtonForward_1")->isEnabled());
    QVERIFY(panel.isVisible());
}

void tst_CControlForm::unansweredRequestSaysSo()
{
    // The printer takes the login, then answers nothing in time, as one
    // that restarted behind a link still open.
    QTemporaryDir storage;
    PrinterSimulator sim;
    QVERIFY2(sim.start({ "--storage", storage.path(), "--password", Password, "--misbehave",
                         "rpc-delay=60000" }),
             qPrintable(sim.errorString()));
    CRpcController rpc("user", Password);
    rpc.setTimeouts(300, Slow, Slow);
    QSignalSpy connected(&rpc, &CRpcController::Connected);
    rpc.setNetSender("127.0.0.1", sim.rpcPort());
    QVERIFY(connected.wait(Slow));

    CControlForm panel;
    auto *status = child<QLabel>(panel, "labelStatus");
    QCOMPARE(status->text(), QString("No printer is connected."));
    wire(&panel, &rpc);
    panel.setConnection(true);
    QVERIFY(status->text().isEmpty());
    panel.show();
    auto *line = child<QLineEdit>(panel, "lineEditGCode");
    line->setText("M105");
    QTest::keyClick(line, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(line->isEnabled(), Slow);
    QCOMPARE(status->text(), NotYet);
    // The next request starts without the old word.
    QTest::mouseClick(child<QPushButton>(panel, "pushButtonForward_1"), Qt::LeftButton);
    QVERIFY(status->text().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), NotYet, Slow);
}

void tst_CControlForm::lateAnswerReplacesTheWord()
{
    // The printer answers every request 1.5 s after it, past the 1 s reply
    // time-out: the head moves all the same, and the answer says so when it
    // comes. A request made in between waits for its own answer.
    QTemporaryDir storage;
    PrinterSimulator sim;
    QVERIFY2(sim.start({ "--storage", storage.path(), "--password", Password, "--misbehave",
                         "rpc-delay=1500" }),
             qPrintable(sim.errorString()));
    CRpcController rpc("user", Password);
    rpc.setTimeouts(Slow, Slow, Slow);
    QSignalSpy connected(&rpc, &CRpcController::Connected);
    rpc.setNetSender("127.0.0.1", sim.rpcPort());
    QVERIFY(connected.wait(Slow));
    QVERIFY(connected.at(0).at(0).toBool());
    rpc.setTimeouts(CRpcController::ReplyTimeoutMs, Slow, Slow);

    CControlForm panel;
    wire(&panel, &rpc);
    panel.setConnection(true);
    panel.show();
    auto *status = child<QLabel>(panel, "labelStatus");
    auto *line = child<QLineEdit>(panel, "lineEditGCode");
    auto *forward = child<QPushButton>(panel, "pushButtonForward_1");
    // At the move's time-out a G-code line goes out at once; at the move's
    // late answer, seen after the panel's own slot, that line still waits.
    int timeouts = 0;
    connect(&rpc, &CRpcController::ResponseWaitTimeout, this, [&] {
        if (++timeouts == 1) {
            QCOMPARE(status->text(), NotYet);
            line->setText("M114");
            QTest::keyClick(line, Qt::Key_Return);
        }
    });
    QList<bool> enabledAtMove;
    QStringList statusAtMove;
    connect(&rpc, &CRpcController::ResponseMoveAxis, this, [&](bool ok) {
        QVERIFY(ok);
        enabledAtMove << forward->isEnabled();
        statusAtMove << status->text();
    });
    const int from = sim.lines().size();
    QTest::mouseClick(forward, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(enabledAtMove.size(), 1, Slow);
    QCOMPARE(enabledAtMove, QList<bool> { false });
    QCOMPARE(statusAtMove, QStringList { QString() });
    // Then the line's own answer comes late too, and goes into the line.
    QTRY_COMPARE_WITH_TIMEOUT(timeouts, 2, Slow);
    QTRY_VERIFY_WITH_TIMEOUT(line->text() != "M114", Slow);
    QVERIFY(status->text().isEmpty());
    QVERIFY(line->isEnabled());
    // The printer was asked to move once.
    QVERIFY(sim.waitForLine("rpc-request: move_axis", Slow, from) >= 0);
    QCOMPARE(sim.lines().mid(from).filter("rpc-request: move_axis").size(), 1);
}

QTEST_MAIN(tst_CControlForm)
#include "tst_ccontrolform.moc"
