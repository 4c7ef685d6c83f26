/*
 * Lets the user choose what to send, checks that it can be read and emits SendFileToPrinter with
 * its path. The path field is the single source for sending: onBrowseFile and onOpenFile fill it,
 * even while it is hidden, and onSendFile reads it back. A path that fails sendableProblem goes no
 * further than the status label, and the dialog stays open for another try.
 */
#include "sendfilemainform.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLayout>

#include "cglobalsettings.h"

CSendFileMainForm::CSendFileMainForm(bool bStyle, SendingFileType type,
                                     const QString &currentFile, QWidget *parent)
    : QDialog(parent), m_sFileName(currentFile)
{
    ui.setupUi(this);
    if (bStyle) {
        QPalette pal = palette();
        pal.setBrush(backgroundRole(), QBrush(QColor(241, 241, 241), Qt::SolidPattern));
        setPalette(pal);
    }
    if (m_sFileName.isEmpty())
        m_sFileName = CGlobalSettings::getTempPath() + QStringLiteral("/temp.gcode");

    m_bGCode = type == GCodeFile;
    // With the box checked and hidden, a firmware dialog stays in browse mode, so it never offers
    // the current G-code.
    if (!m_bGCode) {
        ui.checkBox->setChecked(true);
        ui.checkBox->hide();
    }
    setLegend();
    // setChecked() does not emit clicked(), so the first layout and path are set by a direct call.
    onBrowseFile();

    connect(ui.checkBox, &QCheckBox::clicked, this, &CSendFileMainForm::onBrowseFile);
    connect(ui.pushButtonOpenFile, &QPushButton::clicked, this, &CSendFileMainForm::onOpenFile);
    connect(ui.pushButtonSend, &QPushButton::clicked, this, &CSendFileMainForm::onSendFile);
    connect(ui.pushButtonExit, &QPushButton::clicked, this, &QDialog::accept);
}

void CSendFileMainForm::setLegend()
{
    ui.labelLegend->setText(m_bGCode ? tr("G-Code File:") : tr("Firmware File:"));
}

void CSendFileMainForm::onBrowseFile()
{
    const bool browse = ui.checkBox->isChecked();
    ui.lineEditOpenFile->setVisible(browse);
    ui.pushButtonOpenFile->setVisible(browse);
    ui.labelCurrentFile->setVisible(!browse);
    if (browse)
        ui.lineEditOpenFile->clear();
    else
        ui.lineEditOpenFile->setText(m_sFileName);
}

void CSendFileMainForm::onOpenFile()
{
    // Cancelling the file dialog returns an empty string, which clears the field; Send then asks
    // for a file.
    ui.lineEditOpenFile->setText(QFileDialog::getOpenFileName(this, QString()));
}

QString CSendFileMainForm::sendableProblem(const QString &path) const
{
    // With the box unchecked the user typed no path, so an empty or missing file is reported as
    // absent G-code, without a path.
    const bool currentParts = !ui.checkBox->isChecked();
    if (path.isEmpty())
        return currentParts ? tr("There is no G-code of the current parts to send.")
                            : tr("Choose a file to send.");
    // The order matters: existence, then folder, then file type, and opening last, because opening
    // a pipe could block the dialog. On Unix a folder needs the execute right to be entered, not
    // just the read right.
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (!info.exists())
        return currentParts ? tr("There is no G-code of the current parts to send.")
                            : tr("%1 does not exist.").arg(shown);
    // A folder travels whole over the network.
    if (info.isDir())
        return info.isReadable() && info.isExecutable()
            ? QString()
            : tr("The folder %1 cannot be read.").arg(shown);
    // A device or a pipe would never end, or never start.
    if (!info.isFile())
        return tr("%1 is not a file that can be sent.").arg(shown);
    // Opening the file tests access for real and supplies the system's reason; the local QFile
    // closes it again on return.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return tr("The file %1 cannot be read: %2.").arg(shown, file.errorString());
    return QString();
}

void CSendFileMainForm::onSendFile()
{
    const QString path = ui.lineEditOpenFile->text();
    const QString problem = sendableProblem(path);
    if (!problem.isEmpty()) {
        showStatus(problem);
        if (ui.lineEditOpenFile->isVisible()) {
            ui.lineEditOpenFile->setFocus();
            ui.lineEditOpenFile->selectAll();
        }
        return;
    }
    ui.labelStatus->clear();
    emit SendFileToPrinter(m_bGCode, path);
}

void CSendFileMainForm::showStatus(const QString &text)
{
    ui.labelStatus->setText(text);
    // A wrapped text needs its lines: the dialog grows rather than cut it.
    const int needed = layout()->totalHeightForWidth(width());
    // The dialog grows but never shrinks here: at height 150 with 180 needed it becomes 180, and a
    // later short text leaves it there.
    if (needed > height())
        resize(width(), needed);
}

void CSendFileMainForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui.retranslateUi(this);
        // Must follow retranslateUi, which puts the form's own text back into the legend.
        setLegend();
    }
    QDialog::changeEvent(event);
}
