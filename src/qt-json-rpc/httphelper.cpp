/*
 * Connects a JSON-RPC peer to an HTTP client. call() makes the peer check and write the request,
 * and the peer's signal leads to the POST before call() returns. The reply's body goes back into
 * the peer, which emits the result or the error that this class passes on. Calls do not wait for
 * one another; the id tells which reply belongs to which.
 */
#include "httphelper.h"

#include "peer.h"
#include "qtjson.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace JsonRPC {

HttpHelper::HttpHelper(QObject *parent)
    : QObject(parent), m_peer(new Peer(this)), m_manager(new QNetworkAccessManager(this))
{
    connect(m_peer, &Peer::readyRequestMessage, this, &HttpHelper::onReadyRequestMessage);
    connect(m_peer, &Peer::readyResponse, this, &HttpHelper::readyResponse);
    connect(m_peer, &Peer::requestError, this, &HttpHelper::requestError);
    connect(m_manager, &QNetworkAccessManager::finished, this, &HttpHelper::replyFinished);
}

QUrl HttpHelper::url() const
{
    return m_url;
}

void HttpHelper::setUrl(const QUrl &url)
{
    m_url = url;
}

bool HttpHelper::call(QString method, QVariant params, QVariant id)
{
    return m_peer->call(method, params, id);
}

void HttpHelper::onReadyRequestMessage(QByteArray json)
{
    // Takes the URL as it is now; a later setUrl() does not affect requests already posted.
    QNetworkRequest request(m_url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json-rpc"));
    request.setRawHeader("Accept", "application/json-rpc");
    m_manager->post(request, json);
}

void HttpHelper::replyFinished(QNetworkReply *reply)
{
    // Takes effect only back in the event loop, so the reply stays usable below.
    reply->deleteLater();
    const QByteArray body = reply->readAll();
    // A server may send a JSON-RPC error along with an HTTP error status. If the body parses, the
    // peer reports it; otherwise the network error is all there is to report.
    if (reply->error() != QNetworkReply::NoError) {
        bool ok = false;
        QtJson::parse(QString::fromUtf8(body), ok);
        if (!ok) {
            emit error(reply->error());
            return;
        }
    }
    m_peer->handleMessage(body);
}

} // namespace JsonRPC
