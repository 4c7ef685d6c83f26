/*
 * Finds where support columns belong under a triangle mesh. The analysis picks the facets that
 * face down beyond the angle limit, groups them into areas that share vertices, collects the
 * near-vertical walls with their lines in plan view, and sorts facets into grids so that a line
 * test looks at few of them. The column search then goes area by area: points along the boundary
 * edges first, then a square grid inside that keeps its distance from those points. The grids hold
 * facet numbers, so the lists must not be reordered after they are built.
 */
#include "csupporthelper.h"

#include <QDebug>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// Bounds that keep absurd spacings from running for ever; a real support
// distance never comes near them.
constexpr int kMaxSegmentSteps = 100000;
constexpr int kMaxGridHalfCount = 2048;

// Exact-equality key of a coordinate: -0 and 0 compare equal, so they share a key.
uint32_t keyBits(float f)
{
    if (f == 0.0f)
        f = 0.0f;
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

uint64_t mix(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

// A power of two for masking, and at least twice the expected entries: 30 expected vertices give
// 64 slots.
size_t tableSize(size_t expected)
{
    size_t capacity = 16;
    while (capacity < expected * 2)
        capacity <<= 1;
    return capacity;
}

// Numbers vertices by exact coordinates. A vertex with a NaN coordinate
// equals nothing, not even itself: it gets -1.
class VertexIds
{
public:
    // expected must be no smaller than the number of distinct vertices that will come. The table
    // does not grow, and id() relies on a free slot to end its probing.
    explicit VertexIds(size_t expected) : m_slots(tableSize(expected), -1)
    {
        m_keys.reserve(expected * 3);
    }

    int id(const glm::vec3 &v)
    {
        if (std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z))
            return -1;
        const uint32_t k[3] = { keyBits(v.x), keyBits(v.y), keyBits(v.z) };
        const size_t mask = m_slots.size() - 1;
        size_t slot
            = mix((uint64_t(k[0]) << 32 | k[1]) ^ (uint64_t(k[2]) * 0x9e3779b97f4a7c15ULL)) & mask;
        for (;; slot = (slot + 1) & mask) {
            const int found = m_slots[slot];
            // A free slot ends the probe: the vertex is new and takes the next number, so numbers
            // run 0, 1, 2 in order of first appearance and number * 3 finds the key.
            if (found < 0) {
                const int fresh = int(m_keys.size() / 3);
                m_keys.insert(m_keys.end(), k, k + 3);
                m_slots[slot] = fresh;
                return fresh;
            }
            const uint32_t *e = &m_keys[size_t(found) * 3];
            if (e[0] == k[0] && e[1] == k[1] && e[2] == k[2])
                return found;
        }
    }

    int count() const { return int(m_keys.size() / 3); }

private:
    std::vector<int> m_slots;
    std::vector<uint32_t> m_keys;
};

// Facet normal as every operation here forms it; false for a facet whose cross
// product is the zero vector (no normal).
bool facetNormal(const glm::vec3 &p0, const glm::vec3 &p1, const glm::vec3 &p2, glm::vec3 *n)
{
    // The edges are crossed in reverse order, so for a facet listed counter-clockwise as seen from
    // above the result points down: (0, 0), (1, 0), (0, 1) gives (0, 0, -1). On a body with
    // outward winding a positive z therefore means that the surface faces down.
    const glm::vec3 c = glm::cross(p2 - p0, p1 - p0);
    if (c.x == 0.0f && c.y == 0.0f && c.z == 0.0f)
        return false;
    *n = glm::normalize(c);
    return true;
}

// Where the (infinite) line through a and b meets the facet, edges and corners
// included. dA and dB are the signed distances of a and b from its plane.
bool lineHitsFacet(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &p0, const glm::vec3 &p1,
                   const glm::vec3 &p2, glm::vec3 *x, float *dA, float *dB)
{
    glm::vec3 n;
    if (!facetNormal(p0, p1, p2, &n))
        return false;
    const float da = glm::dot(n, a - p0);
    const float db = glm::dot(n, b - p0);
    if (da == db)
        return false;
    // t is where the distance becomes 0: da = 3 and db = -1 give 0.75. Values outside 0 to 1 are
    // accepted because the line has no ends, so callers limit the height themselves.
    const float t = -da / (db - da);
    const glm::vec3 X = a + (b - a) * t;
    // Each product tells on which side of one edge X lies. Equal signs mean inside for either
    // winding, 0 means on the edge, and a NaN fails both tests.
    const float s0 = glm::dot(n, glm::cross(p1 - p0, X - p0));
    const float s1 = glm::dot(n, glm::cross(p2 - p1, X - p1));
    const float s2 = glm::dot(n, glm::cross(p0 - p2, X - p2));
    const bool inside
        = (s0 <= 0.0f && s1 <= 0.0f && s2 <= 0.0f) || (s0 >= 0.0f && s1 >= 0.0f && s2 >= 0.0f);
    if (!inside)
        return false;
    *x = X;
    *dA = da;
    *dB = db;
    return true;
}

// The comparison is exact because the x-y grids answer for one single (x, y); a slightly slanted
// line has to scan the facets instead.
bool isVertical(const glm::vec3 &a, const glm::vec3 &b)
{
    return a.x == b.x && a.y == b.y;
}

FacetGrid::Box boxOf(const glm::vec3 *p, int u, int v)
{
    return { std::min({ p[0][u], p[1][u], p[2][u] }), std::min({ p[0][v], p[1][v], p[2][v] }),
             std::max({ p[0][u], p[1][u], p[2][u] }), std::max({ p[0][v], p[1][v], p[2][v] }) };
}

void buildGrid(FacetGrid &grid, const glm::vec3 *vertices, int facets, int u, int v)
{
    std::vector<FacetGrid::Box> boxes(size_t(std::max(0, facets)));
    for (int f = 0; f < facets; ++f)
        boxes[size_t(f)] = boxOf(vertices + 3 * f, u, v);
    grid.build(boxes);
}

// The grid of the facets a line along `axis` can cross: a facet whose normal
// has no component along it lies parallel to such a line, and lineHitsFacet
// never reports it (both ends are the same distance from its plane). Walls
// seen edge-on would otherwise crowd the cells a query looks at.
void buildCrossedGrid(FacetGrid &grid, const glm::vec3 *vertices, int facets, int axis, int u,
                      int v)
{
    std::vector<FacetGrid::Box> boxes(size_t(std::max(0, facets)));
    for (int f = 0; f < facets; ++f) {
        const glm::vec3 *p = vertices + 3 * f;
        glm::vec3 n;
        if (facetNormal(p[0], p[1], p[2], &n) && n[axis] == 0.0f)
            boxes[size_t(f)] = { NAN, NAN, NAN, NAN }; // left out of the grid
        else
            boxes[size_t(f)] = boxOf(p, u, v);
    }
    grid.build(boxes);
}

} // namespace

