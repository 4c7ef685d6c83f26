/*
 * Turns the extrusion moves of G-code layers into coloured vertical ribbons, kept in parallel
 * arrays of vertices, normals, colours and segment kinds. prepareArray has to size the arrays
 * first. Layers then arrive either through addGCodeLayer, or through writeLayer into ranges the
 * caller picks, followed by appendWrittenLayer in layer order. Both ways share the write position,
 * which counts vertices, and the list of layer ends, from which setLastLayer picks how long a
 * prefix is drawn. A failed allocation sets the error flag and leaves the arrays empty.
 */
#include "clayermesh.h"

#include "vborender.h"

#include <QDebug>

#include <glm/geometric.hpp>

#include <climits>
#include <cmath>
#include <new>

#ifdef Q_OS_UNIX
#include <sys/mman.h>
#endif

namespace {

// Normal given to triangles that have no area (zero-length moves such as
// retractions, or a zero layer height): they draw nothing, but must never
// carry NaN into the buffers.
const glm::vec3 kFlatNormal(0.0f, 0.0f, 1.0f);

// The scale dims red, green and blue only; alpha stays 1, so a darkened colour is still opaque.
glm::vec4 toVec4(const QColor &c, float scale = 1.0f)
{
    // An unset wall colour counts as black.
    if (!c.isValid())
        return glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    return glm::vec4(float(c.redF()) * scale, float(c.greenF()) * scale, float(c.blueF()) * scale,
                     1.0f);
}

} // namespace

void *meshArrayReserve(size_t bytes)
{
#if defined(Q_OS_UNIX) && defined(MAP_NORESERVE)
    void *block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    // mmap reports failure as MAP_FAILED, which is not null, while the array allocator tests for
    // null before it throws std::bad_alloc.
    return block == MAP_FAILED ? nullptr : block;
#else
    return ::operator new(bytes, std::nothrow);
#endif
}

void meshArrayRelease(void *block, size_t bytes)
{
#if defined(Q_OS_UNIX) && defined(MAP_NORESERVE)
    // munmap needs the length that was mapped; the allocator computes it from the same element
    // count in both directions.
    munmap(block, bytes);
#else
    Q_UNUSED(bytes)
    ::operator delete(block);
#endif
}

CLayerMesh::CLayerMesh(QObject *parent) : CLayerMesh(6, parent) { }

CLayerMesh::CLayerMesh(int verticesPerSegment, QObject *parent)
    : QObject(parent), m_verticesPerSegment(verticesPerSegment)
{ }

CLayerMesh::~CLayerMesh()
{
    delete m_vbo;
    m_vbo = nullptr;
    clearAllArrays();
}

void CLayerMesh::setVBO(vboRender *vbo)
{
    // The mesh owns the buffer it is given. Handing in the current one again must not delete it,
    // or m_vbo would dangle.
    if (vbo != m_vbo)
        delete m_vbo;
    m_vbo = vbo;
}

void CLayerMesh::setWallColor(int tool, const QColor &color)
{
    // The colour tables have four entries, so other tool numbers are ignored.
    if (tool < 0 || tool > 3)
        return;
    m_innerWallColor[tool] = color;
    m_outerWallColor[tool] = color;
}

float *CLayerMesh::getVertexArray()
{
    // Taking the address of element 0 needs a non-empty array. Each vertex gives three consecutive
    // floats here, four in the colour array.
    return m_vertices.empty() ? nullptr : &m_vertices[0].x;
}

float *CLayerMesh::getColorArray()
{
    return m_colors.empty() ? nullptr : &m_colors[0].x;
}

float *CLayerMesh::getNormalArray()
{
    return m_normals.empty() ? nullptr : &m_normals[0].x;
}

