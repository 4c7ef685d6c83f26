/*
 * Turns layer plans into G-code text in two passes over the same operations. prepare() runs
 * through all plans without writing and stores the machine state at the start of each layer;
 * formatLayer() copies that state and replays one plan, writing text and adding up time. Both
 * passes must change retraction, E, tool and position alike, or the text of one layer will not
 * join the next. Distances are whole micrometres and E is whole hundredths of a micrometre, so
 * long prints gather no rounding drift. header() sets the printer to the state that prepare()
 * starts from.
 */
#include "gcodewriter.h"

#include <charconv>
#include <cmath>

namespace Vellum {

namespace {

// Fixed-point text without locale: C digits and "." whatever the environment says.
void appendInt(std::string &s, int64_t v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, r.ptr);
}

// v holds the number times 10^decimals.
void appendFixed(std::string &s, int64_t v, int decimals)
{
    // The sign is written apart because the integer division drops it for small values: -500 with
    // 3 decimals gives 0 before the point, yet must read -0.500. Leading zeros of the fraction are
    // kept, so 50 becomes 0.050.
    if (v < 0) {
        s += '-';
        v = -v;
    }
    int64_t scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    appendInt(s, v / scale);
    s += '.';
    char digits[20];
    int64_t frac = v % scale;
    for (int i = decimals - 1; i >= 0; --i) {
        digits[i] = char('0' + frac % 10);
        frac /= 10;
    }
    s.append(digits, size_t(decimals));
}

const char *marker(int feature)
{
    switch (feature) {
    case OuterWall:
        return ";TYPE:WALL-OUTER\n";
    case InnerWall:
        return ";TYPE:WALL-INNER\n";
    case Skin:
    case Sparse:
        return ";TYPE:FILL\n";
    case Support:
    case RaftBase:
    case RaftInterface:
    case RaftSurface:
        // The preview has no raft type; a raft is support under the whole part.
        return ";TYPE:SUPPORT\n";
    default:
        return ";TYPE:SKIRT\n";
    }
}

// For example, a retraction of 4500 micrometres is 450000 units, written as 4.50000.
constexpr int64_t kEPerUm = 100; // E is written in units of 0.00001 mm

} // namespace

// The config is kept by reference and must outlive the writer. At least one tool is assumed, so
// tool 0 can be indexed without a check.
GCodeWriter::GCodeWriter(const PrintConfig &config, int toolCount)
    : m_config(config), m_toolCount(std::max(1, toolCount)), m_filament(size_t(m_toolCount), 0)
{ }

