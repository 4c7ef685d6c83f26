#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

#include "vidcap.h"

class Ui_VideoForm;

// Shows the printer's camera stream (MJPEG over HTTP) and saves single
// frames as PNG screenshots. It opens the stream by itself a second after
// construction; a capture thread reads the frames. What goes wrong with the
// stream is said in the picture area.
class CVideoViewerForm : public QDialog
{
    Q_OBJECT
public:
    explicit CVideoViewerForm(bool styled, QWidget *parent = nullptr);
    ~CVideoViewerForm() override;

    void initControls();
    void connectSlots();

    bool isStreaming() const { return m_pCaptureThread != nullptr; }
    int framesShown() const { return m_iFramesShown; }
    QString screenFolder() const { return m_sScreenFolder; }
    // The stream address for the printer address and stream port in use.
    QString streamAddress() const;

public slots:
    void openMedia();
    void onCaptureScreen();
    void onSelectFolder();
    void onFullScreen();

signals:
    // A screenshot was written (true) or could not be (false).
    void ScreenshotSaved(bool bOk, QString fileName);

private slots:
    void showNewFrame();
    void onStreamState();
    bool createCaptureThread(QString url = QString());

protected:
    void changeEvent(QEvent *event) override;

private:
    void showState(CMjpegStreamReader::State state, bool retrying);

    Ui_VideoForm *ui;
    CVidcap *m_pCaptureThread = nullptr;
    CVidcap::FrameSize m_frameSize {};
    QString m_sAddress;
    QString m_sScreenFolder;
    QString m_sScreenFileName;
    bool m_bFullScreen = false;
    bool m_bCaptureScreen = false;
    int m_iFramesShown = 0;
    QSize m_formPictureSize;
    // The message in the picture area, kept for a language change; none
    // while frames are shown.
    bool m_bMessageShown = false;
    CMjpegStreamReader::State m_shownState = CMjpegStreamReader::Connecting;
    bool m_bShownRetrying = false;
};

// The screenshot's path with blanks and colons of its file name replaced by
// underscores; the folder part stays as it is.
QString cleanScreenshotPath(const QString &fileName);
// Writes a screenshot (the format by the suffix); shows a message box and
// returns false when it cannot.
bool saveCapturedImage(const QImage &image, const QString &fileName);
