/*
 * Reads each object's position into two lists that share one index, and later writes the positions
 * back by looking up the identifiers. Objects added after the capture are not touched.
 */
#include "cscenepositions.h"

#include "printableobject.h"
#include "scene.h"

CScenePositions CScenePositions::capture(const scene *sc)
{
    CScenePositions result;
    // An empty result is valid: restoring it moves nothing.
    if (!sc)
        return result;
    for (int i = 0; i < sc->getObjectCount(); ++i) {
        printableObject *obj = sc->getObjectByInd(i);
        float x = 0.0f, y = 0.0f;
        obj->getPosition(&x, &y);
        result.m_ids.append(obj->getID());
        result.m_positions.append(glm::vec2(x, y));
    }
    return result;
}

void CScenePositions::restore(scene *sc) const
{
    if (!sc)
        return;
    for (int i = 0; i < m_ids.size(); ++i) {
        if (printableObject *obj = sc->getObjectByID(m_ids.at(i)))
            obj->setPosition(m_positions.at(i).x, m_positions.at(i).y, true);
    }
}
