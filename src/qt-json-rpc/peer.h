/*
 * Declares a JSON-RPC endpoint that a transport drives: it sends what the two message signals
 * carry and passes received text to handleMessage(). The other signals bring the parsed requests,
 * results and errors to the program.
 */
#pragma once

#include <QByteArray>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

#include "responsehandler.h"

namespace JsonRPC {

// Turns calls into JSON-RPC 2.0 request texts and incoming texts into
// signals; knows no transport.
class Peer : public QObject
{
    Q_OBJECT
public:
    explicit Peer(QObject *parent = nullptr);

signals:
    // The type is written with its namespace so that the name matches the registered metatype.
    void readyRequest(QSharedPointer<JsonRPC::ResponseHandler> handler);
    void readyRequestMessage(QByteArray json);
    void readyResponse(QVariant result, QVariant id);
    void readyResponseMessage(QByteArray json);
    void requestError(int code, QString message, QVariant data, QVariant id);

public slots:
    void handleMessage(QByteArray json);
    void handleRequest(QVariant json);
    void handleResponse(QVariant json);
    void reply(QVariant json);
    bool call(QString method, QVariant params, QVariant id);
};

} // namespace JsonRPC

// Stands outside the namespace, as the macro requires; the constructor's qRegisterMetaType()
// depends on it.
Q_DECLARE_METATYPE(QSharedPointer<JsonRPC::ResponseHandler>)
