/*
 * Keeps the program's settings in static members and moves them between memory, a per-user
 * QSettings store and a credential store. Constructing an object sets up folders and first-run
 * values; loadGlobalSettings then replaces the persisted values with the stored ones, and
 * saveGlobalSettings writes them back. The two passwords take a separate path through the
 * credential store, with a record of what it holds so that saves can be skipped or refused.
 * Setters change memory and wait for the next save, except setRecentFile, which writes at once.
 * The language lists are filled from a translations folder when first asked for.
 */
#include "cglobalsettings.h"

#include "credentialstore.h"
#include "crunfolder.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>

#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef VC_VERSION
// The build may supply its own value. The text becomes a folder name below the hidden settings
// folder, so a new value starts with new profile, machine, windows and plugins folders. The
// QSettings store doesn't depend on it and carries over.
#define VC_VERSION "1.0.2"
#endif

namespace {

// Together with kApplication this selects the settings store; changing either one makes the values
// saved so far unreachable.
const char *const kOrganisation = "Vellumcraft";
// Also names the hidden settings folder, the output folder, the temporary folder and the
// translations folder, and filters the translation files, so all of these must change together.
const char *const kApplication = "vellumcraftdesktop";
// Serves twice, as are the other defaults below: as the start value of the static members and as
// the fallback when the store has nothing usable.
const char *const kDefaultIP = "192.168.1.1";
const int kDefaultSendFilePort = 51234;
const int kDefaultRemoteControlPort = 51235;
const int kDefaultMjpegPort = 8080;
const int kDefaultRegistrationPort = 3306;
const char *const kDefaultManualUrl = "https://www.vellumcraft.com/manual/";
const char *const kDefaultPluginsManualUrl = "https://www.vellumcraft.com/manual/plugins/";
const char *const kDefaultReportUrl = "https://www.vellumcraft.com/support/";
const char *const kDefaultRegistrationDatabase = "corbalux_registration";
const char *const kDefaultRegistrationUser = "corbalux_remote";
// Keys under which older versions kept the passwords in the plain store.
const char *const kLegacyPasswordKey = "Password";
const char *const kLegacyRegistrationPasswordKey = "registrationPassword";

// What the credential store is known to hold, so that saving writes only
// changes and never erases an entry that could not be read.
struct SecretState
{
    // False until a read or write has succeeded, and again after a failed read. While it is false,
    // stored says nothing about the credential store.
    bool known = false;
    QString stored;
};
// One state for each password. loadSecrets and saveGlobalSettings must pair it with the same key
// and member, or a save would be compared against the wrong password.
SecretState g_password;
SecretState g_registrationPassword;

// QSettings can't be copied; returning the temporary directly works because C++17 constructs it in
// the caller's variable. Keep it a single return expression, as a named local would not compile.
QSettings openStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication);
}

// Creates one folder inside an existing one; failures show up where the folder is used.
void makeFolder(const QString &parent, const QString &name)
{
    // mkdir makes a single level, so the parent must exist already. Callers therefore create
    // nested folders from the outside in.
    QDir dir(parent);
    if (!dir.exists(name))
        dir.mkdir(name);
}

// An empty stored text counts as missing. A user who clears such a field and saves gets the
// default back at the next load.
QString textOr(const QSettings &s, const char *key, const QString &fallback)
{
    const QString v = s.value(key).toString();
    return v.isEmpty() ? fallback : v;
}

int portOr(const QSettings &s, const char *key, int fallback)
{
    // toInt gives 0 for a missing key and for text that is no number, so both lead to the
    // fallback, and a stored 0 can't be told from either.
    const int v = s.value(key).toInt();
    return v == 0 ? fallback : v;
}

// Gives the store key of a recent-files list, or an empty string for types without one. The keys
// must equal those in loadGlobalSettings and saveGlobalSettings, or the two ways of writing a list
// would drift apart.
QString recentKey(CGlobalSettings::fileType type)
{
    switch (type) {
    case CGlobalSettings::ModelFile:
        return QStringLiteral("recentModelFile");
    case CGlobalSettings::GCodeFile:
        return QStringLiteral("recentGCodeFile");
    case CGlobalSettings::ProfileFile:
        return QStringLiteral("recentProfileFile");
    case CGlobalSettings::ProjectFile:
        return QStringLiteral("recentProjectFile");
    default:
        return QString();
    }
}

