#include "cusbsendthread.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QTextStream>
#include <QTime>

#include <cstring>

#include "ckeptfile.h"
#include "csendthread.h"
#include "cword.h"

namespace {

// Replies are compared as text: UTF-8 up to the first NUL.
QString replyText(const QByteArray &reply)
{
    const int nul = reply.indexOf('\0');
    return QString::fromUtf8(nul >= 0 ? reply.left(nul) : reply);
}

int remaining(const QDeadlineTimer &deadline)
{
    return int(qMax<qint64>(0, deadline.remainingTime()));
}

bool waitWritten(QSerialPort *port, const QDeadlineTimer &deadline)
{
    while (port->bytesToWrite() > 0) {
        if (!port->waitForBytesWritten(remaining(deadline)))
            return false;
    }
    return true;
}

// The device is gone: the adapter was unplugged or the printer switched off.
// A tty that is hung up reads as ended, which Qt reports as a read error (the
// error text is then a stale one); a vanished device gives a resource error.
bool lineGone(QSerialPort::SerialPortError error)
{
    return error == QSerialPort::ResourceError || error == QSerialPort::ReadError;
}

// Bytes before the first that is neither CR nor LF: blank lines are no reply.
int blankPrefix(const QByteArray &bytes)
{
    int n = 0;
    while (n < bytes.size() && (bytes.at(n) == '\r' || bytes.at(n) == '\n'))
        ++n;
    return n;
}

} // namespace

CUsbSendThread::CUsbSendThread(QObject *parent) : QThread(parent)
{
    autoDetectPort();
}

CUsbSendThread::CUsbSendThread(const QString &portName, QObject *parent)
    : QThread(parent), m_sPortName(portName)
{ }

CUsbSendThread::~CUsbSendThread()
{
    Finish();
}

bool CUsbSendThread::autoDetectPort()
{
    QStringList names;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports)
        names << info.portName();
    return autoDetectPort(names);
}

bool CUsbSendThread::autoDetectPort(const QStringList &portNames, int timeoutMs)
{
    for (const QString &name : portNames) {
        m_sPortName = name;
        if (name == QLatin1String("ttyUSB0")) {
            m_sPortName.clear();
            continue;
        }
        QSerialPort port;
        if (!connectPort(&port)) {
            m_sPortName.clear();
            continue;
        }
        QByteArray reply;
        port.write("WHO ARE YOU\n");
        if (waitWritten(&port, QDeadlineTimer(timeoutMs)) && port.waitForReadyRead(timeoutMs))
            reply = collectReply(&port);
        port.close();
        if (replyText(reply).startsWith(QLatin1String("IT IS ME"))) {
            qDebug() << Q_FUNC_INFO << "Autodetected port" << m_sPortName;
            return true;
        }
        m_sPortName.clear();
    }
    qDebug() << Q_FUNC_INFO << "Autodetection failed";
    return false;
}

bool CUsbSendThread::connectPort(QSerialPort *port)
{
    port->setPortName(m_sPortName);
    QString error;
    if (!port->open(QIODevice::ReadWrite)) {
        qDebug() << Q_FUNC_INFO << "ERROR:Could not open port:" << port->errorString();
        error = QStringLiteral("open");
    } else if (!port->setBaudRate(QSerialPort::Baud115200)) {
        qDebug() << Q_FUNC_INFO << "ERROR: Could not set baudrate: 115200" << port->errorString();
        error = QStringLiteral("baud");
    } else if (!port->isOpen()) {
        qDebug() << Q_FUNC_INFO << "ERROR: Could not connect to" << m_sPortName
                 << "at baudrate:" << 115200;
        error = QStringLiteral("baud");
    } else if (!port->setDataBits(QSerialPort::Data8)) {
        qDebug() << Q_FUNC_INFO << "ERROR: Could not set data bits: " << port->errorString();
        error = QStringLiteral("data");
    } else if (!port->isOpen()) {
        qDebug() << Q_FUNC_INFO << "ERROR: Could not connect to" << m_sPortName
                 << "at data bits:" << 8;
        error = QStringLiteral("data");
    } else if (!port->setParity(QSerialPort::NoParity)) {
        qDebug() << Q_FUNC_INFO << "ERROR: Could not set parity: " << port->errorString();
        error = QStringLiteral("parity");
    } else if (!port->isOpen()) {
        qDebug() << Q_FUNC_INFO << "ERROR: Could not connect to" << m_sPortName << "at parity:"
                 << "none";
        error = QStringLiteral("parity");
    } else if (!port->setStopBits(QSerialPort::OneStop)) {
        qDebug() << Q_FUNC_INFO << "ERROR: Could not set stop bits: " << port->errorString();
        error = QStringLiteral("stop");
    } else if (!port->isOpen()) {
        qDebug() << Q_FUNC_INFO << "ERROR: Could not connect to" << m_sPortName
                 << "at stop bits:" << 1;
        error = QStringLiteral("stop");
    } else if (!port->setFlowControl(QSerialPort::NoFlowControl)) {
        qDebug() << Q_FUNC_INFO << "ERROR: Could not set flow control: " << port->errorString();
        error = QStringLiteral("flow");
    } else if (!port->isOpen()) {
        qDebug() << Q_FUNC_INFO << "ERROR: Could not connect to" << m_sPortName
                 << "at flow control:"
                 << "none";
        error = QStringLiteral("flow");
    }
    if (!error.isEmpty()) {
        port->close();
        emit SetText(tr("Failed to connect."));
        return false;
    }
    qDebug() << Q_FUNC_INFO << "Port:" << m_sPortName << "opened";
    return true;
}

