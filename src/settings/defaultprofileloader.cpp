/*
 * Supplies print settings that need no file: default values, field limits, start and end G-code,
 * and the choice texts. Callers pass in records or lists they own and the methods write constants
 * into them, while the string members are filled by the constructor and handed out by the getters.
 * Loading by path or by set name ends in loadDefaultSettings(0); saving ends in a plain false.
 * These steps call each other through virtual methods, so a derived loader that overrides one also
 * changes the methods built on it. G-code is kept as arrays of lines and joined on request.
 */
#include "defaultprofileloader.h"

#include <QCoreApplication>
#include <QObject>

namespace {

// Joins G-code lines with CR LF; the end texts also close their last line.
QString crlfText(const char *const *lines, int count, bool closeLastLine)
{
    // With the lines "a" and "b" the result is "a\r\nb", or "a\r\nb\r\n" when closeLastLine is
    // set. An empty entry becomes a blank line, and a count of 0 gives an empty text in both
    // cases.
    QString text;
    for (int i = 0; i < count; ++i) {
        text += QLatin1String(lines[i]);
        if (i + 1 < count || closeLastLine)
            text += QLatin1String("\r\n");
    }
    return text;
}

// The names in braces are placeholders that stay in the text as they are; nothing here replaces
// them. A changed spelling would therefore reach whoever fills them in as an unknown name.
const char *const startOneExtruder[] = {
    ";Sliced at: {day} {date} {time}",
    ";Basic settings: Layer height: {layer_height} Walls: {wall_thickness} Fill: {fill_density}",
    ";Print time: {print_time}",
    ";Filament used: {filament_amount}m {filament_weight}g",
    ";Filament cost: {filament_cost}",
    "G21        ;metric values",
    "G90        ;absolute positioning",
    "M107       ;start with the fan off",
    "",
    "G28 X0 Y0  ;move X/Y to min endstops",
    "G28 Z0     ;move Z to min endstops",
    "",
    "G1 Z15.0 F{travel_speed} ;move the platform down 15mm",
    "",
    "G92 E0                  ;zero the extruded length",
    "G1 F200 E3              ;extrude 3mm of feed stock",
    "G92 E0                  ;zero the extruded length again",
    "G1 F{travel_speed}",
    "M117 Printing...",
};

// T1 is primed first and then pulled back, and T0 comes last so that it is the active extruder
// when the print begins. The minus sign stands before the placeholder, so the amount filled in has
// to be positive: 16.5 gives E-16.5. The G92 E0 after T0 matters because positions are absolute;
// without it, the move to E10 would start from the pulled-back position and not from zero.
const char *const startTwoExtruders[] = {
    ";Sliced at: {day} {date} {time}",
    ";Basic settings: Layer height: {layer_height} Walls: {wall_thickness} Fill: {fill_density}",
    ";Print time: {print_time}",
    ";Filament used: {filament_amount}m {filament_weight}g",
    ";Filament cost: {filament_cost}",
    "G21        ;metric values",
    "G90        ;absolute positioning",
    "M107       ;start with the fan off",
    "",
    "G28 X0 Y0  ;move X/Y to min endstops",
    "G28 Z0     ;move Z to min endstops",
    "",
    "G1 Z15.0 F{travel_speed} ;move the platform down 15mm",
    "",
    "T1",
    "G92 E0                  ;zero the extruded length",
    "G1 F200 E10             ;extrude 10mm of feed stock",
    "G92 E0                  ;zero the extruded length again",
    "G1 F200 E-{retraction_dual_amount}",
    "",
    "T0",
    "G92 E0                  ;zero the extruded length",
    "G1 F200 E10             ;extrude 10mm of feed stock",
    "G92 E0                  ;zero the extruded length again",
    "G1 F{travel_speed}",
    "M117 Printing...",
};

// Two adjacent literals with no comma between them form one array entry. A comma added there would
// turn the rest of a G-code comment into a line of its own, without the leading semicolon. G91
// makes the E, Z, X and Y values offsets, so the two retractions add up to 6 mm, and G90 at the
// end returns to absolute positions.
const char *const endOneExtruder[] = {
    ";End GCode",
    "M104 S0                     ;extruder heater off",
    "M140 S0                     ;heated bed heater off (if you have it)",
    "",
    "G91                                    ;relative positioning",
    "G1 E-1 F300                            ;retract the filament a bit before lifting the "
    "nozzle, to release some of the pressure",
    "G1 Z+0.5 E-5 X-20 Y-20 F{travel_speed} ;move Z up a bit and retract filament even more",
    "G28 X0 Y0                              ;move X/Y to min endstops, so the head is out of "
    "the way",
    "",
    "M84                         ;steppers off",
    "G90                         ;absolute positioning",
};

// Both heaters are named with T0 and T1, since M104 without a tool number acts on the active
// extruder alone and would leave the other one hot.
const char *const endTwoExtruders[] = {
    ";End GCode",
    "M104 T0 S0                     ;extruder heater off",
    "M104 T1 S0                     ;extruder heater off",
    "M140 S0                     ;heated bed heater off (if you have it)",
    "",
    "G91                                    ;relative positioning",
    "G1 E-1 F300                            ;retract the filament a bit before lifting the "
    "nozzle, to release some of the pressure",
    "G1 Z+0.5 E-5 X-20 Y-20 F{travel_speed} ;move Z up a bit and retract filament even more",
    "G28 X0 Y0                              ;move X/Y to min endstops, so the head is out of "
    "the way",
    "",
    "M84                         ;steppers off",
    "G90                         ;absolute positioning",
};

// Taking the array by reference lets the compiler deduce N, so a line added to a G-code table is
// counted without further edits. A plain pointer does not compile here, which keeps a wrong count
// from slipping in.
template<size_t N> constexpr int lineCount(const char *const (&)[N])
{
    return int(N);
}

// The parameter type accepts arrays of exactly four values, one for each extruder that the
// numExtrusion limit of 4 permits.
void fillArray(double (&a)[4], double v)
{
    for (double &x : a)
        x = v;
}

// The built-in choices. They are stored in English (the support list file
// keeps them so) and translated where they are shown.
const char *const kSupportTypes[]
    = { QT_TRANSLATE_NOOP("defaultProfileLoader", "None"),
        QT_TRANSLATE_NOOP("defaultProfileLoader", "Everywhere"),
        QT_TRANSLATE_NOOP("defaultProfileLoader", "Touching buildplate") };
// QT_TRANSLATE_NOOP only marks a text for the translation catalogue and leaves the English literal
// in the array. Its context has to stay the same as the one used in translatedChoice(), or the
// lookup will not find the entry.
const char *const kSectionalShapes[] = { QT_TRANSLATE_NOOP("defaultProfileLoader", "triangle"),
                                         QT_TRANSLATE_NOOP("defaultProfileLoader", "square"),
                                         QT_TRANSLATE_NOOP("defaultProfileLoader", "hexagon"),
                                         QT_TRANSLATE_NOOP("defaultProfileLoader", "circle") };
const char *const kPlatformAdhesionTypes[] = { QT_TRANSLATE_NOOP("defaultProfileLoader", "None"),
                                               QT_TRANSLATE_NOOP("defaultProfileLoader", "Brim"),
                                               QT_TRANSLATE_NOOP("defaultProfileLoader", "Raft") };
const char *const kCombingChoices[] = { QT_TRANSLATE_NOOP("defaultProfileLoader", "Off"),
                                        QT_TRANSLATE_NOOP("defaultProfileLoader", "All"),
                                        QT_TRANSLATE_NOOP("defaultProfileLoader", "No Skin") };
const char *const kStructureTypes[] = { QT_TRANSLATE_NOOP("defaultProfileLoader", "Grid"),
                                        QT_TRANSLATE_NOOP("defaultProfileLoader", "Lines") };

// The support types, for instance, become "None; Everywhere; Touching buildplate". A choice must
// not contain "; " itself, because it could no longer be told apart from two choices.
template<size_t N> QString choiceList(const char *const (&choices)[N])
{
    QStringList list;
    for (const char *c : choices)
        list << QLatin1String(c);
    return list.join(QLatin1String("; "));
}

} // namespace

