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

#endif // PREFERENCESETTINGS_H
