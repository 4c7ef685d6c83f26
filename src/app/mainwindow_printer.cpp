/*
 * Ties the window to the printer: it sends G-code and firmware, opens Wi-Fi and cable links, and
 * keeps commands and the control panel in step with the link. The sending and connection dialogs
 * are local objects, wired to m_pPrinterController, run with exec, and cut off from the controller
 * once they close. Link changes arrive in connectionEstablished, which switches the actions and
 * joins the panel's requests and the CRpcController's responses. Printing needs both a live link
 * and G-code that matches the current platform.
 */
#include "mainwindow.h"

#include "ui_mainwindow.h"
#include "cglobalsettings.h"
#include "connectionform.h"
#include "controlform.h"
#include "cprintercontroller.h"
#include "crpccontroller.h"
#include "cslicer.h"
#include "cvideoplayerlauncher.h"
#include "mainwindow_p.h"
#include "profile.h"
#include "scene.h"
#include "sendfilemainform.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace MainWindowPrivate;

// ---- printing, connection, camera, firmware ------------------------------------------

QString MainWindow::gcodeCopyName() const
{
    bool single = false;
    const QString name = m_pScene->getFileName(&single, true);
    // An empty result tells onPrint to offer the engine's own G-code file instead of a named copy.
    if (name.isEmpty())
        return QString();
    const QString folder = CGlobalSettings::getTempPath() + QDir::separator();
    // Both paths are made absolute before they are compared, so a relative engine path cannot hide
    // a match.
    const QString engineOutput = QFileInfo(m_pSlicer->getGCodePath()).absoluteFilePath();
    QString copy = folder + name + QStringLiteral(".gcode");
    // A single model temp.stl would name the engine's own output.
    for (int n = 2; QFileInfo(copy).absoluteFilePath() == engineOutput; ++n)
        copy = folder + QStringLiteral("%1_%2.gcode").arg(name).arg(n);
    return copy;
}

// Writes a named copy of the G-code with the profile included, offers it in the send dialog and
// removes it afterwards. The call returns only when the dialog has closed.
void MainWindow::onPrint()
{
    if (!m_bGCodeCurrent || !isPrinterConnected()) {
        statusBar()->showMessage(tr("There is no G-code of the current platform to send yet."),
                                 2000);
        return;
    }
    QString copy = gcodeCopyName();
    if (!copy.isEmpty()) {
        QString error;
        if (!writeGCodeWithProfile(copy, &error)) {
            // The engine's own G-code is offered instead, without the profile.
            qDebug() << Q_FUNC_INFO << error;
            statusBar()->showMessage(error, 2000);
            // A failed write may leave part of a file behind. Emptying copy then does two jobs:
            // the dialog gets the engine's path, and the removal at the end is skipped, so the
            // engine's file is not deleted.
            QFile::remove(copy);
            copy.clear();
        }
    }
    CSendFileMainForm dialog(m_pProfile->isUsingStyle(), CSendFileMainForm::GCodeFile,
                             copy.isEmpty() ? m_pSlicer->getGCodePath() : copy, nullptr);
    connect(&dialog, &CSendFileMainForm::SendFileToPrinter, m_pPrinterController,
            &CPrinterController::sendFileToPrinter);
    // Closed once the upload is done and the printer has started printing.
    connect(m_pPrinterController, &CPrinterController::FileHadSent, &dialog, &QDialog::accept);
    // What did not reach the printer is said where the user is looking.
    connect(m_pPrinterController, &CPrinterController::CommandFailed, &dialog,
            &CSendFileMainForm::showStatus);
    // The dialog is the context object, so this connection ends with it and the captured reference
    // cannot be used after the dialog is gone. Success and failure are shown alike, through their
    // text.
    connect(m_pPrinterController, &CPrinterController::StartPrintingResult, &dialog,
            [&dialog](bool, const QString &text) { dialog.showStatus(text); });
    applyLocale(&dialog);
    dialog.exec();
    // Drops every connection from the controller to this dialog in one call, so later printer
    // messages no longer reach a dialog that has closed.
    disconnect(m_pPrinterController, nullptr, &dialog, nullptr);
    // Removed only after exec has returned, because the dialog was given a path and not the
    // contents.
    if (!copy.isEmpty())
        QFile::remove(copy);
}

