#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>

#include "jsonrpcerror.h"

namespace JsonRPC {

class Peer;

// One request received from the other side; it can be answered once.
class ResponseHandler
{
public:
    explicit ResponseHandler(Peer *peer);

    QString method() const;
    bool setMethod(const QString &method);

    bool hasParams() const;
    QVariant params() const;
    bool setParams(const QVariant &params);
    void resetParams();

    bool hasId() const;
    QVariant id() const;
    bool setId(const QVariant &id);
    void resetId();

    bool isNull() const;

    void response(const QVariant &result);
    void error(const Error &error);

    // The value kinds a JSON-RPC id may take: string, integer, double or null.
    static bool isValidId(const QVariant &id);

private:
    QPointer<Peer> m_peer;
    QString m_method;
    QVariant m_params;
    bool m_hasId = false;
    QVariant m_id;
};

} // namespace JsonRPC
