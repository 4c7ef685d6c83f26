// Bytes from a hostile peer on a loopback connection into the TCP helper's
// framing (16-bit big-endian length, then the text). Each input gets a fresh
// connection; the sender closes after the bytes, and the helper must report
// the loss without having grown its buffer past one frame.

#include "fuzzcommon.h"
#include "responsehandler.h"
#include "tcphelper.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

QTcpServer *server = nullptr;

void pump(const std::function<bool()> &done, int msec)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < msec)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init();
    server = new QTcpServer;
    if (!server->listen(QHostAddress::LocalHost, 0))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server->serverPort());
    pump(
        [&] {
            return client.state() == QAbstractSocket::ConnectedState
                && server->hasPendingConnections();
        },
        5000);
    QTcpSocket *accepted = server->nextPendingConnection();
    FUZZ_CHECK(accepted);

    JsonRPC::TcpHelper helper;
    bool lost = false;
    int requests = 0, responses = 0, errors = 0;
    QObject::connect(&helper, &JsonRPC::TcpHelper::disconnected, [&] { lost = true; });
    QObject::connect(&helper, &JsonRPC::TcpHelper::readyRequest,
                     [&](QSharedPointer<JsonRPC::ResponseHandler> handler) {
                         ++requests;
                         handler->response(QVariant(requests));
                     });
    QObject::connect(&helper, &JsonRPC::TcpHelper::readyResponse, [&] { ++responses; });
    QObject::connect(&helper, &JsonRPC::TcpHelper::requestError, [&] { ++errors; });
    FUZZ_CHECK(helper.setSocket(accepted));

    // The first byte splits the input into two writes, so a frame may arrive in pieces.
    const char *bytes = reinterpret_cast<const char *>(data);
    const size_t split = size > 0 ? std::min<size_t>(size, data[0]) : 0;
    client.write(bytes, qint64(split));
    client.flush();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    client.write(bytes + split, qint64(size - split));
    client.flush();
    pump([&] { return client.bytesToWrite() == 0; }, 5000);
    client.disconnectFromHost();
    pump([&] { return lost; }, 5000);
    FUZZ_CHECK(lost);
    // Let the deferred deletions of the socket and peer run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
