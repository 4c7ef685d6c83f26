#include "layerplanner.h"

#include "filllines.h"
#include "nearestpoints.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Vellum {

using namespace ClipperLib;

namespace {

double dist(const IntPoint &p, const IntPoint &q)
{
    return std::hypot(double(p.X - q.X), double(p.Y - q.Y));
}

int side(const IntPoint &p, const IntPoint &q, const IntPoint &r)
{
    // Coordinates stay below 10^7, so the products fit in 64 bits.
    const int64_t c
        = int64_t(q.X - p.X) * int64_t(r.Y - p.Y) - int64_t(q.Y - p.Y) * int64_t(r.X - p.X);
    return (c > 0) - (c < 0);
}

// True when the segment a-b lies inside `area` (outer contours and their holes) without
// touching its boundary: a is inside an odd number of contours and no edge meets the segment.
bool segmentInside(const Paths &area, const IntPoint &a, const IntPoint &b)
{
    int containing = 0;
    for (const Path &contour : area) {
        const int in = PointInPolygon(a, contour);
        if (in < 0)
            return false;
        containing += in;
    }
    if (containing % 2 == 0)
        return false;
    const cInt x0 = std::min(a.X, b.X), x1 = std::max(a.X, b.X);
    const cInt y0 = std::min(a.Y, b.Y), y1 = std::max(a.Y, b.Y);
    for (const Path &contour : area) {
        for (size_t i = 0, n = contour.size(); i < n; ++i) {
            const IntPoint &p = contour[i], &q = contour[(i + 1) % n];
            if (std::max(p.X, q.X) < x0 || std::min(p.X, q.X) > x1 || std::max(p.Y, q.Y) < y0
                || std::min(p.Y, q.Y) > y1)
                continue;
            if (side(a, b, p) * side(a, b, q) <= 0 && side(p, q, a) * side(p, q, b) <= 0)
                return false;
        }
    }
    return true;
}

// Collects the moves of one layer and keeps the running filament sum exact.
class MoveBuilder
{
public:
    MoveBuilder(const PrintConfig &config, int layer, LayerPlan *plan, IntPoint start)
        : m_config(config),
          m_layer(layer),
          m_plan(plan),
          m_pos(start),
          m_perUm(LayerPlanner::filamentPerUm(config, layer))
    { }

    const IntPoint &position() const { return m_pos; }

    // Lines of another width or height than the layer's own (raft lines).
    void lineSize(double widthUm, double heightUm)
    {
        m_perUm = LayerPlanner::filamentPerUm(m_config, widthUm, heightUm);
    }

    void tool(int t) { push(OpKind::Tool, uint8_t(t), m_pos, 0); }

    void feature(Feature f)
    {
        if (f == m_feature)
            return;
        m_feature = f;
        m_speed = LayerPlanner::featureSpeed(m_config, f, m_layer);
        push(OpKind::Feature, f, m_pos, 0);
    }

    // Travels that stay inside this area need no retraction; null: no combing.
    void combInside(const Paths *area) { m_comb = area; }

    void travel(const IntPoint &p)
    {
        if (p == m_pos)
            return;
        // Where the first travel starts is not known here: the layer's start point is a
        // stand-in. That travel is never combed, and counting its time would let a short
        // layer run too fast.
        const bool inside = m_placed && m_comb
            && !(m_config.enableCombing == 2 && m_feature == Skin)
            && segmentInside(*m_comb, m_pos, p);
        if (m_placed)
            m_travelTime += dist(m_pos, p) / 1000.0 / m_config.moveSpeed;
        push(OpKind::Travel, inside ? 1 : 0, p, 0);
    }

    void extrude(const IntPoint &p)
    {
        const double len = dist(m_pos, p);
        if (len <= 0)
            return;
        m_sum += len * m_perUm;
        const int64_t total = std::llround(m_sum);
        m_extrudeTime += len / 1000.0 / m_speed;
        if (m_lengths.empty() || m_lengths.back().first != m_speed)
            m_lengths.emplace_back(m_speed, 0.0);
        m_lengths.back().second += len;
        push(OpKind::Extrude, m_feature, p, total - m_emitted);
        m_emitted = total;
    }

    // Closed loop, started at its point nearest to where the nozzle is.
    void loop(const Path &path)
    {
        if (path.size() < 3)
            return;
        size_t start = 0;
        double best = std::numeric_limits<double>::max();
        for (size_t i = 0; i < path.size(); ++i) {
            const double d = dist(path[i], m_pos);
            if (d < best) {
                best = d;
                start = i;
            }
        }
        travel(path[start]);
        for (size_t j = 1; j <= path.size(); ++j)
            extrude(path[(start + j) % path.size()]);
    }

