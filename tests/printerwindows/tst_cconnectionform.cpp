/*
 * Drives the connection dialog through its widgets and checks three things: the ConnectToPrinter
 * signals it sends, the text and state it shows, and the values it leaves in CGlobalSettings.
 * Those static settings are the shared state: init() resets them before each test, and a test that
 * needs other values sets them before it builds the dialog. Some tests join the dialog to a
 * controller and a PrinterSimulator through Wiring; others only spy on the signal or hand the
 * dialog a report themselves. The lookup tests also need a MySQL registration database, described
 * by VC_REGDB_ environment variables, and skip themselves without it.
 */
#include <QtTest>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>

#include "connectionform.h"
#include "cprintercontroller.h"
#include "printersimulator.h"
#include "windowfixtures.h"

using TestSupport::PrinterSimulator;
using namespace WindowFixtures;

namespace {

const char Password[] = "Printer-Pw-31";
// Closes a quoted SQL string and appends a second statement, so it acts as SQL only where it is
// pasted into a query's text. Bound as a value it is just an odd identifier.
const char Injection[] = "a'); DROP TABLE printers; -- ";

// An unset variable gives an empty string, the same as one set to nothing. haveDatabase() relies
// on this, and toInt() on such a value gives 0.
QString env(const char *name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

// A free local port with nobody behind it.
int closedPort()
{
    // Without a port number, listen() lets the system pick a free one. The server is destroyed on
    // return, which closes the port again, so a later connection to it finds no listener.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

} // namespace

// The dialog as the main window runs it: wired to a controller, with the
// connection flags kept in step with the reports.
class Wiring : public QObject
{
public:
    Wiring(CConnectionForm *form, CPrinterController *controller)
    {
        // A click becomes ConnectToPrinter, the controller acts on it, and its report comes back
        // through connectionEstablished(). Without the second connection the dialog would stay at
        // its waiting text.
        connect(form, &CConnectionForm::ConnectToPrinter, controller,
                &CPrinterController::connectToPrinter);
        connect(controller, &CPrinterController::ConnectionEstablished, form,
                &CConnectionForm::connectionEstablished);
        // Connected after the form's own slot, and Qt calls slots in the order of connection, so
        // the form handles a report before the flag changes. Both run within one emission, so a
        // test that waits for the dialog's text through the event loop finds the flag already
        // updated.
        connect(controller, &CPrinterController::ConnectionEstablished, this,
                [](bool wifi, bool up) {
                    (wifi ? CGlobalSettings::m_bWifiConnectionAvailable
                          : CGlobalSettings::m_bSerialConnectionAvailable) = up;
                });
    }
};

class tst_CConnectionForm : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls these three by name: initTestCase() once before the first test, init() and
    // cleanup() around each test and each of its data rows.
    void initTestCase();
    void init();
    void cleanup();

    // A slot ending in _data fills the table for the test of the same name, which then runs once
    // per row. Renaming one means renaming the other.
    void connectAndDisconnect_data();
    void connectAndDisconnect();
    void emptyFieldsAskForThem_data();
    void emptyFieldsAskForThem();
    void identifierIsTrimmed_data();
    void identifierIsTrimmed();
    void addressField_data();
    void addressField();
    void remoteLookupConnects();
    void lookupFailures_data();
    void lookupFailures();
    void injectionArrivesAsLiteral();
    void disconnectNeedsNoLookup();
    void settingsWriteBack_data();
    void settingsWriteBack();
    void reportOfTheOtherLink();
    void lostSerialLineShown();

private:
    // The port variable alone switches the database tests on; the other VC_REGDB_ variables are
    // then expected to be set as well.
    bool haveDatabase() const { return !env("VC_REGDB_PORT").isEmpty(); }
    void useRegistrationDb();
    void addPrinter(const QString &uid, const QString &ip, int rpc, int stream, int file);
    void startSim();

    // Looks a widget up by its object name, so the strings in the tests must follow the names in
    // the dialog's form. A wrong name or type gives null, and the callers use the result without
    // testing it.
    template<typename T>
    T *child(QWidget *w, const char *name)
    {
        return w->findChild<T *>(QLatin1String(name));
    }

    // Made anew by init() and dropped by cleanup(), so neither a running simulator nor its stored
    // files pass from one data row to the next.
    QScopedPointer<PrinterSimulator> m_sim;
    QScopedPointer<QTemporaryDir> m_storage;
};

// Opens a connection named "admin" that stays registered with QSqlDatabase for the whole run;
// addPrinter() and the row count fetch it again by that name. A failure here makes Qt Test skip
// all the tests, while a missing database only returns early so that the others still run.
void tst_CConnectionForm::initTestCase()
{
    if (!haveDatabase())
        return;
    // Test rows go in through the server's own administrator (the lookup
    // user may only run the procedure).
    QSqlDatabase admin = QSqlDatabase::addDatabase("QMYSQL", "admin");
    // For the MySQL client the host name localhost together with UNIX_SOCKET means the socket file
    // rather than TCP, which is why no port is given.
    admin.setHostName("localhost");
    admin.setUserName(env("VC_REGDB_ADMIN_USER"));
    admin.setDatabaseName(env("VC_REGDB_DATABASE"));
    admin.setConnectOptions("UNIX_SOCKET=" + env("VC_REGDB_SOCKET"));
    QVERIFY2(admin.open(), qPrintable(admin.lastError().text()));
    // Starts from an empty table: a row left by an earlier run could otherwise answer the lookups
    // that expect "not registered".
    QVERIFY(QSqlQuery(admin).exec("DELETE FROM printers"));
}

void tst_CConnectionForm::init()
{
    resetConnectionSettings();
    m_storage.reset(new QTemporaryDir);
    m_sim.reset(new PrinterSimulator);
    // The registration address points at a closed port by default. A test that does not call
    // useRegistrationDb() therefore gets a failed lookup, not a real database, if the dialog tries
    // one.
    CGlobalSettings::m_sRegistrationHost = "127.0.0.1";
    CGlobalSettings::m_iRegistrationPort = closedPort();
    CGlobalSettings::m_sRegistrationPassword = "Registration-Pw-55";
}

void tst_CConnectionForm::cleanup()
{
    // The simulator goes first because it was started with the directory as its storage; removing
    // the directory first would take it away from under a running process.
    m_sim.reset();
    m_storage.reset();
}

void tst_CConnectionForm::useRegistrationDb()
{
    // Overwrites all five registration settings, so a test that wants one of them wrong, such as a
    // closed port, must change it after this call.
    CGlobalSettings::m_sRegistrationHost = env("VC_REGDB_HOST");
    CGlobalSettings::m_iRegistrationPort = env("VC_REGDB_PORT").toInt();
    CGlobalSettings::m_sRegistrationDatabase = env("VC_REGDB_DATABASE");
    CGlobalSettings::m_sRegistrationUser = env("VC_REGDB_USER");
    CGlobalSettings::m_sRegistrationPassword = env("VC_REGDB_PASSWORD");
}

void tst_CConnectionForm::addPrinter(const QString &uid, const QString &ip, int rpc, int stream,
                                     int file)
{
    QSqlQuery insert(QSqlDatabase::database("admin"));
    // No column list is given, so the six values must follow the table's column order. REPLACE
    // overwrites a row with the same key where INSERT would fail on the duplicate.
    QVERIFY(insert.prepare("REPLACE INTO printers VALUES (?, ?, 21, ?, ?, ?)"));
    insert.addBindValue(uid);
    insert.addBindValue(ip);
    insert.addBindValue(rpc);
    insert.addBindValue(stream);
    insert.addBindValue(file);
    QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
}

void tst_CConnectionForm::startSim()
{
    QVERIFY2(m_sim->start({ "--storage", m_storage->path(), "--password", Password }),
             qPrintable(m_sim->errorString()));
    // The simulator's port and terminal path are known only once it runs, so the settings are
    // filled here. A test that wants a wrong local port must set it after startSim(), and a dialog
    // built before this call would not find the serial path.
    CGlobalSettings::m_iRemoteControlPort = m_sim->rpcPort();
    CGlobalSettings::m_sSerialPort = m_sim->ptyPath();
}

void tst_CConnectionForm::connectAndDisconnect_data()
{
    QTest::addColumn<bool>("wifi");
    QTest::newRow("network") << true;
    QTest::newRow("serial") << false;
}

void tst_CConnectionForm::connectAndDisconnect()
{
    QFETCH(bool, wifi);
    startSim();
    CGlobalSettings::m_sUID = "user";
    CGlobalSettings::m_sPassword = Password;
    CPrinterController controller;
    // Slow is an upper limit, not a delay: the waiting macros return as soon as their condition
    // holds. The same limit for the controller keeps a loaded machine from failing the test
    // through an early time-out.
    controller.setRpcTimeouts(Slow, Slow, Slow);
    CConnectionForm form(false, wifi);
    Wiring wiring(&form, &controller);
    // isVisible() is false for children of a hidden window, so the visibility checks below mean
    // something only after show().
    form.show();

    auto *button = child<QPushButton>(&form, wifi ? "pushButtonConnectWifi" : "pushButtonConnectSerial");
    auto *other = child<QPushButton>(&form, wifi ? "pushButtonConnectSerial" : "pushButtonConnectWifi");
    auto *status = child<QLabel>(&form, "labelStatus");
    auto *box = child<QCheckBox>(&form, "checkBoxLocalConnection");
    QVERIFY(button->isVisible() && !other->isVisible());
    QCOMPARE(box->isVisible(), wifi);
    if (!wifi) {
        QCOMPARE(child<QLineEdit>(&form, "lineEditSerial")->text(), m_sim->ptyPath());
        QVERIFY(child<QLineEdit>(&form, "lineEditSerial")->isReadOnly());
    }
    QCOMPARE(child<QLineEdit>(&form, "lineEditPassword")->echoMode(), QLineEdit::Password);

    // The serial report names the device while the network report does not, so the expected text
    // is built from the path the simulator gave.
    const QString connected = wifi ? QString("Connected") : "Connected to: " + m_sim->ptyPath();
    if (wifi) {
        QTest::mouseClick(button, Qt::LeftButton);
        // The network answer comes later: the dialog waits meanwhile.
        QCOMPARE(status->text(), QString("Connecting..."));
        QVERIFY(!button->isEnabled());
    } else {
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), connected, Slow);
    QCOMPARE(button->text(), QString("Disconnect"));
    QVERIFY(button->isEnabled());
    if (wifi)
        QVERIFY(!box->isEnabled());

