/*
 * Tests starting the external video player, using shell scripts in place of ffplay and files in
 * two temporary folders to see what they were given and when. One folder plays the application
 * folder, the other is put at the front of PATH. init and cleanup run around every test row; they
 * set and restore PATH and empty the folders, which all tests share. The launcher's answers are
 * observed through its return values and through spies on failed and finished. The CGlobalSettings
 * values are static and are not restored, so a test that depends on them sets them itself.
 */
#include "cglobalsettings.h"
#include "cvideoplayerlauncher.h"
#include "filefixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

// The player is a stand-in script named "ffplay": it notes its arguments,
// writes a line and waits until the test lets it end, so a start that blocked
// until the player ends would hang here instead of passing.

namespace {

// The first line of "args" is the number of arguments, then comes one argument on each line. It is
// written under another name and moved, so that a test waiting for "args" never reads half of it.
// "runs" gains a line for each start. The script sets its own PATH to find its tools whatever the
// test has put there, and status 3 is one the test can recognise.
const char *const kFakePlayer = R"(#!/bin/sh
PATH=/usr/bin:/bin
dir=$(dirname "$0")
{ printf '%s\n' "$#"; for a in "$@"; do printf '%s\n' "$a"; done; } > "$dir/args.part"
mv "$dir/args.part" "$dir/args"
echo run >> "$dir/runs"
echo "stand-in player output"
while [ ! -e "$dir/release" ]; do sleep 0.05; done
exit 3
)";

// setPermissions replaces the whole mode, so with `executable` false the file exists but cannot be
// run, which a search for the player has to notice.
bool installPlayer(const QString &folder, const QByteArray &script = kFakePlayer,
                   bool executable = true)
{
    const QString path = QDir(folder).filePath("ffplay");
    if (!TestSupport::writeFile(path, script))
        return false;
    QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (executable)
        mode |= QFileDevice::ExeOwner;
    return QFile::setPermissions(path, mode);
}

// qWaitFor keeps handling events while it waits, so the launcher's process signals are still
// delivered.
bool waitForFile(const QString &path)
{
    return QTest::qWaitFor([&] { return QFileInfo::exists(path); }, 60000);
}

} // namespace

class tst_CVideoPlayerLauncher : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void hosts_data();
    void hosts();
    void runsBesideTheWindow_data();
    void runsBesideTheWindow();
    void findsThePlayer_data();
    void findsThePlayer();
    void refusesBadEndpoints_data();
    void refusesBadEndpoints();
    void playerMissing();
    void playerCannotStart();
    void streamCannotBeOpened_data();
    void streamCannotBeOpened();

private:
    // PATH as it was before the test, for cleanup to put back.
    QByteArray m_path;
    QTemporaryDir m_appFolder, m_pathFolder;
};

// The folder is put in front of the old PATH instead of replacing it, so a script installed there
// wins over a real ffplay, which can still be found when the folder is empty.
void tst_CVideoPlayerLauncher::init()
{
    m_path = qgetenv("PATH");
    QVERIFY(m_appFolder.isValid() && m_pathFolder.isValid());
    QVERIFY(qputenv("PATH", QFile::encodeName(m_pathFolder.path()) + ":" + m_path));
}

// Qt Test calls this after a failed row too, so a changed PATH does not reach the next one.
// Leftover files would mislead later tests: an old "release" would let a player end at once, and
// an old "args" would end a wait before the new player has run.
void tst_CVideoPlayerLauncher::cleanup()
{
    qputenv("PATH", m_path);
    // Lets a stand-in that still waits end, and empties both folders.
    TestSupport::writeFile(QDir(m_appFolder.path()).filePath("release"), "");
    TestSupport::writeFile(QDir(m_pathFolder.path()).filePath("release"), "");
    for (QTemporaryDir *dir : { &m_appFolder, &m_pathFolder }) {
        QDir d(dir->path());
        for (const QString &name : d.entryList(QDir::Files))
            d.remove(name);
    }
}

