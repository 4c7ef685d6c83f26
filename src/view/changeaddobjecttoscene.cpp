#include "changeaddobjecttoscene.h"

#include "csceneundohost.h"
#include "printableobject.h"
#include "scene.h"

#include <QObject>

changeAddObjectToScene::changeAddObjectToScene(ChangeObject type, uint curClone,
                                               printableObject *obj,
                                               const CScenePositions &before,
                                               CSceneUndoHost *host, QUndoCommand *parent)
    : QUndoCommand(parent), m_code(type), m_before(before), m_iCurClone(curClone), m_host(host)
{
    m_after = CScenePositions::capture(host->getScene());
    if (obj) {
        m_addedIDs.append(obj->getID());
        m_iCopiedFromID = obj->getCopiedFromID();
        m_sFileName = obj->getFileName();
    }
    printableObject *selected = host->getSelectedObject();
    m_iReselectID = selected ? selected->getID() : 0;
    setTxt(type);
}

changeAddObjectToScene::~changeAddObjectToScene() = default;

void changeAddObjectToScene::undo()
{
    scene *sc = m_host->getScene();
    if (!sc)
        return;
    // Redo returns to what there is now, also when the view moved objects
    // after the last copy was recorded (a copy off the platform is placed,
    // which centres the arrangement, and then taken away again).
    m_after = CScenePositions::capture(sc);
    m_removed.take(m_host, m_addedIDs);
    m_before.restore(sc);
    m_host->selectObject(sc->getObjectByID(m_iReselectID));
    m_host->updateAllObject();
    m_host->updateGL();
    sc->pushFree(true);
}

void changeAddObjectToScene::redo()
{
    scene *sc = m_host->getScene();
    if (!sc)
        return;
    // The first redo, run by the push, finds the objects just added.
    for (int id : qAsConst(m_addedIDs)) {
        if (sc->getObjectByID(id))
            return;
    }
    m_removed.putBack(sc);
    m_after.restore(sc);
    sc->pushFree(true);
    if (m_iReselectID != 0)
        m_host->selectObject(sc->getObjectByID(m_iReselectID));
    // The objects came back and the others moved: a frame shows them,
    // whatever was selected.
    m_host->updateAllObject();
    m_host->updateGL();
}

bool changeAddObjectToScene::mergeWith(const QUndoCommand *other)
{
    const auto *next = dynamic_cast<const changeAddObjectToScene *>(other);
    // Only the copies of one multiply belong together; a load stands alone.
    if (!next || next->m_code != changeMultiply || m_code != changeMultiply
        || next->m_iCurClone != m_iCurClone || next->m_addedIDs.isEmpty())
        return false;
    m_addedIDs.append(next->m_addedIDs.first());
    m_after = CScenePositions::capture(m_host->getScene());
    setTxt(next->m_code);
    return true;
}

void changeAddObjectToScene::setTxt(ChangeObject type)
{
    if (type == changeLoadFile)
        setText(QObject::tr("load file %1").arg(m_sFileName));
    else if (type == changeMultiply)
        setText(QObject::tr("multiply object (ID: %1)").arg(m_iCopiedFromID));
}
