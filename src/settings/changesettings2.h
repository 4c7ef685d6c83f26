/*
 * Declares a combined undo command for three settings records, which avoids three separate steps
 * for one edit.
 */
#ifndef CHANGESETTINGS2_H
#define CHANGESETTINGS2_H

#include "settingsrecords.h"

#include <QUndoCommand>

class profileWatcher;

// The base, advanced and expert records as edited in the simple settings popup.
class changeSettings2 : public QUndoCommand
{
public:
    changeSettings2(profileWatcher *watcher, profileLoaderStruct *before,
                    profileLoaderStruct *after, QUndoCommand *parent = nullptr);

    void undo() override;
    void redo() override;

private:
    // Shared by undo and redo, so both directions write the same records in the same order and
    // differ only in the snapshots passed.
    void apply(const expertSettings &e, const baseSettings &b, const advancedSettings &a);

    profileWatcher *m_pWatcher;
    expertSettings m_expertBefore;
    expertSettings m_expertAfter;
    baseSettings m_baseBefore;
    baseSettings m_baseAfter;
    advancedSettings m_advancedBefore;
    advancedSettings m_advancedAfter;
};

#endif // CHANGESETTINGS2_H
