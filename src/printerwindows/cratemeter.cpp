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
    // Reports that ended before the window are no longer needed, but the
    // last of them starts the oldest interval still looked at.
    int firstNeeded = 0;
    while (firstNeeded + 2 < m_reports.size()
           && m_reports.at(firstNeeded + 1).ms <= nowMs - m_iWindowMs)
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
        if (end.ms <= nowMs - m_iWindowMs && !intervals.isEmpty())
            break;
        const qint64 ms = end.ms - m_reports.at(i - 1).ms;
        intervals.append({ end.bytes * 1000.0 / double(ms), ms });
        longest = qMax(longest, ms);
    }
    // Nothing for longer than any gap so far: that time counts as empty.
    const qint64 silent = nowMs - m_reports.last().ms;
    if (silent > longest)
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
