/*
 * Runs uploads over the network link, with a new CSendThread for each one. Send works once
 * setIPAddress has accepted an address. The thread's signals then feed the base dialog's slots,
 * and the dialog's pause, cancel and finish signals go back to the thread. When the thread ends,
 * threadFinished joins and deletes it before the base dialog returns to idle.
 */
#include "netsendfileform.h"

#include <QProgressBar>
#include <QPushButton>

#include "csendthread.h"
#include "ipv4validator.h"
#include "ui_sendFileForm.h"

CNetSendFileForm::CNetSendFileForm(bool bGCode, QWidget *parent)
    : CSendFileForm(bGCode, parent), m_iWriteTimeout(CSendThread::DefaultWriteTimeout)
{
    showAddressState();
}

CNetSendFileForm::~CNetSendFileForm()
{
    for (CSendThread *thread : qAsConst(m_threads)) {
        // Disconnecting first keeps the ending thread from calling slots of a half-destroyed
        // dialog. Finish is looked up by name at run time, so renaming it would still compile. A
        // QThread must not be deleted while running, hence wait() before delete.
        thread->disconnect(this);
        QMetaObject::invokeMethod(thread, "Finish", Qt::QueuedConnection);
        thread->wait();
        delete thread;
    }
}

bool CNetSendFileForm::setIPAddress(QString ip, int port)
{
    if (!Ipv4::isAddress(ip) || !Ipv4::isPort(port))
        return false;
    m_sIP = ip;
    m_uPort = quint16(port);
    m_bAddressSet = true;
    showAddressState();
    return true;
}

void CNetSendFileForm::showAddressState()
{
    // Without an address the caller accepted there is nowhere to send to:
    // the upload never starts, and the dialog says why.
    if (!m_bAddressSet) {
        ui->pushButtonSend->setEnabled(false);
        ui->labelStatus->setText(tr("The printer address is not valid: nothing can be sent."));
    } else if (!m_bUploading) {
        // While an upload runs, neither branch applies, so a new address leaves its status text
        // and disabled Send alone.
        ui->pushButtonSend->setEnabled(true);
        ui->labelStatus->clear();
    }
}

void CNetSendFileForm::onStartSending()
{
    if (pathCount() == 0 || !m_bAddressSet || m_bUploading)
        return;
    // The reset comes before the thread starts, so it cannot wipe anything the thread reports.
    uploadStarting();
    m_bUploading = true;

    auto *thread = new CSendThread(m_sIP, m_uPort, m_pModel);
    thread->setWriteTimeout(m_iWriteTimeout);
    connect(thread, &QThread::finished, this, &CNetSendFileForm::threadFinished);
    connect(thread, &CSendThread::Bytes, this, &CSendFileForm::uploadBytes);
    connect(thread, &CSendThread::SetText, this, &CSendFileForm::statusString);
    connect(thread, &CSendThread::SetProgress, ui->progressBar, &QProgressBar::setValue);
    connect(thread, &CSendThread::Outcome, this, &CSendFileForm::uploadOutcome);
    connect(thread, &CSendThread::Confirming, this, &CSendFileForm::uploadConfirming);
    connect(this, &CSendFileForm::EmerFinish, thread, &CSendThread::Finish);
    connect(this, &CSendFileForm::ResPauCan, thread, &CSendThread::ResPauCan);
    thread->setStackSize(100000);
    m_threads.append(thread);
    thread->start(QThread::InheritPriority);
    ++m_iRunning;
}

void CNetSendFileForm::threadFinished()
{
    auto *thread = qobject_cast<CSendThread *>(sender());
    // Taking the thread off the list first keeps the destructor from deleting it a second time.
    if (!thread || !m_threads.removeOne(thread))
        return;
    // The verdict is the thread's own, also if its Outcome signal was lost.
    m_bOutcome = thread->succeeded();
    // finished() can arrive before the thread has fully returned: join it
    // before the object goes.
    thread->wait();
    delete thread;
    --m_iRunning;
    CSendFileForm::threadFinished();
}

void CNetSendFileForm::changeEvent(QEvent *event)
{
    // The base retranslates the whole form, so the address message has to be written again after
    // it.
    CSendFileForm::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && !m_bAddressSet)
        showAddressState();
}
