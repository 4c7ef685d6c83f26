/*
 * Keeps a list of objects and their columns by identifier and moves those columns between the
 * object and the command. The constructor only records; detachColumns() takes the columns away and
 * attachColumns() returns them, each going through the objects one at a time. A column's kept
 * pointer shows who owns it: null while it is on its object, set while the command holds it. Both
 * directions look the object up again, so one that has left the scene is skipped.
 */
#include "changesupportbase.h"

#include "csceneundohost.h"
#include "csupportobject.h"
#include "printableobject.h"
#include "scene.h"

#include <algorithm>

changeSupportBase::changeSupportBase(SupportControl control, CSceneUndoHost *host,
                                     printableObject *obj, CSupportObject *column,
                                     QUndoCommand *parent)
    : QUndoCommand(parent), m_host(host), m_control(control)
{
    if (!obj) {
        scene *sc = host->getScene();
        for (int i = 0; sc && i < sc->getObjectCount(); ++i)
            push(sc->getObjectByInd(i));
    } else if (column) {
        push(obj, column);
    } else {
        push(obj);
    }
}

changeSupportBase::~changeSupportBase()
{
    // Only columns still held here are freed. For those on an object kept is null, and deleting
    // null does nothing.
    for (const Owner &owner : qAsConst(m_objects)) {
        for (const Column &c : owner.columns)
            delete c.kept;
    }
}

void changeSupportBase::push(printableObject *obj)
{
    Owner owner { obj->getID(), {} };
    for (int i = 0; i < obj->getSupportCount(); ++i)
        owner.columns.append(Column { obj->getSupportObjByInd(i)->getID() });
    m_objects.append(owner);
}

void changeSupportBase::push(printableObject *obj, CSupportObject *column)
{
    m_objects.append(Owner { obj->getID(), { Column { column->getID() } } });
}

int changeSupportBase::getColumnCount() const
{
    int count = 0;
    for (const Owner &owner : m_objects)
        count += owner.columns.size();
    return count;
}

void changeSupportBase::removeSupport(int index)
{
    Owner &owner = m_objects[index];
    scene *sc = m_host->getScene();
    printableObject *obj = sc ? sc->getObjectByID(owner.objectID) : nullptr;
    if (!obj || owner.columns.isEmpty())
        return;
    // From the back, so each kept index is the column's place among those
    // that stay plus those given back before it.
    for (int i = obj->getSupportCount() - 1; i >= 0; --i) {
        CSupportObject *column = obj->getSupportObjByInd(i);
        for (Column &c : owner.columns) {
            if (c.id == column->getID() && !c.kept) {
                // The view lets go of the column while it is still on its object, before ownership
                // passes to the command.
                m_host->releaseColumn(column);
                // With A, B, C on the object and A and C recorded, C is stored with 2 and A with
                // 0. Inserting A at 0 and then C at 2 gives A, B, C again. Going forwards, C would
                // be stored with 1 and come back in front of B.
                c.index = obj->takeSupport(column);
                c.kept = column;
                break;
            }
        }
    }
}

void changeSupportBase::restoreSupport(int index)
{
    Owner &owner = m_objects[index];
    scene *sc = m_host->getScene();
    printableObject *obj = sc ? sc->getObjectByID(owner.objectID) : nullptr;
    if (!obj)
        return; // kept until the object is back, or destroyed with the command
    // Pointers into owner.columns, which is not resized here, so sorting them leaves the record's
    // own order alone.
    QVector<Column *> kept;
    for (Column &c : owner.columns) {
        if (c.kept)
            kept.append(&c);
    }
    // Lowest place first, because a higher index counts the columns returned before it.
    std::sort(kept.begin(), kept.end(),
              [](const Column *a, const Column *b) { return a->index < b->index; });
    for (Column *c : qAsConst(kept)) {
        obj->insertSupport(c->index, c->kept);
        // The object owns the column again; a pointer left here would make the destructor delete
        // it a second time.
        c->kept = nullptr;
    }
}

void changeSupportBase::detachColumns()
{
    for (int k = 0; k < m_objects.size(); ++k)
        removeSupport(k);
}

void changeSupportBase::attachColumns()
{
    for (int k = 0; k < m_objects.size(); ++k)
        restoreSupport(k);
}
