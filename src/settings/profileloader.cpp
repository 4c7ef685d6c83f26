/*
 * Gives the application one entry point for profile files: each call builds a short-lived
 * txtProfileLoader or defaultProfileLoader, hands it the caller's records and passes the result
 * back. Choice texts are split and translated on the way out, so the loaders keep working with
 * untranslated text. The two G-code functions do their own file work: one appends a profile to a
 * copy of the sliced file as a single shifted comment line, the other finds such lines and shifts
 * them back. Both depend on the same marker, shift and closing line feed, so a change to one side
 * must be made on the other.
 */
#include "profileloader.h"

#include "cglobalsettings.h"
#include "defaultprofileloader.h"
#include "txtprofileloader.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <climits>

// The leading semicolon makes the embedded line a G-code comment. Extraction searches for exactly
// these bytes, so G-code saved with another marker would no longer yield its profile.
const char *const profileLoader::gcodeProfileMarker = ";QUORVIN_MAKER_PROFILE_STRING:";

// Byte b of the profile is stored as b + 21. The bytes that would become a
// line feed or a carriage return (0xF5, 0xF8) never occur in UTF-8 text, so
// names and G-code in any script stay on the one embedded line.
const quint8 profileLoader::gcodeProfileShift = 21;

namespace {

// Used both to split the loaders' texts and to join the translated ones, so the two directions
// have to agree.
const QString kListSeparator = QStringLiteral("; ");

// The choices as the windows show them: each in the window's language.
QStringList shownChoices(const QString &text)
{
    // Empty parts are kept so that each choice stays at its position; dropping one would move the
    // index of those behind it.
    QStringList choices = text.split(kListSeparator, Qt::KeepEmptyParts, Qt::CaseSensitive);
    for (QString &c : choices)
        c = defaultProfileLoader::translatedChoice(c);
    return choices;
}

// A null list is accepted and left alone; otherwise the choices go behind what the caller already
// has in it.
void appendChoices(QStringList *list, const QString &text)
{
    if (list)
        list->append(shownChoices(text));
}

// Every profile file this application writes starts with this line; it lets
// the reader recognise profiles embedded with another shift.
const QByteArray kProfileStart = QByteArrayLiteral("BASE_SETTINGS_DEF_0");

// Finds the shift a body was stored with by testing it against the known first line. The current
// shift is tried first. Otherwise the first byte suggests one: a stored 76 against "B" (66) gives
// 10, which is accepted only if the other 18 bytes agree. A body that is too short or matches
// neither way is read with the current shift.
quint8 shiftOf(const QByteArray &body)
{
    const quint8 ours = profileLoader::gcodeProfileShift;
    if (body.size() < kProfileStart.size())
        return ours;
    auto matches = [&](quint8 shift) {
        for (int k = 0; k < kProfileStart.size(); ++k) {
            // The outer cast brings the difference back into 0..255, so a stored byte that wrapped
            // round compares correctly: 5 - 21 is -16, which becomes 240.
            if (quint8(quint8(body.at(k)) - shift) != quint8(kProfileStart.at(k)))
                return false;
        }
        return true;
    };
    if (matches(ours))
        return ours;
    const quint8 other = quint8(quint8(body.at(0)) - quint8(kProfileStart.at(0)));
    return matches(other) ? other : ours;
}

} // namespace

profileLoader::profileLoader() : m_sSettingsName(QStringLiteral("default")) { }

QString profileLoader::getExtension() const
{
    txtProfileLoader loader;
    return loader.getExtension();
}

void profileLoader::getSupportType(QStringList *list)
{
    txtProfileLoader loader;
    appendChoices(list, loader.getSupportType());
}

void profileLoader::getPlatformAdhesionType(QStringList *list)
{
    txtProfileLoader loader;
    appendChoices(list, loader.getPlatformAdhesionType());
}

void profileLoader::getSectionalShape(QStringList *list)
{
    defaultProfileLoader loader;
    appendChoices(list, loader.getSectionalShape());
}

QString profileLoader::getEnableCombing()
{
    defaultProfileLoader loader;
    return shownChoices(loader.getEnableCombing()).join(kListSeparator);
}

QString profileLoader::getStructureType()
{
    defaultProfileLoader loader;
    return shownChoices(loader.getStructureType()).join(kListSeparator);
}