// Expects a single choice such as "Brim", not the joined list, since the catalogue has an entry
// for each choice separately. The language in force at the time of the call decides the result, so
// the stored English text stays usable after a language change.
QString defaultProfileLoader::translatedChoice(const QString &choice)
{
    // A choice renamed in the support list file is no catalogue text: it
    // comes back as it is.
    return QCoreApplication::translate("defaultProfileLoader", choice.toUtf8().constData());
}

// The lists are joined here once and kept in protected members. The getters return what those
// members hold at the time of the call, so a derived loader can replace a text without overriding
// its getter.
defaultProfileLoader::defaultProfileLoader()
    : m_sExtension(),
      m_sSettingsName(QStringLiteral("default")),
      m_sSupportType(choiceList(kSupportTypes)),
      m_sSectionalShape(choiceList(kSectionalShapes)),
      m_sPlatformAdhesionType(choiceList(kPlatformAdhesionTypes)),
      m_sEnableCombing(choiceList(kCombingChoices)),
      m_sStructureType(choiceList(kStructureTypes))
{ }

QString defaultProfileLoader::getSupportType()
{
    return m_sSupportType;
}

QString defaultProfileLoader::getPlatformAdhesionType()
{
    return m_sPlatformAdhesionType;
}

QString defaultProfileLoader::getSectionalShape()
{
    return m_sSectionalShape;
}

