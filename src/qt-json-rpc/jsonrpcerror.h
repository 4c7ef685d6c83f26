#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

namespace JsonRPC {

// The JSON-RPC 2.0 error codes the program knows.
enum ErrorCode {
    NoError = 0,
    ParseError = -32700,
    InvalidRequest = -32600,
    MethodNotFound = -32601,
    InvalidParams = -32602
};

// An error object: { "error" : { "code", "message" }, "jsonrpc" : "2.0" }.
class Error
{
public:
    Error(ErrorCode code);
    Error(ErrorCode code, const QString &message);

    operator QMap<QString, QVariant>() const;
    operator QByteArray() const;

    int code;
    QString message;
};

} // namespace JsonRPC
