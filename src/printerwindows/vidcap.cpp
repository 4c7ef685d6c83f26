#include "vidcap.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QVector>

#include <opencv2/core/core_c.h>
#include <opencv2/core/types_c.h>
#include <opencv2/videoio.hpp>

QImage IplImage2QImage(const IplImage *frame)
{
    if (!frame || !frame->imageData)
        return QImage();
    const auto *data = reinterpret_cast<const uchar *>(frame->imageData);
    if (frame->depth == IPL_DEPTH_8U && frame->nChannels == 3) {
        return QImage(data, frame->width, frame->height, frame->widthStep, QImage::Format_RGB888)
            .rgbSwapped();
    }
    if (frame->depth == IPL_DEPTH_8U && frame->nChannels == 1) {
        QImage image(data, frame->width, frame->height, frame->widthStep,
                     QImage::Format_Indexed8);
        QVector<QRgb> table(256);
        for (int i = 0; i < 256; ++i)
            table[i] = qRgb(i, i, i);
        image.setColorTable(table);
        return image;
    }
    qDebug() << Q_FUNC_INFO << "Image cannot be converted.";
    return QImage();
}

CVidcap::CVidcap(cv::VideoCapture *capture) : QThread(nullptr), m_pCapture(capture) { }

CVidcap::~CVidcap()
{
    stop();
    wait();
    delete m_pCapture;
    qDebug() << Q_FUNC_INFO << "close capture";
}

void CVidcap::setSize(FrameSize) { }

void CVidcap::stop()
{
    QMutexLocker locker(&m_mutex);
    m_bStop = true;
}

bool CVidcap::waitStopped(int msec)
{
    QDeadlineTimer deadline(msec);
    {
        QMutexLocker locker(&m_mutex);
        // The flag keeps a wake-up that came before this wait.
        while (!m_bEnded) {
            if (!m_stopped.wait(&m_mutex, deadline))
                return false;
        }
    }
    return wait(deadline);
}

bool CVidcap::detach()
{
    QMutexLocker locker(&m_mutex);
    if (m_bEnded)
        return false;
    m_bDetached = true;
    return true;
}

QImage CVidcap::takeFrame()
{
    QMutexLocker locker(&m_frameMutex);
    QImage frame = m_frame;
    m_frame = QImage();
    return frame;
}

void CVidcap::run()
{
    cv::Mat frame;
    for (;;) {
        {
            QMutexLocker locker(&m_mutex);
            if (m_bStop) {
                m_bStop = false;
                m_bEnded = true;
                m_stopped.wakeAll();
                if (m_bDetached)
                    deleteLater(); // the destructor joins what is left of run()
                break;
            }
        }

        bool got = false;
        try {
            got = m_pCapture && m_pCapture->read(frame) && !frame.empty();
        } catch (const cv::Exception &e) {
            qDebug() << Q_FUNC_INFO << "read failed:" << e.what();
        }
        if (!got) {
            // A broken or ended stream: ask again a little later.
            msleep(20);
            continue;
        }

        // Copied here: the next read reuses the frame's buffer.
        const IplImage header = cvIplImage(frame);
        QImage image = IplImage2QImage(&header);
        if (image.isNull())
            continue;
        if (image.format() == QImage::Format_Indexed8)
            image = image.copy();

        bool signal = false;
        {
            QMutexLocker locker(&m_frameMutex);
            signal = m_frame.isNull();
            m_frame = image;
        }
        if (signal)
            emit redy();
        usleep(33);
    }
}
