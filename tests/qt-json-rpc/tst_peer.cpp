/*
 * Drives Peer and ResponseHandler without a transport: outgoing text is read from signals, and
 * incoming text is passed straight to handleMessage. Spies have to be attached first, because the
 * checks count signals as soon as the call returns, with no event loop in between. Expected
 * messages are compared mostly as exact bytes, so a change in member order or spacing breaks these
 * tests. The tables cover requests sent, requests refused, requests received and replies received,
 * and the last two tests use ResponseHandler and Error directly.
 */
#include <QtTest>

#include "jsonrpcerror.h"
#include "peer.h"
#include "responsehandler.h"

using namespace JsonRPC;

namespace {
// Neither of these two answers has an id member, and the names stand in alphabetical order, error
// before jsonrpc.
const QByteArray parseErrorJson
    = "{ \"error\" : { \"code\" : -32700, \"message\" : \"Invalid JSON was received by the "
      "server.\" }, \"jsonrpc\" : \"2.0\" }";
const QByteArray invalidRequestJson
    = "{ \"error\" : { \"code\" : -32600, \"message\" : \"The JSON sent is not a valid Request "
      "object.\" }, \"jsonrpc\" : \"2.0\" }";
} // namespace

class tst_Peer : public QObject
{
    Q_OBJECT
private slots:
    void callBytes_data();
    void callBytes();
    void callRefused_data();
    void callRefused();
    void errorAnswers_data();
    void errorAnswers();
    void validRequest_data();
    void validRequest();
    void replies_data();
    void replies();
    void handlerAnswersOnce();
    void errorObjects();
};

void tst_Peer::callBytes_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariant>("params");
    QTest::addColumn<QVariant>("id");
    QTest::addColumn<QByteArray>("json");

    QVariantMap temperature;
    temperature["temperature"] = 0;
    QTest::newRow("get_temperature")
        << "get_temperature" << QVariant(temperature) << QVariant(QString("{abc}"))
        << QByteArray("{ \"id\" : \"{abc}\", \"jsonrpc\" : \"2.0\", \"method\" : "
                      "\"get_temperature\", \"params\" : { \"temperature\" : 0 } }");
    // An invalid QVariant as params drops the member, while the next row shows that an empty map
    // is still written, as a brace pair with two spaces inside.
    QTest::newRow("null params") << "get_speed" << QVariant() << QVariant(1)
                                 << QByteArray("{ \"id\" : 1, \"jsonrpc\" : \"2.0\", \"method\" "
                                               ": \"get_speed\" }");
    QTest::newRow("empty params") << "x" << QVariant(QVariantMap()) << QVariant(2.5)
                                  << QByteArray("{ \"id\" : 2.5, \"jsonrpc\" : \"2.0\", "
                                                "\"method\" : \"x\", \"params\" : {  } }");
    // Unlike params, a null id is not dropped: it is written as null, so the message still has an
    // id member.
    QTest::newRow("null id") << "x" << QVariant(QVariantList { 1 }) << QVariant()
                             << QByteArray("{ \"id\" : null, \"jsonrpc\" : \"2.0\", \"method\" : "
                                           "\"x\", \"params\" : [ 1 ] }");
    // The check for reserved names is case-sensitive: "RPC.x" goes out, while "rpc.x" is refused
    // in callRefused.
    QTest::newRow("capital RPC prefix") << "RPC.x" << QVariant() << QVariant(-7)
                                        << QByteArray("{ \"id\" : -7, \"jsonrpc\" : \"2.0\", "
                                                      "\"method\" : \"RPC.x\" }");
}

void tst_Peer::callBytes()
{
    QFETCH(QString, method);
    QFETCH(QVariant, params);
    QFETCH(QVariant, id);
    QFETCH(QByteArray, json);

    Peer peer;
    QSignalSpy sent(&peer, &Peer::readyRequestMessage);
    // The signal is emitted inside call, so the count can be checked without waiting.
    QVERIFY(peer.call(method, params, id));
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.at(0).at(0).toByteArray(), json);
}

void tst_Peer::callRefused_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariant>("params");
    QTest::addColumn<QVariant>("id");

    QTest::newRow("reserved method") << "rpc.x" << QVariant() << QVariant(1);
    QTest::newRow("string params") << "x" << QVariant(QString("p")) << QVariant(1);
    QTest::newRow("list id") << "x" << QVariant() << QVariant(QVariantList { 1 });
    // Infinity has no JSON form. The list passes as a params type, yet the request still has to
    // fail when its contents cannot be written.
    QTest::newRow("unwritable params") << "x" << QVariant(QVariantList { qInf() }) << QVariant(1);
}

void tst_Peer::callRefused()
{
    QFETCH(QString, method);
    QFETCH(QVariant, params);
    QFETCH(QVariant, id);

    Peer peer;
    QSignalSpy sent(&peer, &Peer::readyRequestMessage);
    QVERIFY(!peer.call(method, params, id));
    // A refused call must leave nothing on the wire, not even a partial message.
    QCOMPARE(sent.count(), 0);
}

