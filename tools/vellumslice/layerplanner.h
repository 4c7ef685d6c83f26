#pragma once

#include "layergeometry.h"
#include "printconfig.h"
#include "supportgenerator.h"

#include <cstdint>
#include <vector>

namespace Vellum {

// Kinds of printed lines; each has its speed and its ";TYPE:" marker.
enum Feature : uint8_t {
    OuterWall,
    InnerWall,
    Skin,
    Sparse,
    Support,
    Skirt,
    RaftBase,
    RaftInterface,
    RaftSurface,
    OozeShield
};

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
    int64_t z = 0; // nozzle height while printing the layer, micrometres
    int modelLayer = -1; // -1: a raft layer
    int fan = 0; // per cent
    bool spiral = false; // Z rises along the layer's extrusions from the layer below's
    // Estimated seconds the layer falls short of the minimal layer time at the minimal feed
    // rate; > 0: the head is lifted at the end of the layer to wait (the writer times it).
    double coolLift = 0;
};

// Turns the walls of one layer and the areas of its neighbours into the ordered moves of
// the layer: skirt, walls, top and bottom skin, sparse infill, block by block. A raft, when
// configured, comes first as layers of its own under the model's layers.
class LayerPlanner
{
public:
    // geometry[layer][block] of the model's layers, support[layer] and shield[layer] beside
    // them (either may be empty: none); read only, shared by all workers.
    LayerPlanner(const PrintConfig &config, const std::vector<std::vector<BlockLayer>> &geometry,
                 const std::vector<std::vector<SupportArea>> &support,
                 const std::vector<ClipperLib::Paths> &shield);

    // Printed layers: the raft's, then the model's.
    int layerCount() const { return m_raftLayers + int(m_geometry.size()); }
    int raftLayerCount() const { return m_raftLayers; }
    // `layer` counts printed layers from 0, raft included.
    void plan(int layer, LayerPlan *out) const;
    // Nozzle height of a model layer, above the raft and its air gap when there is one.
    int64_t modelZ(int modelLayer) const;

    // Height of the top of a layer above the platform, micrometres.
    static int64_t layerTop(const PrintConfig &config, int layer);
    static int64_t layerHeight(const PrintConfig &config, int layer);
    // Tools the print uses: one per block, and the support extruder's.
    static int toolCount(const PrintConfig &config, int blocks);
    // Nominal speed of a feature on a layer, mm/s.
    static double featureSpeed(const PrintConfig &config, int feature, int layer);
    // Filament (0.00001 mm units) per micrometre of line on a layer.
    static double filamentPerUm(const PrintConfig &config, int layer);
    static double filamentPerUm(const PrintConfig &config, double widthUm, double heightUm);

private:
    enum SkinCoverage { NoSkin, AllSkin, SomeSkin };
    SkinCoverage skinArea(int layer, int block, ClipperLib::Paths *skin) const;
    void planModel(int layer, LayerPlan *out) const;
    void planRaft(int layer, LayerPlan *out) const;

    const PrintConfig &m_config;
    const std::vector<std::vector<BlockLayer>> &m_geometry;
    const std::vector<std::vector<SupportArea>> &m_support;
    const std::vector<ClipperLib::Paths> &m_shield;
    int m_tools = 1;
    ClipperLib::Paths m_raftArea;
    int m_raftLayers = 0;
    int m_firstTool = -1; // first block with something on the first layer
};

} // namespace Vellum
