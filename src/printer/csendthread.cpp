#include "csendthread.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QLocale>
#include <QTcpSocket>

// The end of an upload is read from the connection's own descriptor.
#ifndef Q_OS_UNIX
#error "CSendThread needs POSIX sockets"
#endif
#include <cerrno>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <linux/tcp.h>
#endif

#include "cword.h"

namespace {

// Beyond this the receive buffer never grows: a sound printer frame is much
// smaller, so more unparsed bytes mean the peer is not speaking the protocol.
constexpr int MaxReceiveBuffer = 2 * CSendThread::MaxPrinterFrame;

bool isDotEntry(const QFileInfo &info)
{
    const QString name = info.fileName();
    return name == QLatin1String(".") || name == QLatin1String("..");
}

} // namespace

CSendThread::CSendThread(QString host, unsigned short port, QStandardItemModel *entries,
                         QObject *parent)
    : QThread(parent), m_sHost(host), m_uPort(port), m_entries(this)
{
    if (entries) {
        for (int row = 0; row < entries->rowCount(); ++row) {
            const QStandardItem *item = entries->item(row, 0);
            m_entries.appendRow(new QStandardItem(item ? item->text() : QString()));
        }
    }
    m_pHomeThread = thread();
    moveToThread(this);
}

CSendThread::~CSendThread()
{
    if (isRunning()) {
        quit();
        wait();
    }
}

QFileInfoList CSendThread::listFolder(const QString &path)
{
    // Qt's default listing: files and folders mixed, no hidden entries,
    // sorted by name without regard to case.
    return QDir(path).entryInfoList();
}

void CSendThread::FilesInfo(QStandardItem *item, QString path)
{
    Q_UNUSED(item)
    const QFileInfo info(QDir::cleanPath(path));
    if (info.isFile()) {
        ++m_uFileCount;
        m_uTotalBytes += quint64(info.size());
    } else if (info.isDir()) {
        FilesInfo_dir(info.filePath());
    }
}

void CSendThread::FilesInfo_dir(QString path)
{
    // Walked with an explicit stack: the thread's stack is small, and a
    // folder linked into itself is not entered again.
    QVector<FolderCursor> stack;
    auto push = [&stack](const QString &dir) {
        const QString canonical = QFileInfo(dir).canonicalFilePath();
        for (const FolderCursor &c : stack) {
            if (c.canonicalPath == canonical)
                return;
        }
        stack.append({ dir, canonical, listFolder(dir), 0 });
    };
    push(path);
    while (!stack.isEmpty()) {
        FolderCursor &top = stack.last();
        if (top.index >= top.entries.size()) {
            stack.removeLast();
            continue;
        }
        const QFileInfo entry = top.entries.at(top.index++);
        if (isDotEntry(entry))
            continue;
        if (entry.isFile()) {
            ++m_uFileCount;
            m_uTotalBytes += quint64(entry.size());
        } else if (entry.isDir()) {
            push(entry.filePath());
        }
    }
}

void CSendThread::run()
{
    m_uFileCount = 0;
    m_uTotalBytes = 0;
    for (int row = 0; row < m_entries.rowCount(); ++row)
        FilesInfo(m_entries.item(row), m_entries.item(row)->text());

    delete m_pSocket;
    m_pSocket = new QTcpSocket(this);
    m_pSocket->setReadBufferSize(MaxReceiveBuffer);
    connect(m_pSocket, &QAbstractSocket::errorOccurred, this, &CSendThread::SockError,
            Qt::QueuedConnection);
    connect(m_pSocket, &QTcpSocket::connected, this, &CSendThread::SockConnected,
            Qt::QueuedConnection);
    connect(m_pSocket, &QTcpSocket::readyRead, this, &CSendThread::ReadyRead, Qt::QueuedConnection);
    connect(m_pSocket, &QTcpSocket::bytesWritten, this, &CSendThread::SockBytesWritten,
            Qt::QueuedConnection);
    connect(this, &CSendThread::Step, this, &CSendThread::NextStep, Qt::QueuedConnection);
    m_pPoll = new QTimer(this);
    m_pPoll->setInterval(DeliveryPollMs);
    connect(m_pPoll, &QTimer::timeout, this, &CSendThread::PollDelivery);

    setText(tr("Connecting..."));
    m_pSocket->connectToHost(m_sHost, m_uPort, QIODevice::ReadWrite,
                             QAbstractSocket::AnyIPProtocol);
    exec();

    if (!m_bEnded) // the loop was ended from outside
        finish(false, QString());
    disconnect(this, &CSendThread::Step, this, &CSendThread::NextStep);
    delete m_pPoll;
    m_pPoll = nullptr;
    delete m_pSocket;
    m_pSocket = nullptr;
    // Hand the object back, so its owner can delete it once finished() is in.
    moveToThread(m_pHomeThread);
}

