/*
 * Keeps the method and id of the one request on its way, plus a short list of requests given up
 * on, for the senders built on it. clearPending() moves a request to that list, and takeLate()
 * hands its method back once.
 */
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
    if (m_bWaiting) {
        qDebug() << Q_FUNC_INFO << "giving up on" << m_sPendingMethod << m_sPendingId;
        // Without an id no later reply could be matched to the request, so it is not remembered; a
        // ninth remembered request pushes out the oldest.
        if (!m_sPendingId.isEmpty()) {
            m_late.append({ m_sPendingId, m_sPendingMethod });
            if (m_late.size() > MaxLate)
                m_late.removeFirst();
        }
    }
    resetPending();
}

QString CAbstractCommandSender::takeLate(const QString &id)
{
    for (int i = 0; i < m_late.size(); ++i) {
        if (m_late.at(i).id == id)
            return m_late.takeAt(i).method;
    }
    return QString();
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
