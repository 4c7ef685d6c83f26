/*
 * Tests the static settings of CGlobalSettings: default folders, stored values, recent files,
 * connection choice, translations and passwords. init() empties the settings file before each
 * test, but most static members keep their values, so tests load or set what they depend on. Files
 * are checked through a separate QSettings from store(), which shows what was really written. Some
 * cases need another process, so the program starts itself again with a flag, and main() turns
 * that flag into a small application run instead of the tests. The two sides talk through lines
 * printed on standard output.
 */
#include "cglobalsettings.h"
#include "credentialstore.h"
#include "crunfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// Runs inside the throwaway HOME of run-test.sh; the password tests need the
// Secret Service that scripts/test starts (dbus-run-session + gnome-keyring).

namespace {

// Opens the same settings file the tested class uses, through a fresh object each time. QSettings
// cannot be copied, so returning it by value relies on C++17 building it directly in the caller.
QSettings store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Vellumcraft",
                     "vellumcraftdesktop");
}

// Filled while recordMessage is installed; the test that uses it empties it first.
QStringList g_messages;
// Takes the place of Qt's own handler, so messages are collected and not printed while it is
// installed.
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &msg)
{
    g_messages << msg;
}

// Passed to a copy of this program and recognised by main() before Qt Test sees the arguments.
const char *const kChildFlag = "--without-secret-service";
// A second application's start-up: prints its temporary folder, then ends at
// once or, with "hold", when a line arrives on its input.
const char *const kRunFolderFlag = "--run-folder";

// Starts that second application and returns its temporary folder.
QString startApplication(QProcess *child, bool hold)
{
    QStringList args { QString::fromLatin1(kRunFolderFlag) };
    if (hold)
        args << QStringLiteral("hold");
    // The program starts its own binary, so both sides always come from the same build.
    child->start(QCoreApplication::applicationFilePath(), args);
    if (!child->waitForStarted(30000))
        return QString();
    // Waits for a whole line, since a pipe may deliver a path in pieces. canReadLine() comes first
    // because the line may already be buffered, and then no further data would arrive to wake the
    // wait. A start or a wait of over 30 seconds yields an empty string.
    while (!child->canReadLine())
        if (!child->waitForReadyRead(30000))
            return QString();
    // The line break is trimmed off, as it is not part of the path.
    return QString::fromLocal8Bit(child->readLine()).trimmed();
}

} // namespace

class tst_CGlobalSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void folderTree();
    void privateTempFolder_data();
    void privateTempFolder();
    void runFolderPerApplication();
    void firstRunDefaults();
    void storedFallbacks();
    void saveLoadRoundTrip();
    void everyMemberUnderItsKey();
    void recentFiles_data();
    void recentFiles();
    void recentFilesIgnoredKinds();
    void lastPathAndFormRect();
    void fileType_data();
    void fileType();
    void currentConnection();
    void deleteTempFiles();
    void translationPath_data();
    void translationPath();
    void languageList();

    void passwordsLiveInCredentialStore();
    void legacyPasswordMoved();
    void unavailableStoreKeepsLegacyKey();

private:
    // Loading needs an object, while the values themselves are static and shared with every other
    // instance.
    CGlobalSettings *m_settings = nullptr;
};

void tst_CGlobalSettings::initTestCase()
{
    // The test object is the parent and deletes it.
    m_settings = new CGlobalSettings(this);
}

// The passwords are static members and outlive both a test and the clearing of the file. This
// resets memory and file only: entries a test put in the credential store stay there.
void tst_CGlobalSettings::init()
{
    CGlobalSettings::setPassword(QString());
    CGlobalSettings::setRegistrationPassword(QString());
    QSettings s = store();
    s.clear();
    s.sync();
}

void tst_CGlobalSettings::folderTree()
{
    // The expected paths are spelt out, not taken from the class, so a changed folder name shows
    // up as a failure.
    const QString root = QDir::homePath() + "/.vellumcraftdesktop/1.0.2";
    QCOMPARE(CGlobalSettings::defSettingsPath, root);
    for (const char *sub : { "profile", "machine", "windows", "plugins" })
        QVERIFY2(QFileInfo(root + "/" + sub).isDir(), sub);
    QCOMPARE(CGlobalSettings::getProfilePath(), root + "/profile");
    QCOMPARE(CGlobalSettings::getMachinePath(), root + "/machine");
    QCOMPARE(CGlobalSettings::getWindowsPath(), root + "/windows");
    QCOMPARE(CGlobalSettings::getPluginsPath(), root + "/plugins");
    QCOMPARE(CGlobalSettings::defOutputPath, QDir::homePath() + "/vellumcraftdesktop");
    QVERIFY(QFileInfo(CGlobalSettings::defOutputPath).isDir());

    // The temporary folder is private to this user.
    struct stat st;
    // lstat() does not follow a symbolic link, so a link to a suitable folder would fail the
    // directory check below.
    QVERIFY(::lstat(QFile::encodeName(CGlobalSettings::getTempPath()).constData(), &st) == 0);
    QVERIFY(S_ISDIR(st.st_mode));
    QCOMPARE(st.st_uid, geteuid());
    // The mask keeps the permission bits; 0700 means that only the owner can enter, list or write.
    QCOMPARE(int(st.st_mode & 0777), 0700);

    // A second call changes nothing, even after the folders went away.
    QVERIFY(QDir(root + "/plugins").removeRecursively());
    m_settings->loadDefaultSettings();
    QCOMPARE(CGlobalSettings::defSettingsPath, root);
    QVERIFY(!QFileInfo(root + "/plugins").exists());
    // The call above did not bring the folder back, so it is made again here for what follows.
    QDir(root).mkdir("plugins");
}

