/*
 * Fills a caller-owned preference record with fixed values and accepts a save without storing it,
 * so a load after a save gives the same built-in values again.
 */
#include "defaultpreferenceloader.h"

bool defaultPreferenceLoader::loadPreferenceSettings(const QString &, preferenceSettings *s)
{
    // A null record is the only way this load fails, and nothing has been written by then.
    if (!s)
        return false;
    s->E_Step = 0;
    s->MachineWidth = 205;
    s->MachineDepth = 205;
    s->MachineHeight = 200;
    s->ExtruderCount = 1;
    s->HeatedBed = false;
    s->HeadSizeXmin = 28.0f;
    s->HeadSizeYmin = 32.5f;
    s->HeadSizeXmax = 34.0f;
    s->HeadSizeYmax = 37.5f;
    s->GantryHeight = 28.0f;
    s->Density = 1240.0f;
    s->CostKg = 0.0f;
    s->CostM = 0.0f;
    s->MousePan = 0x11;
    s->MouseRotate = 0x12;
    s->MouseZoom = 0x18;
    s->MouseObjDrag = 0x11;
    s->MouseObjRot = 0x11;
    s->MouseObjScale = 0x11;
    // Offsets are set for indexes 0 to 2 although ExtruderCount is 1, so raising the count to 2 or
    // 3 later does not expose an unset entry.
    s->ExtruderOffset_X[0] = -21.6f;
    s->ExtruderOffset_X[1] = 0.0f;
    s->ExtruderOffset_X[2] = 0.0f;
    s->ExtruderOffset_Y[0] = 0.0f;
    s->ExtruderOffset_Y[1] = 0.0f;
    s->ExtruderOffset_Y[2] = 0.0f;
    s->GcodeFlavorType = 0;
    s->ModelColor[0] = QColor(255, 201, 36);
    s->ModelColor[1] = QColor(203, 48, 48);
    s->ModelColor[2] = QColor(221, 217, 60);
    s->ModelColor[3] = QColor(69, 80, 211);
    s->SerialPort = QStringLiteral("AUTO");
    s->Baudrate = QStringLiteral("AUTO");
    s->Language = QStringLiteral("sys");
    s->UsingStyle = true;
    s->UsingDotDecimalMark = false;
    return true;
}

bool defaultPreferenceLoader::savePreferenceSettings(const QString &, preferenceSettings *)
{
    return true;
}
