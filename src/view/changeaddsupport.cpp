/*
 * Adds support columns as one undo step, optionally together with the deletion of the columns they
 * replace. Undo and redo swap the two sets by detaching one before attaching the other, and
 * m_bRestore records that an undo has run, so redo has something to bring back.
 */
#include "changeaddsupport.h"

#include "csceneundohost.h"
#include "scene.h"

#include <QObject>

changeAddSupport::changeAddSupport(CSceneUndoHost *host, printableObject *obj,
                                   CSupportObject *column, QUndoCommand *parent)
    : changeAddSupport(host, obj, column, nullptr, parent)
{
}

changeAddSupport::changeAddSupport(CSceneUndoHost *host, printableObject *obj,
                                   CSupportObject *column,
                                   std::unique_ptr<changeDeleteSupport> replaced,
                                   QUndoCommand *parent)
    : changeSupportBase(supportAddCmd, host, obj, column, parent), m_replaced(std::move(replaced))
{
    setText(QObject::tr("add support"));
}

changeAddSupport::~changeAddSupport() = default;

void changeAddSupport::redo()
{
    // The first redo, run by the push, finds the columns already made.
    if (!m_bRestore)
        return;
    // The owned deletion's columns are switched directly, not through its own undo and redo, so
    // both changes share one redraw.
    if (m_replaced)
        m_replaced->detachColumns();
    attachColumns();
    m_host->updateGL();
    if (scene *sc = m_host->getScene())
        sc->pushFree(true);
    m_bRestore = false;
}

void changeAddSupport::undo()
{
    detachColumns();
    if (m_replaced)
        m_replaced->attachColumns();
    m_host->updateGL();
    if (scene *sc = m_host->getScene())
        sc->pushFree(true);
    m_bRestore = true;
}