CSupportHelper::CSupportHelper(const QVector<glm::vec3> *vertices, int count)
{
    if (vertices) {
        // A negative count takes the whole array, a larger one is cut to its size, and an
        // incomplete last facet is dropped: 10 vertices become 9.
        int n = count < 0 ? vertices->size() : std::min(count, vertices->size());
        n -= n % 3;
        try {
            m_vertices.resize(n);
            std::copy(vertices->constBegin(), vertices->constBegin() + n, m_vertices.begin());
        } catch (const std::bad_alloc &) {
            qDebug() << Q_FUNC_INFO << "Could not allocate memory for the support analysis.";
        }
    }
    update();
}

CSupportHelper::~CSupportHelper() = default;

void CSupportHelper::clearAnalysis()
{
    overhangingAreaCount = 0;
    overhangingVertexes.clear();
    overhangingAreaIndexes.clear();
    verticalLines.clear();
    verticalVertexes.clear();
    edgePoints.clear();
    m_overhangIds.clear();
    m_boundaries.clear();
    m_boundaryKnown.clear();
    m_overhangGrid.clear();
    m_meshGrid.clear();
    m_verticalYZ.clear();
    m_verticalXZ.clear();
    m_edgeCells.clear();
    // -1 equals no size of edgePoints, so the next indexed search rebuilds the buckets.
    m_edgeIndexedCount = -1;
}

void CSupportHelper::update()
{
    if (!verticesArray)
        return;
    try {
        // The order matters: grouping needs the overhang facets and rearranges them in place, and
        // the grids are built last because they record facet numbers of the lists as they stand
        // then.
        fillOverhandingMesh();
        overhangingAreaCount = defineOverhandingAreaCount();
        defineVerticalArea();
        buildIndexes();
    } catch (const std::bad_alloc &) {
        // A mesh too large for the memory left gets no supports rather than a crash.
        qDebug() << Q_FUNC_INFO << "Could not allocate memory for the support analysis.";
        clearAnalysis();
    }
}

void CSupportHelper::buildIndexes()
{
    // The first two grids look along z, for upright lines; the walls are indexed along x by (y, z)
    // and along y by (x, z), matching the two horizontal lines of the wall test.
    buildGrid(m_overhangGrid, overhangingVertexes.constData(), overhangingVertexes.size() / 3, 0,
              1);
    buildGrid(m_meshGrid, verticesArray->constData(), verticesArray->size() / 3, 0, 1);
    buildCrossedGrid(m_verticalYZ, verticalVertexes.constData(), verticalVertexes.size() / 3, 0, 1,
                     2);
    buildCrossedGrid(m_verticalXZ, verticalVertexes.constData(), verticalVertexes.size() / 3, 1, 0,
                     2);
}

void CSupportHelper::fillOverhandingMesh()
{
    overhangingVertexes.clear();
    overhangingAreaIndexes.clear();
    m_overhangIds.clear();
    m_boundaries.clear();
    m_boundaryKnown.clear();
    if (!verticesArray)
        return;
    // The limit is the sine of the angle, measured from the vertical: 60 degrees gives cos(30) =
    // 0.866, so a facet must lie within 30 degrees of horizontal, while 0 degrees takes in nearly
    // everything that faces down at all.
    const float threshold
        = float(std::cos(double(3.14159f) * (90.0 - double(overhangingAngle)) / 180.0));
    const glm::vec3 *v = verticesArray->constData();
    const int facets = verticesArray->size() / 3;
    for (int f = 0; f < facets; ++f) {
        const glm::vec3 *p = v + 3 * f;
        glm::vec3 n;
        if (facetNormal(p[0], p[1], p[2], &n) && n.z > threshold) {
            overhangingVertexes.append(p[0]);
            overhangingVertexes.append(p[1]);
            overhangingVertexes.append(p[2]);
        }
    }
}

void CSupportHelper::defineVerticalArea()
{
    verticalLines.clear();
    verticalVertexes.clear();
    if (!verticesArray)
        return;
    const glm::vec3 *v = verticesArray->constData();
    const int facets = verticesArray->size() / 3;
    for (int f = 0; f < facets; ++f) {
        const glm::vec3 *p = v + 3 * f;
        glm::vec3 n;
        if (facetNormal(p[0], p[1], p[2], &n) && std::fabs(n.z) <= 0.0001f) {
            verticalVertexes.append(p[0]);
            verticalVertexes.append(p[1]);
            verticalVertexes.append(p[2]);
        }
    }
    // One line per wall facet, so line k belongs to vertices 3k to 3k + 2. If the first two
    // corners stand above each other they define no direction in plan view, and the third corner
    // is taken.
    for (int k = 0; k < verticalVertexes.size(); k += 3) {
        const glm::vec2 p(verticalVertexes[k]);
        glm::vec2 q(verticalVertexes[k + 1]);
        if (q == p)
            q = glm::vec2(verticalVertexes[k + 2]);
        verticalLines.append(get2DLineEquation(p, q));
    }
}

