/*
 * Keeps print profiles in text files made of blocks, each running from an anchor line to an "END_"
 * line, and turns to the base class's built-in values when a file fails. One field table per
 * record drives both writing and reading. A reader rewinds the stream, lets findAnchor place it
 * behind the anchor and then reads the block. A shared file that cannot be read clears a validity
 * flag, on which the destructor rewrites that file. User sets are files of their own, found,
 * deleted and restored through names that checkSetName accepts.
 */
#include "txtprofileloader.h"

#include "cglobalsettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <climits>
#include <cmath>

const char *const txtProfileLoader::builtInSetMarker = "@$@$%";
// Put in front of a set's file name on deletion. The name then no longer starts with m_sPrefix, so
// getPredefinedSettingsList passes over the file although its extension is unchanged.
const char *const txtProfileLoader::deletedMark = "_del_";

namespace {

const char *const kDefaultProfileBase = "defprofile";
const char *const kSupportFileBase = "supportsettings";
const char *const kSupportTypeKey = "$Support Type: ";
const char *const kPlatformAdhesionKey = "$Platform Adhesion Type: ";
const char *const kSettingsNameKey = "$SettingsName: ";
const char *const kUseHardcodedNameKey = "$UseHardcodedName: ";
// Makes the closing line of a block. readRecord and readSettingsName stop at a line that contains
// it, while readGCode wants the complete end line of its own block.
const char *const kEndPrefix = "END_";
const char *const kStartGCodeAnchor = "START_GCODE";
const char *const kEndGCodeAnchor = "FINISH_GCODE";
// readGCode looks for the anchors ending in _0 to _3 and no further.
const int kMaxGCodeBlocks = 4;

// How a key line's value is stored in its field.
enum class Kind {
    Double,
    Int,
    Bool,
    BoolFromDouble, // written 1/0, read as a number that is true when not 0
    IntFromDouble, // read as a number and truncated toward zero
    Extruders // four doubles, each followed by ";"
};

// One row of a record's table. The member pointer that fits kind is set and the others are null;
// valueText, storeValue and keepWithin rely on that and do not check.
template<class R> struct Field
{
    // The bare name, unlike the file's text: writeRecord and readRecord add the "$" in front and
    // the ": " behind.
    const char *key;
    Kind kind;
    double R::*d;
    int R::*i;
    bool R::*b;
    double (R::*a)[4];
};

// R is deduced from the member pointer, so a row for a field of another record does not compile in
// the table.
template<class R> constexpr Field<R> dbl(const char *k, double R::*m)
{
    return { k, Kind::Double, m, nullptr, nullptr, nullptr };
}
template<class R> constexpr Field<R> num(const char *k, int R::*m)
{
    return { k, Kind::Int, nullptr, m, nullptr, nullptr };
}
template<class R> constexpr Field<R> flag(const char *k, bool R::*m)
{
    return { k, Kind::Bool, nullptr, nullptr, m, nullptr };
}
// For fields whose file value may have a fraction: "1.0" gives true here, while flag would refuse
// it as no integer.
template<class R> constexpr Field<R> flagFromDouble(const char *k, bool R::*m)
{
    return { k, Kind::BoolFromDouble, nullptr, nullptr, m, nullptr };
}
// Accepts "3.7" and stores 3, where num would refuse the text and leave the field alone.
template<class R> constexpr Field<R> numFromDouble(const char *k, int R::*m)
{
    return { k, Kind::IntFromDouble, nullptr, m, nullptr, nullptr };
}
template<class R> constexpr Field<R> extruders(const char *k, double (R::*m)[4])
{
    return { k, Kind::Extruders, nullptr, nullptr, nullptr, m };
}

// Key lines in the order they stand in a block.
using B = baseSettings;
// Fifteen rows against a threshold of 14, so a block may lack one line. The order matters for
// writing alone; readRecord takes the lines in any order.
const Field<B> baseFields[] = {
    dbl("LayerHeight", &B::LayerHeight),
    dbl("ShellThickness", &B::ShellThickness),
    dbl("BottomTopThickness", &B::BottomTopThickness),
    dbl("FillDensity", &B::FillDensity),
    dbl("PrintSpeed", &B::PrintSpeed),
    extruders("PrintingTemperature", &B::PrintingTemperature),
    dbl("PrintBedTemperature", &B::PrintBedTemperature),
    num("supportType", &B::supportType),
    num("platformAdhesionType", &B::platformAdhesionType),
    num("supportDualExtrusionType", &B::supportDualExtrusionType),
    num("enableRetraction", &B::enableRetraction),
    num("predefinedSettings", &B::predefinedSettings),
    num("numExtrusion", &B::numExtrusion),
    flag("AutoLevel", &B::AutoLevel),
    num("LayerSurfaceType", &B::LayerSurfaceType),
};

using A = advancedSettings;
// A new row here also makes each file written before it one line short, so kAdvancedThreshold
// needs a thought whenever the table grows.
const Field<A> advancedFields[] = {
    dbl("NozzleSize", &A::NozzleSize),
    dbl("RetractionSpeed", &A::RetractionSpeed),
    dbl("RetractionDistance", &A::RetractionDistance),
    dbl("RetractionDualAmount", &A::RetractionDualAmount),
    dbl("InitialLayerThickness", &A::InitialLayerThickness),
    dbl("CutOffObjectBottom", &A::CutOffObjectBottom),
    dbl("DualExtrusionOverlap", &A::DualExtrusionOverlap),
    dbl("TravelSpeed", &A::TravelSpeed),
    dbl("BottomLayerSpeed", &A::BottomLayerSpeed),
    dbl("InfillSpeed", &A::InfillSpeed),
    dbl("MinimalLayerTime", &A::MinimalLayerTime),
    num("EnableCoolingFan", &A::EnableCoolingFan),
    dbl("SolidareaSpeed", &A::SolidareaSpeed),
    dbl("Inset0Speed", &A::Inset0Speed),
    dbl("InsetxSpeed", &A::InsetxSpeed),
};

using E = expertSettings;
const Field<E> expertFields[] = {
    num("LineCount", &E::LineCount),
    num("FanOnLayerNumber", &E::FanOnLayerNumber),
    num("FanSpeedMin", &E::FanSpeedMin),
    num("FanSpeedMax", &E::FanSpeedMax),
    num("MinimumSpeed", &E::MinimumSpeed),
    num("InfillOverlap", &E::InfillOverlap),
    num("MaterialAmount", &E::MaterialAmount),
    num("BrimLineAmount", &E::BrimLineAmount),
    dbl("StartDistance", &E::StartDistance),
    dbl("ExtraMargin", &E::ExtraMargin),
    dbl("LineSpacing", &E::LineSpacing),
    dbl("BaseThickness", &E::BaseThickness),
    dbl("BaseLineWidth", &E::BaseLineWidth),
    dbl("InterfaceThickness", &E::InterfaceThickness),
    dbl("InterfaceLineWidth", &E::InterfaceLineWidth),
    flag("CoolHeadLift", &E::CoolHeadLift),
    flag("SolidInfillTop", &E::SolidInfillTop),
    flag("SolidInfillBottom", &E::SolidInfillBottom),
    flag("CombineTypeA", &E::CombineTypeA),
    flag("CombineTypeB", &E::CombineTypeB),
    flag("KeepOpenFaces", &E::KeepOpenFaces),
    flag("ExtensiveStitching", &E::ExtensiveStitching),
    dbl("MinLength", &E::MinLength),
    dbl("SupportXYDistance", &E::SupportXYDistance),
    dbl("SupportZDistance", &E::SupportZDistance),
    dbl("RetractioMinTravel", &E::RetractioMinTravel),
    num("RetractionCombing", &E::RetractionCombing),
    dbl("RetractionMinExtrusion", &E::RetractionMinExtrusion),
    extruders("FilamentDiameter", &E::FilamentDiameter),
    dbl("FilamentFlow", &E::FilamentFlow),
    flagFromDouble("SpiralizeOuterContour", &E::SpiralizeOuterContour),
    flagFromDouble("OnlyFollowMeshSurface", &E::OnlyFollowMeshSurface),
    dbl("Airgap", &E::Airgap),
    dbl("FirstLayerAirgap", &E::FirstLayerAirgap),
    numFromDouble("SurfaceLayers", &E::SurfaceLayers),
    dbl("SurfaceLayerThickness", &E::SurfaceLayerThickness),
    dbl("SurfaceLayerLineWidth", &E::SurfaceLayerLineWidth),
    dbl("WipeTowerVolume", &E::WipeTowerVolume),
    dbl("RetractionHop", &E::RetractionHop),
    dbl("FanFullHeight", &E::FanFullHeight),
    dbl("SupportAngle", &E::SupportAngle),
    num("SupportType", &E::SupportType),
};

using S = supportSettings;
const Field<S> supportFields[] = {
    num("SectionalShape", &S::SectionalShape),
    dbl("BaseDiameter", &S::BaseDiameter),
    dbl("BaseHeight", &S::BaseHeight),
    dbl("HeadDiameter", &S::HeadDiameter),
    dbl("HeadHeight", &S::HeadHeight),
    dbl("RodDiameter", &S::RodDiameter),
    dbl("DistanceBetweenRod", &S::DistanceBetweenRod),
};

// Lines a block must hold to be accepted.
const int kBaseThreshold = 14;
// As many as the table has rows: a block that lacks a single line is rejected.
const int kAdvancedThreshold = 15;
// The table has 42 rows, so up to twelve lines may be missing. Their fields keep what the record
// held before the read, which is why callers care what they pass in.
const int kExpertThreshold = 30;
// All seven support lines are needed.
const int kSupportThreshold = 7;

// Values are rounded on the way to the file: 1234567 is written as "1.23457e+06" and reads back as
// 1234570.
QString doubleText(double v)
{
    // %g in the C locale: six significant digits, "." whatever the locale.
    return QString::number(v, 'g', 6);
}

// Converting a double outside the int range is undefined in C++, so the limits are tested first:
// 2.9 gives 2, -2.9 gives -2 and 3e9 gives INT_MAX. The argument must not be NaN, which readDouble
// has already refused.
int saturatedInt(double v)
{
    const double t = std::trunc(v);
    if (t >= double(INT_MAX))
        return INT_MAX;
    if (t <= double(INT_MIN))
        return INT_MIN;
    return int(t);
}

// A value that is no number, an infinity or NaN is refused: the field
// keeps what it held, and false tells the caller.
bool readDouble(const QString &text, double *field)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *field = v;
    return true;
}

