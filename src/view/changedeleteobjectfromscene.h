#pragma once

#include "cdetachedobjects.h"
#include "changeobject.h"

#include <QUndoCommand>
#include <QVector>

class CSceneUndoHost;

// Delete, clear platform or dual-extrusion merge as one undo step. Built
// before the view removes anything; its first redo takes the objects out of
// the scene itself and keeps them, whole (meshes, transform, columns,
// identifiers), so undo gives back the very objects without reading a file.
class changeDeleteObjectFromScene : public QUndoCommand
{
public:
    changeDeleteObjectFromScene(ChangeObject type, CSceneUndoHost *host,
                                QUndoCommand *parent = nullptr);
    ~changeDeleteObjectFromScene() override;

    void undo() override;
    void redo() override;
    int id() const override { return 5679; }

private:
    void setTxt(ChangeObject type);

    ChangeObject m_code;
    QVector<int> m_IDs;
    int m_iReselectID = 0;
    int m_iMergeTargetID = 0;
    // Meshes of the merge target before the merge: undo trims it back to this.
    int m_iMergeTargetMeshes = 0;
    CDetachedObjects m_removed;
    CSceneUndoHost *m_host;
};
