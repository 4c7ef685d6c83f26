#include "signalcounter.h"

#include <QDeadlineTimer>
#include <QSignalSpy>

namespace TestSupport {

void QueuedSignalCounter::onSignal()
{
    ++m_count;
    emit arrived();
}

bool QueuedSignalCounter::waitForCount(int count, int ms)
{
    // arrived() is emitted only while this thread handles events, that is
    // inside wait(): none can slip by between the check and the wait.
    QSignalSpy arrivals(this, &QueuedSignalCounter::arrived);
    QDeadlineTimer deadline(ms);
    while (m_count < count) {
        if (deadline.hasExpired() || !arrivals.wait(int(qMax<qint64>(1, deadline.remainingTime()))))
            return m_count >= count;
    }
    return true;
}

} // namespace TestSupport
