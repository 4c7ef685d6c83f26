/*
 * Frames a peer's JSON texts for a TCP socket and cuts the incoming byte stream back into texts.
 * call() goes to the peer, whose ready signals reach onReadyMessage(), which writes the frame and
 * starts the write timer. onReadyRead() gathers bytes in m_buffer and gives each complete text to
 * the peer. setSocket() must succeed before either path works; onDisconnected() is the shared
 * teardown for lost, timed-out and replaced links.
 */
#include "tcphelper.h"

#include <QDataStream>
#include <QDebug>
#include <QTcpSocket>

namespace JsonRPC {

TcpHelper::TcpHelper(QObject *parent) : QObject(parent)
{
    m_writeTimer.setSingleShot(true);
    m_writeTimer.setInterval(DefaultWriteTimeout);
    connect(&m_writeTimer, &QTimer::timeout, this, &TcpHelper::onWriteTimeout);
}

void TcpHelper::setWriteTimeout(int msec)
{
    m_writeTimer.setInterval(msec);
}

bool TcpHelper::setSocket(QTcpSocket *socket)
{
    // The earlier link ends first, with its disconnected() signal, even if the new socket is then
    // refused.
    if (m_socket)
        onDisconnected();
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return false;

    // Ownership moves only after the state check, so a refused socket stays with the caller.
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &TcpHelper::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &TcpHelper::onDisconnected);
    connect(socket, &QTcpSocket::bytesWritten, this, &TcpHelper::onBytesWritten);

    m_peer = new Peer(this);
    connect(m_peer, &Peer::readyRequestMessage, this, &TcpHelper::onReadyMessage);
    connect(m_peer, &Peer::readyResponseMessage, this, &TcpHelper::onReadyMessage);
    connect(m_peer, &Peer::readyResponse, this, &TcpHelper::readyResponse);
    connect(m_peer, &Peer::requestError, this, &TcpHelper::requestError);
    connect(m_peer, &Peer::readyRequest, this, &TcpHelper::readyRequest);
    m_socket = socket;
    // Bytes that arrived before the hand-over are not lost.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &TcpHelper::onReadyRead, Qt::QueuedConnection);
    return true;
}

bool TcpHelper::call(QString method, QVariant params, QVariant id)
{
    if (!m_peer)
        return false;
    // onReadyMessage() returns nothing, so a failed send during the peer's call is reported
    // through this flag.
    m_sendFailed = false;
    const bool ok = m_peer->call(method, params, id);
    return ok && !m_sendFailed;
}

void TcpHelper::onReadyMessage(QByteArray json)
{
    if (!m_socket) {
        m_sendFailed = true;
        return;
    }
    // A longer text would be cut by the length field; refuse it whole.
    if (json.size() > MaxMessageSize) {
        qDebug() << Q_FUNC_INFO << "message too long for a frame:" << json.size();
        m_sendFailed = true;
        return;
    }

    QByteArray frame;
    {
        QDataStream out(&frame, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_4_8);
        // A text of 300 bytes gets the prefix bytes 0x01 0x2C.
        out << static_cast<quint16>(json.size());
    }
    // Appended raw, because streaming a QByteArray would add a 32-bit length of its own.
    frame.append(json);
    qDebug() << Q_FUNC_INFO << "size" << json.size();

    if (m_socket->write(frame) != frame.size()) {
        qDebug() << Q_FUNC_INFO << "socket write failed";
        m_sendFailed = true;
        return;
    }
    // A running timer is left alone, so sending more frames cannot postpone the timeout of a
    // stalled link.
    if (!m_writeTimer.isActive())
        m_writeTimer.start();
}

void TcpHelper::onBytesWritten()
{
    if (!m_socket || m_socket->bytesToWrite() == 0)
        m_writeTimer.stop();
    else
        m_writeTimer.start(); // progress: allow the rest its own time
}

void TcpHelper::onWriteTimeout()
{
    if (!m_socket || m_socket->bytesToWrite() == 0)
        return;
    qDebug() << Q_FUNC_INFO << "write timed out with" << m_socket->bytesToWrite()
             << "bytes pending";
    m_socket->abort();
    // abort() reports the loss itself while connected; make sure it is reported.
    if (m_socket)
        onDisconnected();
}

void TcpHelper::onReadyRead()
{
    // handleMessage() may lead to code that deletes this helper or ends the link, so all three
    // pointers are tested before each pass.
    QPointer<TcpHelper> self(this);
    while (self && m_socket && m_peer) {
        // Read no more than one frame can hold, so the buffer stays bounded.
        const qint64 room = 2 + MaxMessageSize - m_buffer.size();
        if (room > 0 && m_socket->bytesAvailable() > 0)
            m_buffer.append(m_socket->read(room));

        // Zero means the next length is still unread. Otherwise the value survives between calls:
        // with length 5 and 3 bytes buffered, the method returns and later resumes at the text.
        if (m_messageLength == 0) {
            if (m_buffer.size() < 2)
                return;
            QDataStream in(m_buffer);
            in.setVersion(QDataStream::Qt_4_8);
            in >> m_messageLength;
            m_buffer.remove(0, 2);
            if (m_messageLength == 0) {
                // An empty frame: the peer answers it with a parse error.
                m_peer->handleMessage(QByteArray());
                continue;
            }
        }
        if (m_buffer.size() < m_messageLength) {
            if (m_socket->bytesAvailable() > 0)
                continue;
            return;
        }

        qDebug() << Q_FUNC_INFO << "bufer:" << m_buffer.size();
        const QByteArray message = m_buffer.left(m_messageLength);
        m_buffer.remove(0, m_messageLength);
        // The frame is removed and the length reset before the peer sees the text, so a nested
        // read starts at the next frame.
        m_messageLength = 0;
        m_peer->handleMessage(message);
    }
}

void TcpHelper::onDisconnected()
{
    m_writeTimer.stop();
    if (m_peer)
        m_peer->deleteLater();
    m_peer = nullptr;
    m_buffer.clear();
    m_messageLength = 0;
    if (m_socket) {
        QTcpSocket *socket = m_socket;
        // Cleared before the socket is let go, so no later step mistakes it for a live link;
        // disconnect() then keeps its signals from leading back here.
        m_socket = nullptr;
        socket->disconnect();
        socket->deleteLater();
    }
    emit disconnected();
}

} // namespace JsonRPC