void GCodeWriter::prepare(const std::vector<LayerPlan> &plans)
{
    // Must follow formatLayer() step for step; only what crosses a layer boundary is kept.
    State s;
    const int64_t toolSwitch = m_config.retractionAmountExtruderSwitch * kEPerUm;
    const int64_t retract = m_config.retractionAmount * kEPerUm;
    // The start code hands over tool 0 primed and the other tools pulled back by the switch
    // amount, as a tool change leaves them: their first use primes them.
    s.retracted.assign(size_t(m_toolCount), toolSwitch);
    s.retracted[0] = 0;
    // Nothing was retracted before the print: the first travel may retract.
    s.pushed.assign(size_t(m_toolCount), m_config.minimalExtrusionBeforeRetraction * kEPerUm);
    m_start.assign(plans.size(), State());
    std::fill(m_filament.begin(), m_filament.end(), 0);
    for (size_t l = 0; l < plans.size(); ++l) {
        // Saved before the layer's own height, fan and operations are applied: this is what the
        // previous layer leaves behind.
        m_start[l] = s;
        s.z = plans[l].z;
        s.fan = plans[l].fan;
        for (const PlanOp &op : plans[l].ops) {
            switch (op.kind) {
            case OpKind::Tool:
                if (op.arg != s.tool) {
                    // Same outcome as formatLayer()'s max(): a tool already pulled back further
                    // than the switch amount stays there.
                    if (s.retracted[size_t(s.tool)] < toolSwitch) {
                        s.retracted[size_t(s.tool)] = toolSwitch;
                        s.pushed[size_t(s.tool)] = 0;
                    }
                    s.tool = op.arg;
                    // E restarts with each tool change, while the filament totals below keep
                    // counting per tool.
                    s.e = 0;
                }
                break;
            case OpKind::Extrude:
                s.retracted[size_t(s.tool)] = 0;
                s.e += op.e;
                s.pushed[size_t(s.tool)] += op.e;
                m_filament[size_t(s.tool)] += op.e;
                s.x = op.x;
                s.y = op.y;
                s.moved = true;
                break;
            case OpKind::Travel:
                if (travelRetracts(s, op, std::hypot(double(op.x - s.x), double(op.y - s.y)))) {
                    s.retracted[size_t(s.tool)] = retract;
                    s.pushed[size_t(s.tool)] = 0;
                }
                s.x = op.x;
                s.y = op.y;
                s.moved = true;
                break;
            // Carries nothing over, since formatLayer() forgets the current feature at each layer
            // start.
            case OpKind::Feature:
                break;
            }
        }
        // Mirrors the pull-back before the cooling lift at the end of formatLayer(). The lifted
        // height is not stored, because the next layer writes its Z in any case.
        if (plans[l].coolLift > 0 && retract > 0 && s.retracted[size_t(s.tool)] < retract) {
            s.retracted[size_t(s.tool)] = retract;
            s.pushed[size_t(s.tool)] = 0;
        }
    }
}

// Shared by both passes so that they decide alike. Filament already pulled back is left as it is,
// a nonzero op.arg rules retraction out, and before the first move the position is unknown, so the
// length means nothing.
bool GCodeWriter::travelRetracts(const State &s, const PlanOp &op, double length) const
{
    const size_t tool = size_t(s.tool);
    return s.moved && op.arg == 0 && m_config.retractionAmount > 0 && s.retracted[tool] == 0
        && length > double(m_config.retractionMinimalDistance)
        && s.pushed[tool] >= m_config.minimalExtrusionBeforeRetraction * kEPerUm;
}

std::string GCodeWriter::header() const
{
    std::string s = m_config.startCode;
    // Keeps the G92 from running into an unfinished last line of the start code.
    if (!s.empty() && s.back() != '\n')
        s += '\n';
    // Zero E, absolute E and fan off match the initial State; changing one needs the other changed
    // too.
    s += "G92 E0\nM82\nM107\n";
    return s;
}

std::string GCodeWriter::footer() const
{
    return m_config.endCode;
}

double GCodeWriter::filament(int tool) const
{
    // Unknown tools report zero. The total counts extrusions only, not retraction and priming, and
    // is zero until prepare() has run.
    if (tool < 0 || tool >= m_toolCount)
        return 0;
    return double(m_filament[size_t(tool)]) / 100000.0;
}

