#include "cusbcommandsender.h"

#include <QDataStream>
#include <QDebug>
#include <QStringList>

#include "cusbsendthread.h"

CUsbCommandSender::CUsbCommandSender(CUsbSendThread *thread, QObject *parent)
    : CAbstractCommandSender(parent), m_pThread(thread)
{
    connect(m_pThread, &CUsbSendThread::Response, this, &CUsbCommandSender::onResponseCommandError);
    connect(m_pThread, &CUsbSendThread::ResponseCommand, this,
            &CUsbCommandSender::onResponseCommand);
}

QByteArray CUsbCommandSender::commandLine(const QString &method, const QVariant &params)
{
    QByteArray data;
    {
        QDataStream out(&data, QIODevice::WriteOnly);
        out << params;
    }
    return method.toLocal8Bit() + ':' + data.toHex().toUpper();
}

void CUsbCommandSender::executeCommand(const QString &method, QVariant &params)
{
    if (refuseWhileWaiting(method))
        return;
    // Pending first: the thread may answer at once when the line is missing.
    setPending(method);
    m_pThread->sendCommand(m_iCommandTimeout, commandLine(method, params));
}

void CUsbCommandSender::onResponseCommand(QByteArray result)
{
    if (!m_bWaiting) {
        // The request was given up on; its late answer belongs to nobody.
        qDebug() << Q_FUNC_INFO << "dropping a late reply of" << result.size() << "bytes";
        return;
    }
    const QString pending = m_sPendingMethod;
    resetPending();

    const QString text = QString::fromUtf8(result);
    const QStringList fields = text.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    if (text.startsWith(QLatin1String("COMMAND:"))) {
        if (fields.size() < 4) {
            emit ResponseErrorCommand(pending, tr("Wrong response"));
            return;
        }
        if (fields.at(1) != pending) {
            emit ResponseErrorCommand(pending, tr("Wrong command"));
            return;
        }
        const QByteArray data = QByteArray::fromHex(fields.at(2).toLatin1());
        QDataStream in(data);
        QVariantMap map;
        in >> map;
        if (in.status() != QDataStream::Ok) {
            qDebug() << Q_FUNC_INFO << "unreadable reply of" << data.size() << "bytes";
            emit ResponseErrorCommand(pending, tr("Wrong response"));
            return;
        }
        qDebug() << Q_FUNC_INFO << "Remote host response:" << fields.at(1);
        emit ResponseCommand(fields.at(1), QVariant(map));
        return;
    }
    if (text.startsWith(QLatin1String("ERROR:"))) {
        if (fields.size() >= 4)
            emit ResponseErrorCommand(fields.at(1), fields.at(2));
        else
            emit ResponseErrorCommand(pending, tr("Wrong response"));
        return;
    }
    emit ResponseErrorCommand(pending, tr("Unable parse respond"));
}

void CUsbCommandSender::onResponseCommandError(QString result)
{
    if (!m_bWaiting) {
        qDebug() << Q_FUNC_INFO << "dropping a late failure";
        return;
    }
    const QString pending = m_sPendingMethod;
    resetPending();
    emit ResponseErrorCommand(pending, result);
}
