#pragma once

#include "layergeometry.h"
#include "printconfig.h"

#include <cstdint>
#include <vector>

namespace Vellum {

// Kinds of printed lines; each has its speed and its ";TYPE:" marker.
enum Feature : uint8_t { OuterWall, InnerWall, Skin, Sparse, Support, Skirt };

enum class OpKind : uint8_t { Tool, Feature, Travel, Extrude };

// One step of a layer's print: select a tool, start a feature, travel or extrude to (x, y).
// e is the filament of an extrusion in units of 0.00001 mm, already rounded, so that the
// running sums of all steps are exact wherever they are added up. A travel's arg is 1 when
// it stays inside the part (combing): it needs no retraction.
struct PlanOp
{
    int64_t e;
    int32_t x, y; // platform micrometres
    OpKind kind;
    uint8_t arg; // tool number or Feature
};

struct LayerPlan
{
    std::vector<PlanOp> ops;
    double slowdown
        = 1.0; // >= 1: print moves run this much slower to respect the minimal layer time
};

// Turns the walls of one layer and the areas of its neighbours into the ordered moves of
// the layer: skirt, walls, top and bottom skin, sparse infill, block by block.
class LayerPlanner
{
public:
    // geometry[layer][block]; read only, shared by all workers.
    LayerPlanner(const PrintConfig &config, const std::vector<std::vector<BlockLayer>> &geometry);

    void plan(int layer, LayerPlan *out) const;

    // Height of the top of a layer above the platform, micrometres.
    static int64_t layerTop(const PrintConfig &config, int layer);
    static int64_t layerHeight(const PrintConfig &config, int layer);
    // Nominal speed of a feature on a layer, mm/s.
    static double featureSpeed(const PrintConfig &config, int feature, int layer);
    // Filament (0.00001 mm units) per micrometre of line on a layer.
    static double filamentPerUm(const PrintConfig &config, int layer);

private:
    enum SkinCoverage { NoSkin, AllSkin, SomeSkin };
    SkinCoverage skinArea(int layer, int block, ClipperLib::Paths *skin) const;

    const PrintConfig &m_config;
    const std::vector<std::vector<BlockLayer>> &m_geometry;
};

} // namespace Vellum
