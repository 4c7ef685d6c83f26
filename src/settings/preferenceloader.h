#ifndef PREFERENCELOADER_H
#define PREFERENCELOADER_H

#include "preferencesettings.h"

#include <QString>

// Facade for the two machine preference files ("curPreference" and
// "defPreference" in the machine folder). A file that does not read is
// replaced by the defaults; a damaged one is first kept as "<file>.bak".
class preferenceLoader
{
public:
    preferenceLoader() = default;

    // Each returns whether the file read; the record is usable either way.
    bool loadPreferenceSettings(preferenceSettings *settings);
    bool loadDefaultPreferenceSettings(preferenceSettings *settings);
    bool loadPreferenceSettings(const QString &path, preferenceSettings *settings);

    // False when the file could not be written; the old file is then intact.
    bool savePreferenceSettings(preferenceSettings *settings);
    bool savePreferenceSettings(const QString &path, preferenceSettings *settings);

    static QString currentPreferencePath();
    static QString defaultPreferencePath();

private:
    bool m_bWriteBack = false;
};

#endif // PREFERENCELOADER_H
