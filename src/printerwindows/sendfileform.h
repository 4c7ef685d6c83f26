#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

class QStandardItem;
class QStandardItemModel;
class Ui_sendFileForm;

// The upload dialog common to both links: Send, Pause, Cancel, Print and
// Close, the thread's status texts, the progress bar and the transfer speed.
// Subclasses start the transfer on their link; the end of a transfer counts
// as complete only when its thread reports success.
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

protected:
    void timerEvent(QTimerEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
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
    float m_fBytes = 0;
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
    void fitPauseButton();
    // The thread's last text, shown again when a pause ends.
    QString m_sThreadText;
    // Bytes and time of the upload under way, for its average speed.
    double m_dUploadBytes = 0;
    QElapsedTimer m_uploadClock;
    // The speed label holds the finished upload's average.
    bool m_bShowAverage = false;
    QStandardItem *childNamed(QStandardItem *parent, const QString &text) const;
};
