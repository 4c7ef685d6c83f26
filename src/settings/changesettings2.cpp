/*
 * Undo command that treats the expert, base and advanced records as one unit, so a single undo
 * restores all three. The constructor takes six snapshots, and undo and redo pass one set of three
 * to apply. There the live records are overwritten before a single notification goes out, so no
 * listener is called by this command with only some of them replaced.
 */
#include "changesettings2.h"

#include "profilewatcher.h"

#include <QObject>

changeSettings2::changeSettings2(profileWatcher *watcher, profileLoaderStruct *before,
                                 profileLoaderStruct *after, QUndoCommand *parent)
    : QUndoCommand(parent), m_pWatcher(watcher)
{
    profileWatcher::copyExpertStruct(&m_expertBefore, before->expert);
    profileWatcher::copyExpertStruct(&m_expertAfter, after->expert);
    profileWatcher::copyBaseStruct(&m_baseBefore, before->base);
    profileWatcher::copyBaseStruct(&m_baseAfter, after->base);
    // The advanced pointers are dereferenced directly, so both loader structs must have them set.
    m_advancedBefore = *before->advanced;
    m_advancedAfter = *after->advanced;
    setText(QObject::tr("Change settings"));
}

void changeSettings2::apply(const expertSettings &e, const baseSettings &b,
                            const advancedSettings &a)
{
    profileWatcher::copyExpertStruct(m_pWatcher->getExpertSettings(), &e);
    profileWatcher::copyBaseStruct(m_pWatcher->getBaseSettings(), &b);
    *m_pWatcher->getAdvancedSettings() = a;
    // The editors must show the restored values, and the scene re-slices.
    m_pWatcher->update(profileWatcher::UpdateSettings2, -1);
}

void changeSettings2::undo()
{
    apply(m_expertBefore, m_baseBefore, m_advancedBefore);
}

void changeSettings2::redo()
{
    apply(m_expertAfter, m_baseAfter, m_advancedAfter);
}
