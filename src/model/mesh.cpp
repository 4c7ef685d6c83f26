/*
 * Keeps a triangle list in three parallel arrays and carries it from raw corners to placed
 * vertices. prepareFaceCount sizes the arrays, addFace fills the initial vertices at the write
 * cursor, and calculateNormals and applyMatrix derive the rest from those, after which
 * translateMesh shifts the result. m_writeCursor tells how far faces have been written, while
 * m_vertexCount limits what is transformed. Allocation failures end in errorOccurred, which
 * empties the mesh. Two free functions do picking geometry on plain float arrays.
 */
#include "mesh.h"

#include "vborender.h"

#include <QDebug>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <new>

static_assert(sizeof(glm::vec3) == 3 * sizeof(float),
              "vertex arrays are handed to OpenGL as plain float arrays");

mesh::mesh() = default;

// The QObject base starts fresh, and neither the renderer nor the error state is taken over. The
// const_cast is needed only for the parameter type; copyMesh just reads its source.
mesh::mesh(const mesh &other) : QObject()
{
    copyMesh(const_cast<mesh *>(&other), -1, -1);
}

mesh &mesh::operator=(const mesh &other)
{
    // Without this test, self-assignment would clear the very arrays it is about to copy.
    if (this != &other) {
        clearAllArrays();
        copyMesh(const_cast<mesh *>(&other), -1, -1);
    }
    return *this;
}

mesh::~mesh()
{
    delete m_vbo;
}

void mesh::copyMesh(mesh *source, int from, int to)
{
    if (!source)
        return;
    const int length = source->m_initVertices.size();
    if (from < 0)
        from = 0;
    if (to < 0 || to > length)
        to = length;
    // A start past the end yields an empty copy. With 300 source vertices, from 90 and to -1
    // copies 90 to 299, which is 210 vertices. Both limits should be multiples of three to keep
    // triangles whole.
    if (from > to)
        from = to;
    const int count = to - from;
    try {
        // Appended in one block each; where the source's placed vertices or
        // normals are shorter than its initial ones, zeros stand in.
        auto append = [from, to](QVector<glm::vec3> &target, const QVector<glm::vec3> &array) {
            const int base = target.size();
            target.resize(base + (to - from));
            // A short source array can end before from; the check then keeps std::copy from
            // getting a reversed range.
            const int end = std::min(to, array.size());
            if (end > from)
                std::copy(array.constBegin() + from, array.constBegin() + end,
                          target.begin() + base);
        };
        append(m_initVertices, source->m_initVertices);
        append(m_transformedVertices, source->m_transformedVertices);
        append(m_normals, source->m_normals);
    } catch (const std::bad_alloc &) {
        errorOccurred();
        return;
    }
    // Both counts cover the copied range alone, which fits the arrays only if they were empty
    // before.
    m_vertexCount = count;
    m_writeCursor = count;
    // The arrays may have moved in memory, so a renderer set up on the old ones has to go.
    if (m_vbo) {
        delete m_vbo;
        m_vbo = nullptr;
    }
}

bool mesh::prepareFaceCount(int faceCount)
{
    m_bError = false;
    m_sErrorText.clear();
    // A Qt array holds at most INT_MAX bytes; a larger request would only fail
    // inside the allocator.
    const qint64 maxVertices = (std::numeric_limits<int>::max() - 64) / qint64(sizeof(glm::vec3));
    // Computed in 64 bits so that the multiplication cannot overflow before the check. With
    // 12-byte vertices the limit is 178,956,965 vertices, or 59,652,321 faces.
    const qint64 vertices = qint64(faceCount) * 3;
    if (faceCount < 0 || vertices > maxVertices) {
        errorOccurred();
        return false;
    }
    try {
        // clear() keeps the capacity; resize() then writes zero vectors once.
        for (QVector<glm::vec3> *array : { &m_initVertices, &m_transformedVertices, &m_normals }) {
            array->clear();
            array->resize(int(vertices));
        }
    } catch (const std::bad_alloc &) {
        errorOccurred();
        return false;
    }
    m_vertexCount = int(vertices);
    return true;
}

void mesh::addFace(float *v)
{
    addFace(glm::vec3(v[0], v[1], v[2]), glm::vec3(v[3], v[4], v[5]), glm::vec3(v[6], v[7], v[8]));
}

void mesh::addFace(glm::vec3 a, glm::vec3 b, glm::vec3 c)
{
    // A face without room is logged and dropped, and the cursor stays where it is.
    if (m_writeCursor < 0 || m_writeCursor + 3 > m_initVertices.size()) {
        qDebug() << Q_FUNC_INFO << "no room prepared for another face";
        return;
    }
    glm::vec3 *data = m_initVertices.data() + m_writeCursor;
    data[0] = a;
    data[1] = b;
    data[2] = c;
    m_writeCursor += 3;
}

