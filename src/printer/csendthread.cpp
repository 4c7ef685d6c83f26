#include "csendthread.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QLocale>
#include <QTcpSocket>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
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

    emit SetText(tr("Connecting..."));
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

qint64 CSendThread::unacknowledged() const
{
    // What the socket still holds, and what the connection sent or holds
    // without the printer's acknowledgement.
    qint64 bytes = m_pSocket ? m_pSocket->bytesToWrite() : 0;
#ifdef Q_OS_LINUX
    const int fd = m_pSocket ? int(m_pSocket->socketDescriptor()) : -1;
    int queued = 0;
    if (fd >= 0 && ::ioctl(fd, TIOCOUTQ, &queued) == 0)
        bytes += queued;
#endif
    return bytes;
}

void CSendThread::updateDelivery(bool all)
{
    qint64 acked = m_iStreamWritten;
    if (!all) {
        if (!m_pSocket || m_pSocket->state() != QAbstractSocket::ConnectedState)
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

void CSendThread::showFileProgress(int percent)
{
    if (percent == m_iShownPercent)
        return;
    m_iShownPercent = percent;
    emit SetText(tr("Sending data... ") + QString::number(percent) + QLatin1Char('%'));
    emit SetProgress(percent);
}

void CSendThread::SockBytesWritten()
{
    if (m_bWaitingForRoom && m_pSocket && m_pSocket->bytesToWrite() <= WriteHighWater) {
        m_bWaitingForRoom = false;
        requestStep();
    }
}

void CSendThread::PollDelivery()
{
    if (m_bEnded || !m_pSocket)
        return;
    const qint64 before = m_iStreamAcked;
    updateDelivery();
    if (m_bCancelling) {
        // Once the socket has handed on the cancel, the printer is told that
        // nothing more comes; it reads up to the cancel and closes.
        if (!m_bWriteShut && m_pSocket->bytesToWrite() == 0) {
            m_bWriteShut = true;
#ifdef Q_OS_UNIX
            const int fd = int(m_pSocket->socketDescriptor());
            if (fd >= 0)
                ::shutdown(fd, SHUT_WR);
#endif
        }
        if (m_cancelClock.elapsed() > CancelLingerMs)
            endCancel(false);
        return;
    }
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
        return m_cStepState == stepSend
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
    emit SetText(tr("Wait for acceptance..."));
}

void CSendThread::ReadyRead()
{
    while (!m_bEnded && m_pSocket && m_pSocket->bytesAvailable() > 0) {
        const qint64 room = MaxReceiveBuffer - m_receiveBuffer.size();
        m_receiveBuffer.append(m_pSocket->read(room));
        if (!ParseData())
            return;
    }
}

bool CSendThread::ParseData()
{
    // A cancelled upload waits only for the printer to close.
    if (m_bCancelling)
        m_receiveBuffer.clear();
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
        requestStep();
        return;
    case wordRestart:
        resetWalk();
        requestStep();
        return;
    case wordRefused:
        emit SetText(tr("Refused."));
        finish(false, tr("Refused."));
        return;
    case wordClose:
        fail(socketErrorText(QAbstractSocket::RemoteHostClosedError));
        return;
    case ResumeCode:
        if (m_bPaused) {
            m_bPaused = false;
            m_bPausedByUser = false;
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
        emit SetText(tr("Canceled."));
        finish(false, tr("Canceled."));
        return;
    default:
        return; // codes the printer does not send are ignored
    }
}

void CSendThread::requestStep()
{
    if (m_bEnded || m_bCancelling)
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
    m_bFileStarted = false;
    m_bWaitingForRoom = false;
}

void CSendThread::NextStep()
{
    m_bStepQueued = false;
    if (m_bEnded || m_bCancelling)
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
        if (!sendWord(wordAllDone, QByteArray(), false))
            return;
        // Everything is written; what is left is the printer's reading, so the
        // socket may wait for the connection now.
        m_pPoll->stop();
        while (m_pSocket->bytesToWrite() > 0) {
            if (!m_pSocket->waitForBytesWritten(m_iWriteTimeout)) {
                fail(m_pSocket->state() == QAbstractSocket::ConnectedState
                         ? tr("The printer does not take the data (write timed out).")
                         : socketErrorText(m_pSocket->error()));
                return;
            }
        }
        QString reason;
        if (awaitPrinterClose(&reason)) {
            // The printer read everything and closed in order: all of it arrived.
            updateDelivery(true);
            showFileProgress(100);
            finish(true, QString());
        } else {
            emit SetText(reason);
            finish(false, reason);
        }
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
        m_bFileStarted = true;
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
        if (writeFrame(word.frame(), word.totalLength()))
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
        cancelByUser();
        return;
    default:
        return;
    }
}

void CSendThread::Finish()
{
    if (m_bEnded)
        return;
    if (m_bCancelling) {
        endCancel(false);
        return;
    }
    if (m_pSocket && m_pSocket->state() == QAbstractSocket::ConnectedState) {
        CWord word;
        word.FromChar(nullptr, 0, wordClose);
        if (!SEND(word.frame(), word.totalLength()))
            return;
    }
    finish(false, tr("Canceled."));
}

void CSendThread::cancelByUser()
{
    if (m_bCancelling)
        return;
    m_bCancelling = true;
    m_bStepWanted = false;
    m_bWaitingForRoom = false;
    m_file.close();
    updateDelivery();
    CWord word;
    word.FromChar(nullptr, 0, CancelCode);
    // Behind the data already sent: the printer keeps what came before it.
    if (!writeFrame(word.frame(), word.totalLength()))
        return;
    m_cancelClock.start();
    emit SetText(tr("Cancelling..."));
}

void CSendThread::endCancel(bool readToTheCancel)
{
    // A printer that closed after the cancel read everything before it;
    // otherwise only what it acknowledged has arrived.
    updateDelivery(readToTheCancel);
    const QString text = keptText();
    emit SetText(text);
    finish(false, text);
}

QString CSendThread::keptText() const
{
    if (!m_bFileStarted)
        return tr("Canceled.");
    return keptText(m_iFileDelivered, m_iCurrentFileSize, m_sCurrentFileName);
}

QString CSendThread::keptText(qint64 kept, qint64 size, const QString &name)
{
    const QLocale locale;
    return tr("Canceled: the printer keeps the %1 of %2 bytes of %3 that arrived.")
        .arg(locale.toString(kept), locale.toString(size), name);
}

void CSendThread::SockError(QAbstractSocket::SocketError error)
{
    if (m_bEnded || !m_pSocket)
        return;
    qDebug() << Q_FUNC_INFO << "socket error" << error << m_pSocket->errorString();
    if (m_bCancelling) {
        // The printer closing now is the answer to the cancel.
        endCancel(error == QAbstractSocket::RemoteHostClosedError && m_bWriteShut);
        return;
    }
    fail(socketErrorText(error));
}

void CSendThread::fail(const QString &text)
{
    if (m_bEnded)
        return;
    emit SetText(text);
    finish(false, text);
}

void CSendThread::finish(bool success, const QString &text)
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
    emit Outcome(success, text);
    exit(0);
}