int CSupportHelper::defineOverhandingAreaCount()
{
    return defineSpecificAreaCount(&overhangingVertexes, &overhangingAreaIndexes, OwnArray);
}

// Breadth-first grouping of facets that share a vertex. The facets of each
// vertex are listed once (in increasing order), so the neighbours of a facet
// come from three short lists instead of a scan of all facets.
int CSupportHelper::defineSpecificAreaCount(QVector<glm::vec3> *list, QVector<int> *areaIndexes,
                                            CheckFacet type)
{
    // The own list replaces whatever list was passed, and numbering and boundaries are dropped
    // because regrouping changes the order they refer to.
    if (type == OwnArray) {
        list = &overhangingVertexes;
        m_overhangIds.clear();
        m_boundaries.clear();
        m_boundaryKnown.clear();
    }
    if (!list || !areaIndexes)
        return 0;
    const int m = list->size() / 3;
    if (m == 0)
        return 0;

    std::vector<int> ids(size_t(m) * 3);
    VertexIds numbering(size_t(m) * 3);
    const glm::vec3 *v = list->constData();
    for (int i = 0; i < 3 * m; ++i)
        ids[size_t(i)] = numbering.id(v[i]);

    const int vertexCount = numbering.count();
    // The facet lists of the vertices lie end to end: counts go one place up, then are summed.
    // Vertices used by 1, 2 and 1 facets give 0, 1, 3, 4, so vertex 1 owns places 1 and 2.
    std::vector<int> start(size_t(vertexCount) + 1, 0);
    for (int f = 0; f < m; ++f)
        for (int k = 0; k < 3; ++k) {
            const int id = ids[size_t(3 * f + k)];
            if (id >= 0)
                ++start[size_t(id) + 1];
        }
    for (int i = 0; i < vertexCount; ++i)
        start[size_t(i) + 1] += start[size_t(i)];
    std::vector<int> facetsOf(static_cast<size_t>(start[size_t(vertexCount)]));
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (int f = 0; f < m; ++f)
        for (int k = 0; k < 3; ++k) {
            const int id = ids[size_t(3 * f + k)];
            if (id >= 0)
                facetsOf[size_t(fill[size_t(id)]++)] = f;
        }

    QVector<glm::vec3> output;
    output.reserve(3 * m);
    std::vector<int> outputIds;
    outputIds.reserve(size_t(3 * m));
    std::vector<char> visited(size_t(m), 0);
    std::vector<int> queue;
    queue.reserve(size_t(m));
    std::vector<int> neighbours;
    int areas = 0;

    // A facet is marked when queued, so it is written once. The numbers are written beside the
    // vertices and stay parallel to the regrouped list.
    auto visit = [&](int f) {
        visited[size_t(f)] = 1;
        for (int k = 0; k < 3; ++k) {
            output.append(v[3 * f + k]);
            outputIds.push_back(ids[size_t(3 * f + k)]);
        }
        queue.push_back(f);
    };

    for (int seed = 0; seed < m; ++seed) {
        if (visited[size_t(seed)])
            continue;
        // Starts are appended as vertex indices and the list is not cleared here, so the caller
        // has to pass it empty.
        areaIndexes->append(output.size());
        queue.clear();
        visit(seed);
        for (size_t head = 0; head < queue.size(); ++head) {
            const int f = queue[head];
            neighbours.clear();
            for (int k = 0; k < 3; ++k) {
                const int id = ids[size_t(3 * f + k)];
                if (id >= 0)
                    neighbours.insert(neighbours.end(), facetsOf.begin() + start[size_t(id)],
                                      facetsOf.begin() + start[size_t(id) + 1]);
            }
            std::sort(neighbours.begin(), neighbours.end());
            neighbours.erase(std::unique(neighbours.begin(), neighbours.end()), neighbours.end());
            for (int g : neighbours)
                if (!visited[size_t(g)])
                    visit(g);
        }
        ++areas;
    }

    // The end entry makes area i the range from entry i to i + 1: areas of 2 and 3 facets give 0,
    // 6, 15.
    areaIndexes->append(list->size());
    std::copy(output.constBegin(), output.constEnd(), list->begin());
    if (type == OwnArray)
        m_overhangIds = std::move(outputIds);
    return areas;
}

bool CSupportHelper::checkFacet(int a, int b, CheckFacet type, QVector<glm::vec3> *list) const
{
    const QVector<glm::vec3> *vertices = nullptr;
    if (type == OwnArray)
        vertices = &overhangingVertexes;
    else if (type == GivenArray)
        vertices = list;
    if (!vertices)
        return false;
    const qint64 size = vertices->size();
    if (a < 0 || b < 0 || 3 * qint64(a) + 2 >= size || 3 * qint64(b) + 2 >= size)
        return false;
    const glm::vec3 *v = vertices->constData();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (v[3 * a + i] == v[3 * b + j])
                return true;
    return false;
}

int CSupportHelper::getOverhandingVertexesIndex(int area) const
{
    // area may equal the area count: that entry is the end of the last area. An index outside the
    // list gives 0.
    if (overhangingAreaCount > 0 && area >= 0 && area < overhangingAreaIndexes.size())
        return overhangingAreaIndexes[area];
    return 0;
}

