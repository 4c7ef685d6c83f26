#ifndef CHANGEEXPERTSETTINGS_H
#define CHANGEEXPERTSETTINGS_H

#include "settingsrecords.h"

#include <QUndoCommand>

class profileWatcher;

// The expert record as accepted in the expert settings dialog.
class changeExpertSettings : public QUndoCommand
{
public:
    changeExpertSettings(profileWatcher *watcher, expertSettings *before, expertSettings *after,
                         QUndoCommand *parent = nullptr);

    void undo() override;
    void redo() override;

private:
    profileWatcher *m_pWatcher;
    expertSettings m_before;
    expertSettings m_after;
};

#endif // CHANGEEXPERTSETTINGS_H
