#pragma once

#include <QImage>
#include <QMutex>
#include <QThread>
#include <QUrl>

#include "mjpegstreamreader.h"

// The capture thread of the camera viewer: runs a CMjpegStreamReader in its
// own event loop and hands the newest frame to the viewer. At most one frame
// waits for the viewer, replaced by a newer one if the viewer is slow.
class CVidcap : public QThread
{
    Q_OBJECT
public:
    enum FrameSize : int {};

    explicit CVidcap(const QUrl &url);
    // Stops the loop and waits for it: nothing in it blocks, so this is quick.
    ~CVidcap() override;

    // Asks the loop to end; thread-safe.
    void stop();
    void setSize(FrameSize size);

    // The newest frame not yet taken, or a null image.
    QImage takeFrame();
    // The reader's state as last reported.
    CMjpegStreamReader::State state() const;
    // Another attempt follows the loss of the stream.
    bool isRetrying() const;
    // The reader gave up: the loop ends by itself.
    bool hasGivenUp() const;

signals:
    // A frame waits to be taken (sent once per waiting frame).
    void redy();
    // state() or isRetrying() changed.
    void stateChanged();

protected:
    void run() override;

private:
    QUrl m_url;
    mutable QMutex m_mutex;
    bool m_bStop = false;
    QImage m_frame;
    CMjpegStreamReader::State m_state = CMjpegStreamReader::Connecting;
    bool m_bRetrying = false;
};
