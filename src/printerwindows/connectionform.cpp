/*
 * Lets the user connect or disconnect a printer: click handlers check the typed fields, lock their
 * button and emit ConnectToPrinter, and connectionEstablished() later unlocks the button and flips
 * its caption. m_bConnected decides which way the next click goes; it is seeded from the settings
 * and afterwards changed only by connectionEstablished(). For a remote link, getSshPorts() must
 * first succeed in fetching the endpoint from a MySQL database, which it opens for that one lookup
 * and closes again. Results are shared through static CGlobalSettings members, written when a
 * network request goes out, after a lookup, or when the dialog is destroyed.
 */
#include "connectionform.h"

#include <QDebug>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "cglobalsettings.h"
#include "ipv4validator.h"

CConnectionForm::CConnectionForm(bool bStyle, bool bWifi, QWidget *parent)
    : QDialog(parent), m_bWifi(bWifi)
{
    // Without a connection name this becomes the application's default connection, so a second
    // dialog alive at the same time would replace it under the first.
    m_registrationDb = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL3"));
    ui.setupUi(this);
    if (bStyle) {
        QPalette pal = palette();
        pal.setBrush(backgroundRole(), QBrush(QColor(241, 241, 241), Qt::SolidPattern));
        setPalette(pal);
    }
    // A line edit accepts unfinished text while the user types, so storeFields() and
    // onWifiConnection() still test for a whole address themselves.
    ui.lineEditIP->setValidator(Ipv4::newValidator(ui.lineEditIP));

    if (bWifi) {
        ui.pushButtonConnectSerial->hide();
        ui.lineEditSerial->hide();
        ui.labelLegend1->hide();
        ui.lineEditIP->setText(CGlobalSettings::m_sIP);
        // The dialog may open while a link is already up; the first click must then disconnect, so
        // state and caption start from the settings.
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
        // The port is only displayed here; storeFields() does not write it back.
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
    // clicked() fires for the user's clicks but not for setChecked(), so preparing the box above
    // never touches the stored connection kind.
    connect(ui.checkBoxLocalConnection, &QCheckBox::clicked, this,
            &CConnectionForm::onCheckSshConnection);

    // These calls only record the parameters; the server is not contacted until getSshPorts()
    // calls open().
    m_registrationDb.setHostName(CGlobalSettings::m_sRegistrationHost);
    m_registrationDb.setPort(CGlobalSettings::m_iRegistrationPort);
    m_registrationDb.setDatabaseName(CGlobalSettings::m_sRegistrationDatabase);
    m_registrationDb.setUserName(CGlobalSettings::m_sRegistrationUser);
    m_registrationDb.setPassword(CGlobalSettings::m_sRegistrationPassword);
    // An unreachable server must not freeze the window.
    const QString t = QString::number(RegistrationTimeoutSec);
    // arg() replaces every %1, so with 5 seconds all three options read "=5". They take effect at
    // the next open(), which runs in the window's own thread.
    m_registrationDb.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;"
                                                      "MYSQL_OPT_READ_TIMEOUT=%1;"
                                                      "MYSQL_OPT_WRITE_TIMEOUT=%1")
                                           .arg(t));
}

CConnectionForm::~CConnectionForm()
{
    // The child widgets are still alive here, because the QObject base destructor deletes them
    // later, so the fields can be read.
    if (result() == QDialog::Accepted || m_bRequestSent)
        storeFields();
    // The order matters: the name must be read while the handle is valid, and the member must let
    // go of the connection before removeDatabase(), which otherwise warns that it is still in use.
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
    const QString uid = identifier();
    if (!uid.isEmpty())
        CGlobalSettings::m_sUID = uid;
    // Unlike the identifier, the password is not trimmed: blanks in it count.
    if (!ui.lineEditPassword->text().isEmpty())
        CGlobalSettings::m_sPassword = ui.lineEditPassword->text();
}

QString CConnectionForm::identifier()
{
    // Blanks around an identifier are typing or pasting leftovers: the field
    // shows what is looked up and stored.
    const QString uid = ui.lineEditUID->text().trimmed();
    // Written back only when it differs, since setText() also moves the cursor and drops the undo
    // history.
    if (uid != ui.lineEditUID->text())
        ui.lineEditUID->setText(uid);
    return uid;
}