QString defaultProfileLoader::getEnableCombing()
{
    return m_sEnableCombing;
}

QString defaultProfileLoader::getStructureType()
{
    return m_sStructureType;
}

// The name is a literal of its own and does not follow m_sSettingsName if a derived class changes
// that member.
QStringList defaultProfileLoader::getPredefinedSettingsList()
{
    return QStringList { QStringLiteral("default") };
}

// The struct arrives by value, but its members are pointers, so writing through the local copy
// still fills the caller's records. A null member is skipped and does not make the load fail.
bool defaultProfileLoader::loadSettings(const QString &path, profileLoaderStruct s)
{
    Q_UNUSED(path)
    return loadDefaultSettings(0, &s);
}

bool defaultProfileLoader::saveSettings(const QString &path, profileLoaderStruct s)
{
    Q_UNUSED(path)
    Q_UNUSED(s)
    return false;
}

// Index 0 gives "Quality Normal", 1 gives "Quality High", and 2 gives "Default Settings (2)", each
// in translated form. A negative index gives an empty string. A name for an index does not mean
// that loadDefaultSettings() has values for it.
QString defaultProfileLoader::getDefaultProfileName(int i)
{
    if (i < 0)
        return QString();
    // Both names are one catalogue text, so a translation has to keep the line break and the
    // order. Keeping empty parts stops a blank first line from moving the second name to index 0;
    // a translation with too few lines falls through to the numbered name.
    const QStringList names
        = QObject::tr("Quality Normal\nQuality High").split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    if (i < names.size())
        return names.at(i);
    return QObject::tr("Default Settings (%1)").arg(i);
}

