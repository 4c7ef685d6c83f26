#pragma once

#include <clipper.hpp>

namespace Vellum {

// Centre lines of the parts of an outline too narrow for a wall loop: the medial axis of the
// outline (from the Voronoi diagram of its edges) where the outline is between minWidth and
// maxWidth wide and inside `area`.
class ThinWalls
{
public:
    // Open polylines; a closed one (a thin ring) repeats its first point at the end.
    static ClipperLib::Paths centreLines(const ClipperLib::Paths &outline,
                                         const ClipperLib::Paths &area, double minWidth,
                                         double maxWidth);
};

} // namespace Vellum
