#include "layergeometry.h"

#include "thinwalls.h"

#include <algorithm>
#include <cmath>

namespace Vellum {

using namespace ClipperLib;

namespace {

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
    for (Paths &piece : pieces(LayerGeometry::clip(quarter, wide, ctDifference)))
        if (area(piece) >= minArea)
            thin.insert(thin.end(), piece.begin(), piece.end());
    if (!thin.empty()) {
        island->thinLines
            = ThinWalls::centreLines(island->outline, LayerGeometry::offset(thin, w / 8), w / 2, w);
    }
    const Paths lost = LayerGeometry::clip(island->outline,
                                           LayerGeometry::offset(quarter, w / 4 + 1), ctDifference);
    for (const Paths &piece : pieces(lost))
        if (area(piece) >= w * w / 4)
            ++*dropped;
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

void LayerGeometry::build(const Paths &cut, int insetCount, cInt lineWidth, BlockLayer *out)
{
    out->islands.clear();
    out->inner.clear();
    out->outline.clear();
    out->thinDropped = 0;
    if (cut.empty())
        return;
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
    // Non-zero winding: overlapping objects merge, holes (wound the other way) stay open.
    PolyTree tree;
    Clipper c;
    c.AddPaths(cleaned, ptSubject, true);
    c.Execute(ctUnion, tree, pftNonZero, pftNonZero);
    for (const PolyNode *node : tree.Childs)
        collectIslands(*node, &out->islands);

    const double w = double(lineWidth);
    for (Island &island : out->islands) {
        out->outline.insert(out->outline.end(), island.outline.begin(), island.outline.end());
        for (int i = 0; i < insetCount; ++i) {
            Paths loops = offset(island.outline, -(w / 2 + w * i));
            if (loops.empty())
                break;
            island.walls.push_back(std::move(loops));
        }
        if (insetCount > 0)
            thinParts(&island, island.walls.empty() ? Paths() : island.walls[0], w,
                      &out->thinDropped);
        // Without walls the fill lines still keep half a line inside the outline.
        const double innerDelta = insetCount > 0 ? w * insetCount : w / 2;
        if (insetCount == 0 || int(island.walls.size()) == insetCount)
            island.inner = offset(island.outline, -innerDelta);
        out->inner.insert(out->inner.end(), island.inner.begin(), island.inner.end());
    }
}

} // namespace Vellum