bool defaultProfileLoader::loadDefaultSettings(int i, profileLoaderStruct *s)
{
    if (i != 0 && i != 1)
        return false;
    if (!s)
        return false;
    // The two profiles differ in four fields: profile 1 raises ShellThickness from 1 to 1.5,
    // lowers InfillSpeed and Inset0Speed from 80 to 50, and lowers InsetxSpeed from 80 to 25.
    // LayerHeight is 0.1 in both.
    const bool high = i == 1;

    // Callers that only want some records leave the others null.
    if (s->base) {
        baseSettings &b = *s->base;
        b.LayerHeight = 0.1;
        b.ShellThickness = high ? 1.5 : 1;
        b.BottomTopThickness = 0.3;
        b.FillDensity = 25;
        b.PrintSpeed = 50;
        // All four slots get a temperature although numExtrusion starts at 1, so switching to more
        // extruders does not meet an unset value.
        fillArray(b.PrintingTemperature, 220);
        b.supportType = 0;
        b.platformAdhesionType = 0;
        b.enableRetraction = 1;
        b.PrintBedTemperature = 70;
        b.supportDualExtrusionType = 0;
        b.predefinedSettings = 0;
        b.numExtrusion = 1;
        b.AutoLevel = false;
        b.LayerSurfaceType = 0;
    }

    if (s->advanced) {
        advancedSettings &a = *s->advanced;
        a.NozzleSize = 0.5;
        a.RetractionSpeed = 120;
        a.RetractionDistance = 9;
        a.RetractionDualAmount = 16.5;
        a.InitialLayerThickness = 0.3;
        a.CutOffObjectBottom = 0;
        a.DualExtrusionOverlap = 0.2;
        a.TravelSpeed = 150;
        a.BottomLayerSpeed = 20;
        a.InfillSpeed = high ? 50 : 80;
        a.SolidareaSpeed = 50;
        a.Inset0Speed = high ? 50 : 80;
        a.InsetxSpeed = high ? 25 : 80;
        a.MinimalLayerTime = 5;
        a.EnableCoolingFan = 1;
    }

    if (s->expert) {
        expertSettings &e = *s->expert;
        e.LineCount = 1;
        e.StartDistance = 3;
        e.FanOnLayerNumber = 0;
        // Minimum and maximum are equal, which leaves no span between them until one of the two is
        // changed.
        e.FanSpeedMin = 100;
        e.FanSpeedMax = 100;
        e.MinimumSpeed = 10;
        e.CoolHeadLift = false;
        e.SolidInfillTop = true;
        e.SolidInfillBottom = true;
        e.InfillOverlap = 15;
        e.MaterialAmount = 75;
        e.BrimLineAmount = 20;
        e.ExtraMargin = 5;
        e.LineSpacing = 1;
        e.BaseThickness = 0.3;
        e.BaseLineWidth = 0.7;
        e.InterfaceThickness = 0.2;
        e.InterfaceLineWidth = 0.2;
        e.CombineTypeA = false;
        e.CombineTypeB = false;
        e.KeepOpenFaces = false;
        e.ExtensiveStitching = false;
        // As with the temperatures, each of the four slots is filled, whatever the number of
        // extruders in use.
        fillArray(e.FilamentDiameter, 1.75);
        e.FilamentFlow = 100;
        e.MinLength = 150;
        e.SupportXYDistance = 0.7;
        e.SupportZDistance = 0.15;
        e.RetractioMinTravel = 1.5;
        e.RetractionCombing = 1;
        e.RetractionMinExtrusion = 0.5;
        e.SpiralizeOuterContour = false;
        e.OnlyFollowMeshSurface = false;
        e.Airgap = 0;
        e.FirstLayerAirgap = 0.22;
        e.SurfaceLayers = 2;
        e.SurfaceLayerThickness = 0.27;
        e.SurfaceLayerLineWidth = 0.4;
        e.WipeTowerVolume = 15;
        e.RetractionHop = 0;
        e.FanFullHeight = 0.5;
        e.SupportAngle = 60;
        e.SupportType = 1;
    }
    return true;
}

// The name is passed on as the path, which this class ignores, so any name loads built-in profile
// 0. A derived loader that gives loadSettings() a real path has to decide here how a name maps to
// it.
bool defaultProfileLoader::loadPredefinedSettings(const QString &name, profileLoaderStruct s)
{
    return loadSettings(name, s);
}

bool defaultProfileLoader::savePredefinedSettings(const QString &name, profileLoaderStruct s)
{
    return saveSettings(name, s);
}

bool defaultProfileLoader::deletePredefinedSettings(const QStringList &names)
{
    // There are no sets here, so only an empty request succeeds.
    return names.isEmpty();
}

// Mirrors the deletion above: with no stored sets there is nothing to bring back, and an empty
// list counts as done.
bool defaultProfileLoader::restorePredefinedSettings(const QStringList &names)
{
    return names.isEmpty();
}

