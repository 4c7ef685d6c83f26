#ifndef CGLOBALSETTINGS_H
#define CGLOBALSETTINGS_H

#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

// Application-wide settings: folders, last-used paths, recent files, popup
// geometry, connection parameters and help addresses. Everything is
// class-wide; one instance is made by the entry function so the folder tree
// exists before anything else runs. Plain values live in QSettings (native
// format); the printer and registration-database passwords live only in the
// desktop's credential store.
class CGlobalSettings : public QObject
{
    Q_OBJECT

public:
    enum fileType {
        ModelFile = 0,
        GCodeFile = 1,
        ProfileFile = 2,
        PluginsFile = 3,
        ScreenshotFile = 4,
        ProjectFile = 5,
        OtherFile = 6
    };
    enum formType {
        TranslationForm = 0,
        RotationForm = 1,
        ScaleForm = 2,
        SupportForm = 3,
        SettingsForm = 4,
        ControlForm = 5,
        PluginsForm = 6,
        StartEndGCodeForm = 7,
        MultiplyForm = 8
    };

    explicit CGlobalSettings(QObject *parent = nullptr);
    ~CGlobalSettings() override;

    void loadDefaultSettings();
    // Reads the plain store; reads the credential store too when the
    // application object already exists (otherwise call loadSecrets later).
    void loadGlobalSettings();
    // Reads both passwords from the credential store and moves passwords an
    // older version left in the plain store. Needs a QCoreApplication.
    static bool loadSecrets();
    // Writes every stored member, then the passwords to the credential
    // store. False when the plain store or the credential store failed.
    static bool saveGlobalSettings();

    static QString getLastPath(fileType type);
    static void setLastPath(fileType type, const QString &path);
    // Where a file dialog of that kind opens: the last folder when it is
    // still there, else the home folder (an empty start would be the working
    // folder, "/" for a program started from the desktop).
    static QString getDialogFolder(fileType type);
    static void setRecentFile(fileType type, const QString &path);
    static QStringList getRecentFileDir(fileType type);
    static fileType getFileType(const QString &path);
    static QRect getFormRect(formType type);
    static void setFormRect(formType type, const QRect &rect);
    static void deleteTempFiles();

    // The catalogue folder: "usr/share/vellumcraftdesktop/translations/" in
    // the program's folder, else "../share/vellumcraftdesktop/translations/"
    // beside it (an installed prefix), whichever exists first; the former
    // when neither does.
    static QString getTranslationPath();
    static QString translationPathFor(const QString &applicationDir);
    // Lists the languages of the catalogues in the translation folder (or
    // the given one), replacing the previous list.
    static void initLanguageList();
    static void initLanguageList(const QString &folder);
    static QStringList getLanguageNameList();
    static QString getLanguageShortName(int index);

    // This running application's own temporary folder (see CRunFolder).
    static QString getTempPath() { return tempPath; }
    static QString getWindowsPath() { return defSettingsPath + QStringLiteral("/windows"); }
    static QString getPluginsPath() { return defSettingsPath + QStringLiteral("/plugins"); }
    static QString getProfilePath() { return defSettingsPath + QStringLiteral("/profile"); }
    static QString getMachinePath() { return defSettingsPath + QStringLiteral("/machine"); }
    static void setVellumPath(const QString &path) { vellumPath = path; }

    static bool isMaximized() { return bMaxmized; }
    static void setMaximized(bool maximized) { bMaxmized = maximized; }
    static QString getSerialPort() { return m_sSerialPort; }
    static QString getIP() { return m_sIP; }
    static void setIP(bool remote, const QString &ip);
    static void setSendFilePort(bool remote, int port);
    static void setRemoteControlPort(bool remote, int port);
    static void setMjpegStreamerPort(bool remote, int port);
    static QString getCurrentIP() { return m_bSshConnection ? m_sIPR : m_sIP; }
    static int getCurrentSendFilePort()
    {
        return m_bSshConnection ? m_iSendFilePortR : m_iSendFilePort;
    }
    static int getCurrentRemoteControlPort()
    {
        return m_bSshConnection ? m_iRemoteControlPortR : m_iRemoteControlPort;
    }
    static int getCurrentMjpegStreamerPort()
    {
        return m_bSshConnection ? m_iMjpegStreamerPortR : m_iMjpegStreamerPort;
    }
    static bool isSshConnection() { return m_bSshConnection; }
    static bool setSshConnection(bool ssh) { return m_bSshConnection = ssh; }
    static bool isWifiConnectionAvailable() { return m_bWifiConnectionAvailable; }
    static void setWifiConnectionAvailable(bool on) { m_bWifiConnectionAvailable = on; }
    static bool isSerialConnectionAvailable() { return m_bSerialConnectionAvailable; }
    static void setSerialConnectionAvailable(bool on) { m_bSerialConnectionAvailable = on; }
    static QString getUID() { return m_sUID; }
    static void setUID(const QString &uid) { m_sUID = uid; }
    static QString getPassword() { return m_sPassword; }
    static void setPassword(const QString &password) { m_sPassword = password; }
    static QString getOnlineManualUrl() { return m_sOnlineManualUrl; }
    static QString getOnlineManualPluginsUrl() { return m_sOnlineManualPluginsUrl; }
    static QString getReportProblemsUrl() { return m_sReportProblemsUrl; }

