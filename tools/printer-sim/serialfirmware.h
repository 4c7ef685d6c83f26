#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

#include "misbehaviour.h"

class QSocketNotifier;
class QTimer;

// The printer's firmware on a pseudo-terminal: answers the detection
// question, hands "COMMAND:" lines to the remote-control handler and receives
// checksummed uploads line by line, answering OK, RESPOND or CANCEL.
class SerialFirmware : public QObject
{
    Q_OBJECT
public:
    // Answers one "COMMAND:" request (the text after "COMMAND:", without the
    // LF) with the whole reply line, LF included.
    using CommandHandler = std::function<QByteArray(const QByteArray &request)>;

    SerialFirmware(const QString &storage, const Misbehaviour &misbehaviour,
                   QObject *parent = nullptr);
    ~SerialFirmware() override;

    // Creates the pseudo-terminal; with a link path, also a symbolic link to
    // its device there (an existing symbolic link is replaced, a file is not).
    bool open(const QString &linkPath = QString());
    QString devicePath() const { return m_devicePath; }
    QString linkPath() const { return m_linkPath; }
    QString errorString() const { return m_error; }

    // Without a handler, remote-control lines are answered with an ERROR line.
    void setCommandHandler(CommandHandler handler) { m_handler = std::move(handler); }

private:
    void onReadable();
    void handleLine(const QByteArray &line);
    QByteArray bodyAnswer(const QByteArray &line, bool binary);
    void answer(const QByteArray &text);
    void writeMaster(const QByteArray &bytes);
    void passOnTick();
    void closeUpload();

    QString m_storage;
    Misbehaviour m_misbehaviour;
    CommandHandler m_handler;
    int m_master = -1;
    int m_slave = -1;
    QString m_devicePath;
    QString m_linkPath;
    QString m_error;
    QSocketNotifier *m_pNotifier = nullptr;
    QByteArray m_buffer;
    QFile m_trace;
    // The adapter's latency timer and what it still holds, one piece a tick.
    QTimer *m_pTick = nullptr;
    QList<QByteArray> m_held;

    QFile m_file;
    QString m_fileName;
    int m_linesTaken = 0;
    int m_respondsGiven = 0;
};
