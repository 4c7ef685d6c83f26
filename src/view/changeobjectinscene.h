#pragma once

#include "changeobject.h"
#include "cscenepositions.h"
#include "printableobject.h"

#include <QUndoCommand>
#include <glm/glm.hpp>

class CSceneUndoHost;

// One move, rotation, scale, reset, lay flat or scale-to-maximum of the
// selected object as an undo step. Built before the view makes the change;
// it records the object by identifier, the positions of all objects and the
// object's exact rotation or scale before the change. Consecutive changes of
// one object with the same code and axis letter (the steps of a drag) merge.
class changeObjectInScene : public QUndoCommand
{
public:
    changeObjectInScene(ChangeObject type, float x, float y, float z, char axis,
                        CSceneUndoHost *host, QUndoCommand *parent = nullptr);
    ~changeObjectInScene() override;

    void undo() override;
    void redo() override;
    int id() const override { return 5678; }
    bool mergeWith(const QUndoCommand *other) override;

private:
    void setTxt(ChangeObject type);
    bool changesRotation() const;
    bool changesScale() const;

    ChangeObject m_code;
    char m_cAxis;
    glm::vec2 m_target { 0.0f };
    glm::vec3 m_newScale { 1.0f };
    glm::vec3 m_oldScale { 1.0f };
    // Degrees, as floats: what was asked for (the text shows it).
    glm::vec3 m_newRotation { 0.0f };
    // The rotation before the change, exactly (angles and matrix).
    printableObject::RotationState m_oldRotation;
    // What the object held when the step was last undone: redo gives it back
    // exactly, whatever the view applied after the first redo.
    printableObject::RotationState m_redoRotation;
    glm::vec3 m_redoScale { 1.0f };
    // Undone at least once: a redo from now on is the user's, not the push's.
    bool m_bUndone = false;
    CScenePositions m_after;
    CScenePositions m_before;
    int m_iReselectID = 0;
    int m_iObjectID = 0;
    CSceneUndoHost *m_host;
};