// ---- body lines ----

QByteArray CUsbSendThread::encodeNumber(const char *data, int length)
{
    return QByteArray::fromRawData(data, length).toHex().toUpper();
}

QByteArray CUsbSendThread::encodeText(const QString &text)
{
    QByteArray units;
    units.reserve(text.size() * 2);
    for (const QChar c : text) {
        units.append(char(c.unicode() & 0xff));
        units.append(char(c.unicode() >> 8));
    }
    return units.toHex().toUpper();
}

int CUsbSendThread::checkSum(const QString &hex)
{
    int sum = 0;
    for (const QChar c : hex) {
        if (c == QLatin1Char('*'))
            break;
        sum ^= c.unicode() & 0xff;
    }
    return sum;
}

QByteArray CUsbSendThread::prepareSendingArr(const char *data, int length)
{
    const QByteArray hex = encodeNumber(data, length);
    return "FILE_BODY_B:" + hex + ':' + QByteArray::number(checkSum(QString::fromLatin1(hex)))
        + '\n';
}

QByteArray CUsbSendThread::prepareSendingStr(const QString &line)
{
    const QByteArray hex = encodeText(line);
    const QString text = QStringLiteral("FILE_BODY:") + QString::fromLatin1(hex) + QLatin1Char(':')
        + QString::number(checkSum(QString::fromLatin1(hex))) + QLatin1Char('\n');
    return text.toLocal8Bit();
}

// ---- requests (GUI thread) ----

void CUsbSendThread::wakeOrStart()
{
    // Called with the mutex held.
    if (isRunning()) {
        wakeWorker();
        return;
    }
    m_bQuit = false;
    start();
}

void CUsbSendThread::wakeWorker()
{
    m_waitCondition.wakeAll();
    // A worker watching the line sleeps in its event dispatcher; the wake-up
    // stays pending until it looks, so none is lost before it sleeps.
    if (m_pDispatcher)
        m_pDispatcher->wakeUp();
}

void CUsbSendThread::watchLine()
{
    if (!isPortOpen())
        return;
    QMutexLocker locker(&m_mutex);
    wakeOrStart();
}

void CUsbSendThread::sendCommand(int waitTimeout, const QByteArray &command)
{
    if (!isPortOpen()) {
        qDebug() << Q_FUNC_INFO << "Error: port not open";
        // The sender waits for exactly one answer per request.
        emit Response(tr("Error: port not open"));
        return;
    }
    QMutexLocker locker(&m_mutex);
    m_iCommandTimeout = waitTimeout;
    m_baCommand = command; // a newer command replaces one not yet sent
    wakeOrStart();
}

void CUsbSendThread::sendFile(int waitTimeout, const QString &fileName)
{
    queueFile(waitTimeout, fileName, false);
}

void CUsbSendThread::sendBinaryFile(int waitTimeout, const QString &fileName)
{
    queueFile(waitTimeout, fileName, true);
}

void CUsbSendThread::queueFile(int waitTimeout, const QString &fileName, bool binary)
{
    if (!isPortOpen() || fileName.isEmpty()) {
        qDebug() << Q_FUNC_INFO << "Error: port not open";
        const QString text = tr("Failed to connect.");
        emit SetText(text);
        emit Outcome(false, text);
        emit SetProgress(0);
        emit FinishSendingFile();
        return;
    }
    QMutexLocker locker(&m_mutex);
    m_iFileTimeout = waitTimeout;
    m_sFileName = fileName;
    m_bBinary = binary;
    // A cancel belongs to the upload it was meant for; one under way keeps its own.
    if (!m_bUploading)
        m_bCancel = false;
    wakeOrStart();
}

