#include "layergeometry.h"

#include "parallel.h"
#include "printconfig.h"
#include "thinwalls.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace Vellum {

using namespace ClipperLib;

namespace {

// Fewer islands than this are not worth a worker of their own.
constexpr int kIslandsPerChunk = 64;

void collectIslands(const PolyNode &node, std::vector<Island> *islands)
{
    // node is an outer contour; its children are holes, their children outer contours again.
    Island island;
    island.outline.push_back(node.Contour);
    for (const PolyNode *hole : node.Childs) {
        island.outline.push_back(hole->Contour);
        for (const PolyNode *inner : hole->Childs)
            collectIslands(*inner, islands);
    }
    islands->push_back(std::move(island));
}

double area(const Paths &paths)
{
    double a = 0;
    for (const Path &p : paths)
        a += Area(p);
    return a;
}

// Splits paths (outer contours and their holes) into connected pieces.
std::vector<Paths> pieces(const Paths &paths)
{
    std::vector<Island> islands;
    PolyTree tree;
    Clipper c;
    c.AddPaths(paths, ptSubject, true);
    c.Execute(ctUnion, tree, pftNonZero, pftNonZero);
    for (const PolyNode *node : tree.Childs)
        collectIslands(*node, &islands);
    std::vector<Paths> out;
    for (Island &island : islands)
        out.push_back(std::move(island.outline));
    return out;
}

// The parts of an island narrower than the outer wall's loop needs: what survives an
// inward offset of a quarter line but not of a half line gets a single centred line; what
// does not even survive the quarter line is counted as dropped.
void thinParts(Island *island, const Paths &outerWallArea, double w, int *dropped)
{
    const Paths quarter = LayerGeometry::offset(island->outline, -w / 4);
    // Slivers left by rounding at corners are far smaller than any real thin part.
    const double minArea = w * w / 16;
    const Paths wide = LayerGeometry::offset(outerWallArea, w / 4);
    Paths thin;
    const Paths beside = LayerGeometry::clip(quarter, wide, ctDifference);
    if (!beside.empty())
        for (Paths &piece : pieces(beside))
            if (area(piece) >= minArea)
                thin.insert(thin.end(), piece.begin(), piece.end());
    if (!thin.empty()) {
        island->thinLines
            = ThinWalls::centreLines(island->outline, LayerGeometry::offset(thin, w / 8), w / 2, w);
    }
    const Paths lost = LayerGeometry::clip(island->outline,
                                           LayerGeometry::offset(quarter, w / 4 + 1), ctDifference);
    if (lost.empty())
        return;
    for (const Paths &piece : pieces(lost))
        if (area(piece) >= w * w / 4)
            ++*dropped;
}

// True when `p` is convex, no corner is sharper than the offsets' miter limit lets through
// unclipped, and every edge outlasts an inward offset by `depth`. Offsetting such an outline
// in and back out again gives it back unchanged, so nothing of it is narrower than its walls.
bool plainConvex(const Path &p, double depth)
{
    const size_t n = p.size();
    if (n < 3 || Area(p) <= 0)
        return false;
    std::vector<double> turn(n); // tan(half the turn) at each corner
    for (size_t i = 0; i < n; ++i) {
        const IntPoint &a = p[(i + n - 1) % n], &b = p[i], &c = p[(i + 1) % n];
        const double ux = double(b.X - a.X), uy = double(b.Y - a.Y);
        const double vx = double(c.X - b.X), vy = double(c.Y - b.Y);
        const double cross = ux * vy - uy * vx, dot = ux * vx + uy * vy;
        const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
        // Miter limit 2 (offset()): corners of 60 degrees and more keep their points.
        if (cross < 0 || lu == 0 || lv == 0 || dot < -0.5 * lu * lv)
            return false;
        const double angle = std::atan2(cross, dot);
        turn[i] = std::tan(angle / 2);
    }
    for (size_t i = 0; i < n; ++i) {
        const IntPoint &a = p[i], &b = p[(i + 1) % n];
        const double length = std::hypot(double(b.X - a.X), double(b.Y - a.Y));
        if (length < depth * (turn[i] + turn[(i + 1) % n]) + 4)
            return false;
    }
    return true;
}

} // namespace

