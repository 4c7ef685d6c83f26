#pragma once

#include <clipper.hpp>
#include <cstdint>
#include <vector>

namespace Vellum {

// Picks points one at a time, always the one nearest to where the nozzle is: the print
// order of many separate parts. A grid of buckets keeps each pick near constant time, so a
// plate of 100,000 parts costs no more per part than a plate of ten.
class NearestPoints
{
public:
    explicit NearestPoints(const std::vector<ClipperLib::IntPoint> &points);

    bool empty() const { return m_left == 0; }
    // Index of the point nearest to `from` that was not taken yet (the lowest index of
    // equally near ones), now taken. Only while not empty().
    size_t take(const ClipperLib::IntPoint &from);

private:
    void build();
    int64_t cellX(ClipperLib::cInt x) const;
    int64_t cellY(ClipperLib::cInt y) const;

    const std::vector<ClipperLib::IntPoint> &m_points;
    std::vector<char> m_taken;
    size_t m_left = 0;
    ClipperLib::cInt m_x0 = 0, m_y0 = 0;
    double m_cell = 1;
    int64_t m_columns = 1, m_rows = 1;
    std::vector<std::vector<uint32_t>> m_buckets;
    size_t m_builtFor = 0; // points left when the grid was last built
};

} // namespace Vellum
