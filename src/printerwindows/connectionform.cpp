#include "connectionform.h"

#include <QDebug>
#include <QRegularExpressionValidator>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "cglobalsettings.h"
#include "ipv4validator.h"

CConnectionForm::CConnectionForm(bool bStyle, bool bWifi, QWidget *parent)
    : QDialog(parent), m_bWifi(bWifi)
{
    m_registrationDb = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL3"));
    ui.setupUi(this);
    if (bStyle) {
        QPalette pal = palette();
        pal.setBrush(backgroundRole(), QBrush(QColor(241, 241, 241), Qt::SolidPattern));
        setPalette(pal);
    }
    ui.lineEditIP->setValidator(Ipv4::newValidator(ui.lineEditIP));

    if (bWifi) {
        ui.pushButtonConnectSerial->hide();
        ui.lineEditSerial->hide();
        ui.labelLegend1->hide();
        ui.lineEditIP->setText(CGlobalSettings::m_sIP);
        if (CGlobalSettings::m_bWifiConnectionAvailable) {
            ui.pushButtonConnectWifi->setText(tr("Disconnect"));
            ui.checkBoxLocalConnection->setEnabled(false);
            m_bConnected = true;
        }
        if (CGlobalSettings::m_bSshConnection) {
            ui.lineEditIP->hide();
            ui.labelLegend->setText(tr("Internet connection"));
            ui.checkBoxLocalConnection->setChecked(false);
        } else {
            ui.labelLegend->setText(tr("IP"));
        }
    } else {
        ui.checkBoxLocalConnection->hide();
        ui.pushButtonConnectWifi->hide();
        ui.lineEditIP->hide();
        ui.labelLegend->hide();
        ui.lineEditSerial->setText(CGlobalSettings::m_sSerialPort);
        ui.lineEditSerial->setReadOnly(true);
        if (CGlobalSettings::m_bSerialConnectionAvailable) {
            ui.pushButtonConnectSerial->setText(tr("Disconnect"));
            m_bConnected = true;
        }
    }
    ui.lineEditUID->setText(CGlobalSettings::m_sUID);
    ui.lineEditPassword->setText(CGlobalSettings::m_sPassword);

    connect(ui.pushButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui.pushButtonConnectSerial, &QPushButton::clicked, this,
            &CConnectionForm::onSerialConnection);
    connect(ui.pushButtonConnectWifi, &QPushButton::clicked, this,
            &CConnectionForm::onWifiConnection);
    connect(ui.checkBoxLocalConnection, &QCheckBox::clicked, this,
            &CConnectionForm::onCheckSshConnection);

    m_registrationDb.setHostName(CGlobalSettings::m_sRegistrationHost);
    m_registrationDb.setPort(CGlobalSettings::m_iRegistrationPort);
    m_registrationDb.setDatabaseName(CGlobalSettings::m_sRegistrationDatabase);
    m_registrationDb.setUserName(CGlobalSettings::m_sRegistrationUser);
    m_registrationDb.setPassword(CGlobalSettings::m_sRegistrationPassword);
    // An unreachable server must not freeze the window.
    const QString t = QString::number(RegistrationTimeoutSec);
    m_registrationDb.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;"
                                                      "MYSQL_OPT_READ_TIMEOUT=%1;"
                                                      "MYSQL_OPT_WRITE_TIMEOUT=%1")
                                           .arg(t));
}