    // The same button now has the opposite meaning: while connected, its click asks to disconnect.
    // The local-connection box is locked only between the two, so the kind of link cannot change
    // under a live connection.
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QString("Disconnected"), Slow);
    QCOMPARE(button->text(), QString("Connect"));
    if (wifi)
        QVERIFY(box->isEnabled());
    // The dialog's text alone would not show this: after the disconnect the controller must hold
    // no remote-control object either.
    QVERIFY(!controller.getRpcController());
}

void tst_CConnectionForm::emptyFieldsAskForThem_data()
{
    QTest::addColumn<bool>("wifi");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("focus");
    const QString needUid = "Enter the printer identifier (UID).";
    const QString needPassword = "Enter the printer password.";
    // Each network row leaves exactly one field wanting and fills the others, so the message and
    // the focus can come only from that field. The blanks row expects the same answer as an empty
    // identifier.
    QTest::newRow("no user id") << true << "" << "pw" << "192.168.1.1" << needUid << "lineEditUID";
    QTest::newRow("blanks only") << true << " \t " << "pw" << "192.168.1.1" << needUid
                                 << "lineEditUID";
    QTest::newRow("no password") << true << "user" << "" << "192.168.1.1" << needPassword
                                 << "lineEditPassword";
    QTest::newRow("no address") << true << "user" << "pw" << ""
                                << "Enter a complete IPv4 address." << "lineEditIP";
    // The serial rows leave the address empty as well, yet expect the message about the identifier
    // or the password: the address does not matter on a serial link.
    QTest::newRow("serial, no user id") << false << "" << "pw" << "" << needUid << "lineEditUID";
    QTest::newRow("serial, no password") << false << "user" << "" << "" << needPassword
                                         << "lineEditPassword";
}

