#include "clayermesh.h"

#include "vborender.h"

#include <QDebug>

#include <glm/geometric.hpp>

#include <climits>
#include <cmath>
#include <new>

namespace {

// Normal given to triangles that have no area (zero-length moves such as
// retractions, or a zero layer height): they draw nothing, but must never
// carry NaN into the buffers.
const glm::vec3 kFlatNormal(0.0f, 0.0f, 1.0f);

glm::vec4 toVec4(const QColor &c, float scale = 1.0f)
{
    // An unset wall colour counts as black.
    if (!c.isValid())
        return glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    return glm::vec4(float(c.redF()) * scale, float(c.greenF()) * scale, float(c.blueF()) * scale,
                     1.0f);
}

} // namespace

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
    if (vbo != m_vbo)
        delete m_vbo;
    m_vbo = vbo;
}

void CLayerMesh::setWallColor(int tool, const QColor &color)
{
    if (tool < 0 || tool > 3)
        return;
    m_innerWallColor[tool] = color;
    m_outerWallColor[tool] = color;
}

float *CLayerMesh::getVertexArray()
{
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
    m_drawCount = 0;
    m_lastLayer = 0;
    m_writePos = 0;
    // Give the memory back: a preview of a large file holds hundreds of MB.
    std::vector<glm::vec3>().swap(m_vertices);
    std::vector<glm::vec3>().swap(m_normals);
    std::vector<glm::vec4>().swap(m_colors);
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
    if (m_layerEnds.empty()) {
        m_drawCount = 0;
        return;
    }
    n = qBound(0, n, int(m_layerEnds.size()) - 1);
    m_drawCount = m_layerEnds[size_t(n)];
}

void CLayerMesh::errorOccurred()
{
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
        errorOccurred();
        return false;
    }
    const size_t count = size_t(segments) * size_t(m_verticesPerSegment);
    try {
        m_vertices.assign(count, glm::vec3(0.0f));
        m_normals.assign(count, glm::vec3(0.0f));
        m_colors.assign(count, glm::vec4(0.0f));
    } catch (const std::bad_alloc &) {
        errorOccurred();
        return false;
    }
    m_writePos = 0;
    return true;
}

glm::vec3 CLayerMesh::calculateNormals(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c)
{
    const glm::vec3 n = glm::cross(c - a, b - a);
    const float length = glm::length(n);
    if (!(length > 0.0f) || !std::isfinite(length))
        return kFlatNormal;
    return n / length;
}

void CLayerMesh::createTriangles(const glm::vec3 &a, const glm::vec3 &b, float w)
{
    if (!segmentFits())
        return;
    const glm::vec3 p(a.x, a.y, a.z + w);
    const glm::vec3 q(b.x, b.y, a.z + w);
    glm::vec3 *v = &m_vertices[size_t(m_writePos)];
    v[0] = a;
    v[1] = b;
    v[2] = p;
    v[3] = b;
    v[4] = p;
    v[5] = q;
    const glm::vec3 n = calculateNormals(a, b, p);
    glm::vec3 *normals = &m_normals[size_t(m_writePos)];
    for (int i = 0; i < m_verticesPerSegment; ++i)
        normals[i] = n;
    m_drawCount += m_verticesPerSegment;
}

void CLayerMesh::createColors(int pathType, int tool)
{
    if (!segmentFits())
        return;
    if (tool < 0 || tool > 3)
        tool = 0;
    glm::vec4 c;
    switch (pathType) {
    case GCodePath::OuterWall:
        c = toVec4(m_outerWallColor[tool]);
        break;
    case GCodePath::InnerWall:
        c = toVec4(m_innerWallColor[tool], 0.5f);
        break;
    case GCodePath::Fill:
        c = toVec4(m_fillColor);
        break;
    case GCodePath::Support:
        c = toVec4(m_supportColor);
        break;
    case GCodePath::Skirt:
        c = toVec4(m_skirtColor);
        break;
    default:
        c = glm::vec4(1.0f);
        break;
    }
    glm::vec4 *colors = &m_colors[size_t(m_writePos)];
    for (int i = 0; i < m_verticesPerSegment; ++i)
        colors[i] = c;
    m_writePos += m_verticesPerSegment;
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
            if (!segmentFits())
                break;
            createTriangles(points[k], points[k + 1], path.height);
            createColors(path.pathType, path.tool);
        }
    }
    m_lastLayer = layer->number;
    m_layerEnds.push_back(m_writePos);
}
