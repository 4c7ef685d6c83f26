#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QUrl>
#include <QVariant>

class QNetworkAccessManager;

namespace JsonRPC {

class Peer;

// Carries a peer's requests as HTTP POST bodies; the replies come back as the
// response bodies.
class HttpHelper : public QObject
{
    Q_OBJECT
public:
    explicit HttpHelper(QObject *parent = nullptr);

    QUrl url() const;
    void setUrl(const QUrl &url);

public slots:
    bool call(QString method, QVariant params, QVariant id);

signals:
    void readyResponse(QVariant result, QVariant id);
    void requestError(int code, QString message, QVariant data, QVariant id);
    void error(QNetworkReply::NetworkError code);

private slots:
    void onReadyRequestMessage(QByteArray json);
    void replyFinished(QNetworkReply *reply);

private:
    Peer *m_peer;
    QNetworkAccessManager *m_manager;
    QUrl m_url;
};

} // namespace JsonRPC
