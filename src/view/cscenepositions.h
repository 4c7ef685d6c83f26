#pragma once

#include <QVector>
#include <glm/glm.hpp>

class scene;

// The platform positions of a scene's objects, each under the object's
// identifier, so that restoring them never lands on the wrong object when
// the scene changed in between.
class CScenePositions
{
public:
    static CScenePositions capture(const scene *sc);
    // Sets every recorded object still in the scene to its position
    // (matrices recomputed); objects that are gone are skipped.
    void restore(scene *sc) const;

private:
    QVector<int> m_ids;
    QVector<glm::vec2> m_positions;
};