bool CSendThread::awaitPrinterClose(QString *reason)
{
    // The printer never acknowledges the end. Until it has read AllDone it
    // can still cancel, close or drop the connection, and bytes written are
    // not bytes read. So only the sending side is shut, and the upload counts
    // once the printer closes its side in order having said nothing that ends
    // it. Closing here at once would also reset the connection whenever a
    // printer frame is unread, destroying the end of the upload on its way.
    m_pSocket->disconnect(this);
    m_receiveBuffer.append(m_pSocket->readAll());
    if (!takeClosingFrames(reason))
        return false;
#ifdef Q_OS_UNIX
    const int fd = int(m_pSocket->socketDescriptor());
    if (fd < 0 || ::shutdown(fd, SHUT_WR) != 0) {
        *reason = tr("Connection lost.");
        return false;
    }
    // The socket is read directly: only the error of the read tells a reset
    // (the printer dropped what it had not read) from an orderly close.
    qint64 queued = unacknowledged();
    QDeadlineTimer deadline(CloseLingerMs);
    for (;;) {
        if (deadline.hasExpired()) {
            qDebug() << Q_FUNC_INFO << "no close from the printer," << queued
                     << "bytes unacknowledged";
            *reason = tr("The printer did not confirm the end of the upload.");
            return false;
        }
        pollfd p { fd, POLLIN, 0 };
        const int ready = ::poll(&p, 1, int(qBound<qint64>(1, deadline.remainingTime(), 100)));
        // While the printer keeps taking bytes it is not stuck; talk alone
        // does not count.
        const qint64 now = unacknowledged();
        updateDelivery();
        if (now < queued) {
            queued = now;
            deadline.setRemainingTime(CloseLingerMs);
        }
        if (ready <= 0)
            continue;
        char bytes[MaxPrinterFrame];
        const qint64 room = MaxReceiveBuffer - m_receiveBuffer.size();
        const ssize_t got = ::recv(fd, bytes, size_t(qMin<qint64>(room, sizeof bytes)), 0);
        if (got > 0) {
            m_receiveBuffer.append(bytes, int(got));
            if (!takeClosingFrames(reason))
                return false;
            continue;
        }
        if (got == 0) {
            if (m_receiveBuffer.isEmpty())
                return true;
            *reason = tr("The printer sent data that is not a transfer frame.");
            return false;
        }
        const int error = errno;
        if (error == EINTR || error == EAGAIN || error == EWOULDBLOCK)
            continue;
        qDebug() << Q_FUNC_INFO << "read after the end failed, errno" << error;
        *reason = error == ECONNRESET
            ? tr("The printer dropped the connection before it had read the whole upload.")
            : tr("Connection lost.");
        return false;
    }
#else
    // Without direct access a close is all that can be seen.
    QDeadlineTimer deadline(CloseLingerMs);
    while (m_pSocket->state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        m_pSocket->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        m_receiveBuffer.append(m_pSocket->readAll());
        if (!takeClosingFrames(reason))
            return false;
    }
    if (m_pSocket->state() == QAbstractSocket::ConnectedState) {
        *reason = tr("The printer did not confirm the end of the upload.");
        return false;
    }
    return true;
#endif
}

bool CSendThread::takeClosingFrames(QString *reason)
{
    // After AllDone only frames that end the upload matter: whatever the
    // printer meant to cancel, refuse or close was not read to the end.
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
            *reason = tr("Canceled.");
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
