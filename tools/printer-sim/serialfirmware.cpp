/*
 * Plays the printer's end of a serial line on a pseudo-terminal. The notifier on the master
 * descriptor wakes onReadable, which gathers bytes in m_buffer, cuts them at LF and gives each
 * line to handleLine. Replies leave through answer, which writes at once, in a slept burst or
 * through the m_held queue, as the misbehaviour options say. An upload is state kept between
 * lines: a start line opens m_file, body lines append to it and the end line closes it. open must
 * succeed first, and reading and ticks need a running event loop.
 */
#include "serialfirmware.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "simlog.h"

namespace {

// The longest line the firmware buffers; a body line is about 1040 bytes.
constexpr int MaxLine = 64 * 1024;

// XORs the characters of the hex text itself, not the bytes it encodes: "3132" gives 0x33 ^ 0x31 ^
// 0x33 ^ 0x32 = 3.
int checksum(const QByteArray &hex)
{
    int sum = 0;
    for (const char c : hex) {
        if (c == '*')
            break;
        // Where char is signed, a byte above 0x7F would turn the sum negative without the cast.
        sum ^= static_cast<unsigned char>(c);
    }
    return sum;
}

// Must pass before QByteArray::fromHex is used, which skips foreign characters silently. Empty
// text passes, so a body line may carry no data.
bool isHex(const QByteArray &text)
{
    if (text.size() % 2 != 0)
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// The name is appended to the storage path, so it has to be a single path component.
bool isSafeName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

} // namespace

SerialFirmware::SerialFirmware(const QString &storage, const Misbehaviour &misbehaviour,
                               QObject *parent)
    : QObject(parent), m_storage(storage), m_misbehaviour(misbehaviour)
{ }

SerialFirmware::~SerialFirmware()
{
    closeUpload();
    // The link may have been pointed at another device since open, and then it is left alone.
    if (!m_linkPath.isEmpty() && QFileInfo(m_linkPath).symLinkTarget() == m_devicePath)
        QFile::remove(m_linkPath);
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

// On failure m_error tells why, and descriptors already opened stay with the destructor.
bool SerialFirmware::open(const QString &linkPath)
{
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_error = QStringLiteral("openpty: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    // Raw line until the host sets it up itself: no echo, no line editing.
    struct termios tio;
    // With echo on, each reply written to the master would come back on it as if the host had sent
    // it.
    if (::tcgetattr(m_slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(m_slave, TCSANOW, &tio);
    }
    // The simulator keeps the device open, so the line survives the host
    // closing and reopening it.
    m_devicePath = QString::fromLocal8Bit(name);

    if (!linkPath.isEmpty()) {
        const QFileInfo link(linkPath);
        // exists() follows the link and is false when its device is gone, so a stale link is found
        // only by isSymLink. It has to go, because QFile::link does not overwrite.
        if (link.exists() || link.isSymLink()) {
            if (!link.isSymLink()) {
                m_error = QStringLiteral("%1 exists and is not a symbolic link").arg(linkPath);
                return false;
            }
            QFile::remove(linkPath);
        }
        if (!QFile::link(m_devicePath, linkPath)) {
            m_error = QStringLiteral("cannot link %1").arg(linkPath);
            return false;
        }
        // Set only once the link is made, so the destructor cannot remove one that open did not
        // create. The absolute path still holds if the working directory changes.
        m_linkPath = link.absoluteFilePath();
    }

    if (!SimLog::traceDir().isEmpty()) {
        m_trace.setFileName(SimLog::traceDir() + QStringLiteral("/serial.log"));
        m_trace.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    if (m_misbehaviour.has(QStringLiteral("adapter-tick"))) {
        // The adapter's timer runs on its own, whatever the printer does.
        m_pTick = new QTimer(this);
        m_pTick->setTimerType(Qt::PreciseTimer);
        const qint64 tickMs = m_misbehaviour.value(QStringLiteral("adapter-tick"));
        // Zero or less means 16 ms, and longer ticks are cut to one second: 5000 becomes 1000.
        m_pTick->setInterval(tickMs > 0 ? int(qMin<qint64>(tickMs, 1000)) : 16);
        connect(m_pTick, &QTimer::timeout, this, &SerialFirmware::passOnTick);
        m_pTick->start();
    }
    m_pNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &SerialFirmware::onReadable);
    return true;
}

void SerialFirmware::onReadable()
{
    char chunk[4096];
    // Reads until nothing is left, which ends only because open made the master non-blocking;
    // otherwise the last read would stall the event loop.
    for (;;) {
        const ssize_t n = ::read(m_master, chunk, sizeof chunk);
        if (n <= 0) {
            // EIO only while no one holds the device, which the simulator does.
            if (n < 0 && errno != EAGAIN && errno != EINTR && errno != EIO)
                SimLog::line(QStringLiteral("serial: read error"));
            break;
        }
        m_buffer.append(chunk, int(n));
    }
    int nl;
    while ((nl = m_buffer.indexOf('\n')) >= 0) {
        QByteArray line = m_buffer.left(nl);
        m_buffer.remove(0, nl + 1);
        // Lines ending in CR LF are thus served like those ending in LF.
        if (line.endsWith('\r'))
            line.chop(1);
        handleLine(line);
    }
    // Complete lines are already gone, so only an unfinished one is measured. What still arrives
    // of it, up to its LF, is taken as a new line.
    if (m_buffer.size() > MaxLine) {
        SimLog::line(QStringLiteral("serial: dropped an overlong line"));
        m_buffer.clear();
    }
}

void SerialFirmware::writeMaster(const QByteArray &bytes)
{
    if (m_master < 0)
        return;
    const ssize_t n = ::write(m_master, bytes.constData(), size_t(bytes.size()));
    // When the host does not read and the terminal's buffer is full, write takes a part or
    // nothing; the rest is logged and not sent again.
    if (n != bytes.size())
        SimLog::line(QStringLiteral("serial: answer not written"));
}

// Sends one piece per tick, oldest first. The timer also runs while nothing is held, so the first
// piece of a reply waits anything up to a full interval.
void SerialFirmware::passOnTick()
{
    if (!m_held.isEmpty())
        writeMaster(m_held.takeFirst());
}

void SerialFirmware::answer(const QByteArray &text)
{
    if (m_pTick) {
        // The printer's bytes reach the adapter over a few ticks; the host
        // sees each tick's share only when the timer fires.
        const int third = qMax(1, text.size() / 3);
        // The last piece takes the remainder: 8 bytes are cut into 2, 2 and 4. Texts of one or two
        // bytes leave empty pieces, which are not queued and so cost no tick.
        for (const QByteArray &piece :
             { text.left(third), text.mid(third, third), text.mid(2 * third) }) {
            if (!piece.isEmpty())
                m_held << piece;
        }
        return;
    }
    if (!m_misbehaviour.has(QStringLiteral("burst"))) {
        writeMaster(text);
        return;
    }
    // Three pieces, 3 ms apart: the host must wait for the line to go quiet.
    // The pauses are slept here, not timed by the event loop, and measured:
    // a busy machine may oversleep them, and tests learn the longest.
    const int third = qMax(1, text.size() / 3);
    QElapsedTimer clock;
    clock.start();
    writeMaster(text.left(third));
    qint64 written = clock.nsecsElapsed();
    qint64 longest = 0;
    for (const QByteArray &piece : { text.mid(third, third), text.mid(2 * third) }) {
        ::usleep(3000);
        writeMaster(piece);
        // Measured from the end of one write to the end of the next, so the sleep, its overshoot
        // and the write itself all count.
        const qint64 now = clock.nsecsElapsed();
        longest = qMax(longest, now - written);
        written = now;
    }
    SimLog::line(QStringLiteral("serial: burst, longest pause %1 us").arg(longest / 1000));
}

void SerialFirmware::closeUpload()
{
    if (m_file.isOpen())
        m_file.close();
}

void SerialFirmware::handleLine(const QByteArray &line)
{
    if (m_trace.isOpen()) {
        m_trace.write(line + '\n');
        m_trace.flush();
    }
    // The trace is already written here, so even a silent printer records what the host sent.
    if (m_misbehaviour.has(QStringLiteral("silent")))
        return;

    if (line == "WHO ARE YOU") {
        SimLog::line(QStringLiteral("serial: detection"));
        answer(m_misbehaviour.has(QStringLiteral("lowercase")) ? "it is me printer-sim\n"
                                                               : "IT IS ME printer-sim\n");
        return;
    }
    if (line.startsWith("COMMAND:")) {
        const QByteArray request = line.mid(8);
        const QByteArray method = request.left(request.indexOf(':'));
        SimLog::line(QStringLiteral("serial: command %1").arg(QString::fromLocal8Bit(method)));
        if (m_handler)
            answer(m_handler(request));
        else
            answer("ERROR:" + method + ":remote control is not available:\n");
        return;
    }
    if (line.startsWith("FILE_START:")) {
        // QFile takes a new name only while closed, so an upload still open ends here and keeps
        // what it stored.
        closeUpload();
        m_fileName = QString::fromLocal8Bit(line.mid(11));
        m_linesTaken = 0;
        m_respondsGiven = 0;
        // After a refusal m_file stays closed, so later body lines get CANCEL and the end line
        // gets ERROR.
        if (!isSafeName(m_fileName)) {
            SimLog::line(QStringLiteral("serial: unsafe file name refused"));
            answer("ERROR:bad file name\n");
            return;
        }
        m_file.setFileName(m_storage + QLatin1Char('/') + m_fileName);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            answer("ERROR:cannot store the file\n");
            return;
        }
        SimLog::line(QStringLiteral("serial: start %1").arg(m_fileName));
        answer("OK\n");
        return;
    }
    if (line.startsWith("FILE_BODY_B:")) {
        answer(bodyAnswer(line.mid(12), true));
        return;
    }
    if (line.startsWith("FILE_BODY:")) {
        answer(bodyAnswer(line.mid(10), false));
        return;
    }
    if (line == "FILE_END:") {
        // Asked before closeUpload, after which isOpen is false. Here -1 means that no upload was
        // open and leads to ERROR, while an empty file has size 0 and is answered OK.
        const qint64 size = m_file.isOpen() ? m_file.size() : -1;
        closeUpload();
        SimLog::line(QStringLiteral("serial: end %1 %2 lines %3")
                         .arg(m_fileName)
                         .arg(size)
                         .arg(m_linesTaken));
        answer(m_misbehaviour.has(QStringLiteral("fileend-error")) || size < 0 ? "ERROR\n"
                                                                               : "OK\n");
        return;
    }
    answer("ERROR:unknown line\n");
}

// The answer steers the host: OK means stored, RESPOND leaves file and line count as they were so
// the same line can come again, and CANCEL gives up. CANCEL does not close the file; the end line
// or the next start does.
QByteArray SerialFirmware::bodyAnswer(const QByteArray &body, bool binary)
{
    if (!m_file.isOpen())
        return "CANCEL\n";
    // Lines count from 1: a value of 3 stores two lines and cancels the third. The count then
    // stands still, so further lines are cancelled too. The default of -1 matches no line.
    if (m_misbehaviour.value(QStringLiteral("serial-cancel"), -1) == m_linesTaken + 1) {
        SimLog::line(QStringLiteral("serial: cancel at line %1").arg(m_linesTaken + 1));
        return "CANCEL\n";
    }
    // With a value of 2, a line is refused twice and examined at its third sending. The count
    // starts again only after a line is stored.
    if (m_respondsGiven < m_misbehaviour.value(QStringLiteral("respond"), 0)) {
        ++m_respondsGiven;
        return "RESPOND\n";
    }
    // "3132:3" splits into the hex text "3132" and the decimal checksum 3. Without a colon ok
    // stays false, which ends in RESPOND.
    const int colon = body.lastIndexOf(':');
    const QByteArray hex = colon < 0 ? QByteArray() : body.left(colon);
    bool ok = false;
    const int given = colon < 0 ? -1 : body.mid(colon + 1).toInt(&ok);
    if (!ok || !isHex(hex) || given != checksum(hex)
        || m_misbehaviour.has(QStringLiteral("bad-checksum")))
        return "RESPOND\n";

    QByteArray data = QByteArray::fromHex(hex);
    if (!binary) {
        // UTF-16 code units, low byte first: stored as a UTF-8 line.
        QString text;
        // The bytes AC 20 become the unit 0x20AC, the euro sign. Units are joined before toUtf8
        // runs, so surrogate pairs spread over two of them convert correctly.
        for (int i = 0; i + 1 < data.size(); i += 2)
            text.append(QChar(ushort(uchar(data[i]) | (uchar(data[i + 1]) << 8))));
        data = text.toUtf8() + '\n';
    }
    if (m_file.write(data) != data.size())
        return "CANCEL\n";
    ++m_linesTaken;
    m_respondsGiven = 0;
    return "OK\n";
}