void CUsbSendThread::ResPauCan(uchar st)
{
    if (!isRunning())
        return;
    QMutexLocker locker(&m_mutex);
    switch (st) {
    case ResumeCode:
        if (m_bPaused && m_bPausedByUser) {
            m_bPaused = false;
            m_bPausedByUser = false;
            wakeWorker();
        }
        break;
    case PauseCode:
        if (m_bUploading && !m_bPaused) {
            m_bPaused = true;
            m_bPausedByUser = true;
            wakeWorker();
        }
        break;
    case CancelCode:
        // Also wakes a paused upload, which then ends with FILE_END.
        if (m_bUploading || !m_sFileName.isEmpty()) {
            m_bCancel = true;
            wakeWorker();
        }
        break;
    default:
        break;
    }
}

void CUsbSendThread::Finish()
{
    {
        QMutexLocker locker(&m_mutex);
        m_bQuit = true;
        wakeWorker();
    }
    wait();
}

// ---- worker ----

void CUsbSendThread::run()
{
    QSerialPort port;
    m_bLineLost = false;
    // Seen while an exchange waits and while the worker sleeps alike.
    connect(&port, &QSerialPort::errorOccurred, [this](QSerialPort::SerialPortError error) {
        if (lineGone(error))
            m_bLineLost = true;
    });
    {
        QMutexLocker locker(&m_mutex);
        m_pDispatcher = eventDispatcher();
    }
    // The line is opened at once and watched from then on.
    bool open = openLine(&port);
    if (!open)
        emit LineLost();
    for (;;) {
        QByteArray command;
        QString fileName;
        bool binary = false;
        bool lost = false;
        int commandTimeout = 0, fileTimeout = 0;
        {
            QMutexLocker locker(&m_mutex);
            while (!m_bQuit && m_baCommand.isEmpty() && m_sFileName.isEmpty()
                   && !(open && m_bLineLost))
                sleepUntilWoken(open);
            if (m_bQuit)
                break;
            lost = open && m_bLineLost;
            if (!lost) {
                command = m_baCommand;
                commandTimeout = m_iCommandTimeout;
                m_baCommand.clear();
                fileName = m_sFileName;
                fileTimeout = m_iFileTimeout;
                binary = m_bBinary;
                m_sFileName.clear();
                if (!fileName.isEmpty()) {
                    m_bUploading = true;
                    m_bPaused = false;
                    m_bPausedByUser = false;
                }
            }
        }
        if (lost) {
            loseLine(&port);
            open = false;
            continue;
        }

        // A line that went away is opened afresh for the next request.
        if (!open)
            open = openLine(&port);
        if (!open) {
            // Every request gets its answer, also when the line is not there.
            if (!fileName.isEmpty())
                endUpload(false, tr("Failed to connect."), 0);
            if (!command.isEmpty())
                emit Response(tr("Failed to connect."));
            emit LineLost();
            continue;
        }

        if (!fileName.isEmpty())
            upload(&port, fileName, binary, fileTimeout);
        if (!command.isEmpty())
            exchangeCommand(&port, command, commandTimeout);
        if (m_bLineLost) {
            loseLine(&port);
            open = false;
        }
    }
    port.close();
    QMutexLocker locker(&m_mutex);
    m_pDispatcher = nullptr;
}

bool CUsbSendThread::openLine(QSerialPort *port)
{
    if (!connectPort(port))
        return false;
    m_bLineLost = false;
    if (!port->setDataTerminalReady(true))
        qDebug() << Q_FUNC_INFO << "Unable set DTR";
    return true;
}

void CUsbSendThread::loseLine(QSerialPort *port)
{
    qDebug() << Q_FUNC_INFO << "the serial line" << m_sPortName
             << "went away:" << port->errorString();
    port->close();
    m_bLineLost = false;
    emit LineLost();
}

void CUsbSendThread::sleepUntilWoken(bool watch)
{
    if (!watch || !m_pDispatcher) {
        m_waitCondition.wait(&m_mutex);
        return;
    }
    m_mutex.unlock();
    m_pDispatcher->processEvents(QEventLoop::WaitForMoreEvents);
    m_mutex.lock();
}