// usesFixedName says whether the predictable name for this user is taken or a fresh folder is made
// beside it. A folder of one's own is kept and its permissions narrowed; a link or a file under
// that name is passed over.
void tst_CGlobalSettings::privateTempFolder_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("usesFixedName");
    QTest::newRow("absent") << "none" << true;
    QTest::newRow("own folder, too open") << "open-dir" << true;
    QTest::newRow("symbolic link") << "symlink" << false;
    QTest::newRow("plain file") << "file" << false;
}

void tst_CGlobalSettings::privateTempFolder()
{
    QFETCH(QString, setup);
    QFETCH(bool, usesFixedName);
    QTemporaryDir base;
    QTemporaryDir elsewhere;
    QVERIFY(base.isValid() && elsewhere.isValid());
    // For user id 1000 this is vellumcraftdesktop-1000 inside base.
    const QString fixed = base.path() + QStringLiteral("/vellumcraftdesktop-%1").arg(geteuid());
    const QByteArray fixedNative = QFile::encodeName(fixed);
    if (setup == "open-dir") {
        QVERIFY(::mkdir(fixedNative.constData(), 0777) == 0);
        // mkdir() has its mode reduced by the umask, with 022 from 0777 to 0755, so chmod() is
        // needed to get a folder that is really open to all.
        QVERIFY(::chmod(fixedNative.constData(), 0777) == 0);
    } else if (setup == "symlink") {
        // The link leads to a folder of the same user, so ownership alone could not reveal it;
        // only a check that does not follow links can.
        QVERIFY(QFile::link(elsewhere.path(), fixed));
    } else if (setup == "file") {
        QFile f(fixed);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    const QString got = CGlobalSettings::privateTempFolder(base.path(), elsewhere.path());
    QCOMPARE(got == fixed, usesFixedName);
    QVERIFY(!got.startsWith(elsewhere.path())); // the fresh unique folder sits in base
    struct stat st;
    // Whichever name was chosen, the result must be a real directory, owned by this user and
    // closed to others.
    QVERIFY(::lstat(QFile::encodeName(got).constData(), &st) == 0);
    QVERIFY(S_ISDIR(st.st_mode));
    QCOMPARE(st.st_uid, geteuid());
    QCOMPARE(int(st.st_mode & 0777), 0700);
}

// Every running application works in a folder of its own, gone when it ends;
// what a killed one leaves is cleared by the next start, live ones stay.
void tst_CGlobalSettings::runFolderPerApplication()
{
    const QString own = CGlobalSettings::getTempPath();
    // The parent folder is shared by all running copies for this user; each has its own run-
    // folder in it, with the process id in the name.
    const QString user = QFileInfo(own).path();
    QCOMPARE(own, CRunFolder::path());
    QVERIFY2(QFileInfo(own).fileName().startsWith(QStringLiteral("run-%1-").arg(getpid())),
             qPrintable(own));

    QProcess live;
    // Held open, so this second application is still running during the checks that follow.
    const QString liveFolder = startApplication(&live, true);
    QVERIFY(!liveFolder.isEmpty());
    QVERIFY(liveFolder != own);
    QCOMPARE(QFileInfo(liveFolder).path(), user);
    struct stat st;
    QVERIFY(::lstat(QFile::encodeName(liveFolder).constData(), &st) == 0);
    QCOMPARE(int(st.st_mode & 0777), 0700);
    // The result is the number of folders removed. Both owners are alive, so it must be 0 and both
    // folders must remain.
    QCOMPARE(CRunFolder::clearStale(user), 0);
    QVERIFY(QFileInfo(liveFolder).isDir());
    QVERIFY(QFileInfo(own).isDir());

    QProcess ended;
    const QString endedFolder = startApplication(&ended, false);
    QVERIFY(!endedFolder.isEmpty() && endedFolder != liveFolder && endedFolder != own);
    // Waits for the process to end, because its folder is removed only on the way out.
    QVERIFY(ended.waitForFinished(30000));
    QCOMPARE(ended.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(endedFolder));

    // Killed: nothing of it runs at exit, its folder stays behind...
    {
        // A file inside makes sure that the later clean-up can remove a folder that is not empty.
        // The inner scope closes the file before the process is killed.
        QFile gcode(liveFolder + "/temp.gcode");
        QVERIFY(gcode.open(QIODevice::WriteOnly));
        gcode.write("G1 X1 Y1\n");
    }
    // On Unix this sends SIGKILL, which a process cannot catch, so none of its exit code runs.
    live.kill();
    QVERIFY(live.waitForFinished(30000));
    QVERIFY(QFileInfo::exists(liveFolder + "/temp.gcode"));
    // ...until the next application starts.
    QProcess next;
    const QString nextFolder = startApplication(&next, false);
    QVERIFY(!nextFolder.isEmpty());
    QVERIFY(next.waitForFinished(30000));
    QVERIFY(!QFileInfo::exists(liveFolder));
    // The other application's clean-up must spare the folder of this process, which is still
    // running.
    QVERIFY(QFileInfo(own).isDir());
}

void tst_CGlobalSettings::firstRunDefaults()
{
    // Something to overwrite: without it an empty result could simply mean that the load had left
    // the member alone.
    CGlobalSettings::lastModelDir = "x";
    m_settings->loadGlobalSettings();
    QCOMPARE(CGlobalSettings::lastModelDir, QString());
    QCOMPARE(CGlobalSettings::getLastPath(CGlobalSettings::ProjectFile), QString());
    // The plug-ins panel lists the remembered folder beside the fixed one:
    // nothing stored must not read as a second (empty) folder.
    QCOMPARE(CGlobalSettings::getLastPath(CGlobalSettings::PluginsFile),
             CGlobalSettings::getPluginsPath());
    QCOMPARE(CGlobalSettings::m_sScreenPath, QDir::homePath());
    QCOMPARE(CGlobalSettings::isMaximized(), true);
    QCOMPARE(CGlobalSettings::getSerialPort(), QString("auto"));
    QCOMPARE(CGlobalSettings::getIP(), QString("192.168.1.1"));
    QCOMPARE(CGlobalSettings::m_iSendFilePort, 51234);
    QCOMPARE(CGlobalSettings::m_iRemoteControlPort, 51235);
    QCOMPARE(CGlobalSettings::m_iMjpegStreamerPort, 8080);
    QCOMPARE(CGlobalSettings::isSshConnection(), false);
    QVERIFY(!CGlobalSettings::getOnlineManualUrl().isEmpty());
    QVERIFY(!CGlobalSettings::getOnlineManualPluginsUrl().isEmpty());
    QVERIFY(!CGlobalSettings::getReportProblemsUrl().isEmpty());
    QCOMPARE(CGlobalSettings::getRegistrationHost(), QString());
    QCOMPARE(CGlobalSettings::getRegistrationPort(), 3306);
    QCOMPARE(CGlobalSettings::getRegistrationDatabase(), QString("corbalux_registration"));
    QCOMPARE(CGlobalSettings::getRegistrationUser(), QString("corbalux_remote"));
    // A form never stored gives a null rectangle, which callers can tell from a real position.
    QVERIFY(CGlobalSettings::getFormRect(CGlobalSettings::ControlForm).isNull());
}

// Values that are present but unusable must give the same defaults as missing ones. This differs
// from firstRunDefaults, where the keys do not exist at all.
void tst_CGlobalSettings::storedFallbacks()
{
    {
        // The inner scope destroys this object before the load, and its destructor writes out
        // pending changes.
        QSettings s = store();
        s.setValue("sendFilePort", 0);
        s.setValue("remoteControlPortR", 0);
        // Text that is no number converts to 0, so it ends in the same fallback as the stored
        // zeros above.
        s.setValue("mjpegStreamerPort", "not a number");
        s.setValue("IP", "");
        s.setValue("IPR", "");
        s.setValue("serialPortName", "");
        s.setValue("sScreenshotsPath", "");
        // A stored false is a real choice and must survive; only a missing key gives true.
        s.setValue("bMaxmized", false);
        s.setValue("registrationPort", 0);
        s.setValue("registrationDatabase", "");
    }
    m_settings->loadGlobalSettings();
    QCOMPARE(CGlobalSettings::m_iSendFilePort, 51234);
    QCOMPARE(CGlobalSettings::m_iRemoteControlPortR, 51235);
    QCOMPARE(CGlobalSettings::m_iMjpegStreamerPort, 8080);
    QCOMPARE(CGlobalSettings::m_sIP, QString("192.168.1.1"));
    QCOMPARE(CGlobalSettings::m_sIPR, QString("192.168.1.1"));
    QCOMPARE(CGlobalSettings::getSerialPort(), QString()); // an empty port name stays empty
    QCOMPARE(CGlobalSettings::m_sScreenPath, QDir::homePath());
    QCOMPARE(CGlobalSettings::isMaximized(), false);
    QCOMPARE(CGlobalSettings::getRegistrationPort(), 3306);
    QCOMPARE(CGlobalSettings::getRegistrationDatabase(), QString("corbalux_registration"));
}

void tst_CGlobalSettings::saveLoadRoundTrip()
{
    // Starts from the defaults, so values left by earlier tests are not saved along with the new
    // ones.
    m_settings->loadGlobalSettings();
    CGlobalSettings::setLastPath(CGlobalSettings::GCodeFile, "/g/dir");
    CGlobalSettings::setLastPath(CGlobalSettings::ScreenshotFile, "/shots");
    CGlobalSettings::setFormRect(CGlobalSettings::MultiplyForm, QRect(10, 20, 300, 400));
    // The first argument true picks the member for the remote connection, m_sIPR, and leaves m_sIP
    // alone.
    CGlobalSettings::setIP(true, "203.0.113.7");
    CGlobalSettings::setSendFilePort(true, 6001);
    CGlobalSettings::setSshConnection(true);
    CGlobalSettings::setUID("printer-42");
    CGlobalSettings::setRegistrationHost("db.example.net");
    CGlobalSettings::setRegistrationPort(3307);
    CGlobalSettings::flowControl = 3;
    QVERIFY(CGlobalSettings::saveGlobalSettings());

    // Spoils the values in memory after saving, so the ones compared below must have come from the
    // file.
    CGlobalSettings::setLastPath(CGlobalSettings::GCodeFile, "changed");
    CGlobalSettings::setFormRect(CGlobalSettings::MultiplyForm, QRect());
    CGlobalSettings::setSshConnection(false);
    CGlobalSettings::flowControl = 0;
    m_settings->loadGlobalSettings();
    QCOMPARE(CGlobalSettings::getLastPath(CGlobalSettings::GCodeFile), QString("/g/dir"));
    QCOMPARE(CGlobalSettings::getLastPath(CGlobalSettings::ScreenshotFile), QString("/shots"));
    QCOMPARE(CGlobalSettings::getFormRect(CGlobalSettings::MultiplyForm), QRect(10, 20, 300, 400));
    QCOMPARE(CGlobalSettings::m_sIPR, QString("203.0.113.7"));
    QCOMPARE(CGlobalSettings::m_iSendFilePortR, 6001);
    QCOMPARE(CGlobalSettings::isSshConnection(), true);
    QCOMPARE(CGlobalSettings::getUID(), QString("printer-42"));
    QCOMPARE(CGlobalSettings::getRegistrationHost(), QString("db.example.net"));
    QCOMPARE(CGlobalSettings::getRegistrationPort(), 3307);
    QCOMPARE(CGlobalSettings::flowControl, 3);
    // The flag is static and would last into the next test, which flips it and expects to end with
    // true.
    CGlobalSettings::setSshConnection(false);
}

// Each stored member under its own key, and no other key: a misspelt key
// would lose the value at the next start without any round trip noticing.
void tst_CGlobalSettings::everyMemberUnderItsKey()
{
    using G = CGlobalSettings;
    // Each key is paired with the address of its member, so one loop can set, check and clear a
    // whole group. A newly stored setting needs an entry here, or the comparison of all keys
    // fails.
    const QList<QPair<const char *, QString *>> texts {
        { "lastProfileName", &G::lastProfileName },
        { "lastModelDir", &G::lastModelDir },
        { "lastProjectDir", &G::m_sLastProjectDir },
        { "lastGcodeDir", &G::lastGCodeDir },
        { "lastProfileDir", &G::lastProfileDir },
        { "lastPluginsDir", &G::lastPluginsDir },
        { "serialPortName", &G::m_sSerialPort },
        { "IP", &G::m_sIP },
        { "IPR", &G::m_sIPR },
        { "UID", &G::m_sUID },
        { "sOnlineManualUrl", &G::m_sOnlineManualUrl },
        { "sOnlineManualPluginsUrl", &G::m_sOnlineManualPluginsUrl },
        { "sReportProblemsUrl", &G::m_sReportProblemsUrl },
        { "sScreenshotsPath", &G::m_sScreenPath },
        { "registrationHost", &G::m_sRegistrationHost },
        { "registrationDatabase", &G::m_sRegistrationDatabase },
        { "registrationUser", &G::m_sRegistrationUser },
    };
    const QList<QPair<const char *, QStringList *>> lists {
        { "recentModelFile", &G::recentModelFile },
        { "recentProfileFile", &G::recentProfile },
        { "recentGCodeFile", &G::recentGCodeFile },
        { "recentProjectFile", &G::m_RecentProjectFile },
    };
    const QList<QPair<const char *, QRect *>> rects {
        { "rectRotationForm", &G::rectRotationForm },
        { "rectTranslationForm", &G::rectTranslationForm },
        { "rectScaleForm", &G::rectScaleForm },
        { "rectSupportForm", &G::m_RectSupportForm },
        { "rectSettingsForm", &G::m_RectSettingsForm },
        { "rectControlForm", &G::m_RectControlForm },
        { "rectPluginsForm", &G::m_RectPluginsForm },
        { "rectStartEndGCodeForm", &G::m_RectStartEndGCodeForm },
        { "rectMultiplyForm", &G::m_RectMultiplyForm },
    };
    const QList<QPair<const char *, int *>> numbers {
        { "timeOut", &G::timeOut },
        { "waitTime", &G::waitTime },
        { "tryNum", &G::tryNum },
        { "rate", &G::rate },
        { "dataBits", &G::dataBits },
        { "parity", &G::parity },
        { "stopBits", &G::stopBits },
        { "flowControl", &G::flowControl },
        { "sendFilePort", &G::m_iSendFilePort },
        { "remoteControlPort", &G::m_iRemoteControlPort },
        { "sendFilePortR", &G::m_iSendFilePortR },
        { "remoteControlPortR", &G::m_iRemoteControlPortR },
        { "mjpegStreamerPort", &G::m_iMjpegStreamerPort },
        { "mjpegStreamerPortR", &G::m_iMjpegStreamerPortR },
        { "registrationPort", &G::m_iRegistrationPort },
    };
    const QList<QPair<const char *, bool *>> flags {
        { "bMaxmized", &G::bMaxmized }, // true by default
        { "useSshConnection", &G::m_bSshConnection }, // false by default
    };

    // Distinct values, none of them a default.
    QStringList expectedKeys;
    // Runs on through all groups, so no two values are alike and a swapped pair of keys is
    // noticed. The texts get 1 to 17, the lists 18 to 21, the rectangles 22 to 30 and the numbers
    // 1031 to 1045.
    int n = 0;
    for (const auto &t : texts) {
        *t.second = QStringLiteral("/text/%1").arg(++n);
        expectedKeys << t.first;
    }
    for (const auto &l : lists) {
        *l.second = QStringList { QStringLiteral("/list/%1").arg(++n), "/second" };
        expectedKeys << l.first;
    }
    for (const auto &r : rects) {
        ++n;
        *r.second = QRect(n, n, 100 + n, 200 + n);
        expectedKeys << r.first;
    }
    for (const auto &i : numbers) {
        *i.second = 1000 + ++n;
        expectedKeys << i.first;
    }
    for (const auto &f : flags) {
        *f.second = !*f.second;
        expectedKeys << f.first;
    }
    // Kept in a local because the member is flipped again before the reload.
    const bool maximized = G::bMaxmized;
    QVERIFY(G::saveGlobalSettings());

    QSettings s = store();
    // The whole set of keys is compared, so an extra key fails as well as a missing one. Both
    // lists are sorted, because the tables are not in the order allKeys() gives.
    QStringList keys = s.allKeys();
    keys.sort();
    expectedKeys.sort();
    QCOMPARE(keys, expectedKeys);
    // Counting starts afresh and the groups follow in the same order as when they were set;
    // changing the order of the loops in one place breaks the expected numbers.
    n = 0;
    for (const auto &t : texts)
        QCOMPARE(s.value(t.first).toString(), QStringLiteral("/text/%1").arg(++n));
    for (const auto &l : lists)
        QCOMPARE(s.value(l.first).toStringList().value(0), QStringLiteral("/list/%1").arg(++n));
    for (const auto &r : rects) {
        ++n;
        QCOMPARE(s.value(r.first).toRect(), QRect(n, n, 100 + n, 200 + n));
    }
    for (const auto &i : numbers)
        QCOMPARE(s.value(i.first).toInt(), 1000 + ++n);
    QCOMPARE(s.value("bMaxmized").toBool(), maximized);

    // And each key reads back into its own member.
    for (const auto &t : texts)
        t.second->clear();
    // Emptied, like the other members, so that an unread key cannot pass on the value set earlier.
    for (const auto &l : lists)
        l.second->clear();
    for (const auto &r : rects)
        *r.second = QRect();
    for (const auto &i : numbers)
        *i.second = 0;
    // A flag has no neutral value to reset to, so it is turned to the opposite of what was saved.
    for (const auto &f : flags)
        *f.second = !*f.second;
    m_settings->loadGlobalSettings();
    n = 0;
    for (const auto &t : texts)
        QCOMPARE(*t.second, QStringLiteral("/text/%1").arg(++n));
    for (const auto &l : lists)
        QCOMPARE(l.second->value(0), QStringLiteral("/list/%1").arg(++n));
    for (const auto &r : rects) {
        ++n;
        QCOMPARE(*r.second, QRect(n, n, 100 + n, 200 + n));
    }
    for (const auto &i : numbers)
        QCOMPARE(*i.second, 1000 + ++n);
    QCOMPARE(G::bMaxmized, maximized);
    // It was false at the start and was saved as true after one flip.
    QCOMPARE(G::m_bSshConnection, true);
    G::setSshConnection(false);
}

// A list holds at most five paths, newest first and without repeats. Paths compare
// case-sensitively, so /a and /A are two entries.
void tst_CGlobalSettings::recentFiles_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("empty") << QStringList() << "/a.stl" << QStringList { "/a.stl" };
    QTest::newRow("already listed moves to front")
        << QStringList { "/a", "/b", "/c" } << "/b" << QStringList { "/b", "/a", "/c" };
    QTest::newRow("case differs is another path")
        << QStringList { "/a" } << "/A" << QStringList { "/A", "/a" };
    QTest::newRow("sixth drops oldest") << QStringList { "1", "2", "3", "4", "5" } << "6"
                                        << QStringList { "6", "1", "2", "3", "4" };
    // The path moves to the front before the cut, so 1 stays and 6 and 7 fall off the end.
    QTest::newRow("overlong store cut to five") << QStringList { "1", "2", "3", "4", "5", "6", "7" }
                                                << "1" << QStringList { "1", "2", "3", "4", "5" };
}