    static QString getRegistrationHost() { return m_sRegistrationHost; }
    static void setRegistrationHost(const QString &host) { m_sRegistrationHost = host; }
    static int getRegistrationPort() { return m_iRegistrationPort; }
    static void setRegistrationPort(int port) { m_iRegistrationPort = port; }
    static QString getRegistrationDatabase() { return m_sRegistrationDatabase; }
    static void setRegistrationDatabase(const QString &db) { m_sRegistrationDatabase = db; }
    static QString getRegistrationUser() { return m_sRegistrationUser; }
    static void setRegistrationUser(const QString &user) { m_sRegistrationUser = user; }
    static QString getRegistrationPassword() { return m_sRegistrationPassword; }
    static void setRegistrationPassword(const QString &pw) { m_sRegistrationPassword = pw; }

    // Names of the two entries in the credential store.
    static QString passwordKey() { return QStringLiteral("printer-password"); }
    static QString registrationPasswordKey() { return QStringLiteral("registration-password"); }

    // Folders (built by loadDefaultSettings, never stored).
    static QString defSettingsPath;
    static QString defOutputPath;
    static QString tempPath;
    static QString vellumPath;

    // Stored members, in the order they are saved.
    static QString lastProfileName;
    static QString lastModelDir;
    static QString m_sLastProjectDir;
    static QString lastGCodeDir;
    static QString lastProfileDir;
    static QString lastPluginsDir;
    static QStringList recentModelFile;
    static QStringList recentProfile;
    static QStringList recentGCodeFile;
    static QStringList m_RecentProjectFile;
    static QRect rectRotationForm;
    static QRect rectTranslationForm;
    static QRect rectScaleForm;
    static QRect m_RectSupportForm;
    static QRect m_RectSettingsForm;
    static QRect m_RectControlForm;
    static QRect m_RectPluginsForm;
    static QRect m_RectStartEndGCodeForm;
    static QRect m_RectMultiplyForm;
    static int timeOut;
    static int waitTime;
    static int tryNum;
    static int rate;
    static int dataBits;
    static int parity;
    static int stopBits;
    static int flowControl;
    static QString m_sSerialPort;
    static QString m_sIP;
    static int m_iSendFilePort;
    static int m_iRemoteControlPort;
    static QString m_sIPR;
    static int m_iSendFilePortR;
    static int m_iRemoteControlPortR;
    static QString m_sUID;
    static QString m_sPassword; // credential store only
    static bool bMaxmized;
    static QString m_sOnlineManualUrl;
    static QString m_sOnlineManualPluginsUrl;
    static QString m_sReportProblemsUrl;
    static QString m_sScreenPath;
    static int m_iMjpegStreamerPort;
    static int m_iMjpegStreamerPortR;
    static bool m_bSshConnection;
    static QString m_sRegistrationHost;
    static int m_iRegistrationPort;
    static QString m_sRegistrationDatabase;
    static QString m_sRegistrationUser;
    static QString m_sRegistrationPassword; // credential store only

    // Not stored.
    static bool m_bWifiConnectionAvailable;
    static bool m_bSerialConnectionAvailable;
    static QStringList m_sLanguageName;
    static QStringList m_sLanguageShortName;

    // A folder inside `base` that only this user can enter (mode 0700, owned
    // by the user, no symbolic link); see the definition for the fall-backs.
    static QString privateTempFolder(const QString &base, const QString &fallbackParent);
};

#endif // CGLOBALSETTINGS_H
