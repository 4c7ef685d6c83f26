#ifndef DEFAULTPREFERENCELOADER_H
#define DEFAULTPREFERENCELOADER_H

#include "preferencesettings.h"

#include <QString>

// Built-in machine preferences; the base of the file-backed loader.
class defaultPreferenceLoader
{
public:
    virtual ~defaultPreferenceLoader() = default;
    // Writes the built-in defaults into every field; `path` is not used.
    virtual bool loadPreferenceSettings(const QString &path, preferenceSettings *settings);
    // Nothing to store for built-in values; true so callers see no failure.
    virtual bool savePreferenceSettings(const QString &path, preferenceSettings *settings);
};

#endif // DEFAULTPREFERENCELOADER_H
