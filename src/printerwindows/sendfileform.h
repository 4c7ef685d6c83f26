#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include "cratemeter.h"

class QStandardItem;
class QStandardItemModel;
class Ui_sendFileForm;

// The upload dialog common to both links: Send, Pause, Cancel, Print and
// Close, the thread's status texts, the progress bar and the transfer speed.
// Subclasses start the transfer on their link; the end of a transfer counts
// as complete only when its thread reports success.
//
// Every text shows the state the upload is in now: the thread's texts while
// it sends, the dialog's own while the user has paused or cancelled it and
// once only the printer's confirmation is awaited; the speed is a rate that
// stays steady for a printer that reads at a steady pace. Closing the dialog
// during an upload cancels it as Cancel does, and what the cancel left on the
// printer is kept for the opener to tell.
//
// The buttons keep their places for the dialog's whole life (they are only
// enabled and disabled), so a click always lands on the button the user
// aimed at: Print never slides under a click meant for Pause.
class CSendFileForm : public QDialog
{
    Q_OBJECT
public:
    explicit CSendFileForm(bool bGCode, QWidget *parent = nullptr);
    ~CSendFileForm() override;

    void addFiles(const QStringList &paths);
    bool isStartPrinting() const { return m_bStartPrinting; }
    // How the upload that a close of the dialog ended came out; empty when
    // the dialog was closed with no upload under way, or the upload was whole.
    QString closedUploadText() const { return m_sClosedUploadText; }

    // The speed text for a number of bytes in one second: one decimal and
    // " b/s", " Kb/s" or " Mb/s".
    static QString speedText(float bytes);

signals:
    void ResPauCan(uchar code);
    void EmerFinish();

public slots:
    virtual void onStartSending();
    void onPauseSending();
    void onCancelSending();
    void onPrinting();
    virtual void threadFinished();
    void uploadBytes(uint bytes);
    void statusString(QString text);
    void on_pushButtonExit_clicked();
    // The thread's verdict on the upload that ends next.
    void uploadOutcome(bool bSuccess, QString text);
    // Only the printer's confirmation of the end is awaited.
    void uploadConfirming();

protected:
    void timerEvent(QTimerEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Escape during an upload closes as the close button does.
    void reject() override;
    void changeEvent(QEvent *event) override;

    void setSendingState();
    void setIdleState();
    // The dialog's part of starting an upload (states, texts, speed).
    void uploadStarting();
    QString firstPath() const;
    int pathCount() const;

    Ui_sendFileForm *ui;
    QStandardItemModel *m_pModel;
    QString m_sIP;
    quint16 m_uPort = 0;
    bool m_bPaused = false;
    qint16 m_iRunning = 0;
    int m_iSpeedTimer = 0;
    int m_iCloseTimer = 0;
    bool m_bStartPrinting = false;
    bool m_bGCode;
    // Outcome of the upload under way, as its thread reported it.
    bool m_bOutcome = false;
    QString m_sOutcomeText;
    bool m_bCancelled = false;
    // An upload was handed to a thread and its end has not come yet.
    bool m_bUploading = false;

private:
    void connectSlots();
    void postClose();
    void showPaused(bool paused);
    void showConfirming();
    void fitStatus();
    void fitPauseButton();
    // The thread's last text, shown again when a pause ends.
    QString m_sThreadText;
    // Bytes and time of the upload under way, for its average speed.
    double m_dUploadBytes = 0;
    QElapsedTimer m_uploadClock;
    // The speed label holds the finished upload's average.
    bool m_bShowAverage = false;
    // The live speed, and the clock its reports are timed by.
    CRateMeter m_meter;
    QElapsedTimer m_clock;
    // Every byte is on its way: the printer's confirmation is awaited.
    bool m_bConfirming = false;
    // The user closed the dialog during an upload, and what it came to.
    bool m_bCloseRequested = false;
    QString m_sClosedUploadText;
    QStandardItem *childNamed(QStandardItem *parent, const QString &text) const;
};
