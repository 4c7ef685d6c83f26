#pragma once

#include <string>
#include <vector>

namespace Vellum {

// One extruder's triangles: 9 floats (x, y, z of three corners) per triangle, platform
// millimetres with (0, 0) at the platform centre.
struct TriangleBlock
{
    std::vector<float> coords;
    size_t triangleCount() const { return coords.size() / 9; }
};

// The triangle file: blocks one after another, each a little-endian int32 vertex count N
// (a multiple of 3) followed by N little-endian float32 triples. No header, no trailer.
class TriangleFile
{
public:
    // Largest coordinate accepted, in millimetres: no printer is ten metres wide.
    static constexpr float kMaxCoordinate = 10000.0f;

    static bool read(const std::string &path, std::vector<TriangleBlock> *blocks,
                     std::string *error);
};

} // namespace Vellum
