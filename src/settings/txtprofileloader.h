#ifndef TXTPROFILELOADER_H
#define TXTPROFILELOADER_H

#include "defaultprofileloader.h"

class QTextStream;

// Profile loader backed by the text files of the profile folder: the default
// profile file, the support list file and the predefined sets. Whatever a
// file lacks comes from the built-in values. A loader serves one call: when
// it meets a missing or damaged default file it rewrites that file from the
// built-in values as it goes away, keeping a damaged one as "<file>.bak".
class txtProfileLoader : public defaultProfileLoader
{
public:
    txtProfileLoader();
    ~txtProfileLoader() override;

    // Choice texts; the first two come from the support list file when it opens.
    QString getSupportType() override;
    QString getPlatformAdhesionType() override;
    QString getEnableCombing() override;
    QString getStructureType() override;

    // Predefined sets of the profile folder.
    QStringList getPredefinedSettingsList() override;
    // Imports the profile file at path as a new set and loads it.
    bool loadSettings(const QString &path, profileLoaderStruct s) override;
    // Writes a profile file at path atomically; false when nothing was written.
    bool saveSettings(const QString &path, profileLoaderStruct s) override;
    bool loadPredefinedSettings(const QString &name, profileLoaderStruct s) override;
    bool savePredefinedSettings(const QString &name, profileLoaderStruct s) override;
    bool deletePredefinedSettings(const QStringList &names) override;
    bool restorePredefinedSettings(const QStringList &names) override;

    // Built-in profile i from the default profile file (base, advanced and
    // expert records only; null support and list pointers are fine).
    using defaultProfileLoader::loadDefaultSettings;
    bool loadDefaultSettings(int i, profileLoaderStruct s);
    void loadMinMaxBaseSettings(baseSettings *min, baseSettings *max) override;
    void loadMinMaxAdvancedSettings(advancedSettings *min, advancedSettings *max) override;
    void loadMinMaxExpertSettings(expertSettings *min, expertSettings *max) override;
    void loadDefaultSupportSettings(supportSettings *min, supportSettings *max,
                                    supportSettings *def) override;
    void loadDefaultGCode(QStringList *start, QStringList *end) override;

    // Block writers and readers of the profile text format.
    bool saveSettingsName(QTextStream *s, const QString &name, bool useHardcodedName,
                          const QString &anchor);
    bool saveBaseSettings(QTextStream *s, baseSettings *r, const QString &anchor);
    bool saveAdvancedSettings(QTextStream *s, advancedSettings *r, const QString &anchor);
    bool saveExpertSettings(QTextStream *s, expertSettings *r, const QString &anchor);
    bool saveSupportSettings(QTextStream *s, supportSettings *r, const QString &anchor);
    bool saveGCode(QTextStream *s, QStringList *list, const QString &anchor);
    bool findAnchor(QTextStream *s, const QString &anchor);
    bool readBaseSettings(QTextStream *s, baseSettings *r);
    bool readAdvancedSettings(QTextStream *s, advancedSettings *r);
    bool readExpertSettings(QTextStream *s, expertSettings *r);
    bool readSupportSettings(QTextStream *s, supportSettings *r);
    bool readSettingsName(QTextStream *s, QString *name, bool *useHardcodedName);
    bool readGCode(QTextStream *s, QStringList *list, const QString &anchor);

    // The two default files, written from the built-in values.
    bool saveDefaultSettings();
    bool createSupportFile();
    bool loadSupportTypeFile();

    // Set names end up in file names: refuse anything that could leave the
    // profile folder or be mistaken for a path or the built-in set.
    static bool checkSetName(const QString &name, QString *reason = nullptr);

    QString defaultProfilePath() const;
    QString supportFilePath() const;
    QString setFilePath(const QString &name) const;
    QString deletedSetFilePath(const QString &name) const;

    static const char *const builtInSetMarker;
    static const char *const deletedMark;

private:
    // Keeps the numbers of the records read from path within the limits the
    // forms use (those of the default profile file, else the built-in ones).
    void keepWithinLimits(profileLoaderStruct s, const QString &path);
    bool writeProfileFile(const QString &path, profileLoaderStruct s);
    bool readProfileFile(const QString &path, profileLoaderStruct s);
    static bool moveAsideDamaged(const QString &path);

    bool m_bSupportFileValid;
    bool m_bDefaultProfileValid;
    QString m_sPrefix;
};

#endif // TXTPROFILELOADER_H
