#pragma once

#include <clipper.hpp>
#include <cstdint>
#include <vector>

namespace Vellum {

// Outlines of one block's triangles at one height.
struct SlicedLayer
{
    ClipperLib::Paths polygons; // closed, oriented by the triangles (outside counter-clockwise)
    int stitched = 0; // open cuts closed across a small gap
    int dropped = 0; // open cuts too far apart to close
    ClipperLib::Paths openLines; // those open cuts, when asked to keep them
};

// Cuts one block's triangles with horizontal planes. The constructor sorts the triangles into
// the layers they cross once; each layer is then cut independently, from any thread.
class LayerSlicer
{
public:
    // Gaps up to this size (micrometres) in an outline are closed; wider ones drop the piece.
    static constexpr double kStitchGapUm = 100.0;
    // The gap closed when the mesh repair asks for extensive stitching.
    static constexpr double kExtensiveStitchGapUm = 1000.0;

    // coords: 9 floats per triangle (mm); sinkUm lowers the model; planes: the cutting heights
    // in micrometres, ascending.
    LayerSlicer(const std::vector<float> &coords, double sinkUm, const std::vector<double> &planes,
                int threads);

    // stitchGap: the widest gap closed; keepOpen: pieces that stay open go to openLines.
    void slice(int layer, SlicedLayer *out, double stitchGap = kStitchGapUm,
               bool keepOpen = false) const;

private:
    const std::vector<float> &m_coords;
    double m_sinkUm;
    const std::vector<double> &m_planes;
    std::vector<uint32_t> m_first; // index into m_triangles per layer (size layers + 1)
    std::vector<uint32_t> m_triangles; // triangle indices grouped by layer
};

} // namespace Vellum
