#include "preferenceloader.h"

#include "cglobalsettings.h"
#include "txtpreferenceloader.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>

namespace {

// Keeps a copy of a file that is about to be replaced by defaults.
bool backUp(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = in.readAll();
    QSaveFile out(path + QStringLiteral(".bak"));
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
        return false;
    return out.commit();
}

} // namespace

QString preferenceLoader::currentPreferencePath()
{
    return CGlobalSettings::getMachinePath() + QStringLiteral("/curPreference");
}

QString preferenceLoader::defaultPreferencePath()
{
    return CGlobalSettings::getMachinePath() + QStringLiteral("/defPreference");
}

bool preferenceLoader::loadPreferenceSettings(preferenceSettings *settings)
{
    m_bWriteBack = true;
    return loadPreferenceSettings(currentPreferencePath(), settings);
}

bool preferenceLoader::loadDefaultPreferenceSettings(preferenceSettings *settings)
{
    m_bWriteBack = true;
    return loadPreferenceSettings(defaultPreferencePath(), settings);
}

bool preferenceLoader::savePreferenceSettings(preferenceSettings *settings)
{
    return savePreferenceSettings(currentPreferencePath(), settings);
}

bool preferenceLoader::loadPreferenceSettings(const QString &path, preferenceSettings *settings)
{
    txtPreferenceLoader loader;
    if (loader.loadPreferenceSettings(path, settings))
        return true;
    if (!m_bWriteBack || !settings)
        return false;
    // A file that exists but did not read is the user's data: keep a copy
    // before the defaults replace it, and leave it alone if no copy can be made.
    if (QFile::exists(path) && !backUp(path)) {
        qDebug() << Q_FUNC_INFO << "could not keep a copy of" << path << "- left unchanged";
        return false;
    }
    if (!loader.savePreferenceSettings(path, settings))
        qDebug() << Q_FUNC_INFO << "could not write the defaults to" << path;
    return false;
}

bool preferenceLoader::savePreferenceSettings(const QString &path, preferenceSettings *settings)
{
    txtPreferenceLoader loader;
    return loader.savePreferenceSettings(path, settings);
}