void tst_CGlobalSettings::recentFiles()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, path);
    QFETCH(QStringList, expected);
    // The four kinds of file with a recent list of their own, each with the key it is stored
    // under.
    const struct
    {
        CGlobalSettings::fileType type;
        const char *key;
    } kinds[] = { { CGlobalSettings::ModelFile, "recentModelFile" },
                  { CGlobalSettings::GCodeFile, "recentGCodeFile" },
                  { CGlobalSettings::ProfileFile, "recentProfileFile" },
                  { CGlobalSettings::ProjectFile, "recentProjectFile" } };
    for (const auto &k : kinds) {
        {
            // Only the file is prepared and nothing is loaded, so setRecentFile() itself has to
            // start from the stored list.
            QSettings s = store();
            s.setValue(k.key, stored);
        }
        CGlobalSettings::setRecentFile(k.type, path);
        QCOMPARE(CGlobalSettings::getRecentFileDir(k.type), expected);
        // The new list must be in the file at once, without a call to saveGlobalSettings().
        QCOMPARE(store().value(k.key).toStringList(), expected);
    }
}

// Kinds without a list of their own: setting is ignored, and reading gives the list of model
// files.
void tst_CGlobalSettings::recentFilesIgnoredKinds()
{
    CGlobalSettings::recentModelFile = QStringList { "/model.stl" };
    for (auto type : { CGlobalSettings::PluginsFile, CGlobalSettings::ScreenshotFile,
                       CGlobalSettings::OtherFile }) {
        CGlobalSettings::setRecentFile(type, "/x");
        QCOMPARE(CGlobalSettings::getRecentFileDir(type), QStringList { "/model.stl" });
    }
    // init() emptied the file, so a single key here would mean that an ignored kind was written
    // after all.
    QVERIFY(store().allKeys().isEmpty());
}

