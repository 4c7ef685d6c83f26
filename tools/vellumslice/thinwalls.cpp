#include "thinwalls.h"

#include "layergeometry.h"

#include <boost/polygon/point_data.hpp>
#include <boost/polygon/segment_data.hpp>
#include <boost/polygon/voronoi.hpp>
#include <cmath>
#include <map>
#include <vector>

namespace Vellum {

using namespace ClipperLib;
namespace bp = boost::polygon;

namespace {

using Segment = bp::segment_data<int>;
using Point = bp::point_data<int>;
using Diagram = bp::voronoi_diagram<double>;

double pointSegmentDistance(double x, double y, const Segment &s)
{
    const double ax = s.low().x(), ay = s.low().y(), bx = s.high().x(), by = s.high().y();
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0;
    t = std::max(0.0, std::min(1.0, t));
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

// Distance from (x, y) to the input site of a Voronoi cell: a segment or one of its ends.
double siteDistance(double x, double y, const Diagram::cell_type &cell,
                    const std::vector<Segment> &segments)
{
    const Segment &s = segments[cell.source_index()];
    if (cell.contains_segment())
        return pointSegmentDistance(x, y, s);
    const Point &p
        = cell.source_category() == bp::SOURCE_CATEGORY_SEGMENT_START_POINT ? s.low() : s.high();
    return std::hypot(x - p.x(), y - p.y());
}

bool inside(const Paths &area, const IntPoint &p)
{
    int count = 0;
    for (const Path &contour : area) {
        const int in = PointInPolygon(p, contour);
        if (in < 0)
            return true;
        count += in;
    }
    return count % 2 == 1;
}

} // namespace

Paths ThinWalls::centreLines(const Paths &outline, const Paths &area, double minWidth,
                             double maxWidth)
{
    Paths result;
    if (outline.empty() || area.empty())
        return result;
    std::vector<Segment> segments;
    for (const Path &contour : outline) {
        for (size_t i = 0, n = contour.size(); i < n; ++i) {
            const IntPoint &a = contour[i], &b = contour[(i + 1) % n];
            if (a == b)
                continue;
            segments.emplace_back(Point(int(a.X), int(a.Y)), Point(int(b.X), int(b.Y)));
        }
    }
    if (segments.size() < 3)
        return result;
    Diagram vd;
    bp::construct_voronoi(segments.begin(), segments.end(), &vd);

    // Medial axis edges: finite, primary (not between a segment and its own end), where the
    // outline is as wide as asked at both ends, and inside the thin area. Curved edges (between
    // a corner and a side) are taken as straight: they are short where the width qualifies.
    const double slack = 0.02 * minWidth;
    std::map<const Diagram::vertex_type *, std::vector<size_t>> ends;
    struct Edge
    {
        const Diagram::vertex_type *a, *b;
        bool used = false;
    };
    std::vector<Edge> edges;
    for (const Diagram::edge_type &e : vd.edges()) {
        if (!e.is_primary() || !e.is_finite() || e.color() != 0)
            continue;
        e.twin()->color(1);
        const Diagram::vertex_type *a = e.vertex0(), *b = e.vertex1();
        const double wa = 2 * siteDistance(a->x(), a->y(), *e.cell(), segments);
        const double wb = 2 * siteDistance(b->x(), b->y(), *e.cell(), segments);
        if (std::min(wa, wb) < minWidth - slack || std::max(wa, wb) > maxWidth + slack)
            continue;
        const IntPoint mid(cInt(std::llround((a->x() + b->x()) / 2)),
                           cInt(std::llround((a->y() + b->y()) / 2)));
        if (!inside(area, mid))
            continue;
        ends[a].push_back(edges.size());
        ends[b].push_back(edges.size());
        edges.push_back({ a, b });
    }

    // Chain the edges into polylines, from the free ends and forks first, then the rings.
    auto toPoint = [](const Diagram::vertex_type *v) {
        return IntPoint(cInt(std::llround(v->x())), cInt(std::llround(v->y())));
    };
    auto walk = [&](const Diagram::vertex_type *from, size_t first) {
        Path line { toPoint(from) };
        size_t at = first;
        const Diagram::vertex_type *v = from;
        for (;;) {
            Edge &e = edges[at];
            e.used = true;
            v = e.a == v ? e.b : e.a;
            line.push_back(toPoint(v));
            const std::vector<size_t> &next = ends[v];
            if (next.size() != 2)
                break;
            at = edges[next[0]].used ? next[1] : next[0];
            if (edges[at].used)
                break;
        }
        return line;
    };
    for (const auto &node : ends)
        if (node.second.size() != 2)
            for (size_t e : node.second)
                if (!edges[e].used)
                    result.push_back(walk(node.first, e));
    for (size_t e = 0; e < edges.size(); ++e)
        if (!edges[e].used)
            result.push_back(walk(edges[e].a, e));

    // Stubs shorter than half the narrowest width are no line to print.
    std::vector<Path> kept;
    for (Path &line : result) {
        LayerGeometry::simplify(&line, LayerGeometry::kResolutionUm, false);
        double length = 0;
        for (size_t i = 1; i < line.size(); ++i)
            length
                += std::hypot(double(line[i].X - line[i - 1].X), double(line[i].Y - line[i - 1].Y));
        if (length >= minWidth / 2)
            kept.push_back(std::move(line));
    }
    return kept;
}

} // namespace Vellum
