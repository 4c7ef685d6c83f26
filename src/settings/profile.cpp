/*
 * Turns the settings records into what the slicer is given: a list of key and value arguments,
 * with start and end G-code whose tags are filled in. createSlicerSettingsList() drives the work:
 * it takes line width, line count and solid layers from the calculate methods, and sends the
 * G-code texts through addCommandToStartGCode() and replaceTagMatch(). These methods are const and
 * read the same member records, so one call sees one consistent set as long as nothing changes the
 * records meanwhile. Lengths are kept in millimetres and converted to whole micrometres on output.
 */
#include "profile.h"

#include <QHash>
#include <QLocale>

#include <climits>
#include <cmath>

namespace {

// Below this a nozzle or layer height would make the wall and solid-layer
// formulas divide by zero or by a negative number.
const double kMinDivisor = 0.0001;

// Keeps the count usable as a loop bound over the four printing temperatures.
int clampedExtruders(int count)
{
    return count < 1 ? 1 : (count > 4 ? 4 : count);
}

} // namespace

profile::profile() : QObject(nullptr) { }

profile::~profile() = default;

// Converting a double outside the range of int is undefined in C++, so such values are pinned to
// the nearest limit first, and NaN becomes 0.
int profile::truncated(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return int(value);
}

// The fraction is cut off, not rounded: 0.1234 mm gives 123.
int profile::micrometres(double millimetres)
{
    return truncated(millimetres * 1000.0);
}

int profile::micrometres(float millimetres)
{
    // Scaled in single precision first, as the offsets are stored.
    return truncated(double(millimetres * 1000.0f));
}

// Six significant digits are kept, so 0.35 stays "0.35" but 1234567 turns into "1.23457e+06".
QString profile::real(double value)
{
    // Same digits as printf's %g, but never the user's decimal comma.
    return QString::number(value, 'g', 6);
}

float profile::getFilamentDiameter(int i) const
{
    return i >= 0 && i < 4 ? float(m_expertSettings.FilamentDiameter[i]) : 0.0f;
}

// Index 0 is the second extruder, since the first has no stored offset. An index outside 0 to 2
// gives 0 instead of reading past the array.
float profile::getExtruderOffsetX(int i) const
{
    return i >= 0 && i < 3 ? m_preferenceSettings.ExtruderOffset_X[i] : 0.0f;
}

float profile::getExtruderOffsetY(int i) const
{
    return i >= 0 && i < 3 ? m_preferenceSettings.ExtruderOffset_Y[i] : 0.0f;
}

// Collects the few values a preview needs in one result, so they all come from the same moment.
profilePreviewValues profile::previewValues() const
{
    profilePreviewValues v;
    v.layerHeight = getLayerHeight();
    v.machineWidth = getMachineWidth();
    v.machineDepth = getMachineDepth();
    for (int i = 0; i < 3; ++i) {
        v.extruderOffsetX[i] = m_preferenceSettings.ExtruderOffset_X[i];
        v.extruderOffsetY[i] = m_preferenceSettings.ExtruderOffset_Y[i];
    }
    return v;
}

// Divides the shell thickness into whole lines and returns the width of one. With a 0.4 nozzle, a
// shell of 0.8 gives two lines of 0.4 and a shell of 1.0 gives two of 0.5. The branches must stay
// in step with calculateLineCount(), as width times count should give the shell back.
double profile::calculateEdgeWidth() const
{
    const double w = m_baseSettings.ShellThickness;
    const double n = m_advancedSettings.NozzleSize;
    if (w < 0.01)
        return n;
    if (w < n)
        return w;
    // Written as a negated comparison so that a NaN nozzle size also ends here and not in the
    // division.
    if (!(n > kMinDivisor))
        return w; // no usable nozzle size: one line as wide as the shell
    // The small amount taken off the nozzle size keeps an exact multiple from falling one line
    // short through rounding: 0.8 / 0.3999 is just above 2.
    const int c = truncated(w / (n - kMinDivisor));
    if (c == 0)
        return n;
    const double e = w / c;
    // Lines wider than one and a half nozzles are split once more. A shell of 0.7 with a 0.4
    // nozzle starts as one line of 0.7, which exceeds 0.6, and ends as two of 0.35.
    return e > 1.5 * n ? w / (double(c) + 1.0) : e;
}