bool CSupportHelper::getOverhangingPoligons(int overhangingAreaInd,
                                            QVector<glm::vec3> *segments) const
{
    if (!segments) {
        qDebug() << Q_FUNC_INFO << "The pointer for Overhanging Poligons array is not defined";
        return false;
    }
    if (overhangingAreaInd < 0 || overhangingAreaInd >= overhangingAreaCount) {
        qDebug() << Q_FUNC_INFO << "overhangingAreaInd out of range";
        return false;
    }
    // The result is a list of pairs: entries 2k and 2k + 1 are the ends of one edge, in facet
    // order rather than as a connected outline.
    segments->clear();
    const int first = getOverhandingVertexesIndex(overhangingAreaInd);
    const int end = getOverhandingVertexesIndex(overhangingAreaInd + 1);
    const glm::vec3 *v = overhangingVertexes.constData();
    static const int edges[3][2] = { { 0, 1 }, { 1, 2 }, { 2, 0 } };

    if (m_overhangIds.size() != size_t(overhangingVertexes.size())) {
        // No vertex numbering (the lists were changed by hand): scan the area.
        for (int f = first; f + 2 < end; f += 3)
            for (const auto &e : edges)
                if (!isVectorInFacet(f, first, end, v[f + e[0]], v[f + e[1]])) {
                    segments->append(v[f + e[0]]);
                    segments->append(v[f + e[1]]);
                }
        return true;
    }

    // The analysis does not change afterwards: the boundaries are found once.
    if (m_boundaryKnown.size() != size_t(overhangingAreaCount))
        findBoundaries();
    *segments = m_boundaries[size_t(overhangingAreaInd)];
    return true;
}

// Every area's boundary in one pass. Overhanging facets have three distinct
// corners, so an edge is shared with another facet of its area exactly when
// some other facet holds both ends. Areas share no vertex, so the edges of all
// areas are counted together, grouped by their lower vertex number (a corner
// with a NaN coordinate, numbered -1, counts as one vertex per area).
void CSupportHelper::findBoundaries() const
{
    static const int edges[3][2] = { { 0, 1 }, { 1, 2 }, { 2, 0 } };
    const int areas = overhangingAreaCount;
    m_boundaries.assign(size_t(areas), QVector<glm::vec3>());
    m_boundaryKnown.assign(size_t(areas), 1);
    const glm::vec3 *v = overhangingVertexes.constData();
    const int *ids = m_overhangIds.data();
    const int n = overhangingVertexes.size();
    int nanBase = 0;
    for (int i = 0; i < n; ++i)
        nanBase = std::max(nanBase, ids[i] + 1);
    std::vector<int> number(size_t(n), 0);
    for (int a = 0; a < areas; ++a) {
        const int end = std::min(n, getOverhandingVertexesIndex(a + 1));
        for (int i = getOverhandingVertexesIndex(a); i < end; ++i)
            number[size_t(i)] = ids[i] >= 0 ? ids[i] : nanBase + a;
    }
    const int vertexCount = nanBase + areas;
    const int facetEnd = n - n % 3;
    std::vector<int> start(size_t(vertexCount) + 1, 0);
    // An edge is filed under its lower number and stores the higher one, so 3-7 and 7-3 from two
    // facets land together.
    for (int f = 0; f < facetEnd; f += 3)
        for (const auto &e : edges)
            ++start[size_t(std::min(number[size_t(f + e[0])], number[size_t(f + e[1])])) + 1];
    for (int i = 0; i < vertexCount; ++i)
        start[size_t(i) + 1] += start[size_t(i)];
    std::vector<int> others(static_cast<size_t>(start[size_t(vertexCount)]));
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (int f = 0; f < facetEnd; f += 3)
        for (const auto &e : edges) {
            const int a = number[size_t(f + e[0])], b = number[size_t(f + e[1])];
            others[size_t(fill[size_t(std::min(a, b))]++)] = std::max(a, b);
        }
    for (int i = 0; i < vertexCount; ++i)
        std::sort(others.begin() + start[size_t(i)], others.begin() + start[size_t(i) + 1]);
    // lower_bound finds the first copy; a second one means another facet has the edge. If vertex 3
    // lists 5, 7, 7, the edge 3-7 is inner and 3-5 is boundary. The sort above is what makes this
    // search valid.
    auto shared = [&](int a, int b) {
        const auto first = others.begin() + start[size_t(std::min(a, b))];
        const auto last = others.begin() + start[size_t(std::min(a, b)) + 1];
        const auto at = std::lower_bound(first, last, std::max(a, b));
        return at + 1 < last && *(at + 1) == std::max(a, b);
    };
    for (int a = 0; a < areas; ++a) {
        QVector<glm::vec3> &segments = m_boundaries[size_t(a)];
        const int end = getOverhandingVertexesIndex(a + 1);
        for (int f = getOverhandingVertexesIndex(a); f + 2 < end; f += 3)
            for (const auto &e : edges)
                if (!shared(number[size_t(f + e[0])], number[size_t(f + e[1])])) {
                    segments.append(v[f + e[0]]);
                    segments.append(v[f + e[1]]);
                }
    }
}

bool CSupportHelper::isVectorInFacet(int facet, int first, int end, glm::vec3 a, glm::vec3 b) const
{
    const glm::vec3 *v = overhangingVertexes.constData();
    first = std::max(0, first);
    end = std::min(end, overhangingVertexes.size());
    for (int u = first; u + 2 < end; u += 3) {
        // The facet's own edge would match itself, so it is passed over; facet is a vertex index
        // like u, not a facet number.
        if (u == facet)
            continue;
        for (int i = 0; i < 3; ++i) {
            if (v[u + i] == a) {
                if (v[u + (i + 1) % 3] == b || v[u + (i + 2) % 3] == b)
                    return true;
                break;
            }
        }
    }
    return false;
}

