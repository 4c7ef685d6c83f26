#pragma once

#include <QImage>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "mjpegparser.h"

class QNetworkReply;

// Reads a camera's MJPEG stream over HTTP and decodes its frames; lives in
// the capture thread. Qt Network speaks HTTP (chunked answers, redirects),
// CMjpegParser splits the parts with a bound on their size, and Qt's JPEG
// reader decodes them. Once the address has given a camera stream, every loss
// of it is followed by another attempt every RetryMs.
class CMjpegStreamReader : public QObject
{
    Q_OBJECT
public:
    enum State {
        Connecting,
        Streaming,
        NotFound, // nothing answered at the address
        NotACameraStream, // something answered, but not with an MJPEG stream
        Ended, // the stream was closed
        Stalled, // the stream sent nothing for ReadTimeoutMs
        BrokenFrames, // BrokenRun frames in a row could not be decoded
        PartTooLarge, // a part above CMjpegParser::MaxPartBytes: stream dropped
        Damaged // the stream's framing broke: stream dropped
    };
    Q_ENUM(State)

    static constexpr int OpenTimeoutMs = 5000;
    static constexpr int ReadTimeoutMs = 5000;
    static constexpr int RetryMs = 3000;
    static constexpr int BrokenRun = 5;
    // Frames beyond this are refused before they are decoded (4096 x 4096).
    static constexpr qint64 MaxFramePixels = qint64(4096) * 4096;
    // What Qt Network may hold for us before it stops reading the socket.
    static constexpr qint64 ReadBufferBytes = 1 << 20;

    explicit CMjpegStreamReader(const QUrl &url, QObject *parent = nullptr);
    ~CMjpegStreamReader() override;

    void start();

signals:
    void frameReady(const QImage &frame);
    // retrying: another attempt follows; false with a failure state means the
    // reader has given up.
    void stateChanged(CMjpegStreamReader::State state, bool retrying);

private:
    void connectStream();
    void onReadyRead();
    void onFinished();
    void fail(State state);
    void dropReply();
    void decode(const QByteArray &part);
    void setState(State state, bool retrying);

    QUrl m_url;
    QNetworkAccessManager m_manager;
    QPointer<QNetworkReply> m_reply;
    CMjpegParser m_parser;
    QTimer m_openTimer;
    QTimer m_stallTimer;
    QTimer m_retryTimer;
    State m_state = Connecting;
    bool m_bRetrying = false;
    bool m_bWasStream = false; // the address gave a camera stream once
    bool m_bAnswered = false; // this attempt got an HTTP answer
    bool m_bRefused = false; // ... and it was not a success
    qint64 m_iRefusedBytes = 0;
    int m_iBroken = 0;
};
