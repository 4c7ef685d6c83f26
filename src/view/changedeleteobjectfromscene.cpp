/*
 * Takes objects out of the scene and puts them back, for a delete, a cleared platform or a merge
 * of two objects. The constructor only notes identifiers and, for a merge, the target's mesh
 * count, while the scene is still whole. redo() merges first when asked to, then hands the objects
 * to m_removed; undo() returns them from there and cuts the target back to its former meshes. The
 * selection found by undo() is kept in m_iReselectID for the next redo().
 */
#include "changedeleteobjectfromscene.h"

#include "csceneundohost.h"
#include "printableobject.h"
#include "scene.h"

#include <QObject>

changeDeleteObjectFromScene::changeDeleteObjectFromScene(ChangeObject type, CSceneUndoHost *host,
                                                         QUndoCommand *parent)
    : QUndoCommand(parent), m_code(type), m_host(host)
{
    scene *sc = host->getScene();
    if (type == changeClearPlatform) {
        for (int i = 0; sc && i < sc->getObjectCount(); ++i)
            m_IDs.append(sc->getObjectByInd(i)->getID());
    } else if (printableObject *selected = host->getSelectedObject()) {
        m_IDs.append(selected->getID());
        if (type == changeDualMerge) {
            if (printableObject *target = host->getMergePartner()) {
                m_iMergeTargetID = target->getID();
                m_iMergeTargetMeshes = target->getMeshCount();
            }
        }
    }
    setTxt(type);
}

changeDeleteObjectFromScene::~changeDeleteObjectFromScene() = default;

void changeDeleteObjectFromScene::redo()
{
    scene *sc = m_host->getScene();
    if (!sc)
        return;
    // The merge has to come before take(), after which the scene no longer finds the source
    // objects by identifier.
    if (m_code == changeDualMerge) {
        printableObject *target = sc->getObjectByID(m_iMergeTargetID);
        for (int id : qAsConst(m_IDs)) {
            if (printableObject *obj = sc->getObjectByID(id))
                sc->merge(target, obj);
        }
    }
    // The view's own removal that follows finds nothing left to delete.
    m_removed.take(m_host, m_IDs);
    // m_iReselectID is still 0 on the first redo. The lookup follows the removal, so an object
    // that has just left the scene is not selected again.
    m_host->selectObject(sc->getObjectByID(m_iReselectID));
    m_host->updateGL();
    sc->pushFree(true);
}

void changeDeleteObjectFromScene::undo()
{
    scene *sc = m_host->getScene();
    if (!sc)
        return;
    // Read first, because the selectObject() below replaces the selection.
    printableObject *selected = m_host->getSelectedObject();
    m_iReselectID = selected ? selected->getID() : 0;

    const QVector<printableObject *> back = m_removed.putBack(sc);
    if (m_code == changeDualMerge) {
        // The merge may have added several meshes (the merged object had one
        // per extruder): all of them go.
        printableObject *target = sc->getObjectByID(m_iMergeTargetID);
        // With 1 mesh before the merge and 3 after it, two passes drop the last two. The view
        // frees a mesh's buffers while the mesh still exists.
        if (target && target->getMeshCount() > m_iMergeTargetMeshes) {
            while (target->getMeshCount() > m_iMergeTargetMeshes) {
                m_host->releaseMesh(target->getLastMesh());
                target->deleteLastMesh();
            }
            target->processMatrix(false);
        }
    }
    if (!back.isEmpty())
        m_host->selectObject(back.last());
    m_host->updateAllObject();
    m_host->updateGL();
    sc->pushFree(true);
}

void changeDeleteObjectFromScene::setTxt(ChangeObject type)
{
    switch (type) {
    case changeDelete:
        setText(QObject::tr("delete object (ID: %1)").arg(m_IDs.value(0)));
        break;
    case changeClearPlatform:
        setText(QObject::tr("clear platform"));
        break;
    case changeDualMerge:
        setText(QObject::tr("dual extrusion merge"));
        break;
    default:
        break;
    }
}