void tst_CVideoPlayerLauncher::hosts_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("valid");
    QTest::newRow("IPv4") << "192.168.1.1" << true;
    QTest::newRow("IPv4 edges") << "0.0.0.0" << true;
    QTest::newRow("IPv4 top") << "255.255.255.255" << true;
    QTest::newRow("name") << "printer" << true;
    QTest::newRow("dotted name") << "my-printer.example.org" << true;
    QTest::newRow("command") << "1.2.3.4; rm -rf /" << false;
    QTest::newRow("substitution") << "$(reboot)" << false;
    QTest::newRow("option") << "-i" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank inside") << "my printer" << false;
    // Made of digits and dots only, so it is judged as an IPv4 address and not accepted as a name;
    // the same goes for the three octets below.
    QTest::newRow("octet too big") << "256.1.1.1" << false;
    QTest::newRow("three octets") << "1.2.3" << false;
    QTest::newRow("empty label") << "a..b" << false;
    QTest::newRow("hyphen at end") << "printer-.local" << false;
    QTest::newRow("url") << "http://x" << false;
    QTest::newRow("user part") << "u@host" << false;
    QTest::newRow("port inside") << "host:80" << false;
    // One more than the 63 characters a host name label may have.
    QTest::newRow("label too long") << QString(64, 'a') << false;
}

// The port is a good one in each row, so an empty address can only come from the host.
void tst_CVideoPlayerLauncher::hosts()
{
    QFETCH(QString, host);
    QFETCH(bool, valid);
    QCOMPARE(CVideoPlayerLauncher::isValidHost(host), valid);
    QCOMPARE(CVideoPlayerLauncher::streamUrl(host, 8080).isEmpty(), !valid);
}

// The connection flag picks which pair of address and port is used. The second question mark
// belongs to the expected address and must come through unchanged.
void tst_CVideoPlayerLauncher::runsBesideTheWindow_data()
{
    QTest::addColumn<bool>("remote");
    QTest::addColumn<QString>("argument");
    QTest::newRow("local") << false << "http://192.168.1.50:8080/?action=stream?dummy=param.mjpg";
    QTest::newRow("remote") << true
                            << "http://printer.example.org:18081/?action=stream?dummy=param.mjpg";
}

void tst_CVideoPlayerLauncher::runsBesideTheWindow()
{
    QFETCH(bool, remote);
    QFETCH(QString, argument);
    // Both pairs are set in both rows, with different values, so that taking an address or a port
    // from the wrong pair shows in the result.
    CGlobalSettings::m_bSshConnection = remote;
    CGlobalSettings::m_sIP = "192.168.1.50";
    CGlobalSettings::m_iMjpegStreamerPort = 8080;
    CGlobalSettings::m_sIPR = "printer.example.org";
    CGlobalSettings::m_iMjpegStreamerPortR = 18081;
    QCOMPARE(CVideoPlayerLauncher::currentStreamUrl().toString(), argument);

    QVERIFY(installPlayer(m_pathFolder.path()));
    const QDir dir(m_pathFolder.path());
    CVideoPlayerLauncher launcher(m_appFolder.path());
    QSignalSpy failed(&launcher, &CVideoPlayerLauncher::failed);
    QSignalSpy finished(&launcher, &CVideoPlayerLauncher::finished);

    QVERIFY(launcher.start());
    // Back here while the player runs and waits for us.
    QVERIFY(launcher.isRunning());
    QCOMPARE(launcher.program(), dir.filePath("ffplay"));
    QVERIFY(waitForFile(dir.filePath("args")));
    // One argument in total: the address reaches the player whole, not split at its special
    // characters.
    QCOMPARE(TestSupport::readFile(dir.filePath("args")), "1\n" + argument.toUtf8() + "\n");
    QVERIFY(finished.isEmpty());

    // One player at a time.
    QVERIFY(!launcher.start());
    QCOMPARE(failed.size(), 1);
    QVERIFY(failed.at(0).at(0).toString().contains("already"));

    // Qt Test fails a test whose announced message never comes, so this also checks that the
    // player's output reaches the debug log. The option lets the pattern run across line breaks.
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression("VIDEO.*stand-in player output",
                                            QRegularExpression::DotMatchesEverythingOption));
    QVERIFY(TestSupport::writeFile(dir.filePath("release"), ""));
    QVERIFY(finished.wait(60000));
    // The player's own exit status is passed on. A status other than 0 is not a failure by itself,
    // as the unchanged count of failed at the end shows.
    QCOMPARE(finished.at(0).at(0).toInt(), 3);
    QVERIFY(!launcher.isRunning());
    // A single line proves that the refused second start did not run another player.
    QCOMPARE(TestSupport::readFile(dir.filePath("runs")), QByteArray("run\n"));
    QCOMPARE(failed.size(), 1);
}