bool readInt(const QString &text, int *field)
{
    bool ok = false;
    // Base 10 is fixed, so "0x10" is refused, and so is "3.5". A refused text leaves the field as
    // it was.
    const int v = text.trimmed().toInt(&ok, 10);
    if (ok)
        *field = v;
    return ok;
}

// The counterpart of storeValue: whatever is written for a kind here must be readable there.
template<class R> QString valueText(const R &r, const Field<R> &f)
{
    switch (f.kind) {
    case Kind::Double:
        return doubleText(r.*f.d);
    case Kind::Int:
    case Kind::IntFromDouble:
        return QString::number(r.*f.i);
    case Kind::Bool:
    case Kind::BoolFromDouble:
        return (r.*f.b) ? QStringLiteral("1") : QStringLiteral("0");
    // The separator also follows the last value, so {210, 0, 0, 0} becomes "210;0;0;0;".
    case Kind::Extruders: {
        QString text;
        for (double v : r.*f.a)
            text += doubleText(v) + QLatin1Char(';');
        return text;
    }
    }
    return QString();
}

// False when the text held no number for the field (or for one of the
// extruders); what it did hold is stored.
template<class R> bool storeValue(R &r, const Field<R> &f, const QString &text)
{
    switch (f.kind) {
    case Kind::Double:
        return readDouble(text, &(r.*f.d));
    case Kind::Int:
        return readInt(text, &(r.*f.i));
    case Kind::Bool: {
        // Read into a local first, so the flag changes only once a number was found.
        int v = 0;
        if (!readInt(text, &v))
            return false;
        r.*f.b = v != 0;
        return true;
    }
    case Kind::BoolFromDouble: {
        double v = 0;
        if (!readDouble(text, &v))
            return false;
        // Any number but zero is true, 0.5 included; nothing is truncated first.
        r.*f.b = v != 0.0;
        return true;
    }
    case Kind::IntFromDouble: {
        double v = 0;
        if (!readDouble(text, &v))
            return false;
        r.*f.i = saturatedInt(v);
        return true;
    }
    case Kind::Extruders: {
        // "v;v;v;v;" has a fifth, empty part that is not used; missing parts
        // leave their extruders alone.
        const QStringList parts = text.split(QLatin1Char(';'), Qt::KeepEmptyParts);
        bool all = true;
        // readDouble stands on the left of && so that it still runs after an earlier failure.
        // "210;x;190" stores extruders 0 and 2, leaves 1 and 3 alone and returns false.
        for (int k = 0; k < 4 && k < parts.size(); ++k)
            all = readDouble(parts.at(k), &(r.*f.a)[k]) && all;
        return all;
    }
    }
    return false;
}

