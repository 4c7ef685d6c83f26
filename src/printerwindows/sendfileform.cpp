#include "sendfileform.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QStandardItemModel>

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
    ui->pushButtonPrint->hide();
    connectSlots();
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
}

void CSendFileForm::setIdleState()
{
    ui->pushButtonSend->setEnabled(true);
    ui->pushButtonPause->setEnabled(false);
    ui->pushButtonCancel->setEnabled(false);
}

void CSendFileForm::onStartSending() { }

void CSendFileForm::onPauseSending()
{
    m_bPaused = ui->pushButtonPause->isChecked();
    emit ResPauCan(m_bPaused ? uchar(PauseCode) : uchar(ResumeCode));
}

void CSendFileForm::onCancelSending()
{
    if (m_bPaused) {
        ui->pushButtonPause->setChecked(false);
        m_bPaused = false;
    }
    // Send comes back only when the thread has ended: a second upload
    // beside one that is still stopping would mix both ends in this dialog.
    ui->pushButtonPause->setEnabled(false);
    ui->pushButtonCancel->setEnabled(false);
    ui->pushButtonSend->setEnabled(!m_bUploading);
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
    setIdleState();
    // Only the thread knows whether every byte arrived; a full bar does not.
    if (m_bOutcome) {
        ui->labelStatus->setText(tr("Done."));
        ui->pushButtonSend->hide();
        ui->pushButtonPause->hide();
        ui->pushButtonCancel->hide();
        ui->pushButtonExit->show();
        ui->pushButtonPrint->setVisible(m_bGCode);
    } else {
        const QString reason = m_sOutcomeText.trimmed();
        ui->labelStatus->setText(m_bCancelled || reason.isEmpty() ? tr("Canceled.") : reason);
    }
    m_bOutcome = false;
    m_sOutcomeText.clear();
}

void CSendFileForm::uploadBytes(uint bytes)
{
    m_fBytes += float(bytes);
}

void CSendFileForm::statusString(QString text)
{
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
        ui->labelProgress->setText(speedText(m_fBytes));
        m_fBytes = 0;
    } else if (event->timerId() == m_iCloseTimer) {
        if (m_iRunning == 0) {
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
    if (m_iRunning > 0) {
        emit EmerFinish();
        event->ignore();
        if (m_iCloseTimer == 0)
            m_iCloseTimer = startTimer(100, Qt::CoarseTimer);
        return;
    }
    // Rejects and hides the dialog, which ends its modal run; a posted close
    // event closes it the same way.
    QDialog::closeEvent(event);
}

void CSendFileForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QDialog::changeEvent(event);
}