bool CSendThread::writeFrame(const char *frame, int length)
{
    if (!m_pSocket || m_pSocket->state() != QAbstractSocket::ConnectedState) {
        fail(tr("Connection lost."));
        return false;
    }
    // Whole frames go into the socket's buffer, so whatever follows (a pause,
    // a cancel) lands on a frame boundary; the event loop hands them on.
    if (m_pSocket->write(frame, length) != length) {
        fail(socketErrorText(m_pSocket->error()));
        return false;
    }
    m_iStreamWritten += length;
    m_pSocket->flush();
    return true;
}

bool CSendThread::queueData(const QByteArray &frames)
{
    return writeFrame(frames.constData(), frames.size());
}

bool CSendThread::SEND(const char *frame, int length)
{
    return writeFrame(frame, length);
}

int CSendThread::connectionFd() const
{
    if (m_iRawFd >= 0)
        return m_iRawFd;
    if (m_pSocket && m_pSocket->state() == QAbstractSocket::ConnectedState)
        return int(m_pSocket->socketDescriptor());
    return -1;
}

qint64 CSendThread::unacknowledged() const
{
    // What the socket still holds, and what the connection sent or holds
    // without the printer's acknowledgement.
    qint64 bytes = m_iRawFd < 0 && m_pSocket ? m_pSocket->bytesToWrite() : 0;
#ifdef Q_OS_LINUX
    const int fd = connectionFd();
    int queued = 0;
    if (fd >= 0 && ::ioctl(fd, TIOCOUTQ, &queued) == 0)
        bytes += queued;
#endif
    return bytes;
}

quint32 CSendThread::peerWindow() const
{
    // The room the printer last offered: it grows as the printer reads what
    // was sent, also once nothing is left to send.
#ifdef Q_OS_LINUX
    const int fd = connectionFd();
    tcp_info info {};
    socklen_t length = sizeof info;
    if (fd >= 0 && ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0
        && length >= socklen_t(offsetof(tcp_info, tcpi_snd_wnd) + sizeof info.tcpi_snd_wnd))
        return info.tcpi_snd_wnd;
#endif
    return 0;
}

void CSendThread::updateDelivery(bool all)
{
    qint64 acked = m_iStreamWritten;
    if (!all) {
        if (connectionFd() < 0)
            return;
        acked -= unacknowledged();
    }
    if (acked <= m_iStreamAcked)
        return;
    emit Bytes(uint(acked - m_iStreamAcked));
    m_iStreamAcked = acked;
    bool moved = false;
    while (!m_marks.isEmpty() && m_marks.first().streamEnd <= acked) {
        m_iFileDelivered = m_marks.first().fileOffset;
        m_marks.removeFirst();
        moved = true;
    }
    if (moved && m_iCurrentFileSize > 0)
        showFileProgress(int(m_iFileDelivered * 100 / m_iCurrentFileSize));
}

void CSendThread::setText(const QString &text)
{
    m_sStateText = text;
    emit SetText(text);
}

QString CSendThread::progressText(int percent)
{
    return tr("Sending data... %1%").arg(percent);
}

void CSendThread::showFileProgress(int percent)
{
    if (percent == m_iShownPercent)
        return;
    m_iShownPercent = percent;
    emit SetProgress(percent);
    const QString text = progressText(percent);
    // What was on its way still arrives while the printer pauses or the
    // upload is cancelled: the text keeps saying so.
    if (m_eEnding == Ending::Cancelling)
        return;
    if (m_bPaused && !m_bPausedByUser)
        m_sStateText = text;
    else
        setText(text);
}

