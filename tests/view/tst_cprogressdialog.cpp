/*
 * Tests the progress popup that is shown while a worker thread runs. Reaching the maximum ends it
 * with 1, cancelling ends it with 0. With a worker set, a cancel has a fixed order: the dialog
 * asks for the stop, the worker winds down, and exec returns only when the thread has finished.
 * SlowWorker stretches that middle phase so that it can be observed, and one test cancels the real
 * split thread. The worker is handed to the dialog before it is started.
 */
#include "csplitthread.h"
#include "popuptesthelpers.h"
#include "progressdialog.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <atomic>

namespace {

// A worker that needs time to stop: after the stop request it waits while
// it is held, still works for lingerMs and then, as the split does, reports
// 100 on its way out.
class SlowWorker : public QThread
{
    Q_OBJECT
public:
    // With reachEnd false the worker ends without the final 100.
    explicit SlowWorker(int lingerMs, bool reachEnd = true) : m_linger(lingerMs), m_reachEnd(reachEnd) { }
    // A QThread must not be destroyed while it runs. The stop request and the release both have to
    // come before wait(), because run() would otherwise stay in one of its loops and wait() would
    // never return.
    ~SlowWorker() override
    {
        stop();
        held = false;
        wait();
    }
    // Only sets an atomic flag, so the GUI thread can call it directly while run() is busy.
    void stop() { m_stop = true; }
    std::atomic<bool> stillRunningAfterStop { false };
    // Kept from ending while the test looks at the dialog, however slowly.
    std::atomic<bool> held { false };

signals:
    void progress(int value);

protected:
    void run() override
    {
        int i = 0;
        while (!m_stop) {
            // The remainder keeps the reports between 0 and 98, so the dialog cannot reach its
            // maximum before the stop.
            emit progress(i++ % 99);
            msleep(5);
        }
        // Tells the test that the stop request has arrived while the thread is still alive.
        stillRunningAfterStop = true;
        while (held)
            msleep(5);
        msleep(m_linger);
        if (m_reachEnd)
            emit progress(100);
    }

private:
    // Written by the GUI thread and read by the worker, hence atomic.
    std::atomic<bool> m_stop { false };
    int m_linger;
    bool m_reachEnd;
};

QPushButton *cancelButton(CProgressDialog &d)
{
    return d.findChild<QPushButton *>("Cancel");
}

} // namespace

class tst_CProgressDialog : public QObject
{
    Q_OBJECT

private slots:
    void valueAtMaximumAccepts_data()
    {
        // The code -1 is the test's own mark for a dialog that stayed open; the lambda ends it
        // that way by hand.
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<int>("result");
        QTest::newRow("100 on the default range") << QList<int> { 10, 50, 100 } << 1;
        QTest::newRow("99 stays open") << QList<int> { 10, 99 } << -1;
        QTest::newRow("0 stays open") << QList<int> { 0 } << -1;
    }
    void valueAtMaximumAccepts()
    {
        QFETCH(QList<int>, values);
        QFETCH(int, result);
        CProgressDialog dialog(true, nullptr);
        bool stillOpen = false;
        const int r = PopupTest::execWith(dialog, [&]() {
            for (int v : values)
                dialog.setValue(v);
            // setValue is called in the dialog's own thread, so a dialog that accepted is already
            // hidden at this point.
            stillOpen = dialog.isVisible();
            if (stillOpen)
                dialog.done(-1);
        });
        QCOMPARE(r, result);
        QCOMPARE(stillOpen, result != 1);
        // The bar keeps the last value, also after the dialog has closed.
        QCOMPARE(dialog.findChild<QProgressBar *>("progressBar")->value(), values.last());
    }

    void labelAndStyle()
    {
        CProgressDialog styled(true, nullptr);
        styled.setLabelText("Splitting the model into parts...");
        QCOMPARE(styled.findChild<QLabel *>("label")->text(),
                 QStringLiteral("Splitting the model into parts..."));
        QCOMPARE(styled.palette().color(styled.backgroundRole()), QColor(241, 241, 241));
        QCOMPARE(cancelButton(styled)->text(), QStringLiteral("&Cancel"));

        // Without the style flag the background stays that of the application's palette.
        CProgressDialog plain(false, nullptr);
        QCOMPARE(plain.palette().color(plain.backgroundRole()),
                 QApplication::palette().color(plain.backgroundRole()));
    }