CConnectionForm::~CConnectionForm()
{
    if (result() == QDialog::Accepted || m_bRequestSent)
        storeFields();
    const QString name = m_registrationDb.connectionName();
    m_registrationDb.close();
    m_registrationDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

void CConnectionForm::storeFields()
{
    // Only a whole address is worth keeping; empty fields keep the stored value.
    const QString ip = ui.lineEditIP->text();
    if (m_bWifi && Ipv4::isAddress(ip))
        CGlobalSettings::m_sIP = ip;
    if (!ui.lineEditUID->text().isEmpty())
        CGlobalSettings::m_sUID = ui.lineEditUID->text();
    if (!ui.lineEditPassword->text().isEmpty())
        CGlobalSettings::m_sPassword = ui.lineEditPassword->text();
}

void CConnectionForm::onWifiConnection()
{
    const QString uid = ui.lineEditUID->text();
    const QString password = ui.lineEditPassword->text();
    const QString ip = ui.lineEditIP->text();
    const bool local = ui.checkBoxLocalConnection->isChecked();

    // Disconnecting needs neither the fields nor the lookup.
    if (!m_bConnected) {
        if (uid.isEmpty() || password.isEmpty() || (local && ip.isEmpty()))
            return;
        if (local) {
            if (!Ipv4::isAddress(ip)) {
                ui.labelStatus->setText(tr("Enter a complete IPv4 address."));
                return;
            }
            CGlobalSettings::m_sIP = ip;
        } else if (!getSshPorts()) {
            return;
        }
    }

    ui.labelStatus->setText(m_bConnected ? tr("Disconnecting...") : tr("Connecting..."));
    ui.pushButtonConnectWifi->setEnabled(false);
    m_bRequestSent = true;
    if (!uid.isEmpty())
        CGlobalSettings::m_sUID = uid;
    if (!password.isEmpty())
        CGlobalSettings::m_sPassword = password;
    emit ConnectToPrinter(uid, password, true, !m_bConnected);
}

void CConnectionForm::onSerialConnection()
{
    const QString uid = ui.lineEditUID->text();
    const QString password = ui.lineEditPassword->text();
    if ((uid.isEmpty() || password.isEmpty()) && !m_bConnected)
        return;
    ui.labelStatus->setText(m_bConnected ? tr("Disconnecting...") : tr("Connecting..."));
    ui.pushButtonConnectSerial->setEnabled(false);
    m_bRequestSent = true;
    emit ConnectToPrinter(uid, password, false, !m_bConnected);
}

void CConnectionForm::connectionEstablished(bool bWifi, bool bConnect, QString statStr)
{
    m_bConnected = bConnect;
    ui.labelStatus->setText(statStr);
    const QString text = bConnect ? tr("Disconnect") : tr("Connect");
    if (bWifi) {
        ui.pushButtonConnectWifi->setEnabled(true);
        ui.pushButtonConnectWifi->setText(text);
        ui.checkBoxLocalConnection->setEnabled(!m_bConnected);
    } else {
        ui.pushButtonConnectSerial->setEnabled(true);
        ui.pushButtonConnectSerial->setText(text);
    }
}

void CConnectionForm::onCheckSshConnection()
{
    const bool local = ui.checkBoxLocalConnection->isChecked();
    ui.lineEditIP->setEnabled(local);
    ui.lineEditIP->setVisible(local);
    ui.labelLegend->setText(local ? tr("IP") : tr("Internet connection"));
    CGlobalSettings::m_bSshConnection = !local;
}

QString CConnectionForm::dbError() const
{
    const QSqlError e = m_registrationDb.lastError();
    return e.nativeErrorCode() + QLatin1Char(' ') + e.text();
}

bool CConnectionForm::getSshPorts()
{
    if (!m_registrationDb.open()) {
        qDebug() << Q_FUNC_INFO << "Unable to read vps parameter from db1:" << dbError();
        ui.labelStatus->setText(tr("The registration database cannot be reached."));
        return false;
    }

    // The identifier travels only as a bound value: it goes into a session
    // variable, which the call then reads.
    QSqlQuery bind(m_registrationDb);
    QSqlQuery call(m_registrationDb);
    const bool called = bind.prepare(QStringLiteral("SET @sUid = ?"))
        && (bind.addBindValue(ui.lineEditUID->text()), bind.exec())
        && call.exec(QStringLiteral("CALL vps(@sUid, @sIp, @iFtp_port, @iRpc_port, "
                                    "@iStream_port, @iFile_port, @bOk)"));
    if (!called) {
        const QSqlError e = bind.lastError().isValid() ? bind.lastError() : call.lastError();
        qDebug() << Q_FUNC_INFO << "Unable to read vps parameter from db2:"
                 << e.nativeErrorCode() + QLatin1Char(' ') + e.text();
        bind.finish();
        call.finish();
        m_registrationDb.close();
        ui.labelStatus->setText(tr("The registration database did not answer the lookup."));
        return false;
    }
    call.finish();

    QSqlQuery select(m_registrationDb);
    const QString selectText = QStringLiteral(
        "SELECT @sIp, @iFtp_port, @iRpc_port, @iStream_port, @iFile_port, @bOk");
    if (select.exec(selectText))
        select.next();
    const QString ip = select.value(0).toString();
    const int ftpPort = select.value(1).toInt();
    const int rpcPort = select.value(2).toInt();
    const int streamPort = select.value(3).toInt();
    const int filePort = select.value(4).toInt();
    const bool ok = select.value(5).toBool();
    select.finish();
    qDebug() << Q_FUNC_INFO << "bOk=" << ok << selectText;

    // What the database says is outside input: it is used only when it is a
    // whole address and ports a printer can listen on.
    const bool sound = Ipv4::isAddress(ip) && Ipv4::isPort(rpcPort) && Ipv4::isPort(filePort)
        && Ipv4::isPort(streamPort);
    if (ok && sound) {
        qDebug().noquote() << Q_FUNC_INFO << "Vps parameter:"
                           << "\nIP:" << ip << "\nFtp port:" << ftpPort
                           << "\nRpc port:" << rpcPort << "\nVideo streaming port:" << streamPort
                           << "\nFile transfer port:" << filePort;
        CGlobalSettings::m_sIPR = ip;
        CGlobalSettings::m_iRemoteControlPortR = rpcPort;
        CGlobalSettings::m_iSendFilePortR = filePort;
        CGlobalSettings::m_iMjpegStreamerPortR = streamPort;
    } else if (ok) {
        qDebug() << Q_FUNC_INFO << "unable to use vps parameter: address or port out of range";
        ui.labelStatus->setText(tr("The registration database gave an unusable address."));
    } else {
        qDebug() << Q_FUNC_INFO << "unable to read vps parameter\ndb response:"
                 << "bOk=" << false;
        ui.labelStatus->setText(tr("The printer identifier is not registered."));
    }
    m_registrationDb.close();
    return ok && sound;
}

void CConnectionForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        ui.retranslateUi(this);
    QDialog::changeEvent(event);
}