// Keeps each number of r within [min, max] of its field. A field whose
// limits are equal (the choices and flags, which have none) is left alone.
template<class R, size_t N>
QStringList keepWithin(R *r, const R &min, const R &max, const Field<R> (&fields)[N])
{
    // Collects the keys of the fields that were changed, for the callers' log lines.
    QStringList changed;
    const auto keep = [&changed](auto *value, auto lo, auto hi, const char *key) {
        // Also true for limits in the wrong order, so such a pair changes nothing.
        if (!(lo < hi))
            return;
        // Raised to the lower limit, then cut to the upper one: with limits 0 and 300, 450 becomes
        // 300 and -5 becomes 0.
        const auto kept = std::min(std::max(*value, lo), hi);
        if (kept != *value) {
            *value = kept;
            // The four extruders share one key, which is listed once even when several of them
            // were changed.
            if (!changed.contains(QLatin1String(key)))
                changed << QLatin1String(key);
        }
    };
    for (const Field<R> &f : fields) {
        switch (f.kind) {
        case Kind::Double:
            keep(&(r->*f.d), min.*f.d, max.*f.d, f.key);
            break;
        case Kind::Int:
        case Kind::IntFromDouble:
            keep(&(r->*f.i), min.*f.i, max.*f.i, f.key);
            break;
        case Kind::Extruders:
            for (int k = 0; k < 4; ++k)
                keep(&(r->*f.a)[k], (min.*f.a)[k], (max.*f.a)[k], f.key);
            break;
        // A flag has no range to keep.
        case Kind::Bool:
        case Kind::BoolFromDouble:
            break;
        }
    }
    return changed;
}

// Flushing first matters: the text may still sit in the stream's buffer, where a failed write has
// not shown yet. It also means the file has received the whole block when a writer returns.
bool streamOk(QTextStream *s)
{
    s->flush();
    return s->status() == QTextStream::Ok;
}

// Writes the anchor, one "$Key: value" line per row, the end line and an empty line. The table
// comes as an array reference, so N follows its size and a new row is written without further
// changes.
template<class R, size_t N>
bool writeRecord(QTextStream *s, const R *r, const Field<R> (&fields)[N], const QString &anchor)
{
    if (!s || !r)
        return false;
    *s << anchor << '\n';
    for (const Field<R> &f : fields)
        *s << '$' << QLatin1String(f.key) << ": " << valueText(*r, f) << '\n';
    *s << kEndPrefix << anchor << "\n\n";
    return streamOk(s);
}

// Expects the stream just behind the block's anchor. Fields without a line, or with an unreadable
// value, are not reset, and the result depends on the number of key lines alone.
template<class R, size_t N>
bool readRecord(QTextStream *s, R *r, const Field<R> (&fields)[N], int threshold)
{
    if (!s || !r)
        return false;
    // Built once here instead of anew for each line of the block.
    QString keys[N];
    for (size_t k = 0; k < N; ++k)
        keys[k] = QLatin1Char('$') + QLatin1String(fields[k].key) + QLatin1String(": ");

    // Counts lines, not different keys: a key that stands twice counts twice, and its later
    // readable value wins.
    int recognised = 0;
    QString line;
    while (s->readLineInto(&line)) {
        bool matched = false;
        for (size_t k = 0; k < N; ++k) {
            // The "$" and the colon keep similar names apart: "$FirstLayerAirgap: 0.2" does not
            // contain "$Airgap: ".
            if (line.contains(keys[k])) {
                // Works on a copy, so line itself stays as it was read.
                const QString value = QString(line).remove(keys[k]);
                if (!storeValue(*r, fields[k], value))
                    qDebug() << "txtProfileLoader: no number for" << fields[k].key << "-"
                             << value << "- the field keeps its value";
                // The line is there all the same: it counts.
                ++recognised;
                matched = true;
                break;
            }
        }
        // Tested after the keys, so a key line whose value contains "END_" does not close the
        // block.
        if (!matched && line.contains(QLatin1String(kEndPrefix)))
            break;
    }
    // A block that runs to the end of the file without an end line is accepted too, provided
    // enough lines were found.
    return recognised >= threshold;
}

// Joins the family and the number: "START_GCODE" with 0 gives "START_GCODE_0".
QString gcodeAnchor(const QString &family, int index)
{
    return family + QLatin1Char('_') + QString::number(index);
}

// Stand-ins for the records and lists a caller left null, so that every
// read has somewhere to go.
struct Targets
{
    // Receive the parts the caller did not ask for. They are read all the same, so the whole file
    // is checked whatever the caller wants.
    baseSettings base;
    advancedSettings advanced;
    expertSettings expert;
    supportSettings support;
    QStringList start;
    QStringList end;
    // Has no null member after construction. It may point into this very object, so it must not be
    // used after the Targets is gone, and a copied Targets would still point into the first one.
    profileLoaderStruct p;

    explicit Targets(const profileLoaderStruct &s)
    {
        p.base = s.base ? s.base : &base;
        p.advanced = s.advanced ? s.advanced : &advanced;
        p.expert = s.expert ? s.expert : &expert;
        p.support = s.support ? s.support : &support;
        p.startGCode = s.startGCode ? s.startGCode : &start;
        p.endGCode = s.endGCode ? s.endGCode : &end;
    }
};

// The stream keeps using the file, so the file must outlive it; callers declare the file first for
// that reason. The codec is fixed because the writers use UTF-8 as well, independent of the
// system's locale.
bool openForReading(QFile *f, QTextStream *ts)
{
    if (!f->open(QIODevice::ReadOnly))
        return false;
    ts->setDevice(f);
    ts->setCodec("UTF-8");
    return true;
}

} // namespace

// Both flags start true and are cleared by a failed read, so a loader that read nothing rewrites
// nothing when it is destroyed.
txtProfileLoader::txtProfileLoader()
    : m_bSupportFileValid(true), m_bDefaultProfileValid(true), m_sPrefix(QStringLiteral("_~qM~_"))
{
    // checkSetName spells the same extension out as a literal; the two have to change together.
    m_sExtension = QStringLiteral(".qmpro");
}

txtProfileLoader::~txtProfileLoader()
{
    // Repair what this call found missing or damaged; a damaged file the
    // user may have edited by hand is kept beside the new one.
    if (!m_bSupportFileValid && moveAsideDamaged(supportFilePath()))
        createSupportFile();
    // saveDefaultSettings takes its values from the base class, so nothing of the damaged file
    // gets into the new one.
    if (!m_bDefaultProfileValid && moveAsideDamaged(defaultProfilePath()))
        saveDefaultSettings();
}

// True means that path is free for a new file, either because nothing was there or because the old
// file now has the ".bak" name.
bool txtProfileLoader::moveAsideDamaged(const QString &path)
{
    // exists follows links and reports a link to a missing file as absent; isSymLink catches that
    // case, so the link is moved aside as well.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return true;
    const QString backup = path + QStringLiteral(".bak");
    // QFile::rename does not replace an existing file, so the previous backup has to go first. One
    // backup is kept at most.
    if (QFileInfo::exists(backup) || QFileInfo(backup).isSymLink())
        QFile::remove(backup);
    if (QFile::rename(path, backup))
        return true;
    qDebug() << Q_FUNC_INFO << "cannot keep" << path << "as" << backup << "- leaving it unchanged";
    return false;
}

QString txtProfileLoader::defaultProfilePath() const
{
    return CGlobalSettings::getProfilePath() + QLatin1Char('/') + QLatin1String(kDefaultProfileBase)
        + m_sExtension;
}

