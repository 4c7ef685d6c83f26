// Printer window figures: a 100 MB G-code upload to printer-sim through the
// network upload thread beside a plain TCP copy of the same bytes on the
// same machine, and the camera viewer on a 640x480 MJPEG stream at 30 frames
// a second (frames shown per second, CPU time per frame).
// Usage: bench_printerwindows [upload MB] [camera seconds] [upload rounds]
// The copy and the upload take turns for the given rounds (default 3), so
// both meet the same machine load; the table gives the median round of each
// and the range.

#include "cglobalsettings.h"
#include "csendthread.h"
#include "videoviewerform.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardItemModel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVector>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

// Runs printer-sim from the build's program folder until destroyed.
class Simulator
{
public:
    // Gathers the simulator's "key: value" lines for port() and succeeds once a line "ready"
    // arrives. Returns false if the process does not start within 10 seconds or "ready" does not
    // come within 30.
    bool start(const QStringList &args)
    {
        m_process.setProgram(QStringLiteral(VC_BIN_DIR "/printer-sim"));
        m_process.setArguments(args);
        // Errors go straight to our own stderr, so the output parsed below holds only the
        // simulator's standard output.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        QElapsedTimer clock;
        clock.start();
        QByteArray out;
        while (clock.elapsed() < 30000) {
            m_process.waitForReadyRead(100);
            out += m_process.readAllStandardOutput();
            // The whole output is split again on each pass. A line that arrived in two pieces may
            // first store a cut value, and the next pass overwrites it with the full one.
            for (const QByteArray &line : out.split('\n')) {
                const int colon = line.indexOf(": ");
                if (colon > 0)
                    m_values.insert(QString::fromUtf8(line.left(colon)),
                                    QString::fromUtf8(line.mid(colon + 2)).trimmed());
                if (line.trimmed() == "ready")
                    return true;
            }
        }
        return false;
    }
    // Asks the process to end, kills it after 5 seconds, and waits again so that a killed process
    // is reaped before m_process goes.
    ~Simulator()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    // Meaningful only after start() returned true; an unknown key gives 0, because an empty string
    // converts to 0.
    quint16 port(const QString &key) const { return quint16(m_values.value(key).toUInt()); }

private:
    QProcess m_process;
    QHash<QString, QString> m_values;
};

// User plus system time of all threads of this process, so decoding in the viewer's capture thread
// counts, while printer-sim, a process of its own, does not. Only differences between two calls
// are of use.
double cpuSeconds()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Builds one block of just over 1 MiB and repeats it until the file has exactly the given size.
// The last piece is cut to fit and may end in the middle of a line: 100,000,000 bytes take 95
// whole blocks and part of another.
bool writeGCode(const QString &path, qint64 bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray block;
    int n = 0;
    // The moduli vary the digits from line to line; n = 100 gives "G1 X103.0 Y61 E3.1000".
    for (; block.size() < (1 << 20); ++n)
        block += "G1 X" + QByteArray::number(100 + n % 97) + "." + QByteArray::number(n % 10)
            + " Y" + QByteArray::number(50 + n % 89) + " E" + QByteArray::number(n * 0.031, 'f', 4)
            + "\n";
    for (qint64 written = 0; written < bytes;) {
        const qint64 chunk = qMin<qint64>(block.size(), bytes - written);
        if (f.write(block.constData(), chunk) != chunk)
            return false;
        written += chunk;
    }
    return true;
}