// The remembered name changes only on success here, unlike in the two loads from files below,
// which take the loader's name whatever the result.
bool profileLoader::loadDefaultSettings(int i, profileLoaderStruct s)
{
    txtProfileLoader loader;
    const bool ok = loader.loadDefaultSettings(i, s);
    if (ok)
        m_sSettingsName = loader.getSettingsName();
    return ok;
}

void profileLoader::loadMinMaxBaseSettings(baseSettings *min, baseSettings *max)
{
    txtProfileLoader loader;
    loader.loadMinMaxBaseSettings(min, max);
}

void profileLoader::loadMinMaxAdvancedSettings(advancedSettings *min, advancedSettings *max)
{
    txtProfileLoader loader;
    loader.loadMinMaxAdvancedSettings(min, max);
}

void profileLoader::loadMinMaxExpertSettings(expertSettings *min, expertSettings *max)
{
    txtProfileLoader loader;
    loader.loadMinMaxExpertSettings(min, max);
}

void profileLoader::loadDefaultSupportSettings(supportSettings *min, supportSettings *max,
                                               supportSettings *def)
{
    txtProfileLoader loader;
    loader.loadDefaultSupportSettings(min, max, def);
}

void profileLoader::loadDefaultGCode(QStringList *start, QStringList *end)
{
    txtProfileLoader loader;
    loader.loadDefaultGCode(start, end);
}

void profileLoader::getPredefinedSettingsList(QStringList *list)
{
    txtProfileLoader loader;
    if (list)
        list->append(loader.getPredefinedSettingsList());
}

// The name is taken over even when the load fails, so the result has to be checked separately.
bool profileLoader::loadPredefinedSettings(const QString &name, profileLoaderStruct s)
{
    txtProfileLoader loader;
    const bool ok = loader.loadPredefinedSettings(name, s);
    m_sSettingsName = loader.getSettingsName();
    return ok;
}

bool profileLoader::savePredefinedSettings(const QString &name, profileLoaderStruct s)
{
    txtProfileLoader loader;
    return loader.savePredefinedSettings(name, s);
}

bool profileLoader::deletePredefinedSettings(const QStringList &names)
{
    txtProfileLoader loader;
    return loader.deletePredefinedSettings(names);
}

bool profileLoader::restorePredefinedSettings(const QStringList &names)
{
    txtProfileLoader loader;
    return loader.restorePredefinedSettings(names);
}

// A failed removal does not stop the loop: the remaining files are still tried and the result
// turns false. The names are collected before the first removal, so deleting files does not
// disturb the walk.
bool profileLoader::deletePredefinedSettings()
{
    const QDir dir(CGlobalSettings::getProfilePath());
    const QString mark = QLatin1String(txtProfileLoader::deletedMark);
    bool all = true;
    const QStringList files = dir.entryList(QDir::Files, QDir::Unsorted);
    for (const QString &name : files) {
        const QString path = dir.absolutePath() + QLatin1Char('/') + name;
        // Owner read and write access is set on each listed file, whether it carries the mark or
        // not, and before removal because a read-only file cannot be deleted on some platforms.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (name.startsWith(mark) && !QFile::remove(path)) {
            qDebug() << Q_FUNC_INFO << "cannot remove" << path;
            all = false;
        }
    }
    return all;
}

bool profileLoader::loadSettings(const QString &path, profileLoaderStruct s)
{
    txtProfileLoader loader;
    const bool ok = loader.loadSettings(path, s);
    m_sSettingsName = loader.getSettingsName();
    return ok;
}

bool profileLoader::saveSettings(const QString &path, profileLoaderStruct s)
{
    txtProfileLoader loader;
    return loader.saveSettings(path, s);
}

bool profileLoader::checkSetName(const QString &name, QString *reason)
{
    return txtProfileLoader::checkSetName(name, reason);
}

