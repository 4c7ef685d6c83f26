/*
 * Turns settings given as text into checked numbers, and derives fan speeds, raft heights and tool
 * offsets from them. load() works in stages: it reads each known key through a Reader that
 * remembers the first failure, checks the basic values, then fills in values left at zero from
 * related ones. The queries at the end use the fields as load() left them, so they belong after a
 * load that returned true. Keys that load() does not know are ignored without an error.
 */
#include "printconfig.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Vellum {

namespace {

// Ten metres: no printer is larger; keeps every coordinate far inside 32 bits.
constexpr int64_t kMaxLengthUm = 10000000;

// Takes the text as one number with nothing but white space after it: "0.2 " is accepted, "0.2mm"
// is not. The target is written only on success.
bool parseNumber(const std::string &text, double *value)
{
    if (text.empty())
        return false;
    const char *begin = text.c_str();
    char *end = nullptr;
    // strtod() sets errno on a range error such as "1e999" but does not clear it on success, so an
    // older error would be taken for one of this number.
    errno = 0;
    const double v = std::strtod(begin, &end);
    while (end && (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n'))
        ++end;
    if (errno != 0 || end == begin || *end != '\0' || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// Reads numbers by key into fields. An absent key leaves its field as it was, which is how
// defaults survive. After the first failure all further reads do nothing, so the caller can list
// its keys in a row and ask ok() once at the end.
class Reader
{
public:
    Reader(const std::map<std::string, std::string> &settings, std::string *error)
        : m_settings(settings), m_error(error)
    { }

    bool ok() const { return m_ok; }

    // Lengths and counts: whole numbers in [lo, hi].
    template<class T> void integer(const char *key, T *target, double lo, double hi)
    {
        double v;
        if (!value(key, &v))
            return;
        // The range is tested before rounding: with a limit of 1000, 1000.4 is refused, while 2.5
        // within the limits becomes 3. Testing first also keeps huge values away from the
        // conversion to an integer.
        if (v < lo || v > hi) {
            fail(std::string(key) + "=" + m_settings.at(key) + " is out of range");
            return;
        }
        *target = T(std::llround(v));
    }

    void real(const char *key, double *target, double lo, double hi)
    {
        double v;
        if (!value(key, &v))
            return;
        if (v < lo || v > hi) {
            fail(std::string(key) + "=" + m_settings.at(key) + " is out of range");
            return;
        }
        *target = v;
    }

    void fail(const std::string &reason)
    {
        // Only the first reason is kept, so the message names the setting that stopped the
        // reading.
        if (m_ok)
            *m_error = reason;
        m_ok = false;
    }

private:
    bool value(const char *key, double *v)
    {
        auto it = m_settings.find(key);
        if (!m_ok || it == m_settings.end())
            return false;
        if (!parseNumber(it->second, v)) {
            fail(std::string(key) + "=" + it->second + " is not a number");
            return false;
        }
        return true;
    }

    const std::map<std::string, std::string> &m_settings;
    std::string *m_error;
    bool m_ok = true;
};

} // namespace

// Fields are written as they are read, so after a return of false some hold new values and others
// their old ones; such a configuration is not for use.
bool PrintConfig::load(const std::map<std::string, std::string> &settings, std::string *error)
{
    Reader r(settings, error);
    const double big = double(kMaxLengthUm);
    const double speedMax = 10000; // mm/s

    // Negative values pass the range here for the layer heights, line width and filament diameter.
    // The checks after the reading refuse them with a message that says what is wrong.
    r.integer("layerThickness", &layerThickness, -big, big);
    r.integer("initialLayerThickness", &initialLayerThickness, -big, big);
    r.integer("extrusionWidth", &extrusionWidth, -big, big);
    r.integer("filamentDiameter", &filamentDiameter, -big, big);
    r.integer("filamentFlow", &filamentFlow, 0, 10000);
    r.integer("objectSink", &objectSink, -big, big);

    r.integer("insetCount", &insetCount, 0, 1000);
    r.integer("downSkinCount", &downSkinCount, 0, 1000000);
    r.integer("upSkinCount", &upSkinCount, 0, 1000000);
    r.integer("infillOverlap", &infillOverlap, -100, 100);
    r.integer("sparseInfillLineDistance", &sparseInfillLineDistance, -big, big);
    // Flags go through an int because the reader works on numbers. It starts from the flag's
    // present value, so an absent key changes nothing.
    int before = perimeterBeforeInfill ? 1 : 0;
    r.integer("perimeterBeforeInfill", &before, 0, 1);
    perimeterBeforeInfill = before != 0;

    r.real("initialLayerSpeed", &initialLayerSpeed, 0, speedMax);
    r.real("printSpeed", &printSpeed, 0, speedMax);
    r.real("infillSpeed", &infillSpeed, 0, speedMax);
    r.real("skinSpeed", &skinSpeed, 0, speedMax);
    r.real("inset0Speed", &inset0Speed, 0, speedMax);
    r.real("insetXSpeed", &insetXSpeed, 0, speedMax);
    r.real("moveSpeed", &moveSpeed, 0, speedMax);
    r.real("minimalLayerTime", &minimalLayerTime, 0, 100000);
    r.real("minimalFeedrate", &minimalFeedrate, 0, speedMax);

    r.integer("retractionAmount", &retractionAmount, 0, big);
    r.real("retractionSpeed", &retractionSpeed, 0, speedMax);
    r.integer("retractionMinimalDistance", &retractionMinimalDistance, 0, big);
    r.integer("retractionAmountExtruderSwitch", &retractionAmountExtruderSwitch, 0, big);
    r.integer("retractionZHop", &retractionZHop, 0, big);
    r.integer("enableCombing", &enableCombing, -1000000, 1000000);

    r.integer("skirtLineCount", &skirtLineCount, 0, 1000);
    r.integer("skirtDistance", &skirtDistance, 0, big);
    r.integer("skirtMinLength", &skirtMinLength, 0, 1000 * big);

    int spiralize = spiralizeMode ? 1 : 0;
    r.integer("spiralizeMode", &spiralize, 0, 1);
    spiralizeMode = spiralize != 0;
    r.integer("fanFullOnLayerNr", &fanFullOnLayerNr, -1000000, 1000000);
    r.integer("fanSpeedMin", &fanSpeedMin, 0, 100);
    r.integer("fanSpeedMax", &fanSpeedMax, 0, 100);
    int lift = coolHeadLift ? 1 : 0;
    r.integer("coolHeadLift", &lift, 0, 1);
    coolHeadLift = lift != 0;

    r.integer("raftMargin", &raftMargin, 0, big);
    r.integer("raftLineSpacing", &raftLineSpacing, 0, big);
    r.integer("raftBaseThickness", &raftBaseThickness, 0, big);
    r.integer("raftBaseLinewidth", &raftBaseLinewidth, 0, big);
    r.integer("raftInterfaceThickness", &raftInterfaceThickness, 0, big);
    r.integer("raftInterfaceLinewidth", &raftInterfaceLinewidth, 0, big);
    r.integer("raftInterfaceLineSpacing", &raftInterfaceLineSpacing, 0, big);
    r.integer("raftAirGapLayer0", &raftAirGapLayer0, 0, big);
    r.integer("raftAirGap", &raftAirGap, 0, big);
    r.real("raftBaseSpeed", &raftBaseSpeed, 0, speedMax);
    r.real("raftSurfaceSpeed", &raftSurfaceSpeed, 0, speedMax);
    r.integer("raftFanSpeed", &raftFanSpeed, 0, 100);
    r.integer("raftSurfaceLayers", &raftSurfaceLayers, 0, 1000);
    r.integer("raftSurfaceThickness", &raftSurfaceThickness, 0, big);
    r.integer("raftSurfaceLinewidth", &raftSurfaceLinewidth, 0, big);
    r.integer("raftSurfaceLineSpacing", &raftSurfaceLineSpacing, 0, big);

    r.real("supportAngle", &supportAngle, -1, 90);
    int everywhere = supportEverywhere ? 1 : 0;
    r.integer("supportEverywhere", &everywhere, 0, 1);
    supportEverywhere = everywhere != 0;
    r.integer("supportLineDistance", &supportLineDistance, -big, big);
    r.integer("supportXYDistance", &supportXYDistance, 0, big);
    r.integer("supportZDistance", &supportZDistance, 0, big);
    r.integer("supportExtruder", &supportExtruder, -1, 15);
    r.integer("supportType", &supportType, -1000000, 1000000);
    int shield = enableOozeShield ? 1 : 0;
    r.integer("enableOozeShield", &shield, 0, 1);
    enableOozeShield = shield != 0;
    r.integer("initialSpeedupLayers", &initialSpeedupLayers, 0, 1000000);
    r.integer("minimalExtrusionBeforeRetraction", &minimalExtrusionBeforeRetraction, 0, big);
    r.integer("multiVolumeOverlap", &multiVolumeOverlap, 0, big);
    r.integer("fixHorrible", &fixHorrible, 0, 1 << 30);

    r.integer("machineCenterX", &machineCenterX, -big, big);
    r.integer("machineCenterY", &machineCenterY, -big, big);

    for (const auto &kv : settings) {
        // "extruderOffset[n].X" / ".Y": tool n's nozzle offset from tool 0.
        int tool = 0;
        char axis = 0;
        char tail = 0;
        // The third conversion is there to catch surplus characters: "extruderOffset[1].X"
        // converts two items and is taken, "extruderOffset[1].XY" converts three and is skipped.
        if (std::sscanf(kv.first.c_str(), "extruderOffset[%d].%c%c", &tool, &axis, &tail) == 2
            && tool >= 0 && tool < 64 && (axis == 'X' || axis == 'Y')) {
            int64_t v = 0;
            // The full key is passed on, so an error names the tool and axis. After a failure v
            // stays 0, and load() returns false right behind the loop.
            r.integer(kv.first.c_str(), &v, -big, big);
            (axis == 'X' ? m_offsetX : m_offsetY)[tool] = v;
        }
    }
    if (!r.ok())
        return false;

    // Texts are copied unparsed. A key that is present replaces the default even when its text is
    // empty.
    auto text = [&](const char *key, std::string *target) {
        auto it = settings.find(key);
        if (it != settings.end())
            *target = it->second;
    };
    text("startCode", &startCode);
    text("endCode", &endCode);

    // A first layer of 0 is what the profile sends when its first layer is left at 0: print
    // it like every other layer.
    if (initialLayerThickness == 0)
        initialLayerThickness = layerThickness;
    // The layer height is tested first because the first layer may just have inherited it: with
    // -100 and a first layer of 0 both are now -100, and the message has to name the layer height.
    if (layerThickness <= 0)
        r.fail("layer height must be positive (layerThickness=" + std::to_string(layerThickness)
               + ")");
    else if (initialLayerThickness < 0)
        r.fail("first layer height must not be negative (initialLayerThickness="
               + std::to_string(initialLayerThickness) + ")");
    else if (extrusionWidth <= 0)
        r.fail("line width must be positive (extrusionWidth=" + std::to_string(extrusionWidth)
               + ")");
    else if (filamentDiameter <= 0)
        r.fail("filament diameter must be positive (filamentDiameter="
               + std::to_string(filamentDiameter) + ")");
    else if (printSpeed <= 0)
        r.fail("print speed must be positive");
    else if (moveSpeed <= 0)
        r.fail("travel speed must be positive");
    else if ((retractionAmount > 0 || retractionAmountExtruderSwitch > 0) && retractionSpeed <= 0)
        r.fail("retraction speed must be positive when retracting");
    if (!r.ok())
        return false;

    // 0 means "as the print speed".
    for (double *s : { &initialLayerSpeed, &infillSpeed, &skinSpeed, &inset0Speed, &insetXSpeed })
        if (*s <= 0)
            *s = printSpeed;
    // Support lines closer than their width would be one solid block.
    if (supportLineDistance > 0 && supportLineDistance < extrusionWidth)
        supportLineDistance = extrusionWidth;
    // Infill closer than one line width would overlap itself: that is solid infill.
    if (sparseInfillLineDistance > 0 && sparseInfillLineDistance < extrusionWidth)
        sparseInfillLineDistance = extrusionWidth;

    // This must follow the loop above, which has already replaced an initialLayerSpeed of 0. With
    // a print speed of 50 and the rest at 0, the raft speeds become 50 too.
    for (double *s : { &raftBaseSpeed, &raftSurfaceSpeed })
        if (*s <= 0)
            *s = initialLayerSpeed;
    // The width is settled before the spacing that falls back on it: with an extrusion width of
    // 400 and both surface values at 0, width and spacing end up at 400, lines lying side by side.
    if (raftSurfaceLinewidth <= 0)
        raftSurfaceLinewidth = extrusionWidth;
    if (raftInterfaceLineSpacing <= 0)
        raftInterfaceLineSpacing = 2 * raftInterfaceLinewidth;
    if (raftSurfaceLineSpacing <= 0)
        raftSurfaceLineSpacing = raftSurfaceLinewidth;
    // Raft lines closer than their width would be drawn over each other.
    raftLineSpacing = std::max(raftLineSpacing, raftBaseLinewidth);
    // For an interface line width of 500, a spacing of 0 has become 1000 by now and stays, while a
    // given 300 is raised to 500.
    raftInterfaceLineSpacing = std::max(raftInterfaceLineSpacing, raftInterfaceLinewidth);
    raftSurfaceLineSpacing = std::max(raftSurfaceLineSpacing, raftSurfaceLinewidth);
    return true;
}

// Fan per cent for a layer that takes the given seconds: the low speed from the minimal layer time
// upwards, the high speed at half that time or less, and a straight line between. A minimal time
// of 0 switches the ramp off and gives the low speed.
int PrintConfig::coolingFan(double seconds) const
{
    // The maximum is the ceiling: a minimum above it runs the fan at the maximum, so the
    // maximum alone sets the fan of a normal layer.
    const int high = fanSpeedMax;
    // load() accepts only 0 to 100 from the settings, so a negative minimum is not a value read
    // there; it makes the fan run at the maximum throughout. A minimum of 80 with a maximum of 60
    // gives 60 for both ends.
    const int low = fanSpeedMin < 0 ? high : std::min(fanSpeedMin, high);
    const double minimal = minimalLayerTime;
    if (minimal <= 0 || seconds >= minimal)
        return low;
    if (seconds <= minimal / 2)
        return high;
    // With a minimal time of 10 s and speeds of 50 and 100, a layer of 8 s gets 50 + 50 * 2 / 5 =
    // 70. The line meets the low speed at 10 s and the high one at 5 s, so there is no jump.
    return low + int(std::lround((high - low) * (minimal - seconds) / (minimal / 2)));
}

// Height of the top of a raft layer, counted from 0, without any air gap. A layer past the raft's
// last gives the whole raft's height, a negative one gives 0.
int64_t PrintConfig::raftTop(int layer) const
{
    int64_t top = 0;
    // With a base of 300, an interface of 200 and surface layers of 150, layer 2 ends at 650.
    // Without an interface the second layer is already a surface layer, and layer 1 ends at 450.
    for (int i = 0; i <= layer && i < raftLayerCount(); ++i) {
        if (i == 0)
            top += raftBaseThickness;
        else if (i == 1 && raftInterface())
            top += raftInterfaceThickness;
        else
            top += raftSurfaceThickness;
    }
    return top;
}

// A tool without an entry has no offset. The lookup uses find() because a const method cannot let
// the map add a missing entry.
int64_t PrintConfig::extruderOffsetX(int tool) const
{
    auto it = m_offsetX.find(tool);
    return it == m_offsetX.end() ? 0 : it->second;
}

// The axes are stored apart, so a tool with only an X offset set gets 0 here.
int64_t PrintConfig::extruderOffsetY(int tool) const
{
    auto it = m_offsetY.find(tool);
    return it == m_offsetY.end() ? 0 : it->second;
}

} // namespace Vellum