// Gives the coefficients of a * x + b * y + c = 0. The points (1, 0) and (3, 4) give -0.5, 0.25,
// 0.5. Lines along an axis get an exact 0 for a or b, which the boundary walk tests for, and equal
// points give three zeros with ok false.
glm::vec3 CSupportHelper::get2DLineEquation(glm::vec2 p1, glm::vec2 p2, bool *ok)
{
    if (p1.x == p2.x && p1.y == p2.y) {
        if (ok)
            *ok = false;
        return glm::vec3(0.0f);
    }
    if (ok)
        *ok = true;
    if (p1.x == p2.x)
        return glm::vec3(1.0f, 0.0f, -p1.x);
    if (p1.y == p2.y)
        return glm::vec3(0.0f, 1.0f, -p1.y);
    const double a = 1.0 / double(p1.x - p2.x);
    const double b = 1.0 / double(p2.y - p1.y);
    const double c = -a * p1.x - b * p1.y;
    return glm::vec3(float(a), float(b), float(c));
}

float CSupportHelper::getDistanceFromPointToLine(glm::vec3 line, glm::vec2 point, glm::vec2 *foot)
{
    const float a = line.x, b = line.y, c = line.z;
    // This is the perpendicular through the point; the foot is where both lines meet. For the line
    // x = 3, that is (1, 0, -3), and the point (5, 2), det is -1, the foot (3, 2) and the distance
    // 2.
    const float a2 = b, b2 = -a, c2 = a * point.y - b * point.x;
    // Equals -(a * a + b * b), so it is 0 for the all-zero line; the distance then is NaN, which
    // verticalFacetHit() turns down.
    const float det = a * b2 - a2 * b;
    const glm::vec2 f((b * c2 - b2 * c) / det, (c * a2 - c2 * a) / det);
    if (foot)
        *foot = f;
    const glm::vec2 d = point - f;
    return float(std::sqrt(double(d.x * d.x + d.y * d.y)));
}

// The line is endless, so b just sets its direction; what limits the result is a.z, which must lie
// within 0.2 of the hit. With a.z = 5 a facet met at 4.9 counts, one at 4.7 does not.
bool CSupportHelper::isLineIntersectOverhangTriangle(glm::vec3 a, glm::vec3 b, glm::vec3 *hit) const
{
    if (overhangingVertexes.size() < 3)
        return false;
    const glm::vec3 *v = overhangingVertexes.constData();
    glm::vec3 X;
    float da, db;
    auto test = [&](int f) {
        return lineHitsFacet(a, b, v[3 * f], v[3 * f + 1], v[3 * f + 2], &X, &da, &db)
            && X.z - 0.2f <= a.z && a.z <= X.z + 0.2f;
    };
    // The last hit facet in list order decides.
    if (isVertical(a, b) && !m_overhangGrid.isEmpty()) {
        int count;
        const int *items = m_overhangGrid.itemsAt(a.x, a.y, &count);
        for (int i = count - 1; i >= 0; --i)
            if (test(items[i])) {
                if (hit)
                    *hit = X;
                return true;
            }
        return false;
    }
    for (int f = overhangingVertexes.size() / 3 - 1; f >= 0; --f)
        if (test(f)) {
            if (hit)
                *hit = X;
            return true;
        }
    return false;
}

// Takes the highest hit below the higher end: with ends at 8 and 0 and surfaces at 2, 5 and 9,
// that is 5. Without a hit the output is the origin, so its z reads 0.
bool CSupportHelper::isLineIntersectBottomTriangle(glm::vec3 a, glm::vec3 b, glm::vec3 *hit) const
{
    glm::vec3 best(0.0f);
    float bestZ = -1.0f;
    bool any = false;
    if (verticesArray) {
        const glm::vec3 *v = verticesArray->constData();
        const float limit = std::max(a.z, b.z);
        glm::vec3 X;
        float da, db;
        auto test = [&](int f) {
            if (lineHitsFacet(a, b, v[3 * f], v[3 * f + 1], v[3 * f + 2], &X, &da, &db)
                && X.z < limit) {
                any = true;
                if (X.z > bestZ) {
                    bestZ = X.z;
                    best = X;
                }
            }
        };
        const int facets = verticesArray->size() / 3;
        if (isVertical(a, b) && !m_meshGrid.isEmpty()) {
            int count;
            const int *items = m_meshGrid.itemsAt(a.x, a.y, &count);
            for (int i = 0; i < count; ++i)
                if (items[i] < facets)
                    test(items[i]);
        } else {
            for (int f = 0; f < facets; ++f)
                test(f);
        }
    }
    if (hit)
        *hit = best;
    return any;
}

bool CSupportHelper::isLineIntersectOverhangArea(int area, float x, float y, float z,
                                                 float *zHit) const
{
    if (zHit)
        *zHit = z;
    if (area < 0 || area >= overhangingAreaCount)
        return false;
    const int first = getOverhandingVertexesIndex(area) / 3;
    const int end = getOverhandingVertexesIndex(area + 1) / 3;
    const glm::vec3 a(x, y, 0.0f), b(x, y, z + 1.0f);
    const glm::vec3 *v = overhangingVertexes.constData();
    glm::vec3 X;
    float da, db;
    // A facet whose plane passes through either end of the line has a distance of 0 there and is
    // not counted, so an overhang lying at z = 0 gets no column.
    auto test = [&](int f) {
        return lineHitsFacet(a, b, v[3 * f], v[3 * f + 1], v[3 * f + 2], &X, &da, &db) && da != 0.0f
            && db != 0.0f;
    };
    if (isVertical(a, b) && !m_overhangGrid.isEmpty()) {
        int count;
        const int *items = m_overhangGrid.itemsAt(x, y, &count);
        // Cell lists are sorted: walk this area's facets from the last one.
        const int *lo = std::lower_bound(items, items + count, first);
        const int *hi = std::lower_bound(lo, items + count, end);
        for (const int *p = hi; p != lo;) {
            if (test(*--p)) {
                if (zHit)
                    *zHit = X.z;
                return true;
            }
        }
        return false;
    }
    for (int f = end - 1; f >= first; --f)
        if (test(f)) {
            if (zHit)
                *zHit = X.z;
            return true;
        }
    return false;
}