double GCodeWriter::formatLayer(int layer, const LayerPlan &plan, std::string *out) const
{
    // A private copy, so the writer itself is not changed. The plan must be the one prepare() saw
    // at this index.
    State s = m_start[size_t(layer)];
    const PrintConfig &c = m_config;
    std::string &t = *out;
    t.reserve(t.size() + plan.ops.size() * 32 + 64);
    double seconds = 0;

    const int64_t z = plan.z;
    const int64_t previousZ = s.z;
    const int speedLayer = plan.modelLayer;
    const int64_t retract = c.retractionAmount * kEPerUm;
    const int64_t toolSwitch = c.retractionAmountExtruderSwitch * kEPerUm;
    // Speeds are in mm/s and F is in mm/min; the floor of 1 prevents an F0.
    const int64_t moveF = std::max<int64_t>(1, std::llround(c.moveSpeed * 60));
    const int64_t retractF = std::max<int64_t>(1, std::llround(c.retractionSpeed * 60));
    // Feed rate and feature start unknown in each layer, so its text states them anew and doesn't
    // depend on what the layer before wrote.
    int64_t currentF = -1;
    int feature = -1;
    // Stays set until the layer's first move, which then writes Z even if the height seems
    // unchanged; after a cooling lift the head is really higher than previousZ.
    bool zPending = true;
    int64_t currentZ = previousZ;
    // Spiralized layer: the nozzle starts at the layer below's height and climbs in
    // proportion to the length extruded, reaching this layer's height at its end.
    double spiralTotal = 0, spiralDone = 0;
    if (plan.spiral) {
        int32_t x = s.x, y = s.y;
        for (const PlanOp &op : plan.ops) {
            if (op.kind == OpKind::Extrude)
                spiralTotal += std::hypot(double(op.x - x), double(op.y - y));
            if (op.kind == OpKind::Extrude || op.kind == OpKind::Travel) {
                x = op.x;
                y = op.y;
            }
        }
    }
    // A spiral plan that extrudes no length is printed flat, which also avoids dividing by zero
    // below.
    const bool spiral = spiralTotal > 0;
    int64_t baseZ = spiral ? previousZ : z; // where the nozzle prints now

    auto feed = [&](int64_t f) {
        if (f != currentF) {
            t += " F";
            appendInt(t, f);
            currentF = f;
        }
    };
    auto xy = [&](int32_t x, int32_t y) {
        // Tool n's nozzle sits at its offset from tool 0; the preview adds it back.
        t += " X";
        appendFixed(t, x + c.machineCenterX - c.extruderOffsetX(s.tool), 3);
        t += " Y";
        appendFixed(t, y + c.machineCenterY - c.extruderOffsetY(s.tool), 3);
    };
    auto eWord = [&]() {
        t += " E";
        // E is the fully primed position less the current pull-back. With e at 1000000 and 450000
        // retracted this writes E5.50000; priming then writes E10.00000.
        appendFixed(t, s.e - s.retracted[size_t(s.tool)], 5);
    };
    auto moveZ = [&](int64_t to) {
        if (to == currentZ && !zPending)
            return;
        t += "G0";
        feed(moveF);
        t += " Z";
        appendFixed(t, to, 3);
        t += '\n';
        seconds += std::fabs(double(to - currentZ)) / 1000.0 / c.moveSpeed;
        currentZ = to;
    };
    auto setRetraction = [&](int64_t amount) {
        int64_t &r = s.retracted[size_t(s.tool)];
        if (amount == r)
            return;
        // Only a deeper pull restarts the count of filament pushed; priming leaves it alone.
        if (amount > r)
            s.pushed[size_t(s.tool)] = 0;
        seconds += std::fabs(double(amount - r)) / 100000.0 / c.retractionSpeed;
        // Must be updated before eWord(), which reads it to write the target.
        r = amount;
        t += "G1";
        feed(retractF);
        eWord();
        t += '\n';
    };

    t += ";LAYER:";
    appendInt(t, layer);
    t += '\n';
    if (plan.fan != s.fan) {
        if (plan.fan > 0) {
            t += "M106 S";
            // Per cent to 0-255, rounded down: 50 gives S127.
            appendInt(t, plan.fan * 255 / 100);
            t += '\n';
        } else {
            t += "M107\n";
        }
        s.fan = plan.fan;
    }

    for (const PlanOp &op : plan.ops) {
        switch (op.kind) {
        case OpKind::Tool:
            if (op.arg != s.tool) {
                // Pull the filament of the old nozzle back, restart E for the new one so that
                // priming it returns E to 0.
                setRetraction(std::max(s.retracted[size_t(s.tool)], toolSwitch));
                // Changed only after the pull-back above, which acts on whichever tool is current.
                // A new tool retracted by 1450000 gets G92 E-14.50000, and its first extrusion
                // primes it to E0.00000.
                s.tool = op.arg;
                s.e = 0;
                t += "G92 E";
                if (s.retracted[size_t(s.tool)] == 0)
                    t += '0';
                else
                    appendFixed(t, -s.retracted[size_t(s.tool)], 5);
                t += "\nT";
                appendInt(t, s.tool);
                t += '\n';
            }
            break;
        case OpKind::Feature:
            if (op.arg != feature) {
                feature = op.arg;
                t += marker(feature);
            }
            break;
        case OpKind::Travel: {
            const double len = std::hypot(double(op.x - s.x), double(op.y - s.y));
            const bool retractNow = travelRetracts(s, op, len);
            if (retractNow)
                setRetraction(retract);
            const bool hop = retractNow && c.retractionZHop > 0;
            if (zPending || hop) {
                // With a hop, a pending layer change and the hop become one Z move; the nozzle
                // comes down to baseZ after the travel.
                moveZ(baseZ + (hop ? c.retractionZHop : 0));
                zPending = false;
            }
            t += "G0";
            feed(moveF);
            xy(op.x, op.y);
            t += '\n';
            // Until the first move the stored position is a mere 0,0, so that travel is left out
            // of the time.
            if (s.moved)
                seconds += len / 1000.0 / c.moveSpeed;
            if (hop)
                moveZ(baseZ);
            s.x = op.x;
            s.y = op.y;
            s.moved = true;
            break;
        }
        case OpKind::Extrude: {
            if (zPending) {
                moveZ(baseZ);
                zPending = false;
            }
            // Primes after the Z move and before drawing, so the filament is back at the nozzle at
            // the right height and place.
            setRetraction(0);
            s.pushed[size_t(s.tool)] += op.e;
            double speed = LayerPlanner::featureSpeed(c, feature, speedLayer);
            // Slowing stops at the minimal feed rate but never speeds up a slower feature: with a
            // minimum of 10 and slowdown 4, 50 mm/s becomes 12.5, 30 becomes 10 and 8 stays 8.
            if (plan.slowdown > 1.0)
                speed = std::max(speed / plan.slowdown, std::min(c.minimalFeedrate, speed));
            const double len = std::hypot(double(op.x - s.x), double(op.y - s.y));
            s.e += op.e;
            t += "G1";
            feed(std::max<int64_t>(1, std::llround(speed * 60)));
            xy(op.x, op.y);
            if (spiral) {
                spiralDone += len;
                // Climbing from 1000 to 1200, the nozzle is at 1100 once half the length is drawn.
                // The cap keeps summing errors from overshooting the layer height, and hops on the
                // way return to this baseZ.
                baseZ = previousZ
                    + std::llround(double(z - previousZ) * std::min(1.0, spiralDone / spiralTotal));
                if (baseZ != currentZ) {
                    t += " Z";
                    appendFixed(t, baseZ, 3);
                    currentZ = baseZ;
                }
            }
            eWord();
            t += '\n';
            seconds += len / 1000.0 / speed;
            s.x = op.x;
            s.y = op.y;
            s.moved = true;
            break;
        }
        }
    }
    // A layer without any move still brings the nozzle to its height.
    if (zPending)
        moveZ(z);
    if (plan.coolLift > 0) {
        // Too short even at the minimal feed rate: pull the filament back, lift the head off
        // the layer and wait out the rest of the minimal layer time. The next layer's first
        // travel brings the head down again and its first extrusion primes.
        if (retract > 0 && s.retracted[size_t(s.tool)] < retract)
            setRetraction(retract);
        moveZ(currentZ + PrintConfig::kCoolHeadLiftUm);
        // The time so far includes the pull-back and lift just written, so only the remainder is
        // waited: 5 s minimum with 3.2 s used gives P1800.
        const int64_t ms = std::llround((c.minimalLayerTime - seconds) * 1000);
        if (ms > 0) {
            t += "G4 P";
            appendInt(t, ms);
            t += '\n';
            seconds += double(ms) / 1000.0;
        }
    }
    return seconds;
}

} // namespace Vellum