    // Several loops, always the nearest one next.
    void loops(Paths paths)
    {
        while (!paths.empty()) {
            size_t bestIndex = 0;
            double best = std::numeric_limits<double>::max();
            for (size_t i = 0; i < paths.size(); ++i) {
                for (const IntPoint &q : paths[i]) {
                    const double d = dist(q, m_pos);
                    if (d < best) {
                        best = d;
                        bestIndex = i;
                    }
                }
            }
            loop(paths[bestIndex]);
            paths.erase(paths.begin() + ptrdiff_t(bestIndex));
        }
    }

    // Open polylines, nearest end first; a closed one (last point = first) as a loop.
    void polylines(Paths paths)
    {
        while (!paths.empty()) {
            size_t bestIndex = 0;
            double best = std::numeric_limits<double>::max();
            for (size_t i = 0; i < paths.size(); ++i) {
                for (const IntPoint &q : { paths[i].front(), paths[i].back() }) {
                    const double d = dist(q, m_pos);
                    if (d < best) {
                        best = d;
                        bestIndex = i;
                    }
                }
            }
            Path p = std::move(paths[bestIndex]);
            paths.erase(paths.begin() + ptrdiff_t(bestIndex));
            if (p.size() > 3 && p.front() == p.back()) {
                p.pop_back();
                loop(p);
                continue;
            }
            if (dist(p.back(), m_pos) < dist(p.front(), m_pos))
                std::reverse(p.begin(), p.end());
            travel(p.front());
            for (size_t i = 1; i < p.size(); ++i)
                extrude(p[i]);
        }
    }

    void lines(Paths lines)
    {
        IntPoint from = m_pos;
        FillLines::order(&lines, &from);
        for (const Path &l : lines) {
            travel(l.front());
            extrude(l.back());
        }
    }

    // Slow the print moves of a short layer down so it takes at least the minimal layer time.
    // With `coolingFan` the fan follows the layer's time (raft layers keep their own setting).
    void finish(bool coolingFan)
    {
        const double minimal = m_config.minimalLayerTime;
        if (coolingFan)
            m_plan->fan = m_config.coolingFan(m_extrudeTime + m_travelTime);
        if (minimal > 0 && m_extrudeTime > 0 && m_extrudeTime + m_travelTime < minimal)
            m_plan->slowdown = std::max(1.0, (minimal - m_travelTime) / m_extrudeTime);
        // Not on a spiral: the climbing wall would get a seam.
        if (m_config.coolHeadLift && m_plan->slowdown > 1.0 && !m_plan->spiral) {
            // The writer slows each move down, but never below the minimal feed rate.
            double slowed = m_travelTime;
            for (const auto &run : m_lengths) {
                const double speed = std::max(run.first / m_plan->slowdown,
                                              std::min(m_config.minimalFeedrate, run.first));
                slowed += run.second / 1000.0 / speed;
            }
            if (slowed < minimal - 0.001)
                m_plan->coolLift = minimal - slowed;
        }
    }

private:
    void push(OpKind kind, uint8_t arg, const IntPoint &p, int64_t e)
    {
        m_plan->ops.push_back({ e, int32_t(p.X), int32_t(p.Y), kind, arg });
        m_pos = p;
        m_placed = m_placed || kind == OpKind::Travel || kind == OpKind::Extrude;
    }

