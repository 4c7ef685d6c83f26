#include "cchangesplitobject.h"

#include "csceneundohost.h"
#include "mesh.h"
#include "printableobject.h"
#include "scene.h"

#include <QObject>

CChangeSplitObject::CChangeSplitObject(const QVector<printableObject *> &objects,
                                       const QVector<int> &boundaries,
                                       const CScenePositions &before, CSceneUndoHost *host,
                                       QUndoCommand *parent)
    : QUndoCommand(parent), m_before(before), m_boundaries(boundaries), m_host(host)
{
    m_after = CScenePositions::capture(host->getScene());
    for (printableObject *obj : objects) {
        if (obj)
            m_IDs.append(obj->getID());
    }
    setText(QObject::tr("split object (ID: %1)").arg(m_IDs.value(0)));
}

CChangeSplitObject::~CChangeSplitObject() = default;

// The split object's first mesh draws `count` of its vertices; its buffer is
// made again for that many.
void CChangeSplitObject::showVertices(printableObject *obj, int count)
{
    mesh *first = obj ? obj->getMeshByInd(0) : nullptr;
    if (!first || count < 0 || count > first->getInitVertexes()->size())
        return;
    m_host->releaseMesh(first);
    first->setVetexCount(count);
}

void CChangeSplitObject::redo()
{
    scene *sc = m_host->getScene();
    if (!sc || m_IDs.isEmpty() || m_boundaries.size() < 2)
        return;
    // The first redo, run by the push, finds the parts the view just made.
    for (int i = 1; i < m_IDs.size(); ++i) {
        if (sc->getObjectByID(m_IDs.at(i)))
            return;
    }
    showVertices(sc->getObjectByID(m_IDs.first()), m_boundaries.at(1));
    m_parts.putBack(sc);
    m_after.restore(sc);
    m_host->updateAllObject();
    m_host->updateGL();
    sc->pushFree(true);
}

void CChangeSplitObject::undo()
{
    scene *sc = m_host->getScene();
    if (!sc || m_IDs.isEmpty() || m_boundaries.size() < 2)
        return;
    m_after = CScenePositions::capture(sc);
    printableObject *obj = sc->getObjectByID(m_IDs.first());
    showVertices(obj, m_boundaries.last());
    m_parts.take(m_host, m_IDs.mid(1));
    m_before.restore(sc);
    // The vertices beyond the first part were last placed with the whole
    // model; place them all again with the object's exact transform.
    if (obj)
        obj->processMatrix(false);
    m_host->selectObject(obj);
    m_host->updateAllObject();
    m_host->updateGL();
    sc->pushFree(true);
}
