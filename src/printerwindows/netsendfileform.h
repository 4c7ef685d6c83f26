#pragma once

#include <QList>

#include "sendfileform.h"

class CSendThread;

// Upload dialog of the network link: every Send starts a CSendThread to the
// printer's address and file-transfer port.
class CNetSendFileForm : public CSendFileForm
{
    Q_OBJECT
public:
    explicit CNetSendFileForm(bool bGCode, QWidget *parent = nullptr);
    ~CNetSendFileForm() override;

    // Takes the address only when it is a whole dotted IPv4 address and the
    // port a valid one; otherwise keeps the previous pair and returns false.
    bool setIPAddress(QString ip, int port);

    // How long one frame may wait to be written (for the threads it starts).
    void setWriteTimeout(int msec) { m_iWriteTimeout = msec; }

public slots:
    void onStartSending() override;
    void threadFinished() override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void showAddressState();

    bool m_bAddressSet = false;
    int m_iWriteTimeout;
    // Threads started and not yet ended, joined by the destructor if the
    // dialog goes first.
    QList<CSendThread *> m_threads;
};