// Like the default profile, this file lacks m_sPrefix in its name and so does not turn up among
// the predefined sets.
QString txtProfileLoader::supportFilePath() const
{
    return CGlobalSettings::getProfilePath() + QLatin1Char('/') + QLatin1String(kSupportFileBase)
        + m_sExtension;
}

// The name goes into the path as it is, so it has to pass checkSetName first. A set called "fast"
// lives in "_~qM~_fast.qmpro".
QString txtProfileLoader::setFilePath(const QString &name) const
{
    return CGlobalSettings::getProfilePath() + QLatin1Char('/') + m_sPrefix + name + m_sExtension;
}

// For the set "fast" this is "_del__~qM~_fast.qmpro", in the same folder, so deleting and
// restoring are plain renames.
QString txtProfileLoader::deletedSetFilePath(const QString &name) const
{
    return CGlobalSettings::getProfilePath() + QLatin1Char('/') + QLatin1String(deletedMark)
        + m_sPrefix + name + m_sExtension;
}

// Reports the first rule the name breaks. reason may be null; when it is given, it is cleared for
// an accepted name, so an old message does not linger.
bool txtProfileLoader::checkSetName(const QString &name, QString *reason)
{
    auto refuse = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    // The name becomes part of a file path, where a separator would lead into another folder.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return refuse(QCoreApplication::translate(
            "txtProfileLoader", "A settings name must not contain \"/\" or \"\\\"."));
    if (name.contains(QLatin1String("..")))
        return refuse(QCoreApplication::translate("txtProfileLoader",
                                                  "A settings name must not contain \"..\"."));
    // Compared without regard to case, so "fast.QMPRO" is refused as well.
    if (name.contains(QLatin1String(".qmpro"), Qt::CaseInsensitive))
        return refuse(QCoreApplication::translate(
                          "txtProfileLoader",
                          "A settings name must not contain the profile file extension \"%1\".")
                          .arg(QLatin1String(".qmpro")));
    if (name.contains(QLatin1String(builtInSetMarker)))
        return refuse(
            QCoreApplication::translate(
                "txtProfileLoader", "A settings name must not contain the reserved text \"%1\".")
                .arg(QLatin1String(builtInSetMarker)));
    for (const QChar c : name) {
        // Covers line breaks and tabs; the space, 0x20, is the first character allowed.
        if (c.unicode() < 0x20)
            return refuse(QCoreApplication::translate(
                "txtProfileLoader", "A settings name must not contain control characters."));
    }
    if (reason)
        reason->clear();
    return true;
}

// ---------------------------------------------------------------------------
// Block writers and readers

bool txtProfileLoader::saveSettingsName(QTextStream *s, const QString &name, bool useHardcodedName,
                                        const QString &anchor)
{
    if (!s)
        return false;
    *s << anchor << '\n';
    *s << kSettingsNameKey << name << '\n';
    *s << kUseHardcodedNameKey << (useHardcodedName ? "1" : "0") << '\n';
    *s << kEndPrefix << anchor << "\n\n";
    if (streamOk(s))
        return true;
    qDebug() << Q_FUNC_INFO << "Error writing settings name " << anchor;
    return false;
}

// This and the three writers below pair a record type with its table and log a failure. A null
// stream or record ends as false in writeRecord.
bool txtProfileLoader::saveBaseSettings(QTextStream *s, baseSettings *r, const QString &anchor)
{
    if (writeRecord(s, r, baseFields, anchor))
        return true;
    qDebug() << Q_FUNC_INFO << "Error writing base " << anchor;
    return false;
}

bool txtProfileLoader::saveAdvancedSettings(QTextStream *s, advancedSettings *r,
                                            const QString &anchor)
{
    if (writeRecord(s, r, advancedFields, anchor))
        return true;
    qDebug() << Q_FUNC_INFO << "Error writing advanced " << anchor;
    return false;
}

bool txtProfileLoader::saveExpertSettings(QTextStream *s, expertSettings *r, const QString &anchor)
{
    if (writeRecord(s, r, expertFields, anchor))
        return true;
    qDebug() << Q_FUNC_INFO << "Error writing expert " << anchor;
    return false;
}

bool txtProfileLoader::saveSupportSettings(QTextStream *s, supportSettings *r,
                                           const QString &anchor)
{
    if (writeRecord(s, r, supportFields, anchor))
        return true;
    qDebug() << Q_FUNC_INFO << "Error writing support " << anchor;
    return false;
}

bool txtProfileLoader::saveGCode(QTextStream *s, QStringList *list, const QString &anchor)
{
    if (!s || !list)
        return false;
    // Entry i of the list goes into the block numbered i, which is how readGCode puts the entries
    // back in order.
    for (int i = 0; i < list->size(); ++i) {
        const QString blockAnchor = gcodeAnchor(anchor, i);
        const QString &text = list->at(i);
        *s << blockAnchor << '\n' << text;
        // A text that already ends its last line gets no second line end, so
        // saving and loading give back the same text.
        if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
            *s << '\n';
        *s << kEndPrefix << blockAnchor << "\n\n";
    }
    if (streamOk(s))
        return true;
    qDebug() << Q_FUNC_INFO << "Error writing G-code " << anchor;
    return false;
}

// Searches forward from where the stream stands and leaves it on the line after the anchor. Blocks
// further up are not seen, so callers go back to the start before each search.
bool txtProfileLoader::findAnchor(QTextStream *s, const QString &anchor)
{
    if (!s)
        return false;
    // The anchor must stand alone on its line: a G-code line or a name that
    // merely contains it does not start a block.
    QString line;
    while (s->readLineInto(&line)) {
        // Comparing the whole line also keeps "END_BASE_SETTINGS_MIN" from being taken for the
        // anchor "BASE_SETTINGS_MIN". Spaces around the anchor do no harm.
        if (line.trimmed() == anchor)
            return true;
    }
    return false;
}

// Like the three readers below, to be called right after findAnchor succeeded on the same stream.
bool txtProfileLoader::readBaseSettings(QTextStream *s, baseSettings *r)
{
    return readRecord(s, r, baseFields, kBaseThreshold);
}

bool txtProfileLoader::readAdvancedSettings(QTextStream *s, advancedSettings *r)
{
    return readRecord(s, r, advancedFields, kAdvancedThreshold);
}

bool txtProfileLoader::readExpertSettings(QTextStream *s, expertSettings *r)
{
    return readRecord(s, r, expertFields, kExpertThreshold);
}

bool txtProfileLoader::readSupportSettings(QTextStream *s, supportSettings *r)
{
    return readRecord(s, r, supportFields, kSupportThreshold);
}

