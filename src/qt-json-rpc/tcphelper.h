#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QTimer>
#include <QVariant>

#include "peer.h"

class QTcpSocket;

namespace JsonRPC {

// Carries a peer's texts over a connected TCP socket, each text preceded by
// its length as a big-endian 16-bit number.
class TcpHelper : public QObject
{
    Q_OBJECT
public:
    // The 16-bit length field bounds one text.
    static constexpr int MaxMessageSize = 0xffff;
    // Pending outgoing bytes that make no progress for this long end the link.
    static constexpr int DefaultWriteTimeout = 5000;

    explicit TcpHelper(QObject *parent = nullptr);

    bool setSocket(QTcpSocket *socket);
    void setWriteTimeout(int msec);

public slots:
    bool call(QString method, QVariant params, QVariant id);

signals:
    void readyResponse(QVariant result, QVariant id);
    void requestError(int code, QString message, QVariant data, QVariant id);
    void readyRequest(QSharedPointer<JsonRPC::ResponseHandler> handler);
    void disconnected();

private slots:
    void onReadyMessage(QByteArray json);
    void onReadyRead();
    void onDisconnected();
    void onBytesWritten();
    void onWriteTimeout();

private:
    QPointer<Peer> m_peer;
    QPointer<QTcpSocket> m_socket;
    QByteArray m_buffer;
    quint16 m_messageLength = 0;
    bool m_sendFailed = false;
    QTimer m_writeTimer;
};

} // namespace JsonRPC
