/*
 * Keeps a prism mesh and the matrix that places it. The mesh is built from the section shape in
 * the support record; a position or diameter change rebuilds the matrix and then applies it to the
 * mesh, in that order, since applying uses whatever matrix is stored. Without a record no mesh is
 * built, and while there is none, positioning just updates the matrix.
 */
#include "crodhelper.h"

#include "csupportobject.h"
#include "mesh.h"

#include <QDebug>
#include <QVector>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

CRodHelper::CRodHelper(supportSettings *settings) : m_pSettings(settings)
{
    create();
    createMesh();
}

CRodHelper::CRodHelper()
{
    create();
}

CRodHelper::~CRodHelper()
{
    delete m_pMesh;
}

void CRodHelper::create()
{
    m_model = glm::mat4(1.0f);
    m_rotation = glm::mat4(1.0f);
    m_centre = glm::vec3(0.0f);
}

void CRodHelper::createMesh()
{
    if (!m_pSettings) {
        qDebug() << Q_FUNC_INFO << "(m_pSettings pointer not defined";
        return;
    }
    const int n = CSupportObject::sideCount(m_pSettings->SectionalShape);
    // One point more than there are sides: the last repeats the first after a full turn, so u[j +
    // 1] closes the ring without a wrap-around.
    QVector<glm::vec2> u(n + 1);
    for (int i = 0; i <= n; ++i) {
        const float angle = float(i) * 6.2831855f / float(n);
        u[i] = glm::vec2(float(std::sin(double(angle))), float(std::cos(double(angle))));
    }
    delete m_pMesh;
    m_pMesh = new mesh;
    // Three faces per side, one wedge of the bottom and two for the wall, so four sides need 12.
    if (m_pMesh->prepareFaceCount(3 * n)) {
        for (int j = 0; j < n; ++j) {
            m_pMesh->addFace(glm::vec3(0, 0, -1), glm::vec3(u[j], -1), glm::vec3(u[j + 1], -1));
            m_pMesh->addFace(glm::vec3(u[j], -1), glm::vec3(u[j + 1], -1), glm::vec3(u[j + 1], 1));
            m_pMesh->addFace(glm::vec3(u[j], 1), glm::vec3(u[j], -1), glm::vec3(u[j + 1], 1));
        }
    }
    postProcessAfterLoad();
}

void CRodHelper::postProcessAfterLoad()
{
    if (!m_pMesh)
        return;
    m_pMesh->calculateNormals();
    processMatrix();
}

void CRodHelper::processMatrix()
{
    if (m_pMesh)
        m_pMesh->applyMatrix(&m_rotation, &m_model);
}

void CRodHelper::updateModelMatrix()
{
    // The unit rod is 2 high, hence the half: top 10 and bottom 4 give a z scale of 3 around 7.
    // Scaling acts before the move.
    m_model = glm::scale(glm::translate(glm::mat4(1.0f), m_centre),
                         glm::vec3(m_fRadius, m_fRadius, std::fabs(m_fZTop - m_fZBottom) / 2.0f));
}

void CRodHelper::setRodPosition(const glm::vec4 &p)
{
    m_fZBottom = p.w;
    m_fZTop = p.z;
    m_centre = glm::vec3(p.x, p.y, (p.w + p.z) / 2.0f);
    updateModelMatrix();
    processMatrix();
}

void CRodHelper::supportSettingsChanged()
{
    if (!m_pSettings) {
        qDebug() << Q_FUNC_INFO << "(m_pSettings pointer not defined";
        return;
    }
    // createMesh() still applies the matrix of the old radius, so the matrix is rebuilt and
    // applied again after it.
    createMesh();
    m_fRadius = float(m_pSettings->RodDiameter / 2.0);
    updateModelMatrix();
    processMatrix();
}

void CRodHelper::setSupportSettings(supportSettings *settings)
{
    m_pSettings = settings;
    createMesh();
}

void CRodHelper::getMatrix(float *out) const
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            out[3 * c + r] = m_model[c][r];
}
