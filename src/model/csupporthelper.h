#pragma once

#include "facetgrid.h"

#include <QVector>
#include <glm/glm.hpp>
#include <unordered_map>
#include <vector>

// Support analysis of one triangle list (a mesh's placed vertices, three per
// facet, z up): the overhanging facets grouped into connected areas with their
// boundaries, the vertical facets (walls) with the 2D line each stands on, and
// vertical-line queries against them that place support columns, one under a
// picked point or all of them automatically.
//
// Facet normals are normalise((p2 - p0) x (p1 - p0)): for facets ordered
// counter-clockwise from outside they point into the solid, so a facet facing
// straight down has n = (0, 0, 1). Vertices are compared by exact coordinates.
//
// The helper analyses its own copy of the vertices as they were at
// construction, so it never reads a mesh that changed or went away since. A
// move of the whole mesh on the platform is told with moveBy(): the two
// column queries (getRodCoordinates, getAllSupportsCoordinates) take and give
// placed coordinates; every other query works in the analysed coordinates. Any
// other change of the vertices needs a new helper. Spatial indexes built with
// the analysis answer the vertical-line queries with the same results as
// scanning every facet in list order.
class CSupportHelper
{
public:
    enum CheckFacet { OwnArray = 0, GivenArray = 1 };

    // Analyses the first `count` vertices (whole facets; a negative count
    // means all of them).
    explicit CSupportHelper(const QVector<glm::vec3> *vertices, int count = -1);
    ~CSupportHelper();

    CSupportHelper(const CSupportHelper &) = delete;
    CSupportHelper &operator=(const CSupportHelper &) = delete;

    void update();

    // The analysed mesh moved by t on the platform.
    void moveBy(glm::vec2 t) { m_shift += t; }
    glm::vec2 getShift() const { return m_shift; }
    // How many vertices of the source were analysed.
    int getVertexCount() const { return m_vertices.size(); }

    // Column under a picked point: point = (x, y, z, w); on success z becomes
    // the top of the column and w its foot (unchanged when nothing is below).
    bool getRodCoordinates(glm::vec4 *point);
    // Column from a point under an overhang up to it: point = (x, y, z, w),
    // z the height of a surface (0 for the platform). When the first surface
    // the vertical through (x, y) meets above the point is an overhang, z
    // becomes that overhang's height and w the point's.
    bool getRodAbove(glm::vec4 *point) const;

    // Appends (x, y, top z, foot z) for every automatic column of every
    // overhang area: along the area's boundary every d, inside on a square
    // grid of step max(d, e2, e3).
    void getAllSupportsCoordinates(QVector<glm::vec4> *supports, float d, float e2, float e3);

    void fillOverhandingMesh();
    int defineOverhandingAreaCount();
    void defineVerticalArea();
    int defineSpecificAreaCount(QVector<glm::vec3> *list, QVector<int> *areaIndexes,
                                CheckFacet type);
    bool checkFacet(int a, int b, CheckFacet type, QVector<glm::vec3> *list = nullptr) const;
    int getOverhandingVertexesIndex(int area) const;
    bool getOverhangingPoligons(int overhangingAreaInd, QVector<glm::vec3> *segments) const;
    bool isVectorInFacet(int facet, int first, int end, glm::vec3 a, glm::vec3 b) const;

    static glm::vec3 get2DLineEquation(glm::vec2 p1, glm::vec2 p2, bool *ok = nullptr);
    static float getDistanceFromPointToLine(glm::vec3 line, glm::vec2 point,
                                            glm::vec2 *foot = nullptr);

    bool isLineIntersectOverhangTriangle(glm::vec3 a, glm::vec3 b, glm::vec3 *hit) const;
    bool isLineIntersectBottomTriangle(glm::vec3 a, glm::vec3 b, glm::vec3 *hit) const;
    bool isLineIntersectOverhangArea(int area, float x, float y, float z, float *zHit) const;
    bool isLineIntersectVerticalTriangle(int k, glm::vec3 a, glm::vec3 b) const;

    glm::vec4 checkInlineSupport(int area, float x, float y, float z, float minDistance, bool *ok);
    bool isPointBelongsVerticalArea(float x, float y, float z, float d) const;

    float getOverhangingAngle() const { return overhangingAngle; }
    int getOverhangingAreaCount() const { return overhangingAreaCount; }
    const QVector<glm::vec3> &getOverhangingVertexes() const { return overhangingVertexes; }
    const QVector<int> &getOverhangingAreaIndexes() const { return overhangingAreaIndexes; }
    const QVector<glm::vec3> &getVerticalLines() const { return verticalLines; }
    const QVector<glm::vec3> &getVerticalVertexes() const { return verticalVertexes; }

private:
    void clearAnalysis();
    void buildIndexes();
    void findBoundaries() const;
    bool verticalFacetHit(int k, float x, float y, float z, float d) const;
    bool nearEdgePoint(float x, float y, float minDistance);
    void clearEdgePoints();

    float overhangingAngle = 60.0f;
    int overhangingAreaCount = 0;
    QVector<glm::vec3> m_vertices; // own copy, as analysed
    QVector<glm::vec3> *verticesArray = &m_vertices;
    glm::vec2 m_shift { 0.0f }; // placed = analysed + shift, in x and y
    QVector<glm::vec3> overhangingVertexes;
    QVector<int> overhangingAreaIndexes;
    QVector<glm::vec3> verticalLines;
    QVector<glm::vec3> verticalVertexes;
    QVector<glm::vec2> edgePoints;

    // Exact-coordinate vertex number of each overhanging vertex (same order),
    // for the boundary edges.
    std::vector<int> m_overhangIds;
    FacetGrid m_overhangGrid; // overhanging facets, x-y
    FacetGrid m_meshGrid; // every facet of the vertex list, x-y
    FacetGrid m_verticalYZ; // vertical facets, y-z
    FacetGrid m_verticalXZ; // vertical facets, x-z
    // Boundary segments of each overhang area, found on first use.
    mutable std::vector<QVector<glm::vec3>> m_boundaries;
    mutable std::vector<char> m_boundaryKnown;
    // Bucket index of edgePoints, rebuilt when they or the distance change.
    std::unordered_map<long long, std::vector<int>> m_edgeCells;
    int m_edgeIndexedCount = -1;
    float m_edgeCellSize = 0;
};
