#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

class CAbstractCommandSender;
class CUsbSendThread;

// The remote control of one printer link: each control request becomes one
// remote method call with named parameters, sent through the link's single
// command sender, and each reply becomes one response signal. A network link
// is confirmed by an echo that carries the login and the password.
class CRpcController : public QObject
{
    Q_OBJECT
public:
    static constexpr int ReplyTimeoutMs = 1000;
    static constexpr int ConnectTimeoutMs = 2000;
    // No printer storage lists more entries than this in one folder.
    static constexpr int MaxListingEntries = 100000;

    // Why a network link failed or ended: the printer refused the password,
    // no printer answered at the address and port, or the link went.
    enum LinkFailure { NoFailure, PasswordRefused, NoAnswer, LinkLost };

    CRpcController(const QString &uid, const QString &password, QObject *parent = nullptr);
    ~CRpcController() override;

    // The reply and link time-outs, and the serial line's wait for each
    // request (all ms); set before a sender is attached. The defaults are
    // what a printer is given.
    void setTimeouts(int replyMs, int connectMs, int serialCommandMs);

    void setNetSender(const QString &host, int port);
    void setUsbSender(CUsbSendThread *thread);

    void executeCommand(const QString &method, QVariant &params, bool bWait);

    LinkFailure linkFailure() const { return m_eLinkFailure; }
    // True while a response signal carries the late answer to a request
    // whose reply time-out has passed (ask from a slot it reaches).
    bool isAnsweringLate() const { return m_bAnsweringLate; }
    // The network link's printer address and remote-control port.
    QString host() const { return m_sHost; }
    int port() const { return m_iPort; }

public slots:
    void requestGetTemperature();
    void requestMoveAxis(int iDirection, int iTools, float posX, float posY, float posZ);
    void requestSetSpeed(int speed);
    void requestGetSpeed();
    void requestSelectFile(int fileLocation, QString fileName);
    void requestGetFilesList(int fileLocation, QString dirName);
    void requestGetDirList(int fileLocation, QString dirName);
    void requestStartPrinting();
    void requestStopPrinting();
    void requestPausePrinting();
    void requestGetPrintingProgress();
    void requestExecuteGCode(QString retStr);
    void getFilesList(int fileLocation, int ind, QString dirName);
    void getDirList(int fileLocation, int ind, QString dirName);

signals:
    void Disconnected();
    void ResponseGetTemperature(float T1, float T2);
    void ResponseExecuteGCode(bool bOk, QString resStr);
    void ResponseMoveAxis(bool bOk, float posX, float posY, float posZ);
    void ResponseSetSpeed(bool bOk, int speed);
    void ResponseGetSpeed(int speed);
    void ResponseSelectFile(bool bOk);
    void ResponseStartPrinting(bool bOk);
    void ResponseStopPrinting(bool bOk);
    void ResponsePausePrinting(bool bOk);
    void ResponseErrorPrinting();
    void ResponseGetPrintingProgress(bool bOk, int prog);
    void ResponseGetFilesList(bool bOk, int fileLocation, QStringList fileName);
    void ResponseGetDirList(bool bOk, int fileLocation, QStringList dirName);
    void ResponseWaitTimeout();
    void Connected(bool bConnected);

private slots:
    void responseCommand(QString method, QVariant params);
    void responseErrorCommand(QString method, QString params);
    void lateResponseCommand(QString method, QVariant params);
    void lateResponseErrorCommand(QString method, QString params);
    void responseWaitTimeout();
    void requestCheckConnection();
    void connectionTimeout();
    void onDisconnected();

private:
    void printingRequest(bool pause, bool start, bool stop);
    // The response signal of a reply, or of a failure, to one of the single
    // requests; false for the login, the listings and unknown methods.
    bool emitReply(const QString &method, const QVariantMap &map);
    bool emitFailure(const QString &method, const QString &message);
    void connectSender(CAbstractCommandSender *sender);
    void finishReply();
    CAbstractCommandSender *activeSender() const;

    CAbstractCommandSender *m_pUsbSender = nullptr;
    CAbstractCommandSender *m_pNetSender = nullptr;
    QTimer m_waitTimer;
    bool m_bConnecting = true;
    QStringList m_lstNames;
    QString m_sDirName;
    bool m_bListing = false;
    QString m_sUserId;
    QString m_sUserPassword;

    // The kind and location of the running listing, for a listing given up.
    bool m_bListingDirs = false;
    int m_iListingLocation = 0;
    // The entry the running listing asked for last.
    int m_iListingIndex = 0;
    // True between the echo going out and its reply.
    bool m_bEchoPending = false;
    int m_iConnectTimeout = ConnectTimeoutMs;
    LinkFailure m_eLinkFailure = NoFailure;
    bool m_bAnsweringLate = false;
    QString m_sHost;
    int m_iPort = 0;
    int m_iSerialCommandTimeout;
};