    const PrintConfig &m_config;
    int m_layer;
    LayerPlan *m_plan;
    IntPoint m_pos;
    double m_perUm;
    double m_speed = 1;
    int m_feature = -1;
    double m_sum = 0;
    int64_t m_emitted = 0;
    bool m_placed = false;
    const Paths *m_comb = nullptr;
    double m_travelTime = 0;
    double m_extrudeTime = 0;
    std::vector<std::pair<double, double>> m_lengths; // extruded micrometres per speed
};

IntPoint centre(const Paths &paths)
{
    cInt x0 = std::numeric_limits<cInt>::max(), y0 = x0, x1 = std::numeric_limits<cInt>::min(),
         y1 = x1;
    for (const Path &p : paths) {
        for (const IntPoint &q : p) {
            x0 = std::min(x0, q.X);
            y0 = std::min(y0, q.Y);
            x1 = std::max(x1, q.X);
            y1 = std::max(y1, q.Y);
        }
    }
    return IntPoint((x0 + x1) / 2, (y0 + y1) / 2);
}

// Only the outside of an area: a skirt or a raft does not follow holes.
Paths outsideOnly(Paths paths)
{
    paths.erase(
        std::remove_if(paths.begin(), paths.end(), [](const Path &p) { return !Orientation(p); }),
        paths.end());
    return paths;
}

// Convex outline of every point of `paths` (counter-clockwise), by the monotone chain.
Path convexHull(const Paths &paths)
{
    Path points;
    for (const Path &p : paths)
        points.insert(points.end(), p.begin(), p.end());
    std::sort(points.begin(), points.end(), [](const IntPoint &a, const IntPoint &b) {
        return a.X < b.X || (a.X == b.X && a.Y < b.Y);
    });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3)
        return points;
    auto cross = [](const IntPoint &o, const IntPoint &a, const IntPoint &b) {
        return double(a.X - o.X) * double(b.Y - o.Y) - double(a.Y - o.Y) * double(b.X - o.X);
    };
    Path hull(points.size() * 2);
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull;
}

// Skirt loops around `base`, outermost first so the nozzle is primed before it reaches
// the part; lengthened beyond the line count to the minimal length. A skirt is one loop
// around everything on the layer (its convex outline); a brim (no distance) hugs each part.
void skirt(MoveBuilder &mb, const PrintConfig &config, const Paths &base)
{
    const double w = double(config.extrusionWidth);
    const Paths around = config.skirtDistance > 0 ? Paths { convexHull(base) } : base;
    std::vector<Paths> rings;
    double length = 0;
    constexpr int kMaxRings = 200;
    for (int i = 0;
         i < kMaxRings && (i < config.skirtLineCount || length < double(config.skirtMinLength));
         ++i) {
        Paths ring = outsideOnly(
            LayerGeometry::offset(around, double(config.skirtDistance) + w / 2.0 + w * i, jtRound));
        for (const Path &p : ring)
            for (size_t j = 0; j < p.size(); ++j)
                length += dist(p[j], p[(j + 1) % p.size()]);
        rings.push_back(std::move(ring));
    }
    mb.feature(Skirt);
    for (auto it = rings.rbegin(); it != rings.rend(); ++it)
        mb.loops(*it);
}

// Support lines over an area: all one way for lines (they stack into walls), both ways for
// a grid; half a line inside the area's edge.
void supportLines(MoveBuilder &mb, const PrintConfig &config, const Paths &area, bool comb)
{
    const cInt w = config.extrusionWidth;
    const Paths region = LayerGeometry::offset(area, -double(w) / 2);
    if (region.empty())
        return;
    Paths lines = FillLines::generate(region, 0, config.supportLineDistance, w);
    if (config.supportType != 1) {
        Paths across = FillLines::generate(region, 90, config.supportLineDistance, w);
        lines.insert(lines.end(), across.begin(), across.end());
    }
    if (lines.empty())
        return;
    mb.combInside(comb ? &area : nullptr);
    mb.feature(Support);
    mb.lines(std::move(lines));
    mb.combInside(nullptr);
}

} // namespace

LayerPlanner::LayerPlanner(const PrintConfig &config,
                           const std::vector<std::vector<BlockLayer>> &geometry,
                           const std::vector<std::vector<SupportArea>> &support,
                           const std::vector<Paths> &shield)
    : m_config(config), m_geometry(geometry), m_support(support), m_shield(shield)
{
    if (m_geometry.empty())
        return;
    m_tools = toolCount(config, int(m_geometry[0].size()));
    Paths base;
    for (size_t b = 0; b < m_geometry[0].size(); ++b) {
        const BlockLayer &block = m_geometry[0][b];
        if ((!block.islands.empty() || !block.openLines.empty()) && m_firstTool < 0)
            m_firstTool = int(b);
        base.insert(base.end(), block.outline.begin(), block.outline.end());
    }
    if (!m_support.empty()) {
        for (const SupportArea &s : m_support[0]) {
            if (m_firstTool < 0)
                m_firstTool = s.tool;
            base.insert(base.end(), s.area.begin(), s.area.end());
        }
    }
    if (m_firstTool < 0 || !m_config.raft())
        return;
    // One raft under everything on the first layer: the margin joins nearby parts, and
    // holes are filled so every part stands on raft.
    m_raftArea = outsideOnly(
        LayerGeometry::offset(outsideOnly(base), double(m_config.raftMargin), jtRound));
    m_raftArea = LayerGeometry::clip(m_raftArea, Paths(), ctUnion);
    if (!m_raftArea.empty())
        m_raftLayers = m_config.raftLayerCount();
}