void tst_CGlobalSettings::lastPathAndFormRect()
{
    // This kind has no remembered folder: reading gives the default output folder, and the set
    // below has no effect on it.
    QCOMPARE(CGlobalSettings::getLastPath(CGlobalSettings::OtherFile),
             CGlobalSettings::defOutputPath);
    CGlobalSettings::setLastPath(CGlobalSettings::OtherFile, "/nowhere");
    QCOMPARE(CGlobalSettings::getLastPath(CGlobalSettings::OtherFile),
             CGlobalSettings::defOutputPath);
    CGlobalSettings::setLastPath(CGlobalSettings::PluginsFile, "/plug");
    QCOMPARE(CGlobalSettings::lastPluginsDir, QString("/plug"));

    // Fills all nine places with different rectangles before any is read, so two forms sharing one
    // member would show.
    for (int i = 0; i <= 8; ++i) {
        const auto type = CGlobalSettings::formType(i);
        CGlobalSettings::setFormRect(type, QRect(i, i, 10 + i, 20));
    }
    for (int i = 0; i <= 8; ++i)
        QCOMPARE(CGlobalSettings::getFormRect(CGlobalSettings::formType(i)),
                 QRect(i, i, 10 + i, 20));
    // Ties two numbers to their members, 0 to the translation form and 5 to the control form,
    // which the loops alone would not notice if they were swapped.
    QCOMPARE(CGlobalSettings::rectTranslationForm, QRect(0, 0, 10, 20));
    QCOMPARE(CGlobalSettings::m_RectControlForm, QRect(5, 5, 15, 20));
    // One past the last form: setting must change nothing and reading must give an empty
    // rectangle.
    CGlobalSettings::setFormRect(CGlobalSettings::formType(9), QRect(1, 1, 1, 1));
    QCOMPARE(CGlobalSettings::getFormRect(CGlobalSettings::formType(9)), QRect(0, 0, 0, 0));
}

