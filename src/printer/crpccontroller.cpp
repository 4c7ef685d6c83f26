/*
 * Turns calls into named remote-control requests with a parameter map, passes them to the USB or
 * network sender, and turns each reply back into a typed signal. One reply timer is shared by all
 * requests and restarted as they go out. A listing is a chain of requests, one per entry, whose
 * names gather in m_lstNames until the last entry, a failure or the time-out. The outcome of
 * connecting is told by Connected, with the cause of a failure kept in m_eLinkFailure. Time-outs
 * should be set before a sender is created.
 */
#include "crpccontroller.h"

#include <QDebug>

#include "cabstractcommandsender.h"
#include "cnetcommandsender.h"
#include "cusbcommandsender.h"

CRpcController::CRpcController(const QString &uid, const QString &password, QObject *parent)
    : QObject(parent),
      m_sUserId(uid),
      m_sUserPassword(password),
      m_iSerialCommandTimeout(CUsbCommandSender::CommandTimeout)
{
    m_waitTimer.setSingleShot(true);
    m_waitTimer.setInterval(ReplyTimeoutMs);
    connect(&m_waitTimer, &QTimer::timeout, this, &CRpcController::responseWaitTimeout);
}

CRpcController::~CRpcController()
{
    m_waitTimer.stop();
    // The senders are created without a parent, so nothing else in the object tree would delete
    // them.
    delete m_pUsbSender;
    delete m_pNetSender;
}

void CRpcController::setTimeouts(int replyMs, int connectMs, int serialCommandMs)
{
    // Setting the interval of a running QTimer restarts it, so this also affects a wait under way.
    // The other two values are read only when a sender is set up.
    m_waitTimer.setInterval(replyMs);
    m_iConnectTimeout = connectMs;
    m_iSerialCommandTimeout = serialCommandMs;
}

void CRpcController::setNetSender(const QString &host, int port)
{
    m_sHost = host;
    m_iPort = port;
    auto *sender = new CNetCommandSender(host, port);
    m_pNetSender = sender;
    // The sender began connecting in its constructor, but the connection is reported through the
    // event loop, so signals connected here are still in time.
    connectSender(sender);
    connect(sender, &CAbstractCommandSender::Disconnected, this, &CRpcController::onDisconnected);
    connect(sender, &CAbstractCommandSender::Connected, this,
            &CRpcController::requestCheckConnection);
    QTimer::singleShot(m_iConnectTimeout, this, &CRpcController::connectionTimeout);
}

void CRpcController::setUsbSender(CUsbSendThread *thread)
{
    m_bConnecting = true;
    auto *sender = new CUsbCommandSender(thread);
    sender->setCommandTimeout(m_iSerialCommandTimeout);
    m_pUsbSender = sender;
    connectSender(sender);
    connect(sender, &CAbstractCommandSender::Disconnected, this, &CRpcController::Disconnected);
    // Over USB no login is sent: a temperature request is the first exchange, and any answer to it
    // ends the connecting phase through finishReply().
    connect(sender, &CAbstractCommandSender::Connected, this,
            &CRpcController::requestGetTemperature);
}

void CRpcController::connectSender(CAbstractCommandSender *sender)
{
    connect(sender, &CAbstractCommandSender::ResponseCommand, this,
            &CRpcController::responseCommand);
    connect(sender, &CAbstractCommandSender::ResponseErrorCommand, this,
            &CRpcController::responseErrorCommand);
    connect(sender, &CAbstractCommandSender::LateResponseCommand, this,
            &CRpcController::lateResponseCommand);
    connect(sender, &CAbstractCommandSender::LateResponseErrorCommand, this,
            &CRpcController::lateResponseErrorCommand);
}

CAbstractCommandSender *CRpcController::activeSender() const
{
    // The USB sender takes precedence when both exist.
    return m_pUsbSender ? m_pUsbSender : m_pNetSender;
}

