#pragma once

#include <vector>

// A uniform 2D bucket grid over the bounding boxes of a set of items (facets
// projected onto two axes). Each cell lists, in increasing order, every item
// whose box (slightly widened against rounding) overlaps it, so a query for a
// point only needs the items of one cell. Items with a non-finite box are left
// out: they can never be hit.
class FacetGrid
{
public:
    struct Box
    {
        float u0, v0, u1, v1;
    };

    void clear();
    void build(const std::vector<Box> &boxes);
    bool isEmpty() const { return m_items.empty(); }
    int entryCount() const { return int(m_items.size()); }

    // Items whose box may contain (u, v); null with count 0 when none.
    const int *itemsAt(float u, float v, int *count) const;
    // Row of v and the columns overlapping [u0, u1]; false when there is none.
    bool cellsAlong(float u0, float u1, float v, int *row, int *firstColumn, int *lastColumn) const;
    const int *cellItems(int column, int row, int *count) const;

private:
    int column(float u) const;
    int row(float v) const;

    float m_u0 = 0, m_v0 = 0, m_u1 = 0, m_v1 = 0;
    float m_invCellU = 1, m_invCellV = 1;
    int m_columns = 0, m_rows = 0;
    std::vector<int> m_cellStart; // m_columns * m_rows + 1 offsets into m_items
    std::vector<int> m_items;
};