// Both records are needed, and if either is null the other stays untouched too. Fields without
// limits are not written, so they keep whatever the caller's records held before; they must not be
// read as limits.
void defaultProfileLoader::loadMinMaxBaseSettings(baseSettings *min, baseSettings *max)
{
    if (!min || !max)
        return;
    // supportDualExtrusionType, AutoLevel and LayerSurfaceType have no limits.
    min->LayerHeight = 0.01;
    max->LayerHeight = 100;
    min->ShellThickness = 0.01;
    max->ShellThickness = 100;
    min->BottomTopThickness = 0.01;
    max->BottomTopThickness = 100;
    min->FillDensity = 0;
    max->FillDensity = 100;
    min->PrintSpeed = 1;
    max->PrintSpeed = 1000;
    fillArray(min->PrintingTemperature, 0);
    fillArray(max->PrintingTemperature, 1000);
    // Both limits are 0 for these choice and switch fields, so they do not describe a usable
    // range. enableRetraction defaults to 1, for example, and clamping it to these limits would
    // turn it off.
    min->supportType = max->supportType = 0;
    min->platformAdhesionType = max->platformAdhesionType = 0;
    min->enableRetraction = max->enableRetraction = 0;
    min->PrintBedTemperature = 0;
    max->PrintBedTemperature = 1000;
    min->predefinedSettings = max->predefinedSettings = 0;
    // The upper limit matches the four-element temperature and diameter arrays; raising it
    // requires larger arrays and a wider fillArray().
    min->numExtrusion = 1;
    max->numExtrusion = 4;
}

void defaultProfileLoader::loadMinMaxAdvancedSettings(advancedSettings *min, advancedSettings *max)
{
    if (!min || !max)
        return;
    min->NozzleSize = 0.1;
    max->NozzleSize = 10;
    min->RetractionSpeed = 0.1;
    max->RetractionSpeed = 1000;
    min->RetractionDistance = 0;
    max->RetractionDistance = 100;
    min->RetractionDualAmount = 0;
    max->RetractionDualAmount = 1000;
    min->InitialLayerThickness = 0;
    max->InitialLayerThickness = 100;
    min->CutOffObjectBottom = 0;
    max->CutOffObjectBottom = 100;
    min->DualExtrusionOverlap = 0;
    max->DualExtrusionOverlap = 100;
    min->TravelSpeed = 0.1;
    max->TravelSpeed = 1000;
    min->BottomLayerSpeed = 0.1;
    max->BottomLayerSpeed = 1000;
    // Zero lies within the limits of these four speeds, whereas travel and bottom layer speed
    // start at 0.1. Code that divides by one of the four has to handle 0 itself.
    min->InfillSpeed = 0;
    max->InfillSpeed = 1000;
    min->SolidareaSpeed = 0;
    max->SolidareaSpeed = 1000;
    min->Inset0Speed = 0;
    max->Inset0Speed = 1000;
    min->InsetxSpeed = 0;
    max->InsetxSpeed = 1000;
    min->MinimalLayerTime = 0;
    max->MinimalLayerTime = 100;
    min->EnableCoolingFan = 0;
    max->EnableCoolingFan = 1;
}

