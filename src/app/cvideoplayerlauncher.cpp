/*
 * Checks a camera address, starts the external player on it as a child process and turns the way
 * that process ends into signals. A start passes through the host, port and player checks before
 * any state changes, so a refused start leaves the record of a running player intact. From then on
 * the process's own signals drive the work: output is gathered in a bounded buffer, and at the end
 * that buffer is searched for the reason the stream did not open. Failures before, during and
 * after the launch all leave through refuse().
 */
#include "cvideoplayerlauncher.h"

#include "cglobalsettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// The player writes a status line many times a second for as long as it
// runs; only the end of it is worth logging.
const int kMaxKeptOutput = 64 * 1024;

bool isIPv4(const QString &host)
{
    static const QRegularExpression dotted(
        QStringLiteral("^([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})$"));
    const QRegularExpressionMatch m = dotted.match(host);
    if (!m.hasMatch())
        return false;
    for (int i = 1; i <= 4; ++i) {
        if (m.captured(i).toInt() > 255)
            return false;
    }
    return true;
}

bool isHostName(const QString &host)
{
    // One label has 1 to 63 characters: a first one, up to 61 in the middle and a last one, with
    // no hyphen at either end.
    static const QRegularExpression label(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (host.isEmpty() || host.size() > 253)
        return false;
    // Empty parts are kept, so "a..b" or a trailing dot yields an empty label, which the pattern
    // rejects.
    const QStringList labels = host.split(QLatin1Char('.'));
    for (const QString &part : labels) {
        if (!label.match(part).hasMatch())
            return false;
    }
    // All-digit names are malformed IPv4 addresses (1.2.3, 300.1.1.1).
    return !digits.match(labels.last()).hasMatch();
}

} // namespace

CVideoPlayerLauncher::CVideoPlayerLauncher(const QString &applicationFolder, QObject *parent)
    : QObject(parent),
      m_sApplicationFolder(applicationFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                       : applicationFolder),
      m_pProcess(new QProcess(this))
{
    // Error output joins standard output, so keepOutput() has a single channel to read.
    m_pProcess->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_pProcess, &QProcess::readyReadStandardOutput, this,
            &CVideoPlayerLauncher::keepOutput);
    connect(m_pProcess, &QProcess::errorOccurred, this, &CVideoPlayerLauncher::onError);
    connect(m_pProcess, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &CVideoPlayerLauncher::onFinished);
}

CVideoPlayerLauncher::~CVideoPlayerLauncher()
{
    if (!isRunning())
        return;
    // The player must not outlive the window that opened it.
    m_pProcess->disconnect(this);
    // The slots are already disconnected, so nothing is emitted from a half-destroyed object
    // during these waits. They block for about three seconds at most.
    m_pProcess->terminate();
    if (!m_pProcess->waitForFinished(2000)) {
        m_pProcess->kill();
        m_pProcess->waitForFinished(1000);
    }
}

QString CVideoPlayerLauncher::findPlayer() const
{
    const QFileInfo bundled(QDir(m_sApplicationFolder).filePath(playerName()));
    if (bundled.isFile() && bundled.isExecutable())
        return bundled.absoluteFilePath();
    return QStandardPaths::findExecutable(playerName());
}

bool CVideoPlayerLauncher::isValidHost(const QString &host)
{
    return isIPv4(host) || isHostName(host);
}

QUrl CVideoPlayerLauncher::streamUrl(const QString &host, int port)
{
    if (!isValidHost(host) || !isValidPort(port))
        return QUrl();
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host);
    url.setPort(port);
    url.setPath(QStringLiteral("/"));
    url.setQuery(QStringLiteral("action=stream?dummy=param.mjpg"));
    return url;
}

QUrl CVideoPlayerLauncher::currentStreamUrl()
{
    return streamUrl(CGlobalSettings::getCurrentIP(),
                     CGlobalSettings::getCurrentMjpegStreamerPort());
}

bool CVideoPlayerLauncher::isRunning() const
{
    // A process still starting counts as running, so a second start() is refused in that phase
    // too.
    return m_pProcess->state() != QProcess::NotRunning;
}

