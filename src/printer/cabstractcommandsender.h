#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

// Carries one remote-control request at a time to the printer and brings its
// reply back: a request goes in by executeCommand, and exactly one of
// ResponseCommand or ResponseErrorCommand comes back for it, unless the link
// never answers in time (then the owner's reply time-out calls clearPending(),
// and a reply that still comes arrives through the Late signals).
class CAbstractCommandSender : public QObject
{
    Q_OBJECT
public:
    explicit CAbstractCommandSender(QObject *parent = nullptr);

    virtual void executeCommand(const QString &method, QVariant &params);
    virtual void reconnect();

    // Gives up waiting for the pending request's reply, so the next one can go
    // out; a reply that still comes for it (known by its id on the network)
    // is handed on by the Late signals, apart from the replies waited for.
    virtual void clearPending();

    bool isWaiting() const { return m_bWaiting; }
    QString pendingMethod() const { return m_sPendingMethod; }

signals:
    void ResponseCommand(QString method, QVariant params);
    void ResponseErrorCommand(QString method, QString params);
    void Disconnected();
    void Connected();
    // The reply or failure of a request given up on.
    void LateResponseCommand(QString method, QVariant params);
    void LateResponseErrorCommand(QString method, QString params);

protected:
    // True (and the refusal reported) when a request is still pending.
    bool refuseWhileWaiting(const QString &method);
    void setPending(const QString &method, const QString &id = QString());
    // Forgets the pending request because its answer came.
    void resetPending();
    // The method of a given-up request with this id, which is then forgotten;
    // empty when no such request is remembered.
    QString takeLate(const QString &id);

    bool m_bWaiting = false;
    QString m_sPendingId;
    QString m_sPendingMethod;

private:
    struct Late
    {
        QString id;
        QString method;
    };
    // Requests given up on whose replies may still come, newest last; a few
    // are enough, as each was given up a reply time-out after the one before.
    static constexpr int MaxLate = 8;
    QList<Late> m_late;
};
