#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Vellum {

// What the engine prints, from the "-s key=value" settings. Lengths are micrometres (as the
// application sends them), speeds mm/s, percentages whole numbers. Absent keys take the defaults.
struct PrintConfig
{
    int64_t layerThickness = 200;
    int64_t initialLayerThickness = 300;
    int64_t extrusionWidth = 400;
    int64_t filamentDiameter = 1750;
    int64_t filamentFlow = 100;
    int64_t objectSink = 0;

    int insetCount = 2;
    int downSkinCount = 4;
    int upSkinCount = 4;
    int infillOverlap = 15;
    int64_t sparseInfillLineDistance = 2000; // <= 0: no sparse infill
    bool perimeterBeforeInfill = true;

    double initialLayerSpeed = 20;
    double printSpeed = 50;
    double infillSpeed = 0; // 0: printSpeed
    double skinSpeed = 0;
    double inset0Speed = 0;
    double insetXSpeed = 0;
    double moveSpeed = 150;
    double minimalLayerTime = 5;
    double minimalFeedrate = 10;

    int64_t retractionAmount = 4500;
    double retractionSpeed = 45;
    int64_t retractionMinimalDistance = 1500;
    int64_t retractionAmountExtruderSwitch = 14500;
    int64_t retractionZHop = 0;
    int enableCombing = 1; // 0 off, 1 travel inside a part without retracting, 2 not over skin

    int skirtLineCount = 1;
    int64_t skirtDistance = 3000;
    int64_t skirtMinLength = 0; // only sent for a skirt: a brim has just its line count

    // Above the bottom layers only the outer wall, its height rising all along the loop.
    bool spiralizeMode = false;

    // The fan runs at fanSpeedMin on layers that take the minimal layer time, and rises to
    // fanSpeedMax on shorter ones (reached at half that time); never above fanSpeedMax.
    // fanSpeedMin -1: as fanSpeedMax.
    int fanFullOnLayerNr = 2;
    int fanSpeedMin = -1;
    int fanSpeedMax = 100;
    // A layer still shorter than the minimal time at the minimal feed rate: lift the head
    // and wait out the rest.
    bool coolHeadLift = false;
    static constexpr int64_t kCoolHeadLiftUm = 3000;

    // Raft under the first layer's outline grown by the margin: one base layer of wide lines,
    // one interface layer of finer lines across them, then the surface layers. The application
    // sends these keys only when the platform adhesion is a raft. Off while the base has no
    // thickness or line width.
    int64_t raftMargin = 5000;
    int64_t raftLineSpacing = 1000; // between base lines
    int64_t raftBaseThickness = 0;
    int64_t raftBaseLinewidth = 700;
    int64_t raftInterfaceThickness = 200;
    int64_t raftInterfaceLinewidth = 200;
    int64_t raftInterfaceLineSpacing = 0; // 0: twice the interface line width
    int64_t raftAirGapLayer0 = 0; // raft top to the model's first layer
    int64_t raftAirGap = 0; // raft top to the model's later layers
    double raftBaseSpeed = 0; // 0: initialLayerSpeed
    double raftSurfaceSpeed = 0; // 0: initialLayerSpeed
    int raftFanSpeed = 0;
    int raftSurfaceLayers = 0;
    int64_t raftSurfaceThickness = 0;
    int64_t raftSurfaceLinewidth = 0; // 0: extrusionWidth
    int64_t raftSurfaceLineSpacing = 0; // 0: the surface line width

    bool raft() const { return raftBaseThickness > 0 && raftBaseLinewidth > 0; }
    bool raftInterface() const
    {
        return raft() && raftInterfaceThickness > 0 && raftInterfaceLinewidth > 0;
    }
    int raftSurfaceCount() const
    {
        return raft() && raftSurfaceThickness > 0 ? raftSurfaceLayers : 0;
    }
    int raftLayerCount() const
    {
        return raft() ? 1 + (raftInterface() ? 1 : 0) + raftSurfaceCount() : 0;
    }
    // Top of raft layer `layer` (from 0) above the platform; the whole raft for raftLayerCount().
    int64_t raftTop(int layer) const;

    // Support under overhangs steeper than supportAngle degrees from the vertical; < 0: none.
    // Everywhere: also where it lands on the model, not only where it reaches the platform.
    double supportAngle = -1;
    bool supportEverywhere = false;
    int64_t supportLineDistance = -1; // <= 0: no support lines at all
    int64_t supportXYDistance = 700;
    int64_t supportZDistance = 150;
    int supportExtruder = -1; // -1: the tool of the part above
    int supportType = 0; // 1: lines; otherwise a grid
    // Nothing overhangs by more than 90 degrees: a ceiling is exactly that.
    bool support() const
    {
        return supportAngle >= 0 && supportAngle < 90 && supportLineDistance > 0;
    }

    // A one-line wall around the print on every layer: catches what an idle nozzle oozes.
    bool enableOozeShield = false;
    static constexpr int64_t kOozeShieldDistanceUm = 2000;

    // Print speeds rise from initialLayerSpeed on the first layer to their own over this many
    // layers.
    int initialSpeedupLayers = 0;
    // Filament (micrometres) a tool must push after a retraction before it retracts again.
    int64_t minimalExtrusionBeforeRetraction = 0;
    // Volumes of different blocks grow into each other by this much where they touch.
    int64_t multiVolumeOverlap = 0;

    // Repairs of broken meshes, by bit.
    enum FixBits {
        FixUnionAll = 1, // outlines take their part from how they nest, not their direction
        FixOuterOnly = 2, // only outer outlines: every hole is filled
        FixExtensiveStitching = 4, // close wider gaps between cut pieces
        FixKeepOpen = 16 // open pieces are printed as lines instead of dropped
    };
    int fixHorrible = 0;

    int64_t machineCenterX = 102000;
    int64_t machineCenterY = 102000;

    std::string startCode;
    std::string endCode;

    // Reads the keys this engine uses; others are ignored. False with a reason on a value
    // that is not a number or that no print can have (zero layer height or line width).
    bool load(const std::map<std::string, std::string> &settings, std::string *error);

    // Fan in per cent for a layer whose moves take `seconds` at their nominal speeds.
    int coolingFan(double seconds) const;

    int64_t extruderOffsetX(int tool) const;
    int64_t extruderOffsetY(int tool) const;

private:
    std::map<int, int64_t> m_offsetX;
    std::map<int, int64_t> m_offsetY;
};

} // namespace Vellum
