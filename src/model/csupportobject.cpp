/*
 * Builds the triangles of one support column and puts them at the model's place on the platform.
 * Construction copies the settings and runs createMesh, which lays the shape out around the column
 * axis relative to the model, then leaves normals and first placement to postProcessAfterLoad.
 * Later moves shift only the placed vertices, so the initial ones stay relative to the model.
 */
#include "csupportobject.h"

#include "mesh.h"

#include <QVector>
#include <cmath>

namespace {

// Ring of n + 1 points around c; point n closes the ring. x takes the sine, so
// point 0 lies on the +y side and the points run clockwise seen from above.
QVector<glm::vec2> ring(glm::vec2 c, float radius, int n)
{
    QVector<glm::vec2> points(n + 1);
    for (int i = 0; i <= n; ++i) {
        const float angle = float(i) * 6.2831855f / float(n);
        points[i] = c
            + glm::vec2(float(std::sin(double(angle))) * radius,
                        float(std::cos(double(angle))) * radius);
    }
    return points;
}

glm::vec3 at(glm::vec2 p, float z)
{
    return glm::vec3(p.x, p.y, z);
}

} // namespace

int CSupportObject::counterID = 1;

int CSupportObject::sideCount(int sectionalShape)
{
    // Values outside 0 to 3 give eight sides, so the count is never zero and ring can divide by
    // it.
    switch (sectionalShape) {
    case 0:
        return 3;
    case 1:
        return 4;
    case 2:
        return 6;
    case 3:
        return 32;
    default:
        return 8;
    }
}

CSupportObject::CSupportObject(glm::vec2 modelPos, glm::vec2 relPos, float top, float foot,
                               supportSettings *settings)
    : m_modelPos(modelPos),
      m_relPos(relPos),
      m_fTop(top),
      m_fFoot(foot),
      m_pSettings(new supportSettings(settings ? *settings : supportSettings())),
      m_iID(counterID++)
{
    createMesh();
}

CSupportObject::~CSupportObject()
{
    delete m_pSettings;
    delete m_pMesh;
}

void CSupportObject::createMesh()
{
    // Faces are written from the mesh's cursor, which is zero in a new mesh. Pointers obtained
    // from getMesh before this call are dead afterwards.
    delete m_pMesh;
    m_pMesh = new mesh;

    const supportSettings &s = *m_pSettings;
    const int n = sideCount(s.SectionalShape);
    const glm::vec2 c = m_relPos;
    // A column standing on the model gets a fixed base radius of 0.5; the base diameter from the
    // settings counts only on the platform.
    const float rb = m_fFoot != 0.0f ? 0.5f : float(s.BaseDiameter / 2.0);
    const float rr = float(s.RodDiameter / 2.0);
    const float rh = float(s.HeadDiameter / 2.0);
    const QVector<glm::vec2> B = ring(c, rb, n);
    const QVector<glm::vec2> R = ring(c, rr, n);
    const QVector<glm::vec2> H = ring(c, rh, n);

    // With base 1 and head 2, a column from 4 to 10 has its rod from 5 to 8; from 4 to 7 no rod is
    // left and one cone joins foot to top.
    const bool shortForm
        = s.BaseHeight + s.HeadHeight >= std::fabs(double(m_fTop) - double(m_fFoot));
    // Each side takes a foot and a top triangle, plus two for the single cone or six for base, rod
    // and head. The count must match the loop below, because addFace drops what does not fit.
    if (m_pMesh->prepareFaceCount(shortForm ? 4 * n : 8 * n)) {
        const float top = m_fTop;
        const float z0 = m_fFoot;
        const float z1 = float(double(z0) + s.BaseHeight);
        const float z2 = float(double(z1) + (double(top) - s.HeadHeight - s.BaseHeight - z0));
        const float z3 = float(double(z2) + s.HeadHeight);
        mesh &m = *m_pMesh;
        for (int j = 0; j < n; ++j) {
            m.addFace(at(c, z0), at(B[j], z0), at(B[j + 1], z0));
            if (shortForm) {
                m.addFace(at(B[j], z0), at(B[j + 1], z0), at(H[j + 1], top));
                m.addFace(at(H[j], top), at(B[j], z0), at(H[j + 1], top));
            } else {
                m.addFace(at(B[j], z0), at(B[j + 1], z0), at(R[j + 1], z1));
                m.addFace(at(R[j], z1), at(B[j], z0), at(R[j + 1], z1));
                m.addFace(at(R[j], z1), at(R[j + 1], z1), at(R[j + 1], z2));
                m.addFace(at(R[j], z2), at(R[j], z1), at(R[j + 1], z2));
                m.addFace(at(R[j], z2), at(R[j + 1], z2), at(H[j + 1], z3));
                m.addFace(at(H[j], z3), at(R[j], z2), at(H[j + 1], z3));
            }
            m.addFace(at(c, top), at(H[j + 1], top), at(H[j], top));
        }
    }
    m_translation = glm::vec3(m_modelPos, 0.0f);
    postProcessAfterLoad();
}

void CSupportObject::postProcessAfterLoad()
{
    if (!m_pMesh)
        return;
    m_pMesh->calculateNormals();
    processMatrix(false);
}

void CSupportObject::processMatrix(bool translateOnly)
{
    if (!m_pMesh)
        return;
    // A full pass starts again from the initial vertices, so m_translation must be the whole
    // offset; with translateOnly it is added to the present place and must be just the step.
    if (!translateOnly)
        m_pMesh->applyMatrix(&m_rotation, &m_scale);
    m_pMesh->translateMesh(m_translation);
}

void CSupportObject::setPosition(float x, float y)
{
    m_translation = glm::vec3(x, y, 0.0f);
    m_modelPos += glm::vec2(x, y);
    processMatrix(true);
}

void CSupportObject::setRotation(float) { }
