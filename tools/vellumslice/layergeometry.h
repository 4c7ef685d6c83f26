#pragma once

#include <clipper.hpp>
#include <vector>

namespace Vellum {

// One connected piece of a layer: its outline (outer contour first, then its holes), the wall
// loops and the area inside the walls.
struct Island
{
    ClipperLib::Paths outline;
    std::vector<ClipperLib::Paths> walls; // walls[0] is the outer wall
    ClipperLib::Paths inner; // inside the innermost wall: skin and infill go here
    // Single lines through the parts too narrow for the outer wall's loop (open polylines;
    // a closed one repeats its first point).
    ClipperLib::Paths thinLines;
};

// What one extruder block prints on one layer.
struct BlockLayer
{
    std::vector<Island> islands;
    ClipperLib::Paths inner; // all islands' inner areas (they never overlap)
    ClipperLib::Paths outline;
    ClipperLib::Paths openLines; // outline pieces that never closed, printed as single lines
    int thinDropped = 0; // parts narrower than half a line: not printed at all
};

// Turns cut outlines into islands with walls. Clipper does every union and offset.
class LayerGeometry
{
public:
    // Outline points closer than this (micrometres) to the line through their neighbours go:
    // far below what a nozzle can draw, and it keeps dense meshes from flooding the G-code.
    static constexpr double kResolutionUm = 5.0;

    // Cut outlines made ready for build(): simplified and, with the mesh repair bits of
    // PrintConfig::FixBits, redirected (union of all: holes by how loops nest; outer only:
    // every loop solid).
    static ClipperLib::Paths outlines(const ClipperLib::Paths &cut, int fixBits);

    // Where blocks touch, each grows into the others by `overlap` / 2, so that two materials
    // bond across a band `overlap` wide. blocks[b]: the outlines of block b.
    static void overlapVolumes(std::vector<ClipperLib::Paths> *blocks, double overlap);

    // Islands with their walls and inner areas; `threads` workers share the islands.
    static void build(const ClipperLib::Paths &outlines, int insetCount, ClipperLib::cInt lineWidth,
                      BlockLayer *out, int threads = 1);

    // Drops points while every dropped point stays within `tolerance` of the segment that
    // replaces it (a closed path's last point joins its first).
    static void simplify(ClipperLib::Path *path, double tolerance, bool closed);

    static ClipperLib::Paths offset(const ClipperLib::Paths &in, double delta,
                                    ClipperLib::JoinType join = ClipperLib::jtMiter);
    static ClipperLib::Paths clip(const ClipperLib::Paths &subject, const ClipperLib::Paths &clip,
                                  ClipperLib::ClipType type);
};

} // namespace Vellum