void tst_CConnectionForm::emptyFieldsAskForThem()
{
    QFETCH(bool, wifi);
    QFETCH(QString, uid);
    QFETCH(QString, password);
    QFETCH(QString, ip);
    QFETCH(QString, status);
    QFETCH(QString, focus);
    CConnectionForm form(false, wifi);
    form.show();
    // QApplication::focusWidget() is null while no window of the application is active, so the
    // focus check at the end needs the dialog activated and the wait to succeed.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QSignalSpy sent(&form, &CConnectionForm::ConnectToPrinter);
    child<QLineEdit>(&form, "lineEditUID")->setText(uid);
    child<QLineEdit>(&form, "lineEditPassword")->setText(password);
    child<QLineEdit>(&form, "lineEditIP")->setText(ip);
    auto *button = child<QPushButton>(&form, wifi ? "pushButtonConnectWifi" : "pushButtonConnectSerial");
    QTest::mouseClick(button, Qt::LeftButton);
    // Nothing goes out, and the dialog says what is missing.
    QCOMPARE(sent.count(), 0);
    QCOMPARE(child<QLabel>(&form, "labelStatus")->text(), status);
    QVERIFY(button->isEnabled());
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
}

void tst_CConnectionForm::identifierIsTrimmed_data()
{
    QTest::addColumn<bool>("wifi");
    QTest::newRow("network") << true;
    QTest::newRow("serial") << false;
}