void CLayerMesh::clearAllArrays()
{
    // The error flag and text stay untouched, because errorOccurred calls this right after setting
    // them.
    m_drawCount = 0;
    m_lastLayer = 0;
    m_writePos = 0;
    // Give the memory back: a preview of a large file holds hundreds of MB.
    CMeshArray<glm::vec3>().swap(m_vertices);
    // Swapping with an empty temporary frees the block; clear() on the vector would keep its
    // capacity.
    CMeshArray<glm::vec3>().swap(m_normals);
    CMeshArray<glm::vec4>().swap(m_colors);
    CMeshArray<std::uint8_t>().swap(m_kinds);
    std::vector<int>().swap(m_layerEnds);
}

void CLayerMesh::clear()
{
    clearAllArrays();
    clearVBO();
}

void CLayerMesh::clearVBO()
{
    delete m_vbo;
    m_vbo = nullptr;
}

void CLayerMesh::setLastLayer(int n)
{
    // An index outside the list is clamped. With layer ends 12, 30 and 42, n = 1 draws 30
    // vertices, n = 9 draws 42 and n = -1 draws the first 12.
    if (m_layerEnds.empty()) {
        m_drawCount = 0;
        return;
    }
    n = qBound(0, n, int(m_layerEnds.size()) - 1);
    m_drawCount = m_layerEnds[size_t(n)];
}

void CLayerMesh::errorOccurred()
{
    // The flag stays up until the next prepareArray, so a caller can still ask for the error after
    // the arrays are gone.
    m_errorText = tr("Could not allocate memory to draw the parts in this mode.");
    qDebug() << Q_FUNC_INFO << m_errorText;
    m_error = true;
    clearAllArrays();
}

bool CLayerMesh::prepareArray(int segments)
{
    m_error = false;
    m_errorText.clear();
    if (segments < 0)
        segments = 0;
    // The vertex count is an int everywhere the arrays are drawn.
    if (segments > INT_MAX / m_verticesPerSegment) {
        // With six vertices per segment this is reached above 357913941 segments. The test divides
        // because the product could itself overflow an int.
        errorOccurred();
        return false;
    }
    const size_t count = size_t(segments) * size_t(m_verticesPerSegment);
    // The old arrays go first, so two never coexist; the new ones are left
    // unwritten (only the written part is ever read or drawn).
    clearAllArrays();
    try {
        m_vertices.resize(count);
        m_normals.resize(count);
        m_colors.resize(count);
        m_kinds.resize(size_t(segments));
    } catch (const std::bad_alloc &) {
        // The failure may come at any of the four arrays; emptying them all avoids arrays of
        // different lengths.
        errorOccurred();
        return false;
    }
    m_writePos = 0;
    return true;
}

glm::vec3 CLayerMesh::calculateNormals(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c)
{
    // The order of the cross product fixes the side the normal points to: a = (0,0,0), b =
    // (1,0,0), c = (0,0,1) gives (0,1,0).
    const glm::vec3 n = glm::cross(c - a, b - a);
    const float length = glm::length(n);
    // The negated comparison also catches a NaN length, which a plain "length <= 0" would let
    // through.
    if (!(length > 0.0f) || !std::isfinite(length))
        return kFlatNormal;
    return n / length;
}

void CLayerMesh::createTriangles(const glm::vec3 &a, const glm::vec3 &b, float w)
{
    if (!segmentFits())
        return;
    // Only the draw count moves here. The write position must stay until createColors has filled
    // the same vertices, so the triangles come first.
    writeTriangles(size_t(m_writePos), a, b, w);
    m_drawCount += m_verticesPerSegment;
}

void CLayerMesh::writeTriangles(size_t at, const glm::vec3 &a, const glm::vec3 &b, float w)
{
    // Both upper corners take their height from the start point: a.z = 0.2 and w = 0.2 put the top
    // edge at 0.4. segment() reads the end points and the height back from v[0], v[1] and v[2], so
    // that order must hold.
    const glm::vec3 p(a.x, a.y, a.z + w);
    const glm::vec3 q(b.x, b.y, a.z + w);
    glm::vec3 *v = &m_vertices[at];
    v[0] = a;
    v[1] = b;
    v[2] = p;
    v[3] = b;
    v[4] = p;
    v[5] = q;
    const glm::vec3 n = calculateNormals(a, b, p);
    glm::vec3 *normals = &m_normals[at];
    for (int i = 0; i < 6; ++i)
        normals[i] = n;
}