// Repeats the choices of calculateEdgeWidth() for the number of lines. A shell under 0.01 has no
// lines, although the width method still returns the nozzle size for it.
int profile::calculateLineCount() const
{
    const double w = m_baseSettings.ShellThickness;
    const double n = m_advancedSettings.NozzleSize;
    if (w < 0.01)
        return 0;
    if (w < n)
        return 1;
    if (!(n > kMinDivisor))
        return 1;
    int c = truncated(w / (n - kMinDivisor));
    if (c < 1)
        c = 1;
    // The extra line mirrors the split in calculateEdgeWidth(). The test for INT_MAX keeps c + 1
    // from overflowing.
    if (w / c > 1.5 * n)
        return c == INT_MAX ? c : c + 1;
    return c;
}

// Rounds up, so the layers reach at least the wanted thickness: 0.7 at a layer height of 0.2 is
// about 3.5 and gives 4. A thickness of 0 gives 0 layers, while an unusable layer height gives 1.
int profile::calculateSolidLayerCount() const
{
    const double h = m_baseSettings.LayerHeight;
    const double t = m_baseSettings.BottomTopThickness;
    if (h == 0.0 || !(h > kMinDivisor))
        return 1;
    return truncated(std::ceil(t / (h - kMinDivisor)));
}

// Returns a bit set, not a single action: if two preferences hold the same code, both bits are
// set. No match gives 0.
int profile::getMouseControl(unsigned buttons, unsigned modifiers) const
{
    unsigned m = modifiers;
    if (m == 0)
        m = 0x01000000u;
    const int code = int(buttons | (m >> 20));
    const preferenceSettings &p = m_preferenceSettings;
    int result = 0;
    if (code == p.MousePan)
        result |= 1;
    if (code == p.MouseRotate)
        result |= 2;
    if (code == p.MouseZoom)
        result |= 4;
    if (code == p.MouseObjDrag)
        result |= 8;
    if (code == p.MouseObjRot)
        result |= 16;
    if (code == p.MouseObjScale)
        result |= 32;
    return result;
}

// The clock is read once, so time, date and day in one text belong to the same moment.
QString profile::replaceTagMatch(const QString &text) const
{
    return replaceTagMatch(text, QDateTime::currentDateTime());
}