void defaultProfileLoader::loadMinMaxExpertSettings(expertSettings *min, expertSettings *max)
{
    if (!min || !max)
        return;
    // SpiralizeOuterContour, OnlyFollowMeshSurface and SupportType have no limits.
    min->LineCount = 0;
    max->LineCount = 100;
    min->StartDistance = 0;
    max->StartDistance = 100;
    min->FanOnLayerNumber = 0;
    max->FanOnLayerNumber = 1000;
    min->FanSpeedMin = 0;
    max->FanSpeedMin = 100;
    min->FanSpeedMax = 0;
    max->FanSpeedMax = 100;
    min->MinimumSpeed = 0;
    max->MinimumSpeed = 1000;
    // The switches get false as both limits, although SolidInfillTop and SolidInfillBottom default
    // to true, so these pairs are no range to clamp into either.
    min->CoolHeadLift = max->CoolHeadLift = false;
    min->SolidInfillTop = max->SolidInfillTop = false;
    min->SolidInfillBottom = max->SolidInfillBottom = false;
    min->InfillOverlap = 0;
    max->InfillOverlap = 100;
    min->MaterialAmount = 0;
    max->MaterialAmount = 100;
    min->BrimLineAmount = 0;
    max->BrimLineAmount = 1000;
    min->ExtraMargin = 0;
    max->ExtraMargin = 1000;
    min->LineSpacing = 0;
    max->LineSpacing = 1000;
    min->BaseThickness = 0;
    max->BaseThickness = 1000;
    min->BaseLineWidth = 0;
    max->BaseLineWidth = 1000;
    min->InterfaceThickness = 0;
    max->InterfaceThickness = 1000;
    min->InterfaceLineWidth = 0;
    max->InterfaceLineWidth = 1000;
    min->CombineTypeA = max->CombineTypeA = false;
    min->CombineTypeB = max->CombineTypeB = false;
    min->KeepOpenFaces = max->KeepOpenFaces = false;
    min->ExtensiveStitching = max->ExtensiveStitching = false;
    // The lower limit is above zero, so a diameter within the limits can be used as a divisor.
    fillArray(min->FilamentDiameter, 0.01);
    fillArray(max->FilamentDiameter, 10);
    min->FilamentFlow = 0;
    max->FilamentFlow = 100;
    min->MinLength = 0;
    // The default MinLength of 150 sits exactly on this upper limit, as the default FilamentFlow
    // of 100 does on its own. Lowering either maximum would put the built-in profiles out of
    // range.
    max->MinLength = 150;
    min->SupportXYDistance = 0;
    max->SupportXYDistance = 1000;
    min->SupportZDistance = 0;
    max->SupportZDistance = 1000;
    min->RetractioMinTravel = 0;
    max->RetractioMinTravel = 1000;
    min->RetractionCombing = max->RetractionCombing = 0;
    min->RetractionMinExtrusion = 0;
    max->RetractionMinExtrusion = 1000;
    min->Airgap = 0;
    max->Airgap = 100;
    min->FirstLayerAirgap = 0;
    max->FirstLayerAirgap = 100;
    min->SurfaceLayers = 0;
    max->SurfaceLayers = 1000;
    min->SurfaceLayerThickness = 0;
    max->SurfaceLayerThickness = 1000;
    min->SurfaceLayerLineWidth = 0;
    max->SurfaceLayerLineWidth = 1000;
    min->WipeTowerVolume = 0;
    max->WipeTowerVolume = 1000;
    min->RetractionHop = 0;
    max->RetractionHop = 1000;
    min->FanFullHeight = 0;
    max->FanFullHeight = 1000;
    min->SupportAngle = 0;
    max->SupportAngle = 90;
}

void defaultProfileLoader::loadDefaultSupportSettings(supportSettings *min, supportSettings *max,
                                                      supportSettings *def)
{
    // Each pointer is checked separately, so a caller may ask for just one of the three records.
    // The values are assigned by position, and reordering the fields of supportSettings would
    // shift them without an error. Every default lies within its limits: the fourth value is 1 in
    // a range of 1 to 10.
    if (min)
        *min = supportSettings { 0, 1, 1, 1, 1, 1, 1 };
    if (max)
        *max = supportSettings { 0, 10, 10, 10, 10, 10, 10 };
    if (def)
        *def = supportSettings { 0, 5, 5, 1, 5, 3, 5 };
}

// Clearing first keeps the position meaningful: index 0 is the text for one extruder and index 1
// the text for two. The lists end there although numExtrusion may reach 4, so check the size
// before indexing with a larger count.
void defaultProfileLoader::loadDefaultGCode(QStringList *start, QStringList *end)
{
    if (start) {
        start->clear();
        *start << builtInStartGCode(1) << builtInStartGCode(2);
    }
    if (end) {
        end->clear();
        *end << builtInEndGCode(1) << builtInEndGCode(2);
    }
}

// The text ends right after "M117 Printing..." with no line break, so anything appended needs one
// first. A count other than 1 or 2 gives an empty string, not the nearest text.
QString defaultProfileLoader::builtInStartGCode(int extruders)
{
    if (extruders == 1)
        return crlfText(startOneExtruder, lineCount(startOneExtruder), false);
    if (extruders == 2)
        return crlfText(startTwoExtruders, lineCount(startTwoExtruders), false);
    return QString();
}

// Unlike the start text, this one closes its last line, so more G-code can follow directly.
QString defaultProfileLoader::builtInEndGCode(int extruders)
{
    if (extruders == 1)
        return crlfText(endOneExtruder, lineCount(endOneExtruder), true);
    if (extruders == 2)
        return crlfText(endTwoExtruders, lineCount(endTwoExtruders), true);
    return QString();
}