glm::vec4 CLayerMesh::Palette::of(int pathType, int tool) const
{
    // The fallbacks match those of colourOf, so both ways of adding a layer colour it alike; they
    // also keep the index inside the table.
    if (tool < 0 || tool > 3)
        tool = 0;
    // Any other type is drawn white, as type 0.
    if (pathType < 0 || pathType > 5)
        pathType = 0;
    return colours[pathType][tool];
}

glm::vec4 CLayerMesh::colourOf(int pathType, int tool) const
{
    if (tool < 0 || tool > 3)
        tool = 0;
    switch (pathType) {
    case GCodePath::OuterWall:
        return toVec4(m_outerWallColor[tool]);
    case GCodePath::InnerWall:
        // setWallColor gives both walls the same colour; half brightness tells the inner one
        // apart.
        return toVec4(m_innerWallColor[tool], 0.5f);
    case GCodePath::Fill:
        return toVec4(m_fillColor);
    case GCodePath::Support:
        return toVec4(m_supportColor);
    case GCodePath::Skirt:
        return toVec4(m_skirtColor);
    default:
        return glm::vec4(1.0f);
    }
}

CLayerMesh::Palette CLayerMesh::palette() const
{
    Palette p;
    for (int type = 0; type < 6; ++type) {
        for (int tool = 0; tool < 4; ++tool)
            p.colours[type][tool] = colourOf(type, tool);
    }
    return p;
}

void CLayerMesh::createColors(int pathType, int tool)
{
    if (!segmentFits())
        return;
    writeColors(size_t(m_writePos), colourOf(pathType, tool));
    // This closes the segment: the next one starts behind it.
    m_writePos += m_verticesPerSegment;
}

void CLayerMesh::writeColors(size_t at, const glm::vec4 &colour)
{
    glm::vec4 *colors = &m_colors[at];
    for (int i = 0; i < m_verticesPerSegment; ++i)
        colors[i] = colour;
}

bool CLayerMesh::addSegment(const glm::vec3 &from, const glm::vec3 &to, float height,
                            int pathType, int tool)
{
    if (!segmentFits())
        return false;
    // Taken before createColors moves the write position on to the next segment.
    const size_t s = size_t(m_writePos / m_verticesPerSegment);
    createTriangles(from, to, height);
    createColors(pathType, tool);
    // Type 2 with tool 1 is stored as 2 + 16 = 18, which segment() takes apart again.
    if (s < m_kinds.size())
        m_kinds[s] = std::uint8_t((pathType & 0x0f) | ((tool & 0x03) << 4));
    return true;
}

bool CLayerMesh::layerSegments(int index, int *first, int *end) const
{
    // Ends are kept in vertices, results are in segments: ends 12 and 30 with six vertices each
    // make index 1 the range [2, 5). A layer without extrusion gives first equal to end.
    if (index < 0 || size_t(index) >= m_layerEnds.size())
        return false;
    *first = index == 0 ? 0 : m_layerEnds[size_t(index - 1)] / m_verticesPerSegment;
    *end = m_layerEnds[size_t(index)] / m_verticesPerSegment;
    return true;
}

