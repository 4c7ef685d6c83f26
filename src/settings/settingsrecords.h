#ifndef SETTINGSRECORDS_H
#define SETTINGSRECORDS_H

#include <QStringList>

// The four records of a print profile. They stay plain aggregates so that
// loaders, forms and copies can fill them field by field; every field starts
// value-initialised so a half-filled record never holds garbage. Field names
// are the profile file keys.

struct baseSettings
{
    double LayerHeight {};
    double ShellThickness {};
    double BottomTopThickness {};
    double FillDensity {};
    double PrintSpeed {};
    double PrintingTemperature[4] {};
    int supportType {};
    int platformAdhesionType {};
    int enableRetraction {};
    double PrintBedTemperature {};
    int supportDualExtrusionType {};
    int predefinedSettings {};
    int numExtrusion {};
    bool AutoLevel {};
    int LayerSurfaceType {};
};

struct advancedSettings
{
    double NozzleSize {};
    double RetractionSpeed {};
    double RetractionDistance {};
    double RetractionDualAmount {};
    double InitialLayerThickness {};
    double CutOffObjectBottom {};
    double DualExtrusionOverlap {};
    double TravelSpeed {};
    double BottomLayerSpeed {};
    double InfillSpeed {};
    double SolidareaSpeed {};
    double Inset0Speed {};
    double InsetxSpeed {};
    double MinimalLayerTime {};
    int EnableCoolingFan {};
};

struct expertSettings
{
    int LineCount {};
    double StartDistance {};
    int FanOnLayerNumber {};
    int FanSpeedMin {};
    int FanSpeedMax {};
    int MinimumSpeed {};
    bool CoolHeadLift {};
    bool SolidInfillTop {};
    bool SolidInfillBottom {};
    int InfillOverlap {};
    int MaterialAmount {};
    int BrimLineAmount {};
    double ExtraMargin {};
    double LineSpacing {};
    double BaseThickness {};
    double BaseLineWidth {};
    double InterfaceThickness {};
    double InterfaceLineWidth {};
    bool CombineTypeA {};
    bool CombineTypeB {};
    bool KeepOpenFaces {};
    bool ExtensiveStitching {};
    double FilamentDiameter[4] {};
    double FilamentFlow {};
    double MinLength {};
    double SupportXYDistance {};
    double SupportZDistance {};
    double RetractioMinTravel {};
    int RetractionCombing {};
    double RetractionMinExtrusion {};
    bool SpiralizeOuterContour {};
    bool OnlyFollowMeshSurface {};
    double Airgap {};
    double FirstLayerAirgap {};
    int SurfaceLayers {};
    double SurfaceLayerThickness {};
    double SurfaceLayerLineWidth {};
    double WipeTowerVolume {};
    double RetractionHop {};
    double FanFullHeight {};
    double SupportAngle {};
    int SupportType {};
};

struct supportSettings
{
    int SectionalShape {};
    double BaseDiameter {};
    double BaseHeight {};
    double HeadDiameter {};
    double HeadHeight {};
    double RodDiameter {};
    double DistanceBetweenRod {};
};

// Non-owning bundle handed to loaders and forms; a member may be null when
// the callee does not touch that part of the profile.
struct profileLoaderStruct
{
    baseSettings *base {};
    advancedSettings *advanced {};
    expertSettings *expert {};
    supportSettings *support {};
    QStringList *startGCode {};
    QStringList *endGCode {};
};

#endif // SETTINGSRECORDS_H
