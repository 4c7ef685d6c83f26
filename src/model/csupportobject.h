#pragma once

#include "settingsrecords.h"

#include <glm/glm.hpp>

class mesh;

// One support column under a model: a base cone, a rod and a head cone (or a
// single cone when base and head leave no room for a rod) from the foot up to
// the contact point under the model. The column keeps its own copy of the
// support settings it was built with, so later profile changes leave it alone.
class CSupportObject
{
public:
    // modelPos: the model's platform position; relPos: the column axis relative
    // to it; top: z of the contact point; foot: 0 on the platform, else the
    // height of the model surface below.
    CSupportObject(glm::vec2 modelPos, glm::vec2 relPos, float top, float foot,
                   supportSettings *settings);
    ~CSupportObject();

    CSupportObject(const CSupportObject &) = delete;
    CSupportObject &operator=(const CSupportObject &) = delete;

    void createMesh();
    void postProcessAfterLoad();
    void processMatrix(bool translateOnly);
    // Moves the placed column by (x, y): the model it stands under moved by that much.
    void setPosition(float x, float y);
    // Columns stay upright; kept for callers that re-transform their model.
    void setRotation(float angle);

    // Every column takes the next number at construction, so undo commands can
    // find a column again after other commands took it away and gave it back.
    static int counterID;
    int getID() const { return m_iID; }

    mesh *getMesh() const { return m_pMesh; }
    // The model position the column currently belongs to (construction
    // position plus every move since).
    glm::vec2 getModelPos() const { return m_modelPos; }
    glm::vec2 getSupportPos() const { return m_relPos; }
    float getLength() const { return m_fTop; }
    float getZ0() const { return m_fFoot; }
    supportSettings *getSupportSettings() const { return m_pSettings; }

    // Number of sides of a column or rod of the given sectional shape.
    static int sideCount(int sectionalShape);

private:
    glm::mat4 m_rotation { 1.0f };
    glm::mat4 m_scale { 1.0f };
    glm::vec3 m_translation { 0.0f };
    glm::vec2 m_modelPos;
    glm::vec2 m_relPos;
    float m_fTop;
    float m_fFoot;
    supportSettings *m_pSettings;
    mesh *m_pMesh = nullptr;
    int m_iID;
};
