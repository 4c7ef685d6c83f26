/*
 * Drives a child process through its standard output: readOutput() turns arriving bytes into
 * lines, and waiting, port lookups and the readiness check work on that list. start() ends an
 * earlier run, clears its results, launches the program and waits for the ready line, so value()
 * and the port getters are meaningful only after it returns true. Waiting runs on the calling
 * thread and processes events meanwhile.
 */
#include "printersimulator.h"

#include <QDeadlineTimer>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>

namespace TestSupport {

PrinterSimulator::PrinterSimulator(QObject *parent) : QObject(parent), m_program(defaultProgram())
{
    // The simulator's diagnostics go to the test's own error output.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &PrinterSimulator::readOutput);
}

PrinterSimulator::~PrinterSimulator()
{
    stop();
}

// Runs in the forked child before the program is executed; the kernel then sends it SIGTERM when
// its parent dies.
void PrinterSimulator::Process::setupChildProcess()
{
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
}

QString PrinterSimulator::defaultProgram()
{
    return QStringLiteral(VC_BIN_DIR "/printer-sim");
}

bool PrinterSimulator::start(const QStringList &arguments, int timeoutMs)
{
    stop();
    // Cleared only after stop(), which still appends the old run's last output.
    m_lines.clear();
    m_partial.clear();
    m_error.clear();
    m_process.start(m_program, arguments);
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = m_process.errorString();
        return false;
    }
    // This wait gets the full timeout again, so start() may take about twice timeoutMs.
    if (waitForLine(QStringLiteral("ready"), timeoutMs) < 0) {
        // Chosen before stop(), after which isRunning() would no longer tell the two cases apart.
        m_error = isRunning() ? QStringLiteral("printer-sim did not become ready in time")
                              : QStringLiteral("printer-sim ended before it was ready");
        stop();
        return false;
    }
    return true;
}

bool PrinterSimulator::stop(int timeoutMs)
{
    if (m_process.state() == QProcess::NotRunning)
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    m_process.terminate();
    resume(); // a suspended simulator takes the SIGTERM only once it runs
    if (!m_process.waitForFinished(timeoutMs)) {
        m_process.kill();
        m_process.waitForFinished(timeoutMs);
        readOutput();
        return false;
    }
    readOutput();
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

bool PrinterSimulator::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

bool PrinterSimulator::suspend()
{
    // Once the process has ended its id is 0, and kill() on 0 would signal the test's own process
    // group.
    return isRunning() && ::kill(pid_t(m_process.processId()), SIGSTOP) == 0;
}

bool PrinterSimulator::resume()
{
    return isRunning() && ::kill(pid_t(m_process.processId()), SIGCONT) == 0;
}

void PrinterSimulator::readOutput()
{
    // A chunk may end in mid-line, so the tail waits in m_partial: "rpc-port: 80" followed by "81"
    // and a newline gives one line.
    m_partial += m_process.readAllStandardOutput();
    int nl;
    while ((nl = m_partial.indexOf('\n')) >= 0) {
        m_lines << QString::fromUtf8(m_partial.left(nl));
        m_partial.remove(0, nl + 1);
    }
}

int PrinterSimulator::waitForLine(const QString &prefix, int timeoutMs, int from)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Read before the state check, so lines from a process that has just ended are still
        // found.
        readOutput();
        for (int i = qMax(0, from); i < m_lines.size(); ++i) {
            if (m_lines.at(i).startsWith(prefix))
                return i;
        }
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
            return -1;
        m_process.waitForReadyRead(10);
        QTest::qWait(1);
    }
}

QString PrinterSimulator::value(const QString &key) const
{
    const QString prefix = key + QStringLiteral(": ");
    for (const QString &line : m_lines) {
        if (line == QLatin1String("ready"))
            break;
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return QString();
}

quint16 PrinterSimulator::transferPort() const
{
    // A missing or non-numeric value gives 0.
    return quint16(value(QStringLiteral("transfer-port")).toUInt());
}

quint16 PrinterSimulator::rpcPort() const
{
    return quint16(value(QStringLiteral("rpc-port")).toUInt());
}

quint16 PrinterSimulator::cameraPort() const
{
    return quint16(value(QStringLiteral("camera-port")).toUInt());
}

QString PrinterSimulator::ptyPath() const
{
    return value(QStringLiteral("pty"));
}

QString PrinterSimulator::storage() const
{
    return value(QStringLiteral("storage"));
}

} // namespace TestSupport
