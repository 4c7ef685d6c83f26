#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>

#include "sendfileform.h"

class CUsbSendThread;

// Upload dialog of the serial link: hands the file to the long-lived serial
// thread, which the printer connection controller owns.
class CUsbSendFileForm : public CSendFileForm
{
    Q_OBJECT
public:
    explicit CUsbSendFileForm(bool bGCode, QWidget *parent = nullptr);
    // Cuts every connection to the serial thread, which outlives the dialog.
    ~CUsbSendFileForm() override;

    bool setUSBport(CUsbSendThread *thread);

public slots:
    void onStartSending() override;
    void threadFinished() override;

protected:
    void changeEvent(QEvent *event) override;

private:
    // The controller deletes the thread when the line goes away, also while
    // this dialog is open.
    QPointer<CUsbSendThread> m_pUsbThread;
    QList<QMetaObject::Connection> m_connections;
};