// Only what follows the last dot of the file name counts, whatever its case. Dots in folder names
// and the letters stl elsewhere in the path must not decide.
void tst_CGlobalSettings::fileType_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("type");
    QTest::newRow("upper-case stl") << "/m/Part.STL" << int(CGlobalSettings::ModelFile);
    QTest::newRow("two dots") << "a.b.gcode" << int(CGlobalSettings::GCodeFile);
    QTest::newRow("profile") << "x.QmPro" << int(CGlobalSettings::ProfileFile);
    QTest::newRow("project") << "/p/job.vcpro" << int(CGlobalSettings::ProjectFile);
    QTest::newRow("no extension") << "/m/model" << int(CGlobalSettings::OtherFile);
    QTest::newRow("dot in folder only") << "/d/x.qmpro/y" << int(CGlobalSettings::OtherFile);
    QTest::newRow("stl inside name") << "/d/mystl.txt" << int(CGlobalSettings::OtherFile);
    QTest::newRow("stl folder") << "/stl/file.obj" << int(CGlobalSettings::OtherFile);
}

void tst_CGlobalSettings::fileType()
{
    QFETCH(QString, path);
    QFETCH(int, type);
    QCOMPARE(int(CGlobalSettings::getFileType(path)), type);
}

// Each value is stored twice, with false for the direct and true for the remote connection, and
// the SSH flag picks which one the getCurrent functions return. All six ports differ, so a mix-up
// between members cannot pass.
void tst_CGlobalSettings::currentConnection()
{
    CGlobalSettings::setIP(false, "10.0.0.2");
    CGlobalSettings::setIP(true, "198.51.100.3");
    CGlobalSettings::setSendFilePort(false, 1);
    CGlobalSettings::setSendFilePort(true, 2);
    CGlobalSettings::setRemoteControlPort(false, 3);
    CGlobalSettings::setRemoteControlPort(true, 4);
    CGlobalSettings::setMjpegStreamerPort(false, 5);
    CGlobalSettings::setMjpegStreamerPort(true, 6);
    // The setter returns the state now in force, false here and true below.
    QCOMPARE(CGlobalSettings::setSshConnection(false), false);
    QCOMPARE(CGlobalSettings::getCurrentIP(), QString("10.0.0.2"));
    QCOMPARE(CGlobalSettings::getCurrentSendFilePort(), 1);
    QCOMPARE(CGlobalSettings::getCurrentRemoteControlPort(), 3);
    QCOMPARE(CGlobalSettings::getCurrentMjpegStreamerPort(), 5);
    QCOMPARE(CGlobalSettings::setSshConnection(true), true);
    QCOMPARE(CGlobalSettings::getCurrentIP(), QString("198.51.100.3"));
    QCOMPARE(CGlobalSettings::getCurrentSendFilePort(), 2);
    QCOMPARE(CGlobalSettings::getCurrentRemoteControlPort(), 4);
    QCOMPARE(CGlobalSettings::getCurrentMjpegStreamerPort(), 6);
    CGlobalSettings::setSshConnection(false);
}