QString profile::replaceTagMatch(const QString &text, const QDateTime &now) const
{
    // Without a brace there can be no tag, so the large table below need not be built.
    if (!text.contains(QLatin1Char('{')))
        return text;

    const baseSettings &b = m_baseSettings;
    const advancedSettings &a = m_advancedSettings;
    const expertSettings &e = m_expertSettings;
    const preferenceSettings &p = m_preferenceSettings;
    const auto integer = [](int v) { return QString::number(v); };
    const auto flag = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };

    QHash<QString, QString> tags;
    tags.insert("time", now.time().toString(QStringLiteral("hh:mm:ss")));
    tags.insert("date", now.date().toString(QStringLiteral("dd.MM.yyyy")));
    // The day name follows the system's language, unlike the date and time above, which are
    // digits.
    tags.insert("day", QLocale::system().toString(now.date(), QStringLiteral("ddd")));
    // No print time or filament use is known at this point, so these three tags turn into other
    // markers instead of values.
    tags.insert("print_time", QStringLiteral("#P_TIME#"));
    tags.insert("filament_amount", QStringLiteral("#F_AMNT#"));
    tags.insert("filament_weight", QStringLiteral("#F_WGHT#"));
    tags.insert("filament_cost", QStringLiteral("none"));

    tags.insert("layer_height", real(b.LayerHeight));
    tags.insert("wall_thickness", real(b.ShellThickness));
    tags.insert("solid_layer_thickness", real(b.BottomTopThickness));
    tags.insert("fill_density", real(b.FillDensity));
    // G-code feedrates count per minute, so a stored 50 is written as 3000.
    tags.insert("print_speed", real(b.PrintSpeed * 60.0));
    // Tag names count from 1 and the array from 0: print_temperature_1 is entry 0.
    for (int i = 0; i < 4; ++i)
        tags.insert(QStringLiteral("print_temperature_%1").arg(i + 1),
                    real(b.PrintingTemperature[i]));
    tags.insert("support", integer(b.supportType));
    tags.insert("platform_adhesion", integer(b.platformAdhesionType));
    tags.insert("retraction_enable", integer(b.enableRetraction));
    tags.insert("print_bed_temperature", real(b.PrintBedTemperature));
    tags.insert("support_dual_extrusion", integer(b.supportDualExtrusionType));

    tags.insert("nozzle_size", real(a.NozzleSize));
    tags.insert("retraction_speed", real(a.RetractionSpeed * 60.0));
    tags.insert("retraction_amount", real(a.RetractionDistance));
    tags.insert("retraction_dual_amount", real(a.RetractionDualAmount));
    tags.insert("bottom_thickness", real(a.InitialLayerThickness));
    tags.insert("object_sink", real(a.CutOffObjectBottom));
    tags.insert("overlap_dual", real(a.DualExtrusionOverlap));
    tags.insert("travel_speed", real(a.TravelSpeed * 60.0));
    tags.insert("bottom_layer_speed", real(a.BottomLayerSpeed * 60.0));
    tags.insert("infill_speed", real(a.InfillSpeed));
    tags.insert("cool_min_layer_time", real(a.MinimalLayerTime));
    tags.insert("fan_enabled", integer(a.EnableCoolingFan));

    tags.insert("skirt_line_count", integer(e.LineCount));
    tags.insert("skirt_gap", real(e.StartDistance));
    tags.insert("fan_layer", integer(e.FanOnLayerNumber));
    tags.insert("fan_speed", integer(e.FanSpeedMin));
    tags.insert("fan_speed_max", integer(e.FanSpeedMax));
    // Widened before the multiplication, because a 32-bit int would overflow for speeds above
    // 35791394.
    tags.insert("cool_min_feedrate", QString::number(qint64(e.MinimumSpeed) * 60));
    tags.insert("cool_head_lift", flag(e.CoolHeadLift));
    tags.insert("solid_top", flag(e.SolidInfillTop));
    tags.insert("solid_bottom", flag(e.SolidInfillBottom));
    tags.insert("fill_overlap", integer(e.InfillOverlap));
    tags.insert("support_fill_rate", integer(e.MaterialAmount));
    tags.insert("brim_line_count", integer(e.BrimLineAmount));
    tags.insert("raft_margin", real(e.ExtraMargin));
    tags.insert("raft_line_spacing", real(e.LineSpacing));
    tags.insert("raft_base_thickness", real(e.BaseThickness));
    tags.insert("raft_base_linewidth", real(e.BaseLineWidth));
    tags.insert("raft_interface_thickness", real(e.InterfaceThickness));
    tags.insert("raft_interface_linewidth", real(e.InterfaceLineWidth));
    tags.insert("fix_horrible_union_all_type_a", flag(e.CombineTypeA));
    tags.insert("fix_horrible_union_all_type_b", flag(e.CombineTypeB));
    tags.insert("fix_horrible_use_open_bits", flag(e.KeepOpenFaces));
    tags.insert("fix_horrible_extensive_stitching", flag(e.ExtensiveStitching));
    for (int i = 0; i < 4; ++i)
        tags.insert(QStringLiteral("filament_diameter_%1").arg(i + 1), real(e.FilamentDiameter[i]));
    tags.insert("filament_flow", real(e.FilamentFlow));
    tags.insert("skirt_minimal_length", real(e.MinLength));
    tags.insert("support_xy_distance", real(e.SupportXYDistance));
    tags.insert("support_z_distance", real(e.SupportZDistance));
    tags.insert("retraction_min_travel", real(e.RetractioMinTravel));
    tags.insert("retraction_combing", integer(e.RetractionCombing));
    tags.insert("retraction_minimal_extrusion", real(e.RetractionMinExtrusion));
    tags.insert("spiralize", flag(e.SpiralizeOuterContour));
    tags.insert("simple_mode", flag(e.OnlyFollowMeshSurface));
    tags.insert("raft_airgap_all", real(e.Airgap));
    tags.insert("raft_airgap", real(e.FirstLayerAirgap));
    tags.insert("raft_surface_layers", integer(e.SurfaceLayers));
    tags.insert("raft_surface_thickness", real(e.SurfaceLayerThickness));
    tags.insert("raft_surface_linewidth", real(e.SurfaceLayerLineWidth));
    tags.insert("wipe_tower_volume", real(e.WipeTowerVolume));
    tags.insert("retraction_hop", real(e.RetractionHop));
    tags.insert("fan_full_height", real(e.FanFullHeight));
    tags.insert("support_angle", real(e.SupportAngle));
    tags.insert("support_type", integer(e.SupportType));

    tags.insert("steps_per_e", integer(p.E_Step));
    tags.insert("machine_width", integer(p.MachineWidth));
    tags.insert("machine_depth", integer(p.MachineDepth));
    tags.insert("machine_height", integer(p.MachineHeight));
    tags.insert("extruder_amount", integer(p.ExtruderCount));
    tags.insert("has_heated_bed", flag(p.HeatedBed));
    tags.insert("extruder_head_size_min_x", real(p.HeadSizeXmin));
    tags.insert("extruder_head_size_min_y", real(p.HeadSizeYmin));
    tags.insert("extruder_head_size_max_x", real(p.HeadSizeXmax));
    tags.insert("extruder_head_size_max_y", real(p.HeadSizeYmax));
    tags.insert("extruder_head_size_height", real(p.GantryHeight));
    tags.insert("filament_physical_density", real(p.Density));
    tags.insert("filament_cost_kg", real(p.CostKg));
    tags.insert("filament_cost_meter", real(p.CostM));
    for (int i = 0; i < 3; ++i) {
        // The number in the tag is the array index plus one, not the extruder number:
        // extruder_offset_x_1 is the offset of the second extruder.
        tags.insert(QStringLiteral("extruder_offset_x_%1").arg(i + 1), real(p.ExtruderOffset_X[i]));
        tags.insert(QStringLiteral("extruder_offset_y_%1").arg(i + 1), real(p.ExtruderOffset_Y[i]));
    }

    // One pass: a brace opens a tag only when a known name and "}" follow;
    // otherwise the brace is copied and scanning goes on after it, so nested
    // or unknown braces come out as sequential replacement would leave them.
    QString out;
    out.reserve(text.size() + 64);
    int pos = 0;
    while (pos < text.size()) {
        const int open = text.indexOf(QLatin1Char('{'), pos);
        if (open < 0) {
            out += text.midRef(pos);
            break;
        }
        out += text.midRef(pos, open - pos);
        const int close = text.indexOf(QLatin1Char('}'), open + 1);
        // With no closing brace left, no later tag can be complete either, so the rest is copied
        // as it is.
        if (close < 0) {
            out += text.midRef(open);
            break;
        }
        const auto it = tags.constFind(text.mid(open + 1, close - open - 1));
        if (it != tags.constEnd()) {
            // Scanning goes on in the source text, so a brace inside an inserted value would not
            // be expanded again.
            out += it.value();
            pos = close + 1;
        } else {
            // Only the brace is passed over, not the text up to "}". With a width of 200,
            // "{a{machine_width}" therefore becomes "{a200": the first name is unknown, and the
            // inner tag is still found.
            out += QLatin1Char('{');
            pos = open + 1;
        }
    }
    return out;
}

