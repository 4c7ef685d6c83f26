#pragma once

#include <QDialog>
#include <QString>

#include "ui_sendFileMainForm.h"

// The modal chooser of the file to send to the printer: the G-code of the
// current parts or another file picked on disk, or a firmware file. It sends
// nothing itself; SendFileToPrinter hands the chosen file on.
class CSendFileMainForm : public QDialog
{
    Q_OBJECT
public:
    enum SendingFileType { GCodeFile = 0, FirmwareFile = 1 };

    CSendFileMainForm(bool bStyle, SendingFileType type, const QString &currentFile,
                      QWidget *parent = nullptr);

    QString fileName() const { return m_sFileName; }

signals:
    void SendFileToPrinter(bool bGCode, QString fileName);

public slots:
    void onBrowseFile();
    void onOpenFile();
    void onSendFile();
    // A word about the last request (an upload that could not start, a
    // print the printer refused).
    void showStatus(const QString &text);

protected:
    void changeEvent(QEvent *event) override;

private:
    void setLegend();
    // Why the path cannot be sent, or nothing when it can: an existing,
    // readable file or folder.
    QString sendableProblem(const QString &path) const;

    Ui_sendFileMainForm ui;
    QString m_sFileName;
    bool m_bGCode = true;
};