void CSendThread::SockBytesWritten()
{
    if (m_eEnding != Ending::None) {
        // The last frame goes out as soon as the socket is empty.
        if (m_iRawFd < 0 && m_pSocket && m_pSocket->bytesToWrite() == 0)
            pollEnding();
        return;
    }
    if (m_bWaitingForRoom && m_pSocket && m_pSocket->bytesToWrite() <= WriteHighWater) {
        m_bWaitingForRoom = false;
        requestStep();
    }
}

void CSendThread::PollDelivery()
{
    if (m_bEnded)
        return;
    if (m_eEnding != Ending::None) {
        pollEnding();
        return;
    }
    if (!m_pSocket)
        return;
    const qint64 before = m_iStreamAcked;
    updateDelivery();
    // A printer that takes nothing while bytes wait for it is stuck.
    if (m_iStreamAcked != before || unacknowledged() == 0 || !m_stillSince.isValid()) {
        m_stillSince.start();
    } else if (m_stillSince.elapsed() > m_iWriteTimeout) {
        qDebug() << Q_FUNC_INFO << "nothing taken for" << m_iWriteTimeout << "ms,"
                 << unacknowledged() << "bytes waiting";
        // Its last frames may say why better than the silence does.
        ReadyRead();
        fail(tr("The printer does not take the data (write timed out)."));
    }
}

QString CSendThread::socketErrorText(QAbstractSocket::SocketError error) const
{
    switch (error) {
    case QAbstractSocket::RemoteHostClosedError:
        return m_bStarted
            ? tr("The printer closed the connection before the file was complete.")
            : tr("The printer closed the connection before the upload was complete.");
    case QAbstractSocket::ConnectionRefusedError:
        return tr("The printer at %1 does not accept uploads on port %2.").arg(m_sHost).arg(m_uPort);
    case QAbstractSocket::HostNotFoundError:
        return tr("The printer address %1 cannot be found.").arg(m_sHost);
    case QAbstractSocket::SocketTimeoutError:
        return tr("The printer at %1 does not answer.").arg(m_sHost);
    default:
        return tr("The connection to the printer failed: %1")
            .arg(m_pSocket ? m_pSocket->errorString() : QString());
    }
}

bool CSendThread::sendWord(int type, const QByteArray &payload, bool withPayload)
{
    CWord word;
    word.FromChar(withPayload ? payload.constData() : nullptr, payload.size(), type);
    return SEND(word.frame(), word.totalLength());
}

void CSendThread::SockConnected()
{
    if (m_bEnded)
        return;
    m_pSocket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, SendBufferSize);
    m_pPoll->start();
    const QByteArray count = QByteArray::number(m_uFileCount);
    const QByteArray total = QByteArray::number(m_uTotalBytes);
    // The two counts carry their terminating NUL inside the payload.
    if (!sendWord(wordHostName, QHostInfo::localHostName().toUtf8())
        || !sendWord(wordFileCount, QByteArray(count.constData(), count.size() + 1))
        || !sendWord(wordTotalSize, QByteArray(total.constData(), total.size() + 1))
        || !sendWord(wordInfoEnd, QByteArray(), false))
        return;
    setText(tr("Wait for acceptance..."));
}

void CSendThread::ReadyRead()
{
    while (!m_bEnded && m_iRawFd < 0 && m_pSocket && m_pSocket->bytesAvailable() > 0) {
        const qint64 room = MaxReceiveBuffer - m_receiveBuffer.size();
        m_receiveBuffer.append(m_pSocket->read(room));
        if (!ParseData())
            return;
    }
}