// Must cover each type that recentKey covers: setRecentFile tests only the key and then
// dereferences this pointer.
QStringList *recentList(CGlobalSettings::fileType type)
{
    switch (type) {
    case CGlobalSettings::ModelFile:
        return &CGlobalSettings::recentModelFile;
    case CGlobalSettings::GCodeFile:
        return &CGlobalSettings::recentGCodeFile;
    case CGlobalSettings::ProfileFile:
        return &CGlobalSettings::recentProfile;
    case CGlobalSettings::ProjectFile:
        return &CGlobalSettings::m_RecentProjectFile;
    default:
        return nullptr;
    }
}

// Returns the address of the static member so that getLastPath and setLastPath share one mapping.
// A type without a remembered folder gives nullptr, which both callers check.
QString *lastPathMember(CGlobalSettings::fileType type)
{
    switch (type) {
    case CGlobalSettings::ModelFile:
        return &CGlobalSettings::lastModelDir;
    case CGlobalSettings::GCodeFile:
        return &CGlobalSettings::lastGCodeDir;
    case CGlobalSettings::ProfileFile:
        return &CGlobalSettings::lastProfileDir;
    case CGlobalSettings::PluginsFile:
        return &CGlobalSettings::lastPluginsDir;
    case CGlobalSettings::ScreenshotFile:
        return &CGlobalSettings::m_sScreenPath;
    case CGlobalSettings::ProjectFile:
        return &CGlobalSettings::m_sLastProjectDir;
    default:
        return nullptr;
    }
}

// Same scheme for window geometry: a new form type needs a case here plus a line each in
// loadGlobalSettings and saveGlobalSettings, or its rectangle is lost at exit.
QRect *formRectMember(CGlobalSettings::formType type)
{
    switch (type) {
    case CGlobalSettings::TranslationForm:
        return &CGlobalSettings::rectTranslationForm;
    case CGlobalSettings::RotationForm:
        return &CGlobalSettings::rectRotationForm;
    case CGlobalSettings::ScaleForm:
        return &CGlobalSettings::rectScaleForm;
    case CGlobalSettings::SupportForm:
        return &CGlobalSettings::m_RectSupportForm;
    case CGlobalSettings::SettingsForm:
        return &CGlobalSettings::m_RectSettingsForm;
    case CGlobalSettings::ControlForm:
        return &CGlobalSettings::m_RectControlForm;
    case CGlobalSettings::PluginsForm:
        return &CGlobalSettings::m_RectPluginsForm;
    case CGlobalSettings::StartEndGCodeForm:
        return &CGlobalSettings::m_RectStartEndGCodeForm;
    case CGlobalSettings::MultiplyForm:
        return &CGlobalSettings::m_RectMultiplyForm;
    default:
        return nullptr;
    }
}

// Reads one secret, taking over a value an older version left in the plain
// store. The plain key goes only once the credential store confirmed the write.
bool loadSecret(const QString &key, const char *legacyKey, QString *member, SecretState *state)
{
    QString value;
    // Three outcomes are kept apart: Ok fills the member, NotFound is a known empty password, and
    // Failed leaves the state unknown. Merging the last two would let a later save treat an
    // unreadable entry as empty.
    const credentialStore::Result r = credentialStore::read(key, &value);
    bool ok = r != credentialStore::Failed;
    if (r == credentialStore::Ok) {
        *member = value;
        *state = { true, value };
    } else if (r == credentialStore::NotFound) {
        member->clear();
        *state = { true, QString() };
    } else {
        member->clear();
        *state = {};
        qDebug() << Q_FUNC_INFO << "credential store unavailable, password of" << key
                 << "left empty";
    }

    QSettings store = openStore();
    // A plain entry takes precedence over what the credential store just returned. Since it is
    // removed after a successful transfer, this normally happens once.
    if (store.contains(legacyKey)) {
        const QString legacy = store.value(legacyKey).toString();
        *member = legacy;
        // If the write fails, the member holds the old password while the state still describes
        // the earlier read. A later saveSecret then sees a difference, or an unknown state with a
        // non-empty value, and tries the write again.
        if (credentialStore::write(key, legacy)) {
            *state = { true, legacy };
            store.remove(legacyKey);
            // Writes the removal out now, so the plain copy doesn't stay on disk until the object
            // is destroyed.
            store.sync();
        } else {
            // Reported as a failure even though the password is usable in memory, because the
            // transfer is still outstanding.
            ok = false;
            qDebug() << Q_FUNC_INFO << "kept the old plain entry" << legacyKey
                     << "until the credential store accepts it";
        }
    }
    return ok;
}

