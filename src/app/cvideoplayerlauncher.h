#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

// Opens the printer's camera stream in the external player "ffplay": the one
// in the application's folder when there is one, else the first on PATH. The
// player gets the stream address as its only argument, built from a checked
// host and port; it runs beside the window, and what it wrote goes to the
// debug log when it ends. One player at a time: a second start while one
// runs is refused. A player that ends without having opened the stream
// (ffplay says "<address>: <reason>" and exits, with status 0) is reported
// as a failure with its reason.
class CVideoPlayerLauncher : public QObject
{
    Q_OBJECT

public:
    // `applicationFolder` empty: the folder of the running program.
    explicit CVideoPlayerLauncher(const QString &applicationFolder = QString(),
                                  QObject *parent = nullptr);
    // Ends a player that still runs.
    ~CVideoPlayerLauncher() override;

    static QString playerName() { return QStringLiteral("ffplay"); }
    // The player's full path; empty when there is none.
    QString findPlayer() const;

    // A dotted IPv4 address or a host name (letters, digits, "-" and ".").
    static bool isValidHost(const QString &host);
    static bool isValidPort(int port) { return port >= 1 && port <= 65535; }
    // http://host:port/?action=stream?dummy=param.mjpg; an empty URL when the
    // host or the port is not valid.
    static QUrl streamUrl(const QString &host, int port);
    // streamUrl of the endpoint in use: the remote address and camera port
    // when the printer is reached through its public address, else the local ones.
    static QUrl currentStreamUrl();

    bool isRunning() const;
    // What the last start ran (program and arguments), for the log and tests.
    QString program() const { return m_sProgram; }
    QStringList arguments() const { return m_arguments; }

public slots:
    // Starts the player on the current endpoint's stream. Returns at once:
    // true when the player is being started; false, with failed() emitted,
    // when it cannot be. A player that cannot run reports failed() later.
    bool start();
    bool start(const QString &host, int port);

signals:
    // A text for the user: why the stream could not be opened.
    void failed(const QString &message);
    // The player ended (closed by the user or on its own).
    void finished(int exitCode);

private:
    bool refuse(const QString &message);
    void onError(QProcess::ProcessError error);
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void keepOutput();
    // The player's reason for not opening the stream, from its output.
    QString openFailure() const;

    QString m_sApplicationFolder;
    QProcess *m_pProcess = nullptr;
    QString m_sProgram;
    QStringList m_arguments;
    QByteArray m_output;
    bool m_bStartFailed = false;
    // The player reported the stream's input: it was opened.
    bool m_bStreamOpened = false;
};