// Serves both kinds of link; bWifi selects the form's mode and whether the upload signal can close
// it. Progress and results come back through ConnectionEstablished while the dialog is open.
void MainWindow::openConnectionDialog(bool bWifi)
{
    CConnectionForm dialog(m_pProfile->isUsingStyle(), bWifi, nullptr);
    connect(&dialog, &CConnectionForm::ConnectToPrinter, m_pPrinterController,
            &CPrinterController::connectToPrinter);
    connect(m_pPrinterController, &CPrinterController::ConnectionEstablished, &dialog,
            &CConnectionForm::connectionEstablished);
    // Only the Wi-Fi dialog closes by itself when FileHadSent arrives; for a cable link that
    // signal is not connected.
    if (bWifi)
        connect(m_pPrinterController, &CPrinterController::FileHadSent, &dialog, &QDialog::accept);
    applyLocale(&dialog);
    dialog.exec();
    disconnect(m_pPrinterController, nullptr, &dialog, nullptr);
}

void MainWindow::onWifi()
{
    openConnectionDialog(true);
}

void MainWindow::onCable()
{
    openConnectionDialog(false);
}

// Runs for links that come up and links that go down. bConnect describes only the link that
// reported, while isPrinterConnected describes the printer as a whole; the two can differ, so they
// are used for different things below.
void MainWindow::connectionEstablished(bool bWifi, bool bConnect, QString statStr)
{
    Q_UNUSED(statStr)
    if (bWifi) {
        CGlobalSettings::setWifiConnectionAvailable(bConnect);
        // One kind of link shuts out the other: with Wi-Fi up the cable command is disabled, and
        // when Wi-Fi goes down it is offered again. The other branch mirrors this.
        setCommandEnabled(ui->actionCable, !bConnect);
    } else {
        CGlobalSettings::setSerialConnectionAvailable(bConnect);
        setCommandEnabled(ui->actionWifi, !bConnect);
    }
    // A refused second link reports "down" while the first one stays up.
    const bool up = isPrinterConnected();
    for (QAction *a :
         { ui->actionVideo, ui->actionInstallCustomFirmware, ui->actionInstallDefaultMarlin })
        setCommandEnabled(a, up);
    // Sending G-code depends on the link as well, so those commands are worked out again after
    // each change.
    updateGCodeActions();

    CControlForm *panel = ui->widget->getControlForm();
    CRpcController *rpc = m_pPrinterController->getRpcController();
    // Only a link that came up, and that has a request object, needs wiring.
    if (bConnect && rpc) {
        // The connections end with the request object, which goes with its link.
        const auto unique = Qt::UniqueConnection;
        // The panel's requests go to the request object. The unique flag makes a repeated report
        // for the same object harmless; without it one click would send the command twice. It
        // works only with member functions, so a lambda here would lose that protection.
        connect(panel, &CControlForm::GetTemperature, rpc, &CRpcController::requestGetTemperature,
                unique);
        connect(panel, &CControlForm::ExecuteGCode, rpc, &CRpcController::requestExecuteGCode,
                unique);
        connect(panel, &CControlForm::SetSpeed, rpc, &CRpcController::requestSetSpeed, unique);
        connect(panel, &CControlForm::MoveAxis, rpc, &CRpcController::requestMoveAxis, unique);
        connect(panel, &CControlForm::GetSpeed, rpc, &CRpcController::requestGetSpeed, unique);
        connect(panel, &CControlForm::SelectFile, rpc, &CRpcController::requestSelectFile, unique);
        connect(panel, &CControlForm::StartPrinting, rpc, &CRpcController::requestStartPrinting,
                unique);
        connect(panel, &CControlForm::StopPrinting, rpc, &CRpcController::requestStopPrinting,
                unique);
        connect(panel, &CControlForm::PausePrinting, rpc, &CRpcController::requestPausePrinting,
                unique);
        connect(panel, &CControlForm::GetPrintingProgress, rpc,
                &CRpcController::requestGetPrintingProgress, unique);
        connect(panel, &CControlForm::GetDirList, rpc, &CRpcController::requestGetDirList, unique);
        connect(panel, &CControlForm::GetFilesList, rpc, &CRpcController::requestGetFilesList,
                unique);

        // The way back: each answer goes to the panel slot that handles it. A new request needs an
        // entry in both groups, or its reply never reaches the panel.
        connect(rpc, &CRpcController::ResponseGetTemperature, panel,
                &CControlForm::responseGetTemperature, unique);
        connect(rpc, &CRpcController::ResponseExecuteGCode, panel,
                &CControlForm::responseExecuteGCode, unique);
        connect(rpc, &CRpcController::ResponseMoveAxis, panel, &CControlForm::responseMoveAxis,
                unique);
        connect(rpc, &CRpcController::ResponseSetSpeed, panel, &CControlForm::responseSetSpeed,
                unique);
        connect(rpc, &CRpcController::ResponseGetSpeed, panel, &CControlForm::responseGetSpeed,
                unique);
        // A timeout has no request of its own in the group above; it tells the panel that an
        // awaited answer did not come.
        connect(rpc, &CRpcController::ResponseWaitTimeout, panel,
                &CControlForm::responseWaitTimeout, unique);
        connect(rpc, &CRpcController::ResponseSelectFile, panel, &CControlForm::responseSelectFile,
                unique);
        connect(rpc, &CRpcController::ResponseStartPrinting, panel,
                &CControlForm::responseStartPrinting, unique);
        connect(rpc, &CRpcController::ResponseStopPrinting, panel,
                &CControlForm::responseStopPrinting, unique);
        connect(rpc, &CRpcController::ResponsePausePrinting, panel,
                &CControlForm::responsePausePrinting, unique);
        connect(rpc, &CRpcController::ResponseGetPrintingProgress, panel,
                &CControlForm::responseGetPrintingProgress, unique);
        connect(rpc, &CRpcController::ResponseGetDirList, panel, &CControlForm::responseGetDirList,
                unique);
        connect(rpc, &CRpcController::ResponseGetFilesList, panel,
                &CControlForm::responseGetFilesList, unique);
    }
    // Uses the overall state, not bConnect. If Wi-Fi is up and a cable attempt is refused,
    // bConnect is false but up is true, and the panel stays usable.
    panel->setConnection(up);
}

void MainWindow::onShowVideo()
{
    // Runs beside the window; a failure arrives as a message.
    m_pVideoLauncher->start();
}

void MainWindow::onInstallDefaultMarlin()
{
    onInstallCustomFirmware();
}

// Runs the send dialog in firmware mode. It makes no link check of its own; connectionEstablished
// enables the two firmware actions only while a printer is connected.
void MainWindow::onInstallCustomFirmware()
{
    CSendFileMainForm dialog(m_pProfile->isUsingStyle(), CSendFileMainForm::FirmwareFile, QString(),
                             nullptr);
    connect(&dialog, &CSendFileMainForm::SendFileToPrinter, m_pPrinterController,
            &CPrinterController::sendFileToPrinter);
    // Failures are shown in the dialog. FileHadSent is not connected here, unlike in onPrint, so a
    // finished upload does not close the dialog through that signal.
    connect(m_pPrinterController, &CPrinterController::CommandFailed, &dialog,
            &CSendFileMainForm::showStatus);
    applyLocale(&dialog);
    dialog.exec();
    disconnect(m_pPrinterController, nullptr, &dialog, nullptr);
}

void MainWindow::onRunFirstRunWizard() { }

void MainWindow::onRunBedLevelingWizard() { }
