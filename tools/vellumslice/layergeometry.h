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
    int thinDropped = 0; // parts narrower than half a line: not printed at all
};

// Turns cut outlines into islands with walls. Clipper does every union and offset.
class LayerGeometry
{
public:
    // Outline points closer than this (micrometres) to the line through their neighbours go:
    // far below what a nozzle can draw, and it keeps dense meshes from flooding the G-code.
    static constexpr double kResolutionUm = 5.0;

    static void build(const ClipperLib::Paths &cut, int insetCount, ClipperLib::cInt lineWidth,
                      BlockLayer *out);

    // Drops points while every dropped point stays within `tolerance` of the segment that
    // replaces it (a closed path's last point joins its first).
    static void simplify(ClipperLib::Path *path, double tolerance, bool closed);

    static ClipperLib::Paths offset(const ClipperLib::Paths &in, double delta,
                                    ClipperLib::JoinType join = ClipperLib::jtMiter);
    static ClipperLib::Paths clip(const ClipperLib::Paths &subject, const ClipperLib::Paths &clip,
                                  ClipperLib::ClipType type);
};

} // namespace Vellum
