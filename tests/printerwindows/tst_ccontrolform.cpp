/*
 * Checks the printer control panel at two levels: by calling its response slots directly and
 * reading its widgets, and by wiring it to a remote-control object logged in to a simulator. A
 * request signal goes from the panel to that object, and the answer or a time-out comes back to a
 * slot that releases the controls and updates the status line, the figures or the slider. The
 * panel allows one request at a time, and its polling keeps to the same rule, so many tests turn
 * on the order of request, time-out and answer. Where a real answer matters, wire() must run
 * before the test adds its own spies or handlers.
 */
#include <QtTest>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTextDocument>

#include "controlform.h"
#include "crpccontroller.h"
#include "printersimulator.h"
#include "windowfixtures.h"

using TestSupport::PrinterSimulator;
using namespace WindowFixtures;

namespace {

const char Password[] = "Panel-Pw-9";
// Compared with the panel's status line character by character, so a change of wording there has
// to be made here too.
const QString NotYet = QStringLiteral(
    "The printer has not answered yet: it may still carry the command out.");

// The main window's wiring of the panel to a remote-control object.
void wire(CControlForm *panel, CRpcController *rpc)
{
    // The first five connections carry requests out, the other six bring results back. Callers add
    // their own spies and lambdas after this, and Qt calls slots in the order of connection, so
    // those see the panel after it has handled a response.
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
    // One time-out signal serves all kinds of request; it does not say which one went unanswered.
    QObject::connect(rpc, &CRpcController::ResponseWaitTimeout, panel, &CControlForm::responseWaitTimeout);
}

// A simulator and a remote-control object logged in to it.
struct Printer
{
    // False, with the reason in the test log, when the simulator does not
    // start or the login fails.
    bool start(const QStringList &misbehave = {}, int replyMs = Slow)
    {
        // Misbehaviours are passed as one comma-separated argument, so start({ "rpc-delay=1500" })
        // adds --misbehave rpc-delay=1500. With an empty list the option is left out.
        QStringList args { "--storage", storage.path(), "--password", Password };
        if (!misbehave.isEmpty())
            args << "--misbehave" << misbehave.join(',');
        if (!sim.start(args)) {
            qWarning() << sim.errorString();
            return false;
        }
        // replyMs limits how long an answer may take, and a test shortens it to provoke a
        // time-out. The other two limits stay at Slow so that connecting does not fail on a busy
        // machine.
        rpc.setTimeouts(replyMs, Slow, Slow);
        // The spy must exist before setNetSender() starts the connection, or an early signal would
        // be missed. A time-out ends the return expression before at(0) is read from an empty
        // list; a refused login arrives as false in the signal.
        QSignalSpy connected(&rpc, &CRpcController::Connected);
        rpc.setNetSender("127.0.0.1", sim.rpcPort());
        return connected.wait(Slow) && connected.at(0).at(0).toBool();
    }

    // Members are destroyed in reverse order: the remote-control object first, then the simulator,
    // and last the directory the simulator uses.
    QTemporaryDir storage;
    PrinterSimulator sim;
    CRpcController rpc { "user", Password };
};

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
    void gcodeLineKeepsTheCommand();
    void fieldsNameTheNozzles();
    void statusLineGrowsThePanel();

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
    // 60.24 becomes "60.2", one decimal place. The error reply of -273 is shown as dashes, but
    // -12.5 appears as a number, so a negative value alone does not mean an error.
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
    QTest::newRow("printer at 144 %") << 144 << false << true << 144;
    // Values outside the slider's range of 0 to 200 go to the nearer end. A reading of exactly 0
    // is different: it counts as a failed read and leaves the 120 set before it, whereas -5 does
    // move the slider to 0.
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
    auto *figure = child<QLabel>(panel, "labelSpeedValue");
    QVERIFY(figure);
    QCOMPARE(figure->text(), QString("--")); // no speed known yet
    // The last known speed that the failure rows must return to. It differs from 77 and from the
    // reported values, so it is clear which number the slider took.
    panel.responseGetSpeed(120);
    if (setReply) {
        // Moves the slider away from the known speed, and the figure follows before any answer. A
        // refusal must bring back 120, not leave 77 standing as if the printer had taken it.
        child<QSlider>(panel, "horizontalSliderSpeed")->setValue(77); // the user's try
        QCOMPARE(figure->text(), QString("77 %"));
        panel.responseSetSpeed(ok, reported);
    }
    else {
        panel.responseGetSpeed(reported);
    }
    QCOMPARE(child<QSlider>(panel, "horizontalSliderSpeed")->value(), slider);
    // The slider's place is shown in figures too.
    QCOMPARE(figure->text(), QString("%1 %").arg(slider));
}