bool CSupportHelper::isLineIntersectVerticalTriangle(int k, glm::vec3 a, glm::vec3 b) const
{
    if (verticalVertexes.isEmpty() || k < 0 || 3 * qint64(k) + 2 >= verticalVertexes.size())
        return false;
    const glm::vec3 *p = verticalVertexes.constData() + 3 * k;
    if (b.z > std::max({ p[0].z, p[1].z, p[2].z }))
        return false;
    glm::vec3 X;
    float da, db;
    return lineHitsFacet(a, b, p[0], p[1], p[2], &X, &da, &db);
}

bool CSupportHelper::getRodCoordinates(glm::vec4 *point)
{
    if (!point || point->z <= 0.0f)
        return false;
    const glm::vec3 a(point->x - m_shift.x, point->y - m_shift.y, point->z), b(a.x, a.y, 0.0f);
    glm::vec3 hit;
    if (!isLineIntersectOverhangTriangle(a, b, &hit))
        return false;
    point->z = hit.z;
    glm::vec3 below;
    // w is written just when a surface lies below; otherwise the caller's value stays.
    if (isLineIntersectBottomTriangle(a, b, &below))
        point->w = below.z;
    return true;
}

// Looks upwards: from a point at z = 3 the search starts at 3.2, and with surfaces at 5 and 8 the
// nearest, 5, is taken. It counts only if an overhang facet lies within 0.2 of it; the result is
// then top 5, bottom 3. On failure the point is unchanged.
bool CSupportHelper::getRodAbove(glm::vec4 *point) const
{
    if (!point || !(point->z >= 0.0f) || !std::isfinite(point->x) || !std::isfinite(point->y))
        return false;
    // From just above the point, so the surface it lies on is not taken for
    // the one above it.
    const float x = point->x - m_shift.x, y = point->y - m_shift.y, from = point->z + 0.2f;
    const glm::vec3 a(x, y, from), b(x, y, from + 1.0f);
    const glm::vec3 *v = verticesArray->constData();
    const int facets = verticesArray->size() / 3;
    float first = INFINITY;
    glm::vec3 X;
    float da, db;
    auto test = [&](int f) {
        if (lineHitsFacet(a, b, v[3 * f], v[3 * f + 1], v[3 * f + 2], &X, &da, &db) && X.z > from
            && X.z < first)
            first = X.z;
    };
    if (!m_meshGrid.isEmpty()) {
        int count;
        const int *items = m_meshGrid.itemsAt(x, y, &count);
        for (int i = 0; i < count; ++i)
            if (items[i] < facets)
                test(items[i]);
    } else {
        for (int f = 0; f < facets; ++f)
            test(f);
    }
    glm::vec3 hit;
    if (!std::isfinite(first)
        || !isLineIntersectOverhangTriangle(glm::vec3(x, y, first), glm::vec3(x, y, 0.0f), &hit))
        return false;
    point->w = point->z;
    point->z = hit.z;
    return true;
}

// One vertical facet of the wall test: near enough to its line, and crossed
// 0.3 below the overhang by the line along x or along y through the foot.
bool CSupportHelper::verticalFacetHit(int k, float x, float y, float z, float d) const
{
    glm::vec2 foot;
    const float distance = getDistanceFromPointToLine(verticalLines[k], glm::vec2(x, y), &foot);
    // Negated, so a NaN distance counts as too far.
    if (!(distance <= d / 2.0f))
        return false;
    const float zz = z - 0.3f;
    // Two directions are needed because a wall running along x is not crossed by the line along x,
    // and likewise for y.
    return isLineIntersectVerticalTriangle(k, glm::vec3(foot.x - d, y, zz),
                                           glm::vec3(foot.x + d, y, zz))
        || isLineIntersectVerticalTriangle(k, glm::vec3(foot.x, y - d, zz),
                                           glm::vec3(foot.x, y + d, zz));
}

bool CSupportHelper::isPointBelongsVerticalArea(float x, float y, float z, float d) const
{
    const int facets = std::min(verticalLines.size(), verticalVertexes.size() / 3);
    if (facets == 0)
        return false;
    if (m_verticalYZ.isEmpty() && m_verticalXZ.isEmpty()) {
        for (int k = 0; k < facets; ++k)
            if (verticalFacetHit(k, x, y, z, d))
                return true;
        return false;
    }
    // With d <= 0 the two test lines collapse to a point and cross nothing.
    if (!(d > 0.0f))
        return false;
    const float zz = z - 0.3f;
    // The line along x keeps y and the height: only facets spanning (y, zz) can be hit.
    int count;
    const int *items = m_verticalYZ.itemsAt(y, zz, &count);
    for (int i = 0; i < count; ++i)
        if (items[i] < facets && verticalFacetHit(items[i], x, y, z, d))
            return true;
    // The line along y passes through the foot, at most d/2 from x.
    const float reach = d / 2.0f + 1e-3f + std::fabs(x) * 1e-5f;
    int row, c0, c1;
    // The row is fixed by the height and the columns by x plus or minus the reach; for d = 2 and x
    // = 100 that is 98.998 to 101.002. A facet found in two cells is just tested twice.
    if (m_verticalXZ.cellsAlong(x - reach, x + reach, zz, &row, &c0, &c1)) {
        for (int c = c0; c <= c1; ++c) {
            items = m_verticalXZ.cellItems(c, row, &count);
            for (int i = 0; i < count; ++i)
                if (items[i] < facets && verticalFacetHit(items[i], x, y, z, d))
                    return true;
        }
    }
    return false;
}