void LayerGeometry::simplify(Path *path, double tolerance, bool closed)
{
    const size_t n = path->size();
    if (n < 3)
        return;
    const Path &p = *path;
    const size_t last = closed ? n : n - 1; // index n stands for p[0] again
    auto at = [&](size_t i) -> const IntPoint & { return p[i % n]; };
    const double tol2 = tolerance * tolerance;
    auto withinSegment = [&](size_t from, size_t to) {
        const double ax = double(at(from).X), ay = double(at(from).Y);
        const double dx = double(at(to).X) - ax, dy = double(at(to).Y) - ay;
        const double len2 = dx * dx + dy * dy;
        for (size_t k = from + 1; k < to; ++k) {
            const double px = double(at(k).X) - ax, py = double(at(k).Y) - ay;
            double t = len2 > 0 ? (px * dx + py * dy) / len2 : 0;
            t = std::max(0.0, std::min(1.0, t));
            const double ex = px - t * dx, ey = py - t * dy;
            if (ex * ex + ey * ey > tol2)
                return false;
        }
        return true;
    };
    // Greedy: from each kept point reach as far as the tolerance allows. The window bounds
    // the work on long runs of tiny segments.
    constexpr size_t kWindow = 64;
    Path out { p[0] };
    for (size_t anchor = 0; anchor < last;) {
        size_t reach = anchor + 1;
        for (size_t j = anchor + 2; j <= last && j - anchor <= kWindow; ++j) {
            if (!withinSegment(anchor, j))
                break;
            reach = j;
        }
        if (reach < n)
            out.push_back(p[reach]);
        anchor = reach;
    }
    path->swap(out);
}

Paths LayerGeometry::offset(const Paths &in, double delta, JoinType join)
{
    Paths out;
    if (in.empty())
        return out;
    ClipperOffset co(2.0, 25.0);
    co.AddPaths(in, join, etClosedPolygon);
    co.Execute(out, delta);
    return out;
}

Paths LayerGeometry::clip(const Paths &subject, const Paths &clipPaths, ClipType type)
{
    Paths out;
    if (subject.empty())
        return out;
    if (clipPaths.empty()) {
        if (type == ctIntersection)
            return out;
        if (type == ctDifference)
            return subject;
    }
    Clipper c;
    c.AddPaths(subject, ptSubject, true);
    c.AddPaths(clipPaths, ptClip, true);
    c.Execute(type, out, pftNonZero, pftNonZero);
    return out;
}

namespace {

struct Box
{
    cInt x0, y0, x1, y1;
    bool contains(const Box &o) const
    {
        return x0 <= o.x0 && y0 <= o.y0 && x1 >= o.x1 && y1 >= o.y1;
    }
};

Box boxOf(const Path &p)
{
    Box b { p[0].X, p[0].Y, p[0].X, p[0].Y };
    for (const IntPoint &q : p) {
        b.x0 = std::min(b.x0, q.X);
        b.y0 = std::min(b.y0, q.Y);
        b.x1 = std::max(b.x1, q.X);
        b.y1 = std::max(b.y1, q.Y);
    }
    return b;
}

// How many other loops wholly enclose each loop. A sweep along x keeps only the loops whose
// x range covers the one asked about, so many small separate loops stay cheap.
std::vector<int> nestingDepth(const Paths &loops)
{
    const size_t n = loops.size();
    std::vector<Box> boxes(n);
    std::vector<double> areas(n);
    std::vector<size_t> byLeft(n);
    for (size_t i = 0; i < n; ++i) {
        boxes[i] = boxOf(loops[i]);
        areas[i] = std::fabs(Area(loops[i]));
        byLeft[i] = i;
    }
    std::sort(byLeft.begin(), byLeft.end(),
              [&](size_t a, size_t b) { return boxes[a].x0 < boxes[b].x0; });
    std::vector<int> depth(n, 0);
    std::vector<size_t> active;
    size_t next = 0;
    for (size_t i : byLeft) {
        const Box &bi = boxes[i];
        while (next < n && boxes[byLeft[next]].x0 <= bi.x0)
            active.push_back(byLeft[next++]);
        for (size_t k = 0; k < active.size();) {
            const size_t j = active[k];
            if (boxes[j].x1 < bi.x0) {
                active[k] = active.back();
                active.pop_back();
                continue;
            }
            ++k;
            if (j == i || areas[j] <= areas[i] || !boxes[j].contains(bi))
                continue;
            bool inside = true;
            for (const IntPoint &q : loops[i])
                if (PointInPolygon(q, loops[j]) == 0) {
                    inside = false;
                    break;
                }
            depth[i] += inside ? 1 : 0;
        }
    }
    return depth;
}

} // namespace

