/*
 * Declares the undo command for the basic settings record, tagged with the edited field and an
 * extruder index that matters only for printing temperatures.
 */
#ifndef CHANGEBASESETTINGS_H
#define CHANGEBASESETTINGS_H

#include "settingsrecords.h"

#include <QUndoCommand>

class profileWatcher;

// One edit of a basic setting; a run of edits of the same field merges.
class changeBaseSettings : public QUndoCommand
{
public:
    // The enumerators carry the same names as the record's fields, so in setTxt a bare name is the
    // tag and a name after "a." is the value. The number 9 is not assigned.
    enum baseVar {
        LayerHeight = 0,
        ShellThickness = 1,
        BottomTopThickness = 2,
        FillDensity = 3,
        PrintSpeed = 4,
        PrintingTemperature = 5,
        supportType = 6,
        platformAdhesionType = 7,
        enableRetraction = 8,
        PrintBedTemperature = 10,
        supportDualExtrusionType = 11,
        numExtrusion = 12
    };

    changeBaseSettings(baseVar var, int extruder, profileWatcher *watcher, baseSettings *before,
                       baseSettings *after, QUndoCommand *parent = nullptr);

    void undo() override;
    void redo() override;
    // Must differ from the ids of other command classes on the same stack, since mergeWith casts
    // without a type check.
    int id() const override { return 4321; }
    bool mergeWith(const QUndoCommand *other) override;
    void setTxt(int var);

private:
    baseVar m_var;
    int m_iExtruder;
    profileWatcher *m_pWatcher;
    baseSettings m_before;
    baseSettings m_after;
};

#endif // CHANGEBASESETTINGS_H
