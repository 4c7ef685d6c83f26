#pragma once

#include <QDialog>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include "ui_connectionForm.h"

// The modal dialog through which the user connects to a printer and
// disconnects it: over the serial line, or over the network at a typed
// address or at the public endpoint that the registration database gives
// for the printer's identifier. It only asks the printer connection
// controller (ConnectToPrinter) and shows its reports (connectionEstablished).
class CConnectionForm : public QDialog
{
    Q_OBJECT
public:
    // How long opening the registration database or waiting for one of its
    // answers may take (seconds).
    static constexpr int RegistrationTimeoutSec = 5;

    CConnectionForm(bool bStyle, bool bWifi, QWidget *parent = nullptr);
    // Writes the fields back to the settings when the user accepted the
    // dialog or sent a request.
    ~CConnectionForm() override;

    // The remote endpoint lookup: true when the registration database gave
    // a sound address and ports for the identifier in the UID field (they are
    // then stored); otherwise the status line says why.
    bool getSshPorts();

signals:
    void ConnectToPrinter(QString sUID, QString sPassword, bool bWifi, bool bConnect);

public slots:
    void connectionEstablished(bool bWifi, bool bConnect, QString statStr);

private slots:
    void onWifiConnection();
    void onSerialConnection();
    void onCheckSshConnection();

protected:
    void changeEvent(QEvent *event) override;

private:
    void storeFields();
    QString dbError() const;
    // The identifier field without blanks around it (the field is tidied too).
    QString identifier();
    // False, and the status line asks for what is missing, when a field is empty.
    bool fieldsComplete(const QString &uid, const QString &password);
    // Why the registration database refused the identifier, or empty when
    // the error is not about the identifier.
    QString identifierRejection(const QSqlError &error);

    Ui_connectionForm ui;
    bool m_bConnected = false;
    bool m_bWifi;
    bool m_bRequestSent = false;
    QSqlDatabase m_registrationDb;
};