bool saveSecret(const QString &key, const QString &value, SecretState *state)
{
    // Skips the credential store when nothing changed. Example: after reading "a", saving "a" does
    // nothing, saving "b" writes, and saving an empty value removes the entry. After a failed read
    // an empty value is left alone, but a newly entered "b" is written.
    if (state->known && state->stored == value)
        return true;
    // An entry we could not read is never erased by an empty value.
    if (!state->known && value.isEmpty())
        return true;
    const bool ok
        = value.isEmpty() ? credentialStore::remove(key) : credentialStore::write(key, value);
    // The state follows successful operations only; after a failure it keeps the old value, so the
    // next save still sees a difference and repeats the attempt.
    if (ok)
        *state = { true, value };
    return ok;
}

} // namespace

// Doubles as the marker that loadDefaultSettings has run: empty means not yet.
QString CGlobalSettings::defSettingsPath;
QString CGlobalSettings::defOutputPath;
QString CGlobalSettings::tempPath;
QString CGlobalSettings::vellumPath;

QString CGlobalSettings::lastProfileName;
QString CGlobalSettings::lastModelDir;
QString CGlobalSettings::m_sLastProjectDir;
QString CGlobalSettings::lastGCodeDir;
QString CGlobalSettings::lastProfileDir;
QString CGlobalSettings::lastPluginsDir;
QStringList CGlobalSettings::recentModelFile;
QStringList CGlobalSettings::recentProfile;
QStringList CGlobalSettings::recentGCodeFile;
QStringList CGlobalSettings::m_RecentProjectFile;
QRect CGlobalSettings::rectRotationForm;
QRect CGlobalSettings::rectTranslationForm;
QRect CGlobalSettings::rectScaleForm;
QRect CGlobalSettings::m_RectSupportForm;
QRect CGlobalSettings::m_RectSettingsForm;
QRect CGlobalSettings::m_RectControlForm;
QRect CGlobalSettings::m_RectPluginsForm;
QRect CGlobalSettings::m_RectStartEndGCodeForm;
QRect CGlobalSettings::m_RectMultiplyForm;
int CGlobalSettings::timeOut = 0;
int CGlobalSettings::waitTime = 0;
int CGlobalSettings::tryNum = 0;
int CGlobalSettings::rate = 0;
int CGlobalSettings::dataBits = 0;
int CGlobalSettings::parity = 0;
int CGlobalSettings::stopBits = 0;
int CGlobalSettings::flowControl = 0;
// From here on most start values repeat the fallbacks in loadGlobalSettings, so code that runs
// before the load sees the same values as after loading an empty store. Change both places
// together.
QString CGlobalSettings::m_sSerialPort = QStringLiteral("auto");
QString CGlobalSettings::m_sIP = QLatin1String(kDefaultIP);
int CGlobalSettings::m_iSendFilePort = kDefaultSendFilePort;
int CGlobalSettings::m_iRemoteControlPort = kDefaultRemoteControlPort;
QString CGlobalSettings::m_sIPR = QLatin1String(kDefaultIP);
int CGlobalSettings::m_iSendFilePortR = kDefaultSendFilePort;
int CGlobalSettings::m_iRemoteControlPortR = kDefaultRemoteControlPort;
QString CGlobalSettings::m_sUID;
QString CGlobalSettings::m_sPassword;
// The store key has the same spelling as this member; correcting the key alone would orphan the
// saved value.
bool CGlobalSettings::bMaxmized = true;
QString CGlobalSettings::m_sOnlineManualUrl = QLatin1String(kDefaultManualUrl);
QString CGlobalSettings::m_sOnlineManualPluginsUrl = QLatin1String(kDefaultPluginsManualUrl);
QString CGlobalSettings::m_sReportProblemsUrl = QLatin1String(kDefaultReportUrl);
QString CGlobalSettings::m_sScreenPath;
int CGlobalSettings::m_iMjpegStreamerPort = kDefaultMjpegPort;
int CGlobalSettings::m_iMjpegStreamerPortR = kDefaultMjpegPort;
bool CGlobalSettings::m_bSshConnection = false;
QString CGlobalSettings::m_sRegistrationHost;
int CGlobalSettings::m_iRegistrationPort = kDefaultRegistrationPort;
QString CGlobalSettings::m_sRegistrationDatabase = QLatin1String(kDefaultRegistrationDatabase);
QString CGlobalSettings::m_sRegistrationUser = QLatin1String(kDefaultRegistrationUser);
QString CGlobalSettings::m_sRegistrationPassword;

