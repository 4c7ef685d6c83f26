/*
 * Declares the undo command for the advanced record, which keeps full before and after copies plus
 * the tag of the edited field. The tag decides both the label and whether two commands may merge.
 */
#ifndef CHANGEADVANCEDSETTINGS_H
#define CHANGEADVANCEDSETTINGS_H

#include "settingsrecords.h"

#include <QUndoCommand>

class profileWatcher;

// One edit of an advanced setting; a run of edits of the same field merges.
class changeAdvancedSettings : public QUndoCommand
{
public:
    enum advancedVar {
        NozzleSize = 0,
        RetractionSpeed = 1,
        RetractionDistance = 2,
        RetractionDualAmount = 3,
        InitialLayerThickness = 4,
        CutOffObjectBottom = 5,
        DualExtrusionOverlap = 6,
        TravelSpeed = 7,
        BottomLayerSpeed = 8,
        InfillSpeed = 9,
        MinimalLayerTime = 10,
        EnableCoolingFan = 11,
        SolidareaSpeed = 12,
        Inset0Speed = 13,
        InsetxSpeed = 14
    };

    changeAdvancedSettings(advancedVar var, profileWatcher *watcher, advancedSettings *before,
                           advancedSettings *after, QUndoCommand *parent = nullptr);

    void undo() override;
    void redo() override;
    // QUndoStack tries a merge only between commands with equal ids, and mergeWith casts on that
    // basis, so no other command class on the same stack may return this number.
    int id() const override { return 1234; }
    bool mergeWith(const QUndoCommand *other) override;
    void setTxt(int var);

private:
    advancedVar m_var;
    profileWatcher *m_pWatcher;
    advancedSettings m_before;
    advancedSettings m_after;
};

#endif // CHANGEADVANCEDSETTINGS_H