void mesh::calculateNormals()
{
    // Only faces already written get a normal; the prepared remainder keeps its zero vectors.
    const int end = qMin(m_writeCursor, qMin(m_initVertices.size(), m_normals.size()));
    const glm::vec3 *v = m_initVertices.constData();
    glm::vec3 *n = m_normals.data();
    for (int i = 0; i + 2 < end; i += 3) {
        const glm::vec3 e1 = v[i + 2] - v[i];
        const glm::vec3 e2 = v[i + 1] - v[i];
        // The third corner's edge comes first, which flips the usual direction: corners (0,0,0),
        // (1,0,0), (0,1,0) give (0,0,-1).
        glm::vec3 normal = glm::cross(e1, e2);
        const float length2 = glm::dot(normal, normal);
        // A triangle without area (or with non-finite corners) has no direction.
        if (length2 > 0.0f && std::isfinite(length2))
            normal = normal * (1.0f / std::sqrt(length2));
        else
            normal = glm::vec3(0.0f);
        n[i] = n[i + 1] = n[i + 2] = normal;
    }
}

void mesh::applyMatrix(glm::mat4 *first, glm::mat4 *second)
{
    if (!first || !second)
        return;
    // The first matrix acts on the vertex before the second. Results always start from the initial
    // vertices, so repeated calls do not add up, and any earlier translation is lost until
    // translateMesh runs again.
    const glm::mat4 m = (*second) * (*first);
    const int end = qMin(m_vertexCount, qMin(m_initVertices.size(), m_transformedVertices.size()));
    const glm::vec3 *in = m_initVertices.constData();
    glm::vec3 *out = m_transformedVertices.data();
    for (int i = 0; i < end; ++i)
        out[i] = glm::vec3(m * glm::vec4(in[i], 1.0f));
}

void mesh::translateMesh(glm::vec3 t)
{
    const int end = qMin(m_vertexCount, m_transformedVertices.size());
    glm::vec3 *out = m_transformedVertices.data();
    for (int i = 0; i < end; ++i)
        out[i] += t;
}

void mesh::setVBO(vboRender *renderer)
{
    // Setting the current renderer again must not delete it; passing null drops it.
    if (m_vbo != renderer)
        delete m_vbo;
    m_vbo = renderer;
}

bool mesh::checkFacet(int a, int b) const
{
    const int size = m_initVertices.size();
    // The 64-bit products keep large indexes from wrapping round and passing the range test.
    if (a < 0 || b < 0 || 3 * qint64(a) + 2 >= size || 3 * qint64(b) + 2 >= size)
        return false;
    const glm::vec3 *v = m_initVertices.constData();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (v[3 * a + i] == v[3 * b + j])
                return true;
    return false;
}

void mesh::clearAllArrays()
{
    // Assigning new vectors gives up this mesh's hold on the memory, which clear() would keep as
    // capacity. The error flag and text are left alone, so errorOccurred can call this after
    // setting them.
    m_initVertices = QVector<glm::vec3>();
    m_transformedVertices = QVector<glm::vec3>();
    m_normals = QVector<glm::vec3>();
    m_writeCursor = 0;
    m_vertexCount = 0;
    delete m_vbo;
    m_vbo = nullptr;
}

void mesh::errorOccurred()
{
    qDebug() << Q_FUNC_INFO << "Could not allocate memory for part.";
    m_sErrorText = QObject::tr("Could not allocate memory for part.");
    m_bError = true;
    clearAllArrays();
}

void unproject(float winX, float winY, float winZ, float *modelView, float *projection,
               int *viewport, float *out)
{
    glm::mat4 model, proj;
    // glm stores matrices by column as well, so the sixteen floats are copied without transposing.
    std::memcpy(&model[0][0], modelView, 16 * sizeof(float));
    std::memcpy(&proj[0][0], projection, 16 * sizeof(float));
    const glm::vec4 vp { float(viewport[0]), float(viewport[1]), float(viewport[2]),
                         float(viewport[3]) };
    const glm::vec3 o = glm::unProject(glm::vec3(winX, winY, winZ), model, proj, vp);
    out[0] = o.x;
    out[1] = o.y;
    out[2] = o.z;
}

bool intersectTriangleLine(float *a, float *b, float *c, float *p, float *q, float *out)
{
    const glm::vec3 A(a[0], a[1], a[2]), B(b[0], b[1], b[2]), C(c[0], c[1], c[2]);
    const glm::vec3 P(p[0], p[1], p[2]), Q(q[0], q[1], q[2]);
    const glm::vec3 cr = glm::cross(C - A, B - A);
    const float length2 = glm::dot(cr, cr);
    if (!(length2 > 0.0f) || !std::isfinite(length2))
        return false; // the three points span no plane
    const glm::vec3 n = glm::normalize(cr);
    // Signed distances of both points from the plane. Distances 2 and -2 give t = 0.5, the
    // midpoint; 1 and 3 give t = -0.5, a point behind p. The hit is therefore not limited to the
    // stretch between p and q, nor to the inside of the triangle.
    const float dp = glm::dot(n, P - A);
    const float dq = glm::dot(n, Q - A);
    if (dp == 0.0f || dq == 0.0f || dp == dq)
        return false;
    const float t = -dp / (dq - dp);
    const glm::vec3 x = P + (Q - P) * t;
    if (!std::isfinite(x.x) || !std::isfinite(x.y) || !std::isfinite(x.z))
        return false;
    out[0] = x.x;
    out[1] = x.y;
    out[2] = x.z;
    return true;
}