void tst_CConnectionForm::identifierIsTrimmed()
{
    QFETCH(bool, wifi);
    {
        // The dialog lives in its own block so that the setting is read after it is gone. accept()
        // is not called: the identifier must reach the settings trimmed through the connect
        // request.
        CConnectionForm form(false, wifi);
        QSignalSpy sent(&form, &CConnectionForm::ConnectToPrinter);
        auto *uid = child<QLineEdit>(&form, "lineEditUID");
        uid->setText("  VC-PRN-0042\t ");
        child<QLineEdit>(&form, "lineEditPassword")->setText(" pw ");
        child<QLineEdit>(&form, "lineEditIP")->setText("127.0.0.1");
        // click() works on a dialog that was not shown, unlike a simulated mouse click, and does
        // nothing on a disabled button.
        child<QPushButton>(&form, wifi ? "pushButtonConnectWifi" : "pushButtonConnectSerial")->click();
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.at(0).at(0).toString(), QString("VC-PRN-0042"));
        // A password is taken as typed: blanks may belong to it.
        QCOMPARE(sent.at(0).at(1).toString(), QString(" pw "));
        QCOMPARE(uid->text(), QString("VC-PRN-0042"));
    }
    QCOMPARE(CGlobalSettings::m_sUID, QString("VC-PRN-0042"));
}

void tst_CConnectionForm::addressField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("sent");
    QTest::newRow("whole address") << "192.168.1.1" << int(QValidator::Acceptable) << true;
    QTest::newRow("unfinished") << "192.168.1." << int(QValidator::Intermediate) << false;
    QTest::newRow("above 255") << "192.168.1.256" << int(QValidator::Invalid) << false;
    QTest::newRow("leading zero") << "192.168.01.1" << int(QValidator::Invalid) << false;
    QTest::newRow("fifth number") << "1.2.3.4.5" << int(QValidator::Invalid) << false;
}

