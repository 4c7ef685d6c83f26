#pragma once

#include <QByteArray>

#include "cabstractcommandsender.h"

class CUsbSendThread;

// Sends each remote-control request as one "COMMAND:" line over the serial
// link thread: the method, ":" and the upper-case hexadecimal of the params
// written by a QDataStream. Replies read "COMMAND:<method>:<hex map>:..." or
// "ERROR:<method>:<message>:...".
class CUsbCommandSender : public CAbstractCommandSender
{
    Q_OBJECT
public:
    static constexpr int CommandTimeout = 200;

    explicit CUsbCommandSender(CUsbSendThread *thread, QObject *parent = nullptr);

    // How long the serial line waits for each request to be written and for
    // the first byte of its reply.
    void setCommandTimeout(int msec) { m_iCommandTimeout = msec; }

    void executeCommand(const QString &method, QVariant &params) override;

    // The request line for a method and its params (without "COMMAND:").
    static QByteArray commandLine(const QString &method, const QVariant &params);

private slots:
    void onResponseCommand(QByteArray result);
    void onResponseCommandError(QString result);

private:
    CUsbSendThread *m_pThread;
    int m_iCommandTimeout = CommandTimeout;
};
