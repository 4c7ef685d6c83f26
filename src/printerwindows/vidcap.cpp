/*
 * Runs a stream reader in a thread of its own and keeps the newest frame and the last state behind
 * one mutex. run() builds the reader, whose signals store what they bring and then wake the
 * viewer, which fetches it through the locked getters. stop() sets a flag for a thread that has
 * not reached run() yet and quits a loop that is running.
 */
#include "vidcap.h"

#include <QDebug>

CVidcap::CVidcap(const QUrl &url) : QThread(nullptr), m_url(url) { }

CVidcap::~CVidcap()
{
    stop();
    wait();
    qDebug() << Q_FUNC_INFO << "close capture";
}

void CVidcap::setSize(FrameSize) { }

void CVidcap::stop()
{
    QMutexLocker locker(&m_mutex);
    m_bStop = true;
    // A quit before the loop runs makes exec() return at once.
    quit();
}

QImage CVidcap::takeFrame()
{
    QMutexLocker locker(&m_mutex);
    QImage frame = m_frame;
    m_frame = QImage();
    return frame;
}

CMjpegStreamReader::State CVidcap::state() const
{
    QMutexLocker locker(&m_mutex);
    return m_state;
}

bool CVidcap::isRetrying() const
{
    QMutexLocker locker(&m_mutex);
    return m_bRetrying;
}

bool CVidcap::hasGivenUp() const
{
    QMutexLocker locker(&m_mutex);
    return !m_bRetrying && m_state != CMjpegStreamReader::Connecting
        && m_state != CMjpegStreamReader::Streaming && m_state != CMjpegStreamReader::BrokenFrames;
}

void CVidcap::run()
{
    {
        QMutexLocker locker(&m_mutex);
        if (m_bStop)
            return;
    }
    // Built here rather than in the constructor, so that the reader and the handlers bound to it
    // work in this thread.
    CMjpegStreamReader reader(m_url);
    connect(&reader, &CMjpegStreamReader::frameReady, &reader, [this](const QImage &frame) {
        bool signal = false;
        {
            QMutexLocker locker(&m_mutex);
            // Three frames before one takeFrame() give a single redy().
            signal = m_frame.isNull();
            m_frame = frame;
        }
        if (signal)
            emit redy();
    });
    connect(&reader, &CMjpegStreamReader::stateChanged, &reader,
            [this](CMjpegStreamReader::State state, bool retrying) {
                {
                    QMutexLocker locker(&m_mutex);
                    m_state = state;
                    m_bRetrying = retrying;
                }
                // hasGivenUp() locks the mutex itself, so the block above must have released it.
                const bool givenUp = hasGivenUp();
                emit stateChanged();
                if (givenUp)
                    quit();
            });
    reader.start();
    exec();
}
