#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// Carries one remote-control request at a time to the printer and brings its
// reply back: a request goes in by executeCommand, and exactly one of
// ResponseCommand or ResponseErrorCommand comes back for it, unless the link
// never answers (then the owner's reply time-out calls clearPending()).
class CAbstractCommandSender : public QObject
{
    Q_OBJECT
public:
    explicit CAbstractCommandSender(QObject *parent = nullptr);

    virtual void executeCommand(const QString &method, QVariant &params);
    virtual void reconnect();

    // Forgets the request whose reply is awaited, so the next one can go out;
    // a reply that still comes for it is dropped (by its id on the network).
    virtual void clearPending();

    bool isWaiting() const { return m_bWaiting; }
    QString pendingMethod() const { return m_sPendingMethod; }

signals:
    void ResponseCommand(QString method, QVariant params);
    void ResponseErrorCommand(QString method, QString params);
    void Disconnected();
    void Connected();

protected:
    // True (and the refusal reported) when a request is still pending.
    bool refuseWhileWaiting(const QString &method);
    void setPending(const QString &method, const QString &id = QString());
    // Forgets the pending request because its answer came.
    void resetPending();

    bool m_bWaiting = false;
    QString m_sPendingId;
    QString m_sPendingMethod;
};