bool CSendThread::ParseData()
{
    // While the upload ends only frames that end it early matter.
    if (m_eEnding != Ending::None) {
        QString reason;
        if (!takeClosingFrames(&reason))
            endEnding(false, reason);
        return !m_bEnded;
    }
    while (!m_bEnded && !m_receiveBuffer.isEmpty()) {
        int length = 0;
        const CWord::Check check = CWord::checkFrame(
            m_receiveBuffer.constData(), m_receiveBuffer.size(), MaxPrinterFrame, &length);
        if (check == CWord::Check::Incomplete)
            return true;
        if (check == CWord::Check::Malformed) {
            qDebug() << Q_FUNC_INFO << "malformed frame," << m_receiveBuffer.size()
                     << "bytes buffered";
            fail(tr("The printer sent data that is not a transfer frame."));
            return false;
        }
        const QByteArray frame = m_receiveBuffer.left(length); // NUL-terminated copy
        m_receiveBuffer.remove(0, length);
        CWord word;
        if (!word.FromChar(frame.constData())) {
            fail(tr("The printer sent data that is not a transfer frame."));
            return false;
        }
        handleFrame(word.type(), QByteArray(word.payload(), word.payloadLength()));
    }
    return !m_bEnded;
}

void CSendThread::handleFrame(char type, const QByteArray &payload)
{
    switch (type) {
    case wordAccepted:
        // Only the announcement is accepted; a repeated acceptance would
        // start a second walk beside the first.
        if (m_cStepState != stepIdle) {
            qDebug() << Q_FUNC_INFO << "acceptance ignored in state" << m_cStepState;
            return;
        }
        m_cStepState = stepWalk;
        requestStep();
        return;
    case wordResumeAt:
    case wordGo:
        if (!m_bAwaitingGo) {
            qDebug() << Q_FUNC_INFO << "go ignored: no file waits for it";
            return;
        }
        m_bAwaitingGo = false;
        if (type == wordResumeAt) {
            bool ok = false;
            const qint64 offset
                = QString::fromLatin1(payload).trimmed().remove(QChar(0)).toLongLong(&ok);
            m_iOffset = ok && offset > 0 ? offset : 0;
        }
        // What the printer kept from before is its already.
        m_iFileDelivered = qMin(m_iOffset, m_iCurrentFileSize);
        m_started = { m_sCurrentFileName, m_iCurrentFileSize, m_iFileDelivered, m_iFileDelivered,
                      false };
        m_bStarted = true;
        requestStep();
        return;
    case wordRestart:
        resetWalk();
        requestStep();
        return;
    case wordRefused:
        fail(tr("Refused."));
        return;
    case wordClose:
        fail(socketErrorText(QAbstractSocket::RemoteHostClosedError));
        return;
    case ResumeCode:
        if (m_bPaused) {
            const bool printersPause = !m_bPausedByUser;
            m_bPaused = false;
            m_bPausedByUser = false;
            // The printer's pause is over: the text says again what goes on.
            if (printersPause && !m_sStateText.isEmpty())
                emit SetText(m_sStateText);
            resumeSteps();
        }
        return;
    case PauseCode:
        // The printer confirming the user's own pause leaves it the user's, so
        // the user's resume still works.
        emit SetText(tr("Paused."));
        if (m_bPaused && m_bPausedByUser)
            return;
        m_bPaused = true;
        m_bPausedByUser = false;
        return;
    case CancelCode:
        fail(tr("The printer cancelled the upload."));
        return;
    default:
        return; // codes the printer does not send are ignored
    }
}

void CSendThread::requestStep()
{
    if (m_bEnded || m_eEnding != Ending::None)
        return;
    if (m_bPaused) {
        m_bStepWanted = true;
        return;
    }
    if (m_bStepQueued)
        return;
    m_bStepQueued = true;
    emit Step();
}

void CSendThread::resumeSteps()
{
    if (m_bStepWanted) {
        m_bStepWanted = false;
        requestStep();
    }
}

void CSendThread::resetWalk()
{
    m_cStepState = stepWalk;
    m_iRow = 0;
    m_folderStack.clear();
    m_iOffset = 0;
    m_iCurrentFileSize = 0;
    m_bAwaitingGo = false;
    m_file.close();
    m_iShownPercent = -1;
    m_sCurrentFilePath.clear();
    m_sCurrentFileName.clear();
    m_marks.clear();
    m_iFileDelivered = 0;
    m_bFileAnnounced = false;
    m_bFileEnded = false;
    m_started = StartedFile();
    m_bStarted = false;
    m_bWaitingForRoom = false;
}

