/*
 * Reads and writes a preferenceSettings record as text lines of a key and a value, with the base
 * class's values underneath. loadPreferenceSettings fills the record from the base class, lets
 * load write the file's values over it, and fills it again when load reports failure. load looks
 * up plain fields in two tables, which differ in what a bad value does, and matches the indexed
 * extruder keys by hand. save does not use the tables, so a key changed or added there must be
 * changed in save too.
 */
#include "txtpreferenceloader.h"

#include "preferencelimits.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <QtMath>

namespace {

enum class Kind { Int, Flag, Float, Text };

// One table row. Of the four member pointers just the one that belongs to kind is set, and apply
// dereferences that one without a check, so rows should be built with the helpers below.
struct Field
{
    // Holds the "$", the colon and the trailing space as well, so removing it from "$MachineWidth:
    // 200" leaves "200", ready for conversion.
    const char *key;
    Kind kind;
    int preferenceSettings::*i;
    bool preferenceSettings::*b;
    float preferenceSettings::*f;
    QString preferenceSettings::*t;
};

Field intField(const char *k, int preferenceSettings::*m)
{
    return { k, Kind::Int, m, nullptr, nullptr, nullptr };
}
Field flagField(const char *k, bool preferenceSettings::*m)
{
    return { k, Kind::Flag, nullptr, m, nullptr, nullptr };
}
Field floatField(const char *k, float preferenceSettings::*m)
{
    return { k, Kind::Float, nullptr, nullptr, m, nullptr };
}
Field textField(const char *k, QString preferenceSettings::*m)
{
    return { k, Kind::Text, nullptr, nullptr, nullptr, m };
}

// A bad value here stops reading and resets the whole record.
const Field kStrict[] = {
    intField("$E_Step: ", &preferenceSettings::E_Step),
    intField("$MachineWidth: ", &preferenceSettings::MachineWidth),
    intField("$MachineDepth: ", &preferenceSettings::MachineDepth),
    intField("$MachineHeight: ", &preferenceSettings::MachineHeight),
    intField("$ExtruderCount: ", &preferenceSettings::ExtruderCount),
    flagField("$HeatedBed: ", &preferenceSettings::HeatedBed),
    floatField("$HeadSizeXmin: ", &preferenceSettings::HeadSizeXmin),
    floatField("$HeadSizeYmin: ", &preferenceSettings::HeadSizeYmin),
    floatField("$HeadSizeXmax: ", &preferenceSettings::HeadSizeXmax),
    floatField("$HeadSizeYmax: ", &preferenceSettings::HeadSizeYmax),
    floatField("$GantryHeight: ", &preferenceSettings::GantryHeight),
    floatField("$Density: ", &preferenceSettings::Density),
    floatField("$CostKg: ", &preferenceSettings::CostKg),
    floatField("$CostM: ", &preferenceSettings::CostM),
};

// A bad value here is left out and reading goes on.
const Field kLenient[] = {
    textField("$SerilPort: ", &preferenceSettings::SerialPort),
    textField("$Baudrate: ", &preferenceSettings::Baudrate),
    intField("$GcodeFlavorType: ", &preferenceSettings::GcodeFlavorType),
    intField("$MousePan: ", &preferenceSettings::MousePan),
    intField("$MouseRotate: ", &preferenceSettings::MouseRotate),
    intField("$MouseZoom: ", &preferenceSettings::MouseZoom),
    intField("$MouseObjDrag: ", &preferenceSettings::MouseObjDrag),
    intField("$MouseObjRot: ", &preferenceSettings::MouseObjRot),
    textField("$Language: ", &preferenceSettings::Language),
    flagField("$UsingStyle: ", &preferenceSettings::UsingStyle),
    flagField("$UsingDotDecimalMark: ", &preferenceSettings::UsingDotDecimalMark),
    intField("$MouseObjScale: ", &preferenceSettings::MouseObjScale),
};

// False when text is no finite number: a value beyond the float range fails
// with an infinity and, like "inf" or no number at all, keeps the field as it was.
bool readFloat(const QString &text, float *field)
{
    bool ok = false;
    const float v = text.toFloat(&ok);
    if (!ok || !qIsFinite(v))
        return false;
    *field = v;
    return true;
}

// Converts and stores one value; false when it is no (finite) number. A
// value that is no number leaves the field as it was: it is never read as 0.
bool apply(const Field &f, const QString &value, preferenceSettings *s)
{
    // Starts true because a text needs no conversion and so cannot fail.
    bool ok = true;
    switch (f.kind) {
    case Kind::Int: {
        const int v = value.toInt(&ok);
        if (ok)
            s->*f.i = v;
        break;
    }
    case Kind::Flag: {
        // Read as an integer: "0" is false and "2" is true, while a word such as "true" is refused
        // and leaves the flag alone.
        const int v = value.toInt(&ok);
        if (ok)
            s->*f.b = v != 0;
        break;
    }
    case Kind::Float:
        ok = readFloat(value, &(s->*f.f));
        break;
    case Kind::Text:
        s->*f.t = value;
        break;
    }
    return ok;
}

// A text value may hold anything, keys of the file included. A line that
// starts with a text key is that text, taken whole; the search for a key
// anywhere in the line would find the one inside the value instead.
const Field *textFieldStarting(const QString &line)
{
    // Just the lenient table is searched, because the text fields stand there. A text row added to
    // kStrict would not be found here.
    for (const Field &f : kLenient) {
        if (f.kind == Kind::Text && line.startsWith(QLatin1String(f.key)))
            return &f;
    }
    return nullptr;
}

// The format has one value per line: a line break in a text would start a
// line of its own, read as whatever key follows it.
QString oneLine(QString text)
{
    // The pair goes first so that it becomes one space; replacing the single characters first
    // would turn it into two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

QString floatText(float v)
{
    // Six significant digits hide the float's rounding: 0.1f widens to 0.100000001490116 but is
    // written as "0.1". The decimal mark is "." in any locale, which is what toFloat expects.
    return QString::number(double(v), 'g', 6);
}

} // namespace

bool txtPreferenceLoader::loadPreferenceSettings(const QString &path, preferenceSettings *settings)
{
    if (!settings)
        return false;
    // Keys that the file lacks keep these values.
    defaultPreferenceLoader::loadPreferenceSettings(path, settings);
    const bool ok = load(path, settings);
    // load may have stored several values before it failed, so the record is filled afresh rather
    // than left as a mixture.
    if (!ok)
        defaultPreferenceLoader::loadPreferenceSettings(path, settings);
    return ok;
}

bool txtPreferenceLoader::savePreferenceSettings(const QString &path, preferenceSettings *settings)
{
    if (save(path, settings))
        return true;
    // Runs just when the file could not be written; the result stays false whatever this call
    // does.
    defaultPreferenceLoader::savePreferenceSettings(path, settings);
    return false;
}

// Puts the file's values over what the record already holds. After false the record may be partly
// changed, and it is up to the caller to fill it again.
bool txtPreferenceLoader::load(const QString &path, preferenceSettings *settings)
{
    QFile file(path);
    if (!settings || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    // Becomes true with a strict value or an extruder offset that was read. An empty file, or one
    // with nothing but lenient keys, therefore counts as failed.
    bool success = false;

    while (!in.atEnd()) {
        QString line = in.readLine();
        bool handled = false;

        // Must come before the key searches: "$Language: $E_Step: 5" would otherwise be taken for
        // an E_Step line.
        if (const Field *text = textFieldStarting(line)) {
            settings->*text->t = line.mid(int(qstrlen(text->key)));
            continue;
        }

        for (const Field &f : kStrict) {
            const QLatin1String key(f.key);
            if (!line.contains(key))
                continue;
            line.remove(key);
            success = apply(f, line, settings);
            // Leaves at once, without the limits check at the end, since the caller throws the
            // record away.
            if (!success)
                return false;
            handled = true;
            break;
        }
        if (handled)
            continue;

        for (const Field &f : kLenient) {
            const QLatin1String key(f.key);
            if (!line.contains(key))
                continue;
            line.remove(key);
            // success is left alone here, so a bad mouse or flavor value does not make the load
            // fail.
            if (!apply(f, line, settings))
                qDebug() << Q_FUNC_INFO << "no number for" << f.key << "in" << path << "- kept"
                         << line;
            handled = true;
            break;
        }
        if (handled)
            continue;

        // Colours exist for indexes 0 to 3 but offsets for 0 to 2 only, as in save. An offset line
        // with index 3 is recognised and then dropped.
        for (int i = 0; i < 4 && !handled; ++i) {
            const QString keyX = QStringLiteral("$ExtruderOffset_X_%1: ").arg(i);
            const QString keyY = QStringLiteral("$ExtruderOffset_Y_%1: ").arg(i);
            const QString keyC = QStringLiteral("$ModelColor_%1: ").arg(i);
            for (int which = 0; which < 3; ++which) {
                const QString &key = which == 0 ? keyX : which == 1 ? keyY : keyC;
                if (!line.contains(key))
                    continue;
                line.remove(key);
                handled = true;
                if (which == 2) {
                    settings->ModelColor[i] = QColor(line.trimmed());
                } else if (i < 3) {
                    float *entry = which == 0 ? &settings->ExtruderOffset_X[i]
                                              : &settings->ExtruderOffset_Y[i];
                    success = readFloat(line, entry);
                }
                break;
            }
        }
    }
    // Done once after the last line, so the order of the keys in the file does not matter.
    const QStringList limited = preferenceLimits::keepWithinLimits(settings);
    if (!limited.isEmpty())
        qDebug() << Q_FUNC_INFO << "out of range in" << path << "- kept within the limits:"
                 << limited;
    return success;
}

// QSaveFile collects the text in a temporary file and puts it in place of the old one on commit,
// so a failed save leaves the old file untouched.
bool txtPreferenceLoader::save(const QString &path, preferenceSettings *s)
{
    if (!s)
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    // Holds no key, so load passes over it.
    out << "#Add comment\n\n";
    out << "$E_Step: " << s->E_Step << '\n';
    out << "$MachineWidth: " << s->MachineWidth << '\n';
    out << "$MachineDepth: " << s->MachineDepth << '\n';
    out << "$MachineHeight: " << s->MachineHeight << '\n';
    out << "$ExtruderCount: " << s->ExtruderCount << '\n';
    out << "$HeatedBed: " << (s->HeatedBed ? 1 : 0) << '\n';
    out << "$HeadSizeXmin: " << floatText(s->HeadSizeXmin) << '\n';
    out << "$HeadSizeYmin: " << floatText(s->HeadSizeYmin) << '\n';
    out << "$HeadSizeXmax: " << floatText(s->HeadSizeXmax) << '\n';
    out << "$HeadSizeYmax: " << floatText(s->HeadSizeYmax) << '\n';
    out << "$GantryHeight: " << floatText(s->GantryHeight) << '\n';
    out << "$Density: " << floatText(s->Density) << '\n';
    out << "$CostKg: " << floatText(s->CostKg) << '\n';
    out << "$CostM: " << floatText(s->CostM) << '\n';
    // The key has to stay spelled as in kLenient, or the stored port would no longer be found.
    out << "$SerilPort: " << oneLine(s->SerialPort) << '\n';
    out << "$Baudrate: " << oneLine(s->Baudrate) << '\n';
    out << "$GcodeFlavorType: " << s->GcodeFlavorType << '\n';
    out << "$MousePan: " << s->MousePan << '\n';
    out << "$MouseRotate: " << s->MouseRotate << '\n';
    out << "$MouseZoom: " << s->MouseZoom << '\n';
    out << "$MouseObjDrag: " << s->MouseObjDrag << '\n';
    out << "$MouseObjRot: " << s->MouseObjRot << '\n';
    out << "$MouseObjScale: " << s->MouseObjScale << '\n';
    out << "$Language: " << oneLine(s->Language) << '\n';
    out << "$UsingStyle: " << (s->UsingStyle ? 1 : 0) << '\n';
    out << "$UsingDotDecimalMark: " << (s->UsingDotDecimalMark ? 1 : 0) << '\n';
    for (int i = 0; i < 3; ++i) {
        out << QStringLiteral("$ExtruderOffset_X_%1: ").arg(i) << floatText(s->ExtruderOffset_X[i])
            << '\n';
        out << QStringLiteral("$ExtruderOffset_Y_%1: ").arg(i) << floatText(s->ExtruderOffset_Y[i])
            << '\n';
    }
    for (int i = 0; i < 4; ++i)
        out << QStringLiteral("$ModelColor_%1: ").arg(i) << s->ModelColor[i].name() << '\n';
    // Pushes the buffered text to the file first; otherwise the status could not yet show a failed
    // write.
    out.flush();
    if (out.status() != QTextStream::Ok) {
        qDebug() << "Error writing preferences ";
        // After cancelWriting, commit discards the temporary file instead of replacing the old
        // one.
        file.cancelWriting();
        file.commit();
        return false;
    }
    if (!file.commit()) {
        qDebug() << Q_FUNC_INFO << "could not write" << path << file.errorString();
        return false;
    }
    return true;
}
