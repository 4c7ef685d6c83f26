/*
 * Carries SIGTERM and SIGINT from the signal handler into the event loop through a pipe: handler
 * writes the signal number as one byte, and onReadable reads it back and emits terminate.
 */
#include "signalwatcher.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

// Static, since a signal handler is given no object; the pipe therefore serves one watcher at a
// time.
int SignalWatcher::s_fds[2] = { -1, -1 };

SignalWatcher::SignalWatcher(QObject *parent) : QObject(parent)
{
    if (::pipe2(s_fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction sa = {};
    sa.sa_handler = &SignalWatcher::handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    m_pNotifier = new QSocketNotifier(s_fds[0], QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &SignalWatcher::onReadable);
}

SignalWatcher::~SignalWatcher()
{
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    for (int &fd : s_fds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void SignalWatcher::handler(int signalNumber)
{
    // In signal context only async-signal-safe calls such as write are allowed.
    const unsigned char c = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t n = ::write(s_fds[1], &c, 1);
}

void SignalWatcher::onReadable()
{
    unsigned char c = 0;
    while (::read(s_fds[0], &c, 1) == 1)
        emit terminate(c);
}