// The two connection flags describe the current run: neither loading nor saving touches them.
bool CGlobalSettings::m_bWifiConnectionAvailable = false;
bool CGlobalSettings::m_bSerialConnectionAvailable = false;
// Parallel to m_sLanguageShortName: the same index in both lists means the same language.
QStringList CGlobalSettings::m_sLanguageName;
QStringList CGlobalSettings::m_sLanguageShortName;

// Sets up folders and first-run values without reading the store; loadGlobalSettings has to be
// called separately, and afterwards, because these defaults would otherwise overwrite loaded
// folders.
CGlobalSettings::CGlobalSettings(QObject *parent) : QObject(parent)
{
    loadDefaultSettings();
}

CGlobalSettings::~CGlobalSettings() = default;

void CGlobalSettings::loadDefaultSettings()
{
    // The members are static, so a further object finds the path set and leaves at once. Without
    // this it would make another run folder and reset the last-used folders in the middle of a
    // session.
    if (!defSettingsPath.isEmpty())
        return;

    const QString home = QDir::homePath();
    defSettingsPath = home;
    defOutputPath = home;

    const QString appName = QLatin1String(kApplication);
    const QString hiddenName = QLatin1Char('.') + appName;
    // The path is extended step by step, each part after its folder was made, because makeFolder
    // needs an existing parent. With home /home/u the result is /home/u, then the dotted
    // application name, then the version.
    makeFolder(defSettingsPath, hiddenName);
    defSettingsPath += QLatin1Char('/') + hiddenName;
    makeFolder(defSettingsPath, QStringLiteral(VC_VERSION));
    defSettingsPath += QStringLiteral("/" VC_VERSION);
    for (const char *sub : { "profile", "machine", "windows", "plugins" })
        makeFolder(defSettingsPath, QLatin1String(sub));

    // The user's private folder holds one folder per running application.
    const QString userTemp = privateTempFolder(QDir::tempPath(), defSettingsPath);
    // An empty result means no run folder could be made; the files then go directly into the
    // per-user folder, which other running copies share.
    tempPath = CRunFolder::create(userTemp);
    if (tempPath.isEmpty())
        tempPath = userTemp;

    makeFolder(defOutputPath, appName);
    defOutputPath += QLatin1Char('/') + appName;

    // First-run values. loadGlobalSettings replaces them, and where the store has no entry most
    // become empty, which getDialogFolder turns into the home folder.
    lastModelDir = defOutputPath;
    lastGCodeDir = defOutputPath;
    lastProfileDir = defOutputPath;
    m_sLastProjectDir = defOutputPath;
    lastPluginsDir = getPluginsPath();
}

// A per-user folder only this user can enter. A name another user already
// holds (or a symbolic link in its place) is not used: a fresh unique folder
// is made instead, and failing that a folder inside the settings folder.
QString CGlobalSettings::privateTempFolder(const QString &base, const QString &fallbackParent)
{
    // The effective user id keeps users apart in a shared base: for id 1000 the name ends in
    // -1000.
    const QString path
        = base + QStringLiteral("/%1-%2").arg(QLatin1String(kApplication)).arg(geteuid());
    const QByteArray native = QFile::encodeName(path);

    // EEXIST is accepted because an earlier run normally left the folder behind. It only proves
    // that the name is taken, so owner and mode are checked below.
    if (::mkdir(native.constData(), 0700) == 0 || errno == EEXIST) {
        // O_NOFOLLOW makes the open fail on a symbolic link and O_DIRECTORY on a plain file.
        // Checking and changing the mode through the descriptor keeps both on the same folder,
        // even if the name is given to something else meanwhile.
        const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st;
            // The folder must belong to this user. The mask 077 picks the group and other bits:
            // mode 0755 leaves 055, so the mode is set to 0700, and if that fails the folder is
            // rejected.
            bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
            if (ok && (st.st_mode & 077) != 0)
                ok = ::fchmod(fd, 0700) == 0;
            ::close(fd);
            if (ok)
                return path;
        }
        qDebug() << Q_FUNC_INFO << "temporary folder" << path << "is not private, using another";
    }

    // mkdtemp replaces the six X in place and creates the folder with mode 0700, hence the
    // writable byte array that is decoded again afterwards.
    QByteArray unique
        = QFile::encodeName(base + QStringLiteral("/%1-XXXXXX").arg(QLatin1String(kApplication)));
    if (::mkdtemp(unique.data()))
        return QFile::decodeName(unique);

    // mkdir leaves the mode of an existing folder as it is, so chmod follows to close one made
    // earlier with wider access.
    const QString inside = fallbackParent + QStringLiteral("/tmp");
    ::mkdir(QFile::encodeName(inside).constData(), 0700);
    ::chmod(QFile::encodeName(inside).constData(), 0700);
    return inside;
}