bool CConnectionForm::fieldsComplete(const QString &uid, const QString &password)
{
    // Expects the trimmed text from identifier(); a raw field holding only blanks would pass this
    // test. Only the first missing field is reported, and it gets the focus.
    if (uid.isEmpty()) {
        ui.labelStatus->setText(tr("Enter the printer identifier (UID)."));
        ui.lineEditUID->setFocus();
        return false;
    }
    if (password.isEmpty()) {
        ui.labelStatus->setText(tr("Enter the printer password."));
        ui.lineEditPassword->setFocus();
        return false;
    }
    return true;
}

void CConnectionForm::onWifiConnection()
{
    const QString uid = identifier();
    const QString password = ui.lineEditPassword->text();
    const QString ip = ui.lineEditIP->text();
    const bool local = ui.checkBoxLocalConnection->isChecked();

    // Disconnecting needs neither the fields nor the lookup.
    if (!m_bConnected) {
        if (!fieldsComplete(uid, password))
            return;
        if (local) {
            if (!Ipv4::isAddress(ip)) {
                ui.labelStatus->setText(tr("Enter a complete IPv4 address."));
                ui.lineEditIP->setFocus();
                return;
            }
            // ConnectToPrinter carries no address, so the settings must hold it before the signal
            // goes out; getSshPorts() does the same for the remote endpoint.
            CGlobalSettings::m_sIP = ip;
        } else if (!getSshPorts()) {
            return;
        }
    }

    // Status and button are set before the emit: a directly connected receiver may answer through
    // connectionEstablished() before emit returns, and its result must not be overwritten.
    ui.labelStatus->setText(m_bConnected ? tr("Disconnecting...") : tr("Connecting..."));
    ui.pushButtonConnectWifi->setEnabled(false);
    m_bRequestSent = true;
    if (!uid.isEmpty())
        CGlobalSettings::m_sUID = uid;
    if (!password.isEmpty())
        CGlobalSettings::m_sPassword = password;
    // The last argument is the wanted state: true asks for a connection, false for its end.
    emit ConnectToPrinter(uid, password, true, !m_bConnected);
}

void CConnectionForm::onSerialConnection()
{
    const QString uid = identifier();
    const QString password = ui.lineEditPassword->text();
    if (!m_bConnected && !fieldsComplete(uid, password))
        return;
    ui.labelStatus->setText(m_bConnected ? tr("Disconnecting...") : tr("Connecting..."));
    ui.pushButtonConnectSerial->setEnabled(false);
    // Here the fields are not stored at once; this flag makes the destructor store them, even if
    // the dialog is then rejected.
    m_bRequestSent = true;
    emit ConnectToPrinter(uid, password, false, !m_bConnected);
}

