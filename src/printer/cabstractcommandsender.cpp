#include "cabstractcommandsender.h"

#include <QDebug>

CAbstractCommandSender::CAbstractCommandSender(QObject *parent) : QObject(parent) { }

void CAbstractCommandSender::executeCommand(const QString &method, QVariant &params)
{
    Q_UNUSED(method)
    Q_UNUSED(params)
}

void CAbstractCommandSender::reconnect() { }

void CAbstractCommandSender::clearPending()
{
    if (m_bWaiting)
        qDebug() << Q_FUNC_INFO << "giving up on" << m_sPendingMethod << m_sPendingId;
    resetPending();
}

void CAbstractCommandSender::resetPending()
{
    m_bWaiting = false;
    m_sPendingId.clear();
    m_sPendingMethod.clear();
}

bool CAbstractCommandSender::refuseWhileWaiting(const QString &method)
{
    if (!m_bWaiting)
        return false;
    emit ResponseErrorCommand(method, tr("Waiting response"));
    return true;
}

void CAbstractCommandSender::setPending(const QString &method, const QString &id)
{
    m_bWaiting = true;
    m_sPendingMethod = method;
    m_sPendingId = id;
}