void tst_CConnectionForm::addressField()
{
    QFETCH(QString, typed);
    QFETCH(int, state);
    QFETCH(bool, sent);
    CGlobalSettings::m_sIP = "10.0.0.9";
    CConnectionForm form(false, true);
    auto *ip = child<QLineEdit>(&form, "lineEditIP");
    // validate() takes its text and cursor position by reference and may change them, so it gets a
    // copy and the row's own text stays intact for later.
    QString text = typed;
    int pos = 0;
    QCOMPARE(int(ip->validator()->validate(text, pos)), state);
    // A line edit refuses input its validator calls Invalid, so a user cannot type these texts and
    // there is no request to try. The unfinished address can be typed, hence it goes on to the
    // click.
    if (state == QValidator::Invalid)
        return;

    QSignalSpy requests(&form, &CConnectionForm::ConnectToPrinter);
    ip->setText(typed);
    child<QLineEdit>(&form, "lineEditUID")->setText("user");
    child<QLineEdit>(&form, "lineEditPassword")->setText("pw");
    child<QPushButton>(&form, "pushButtonConnectWifi")->click();
    QCOMPARE(requests.count(), sent ? 1 : 0);
    // Only a whole address ever reaches the settings.
    QCOMPARE(CGlobalSettings::m_sIP, sent ? typed : QString("10.0.0.9"));
    if (!sent)
        QCOMPARE(child<QLabel>(&form, "labelStatus")->text(), QString("Enter a complete IPv4 address."));
}

void tst_CConnectionForm::remoteLookupConnects()
{
    if (!haveDatabase())
        QSKIP("no registration database (run through scripts/test)");
    startSim();
    useRegistrationDb();
    // Registers the running simulator's own ports, so a connection that succeeds below must have
    // taken its endpoint from the database row.
    addPrinter("VC-PRN-0001", "127.0.0.1", m_sim->rpcPort(), m_sim->cameraPort(),
               m_sim->transferPort());
    // The local address is wrong on purpose: the remote endpoint is used.
    CGlobalSettings::m_iRemoteControlPort = closedPort();

    // Created before the controller and the dialog and outliving both, so the search at the end
    // also covers what they log while being built and destroyed.
    LogCapture log;
    {
        CPrinterController controller;
        controller.setRpcTimeouts(Slow, Slow, Slow);
        CConnectionForm form(false, true);
        Wiring wiring(&form, &controller);
        form.show();
        auto *box = child<QCheckBox>(&form, "checkBoxLocalConnection");
        // Unticking the box switches the dialog from the local address to the lookup: the setting
        // changes at once and the address field disappears.
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(CGlobalSettings::m_bSshConnection);
        QVERIFY(!child<QLineEdit>(&form, "lineEditIP")->isVisible());
        QCOMPARE(child<QLabel>(&form, "labelLegend")->text(), QString("Internet connection"));

        // The identifier typed now is the one looked up.
        // Blanks around it, as a paste leaves them, are no part of it.
        child<QLineEdit>(&form, "lineEditUID")->setText(" VC-PRN-0001 \n");
        child<QLineEdit>(&form, "lineEditPassword")->setText(Password);
        child<QPushButton>(&form, "pushButtonConnectWifi")->click();
        // The endpoint is compared straight after click(), without waiting, because the lookup
        // finishes inside the click. Only the connection to the printer needs the event loop.
        QCOMPARE(CGlobalSettings::m_sIPR, QString("127.0.0.1"));
        QCOMPARE(CGlobalSettings::m_iRemoteControlPortR, int(m_sim->rpcPort()));
        QCOMPARE(CGlobalSettings::m_iSendFilePortR, int(m_sim->transferPort()));
        QCOMPARE(CGlobalSettings::m_iMjpegStreamerPortR, int(m_sim->cameraPort()));
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(&form, "labelStatus")->text(),
                                  QString("Connected"), Slow);
        form.accept();
    }
    QCOMPARE(CGlobalSettings::m_sUID, QString("VC-PRN-0001"));
    // Proves that the capture works and saw this connection. Without it, the two checks for absent
    // secrets would also pass on an empty log.
    QVERIFY(log.contains("bOk= true"));
    // Neither secret is ever written to the debug log.
    QVERIFY(!log.contains(Password));
    QVERIFY(!log.contains(env("VC_REGDB_PASSWORD")));
}