void CRpcController::executeCommand(const QString &method, QVariant &params, bool bWait)
{
    if (CAbstractCommandSender *sender = activeSender()) {
        sender->executeCommand(method, params);
    } else {
        qDebug() << Q_FUNC_INFO << "Unable send commands to remote host";
        emit Disconnected();
    }
    qDebug() << Q_FUNC_INFO << "Send command" << method;
    if (bWait)
        m_waitTimer.start();
}

void CRpcController::requestCheckConnection()
{
    QVariantMap map;
    map.insert(QStringLiteral("login"), QStringLiteral("rpc"));
    map.insert(QStringLiteral("ok"), true);
    map.insert(QStringLiteral("password"), m_sUserPassword);
    QVariant params(map);
    // Set before sending, because a failed send can answer inside executeCommand(); set
    // afterwards, the flag would outlive that answer and the time-out would report the login a
    // second time.
    m_bEchoPending = true;
    executeCommand(QStringLiteral("echo"), params, true);
}

void CRpcController::requestGetTemperature()
{
    QVariantMap map;
    map.insert(QStringLiteral("temperature"), 0);
    QVariant params(map);
    executeCommand(QStringLiteral("get_temperature"), params, true);
}

void CRpcController::requestMoveAxis(int iDirection, int iTools, float posX, float posY, float posZ)
{
    QVariantMap map;
    map.insert(QStringLiteral("direction"), iDirection);
    map.insert(QStringLiteral("pos_x"), posX);
    map.insert(QStringLiteral("pos_y"), posY);
    map.insert(QStringLiteral("pos_z"), posZ);
    map.insert(QStringLiteral("tool"), iTools);
    QVariant params(map);
    executeCommand(QStringLiteral("move_axis"), params, true);
}

void CRpcController::requestSetSpeed(int speed)
{
    QVariantMap map;
    map.insert(QStringLiteral("speed"), speed);
    QVariant params(map);
    executeCommand(QStringLiteral("set_speed"), params, true);
}

void CRpcController::requestGetSpeed()
{
    QVariantMap map;
    map.insert(QStringLiteral("speed"), 0.0f);
    QVariant params(map);
    executeCommand(QStringLiteral("get_speed"), params, true);
}

void CRpcController::requestExecuteGCode(QString retStr)
{
    QVariantMap map;
    map.insert(QStringLiteral("gcode"), retStr);
    QVariant params(map);
    executeCommand(QStringLiteral("execute_gcode"), params, true);
}

void CRpcController::requestSelectFile(int fileLocation, QString fileName)
{
    QVariantMap map;
    map.insert(QStringLiteral("file_location"), fileLocation);
    map.insert(QStringLiteral("file_name"), fileName);
    QVariant params(map);
    executeCommand(QStringLiteral("select_file"), params, true);
}

// Start, stop and pause share one method and differ only in which flag is true; starting sends
// pause false, start true, stop false. emitReply() reads the same keys in the reply to choose the
// signal.
void CRpcController::printingRequest(bool pause, bool start, bool stop)
{
    QVariantMap map;
    map.insert(QStringLiteral("pause"), pause);
    map.insert(QStringLiteral("start"), start);
    map.insert(QStringLiteral("stop"), stop);
    QVariant params(map);
    executeCommand(QStringLiteral("printing"), params, true);
}

void CRpcController::requestStartPrinting()
{
    printingRequest(false, true, false);
}

void CRpcController::requestStopPrinting()
{
    printingRequest(false, false, true);
}

void CRpcController::requestPausePrinting()
{
    printingRequest(true, false, false);
}

void CRpcController::requestGetPrintingProgress()
{
    QVariantMap map;
    map.insert(QStringLiteral("progress"), 0);
    QVariant params(map);
    executeCommand(QStringLiteral("get_printing_progress"), params, true);
}

void CRpcController::requestGetFilesList(int fileLocation, QString dirName)
{
    // File and directory listings share the name list, the directory and the index, so only one
    // can run. A second one is answered at once with false and no names, and the first goes on
    // undisturbed.
    if (m_bListing) {
        emit ResponseGetFilesList(false, fileLocation, QStringList());
        return;
    }
    m_lstNames.clear();
    m_sDirName = dirName;
    m_bListing = true;
    m_bListingDirs = false;
    // Kept for the time-out, which has no reply to read the location from.
    m_iListingLocation = fileLocation;
    getFilesList(fileLocation, 0, m_sDirName);
}