QString profile::addCommandToStartGCode(const QString &text) const
{
    return addCommandToStartGCode(text, QDateTime::currentDateTime());
}

// Puts the machine's setup and heating commands before the user's text. The bed is told to heat
// first without waiting (M140) and is waited for last (M190), so bed and nozzles warm up together.
// Tags are replaced at the end over the whole result.
QString profile::addCommandToStartGCode(const QString &text, const QDateTime &now) const
{
    const baseSettings &b = m_baseSettings;
    const preferenceSettings &p = m_preferenceSettings;
    QString prefix;
    if (b.AutoLevel)
        prefix += QStringLiteral("G29.9\n");
    if (p.E_Step > 0)
        prefix += QStringLiteral("M92 E%1\n").arg(p.E_Step);
    const double t0 = b.PrintingTemperature[0];
    // Without a heated bed the temperature counts as 0, which leaves out both bed commands below.
    const double bed = p.HeatedBed ? b.PrintBedTemperature : 0.0;
    if (bed > 0)
        prefix += QStringLiteral("M140 S%1\n").arg(real(bed));
    // The first temperature decides for all: if it is 0, no nozzle command is written, even when
    // other extruders have one.
    if (t0 > 0) {
        // With no extruder count set, a single wait is written without a tool number.
        if (p.ExtruderCount < 1) {
            prefix += QStringLiteral("M109 S%1\n").arg(real(t0));
        } else {
            const int n = clampedExtruders(p.ExtruderCount);
            // Extruders after the first fall back to its temperature when they have none. Two
            // extruders with 210 and 0 both get 210.
            const auto temp = [&](int i) {
                return i > 0 && b.PrintingTemperature[i] > 0 ? b.PrintingTemperature[i] : t0;
            };
            // Two loops on purpose: M104 starts every nozzle heating without waiting, and only
            // then does M109 wait for each. In one loop the second nozzle would stay cold until
            // the first was ready.
            for (int i = 0; i < n; ++i)
                prefix += QStringLiteral("M104 T%1 S%2\n").arg(i).arg(real(temp(i)));
            for (int i = 0; i < n; ++i)
                prefix += QStringLiteral("M109 T%1 S%2\n").arg(i).arg(real(temp(i)));
            // The commands above name each tool in turn, so the first one is selected again before
            // the user's code starts.
            prefix += QStringLiteral("T0\n");
        }
    }
    if (bed > 0)
        prefix += QStringLiteral("M190 S%1\n").arg(real(bed));
    return replaceTagMatch(prefix + text, now);
}

