/*
 * Holds one HTTP request open, feeds its body to the parser and emits the JPEG parts that decode
 * as frames. start() connects, data runs through onReadyRead() and decode(), and time-outs, parser
 * errors and the end of the reply meet in fail(). There the reply is dropped and, only if the
 * address has already proved to be a stream, a timer connects again. A null m_reply means that no
 * connection is live.
 */
#include "mjpegstreamreader.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkReply>
#include <QNetworkRequest>

CMjpegStreamReader::CMjpegStreamReader(const QUrl &url, QObject *parent)
    : QObject(parent), m_url(url)
{
    // The open timer covers the wait for an answer, the stall timer each silence after it.
    m_openTimer.setSingleShot(true);
    m_openTimer.setInterval(OpenTimeoutMs);
    connect(&m_openTimer, &QTimer::timeout, this, [this] { fail(NotFound); });
    m_stallTimer.setSingleShot(true);
    m_stallTimer.setInterval(ReadTimeoutMs);
    connect(&m_stallTimer, &QTimer::timeout, this, [this] { fail(Stalled); });
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(RetryMs);
    connect(&m_retryTimer, &QTimer::timeout, this, &CMjpegStreamReader::connectStream);
}

CMjpegStreamReader::~CMjpegStreamReader()
{
    dropReply();
}

void CMjpegStreamReader::start()
{
    connectStream();
}

void CMjpegStreamReader::connectStream()
{
    dropReply();
    // These belong to one connection. m_bWasStream is deliberately not among them: it must survive
    // so that a lost stream is retried again after a failed attempt.
    m_bAnswered = false;
    m_bRefused = false;
    m_iRefusedBytes = 0;
    m_iBroken = 0;
    QNetworkRequest request(m_url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    m_reply = m_manager.get(request);
    // Qt Network stops reading the socket while this much waits for us.
    m_reply->setReadBufferSize(ReadBufferBytes);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        m_openTimer.stop();
        m_stallTimer.start();
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &CMjpegStreamReader::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &CMjpegStreamReader::onFinished);
    m_openTimer.start();
}

void CMjpegStreamReader::onReadyRead()
{
    if (!m_reply)
        return;
    m_openTimer.stop();
    m_stallTimer.start();
    if (!m_bAnswered) {
        m_bAnswered = true;
        // Status and boundary are read once, before the parser sees any data. A missing status
        // reads as 0 and counts as refused.
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // An error page ends in onFinished: Qt Network must finish its own
        // report of the error before the reply goes.
        m_bRefused = status < 200 || status >= 300;
        m_parser.setBoundary(CMjpegParser::boundaryFromContentType(
            m_reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()));
    }
    if (m_bRefused) {
        m_iRefusedBytes += m_reply->readAll().size();
        // ... unless the page goes on and on.
        if (m_iRefusedBytes > CMjpegParser::MaxHeaderBytes)
            fail(NotACameraStream);
        return;
    }
    while (m_reply && m_reply->bytesAvailable() > 0) {
        // Small chunks: the parser never holds more than a part and a chunk.
        m_parser.append(m_reply->read(64 * 1024));
        QByteArray part;
        for (;;) {
            const CMjpegParser::Result result = m_parser.next(&part);
            // Noted before the result is judged: if one chunk holds both an accepted header and a
            // later error, fail() must still retry.
            if (m_parser.recognized())
                m_bWasStream = true;
            if (result == CMjpegParser::NeedMore)
                break;
            if (result == CMjpegParser::Part) {
                decode(part);
                continue;
            }
            switch (result) {
            case CMjpegParser::End:
                fail(Ended);
                break;
            case CMjpegParser::PartTooLarge:
                fail(PartTooLarge);
                break;
            case CMjpegParser::Damaged:
                fail(Damaged);
                break;
            default:
                fail(NotACameraStream);
                break;
            }
            return;
        }
    }
}

void CMjpegStreamReader::onFinished()
{
    // Unread data is parsed first, as it may hold last frames. That can itself end in fail(),
    // which clears m_reply, hence the second check.
    if (m_reply && m_reply->bytesAvailable() > 0)
        onReadyRead();
    if (!m_reply)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    State state = NotFound;
    // A recognized stream outweighs the status. Otherwise any status shows that a server answered
    // without a stream, and only with no status does the network error decide.
    if (m_parser.recognized()) {
        state = Ended;
    } else if (status != 0) {
        state = NotACameraStream;
    } else {
        switch (m_reply->error()) {
        case QNetworkReply::RemoteHostClosedError: // accepted, then closed without an answer
        case QNetworkReply::ProtocolUnknownError:
        case QNetworkReply::ProtocolFailure:
        case QNetworkReply::UnknownContentError:
            state = NotACameraStream;
            break;
        default:
            break;
        }
    }
    fail(state);
}

void CMjpegStreamReader::dropReply()
{
    m_openTimer.stop();
    m_stallTimer.stop();
    if (m_reply) {
        // The member is cleared and the signals are cut before abort(), which emits finished and
        // would otherwise lead back through onFinished() into fail().
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        // A reply that already reported its error must not report another.
        if (reply->error() == QNetworkReply::NoError && !reply->isFinished())
            reply->abort();
        // Deleted later because this can run inside one of the reply's own signals.
        reply->deleteLater();
    }
    m_parser.reset();
}

void CMjpegStreamReader::fail(State state)
{
    dropReply();
    // An address that has not yet proved to be a stream is reported once and not retried.
    if (!m_bWasStream) {
        setState(state, false);
        return;
    }
    // While the server is still gone, the message says why the stream was lost.
    if (!(m_bRetrying && state == NotFound))
        setState(state, true);
    // A stream that ends and then finds the server gone twice reports Ended once, and each failed
    // attempt starts this timer again.
    m_retryTimer.start();
}

void CMjpegStreamReader::decode(const QByteArray &part)
{
    QBuffer buffer;
    buffer.setData(part);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    QImage frame;
    // Parts that are no JPEG at all are passed over quietly; the size comes
    // from the header, so a frame too large is never allocated.
    if (reader.canRead()) {
        const QSize size = reader.size();
        // Widened before multiplying, so a huge claimed size cannot overflow int and pass the
        // limit.
        if (size.isValid() && qint64(size.width()) * size.height() <= MaxFramePixels)
            frame = reader.read();
    }
    if (frame.isNull()) {
        // Equality reports a run of bad parts once; the count then goes on rising until a good
        // frame sets it to 0. The connection stays open.
        if (++m_iBroken == BrokenRun)
            setState(BrokenFrames, false);
        return;
    }
    m_iBroken = 0;
    m_bWasStream = true;
    emit frameReady(frame);
    setState(Streaming, false);
}

void CMjpegStreamReader::setState(State state, bool retrying)
{
    // decode() sets Streaming after each frame, so repeats are dropped here.
    if (state == m_state && retrying == m_bRetrying)
        return;
    m_state = state;
    m_bRetrying = retrying;
    emit stateChanged(state, retrying);
}
