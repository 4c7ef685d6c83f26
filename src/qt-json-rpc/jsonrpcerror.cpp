/*
 * Builds JSON-RPC error objects and turns them into a variant map or into JSON text. The
 * conversions are implicit, so an Error can be passed straight to a signal that takes a
 * QByteArray.
 */
#include "jsonrpcerror.h"

#include "qtjson.h"

namespace JsonRPC {

// The code is taken over only after the switch has found a text. NoError or an unlisted code
// therefore leaves code 0 and an empty message.
Error::Error(ErrorCode c) : code(NoError)
{
    switch (c) {
    case ParseError:
        message = QStringLiteral("Invalid JSON was received by the server.");
        break;
    case InvalidRequest:
        message = QStringLiteral("The JSON sent is not a valid Request object.");
        break;
    case MethodNotFound:
        message = QStringLiteral("The method does not exist / is not available.");
        break;
    case InvalidParams:
        message = QStringLiteral("Invalid method parameter(s).");
        break;
    default:
        // Unknown codes carry no standard message.
        return;
    }
    code = c;
}

// Takes both values as given, without a look at the list above.
Error::Error(ErrorCode c, const QString &m) : code(c), message(m) { }

Error::operator QMap<QString, QVariant>() const
{
    QVariantMap error;
    error.insert(QStringLiteral("code"), code);
    error.insert(QStringLiteral("message"), message);
    QVariantMap map;
    map.insert(QStringLiteral("jsonrpc"), QStringLiteral("2.0"));
    map.insert(QStringLiteral("error"), error);
    return map;
}

Error::operator QByteArray() const
{
    // Goes through the map conversion, so text and map have the same content.
    return QtJson::serialize(QVariantMap(*this));
}

} // namespace JsonRPC
