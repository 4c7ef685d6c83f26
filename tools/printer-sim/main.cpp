// printer-sim: plays the printer's side of every protocol on 127.0.0.1 and a
// pseudo-terminal, so the application can be tried and tested without one.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

#include "cameraservice.h"
#include "misbehaviour.h"
#include "rpcservice.h"
#include "serialfirmware.h"
#include "signalwatcher.h"
#include "simlog.h"
#include "simprinterstate.h"
#include "transferservice.h"

namespace {

// Returns the exit code, so that main can report a problem and leave in one statement.
int fail(const QString &message)
{
    std::fprintf(stderr, "printer-sim: %s\n", qPrintable(message));
    return 1;
}

// Leaves *port alone on failure. Text that is empty, negative or not a number clears ok. The range
// is checked before the cast, since 65536 would wrap to 0 and silently ask for a free port.
bool portValue(const QCommandLineParser &parser, const QString &name, quint16 *port)
{
    bool ok = false;
    const uint value = parser.value(name).toUInt(&ok);
    if (!ok || value > 65535)
        return false;
    *port = quint16(value);
    return true;
}

} // namespace

// Checks the options, starts the services one after another and then runs the event loop; any
// failure on the way ends with exit code 1. The order of the locals matters: they are destroyed in
// reverse, so printerState and misbehaviour, declared first, outlive the services that were given
// them.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("printer-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Printer simulator: file transfer, remote control, camera and serial "
                       "firmware on 127.0.0.1 and a pseudo-terminal.\n\nMisbehaviours:\n")
        + Misbehaviour::help());
    parser.addHelpOption();
    const QCommandLineOption storageOpt(
        QStringLiteral("storage"),
        QStringLiteral("Folder that receives uploads and holds the printer's files."),
        QStringLiteral("dir"));
    const QCommandLineOption passwordOpt(
        QStringLiteral("password"), QStringLiteral("Password the remote-control login expects."),
        QStringLiteral("pw"), QStringLiteral("vellum"));
    const QCommandLineOption transferPortOpt(QStringLiteral("transfer-port"),
                                             QStringLiteral("File-transfer port (0 = a free one)."),
                                             QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption rpcPortOpt(QStringLiteral("rpc-port"),
                                        QStringLiteral("Remote-control port (0 = a free one)."),
                                        QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption cameraPortOpt(QStringLiteral("camera-port"),
                                           QStringLiteral("Camera stream port (0 = a free one)."),
                                           QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption cameraSizeOpt(QStringLiteral("camera-size"),
                                           QStringLiteral("Camera frame size, WIDTHxHEIGHT."),
                                           QStringLiteral("size"), QStringLiteral("320x240"));
    const QCommandLineOption cameraFpsOpt(QStringLiteral("camera-fps"),
                                          QStringLiteral("Camera frames per second."),
                                          QStringLiteral("n"), QStringLiteral("10"));
    const QCommandLineOption ptyLinkOpt(
        QStringLiteral("pty-link"),
        QStringLiteral("Also make the serial line reachable as this symbolic link."),
        QStringLiteral("path"));
    const QCommandLineOption misbehaveOpt(
        QStringLiteral("misbehave"), QStringLiteral("Comma-separated faults to play (see above)."),
        QStringLiteral("list"));
    const QCommandLineOption traceOpt(
        QStringLiteral("trace"),
        QStringLiteral("Write the raw bytes each service receives into this folder."),
        QStringLiteral("dir"));
    parser.addOptions({ storageOpt, passwordOpt, transferPortOpt, rpcPortOpt, cameraPortOpt,
                        cameraSizeOpt, cameraFpsOpt, ptyLinkOpt, misbehaveOpt, traceOpt });
    // Handles --help and unknown options by ending the process itself, before any folder is made
    // or port opened.
    parser.process(app);

    quint16 transferPort = 0, rpcPort = 0, cameraPort = 0;
    if (!portValue(parser, transferPortOpt.names().first(), &transferPort)
        || !portValue(parser, rpcPortOpt.names().first(), &rpcPort)
        || !portValue(parser, cameraPortOpt.names().first(), &cameraPort))
        return fail(QStringLiteral("a port must be a number from 0 to 65535"));

    // Parsed before anything listens, so a mistyped fault name stops the start. Without the option
    // the list has no items and parsing succeeds with no faults set.
    Misbehaviour misbehaviour;
    QString error;
    if (!misbehaviour.parse(parser.value(misbehaveOpt), &error))
        return fail(error);

    // Without a storage folder the simulator keeps its files in a temporary one.
    QTemporaryDir scratch;
    // scratch lives until main returns and then removes its folder with everything in it. Whether
    // it could be created matters only when no folder was named, so it is checked inside the
    // branch.
    QString storage = parser.value(storageOpt);
    if (storage.isEmpty()) {
        if (!scratch.isValid())
            return fail(QStringLiteral("cannot create a temporary storage folder"));
        storage = scratch.path();
    }
    // Also succeeds when the folder already exists, so a storage folder can be used again.
    if (!QDir().mkpath(storage))
        return fail(QStringLiteral("cannot create the storage folder %1").arg(storage));
    // From here on the path no longer depends on the working directory. The printer state, the
    // transfer service and the serial firmware all get this same folder.
    storage = QDir(storage).absolutePath();

    if (parser.isSet(traceOpt)) {
        if (!QDir().mkpath(parser.value(traceOpt)))
            return fail(QStringLiteral("cannot create the trace folder"));
        // Set before any service exists, so the folder is known when the first bytes arrive.
        SimLog::setTraceDir(QDir(parser.value(traceOpt)).absolutePath());
    }
    // The printer's state behind remote control (TCP and serial) and the camera.
    SimPrinterState printerState(storage, parser.value(passwordOpt));
    RpcService rpcService(&printerState, misbehaviour);
    // The port is open from here, but newConnection is delivered by the event loop, so clients
    // that connect early wait until exec runs.
    if (!rpcService.listen(rpcPort))
        return fail(
            QStringLiteral("cannot listen for remote control: %1").arg(rpcService.errorString()));
    CameraService cameraService(&printerState);
    // value returns an empty string for a missing part and toInt turns that, or any text that is
    // not a number, into 0, which the lower limit of 16 then rejects. "320" fails that way, while
    // "320x240x1" fails on its three parts.
    const QStringList size = parser.value(cameraSizeOpt).split(QLatin1Char('x'));
    const int width = size.value(0).toInt(), height = size.value(1).toInt();
    const int fps = parser.value(cameraFpsOpt).toInt();
    if (size.size() != 2 || width < 16 || height < 16 || width > 4096 || height > 4096)
        return fail(QStringLiteral("the camera size must be WIDTHxHEIGHT, 16 to 4096 each"));
    // Keeps the frame interval that setFormat works out between 1000 and 8 ms.
    if (fps < 1 || fps > 120)
        return fail(QStringLiteral("the camera rate must be 1 to 120 frames a second"));
    // Done before listening, so the first viewer already gets the chosen size and rate.
    cameraService.setFormat(QSize(width, height), fps);
    if (!cameraService.listen(cameraPort))
        return fail(
            QStringLiteral("cannot listen for the camera: %1").arg(cameraService.errorString()));

    TransferService transfer(storage, misbehaviour);
    if (!transfer.listen(transferPort))
        return fail(
            QStringLiteral("cannot listen for file transfer: %1").arg(transfer.errorString()));

    SerialFirmware firmware(storage, misbehaviour);
    if (!firmware.open(parser.value(ptyLinkOpt)))
        return fail(QStringLiteral("serial line: %1").arg(firmware.errorString()));
    // Serial commands reach the same state object as remote control, so a change made over one is
    // there for the other. The reference stays valid because printerState is declared before
    // firmware.
    firmware.setCommandHandler([&printerState](const QByteArray &request) {
        return printerState.handleSerialCommand(request);
    });

    SignalWatcher signalWatcher;
    if (!signalWatcher.isValid())
        return fail(QStringLiteral("cannot watch for termination signals"));
    // quit only makes exec return. main then ends normally, so the destructors run and a temporary
    // storage folder is removed.
    QObject::connect(&signalWatcher, &SignalWatcher::terminate, &app, &QCoreApplication::quit);

    SimLog::line(QStringLiteral("storage: %1").arg(storage));
    SimLog::line(QStringLiteral("transfer-port: %1").arg(transfer.port()));
    SimLog::line(QStringLiteral("rpc-port: %1").arg(rpcService.port()));
    SimLog::line(QStringLiteral("pty: %1").arg(firmware.devicePath()));
    if (!firmware.linkPath().isEmpty())
        SimLog::line(QStringLiteral("pty-link: %1").arg(firmware.linkPath()));
    // The port is read back from the server, so a request for port 0 logs the number the system
    // picked.
    SimLog::line(QStringLiteral("camera-port: %1").arg(cameraService.port()));
    // Comes after every service has started and all their ports and paths are logged, so whoever
    // launches the simulator can wait for this line and then use the values above it.
    SimLog::line(QStringLiteral("ready"));
    const int rc = app.exec();
    SimLog::line(QStringLiteral("stopped"));
    return rc;
}
