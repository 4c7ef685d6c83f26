#pragma once

#include <clipper.hpp>

namespace Vellum {

// Parallel fill lines over a region, on a grid fixed to the platform so that the lines of
// one direction stack from layer to layer.
class FillLines
{
public:
    // Lines at `angleDeg` (from the X axis), `spacing` apart, clipped to `region`; pieces
    // shorter than `minLength` are left out. Each result path has two points.
    static ClipperLib::Paths generate(const ClipperLib::Paths &region, double angleDeg,
                                      ClipperLib::cInt spacing, ClipperLib::cInt minLength);

    // Print order from `from`: always the nearest free line end next, each line drawn from
    // the end reached first. Reverses lines as needed; `from` becomes the last end drawn.
    static void order(ClipperLib::Paths *lines, ClipperLib::IntPoint *from);
};

} // namespace Vellum