int LayerPlanner::toolCount(const PrintConfig &config, int blocks)
{
    int tools = std::max(1, blocks);
    if (config.support())
        tools = std::max(tools, config.supportExtruder + 1);
    return tools;
}

int64_t LayerPlanner::modelZ(int modelLayer) const
{
    int64_t z = layerTop(m_config, modelLayer);
    if (m_raftLayers > 0) {
        // The first layer lies loosely on the raft, from its larger gap: it sags onto the
        // raft, so the next layers keep their height above the raft and the common gap.
        z += m_config.raftTop(m_raftLayers)
            + (modelLayer == 0 ? m_config.raftAirGapLayer0 : m_config.raftAirGap);
    }
    return z;
}

void LayerPlanner::plan(int layer, LayerPlan *out) const
{
    out->ops.clear();
    out->slowdown = 1.0;
    out->coolLift = 0;
    if (layer < m_raftLayers)
        planRaft(layer, out);
    else
        planModel(layer - m_raftLayers, out);
}

void LayerPlanner::planRaft(int layer, LayerPlan *out) const
{
    const PrintConfig &c = m_config;
    out->z = c.raftTop(layer);
    out->modelLayer = -1;
    out->fan = c.raftFanSpeed;
    MoveBuilder mb(c, 0, out, IntPoint(-c.machineCenterX, -c.machineCenterY));
    if (m_tools > 1)
        mb.tool(m_firstTool);
    if (layer == 0 && c.skirtLineCount > 0)
        skirt(mb, c, m_raftArea);

    // Base lines, the interface across them, then the surface layers crossing each other.
    Feature feature = RaftBase;
    int64_t width = c.raftBaseLinewidth, height = c.raftBaseThickness, spacing = c.raftLineSpacing;
    double angle = 0;
    if (layer > 0 && c.raftInterface() && layer == 1) {
        feature = RaftInterface;
        width = c.raftInterfaceLinewidth;
        height = c.raftInterfaceThickness;
        spacing = c.raftInterfaceLineSpacing;
        angle = 90;
    } else if (layer > 0) {
        const int surface = layer - (c.raftInterface() ? 2 : 1);
        feature = RaftSurface;
        width = c.raftSurfaceLinewidth;
        height = c.raftSurfaceThickness;
        spacing = c.raftSurfaceLineSpacing;
        angle = surface % 2 == 0 ? 0 : 90;
    }
    // Lines keep half their width inside the raft's edge.
    const Paths region = LayerGeometry::offset(m_raftArea, -double(width) / 2);
    Paths lines = FillLines::generate(region, angle, spacing, width / 2);
    if (c.enableCombing != 0)
        mb.combInside(&m_raftArea);
    if (!lines.empty()) {
        mb.feature(feature);
        mb.lineSize(double(width), double(height));
        mb.lines(std::move(lines));
    }
    mb.combInside(nullptr);
    mb.finish(false);
}

int64_t LayerPlanner::layerTop(const PrintConfig &config, int layer)
{
    return config.initialLayerThickness + int64_t(layer) * config.layerThickness;
}

int64_t LayerPlanner::layerHeight(const PrintConfig &config, int layer)
{
    return layer == 0 ? config.initialLayerThickness : config.layerThickness;
}

double LayerPlanner::featureSpeed(const PrintConfig &config, int feature, int layer)
{
    if (feature == RaftBase || feature == RaftInterface)
        return config.raftBaseSpeed;
    if (feature == RaftSurface)
        return config.raftSurfaceSpeed;
    if (layer <= 0 || feature == Skirt)
        return config.initialLayerSpeed;
    double speed = config.printSpeed;
    switch (feature) {
    case OuterWall:
        speed = config.inset0Speed;
        break;
    case InnerWall:
        speed = config.insetXSpeed;
        break;
    case Skin:
        speed = config.skinSpeed;
        break;
    case Sparse:
        speed = config.infillSpeed;
        break;
    default:
        break;
    }
    // The first layers stick better when the speed rises over them from the first layer's.
    if (layer < config.initialSpeedupLayers)
        speed = config.initialLayerSpeed
            + (speed - config.initialLayerSpeed) * layer / config.initialSpeedupLayers;
    return speed;
}

