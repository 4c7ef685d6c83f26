// JSON-RPC messages handed to a peer, as the TCP helper hands them over; every
// request it passes on is answered, so replies get written too.

#include "fuzzcommon.h"
#include "peer.h"
#include "qtjson.h"
#include "responsehandler.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    JsonRPC::Peer peer;
    int answers = 0;
    QObject::connect(&peer, &JsonRPC::Peer::readyResponseMessage, [&](const QByteArray &json) {
        ++answers;
        // What the peer sends must be JSON the other side can read.
        bool ok = false;
        QtJson::parse(QString::fromUtf8(json), ok);
        FUZZ_CHECK(ok);
    });
    QObject::connect(&peer, &JsonRPC::Peer::readyRequest,
                     [&](QSharedPointer<JsonRPC::ResponseHandler> handler) {
                         FUZZ_CHECK(!handler->isNull());
                         if (handler->method().size() % 2)
                             handler->error(JsonRPC::Error(JsonRPC::MethodNotFound));
                         else
                             handler->response(handler->params());
                         FUZZ_CHECK(handler->isNull());
                     });
    peer.handleMessage(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    return 0;
}
