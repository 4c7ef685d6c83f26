#pragma once

#include <QImage>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

struct _IplImage;
typedef struct _IplImage IplImage;
namespace cv {
class VideoCapture;
}

// The capture thread of the camera viewer: reads frame after frame from an
// open stream and hands the newest one to the viewer. Each frame is copied
// here, before the next read overwrites the stream's buffer; at most one
// frame waits for the viewer, replaced by a newer one if the viewer is slow.
class CVidcap : public QThread
{
    Q_OBJECT
public:
    enum FrameSize : int {};

    // Takes the capture over and releases it when the thread object goes.
    explicit CVidcap(cv::VideoCapture *capture);
    ~CVidcap() override;

    // Asks the loop to end after the read under way.
    void stop();
    // Waits up to msec for the loop to see the stop request and end.
    bool waitStopped(int msec);
    void setSize(FrameSize size);
    // Gives the thread object to itself: it deletes itself (from the GUI
    // thread's event loop) once its loop has ended. False when the loop has
    // already ended; the caller then deletes it.
    bool detach();

    // The newest frame not yet taken, or a null image.
    QImage takeFrame();

signals:
    // A frame waits to be taken (sent once per waiting frame).
    void redy();

protected:
    void run() override;

private:
    QWaitCondition m_stopped;
    cv::VideoCapture *m_pCapture;
    bool m_bStop = false;
    bool m_bEnded = false;
    bool m_bDetached = false;
    QMutex m_mutex;

    QMutex m_frameMutex;
    QImage m_frame;
};

// Converts a frame of 8-bit BGR (3 channels) or grey (1 channel); anything
// else gives a null image. A grey image shares the frame's pixels.
QImage IplImage2QImage(const IplImage *frame);
