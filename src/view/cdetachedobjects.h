#pragma once

#include <QVector>

class CSceneUndoHost;
class printableObject;
class scene;

// Objects an undo command took out of the scene, alive and untouched, each
// with the index it had, so that giving them back restores the very objects
// (meshes, transform, columns, identifiers) in their former order. Kept
// objects are destroyed with the holder.
class CDetachedObjects
{
public:
    CDetachedObjects() = default;
    ~CDetachedObjects();
    CDetachedObjects(const CDetachedObjects &) = delete;
    CDetachedObjects &operator=(const CDetachedObjects &) = delete;

    // Takes the objects with these identifiers that are in the scene; the
    // host lets go of each first.
    void take(CSceneUndoHost *host, const QVector<int> &ids);
    // Puts every kept object back at its former index; returns them in
    // scene order.
    QVector<printableObject *> putBack(scene *sc);

private:
    struct Entry
    {
        int index;
        printableObject *object;
    };
    QVector<Entry> m_entries;
};
