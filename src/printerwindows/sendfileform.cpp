#include "sendfileform.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QPushButton>
#include <QStandardItemModel>

#include "csendthread.h"
#include "cword.h"
#include "ui_sendFileForm.h"

CSendFileForm::CSendFileForm(bool bGCode, QWidget *parent)
    : QDialog(parent),
      ui(new Ui_sendFileForm),
      m_pModel(new QStandardItemModel),
      m_sIP(QStringLiteral("127.0.0.1")),
      m_bGCode(bGCode)
{
    ui->setupUi(this);
    // Print has a place of its own from the start, disabled until a whole
    // G-code file is on the printer; a firmware upload never prints.
    ui->pushButtonPrint->setVisible(m_bGCode);
    ui->pushButtonPrint->setEnabled(false);
    fitPauseButton();
    connectSlots();
    m_clock.start();
    m_iSpeedTimer = startTimer(1000, Qt::CoarseTimer);
}

CSendFileForm::~CSendFileForm()
{
    delete m_pModel;
    delete ui;
}

void CSendFileForm::connectSlots()
{
    connect(ui->pushButtonSend, &QPushButton::clicked, this, &CSendFileForm::onStartSending);
    connect(ui->pushButtonPause, &QPushButton::clicked, this, &CSendFileForm::onPauseSending);
    connect(ui->pushButtonCancel, &QPushButton::clicked, this, &CSendFileForm::onCancelSending);
    connect(ui->pushButtonPrint, &QPushButton::clicked, this, &CSendFileForm::onPrinting);
}

QStandardItem *CSendFileForm::childNamed(QStandardItem *parent, const QString &text) const
{
    const int rows = parent ? parent->rowCount() : m_pModel->rowCount();
    for (int row = 0; row < rows; ++row) {
        QStandardItem *item = parent ? parent->child(row) : m_pModel->item(row);
        if (item && item->text() == text)
            return item;
    }
    return nullptr;
}