// Overwrites the persisted members, dropping unsaved changes. Keys without a fallback give the
// empty value of their type when missing: empty text or list, null rectangle, or 0. The inner
// block ends the life of this settings object before loadSecrets opens the store itself.
void CGlobalSettings::loadGlobalSettings()
{
    {
        QSettings s = openStore();
        lastProfileName = s.value("lastProfileName").toString();
        lastModelDir = s.value("lastModelDir").toString();
        m_sLastProjectDir = s.value("lastProjectDir").toString();
        lastGCodeDir = s.value("lastGcodeDir").toString();
        lastProfileDir = s.value("lastProfileDir").toString();
        // Nothing stored means the plug-ins folder itself, as on a first run.
        lastPluginsDir = textOr(s, "lastPluginsDir", getPluginsPath());
        recentModelFile = s.value("recentModelFile").toStringList();
        recentProfile = s.value("recentProfileFile").toStringList();
        recentGCodeFile = s.value("recentGCodeFile").toStringList();
        m_RecentProjectFile = s.value("recentProjectFile").toStringList();
        rectRotationForm = s.value("rectRotationForm").toRect();
        rectTranslationForm = s.value("rectTranslationForm").toRect();
        rectScaleForm = s.value("rectScaleForm").toRect();
        m_RectSupportForm = s.value("rectSupportForm").toRect();
        m_RectSettingsForm = s.value("rectSettingsForm").toRect();
        m_RectControlForm = s.value("rectControlForm").toRect();
        m_RectPluginsForm = s.value("rectPluginsForm").toRect();
        m_RectStartEndGCodeForm = s.value("rectStartEndGCodeForm").toRect();
        m_RectMultiplyForm = s.value("rectMultiplyForm").toRect();
        timeOut = s.value("timeOut").toInt();
        waitTime = s.value("waitTime").toInt();
        tryNum = s.value("tryNum").toInt();
        rate = s.value("rate").toInt();
        dataBits = s.value("dataBits").toInt();
        parity = s.value("parity").toInt();
        stopBits = s.value("stopBits").toInt();
        flowControl = s.value("flowControl").toInt();
        // Unlike textOr, this default applies just when the key is missing; a stored empty name
        // stays empty.
        m_sSerialPort = s.value("serialPortName", QStringLiteral("auto")).toString();
        m_sIP = textOr(s, "IP", QLatin1String(kDefaultIP));
        m_iSendFilePort = portOr(s, "sendFilePort", kDefaultSendFilePort);
        m_iRemoteControlPort = portOr(s, "remoteControlPort", kDefaultRemoteControlPort);
        m_sIPR = textOr(s, "IPR", QLatin1String(kDefaultIP));
        m_iSendFilePortR = portOr(s, "sendFilePortR", kDefaultSendFilePort);
        m_iRemoteControlPortR = portOr(s, "remoteControlPortR", kDefaultRemoteControlPort);
        m_sUID = s.value("UID").toString();
        bMaxmized = s.value("bMaxmized", true).toBool();
        m_sOnlineManualUrl = textOr(s, "sOnlineManualUrl", QLatin1String(kDefaultManualUrl));
        m_sOnlineManualPluginsUrl
            = textOr(s, "sOnlineManualPluginsUrl", QLatin1String(kDefaultPluginsManualUrl));
        m_sReportProblemsUrl = textOr(s, "sReportProblemsUrl", QLatin1String(kDefaultReportUrl));
        // Screenshots fall back to the home folder, whereas the member starts out empty before the
        // first load.
        m_sScreenPath = textOr(s, "sScreenshotsPath", QDir::homePath());
        m_iMjpegStreamerPort = portOr(s, "mjpegStreamerPort", kDefaultMjpegPort);
        m_iMjpegStreamerPortR = portOr(s, "mjpegStreamerPortR", kDefaultMjpegPort);
        m_bSshConnection = s.value("useSshConnection", false).toBool();
        m_sRegistrationHost = s.value("registrationHost").toString();
        m_iRegistrationPort = portOr(s, "registrationPort", kDefaultRegistrationPort);
        m_sRegistrationDatabase
            = textOr(s, "registrationDatabase", QLatin1String(kDefaultRegistrationDatabase));
        m_sRegistrationUser
            = textOr(s, "registrationUser", QLatin1String(kDefaultRegistrationUser));
    }

    // Without an application object the passwords stay as they are, and loadSecrets must be called
    // later. Saving before that can't erase them, because the states are still unknown and empty
    // values are skipped.
    if (QCoreApplication::instance())
        loadSecrets();
    else
        qDebug() << Q_FUNC_INFO << "passwords are read once the application object exists";
}