void tst_CControlForm::moveRequests_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("direction");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    // Each button moves one axis by 10, with the sign of its direction, and leaves the other at 0;
    // "Y reverse" is direction -1 with 0 and -10.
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
    // The controls are disabled without a link, and click() on a disabled button sends nothing.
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
    // The signal is sent within the key event, so the spy is read at once. From here until the
    // answer the line and the move button are both locked, which keeps a second request from going
    // out.
    QTest::keyClick(line, Qt::Key_Return);
    QCOMPARE(gcode.count(), 1);
    QCOMPARE(gcode.at(0).at(0).toString(), QString("M105"));
    QVERIFY(!line->isEnabled() && !forward->isEnabled());
    // A refusal counts as an answer: its text goes to the status line, the command stays in its
    // field and the controls are released.
    panel.responseExecuteGCode(false, "Waiting response");
    QCOMPARE(child<QLabel>(panel, "labelStatus")->text(), QString("Waiting response"));
    QCOMPARE(line->text(), QString("M105"));
    QVERIFY(line->isEnabled() && forward->isEnabled());

    // A reply time-out gives the controls back too.
    forward->click();
    QVERIFY(!forward->isEnabled());
    // Without this release an unanswered request would lock the panel for as long as the link
    // stayed open.
    panel.responseWaitTimeout();
    QVERIFY(forward->isEnabled());
}

