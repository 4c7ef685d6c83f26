/*
 * Accepts uploads on the loopback interface and gives each socket its own TransferSession, which
 * then runs on its own signals.
 */
#include "transferservice.h"

#include <QTcpServer>
#include <QTcpSocket>

#include "transfersession.h"

TransferService::TransferService(const QString &storage, const Misbehaviour &misbehaviour,
                                 QObject *parent)
    : QObject(parent),
      m_storage(storage),
      m_misbehaviour(misbehaviour),
      m_pServer(new QTcpServer(this))
{
    connect(m_pServer, &QTcpServer::newConnection, this, &TransferService::onNewConnection);
}

bool TransferService::listen(quint16 port)
{
    return m_pServer->listen(QHostAddress::LocalHost, port);
}

quint16 TransferService::port() const
{
    return m_pServer->serverPort();
}

QString TransferService::errorString() const
{
    return m_pServer->errorString();
}

void TransferService::onNewConnection()
{
    // Several connections may be waiting when the signal is handled, so the queue is drained until
    // it yields null. Session numbers start at 1.
    while (QTcpSocket *socket = m_pServer->nextPendingConnection())
        new TransferSession(socket, m_storage, m_misbehaviour, ++m_sessions, this);
}
