#pragma once

#include "changesupportbase.h"

// Columns removed (one rod, all of one object's, or all of the scene's) as an
// undo step. Built before the columns go; its first redo takes them away
// itself and keeps them, so the caller's removal that follows finds nothing.
class changeDeleteSupport : public changeSupportBase
{
public:
    changeDeleteSupport(CSceneUndoHost *host, printableObject *obj, CSupportObject *column,
                        QUndoCommand *parent = nullptr);
    ~changeDeleteSupport() override;

    void undo() override;
    void redo() override;
    int id() const override { return 5675; }
};