void tst_CGlobalSettings::deleteTempFiles()
{
    const QString temp = CGlobalSettings::getTempPath();
    // Two files that must go and two that must stay, all in this process's own temporary folder.
    for (const char *name : { "temp.gcode", "temp.stl", "temp.qmpro", "temp_f" }) {
        QFile f(temp + "/" + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    CGlobalSettings::deleteTempFiles();
    QVERIFY(!QFile::exists(temp + "/temp.gcode"));
    QVERIFY(!QFile::exists(temp + "/temp.stl"));
    // Only the engine's G-code and triangle file go; a missing one is no error.
    QVERIFY(QFile::remove(temp + "/temp.qmpro"));
    // remove() fails on a missing file, so success here proves that the file was still there.
    QVERIFY(QFile::remove(temp + "/temp_f"));
    CGlobalSettings::deleteTempFiles();
}

// The expected text is what is added to the program's folder. A folder bundled below the program
// wins over one installed beside it, and with neither present the bundled path is returned
// although it does not exist.
void tst_CGlobalSettings::translationPath_data()
{
    QTest::addColumn<bool>("bundled");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("expected");
    const QString bundled = "/usr/share/vellumcraftdesktop/translations/";
    const QString installed = "/../share/vellumcraftdesktop/translations/";
    QTest::newRow("neither") << false << false << bundled;
    QTest::newRow("bundled only") << true << false << bundled;
    QTest::newRow("installed only") << false << true << installed;
    QTest::newRow("both") << true << true << bundled;
}

void tst_CGlobalSettings::translationPath()
{
    QFETCH(bool, bundled);
    QFETCH(bool, installed);
    QFETCH(QString, expected);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // With the program in prefix/bin, the installed form /../share leads to prefix/share.
    const QString appDir = root.path() + "/prefix/bin";
    QVERIFY(QDir().mkpath(appDir));
    if (bundled)
        QVERIFY(QDir().mkpath(appDir + "/usr/share/vellumcraftdesktop/translations"));
    if (installed)
        QVERIFY(QDir().mkpath(root.path() + "/prefix/share/vellumcraftdesktop/translations"));

    // The working directory plays no part, even when it holds the relative folder.
    QTemporaryDir work;
    QVERIFY(QDir(work.path()).mkpath("usr/share/vellumcraftdesktop/translations"));
    const QString old = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    const QString path = CGlobalSettings::translationPathFor(appDir);
    // Goes back before the comparison: a failed QCOMPARE returns at once and would leave the
    // process in a temporary folder that is about to be deleted.
    QDir::setCurrent(old);
    QCOMPARE(path, appDir + expected);

    QCOMPARE(CGlobalSettings::getTranslationPath(),
             CGlobalSettings::translationPathFor(QCoreApplication::applicationDirPath()));
}

// The short name is the part after the last underscore, so pt_BR gives BR. The other files must
// not be listed: one has the unlisted code x, one has no code, one lacks the prefix and one is no
// .qm file.
void tst_CGlobalSettings::languageList()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The folder is passed with its trailing slash.
    const QString path = folder.path() + "/";
    for (const char *name :
         { "vellumcraftdesktop_de.qm", "vellumcraftdesktop_pt_BR.qm", "vellumcraftdesktop_x.qm",
           "vellumcraftdesktop.qm", "fr.qm", "vellumcraftdesktop_fr.ts" }) {
        QFile f(path + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // A second listing replaces the first instead of adding to it.
    CGlobalSettings::initLanguageList(path);
    CGlobalSettings::initLanguageList(path);
    QCOMPARE(CGlobalSettings::m_sLanguageShortName, (QStringList { "de", "BR" }));
    const QStringList names = CGlobalSettings::getLanguageNameList();
    QCOMPARE(names.size(), 2);
    QCOMPARE(names.at(0), QString("Deutsch"));
    QCOMPARE(CGlobalSettings::getLanguageShortName(1), QString("BR"));
    // An index outside the list, on either side, gives "sys" instead of reading past the ends;
    // with two languages, 2 is the first one too many.
    QCOMPARE(CGlobalSettings::getLanguageShortName(-1), QString("sys"));
    QCOMPARE(CGlobalSettings::getLanguageShortName(2), QString("sys"));

    // An empty folder empties the lists.
    QTemporaryDir empty;
    CGlobalSettings::initLanguageList(empty.path() + "/");
    QVERIFY(CGlobalSettings::m_sLanguageName.isEmpty());
    QVERIFY(CGlobalSettings::m_sLanguageShortName.isEmpty());
}

void tst_CGlobalSettings::passwordsLiveInCredentialStore()
{
    // Has characters beyond ASCII to test the way to the store and back. The digits at the end
    // serve for the searches below, since they look the same however the rest is encoded or
    // escaped.
    const QString secret = QStringLiteral("pa$$-wörd-7731");
    const QString dbSecret = QStringLiteral("db-secret-5150");
    g_messages.clear();
    // Between here and the restore no check may be made: a failed one returns from the test and
    // would leave the recorder installed. Results therefore go into locals and are checked
    // afterwards.
    QtMessageHandler previous = qInstallMessageHandler(recordMessage);

    CGlobalSettings::setPassword(secret);
    CGlobalSettings::setRegistrationPassword(dbSecret);
    const bool saved = CGlobalSettings::saveGlobalSettings();

    QString inStore;
    // Asks the credential store directly, so the check does not depend on the load being tested as
    // well.
    const auto r = credentialStore::read(CGlobalSettings::passwordKey(), &inStore);
    QString dbInStore;
    const auto r2 = credentialStore::read(CGlobalSettings::registrationPasswordKey(), &dbInStore);

    // Empties memory, so the passwords found after the load can only have been read back.
    CGlobalSettings::setPassword(QString());
    CGlobalSettings::setRegistrationPassword(QString());
    m_settings->loadGlobalSettings();
    qInstallMessageHandler(previous);

    QVERIFY(saved);
    QCOMPARE(r, credentialStore::Ok);
    QCOMPARE(inStore, secret);
    QCOMPARE(r2, credentialStore::Ok);
    QCOMPARE(dbInStore, dbSecret);
    QCOMPARE(CGlobalSettings::getPassword(), secret);
    QCOMPARE(CGlobalSettings::getRegistrationPassword(), dbSecret);

    // Reads the raw file instead of asking QSettings, which finds the secret under whatever key it
    // might stand.
    QFile file(store().fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // An empty file would pass the searches below without proving anything.
    QVERIFY(!content.isEmpty());
    QVERIFY(!content.contains("7731"));
    QVERIFY(!content.contains("5150"));
    QVERIFY(!store().contains("Password"));
    QVERIFY(!store().contains("registrationPassword"));
    // Covers everything logged while saving, reading and loading.
    for (const QString &m : qAsConst(g_messages)) {
        QVERIFY2(!m.contains("7731") && !m.contains("5150"), qPrintable(m));
    }

    // Clearing the password removes the entry.
    CGlobalSettings::setPassword(QString());
    QVERIFY(CGlobalSettings::saveGlobalSettings());
    QCOMPARE(credentialStore::read(CGlobalSettings::passwordKey(), &inStore),
             credentialStore::NotFound);
}

void tst_CGlobalSettings::legacyPasswordMoved()
{
    {
        // Sets up the old state, with both passwords as plain keys in the settings file.
        QSettings s = store();
        s.setValue("Password", "old-plain-9912");
        s.setValue("registrationPassword", "old-db-4471");
    }
    CGlobalSettings::setPassword(QString());
    // This one load has to take over the passwords, store them as credentials and delete the plain
    // keys; the checks below follow these three effects.
    m_settings->loadGlobalSettings();
    QCOMPARE(CGlobalSettings::getPassword(), QString("old-plain-9912"));
    QCOMPARE(CGlobalSettings::getRegistrationPassword(), QString("old-db-4471"));
    QVERIFY(!store().contains("Password"));
    QVERIFY(!store().contains("registrationPassword"));
    QString inStore;
    QCOMPARE(credentialStore::read(CGlobalSettings::passwordKey(), &inStore), credentialStore::Ok);
    QCOMPARE(inStore, QString("old-plain-9912"));

    // The next start finds it in the credential store only.
    CGlobalSettings::setPassword(QString());
    m_settings->loadGlobalSettings();
    QCOMPARE(CGlobalSettings::getPassword(), QString("old-plain-9912"));
    QFile file(store().fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("9912"));
}

// A child copy of this program runs with no D-Bus session at all: the
// password comes out empty, nothing is written in the clear, and the plain key
// of an older version stays until a credential store takes it.
void tst_CGlobalSettings::unavailableStoreKeepsLegacyKey()
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An address with no socket behind it makes every connection fail, even where a session bus is
    // running. HOME is inherited, so the child works on the same settings file as this process.
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vc-no-bus");
    child.setProcessEnvironment(env);
    // Joins error output to standard output, so the search for leaked passwords covers both and a
    // failure shows all the child said.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), QStringList { kChildFlag });
    QVERIFY(child.waitForFinished(120000));
    // Holds the flags as name:1 or name:0, in the form runWithoutSecretService() prints them.
    const QByteArray out = child.readAll();
    QVERIFY2(child.exitCode() == 0, out.constData());
    QVERIFY2(out.contains("password-empty:1"), out.constData());
    QVERIFY2(out.contains("save-failed:1"), out.constData());
    QVERIFY2(out.contains("legacy-used:1"), out.constData());
    QVERIFY2(!out.contains("3344") && !out.contains("5566"), out.constData());
    // The child wrote this key and then loaded its settings. The key must survive, because the
    // password could not be moved anywhere else.
    QCOMPARE(store().value("Password").toString(), QString("kept-3344"));
    QFile file(store().fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("5566"));
}

// The child's side of unavailableStoreKeepsLegacyKey(): it runs the steps and prints what
// happened, while the parent judges. It prints flags only, since the parent searches the output
// for the passwords.
static int runWithoutSecretService(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    credentialStore::setTimeoutMs(10000);
    CGlobalSettings settings;
    // Must be gone after the load, which has no store to read from and has to leave the password
    // empty rather than keep the old one.
    CGlobalSettings::setPassword("should-not-survive");
    settings.loadGlobalSettings();
    const bool empty = CGlobalSettings::getPassword().isEmpty();
    CGlobalSettings::setPassword("typed-5566");
    // Saving has to report failure when the password cannot be stored, and must not fall back to
    // the file; the parent searches the file for these digits.
    const bool saveFailed = !CGlobalSettings::saveGlobalSettings();
    {
        // Written only now, because an old plain key present at the first load would have supplied
        // a password and spoilt the check for an empty one.
        QSettings s = store();
        s.setValue("Password", "kept-3344");
    }
    settings.loadGlobalSettings();
    const bool legacyUsed = CGlobalSettings::getPassword() == QLatin1String("kept-3344");
    printf("password-empty:%d\nsave-failed:%d\nlegacy-used:%d\n", empty ? 1 : 0, saveFailed ? 1 : 0,
           legacyUsed ? 1 : 0);
    return 0;
}

// Stands in for a second running application in runFolderPerApplication(). Returning normally, and
// not being killed, is what lets its folder be removed.
static int runAnotherApplication(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    CGlobalSettings settings;
    printf("%s\n", QFile::encodeName(CGlobalSettings::getTempPath()).constData());
    // Output to a pipe is held back until the buffer is full. Without the flush a held child would
    // keep its line while the parent waits for it until the time limit.
    fflush(stdout);
    // Blocks until a byte arrives or the input is closed, so the child does not stay behind once
    // its parent is gone.
    if (argc > 2 && qstrcmp(argv[2], "hold") == 0)
        getchar();
    return 0;
}

// The flags are looked at first, since Qt Test would refuse them as unknown options. Each path
// creates its own application object, as a process may have only one at a time.
int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], kChildFlag) == 0)
        return runWithoutSecretService(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], kRunFolderFlag) == 0)
        return runAnotherApplication(argc, argv);
    QCoreApplication app(argc, argv);
    tst_CGlobalSettings tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_cglobalsettings.moc"
