#include "transfersession.h"

#include <QDir>
#include <QTcpSocket>
#include <QTimer>

#include "cword.h"
#include "simlog.h"

namespace {
// Unread bytes the session lets the socket hold; a stalled session stops
// reading, and this bound makes the host's writes back up.
constexpr qint64 ReadBufferSize = 64 * 1024;
// How long a session that ends the upload itself waits for the host to go.
constexpr int LingerMs = 10000;
// File data is stored in blocks of this size, as a copy to disk would write.
constexpr int StoreBlock = 64 * 1024;
// A slow printer reads its share this often.
constexpr int SlowTickMs = 20;
} // namespace

TransferSession::TransferSession(QTcpSocket *socket, const QString &storage,
                                 const Misbehaviour &misbehaviour, int number, QObject *parent)
    : QObject(parent), m_pSocket(socket), m_storage(storage), m_misbehaviour(misbehaviour)
{
    m_pSocket->setParent(this);
    m_pSocket->setReadBufferSize(ReadBufferSize);
    // A session that will stall keeps a small kernel buffer too, so the host's
    // writes back up after a few megabytes instead of tens.
    m_slowRate = m_misbehaviour.value(QStringLiteral("slow-read"));
    if (m_misbehaviour.has(QStringLiteral("stall-at")) || m_slowRate > 0)
        m_pSocket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption,
                                   int(ReadBufferSize));
    if (m_slowRate > 0) {
        auto *tick = new QTimer(this);
        connect(tick, &QTimer::timeout, this, &TransferSession::readSlowly);
        tick->start(SlowTickMs);
    }
    connect(m_pSocket, &QTcpSocket::readyRead, this, &TransferSession::onReadyRead);
    connect(m_pSocket, &QTcpSocket::disconnected, this, &TransferSession::onDisconnected);
    if (!SimLog::traceDir().isEmpty()) {
        m_trace.setFileName(
            QStringLiteral("%1/transfer-%2.bin").arg(SimLog::traceDir()).arg(number));
        m_trace.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    SimLog::line(QStringLiteral("transfer: connected %1").arg(number));
}

TransferSession::~TransferSession() = default;

QString TransferSession::text(const QByteArray &payload)
{
    QByteArray bytes = payload;
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes);
}

bool TransferSession::isSafeName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

QString TransferSession::currentFolder() const
{
    QString path = m_storage;
    for (const QString &folder : m_folders)
        path += QLatin1Char('/') + folder;
    return path;
}

void TransferSession::sendRaw(const QByteArray &bytes)
{
    if (m_pSocket->state() == QAbstractSocket::ConnectedState)
        m_pSocket->write(bytes);
}

void TransferSession::send(char type, const QByteArray &payload, bool withPayload)
{
    CWord word;
    word.FromChar(withPayload ? payload.constData() : nullptr, payload.size(), type);
    sendRaw(QByteArray(word.frame(), word.totalLength()));
}

void TransferSession::end(const QString &event, bool linger)
{
    if (m_ended)
        return;
    m_ended = true;
    closeFile();
    if (!event.isEmpty())
        SimLog::line(event);
    if (!linger) {
        m_pSocket->disconnectFromHost();
        return;
    }
    // Ending from this side: let the host read why before the link goes,
    // since data arriving at a closed socket resets the connection.
    m_pSocket->flush();
    QTimer::singleShot(LingerMs, this, [this]() { m_pSocket->abort(); });
}

void TransferSession::onDisconnected()
{
    // Whatever arrived before the host closed is still taken, as a printer
    // reads its input to the end; a reset connection has lost it already.
    if (!m_ended) {
        m_stalled = false;
        const QByteArray rest = m_pSocket->readAll();
        if (m_trace.isOpen()) {
            m_trace.write(rest);
            m_trace.flush();
        }
        m_buffer.append(rest);
        parseBuffered();
    }
    closeFile();
    SimLog::line(QStringLiteral("transfer: disconnected"));
    deleteLater();
}

void TransferSession::onReadyRead()
{
    if (m_ended) {
        m_pSocket->readAll(); // lingering: the host's last frames are dropped
        return;
    }
    if (m_slowRate > 0)
        return; // the slow reader takes its share on its own tick
    // Frames already buffered go first: a session that stopped reading for a
    // while may have left some there.
    while (parseBuffered() && !m_stalled && m_pSocket->bytesAvailable() > 0) {
        // Read straight behind what is buffered, as a receiver that keeps up
        // with a fast host would.
        const int kept = m_buffer.size();
        m_buffer.resize(kept + int(qMin(m_pSocket->bytesAvailable(), ReadBufferSize)));
        const qint64 got = m_pSocket->read(m_buffer.data() + kept, m_buffer.size() - kept);
        m_buffer.resize(kept + int(qMax<qint64>(0, got)));
        if (m_trace.isOpen() && got > 0) {
            m_trace.write(m_buffer.constData() + kept, got);
            m_trace.flush();
        }
    }
}

