/*
 * Declares the undo command for the support record, with a tag for the edited field.
 */
#ifndef CHANGESUPPORTSETTINGS_H
#define CHANGESUPPORTSETTINGS_H

#include "settingsrecords.h"

#include <QUndoCommand>

class profileWatcher;

// One edit of the support column geometry; a run of edits of the same field merges.
class changeSupportSettings : public QUndoCommand
{
public:
    enum supportVar {
        SectionalShape = 0,
        BaseDiameter = 1,
        BaseHeight = 2,
        HeadDiameter = 3,
        HeadHeight = 4,
        RodDiameter = 5,
        DistanceBetweenRod = 6
    };

    changeSupportSettings(supportVar var, profileWatcher *watcher, supportSettings *before,
                          supportSettings *after, QUndoCommand *parent = nullptr);

    void undo() override;
    void redo() override;
    // Sets these commands apart from the other mergeable ones, as mergeWith would otherwise cast a
    // foreign command to this class.
    int id() const override { return 7234; }
    bool mergeWith(const QUndoCommand *other) override;
    void setTxt(int var);

private:
    supportVar m_var;
    profileWatcher *m_pWatcher;
    supportSettings m_before;
    supportSettings m_after;
};

#endif // CHANGESUPPORTSETTINGS_H