void tst_CConnectionForm::lookupFailures_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<int>("rpcPort");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("status");
    const QString notRegistered = "The printer identifier is not registered.";
    const QString unusable = "The registration database gave an unusable address.";
    const QString unreachable = "The registration database cannot be reached.";
    // The server answers, but cannot take the identifier.
    const QString emoji = QString::fromUtf8("VC-\xF0\x9F\x96\xA8-1");
    // QString holds this character as two units, D83D and DDA8. The expected message names the
    // whole code point, U+1F5A8, and shows the character itself, so handling the text unit by unit
    // would not match.
    QTest::newRow("character outside the BMP")
        << emoji << "" << 0 << "ok"
        << QString::fromUtf8("The printer identifier is not valid: the registration database "
                             "does not accept the character \"\xF0\x9F\x96\xA8\" (U+1F5A8).");
    // The 300 in the message is the length of the identifier built here, so the two numbers must
    // be changed together.
    QTest::newRow("longer than the column")
        << QString(300, QLatin1Char('A')) << "" << 0 << "ok"
        << "The printer identifier is not valid: it is longer than the registration database "
           "allows (300 characters).";
    // An empty address means that no row is inserted, and the port beside it is then unused. Rows
    // with an address are registered first, so the lookup finds them and must refuse what they
    // hold.
    QTest::newRow("not registered") << "VC-NONE" << "" << 0 << "ok" << notRegistered;
    QTest::newRow("injection") << "x' OR '1'='1" << "" << 0 << "ok" << notRegistered;
    QTest::newRow("address out of range") << "VC-BAD-IP" << "999.1.1.1" << 5000 << "ok" << unusable;
    QTest::newRow("host name instead of address")
        << "VC-HOST" << "printer.example" << 5000 << "ok" << unusable;
    QTest::newRow("port 0") << "VC-BAD-PORT" << "127.0.0.1" << 0 << "ok" << unusable;
    QTest::newRow("port above 65535") << "VC-BIG-PORT" << "127.0.0.1" << 70000 << "ok" << unusable;
    // Both rows fail before any identifier is compared, so its value does not matter: one finds no
    // server, the other is turned away at the login. The user sees the same text for both.
    QTest::newRow("server unreachable") << "VC-ANY" << "" << 0 << "closed" << unreachable;
    QTest::newRow("wrong password") << "VC-ANY" << "" << 0 << "badpw" << unreachable;
}