void CSendThread::NextStep()
{
    m_bStepQueued = false;
    if (m_bEnded || m_eEnding != Ending::None)
        return;
    if (m_bPaused) {
        m_bStepWanted = true;
        return;
    }

    if (m_cStepState == stepSend) {
        if (!m_bAwaitingGo)
            sendPieces();
        return;
    }
    if (m_cStepState != stepWalk)
        return;

    if (!m_folderStack.isEmpty()) {
        FolderCursor &top = m_folderStack.last();
        if (top.index >= top.entries.size()) {
            m_folderStack.removeLast();
            if (sendWord(wordFolderEnd, QByteArray(), false))
                requestStep();
            return;
        }
        const QFileInfo entry = top.entries.at(top.index++);
        if (isDotEntry(entry))
            requestStep();
        else
            handleEntry(entry.filePath());
        return;
    }

    if (m_iRow >= m_entries.rowCount()) {
        // Every entry went out: AllDone ends the stream, and the printer's
        // close after reading it is the only sign that all of it arrived.
        beginEnding(Ending::Confirming, wordAllDone);
        return;
    }
    const QString path = m_entries.item(m_iRow++)->text();
    handleEntry(path);
}

bool CSendThread::pushFolder(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (const FolderCursor &c : qAsConst(m_folderStack)) {
        if (c.canonicalPath == canonical)
            return false;
    }
    m_folderStack.append({ path, canonical, listFolder(path), 0 });
    return true;
}

void CSendThread::handleEntry(const QString &path)
{
    const QFileInfo info(QDir::cleanPath(path));
    if (info.isFile()) {
        m_file.close();
        m_iShownPercent = -1;
        m_sCurrentFilePath = info.filePath();
        m_sCurrentFileName = info.fileName();
        m_iCurrentFileSize = info.size();
        m_marks.clear();
        m_iFileDelivered = 0;
        m_bFileAnnounced = true;
        m_bFileEnded = false;
        if (!sendWord(wordFileName, m_sCurrentFileName.toUtf8())
            || !sendWord(wordFileSize, QByteArray::number(m_iCurrentFileSize))
            || !sendWord(wordFileReady, QByteArray(), false))
            return;
        m_cStepState = stepSend;
        m_iOffset = 0;
        m_bAwaitingGo = true;
        return; // the printer's Go or ResumeAt starts the data
    }
    if (info.isDir()) {
        // A folder linked into itself is walked only once.
        const QString canonical = info.canonicalFilePath();
        bool inside = false;
        for (const FolderCursor &c : qAsConst(m_folderStack))
            inside = inside || c.canonicalPath == canonical;
        if (!inside) {
            if (!sendWord(wordFolderName, info.fileName().toUtf8()))
                return;
            pushFolder(info.filePath());
        }
    }
    // Vanished or special entries are skipped.
    requestStep();
}

void CSendThread::sendPieces()
{
    if (m_iOffset >= m_iCurrentFileSize) {
        m_file.close();
        if (!sendWord(wordFileEnd, QByteArray(), false))
            return;
        m_bFileEnded = true;
        m_started.ended = true;
        m_cStepState = stepWalk;
        requestStep();
        return;
    }
    if (!m_file.isOpen()) {
        m_file.setFileName(m_sCurrentFilePath);
        if (!m_file.open(QIODevice::ReadOnly) || !m_file.seek(m_iOffset)) {
            readFailed();
            return;
        }
    }

    // The pieces of one step go out as one block, each read straight into
    // its frame; each remembers where it ends, for the acknowledgements.
    QByteArray frames(PiecesPerStep * CWord::MaxFrameSize, Qt::Uninitialized);
    char *out = frames.data();
    int used = 0;
    const qint64 streamStart = m_iStreamWritten;
    QVector<Mark> marks;
    for (int n = 0; n < PiecesPerStep && m_iOffset < m_iCurrentFileSize; ++n) {
        const int wanted = int(qMin<qint64>(PieceSize, m_iCurrentFileSize - m_iOffset));
        const int header = CWord::writeHeader(out + used, wanted, wordFileData);
        // The file must still hold every byte that was announced; anything
        // less is a read error, and the printer is told to drop the file.
        if (m_file.read(out + used + header, wanted) != wanted) {
            readFailed();
            return;
        }
        used += header + wanted;
        m_iOffset += wanted;
        marks.append({ streamStart + used, m_iOffset });
    }
    frames.truncate(used);
    if (!queueData(frames))
        return;
    m_started.sent = m_iOffset;
    m_marks += marks;
    // The socket takes the next step once the connection took this one.
    if (m_pSocket->bytesToWrite() > WriteHighWater)
        m_bWaitingForRoom = true;
    else
        requestStep();
}

