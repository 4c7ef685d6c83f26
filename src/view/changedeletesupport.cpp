/*
 * Removes support columns on redo() and returns them on undo(), leaving the record of the columns
 * to the base class and adding the redraw and the scene's pushFree().
 */
#include "changedeletesupport.h"

#include "csceneundohost.h"
#include "scene.h"

#include <QObject>

changeDeleteSupport::changeDeleteSupport(CSceneUndoHost *host, printableObject *obj,
                                         CSupportObject *column, QUndoCommand *parent)
    : changeSupportBase(supportDeleteCmd, host, obj, column, parent)
{
    setText(QObject::tr("remove support"));
}

changeDeleteSupport::~changeDeleteSupport() = default;

void changeDeleteSupport::redo()
{
    detachColumns();
    m_host->updateGL();
    // detachColumns() copes with a missing scene itself; this call needs its own check.
    if (scene *sc = m_host->getScene())
        sc->pushFree(true);
}

void changeDeleteSupport::undo()
{
    attachColumns();
    m_host->updateGL();
    if (scene *sc = m_host->getScene())
        sc->pushFree(true);
}