bool CGlobalSettings::loadSecrets()
{
    // Both results are taken before they are combined; a direct && would skip the second password
    // whenever the first one failed.
    const bool a = loadSecret(passwordKey(), kLegacyPasswordKey, &m_sPassword, &g_password);
    const bool b = loadSecret(registrationPasswordKey(), kLegacyRegistrationPasswordKey,
                              &m_sRegistrationPassword, &g_registrationPassword);
    return a && b;
}

// Carries on after a failure so that one unavailable store doesn't keep the rest from being saved.
// False means at least one part was not written.
bool CGlobalSettings::saveGlobalSettings()
{
    bool ok = true;
    {
        // Keys must match those in loadGlobalSettings letter by letter; some differ from their
        // member, such as lastGcodeDir for lastGCodeDir and recentProfileFile for recentProfile.
        QSettings s = openStore();
        s.setValue("lastProfileName", lastProfileName);
        s.setValue("lastModelDir", lastModelDir);
        s.setValue("lastProjectDir", m_sLastProjectDir);
        s.setValue("lastGcodeDir", lastGCodeDir);
        s.setValue("lastProfileDir", lastProfileDir);
        s.setValue("lastPluginsDir", lastPluginsDir);
        s.setValue("recentModelFile", recentModelFile);
        s.setValue("recentProfileFile", recentProfile);
        s.setValue("recentGCodeFile", recentGCodeFile);
        s.setValue("recentProjectFile", m_RecentProjectFile);
        s.setValue("rectRotationForm", rectRotationForm);
        s.setValue("rectTranslationForm", rectTranslationForm);
        s.setValue("rectScaleForm", rectScaleForm);
        s.setValue("rectSupportForm", m_RectSupportForm);
        s.setValue("rectSettingsForm", m_RectSettingsForm);
        s.setValue("rectControlForm", m_RectControlForm);
        s.setValue("rectPluginsForm", m_RectPluginsForm);
        s.setValue("rectStartEndGCodeForm", m_RectStartEndGCodeForm);
        s.setValue("rectMultiplyForm", m_RectMultiplyForm);
        s.setValue("timeOut", timeOut);
        s.setValue("waitTime", waitTime);
        s.setValue("tryNum", tryNum);
        s.setValue("rate", rate);
        s.setValue("dataBits", dataBits);
        s.setValue("parity", parity);
        s.setValue("stopBits", stopBits);
        s.setValue("flowControl", flowControl);
        s.setValue("serialPortName", m_sSerialPort);
        s.setValue("IP", m_sIP);
        s.setValue("sendFilePort", m_iSendFilePort);
        s.setValue("remoteControlPort", m_iRemoteControlPort);
        s.setValue("IPR", m_sIPR);
        s.setValue("sendFilePortR", m_iSendFilePortR);
        s.setValue("remoteControlPortR", m_iRemoteControlPortR);
        s.setValue("UID", m_sUID);
        s.setValue("bMaxmized", bMaxmized);
        s.setValue("sOnlineManualUrl", m_sOnlineManualUrl);
        s.setValue("sOnlineManualPluginsUrl", m_sOnlineManualPluginsUrl);
        s.setValue("sReportProblemsUrl", m_sReportProblemsUrl);
        s.setValue("sScreenshotsPath", m_sScreenPath);
        s.setValue("mjpegStreamerPort", m_iMjpegStreamerPort);
        s.setValue("mjpegStreamerPortR", m_iMjpegStreamerPortR);
        s.setValue("useSshConnection", m_bSshConnection);
        s.setValue("registrationHost", m_sRegistrationHost);
        s.setValue("registrationPort", m_iRegistrationPort);
        s.setValue("registrationDatabase", m_sRegistrationDatabase);
        s.setValue("registrationUser", m_sRegistrationUser);
        // setValue may only change the copy in memory. Syncing first makes status() report on the
        // actual write.
        s.sync();
        if (s.status() != QSettings::NoError) {
            qDebug() << Q_FUNC_INFO << "settings store could not be written";
            ok = false;
        }
    }
    // The passwords are left out of the block above on purpose: they go to the credential store
    // and not into the plain settings.
    if (!saveSecret(passwordKey(), m_sPassword, &g_password))
        ok = false;
    if (!saveSecret(registrationPasswordKey(), m_sRegistrationPassword, &g_registrationPassword))
        ok = false;
    return ok;
}