void CSendThread::readFailed()
{
    qDebug() << Q_FUNC_INFO << "read failed at offset" << m_iOffset << "of" << m_iCurrentFileSize;
    m_file.close();
    const QString text = tr("Cannot read %1: the upload is cancelled.").arg(m_sCurrentFileName);
    CWord cancel;
    cancel.FromChar(nullptr, 0, CancelCode);
    if (writeFrame(cancel.frame(), cancel.totalLength()))
        fail(text);
}

void CSendThread::ResPauCan(uchar code)
{
    if (m_bEnded)
        return;
    // Once the upload ends there is nothing left to pause, resume or cancel.
    if (m_eEnding != Ending::None)
        return;
    if (!m_pSocket || m_pSocket->state() == QAbstractSocket::UnconnectedState) {
        finish(false, tr("Connection lost."));
        return;
    }
    if (m_pSocket->state() != QAbstractSocket::ConnectedState) {
        // Still connecting: nothing to pause yet, but a cancel ends it.
        if (code == CancelCode)
            finish(false, tr("Canceled."));
        return;
    }
    CWord word;
    switch (code) {
    case ResumeCode:
        if (!m_bPaused || !m_bPausedByUser)
            return;
        m_bPaused = false;
        m_bPausedByUser = false;
        word.FromChar(nullptr, 0, ResumeCode);
        if (!writeFrame(word.frame(), word.totalLength()))
            return;
        // The printer's acknowledgement of the pause is no longer the state.
        if (!m_sStateText.isEmpty())
            emit SetText(m_sStateText);
        resumeSteps();
        return;
    case PauseCode:
        if (m_bPaused)
            return;
        m_bPaused = true;
        m_bPausedByUser = true;
        word.FromChar(nullptr, 0, PauseCode);
        writeFrame(word.frame(), word.totalLength());
        return;
    case CancelCode:
        // Behind the data already sent: the printer keeps what came before it.
        beginEnding(Ending::Cancelling, CancelCode);
        return;
    default:
        return;
    }
}

void CSendThread::Finish()
{
    if (m_bEnded)
        return;
    if (m_eEnding == Ending::None && m_pSocket
        && m_pSocket->state() == QAbstractSocket::ConnectedState) {
        CWord word;
        word.FromChar(nullptr, 0, wordClose);
        if (!SEND(word.frame(), word.totalLength()))
            return;
    }
    // Ended at once: how far the printer read cannot be waited for.
    finish(false, tr("Canceled."));
}

void CSendThread::beginEnding(Ending ending, int lastFrame)
{
    m_eEnding = ending;
    m_bStepWanted = false;
    m_bWaitingForRoom = false;
    m_file.close();
    CWord word;
    word.FromChar(nullptr, 0, lastFrame);
    m_lastFrame = QByteArray(word.frame(), word.totalLength());
    m_iLastUnacked = -1;
    m_stillSince.start();
    if (ending == Ending::Cancelling)
        setText(tr("Cancelling..."));
    else
        emit Confirming();
    pollEnding();
}