// The application folder comes before PATH, but a file there that cannot be run is passed over and
// the search goes on.
void tst_CVideoPlayerLauncher::findsThePlayer_data()
{
    QTest::addColumn<bool>("inAppFolder");
    QTest::addColumn<bool>("appFolderExecutable");
    QTest::addColumn<bool>("onPath");
    QTest::addColumn<QString>("found"); // "app", "path" or ""
    QTest::newRow("both") << true << true << true << "app";
    QTest::newRow("application folder only") << true << true << false << "app";
    QTest::newRow("not executable in application folder") << true << false << true << "path";
    QTest::newRow("PATH only") << false << false << true << "path";
}

void tst_CVideoPlayerLauncher::findsThePlayer()
{
    QFETCH(bool, inAppFolder);
    QFETCH(bool, appFolderExecutable);
    QFETCH(bool, onPath);
    QFETCH(QString, found);
    if (inAppFolder)
        QVERIFY(installPlayer(m_appFolder.path(), kFakePlayer, appFolderExecutable));
    if (onPath)
        QVERIFY(installPlayer(m_pathFolder.path()));
    const QString folder = found == "app" ? m_appFolder.path() : m_pathFolder.path();
    CVideoPlayerLauncher launcher(m_appFolder.path());
    QCOMPARE(launcher.findPlayer(), QDir(folder).filePath("ffplay"));
}

// Ports run from 1 to 65535, and the rows take the values just outside, 0 and 65536, and a
// negative one. An empty address cannot be quoted, so there the message has to say "address".
void tst_CVideoPlayerLauncher::refusesBadEndpoints_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("named"); // what the message names
    QTest::newRow("command in address") << "1.2.3.4; rm -rf /" << 8080 << "1.2.3.4; rm -rf /";
    QTest::newRow("empty address") << "" << 8080 << "address";
    QTest::newRow("port 0") << "192.168.1.1" << 0 << "port 0";
    QTest::newRow("port too big") << "192.168.1.1" << 65536 << "port 65536";
    QTest::newRow("negative port") << "192.168.1.1" << -1 << "port -1";
}

void tst_CVideoPlayerLauncher::refusesBadEndpoints()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, named);
    // A working player is installed, so a refusal can only be due to the address or port.
    QVERIFY(installPlayer(m_appFolder.path()));
    CVideoPlayerLauncher launcher(m_appFolder.path());
    QSignalSpy failed(&launcher, &CVideoPlayerLauncher::failed);

    // The same through the settings, as the main window calls it.
    CGlobalSettings::m_bSshConnection = false;
    CGlobalSettings::m_sIP = host;
    CGlobalSettings::m_iMjpegStreamerPort = port;
    QVERIFY(!launcher.start());
    QVERIFY(!launcher.start(host, port));
    // One signal from each of the two calls.
    QCOMPARE(failed.size(), 2);
    QVERIFY2(failed.at(0).at(0).toString().contains(named),
             qPrintable(failed.at(0).at(0).toString()));
    QVERIFY(!launcher.isRunning());
    // Gives a player started by mistake the time to write "runs" before its absence is checked.
    QTest::qWait(200);
    QVERIFY(!QFileInfo::exists(QDir(m_appFolder.path()).filePath("runs")));
}

// PATH is replaced as a whole here, as a real ffplay elsewhere on it would be found otherwise.
void tst_CVideoPlayerLauncher::playerMissing()
{
    // Nothing in the application folder nor in the only folder on PATH.
    QVERIFY(qputenv("PATH", QFile::encodeName(m_pathFolder.path())));
    CVideoPlayerLauncher launcher(m_appFolder.path());
    QSignalSpy failed(&launcher, &CVideoPlayerLauncher::failed);
    QVERIFY(launcher.findPlayer().isEmpty());
    QVERIFY(!launcher.start("192.168.1.1", 8080));
    QCOMPARE(failed.size(), 1);
    const QString message = failed.at(0).at(0).toString();
    QVERIFY2(message.contains("ffplay") && message.contains("FFmpeg"), qPrintable(message));
    QVERIFY(!launcher.isRunning());
}

