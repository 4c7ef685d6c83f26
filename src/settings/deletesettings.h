/*
 * Declares an undo step that owns two full copies of the profile, one for each direction, and can
 * therefore be replayed without the records it was built from.
 */
#ifndef DELETESETTINGS_H
#define DELETESETTINGS_H

#include "settingsrecords.h"

#include <QStringList>
#include <QUndoCommand>

class profileWatcher;

// Soft deletion of predefined sets, with the profile as it was before (the
// set in force may have gone and been replaced by the built-in set).
class deleteSettings : public QUndoCommand
{
public:
    deleteSettings(profileWatcher *watcher, advancedSettings *advancedBefore,
                   advancedSettings *advancedAfter, baseSettings *baseBefore,
                   baseSettings *baseAfter, expertSettings *expertBefore,
                   expertSettings *expertAfter, supportSettings *supportBefore,
                   supportSettings *supportAfter, QStringList *startBefore, QStringList *startAfter,
                   QStringList *endBefore, QStringList *endAfter, const QStringList &names,
                   int oldIndex, int newIndex, QUndoCommand *parent = nullptr);

    void undo() override;
    void redo() override;

private:
    // True writes the state after the deletion, false the state before it.
    void apply(bool after);

    // Not owned; the watcher has to outlive the command, since undo and redo write through this
    // pointer.
    profileWatcher *m_pWatcher;
    advancedSettings m_advancedBefore;
    advancedSettings m_advancedAfter;
    baseSettings m_baseBefore;
    baseSettings m_baseAfter;
    expertSettings m_expertBefore;
    expertSettings m_expertAfter;
    supportSettings m_supportBefore;
    supportSettings m_supportAfter;
    QStringList m_startBefore;
    QStringList m_startAfter;
    QStringList m_endBefore;
    QStringList m_endAfter;
    QStringList m_names;
    // Passed to the watcher on undo, while m_iNewIndex is passed on redo.
    int m_iOldIndex;
    int m_iNewIndex;
    // Kept per command, so each one skips exactly its first redo.
    bool m_bFirstRedo = true;
};

#endif // DELETESETTINGS_H
