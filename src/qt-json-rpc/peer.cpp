/*
 * Checks and sorts JSON-RPC messages in both directions. Outgoing calls are checked, written as
 * text and emitted for a transport to send. Incoming text is parsed by handleMessage() and goes to
 * handleRequest() or handleResponse(), which emit the parts as signals. A text that is neither is
 * answered with an error text through readyResponseMessage, the same signal that carries replies.
 * The class keeps no list of open calls, so matching a reply to its call by id is up to the
 * receiver.
 */
#include "peer.h"

#include "qtjson.h"

#include <QDebug>

namespace JsonRPC {

namespace {

// Tells whole numbers from other values by their stored type: -32601 is parsed as an int and
// passes, while 1.0 is a double and does not.
bool isInteger(const QVariant &v)
{
    switch (static_cast<int>(v.userType())) {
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

// An invalid QVariant stands for null, so absent and null parameters look the same here.
bool isListOrMapOrNull(const QVariant &v)
{
    const int type = v.userType();
    return !v.isValid() || type == QMetaType::QVariantList || type == QMetaType::QVariantMap;
}

} // namespace

Peer::Peer(QObject *parent) : QObject(parent)
{
    // Lets the handler pointer travel through queued connections.
    qRegisterMetaType<QSharedPointer<JsonRPC::ResponseHandler>>();
}

void Peer::handleMessage(QByteArray json)
{
    // Stops at the first zero byte, so that zeros padding the end of a message do not reach the
    // parser.
    const QString text
        = QString::fromUtf8(json.constData(), qstrnlen(json.constData(), json.size()));
    bool ok = false;
    const QVariant value = QtJson::parse(text, ok);
    if (!ok) {
        emit readyResponseMessage(Error(ParseError));
        return;
    }

    const int type = value.userType();
    const bool isMap = type == QMetaType::QVariantMap;
    // An empty list counts as neither request nor response and gets InvalidRequest below.
    const bool isBatch = type == QMetaType::QVariantList && !value.toList().isEmpty();
    const QVariantMap map = isMap ? value.toMap() : QVariantMap();

    // Tested before the response, so a map with both "method" and "result" is taken as a request.
    if ((isMap && map.contains(QStringLiteral("method"))) || isBatch) {
        handleRequest(value);
        return;
    }
    if (isMap
        && (map.contains(QStringLiteral("result")) || map.contains(QStringLiteral("error")))) {
        handleResponse(value);
        return;
    }
    emit readyResponseMessage(Error(InvalidRequest));
}

// Fills a new handler step by step and emits it when every member present was accepted. The first
// one refused ends the work with InvalidRequest, and readyRequest is not emitted.
void Peer::handleRequest(QVariant json)
{
    if (json.userType() != QMetaType::QVariantMap) {
        emit readyResponseMessage(Error(InvalidRequest));
        return;
    }
    const QVariantMap map = json.toMap();
    const auto method = map.constFind(QStringLiteral("method"));
    if (method == map.cend()) {
        emit readyResponseMessage(Error(InvalidRequest));
        return;
    }

    QSharedPointer<ResponseHandler> handler(new ResponseHandler(this));
    if (method->userType() != QMetaType::QString || !handler->setMethod(method->toString())) {
        emit readyResponseMessage(Error(InvalidRequest));
        return;
    }
    const auto params = map.constFind(QStringLiteral("params"));
    if (params != map.cend() && !handler->setParams(*params)) {
        emit readyResponseMessage(Error(InvalidRequest));
        return;
    }
    // Looked up by key, since value() would not tell a missing id from a null one. Without an id
    // the handler's setter is not called.
    const auto id = map.constFind(QStringLiteral("id"));
    if (id != map.cend() && !handler->setId(*id)) {
        emit readyResponseMessage(Error(InvalidRequest));
        return;
    }
    emit readyRequest(handler);
}

// Looks at each element on its own: a malformed one is skipped without a signal and the rest are
// still delivered. Anything but a map or a list is ignored.
void Peer::handleResponse(QVariant json)
{
    QVariantList list;
    if (json.userType() == QMetaType::QVariantMap)
        list << json;
    else if (json.userType() == QMetaType::QVariantList)
        list = json.toList();
    else
        return;

    for (const QVariant &element : qAsConst(list)) {
        if (element.userType() != QMetaType::QVariantMap)
            continue;
        const QVariantMap map = element.toMap();
        const QVariant id = map.value(QStringLiteral("id"));
        // The key decides, not the value: { "result" : null, "id" : 3 } is a success with an
        // invalid QVariant. If "error" is there too, the result wins.
        if (map.contains(QStringLiteral("result"))) {
            emit readyResponse(map.value(QStringLiteral("result")), id);
            continue;
        }
        const auto error = map.constFind(QStringLiteral("error"));
        if (error == map.cend() || error->userType() != QMetaType::QVariantMap)
            continue;
        const QVariantMap errorMap = error->toMap();
        const QVariant code = errorMap.value(QStringLiteral("code"));
        const QVariant message = errorMap.value(QStringLiteral("message"));
        // Checked before converting, because toInt() would turn an unreadable code into 0, which
        // is NoError.
        if (!isInteger(code) || message.userType() != QMetaType::QString)
            continue;
        emit requestError(code.toInt(), message.toString(), errorMap.value(QStringLiteral("data")),
                          id);
    }
}

// A null text means that some value has no JSON form; nothing is emitted then.
void Peer::reply(QVariant json)
{
    const QByteArray text = QtJson::serialize(json);
    if (text.isNull()) {
        qDebug() << Q_FUNC_INFO << "reply cannot be written as JSON";
        return;
    }
    emit readyResponseMessage(text);
}

// Returns false without emitting anything if the method, parameters or id are refused or cannot be
// written. JSON-RPC reserves method names starting with "rpc." for itself. True means that the
// text was handed over, not that an answer came.
bool Peer::call(QString method, QVariant params, QVariant id)
{
    if (method.startsWith(QLatin1String("rpc.")) || !isListOrMapOrNull(params)
        || !ResponseHandler::isValidId(id))
        return false;

    QVariantMap map;
    map.insert(QStringLiteral("jsonrpc"), QStringLiteral("2.0"));
    map.insert(QStringLiteral("method"), method);
    if (params.isValid())
        map.insert(QStringLiteral("params"), params);
    map.insert(QStringLiteral("id"), id);

    // Method "get" with the list [1] and id 7 gives { "id" : 7, "jsonrpc" : "2.0", "method" :
    // "get", "params" : [ 1 ] }; the map sorts the names.
    const QByteArray text = QtJson::serialize(map);
    // A value the writer cannot express must not go out as an empty frame.
    if (text.isNull())
        return false;
    emit readyRequestMessage(text);
    return true;
}

} // namespace JsonRPC
