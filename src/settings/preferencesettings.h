/*
 * Holds the machine preferences as one plain value that can be copied and compared. Equality is
 * written out by hand in two loops for the arrays and one long expression for the rest, and
 * inequality is its negation, so the two operators cannot disagree.
 */
#ifndef PREFERENCESETTINGS_H
#define PREFERENCESETTINGS_H

#include <QColor>
#include <QString>

// Machine preferences: the printer and the user's working environment. A new
// record has empty texts, invalid colours, zeros and false flags until a
// preference loader fills it.
struct preferenceSettings
{
    int E_Step {};
    int MachineWidth {};
    int MachineDepth {};
    int MachineHeight {};
    // preferenceLimits keeps this within 1 to 4, but a new record holds 0, so readers have to cope
    // with that too.
    int ExtruderCount {};
    bool HeatedBed {};
    float HeadSizeXmin {};
    float HeadSizeYmin {};
    float HeadSizeXmax {};
    float HeadSizeYmax {};
    float GantryHeight {};
    float Density {};
    float CostKg {};
    float CostM {};
    // The six mouse fields hold combined codes, not plain button numbers: profile::getMouseControl
    // compares them with the buttons joined to the shifted modifiers.
    int MousePan {};
    int MouseRotate {};
    int MouseZoom {};
    int MouseObjDrag {};
    int MouseObjRot {};
    int MouseObjScale {};
    float ExtruderOffset_X[3] {}; // extruders 2, 3 and 4
    float ExtruderOffset_Y[3] {};
    int GcodeFlavorType {};
    QColor ModelColor[4] {}; // one per extruder
    QString SerialPort {};
    QString Baudrate {};
    QString Language {};
    bool UsingStyle {};
    bool UsingDotDecimalMark {};
};

// Field by field, colours and offsets included.
inline bool operator==(const preferenceSettings &a, const preferenceSettings &b)
{
    // Floats are compared exactly, without a tolerance, so even a tiny rounding difference makes
    // two records unequal.
    for (int i = 0; i < 3; ++i)
        if (a.ExtruderOffset_X[i] != b.ExtruderOffset_X[i]
            || a.ExtruderOffset_Y[i] != b.ExtruderOffset_Y[i])
            return false;
    for (int i = 0; i < 4; ++i)
        if (a.ModelColor[i] != b.ModelColor[i])
            return false;
    // A field added to the struct must be added here too, or records that differ only in it count
    // as equal.
    return a.E_Step == b.E_Step && a.MachineWidth == b.MachineWidth
        && a.MachineDepth == b.MachineDepth && a.MachineHeight == b.MachineHeight
        && a.ExtruderCount == b.ExtruderCount && a.HeatedBed == b.HeatedBed
        && a.HeadSizeXmin == b.HeadSizeXmin && a.HeadSizeYmin == b.HeadSizeYmin
        && a.HeadSizeXmax == b.HeadSizeXmax && a.HeadSizeYmax == b.HeadSizeYmax
        && a.GantryHeight == b.GantryHeight && a.Density == b.Density && a.CostKg == b.CostKg
        && a.CostM == b.CostM && a.MousePan == b.MousePan && a.MouseRotate == b.MouseRotate
        && a.MouseZoom == b.MouseZoom && a.MouseObjDrag == b.MouseObjDrag
        && a.MouseObjRot == b.MouseObjRot && a.MouseObjScale == b.MouseObjScale
        && a.GcodeFlavorType == b.GcodeFlavorType && a.SerialPort == b.SerialPort
        && a.Baudrate == b.Baudrate && a.Language == b.Language && a.UsingStyle == b.UsingStyle
        && a.UsingDotDecimalMark == b.UsingDotDecimalMark;
}

inline bool operator!=(const preferenceSettings &a, const preferenceSettings &b)
{
    return !(a == b);
}

#endif // PREFERENCESETTINGS_H
