#pragma once

#include <QObject>
#include <QString>

#include "misbehaviour.h"

class QTcpServer;

// The printer's file-transfer port: each connection is one upload, served by
// a TransferSession that stores the files under the storage folder.
class TransferService : public QObject
{
    Q_OBJECT
public:
    TransferService(const QString &storage, const Misbehaviour &misbehaviour,
                    QObject *parent = nullptr);

    // Listens on 127.0.0.1; port 0 picks a free one.
    bool listen(quint16 port);
    quint16 port() const;
    QString errorString() const;

private:
    void onNewConnection();

    QString m_storage;
    Misbehaviour m_misbehaviour;
    QTcpServer *m_pServer = nullptr;
    int m_sessions = 0;
};
