#include "cprintercontroller.h"

#include <QDebug>
#include <QStringList>

#include <memory>

#include "cglobalsettings.h"
#include "crpccontroller.h"
#include "cusbsendthread.h"
#include "netsendfileform.h"
#include "usbsendfileform.h"

CPrinterController::CPrinterController(QObject *parent) : QObject(parent) { }

CPrinterController::~CPrinterController()
{
    for (const QMetaObject::Connection &c : qAsConst(m_printWait))
        disconnect(c);
    // The remote-control object may talk through the serial thread: it goes first.
    delete m_pRpcController.data();
    delete m_pUsbThread;
}

void CPrinterController::setRpcTimeouts(int replyMs, int connectMs, int serialCommandMs)
{
    m_bCustomTimeouts = true;
    m_iReplyMs = replyMs;
    m_iConnectMs = connectMs;
    m_iSerialMs = serialCommandMs;
}

CRpcController *CPrinterController::newRpcController()
{
    auto *rpc = new CRpcController(m_sUserId, m_sUserPassword);
    if (m_bCustomTimeouts)
        rpc->setTimeouts(m_iReplyMs, m_iConnectMs, m_iSerialMs);
    return rpc;
}

void CPrinterController::connectToPrinter(QString sUID, QString sPassword, bool bWifi, bool bConnect)
{
    Q_UNUSED(bConnect)
    m_sUserId = sUID;
    m_sUserPassword = sPassword;
    if (bWifi)
        setWifiConnection(bConnect);
    else
        setSerialConnection(bConnect);
}

void CPrinterController::setWifiConnection(bool)
{
    // The network toggle acts on a network link only; a serial link is the
    // serial toggle's to close.
    if (m_pUsbThread) {
        emit ConnectionEstablished(true, false,
                                   tr("Disconnected: the printer is connected by cable"));
        return;
    }
    if (m_pRpcController) {
        CRpcController *rpc = m_pRpcController;
        disconnect(rpc, nullptr, this, nullptr);
        m_pRpcController = nullptr;
        delete rpc;
        emit ConnectionEstablished(true, false, tr("Disconnected"));
        return;
    }

    CRpcController *rpc = newRpcController();
    m_pRpcController = rpc;
    connect(rpc, &CRpcController::Connected, this, &CPrinterController::connectionEstablished);
    connect(rpc, &CRpcController::Disconnected, this, &CPrinterController::onDisconnected);
    rpc->setNetSender(CGlobalSettings::getCurrentIP(),
                      CGlobalSettings::getCurrentRemoteControlPort());
}

void CPrinterController::connectionEstablished(bool bConnect)
{
    // A report of an object this controller already let go of is stale.
    auto *rpc = qobject_cast<CRpcController *>(sender());
    if (rpc && rpc != m_pRpcController)
        return;

    emit ConnectionEstablished(true, bConnect,
                               bConnect ? tr("Connected")
                                        : downText(rpc ? rpc : m_pRpcController.data()));
    if (m_pRpcController)
        disconnect(m_pRpcController.data(), &CRpcController::Connected, this,
                   &CPrinterController::connectionEstablished);
    if (!bConnect && m_pRpcController) {
        CRpcController *dying = m_pRpcController;
        m_pRpcController = nullptr;
        disconnect(dying, nullptr, this, nullptr);
        dying->deleteLater(); // its own signal is being handled
    }
}

QString CPrinterController::downText(const CRpcController *rpc) const
{
    if (!rpc)
        return tr("Disconnected");
    const QString address = QStringLiteral("%1:%2").arg(rpc->host()).arg(rpc->port());
    switch (rpc->linkFailure()) {
    case CRpcController::PasswordRefused:
        return tr("Disconnected: the printer at %1 refused the password.").arg(address);
    case CRpcController::NoAnswer:
        return tr("Disconnected: no printer answers at %1.").arg(address);
    case CRpcController::LinkLost:
        return tr("Disconnected: the link to the printer at %1 was lost.").arg(address);
    case CRpcController::NoFailure:
        break;
    }
    return tr("Disconnected");
}

void CPrinterController::onDisconnected()
{
    auto *rpc = qobject_cast<CRpcController *>(sender());
    if (!m_pRpcController || (rpc && rpc != m_pRpcController) || m_pUsbThread)
        return;
    connectionEstablished(false);
}

void CPrinterController::closeSerialLink()
{
    delete m_pRpcController.data();
    m_pRpcController = nullptr;
    delete m_pUsbThread;
    m_pUsbThread = nullptr;
}

void CPrinterController::onSerialLineLost()
{
    // A report of a thread this controller already let go of is stale.
    if (!m_pUsbThread || sender() != m_pUsbThread)
        return;
    const QString port = m_pUsbThread->getPortName();
    closeSerialLink();
    emit ConnectionEstablished(
        false, false, tr("Disconnected: the serial line to the printer on %1 was lost.").arg(port));
}

