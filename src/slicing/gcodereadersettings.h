#pragma once

// The few profile values the G-code reader needs, copied on the main thread
// so that the loader thread never reads the live profile.
struct GCodeReaderSettings
{
    float layerHeight = 0.0f;
    // Half the machine width and depth, truncated to whole millimetres.
    int halfWidth = 0;
    int halfDepth = 0;
    // X and Y offsets of tools 1, 2 and 3 (extruders 2 to 4), millimetres.
    float extruderOffsetX[3] = { 0.0f, 0.0f, 0.0f };
    float extruderOffsetY[3] = { 0.0f, 0.0f, 0.0f };
};
