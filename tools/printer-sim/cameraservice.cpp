/*
 * Draws the simulated printer's state as JPEG frames and serves them over HTTP on the local host.
 * onRequestData gathers the request header of each connection, then answers with an error, with
 * one picture, or puts the socket in m_streaming. A single timer drives sendFrame, which renders
 * one frame and writes it to the sockets in that list, so viewers share the cost of drawing. The
 * timer runs only while the list has entries. Accepted sockets leave through drop, which keeps
 * m_clients, m_streaming and the timer in step.
 */
#include "cameraservice.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

#include "simlog.h"
#include "simprinterstate.h"

namespace {

const int MaxRequestHeader = 8192;
// A client that falls this far behind misses frames instead of growing memory,
// and one that stays behind this long is dropped.
const qint64 MaxBacklog = 1 << 20;
const qint64 StallLimitMs = 10000;
const char Boundary[] = "vellumframe";

// Maps Ambient or below to blue and 200 above it or more to red; at 100 above, f is 0.5 and both
// are equal. The clamp matters because fromRgbF takes only 0 to 1.
QColor heatColour(double t)
{
    const double f = std::clamp((t - SimPrinterState::Ambient) / 200.0, 0.0, 1.0);
    return QColor::fromRgbF(f, 0.2, 1.0 - f);
}

} // namespace

// The timer is only prepared here; the first viewer starts it. m_uptime has to run before
// sendFrame measures stalls with it.
CameraService::CameraService(SimPrinterState *state, QObject *parent)
    : QObject(parent), m_state(state)
{
    connect(&m_server, &QTcpServer::newConnection, this, &CameraService::onNewConnection);
    m_uptime.start();
    m_frameTimer.setInterval(FrameIntervalMs);
    connect(&m_frameTimer, &QTimer::timeout, this, &CameraService::sendFrame);
}

void CameraService::setFormat(const QSize &size, int framesPerSecond)
{
    m_size = size;
    // Whole milliseconds: 30 frames a second gives 33, 120 gives 8. The inner qMax prevents a
    // division by zero, the outer one an interval of 0 for rates above 1000.
    m_frameTimer.setInterval(qMax(1, 1000 / qMax(1, framesPerSecond)));
    m_frameTimer.setTimerType(Qt::PreciseTimer);
}

bool CameraService::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

// Screen y grows downwards, so the nozzle and the bars subtract their value from a lower edge of
// 200: a head at half of BedY is drawn at y 110. Each call moves the ticker on, snapshots
// included. An empty result means the JPEG could not be encoded.
QByteArray CameraService::renderFrame()
{
    const SimPrinterState::Snapshot s = m_state->snapshot();
    QImage image(m_size, QImage::Format_RGB32);
    image.fill(QColor(40, 40, 48));
    {
        // The painter has its own block because it must be finished before the image is saved.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The scene is drawn for 320x240 and scaled to the stream's size.
        p.scale(m_size.width() / 320.0, m_size.height() / 240.0);
        // The bed seen from above, tinted by its temperature.
        const QRectF bed(20, 20, 180, 180);
        p.fillRect(bed, heatColour(s.bed).darker(250));
        p.setPen(QColor(90, 90, 100));
        // Inner grid lines only, 36 units apart: the vertical ones stand at x 56, 92, 128 and 164.
        for (int i = 1; i < 5; ++i) {
            p.drawLine(QPointF(bed.left() + i * bed.width() / 5, bed.top()),
                       QPointF(bed.left() + i * bed.width() / 5, bed.bottom()));
            p.drawLine(QPointF(bed.left(), bed.top() + i * bed.height() / 5),
                       QPointF(bed.right(), bed.top() + i * bed.height() / 5));
        }
        // The nozzle, coloured by the hot end's temperature.
        const QPointF nozzle(bed.left() + s.x / SimPrinterState::BedX * bed.width(),
                             bed.bottom() - s.y / SimPrinterState::BedY * bed.height());
        p.setPen(Qt::white);
        p.setBrush(heatColour(s.t1));
        p.drawEllipse(nozzle, 7, 7);
        // Height of the head, the first hot end's and the bed's temperatures
        // as bars.
        p.setPen(Qt::NoPen);
        // The factor 10 fills the bar at a tenth of MaxZ; anything higher is clamped to full.
        const double zf = std::clamp(s.z / SimPrinterState::MaxZ * 10.0, 0.0, 1.0);
        p.fillRect(QRectF(220, 200 - 180 * zf, 20, 180 * zf), QColor(200, 200, 80));
        p.fillRect(QRectF(250, 200 - std::clamp(s.t1 / 300.0, 0.0, 1.0) * 180, 20,
                          std::clamp(s.t1 / 300.0, 0.0, 1.0) * 180),
                   heatColour(s.t1));
        p.fillRect(QRectF(280, 200 - std::clamp(s.bed / 150.0, 0.0, 1.0) * 180, 20,
                          std::clamp(s.bed / 150.0, 0.0, 1.0) * 180),
                   heatColour(s.bed));
        // Print progress along the bottom, and a ticker so every frame differs.
        p.fillRect(QRectF(20, 215, 280, 10), QColor(70, 70, 80));
        // The bar is 280 wide, so a progress of 50 fills 140 and 100 fills it all.
        p.fillRect(QRectF(20, 215, 2.8 * s.progress, 10),
                   s.paused ? QColor(230, 160, 40) : QColor(60, 200, 90));
        // 28 steps of 10 cover the same 280 units, then the ticker starts again from the left.
        p.fillRect(QRectF(20 + (m_frameNumber % 28) * 10, 232, 10, 4), QColor(160, 160, 170));
    }
    ++m_frameNumber;

    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG", 80))
        return QByteArray();
    return jpeg;
}

