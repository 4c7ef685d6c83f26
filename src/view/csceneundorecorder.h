#pragma once

#include "changeobject.h"
#include "cscenepositions.h"

#include <QVector>
#include <memory>

class CSceneUndoHost;
class CSupportObject;
class changeDeleteSupport;
class printableObject;

// Turns the view's announcements of scene changes into undo commands on the
// host's undo stack. The view container owns one and forwards its slots
// changeModel, changeObjectCount, changeSupport, changeSplitModel,
// prepareAddingObject and prepareSupportChange to it. Without an undo stack
// nothing is recorded and the scene is left alone.
class CSceneUndoRecorder
{
public:
    explicit CSceneUndoRecorder(CSceneUndoHost *host);
    ~CSceneUndoRecorder();
    CSceneUndoRecorder(const CSceneUndoRecorder &) = delete;
    CSceneUndoRecorder &operator=(const CSceneUndoRecorder &) = delete;

    // An object change (codes 0 to 8) or a removal (9, 10, 13), announced
    // before the view makes it.
    void changeModel(ChangeObject type, float x, float y, float z, char axis);
    // An object already appended: a loaded model (code 11, curClone 0) or one
    // multiply copy (code 12).
    void changeObjectCount(ChangeObject type, uint curClone, printableObject *obj);
    // Columns added (after they were made) or about to be removed; obj null
    // means every object, column null every column of obj.
    void changeSupport(bool add, printableObject *obj, CSupportObject *column);
    // A model split, after its parts were appended.
    void changeSplitModel(const QVector<printableObject *> &objects,
                          const QVector<int> &boundaries);
    // Just before objects are added (a load, each multiply copy, the parts of
    // a split): keeps every object's position.
    void prepareAddingObject();
    // Just before "support all overhangs" replaces every column: takes the
    // columns there are now away and keeps them, for the step that the
    // following changeSupport(true, nullptr, nullptr) records.
    void prepareSupportChange();

private:
    void settlePendingSupport();

    CSceneUndoHost *m_host;
    CScenePositions m_saved;
    std::unique_ptr<changeDeleteSupport> m_replaced;
};
