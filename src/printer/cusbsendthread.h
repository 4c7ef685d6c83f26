#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

class QAbstractEventDispatcher;
class QSerialPort;

// Owns the printer's serial line (115200 baud, LF-terminated ASCII lines).
// Made on the GUI thread, where it finds the printer among the serial ports;
// afterwards its worker serves one request at a time: a "COMMAND:" line whose
// raw reply comes back through ResponseCommand, or a file upload in checksummed
// hexadecimal lines, each acknowledged by the printer. The worker sleeps until
// a command, a file, a pause change, a cancel or the end is asked for; while
// the line is open it watches it meanwhile, so that a line that goes away is
// reported when it happens (LineLost), not at the next request.
class CUsbSendThread : public QThread
{
    Q_OBJECT
public:
    static constexpr int PieceSize = 512;
    // RESPOND answers allowed per line before the upload gives up on it.
    static constexpr int MaxResends = 8;
    // A reply is one line and ends with its LF. Silence ends it only for a
    // printer that never ends its line: USB-serial adapters hand bytes over
    // on a 16 ms latency tick, later still on a loaded machine, so a reply in
    // pieces may pause far longer than the printer took to send it.
    static constexpr int ReplySilenceMs = 250;
    // Once the printer has let a line's time-out pass, the file end is still
    // written (a printer that comes back closes its file) but only this long
    // is allowed for it, and its answer is not awaited: the failure is
    // reported within the caller's time-out, not after a second one.
    static constexpr int StalledEndMs = 200;
    static constexpr int DetectTimeoutMs = 1000;
    // Replies are small; a port that keeps talking is cut off here.
    static constexpr int MaxReplySize = 64 * 1024;

    // Looks for the printer on the system's serial ports (blocks up to about
    // two seconds per port).
    explicit CUsbSendThread(QObject *parent = nullptr);
    // Uses the given port without looking for the printer.
    explicit CUsbSendThread(const QString &portName, QObject *parent = nullptr);
    ~CUsbSendThread() override;

    bool isPortOpen() const { return !m_sPortName.isEmpty(); }
    QString getPortName() const { return m_sPortName; }

    // Starts the worker, which opens the line and watches it until the
    // first request: a line lost before any request is reported too.
    void watchLine();

    // Asks each port "WHO ARE YOU" and keeps the first that answers "IT IS ME",
    // allowing each port timeoutMs for the question and again for the answer.
    bool autoDetectPort();
    bool autoDetectPort(const QStringList &portNames, int timeoutMs = DetectTimeoutMs);

    static QByteArray prepareSendingArr(const char *data, int length);
    static QByteArray prepareSendingStr(const QString &line);
    static QByteArray encodeNumber(const char *data, int length);
    static QByteArray encodeText(const QString &text);
    static int checkSum(const QString &hex);

signals:
    void Response(QString res);
    void ResponseCommand(QByteArray res);
    void Bytes(uint bytes);
    void SetText(QString text);
    void SetProgress(int value);
    void FinishSendingFile();
    // Every line was taken; only the printer's answer to the file end is
    // awaited, so pause and cancel no longer apply.
    void Confirming();
    // Once per upload request, before FinishSendingFile(): true only when every
    // line and FILE_END were answered OK.
    void Outcome(bool bSuccess, QString text);
    // The line could not be opened or went away (the adapter was unplugged,
    // the printer switched off). A request being served is answered first.
    void LineLost();

public slots:
    void sendCommand(int waitTimeout, const QByteArray &command);
    void sendFile(int waitTimeout, const QString &fileName);
    void sendBinaryFile(int waitTimeout, const QString &fileName);
    void ResPauCan(uchar st);
    void Finish();

protected:
    void run() override;

private:
    enum class Exchange { Answered, WriteTimeout, ReadTimeout, PortError };

    bool connectPort(QSerialPort *port);
    // Opens the line for the worker and sets DTR.
    bool openLine(QSerialPort *port);
    // Closes a line that went away and reports it.
    void loseLine(QSerialPort *port);
    void queueFile(int waitTimeout, const QString &fileName, bool binary);
    void wakeOrStart();
    // Wakes a sleeping worker. Called with the mutex held.
    void wakeWorker();
    // Sleeps until woken. Called by the worker with the mutex held, which is
    // released meanwhile; with watch set the line's events are served while
    // it sleeps, so that its error is seen when it happens.
    void sleepUntilWoken(bool watch);
    // Writing the line and the first byte of its answer share the time-out.
    Exchange exchange(QSerialPort *port, const QByteArray &line, int timeout, QByteArray *reply,
                      bool countBytes = false);
    static QByteArray collectReply(QSerialPort *port);
    void exchangeCommand(QSerialPort *port, const QByteArray &command, int timeout);
    void upload(QSerialPort *port, const QString &fileName, bool binary, int timeout);
    void endUpload(bool success, const QString &text, int progress);
    QString timeoutText(Exchange result) const;

    bool m_bPaused = false;
    bool m_bPausedByUser = false;
    QString m_sPortName;
    QString m_sFileName;
    QByteArray m_baCommand;
    int m_iCommandTimeout = 100;
    int m_iFileTimeout = 100;
    QMutex m_mutex;
    QWaitCondition m_waitCondition;
    bool m_bQuit = false;
    std::atomic<bool> m_bCancel { false };
    bool m_bBinary = false;
    // An upload is being served (pause and cancel act only then).
    bool m_bUploading = false;
    // The worker's event dispatcher while it runs, for waking it.
    QAbstractEventDispatcher *m_pDispatcher = nullptr;
    // The open line reported that it went away (worker only).
    bool m_bLineLost = false;
};