void tst_CConnectionForm::lookupFailures()
{
    QFETCH(QString, uid);
    QFETCH(QString, ip);
    QFETCH(int, rpcPort);
    QFETCH(QString, database);
    QFETCH(QString, status);
    if (!haveDatabase())
        QSKIP("no registration database (run through scripts/test)");
    useRegistrationDb();
    if (!ip.isEmpty())
        addPrinter(uid, ip, rpcPort, 8080, 5001);
    if (database == "closed")
        CGlobalSettings::m_iRegistrationPort = closedPort();
    else if (database == "badpw")
        CGlobalSettings::m_sRegistrationPassword = "not-the-password";
    CGlobalSettings::m_bSshConnection = true;
    CGlobalSettings::m_sIPR = "10.1.1.1";
    CGlobalSettings::m_iRemoteControlPortR = 4444;

    LogCapture log;
    CConnectionForm form(false, true);
    QSignalSpy sent(&form, &CConnectionForm::ConnectToPrinter);
    child<QLineEdit>(&form, "lineEditUID")->setText(uid);
    child<QLineEdit>(&form, "lineEditPassword")->setText(Password);
    child<QPushButton>(&form, "pushButtonConnectWifi")->click();
    QCOMPARE(sent.count(), 0);
    QCOMPARE(child<QLabel>(&form, "labelStatus")->text(), status);
    QVERIFY(child<QPushButton>(&form, "pushButtonConnectWifi")->isEnabled());
    QCOMPARE(CGlobalSettings::m_sIPR, QString("10.1.1.1"));
    QCOMPARE(CGlobalSettings::m_iRemoteControlPortR, 4444);
    QVERIFY(!log.contains(Password));
    // Read at this point, the setting holds the password actually tried, so the "badpw" row looks
    // for the wrong one it sent.
    QVERIFY(!log.contains(CGlobalSettings::m_sRegistrationPassword));
}

void tst_CConnectionForm::injectionArrivesAsLiteral()
{
    if (!haveDatabase())
        QSKIP("no registration database (run through scripts/test)");
    useRegistrationDb();
    addPrinter(Injection, "127.0.0.7", 5007, 5008, 5009);
    CGlobalSettings::m_bSshConnection = true;
    CConnectionForm form(false, true);
    QSignalSpy sent(&form, &CConnectionForm::ConnectToPrinter);
    child<QLineEdit>(&form, "lineEditUID")->setText(Injection);
    child<QLineEdit>(&form, "lineEditPassword")->setText(Password);
    child<QPushButton>(&form, "pushButtonConnectWifi")->click();
    // The whole text matched the one row registered under it, and nothing ran.
    QCOMPARE(sent.count(), 1);
    QCOMPARE(CGlobalSettings::m_sIPR, QString("127.0.0.7"));
    QCOMPARE(CGlobalSettings::m_iRemoteControlPortR, 5007);
    QSqlQuery count(QSqlDatabase::database("admin"));
    // The query itself fails if the table no longer exists, so it is the check that the DROP in
    // the identifier was not carried out.
    QVERIFY(count.exec("SELECT COUNT(*) FROM printers") && count.next());
    QVERIFY(count.value(0).toInt() >= 1);
}

void tst_CConnectionForm::disconnectNeedsNoLookup()
{
    // Connected through the remote endpoint, then the registration database
    // went away: disconnecting still works.
    CGlobalSettings::m_bSshConnection = true;
    // The dialog reads the flag when it is built, so it must be set first; the button then starts
    // as "Disconnect" without any controller.
    CGlobalSettings::m_bWifiConnectionAvailable = true;
    CConnectionForm form(false, true);
    QSignalSpy sent(&form, &CConnectionForm::ConnectToPrinter);
    auto *button = child<QPushButton>(&form, "pushButtonConnectWifi");
    QCOMPARE(button->text(), QString("Disconnect"));
    // An empty identifier stops a connect request, and init() left the registration port closed.
    // The signal still goes out, so disconnecting depends on neither.
    child<QLineEdit>(&form, "lineEditUID")->clear();
    button->click();
    QCOMPARE(sent.count(), 1);
    // The fourth argument tells connect from disconnect; false asks for the link to be dropped.
    QCOMPARE(sent.at(0).at(3).toBool(), false);
    QCOMPARE(child<QLabel>(&form, "labelStatus")->text(), QString("Disconnecting..."));
    // Stands in for the controller's report: network link, now down, with the text to show.
    form.connectionEstablished(true, false, "Disconnected");
    QCOMPARE(button->text(), QString("Connect"));
}

