#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QSize>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

class QTcpSocket;
class SimPrinterState;

// The printer's camera: an MJPEG stream over HTTP on 127.0.0.1, served as
// multipart/x-mixed-replace at "/?action=stream" (the query may go on, as in
// "/?action=stream?dummy=param.mjpg"), and one JPEG at "/?action=snapshot".
// Frames are drawn from the simulated printer's state.
class CameraService : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxClients = 8;
    static constexpr int FrameIntervalMs = 100;

    explicit CameraService(SimPrinterState *state, QObject *parent = nullptr);

    // Frame size and rate of the stream (defaults 320x240 at 10 frames a second).
    void setFormat(const QSize &size, int framesPerSecond);

    bool listen(quint16 port);
    quint16 port() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }

    // One JPEG of the current state.
    QByteArray renderFrame();

private:
    void onNewConnection();
    void onRequestData(QTcpSocket *socket);
    void sendFrame();
    void drop(QTcpSocket *socket);

    SimPrinterState *m_state;
    QTcpServer m_server;
    QTimer m_frameTimer;
    QElapsedTimer m_uptime;
    QList<QTcpSocket *> m_streaming;
    int m_clients = 0;
    quint32 m_frameNumber = 0;
    QSize m_size { 320, 240 };
};