void tst_CControlForm::pollsOnlyWhileShown()
{
    CControlForm panel;
    // Polling needs both a link and a visible panel. The steps take one away at a time: linked but
    // hidden, shown, hidden again, shown again, and last shown without a link.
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
    // The test calls the tick itself and does not return to the event loop, so the panel's timer
    // adds no ticks of its own and the counts are exact.
    QSignalSpy temp(&panel, &CControlForm::GetTemperature);
    QSignalSpy speed(&panel, &CControlForm::GetSpeed);
    child<QPushButton>(panel, "pushButtonForward_2")->click();
    // Two ticks while the move waits: nothing is asked.
    QVERIFY(QMetaObject::invokeMethod(&panel, "onUpdateTemp"));
    QVERIFY(QMetaObject::invokeMethod(&panel, "onUpdateTemp"));
    QCOMPARE(temp.count() + speed.count(), 0);
    // Answers the move, so the next tick may ask again. Ticks take turns: the first one that gets
    // through asks for the temperatures, the one after that answer for the speed.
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
    Printer printer;
    QVERIFY(printer.start());
    auto &rpc = printer.rpc;

    CControlForm panel;
    wire(&panel, &rpc);
    panel.setConnection(true);
    panel.show();
    auto *t1 = child<QLineEdit>(panel, "lineEditTemperature_1");
    auto *slider = child<QSlider>(panel, "horizontalSliderSpeed");
    // The first tick asks for the temperatures, the second for the speed.
    QTRY_VERIFY_WITH_TIMEOUT(!t1->text().isEmpty(), 4 * CControlForm::PollIntervalMs);
    QVERIFY(t1->text() != "--");
    // 100 is the speed the simulator starts with. The later wait for 150 can therefore be met only
    // by the M220 command.
    QTRY_COMPARE_WITH_TIMEOUT(slider->value(), 100, 4 * CControlForm::PollIntervalMs);

    auto *line = child<QLineEdit>(panel, "lineEditGCode");
    line->setText("M220 S150");
    QTest::keyClick(line, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(line->isEnabled(), Slow);
    QCOMPARE(child<QLabel>(panel, "labelStatus")->text(), QString("ok"));
    QCOMPARE(line->text(), QString("M220 S150"));

    auto *forward = child<QPushButton>(panel, "pushButtonForward_1");
    QTRY_VERIFY_WITH_TIMEOUT(forward->isEnabled(), Slow);
    // Connected after wire(), so the panel's slot has already handled the answer when wait()
    // returns and the button can be checked without another wait.
    QSignalSpy moved(&rpc, &CRpcController::ResponseMoveAxis);
    forward->click();
    QVERIFY(moved.wait(Slow));
    QVERIFY(moved.at(0).at(0).toBool());
    QVERIFY(forward->isEnabled());
    // The G-code answer carries only "ok", so the slider learns of 150 from a later speed poll.
    QTRY_COMPARE_WITH_TIMEOUT(slider->value(), 150, 4 * CControlForm::PollIntervalMs);
}

void tst_CControlForm::errorReplies()
{
    Printer printer;
    // The login still succeeds in this mode, since start() returns true only after it; the
    // requests that follow get error replies.
    QVERIFY(printer.start({ "rpc-error" }));
    auto &rpc = printer.rpc;

    CControlForm panel;
    wire(&panel, &rpc);
    panel.setConnection(true);
    // Gives the slider a known speed, so that a failed read can be seen to leave it alone.
    panel.responseGetSpeed(80);
    QSignalSpy temp(&rpc, &CRpcController::ResponseGetTemperature);
    // Asked directly, not by a poll: the panel is not shown, so it does not poll and each spy sees
    // only the answer to this request.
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
    // The slider row finds no line edit under its name and skips the text. For the temperature
    // rows the empty text clears the reading just set.
    if (auto *line = panel.findChild<QLineEdit *>(field))
        line->setText(text);
    QWidget *target = panel.findChild<QWidget *>(field);
    target->setFocus();
    QCOMPARE(QApplication::focusWidget(), target);

    // The spies start after the field has the focus and its text, so they count only what the two
    // key presses cause.
    QSignalSpy moved(&panel, &CControlForm::MoveAxis);
    QSignalSpy gcode(&panel, &CControlForm::ExecuteGCode);
    QSignalSpy speed(&panel, &CControlForm::SetSpeed);
    QTest::keyClick(target, Qt::Key_Return);
    // Qt gives the main Return key and the keypad's Enter different key codes, so each has to be
    // tried.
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
    Printer printer;
    // Answers take 60 s while the reply limit is 300 ms, so every request times out. The login is
    // not held up, or start() would fail.
    QVERIFY(printer.start({ "rpc-delay=60000" }, 300));
    auto &rpc = printer.rpc;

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
    // The line is enabled again only when the time-out arrives, so this wait ends there and the
    // text can be read straight away.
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
    Printer printer;
    QVERIFY(printer.start({ "rpc-delay=1500" }));
    auto &rpc = printer.rpc;
    // start() logged in with the long limit; now the panel gets the limit the program itself uses.
    // Changing ReplyTimeoutMs to 1.5 s or more would remove the late answer this test is about.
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
    // Counted from the click, the move times out at 1 s and this handler sends M114. The move's
    // answer comes at 1.5 s, the line times out at 2 s and its answer comes at 2.5 s.
    connect(&rpc, &CRpcController::ResponseWaitTimeout, this, [&] {
        if (++timeouts == 1) {
            QCOMPARE(status->text(), NotYet);
            line->setText("M114");
            QTest::keyClick(line, Qt::Key_Return);
        }
    });
    QList<bool> enabledAtMove;
    QStringList statusAtMove;
    // Runs after the panel's slot, because wire() connected that first. The state is stored here
    // and compared in the test body, since a failed check inside a lambda leaves only the lambda.
    connect(&rpc, &CRpcController::ResponseMoveAxis, this, [&](bool ok) {
        QVERIFY(ok);
        enabledAtMove << forward->isEnabled();
        statusAtMove << status->text();
    });
    // Marks how much the simulator has logged so far, so that the searches at the end look only at
    // what follows the click.
    const int from = printer.sim.lines().size();
    QTest::mouseClick(forward, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(enabledAtMove.size(), 1, Slow);
    // The move's late answer must not release controls that now wait for M114, nor write over the
    // status line, which that newer request had cleared.
    QCOMPARE(enabledAtMove, QList<bool> { false });
    QCOMPARE(statusAtMove, QStringList { QString() });
    // Then the line's own answer comes late too, and replaces the word.
    QTRY_COMPARE_WITH_TIMEOUT(timeouts, 2, Slow);
    QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith("X:"), Slow);
    QCOMPARE(line->text(), QString("M114"));
    QVERIFY(line->isEnabled());
    // The printer was asked to move once.
    QVERIFY(printer.sim.waitForLine("rpc-request: move_axis", Slow, from) >= 0);
    // Waiting for the first matching line does not rule out another, so the lines are counted:
    // neither time-out may have repeated the move.
    QCOMPARE(printer.sim.lines().mid(from).filter("rpc-request: move_axis").size(), 1);
}

// Typed and sent as a user does, through the X server: the printer's reply
// is shown apart from the line, and Return sends the command again, never
// the reply.
void tst_CControlForm::gcodeLineKeepsTheCommand()
{
    Printer printer;
    QVERIFY(printer.start());
    auto &rpc = printer.rpc;

    CControlForm panel;
    // Only the G-code line is wired: no poll of the panel's is in flight when
    // a line goes out, however slowly the test runs.
    connect(&panel, &CControlForm::ExecuteGCode, &rpc, &CRpcController::requestExecuteGCode);
    connect(&rpc, &CRpcController::ResponseExecuteGCode, &panel,
            &CControlForm::responseExecuteGCode);
    connect(&rpc, &CRpcController::ResponseWaitTimeout, &panel, &CControlForm::responseWaitTimeout);
    panel.setConnection(true);
    panel.show();
    panel.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    auto *line = child<QLineEdit>(panel, "lineEditGCode");
    auto *status = child<QLabel>(panel, "labelStatus");
    QSignalSpy sent(&panel, &CControlForm::ExecuteGCode);

    // Clicks and keys sent through the X server arrive later as ordinary events, so each step
    // waits for its effect before the next. Text typed before the field has the focus would be
    // lost.
    QVERIFY(xClick(line->mapToGlobal(line->rect().center())));
    QTRY_VERIFY_WITH_TIMEOUT(line->hasFocus(), Slow);
    QVERIFY(xType("M140 S60"));
    QTRY_COMPARE_WITH_TIMEOUT(line->text(), QString("M140 S60"), Slow);
    QVERIFY(xKey("Return"));
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QString("ok"), Slow);
    QCOMPARE(line->text(), QString("M140 S60"));
    // The field is disabled while its command waits and so loses the focus. It must get both back
    // by itself, or the next Return would go elsewhere.
    QTRY_VERIFY_WITH_TIMEOUT(line->isEnabled() && line->hasFocus(), Slow);

    // Return again sends the same command.
    status->clear();
    QVERIFY(xKey("Return"));
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QString("ok"), Slow);
    QCOMPARE(sent.count(), 2);
    QCOMPARE(sent.at(1).at(0).toString(), QString("M140 S60"));

    // A command the printer refuses: its reason is shown, the line kept.
    QTRY_VERIFY_WITH_TIMEOUT(line->isEnabled() && line->hasFocus(), Slow);
    // Selects the old command so that typing replaces it instead of adding to it.
    QVERIFY(xKey("ctrl+a"));
    QVERIFY(xType("M999"));
    QTRY_COMPARE_WITH_TIMEOUT(line->text(), QString("M999"), Slow);
    QVERIFY(xKey("Return"));
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QString("Unknown command: M999"), Slow);
    QCOMPARE(line->text(), QString("M999"));
    QCOMPARE(sent.count(), 3);
}