// Writes the G-code, then the marker, the shifted profile and a plain line feed. QSaveFile
// replaces outPath only at commit, so a failure half way leaves an existing file there as it was.
// An input that cannot be opened returns false without touching copyError().
bool profileLoader::putProfileToGCode(const QString &outPath, const QString &profilePath,
                                      const QString &gcodePath)
{
    QFile gcode(gcodePath);
    if (!gcode.open(QIODevice::ReadOnly)) {
        qDebug() << Q_FUNC_INFO << "cannot open" << gcodePath << gcode.errorString();
        return false;
    }
    QFile profile(profilePath);
    if (!profile.open(QIODevice::ReadOnly)) {
        qDebug() << Q_FUNC_INFO << "cannot open" << profilePath << profile.errorString();
        return false;
    }
    QSaveFile out(outPath);
    if (!out.open(QIODevice::WriteOnly)) {
        qDebug() << Q_FUNC_INFO << "cannot create" << outPath << out.errorString();
        m_sCopyError = out.errorString();
        return false;
    }

    // The engine's ";Generated ..." note on the first line is left out; the
    // line itself stays.
    bool ok = true;
    // "G28 ;Generated with X" becomes "G28 " plus its line feed, so later lines keep their
    // numbers. A first line without a line feed is copied unchanged.
    QByteArray first = gcode.readLine();
    if (first.endsWith('\n')) {
        const int generated = first.indexOf(";Generated");
        if (generated >= 0)
            first = first.left(generated) + '\n';
    }
    ok = out.write(first) == first.size();
    while (ok && !gcode.atEnd()) {
        const QByteArray chunk = gcode.read(1 << 20);
        // An empty chunk before the end of the file means the read failed; without this test the
        // loop would never finish.
        ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
    }

    QByteArray embedded = profile.readAll();
    // readAll() has no error result of its own, so a broken read shows only in the file's error
    // state.
    ok = ok && profile.error() == QFileDevice::NoError;
    // A line feed (10) becomes 31, which folds the whole profile into one line; 240 wraps round to
    // 5.
    for (char &c : embedded)
        c = char(quint8(quint8(c) + gcodeProfileShift));
    // The marker and the closing line feed are added after the shift and so stay readable as they
    // are, which the search on extraction relies on.
    embedded.prepend(gcodeProfileMarker);
    embedded.append('\n');
    ok = ok && out.write(embedded) == embedded.size();

    if (!ok || !out.commit()) {
        qDebug() << Q_FUNC_INFO << "cannot write" << outPath << out.errorString();
        m_sCopyError = out.errorString();
        return false;
    }
    return true;
}

// Returns true when at least one marker was found. Without one, profilePath is still written, as
// an empty file. Several embedded bodies are joined in file order.
bool profileLoader::getProfileFromGCode(const QString &gcodePath, const QString &profilePath)
{
    QFile in(gcodePath);
    if (!in.open(QIODevice::ReadOnly)) {
        qDebug() << Q_FUNC_INFO << "cannot open" << gcodePath << in.errorString();
        return false;
    }
    QSaveFile out(profilePath);
    if (!out.open(QIODevice::WriteOnly)) {
        qDebug() << Q_FUNC_INFO << "cannot create" << profilePath << out.errorString();
        return false;
    }

    // Saved G-code can be large: look at it through a mapping when possible.
    QByteArray owned;
    // fromRawData() does not copy, so with a mapping this array points straight into the file and
    // must not be read after unmap().
    QByteArray data;
    const qint64 size = in.size();
    // An empty file cannot be mapped, and a size above INT_MAX would not fit the int length below;
    // both cases, like a failed mapping, go through readAll().
    uchar *mapped = size > 0 && size <= qint64(INT_MAX) ? in.map(0, size) : nullptr;
    if (mapped) {
        data = QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), int(size));
    } else {
        owned = in.readAll();
        data = owned;
    }

    const QByteArray marker(gcodeProfileMarker);
    QByteArray profile;
    bool found = false;
    int from = 0;
    for (;;) {
        const int at = data.indexOf(marker, from);
        if (at < 0)
            break;
        found = true;
        const int start = at + marker.size();
        const int lineFeed = data.indexOf('\n', start);
        // Points just behind the line feed, or to the end of the data when the last line has none;
        // the next search starts there.
        const int end = lineFeed < 0 ? data.size() : lineFeed + 1;
        // Everything after the marker up to the line feed is shifted; the
        // line feed itself was added unshifted.
        const QByteArray body = data.mid(start, (lineFeed < 0 ? end : lineFeed) - start);
        const quint8 shift = shiftOf(body);
        for (char c : body)
            profile.append(char(quint8(quint8(c) - shift)));
        // The embedded line feeds came back through the shift, so this adds the plain one on top:
        // an extracted profile is the original plus one line feed.
        if (lineFeed >= 0)
            profile.append('\n');
        from = end;
    }
    if (mapped)
        in.unmap(mapped);

    if (out.write(profile) != profile.size() || !out.commit()) {
        qDebug() << Q_FUNC_INFO << "cannot write" << profilePath << out.errorString();
        return false;
    }
    return found;
}