void CSendFileForm::addFiles(const QStringList &paths)
{
    for (const QString &path : paths) {
        // A path below a folder already listed travels with that folder: it
        // goes below the folder's row instead of getting a row of its own.
        const QStringList parts
            = QDir::fromNativeSeparators(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        QStandardItem *folder = nullptr;
        int used = 0;
        for (int n = parts.size() - 1; n > 0 && !folder; --n) {
            QString lead = parts.mid(0, n).join(QLatin1Char('/'));
            if (path.startsWith(QLatin1Char('/')))
                lead.prepend(QLatin1Char('/'));
            if ((folder = childNamed(nullptr, lead)))
                used = n;
        }
        if (!folder) {
            m_pModel->appendRow(new QStandardItem(path));
            continue;
        }
        for (int i = used; i < parts.size(); ++i) {
            QStandardItem *child = childNamed(folder, parts.at(i));
            if (!child) {
                child = new QStandardItem(parts.at(i));
                folder->appendRow(child);
            }
            folder = child;
        }
    }
}

int CSendFileForm::pathCount() const
{
    return m_pModel->rowCount();
}

QString CSendFileForm::firstPath() const
{
    return m_pModel->rowCount() > 0 ? m_pModel->item(0)->text() : QString();
}

void CSendFileForm::setSendingState()
{
    ui->pushButtonSend->setEnabled(false);
    ui->pushButtonPause->setEnabled(true);
    ui->pushButtonCancel->setEnabled(true);
    ui->pushButtonPrint->setEnabled(false);
}

void CSendFileForm::setIdleState()
{
    // Close is taken first: a focused button that is disabled hands the
    // focus to the next one, which must never be Print.
    ui->pushButtonExit->setFocus();
    ui->pushButtonSend->setEnabled(true);
    ui->pushButtonPause->setEnabled(false);
    ui->pushButtonCancel->setEnabled(false);
    ui->pushButtonPrint->setEnabled(false);
}

void CSendFileForm::uploadStarting()
{
    setSendingState();
    m_bCancelled = false;
    m_bConfirming = false;
    m_sThreadText.clear();
    showPaused(false);
    m_bOutcome = false;
    m_sOutcomeText.clear();
    ui->labelStatus->clear();
    ui->progressBar->setValue(0);
    m_dUploadBytes = 0;
    m_uploadClock.start();
    m_meter.start(m_clock.elapsed());
    m_bShowAverage = false;
}

void CSendFileForm::fitPauseButton()
{
    // "Pause" becomes "Resume": the button is wide enough for both, so
    // nothing beside it moves when its text changes.
    QPushButton probe;
    probe.setFont(ui->pushButtonPause->font());
    probe.setText(tr("Resume"));
    const int resume = probe.sizeHint().width();
    probe.setText(ui->pushButtonPause->text());
    ui->pushButtonPause->setMinimumWidth(qMax(resume, probe.sizeHint().width()));
}

void CSendFileForm::showPaused(bool paused)
{
    const bool was = m_bPaused;
    m_bPaused = paused;
    ui->pushButtonPause->setChecked(paused);
    ui->pushButtonPause->setText(paused ? tr("Resume") : tr("Pause"));
    if (paused) {
        ui->labelStatus->setText(tr("Paused: press Resume to go on."));
    } else if (was && m_bUploading && !m_bCancelled && !m_bConfirming) {
        // What moved during the pause is on the bar; the text goes with it.
        const int percent = ui->progressBar->value();
        ui->labelStatus->setText(percent > 0 ? CSendThread::progressText(percent) : m_sThreadText);
    }
}

void CSendFileForm::showConfirming()
{
    ui->labelStatus->setText(
        tr("All data is on its way: waiting for the printer to confirm the end of the upload..."));
    fitStatus();
}

void CSendFileForm::fitStatus()
{
    // A long text gets the lines it needs; buttons that move down a little
    // then catch no stray click, as nothing can be printed meanwhile.
    const int needed = layout()->totalHeightForWidth(width());
    if (needed > height())
        resize(width(), needed);
}

void CSendFileForm::uploadConfirming()
{
    if (!m_bUploading || m_bCancelled)
        return;
    m_bConfirming = true;
    // Nothing is left to pause or cancel; a pause asked for on the way did
    // not happen.
    if (m_bPaused)
        showPaused(false);
    ui->pushButtonPause->setEnabled(false);
    ui->pushButtonCancel->setEnabled(false);
    showConfirming();
}

void CSendFileForm::onStartSending() { }

void CSendFileForm::onPauseSending()
{
    if (!m_bUploading || m_bCancelled || m_bConfirming) {
        ui->pushButtonPause->setChecked(m_bPaused);
        return;
    }
    const bool pause = ui->pushButtonPause->isChecked();
    showPaused(pause);
    emit ResPauCan(pause ? uchar(PauseCode) : uchar(ResumeCode));
}

void CSendFileForm::onCancelSending()
{
    if (!m_bUploading || m_bCancelled || m_bConfirming)
        return;
    if (m_bPaused)
        showPaused(false);
    // The dialog is the user's again at once: Close works while the upload
    // winds down. Send comes back only when the thread has ended: a second
    // upload beside one that is still stopping would mix both ends here.
    ui->pushButtonExit->setFocus();
    ui->pushButtonPause->setEnabled(false);
    ui->pushButtonCancel->setEnabled(false);
    ui->pushButtonSend->setEnabled(!m_bUploading);
    ui->labelStatus->setText(tr("Cancelling..."));
    m_bCancelled = true;
    emit ResPauCan(uchar(CancelCode));
}

void CSendFileForm::onPrinting()
{
    m_bStartPrinting = true;
    postClose();
}

void CSendFileForm::on_pushButtonExit_clicked()
{
    postClose();
}

void CSendFileForm::postClose()
{
    QCoreApplication::postEvent(this, new QCloseEvent);
}

void CSendFileForm::uploadOutcome(bool bSuccess, QString text)
{
    m_bOutcome = bSuccess;
    m_sOutcomeText = text;
}

void CSendFileForm::threadFinished()
{
    m_bUploading = false;
    m_bConfirming = false;
    setIdleState();
    showPaused(false);
    // Only the thread knows whether every byte arrived; a full bar does not.
    if (m_bOutcome) {
        ui->labelStatus->setText(tr("Done."));
        // Nothing more to send from here; Print and Close stay where they were.
        ui->pushButtonSend->setEnabled(false);
        // A folder goes up whole, and the printer would print some other file.
        const bool oneFile = pathCount() == 1 && m_pModel->item(0)->rowCount() == 0
            && QFileInfo(firstPath()).isFile();
        ui->pushButtonPrint->setEnabled(m_bGCode && oneFile);
    } else {
        const QString reason = m_sOutcomeText.trimmed();
        ui->labelStatus->setText(reason.isEmpty() ? tr("Canceled.") : reason);
        if (m_bCloseRequested)
            m_sClosedUploadText = ui->labelStatus->text();
        fitStatus();
    }
    // What the upload achieved on average; a last second without bytes
    // says nothing about it.
    const qint64 ms = m_uploadClock.isValid() ? m_uploadClock.elapsed() : 0;
    if (m_dUploadBytes > 0 && ms > 0) {
        ui->labelProgress->setText(speedText(float(m_dUploadBytes * 1000.0 / double(ms))));
        m_bShowAverage = true;
    }
    m_bOutcome = false;
    m_sOutcomeText.clear();
}

void CSendFileForm::uploadBytes(uint bytes)
{
    m_meter.add(m_clock.elapsed(), bytes);
    m_dUploadBytes += bytes;
}

void CSendFileForm::statusString(QString text)
{
    // While paused, cancelling or waiting for the printer's confirmation the
    // dialog says so: what the thread still reports (the printer's
    // acknowledgement of the pause, data that was on its way) is not the
    // state.
    if (m_bPaused || m_bCancelled || m_bConfirming)
        return;
    m_sThreadText = text;
    ui->labelStatus->setText(text);
}

QString CSendFileForm::speedText(float bytes)
{
    float x = bytes;
    int steps = 0;
    while (x >= 1024.0f) {
        x /= 1024.0f;
        ++steps;
    }
    QString unit;
    switch (steps) {
    case 0:
        unit = tr(" b/s");
        break;
    case 1:
        unit = tr(" Kb/s");
        break;
    case 2:
        unit = tr(" Mb/s");
        break;
    default:
        break;
    }
    return QString::number(double(x), 'f', 1) + unit;
}

void CSendFileForm::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_iSpeedTimer) {
        if (!m_bShowAverage)
            ui->labelProgress->setText(speedText(float(m_meter.rate(m_clock.elapsed()))));
    } else if (event->timerId() == m_iCloseTimer) {
        if (m_iRunning == 0 && !m_bUploading) {
            killTimer(m_iCloseTimer);
            m_iCloseTimer = 0;
            postClose();
        }
    } else {
        QDialog::timerEvent(event);
    }
}

void CSendFileForm::closeEvent(QCloseEvent *event)
{
    const QString closing = tr("...closing...");
    if (!windowTitle().contains(closing))
        setWindowTitle(windowTitle() + closing);
    if (m_iRunning > 0 || m_bUploading) {
        if (!m_bCloseRequested) {
            // The first close ends the upload as Cancel does, so that what
            // stays on the printer is known and told.
            m_bCloseRequested = true;
            onCancelSending();
        } else if (m_iRunning > 0) {
            // Closed again: the thread ends at once.
            emit EmerFinish();
        }
        event->ignore();
        if (m_iCloseTimer == 0)
            m_iCloseTimer = startTimer(100, Qt::CoarseTimer);
        return;
    }
    // Rejects and hides the dialog, which ends its modal run; a posted close
    // event closes it the same way.
    QDialog::closeEvent(event);
}

void CSendFileForm::reject()
{
    if (m_iRunning > 0 || m_bUploading) {
        close();
        return;
    }
    QDialog::reject();
}

void CSendFileForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        fitPauseButton();
        if (m_bPaused)
            showPaused(true);
        else if (m_bConfirming)
            showConfirming();
    }
    QDialog::changeEvent(event);
}
