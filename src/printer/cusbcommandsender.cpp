#include "cusbcommandsender.h"

#include <QDataStream>
#include <QDebug>
#include <QStringList>
#include <QtEndian>

#include "cusbsendthread.h"

namespace {

// The printer's reply map is read by QDataStream, which trusts the stream:
// it reserves whatever element count a list announces, recurses as deep as
// the lists nest and builds any registered type (images included). So the
// bytes are walked first; only the plain types a printer sends, counts the
// bytes can hold and a shallow nesting reach the real reader.
class ReplyCheck
{
public:
    explicit ReplyCheck(const QByteArray &data)
        : m_p(reinterpret_cast<const uchar *>(data.constData())), m_end(m_p + data.size())
    { }

    bool map(int depth = 0)
    {
        quint32 n = 0;
        if (depth > kMaxDepth || !count(&n, 4 + 5))
            return false;
        for (quint32 i = 0; i < n; ++i) {
            if (!bytes(true) || !variant(depth + 1))
                return false;
        }
        return true;
    }

private:
    static constexpr int kMaxDepth = 16;

    bool skip(quint32 n)
    {
        if (quint32(m_end - m_p) < n)
            return false;
        m_p += n;
        return true;
    }
    bool u32(quint32 *v)
    {
        if (m_end - m_p < 4)
            return false;
        *v = qFromBigEndian<quint32>(m_p);
        m_p += 4;
        return true;
    }
    // An element count, each element taking at least minSize bytes.
    bool count(quint32 *n, quint32 minSize)
    {
        return u32(n) && *n <= quint32(m_end - m_p) / minSize;
    }
    // A QString (UTF-16, an even byte count) or a QByteArray; all ones is null.
    bool bytes(bool utf16)
    {
        quint32 n = 0;
        if (!u32(&n))
            return false;
        if (n == 0xffffffffu)
            return true;
        return (!utf16 || n % 2 == 0) && skip(n);
    }
    bool variant(int depth)
    {
        quint32 type = 0;
        if (!u32(&type) || !skip(1)) // type, null flag
            return false;
        quint32 n = 0;
        switch (type) {
        case QMetaType::UnknownType:
            return true;
        case QMetaType::Bool:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return skip(1);
        case QMetaType::Short:
        case QMetaType::UShort:
            return skip(2);
        case QMetaType::Int:
        case QMetaType::UInt:
            return skip(4);
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float: // written in double precision
            return skip(8);
        case QMetaType::QString:
            return bytes(true);
        case QMetaType::QByteArray:
            return bytes(false);
        case QMetaType::QStringList:
            if (!count(&n, 4))
                return false;
            for (quint32 i = 0; i < n; ++i) {
                if (!bytes(true))
                    return false;
            }
            return true;
        case QMetaType::QVariantList:
            if (depth > kMaxDepth || !count(&n, 5))
                return false;
            for (quint32 i = 0; i < n; ++i) {
                if (!variant(depth + 1))
                    return false;
            }
            return true;
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash:
            return map(depth);
        default:
            return false;
        }
    }

    const uchar *m_p;
    const uchar *m_end;
};

} // namespace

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
        if (ReplyCheck(data).map())
            in >> map;
        else
            in.setStatus(QDataStream::ReadCorruptData);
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
    emit ResponseErrorCommand(pending, tr("Unable to parse the response"));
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
