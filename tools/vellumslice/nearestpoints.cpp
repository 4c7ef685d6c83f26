/*
 * Hands out the points of a list one by one, each time the free one nearest to a given position,
 * by searching a bucket grid in growing square rings around that position. A pick only marks its
 * point as taken; the index leaves its bucket when a later search meets it. The list is held by
 * reference and the buckets store indices into it, so it must outlive this object and keep its
 * order.
 */
#include "nearestpoints.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Vellum {

using ClipperLib::cInt;
using ClipperLib::IntPoint;

NearestPoints::NearestPoints(const std::vector<IntPoint> &points)
    : m_points(points), m_taken(points.size(), 0), m_left(points.size())
{
    build();
}

int64_t NearestPoints::cellX(cInt x) const
{
    // A position outside the box of the free points is moved to the border cell, so a search can
    // start from anywhere.
    return std::clamp<int64_t>(int64_t(double(x - m_x0) / m_cell), 0, m_columns - 1);
}

int64_t NearestPoints::cellY(cInt y) const
{
    return std::clamp<int64_t>(int64_t(double(y - m_y0) / m_cell), 0, m_rows - 1);
}

void NearestPoints::build()
{
    // About two points a bucket over the box around the points still free.
    cInt x0 = std::numeric_limits<cInt>::max(), y0 = x0;
    cInt x1 = std::numeric_limits<cInt>::min(), y1 = x1;
    for (size_t i = 0; i < m_points.size(); ++i) {
        if (m_taken[i])
            continue;
        x0 = std::min(x0, m_points[i].X);
        y0 = std::min(y0, m_points[i].Y);
        x1 = std::max(x1, m_points[i].X);
        y1 = std::max(y1, m_points[i].Y);
    }
    m_builtFor = m_left;
    m_buckets.clear();
    if (m_left == 0)
        return;
    // The added 1 keeps the area above zero when the points share one X or Y. With 200 points in a
    // box 1000 wide and 1000 high, the cell is sqrt(1000000 / 100) = 100 and the grid 11 by 11.
    const double w = double(x1 - x0) + 1, h = double(y1 - y0) + 1;
    m_cell = std::max(1.0, std::sqrt(w * h / std::max<double>(1, double(m_left) / 2)));
    m_x0 = x0;
    m_y0 = y0;
    m_columns = std::max<int64_t>(1, int64_t(w / m_cell) + 1);
    m_rows = std::max<int64_t>(1, int64_t(h / m_cell) + 1);
    m_buckets.assign(size_t(m_columns * m_rows), {});
    for (size_t i = 0; i < m_points.size(); ++i)
        if (!m_taken[i])
            m_buckets[size_t(cellY(m_points[i].Y) * m_columns + cellX(m_points[i].X))].push_back(
                uint32_t(i));
}

size_t NearestPoints::take(const IntPoint &from)
{
    // Sparse grids make searches long: start afresh once most points are gone.
    if (m_left * 4 < m_builtFor)
        build();
    const int64_t cx = cellX(from.X), cy = cellY(from.Y);
    // Distance from `from` to the outside of the square of rings searched so far.
    const double fx = double(from.X - m_x0) / m_cell, fy = double(from.Y - m_y0) / m_cell;
    double best = std::numeric_limits<double>::max();
    size_t bestIndex = 0;
    const int64_t maxRing = std::max(m_columns, m_rows);
    auto visit = [&](int64_t x, int64_t y) {
        if (x < 0 || y < 0 || x >= m_columns || y >= m_rows)
            return;
        std::vector<uint32_t> &bucket = m_buckets[size_t(y * m_columns + x)];
        for (size_t k = 0; k < bucket.size();) {
            const uint32_t i = bucket[k];
            // The last index moves into the freed slot and k stays, so that index is examined
            // next.
            if (m_taken[i]) {
                bucket[k] = bucket.back();
                bucket.pop_back();
                continue;
            }
            ++k;
            const double dx = double(m_points[i].X - from.X);
            const double dy = double(m_points[i].Y - from.Y);
            const double d = dx * dx + dy * dy;
            // Removals shuffle the buckets, so ties are settled by index and not by the order of
            // visits.
            if (d < best || (d == best && i < bestIndex)) {
                best = d;
                bestIndex = i;
            }
        }
    };
    for (int64_t ring = 0; ring <= maxRing; ++ring) {
        const int64_t x0 = cx - ring, x1 = cx + ring, y0 = cy - ring, y1 = cy + ring;
        if (ring == 0) {
            visit(cx, cy);
        } else {
            for (int64_t x = x0; x <= x1; ++x) {
                visit(x, y0);
                visit(x, y1);
            }
            for (int64_t y = y0 + 1; y < y1; ++y) {
                visit(x0, y);
                visit(x1, y);
            }
        }
        // Every point not yet seen lies outside the rings searched: at least this far.
        const double reach = std::min({ fx - double(x0), double(x1 + 1) - fx, fy - double(y0),
                                        double(y1 + 1) - fy })
            * m_cell;
        // With cells of 100 and a position 30 from the nearest side of its cell, a point 25 away
        // ends the search at ring 0, while one 40 away needs ring 1, whose reach is 130. A
        // position outside the grid can have a negative reach, which squaring would make look
        // large.
        if (best < std::numeric_limits<double>::max() && reach > 0 && reach * reach > best)
            break;
    }
    m_taken[bestIndex] = 1;
    --m_left;
    return bestIndex;
}

} // namespace Vellum