Paths LayerGeometry::outlines(const Paths &cut, int fixBits)
{
    // Clipper's CleanPolygons judges each point against its current neighbours only, so on
    // dense outlines removals cascade and a fine circle ends up a coarse polygon.
    Paths cleaned;
    cleaned.reserve(cut.size());
    for (const Path &p : cut) {
        Path s = p;
        simplify(&s, kResolutionUm, true);
        if (s.size() >= 3)
            cleaned.push_back(std::move(s));
    }
    if (fixBits & PrintConfig::FixOuterOnly) {
        for (Path &p : cleaned)
            if (!Orientation(p))
                ReversePath(p);
    } else if (fixBits & PrintConfig::FixUnionAll) {
        const std::vector<int> depth = nestingDepth(cleaned);
        for (size_t i = 0; i < cleaned.size(); ++i)
            if (Orientation(cleaned[i]) != (depth[i] % 2 == 0))
                ReversePath(cleaned[i]);
    }
    return cleaned;
}

void LayerGeometry::overlapVolumes(std::vector<Paths> *blocks, double overlap)
{
    if (blocks->size() < 2 || overlap <= 0)
        return;
    std::vector<Paths> own(blocks->size());
    for (size_t b = 0; b < blocks->size(); ++b)
        own[b] = clip((*blocks)[b], Paths(), ctUnion);
    for (size_t b = 0; b < blocks->size(); ++b) {
        if (own[b].empty())
            continue;
        Paths others;
        for (size_t o = 0; o < own.size(); ++o)
            if (o != b)
                others.insert(others.end(), own[o].begin(), own[o].end());
        const Paths into = clip(offset(own[b], overlap / 2, jtRound), others, ctIntersection);
        if (into.empty())
            continue;
        Paths grown = own[b];
        grown.insert(grown.end(), into.begin(), into.end());
        (*blocks)[b] = clip(grown, Paths(), ctUnion);
    }
}

void LayerGeometry::build(const Paths &cleaned, int insetCount, cInt lineWidth, BlockLayer *out,
                          int threads)
{
    out->islands.clear();
    out->inner.clear();
    out->outline.clear();
    out->thinDropped = 0;
    if (cleaned.empty())
        return;
    // Non-zero winding: overlapping objects merge, holes (wound the other way) stay open.
    PolyTree tree;
    Clipper c;
    c.AddPaths(cleaned, ptSubject, true);
    c.Execute(ctUnion, tree, pftNonZero, pftNonZero);
    for (const PolyNode *node : tree.Childs)
        collectIslands(*node, &out->islands);

    const double w = double(lineWidth);
    auto walls = [&](Island &island) {
        int dropped = 0;
        for (int i = 0; i < insetCount; ++i) {
            Paths loops = offset(island.outline, -(w / 2 + w * i));
            if (loops.empty())
                break;
            island.walls.push_back(std::move(loops));
        }
        if (insetCount > 0
            && !(island.outline.size() == 1 && plainConvex(island.outline[0], w / 2)))
            thinParts(&island, island.walls.empty() ? Paths() : island.walls[0], w, &dropped);
        // Without walls the fill lines still keep half a line inside the outline.
        const double innerDelta = insetCount > 0 ? w * insetCount : w / 2;
        if (insetCount == 0 || int(island.walls.size()) == insetCount)
            island.inner = offset(island.outline, -innerDelta);
        return dropped;
    };
    // A plate of many small parts has few layers and many islands on each: the islands
    // share the workers then.
    const int count = int(out->islands.size());
    const int chunks = threads > 1 ? std::min(count / kIslandsPerChunk, threads * 4) : 0;
    if (chunks > 1) {
        std::vector<int> dropped(static_cast<size_t>(chunks), 0);
        // Clipper reports trouble by exception; it must reach the caller, not end a worker.
        std::vector<std::exception_ptr> failure(static_cast<size_t>(chunks));
        parallelFor(chunks, threads, [&](int c) {
            const int begin = int(int64_t(count) * c / chunks);
            const int end = int(int64_t(count) * (c + 1) / chunks);
            try {
                for (int i = begin; i < end; ++i)
                    dropped[size_t(c)] += walls(out->islands[size_t(i)]);
            } catch (...) {
                failure[size_t(c)] = std::current_exception();
            }
        });
        for (const std::exception_ptr &e : failure)
            if (e)
                std::rethrow_exception(e);
        for (int d : dropped)
            out->thinDropped += d;
    } else {
        for (Island &island : out->islands)
            out->thinDropped += walls(island);
    }
    for (const Island &island : out->islands) {
        out->outline.insert(out->outline.end(), island.outline.begin(), island.outline.end());
        out->inner.insert(out->inner.end(), island.inner.begin(), island.inner.end());
    }
}

} // namespace Vellum