// Reads a file and writes it to a local TCP socket whose other end stores
// it, in 64 KiB blocks; seconds taken. The receiver reads as printer-sim
// does (at most 64 KiB buffered by the socket, into one reused buffer) and
// stores every byte, so the two differ only by the transfer frames.
double plainCopy(const QString &source, const QString &target)
{
    // Hands the listening port from the receiver to this thread: 0 means not listening yet, -1
    // that listening failed. The receiver holds it by reference, so both ways out join the thread
    // first.
    std::atomic<int> port { 0 };
    std::thread receiver([&port, target] {
        // Server and socket are made inside the thread that uses them, as Qt requires. No event
        // loop runs here, hence the blocking waitFor calls.
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost)) {
            port = -1;
            return;
        }
        port = server.serverPort();
        if (!server.waitForNewConnection(10000))
            return;
        // Declared after the server and so destroyed before it; the socket is then already gone
        // when the server deletes its children.
        std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
        socket->setReadBufferSize(64 * 1024);
        QFile out(target);
        out.open(QIODevice::WriteOnly);
        QByteArray chunk(64 * 1024, Qt::Uninitialized);
        // Bytes may still be buffered after the sender disconnects, so the loop goes on until both
        // the connection and the buffer are at an end.
        while (socket->state() == QAbstractSocket::ConnectedState || socket->bytesAvailable() > 0) {
            if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(5000))
                break;
            const qint64 n = socket->read(chunk.data(), chunk.size());
            if (n > 0)
                out.write(chunk.constData(), n);
        }
    });
    while (port == 0)
        QThread::msleep(1);
    if (port < 0) {
        receiver.join();
        return -1;
    }
    // Started only now, so that thread start and listening stay out of the figure.
    QElapsedTimer clock;
    clock.start();
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, quint16(int(port)));
    client.waitForConnected(10000);
    QFile in(source);
    in.open(QIODevice::ReadOnly);
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    qint64 n;
    while ((n = in.read(buffer.data(), buffer.size())) > 0) {
        client.write(buffer.constData(), n);
        // Keeps at most 256 KiB (4 * 65536) waiting in the socket. Without an event loop, these
        // waits are also what moves the data out.
        while (client.bytesToWrite() > 4 * buffer.size())
            client.waitForBytesWritten(10000);
    }
    while (client.bytesToWrite() > 0)
        client.waitForBytesWritten(10000);
    // The disconnect ends the receiver's loop, and the join makes the time include its last writes
    // to the file.
    client.disconnectFromHost();
    receiver.join();
    return clock.elapsed() / 1000.0;
}

// Whether two files hold the same bytes.
bool sameContent(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    // The sizes are equal by now, so both files reach their end together; two empty files count as
    // the same.
    while (!fa.atEnd()) {
        if (fa.read(1 << 20) != fb.read(1 << 20))
            return false;
    }
    return true;
}