QString CGlobalSettings::getLastPath(fileType type)
{
    // Types without a folder of their own, such as OtherFile, get the output folder.
    const QString *member = lastPathMember(type);
    return member ? *member : defOutputPath;
}

void CGlobalSettings::setLastPath(fileType type, const QString &path)
{
    // Other types are ignored without notice. The path is not checked here; getDialogFolder does
    // that when it is used.
    if (QString *member = lastPathMember(type))
        *member = path;
}

QString CGlobalSettings::getDialogFolder(fileType type)
{
    // The remembered folder may have been deleted or be on a drive that is gone, so it is tested
    // on each call. The stored path isn't changed, and works again once the folder is back.
    const QString last = getLastPath(type);
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return QDir::homePath();
}

void CGlobalSettings::setRecentFile(fileType type, const QString &path)
{
    // The empty key stops types without a list here, which also ensures that recentList gives a
    // valid pointer at the end.
    const QString key = recentKey(type);
    if (key.isEmpty())
        return;
    QSettings s = openStore();
    // Starts from the stored list and not from the member, so entries in the store that this run
    // hasn't loaded are kept.
    QStringList list = s.value(key).toStringList();
    // Removing before prepending moves a known file to the front instead of listing it twice. With
    // a, b, c, d, e stored, opening c gives c, a, b, d, e, and opening f gives f, a, b, c, d.
    // Paths are compared as text, so two spellings of one file count as two entries.
    list.removeAll(path);
    list.prepend(path);
    while (list.size() > 5)
        list.removeLast();
    s.setValue(key, list);
    s.sync();
    *recentList(type) = s.value(key).toStringList();
}

QStringList CGlobalSettings::getRecentFileDir(fileType type)
{
    // Model files are handled by the default, so types without a list of their own also get the
    // recent models.
    switch (type) {
    case GCodeFile:
    case ProfileFile:
    case ProjectFile:
        return *recentList(type);
    default:
        return recentModelFile;
    }
}

CGlobalSettings::fileType CGlobalSettings::getFileType(const QString &path)
{
    // Judges by the text after the last dot, in lower case, and doesn't open the file: Part.STL is
    // a model, a.b.gcode is G-code, and a name without a dot is OtherFile.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("stl"))
        return ModelFile;
    if (suffix == QLatin1String("gcode"))
        return GCodeFile;
    if (suffix == QLatin1String("qmpro"))
        return ProfileFile;
    if (suffix == QLatin1String("vcpro"))
        return ProjectFile;
    return OtherFile;
}

QRect CGlobalSettings::getFormRect(formType type)
{
    const QRect *member = formRectMember(type);
    // A zero-sized rectangle stands for no saved geometry, the same as a form whose key is missing
    // from the store.
    return member ? *member : QRect(0, 0, 0, 0);
}

void CGlobalSettings::setFormRect(formType type, const QRect &rect)
{
    if (QRect *member = formRectMember(type))
        *member = rect;
}

