/*
 * Declares an undo command that owns two complete preference records.
 */
#ifndef CHANGEPREFERENCESETTINGS_H
#define CHANGEPREFERENCESETTINGS_H

#include "preferencesettings.h"

#include <QUndoCommand>

class profileWatcher;

// The machine preferences as accepted in the preferences dialog.
class changePreferenceSettings : public QUndoCommand
{
public:
    changePreferenceSettings(profileWatcher *watcher, preferenceSettings *before,
                             preferenceSettings *after, QUndoCommand *parent = nullptr);

    void undo() override;
    void redo() override;

private:
    // Not owned: there is no destructor to free it, and it must stay valid as long as the command
    // can be undone or redone.
    profileWatcher *m_pWatcher;
    preferenceSettings m_before;
    preferenceSettings m_after;
};

#endif // CHANGEPREFERENCESETTINGS_H
