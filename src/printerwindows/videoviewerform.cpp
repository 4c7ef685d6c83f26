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

#include <opencv2/videoio.hpp>

#include <vector>

#include "cglobalsettings.h"
#include "ui_videoForm.h"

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
    if (styled) {
        QPalette pal = palette();
        pal.setBrush(backgroundRole(), QBrush(QColor(241, 241, 241), Qt::SolidPattern));
        setPalette(pal);
    }
    initControls();
    connectSlots();
    QTimer::singleShot(1000, this, &CVideoViewerForm::openMedia);
}

CVideoViewerForm::~CVideoViewerForm()
{
    if (m_pCaptureThread) {
        CVidcap *thread = m_pCaptureThread;
        m_pCaptureThread = nullptr;
        disconnect(thread, &CVidcap::redy, this, &CVideoViewerForm::showNewFrame);
        thread->stop();
        // A stalled stream holds the thread in its read until the read
        // time-out: the viewer does not wait that long. The thread, which
        // owns the capture, deletes itself when it ends.
        if (thread->waitStopped(CloseWaitMs) || !thread->detach()) {
            thread->wait();
            delete thread;
        } else {
            qDebug() << Q_FUNC_INFO << "the capture ends at its read time-out";
        }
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
    try {
        auto *capture = new cv::VideoCapture;
        const std::vector<int> params { cv::CAP_PROP_OPEN_TIMEOUT_MSEC, OpenTimeoutMs,
                                        cv::CAP_PROP_READ_TIMEOUT_MSEC, ReadTimeoutMs };
        if (capture->open(url.toLocal8Bit().toStdString(), cv::CAP_FFMPEG, params)
            && capture->isOpened())
            m_pCapture = capture;
        else
            delete capture;
    } catch (const cv::Exception &e) {
        qDebug() << Q_FUNC_INFO << "Error create capture" << e.what();
    }
    if (!m_pCapture) {
        ui->label->setText(tr("Video device not found."));
        return false;
    }

    m_pCaptureThread = new CVidcap(m_pCapture);
    m_pCaptureThread->setSize(m_frameSize);
    connect(m_pCaptureThread, &CVidcap::redy, this, &CVideoViewerForm::showNewFrame);
    m_pCaptureThread->start(QThread::InheritPriority);
    return true;
}

void CVideoViewerForm::showNewFrame()
{
    if (!m_pCaptureThread)
        return;
    const QImage image = m_pCaptureThread->takeFrame();
    if (image.isNull())
        return;
    ui->label->setPixmap(QPixmap::fromImage(image));
    ++m_iFramesShown;
    if (m_bCaptureScreen) {
        m_bCaptureScreen = false;
        const QString name = m_sScreenFolder + m_sScreenFileName;
        const bool ok = saveCapturedImage(image, name);
        emit ScreenshotSaved(ok, cleanScreenshotPath(name));
    }
}

void CVideoViewerForm::onCaptureScreen()
{
    m_bCaptureScreen = true;
    m_sScreenFileName = QDir::separator()
        + QDateTime::currentDateTime().toString(Qt::TextDate) + QStringLiteral(".png");
}

void CVideoViewerForm::onSelectFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(
        nullptr, tr("Select Folder"), m_sScreenFolder, QFileDialog::ShowDirsOnly);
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
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QDialog::changeEvent(event);
}