double LayerPlanner::filamentPerUm(const PrintConfig &config, int layer)
{
    return filamentPerUm(config, double(config.extrusionWidth), double(layerHeight(config, layer)));
}

double LayerPlanner::filamentPerUm(const PrintConfig &config, double widthUm, double heightUm)
{
    // Filament length = line length x width x height / filament cross-section x flow.
    const double w = widthUm / 1000.0, h = heightUm / 1000.0;
    const double r = config.filamentDiameter / 2000.0;
    const double mmPerMm = w * h / (3.14159265358979323846 * r * r) * config.filamentFlow / 100.0;
    return mmPerMm * 100000.0 / 1000.0;
}

LayerPlanner::SkinCoverage LayerPlanner::skinArea(int layer, int block, Paths *skin) const
{
    skin->clear();
    const Paths &inner = m_geometry[size_t(layer)][size_t(block)].inner;
    const int layers = int(m_geometry.size());
    const int down = m_config.downSkinCount, up = m_config.upSkinCount;
    if (inner.empty() || (down <= 0 && up <= 0))
        return NoSkin;
    // Skin where the area is not covered by all of the `down` layers below and all of the
    // `up` layers above; the first and last layers have nothing there at all.
    if ((down > 0 && layer - down < 0) || (up > 0 && layer + up >= layers))
        return AllSkin;
    Paths covered;
    bool first = true;
    auto cover = [&](int l) {
        const Paths &other = m_geometry[size_t(l)][size_t(block)].inner;
        covered = first ? other : LayerGeometry::clip(covered, other, ctIntersection);
        first = false;
    };
    for (int k = 1; k <= down && (first || !covered.empty()); ++k)
        cover(layer - k);
    for (int k = 1; k <= up && (first || !covered.empty()); ++k)
        cover(layer + k);
    // Slivers thinner than a line are no skin: they go to the infill.
    const double half = m_config.extrusionWidth / 2.0;
    *skin = LayerGeometry::offset(
        LayerGeometry::offset(LayerGeometry::clip(inner, covered, ctDifference), -half), half);
    return skin->empty() ? NoSkin : SomeSkin;
}

