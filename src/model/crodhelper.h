#pragma once

#include "settingsrecords.h"

#include <glm/glm.hpp>

class mesh;

// The preview rod of the add-support mode: a unit rod (radius 1, z from -1 to
// 1) scaled and moved by its model matrix to where a column would stand. It
// reads the live profile's support record, which it does not own.
class CRodHelper
{
public:
    explicit CRodHelper(supportSettings *settings);
    CRodHelper();
    ~CRodHelper();

    CRodHelper(const CRodHelper &) = delete;
    CRodHelper &operator=(const CRodHelper &) = delete;

    void create();
    void createMesh();
    void postProcessAfterLoad();
    void processMatrix();
    // p = (x, y, top z, bottom z).
    void setRodPosition(const glm::vec4 &p);
    void supportSettingsChanged();
    void setSupportSettings(supportSettings *settings);

    mesh *getMesh() const { return m_pMesh; }
    // Upper-left 3 x 3 of the model matrix, column after column.
    void getMatrix(float *out) const;

private:
    void updateModelMatrix();

    float m_fRadius = 1.0f;
    float m_fZBottom = 0.0f;
    float m_fZTop = 1.0f;
    supportSettings *m_pSettings = nullptr;
    mesh *m_pMesh = nullptr;
    glm::mat4 m_model { 1.0f };
    glm::mat4 m_rotation { 1.0f };
    glm::vec3 m_centre { 0.0f };
};