void CRpcController::requestGetDirList(int fileLocation, QString dirName)
{
    if (m_bListing) {
        emit ResponseGetDirList(false, fileLocation, QStringList());
        return;
    }
    m_lstNames.clear();
    m_sDirName = dirName;
    m_bListing = true;
    m_bListingDirs = true;
    m_iListingLocation = fileLocation;
    getDirList(fileLocation, 0, m_sDirName);
}

void CRpcController::getFilesList(int fileLocation, int ind, QString dirName)
{
    // responseCommand() compares the entry named in the reply with this index to see that the
    // listing moves forward.
    m_iListingIndex = ind;
    QVariantMap map;
    map.insert(QStringLiteral("file_ind"), ind);
    map.insert(QStringLiteral("file_location"), fileLocation);
    map.insert(QStringLiteral("parent_dir"), dirName);
    QVariant params(map);
    // A send that fails at once runs responseErrorCommand() before this returns, which ends the
    // listing; the check of m_bListing then keeps the timer from starting for nothing.
    executeCommand(QStringLiteral("get_file_name"), params, false);
    // A listing step that is never answered must not keep the listing (and
    // the sender) busy for good, so it is guarded like every other request.
    if (m_bListing)
        m_waitTimer.start();
}

void CRpcController::getDirList(int fileLocation, int ind, QString dirName)
{
    m_iListingIndex = ind;
    QVariantMap map;
    map.insert(QStringLiteral("dir_ind"), ind);
    map.insert(QStringLiteral("dir_location"), fileLocation);
    map.insert(QStringLiteral("parent_dir"), dirName);
    QVariant params(map);
    // As in getFilesList(), the listing may already have ended when this returns.
    executeCommand(QStringLiteral("get_dir_name"), params, false);
    if (m_bListing)
        m_waitTimer.start();
}

void CRpcController::finishReply()
{
    m_waitTimer.stop();
    // Any answer, even an error, shows that the printer is there, so connectionTimeout() then
    // reports nothing.
    m_bConnecting = false;
}

// Covers the requests that one reply completes. A key missing from the map reads as false or 0.
// The result is false for other methods, among them the login and the listings, and no signal goes
// out for those.
bool CRpcController::emitReply(const QString &method, const QVariantMap &map)
{
    auto flag = [&map](const char *key) { return map.value(QLatin1String(key)).toBool(); };
    auto real = [&map](const char *key) { return map.value(QLatin1String(key)).toFloat(); };
    auto whole = [&map](const char *key) { return map.value(QLatin1String(key)).toInt(); };

    if (method == QLatin1String("get_temperature")) {
        emit ResponseGetTemperature(real("t1"), real("t2"));
    } else if (method == QLatin1String("move_axis")) {
        emit ResponseMoveAxis(flag("ok"), real("pos_x"), real("pos_y"), real("pos_z"));
    } else if (method == QLatin1String("set_speed")) {
        emit ResponseSetSpeed(flag("ok"), whole("speed"));
    } else if (method == QLatin1String("get_speed")) {
        emit ResponseGetSpeed(whole("speed"));
    } else if (method == QLatin1String("execute_gcode")) {
        emit ResponseExecuteGCode(flag("ok"), map.value(QStringLiteral("ret_str")).toString());
    } else if (method == QLatin1String("select_file")) {
        emit ResponseSelectFile(flag("ok"));
    } else if (method == QLatin1String("printing")) {
        // The first true flag in the order start, stop, pause decides; with none of them true no
        // signal is sent, though the method counts as handled.
        if (flag("start"))
            emit ResponseStartPrinting(flag("ok"));
        else if (flag("stop"))
            emit ResponseStopPrinting(flag("ok"));
        else if (flag("pause"))
            emit ResponsePausePrinting(flag("ok"));
    } else if (method == QLatin1String("get_printing_progress")) {
        emit ResponseGetPrintingProgress(flag("ok"), whole("progress"));
    } else {
        return false;
    }
    return true;
}

