/*
 * Answers JSON-RPC 2.0 requests over TCP, each text in a frame that starts with its length in two
 * bytes, high byte first. RpcService accepts sockets and gives each an RpcConnection, which cuts
 * the incoming bytes into frames, checks every request and passes valid ones to the
 * SimPrinterState shared by all connections. Replies and errors leave through send, which builds
 * the frames. The login belongs to one connection, and most faults wait for it so that a client
 * can get that far.
 */
#include "rpcservice.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include "simlog.h"
#include "simprinterstate.h"

namespace {

// The largest length that two bytes can hold, 65535.
const int MaxText = 0xffff;
// Outgoing bytes that make no progress for this long end the connection.
const int WriteTimeoutMs = 5000;

const int ParseError = -32700;
const int InvalidRequest = -32600;
const int NotLoggedIn = -32001;
const int PrinterBusy = -32000;

// One client of the service. Frames are parsed by hand and the JSON by Qt's
// own reader, so the service does not share the client's code.
class RpcConnection : public QObject
{
public:
    // Makes the socket a child, so deleting the connection deletes both. The state and the
    // misbehaviour are only borrowed and must outlive it.
    RpcConnection(QTcpSocket *socket, SimPrinterState *state, const Misbehaviour &misbehaviour,
                  QObject *parent)
        : QObject(parent), m_socket(socket), m_state(state), m_misbehaviour(misbehaviour)
    {
        socket->setParent(this);
        m_writeTimer.setSingleShot(true);
        m_writeTimer.setInterval(WriteTimeoutMs);
        connect(&m_writeTimer, &QTimer::timeout, this, [this] {
            SimLog::line(QStringLiteral("rpc: write timed out"));
            m_socket->abort();
        });
        connect(socket, &QTcpSocket::readyRead, this, &RpcConnection::onReadyRead);
        // Any progress gives the client another full timeout; once nothing is left to write, the
        // timer rests.
        connect(socket, &QTcpSocket::bytesWritten, this, [this] {
            if (m_socket->bytesToWrite() > 0)
                m_writeTimer.start();
            else
                m_writeTimer.stop();
        });
        // This runs inside a signal of the socket, which is a child of this object, so the
        // deletion has to wait for the event loop.
        connect(socket, &QTcpSocket::disconnected, this, [this] {
            SimLog::line(QStringLiteral("rpc: disconnected"));
            deleteLater();
        });
    }

private:
    // A read may bring part of a frame or several at once. Complete frames are handled in order
    // and the rest stays in m_buffer for the next call. The state is checked on every round
    // because handle can abort the socket.
    void onReadyRead()
    {
        while (m_socket->state() == QAbstractSocket::ConnectedState) {
            // Never hold more than one frame.
            const qint64 room = 2 + MaxText - m_buffer.size();
            if (room > 0 && m_socket->bytesAvailable() > 0)
                m_buffer.append(m_socket->read(room));
            if (m_buffer.size() < 2)
                return;
            // The bytes 01 02 give 258. Without uchar, a byte of 0x80 or more could turn negative
            // and spoil the length.
            const int length = (uchar(m_buffer.at(0)) << 8) | uchar(m_buffer.at(1));
            if (m_buffer.size() < 2 + length) {
                // An unfinished frame is shorter than the buffer's limit, so there is still room
                // and the next round reads on.
                if (m_socket->bytesAvailable() > 0)
                    continue;
                return;
            }
            const QByteArray text = m_buffer.mid(2, length);
            m_buffer.remove(0, 2 + length);
            handle(text);
        }
    }

    static QJsonObject errorObject(int code, const QString &message)
    {
        QJsonObject error;
        error.insert(QStringLiteral("code"), code);
        error.insert(QStringLiteral("message"), message);
        return error;
    }

