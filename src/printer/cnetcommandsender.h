#pragma once

#include <QPointer>
#include <QSharedPointer>

#include "cabstractcommandsender.h"

class QTcpSocket;
namespace JsonRPC {
class TcpHelper;
class ResponseHandler;
} // namespace JsonRPC

// Sends each remote-control request as a JSON-RPC 2.0 call over its own TCP
// connection to the printer's remote-control port.
class CNetCommandSender : public CAbstractCommandSender
{
    Q_OBJECT
public:
    CNetCommandSender(const QString &host, int port, QObject *parent = nullptr);
    ~CNetCommandSender() override;

    void executeCommand(const QString &method, QVariant &params) override;
    void reconnect() override;

    bool isConnected() const { return m_bConnected; }

private slots:
    void onConnected();
    void onDisconnected();
    void onRequestError(int code, QString message, QVariant data, QVariant id);
    void onReadyResponse(QVariant result, QVariant id);
    void onReadyRequest(QSharedPointer<JsonRPC::ResponseHandler> responseHandler);

private:
    void connectSocket();
    // Takes the pending request's method and forgets the request, so a
    // receiver may send the next one from its slot.
    QString takePending();

    QString m_sHost;
    int m_iPort = 0;
    JsonRPC::TcpHelper *m_pTcpHelper = nullptr;
    // The helper takes the connected socket over and deletes it when the link
    // ends, so the sender only watches it.
    QPointer<QTcpSocket> m_pSocket;
    bool m_bConnected = false;
};