bool CSupportHelper::nearEdgePoint(float x, float y, float minDistance)
{
    const float limit = minDistance * minDistance;
    auto close
        = [&](const glm::vec2 &e) { return (x - e.x) * (x - e.x) + (y - e.y) * (y - e.y) < limit; };
    const float r = std::fabs(minDistance);
    // Short lists are scanned directly; so are distances that are zero or not finite, for which no
    // bucket size exists.
    if (edgePoints.size() < 64 || !(r > 0.0f) || !std::isfinite(r)) {
        for (const glm::vec2 &e : edgePoints)
            if (close(e))
                return true;
        return false;
    }
    // Buckets a little larger than the distance: a point closer than it lies
    // in the 3 x 3 buckets around (x, y).
    const float cell = r * 1.001f;
    // With a distance of 2 a bucket is 2.002 wide: 5 falls in bucket 2 and 3.1 in bucket 1, its
    // neighbour. The clamp keeps the conversion to an integer in range.
    auto bucket = [cell](float value) {
        const double b = std::floor(double(value) / double(cell));
        return (long long)std::max(-1e15, std::min(1e15, b));
    };
    // Two buckets may share a key; that costs a few extra comparisons but gives no wrong answer,
    // as close() checks each candidate.
    auto cellKey = [](long long bx, long long by) { return bx * 2000000007LL + by; };
    // The number of points serves as the version of the index, so replaced points of equal number
    // go unnoticed unless clearEdgePoints() is called in between.
    if (m_edgeIndexedCount != edgePoints.size() || m_edgeCellSize != cell) {
        m_edgeCells.clear();
        for (int i = 0; i < edgePoints.size(); ++i)
            m_edgeCells[cellKey(bucket(edgePoints[i].x), bucket(edgePoints[i].y))].push_back(i);
        m_edgeIndexedCount = edgePoints.size();
        m_edgeCellSize = cell;
    }
    const long long bx = bucket(x), by = bucket(y);
    for (long long i = bx - 1; i <= bx + 1; ++i)
        for (long long j = by - 1; j <= by + 1; ++j) {
            const auto it = m_edgeCells.find(cellKey(i, j));
            if (it == m_edgeCells.end())
                continue;
            for (int index : it->second)
                if (close(edgePoints[index]))
                    return true;
        }
    return false;
}

// The result is (x, y, top, bottom) and holds only when ok is true; without an ok pointer nothing
// is tested. Recorded boundary points closer than minDistance veto the place; points of the inner
// grid do not, since tryAt() does not record them.
glm::vec4 CSupportHelper::checkInlineSupport(int area, float x, float y, float z, float minDistance,
                                             bool *ok)
{
    if (!ok)
        return glm::vec4(0.0f);
    *ok = false;
    float zHit;
    if (!isLineIntersectOverhangArea(area, x, y, z, &zHit))
        return glm::vec4(0.0f);
    if (nearEdgePoint(x, y, minDistance))
        return glm::vec4(0.0f);
    *ok = true;
    float zBottom = 0.0f;
    glm::vec3 hit;
    // Starting 1 under the overhang keeps the overhang's own surface, and anything closer than 1,
    // from being taken as the foot: under 10, surfaces at 4 and 9.5 give 4.
    if (isLineIntersectBottomTriangle(glm::vec3(x, y, zHit - 1.0f), glm::vec3(x, y, 0.0f), &hit))
        zBottom = hit.z;
    return glm::vec4(x, y, zHit, zBottom);
}