void LayerPlanner::planModel(int layer, LayerPlan *out) const
{
    out->z = modelZ(layer);
    out->modelLayer = layer;
    const bool fanOn = layer >= m_config.fanFullOnLayerNr;
    out->fan = fanOn ? m_config.fanSpeedMax : 0;
    // Spiralized: the bottom layers as usual (at least the first), then only the outer wall.
    out->spiral = m_config.spiralizeMode && layer >= std::max(1, m_config.downSkinCount);
    const std::vector<BlockLayer> &blocks = m_geometry[size_t(layer)];
    const bool multi = m_tools > 1;
    const cInt w = m_config.extrusionWidth;
    const std::vector<SupportArea> noSupport;
    const std::vector<SupportArea> &support
        = size_t(layer) < m_support.size() ? m_support[size_t(layer)] : noSupport;
    const Paths *shield = size_t(layer) < m_shield.size() && !m_shield[size_t(layer)].empty()
        ? &m_shield[size_t(layer)]
        : nullptr;
    // Seams line up from layer to layer when every layer starts from the same corner.
    MoveBuilder mb(m_config, layer, out,
                   IntPoint(-m_config.machineCenterX, -m_config.machineCenterY));

    // With a raft the skirt goes around the raft, on its first layer.
    if (layer == 0 && m_config.skirtLineCount > 0 && m_firstTool >= 0 && m_raftLayers == 0) {
        Paths base;
        for (const BlockLayer &block : blocks)
            base.insert(base.end(), block.outline.begin(), block.outline.end());
        for (const SupportArea &s : support)
            base.insert(base.end(), s.area.begin(), s.area.end());
        if (shield)
            base.insert(base.end(), shield->begin(), shield->end());
        if (multi)
            mb.tool(m_firstTool);
        skirt(mb, m_config, base);
    }
    // The shield comes first on a layer, with whichever tool starts it.
    bool shieldDone = shield == nullptr;
    auto printShield = [&]() {
        if (shieldDone)
            return;
        mb.feature(OozeShield);
        mb.loops(*shield);
        shieldDone = true;
    };

    const double angle = layer % 2 == 0 ? 45.0 : 135.0;
    const double overlap
        = m_config.insetCount > 0 ? double(w) * m_config.infillOverlap / 100.0 : 0.0;
    for (int tool = 0; tool < m_tools; ++tool) {
        const BlockLayer *blockPtr = size_t(tool) < blocks.size() ? &blocks[size_t(tool)] : nullptr;
        const bool hasModel
            = blockPtr && (!blockPtr->islands.empty() || !blockPtr->openLines.empty());
        auto ownSupport = std::find_if(support.begin(), support.end(),
                                       [&](const SupportArea &s) { return s.tool == tool; });
        if (!hasModel && ownSupport == support.end())
            continue;
        if (multi)
            mb.tool(tool);
        printShield();
        // Support first: it is printed while the tool is still on its own, before the part.
        if (ownSupport != support.end())
            supportLines(mb, m_config, ownSupport->area, m_config.enableCombing != 0);
        if (!hasModel)
            continue;
        const size_t b = size_t(tool);
        const BlockLayer &block = *blockPtr;
        Paths skin;
        const SkinCoverage coverage = skinArea(layer, int(b), &skin);

        std::vector<IntPoint> centres(block.islands.size());
        for (size_t i = 0; i < centres.size(); ++i)
            centres[i] = centre(block.islands[i].outline);
        // Nearest island next. An island that printed nothing (narrower than a line) left
        // the nozzle where it was: the search goes on from that island instead.
        NearestPoints nearest(centres);
        size_t previous = centres.size();
        IntPoint before = mb.position();
        while (!nearest.empty()) {
            const bool printed = mb.position() != before;
            const size_t picked = nearest.take(
                previous < centres.size() && !printed ? centres[previous] : mb.position());
            previous = picked;
            before = mb.position();
            const Island &island = block.islands[picked];
            if (out->spiral) {
                // A vase drawn thinner than a line has only its centre line to climb along.
                if (!island.walls.empty()) {
                    mb.feature(OuterWall);
                    mb.loops(outsideOnly(island.walls[0]));
                } else if (!island.thinLines.empty()) {
                    mb.feature(OuterWall);
                    mb.polylines(island.thinLines);
                }
                continue;
            }
            // Combing area: inside the outline by a quarter line, so the outer wall's
            // centre line is still inside and travels never touch the part's surface.
            Paths combArea;
            if (m_config.enableCombing != 0)
                combArea = LayerGeometry::offset(island.outline, -double(w) / 4);
            mb.combInside(combArea.empty() ? nullptr : &combArea);

            auto walls = [&]() {
                // Inner walls first, the outer wall last: it starts where the inner one ended.
                for (size_t i = island.walls.size(); i-- > 0;) {
                    mb.feature(i == 0 ? OuterWall : InnerWall);
                    mb.loops(island.walls[i]);
                }
                // Parts too narrow for the outer wall's loop: one line along their middle.
                if (!island.thinLines.empty()) {
                    mb.feature(OuterWall);
                    mb.polylines(island.thinLines);
                }
            };
            auto fill = [&]() {
                if (island.inner.empty())
                    return;
                Paths islandSkin, islandSparse;
                if (coverage == AllSkin) {
                    islandSkin = island.inner;
                } else if (coverage == NoSkin) {
                    islandSparse = island.inner;
                } else {
                    islandSkin = LayerGeometry::clip(island.inner, skin, ctIntersection);
                    islandSparse = LayerGeometry::clip(island.inner, skin, ctDifference);
                }
                if (overlap != 0) {
                    islandSkin = LayerGeometry::offset(islandSkin, overlap);
                    islandSparse = LayerGeometry::offset(islandSparse, overlap);
                }
                if (!islandSkin.empty()) {
                    Paths l = FillLines::generate(islandSkin, angle, w, w / 2);
                    if (!l.empty()) {
                        mb.feature(Skin);
                        mb.lines(std::move(l));
                    }
                }
                if (!islandSparse.empty() && m_config.sparseInfillLineDistance > 0) {
                    Paths l = FillLines::generate(islandSparse, angle,
                                                  m_config.sparseInfillLineDistance, w / 2);
                    if (!l.empty()) {
                        mb.feature(Sparse);
                        mb.lines(std::move(l));
                    }
                }
            };
            if (m_config.perimeterBeforeInfill) {
                walls();
                fill();
            } else {
                fill();
                walls();
            }
            mb.combInside(nullptr);
        }
        // Pieces of outline that never closed, kept as lines when asked to.
        if (!block.openLines.empty()) {
            mb.feature(OuterWall);
            mb.polylines(block.openLines);
        }
    }
    printShield();
    mb.finish(fanOn);
}

} // namespace Vellum
