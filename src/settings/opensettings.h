/*
 * Declares an undo command that owns two full copies of the print settings, one for each
 * direction. Since both sides are stored whole, undo and redo need no difference between them and
 * can be repeated in turn.
 */
#ifndef OPENSETTINGS_H
#define OPENSETTINGS_H

#include "settingsrecords.h"

#include <QStringList>
#include <QUndoCommand>

class profileWatcher;

// A predefined set (or the built-in one, or an imported file) put in force.
class openSettings : public QUndoCommand
{
public:
    openSettings(profileWatcher *watcher, advancedSettings *advancedBefore,
                 advancedSettings *advancedAfter, baseSettings *baseBefore, baseSettings *baseAfter,
                 expertSettings *expertBefore, expertSettings *expertAfter,
                 supportSettings *supportBefore, supportSettings *supportAfter,
                 QStringList *startBefore, QStringList *startAfter, QStringList *endBefore,
                 QStringList *endAfter, const QString &label, int oldIndex, int newIndex,
                 QUndoCommand *parent = nullptr);

    void undo() override;
    // QUndoStack calls this when the command is pushed, so pushing it already puts the after set
    // in force.
    void redo() override;

private:
    void apply(bool after);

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
    // Handed to the watcher's update together with the records of the same side: the old index on
    // undo, the new one on redo.
    int m_iOldIndex;
    int m_iNewIndex;
};

#endif // OPENSETTINGS_H