bool CLayerMesh::segment(int s, glm::vec3 *from, glm::vec3 *to, float *height, int *pathType,
                         int *tool) const
{
    // Bounded by the write position, not the array size, since elements behind it may never have
    // been written.
    if (s < 0 || s >= m_writePos / m_verticesPerSegment)
        return false;
    // The ribbon closes every segment's vertices: bottom edge, then the top
    // of its start point.
    const size_t ribbon = size_t(s) * size_t(m_verticesPerSegment) + size_t(m_verticesPerSegment)
        - 6;
    *from = m_vertices[ribbon];
    *to = m_vertices[ribbon + 1];
    *height = m_vertices[ribbon + 2].z - from->z;
    *pathType = m_kinds[size_t(s)] & 0x0f;
    *tool = (m_kinds[size_t(s)] >> 4) & 0x03;
    return true;
}

int CLayerMesh::segmentCount(const GCodeLayer &layer)
{
    // A path of n points gives n - 1 segments, and an empty one counts 0 instead of -1. The paths
    // skipped here must be those skipped when writing, or the arrays get the wrong size.
    int count = 0;
    for (const GCodePath &path : layer.paths) {
        if (path.pathType == GCodePath::NoType || path.moveType == GCodePath::Travel)
            continue;
        count += std::max(0, int(path.points.size()) - 1);
    }
    return count;
}

int CLayerMesh::writeLayer(const GCodeLayer &layer, int first, int limit, const Palette &palette)
{
    const size_t capacity = m_vertices.size() / size_t(m_verticesPerSegment);
    if (first < 0 || size_t(first) >= capacity || limit <= 0)
        return 0;
    // With room for 100 segments, first = 90 and limit = 20 stop at 100, so at most 10 are
    // written. The sum is made in size_t, where two ints cannot overflow.
    const size_t end = std::min(capacity, size_t(first) + size_t(limit));
    size_t s = size_t(first);
    for (const GCodePath &path : layer.paths) {
        if (path.pathType == GCodePath::NoType || path.moveType == GCodePath::Travel)
            continue;
        const glm::vec4 colour = palette.of(path.pathType, path.tool);
        const std::uint8_t kind = std::uint8_t((path.pathType & 0x0f) | ((path.tool & 0x03) << 4));
        const glm::vec3 *points = path.points.constData();
        // s runs on across the paths, so skipped ones leave no gap in the range.
        for (int k = 0; k + 1 < path.points.size() && s < end; ++k, ++s) {
            const size_t at = s * size_t(m_verticesPerSegment);
            writeTriangles(at, points[k], points[k + 1], path.height);
            writeColors(at, colour);
            m_kinds[s] = kind;
        }
    }
    return int(s - size_t(first));
}

void CLayerMesh::appendWrittenLayer(int number, int segments)
{
    // The count is cut to the room left: capacity 10 with 8 done takes 2 of 5. The range must
    // directly follow the write position and be fully written by then, as it becomes drawable
    // here.
    const size_t capacity = m_vertices.size() / size_t(m_verticesPerSegment);
    const size_t done = size_t(m_writePos) / size_t(m_verticesPerSegment);
    const size_t add = std::min(size_t(std::max(0, segments)), capacity - std::min(capacity, done));
    m_writePos += int(add) * m_verticesPerSegment;
    // Everything added so far is shown, as after addGCodeLayer.
    m_drawCount = m_writePos;
    m_lastLayer = number;
    m_layerEnds.push_back(m_writePos);
}

void CLayerMesh::addGCodeLayer(GCodeLayer *layer)
{
    if (!layer)
        return;
    for (const GCodePath &path : qAsConst(layer->paths)) {
        if (path.pathType == GCodePath::NoType || path.moveType == GCodePath::Travel)
            continue;
        const glm::vec3 *points = path.points.constData();
        for (int k = 0; k + 1 < path.points.size(); ++k) {
            // Segments beyond the prepared size are dropped.
            if (!addSegment(points[k], points[k + 1], path.height, path.pathType, path.tool))
                break;
        }
    }
    // The end is recorded even for a layer that added nothing, so indexes into the list keep
    // matching the order of layers.
    m_lastLayer = layer->number;
    m_layerEnds.push_back(m_writePos);
}