void CConnectionForm::connectionEstablished(bool bWifi, bool bConnect, QString statStr)
{
    // bConnect is taken as the state after the attempt, so a report of false puts the caption back
    // to "Connect".
    m_bConnected = bConnect;
    ui.labelStatus->setText(statStr);
    const QString text = bConnect ? tr("Disconnect") : tr("Connect");
    if (bWifi) {
        ui.pushButtonConnectWifi->setEnabled(true);
        ui.pushButtonConnectWifi->setText(text);
        // The choice between local and remote can change only while no link is up.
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
    // Takes effect at once, so rejecting the dialog does not undo it.
    CGlobalSettings::m_bSshConnection = !local;
}

QString CConnectionForm::dbError() const
{
    // Covers errors of the connection itself, such as a failed open(); a failed statement keeps
    // its error in its own QSqlQuery.
    const QSqlError e = m_registrationDb.lastError();
    return e.nativeErrorCode() + QLatin1Char(' ') + e.text();
}

QString CConnectionForm::identifierRejection(const QSqlError &error)
{
    // MariaDB and MySQL: a string its column's character set cannot hold,
    // and a string longer than its column.
    const QString code = error.nativeErrorCode();
    if (code == QLatin1String("1406")) {
        return tr("The printer identifier is not valid: it is longer than the registration "
                  "database allows (%1 characters).")
            .arg(identifier().size());
    }
    // An empty result tells getSshPorts() to show its general message instead.
    if (code != QLatin1String("1366"))
        return QString();

    // The server quotes the bytes it refused as \xHH escapes; the first
    // character they spell is the one to name.
    QByteArray bytes;
    // The pattern matches one backslash, an x and two hex digits. The text \xF0\x9F\x98\x80 thus
    // gives the four bytes F0 9F 98 80, which is U+1F600 in UTF-8.
    const QRegularExpression hex(QStringLiteral("\\\\x([0-9A-Fa-f]{2})"));
    const QString text = error.databaseText();
    int at = text.indexOf(QLatin1String("\\x"));
    QRegularExpressionMatch m;
    // Each match must start exactly where the last one ended, so the loop collects only the first
    // unbroken run: \xC3\xA4bc stops after two bytes.
    while (at >= 0 && (m = hex.match(text, at, QRegularExpression::NormalMatch,
                                     QRegularExpression::AnchoredMatchOption)).hasMatch()) {
        bytes.append(char(m.captured(1).toInt(nullptr, 16)));
        at = m.capturedEnd();
    }
    QString refused = QString::fromUtf8(bytes);
    const QString uid = identifier();
    // Bytes that do not start with a valid UTF-8 character decode to the replacement character,
    // which would be useless to name.
    if (refused.isEmpty() || refused.at(0) == QChar::ReplacementCharacter) {
        // Not quoted: a character outside the Basic Multilingual Plane is
        // what a three-byte character set cannot hold.
        refused.clear();
        for (int i = 0; i < uid.size() && refused.isEmpty(); ++i) {
            if (uid.at(i).isHighSurrogate())
                refused = uid.mid(i, 2);
        }
    }
    if (refused.isEmpty())
        return tr("The printer identifier is not valid: it holds a character that the "
                  "registration database does not accept.");
    // toUcs4() joins a surrogate pair into one code point: D83D DE00 becomes 1F600. Such a
    // character fills two QChars, hence the 2 below.
    const uint code32 = refused.toUcs4().value(0);
    const QString first = refused.left(QChar::requiresSurrogates(code32) ? 2 : 1);
    // The code is padded to at least four hex digits: E4 shows as U+00E4, 1F600 as U+1F600.
    return tr("The printer identifier is not valid: the registration database does not accept "
              "the character \"%1\" (U+%2).")
        .arg(first, QStringLiteral("%1").arg(code32, 4, 16, QLatin1Char('0')).toUpper());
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
    // The chain stops at the first failure. addBindValue() returns nothing, so the comma operator
    // slips it in between prepare() and exec(). Session variables belong to one server connection,
    // so all the statements must share this one.
    const bool called = bind.prepare(QStringLiteral("SET @sUid = ?"))
        && (bind.addBindValue(identifier()), bind.exec())
        && call.exec(QStringLiteral("CALL vps(@sUid, @sIp, @iFtp_port, @iRpc_port, "
                                    "@iStream_port, @iFile_port, @bOk)"));
    if (!called) {
        // Copied before the queries are finished and the connection closed; a valid error in bind
        // means the call never ran.
        const QSqlError e = bind.lastError().isValid() ? bind.lastError() : call.lastError();
        qDebug() << Q_FUNC_INFO << "Unable to read vps parameter from db2:"
                 << e.nativeErrorCode() + QLatin1Char(' ') + e.text();
        bind.finish();
        call.finish();
        m_registrationDb.close();
        // The server answered, but refused the identifier itself: that is
        // the user's to mend, so say what is wrong with it.
        QString why = identifierRejection(e);
        if (why.isEmpty())
            why = tr("The registration database did not answer the lookup.");
        ui.labelStatus->setText(why);
        return false;
    }
    call.finish();

    QSqlQuery select(m_registrationDb);
    const QString selectText = QStringLiteral(
        "SELECT @sIp, @iFtp_port, @iRpc_port, @iStream_port, @iFile_port, @bOk");
    // Without a row, each value() below is an invalid QVariant, giving an empty address, zero
    // ports and a false ok, so nothing is stored. The indexes follow the order of the SELECT list.
    if (select.exec(selectText))
        select.next();
    const QString ip = select.value(0).toString();
    // Used for the log only; it is neither checked nor stored.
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
    // The address and the three ports are stored together or not at all, so a failed lookup leaves
    // the previous endpoint whole.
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
    // The base class gets the event in either case, as it handles other kinds of change itself.
    QDialog::changeEvent(event);
}
