#pragma once

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QStringList>

#include "misbehaviour.h"

class QTcpSocket;

// One upload on the file-transfer port, played from the printer's side:
// answers the announcement, each file's readiness, stores what arrives and
// acknowledges the host's pause and resume. Deletes itself when the
// connection ends.
class TransferSession : public QObject
{
    Q_OBJECT
public:
    TransferSession(QTcpSocket *socket, const QString &storage, const Misbehaviour &misbehaviour,
                    int number, QObject *parent = nullptr);
    ~TransferSession() override;

private:
    void onReadyRead();
    // Reads the next slice of a slow printer's input.
    void readSlowly();
    // Acts on the whole frames buffered so far; false once the session ended.
    bool parseBuffered();
    void onDisconnected();
    bool handleFrame(char type, const QByteArray &payload);
    void answerAnnouncement();
    void answerFileReady();
    void onFileData(const QByteArray &data);
    // Writes the file data gathered so far; false when the file refuses it.
    bool storePending();
    void closeFile();
    void afterData();
    void send(char type, const QByteArray &payload = QByteArray(), bool withPayload = false);
    void sendRaw(const QByteArray &bytes);
    void end(const QString &event, bool linger = false);
    QString currentFolder() const;
    static bool isSafeName(const QString &name);
    static QString text(const QByteArray &payload);

    QTcpSocket *m_pSocket;
    QString m_storage;
    Misbehaviour m_misbehaviour;
    QByteArray m_buffer;
    QFile m_trace;
    QStringList m_folders;
    QString m_fileName;
    qint64 m_fileSize = 0;
    QFile m_file;
    QByteArray m_pending;
    int m_filesAnnounced = 0;
    qint64 m_dataBytes = 0;
    bool m_announced = false;
    bool m_stalled = false;
    // Bytes a second a slow printer reads; 0 reads as fast as data comes.
    qint64 m_slowRate = 0;
    bool m_ended = false;
    QStringList m_triggered;
};
