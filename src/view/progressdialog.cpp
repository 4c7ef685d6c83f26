#include "progressdialog.h"

#include "ui_progressDialog.h"

#include <QEvent>
#include <QPalette>
#include <QThread>

CProgressDialog::CProgressDialog(bool usingStyle, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui_progressDialog>())
{
    ui->setupUi(this);
    if (usingStyle) {
        QPalette pal;
        pal.setBrush(backgroundRole(), QBrush(QColor(241, 241, 241)));
        setPalette(pal);
    }
    connect(ui->Cancel, &QPushButton::clicked, this, &CProgressDialog::onCancel);
}

CProgressDialog::~CProgressDialog() = default;

void CProgressDialog::setWorker(QThread *worker)
{
    if (m_pWorker)
        disconnect(m_pWorker, nullptr, this, nullptr);
    m_pWorker = worker;
    if (worker)
        connect(worker, &QThread::finished, this, &CProgressDialog::workerFinished,
                Qt::QueuedConnection);
}

void CProgressDialog::setValue(int val)
{
    ui->progressBar->setValue(val);
    // A worker that reaches the end after a cancel has still been cancelled:
    // the caller must not take its results.
    if (val == ui->progressBar->maximum() && !m_bCancelled)
        accept();
}

void CProgressDialog::setLabelText(QString str)
{
    ui->label->setText(str);
}

void CProgressDialog::onCancel()
{
    reject();
}

void CProgressDialog::reject()
{
    if (!m_bCancelled) {
        m_bCancelled = true;
        ui->Cancel->setEnabled(false);
        emit CancelRequested();
    }
    // Ending now would let the caller free what a running worker still uses;
    // workerFinished ends the dialog once the thread is done.
    if (m_pWorker && m_pWorker->isRunning())
        return;
    QDialog::reject();
}

void CProgressDialog::workerFinished()
{
    if (!isVisible())
        return;
    // finished() is sent just before the thread ends; wait for the very end.
    if (m_pWorker)
        m_pWorker->wait();
    // A worker that ends without reaching the maximum leaves nothing to take.
    QDialog::reject();
}

void CProgressDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QDialog::changeEvent(event);
}
