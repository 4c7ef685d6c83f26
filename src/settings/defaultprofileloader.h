#ifndef DEFAULTPROFILELOADER_H
#define DEFAULTPROFILELOADER_H

#include "settingsrecords.h"

#include <QString>
#include <QStringList>

// The built-in print settings: two default profiles, the limits of every
// field, the default support geometry, the default start and end G-code and
// the texts of the choice lists. It reads and writes no file; the text loader
// derives from it and falls back to these values.
//
// Loaders are short-lived local objects of their exact class.
class defaultProfileLoader
{
public:
    defaultProfileLoader();
    virtual ~defaultProfileLoader() = default;

    QString getExtension() const { return m_sExtension; }
    QString getSettingsName() const { return m_sSettingsName; }

    virtual QString getSupportType();
    virtual QString getPlatformAdhesionType();
    virtual QString getSectionalShape();
    virtual QString getEnableCombing();
    virtual QString getStructureType();
    virtual QStringList getPredefinedSettingsList();
    // The built-in loader ignores the path and gives built-in profile 0.
    virtual bool loadSettings(const QString &path, profileLoaderStruct s);
    // The built-in loader has nowhere to write to; it reports that.
    virtual bool saveSettings(const QString &path, profileLoaderStruct s);
    virtual QString getDefaultProfileName(int i);
    // Writes the base, advanced and expert records of built-in profile i
    // (0 or 1); touches nothing and returns false for any other number.
    virtual bool loadDefaultSettings(int i, profileLoaderStruct *s);
    virtual bool loadPredefinedSettings(const QString &name, profileLoaderStruct s);
    virtual bool savePredefinedSettings(const QString &name, profileLoaderStruct s);
    virtual bool deletePredefinedSettings(const QStringList &names);
    virtual bool restorePredefinedSettings(const QStringList &names);
    virtual void loadMinMaxBaseSettings(baseSettings *min, baseSettings *max);
    virtual void loadMinMaxAdvancedSettings(advancedSettings *min, advancedSettings *max);
    virtual void loadMinMaxExpertSettings(expertSettings *min, expertSettings *max);
    virtual void loadDefaultSupportSettings(supportSettings *min, supportSettings *max,
                                            supportSettings *def);
    virtual void loadDefaultGCode(QStringList *start, QStringList *end);

    // A choice of the lists above in the window's language.
    static QString translatedChoice(const QString &choice);

    // The four built-in G-code texts; entry k serves k + 1 extruders.
    static QString builtInStartGCode(int extruders);
    static QString builtInEndGCode(int extruders);

protected:
    QString m_sExtension;
    QString m_sSettingsName;
    QString m_sSupportType;
    QString m_sSectionalShape;
    QString m_sPlatformAdhesionType;
    QString m_sEnableCombing;
    QString m_sStructureType;
};

#endif // DEFAULTPROFILELOADER_H
