/*
 * Shows the frames of a capture thread in a label, writes the stream's troubles into the same
 * label and saves a frame on request. A timer calls openMedia(), which starts the thread; its
 * signals then lead to showNewFrame() and onStreamState(). The thread pointer doubles as the
 * streaming flag: it is cleared when the reader gives up, and openMedia() can then start a new
 * capture. A screenshot request is just a flag and a file name, which the next frame to arrive
 * uses up.
 */
#include "videoviewerform.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPixmap>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include "cglobalsettings.h"
#include "ui_videoForm.h"

// Cuts after the last separator and changes the part behind it: "/a b/c d:e.png" becomes "/a
// b/c_d_e.png". Without a separator the index is -1, so the whole text counts as the file name.
QString cleanScreenshotPath(const QString &fileName)
{
    const int slash = qMax(fileName.lastIndexOf(QLatin1Char('/')),
                           fileName.lastIndexOf(QDir::separator()));
    QString name = fileName.mid(slash + 1);
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    name.replace(QLatin1Char(':'), QLatin1Char('_'));
    return fileName.left(slash + 1) + name;
}

bool saveCapturedImage(const QImage &image, const QString &fileName)
{
    qDebug() << Q_FUNC_INFO << "Try to save image:" << fileName;
    const QString path = cleanScreenshotPath(fileName);
    const QByteArray format = QFileInfo(path).suffix().toLatin1();
    QSaveFile file(path);
    // The order matters: a null image does not even open the file. QSaveFile writes to a temporary
    // file, and commit() puts it in place, so a failed write leaves an existing screenshot as it
    // was.
    const bool ok = !image.isNull() && file.open(QIODevice::WriteOnly)
        && image.save(&file, format.isEmpty() ? nullptr : format.constData()) && file.commit();
    if (!ok) {
        file.cancelWriting();
        QMessageBox::warning(nullptr, QStringLiteral("Error"),
                             QStringLiteral("Error writing the captured image."), QMessageBox::Ok);
        qDebug() << Q_FUNC_INFO << "Error saving image:" << path;
    }
    return ok;
}

CVideoViewerForm::CVideoViewerForm(bool styled, QWidget *parent)
    : QDialog(parent), ui(new Ui_VideoForm)
{
    ui->setupUi(this);
    // Read before any frame enlarges the label; showNewFrame() uses it as the lower limit.
    m_formPictureSize = ui->label->minimumSize();
    if (styled) {
        QPalette pal = palette();
        pal.setBrush(backgroundRole(), QBrush(QColor(241, 241, 241), Qt::SolidPattern));
        setPalette(pal);
    }
    initControls();
    connectSlots();
    // Bound to this object, so the timer does nothing if the form is gone by then.
    QTimer::singleShot(1000, this, &CVideoViewerForm::openMedia);
}

CVideoViewerForm::~CVideoViewerForm()
{
    if (m_pCaptureThread) {
        // Cut off first, so that nothing the thread still emits is sent to a form that is being
        // destroyed.
        disconnect(m_pCaptureThread, nullptr, this, nullptr);
        // Stops the thread's loop and waits for it; nothing in it blocks.
        delete m_pCaptureThread;
        m_pCaptureThread = nullptr;
    }
    delete ui;
}

void CVideoViewerForm::initControls()
{
    m_sAddress = CGlobalSettings::getCurrentIP();
    m_sScreenFolder = CGlobalSettings::getLastPath(CGlobalSettings::ScreenshotFile);
}

void CVideoViewerForm::connectSlots()
{
    connect(ui->pushButtonFolder, &QPushButton::clicked, this, &CVideoViewerForm::onSelectFolder);
    connect(ui->pushButtonExit, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->pushButtonScreen, &QPushButton::clicked, this, &CVideoViewerForm::onCaptureScreen);
}

// The port is read from the settings at each call, while the address is the one initControls()
// stored.
QString CVideoViewerForm::streamAddress() const
{
    return QStringLiteral("http://%1:%2/?action=stream?dummy=param.mjpg")
        .arg(m_sAddress)
        .arg(CGlobalSettings::getCurrentMjpegStreamerPort());
}

void CVideoViewerForm::openMedia()
{
    if (m_pCaptureThread)
        return;
    createCaptureThread(streamAddress());
}

bool CVideoViewerForm::createCaptureThread(QString url)
{
    m_pCaptureThread = new CVidcap(QUrl(url));
    m_pCaptureThread->setSize(m_frameSize);
    // Connected before start(), so that the first signals are not missed. They are emitted in the
    // capture thread and arrive queued in the form's thread.
    connect(m_pCaptureThread, &CVidcap::redy, this, &CVideoViewerForm::showNewFrame);
    connect(m_pCaptureThread, &CVidcap::stateChanged, this, &CVideoViewerForm::onStreamState);
    m_pCaptureThread->start(QThread::InheritPriority);
    return true;
}

