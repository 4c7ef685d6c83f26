#pragma once

#include <QObject>
#include <QString>
#include <QVector>
#include <glm/glm.hpp>

class vboRender;

// One model part as an unindexed triangle list, kept as loaded (initial
// vertices) and as placed on the platform (transformed vertices), with one
// flat normal per vertex. Vertices 3k, 3k+1, 3k+2 form triangle k. The arrays
// are handed to the renderer as plain float arrays, so they must not move
// while a renderer exists.
class mesh : public QObject
{
public:
    mesh();
    mesh(const mesh &other);
    mesh &operator=(const mesh &other);
    ~mesh() override;

    // Fills this fresh mesh with the source vertices [from, to); a negative
    // from means 0, a negative to the length of the source.
    void copyMesh(mesh *source, int from, int to);

    // Sizes the three arrays for faceCount triangles, zero-filled. False, with
    // the error flag and text set and the mesh emptied, when memory is short.
    bool prepareFaceCount(int faceCount);
    // Writes one triangle (x0 y0 z0 x1 y1 z1 x2 y2 z2) at the write cursor.
    void addFace(float *v);
    void addFace(glm::vec3 a, glm::vec3 b, glm::vec3 c);
    // Flat normals from the initial vertices, pointing into the solid for
    // counter-clockwise (outside view) triangles; zero for degenerate ones.
    void calculateNormals();

    // transformed = (second * first) * initial, for the vertices in use.
    void applyMatrix(glm::mat4 *first, glm::mat4 *second);
    void translateMesh(glm::vec3 t);

    QVector<glm::vec3> *getInitVertexes() { return &m_initVertices; }
    QVector<glm::vec3> *getTransformedVertexes() { return &m_transformedVertices; }
    QVector<glm::vec3> *getNormals() { return &m_normals; }
    const QVector<glm::vec3> *getInitVertexes() const { return &m_initVertices; }
    const QVector<glm::vec3> *getTransformedVertexes() const { return &m_transformedVertices; }
    const QVector<glm::vec3> *getNormals() const { return &m_normals; }

    int getVertexCount() const { return m_vertexCount; }
    // Only changes how many vertices are used; the data stays.
    void setVetexCount(int count) { m_vertexCount = count; }

    vboRender *getVBO() const { return m_vbo; }
    // The mesh owns the renderer from now on (and deletes a previous one).
    void setVBO(vboRender *renderer);

    // True when triangles a and b share a corner (exact coordinates).
    bool checkFacet(int a, int b) const;

    void clearAllArrays();
    void errorOccurred();
    bool hasError() const { return m_bError; }
    QString getErrorText() const { return m_sErrorText; }

private:
    QVector<glm::vec3> m_initVertices;
    QVector<glm::vec3> m_transformedVertices;
    QVector<glm::vec3> m_normals;
    vboRender *m_vbo = nullptr;
    int m_writeCursor = 0;
    int m_vertexCount = 0;
    bool m_bError = false;
    QString m_sErrorText;
};

// Window point (depth 0 = near plane, 1 = far plane, y from the bottom) to
// scene coordinates, with column-major matrices as OpenGL reports them.
void unproject(float winX, float winY, float winZ, float *modelView, float *projection,
               int *viewport, float *out);

// Point where the line through p and q meets the plane through a, b, c; false
// (out untouched) when p or q lies in the plane, the line is parallel to it or
// a, b, c span no plane.
bool intersectTriangleLine(float *a, float *b, float *c, float *p, float *q, float *out);