// Uploads one file through a CSendThread and returns the seconds from its start until its finished
// signal is handled here; *ok receives the thread's own verdict. The model lives on this stack, so
// the thread must have ended before the return.
double threadUpload(const QString &source, quint16 port, bool *ok)
{
    QStandardItemModel files;
    files.appendRow(new QStandardItem(source));
    auto *thread = new CSendThread(QStringLiteral("127.0.0.1"), port, &files);
    thread->setStackSize(100000);
    quint64 bytes = 0;
    QObject::connect(thread, &CSendThread::Bytes, [&bytes](uint n) { bytes += n; });
    QEventLoop loop;
    // Connected before start(), so the signal cannot be missed: it is queued to this thread, and
    // loop.exec() picks it up even if the upload ends first.
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    thread->start();
    loop.exec();
    const double seconds = clock.elapsed() / 1000.0;
    // finished is emitted just before the thread really ends, and a QThread must not be deleted
    // while it still runs.
    thread->wait();
    *ok = thread->succeeded();
    delete thread;
    return seconds;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The libraries' debug lines would only mix into the table.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    const qint64 mib = argc > 1 ? QString(argv[1]).toLongLong() : 100;
    const int cameraSeconds = argc > 2 ? QString(argv[2]).toInt() : 10;
    // At least one round, since the medians below index into the lists.
    const int rounds = qMax(1, argc > 3 ? QString(argv[3]).toInt() : 3);
    // Decimal megabytes, matching the division by 1e6 in the table: 100 gives 100,000,000 bytes.
    const qint64 size = mib * 1000 * 1000;

    QTemporaryDir dir;
    const QString source = dir.filePath("bench.gcode");
    if (!writeGCode(source, size)) {
        std::fprintf(stderr, "cannot write the G-code file\n");
        return 1;
    }

    QDir().mkpath(dir.filePath("storage"));
    const QString stored = dir.filePath("storage/bench.gcode");
    const QString copied = dir.filePath("copy.gcode");
    QVector<double> plain, upload;
    bool ok = true;
    {
        // Lives in its own block, so this simulator has stopped before the camera's one starts.
        Simulator sim;
        if (!sim.start({ "--storage", dir.filePath("storage") })) {
            std::fprintf(stderr, "printer-sim did not start\n");
            return 1;
        }
        for (int round = 0; round < rounds; ++round) {
            plain << plainCopy(source, copied);
            ok = ok && sameContent(source, copied);
            // Removed each round, so a later comparison cannot pass on a file left from an earlier
            // one.
            QFile::remove(copied);
            bool sent = false;
            upload << threadUpload(source, sim.port("transfer-port"), &sent);
            // Once false, ok stays false: later rounds are still timed, but their files are no
            // longer compared.
            ok = ok && sent && sameContent(source, stored);
            QFile::remove(stored);
        }
    }
    // Sorted for the median and for the range; with an even number of rounds the upper of the two
    // middle values is taken, the third of four.
    std::sort(plain.begin(), plain.end());
    std::sort(upload.begin(), upload.end());
    const double plainMedian = plain.at(plain.size() / 2);
    const double uploadMedian = upload.at(upload.size() / 2);
    std::printf("%-44s %8s %8s %8s %15s\n", "upload (loopback), median of rounds", "MB", "seconds",
                "MB/s", "MB/s min-max");
    // Needs the seconds sorted upwards: the last and longest time gives the lowest rate. 100 MB in
    // 0.5 s shows as 200.0 MB/s.
    auto row = [size](const char *name, const QVector<double> &seconds, double median) {
        std::printf("%-44s %8.1f %8.3f %8.1f %7.1f-%-7.1f\n", name, size / 1e6, median,
                    size / 1e6 / median, size / 1e6 / seconds.last(), size / 1e6 / seconds.first());
    };
    row("plain TCP copy to a local socket", plain, plainMedian);
    row("CSendThread to printer-sim", upload, uploadMedian);
    // Speeds are the inverse of times, so upload speed over copy speed is copy time over upload
    // time: 0.2 s against 0.4 s gives 0.50.
    std::printf("%-44s %8.2f   (goal >= 0.5, %d rounds)%s\n", "ratio upload / plain copy",
                plainMedian / uploadMedian, rounds, ok ? "" : "   UPLOAD OR COPY FAILED");
    QFile::remove(source);

    // Camera: the simulator serves 640x480 at 30 frames a second.
    Simulator camera;
    if (!camera.start({ "--storage", dir.filePath("storage"), "--camera-size", "640x480",
                        "--camera-fps", "30" })) {
        std::fprintf(stderr, "printer-sim did not start\n");
        return 1;
    }
    // The viewer's constructor is given no address, so these shared settings are filled in before
    // it is built.
    CGlobalSettings::m_sIP = QStringLiteral("127.0.0.1");
    CGlobalSettings::m_bSshConnection = false;
    CGlobalSettings::m_iMjpegStreamerPort = camera.port("camera-port");
    CVideoViewerForm viewer(false);
    viewer.show();
    QElapsedTimer clock;
    clock.start();
    {
        // Warm up: the stream is open and frames arrive.
        QEventLoop wait;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Ten frames show that the stream runs; after 20 seconds the measurement goes ahead
            // regardless, and may then count no frames.
            if (viewer.framesShown() >= 10 || clock.elapsed() > 20000)
                wait.quit();
        });
        poll.start(50);
        wait.exec();
    }
    // Baselines taken after the warm-up, so that connecting and the first frames are left out of
    // the figures.
    const int frames0 = viewer.framesShown();
    const double cpu0 = cpuSeconds();
    clock.restart();
    {
        // An event loop rather than a sleep, because the window can paint frames only while this
        // thread handles events.
        QEventLoop run;
        QTimer::singleShot(cameraSeconds * 1000, &run, &QEventLoop::quit);
        run.exec();
    }
    // The measured time, not the requested one, since the timer may fire late.
    const double wall = clock.elapsed() / 1000.0;
    const int frames = viewer.framesShown() - frames0;
    const double cpu = cpuSeconds() - cpu0;
    std::printf("\n%-44s %10s %10s %12s\n", "camera viewer, 640x480 MJPEG at 30 fps", "frames",
                "shown/s", "CPU ms/frame");
    // For example, 300 frames in 10 s with 1.5 s of CPU time give 30.0 shown per second and 5.00
    // ms per frame. With no frames the last figure is 0 instead of a division by zero.
    std::printf("%-44s %10d %10.1f %12.2f\n", "decode in the capture thread, show in the window",
                frames, frames / wall, frames > 0 ? cpu * 1000 / frames : 0.0);
    // The locals go in reverse order: the viewer first, then the simulator it reads from, and
    // later the temporary folder that simulator was given.
    return 0;
}
