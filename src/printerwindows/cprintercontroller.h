#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include "crpccontroller.h"

class CUsbSendThread;

// Holds the application's one printer link, serial or network, opens and
// closes it for the connection dialog, announces every change, and runs the
// upload dialog for a file, starting the print afterwards when asked to.
class CPrinterController : public QObject
{
    Q_OBJECT
public:
    explicit CPrinterController(QObject *parent = nullptr);
    ~CPrinterController() override;

    // The remote-control object of the current link, or null.
    CRpcController *getRpcController() const { return m_pRpcController; }

    // Time-outs handed to each remote-control object made from now on
    // (reply, network connect, serial wait, all ms); the defaults are the
    // remote-control object's own.
    void setRpcTimeouts(int replyMs, int connectMs, int serialCommandMs);

public slots:
    void connectToPrinter(QString sUID, QString sPassword, bool bWifi, bool bConnect);
    void sendFileToPrinter(bool bGCode, QString fileName);
    void connectionEstablished(bool bConnect);
    void onDisconnected();
    // The serial line went away: the link is reported lost, as a lost
    // network link is.
    void onSerialLineLost();

signals:
    void ConnectionEstablished(bool bWifi, bool bConnect, QString statStr);
    // The printer confirmed that it started printing the uploaded file.
    void FileHadSent();
    // The answer to the print request after an upload: started, or refused
    // (or never answered) with the reason.
    void StartPrintingResult(bool bStarted, QString statStr);
    // A request that cannot reach the printer, or an upload that the user's
    // close of its dialog ended early, with the reason.
    void CommandFailed(QString statStr);

private:
    void setWifiConnection(bool);
    void setSerialConnection(bool);
    // Ends the serial link: its remote-control object first, which talks
    // through the serial thread.
    void closeSerialLink();
    CRpcController *newRpcController();
    void startPrinting(CRpcController *rpc);
    // The report of a network link that failed or went, with its reason.
    QString downText(const CRpcController *rpc) const;
    void printingAnswered(bool bStarted, const QString &statStr);

    CUsbSendThread *m_pUsbThread = nullptr;
    QPointer<CRpcController> m_pRpcController;
    QString m_sUserId;
    QString m_sUserPassword;

    bool m_bCustomTimeouts = false;
    int m_iReplyMs = 0;
    int m_iConnectMs = 0;
    int m_iSerialMs = 0;
    // The connections that wait for the answer to a print request.
    QList<QMetaObject::Connection> m_printWait;
};
