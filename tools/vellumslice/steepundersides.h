#pragma once

#include <clipper.hpp>
#include <cstdint>
#include <vector>

namespace Vellum {

// The facets of one block that slope more than the support angle from the vertical, and what
// they cover, seen from above, between two layers' cuts. Taken from the facets' own slope, the
// angle holds exactly at any layer height: between two cuts a slope just past the angle steps
// out only a few micrometres further than one just short of it, far below what comparing the
// cut outlines can tell apart.
class SteepUndersides
{
public:
    // coords: 9 floats per triangle (mm); sinkUm lowers the model; planes: the cutting heights
    // in micrometres, ascending; angle: degrees from the vertical. Facets facing up count as
    // well: a mesh whose facets are turned inside out still has its overhangs found, and the
    // support generator keeps only what lies over air.
    SteepUndersides(const std::vector<float> &coords, double sinkUm,
                    const std::vector<double> &planes, double angle, int threads);

    // Outlines (counter-clockwise, possibly overlapping) of the steep facets' pieces between
    // the cut of layer - 1 and the cut of `layer`; none for layer 0. From any thread.
    ClipperLib::Paths band(int layer) const;

private:
    const std::vector<double> &m_planes;
    std::vector<double> m_facets; // 9 per steep facet: x, y, z in micrometres, sunk
    std::vector<uint32_t> m_first; // index into m_byLayer per layer (size layers + 1)
    std::vector<uint32_t> m_byLayer; // steep facet indices grouped by layer
};

} // namespace Vellum
