#pragma once

#include <QObject>
#include <QProcess>
#include <QStringList>

namespace TestSupport {

// Runs the built printer-sim for one test: starts it with the given arguments,
// waits (bounded) for its "ready" line, exposes the ports and the serial line
// it reports, and stops it (SIGTERM, then kill) at the latest in the destructor.
class PrinterSimulator : public QObject
{
    Q_OBJECT
public:
    explicit PrinterSimulator(QObject *parent = nullptr);
    ~PrinterSimulator() override;

    // Starts the simulator and waits up to timeoutMs for "ready". The program
    // is VC_BIN_DIR/printer-sim unless setProgram() chose another. The bounds
    // here are generous: they only matter when something hangs, and a loaded
    // machine running sanitized builds is slow.
    bool start(const QStringList &arguments = QStringList(), int timeoutMs = 30000);
    // SIGTERM, up to timeoutMs for the exit, then kill. True when it ended by
    // itself with exit code 0.
    bool stop(int timeoutMs = 5000);

    bool isRunning() const;
    // SIGSTOP and SIGCONT: a printer that hangs mid-exchange and comes back.
    bool suspend();
    bool resume();
    void setProgram(const QString &program) { m_program = program; }
    static QString defaultProgram();

    // Values of the "key: value" lines printed before "ready".
    QString value(const QString &key) const;
    quint16 transferPort() const;
    quint16 rpcPort() const;
    quint16 cameraPort() const;
    QString ptyPath() const;
    QString storage() const;

    // Every standard-output line so far (events after "ready" included).
    QStringList lines() const { return m_lines; }
    // Waits (running the event loop) for a line that starts with prefix, at or
    // after index `from` of lines(); returns its index or -1 after timeoutMs.
    int waitForLine(const QString &prefix, int timeoutMs = 15000, int from = 0);

    QString errorString() const { return m_error; }

private:
    // Ends the simulator with the test process even when the test is killed.
    class Process : public QProcess
    {
    protected:
        void setupChildProcess() override;
    };

    void readOutput();

    QString m_program;
    Process m_process;
    QByteArray m_partial;
    QStringList m_lines;
    QString m_error;
};

} // namespace TestSupport
