#pragma once

#include "cdetachedobjects.h"
#include "changeobject.h"
#include "cscenepositions.h"

#include <QString>
#include <QUndoCommand>
#include <QVector>

class CSceneUndoHost;
class printableObject;

// A model loaded into the scene, or the copies of one multiply, as one undo
// step. Built after the object was appended. Undo takes the added objects out
// and keeps them; redo gives back those very objects (no file is read again,
// a copy comes back as itself). The copies of one multiply merge.
class changeAddObjectToScene : public QUndoCommand
{
public:
    // before: the positions of all objects before the addition.
    changeAddObjectToScene(ChangeObject type, uint curClone, printableObject *obj,
                           const CScenePositions &before, CSceneUndoHost *host,
                           QUndoCommand *parent = nullptr);
    ~changeAddObjectToScene() override;

    void undo() override;
    void redo() override;
    int id() const override { return 5677; }
    bool mergeWith(const QUndoCommand *other) override;

private:
    void setTxt(ChangeObject type);

    ChangeObject m_code;
    CScenePositions m_before;
    CScenePositions m_after;
    QVector<int> m_addedIDs;
    int m_iCopiedFromID = 0;
    uint m_iCurClone = 0;
    int m_iReselectID = 0;
    QString m_sFileName;
    CDetachedObjects m_removed;
    CSceneUndoHost *m_host;
};