QByteArray CUsbSendThread::collectReply(QSerialPort *port)
{
    QByteArray reply;
    for (;;) {
        reply += port->read(MaxReplySize - reply.size());
        reply.remove(0, blankPrefix(reply));
        if (reply.contains('\n') || reply.size() >= MaxReplySize)
            return reply;
        if (!port->waitForReadyRead(ReplySilenceMs))
            return reply;
    }
}

CUsbSendThread::Exchange CUsbSendThread::exchange(QSerialPort *port, const QByteArray &line,
                                                  int timeout, QByteArray *reply, bool countBytes)
{
    reply->clear();
    // A late answer to an earlier line is not the answer to this one.
    if (port->bytesAvailable() > 0 || port->waitForReadyRead(0))
        qDebug() << Q_FUNC_INFO << "dropping" << port->readAll().size() << "stale bytes";
    if (port->write(line) != line.size())
        return Exchange::PortError;
    if (countBytes)
        emit Bytes(uint(line.size()));
    const QDeadlineTimer deadline(timeout);
    if (!waitWritten(port, deadline))
        return lineGone(port->error()) ? Exchange::PortError : Exchange::WriteTimeout;
    if (!port->waitForReadyRead(remaining(deadline)))
        return lineGone(port->error()) ? Exchange::PortError : Exchange::ReadTimeout;
    *reply = collectReply(port);
    return Exchange::Answered;
}

QString CUsbSendThread::timeoutText(Exchange result) const
{
    const QString time = QTime::currentTime().toString();
    switch (result) {
    case Exchange::WriteTimeout:
        qDebug() << Q_FUNC_INFO << "ERROR:Wait write request timeout";
        return tr("ERROR:Wait write request timeout %1").arg(time);
    case Exchange::ReadTimeout:
        qDebug() << Q_FUNC_INFO << "ERROR:Wait read response timeout";
        return tr("ERROR:Wait read response timeout %1").arg(time);
    case Exchange::PortError:
        qDebug() << Q_FUNC_INFO << "ERROR:serial line lost";
        return tr("ERROR:Serial line lost %1").arg(time);
    case Exchange::Answered:
        break;
    }
    return QString();
}

void CUsbSendThread::exchangeCommand(QSerialPort *port, const QByteArray &command, int timeout)
{
    QByteArray reply;
    const Exchange result = exchange(port, "COMMAND:" + command + '\n', timeout, &reply);
    qDebug() << Q_FUNC_INFO << "command of" << command.size() << "bytes, reply of" << reply.size();
    if (result != Exchange::Answered)
        emit Response(timeoutText(result));
    else
        emit ResponseCommand(reply);
}