void CSendThread::pollEnding()
{
    if (m_bEnded)
        return;
    updateDelivery();
    // The printer is not stuck while it takes bytes, or opens room as it reads.
    const qint64 pending = unacknowledged() + m_lastFrame.size();
    const quint32 window = peerWindow();
    if (m_iLastUnacked < 0 || pending < m_iLastUnacked || window > m_uLastWindow)
        m_stillSince.start();
    m_iLastUnacked = pending;
    m_uLastWindow = window;

    if (m_iRawFd < 0) {
        // What the socket holds goes first; the last frame follows once it
        // is empty, written straight to the connection.
        if (!m_pSocket || m_pSocket->state() != QAbstractSocket::ConnectedState) {
            endEnding(false, tr("Connection lost."));
            return;
        }
        m_pSocket->flush();
        if (m_pSocket->bytesToWrite() == 0 && !takeOver())
            return;
    }
    if (m_iRawFd >= 0) {
        if (!sendLastFrame())
            return;
        for (;;) {
            char bytes[MaxPrinterFrame];
            const qint64 room = MaxReceiveBuffer - m_receiveBuffer.size();
            if (room <= 0) {
                endEnding(false, tr("The printer sent data that is not a transfer frame."));
                return;
            }
            const ssize_t got = ::recv(m_iRawFd, bytes, size_t(qMin<qint64>(room, sizeof bytes)),
                                       MSG_DONTWAIT);
            if (got > 0) {
                m_receiveBuffer.append(bytes, int(got));
                QString reason;
                if (!takeClosingFrames(&reason)) {
                    endEnding(false, reason);
                    return;
                }
                continue;
            }
            if (got == 0) {
                // Only a close after reading the last frame ends it in order;
                // what the printer sent that no frame could hold did not.
                if (!m_bWriteShut)
                    endEnding(false, tr("The printer closed the connection before it had read "
                                        "the whole upload."));
                else if (!m_receiveBuffer.isEmpty())
                    endEnding(false, tr("The printer sent data that is not a transfer frame."));
                else
                    endEnding(true, QString());
                return;
            }
            const int error = errno;
            if (error == EINTR)
                continue;
            if (error == EAGAIN || error == EWOULDBLOCK)
                break;
            qDebug() << Q_FUNC_INFO << "read after the end failed, errno" << error;
            endEnding(false, error == ECONNRESET
                          ? tr("The printer dropped the connection before it had read the whole "
                               "upload.")
                          : tr("Connection lost."));
            return;
        }
    }
    if (m_stillSince.elapsed() > m_iWriteTimeout) {
        qDebug() << Q_FUNC_INFO << "nothing taken for" << m_iWriteTimeout << "ms," << pending
                 << "bytes unacknowledged";
        endEnding(false, m_bWriteShut
                      ? tr("The printer did not confirm the end of the upload.")
                      : tr("The printer does not take the data (write timed out)."));
    }
}

bool CSendThread::takeOver()
{
    // Frames the socket read already come first.
    m_receiveBuffer.append(m_pSocket->readAll());
    QString reason;
    if (!takeClosingFrames(&reason)) {
        endEnding(false, reason);
        return false;
    }
    // The socket would take a reset for a close: a copy of its descriptor
    // keeps the connection once the socket lets go of its own.
    const int fd = ::dup(int(m_pSocket->socketDescriptor()));
    if (fd < 0) {
        endEnding(false, tr("Connection lost."));
        return false;
    }
    m_iRawFd = fd;
    m_pSocket->disconnect(this);
    m_pSocket->abort();
    return true;
}

bool CSendThread::sendLastFrame()
{
    while (!m_lastFrame.isEmpty()) {
        const ssize_t sent = ::send(m_iRawFd, m_lastFrame.constData(), size_t(m_lastFrame.size()),
                                    MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent > 0) {
            m_lastFrame.remove(0, int(sent));
            m_iStreamWritten += sent;
            continue;
        }
        const int error = sent < 0 ? errno : 0;
        if (error == EINTR)
            continue;
        if (error == EAGAIN || error == EWOULDBLOCK)
            return true; // the next poll tries again
        endEnding(false, tr("The printer dropped the connection before it had read the whole "
                            "upload."));
        return false;
    }
    if (!m_bWriteShut) {
        // Nothing more comes: the printer reads up to here and closes.
        if (::shutdown(m_iRawFd, SHUT_WR) != 0) {
            endEnding(false, tr("Connection lost."));
            return false;
        }
        m_bWriteShut = true;
    }
    return true;
}