// Failures use the same signals as replies, with false, zeros or -273 degrees as values; only
// printing has a signal of its own. The printer's message reaches the receiver for execute_gcode
// alone.
bool CRpcController::emitFailure(const QString &method, const QString &message)
{
    if (method == QLatin1String("get_temperature")) {
        emit ResponseGetTemperature(-273, -273);
    } else if (method == QLatin1String("move_axis")) {
        emit ResponseMoveAxis(false, 0, 0, 0);
    } else if (method == QLatin1String("set_speed")) {
        emit ResponseSetSpeed(false, 0);
    } else if (method == QLatin1String("get_speed")) {
        emit ResponseGetSpeed(0);
    } else if (method == QLatin1String("execute_gcode")) {
        emit ResponseExecuteGCode(false, message);
    } else if (method == QLatin1String("select_file")) {
        emit ResponseSelectFile(false);
    } else if (method == QLatin1String("printing")) {
        emit ResponseErrorPrinting();
    } else if (method == QLatin1String("get_printing_progress")) {
        emit ResponseGetPrintingProgress(false, 0);
    } else {
        return false;
    }
    return true;
}

void CRpcController::responseCommand(QString method, QVariant params)
{
    // A reply that belongs to no request (one already given up) changes nothing.
    if (method.isEmpty())
        return;

    const QVariantMap map = params.toMap();
    auto flag = [&map](const char *key) { return map.value(QLatin1String(key)).toBool(); };
    auto whole = [&map](const char *key) { return map.value(QLatin1String(key)).toInt(); };

    if (method == QLatin1String("echo")) {
        // Cleared so that a later time-out does not report the login as unanswered.
        m_bEchoPending = false;
        if (!flag("ok"))
            m_eLinkFailure = PasswordRefused;
        emit Connected(flag("ok"));
    } else if (method == QLatin1String("get_file_name")
               || method == QLatin1String("get_dir_name")) {
        const bool files = method == QLatin1String("get_file_name");
        bool ok = flag("ok");
        const int location = whole(files ? "file_location" : "dir_location");
        // Widened before 1 is added, since the largest int would overflow. With three files, index
        // 0 gives 1 and the listing goes on; index 2 gives 3, equal to the total, and it ends.
        const qint64 next = qint64(whole(files ? "cur_file_index" : "cur_dir_index")) + 1;
        const int total = whole(files ? "total_files" : "total_dirs");
        if (ok) {
            m_lstNames.append(
                map.value(files ? QStringLiteral("file_name") : QStringLiteral("dir_name"))
                    .toString());
        }
        // A printer that names no later entry than the one asked for, or more
        // entries than any storage holds, would keep the listing going forever:
        // the listing ends there, incomplete, so not as a success.
        const bool advances = next > m_iListingIndex && next < MaxListingEntries;
        // If entry 5 was asked for and the reply names entry 4, next is 5 again and the same
        // request would repeat. The test against total comes first, so the last entry is never
        // taken for a cut-off.
        if (ok && next < total && m_bListing && !advances) {
            qDebug() << Q_FUNC_INFO << "listing cut off at entry" << next << "of" << total;
            ok = false;
        }
        if (ok && next < total && m_bListing) {
            const QString dirName = m_sDirName;
            // The next step starts from the event loop, so a long listing does not nest one call
            // in another. With this object as context, the step is dropped if the controller is
            // deleted first.
            QTimer::singleShot(1, this, [this, files, location, next = int(next), dirName] {
                if (files)
                    getFilesList(location, next, dirName);
                else
                    getDirList(location, next, dirName);
            });
            // Leaves without finishReply(): the wait timer keeps running and is restarted by the
            // next step.
            return;
        }
        // Reached after the last entry, a failed step or a cut-off. The names gathered so far go
        // out in each case, and ok tells a full list from a partial one.
        m_bListing = false;
        if (files)
            emit ResponseGetFilesList(ok, location, m_lstNames);
        else
            emit ResponseGetDirList(ok, location, m_lstNames);
    } else {
        emitReply(method, map);
    }

    finishReply();
}

