#include "cratemeter.h"

#include <algorithm>

void CRateMeter::start(qint64 nowMs)
{
    m_reports.clear();
    m_reports.append({ nowMs, 0 });
}

void CRateMeter::add(qint64 nowMs, qint64 bytes)
{
    if (bytes <= 0)
        return;
    if (m_reports.isEmpty()) {
        // Without a start the first report only marks the time.
        m_reports.append({ nowMs, 0 });
        return;
    }
    if (nowMs <= m_reports.last().ms)
        m_reports.last().bytes += bytes;
    else
        m_reports.append({ nowMs, bytes });
    // Intervals up to two windows back still tell the usual gap between
    // reports; older ones are no longer needed.
    int firstNeeded = 0;
    while (firstNeeded + 2 < m_reports.size()
           && m_reports.at(firstNeeded + 1).ms <= nowMs - 2 * m_iWindowMs)
        ++firstNeeded;
    m_reports.remove(0, firstNeeded);
}

double CRateMeter::rate(qint64 nowMs) const
{
    if (m_reports.size() < 2)
        return 0;
    struct Interval
    {
        double rate;
        qint64 ms;
    };
    QVector<Interval> intervals;
    qint64 longest = 0;
    // Every interval that ends inside the window, and at least the last one.
    for (int i = m_reports.size() - 1; i >= 1; --i) {
        const Report &end = m_reports.at(i);
        const qint64 ms = end.ms - m_reports.at(i - 1).ms;
        longest = qMax(longest, ms);
        if (end.ms <= nowMs - m_iWindowMs && !intervals.isEmpty())
            continue;
        intervals.append({ end.bytes * 1000.0 / double(ms), ms });
    }
    // Nothing for clearly longer than the usual gaps: that time counts as
    // empty. Gaps vary a little from one window to the next, so a silence
    // just past the longest is not a stop yet.
    const qint64 silent = nowMs - m_reports.last().ms;
    if (2 * silent > 3 * longest)
        intervals.append({ 0.0, silent });

    std::sort(intervals.begin(), intervals.end(),
              [](const Interval &a, const Interval &b) { return a.rate < b.rate; });
    qint64 total = 0;
    for (const Interval &i : intervals)
        total += i.ms;
    qint64 sum = 0;
    for (const Interval &i : intervals) {
        sum += i.ms;
        if (2 * sum >= total)
            return i.rate;
    }
    return intervals.last().rate;
}
