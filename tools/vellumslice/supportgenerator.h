#pragma once

#include "layergeometry.h"
#include "printconfig.h"

#include <vector>

namespace Vellum {

// Support printed on one model layer by one tool.
struct SupportArea
{
    int tool = 0;
    ClipperLib::Paths area;
};

// What stands beside the model on each layer: support under overhangs and the ooze shield.
// Works on the finished outlines of all layers; every polygon operation goes through Clipper.
class SupportGenerator
{
public:
    // geometry[layer][block]; steep[layer][block]: what the block's facets steeper than the
    // support angle cover between the cuts of layer - 1 and layer (SteepUndersides::band).
    // Support under the parts of a layer over air that those facets cover, down to the
    // platform (or, everywhere, down to the model), kept the XY distance from the model beside
    // it and the Z distance from the model above and below. Empty when support is off.
    static std::vector<std::vector<SupportArea>>
    supportAreas(const PrintConfig &config, const std::vector<std::vector<BlockLayer>> &geometry,
                 const std::vector<std::vector<ClipperLib::Paths>> &steep, int threads);

    // The ooze shield's outline on each layer: the fixed distance around the model and its
    // support, never stepping inwards faster than one layer height a layer, so that it
    // stands on the shield below. Empty when the shield is off.
    static std::vector<ClipperLib::Paths>
    oozeShield(const PrintConfig &config, const std::vector<std::vector<BlockLayer>> &geometry,
               const std::vector<std::vector<SupportArea>> &support, int threads);

    // Everything the model itself occupies on a layer, all blocks together.
    static ClipperLib::Paths modelArea(const std::vector<BlockLayer> &blocks);
};

} // namespace Vellum
