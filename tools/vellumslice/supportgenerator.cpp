#include "supportgenerator.h"

#include "parallel.h"

#include <algorithm>
#include <cmath>

namespace Vellum {

using namespace ClipperLib;

namespace {

// How far the overhang of a layer reaches back over the layer below: the bands of a slope
// then overlap instead of touching along a seam. It also closes the hairline seams between
// the pieces of neighbouring facets.
constexpr double kJoinUm = 20.0;

// Support needs no finer outline than this (micrometres); coarser outlines keep the layer to
// layer chain of polygon operations fast on dense meshes.
constexpr double kSupportResolutionUm = 20.0;

Paths coarse(Paths paths)
{
    for (Path &p : paths)
        LayerGeometry::simplify(&p, kSupportResolutionUm, true);
    paths.erase(
        std::remove_if(paths.begin(), paths.end(), [](const Path &p) { return p.size() < 3; }),
        paths.end());
    return paths;
}

// Drops parts of an area narrower than twice `radius`.
Paths opened(const Paths &area, double radius)
{
    return LayerGeometry::offset(LayerGeometry::offset(area, -radius), radius);
}

Paths unite(const Paths &a, const Paths &b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    Paths both = a;
    both.insert(both.end(), b.begin(), b.end());
    return LayerGeometry::clip(both, Paths(), ctUnion);
}

// (subject one ∪ subject two) − clip in one pass: Clipper's outer contours all run the same
// way, so non-zero filling of both subjects together is their union.
Paths uniteMinus(const Paths &a, const Paths &b, const Paths &minus)
{
    if (a.empty() && b.empty())
        return Paths();
    Paths both = a;
    both.insert(both.end(), b.begin(), b.end());
    Paths out;
    Clipper c;
    c.AddPaths(both, ptSubject, true);
    if (!minus.empty())
        c.AddPaths(minus, ptClip, true);
    c.Execute(ctDifference, out, pftNonZero, pftNonZero);
    return out;
}

} // namespace

Paths SupportGenerator::modelArea(const std::vector<BlockLayer> &blocks)
{
    if (blocks.size() == 1)
        return blocks[0].outline;
    Paths all;
    for (const BlockLayer &b : blocks)
        all.insert(all.end(), b.outline.begin(), b.outline.end());
    return LayerGeometry::clip(all, Paths(), ctUnion);
}

std::vector<std::vector<SupportArea>>
SupportGenerator::supportAreas(const PrintConfig &config,
                               const std::vector<std::vector<BlockLayer>> &geometry,
                               const std::vector<std::vector<Paths>> &steep, int threads)
{
    const int layers = int(geometry.size());
    std::vector<std::vector<SupportArea>> result(static_cast<size_t>(layers));
    if (!config.support() || layers < 2)
        return result;
    const int blocks = int(geometry[0].size());
    const double h = double(config.layerThickness);
    // Whole layers of air between support and the model above or below it.
    const int gap = int(std::ceil(double(config.supportZDistance) / h - 1e-9));

    std::vector<Paths> model(static_cast<size_t>(layers));
    parallelFor(layers, threads,
                [&](int l) { model[size_t(l)] = coarse(modelArea(geometry[size_t(l)])); });

    // What each block overhangs on each layer: the part of it over air that steep facets
    // cover. Facets that only pass through the model, or face up over the layer below, fall
    // outside what is over air.
    std::vector<std::vector<Paths>> overhang(size_t(blocks),
                                             std::vector<Paths>(static_cast<size_t>(layers)));
    parallelFor(layers - 1, threads, [&](int i) {
        const int l = i + 1;
        if (size_t(l) >= steep.size())
            return;
        const Paths &below = model[size_t(l - 1)];
        for (int b = 0; b < blocks; ++b) {
            const Paths &own = geometry[size_t(l)][size_t(b)].outline;
            const Paths &facets = steep[size_t(l)][size_t(b)];
            if (own.empty() || facets.empty())
                continue;
            const Paths bare = LayerGeometry::clip(own, below, ctDifference);
            if (bare.empty())
                continue;
            // Grown a little into the layer below, so the bands of successive layers join.
            overhang[size_t(b)][size_t(l)]
                = LayerGeometry::clip(LayerGeometry::offset(facets, kJoinUm),
                                      LayerGeometry::offset(bare, kJoinUm), ctIntersection);
        }
    });

    // Columns of air below the overhangs, carried down layer by layer; the model stops them.
    // Support begins `gap` layers under the layer it holds up. The chain runs in bands of
    // layers side by side: within a band from an empty start, and what enters a band from
    // above only loses the model of the band's layers it passes.
    const Paths none;
    std::vector<std::vector<Paths>> column(size_t(blocks),
                                           std::vector<Paths>(static_cast<size_t>(layers)));
    const int bands = std::max(1, std::min(layers / 8, threads * 2));
    auto bandStart = [&](int band) { return int(int64_t(layers) * band / bands); };
    std::vector<Paths> passed(static_cast<size_t>(layers)); // model from a layer to its band's top
    parallelFor(bands, threads, [&](int band) {
        const int low = bandStart(band), high = bandStart(band + 1) - 1;
        Paths blocked;
        for (int k = high; k >= low; --k) {
            blocked = k == high ? model[size_t(k)] : coarse(unite(blocked, model[size_t(k)]));
            passed[size_t(k)] = blocked;
        }
    });
    for (int b = 0; b < blocks; ++b) {
        std::vector<Paths> &col = column[size_t(b)];
        parallelFor(bands, threads, [&](int band) {
            const int low = bandStart(band), high = bandStart(band + 1) - 1;
            Paths carried;
            for (int k = high; k >= low; --k) {
                const int from = k + 1 + gap;
                const Paths &fresh = from < layers ? overhang[size_t(b)][size_t(from)] : none;
                carried = coarse(uniteMinus(carried, fresh, model[size_t(k)]));
                col[size_t(k)] = carried;
            }
        });
        // What reaches the bottom of each band from above, band by band from the top.
        std::vector<Paths> entering(static_cast<size_t>(bands));
        for (int band = bands - 2; band >= 0; --band) {
            const int above = bandStart(band + 1);
            entering[size_t(band)]
                = coarse(unite(col[size_t(above)],
                               LayerGeometry::clip(entering[size_t(band + 1)],
                                                   passed[size_t(above)], ctDifference)));
        }
        parallelFor(bands, threads, [&](int band) {
            const Paths &in = entering[size_t(band)];
            if (in.empty())
                return;
            for (int k = bandStart(band); k < bandStart(band + 1); ++k)
                col[size_t(k)] = coarse(unite(
                    col[size_t(k)], LayerGeometry::clip(in, passed[size_t(k)], ctDifference)));
        });
        // Touching the platform only: a column keeps only what has air all the way down, the
        // running intersection from the platform up; banded the same way.
        if (!config.supportEverywhere) {
            std::vector<Paths> local(col);
            parallelFor(bands, threads, [&](int band) {
                for (int k = bandStart(band) + 1; k < bandStart(band + 1); ++k)
                    local[size_t(k)] = LayerGeometry::clip(local[size_t(k)], local[size_t(k - 1)],
                                                           ctIntersection);
            });
            std::vector<Paths> below(static_cast<size_t>(bands)); // what reaches each band's bottom
            for (int band = 1; band < bands; ++band) {
                const int top = bandStart(band) - 1;
                below[size_t(band)] = band == 1
                    ? local[size_t(top)]
                    : LayerGeometry::clip(local[size_t(top)], below[size_t(band - 1)],
                                          ctIntersection);
            }
            parallelFor(bands, threads, [&](int band) {
                for (int k = bandStart(band); k < bandStart(band + 1); ++k)
                    col[size_t(k)] = band == 0
                        ? local[size_t(k)]
                        : LayerGeometry::clip(local[size_t(k)], below[size_t(band)],
                                              ctIntersection);
            });
        }
    }

    // What is printed: away from the model beside it by the XY distance, and, where the
    // column lands on the model, the Z distance above it.
    const double xy = double(config.supportXYDistance);
    const int64_t w = config.extrusionWidth;
    parallelFor(layers, threads, [&](int k) {
        bool any = false;
        for (int b = 0; b < blocks; ++b)
            any = any || !column[size_t(b)][size_t(k)].empty();
        if (!any)
            return;
        Paths keepOut = model[size_t(k)];
        if (config.supportEverywhere)
            for (int j = std::max(0, k - gap); j < k; ++j)
                keepOut.insert(keepOut.end(), model[size_t(j)].begin(), model[size_t(j)].end());
        keepOut = LayerGeometry::offset(LayerGeometry::clip(keepOut, Paths(), ctUnion), xy);
        std::vector<SupportArea> &out = result[size_t(k)];
        for (int b = 0; b < blocks; ++b) {
            const Paths &c = column[size_t(b)][size_t(k)];
            if (c.empty())
                continue;
            // Narrower than a line: nothing to draw there.
            Paths area = opened(LayerGeometry::clip(c, keepOut, ctDifference), double(w) / 4);
            if (area.empty())
                continue;
            const int tool = config.supportExtruder >= 0 ? config.supportExtruder : b;
            auto same = std::find_if(out.begin(), out.end(),
                                     [&](const SupportArea &s) { return s.tool == tool; });
            if (same == out.end())
                out.push_back({ tool, std::move(area) });
            else
                same->area = unite(same->area, area);
        }
    });
    return result;
}

std::vector<Paths>
SupportGenerator::oozeShield(const PrintConfig &config,
                             const std::vector<std::vector<BlockLayer>> &geometry,
                             const std::vector<std::vector<SupportArea>> &support, int threads)
{
    const int layers = int(geometry.size());
    std::vector<Paths> shield(static_cast<size_t>(layers));
    if (!config.enableOozeShield)
        return shield;
    const double distance = double(PrintConfig::kOozeShieldDistanceUm);
    std::vector<Paths> around(static_cast<size_t>(layers));
    parallelFor(layers, threads, [&](int l) {
        Paths all = modelArea(geometry[size_t(l)]);
        if (size_t(l) < support.size())
            for (const SupportArea &s : support[size_t(l)])
                all.insert(all.end(), s.area.begin(), s.area.end());
        Paths grown
            = LayerGeometry::offset(LayerGeometry::clip(all, Paths(), ctUnion), distance, jtRound);
        // Only the outside: the shield goes around the print, not into its holes.
        grown.erase(std::remove_if(grown.begin(), grown.end(),
                                   [](const Path &p) { return !Orientation(p); }),
                    grown.end());
        around[size_t(l)] = std::move(grown);
    });
    // From the top down: each layer's shield holds up the one above, stepping in by at most
    // one layer height.
    const double step = double(config.layerThickness);
    Paths above;
    for (int l = layers - 1; l >= 0; --l) {
        Paths s = unite(around[size_t(l)], LayerGeometry::offset(above, -step, jtRound));
        s.erase(std::remove_if(s.begin(), s.end(), [](const Path &p) { return !Orientation(p); }),
                s.end());
        CleanPolygons(s, 2.0);
        shield[size_t(l)] = s;
        above = std::move(s);
    }
    return shield;
}

} // namespace Vellum
