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

    int fanFullOnLayerNr = 2;
    int fanSpeedMax = 100;

    int64_t machineCenterX = 102000;
    int64_t machineCenterY = 102000;

    std::string startCode;
    std::string endCode;

    // Reads the keys this engine uses; others are ignored. False with a reason on a value
    // that is not a number or that no print can have (zero layer height or line width).
    bool load(const std::map<std::string, std::string> &settings, std::string *error);

    int64_t extruderOffsetX(int tool) const;
    int64_t extruderOffsetY(int tool) const;

private:
    std::map<int, int64_t> m_offsetX;
    std::map<int, int64_t> m_offsetY;
};

} // namespace Vellum