// Returns whether a name line was found. The flag does not count: when its line is missing or
// holds no number, the caller's value stays.
bool txtProfileLoader::readSettingsName(QTextStream *s, QString *name, bool *useHardcodedName)
{
    if (!s || !name || !useHardcodedName)
        return false;
    const QString nameKey = QLatin1String(kSettingsNameKey);
    const QString flagKey = QLatin1String(kUseHardcodedNameKey);
    bool found = false;
    QString line;
    while (s->readLineInto(&line)) {
        // The name is tested first, so a name that contains "END_" does not end the block early.
        if (line.contains(nameKey)) {
            *name = QString(line).remove(nameKey);
            found = true;
        } else if (line.contains(flagKey)) {
            // Starts from the current value because readInt leaves it alone on failure.
            int flag = *useHardcodedName ? 1 : 0;
            readInt(QString(line).remove(flagKey), &flag);
            *useHardcodedName = flag != 0;
        } else if (line.contains(QLatin1String(kEndPrefix))) {
            break;
        }
    }
    return found;
}

bool txtProfileLoader::readGCode(QTextStream *s, QStringList *list, const QString &anchor)
{
    if (!s || !list)
        return false;
    // Rewinds by itself, unlike the record readers, so callers need not seek before either G-code
    // family.
    s->seek(0);
    bool first = false;
    QString line;
    for (int i = 0; i < kMaxGCodeBlocks; ++i) {
        const QString blockAnchor = gcodeAnchor(anchor, i);
        // There is no rewind between blocks, so they must stand in rising order, and the first
        // missing number ends the search.
        if (!findAnchor(s, blockAnchor))
            break;
        // Only the block's own end line closes it; G-code may well hold
        // other lines that contain "END_".
        const QString endLine = QLatin1String(kEndPrefix) + blockAnchor;
        QString text;
        while (s->readLineInto(&line)) {
            if (line.trimmed() == endLine)
                break;
            // Reading strips the line end, so it is put back after each line. A text saved as
            // "G28" therefore comes back as "G28\n" and stays that way on later saves.
            text += line;
            text += QLatin1Char('\n');
        }
        // Added to what the list already holds; callers clear it before the call.
        list->append(text);
        // Block 0 alone decides the result; the blocks after it are optional.
        if (i == 0)
            first = true;
    }
    return first;
}

// ---------------------------------------------------------------------------
// The default profile file and the support list file

bool txtProfileLoader::saveDefaultSettings()
{
    baseSettings baseMin, baseMax, base0, base1;
    advancedSettings advMin, advMax, adv0, adv1;
    expertSettings expMin, expMax, exp0, exp1;
    supportSettings supMin, supMax, supDef;
    QStringList start, end;

    // Always the built-in values, never what a file says.
    defaultProfileLoader::loadMinMaxBaseSettings(&baseMin, &baseMax);
    defaultProfileLoader::loadMinMaxAdvancedSettings(&advMin, &advMax);
    defaultProfileLoader::loadMinMaxExpertSettings(&expMin, &expMax);
    defaultProfileLoader::loadDefaultSupportSettings(&supMin, &supMax, &supDef);
    defaultProfileLoader::loadDefaultGCode(&start, &end);
    // Support values and G-code are null here because they were fetched on their own above.
    profileLoaderStruct p0 { &base0, &adv0, &exp0, nullptr, nullptr, nullptr };
    profileLoaderStruct p1 { &base1, &adv1, &exp1, nullptr, nullptr, nullptr };
    defaultProfileLoader::loadDefaultSettings(0, &p0);
    defaultProfileLoader::loadDefaultSettings(1, &p1);

    const QString path = defaultProfilePath();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug() << Q_FUNC_INFO << "cannot create" << path << file.errorString();
        return false;
    }
    QTextStream ts(&file);
    ts.setCodec("UTF-8");
    // Matches neither a key nor an anchor, so the readers skip it.
    ts << "#Add comment\n\n";
    // The flag written as true makes loadDefaultSettings use getDefaultProfileName; the stored
    // name counts once someone sets it to 0 in the file.
    bool ok
        = saveSettingsName(&ts, getDefaultProfileName(0), true, QStringLiteral("SETTINGS_NAME_0"))
        && saveSettingsName(&ts, getDefaultProfileName(1), true, QStringLiteral("SETTINGS_NAME_1"));
    if (ok) {
        ts << '\n';
        // The chain stops at the first block that fails. The anchors must match those the load
        // functions below search for, while the order of the record blocks is free because those
        // functions rewind.
        ok = saveBaseSettings(&ts, &baseMin, QStringLiteral("BASE_SETTINGS_MIN"))
            && saveBaseSettings(&ts, &baseMax, QStringLiteral("BASE_SETTINGS_MAX"))
            && saveBaseSettings(&ts, &base0, QStringLiteral("BASE_SETTINGS_DEF_0"))
            && saveBaseSettings(&ts, &base1, QStringLiteral("BASE_SETTINGS_DEF_1"))
            && saveAdvancedSettings(&ts, &advMin, QStringLiteral("ADVANCED_SETTINGS_MIN"))
            && saveAdvancedSettings(&ts, &advMax, QStringLiteral("ADVANCED_SETTINGS_MAX"))
            && saveAdvancedSettings(&ts, &adv0, QStringLiteral("ADVANCED_SETTINGS_DEF_0"))
            && saveAdvancedSettings(&ts, &adv1, QStringLiteral("ADVANCED_SETTINGS_DEF_1"))
            && saveExpertSettings(&ts, &expMin, QStringLiteral("EXPERT_SETTINGS_MIN"))
            && saveExpertSettings(&ts, &expMax, QStringLiteral("EXPERT_SETTINGS_MAX"))
            && saveExpertSettings(&ts, &exp0, QStringLiteral("EXPERT_SETTINGS_DEF_0"))
            && saveExpertSettings(&ts, &exp1, QStringLiteral("EXPERT_SETTINGS_DEF_1"))
            && saveSupportSettings(&ts, &supMin, QStringLiteral("SUPPORT_SETTINGS_MIN"))
            && saveSupportSettings(&ts, &supMax, QStringLiteral("SUPPORT_SETTINGS_MAX"))
            && saveSupportSettings(&ts, &supDef, QStringLiteral("SUPPORT_SETTINGS_DEF_0"))
            && saveGCode(&ts, &start, QLatin1String(kStartGCodeAnchor))
            && saveGCode(&ts, &end, QLatin1String(kEndGCodeAnchor));
    }
    // When a block failed, commit is not called and QSaveFile drops its temporary file, so an
    // existing profile file stays as it was.
    if (!ok || !file.commit()) {
        qDebug() << Q_FUNC_INFO << "cannot write" << path << file.errorString();
        return false;
    }
    return true;
}

// Writes the two lists this object holds at the moment, which loadSupportTypeFile may have
// replaced since construction.
bool txtProfileLoader::createSupportFile()
{
    const QString path = supportFilePath();
    qDebug() << Q_FUNC_INFO << path;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug() << Q_FUNC_INFO << "Error create file: " << kSupportFileBase << file.errorString();
        return false;
    }
    QTextStream ts(&file);
    ts.setCodec("UTF-8");
    ts << "#Add comment\n\n";
    ts << kSupportTypeKey << m_sSupportType << '\n';
    ts << kPlatformAdhesionKey << m_sPlatformAdhesionType << '\n';
    // The check flushes the stream, which has to happen before commit closes the file; otherwise
    // the buffered lines would be missing from it.
    if (!streamOk(&ts) || !file.commit()) {
        qDebug() << Q_FUNC_INFO << "Error writing: " << kSupportFileBase << file.errorString();
        return false;
    }
    return true;
}