void CUsbSendThread::upload(QSerialPort *port, const QString &fileName, bool binary, int timeout)
{
    QFile file(fileName);
    if (m_bCancel) {
        endUpload(false, tr("Canceled."), 0);
        return;
    }
    // Opened before the printer is told, so it never gets a start without an end.
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << Q_FUNC_INFO << "cannot open the file:" << file.errorString();
        const QString text = tr("Cannot open %1").arg(QFileInfo(fileName).fileName());
        emit SetText(text);
        endUpload(false, text, 0);
        return;
    }

    QByteArray reply;
    const QString name = QFileInfo(fileName).fileName();
    const QByteArray start = "FILE_START:" + name.toLocal8Bit() + '\n';
    Exchange result = exchange(port, start, timeout, &reply);
    if (result != Exchange::Answered || !replyText(reply).startsWith(QLatin1String("OK"))) {
        // A start the printer did not answer may still have made the file.
        const QString text = result != Exchange::Answered
            ? CKeptFile::maybeEmpty(name).endText(timeoutText(result))
            : tr("The printer refused the file.");
        emit SetText(text);
        endUpload(false, text, 0);
        return;
    }

    // Total: bytes in binary mode, lines in text mode.
    qint64 total = 0;
    QTextStream lines(&file);
    lines.setCodec("UTF-8"); // G-code is ASCII; UTF-8 keeps comments intact
    if (binary) {
        total = file.size();
    } else {
        while (!lines.atEnd()) {
            lines.readLine();
            ++total;
        }
        lines.seek(0);
    }

    QString failure;
    bool stalled = false; // the printer let a line's time-out pass
    bool gone = false; // the line went away: nothing reaches the printer now
    // A line went out without its answer: the printer may have kept it.
    bool unanswered = false;
    int shownPercent = -1;
    qint64 accepted = 0;
    // File bytes in the lines the printer took: what it keeps when the upload
    // ends early, as the file end follows in every case.
    qint64 kept = 0;
    char buffer[PieceSize];
    for (;;) {
        QByteArray line;
        qint64 amount = 0;
        if (binary) {
            const qint64 n = file.read(buffer, PieceSize);
            if (n < 0) {
                failure = tr("Cannot read %1").arg(QFileInfo(fileName).fileName());
                break;
            }
            if (n == 0) {
                if (accepted < total) // the file shrank while it was sent
                    failure = tr("Cannot read %1").arg(QFileInfo(fileName).fileName());
                break;
            }
            line = prepareSendingArr(buffer, int(n));
            amount = n;
        } else {
            if (lines.atEnd())
                break;
            line = prepareSendingStr(lines.readLine());
            amount = 1;
        }

        // Send the line until the printer takes it, asks for it too often,
        // cancels or stops answering.
        bool taken = false;
        int responds = 0;
        for (;;) {
            result = exchange(port, line, timeout, &reply, true);
            if (result != Exchange::Answered) {
                stalled = result != Exchange::PortError;
                gone = result == Exchange::PortError;
                unanswered = true;
                failure = timeoutText(result);
                emit SetText(failure);
                break;
            }
            const QString answer = replyText(reply);
            if (answer.startsWith(QLatin1String("OK"))) {
                taken = true;
                break;
            }
            if (answer.startsWith(QLatin1String("RESPOND"))) {
                if (++responds > MaxResends) {
                    failure
                        = tr("The printer did not take a line after %1 tries.").arg(MaxResends + 1);
                    break;
                }
                continue;
            }
            failure = answer.startsWith(QLatin1String("CANCEL"))
                ? tr("The printer cancelled the upload.")
                : tr("Unexpected answer from the printer.");
            break;
        }
        if (!taken)
            break;
        accepted += amount;
        kept = binary ? kept + amount : lines.pos();

        bool cancelled = false;
        {
            // Paused between lines until resumed, cancelled or stopped, or
            // until the line goes away under the pause.
            QMutexLocker locker(&m_mutex);
            while (m_bPaused && !m_bCancel && !m_bQuit && !m_bLineLost)
                sleepUntilWoken(true);
            cancelled = m_bCancel || m_bQuit;
        }
        if (m_bLineLost) {
            gone = true;
            failure = timeoutText(Exchange::PortError);
            emit SetText(failure);
            break;
        }
        if (cancelled) {
            failure = tr("Canceled.");
            break;
        }
        const int percent = total > 0 ? int(accepted * 100.0 / total + 0.5) : 100;
        emit SetProgress(percent);
        if (percent != shownPercent) {
            shownPercent = percent;
            emit SetText(CSendThread::progressText(percent));
        }
    }
    file.close();
    if (failure.isEmpty())
        emit Confirming();

    // The printer closes its file in every case it can still be reached.
    const QByteArray fileEnd = QByteArrayLiteral("FILE_END:\n");
    if (gone) {
        qDebug() << Q_FUNC_INFO << "the line went away: no file end";
    } else if (stalled) {
        // Only written: the printer's late answers are dropped as stale by
        // the next exchange.
        if (port->write(fileEnd) != fileEnd.size()
            || !waitWritten(port, QDeadlineTimer(StalledEndMs)))
            qDebug() << Q_FUNC_INFO << "the file end did not go out";
    } else {
        result = exchange(port, fileEnd, timeout, &reply);
        if (result != Exchange::Answered) {
            unanswered = true;
            const QString text = timeoutText(result);
            emit SetText(text);
            if (failure.isEmpty())
                failure = text;
        } else if (!replyText(reply).startsWith(QLatin1String("OK")) && failure.isEmpty()) {
            failure = tr("The printer did not confirm the end of the file.");
        }
    }
    const int progress = total > 0 ? int(accepted * 100.0 / total + 0.5) : 100;
    const bool success = failure.isEmpty();
    // The printer answered every line but the last one sent: what it took is
    // exact, unless a line went out without an answer.
    const qint64 size = binary ? file.size() : qMax<qint64>(file.size(), kept);
    const CKeptFile left
        = unanswered ? CKeptFile::unknown(name, size) : CKeptFile::known(name, kept, size);
    // Only a whole, confirmed file shows 100.
    endUpload(success, success ? QString() : left.endText(failure),
              success ? 100 : qMin(progress, 99));
}

void CUsbSendThread::endUpload(bool success, const QString &text, int progress)
{
    emit Outcome(success, text);
    emit SetProgress(progress);
    emit FinishSendingFile();
    QMutexLocker locker(&m_mutex);
    m_bUploading = false;
    m_bPaused = false;
    m_bPausedByUser = false;
    m_bCancel = false;
}