    // Without a worker to wait for, Cancel, Escape and the window's close end it at once.
    void cancelWithoutWorker_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("button") << "button";
        QTest::newRow("escape") << "escape";
        QTest::newRow("close") << "close";
    }
    void cancelWithoutWorker()
    {
        QFETCH(QString, how);
        CProgressDialog dialog(false, nullptr);
        int requests = 0;
        connect(&dialog, &CProgressDialog::CancelRequested, this, [&]() { ++requests; });
        const int r = PopupTest::execWith(dialog, [&]() {
            if (how == "button")
                QTest::mouseClick(cancelButton(dialog), Qt::LeftButton);
            else if (how == "escape")
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                dialog.close();
        });
        QCOMPARE(r, 0);
        // Each way out must ask exactly once, even though closing the window takes another path
        // than the button.
        QCOMPARE(requests, 1);
        QVERIFY(dialog.isCancelled());
    }

    // The split worker is stopped and waited for: the dialog ends only once the
    // thread has finished, and the 100 it reports on its way out does not
    // turn the cancel into a success.
    void cancelWaitsForTheWorker_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("reachEnd");
        QTest::newRow("button, worker reports 100 when stopping") << "button" << true;
        QTest::newRow("escape, worker reports 100 when stopping") << "escape" << true;
        QTest::newRow("button, worker ends quietly") << "button" << false;
    }
    void cancelWaitsForTheWorker()
    {
        QFETCH(QString, how);
        QFETCH(bool, reachEnd);
        CProgressDialog dialog(false, nullptr);
        SlowWorker worker(400, reachEnd);
        // The signal comes from the worker's thread, so setValue is queued and runs in the GUI
        // thread. The final 100 can thus arrive after the cancel, which is the case tested here.
        connect(&worker, &SlowWorker::progress, &dialog, &CProgressDialog::setValue);
        // Direct, so that stop() has run by the time the dialog's emit returns.
        connect(&dialog, &CProgressDialog::CancelRequested, &worker, &SlowWorker::stop,
                Qt::DirectConnection);
        dialog.setWorker(&worker);
        // Set before the start, so the worker cannot end until the lambda releases it.
        worker.held = true;
        worker.start();

        bool openWhileStopping = false;
        bool cancelDisabled = false;
        QElapsedTimer clock;
        const int r = PopupTest::execWith(dialog, [&]() {
            // Gives a few progress reports time to arrive before the cancel.
            QTest::qWait(50);
            clock.start();
            if (how == "button")
                QTest::mouseClick(cancelButton(dialog), Qt::LeftButton);
            else
                QTest::keyClick(&dialog, Qt::Key_Escape);
            cancelDisabled = !cancelButton(dialog)->isEnabled();
            // Keeps handling events while it waits, so a dialog that closes too early would have
            // the chance to do so.
            QTRY_VERIFY_WITH_TIMEOUT(worker.stillRunningAfterStop.load(), 60000);
            // The worker is still busy: the caller's exec() must not have returned.
            openWhileStopping = dialog.isVisible() && worker.isRunning();
            worker.held = false;
        });
        // The observations are checked out here because a failed check inside the lambda would
        // only leave the lambda.
        QCOMPARE(r, 0);
        QVERIFY(worker.isFinished());
        QVERIFY(openWhileStopping);
        QVERIFY(cancelDisabled);
        // The clock starts at the cancel and the worker lingers 400 ms after its release; 350
        // leaves a margin for timer precision.
        QVERIFY(clock.elapsed() >= 350);
    }

    // A worker that ends without reaching the end never leaves the dialog hanging.
    void workerEndingEarlyEndsTheDialog()
    {
        CProgressDialog dialog(false, nullptr);
        SlowWorker worker(0, false);
        dialog.setWorker(&worker);
        worker.start();
        // The worker is stopped behind the dialog's back, with no cancel and no 100. The end of
        // the thread alone must close the dialog, and it counts as not accepted.
        const int r = PopupTest::execWith(dialog, [&]() { worker.stop(); });
        QCOMPARE(r, 0);
        QVERIFY(worker.isFinished());
    }

    // The real split thread, cancelled at its first progress report.
    void cancelStopsTheSplitThread()
    {
        const int triangles = 300000;
        QVector<glm::vec3> input(triangles * 3);
        for (int t = 0; t < triangles; ++t) { // separate triangles: as many parts
            // A grid of 1000 by 300 triangles with a step of 3 and legs of 1, so no two share a
            // corner. Triangle 1001 starts at x = 3, y = 3.
            const float x = float(t % 1000) * 3.0f, y = float(t / 1000) * 3.0f;
            input[3 * t] = { x, y, 0 };
            input[3 * t + 1] = { x + 1, y, 0 };
            input[3 * t + 2] = { x, y + 1, 0 };
        }
        // The thread works through pointers to these vectors. They are declared before it and so
        // are destroyed after it.
        QVector<glm::vec3> output(input.size());
        QVector<int> starts;
        CSplitThread split(&input, &output, &starts);
        CProgressDialog dialog(true, nullptr);
        connect(&split, &CSplitThread::progress, &dialog, &CProgressDialog::setValue);
        connect(&split, &CSplitThread::setText, &dialog, &CProgressDialog::setLabelText);
        connect(&dialog, &CProgressDialog::CancelRequested, &split, &CSplitThread::stop,
                Qt::DirectConnection);
        bool clicked = false;
        // The dialog as context makes the lambda run in the GUI thread, where widgets may be
        // clicked. Reports already queued can still arrive after the click, so the flag limits it
        // to one.
        connect(&split, &CSplitThread::progress, &dialog, [&](int) {
            if (!clicked) {
                clicked = true;
                QTest::mouseClick(cancelButton(dialog), Qt::LeftButton);
            }
        });
        dialog.setWorker(&split);
        split.start();
        // Nothing to do here, since the click comes from the first progress report.
        const int r = PopupTest::execWith(dialog, []() {});
        // Makes sure the 0 below comes from a cancel and not from a split that never reported.
        QVERIFY(clicked);
        QCOMPARE(r, 0);
        QVERIFY(split.isFinished());
    }

    void lookAsAUserSeesIt()
    {
        CProgressDialog dialog(true, nullptr);
        dialog.setWindowTitle("Please Wait");
        dialog.setLabelText("Splitting the model into parts...");
        dialog.setValue(40);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QPixmap shot = PopupTest::snap(dialog, "progress");
        QCOMPARE(shot.size(), dialog.size());
        // The light-grey body shows beside the Cancel button.
        const QImage img = shot.toImage();
        QCOMPARE(QColor(img.pixel(5, img.height() - 5)), QColor(241, 241, 241));
    }
};

VC_POPUP_TEST_MAIN(tst_CProgressDialog)
#include "tst_cprogressdialog.moc"
