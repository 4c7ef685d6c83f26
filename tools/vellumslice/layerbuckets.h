#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vellum {

// Lists item t under every layer from lo[t] to hi[t] (none when lo[t] > hi[t]) in one flat
// array grouped by layer; first[l] is where layer l's run starts (layers + 1 entries), so a
// layer's items are read without a list per layer.
inline void groupByLayer(const std::vector<int32_t> &lo, const std::vector<int32_t> &hi,
                         size_t layers, std::vector<uint32_t> *first, std::vector<uint32_t> *items)
{
    std::vector<int64_t> diff(layers + 1, 0);
    for (size_t t = 0; t < lo.size(); ++t) {
        if (lo[t] <= hi[t]) {
            ++diff[size_t(lo[t])];
            --diff[size_t(hi[t]) + 1];
        }
    }
    first->assign(layers + 1, 0);
    int64_t running = 0, total = 0;
    for (size_t l = 0; l < layers; ++l) {
        running += diff[l];
        (*first)[l] = uint32_t(total);
        total += running;
    }
    (*first)[layers] = uint32_t(total);
    items->resize(size_t(total));
    std::vector<uint32_t> cursor(first->begin(), first->end() - 1);
    for (size_t t = 0; t < lo.size(); ++t)
        for (int32_t l = lo[t]; l <= hi[t]; ++l)
            (*items)[cursor[size_t(l)]++] = uint32_t(t);
}

} // namespace Vellum