// Reads both lists in one pass, so either getter brings both up to date. False means that the file
// could not be opened, not that a line was missing.
bool txtProfileLoader::loadSupportTypeFile()
{
    QFile file(supportFilePath());
    QTextStream ts;
    if (!openForReading(&file, &ts))
        return false;
    const QString typeKey = QLatin1String(kSupportTypeKey);
    const QString adhesionKey = QLatin1String(kPlatformAdhesionKey);
    QString line;
    while (ts.readLineInto(&line)) {
        // A key line without a list keeps the built-in list.
        if (line.contains(typeKey)) {
            // Trimming is just for the test; the list is stored with its spaces as they stand in
            // the file.
            const QString text = QString(line).remove(typeKey);
            if (!text.trimmed().isEmpty())
                m_sSupportType = text;
        } else if (line.contains(adhesionKey)) {
            const QString text = QString(line).remove(adhesionKey);
            if (!text.trimmed().isEmpty())
                m_sPlatformAdhesionType = text;
        }
    }
    return true;
}

// Opens the file on each call. When that fails, the list held so far is returned and the
// destructor will create the file.
QString txtProfileLoader::getSupportType()
{
    if (!loadSupportTypeFile())
        m_bSupportFileValid = false;
    return m_sSupportType;
}

QString txtProfileLoader::getPlatformAdhesionType()
{
    if (!loadSupportTypeFile())
        m_bSupportFileValid = false;
    return m_sPlatformAdhesionType;
}

// This list and the next one come from the base class and have no line in the support file.
QString txtProfileLoader::getEnableCombing()
{
    return defaultProfileLoader::getEnableCombing();
}

QString txtProfileLoader::getStructureType()
{
    return defaultProfileLoader::getStructureType();
}

// ---------------------------------------------------------------------------
// Values from the default profile file, built-in values where it fails

bool txtProfileLoader::loadDefaultSettings(int i, profileLoaderStruct s)
{
    const QString path = defaultProfilePath();
    // Set before anything can fail, so the fallback paths already have the fitting name.
    m_sSettingsName = getDefaultProfileName(i);

    QFile file(path);
    QTextStream ts;
    if (!openForReading(&file, &ts)) {
        qDebug() << Q_FUNC_INFO << "Error: " << path << " file not found.";
        m_bDefaultProfileValid = false;
        return defaultProfileLoader::loadDefaultSettings(i, &s);
    }

    Targets t(s);
    const QString n = QString::number(i);
    bool ok = findAnchor(&ts, QStringLiteral("BASE_SETTINGS_DEF_") + n);
    if (!ok && i != 0 && i != 1) {
        // The file does not hold this profile: that is not damage, and the
        // built-in values know no such profile either.
        qDebug() << Q_FUNC_INFO << "no default profile" << i << "in" << path;
        return false;
    }
    ok = ok && readBaseSettings(&ts, t.p.base);
    if (ok) {
        // Each block is searched from the top, so the file may hold them in any order.
        ts.seek(0);
        ok = findAnchor(&ts, QStringLiteral("ADVANCED_SETTINGS_DEF_") + n)
            && readAdvancedSettings(&ts, t.p.advanced);
    }
    if (ok) {
        ts.seek(0);
        ok = findAnchor(&ts, QStringLiteral("EXPERT_SETTINGS_DEF_") + n)
            && readExpertSettings(&ts, t.p.expert);
    }
    if (ok) {
        ts.seek(0);
        ok = findAnchor(&ts, QStringLiteral("SETTINGS_NAME_") + n);
    }
    if (ok) {
        // These two hold when the block has no such lines: the built-in name is used.
        QString name = m_sSettingsName;
        bool useBuiltInName = true;
        readSettingsName(&ts, &name, &useBuiltInName);
        m_sSettingsName = useBuiltInName ? getDefaultProfileName(i) : name;
        // Support and G-code are null because this function did not read them, and
        // keepWithinLimits skips null parts.
        keepWithinLimits({ t.p.base, t.p.advanced, t.p.expert, nullptr, nullptr, nullptr }, path);
        return true;
    }

    qDebug() << Q_FUNC_INFO << "Error in the " << path << " file.";
    m_bDefaultProfileValid = false;
    return defaultProfileLoader::loadDefaultSettings(i, &s);
}

void txtProfileLoader::loadMinMaxBaseSettings(baseSettings *min, baseSettings *max)
{
    if (!min || !max)
        return;
    // The built-in limits go in first, so a limit the file lacks, or a file that cannot be read,
    // still leaves usable numbers.
    defaultProfileLoader::loadMinMaxBaseSettings(min, max);
    QFile file(defaultProfilePath());
    QTextStream ts;
    if (!openForReading(&file, &ts)) {
        m_bDefaultProfileValid = false;
        return;
    }
    // When the MIN block fails, the MAX block is not tried and max keeps the built-in limits.
    bool ok = findAnchor(&ts, QStringLiteral("BASE_SETTINGS_MIN")) && readBaseSettings(&ts, min);
    if (ok) {
        ts.seek(0);
        ok = findAnchor(&ts, QStringLiteral("BASE_SETTINGS_MAX")) && readBaseSettings(&ts, max);
    }
    if (!ok)
        m_bDefaultProfileValid = false;
}

// Works like loadMinMaxBaseSettings: built-in limits first, the file's two blocks over them, and
// the flag cleared when either fails.
void txtProfileLoader::loadMinMaxAdvancedSettings(advancedSettings *min, advancedSettings *max)
{
    if (!min || !max)
        return;
    defaultProfileLoader::loadMinMaxAdvancedSettings(min, max);
    QFile file(defaultProfilePath());
    QTextStream ts;
    if (!openForReading(&file, &ts)) {
        m_bDefaultProfileValid = false;
        return;
    }
    bool ok = findAnchor(&ts, QStringLiteral("ADVANCED_SETTINGS_MIN"))
        && readAdvancedSettings(&ts, min);
    if (ok) {
        ts.seek(0);
        ok = findAnchor(&ts, QStringLiteral("ADVANCED_SETTINGS_MAX"))
            && readAdvancedSettings(&ts, max);
    }
    if (!ok)
        m_bDefaultProfileValid = false;
}

void txtProfileLoader::loadMinMaxExpertSettings(expertSettings *min, expertSettings *max)
{
    if (!min || !max)
        return;
    // Matters most for this record, because an accepted expert block may lack up to twelve of its
    // lines.
    defaultProfileLoader::loadMinMaxExpertSettings(min, max);
    QFile file(defaultProfilePath());
    QTextStream ts;
    if (!openForReading(&file, &ts)) {
        m_bDefaultProfileValid = false;
        return;
    }
    bool ok
        = findAnchor(&ts, QStringLiteral("EXPERT_SETTINGS_MIN")) && readExpertSettings(&ts, min);
    if (ok) {
        ts.seek(0);
        ok = findAnchor(&ts, QStringLiteral("EXPERT_SETTINGS_MAX")) && readExpertSettings(&ts, max);
    }
    if (!ok)
        m_bDefaultProfileValid = false;
}

