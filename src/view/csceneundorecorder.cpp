/*
 * Checks each announced change and pushes the matching command. QUndoStack::push() takes ownership
 * and runs redo() at once, so a command's first redo happens inside these calls. Two announcements
 * come in pairs: prepareAddingObject() fills m_saved for the add or split that follows, and
 * prepareSupportChange() fills m_replaced for the next changeSupport(). Any other announcement in
 * between first returns the columns waiting in m_replaced.
 */
#include "csceneundorecorder.h"

#include "cchangesplitobject.h"
#include "changeaddobjecttoscene.h"
#include "changeaddsupport.h"
#include "changedeleteobjectfromscene.h"
#include "changedeletesupport.h"
#include "changeobjectinscene.h"
#include "csceneundohost.h"
#include "printableobject.h"
#include "scene.h"

#include <QUndoStack>

CSceneUndoRecorder::CSceneUndoRecorder(CSceneUndoHost *host) : m_host(host) { }

// Defined here, where changeDeleteSupport is a complete type, as the unique_ptr needs that to
// delete it.
CSceneUndoRecorder::~CSceneUndoRecorder() = default;

// Columns taken away for a replacement that was never recorded go back to
// their objects rather than vanish.
void CSceneUndoRecorder::settlePendingSupport()
{
    if (m_replaced) {
        // Has to come before reset(), since the command's destructor deletes the columns it still
        // keeps.
        m_replaced->attachColumns();
        m_replaced.reset();
    }
}

void CSceneUndoRecorder::changeModel(ChangeObject type, float x, float y, float z, char axis)
{
    settlePendingSupport();
    QUndoStack *stack = m_host->getUndoStack();
    scene *sc = m_host->getScene();
    if (!stack || !sc)
        return;
    if (type == changeClearPlatform) {
        // Recorded whenever there is something to clear, selected or not.
        if (sc->getObjectCount() == 0)
            return;
    } else if (!m_host->getSelectedObject()) {
        return;
    }
    if (type == changeDelete || type == changeClearPlatform || type == changeDualMerge)
        stack->push(new changeDeleteObjectFromScene(type, m_host));
    else
        stack->push(new changeObjectInScene(type, x, y, z, axis, m_host));
}

void CSceneUndoRecorder::changeObjectCount(ChangeObject type, uint curClone,
                                           printableObject *obj)
{
    settlePendingSupport();
    QUndoStack *stack = m_host->getUndoStack();
    scene *sc = m_host->getScene();
    if (!stack || !sc || !obj)
        return;
    // Uses the positions of the latest prepareAddingObject(), which therefore has to run before
    // the object is appended.
    stack->push(new changeAddObjectToScene(type, curClone, obj, m_saved, m_host));
    // Counted after the push, so the label follows the scene as the first redo left it: the last
    // object's file name, or an empty name.
    const int count = sc->getObjectCount();
    m_host->setStlFileName(count > 0 ? sc->getObjectByInd(count - 1)->getFileName() : QString());
}

void CSceneUndoRecorder::changeSupport(bool add, printableObject *obj, CSupportObject *column)
{
    QUndoStack *stack = m_host->getUndoStack();
    if (!stack || !m_host->getScene()) {
        settlePendingSupport();
        return;
    }
    // Tested before the settle call below, which would put the old columns back beside the new
    // ones. The move leaves m_replaced null, so later calls find nothing to settle.
    if (add && !obj && m_replaced) {
        stack->push(new changeAddSupport(m_host, nullptr, nullptr, std::move(m_replaced)));
        return;
    }
    settlePendingSupport();
    if (add)
        stack->push(new changeAddSupport(m_host, obj, column));
    else
        stack->push(new changeDeleteSupport(m_host, obj, column));
}

void CSceneUndoRecorder::changeSplitModel(const QVector<printableObject *> &objects,
                                          const QVector<int> &boundaries)
{
    settlePendingSupport();
    QUndoStack *stack = m_host->getUndoStack();
    if (!stack || !m_host->getScene() || objects.isEmpty() || !objects.first())
        return;
    stack->push(new CChangeSplitObject(objects, boundaries, m_saved, m_host));
}

void CSceneUndoRecorder::prepareAddingObject()
{
    settlePendingSupport();
    m_saved = CScenePositions::capture(m_host->getScene());
}

void CSceneUndoRecorder::prepareSupportChange()
{
    settlePendingSupport();
    // Without a stack no step would follow to hold the columns, so they stay where they are.
    if (!m_host->getUndoStack() || !m_host->getScene())
        return;
    // Two nulls record every column in the scene. The command is not pushed itself, and
    // detachColumns() is called instead of redo() to avoid a redraw and a pushFree() halfway
    // through the replacement.
    m_replaced = std::make_unique<changeDeleteSupport>(m_host, nullptr, nullptr);
    m_replaced->detachColumns();
}
