#include "controlform.h"

#include <QApplication>
#include <QDebug>
#include <QLocale>

#include "crpccontroller.h"

namespace {

// The remote-control object's value for a temperature it could not read.
constexpr float NoTemperature = -273.0f;

QString temperatureText(float t)
{
    // An error or busy reply has no temperature: a dash, never a fake 0.
    if (t == NoTemperature)
        return QStringLiteral("--");
    return QStringLiteral("%1").arg(double(t), 0, 'f', 1);
}

} // namespace

CControlForm::CControlForm(QWidget *parent) : CPopupFormBase(popupRight, parent)
{
    m_pollTimer.setInterval(PollIntervalMs);
    // The base's grid is the popup's layout: the form is built on a body
    // widget that fills the grid below the title bar.
    m_pBody = new QWidget(this);
    ui.setupUi(m_pBody);
    m_Layout.addWidget(m_pBody, 1, 0, -1, -1);
    setWindowTitle(tr("Control"));
    // The status line's height follows its width (see eventFilter).
    ui.labelStatus->installEventFilter(this);
    fitSpeedLabel();
    connectSlots();
    setConnection(false);
    if (!m_sLang.isEmpty())
        setLocale(QLocale(m_sLang));
}

CControlForm::~CControlForm()
{
    m_pollTimer.stop();
}

void CControlForm::connectSlots()
{
    connect(ui.pushButtonForward_1, &QPushButton::clicked, this, &CControlForm::onMoveForward_1);
    connect(ui.pushButtonForward_2, &QPushButton::clicked, this, &CControlForm::onMoveForward_2);
    connect(ui.pushButtonReverse_1, &QPushButton::clicked, this, &CControlForm::onMoveReverse_1);
    connect(ui.pushButtonReverse_2, &QPushButton::clicked, this, &CControlForm::onMoveReverse_2);
    connect(ui.horizontalSliderSpeed, &QSlider::sliderReleased, this, &CControlForm::onSetSpeed);
    connect(ui.horizontalSliderSpeed, &QSlider::sliderPressed, this,
            &CControlForm::onSliderPressed);
    connect(ui.horizontalSliderSpeed, &QSlider::valueChanged, this,
            [this](int value) { ui.labelSpeedValue->setText(speedText(value)); });
    connect(ui.lineEditGCode, &QLineEdit::returnPressed, this, &CControlForm::onSendGCode);
    connect(&m_pollTimer, &QTimer::timeout, this, &CControlForm::onUpdateTemp);
}

void CControlForm::enabledControl(bool bEnabled)
{
    ui.pushButtonForward_1->setEnabled(bEnabled);
    ui.pushButtonForward_2->setEnabled(bEnabled);
    ui.pushButtonReverse_1->setEnabled(bEnabled);
    ui.pushButtonReverse_2->setEnabled(bEnabled);
    ui.horizontalSliderSpeed->setEnabled(bEnabled);
    ui.lineEditGCode->setEnabled(bEnabled);
}

void CControlForm::setConnection(bool bConnected)
{
    m_bConnected = bConnected;
    // A new or lost link answers nothing that was asked before.
    m_bWaiting = false;
    updatePolling();
    enabledControl(bConnected);
    // Greyed controls need a reason.
    setStatus(bConnected ? QString() : tr("No printer is connected."));
}

void CControlForm::setStatus(const QString &text)
{
    ui.labelStatus->setText(text);
    fitStatusHeight();
}

void CControlForm::fitStatusHeight()
{
    // A wrapped text asks the layout for one line only, and a window keeps
    // no more than its layout's minimum: the line would be cut. Asking for
    // the height its text needs at its width makes the panel grow instead.
    QLabel *label = ui.labelStatus;
    label->setMinimumHeight(label->text().isEmpty() ? 0 : label->heightForWidth(label->width()));
}

bool CControlForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui.labelStatus && event->type() == QEvent::Resize)
        fitStatusHeight();
    return CPopupFormBase::eventFilter(watched, event);
}

QString CControlForm::speedText(int speed)
{
    return tr("%1 %").arg(speed);
}

void CControlForm::fitSpeedLabel()
{
    // Wide enough for the widest speed, so the slider keeps its length.
    QLabel *label = ui.labelSpeedValue;
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(speedText(200)));
}

void CControlForm::updatePolling()
{
    // Nobody sees the values while the panel is hidden.
    const bool poll = m_bConnected && isVisible();
    if (poll && !m_pollTimer.isActive())
        m_pollTimer.start(PollIntervalMs);
    else if (!poll)
        m_pollTimer.stop();
}

void CControlForm::showEvent(QShowEvent *event)
{
    CPopupFormBase::showEvent(event);
    updatePolling();
}

void CControlForm::hideEvent(QHideEvent *event)
{
    CPopupFormBase::hideEvent(event);
    updatePolling();
}

void CControlForm::onUpdateTemp()
{
    // A poll beside a request still waiting would only be refused as busy.
    if (m_bWaiting)
        return;
    m_bTemperatureTurn = !m_bTemperatureTurn;
    if (m_bTemperatureTurn) {
        m_bWaiting = true;
        emit GetTemperature();
    } else if (!m_bSliderPressed) {
        m_bWaiting = true;
        emit GetSpeed();
    }
}

void CControlForm::onMoveForward_1()
{
    userRequest();
    emit MoveAxis(1, 0, m_fStepX, 0, 0);
}