bool CVideoPlayerLauncher::start()
{
    return start(CGlobalSettings::getCurrentIP(), CGlobalSettings::getCurrentMjpegStreamerPort());
}

bool CVideoPlayerLauncher::start(const QString &host, int port)
{
    if (isRunning())
        return refuse(tr("The camera stream is already open in the video player."));
    if (!isValidHost(host))
        return refuse(
            tr("The printer address \"%1\" is neither an IPv4 address nor a host name.").arg(host));
    if (!isValidPort(port))
        return refuse(tr("The camera port %1 is not between 1 and 65535.").arg(port));
    const QString player = findPlayer();
    if (player.isEmpty())
        return refuse(tr("The video player \"%1\" was found neither in %2 nor on the PATH.\n"
                         "Install FFmpeg to watch the camera stream.")
                          .arg(playerName(), QDir::toNativeSeparators(m_sApplicationFolder)));

    m_sProgram = player;
    // openFailure() later looks for this exact text at the start of an output line.
    m_arguments = QStringList { streamUrl(host, port).toString(QUrl::FullyEncoded) };
    m_output.clear();
    // Reset before the launch, because onError() may run inside the start call below and set it.
    m_bStartFailed = false;
    m_bStreamOpened = false;
    m_pProcess->start(m_sProgram, m_arguments);
    // A failure found at once has been reported by onError already.
    return !m_bStartFailed;
}

bool CVideoPlayerLauncher::refuse(const QString &message)
{
    qDebug() << Q_FUNC_INFO << message;
    emit failed(message);
    return false;
}

void CVideoPlayerLauncher::onError(QProcess::ProcessError error)
{
    // After a failed start QProcess emits no finished(), so that case must be reported here; a
    // crash still reaches onFinished().
    if (error != QProcess::FailedToStart) {
        qDebug() << Q_FUNC_INFO << "VIDEO" << m_sProgram << m_pProcess->errorString();
        return;
    }
    m_bStartFailed = true;
    refuse(tr("The video player %1 could not be started: %2")
               .arg(QDir::toNativeSeparators(m_sProgram), m_pProcess->errorString()));
}

void CVideoPlayerLauncher::keepOutput()
{
    // The search covers the gathered buffer, so a marker split over two reads is found. It comes
    // before the trimming, and the flag stays set once the marker is cut off: of 70000 bytes the
    // first 4464 go and 65536 stay.
    m_output += m_pProcess->readAllStandardOutput();
    // ffplay describes the input it opened ("Input #0, mpjpeg, from ...").
    if (!m_bStreamOpened && m_output.contains("Input #"))
        m_bStreamOpened = true;
    if (m_output.size() > kMaxKeptOutput)
        m_output.remove(0, m_output.size() - kMaxKeptOutput);
}

QString CVideoPlayerLauncher::openFailure() const
{
    if (m_bStreamOpened || m_arguments.isEmpty())
        return QString();
    // The player names the address it could not open, then why.
    const QString prefix = m_arguments.first() + QStringLiteral(": ");
    // Status lines are rewritten with bare carriage returns, so both characters separate lines.
    const QStringList lines = QString::fromLocal8Bit(m_output)
                                  .split(QRegularExpression(QStringLiteral("[\r\n]")),
                                         Qt::SkipEmptyParts);
    // Searched from the end, so the latest reason wins.
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (line->startsWith(prefix))
            return line->mid(prefix.size()).trimmed();
    }
    return QString();
}

void CVideoPlayerLauncher::onFinished(int exitCode, QProcess::ExitStatus status)
{
    // Fetches what is still unread, before the log and openFailure() use the buffer.
    keepOutput();
    qDebug().noquote() << Q_FUNC_INFO << "VIDEO" << m_sProgram << m_arguments.join(' ') << "exit"
                       << exitCode << (status == QProcess::CrashExit ? "(crashed)" : "") << '\n'
                       << QString::fromLocal8Bit(m_output);
    const QString reason = openFailure();
    m_output.clear();
    // When the stream did not open, failed() comes first and finished() still follows.
    if (!reason.isEmpty())
        refuse(tr("The camera stream %1 could not be opened: %2").arg(m_arguments.first(), reason));
    emit finished(exitCode);
}
