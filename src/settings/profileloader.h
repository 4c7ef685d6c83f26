#ifndef PROFILELOADER_H
#define PROFILELOADER_H

#include "settingsrecords.h"

#include <QString>
#include <QStringList>

// The profile-file service the rest of the application uses. Every call
// builds a fresh loader for the profile folder, so nothing is cached; the
// facade only remembers the name of the set it last loaded.
//
// Results: the operations return false when a file could not be read or
// written; callers that only need the built-in fall-backs may ignore them.
class profileLoader
{
public:
    profileLoader();

    QString getSettingsName() const { return m_sSettingsName; }
    QString getExtension() const;

    // Choice lists in the window's language, split at "; " and appended to
    // the caller's list (or joined with "; ").
    void getSupportType(QStringList *list);
    void getPlatformAdhesionType(QStringList *list);
    void getSectionalShape(QStringList *list);
    QString getEnableCombing();
    QString getStructureType();

    // Built-in profile i (base, advanced and expert records only); on
    // success the facade takes the profile's display name.
    bool loadDefaultSettings(int i, profileLoaderStruct s);
    void loadMinMaxBaseSettings(baseSettings *min, baseSettings *max);
    void loadMinMaxAdvancedSettings(advancedSettings *min, advancedSettings *max);
    void loadMinMaxExpertSettings(expertSettings *min, expertSettings *max);
    void loadDefaultSupportSettings(supportSettings *min, supportSettings *max,
                                    supportSettings *def);
    void loadDefaultGCode(QStringList *start, QStringList *end);

    // Predefined sets: "default" heads the list. Names are checked with
    // checkSetName; a refused name touches no file.
    void getPredefinedSettingsList(QStringList *list);
    bool loadPredefinedSettings(const QString &name, profileLoaderStruct s);
    bool savePredefinedSettings(const QString &name, profileLoaderStruct s);
    // Soft deletion and its undo.
    bool deletePredefinedSettings(const QStringList &names);
    bool restorePredefinedSettings(const QStringList &names);
    // Removes the soft-deleted sets for good (at exit).
    bool deletePredefinedSettings();
    // Import of a profile file as a new set, and export of a profile file.
    bool loadSettings(const QString &path, profileLoaderStruct s);
    bool saveSettings(const QString &path, profileLoaderStruct s);

    // True when name may be used for a set; otherwise reason says why not.
    static bool checkSetName(const QString &name, QString *reason = nullptr);

    // The profile embedded at the end of saved G-code. When the copy cannot
    // be written, copyError() tells why.
    bool putProfileToGCode(const QString &outPath, const QString &profilePath,
                           const QString &gcodePath);
    QString copyError() const { return m_sCopyError; }
    bool getProfileFromGCode(const QString &gcodePath, const QString &profilePath);

    static const char *const gcodeProfileMarker;
    static const quint8 gcodeProfileShift;

private:
    QString m_sSettingsName;
    QString m_sCopyError;
};

#endif // PROFILELOADER_H