void CRpcController::responseErrorCommand(QString method, QString params)
{
    // The printer's error text can echo what was sent; log its size only.
    qDebug() << Q_FUNC_INFO << "error reply for" << method << "length" << params.size();
    if (method.isEmpty())
        return;

    if (method == QLatin1String("echo")) {
        // The printer answered the login, and not with yes.
        m_bEchoPending = false;
        m_eLinkFailure = PasswordRefused;
        emit Connected(false);
    } else if (method == QLatin1String("get_file_name")) {
        m_bListing = false;
        // An error reply ends the listing without its names, whereas the time-out hands over those
        // already gathered.
        emit ResponseGetFilesList(false, 0, QStringList());
    } else if (method == QLatin1String("get_dir_name")) {
        m_bListing = false;
        emit ResponseGetDirList(false, 0, QStringList());
    } else {
        emitFailure(method, params);
    }

    finishReply();
}

void CRpcController::lateResponseCommand(QString method, QVariant params)
{
    // The login and the listings were given up for good; the late answer to
    // a single request is still the printer's answer, and is told as one,
    // without ending the wait for a request made since.
    m_bAnsweringLate = true;
    // For a login or listing step this sends nothing, as emitReply() does not know those methods.
    // The flag around it is true only while the signal is delivered, so a directly connected slot
    // can tell a late answer from a current one.
    emitReply(method, params.toMap());
    m_bAnsweringLate = false;
}

void CRpcController::lateResponseErrorCommand(QString method, QString params)
{
    qDebug() << Q_FUNC_INFO << "late error reply for" << method << "length" << params.size();
    m_bAnsweringLate = true;
    // Late failures pass through the same table as current ones, and the wait timer is left alone.
    emitFailure(method, params);
    m_bAnsweringLate = false;
}

void CRpcController::responseWaitTimeout()
{
    qDebug() << Q_FUNC_INFO << "response timeout";
    m_bConnecting = false;
    // Give the unanswered request up first, so that the next one can go out,
    // also from a slot of the time-out; a reply that still comes for it is
    // told as a late one.
    if (CAbstractCommandSender *sender = activeSender())
        sender->clearPending();
    emit ResponseWaitTimeout();
    if (m_bListing) {
        // Cleared before the signal, so the listing no longer counts as running when the receiver
        // gets the partial names.
        m_bListing = false;
        if (m_bListingDirs)
            emit ResponseGetDirList(false, m_iListingLocation, m_lstNames);
        else
            emit ResponseGetFilesList(false, m_iListingLocation, m_lstNames);
    }
    // An echo that is never answered leaves the link unconfirmed.
    if (m_bEchoPending) {
        m_bEchoPending = false;
        // The cause is stored before Connected goes out, so a receiver can already read it in its
        // slot.
        m_eLinkFailure = NoAnswer;
        emit Connected(false);
    }
}

void CRpcController::connectionTimeout()
{
    // Still true only if no reply, error or reply time-out came since connecting began; each of
    // them clears it.
    if (m_bConnecting) {
        qDebug() << Q_FUNC_INFO << "Unable connect";
        m_eLinkFailure = NoAnswer;
        // With the echo no longer pending, the reply timer cannot report the same failed login
        // again.
        m_bEchoPending = false;
        if (CAbstractCommandSender *sender = activeSender())
            sender->clearPending();
        emit Connected(false);
    }
    m_bConnecting = false;
}

void CRpcController::onDisconnected()
{
    // The first cause is kept: if the printer refuses the password and then closes the link, the
    // failure stays PasswordRefused and does not become LinkLost.
    if (m_eLinkFailure == NoFailure)
        m_eLinkFailure = LinkLost;
    emit Disconnected();
}
