#pragma once

#include <QMetaObject>
#include <QObject>
#include <QtTest>

#include <functional>

// Header-only: how many frames a view draws for input that queued up all at
// once (posted together, as the window system hands it over behind a slow
// frame).
namespace TestSupport {

struct QueuedFrames
{
    bool answered = false;
    quint64 beforeAnswer = 0; // drawn before the event loop reached the input behind it
    quint64 total = 0; // drawn for it all, once the view is quiet again
};

// Call after posting the input; frames() reads the view's frame counter and
// before is its value from before the input was posted.
inline QueuedFrames framesForQueuedInput(QObject *context, const std::function<quint64()> &frames,
                                         quint64 before)
{
    QueuedFrames result;
    quint64 atAnswer = 0;
    QMetaObject::invokeMethod(
        context,
        [&] {
            result.answered = true;
            atAnswer = frames();
        },
        Qt::QueuedConnection);
    if (!QTest::qWaitFor([&] { return result.answered; }, 60000))
        return result;
    result.beforeAnswer = atAnswer - before;
    QTest::qWaitFor([&] { return frames() > atAnswer; }, 60000);
    QTest::qWait(200); // nothing more is drawn for it
    result.total = frames() - before;
    return result;
}

} // namespace TestSupport