void CControlForm::onMoveReverse_1()
{
    userRequest();
    emit MoveAxis(-1, 0, -m_fStepX, 0, 0);
}

void CControlForm::onMoveForward_2()
{
    userRequest();
    emit MoveAxis(1, 0, 0, m_fStepY, 0);
}

void CControlForm::onMoveReverse_2()
{
    userRequest();
    emit MoveAxis(-1, 0, 0, -m_fStepY, 0);
}

void CControlForm::onSliderPressed()
{
    m_bSliderPressed = true;
}

void CControlForm::onSetSpeed()
{
    const int value = ui.horizontalSliderSpeed->value();
    if (ui.horizontalSliderSpeed->isEnabled()) {
        userRequest();
        emit SetSpeed(value);
    }
    m_bSliderPressed = false;
}

void CControlForm::onSendGCode()
{
    // An empty line is no command: Return on it sends nothing.
    if (!ui.lineEditGCode->isEnabled() || ui.lineEditGCode->text().trimmed().isEmpty())
        return;
    userRequest();
    emit ExecuteGCode(ui.lineEditGCode->text());
}

void CControlForm::userRequest()
{
    m_bWaiting = true;
    setStatus(QString());
    // A control that is disabled hands its focus on; it takes it back with
    // the answer, so Return on the G-code line sends it again.
    QWidget *had = focusWidget();
    enabledControl(false);
    m_pRefocus = isControl(had) ? had : nullptr;
    m_pFocusMovedTo = QApplication::focusWidget();
}

bool CControlForm::isControl(const QWidget *w) const
{
    return w
        && (w == ui.pushButtonForward_1 || w == ui.pushButtonForward_2
            || w == ui.pushButtonReverse_1 || w == ui.pushButtonReverse_2
            || w == ui.horizontalSliderSpeed || w == ui.lineEditGCode);
}

QString CControlForm::notAnsweredText()
{
    return tr("The printer has not answered yet: it may still carry the command out.");
}

void CControlForm::answered(const QString &text)
{
    const auto *rpc = qobject_cast<const CRpcController *>(sender());
    if (rpc && rpc->isAnsweringLate()) {
        if (ui.labelStatus->text() == notAnsweredText())
            setStatus(text);
        return;
    }
    if (!text.isEmpty())
        setStatus(text);
    m_bWaiting = false;
    enabledControl(true);
    // Unless the user put the focus elsewhere meanwhile.
    if (m_pRefocus && QApplication::focusWidget() == m_pFocusMovedTo)
        m_pRefocus->setFocus();
    m_pRefocus = nullptr;
}

void CControlForm::showSpeed(int speed)
{
    m_iLastSpeed = qBound(0, speed, 200);
    ui.horizontalSliderSpeed->setValue(m_iLastSpeed);
    ui.labelSpeedValue->setText(speedText(m_iLastSpeed));
}

void CControlForm::responseGetTemperature(float T1, float T2)
{
    ui.lineEditTemperature_1->setText(temperatureText(T1));
    ui.lineEditTemperature_2->setText(temperatureText(T2));
    answered();
}

void CControlForm::responseExecuteGCode(bool bOk, const QString &resStr)
{
    Q_UNUSED(bOk)
    qDebug() << Q_FUNC_INFO << "reply of" << resStr.size() << "characters";
    // The reply goes to the status line: the line keeps the command, which
    // Return sends again, never the reply.
    answered(resStr);
}

void CControlForm::responseMoveAxis(bool bOk, float, float, float)
{
    answered(bOk ? QString() : tr("The printer did not move the print head."));
}

void CControlForm::responseSetSpeed(bool bOk, int speed)
{
    // A refused change leaves the printer at its last reported speed.
    if (bOk)
        showSpeed(speed);
    else if (m_iLastSpeed >= 0 && !m_bSliderPressed)
        showSpeed(m_iLastSpeed);
    answered(bOk ? QString() : tr("The printer did not take the new speed."));
}

void CControlForm::responseGetSpeed(int speed)
{
    // The remote-control object reports 0 for a speed it could not read; no
    // printer runs at 0 %, so the slider keeps the last value.
    if (speed != 0 && !m_bSliderPressed)
        showSpeed(speed);
    answered();
}

void CControlForm::responseWaitTimeout()
{
    // No answer in time is no failure: the printer may be slow and still
    // carry the request out; its late answer replaces this word.
    answered(notAnsweredText());
}

void CControlForm::responseSelectFile(bool)
{
    answered();
}

void CControlForm::responseStartPrinting(bool)
{
    answered();
}

void CControlForm::responseStopPrinting(bool)
{
    answered();
}

void CControlForm::responsePausePrinting(bool)
{
    answered();
}

void CControlForm::responseGetPrintingProgress(bool, int)
{
    answered();
}

void CControlForm::responseGetFilesList(bool bOk, int fileLocation, QStringList fileName)
{
    qDebug() << Q_FUNC_INFO << "ok" << bOk << "location" << fileLocation << fileName.size()
             << "names";
    answered();
}

void CControlForm::responseGetDirList(bool, int, QStringList)
{
    answered();
}

void CControlForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui.retranslateUi(m_pBody);
        fitStatusHeight();
        if (ui.labelSpeedValue->text() != QLatin1String("--"))
            ui.labelSpeedValue->setText(speedText(ui.horizontalSliderSpeed->value()));
    }
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::FontChange)
        fitSpeedLabel();
    CPopupFormBase::changeEvent(event);
}
