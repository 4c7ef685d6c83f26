/*
 * Holds one incoming JSON-RPC request and sends at most one answer through the peer it was built
 * with. The setters that check their argument keep the old value when they refuse it. response()
 * and error() wrap the stored id into a message map for the peer, then drop the peer pointer,
 * after which isNull() is true and further answers do nothing.
 */
#include "responsehandler.h"

#include "peer.h"

namespace JsonRPC {

ResponseHandler::ResponseHandler(Peer *peer) : m_peer(peer) { }

QString ResponseHandler::method() const
{
    return m_method;
}

bool ResponseHandler::setMethod(const QString &method)
{
    if (method.startsWith(QLatin1String("rpc.")))
        return false;
    m_method = method;
    return true;
}

bool ResponseHandler::hasParams() const
{
    const int type = m_params.userType();
    if (type == QMetaType::QVariantList)
        return !m_params.toList().isEmpty();
    if (type == QMetaType::QVariantMap)
        return !m_params.toMap().isEmpty();
    return false;
}

QVariant ResponseHandler::params() const
{
    return m_params;
}

bool ResponseHandler::setParams(const QVariant &params)
{
    const int type = params.userType();
    // An invalid variant is accepted and stands for absent parameters; a bare string or number is
    // refused.
    if (params.isValid() && type != QMetaType::QVariantList && type != QMetaType::QVariantMap)
        return false;
    m_params = params;
    return true;
}

void ResponseHandler::resetParams()
{
    m_params = QVariant();
}

bool ResponseHandler::hasId() const
{
    return m_hasId;
}

QVariant ResponseHandler::id() const
{
    return m_id;
}

bool ResponseHandler::isValidId(const QVariant &id)
{
    // An invalid QVariant reports UnknownType, which is how a null id passes.
    switch (static_cast<int>(id.userType())) {
    case QMetaType::UnknownType:
    case QMetaType::QString:
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool ResponseHandler::setId(const QVariant &id)
{
    if (!isValidId(id))
        return false;
    m_id = id;
    m_hasId = true;
    return true;
}

void ResponseHandler::resetId()
{
    // The old value stays in m_id, so hasId() is what tells a missing id from a null one.
    m_hasId = false;
}

bool ResponseHandler::isNull() const
{
    return m_peer.isNull();
}

void ResponseHandler::response(const QVariant &result)
{
    // A request without an id gets no answer, and the QPointer is null once the peer has been
    // destroyed.
    if (m_hasId && m_peer) {
        QVariantMap map;
        map.insert(QStringLiteral("jsonrpc"), QStringLiteral("2.0"));
        map.insert(QStringLiteral("result"), result);
        map.insert(QStringLiteral("id"), m_id);
        m_peer->reply(map);
    }
    m_peer.clear();
}

void ResponseHandler::error(const Error &error)
{
    if (m_hasId && m_peer) {
        QVariantMap map = error;
        map.insert(QStringLiteral("id"), m_id);
        m_peer->reply(map);
    }
    m_peer.clear();
}

} // namespace JsonRPC
