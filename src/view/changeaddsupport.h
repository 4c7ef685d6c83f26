#pragma once

#include "changedeletesupport.h"
#include "changesupportbase.h"

#include <memory>

// Columns added (one rod by a click, or every object's columns after
// "support all overhangs") as an undo step, built after they were made.
// When the new columns replaced others, the replaced ones come with it
// (already taken away) and undo puts them back.
class changeAddSupport : public changeSupportBase
{
public:
    changeAddSupport(CSceneUndoHost *host, printableObject *obj, CSupportObject *column,
                     QUndoCommand *parent = nullptr);
    changeAddSupport(CSceneUndoHost *host, printableObject *obj, CSupportObject *column,
                     std::unique_ptr<changeDeleteSupport> replaced,
                     QUndoCommand *parent = nullptr);
    ~changeAddSupport() override;

    void undo() override;
    void redo() override;
    int id() const override { return 5674; }

private:
    bool m_bRestore = false;
    std::unique_ptr<changeDeleteSupport> m_replaced;
};
