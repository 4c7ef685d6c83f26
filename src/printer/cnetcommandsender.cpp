/*
 * Sends a request under a fresh id and hands the reply with that id back under the request's
 * method. The socket belongs to this object until it connects; then the helper takes it over, and
 * both report the end of the link to onDisconnected(). A reply with another id is looked up among
 * the requests given up on and otherwise dropped.
 */
#include "cnetcommandsender.h"

#include <QDebug>
#include <QTcpSocket>
#include <QUuid>

#include "responsehandler.h"
#include "tcphelper.h"

CNetCommandSender::CNetCommandSender(const QString &host, int port, QObject *parent)
    : CAbstractCommandSender(parent), m_sHost(host), m_iPort(port)
{
    m_pTcpHelper = new JsonRPC::TcpHelper();
    connect(m_pTcpHelper, &JsonRPC::TcpHelper::readyRequest, this,
            &CNetCommandSender::onReadyRequest);
    connect(m_pTcpHelper, &JsonRPC::TcpHelper::readyResponse, this,
            &CNetCommandSender::onReadyResponse);
    connect(m_pTcpHelper, &JsonRPC::TcpHelper::requestError, this,
            &CNetCommandSender::onRequestError);
    // The helper also drops the link by itself (a write that makes no progress).
    connect(m_pTcpHelper, &JsonRPC::TcpHelper::disconnected, this,
            &CNetCommandSender::onDisconnected);
    connectSocket();
}

CNetCommandSender::~CNetCommandSender()
{
    // The signals are cut first, so that closing the link below cannot call slots of an object
    // being destroyed.
    if (m_pSocket)
        m_pSocket->disconnect(this);
    m_pTcpHelper->disconnect(this);
    delete m_pTcpHelper; // deletes the socket it took over
    // The QPointer is null by now if the helper deleted the socket, so nothing is deleted twice.
    delete m_pSocket.data(); // a socket that never connected
}

void CNetCommandSender::connectSocket()
{
    // A socket left over from a failed attempt is used again with its connections; a new one is
    // made only after the old one is gone.
    if (!m_pSocket) {
        m_pSocket = new QTcpSocket();
        connect(m_pSocket, &QTcpSocket::connected, this, &CNetCommandSender::onConnected);
        connect(m_pSocket, &QTcpSocket::disconnected, this, &CNetCommandSender::onDisconnected);
    }
    m_pSocket->connectToHost(m_sHost, quint16(m_iPort), QIODevice::ReadWrite,
                             QAbstractSocket::AnyIPProtocol);
}

void CNetCommandSender::reconnect()
{
    if (m_bConnected)
        return;
    if (m_pSocket && m_pSocket->state() != QAbstractSocket::UnconnectedState)
        return; // already on its way
    connectSocket();
}

void CNetCommandSender::executeCommand(const QString &method, QVariant &params)
{
    if (refuseWhileWaiting(method))
        return;
    if (!m_bConnected) {
        emit ResponseErrorCommand(method, tr("Disconnected"));
        return;
    }
    const QString id = QUuid::createUuid().toString();
    if (!m_pTcpHelper->call(method, params, QVariant(id))) {
        qDebug() << Q_FUNC_INFO << "request not sent:" << method;
        emit ResponseErrorCommand(method, tr("Unable to send the request"));
        return;
    }
    // Set only once the call went out, so a failed send leaves the sender free for the next
    // request.
    setPending(method, id);
}

void CNetCommandSender::onConnected()
{
    if (!m_pSocket || !m_pTcpHelper->setSocket(m_pSocket)) {
        qDebug() << Q_FUNC_INFO << "link not taken over";
        return;
    }
    m_bConnected = true;
    emit Connected();
}

void CNetCommandSender::onDisconnected()
{
    // Socket and helper may both report the same end of the link; the flag lets only the first
    // through, and keeps quiet about a link that was never up.
    if (!m_bConnected)
        return;
    m_bConnected = false;
    emit Disconnected();
}

QString CNetCommandSender::takePending()
{
    const QString method = m_sPendingMethod;
    resetPending();
    return method;
}

void CNetCommandSender::onReadyResponse(QVariant result, QVariant id)
{
    const QString replyId = id.toString();
    qDebug() << Q_FUNC_INFO << "Remote host response:" << m_sPendingMethod << replyId
             << m_sPendingId;
    // If request A timed out and B is now pending, A's reply carries A's id, fails this test and
    // goes out as a late one, while B stays pending.
    if (!m_bWaiting || replyId != m_sPendingId) {
        const QString late = takeLate(replyId);
        if (!late.isEmpty())
            emit LateResponseCommand(late, result);
        return;
    }
    const QString method = takePending();
    emit ResponseCommand(method, result);
}

void CNetCommandSender::onRequestError(int code, QString message, QVariant data, QVariant id)
{
    Q_UNUSED(data)
    const QString replyId = id.toString();
    qDebug() << Q_FUNC_INFO << "Request Error" << code << m_sPendingMethod << replyId
             << m_sPendingId;
    if (!m_bWaiting || replyId != m_sPendingId) {
        const QString late = takeLate(replyId);
        if (!late.isEmpty())
            emit LateResponseErrorCommand(late, message);
        return;
    }
    const QString method = takePending();
    emit ResponseErrorCommand(method, message);
}

void CNetCommandSender::onReadyRequest(QSharedPointer<JsonRPC::ResponseHandler> responseHandler)
{
    if (!responseHandler)
        return;
    qDebug() << Q_FUNC_INFO << "Remote host request" << responseHandler->method();
    // A request from the printer itself is passed on like a reply, under its own method. It also
    // ends the wait for the pending request, which is not put among the late ones.
    resetPending();
    emit ResponseCommand(responseHandler->method(), responseHandler->params());
}