// The file is executable and so is found, but the system cannot run it because its interpreter
// does not exist. The failure thus comes from the start and not from the search.
void tst_CVideoPlayerLauncher::playerCannotStart()
{
    QVERIFY(installPlayer(m_appFolder.path(), "#!/nonexistent/interpreter\n"));
    CVideoPlayerLauncher launcher(m_appFolder.path());
    QSignalSpy failed(&launcher, &CVideoPlayerLauncher::failed);
    QSignalSpy finished(&launcher, &CVideoPlayerLauncher::finished);
    launcher.start("192.168.1.1", 8080);
    // The signal may come during start or later. wait only sees signals that arrive after it is
    // called, so the count is looked at first.
    QVERIFY(failed.size() == 1 || failed.wait(60000));
    QCOMPARE(failed.size(), 1);
    const QString message = failed.at(0).at(0).toString();
    QVERIFY2(message.contains(QDir(m_appFolder.path()).filePath("ffplay")), qPrintable(message));
    QVERIFY(!launcher.isRunning());
    QVERIFY(finished.isEmpty());

    // A failed start leaves the way open for the next one.
    QVERIFY(installPlayer(m_appFolder.path()));
    QVERIFY(launcher.start("192.168.1.1", 8080));
    QVERIFY(waitForFile(QDir(m_appFolder.path()).filePath("args")));
}

void tst_CVideoPlayerLauncher::streamCannotBeOpened_data()
{
    // The player: a stand-in script ($1 is the stream address), or the real
    // ffplay when empty. The reason it gives; empty when it opened the stream.
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("reason");
    QTest::newRow("refused, status 0")
        << QByteArray("#!/bin/sh\necho \"$1: Connection refused\"\nexit 0\n")
        << "Connection refused";
    // The status text ends in a carriage return and not a line feed, so the error follows on the
    // same line and has to be separated from it. The statuses 0 and 1 in these rows show that the
    // reason is taken from the text.
    QTest::newRow("after status lines")
        << QByteArray("#!/bin/sh\nprintf 'nan : 0.000 fd= 0\\r'\n"
                      "echo \"$1: Server returned 404 Not Found\"\nexit 1\n")
        << "Server returned 404 Not Found";
    // The "Input" line says that the stream was opened, so an error printed after it is an ended
    // stream and not a failed one.
    QTest::newRow("opened, ended later")
        << QByteArray("#!/bin/sh\necho \"Input #0, mpjpeg, from '$1':\"\n"
                      "echo \"$1: Connection reset by peer\"\nexit 0\n")
        << "";
    QTest::newRow("ffplay, nothing listening") << QByteArray() << "Connection refused";
}

void tst_CVideoPlayerLauncher::streamCannotBeOpened()
{
    // ffplay that cannot open the stream says why and exits at once, with
    // status 0: the window says it too.
    QFETCH(QByteArray, script);
    QFETCH(QString, reason);
    if (script.isEmpty()) {
        QVERIFY2(!QStandardPaths::findExecutable("ffplay").isEmpty(), "ffplay (see scripts/deps)");
        // Neither picture nor sound is needed to fail.
        qputenv("SDL_VIDEODRIVER", "dummy");
        qputenv("SDL_AUDIODRIVER", "dummy");
    } else {
        QVERIFY(installPlayer(m_appFolder.path(), script));
    }
    // Listening without a port number lets the system choose a free one. Closing the server then
    // leaves a port on which nothing listens, so that a connection is refused.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const int port = probe.serverPort();
    probe.close();

    CVideoPlayerLauncher launcher(m_appFolder.path());
    QSignalSpy failed(&launcher, &CVideoPlayerLauncher::failed);
    QSignalSpy finished(&launcher, &CVideoPlayerLauncher::finished);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("VIDEO"));
    // start succeeds, since the player itself does run; that the stream failed is known only once
    // the player has ended.
    QVERIFY(launcher.start("127.0.0.1", port));
    QVERIFY(finished.wait(30000));
    qunsetenv("SDL_VIDEODRIVER");
    qunsetenv("SDL_AUDIODRIVER");
    const QString address = CVideoPlayerLauncher::streamUrl("127.0.0.1", port).toString();
    // There is no further wait for failed, so it must have been sent by the time the wait for
    // finished is over.
    if (reason.isEmpty()) {
        QVERIFY(failed.isEmpty());
    } else {
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(0).toString(),
                 QString("The camera stream %1 could not be opened: %2").arg(address, reason));
    }
}

QTEST_GUILESS_MAIN(tst_CVideoPlayerLauncher)
#include "tst_cvideoplayerlauncher.moc"
