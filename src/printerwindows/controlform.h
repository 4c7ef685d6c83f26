#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "popupformbase.h"
#include "ui_controlForm.h"

// The printer control popup: nozzle temperatures, speed, X and Y moves and
// single G-code lines, with a status line for the printer's replies. It only
// emits requests and shows the responses; the main window wires both to the
// remote-control object of the current link.
// It polls the temperatures and the speed while a link is up and the panel
// is shown, and never while one of its requests still waits for its answer.
class CControlForm : public CPopupFormBase
{
    Q_OBJECT
public:
    static constexpr int PollIntervalMs = 3000;

    explicit CControlForm(QWidget *parent = nullptr);
    ~CControlForm() override;

    bool isPolling() const { return m_pollTimer.isActive(); }

public slots:
    void setConnection(bool bConnected);

    void responseGetTemperature(float T1, float T2);
    void responseExecuteGCode(bool bOk, const QString &resStr);
    void responseMoveAxis(bool bOk, float posX, float posY, float posZ);
    void responseSetSpeed(bool bOk, int speed);
    void responseGetSpeed(int speed);
    void responseWaitTimeout();
    void responseSelectFile(bool bOk);
    void responseStartPrinting(bool bOk);
    void responseStopPrinting(bool bOk);
    void responsePausePrinting(bool bOk);
    void responseGetPrintingProgress(bool bOk, int prog);
    void responseGetFilesList(bool bOk, int fileLocation, QStringList fileName);
    void responseGetDirList(bool bOk, int fileLocation, QStringList dirName);

signals:
    void GetTemperature();
    void GetSpeed();
    void ExecuteGCode(const QString &line);
    void SetSpeed(int speed);
    void MoveAxis(int iDirection, int iTools, float posX, float posY, float posZ);
    void SelectFile(int fileLocation, QString fileName);
    void StartPrinting();
    void StopPrinting();
    void PausePrinting();
    void GetPrintingProgress();
    void GetFilesList(int fileLocation, QString dirName);
    void GetDirList(int fileLocation, QString dirName);

private slots:
    void onMoveForward_1();
    void onMoveReverse_1();
    void onMoveForward_2();
    void onMoveReverse_2();
    void onSetSpeed();
    void onSendGCode();
    void onUpdateTemp();
    void onSliderPressed();

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void connectSlots();
    void enabledControl(bool bEnabled);
    // A request of the user goes out: the controls wait for its answer.
    void userRequest();
    bool isControl(const QWidget *w) const;
    void updatePolling();
    // Every response ends the wait for one and shows its text, if any, in
    // the status line; but the late answer to a request given up on only
    // replaces the word that it had not come.
    void answered(const QString &text = QString());
    static QString notAnsweredText();
    void showSpeed(int speed);
    static QString speedText(int speed);
    void fitSpeedLabel();
    void setStatus(const QString &text);
    void fitStatusHeight();

    Ui_controlForm ui;
    QWidget *m_pBody = nullptr;
    float m_fStepX = 10;
    float m_fStepY = 10;
    bool m_bConnected = false;
    bool m_bTemperatureTurn = false;
    bool m_bSliderPressed = false;
    // A request of this panel waits for its answer.
    bool m_bWaiting = false;
    // The last speed the printer reported, shown again after a failed change.
    int m_iLastSpeed = -1;
    // The control that had the focus when a request went out, and where the
    // focus went when it was disabled.
    QPointer<QWidget> m_pRefocus;
    QPointer<QWidget> m_pFocusMovedTo;
    QTimer m_pollTimer;
};