void TransferSession::readSlowly()
{
    if (m_ended || m_stalled || !parseBuffered())
        return;
    const qint64 share = qMax<qint64>(1, m_slowRate * SlowTickMs / 1000);
    const QByteArray got = m_pSocket->read(share);
    if (got.isEmpty())
        return;
    if (m_trace.isOpen()) {
        m_trace.write(got);
        m_trace.flush();
    }
    m_buffer.append(got);
    parseBuffered();
}

bool TransferSession::parseBuffered()
{
    // Frames are taken from a moving position and the buffer is shortened
    // once at the end: cutting every frame off its front would move the rest
    // of the buffer for each one.
    int pos = 0;
    bool going = true;
    while (going && !m_ended && !m_stalled && pos < m_buffer.size()) {
        int length = 0;
        const CWord::Check check = CWord::checkFrame(
            m_buffer.constData() + pos, m_buffer.size() - pos, CWord::MaxFrameSize, &length);
        if (check == CWord::Check::Incomplete)
            break;
        CWord word;
        // A complete frame lies inside the buffer, so the parser never reads
        // past it.
        if (check == CWord::Check::Malformed || !word.FromChar(m_buffer.constData() + pos)) {
            end(QStringLiteral("error: malformed frame from the host"));
            going = false;
            break;
        }
        pos += length;
        going = handleFrame(word.type(),
                            QByteArray::fromRawData(word.payload(), word.payloadLength()));
    }
    m_buffer.remove(0, pos);
    return going && !m_ended;
}

bool TransferSession::handleFrame(char type, const QByteArray &payload)
{
    const bool silent = m_misbehaviour.has(QStringLiteral("silent"));

    switch (type) {
    case wordHostName:
        SimLog::line(QStringLiteral("transfer: host %1").arg(text(payload)));
        return true;
    case wordFileCount:
    case wordTotalSize:
        SimLog::line(
            QStringLiteral("transfer: %1 %2")
                .arg(type == wordFileCount ? QStringLiteral("files") : QStringLiteral("bytes"),
                     text(payload)));
        return true;
    case wordInfoEnd:
        m_announced = true;
        if (!silent)
            answerAnnouncement();
        return !m_ended;
    case wordFolderName: {
        const QString name
            = QString::fromUtf8(payload.constData(), payload.size()); // keeps a NUL, refused below
        if (!isSafeName(name)) {
            send(CancelCode);
            end(QStringLiteral("error: unsafe folder name refused"), true);
            return false;
        }
        m_folders << name;
        QDir().mkpath(currentFolder());
        SimLog::line(QStringLiteral("transfer: folder %1").arg(m_folders.join(QLatin1Char('/'))));
        return true;
    }
    case wordFolderEnd:
        if (!m_folders.isEmpty())
            m_folders.removeLast();
        return true;
    case wordFileName:
        m_fileName = QString::fromUtf8(payload.constData(), payload.size());
        if (!isSafeName(m_fileName)) {
            send(CancelCode);
            end(QStringLiteral("error: unsafe file name refused"), true);
            return false;
        }
        return true;
    case wordFileSize:
        m_fileSize = text(payload).toLongLong();
        return true;
    case wordFileReady:
        ++m_filesAnnounced;
        SimLog::line(QStringLiteral("transfer: announced %1 %2").arg(m_fileName).arg(m_fileSize));
        if (!silent)
            answerFileReady();
        return !m_ended;
    case wordFileData:
        onFileData(payload);
        return !m_ended;
    case wordFileEnd: {
        if (!storePending()) {
            send(CancelCode);
            end(QStringLiteral("error: the file cannot be written"), true);
            return false;
        }
        const qint64 size = m_file.size();
        m_file.close();
        QStringList rel = m_folders;
        rel << m_fileName;
        SimLog::line(QStringLiteral("stored: %1 %2").arg(rel.join(QLatin1Char('/'))).arg(size));
        return true;
    }
    case wordAllDone:
        end(QStringLiteral("upload: done"));
        return false;
    case wordClose:
        end(QStringLiteral("upload: closed by host"));
        return false;
    case PauseCode:
        SimLog::line(QStringLiteral("transfer: host paused"));
        if (!silent)
            send(PauseCode); // acknowledged
        return true;
    case ResumeCode:
        SimLog::line(QStringLiteral("transfer: host resumed"));
        if (!silent)
            send(ResumeCode);
        return true;
    case CancelCode:
        end(QStringLiteral("upload: cancelled by host"));
        return false;
    default:
        SimLog::line(QStringLiteral("transfer: ignored frame type %1").arg(int(type)));
        return true;
    }
}