// One timestamp serves both the start and the end code, so their time tags agree.
QStringList profile::createSlicerSettingsList() const
{
    return createSlicerSettingsList(QDateTime::currentDateTime());
}

// Builds the arguments as pairs of entries, "-s" followed by "key=value", for instance "-s" and
// "layerThickness=200". Key names are fixed text for the slicer, and lengths are passed in
// micrometres.
QStringList profile::createSlicerSettingsList(const QDateTime &now) const
{
    const baseSettings &b = m_baseSettings;
    const advancedSettings &a = m_advancedSettings;
    const expertSettings &e = m_expertSettings;
    const preferenceSettings &p = m_preferenceSettings;

    QStringList list;
    // Key and value share one list entry, so a value with spaces or line breaks, such as
    // startCode, stays in one piece.
    const auto add = [&list](const char *key, const QString &value) {
        list << QStringLiteral("-s") << QLatin1String(key) + QLatin1Char('=') + value;
    };
    const auto addInt = [&add](const char *key, int value) { add(key, QString::number(value)); };
    const auto addUm = [&addInt](const char *key, double mm) { addInt(key, micrometres(mm)); };

    const double edgeWidth = calculateEdgeWidth();
    const int solidLayers = calculateSolidLayerCount();
    const bool fullInfill = b.FillDensity == 100.0;
    // A special speed of 0 or less means that none was set: with a print speed of 50, an infill
    // speed of 0 gives 50 and one of 80 stays 80.
    const auto orPrintSpeed = [&b](double v) { return truncated(v > 0 ? v : b.PrintSpeed); };

    addUm("nozzleSize", a.NozzleSize);
    if (b.LayerHeight > 0)
        addUm("layerThickness", b.LayerHeight);
    else
        addInt("layerThickness", 1000);
    // A brim makes the first layer 0.1 mm thicker, so 0.3 is written as 400. Without a top and
    // bottom thickness, the first layer is like the others.
    if (b.BottomTopThickness > 0)
        addUm("initialLayerThickness",
              a.InitialLayerThickness + (b.platformAdhesionType == 1 ? 0.1 : 0.0));
    else
        addUm("initialLayerThickness", b.LayerHeight);
    addUm("filamentDiameter", e.FilamentDiameter[0]);
    addInt("filamentFlow", truncated(e.FilamentFlow));
    addUm("extrusionWidth", edgeWidth);
    addInt("insetCount", calculateLineCount());
    // At full infill these two keys are written further down with other values, so leaving them
    // out here keeps each key single.
    if (!fullInfill) {
        addInt("downSkinCount", e.SolidInfillBottom ? solidLayers : 0);
        addInt("upSkinCount", e.SolidInfillTop ? solidLayers : 0);
    }
    addInt("infillOverlap", e.InfillOverlap);
    addInt("perimeterBeforeInfill", 0);
    addInt("initialSpeedupLayers", 4);
    addInt("initialLayerSpeed", truncated(a.BottomLayerSpeed));
    addInt("printSpeed", truncated(b.PrintSpeed));
    addInt("infillSpeed", orPrintSpeed(a.InfillSpeed));
    addInt("skinSpeed", orPrintSpeed(a.SolidareaSpeed));
    addInt("inset0Speed", orPrintSpeed(a.Inset0Speed));
    addInt("insetXSpeed", orPrintSpeed(a.InsetxSpeed));
    addInt("moveSpeed", truncated(a.TravelSpeed));
    addInt("fanFullOnLayerNr", e.FanOnLayerNumber);
    addInt("fanSpeedMin", a.EnableCoolingFan ? e.FanSpeedMin : 0);
    addInt("fanSpeedMax", a.EnableCoolingFan ? e.FanSpeedMax : 0);
    // Type 0 means no support and is passed on as an angle of -1. A real angle is written as a
    // decimal number, so its fraction is not cut off as addInt would do.
    if (b.supportType == 0)
        addInt("supportAngle", -1);
    else
        add("supportAngle", real(e.SupportAngle));
    addInt("supportEverywhere", b.supportType == 1 ? 1 : 0);
    if (e.MaterialAmount != 0)
        addInt("supportLineDistance", truncated(edgeWidth * 100.0 * 1000.0 / e.MaterialAmount));
    else
        addInt("supportLineDistance", -1);
    addUm("supportXYDistance", e.SupportXYDistance);
    addUm("supportZDistance", e.SupportZDistance);
    // Shifts the choice down by one, so 0, 1 and 2 become -1, 0 and 1. Any other value writes no
    // key.
    if (b.supportDualExtrusionType >= 0 && b.supportDualExtrusionType <= 2)
        addInt("supportExtruder", b.supportDualExtrusionType - 1);
    if (b.enableRetraction != 0)
        addUm("retractionAmount", a.RetractionDistance);
    else
        addInt("retractionAmount", 0);
    addInt("retractionSpeed", truncated(a.RetractionSpeed));
    addUm("retractionMinimalDistance", e.RetractioMinTravel);
    addUm("retractionAmountExtruderSwitch", a.RetractionDualAmount);
    addUm("retractionZHop", e.RetractionHop);
    addUm("minimalExtrusionBeforeRetraction", e.RetractionMinExtrusion);
    addInt("enableCombing", e.RetractionCombing);
    addUm("multiVolumeOverlap", a.DualExtrusionOverlap);
    addUm("objectSink", a.CutOffObjectBottom);
    addInt("minimalLayerTime", truncated(a.MinimalLayerTime));
    addInt("minimalFeedrate", e.MinimumSpeed);
    addInt("coolHeadLift", e.CoolHeadLift ? 1 : 0);

    // The machine's extruder count picks the G-code entry, not the print's.
    const int k = qMin(m_startGCode.size(), p.ExtruderCount) - 1;
    // Two extruders and four stored texts give k = 1, the second text. An empty start list or a
    // count of 0 gives -1, and then neither start nor end code is written.
    if (k >= 0) {
        add("startCode", addCommandToStartGCode(m_startGCode.at(k), now));
        if (k < m_endGCode.size())
            add("endCode", replaceTagMatch(m_endGCode.at(k), now));
    }

    static const char *const offsetKeys[3][2]
        = { { "extruderOffset[1].X", "extruderOffset[1].Y" },
            { "extruderOffset[2].X", "extruderOffset[2].Y" },
            { "extruderOffset[3].X", "extruderOffset[3].Y" } };
    for (int i = 0; i < 3; ++i) {
        // Calls micrometres() directly, since addUm takes a double and would pick the overload
        // that scales in double precision.
        addInt(offsetKeys[i][0], micrometres(p.ExtruderOffset_X[i]));
        addInt(offsetKeys[i][1], micrometres(p.ExtruderOffset_Y[i]));
    }
    if (e.SupportType != 0)
        addInt("supportType", 1);

    // Same formula as for support: 0.4 mm lines at 20 percent are 2000 micrometres apart. The two
    // ends are special, as 0 would divide by zero and 100 puts the lines exactly one width apart,
    // with skin counts set very high.
    if (b.FillDensity == 0.0) {
        addInt("sparseInfillLineDistance", -1);
    } else if (fullInfill) {
        addUm("sparseInfillLineDistance", edgeWidth);
        addInt("downSkinCount", 10000);
        addInt("upSkinCount", 10000);
    } else {
        addInt("sparseInfillLineDistance", truncated(edgeWidth * 100.0 * 1000.0 / b.FillDensity));
    }

    switch (b.platformAdhesionType) {
    case 1: // brim
        addInt("skirtDistance", 0);
        addInt("skirtLineCount", e.BrimLineAmount);
        break;
    case 2: // raft
        // A raft takes the place of the skirt, so both skirt values are set to 0.
        addInt("skirtDistance", 0);
        addInt("skirtLineCount", 0);
        addUm("raftMargin", e.ExtraMargin);
        addUm("raftLineSpacing", e.LineSpacing);
        addUm("raftBaseThickness", e.BaseThickness);
        addUm("raftBaseLinewidth", e.BaseLineWidth);
        addUm("raftInterfaceThickness", e.InterfaceThickness);
        addUm("raftInterfaceLinewidth", e.InterfaceLineWidth);
        // Twice the line width leaves a gap as wide as a line between interface lines, while the
        // surface lines further down are spaced one width apart and touch.
        addUm("raftInterfaceLineSpacing", 2.0 * e.InterfaceLineWidth);
        // The first layer's gap is added to the general one: 0.1 and 0.2 give 300. The sum is
        // formed before the fraction is cut off, so no part is lost twice.
        addInt("raftAirGapLayer0", truncated(e.FirstLayerAirgap * 1000.0 + e.Airgap * 1000.0));
        addUm("raftAirGap", e.Airgap);
        addInt("raftBaseSpeed", truncated(a.BottomLayerSpeed));
        addInt("raftFanSpeed", 0);
        addUm("raftSurfaceThickness", e.SurfaceLayerThickness);
        addUm("raftSurfaceLinewidth", e.SurfaceLayerLineWidth);
        addUm("raftSurfaceLineSpacing", e.SurfaceLayerLineWidth);
        addInt("raftSurfaceLayers", e.SurfaceLayers);
        addInt("raftSurfaceSpeed", truncated(a.BottomLayerSpeed));
        break;
    // Takes type 0 and also any unknown value, so a skirt is the fallback.
    default:
        addUm("skirtDistance", e.StartDistance);
        addInt("skirtLineCount", e.LineCount);
        addUm("skirtMinLength", e.MinLength);
        break;
    }

    // Packs four switches into one number. Type A with extensive stitching gives 1 + 4 = 5; the
    // bit for 8 is not used here, so open faces come at 16.
    addInt("fixHorrible",
           (e.CombineTypeA ? 1 : 0) | (e.CombineTypeB ? 2 : 0) | (e.ExtensiveStitching ? 4 : 0)
               | (e.KeepOpenFaces ? 16 : 0));
    if (e.SpiralizeOuterContour)
        addInt("spiralizeMode", 1);
    if (e.CoolHeadLift)
        addInt("enableOozeShield", 1);
    return list;
}