void CameraService::onNewConnection()
{
    // One signal can stand for several waiting connections, so the queue is emptied. Refused
    // sockets are never counted and get no handlers, so drop does not run for them.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        if (m_clients >= MaxClients) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_clients;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onRequestData(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
    }
}

// Safe to reach twice for one socket: the property makes the second call return, so m_clients
// falls once. deleteLater is needed because this may run inside one of the socket's own signals.
void CameraService::drop(QTcpSocket *socket)
{
    if (socket->property("dropped").toBool())
        return;
    socket->setProperty("dropped", true);
    m_streaming.removeAll(socket);
    if (m_streaming.isEmpty())
        m_frameTimer.stop();
    --m_clients;
    // Must come before abort, which emits disconnected and would call back into this method.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void CameraService::onRequestData(QTcpSocket *socket)
{
    if (m_streaming.contains(socket)) {
        socket->readAll(); // nothing more is expected from a viewer
        return;
    }
    QByteArray header = socket->property("header").toByteArray();
    // Reads at most one byte past the limit, which tells a full header from one that is too long:
    // 8192 bytes without an end keep waiting, 8193 end the connection.
    header += socket->read(MaxRequestHeader + 1 - header.size());
    socket->setProperty("header", header);
    const int end = header.indexOf("\r\n\r\n");
    if (end < 0) {
        if (header.size() > MaxRequestHeader)
            drop(socket);
        return;
    }

    // Anything but three parts gives an empty QUrl, which is not valid and so ends in the 404
    // below.
    const QList<QByteArray> requestLine = header.left(header.indexOf("\r\n")).split(' ');
    const QUrl target = requestLine.size() == 3
        ? QUrl(QString::fromLatin1(requestLine.at(1)), QUrl::StrictMode)
        : QUrl();
    // The first "=" splits name from value, so the longer form yields "stream?dummy=param.mjpg";
    // the section keeps "stream".
    const QString action = QUrlQuery(target)
                               .queryItemValue(QStringLiteral("action"))
                               .section(QLatin1Char('?'), 0, 0);
    const bool isGet = requestLine.value(0) == "GET";

    if (!isGet || !target.isValid() || target.path() != QLatin1String("/")
        || (action != QLatin1String("stream") && action != QLatin1String("snapshot"))) {
        socket->write("HTTP/1.0 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: "
                      "10\r\nConnection: close\r\n\r\nNot found\n");
        // Closes only after the queued answer has been written; disconnected then leads to drop.
        socket->disconnectFromHost();
        return;
    }

    if (action == QLatin1String("snapshot")) {
        const QByteArray jpeg = renderFrame();
        socket->write("HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: "
                      + QByteArray::number(jpeg.size()) + "\r\nConnection: close\r\n\r\n" + jpeg);
        socket->disconnectFromHost();
        return;
    }

    SimLog::line(QStringLiteral("camera: streaming"));
    socket->write(QByteArrayLiteral("HTTP/1.0 200 OK\r\n"
                                    "Connection: close\r\n"
                                    "Cache-Control: no-cache, no-store, must-revalidate\r\n"
                                    "Pragma: no-cache\r\n"
                                    "Content-Type: multipart/x-mixed-replace;boundary=")
                  + Boundary + "\r\n\r\n");
    m_streaming.append(socket);
    if (!m_frameTimer.isActive())
        m_frameTimer.start();
    // Sends a first frame without waiting for the timer. The socket has to be in the list by now,
    // and viewers already there get this extra frame too.
    sendFrame();
}

void CameraService::sendFrame()
{
    if (m_streaming.isEmpty())
        return;
    const QByteArray jpeg = renderFrame();
    if (jpeg.isEmpty())
        return;
    const QByteArray part = QByteArray("--") + Boundary
        + "\r\nContent-Type: image/jpeg\r\nContent-Length: " + QByteArray::number(jpeg.size())
        + "\r\n\r\n" + jpeg + "\r\n";
    // Loops over a copy because drop removes sockets from m_streaming.
    const QList<QTcpSocket *> clients = m_streaming;
    for (QTcpSocket *socket : clients) {
        if (socket->bytesToWrite() > MaxBacklog) {
            // Holds the time the stall was first seen, plus 1 so that a stall at time 0 is not
            // taken for none. First seen at 5000 it stores 5001; the socket survives a check at
            // 15000 and is dropped at 15001.
            const qint64 since = socket->property("stalledSince").toLongLong();
            if (since == 0)
                socket->setProperty("stalledSince", m_uptime.elapsed() + 1);
            else if (m_uptime.elapsed() + 1 - since > StallLimitMs)
                drop(socket);
            continue;
        }
        // An invalid value removes the property, so the next stall is timed from its own start.
        socket->setProperty("stalledSince", QVariant());
        if (socket->write(part) != part.size())
            drop(socket);
    }
}