void txtProfileLoader::loadDefaultSupportSettings(supportSettings *min, supportSettings *max,
                                                  supportSettings *def)
{
    supportSettings scratchMin, scratchMax, scratchDef;
    // Each output may be null. A scratch record takes its place, so all three blocks are read and
    // the limits for def are at hand in any case.
    min = min ? min : &scratchMin;
    max = max ? max : &scratchMax;
    def = def ? def : &scratchDef;
    defaultProfileLoader::loadDefaultSupportSettings(min, max, def);
    QFile file(defaultProfilePath());
    QTextStream ts;
    if (!openForReading(&file, &ts)) {
        m_bDefaultProfileValid = false;
        return;
    }
    bool ok
        = findAnchor(&ts, QStringLiteral("SUPPORT_SETTINGS_MIN")) && readSupportSettings(&ts, min);
    if (ok) {
        ts.seek(0);
        ok = findAnchor(&ts, QStringLiteral("SUPPORT_SETTINGS_MAX"))
            && readSupportSettings(&ts, max);
    }
    if (ok) {
        ts.seek(0);
        ok = findAnchor(&ts, QStringLiteral("SUPPORT_SETTINGS_DEF_0"))
            && readSupportSettings(&ts, def);
    }
    if (!ok) {
        m_bDefaultProfileValid = false;
        return;
    }
    // Clamps def directly, since keepWithinLimits calls this very function for a support part and
    // would lead back here.
    const QStringList limited = keepWithin(def, *min, *max, supportFields);
    if (!limited.isEmpty())
        qDebug() << Q_FUNC_INFO << "out of range in" << defaultProfilePath()
                 << "- kept within the limits:" << limited;
}

// Clamps the parts that are not null, each to limits loaded anew through the functions above, so
// limits edited in the default profile file apply. path serves the log line alone.
void txtProfileLoader::keepWithinLimits(profileLoaderStruct s, const QString &path)
{
    QStringList limited;
    if (s.base) {
        baseSettings min, max;
        loadMinMaxBaseSettings(&min, &max);
        limited << keepWithin(s.base, min, max, baseFields);
    }
    if (s.advanced) {
        advancedSettings min, max;
        loadMinMaxAdvancedSettings(&min, &max);
        limited << keepWithin(s.advanced, min, max, advancedFields);
    }
    if (s.expert) {
        expertSettings min, max;
        loadMinMaxExpertSettings(&min, &max);
        limited << keepWithin(s.expert, min, max, expertFields);
    }
    if (s.support) {
        supportSettings min, max;
        // No default values are wanted here, and the null is replaced by a scratch record inside
        // the call.
        loadDefaultSupportSettings(&min, &max, nullptr);
        limited << keepWithin(s.support, min, max, supportFields);
    }
    if (!limited.isEmpty())
        qDebug() << Q_FUNC_INFO << "out of range in" << path << "- kept within the limits:"
                 << limited;
}

void txtProfileLoader::loadDefaultGCode(QStringList *start, QStringList *end)
{
    QStringList scratchStart, scratchEnd;
    start = start ? start : &scratchStart;
    end = end ? end : &scratchEnd;
    // readGCode appends, so old entries would otherwise stay in front of the new ones.
    start->clear();
    end->clear();
    QFile file(defaultProfilePath());
    QTextStream ts;
    if (!openForReading(&file, &ts)) {
        defaultProfileLoader::loadDefaultGCode(start, end);
        m_bDefaultProfileValid = false;
        return;
    }
    // Missing G-code blocks are no reason to rewrite the file.
    if (!readGCode(&ts, start, QLatin1String(kStartGCodeAnchor))
        || !readGCode(&ts, end, QLatin1String(kEndGCodeAnchor)))
        defaultProfileLoader::loadDefaultGCode(start, end);
}

// ---------------------------------------------------------------------------
// Predefined sets and profile files

QStringList txtProfileLoader::getPredefinedSettingsList()
{
    QStringList names;
    const QDir dir(CGlobalSettings::getProfilePath());
    const QStringList files = dir.entryList(QStringList { QLatin1Char('*') + m_sExtension },
                                            QDir::Files, QDir::Unsorted);
    for (const QString &file : files) {
        // Leaves out the default profile, the support file and deleted sets, whose names start
        // differently. The size test keeps the length computed below from going negative.
        if (!file.startsWith(m_sPrefix) || file.size() < m_sPrefix.size() + m_sExtension.size())
            continue;
        // For "_~qM~_fast.qmpro", 16 characters long with prefix and extension of 6 each, this
        // takes 4 characters from position 6: "fast".
        const QString name
            = file.mid(m_sPrefix.size(), file.size() - m_sPrefix.size() - m_sExtension.size());
        // A file copied in by hand under a name no dialog accepts could not
        // be loaded or deleted by name; leave it out of the list.
        if (!checkSetName(name)) {
            qDebug() << Q_FUNC_INFO << "skipping" << file;
            continue;
        }
        names.append(name);
    }
    // Put first without looking for a file; the sets behind it come in whatever order the folder
    // listing gives.
    names.prepend(QStringLiteral("default"));
    return names;
}

// True only when the named set was read in full. Otherwise fallback values are loaded and false is
// returned, so false does not mean that the records were left unchanged.
bool txtProfileLoader::loadPredefinedSettings(const QString &name, profileLoaderStruct s)
{
    if (s.endGCode)
        s.endGCode->clear();
    if (s.startGCode)
        s.startGCode->clear();
    // Stands until a set was read completely or loadDefaultSettings puts its own name here.
    m_sSettingsName = QStringLiteral("default");

    QString reason;
    QFile file;
    QTextStream ts;
    if (!checkSetName(name, &reason)) {
        qDebug() << Q_FUNC_INFO << "refused settings name" << name << reason;
    } else {
        file.setFileName(setFilePath(name));
        if (openForReading(&file, &ts)) {
            // Lets a caller pass null parts while each of the six is still read and checked.
            Targets t(s);
            bool ok = findAnchor(&ts, QStringLiteral("BASE_SETTINGS_DEF_0"))
                && readBaseSettings(&ts, t.p.base);
            if (ok) {
                ts.seek(0);
                ok = findAnchor(&ts, QStringLiteral("ADVANCED_SETTINGS_DEF_0"))
                    && readAdvancedSettings(&ts, t.p.advanced);
            }
            if (ok) {
                ts.seek(0);
                ok = findAnchor(&ts, QStringLiteral("EXPERT_SETTINGS_DEF_0"))
                    && readExpertSettings(&ts, t.p.expert);
            }
            if (ok) {
                ts.seek(0);
                ok = findAnchor(&ts, QStringLiteral("SUPPORT_SETTINGS_DEF_0"))
                    && readSupportSettings(&ts, t.p.support);
            }
            ok = ok && readGCode(&ts, t.p.startGCode, QLatin1String(kStartGCodeAnchor));
            ok = ok && readGCode(&ts, t.p.endGCode, QLatin1String(kEndGCodeAnchor));
            if (ok) {
                m_sSettingsName = name;
                keepWithinLimits(t.p, file.fileName());
                return true;
            }
            qDebug() << Q_FUNC_INFO << "damaged settings file" << file.fileName();
            // A file that opened but proved damaged leads straight to the built-in profile 0. A
            // refused name or a file that did not open goes on to the default profile file below.
            defaultProfileLoader::loadDefaultSettings(0, &s);
            return false;
        }
    }

    qDebug() << Q_FUNC_INFO << "Error" << name << "Try to load default settings from ini file";
    // Also replaces m_sSettingsName with the name of default profile 0.
    loadDefaultSettings(0, s);
    loadDefaultGCode(s.startGCode, s.endGCode);
    return false;
}