    // The id is the request's own, or JSON null when the request was too broken to take one from.
    void sendError(const QJsonValue &id, int code, const QString &message)
    {
        QJsonObject reply;
        reply.insert(QStringLiteral("jsonrpc"), QStringLiteral("2.0"));
        reply.insert(QStringLiteral("error"), errorObject(code, message));
        reply.insert(QStringLiteral("id"), id);
        send(QJsonDocument(reply).toJson(QJsonDocument::Compact));
    }

    void sendResult(const QJsonValue &id, const QVariantMap &result)
    {
        QJsonObject reply;
        reply.insert(QStringLiteral("jsonrpc"), QStringLiteral("2.0"));
        reply.insert(QStringLiteral("result"), QJsonObject::fromVariantMap(result));
        reply.insert(QStringLiteral("id"), id);
        send(QJsonDocument(reply).toJson(QJsonDocument::Compact));
    }

    // declaredLength replaces the true length in the frame header, which lets a fault announce
    // more than it sends; a negative value means the real size.
    void send(const QByteArray &text, int declaredLength = -1)
    {
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return;
        // A longer text cannot be announced in two bytes: 65536 would go out as length 0 and the
        // client would lose its place in the stream.
        if (text.size() > MaxText) {
            SimLog::line(
                QStringLiteral("rpc: reply too long (%1 bytes), not sent").arg(text.size()));
            return;
        }
        const int length = declaredLength < 0 ? text.size() : declaredLength;
        QByteArray frame;
        frame.append(char((length >> 8) & 0xff));
        frame.append(char(length & 0xff));
        frame.append(text);
        if (m_socket->write(frame) != frame.size()) {
            m_socket->abort();
            return;
        }
        // A running timer is not restarted, so new replies cannot extend the time of a client that
        // has stopped reading.
        if (!m_writeTimer.isActive())
            m_writeTimer.start();
    }

