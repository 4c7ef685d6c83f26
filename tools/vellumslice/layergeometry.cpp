#include "layergeometry.h"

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

} // namespace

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
    if (cut.empty())
        return;
    Paths cleaned;
    CleanPolygons(cut, cleaned, kResolutionUm);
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
        // Without walls the fill lines still keep half a line inside the outline.
        const double innerDelta = insetCount > 0 ? w * insetCount : w / 2;
        if (insetCount == 0 || int(island.walls.size()) == insetCount)
            island.inner = offset(island.outline, -innerDelta);
        out->inner.insert(out->inner.end(), island.inner.begin(), island.inner.end());
    }
}

} // namespace Vellum
