#pragma once

#include "cdetachedobjects.h"
#include "cscenepositions.h"

#include <QUndoCommand>
#include <QVector>

class CSceneUndoHost;
class printableObject;

// A model split into its connected parts as one undo step, built after the
// view appended the parts. The split object keeps all its vertices (in part
// order) and only shows the first part's; undo shows them all again and
// takes the parts out, keeping them, and redo gives back those very parts.
class CChangeSplitObject : public QUndoCommand
{
public:
    // objects: the split object, then its new parts. boundaries: the vertex
    // index where each part starts in the split object's first mesh, then the
    // total. before: the positions of all objects before the split.
    CChangeSplitObject(const QVector<printableObject *> &objects, const QVector<int> &boundaries,
                       const CScenePositions &before, CSceneUndoHost *host,
                       QUndoCommand *parent = nullptr);
    ~CChangeSplitObject() override;

    void undo() override;
    void redo() override;
    // The identifier of the object changes; never merged with one of them.
    int id() const override { return 5678; }

private:
    void showVertices(printableObject *obj, int count);

    CScenePositions m_before;
    CScenePositions m_after;
    QVector<int> m_IDs;
    QVector<int> m_boundaries;
    CDetachedObjects m_parts;
    CSceneUndoHost *m_host;
};