// The two temperature fields carry what the printer reports as t1 and t2:
// nozzles 1 and 2, and they say so. Heating the bed moves neither.
void tst_CControlForm::fieldsNameTheNozzles()
{
    CControlForm panel;
    for (const auto &[heading, nozzle] :
         { std::pair { "label_13", "Nozzle 1" }, std::pair { "label_15", "Nozzle 2" } }) {
        // The headings may hold rich text, so they are read through a document that drops the
        // markup and leaves the words the user sees.
        QTextDocument text;
        text.setHtml(child<QLabel>(panel, heading)->text());
        QCOMPARE(text.toPlainText(), QString(nozzle));
    }

    Printer printer;
    QVERIFY(printer.start());
    auto &rpc = printer.rpc;
    wire(&panel, &rpc);
    panel.setConnection(true);
    QSignalSpy replies(&rpc, &CRpcController::ResponseExecuteGCode);
    QSignalSpy temperatures(&rpc, &CRpcController::ResponseGetTemperature);
    // M140 sets the bed and M104 with T1 the second nozzle, as tools are numbered from 0. The
    // pause after each command gives the simulator time to heat.
    for (const char *gcode : { "M140 S60", "M104 T1 S200" }) {
        rpc.requestExecuteGCode(gcode);
        QVERIFY(replies.wait(Slow));
        // The spy keeps the replies of both rounds, so the last one belongs to the command just
        // sent.
        QVERIFY(replies.last().at(0).toBool());
        QTest::qWait(1000);
    }
    rpc.requestGetTemperature();
    QVERIFY(temperatures.wait(Slow));
    QCOMPARE(child<QLineEdit>(panel, "lineEditTemperature_1")->text(), QString("25.0"));
    const double second = child<QLineEdit>(panel, "lineEditTemperature_2")->text().toDouble();
    // More than 60 lies above the bed's target, so the second field cannot be showing the bed. The
    // first field still reads 25.0, so neither command touched nozzle 1.
    QVERIFY2(second > 60, qPrintable(QString::number(second)));
}

