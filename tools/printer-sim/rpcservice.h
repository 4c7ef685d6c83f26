#pragma once

#include <QObject>
#include <QTcpServer>

#include "misbehaviour.h"

class SimPrinterState;

// The printer's remote-control service: JSON-RPC 2.0 texts in frames of a
// big-endian 16-bit length and the UTF-8 text, on 127.0.0.1 only. A
// connection must log in with "echo" before any other method is served.
class RpcService : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxConnections = 4;

    RpcService(SimPrinterState *state, const Misbehaviour &misbehaviour, QObject *parent = nullptr);

    bool listen(quint16 port);
    quint16 port() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }

private:
    void onNewConnection();

    SimPrinterState *m_state;
    Misbehaviour m_misbehaviour;
    QTcpServer m_server;
    int m_connections = 0;
};