void tst_Peer::errorAnswers_data()
{
    QTest::addColumn<QByteArray>("incoming");
    QTest::addColumn<QByteArray>("answer");

    QTest::newRow("garbage") << QByteArray("not json") << parseErrorJson;
    QTest::newRow("empty text") << QByteArray() << parseErrorJson;
    // The explicit size is needed because the constructor would otherwise stop at the leading NUL.
    // It counts 15 characters plus the literal's own terminator. The request behind the NUL must
    // not be acted on, so the answer is the same as for empty text.
    QTest::newRow("text after NUL ignored")
        << QByteArray("\0{\"method\":\"x\"}", 16) << parseErrorJson;
    // From here on the text is valid JSON but not a usable request, so the code changes from
    // -32700 to -32600.
    QTest::newRow("neither request nor reply") << QByteArray("{\"foo\":1}") << invalidRequestJson;
    QTest::newRow("number") << QByteArray("5") << invalidRequestJson;
    // A batch is refused as a whole with a single answer, even though its one element would be a
    // valid request.
    QTest::newRow("batch") << QByteArray("[{\"method\":\"x\"}]") << invalidRequestJson;
    QTest::newRow("method not string") << QByteArray("{\"method\":5}") << invalidRequestJson;
    QTest::newRow("reserved method") << QByteArray("{\"method\":\"rpc.a\"}") << invalidRequestJson;
    QTest::newRow("string params")
        << QByteArray("{\"method\":\"a\",\"params\":\"p\"}") << invalidRequestJson;
    // The unusable id is not echoed; the answer has no id member at all.
    QTest::newRow("list id") << QByteArray("{\"method\":\"a\",\"id\":[1]}") << invalidRequestJson;
}

void tst_Peer::errorAnswers()
{
    QFETCH(QByteArray, incoming);
    QFETCH(QByteArray, answer);

    Peer peer;
    QSignalSpy answers(&peer, &Peer::readyResponseMessage);
    QSignalSpy requests(&peer, &Peer::readyRequest);
    peer.handleMessage(incoming);
    // Bad input must produce exactly one answer and must never reach the application as a request.
    QCOMPARE(requests.count(), 0);
    QCOMPARE(answers.count(), 1);
    QCOMPARE(answers.at(0).at(0).toByteArray(), answer);
}

void tst_Peer::validRequest_data()
{
    QTest::addColumn<QByteArray>("incoming");
    QTest::addColumn<QVariant>("id");

    // Non-negative integers are parsed as unsigned, hence 7u here and a signed -7 in the next row.
    QTest::newRow("int id") << QByteArray("{\"method\":\"m\",\"params\":{\"a\":1},\"id\":7}")
                            << QVariant(7u);
    QTest::newRow("negative id") << QByteArray("{\"method\":\"m\",\"params\":[1],\"id\":-7}")
                                 << QVariant(-7);
    QTest::newRow("double id") << QByteArray("{\"method\":\"m\",\"params\":[1],\"id\":2.5}")
                               << QVariant(2.5);
    // 4294967296 is 2 to the power 32, one more than a 32-bit unsigned id can hold, so it has to
    // arrive untruncated as a 64-bit value.
    QTest::newRow("uint64 id") << QByteArray("{\"method\":\"m\",\"params\":[1],\"id\":4294967296}")
                               << QVariant(Q_UINT64_C(4294967296));
    QTest::newRow("string id") << QByteArray("{\"method\":\"m\",\"params\":[1],\"id\":\"s\"}")
                               << QVariant(QString("s"));
}

void tst_Peer::validRequest()
{
    QFETCH(QByteArray, incoming);
    QFETCH(QVariant, id);

    Peer peer;
    QSignalSpy requests(&peer, &Peer::readyRequest);
    QSignalSpy answers(&peer, &Peer::readyResponseMessage);
    peer.handleMessage(incoming);
    QCOMPARE(answers.count(), 0);
    QCOMPARE(requests.count(), 1);
    // The signal carries the handler as a shared pointer. The spy keeps its own copy in the
    // argument list, so the handler outlives handleMessage and can be answered later.
    auto handler = requests.at(0).at(0).value<QSharedPointer<ResponseHandler>>();
    QVERIFY(handler);
    QCOMPARE(handler->method(), QString("m"));
    QVERIFY(handler->hasParams());
    QVERIFY(handler->hasId());
    QCOMPARE(handler->id(), id);

    // The handler sends its answer through the peer that created it, so the reply shows up in the
    // same spy that was empty before.
    handler->response(QVariant(true));
    QCOMPARE(answers.count(), 1);
    const QByteArray reply = answers.at(0).at(0).toByteArray();
    // The id is written differently in each row, so just the text around it is compared.
    QVERIFY(reply.startsWith("{ \"id\" : "));
    QVERIFY(reply.endsWith(", \"jsonrpc\" : \"2.0\", \"result\" : true }"));
}