void CSupportHelper::getAllSupportsCoordinates(QVector<glm::vec4> *supports, float d, float e2,
                                               float e3)
{
    if (!supports || overhangingAreaCount == 0)
        return;
    // Columns are appended to what the caller has; the shift at the end must touch the new ones
    // alone.
    const int firstNew = supports->size();
    try {
        QVector<glm::vec3> segments;
        for (int i = 0; i < overhangingAreaCount; ++i) {
            // Spacing is judged within one area, so points of the previous area are forgotten.
            clearEdgePoints();
            if (!getOverhangingPoligons(i, &segments) || segments.isEmpty())
                continue;

            float zMax = segments[0].z;
            float minX = segments[0].x, maxX = minX, minY = segments[0].y, maxY = minY;
            for (const glm::vec3 &p : segments) {
                zMax = std::max(zMax, p.z);
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }

            // A column at (x, y) under height zHit, from the model surface below
            // (or the platform), unless a wall rises there or it is too short.
            auto column = [&](glm::vec2 at, glm::vec2 probe, float zHit, bool atStart) {
                // A corner may be exactly 1 high, a point along the edge must be higher.
                const bool tallEnough = atStart ? zHit >= 1.0f : zHit > 1.0f;
                if (tallEnough && !isPointBelongsVerticalArea(probe.x, probe.y, zHit, d)) {
                    float zBottom = 0.0f;
                    glm::vec3 hit;
                    if (isLineIntersectBottomTriangle(glm::vec3(probe, zHit - 1.0f),
                                                      glm::vec3(probe, 0.0f), &hit))
                        zBottom = hit.z;
                    supports->append(glm::vec4(at.x, at.y, zHit, zBottom));
                }
                // Recorded even if no column was made, so the inner grid does not put one right
                // beside a refused place.
                edgePoints.append(at);
            };

            for (int j = 0; j + 1 < segments.size(); j += 2) {
                const glm::vec3 P = segments[j], Q = segments[j + 1];
                const float dx = Q.x - P.x, dy = Q.y - P.y;
                const float len = float(std::sqrt(double(dx * dx + dy * dy)));
                // The length is divided into the nearest whole number of steps, at least 1: length
                // 10 with d = 3 gives int(3.83) = 3, length 11 gives 4. The limit is tested on the
                // float, before a conversion that could overflow.
                int n = 1;
                if (d > 0.0f) {
                    const float steps = len / d + 0.5f;
                    if (steps >= float(kMaxSegmentSteps))
                        n = kMaxSegmentSteps;
                    else if (steps >= 1.0f)
                        n = int(steps);
                }
                float sx = dx / float(n), sy = dy / float(n);
                float a, b, c;
                {
                    const glm::vec3 line = get2DLineEquation(glm::vec2(P), glm::vec2(Q));
                    a = line.x;
                    b = line.y;
                    c = line.z;
                }

                // The sign of off says on which side of the edge the area lies. The probe is one
                // step along and 0.2 to one side; a miss turns the sign.
                float off = 0.2f;
                float probeX, probeY, zHit;
                if (b == 0.0f) {
                    probeX = P.x + 0.2f;
                    probeY = P.y + sy + 0.2f;
                } else {
                    probeX = P.x + sx + 0.2f;
                    probeY = -(a * probeX + c + 0.2f * b) / b;
                }
                if (!isLineIntersectOverhangArea(i, probeX, probeY, zMax, &zHit))
                    off = -0.2f;

                const glm::vec2 S(P.x, P.y);
                static const glm::vec2 offsets[4]
                    = { { 0.1f, 0.0f }, { -0.1f, 0.0f }, { 0.0f, 0.1f }, { 0.0f, -0.1f } };
                // The corner itself is on the rim, where a hit is uncertain, so the height is read
                // 0.1 away in up to four directions. The column still stands on the corner; the
                // first direction that hits wins.
                for (const glm::vec2 &o : offsets) {
                    if (isLineIntersectOverhangArea(i, S.x + o.x, S.y + o.y, zMax, &zHit)) {
                        column(S, S + o, zHit, true);
                        break;
                    }
                }

                sx = sx - 2.0f * off / float(n);
                sy = sy - 2.0f * off / float(n);
                // y is -(a * x + c) / b, so adding off * b to c lowers the line by off and keeps
                // the points off the rim.
                if (a != 0.0f && b != 0.0f)
                    c = c + off * b;

                glm::vec2 C = S;
                // n - 1 points lie between the ends, none when n is 1. On slanted edges y comes
                // from the line equation rather than from adding sy.
                for (int step = 1; step < n; ++step) {
                    if (a == 0.0f) {
                        C.x = C.x + sx;
                    } else if (b == 0.0f) {
                        C.y = C.y + sy;
                    } else {
                        C.x = C.x + sx;
                        C.y = -(a * C.x + c) / b;
                    }
                    if (isLineIntersectOverhangArea(i, C.x, C.y, zMax, &zHit))
                        column(C, C, zHit, false);
                }
            }

            // Inside the area: a square grid around the centre of the boundary box.
            const int first = getOverhandingVertexesIndex(i);
            const int end = getOverhandingVertexesIndex(i + 1);
            // Inner corners can be higher than the boundary, as in a vault, and the upper end of
            // the test line is taken from zMax.
            for (int k = first; k < end; ++k)
                zMax = std::max(zMax, overhangingVertexes[k].z);
            const float cx = minX + (maxX - minX) / 2.0f;
            const float cy = minY + (maxY - minY) / 2.0f;
            // The grid step is the largest of the three distances: 2, 3 and 0 give 3. If none is
            // positive, the area gets no inner columns.
            float s = d;
            if (e2 > s)
                s = e2;
            if (e3 > s)
                s = e3;
            if (!(s > 0.0f))
                continue;
            // Counts the positions on one side of the centre, the centre included: half width 10
            // and step 3 give int(4.33) = 4, at 0, 3, 6 and 9. NaN is caught first, since its
            // conversion to int is undefined.
            auto halfCount = [s](float extent) {
                const float count = std::fabs(extent) / s + 1.0f;
                if (std::isnan(count))
                    return 0;
                return count >= float(kMaxGridHalfCount) ? kMaxGridHalfCount : int(count);
            };
            const int nx = halfCount(maxX - cx);
            const int ny = halfCount(maxY - cy);
            bool ok = false;
            // The distance to boundary points is d even where the grid step s is larger.
            auto tryAt = [&](float x, float y) {
                const glm::vec4 p = checkInlineSupport(i, x, y, zMax, d, &ok);
                if (ok)
                    supports->append(p);
            };
            for (int h = 0; h < nx; ++h) {
                const float xp = cx + s * float(h);
                // The left side starts one step out, so the centre column is not tried twice; rows
                // mirror around cy, and the ym != yp test drops the repeated middle row.
                const float xm = cx - s * float(h + 1);
                for (int o = 0; o < ny; ++o) {
                    const float yp = cy + s * float(o);
                    const float ym = cy - s * float(o);
                    tryAt(xp, yp);
                    if (ym != yp)
                        tryAt(xp, ym);
                    if (xm != xp)
                        tryAt(xm, yp);
                    if (ym != yp)
                        tryAt(xm, ym);
                }
            }
        }
    } catch (const std::bad_alloc &) {
        qDebug() << Q_FUNC_INFO << "Could not allocate memory for the support columns.";
    }
    clearEdgePoints();
    // Found in the analysed coordinates; handed out where the mesh stands now.
    if (m_shift != glm::vec2(0.0f)) {
        glm::vec4 *p = supports->data();
        for (int k = firstNew; k < supports->size(); ++k) {
            p[k].x += m_shift.x;
            p[k].y += m_shift.y;
        }
    }
}

void CSupportHelper::clearEdgePoints()
{
    edgePoints.clear();
    m_edgeCells.clear();
    m_edgeIndexedCount = -1;
}
