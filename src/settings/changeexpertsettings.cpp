/*
 * Undo command that exchanges the full expert record in the watcher; it sets no id, so QUndoStack
 * does not merge two of them and each one pushed stays a separate step.
 */
#include "changeexpertsettings.h"

#include "profilewatcher.h"

#include <QObject>

changeExpertSettings::changeExpertSettings(profileWatcher *watcher, expertSettings *before,
                                           expertSettings *after, QUndoCommand *parent)
    : QUndoCommand(parent), m_pWatcher(watcher)
{
    profileWatcher::copyExpertStruct(&m_before, before);
    profileWatcher::copyExpertStruct(&m_after, after);
    setText(QObject::tr("Change expert settings"));
}

void changeExpertSettings::undo()
{
    profileWatcher::copyExpertStruct(m_pWatcher->getExpertSettings(), &m_before);
    m_pWatcher->update(profileWatcher::UpdateExpert, -1);
}

void changeExpertSettings::redo()
{
    profileWatcher::copyExpertStruct(m_pWatcher->getExpertSettings(), &m_after);
    // Sent after the copy, so whatever reacts to it finds the new values.
    m_pWatcher->update(profileWatcher::UpdateExpert, -1);
}
