#ifndef TXTPREFERENCELOADER_H
#define TXTPREFERENCELOADER_H

#include "defaultpreferenceloader.h"

// Machine preferences in a text file of "$Key: value" lines.
class txtPreferenceLoader : public defaultPreferenceLoader
{
public:
    // Built-in defaults, then the file over them; when the file fails, the
    // record holds the built-in defaults in full. Returns whether the file read.
    bool loadPreferenceSettings(const QString &path, preferenceSettings *settings) override;
    // Writes the file atomically; false when it could not be written.
    bool savePreferenceSettings(const QString &path, preferenceSettings *settings) override;

    bool load(const QString &path, preferenceSettings *settings);
    bool save(const QString &path, preferenceSettings *settings);
};

#endif // TXTPREFERENCELOADER_H