    // The order of the checks decides the answer: readable JSON, then a valid request, then the
    // faults, then the login, and only then the call on the printer's state.
    void handle(const QByteArray &text)
    {
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(text, &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            SimLog::line(QStringLiteral("rpc: unreadable request (%1 bytes)").arg(text.size()));
            sendError(QJsonValue(), ParseError, QStringLiteral("Parse error"));
            return;
        }
        // Gives an empty object when the text is an array, so a batch of requests ends as an
        // invalid request below.
        const QJsonObject request = doc.object();
        // A reply or error object from the client (it answers unreadable
        // texts) is not a request; answering it would start a ping-pong.
        if (doc.isObject() && !request.contains(QStringLiteral("method"))
            && (request.contains(QStringLiteral("result"))
                || request.contains(QStringLiteral("error"))))
            return;
        const QJsonValue method = request.value(QStringLiteral("method"));
        const QJsonValue params = request.value(QStringLiteral("params"));
        const bool hasId = request.contains(QStringLiteral("id"));
        const QJsonValue id = request.value(QStringLiteral("id"));
        if (!doc.isObject() || !method.isString()
            || (!params.isUndefined() && !params.isObject() && !params.isArray())
            || (hasId && !id.isString() && !id.isDouble() && !id.isNull())) {
            sendError(QJsonValue(), InvalidRequest, QStringLiteral("Invalid Request"));
            return;
        }
        const QString name = method.toString();
        // Only the method name goes to the log: params can carry the password.
        SimLog::line(QStringLiteral("rpc-request: %1").arg(name));
        // Returns before the call on the state, so a notification is logged but not carried out.
        if (!hasId)
            return; // a notification gets no answer

        // Stands before the login check and does not look at m_loggedIn, so the login goes
        // unanswered too.
        if (m_misbehaviour.has(QStringLiteral("rpc-silent")))
            return;
        if (m_misbehaviour.has(QStringLiteral("rpc-drop")) && m_loggedIn) {
            SimLog::line(QStringLiteral("rpc: dropping the connection"));
            m_socket->abort();
            return;
        }
        if (m_misbehaviour.has(QStringLiteral("rpc-garbage")) && m_loggedIn) {
            // The frame itself is correct; only the text inside cannot be parsed.
            send(QByteArrayLiteral("\x01garbage{{"));
            return;
        }
        if (m_misbehaviour.has(QStringLiteral("rpc-long-frame")) && m_loggedIn) {
            // Six bytes are sent under a length of 4000, so the client waits for 3994 that do not
            // come.
            send(QByteArrayLiteral("{\"id\":"), 4000);
            return;
        }

        QVariant paramsValue = params.toVariant();
        // "echo" serves as the login and is the one method allowed before it.
        if (name != QLatin1String("echo") && !m_loggedIn) {
            sendError(id, NotLoggedIn, QStringLiteral("Not logged in"));
            return;
        }
        if (m_misbehaviour.has(QStringLiteral("rpc-error")) && m_loggedIn) {
            sendError(id, PrinterBusy, QStringLiteral("Printer busy"));
            return;
        }

        // The call takes effect now, even when rpc-delay holds back the answer.
        const SimPrinterState::Reply reply = m_state->call(name, paramsValue);
        if (name == QLatin1String("echo") && reply.code == 0) {
            // Each successful call of "echo" sets this anew, so a refused one also ends an earlier
            // login.
            m_loggedIn = reply.result.value(QStringLiteral("ok")).toBool();
            SimLog::line(m_loggedIn ? QStringLiteral("rpc-login: ok")
                                    : QStringLiteral("rpc-login: refused"));
        }

        const qint64 delay = m_misbehaviour.value(QStringLiteral("rpc-delay"), 0);
        QPointer<RpcConnection> self(this);
        // Keeps its own copies of id and reply because it may run after handle has returned. self
        // is tested before any member is used, in case the connection is gone by then.
        auto answer = [self, id, reply, this] {
            if (!self)
                return;
            // The extra reply has the same keys with every value set to "bogus", and goes first,
            // so a client that does not match ids takes the wrong one. m_loggedIn is already set
            // here, so a successful login gets one as well.
            if (m_misbehaviour.has(QStringLiteral("rpc-wrong-id")) && m_loggedIn) {
                QVariantMap bogus = reply.result;
                for (auto it = bogus.begin(); it != bogus.end(); ++it)
                    it.value() = QVariant(QStringLiteral("bogus"));
                sendResult(QJsonValue(QStringLiteral("{00000000-0000-0000-0000-000000000000}")),
                           bogus);
            }
            if (reply.code != 0)
                sendError(id, reply.code, reply.message);
            else
                sendResult(id, reply.result);
        };
        // Each delayed answer has its own timer, so reading goes on and further requests are
        // handled meanwhile.
        if (delay > 0 && name != QLatin1String("echo"))
            QTimer::singleShot(int(delay), this, answer);
        else
            answer();
    }

    QTcpSocket *m_socket;
    SimPrinterState *m_state;
    const Misbehaviour &m_misbehaviour;
    QByteArray m_buffer;
    QTimer m_writeTimer;
    bool m_loggedIn = false;
};

} // namespace

RpcService::RpcService(SimPrinterState *state, const Misbehaviour &misbehaviour, QObject *parent)
    : QObject(parent), m_state(state), m_misbehaviour(misbehaviour)
{
    connect(&m_server, &QTcpServer::newConnection, this, &RpcService::onNewConnection);
}

bool RpcService::listen(quint16 port)
{
    // Limits the connections waiting to be accepted; those already accepted are counted in
    // m_connections.
    m_server.setMaxPendingConnections(MaxConnections);
    return m_server.listen(QHostAddress::LocalHost, port);
}

void RpcService::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        if (m_connections >= MaxConnections) {
            SimLog::line(QStringLiteral("rpc: too many connections, closing one"));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        SimLog::line(QStringLiteral("rpc: connected"));
        auto *connection = new RpcConnection(socket, m_state, m_misbehaviour, this);
        ++m_connections;
        // destroyed comes when the object is really deleted, whatever ended the connection, so
        // each accepted socket is counted down once.
        connect(connection, &QObject::destroyed, this, [this] { --m_connections; });
    }
}
