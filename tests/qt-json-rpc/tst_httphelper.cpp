/*
 * Exchanges real HTTP messages over loopback to check what HttpHelper posts and which signal it
 * emits for the reply. A test puts a canned reply in OneShotServer, points the helper at the
 * server's port, and attaches its spies before making the call. Both ends run on one thread, so
 * the server's lambdas run while the spy's wait turns the event loop. After that, the recorded
 * request can be compared.
 */
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "httphelper.h"

using namespace JsonRPC;

// A one-shot HTTP server on loopback: records the request, sends `reply`.
class OneShotServer : public QObject
{
public:
    explicit OneShotServer(const QByteArray &reply) : m_reply(reply)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                request += socket->readAll();
                // TCP may deliver the request in pieces, so bytes pile up in request and an early
                // return just waits for the next readyRead.
                const int end = request.indexOf("\r\n\r\n");
                const int at = request.indexOf("Content-Length: ");
                if (end < 0 || at < 0)
                    return;
                // Skips the 16 characters of the header name, colon and space, then reads digits
                // up to the carriage return.
                const int length = request.mid(at + 16).split('\r').first().toInt();
                if (request.size() < end + 4 + length)
                    return;
                socket->write(m_reply);
                // Closing is deferred until the reply has been written out.
                socket->disconnectFromHost();
            });
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    QUrl url() const { return QUrl(QString("http://127.0.0.1:%1/rpc").arg(m_server.serverPort())); }

    QByteArray request;

private:
    QTcpServer m_server;
    QByteArray m_reply;
};

class tst_HttpHelper : public QObject
{
    Q_OBJECT
private slots:
    void postsAndReadsReply();
    void networkErrorWithoutJson();
};

void tst_HttpHelper::postsAndReadsReply()
{
    const QByteArray body = R"({"id":"q","jsonrpc":"2.0","result":{"speed":120}})";
    OneShotServer server("HTTP/1.1 200 OK\r\nContent-Type: application/json-rpc\r\nContent-Length: "
                         + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n"
                         + body);
    HttpHelper helper;
    helper.setUrl(server.url());
    QCOMPARE(helper.url(), server.url());
    QSignalSpy responses(&helper, &HttpHelper::readyResponse);
    QVERIFY(helper.call("get_speed", QVariant(), QString("q")));
    QVERIFY(responses.wait(30000));
    QCOMPARE(responses.at(0).at(0).toMap().value("speed").toInt(), 120);
    QCOMPARE(responses.at(0).at(1).toString(), QString("q"));

    QVERIFY(server.request.startsWith("POST /rpc HTTP/1.1"));
    QVERIFY(server.request.contains("Content-Type: application/json-rpc"));
    QVERIFY(server.request.contains("Accept: application/json-rpc"));
    // A null QVariant leaves params out of the body altogether.
    QVERIFY(server.request.endsWith(
        "{ \"id\" : \"q\", \"jsonrpc\" : \"2.0\", \"method\" : \"get_speed\" }"));
}

void tst_HttpHelper::networkErrorWithoutJson()
{
    OneShotServer server("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4\r\n"
                         "Connection: close\r\n\r\noops");
    HttpHelper helper;
    helper.setUrl(server.url());
    QSignalSpy errors(&helper, &HttpHelper::error);
    QSignalSpy responses(&helper, &HttpHelper::readyResponse);
    QVERIFY(helper.call("get_speed", QVariant(), QString("q")));
    QVERIFY(errors.wait(30000));
    // The body "oops" must not surface as a response alongside the error.
    QCOMPARE(responses.count(), 0);
}

QTEST_GUILESS_MAIN(tst_HttpHelper)
#include "tst_httphelper.moc"
