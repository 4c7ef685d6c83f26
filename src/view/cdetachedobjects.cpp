/*
 * Moves objects between the scene and a list that owns them in the meantime. take records each
 * index before anything is removed, and putBack inserts by ascending index, so every insertion
 * finds the earlier places already filled. Objects at 1 and 2 of four thus return to 1 and then 2.
 */
#include "cdetachedobjects.h"

#include "csceneundohost.h"
#include "printableobject.h"
#include "scene.h"

#include <algorithm>

CDetachedObjects::~CDetachedObjects()
{
    for (const Entry &e : qAsConst(m_entries))
        delete e.object;
}

void CDetachedObjects::take(CSceneUndoHost *host, const QVector<int> &ids)
{
    scene *sc = host ? host->getScene() : nullptr;
    if (!sc)
        return;
    QVector<Entry> found;
    for (int id : ids) {
        if (printableObject *obj = sc->getObjectByID(id))
            found.append({ sc->indexOfObject(obj), obj });
    }
    // From the back, so each recorded index is the object's place among the
    // objects that stay plus those put back before it.
    std::sort(found.begin(), found.end(),
              [](const Entry &a, const Entry &b) { return a.index > b.index; });
    for (const Entry &e : qAsConst(found)) {
        host->releaseObject(e.object);
        sc->takeObject(e.object);
        m_entries.append(e);
    }
}

QVector<printableObject *> CDetachedObjects::putBack(scene *sc)
{
    QVector<printableObject *> result;
    if (!sc)
        return result;
    std::sort(m_entries.begin(), m_entries.end(),
              [](const Entry &a, const Entry &b) { return a.index < b.index; });
    for (const Entry &e : qAsConst(m_entries)) {
        sc->insertObject(e.index, e.object);
        result.append(e.object);
    }
    // Ownership is back with the scene; entries left here would make the destructor delete objects
    // still in use.
    m_entries.clear();
    return result;
}