void CSendThread::endEnding(bool readToTheEnd, const QString &reason)
{
    if (m_bEnded)
        return;
    m_bReadToTheEnd = readToTheEnd;
    if (readToTheEnd)
        updateDelivery(true);
    if (m_eEnding == Ending::Cancelling) {
        // The user's cancel; how it ended only says what the printer kept.
        finish(false, tr("Canceled."));
    } else if (readToTheEnd) {
        showFileProgress(100);
        finish(true, QString());
    } else {
        finish(false, reason);
    }
}

CKeptFile CSendThread::keptFile() const
{
    // Read up to the last frame: all that was sent of the last file
    // announced is there, and an ended file is whole.
    if (m_bReadToTheEnd) {
        if (!m_bFileAnnounced || m_bFileEnded)
            return CKeptFile::none();
        return CKeptFile::known(m_sCurrentFileName, m_iOffset, m_iCurrentFileSize);
    }
    // Otherwise the printer may be anywhere behind what was sent. It was in
    // the last file it let begin, or no further than the announcement of the
    // first.
    if (!m_bStarted)
        return m_bFileAnnounced ? CKeptFile::maybeEmpty(m_sCurrentFileName) : CKeptFile::none();
    // None of its data was sent: it holds what it held before.
    if (!m_started.ended && m_started.sent <= m_started.base)
        return CKeptFile::known(m_started.name, m_started.base, m_started.size);
    return CKeptFile::unknown(m_started.name, m_started.size);
}

void CSendThread::SockError(QAbstractSocket::SocketError error)
{
    if (m_bEnded || !m_pSocket || m_iRawFd >= 0)
        return;
    qDebug() << Q_FUNC_INFO << "socket error" << error << m_pSocket->errorString();
    if (m_eEnding != Ending::None) {
        // Before the last frame went out: the printer did not read it.
        endEnding(false, error == QAbstractSocket::RemoteHostClosedError
                      ? tr("The printer closed the connection before it had read the whole "
                           "upload.")
                      : socketErrorText(error));
        return;
    }
    fail(socketErrorText(error));
}

void CSendThread::fail(const QString &text)
{
    finish(false, text);
}

void CSendThread::finish(bool success, const QString &reason)
{
    if (m_bEnded)
        return;
    m_bEnded = true;
    m_bSucceeded = success;
    m_file.close();
    if (m_pPoll)
        m_pPoll->stop();
    if (m_pSocket) {
        m_pSocket->disconnect(this);
        m_pSocket->abort();
    }
    if (m_iRawFd >= 0) {
        ::close(m_iRawFd);
        m_iRawFd = -1;
    }
    // A failure also says what stays on the printer of the file it left.
    const QString text = success ? QString() : keptFile().endText(reason);
    if (!text.isEmpty())
        emit SetText(text);
    emit Outcome(success, text);
    exit(0);
}

bool CSendThread::takeClosingFrames(QString *reason)
{
    // While the upload ends only frames that end it early matter: whatever
    // the printer meant to cancel, refuse or close was not read to the end.
    while (!m_receiveBuffer.isEmpty()) {
        int length = 0;
        const CWord::Check check = CWord::checkFrame(
            m_receiveBuffer.constData(), m_receiveBuffer.size(), MaxPrinterFrame, &length);
        if (check == CWord::Check::Incomplete)
            return true; // a printer frame never fills the buffer
        bool sound = check == CWord::Check::Complete;
        CWord word;
        if (sound) {
            const QByteArray frame = m_receiveBuffer.left(length); // NUL-terminated copy
            m_receiveBuffer.remove(0, length);
            sound = word.FromChar(frame.constData());
        }
        if (!sound) {
            *reason = tr("The printer sent data that is not a transfer frame.");
            return false;
        }
        switch (word.type()) {
        case CancelCode:
            *reason = tr("The printer cancelled the upload.");
            return false;
        case wordRefused:
            *reason = tr("Refused.");
            return false;
        case wordClose:
            *reason = tr("The printer closed the connection before it had read the whole upload.");
            return false;
        default:
            break; // pause and resume acknowledgements and the like
        }
    }
    return true;
}