void CPrinterController::setSerialConnection(bool)
{
    if (m_pUsbThread) {
        closeSerialLink();
        emit ConnectionEstablished(false, false, tr("Disconnected"));
        return;
    }
    if (m_pRpcController) {
        emit ConnectionEstablished(false, false,
                                   tr("Disconnected: the printer is connected over the network"));
        return;
    }

    // A port named in the settings is used as it is (detection sees only the
    // system's serial ports); "auto" looks for the printer on all of them.
    const QString named = CGlobalSettings::getSerialPort().trimmed();
    const bool detect = named.isEmpty() || named.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0;
    CUsbSendThread *thread = nullptr;
    if (detect) {
        thread = new CUsbSendThread();
    } else {
        thread = new CUsbSendThread(named);
        thread->autoDetectPort(QStringList { named });
    }

    if (!thread->isPortOpen()) {
        delete thread;
        emit ConnectionEstablished(
            false, false,
            detect ? tr("Disconnected: Failed to autodetect serial port")
                   : tr("Disconnected: no printer answers on %1").arg(named));
        return;
    }
    m_pUsbThread = thread;
    // Queued from the worker: the loss is handled between its requests.
    connect(thread, &CUsbSendThread::LineLost, this, &CPrinterController::onSerialLineLost);
    CRpcController *rpc = newRpcController();
    m_pRpcController = rpc;
    rpc->setUsbSender(thread);
    // Watched from now on, not first at the next request.
    thread->watchLine();
    // The object exists before the report: its receivers wire the control
    // panel to it.
    emit ConnectionEstablished(false, true, tr("Connected to: %1").arg(thread->getPortName()));
}

void CPrinterController::sendFileToPrinter(bool bGCode, QString fileName)
{
    if (fileName.isEmpty())
        return;

    CSendFileForm *dialog = nullptr;
    if (m_pUsbThread) {
        auto *usb = new CUsbSendFileForm(bGCode);
        usb->setUSBport(m_pUsbThread);
        dialog = usb;
    } else if (m_pRpcController) {
        auto *net = new CNetSendFileForm(bGCode);
        // A refused address leaves the dialog without one: it says so and
        // sends nothing.
        if (!net->setIPAddress(CGlobalSettings::getCurrentIP(),
                               CGlobalSettings::getCurrentSendFilePort()))
            qDebug() << Q_FUNC_INFO << "the printer address in use is not a valid IPv4 address";
        dialog = net;
    } else {
        // The link went (the printer restarted, say) since the chooser opened.
        qDebug() << Q_FUNC_INFO << "no printer link: the upload cannot start";
        emit CommandFailed(
            tr("No printer is connected: connect to the printer again, then send the file."));
        return;
    }

    // The link may go while the dialog runs: only the object seen now, and
    // only while it is still the link's, gets the print request.
    const QPointer<CRpcController> rpc = m_pRpcController;
    dialog->addFiles(QStringList { fileName });
    dialog->exec();
    const bool print = dialog->isStartPrinting() && bGCode;
    // The dialog is gone with its text: what a close left on the printer is
    // said where the user is looking.
    const QString closedUpload = dialog->closedUploadText();
    delete dialog;
    if (!closedUpload.isEmpty())
        emit CommandFailed(closedUpload);

    if (!print)
        return;
    if (!rpc || rpc != m_pRpcController) {
        emit StartPrintingResult(false, tr("The printer is no longer connected: printing was not started."));
        return;
    }
    startPrinting(rpc);
}

void CPrinterController::startPrinting(CRpcController *rpc)
{
    for (const QMetaObject::Connection &c : qAsConst(m_printWait))
        disconnect(c);
    m_printWait.clear();
    m_printWait << connect(rpc, &CRpcController::ResponseStartPrinting, this, [this](bool bOk) {
        printingAnswered(bOk, bOk ? tr("Printing started.")
                                  : tr("The printer refused to start printing."));
    });
    m_printWait << connect(rpc, &CRpcController::ResponseErrorPrinting, this, [this] {
        printingAnswered(false, tr("The printer refused to start printing."));
    });
    // No answer in time is no refusal: the printer may still start, and its
    // late answer is told when it comes.
    auto timeout = std::make_shared<QMetaObject::Connection>();
    *timeout = connect(rpc, &CRpcController::ResponseWaitTimeout, this, [this, timeout] {
        disconnect(*timeout);
        emit StartPrintingResult(false, tr("The printer has not answered the print request yet: "
                                           "it may still start printing."));
    });
    m_printWait << *timeout;
    m_printWait << connect(rpc, &QObject::destroyed, this, [this] {
        printingAnswered(false, tr("The printer is no longer connected: printing was not started."));
    });
    rpc->requestStartPrinting();
}

void CPrinterController::printingAnswered(bool bStarted, const QString &statStr)
{
    for (const QMetaObject::Connection &c : qAsConst(m_printWait))
        disconnect(c);
    m_printWait.clear();
    emit StartPrintingResult(bStarted, statStr);
    if (bStarted)
        emit FileHadSent();
}
