/*
 * Sorts widened bounding boxes into the cells of a uniform grid, so that a query looks at a few
 * items instead of all. build drops non-finite boxes, chooses the cell counts and packs the lists
 * of all cells into one array, with m_cellStart giving the offset of each. Queries first test
 * against the outer bounds, then use the same column and row mapping as build, which is why a
 * point's cell lists every box containing it.
 */
#include "facetgrid.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxCellsPerAxis = 8192;

// Rounding in the hit tests is far below this; widening the boxes by it keeps
// every item that a test could still report inside its cells.
float margin(const FacetGrid::Box &b)
{
    // The margin grows with the largest coordinate: a box reaching 200 is widened by 0.02 on each
    // side, and one near the origin by at least 0.0001.
    const float extent
        = std::max({ std::fabs(b.u0), std::fabs(b.u1), std::fabs(b.v0), std::fabs(b.v1), 1.0f });
    return extent * 1e-4f;
}

bool finite(const FacetGrid::Box &b)
{
    return std::isfinite(b.u0) && std::isfinite(b.u1) && std::isfinite(b.v0) && std::isfinite(b.v1);
}

} // namespace

void FacetGrid::clear()
{
    m_columns = m_rows = 0;
    m_cellStart.clear();
    m_items.clear();
}

int FacetGrid::column(float u) const
{
    // A value on the upper bound would land one past the last cell, so it is clamped back. The
    // mapping never decreases as u grows, so a point between two box edges falls between their
    // columns.
    const float f = (u - m_u0) * m_invCellU;
    return std::min(m_columns - 1, std::max(0, int(f)));
}

int FacetGrid::row(float v) const
{
    const float f = (v - m_v0) * m_invCellV;
    return std::min(m_rows - 1, std::max(0, int(f)));
}

void FacetGrid::build(const std::vector<Box> &input)
{
    clear();
    std::vector<Box> boxes;
    std::vector<int> ids;
    boxes.reserve(input.size());
    ids.reserve(input.size());
    for (size_t i = 0; i < input.size(); ++i) {
        const Box &b = input[i];
        if (!finite(b))
            continue;
        const float m = margin(b);
        boxes.push_back({ std::min(b.u0, b.u1) - m, std::min(b.v0, b.v1) - m,
                          std::max(b.u0, b.u1) + m, std::max(b.v0, b.v1) + m });
        // Skipped boxes leave gaps, so the position in the input is kept as the number that
        // queries report.
        ids.push_back(int(i));
    }
    if (boxes.empty())
        return;

    m_u0 = m_v0 = INFINITY;
    m_u1 = m_v1 = -INFINITY;
    for (const Box &b : boxes) {
        m_u0 = std::min(m_u0, b.u0);
        m_v0 = std::min(m_v0, b.v0);
        m_u1 = std::max(m_u1, b.u1);
        m_v1 = std::max(m_v1, b.v1);
    }
    // The margins keep both extents above zero even for flat input, so the divisions below are
    // defined. The aim is about one roughly square cell per box: 200 boxes over 20 by 10 give 20
    // columns and 10 rows.
    const double width = double(m_u1) - m_u0, height = double(m_v1) - m_v0;
    const double target = double(boxes.size());
    double columns = std::sqrt(target * width / height);
    double rows = target / std::max(1.0, columns);
    int cu = int(std::min<double>(kMaxCellsPerAxis, std::max(1.0, columns)));
    int cv = int(std::min<double>(kMaxCellsPerAxis, std::max(1.0, rows)));

    // Long thin items can cover many cells: coarsen until the lists stay small.
    const size_t budget = 8 * boxes.size() + 1024;
    for (;;) {
        m_columns = cu;
        m_rows = cv;
        m_invCellU = float(cu / width);
        m_invCellV = float(cv / height);
        // Counts the list entries this resolution would need. The loop must end, since at one cell
        // each box is entered once.
        size_t entries = 0;
        for (const Box &b : boxes)
            entries += size_t(column(b.u1) - column(b.u0) + 1) * size_t(row(b.v1) - row(b.v0) + 1);
        if (entries <= budget || (cu == 1 && cv == 1))
            break;
        cu = std::max(1, cu / 2);
        cv = std::max(1, cv / 2);
    }

    const size_t cells = size_t(m_columns) * size_t(m_rows);
    // Counts go one slot late, so the running sum turns them into start offsets: cells holding 2,
    // 0 and 3 items give 0, 2, 2, 5.
    m_cellStart.assign(cells + 1, 0);
    for (const Box &b : boxes)
        for (int r = row(b.v0), r1 = row(b.v1); r <= r1; ++r)
            for (int c = column(b.u0), c1 = column(b.u1); c <= c1; ++c)
                ++m_cellStart[size_t(r) * m_columns + c + 1];
    for (size_t i = 0; i < cells; ++i)
        m_cellStart[i + 1] += m_cellStart[i];
    m_items.resize(m_cellStart[cells]);
    std::vector<int> fill(m_cellStart.begin(), m_cellStart.end() - 1);
    // Boxes are entered in input order, which leaves each cell's list in increasing order.
    for (size_t k = 0; k < boxes.size(); ++k) {
        const Box &b = boxes[k];
        for (int r = row(b.v0), r1 = row(b.v1); r <= r1; ++r)
            for (int c = column(b.u0), c1 = column(b.u1); c <= c1; ++c)
                m_items[fill[size_t(r) * m_columns + c]++] = ids[k];
    }
}

const int *FacetGrid::itemsAt(float u, float v, int *count) const
{
    *count = 0;
    // Written as a negated inside test so that NaN coordinates are rejected too.
    if (m_items.empty() || !(u >= m_u0 && u <= m_u1 && v >= m_v0 && v <= m_v1))
        return nullptr;
    return cellItems(column(u), row(v), count);
}

bool FacetGrid::cellsAlong(float u0, float u1, float v, int *rowOut, int *firstColumn,
                           int *lastColumn) const
{
    // The outputs stay untouched on false. Ends beyond the bounds are set to the outer columns
    // directly, so even an infinite end is never converted to an integer.
    if (m_items.empty() || !(v >= m_v0 && v <= m_v1) || !(u1 >= m_u0 && u0 <= m_u1))
        return false;
    *rowOut = row(v);
    *firstColumn = u0 <= m_u0 ? 0 : column(u0);
    *lastColumn = u1 >= m_u1 ? m_columns - 1 : column(u1);
    return true;
}

const int *FacetGrid::cellItems(int c, int r, int *count) const
{
    // Column and row are not checked here; they must come from column, row or cellsAlong on a
    // non-empty grid.
    const size_t cell = size_t(r) * m_columns + c;
    *count = m_cellStart[cell + 1] - m_cellStart[cell];
    return m_items.data() + m_cellStart[cell];
}