void tst_Peer::replies_data()
{
    QTest::addColumn<QByteArray>("incoming");
    QTest::addColumn<int>("results");
    QTest::addColumn<int>("errors");

    QTest::newRow("result") << QByteArray("{\"id\":\"a\",\"result\":{\"ok\":true}}") << 1 << 0;
    // When both members are present the result wins and the error is ignored. This reply also has
    // no id and is still reported.
    QTest::newRow("result and error") << QByteArray("{\"result\":1,\"error\":{}}") << 1 << 0;
    QTest::newRow("error") << QByteArray(
        "{\"id\":\"a\",\"error\":{\"code\":-32601,\"message\":\"m\"}}")
                           << 0 << 1;
    // An error object needs a numeric code and a message. This row and the two after it break that
    // rule and are dropped without any signal.
    QTest::newRow("error without message") << QByteArray("{\"error\":{\"code\":-1}}") << 0 << 0;
    QTest::newRow("error code as string")
        << QByteArray("{\"error\":{\"code\":\"-1\",\"message\":\"m\"}}") << 0 << 0;
    QTest::newRow("error not an object") << QByteArray("{\"error\":5}") << 0 << 0;
}

void tst_Peer::replies()
{
    QFETCH(QByteArray, incoming);
    QFETCH(int, results);
    QFETCH(int, errors);

    Peer peer;
    QSignalSpy resultSpy(&peer, &Peer::readyResponse);
    QSignalSpy errorSpy(&peer, &Peer::requestError);
    QSignalSpy answers(&peer, &Peer::readyResponseMessage);
    peer.handleMessage(incoming);
    QCOMPARE(resultSpy.count(), results);
    QCOMPARE(errorSpy.count(), errors);
    // Replies are never answered, not even malformed ones; otherwise two peers could keep sending
    // errors to each other.
    QCOMPARE(answers.count(), 0);
    if (errors) {
        QCOMPARE(errorSpy.at(0).at(0).toInt(), -32601);
        QCOMPARE(errorSpy.at(0).at(1).toString(), QString("m"));
        // The id is the fourth signal argument, after the code, the message and one argument that
        // is not checked here.
        QCOMPARE(errorSpy.at(0).at(3).toString(), QString("a"));
    }
    // Picks out the first row, since the "result and error" row has no id or map to look into.
    if (results && incoming.contains("\"a\"")) {
        QCOMPARE(resultSpy.at(0).at(0).toMap().value("ok"), QVariant(true));
        QCOMPARE(resultSpy.at(0).at(1).toString(), QString("a"));
    }
}

void tst_Peer::handlerAnswersOnce()
{
    Peer peer;
    QSignalSpy answers(&peer, &Peer::readyResponseMessage);

    ResponseHandler handler(&peer);
    // The setters return false for values that the protocol does not allow, and a later valid
    // value is still accepted.
    QVERIFY(!handler.setMethod("rpc.x"));
    QVERIFY(handler.setMethod("m"));
    QVERIFY(!handler.setParams(QVariant(3)));
    // An empty list is accepted but counts as having no params.
    QVERIFY(handler.setParams(QVariant(QVariantList())));
    QVERIFY(!handler.hasParams());
    QVERIFY(!handler.setId(QVariant(QVariantMap())));
    QVERIFY(handler.setId(QVariant(5)));
    QVERIFY(!handler.isNull());

    // Answering uses the handler up. It turns null, and the response call further down is ignored,
    // so the count stays at 1.
    handler.error(Error(MethodNotFound));
    QCOMPARE(answers.count(), 1);
    QCOMPARE(answers.at(0).at(0).toByteArray(),
             QByteArray("{ \"error\" : { \"code\" : -32601, \"message\" : \"The method does not "
                        "exist / is not available.\" }, \"id\" : 5, \"jsonrpc\" : \"2.0\" }"));
    QVERIFY(handler.isNull());
    handler.response(QVariant(1));
    QCOMPARE(answers.count(), 1);

    // A notification is never answered.
    ResponseHandler notification(&peer);
    notification.setMethod("m");
    // No id was set, so nothing is sent, yet the handler is used up just as if it had answered.
    notification.response(QVariant(1));
    QCOMPARE(answers.count(), 1);
    QVERIFY(notification.isNull());
}

void tst_Peer::errorObjects()
{
    // A code without a built-in text gives code 0 and an empty message. Passing a message, as
    // below, keeps the code as given.
    const Error unknown(static_cast<ErrorCode>(-32000));
    QCOMPARE(unknown.code, 0);
    QVERIFY(unknown.message.isEmpty());

    const Error custom(static_cast<ErrorCode>(-32000), "busy");
    QCOMPARE(custom.code, -32000);
    QCOMPARE(custom.message, QString("busy"));

    // Converting an Error to bytes gives a complete answer without an id, the same text Peer sends
    // for unreadable input.
    QCOMPARE(QByteArray(Error(ParseError)), parseErrorJson);
    QCOMPARE(Error(InvalidParams).message, QString("Invalid method parameter(s)."));
}

QTEST_GUILESS_MAIN(tst_Peer)
#include "tst_peer.moc"