// The flag selects between two parallel sets of connection values; the members ending in R are the
// remote ones. Both branches name a member, so the conditional can be assigned to directly. The
// port setters below work the same way.
void CGlobalSettings::setIP(bool remote, const QString &ip)
{
    (remote ? m_sIPR : m_sIP) = ip;
}

void CGlobalSettings::setSendFilePort(bool remote, int port)
{
    (remote ? m_iSendFilePortR : m_iSendFilePort) = port;
}

void CGlobalSettings::setRemoteControlPort(bool remote, int port)
{
    (remote ? m_iRemoteControlPortR : m_iRemoteControlPort) = port;
}

void CGlobalSettings::setMjpegStreamerPort(bool remote, int port)
{
    (remote ? m_iMjpegStreamerPortR : m_iMjpegStreamerPort) = port;
}

void CGlobalSettings::deleteTempFiles()
{
    // With an empty path the names below would become /temp.gcode and /temp.stl in the root
    // folder.
    if (tempPath.isEmpty())
        return;
    // Removes these two files by name and leaves the folder and anything else in it. A file that
    // doesn't exist is no error.
    QFile::remove(tempPath + QStringLiteral("/temp.gcode"));
    QFile::remove(tempPath + QStringLiteral("/temp.stl"));
}

QString CGlobalSettings::getTranslationPath()
{
    // Needs the application object, since Qt derives the program's folder from it.
    return translationPathFor(QCoreApplication::applicationDirPath());
}

// Beside the program first (a bundle carries its own usr/share), then the
// installed prefix; never the working directory, which is wherever the
// program was started from.
QString CGlobalSettings::translationPathFor(const QString &applicationDir)
{
    const QString app = QLatin1String(kApplication);
    // For a program in /opt/x/bin this looks below /opt/x/bin/usr/share, and the next path below
    // /opt/x/share. Both end in a slash, so a file name can be appended directly.
    const QString bundled = applicationDir + QStringLiteral("/usr/share/%1/translations/").arg(app);
    const QString installed
        = applicationDir + QStringLiteral("/../share/%1/translations/").arg(app);
    if (QFileInfo(bundled).isDir())
        return bundled;
    if (QFileInfo(installed).isDir())
        return installed;
    // With neither folder present the result names one that doesn't exist; initLanguageList then
    // finds no files and leaves the lists empty.
    return bundled;
}

void CGlobalSettings::initLanguageList()
{
    initLanguageList(getTranslationPath());
}

void CGlobalSettings::initLanguageList(const QString &folder)
{
    // Filled afresh each time, so a second call lists each language once.
    m_sLanguageShortName.clear();
    m_sLanguageName.clear();
    const QDir dir(folder);
    // Sorting by name fixes the order and with it the indexes that getLanguageShortName takes.
    const QStringList files
        = dir.entryList(QStringList() << QStringLiteral("*.qm"), QDir::Files, QDir::Name);
    for (QString name : files) {
        if (!name.contains(QLatin1String(kApplication)))
            continue;
        // The code is what follows the last underscore: a file ending in _de.qm gives de. Names
        // without an underscore or with fewer than two characters after it are skipped.
        name.remove(QStringLiteral(".qm"));
        const int underscore = name.lastIndexOf(QLatin1Char('_'));
        if (underscore < 0)
            continue;
        const QString code = name.mid(underscore + 1);
        if (code.size() < 2)
            continue;
        // Both lists grow together, after the last check that can skip a file, which keeps their
        // indexes aligned.
        m_sLanguageShortName.append(code);
        m_sLanguageName.append(QLocale(code).nativeLanguageName());
    }
}

QStringList CGlobalSettings::getLanguageNameList()
{
    // Scans on first use. An empty list can't be told from one not yet filled, so without
    // translations the folder is read again at each call.
    if (m_sLanguageName.isEmpty())
        initLanguageList();
    return m_sLanguageName;
}

QString CGlobalSettings::getLanguageShortName(int index)
{
    if (m_sLanguageName.isEmpty())
        initLanguageList();
    // Any index outside the list, such as -1 for no selection, gives "sys" instead of a language
    // code. Valid indexes follow the order of getLanguageNameList.
    if (index < 0 || index >= m_sLanguageShortName.size())
        return QStringLiteral("sys");
    return m_sLanguageShortName.at(index);
}
