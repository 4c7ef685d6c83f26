#pragma once

#include <QObject>

namespace TestSupport {

// Counts a signal that another thread emits. Each emission reaches this object
// as a queued call on the thread it lives in (the test thread), so count() and
// waitForCount() never race the emitting thread; a QSignalSpy records on the
// emitting thread and may still be writing while the test reads or destroys it.
class QueuedSignalCounter : public QObject
{
    Q_OBJECT
public:
    template<typename Sender, typename Signal>
    QueuedSignalCounter(const Sender *sender, Signal signal)
    {
        connect(sender, signal, this, &QueuedSignalCounter::onSignal, Qt::QueuedConnection);
    }

    int count() const { return m_count; }
    // Processes events until `count` emissions have arrived; false if `ms`
    // pass first. The bound only matters when something hangs.
    bool waitForCount(int count, int ms = 60000);

signals:
    void arrived();

private:
    void onSignal();

    int m_count = 0;
};

} // namespace TestSupport