void CVideoViewerForm::showNewFrame()
{
    // A queued call can still arrive after onStreamState() has deleted the thread.
    if (!m_pCaptureThread)
        return;
    const QImage image = m_pCaptureThread->takeFrame();
    if (image.isNull())
        return;
    // The form's minimum size would clip a larger frame: the picture grows to
    // the frame, and the dialog with it.
    const int border = 2 * ui->label->frameWidth();
    // The label's own frame takes room on both sides: a 640x480 image with a frame width of 1
    // needs 642x482. With a form minimum of 400x500, expandedTo() makes that 642x500.
    const QSize needed = image.size() + QSize(border, border);
    if (ui->label->minimumSize() != needed.expandedTo(m_formPictureSize))
        ui->label->setMinimumSize(needed.expandedTo(m_formPictureSize));
    ui->label->setPixmap(QPixmap::fromImage(image));
    // A picture has replaced the message, so a language change must not bring the text back.
    m_bMessageShown = false;
    ++m_iFramesShown;
    if (m_bCaptureScreen) {
        // Cleared before saving, because the message box of a failed save runs an event loop in
        // which the next frame can arrive here; it would be saved as well.
        m_bCaptureScreen = false;
        const QString name = m_sScreenFolder + m_sScreenFileName;
        const bool ok = saveCapturedImage(image, name);
        // Reports the cleaned path, which is the one the file was written to.
        emit ScreenshotSaved(ok, cleanScreenshotPath(name));
    }
}

// Reads the thread's present state, not the one at the time of the signal, so several queued
// signals may show the same, latest state. The deletion waits until the thread has ended.
void CVideoViewerForm::onStreamState()
{
    if (!m_pCaptureThread)
        return;
    showState(m_pCaptureThread->state(), m_pCaptureThread->isRetrying());
    if (m_pCaptureThread->hasGivenUp()) {
        // Its loop is ending by itself.
        disconnect(m_pCaptureThread, nullptr, this, nullptr);
        delete m_pCaptureThread;
        m_pCaptureThread = nullptr;
    }
}

// Builds the message for a state and remembers state and retry flag, from which changeEvent() can
// build it again in another language. Connecting and Streaming leave both the label and the
// remembered message alone.
void CVideoViewerForm::showState(CMjpegStreamReader::State state, bool retrying)
{
    QString text;
    switch (state) {
    case CMjpegStreamReader::Connecting:
    case CMjpegStreamReader::Streaming:
        return; // the frames speak for themselves
    case CMjpegStreamReader::NotFound:
        text = tr("Video device not found.");
        break;
    case CMjpegStreamReader::NotACameraStream:
        text = tr("The address answered, but not with a camera stream.");
        break;
    case CMjpegStreamReader::Ended:
        text = tr("The camera stream ended.");
        break;
    case CMjpegStreamReader::Stalled:
        text = tr("The camera stopped sending pictures.");
        break;
    case CMjpegStreamReader::BrokenFrames:
        text = tr("The camera sends pictures that cannot be read; they are skipped.");
        break;
    case CMjpegStreamReader::PartTooLarge:
        // The shift turns bytes into whole megabytes: 8388608 >> 20 is 8.
        text = tr("The camera stream carries a picture larger than %1 MB; the stream was dropped.")
                   .arg(CMjpegParser::MaxPartBytes >> 20);
        break;
    case CMjpegStreamReader::Damaged:
        text = tr("The camera stream is damaged; it was dropped.");
        break;
    }
    if (retrying)
        text += QLatin1Char('\n')
            + tr("Trying again every %1 seconds.").arg(CMjpegStreamReader::RetryMs / 1000);
    ui->label->setText(text);
    m_bMessageShown = true;
    m_shownState = state;
    m_bShownRetrying = retrying;
}

// Saves nothing yet: showNewFrame() does so with the next frame. A second request before that
// frame replaces the name, and one file results.
void CVideoViewerForm::onCaptureScreen()
{
    m_bCaptureScreen = true;
    // The name starts with a separator because it is appended directly to the folder. The blanks
    // and colons of the date are replaced when the file is saved.
    m_sScreenFileName = QDir::separator()
        + QDateTime::currentDateTime().toString(Qt::TextDate) + QStringLiteral(".png");
}

void CVideoViewerForm::onSelectFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(
        nullptr, tr("Select Folder"), m_sScreenFolder, QFileDialog::ShowDirsOnly);
    // The dialog was cancelled; the former folder stays in use.
    if (folder.isEmpty())
        return;
    m_sScreenFolder = folder;
    CGlobalSettings::setLastPath(CGlobalSettings::ScreenshotFile, folder);
}

void CVideoViewerForm::onFullScreen()
{
    m_bFullScreen = !m_bFullScreen;
}

void CVideoViewerForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // This translates the texts of the form itself; a stream message is set at run time and
        // has to be built anew after it.
        ui->retranslateUi(this);
        if (m_bMessageShown)
            showState(m_shownState, m_bShownRetrying);
    }
    QDialog::changeEvent(event);
}
