#include <QtTest>

#include "cratemeter.h"

namespace {

using Reports = QVector<QPair<qint64, qint64>>; // (ms, bytes)

// `bytes` every `every` ms from `first` up to `last`.
Reports bursts(qint64 first, qint64 last, qint64 every, qint64 bytes)
{
    Reports out;
    for (qint64 ms = first; ms <= last; ms += every)
        out.append({ ms, bytes });
    return out;
}

} // namespace

class tst_CRateMeter : public QObject
{
    Q_OBJECT
private slots:
    void rate_data();
    void rate();
};

void tst_CRateMeter::rate_data()
{
    QTest::addColumn<Reports>("reports");
    QTest::addColumn<qint64>("from"); // queried every 100 ms from here...
    QTest::addColumn<qint64>("to");   // ...to here, always between the reports
    QTest::addColumn<double>("expected");

    // A printer reading 20 KB/s whose acknowledgements come 64 KB at a time.
    QTest::newRow("bursts") << bursts(3200, 32000, 3200, 65536) << qint64(6500) << qint64(32000)
                            << 20480.0;
    // Bursts further apart than the window.
    QTest::newRow("bursts wider than the window")
        << bursts(6400, 64000, 6400, 65536) << qint64(13000) << qint64(64000) << 10240.0;
    // The printer's buffers take a lot at once before it reads at its pace.
    QTest::newRow("buffers filled at the start")
        << bursts(100, 200, 50, 65536) + bursts(3400, 34400, 3200, 65536) << qint64(3500)
        << qint64(34400) << 20480.0;
    QTest::newRow("steady trickle") << bursts(50, 20000, 50, 1000) << qint64(1000)
                                    << qint64(20000) << 20000.0;
    // Acknowledgements at an uneven pace, as a window's worth and then a few
    // bytes more: a silence as long as a usual gap is not yet a stop.
    Reports uneven;
    for (qint64 ms = 0; ms < 30000; ms += 5250)
        uneven << qMakePair(ms + 2600, qint64(53248)) << qMakePair(ms + 2800, qint64(4096))
               << qMakePair(ms + 5250, qint64(50176));
    QTest::newRow("uneven acknowledgements") << uneven << qint64(6000) << qint64(30000) << 20480.0;
    QTest::newRow("nothing yet") << Reports() << qint64(0) << qint64(10000) << 0.0;
    QTest::newRow("stopped long ago")
        << bursts(1000, 10000, 1000, 10000) << qint64(25000) << qint64(40000) << 0.0;
}

void tst_CRateMeter::rate()
{
    QFETCH(Reports, reports);
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(double, expected);
    CRateMeter meter;
    meter.start(0);
    int next = 0;
    for (qint64 now = from; now <= to; now += 100) {
        while (next < reports.size() && reports.at(next).first <= now) {
            meter.add(reports.at(next).first, reports.at(next).second);
            ++next;
        }
        const double got = meter.rate(now);
        QVERIFY2(qAbs(got - expected) <= expected * 0.01,
                 qPrintable(QStringLiteral("%1 B/s at %2 ms").arg(got).arg(now)));
    }
}

QTEST_GUILESS_MAIN(tst_CRateMeter)
#include "tst_cratemeter.moc"