void tst_CConnectionForm::settingsWriteBack_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<bool>("stored");
    QTest::newRow("accepted") << true << "192.168.7.7" << true;
    QTest::newRow("closed without accepting") << false << "192.168.7.7" << false;
    // The fields are stored one by one: this row keeps the old address because the new one is
    // unfinished, yet still stores the new identifier.
    QTest::newRow("accepted, unfinished address") << true << "192.168.7." << false;
}

void tst_CConnectionForm::settingsWriteBack()
{
    QFETCH(bool, accepted);
    QFETCH(QString, ip);
    QFETCH(bool, stored);
    CGlobalSettings::m_sIP = "10.0.0.1";
    CGlobalSettings::m_sUID = "old-user";
    CGlobalSettings::m_sPassword = "old-pw";
    {
        // The block ends the dialog's life before the settings are read, so anything written while
        // it is destroyed counts too. That matters for reject(), after which all three old values
        // must remain.
        CConnectionForm form(false, true);
        child<QLineEdit>(&form, "lineEditIP")->setText(ip);
        child<QLineEdit>(&form, "lineEditUID")->setText("new-user");
        child<QLineEdit>(&form, "lineEditPassword")->setText("");
        if (accepted)
            form.accept();
        else
            form.reject();
    }
    QCOMPARE(CGlobalSettings::m_sIP, stored ? ip : QString("10.0.0.1"));
    QCOMPARE(CGlobalSettings::m_sUID, accepted ? QString("new-user") : QString("old-user"));
    // An empty field keeps what was stored.
    QCOMPARE(CGlobalSettings::m_sPassword, QString("old-pw"));
}

void tst_CConnectionForm::reportOfTheOtherLink()
{
    CConnectionForm form(false, true);
    auto *wifi = child<QPushButton>(&form, "pushButtonConnectWifi");
    auto *serial = child<QPushButton>(&form, "pushButtonConnectSerial");
    // The first argument false marks a report about the serial link. The dialog is open for the
    // network, so only the hidden serial button may change; the network button and its box must
    // stay ready for a connection.
    form.connectionEstablished(false, true, "Connected to: /dev/ttyX");
    QCOMPARE(serial->text(), QString("Disconnect"));
    QCOMPARE(wifi->text(), QString("Connect"));
    QVERIFY(child<QCheckBox>(&form, "checkBoxLocalConnection")->isEnabled());
}

// The cable is pulled while the dialog shows the link: it offers to connect
// again and says why.
void tst_CConnectionForm::lostSerialLineShown()
{
    startSim();
    // Kept before the simulator stops, because the message compared after the loss must name the
    // device that was in use.
    const QString device = m_sim->ptyPath();
    CGlobalSettings::m_sUID = "user";
    CGlobalSettings::m_sPassword = Password;
    CPrinterController controller;
    CConnectionForm form(false, false);
    Wiring wiring(&form, &controller);
    form.show();
    auto *button = child<QPushButton>(&form, "pushButtonConnectSerial");
    auto *status = child<QLabel>(&form, "labelStatus");
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(button->text(), QString("Disconnect"), Slow);

    // Ending the simulator closes its side of the pseudo-terminal, which stands for the pulled
    // cable. Nobody clicks here, so the change to "Connect" can come only from the controller's
    // own report.
    QVERIFY(m_sim->stop());
    QTRY_COMPARE_WITH_TIMEOUT(button->text(), QString("Connect"), Slow);
    QCOMPARE(status->text(),
             QString("Disconnected: the serial line to the printer on %1 was lost.").arg(device));
    QVERIFY(button->isEnabled());
    // The next dialog starts from this flag.
    QVERIFY(!CGlobalSettings::m_bSerialConnectionAvailable);
}

// Supplies main() with a QApplication, which widgets need. The include after it is required
// because a class with Q_OBJECT is declared in this source file, not in a header.
QTEST_MAIN(tst_CConnectionForm)
#include "tst_cconnectionform.moc"
