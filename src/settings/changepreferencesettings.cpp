/*
 * Undo command that puts the complete preference record from before or after an edit into the
 * watcher and then announces the change; without an id of its own, it is not merged with its
 * neighbours on the stack.
 */
#include "changepreferencesettings.h"

#include "profilewatcher.h"

#include <QObject>

changePreferenceSettings::changePreferenceSettings(profileWatcher *watcher,
                                                   preferenceSettings *before,
                                                   preferenceSettings *after, QUndoCommand *parent)
    : QUndoCommand(parent), m_pWatcher(watcher)
{
    profileWatcher::copyPreferenceStruct(&m_before, before);
    profileWatcher::copyPreferenceStruct(&m_after, after);
    setText(QObject::tr("Change preference settings"));
}

void changePreferenceSettings::undo()
{
    profileWatcher::copyPreferenceStruct(m_pWatcher->getPreferenceSettings(), &m_before);
    m_pWatcher->update(profileWatcher::UpdatePreferences, -1);
}

// Also runs once when the command is pushed, so the caller need not write the accepted values
// itself.
void changePreferenceSettings::redo()
{
    profileWatcher::copyPreferenceStruct(m_pWatcher->getPreferenceSettings(), &m_after);
    m_pWatcher->update(profileWatcher::UpdatePreferences, -1);
}
