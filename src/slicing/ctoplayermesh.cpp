/*
 * Shows one layer of a toolpath through a window over vertex, color and normal arrays that share
 * the same indices. setLastLayer derives the window from the recorded layer ends, while
 * showLayerOf fills the arrays with a single layer, so its window starts at 0. The array getters
 * and the counts rely on windowStart, which keeps them on the same first vertex. Each segment
 * takes 12 vertices, written by writeTriangles as four triangles.
 */
#include "ctoplayermesh.h"

#include <algorithm>
#include <cmath>

CTopLayerMesh::CTopLayerMesh(QObject *parent) : CLayerMesh(12, parent) { }

size_t CTopLayerMesh::windowStart() const
{
    return size_t(m_firstVertex) < m_vertices.size() ? size_t(m_firstVertex) : 0;
}

int CTopLayerMesh::getVertexCount() const
{
    return int(m_vertices.size() - windowStart());
}

int CTopLayerMesh::getDrawCount() const
{
    // Once the window has fallen back to vertex 0, the stored draw count would apply to other
    // vertices, so nothing is drawn.
    if (size_t(m_firstVertex) >= m_vertices.size())
        return 0;
    return std::min(m_drawCount, getVertexCount());
}

float *CTopLayerMesh::getVertexArray()
{
    return m_vertices.empty() ? nullptr : &m_vertices[windowStart()].x;
}

float *CTopLayerMesh::getColorArray()
{
    return m_colors.empty() ? nullptr : &m_colors[windowStart()].x;
}

float *CTopLayerMesh::getNormalArray()
{
    return m_normals.empty() ? nullptr : &m_normals[windowStart()].x;
}

void CTopLayerMesh::clear()
{
    CLayerMesh::clear();
    m_firstVertex = 0;
}

void CTopLayerMesh::setLastLayer(int n)
{
    if (m_layerEnds.empty()) {
        m_drawCount = 0;
        m_firstVertex = 0;
        return;
    }
    n = qBound(0, n, int(m_layerEnds.size()) - 1);
    if (n == 0) {
        m_firstVertex = 0;
        m_drawCount = m_layerEnds[0];
    } else {
        // The ends are running vertex totals, so a layer starts where the previous one stops: with
        // ends 36 and 84, n = 1 gives first vertex 36 and draw count 48.
        m_firstVertex = m_layerEnds[size_t(n - 1)];
        m_drawCount = m_layerEnds[size_t(n)] - m_layerEnds[size_t(n - 1)];
    }
    // A window past the arrays (layers added to an emptied mesh) draws nothing.
    if (size_t(m_firstVertex) >= m_vertices.size()) {
        m_firstVertex = 0;
        m_drawCount = 0;
    }
}

bool CTopLayerMesh::showLayerOf(const CLayerMesh &all, int index)
{
    int first = 0, end = 0;
    if (!all.layerSegments(index, &first, &end)) {
        clearAllArrays();
        m_firstVertex = 0;
        return true;
    }
    if (!prepareArray(end - first))
        return false;
    m_firstVertex = 0;
    glm::vec3 from, to;
    float height = 0.0f;
    int pathType = 0, tool = 0;
    for (int s = first; s < end; ++s) {
        if (all.segment(s, &from, &to, &height, &pathType, &tool))
            addSegment(from, to, height, pathType, tool);
    }
    // Segments that segment() refuses are skipped, so the layer's end comes from the write
    // position, not from end - first.
    m_layerEnds.push_back(m_writePos);
    m_lastLayer = index + 1;
    m_drawCount = m_writePos;
    return true;
}

void CTopLayerMesh::writeTriangles(size_t at, const glm::vec3 &a, const glm::vec3 &b, float w)
{
    // In double precision: the difference of two far-apart floats may lie
    // beyond the float range, and the offsets must stay finite.
    const double dx = double(b.x) - double(a.x);
    const double dy = double(b.y) - double(a.y);
    const double len = std::sqrt(dx * dx + dy * dy);
    // A move without direction in the plane (a retraction) gets a band of
    // no width instead of a division by zero.
    float ox = 0.0f, oy = 0.0f;
    if (len > 0.0) {
        ox = float(2.0 * w * std::fabs(dx) / len);
        oy = float(2.0 * w * std::fabs(dy) / len);
    }
    glm::vec3 r, s, p, q;
    // The offset must be perpendicular to the move, but ox and oy are absolute values, so the
    // signs are chosen here. For dx = 3, dy = -4 and w = 0.5, len is 5, ox 0.6 and oy 0.8; the
    // offset (0.8, 0.6) fits because 3 * 0.8 - 4 * 0.6 = 0.
    if ((dx < 0 && dy > 0) || (dy < 0 && dx > 0)) {
        r = glm::vec3(a.x + oy, a.y + ox, a.z);
        s = glm::vec3(b.x + oy, b.y + ox, b.z);
        p = glm::vec3(a.x - oy, a.y - ox, a.z);
        q = glm::vec3(b.x - oy, b.y - ox, b.z);
    } else {
        r = glm::vec3(a.x + oy, a.y - ox, a.z);
        s = glm::vec3(b.x + oy, b.y - ox, b.z);
        p = glm::vec3(a.x - oy, a.y + ox, a.z);
        q = glm::vec3(b.x - oy, b.y + ox, b.z);
    }
    glm::vec3 *v = &m_vertices[at];
    glm::vec3 *normals = &m_normals[at];
    v[0] = r;
    v[1] = s;
    v[2] = p;
    v[3] = s;
    v[4] = p;
    v[5] = q;
    const glm::vec3 band = calculateNormals(r, s, p);
    for (int i = 0; i < 6; ++i)
        normals[i] = band;

    const glm::vec3 g(a.x, a.y, a.z + w);
    const glm::vec3 h(b.x, b.y, a.z + w);
    v[6] = a;
    v[7] = b;
    v[8] = g;
    v[9] = b;
    v[10] = g;
    v[11] = h;
    const glm::vec3 ribbon = calculateNormals(a, b, g);
    for (int i = 6; i < 12; ++i)
        normals[i] = ribbon;
}