// A long status line makes the panel grow: nothing scrolls, the top stays in
// view and the line is whole.
void tst_CControlForm::statusLineGrowsThePanel()
{
    CControlForm panel;
    panel.setConnection(true);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // As small as the panel goes: no room to spare below the controls.
    panel.resize(1, 1);
    QTRY_COMPARE_WITH_TIMEOUT(panel.size(), panel.minimumSize(), Slow);
    auto *status = child<QLabel>(panel, "labelStatus");
    auto *top = child<QLabel>(panel, "label_1");
    panel.responseWaitTimeout();
    QCOMPARE(status->text(), NotYet);

    // A widget cut off by a scroll area or by the window's edge has a visible region smaller than
    // its own rectangle, so equality means that it is seen whole.
    auto whole = [](QWidget *w) { return w->visibleRegion() == QRegion(w->rect()); };
    // The text wraps, so the height it needs depends on the width it was given. The layout settles
    // through later events, hence the waits.
    QTRY_VERIFY_WITH_TIMEOUT(status->height() >= status->heightForWidth(status->width()), Slow);
    QTRY_VERIFY_WITH_TIMEOUT(whole(status) && whole(top), Slow);
    for (const QScrollBar *bar : panel.findChildren<QScrollBar *>())
        QVERIFY(!bar->isVisible());
    // The label's position is relative to its parent, so it is mapped to the panel before the two
    // rectangles are compared.
    const QRect shown(status->mapTo(&panel, QPoint(0, 0)), status->size());
    QVERIFY(panel.rect().contains(shown));
}

// Provides main() and the QApplication the panel needs; the moc include below belongs to the
// Q_OBJECT class declared in this source file.
QTEST_MAIN(tst_CControlForm)
#include "tst_ccontrolform.moc"