void TransferSession::answerAnnouncement()
{
    if (m_misbehaviour.has(QStringLiteral("refuse"))) {
        send(wordRefused);
        end(QStringLiteral("upload: refused"), true);
        return;
    }
    if (m_misbehaviour.has(QStringLiteral("garbage-header"))) {
        sendRaw(QByteArray("GARBAGE-GARBAGE-GARBAGE\n"));
        SimLog::line(QStringLiteral("transfer: sent garbage"));
        return;
    }
    if (m_misbehaviour.has(QStringLiteral("long-frame"))) {
        // Claims 50 bytes but carries the header of a 7-byte frame.
        sendRaw(QByteArray("50\t1\n\x08\0X", 7));
        SimLog::line(QStringLiteral("transfer: sent a frame longer than its data"));
        return;
    }
    send(wordAccepted);
}

void TransferSession::answerFileReady()
{
    if (!m_triggered.contains(QStringLiteral("restart-file"))
        && m_filesAnnounced == m_misbehaviour.value(QStringLiteral("restart-file"), -1)) {
        // The host waits for Go now, so nothing of the old walk is in flight.
        m_triggered << QStringLiteral("restart-file");
        m_folders.clear();
        send(wordRestart);
        SimLog::line(QStringLiteral("transfer: restart"));
        return;
    }
    const QString path = currentFolder() + QLatin1Char('/') + m_fileName;
    qint64 offset = 0;
    if (m_filesAnnounced == 1 && m_misbehaviour.has(QStringLiteral("resume-at")))
        offset = m_misbehaviour.value(QStringLiteral("resume-at"));

    m_file.setFileName(path);
    const QIODevice::OpenMode mode = QIODevice::Unbuffered
        | (offset > 0 ? QIODevice::ReadWrite : QIODevice::WriteOnly | QIODevice::Truncate);
    m_pending.clear();
    m_pending.reserve(StoreBlock); // kept when emptied
    if (!m_file.open(mode) || (offset > 0 && (!m_file.resize(offset) || !m_file.seek(offset)))) {
        send(CancelCode);
        end(QStringLiteral("error: cannot store %1").arg(m_fileName), true);
        return;
    }

    auto go = [this, offset]() {
        if (m_ended)
            return;
        if (offset > 0) {
            SimLog::line(QStringLiteral("transfer: resume %1 at %2").arg(m_fileName).arg(offset));
            send(wordResumeAt, QByteArray::number(offset), true);
        } else {
            send(wordGo);
            if (m_misbehaviour.has(QStringLiteral("double-go")))
                send(wordGo);
        }
    };
    const qint64 delay = m_misbehaviour.value(QStringLiteral("go-delay"));
    if (delay > 0)
        QTimer::singleShot(int(delay), this, go);
    else
        go();
}

bool TransferSession::storePending()
{
    const bool stored = m_pending.isEmpty() || m_file.write(m_pending) == m_pending.size();
    m_pending.resize(0);
    return stored;
}

void TransferSession::closeFile()
{
    if (m_file.isOpen()) {
        storePending();
        m_file.close();
    }
}

void TransferSession::onFileData(const QByteArray &data)
{
    if (m_file.isOpen())
        m_pending.append(data);
    if (!m_file.isOpen() || (m_pending.size() >= StoreBlock && !storePending())) {
        send(CancelCode);
        end(QStringLiteral("error: data without a file, or the file cannot be written"), true);
        return;
    }
    m_dataBytes += data.size();
    afterData();
}

void TransferSession::afterData()
{
    auto due = [this](const char *name) {
        const QString key = QLatin1String(name);
        if (!m_misbehaviour.has(key) || m_triggered.contains(key)
            || m_dataBytes < m_misbehaviour.value(key))
            return false;
        m_triggered << key;
        return true;
    };

    if (due("drop-at")) {
        SimLog::line(QStringLiteral("transfer: dropping the connection"));
        m_ended = true;
        m_pSocket->abort();
        return;
    }
    if (due("close-at")) {
        send(wordClose);
        end(QStringLiteral("upload: closed by printer"), true);
        return;
    }
    if (due("cancel-at")) {
        send(CancelCode);
        end(QStringLiteral("upload: cancelled by printer"), true);
        return;
    }
    if (due("stall-at")) {
        m_stalled = true;
        SimLog::line(QStringLiteral("transfer: stalled"));
        return;
    }
    if (due("nap-at")) {
        // Busy for a while (say, writing to its card); then it says it is
        // back and reads on.
        m_stalled = true;
        SimLog::line(QStringLiteral("transfer: napping"));
        const int ms = int(m_misbehaviour.value(QStringLiteral("nap-ms"), 1000));
        QTimer::singleShot(ms, this, [this]() {
            if (m_ended)
                return;
            m_stalled = false;
            send(ResumeCode);
            SimLog::line(QStringLiteral("transfer: awake"));
            onReadyRead();
        });
        return;
    }
    if (due("pause-at")) {
        send(PauseCode);
        SimLog::line(QStringLiteral("transfer: printer paused"));
        const int ms = int(m_misbehaviour.value(QStringLiteral("pause-ms"), 300));
        QTimer::singleShot(ms, this, [this]() {
            if (m_ended)
                return;
            send(ResumeCode);
            SimLog::line(QStringLiteral("transfer: printer resumed"));
        });
    }
}