bool txtProfileLoader::savePredefinedSettings(const QString &name, profileLoaderStruct s)
{
    QString reason;
    if (!checkSetName(name, &reason)) {
        qDebug() << Q_FUNC_INFO << "refused settings name" << name << reason;
        return false;
    }
    return writeProfileFile(setFilePath(name), s);
}

// Takes the path as given, without the name rules or the prefix, so the file can lie in any
// folder.
bool txtProfileLoader::saveSettings(const QString &path, profileLoaderStruct s)
{
    return writeProfileFile(path, s);
}

bool txtProfileLoader::writeProfileFile(const QString &path, profileLoaderStruct s)
{
    // Loading a set fails when one of its blocks is missing, so an incomplete bundle is turned
    // away before the file is opened.
    if (!s.base || !s.advanced || !s.expert || !s.support || !s.startGCode || !s.endGCode) {
        qDebug() << Q_FUNC_INFO << "incomplete profile, not writing" << path;
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug() << Q_FUNC_INFO << "cannot create" << path << file.errorString();
        return false;
    }
    QTextStream ts(&file);
    ts.setCodec("UTF-8");
    // Uses the anchors of default profile 0, the same ones loadPredefinedSettings looks for.
    const bool ok = saveBaseSettings(&ts, s.base, QStringLiteral("BASE_SETTINGS_DEF_0"))
        && saveAdvancedSettings(&ts, s.advanced, QStringLiteral("ADVANCED_SETTINGS_DEF_0"))
        && saveExpertSettings(&ts, s.expert, QStringLiteral("EXPERT_SETTINGS_DEF_0"))
        && saveSupportSettings(&ts, s.support, QStringLiteral("SUPPORT_SETTINGS_DEF_0"))
        && saveGCode(&ts, s.startGCode, QLatin1String(kStartGCodeAnchor))
        && saveGCode(&ts, s.endGCode, QLatin1String(kEndGCodeAnchor));
    // Without a commit the old file stays as it was.
    if (!ok || !file.commit()) {
        qDebug() << Q_FUNC_INFO << "cannot write" << path << file.errorString();
        return false;
    }
    return true;
}

// Renames the files instead of removing them, so restorePredefinedSettings can bring them back. A
// name that fails makes the result false but does not stop the others.
bool txtProfileLoader::deletePredefinedSettings(const QStringList &names)
{
    bool all = true;
    for (const QString &name : names) {
        QString reason;
        if (!checkSetName(name, &reason)) {
            qDebug() << Q_FUNC_INFO << "refused settings name" << name << reason;
            all = false;
            continue;
        }
        const QString live = setFilePath(name);
        const QString marked = deletedSetFilePath(name);
        // Tested before the older deleted file is touched: without a live set, that file is the
        // one copy left to restore.
        if (!QFileInfo::exists(live)) {
            all = false;
            continue;
        }
        // An older deletion of a set of the same name gives way, so that
        // deleting always takes the live set away.
        if (QFileInfo::exists(marked))
            QFile::remove(marked);
        if (!QFile::rename(live, marked)) {
            qDebug() << Q_FUNC_INFO << "cannot delete" << live;
            all = false;
        }
    }
    return all;
}

bool txtProfileLoader::restorePredefinedSettings(const QStringList &names)
{
    // Rests on QFile::rename refusing to replace an existing file: where a live set of that name
    // exists, the call fails, the deleted one keeps its mark and the result turns false.
    bool all = true;
    for (const QString &name : names) {
        if (!checkSetName(name)) {
            all = false;
            continue;
        }
        // A set saved under the same name since the deletion stays.
        if (!QFile::rename(deletedSetFilePath(name), setFilePath(name)))
            all = false;
    }
    return all;
}

// Imports a profile file: derives a set name from its file name, copies the file under that name
// into the profile folder and loads it from there like any other set.
bool txtProfileLoader::loadSettings(const QString &path, profileLoaderStruct s)
{
    QString base = QFileInfo(path).fileName();
    if (path.contains(m_sExtension))
        base.chop(m_sExtension.size());

    // A file name cannot hold "/", but it can hold everything else a set
    // name must not: make it a name the set operations accept.
    base.replace(QLatin1Char('\\'), QLatin1Char('_'));
    base.remove(QLatin1String(builtInSetMarker));
    // Catches spellings such as "fast.QMPRO", which the case-sensitive test above lets through.
    base.remove(m_sExtension, Qt::CaseInsensitive);
    // One pass is not enough: "a...b" becomes "a..b" and only then "a.b". It follows the removals
    // because those can bring two dots together, as in "a..QMPRO.b".
    while (base.contains(QLatin1String("..")))
        base.replace(QLatin1String(".."), QLatin1String("."));
    for (QChar &c : base) {
        if (c.unicode() < 0x20)
            c = QLatin1Char('_');
    }

    QString name = base;
    // Counts up from the unchanged base until no file has the name: with "fast" and "fast(1)"
    // taken, the import becomes "fast(2)". An existing set is thus not overwritten.
    for (int k = 1; QFileInfo::exists(setFilePath(name)); ++k)
        name = base + QStringLiteral("(%1)").arg(k);

    bool copied = false;
    QFile source(path);
    if (source.open(QIODevice::ReadOnly)) {
        // Copied as raw bytes, so encoding and line ends reach the new file unchanged.
        const QByteArray bytes = source.readAll();
        QSaveFile target(setFilePath(name));
        // commit comes last, so a read error or a short write leaves no new file behind.
        copied = source.error() == QFileDevice::NoError && target.open(QIODevice::WriteOnly)
            && target.write(bytes) == bytes.size() && target.commit();
    }
    if (!copied)
        qDebug() << Q_FUNC_INFO << "cannot import" << path << "as" << name;

    // Called even when the copy failed: no file has this name then, so the default values are
    // loaded and the caller's records are still filled. The result is false in that case.
    const bool loaded = loadPredefinedSettings(name, s);
    return copied && loaded;
}
