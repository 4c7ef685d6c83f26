#pragma once

#include "layerplanner.h"
#include "printconfig.h"

#include <string>
#include <vector>

namespace Vellum {

// Writes the planned layers as G-code: absolute E, retraction, tool changes, fan, and the
// ";LAYER:" and ";TYPE:" markers the preview reads. Layers are formatted independently
// (from any thread) once prepare() has worked out the state each layer starts in.
class GCodeWriter
{
public:
    GCodeWriter(const PrintConfig &config, int toolCount);

    // One pass over all plans, in print order: tool, E and position at the start of each layer,
    // and the filament of each tool.
    void prepare(const std::vector<LayerPlan> &plans);

    std::string header() const;
    std::string footer() const;
    // Appends the text of a layer; returns its estimated print time in seconds.
    double formatLayer(int layer, const LayerPlan &plan, std::string *out) const;

    // Filament pushed by a tool over the whole print, millimetres.
    double filament(int tool) const;

private:
    struct State
    {
        int tool = 0;
        int64_t e = 0; // E of the current tool when fully primed, 0.00001 mm
        std::vector<int64_t> retracted; // per tool, 0.00001 mm
        // Per tool, 0.00001 mm pushed since its last retraction: too little, no new one.
        std::vector<int64_t> pushed;
        int32_t x = 0, y = 0;
        bool moved = false;
        int64_t z = 0; // the layer before's nozzle height
        int fan = 0; // per cent; the header switches the fan off
    };

    // Whether a travel of `length` micrometres pulls the filament back.
    bool travelRetracts(const State &s, const PlanOp &op, double length) const;

    const PrintConfig &m_config;
    int m_toolCount;
    std::vector<State> m_start;
    std::vector<int64_t> m_filament;
};

} // namespace Vellum
