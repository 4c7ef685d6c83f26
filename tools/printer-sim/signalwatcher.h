#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a queued Qt signal, so the simulator ends
// through its event loop and every service cleans up.
class SignalWatcher : public QObject
{
    Q_OBJECT
public:
    explicit SignalWatcher(QObject *parent = nullptr);
    ~SignalWatcher() override;

    bool isValid() const { return m_pNotifier != nullptr; }

signals:
    void terminate(int signalNumber);

private:
    void onReadable();
    static void handler(int signalNumber);

    QSocketNotifier *m_pNotifier = nullptr;
    static int s_fds[2];
};
