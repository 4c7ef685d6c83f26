/*
 * Runs uploads over a serial thread that it neither starts nor deletes. setUSBport wires that
 * thread to the base dialog's slots, and onStartSending hands it the first listed path. The end
 * arrives as FinishSendingFile, not as the end of the thread, so the same thread can serve the
 * next upload.
 */
#include "usbsendfileform.h"

#include <QProgressBar>
#include <QPushButton>

#include "cusbsendthread.h"
#include "ui_sendFileForm.h"

CUsbSendFileForm::CUsbSendFileForm(bool bGCode, QWidget *parent) : CSendFileForm(bGCode, parent) { }

CUsbSendFileForm::~CUsbSendFileForm()
{
    for (const QMetaObject::Connection &c : qAsConst(m_connections))
        disconnect(c);
}

bool CUsbSendFileForm::setUSBport(CUsbSendThread *thread)
{
    // Old connections go first: setting the same thread twice would otherwise deliver Bytes twice,
    // and 500 bytes would count as 1000 in the speed.
    for (const QMetaObject::Connection &c : qAsConst(m_connections))
        disconnect(c);
    m_connections.clear();
    m_pUsbThread = thread;
    if (!thread)
        return true;
    m_connections
        << connect(thread, &CUsbSendThread::FinishSendingFile, this,
                   &CUsbSendFileForm::threadFinished)
        << connect(thread, &CUsbSendThread::Bytes, this, &CSendFileForm::uploadBytes)
        << connect(thread, &CUsbSendThread::SetText, this, &CSendFileForm::statusString)
        << connect(thread, &CUsbSendThread::SetProgress, ui->progressBar, &QProgressBar::setValue)
        << connect(thread, &CUsbSendThread::Outcome, this, &CSendFileForm::uploadOutcome)
        << connect(thread, &CUsbSendThread::Confirming, this, &CSendFileForm::uploadConfirming)
        << connect(this, &CSendFileForm::EmerFinish, thread, &CUsbSendThread::Finish)
        << connect(this, &CSendFileForm::ResPauCan, thread, &CUsbSendThread::ResPauCan);
    return true;
}

void CUsbSendFileForm::onStartSending()
{
    if (pathCount() == 0 || m_bUploading)
        return;
    uploadStarting();
    m_iRunning = 0; // closing never waits for the serial thread
    // Without a thread no end signal will come, so the base handler is called directly.
    // uploadStarting has cleared the outcome, so it shows this text and enables Send again.
    if (!m_pUsbThread) {
        m_sOutcomeText = tr("No serial link.");
        CSendFileForm::threadFinished();
        return;
    }
    m_bUploading = true;
    // The thread may answer at once (no port): the state is set before.
    m_pUsbThread->sendBinaryFile(10000, firstPath());
}

void CUsbSendFileForm::threadFinished()
{
    CSendFileForm::threadFinished();
}

void CUsbSendFileForm::changeEvent(QEvent *event)
{
    CSendFileForm::changeEvent(event);
}
