#pragma once

#include <QVector>
#include <QtGlobal>

// The speed of a transfer whose bytes are reported in bursts: a printer on a
// slow link takes a steady amount a second, but the acknowledgements of it
// come a window's worth at a time. The rate is the time-weighted median of
// the rates between reports over the last few seconds, so bursts, and the
// printer's buffers filling at the start, do not make it jump; once reports
// are clearly overdue, the time without bytes pulls it down to nothing.
class CRateMeter
{
public:
    explicit CRateMeter(qint64 windowMs = 5000) : m_iWindowMs(windowMs) { }

    // A transfer starts at nowMs: nothing has arrived yet.
    void start(qint64 nowMs);
    // Bytes reported at nowMs (times never go back).
    void add(qint64 nowMs, qint64 bytes);
    // Bytes a second at nowMs; 0 before two reports.
    double rate(qint64 nowMs) const;

private:
    struct Report
    {
        qint64 ms;
        qint64 bytes;
    };
    QVector<Report> m_reports;
    qint64 m_iWindowMs;
};
