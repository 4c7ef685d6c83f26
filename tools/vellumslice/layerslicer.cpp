#include "layerslicer.h"

#include "parallel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Vellum {

using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

namespace {

struct Segment
{
    IntPoint a, b;
};

bool lessPoint(const IntPoint &p, const IntPoint &q)
{
    return p.X < q.X || (p.X == q.X && p.Y < q.Y);
}

double distance(const IntPoint &p, const IntPoint &q)
{
    return std::hypot(double(p.X - q.X), double(p.Y - q.Y));
}

// Chains that did not close on exact end points: join ends that lie within the stitch gap
// (also against the direction of a neighbour, for meshes with flipped facets), close a
// chain whose ends meet, and drop what stays open.
void stitch(std::vector<Path> &open, SlicedLayer *out)
{
    // Beyond this many pieces the mesh is no outline at all; the search would be quadratic.
    constexpr size_t kMaxOpen = 4000;
    if (open.size() > kMaxOpen) {
        out->dropped += int(open.size());
        return;
    }
    std::vector<char> alive(open.size(), 1);
    for (size_t i = 0; i < open.size(); ++i) {
        while (alive[i]) {
            Path &c = open[i];
            double best = c.size() >= 3 ? distance(c.back(), c.front())
                                        : std::numeric_limits<double>::infinity();
            ptrdiff_t bestJ = -1;
            bool reversed = false;
            for (size_t j = 0; j < open.size(); ++j) {
                if (j == i || !alive[j])
                    continue;
                const double toFront = distance(c.back(), open[j].front());
                const double toBack = distance(c.back(), open[j].back());
                if (toFront < best) {
                    best = toFront;
                    bestJ = ptrdiff_t(j);
                    reversed = false;
                }
                if (toBack < best) {
                    best = toBack;
                    bestJ = ptrdiff_t(j);
                    reversed = true;
                }
            }
            if (best > LayerSlicer::kStitchGapUm) {
                ++out->dropped;
                alive[i] = 0;
            } else if (bestJ < 0) {
                if (best > 0)
                    ++out->stitched;
                out->polygons.push_back(std::move(c));
                alive[i] = 0;
            } else {
                if (best > 0)
                    ++out->stitched;
                Path &other = open[size_t(bestJ)];
                if (reversed)
                    std::reverse(other.begin(), other.end());
                c.insert(c.end(), other.begin() + (other.front() == c.back() ? 1 : 0), other.end());
                alive[size_t(bestJ)] = 0;
                Path().swap(other);
            }
        }
    }
}

} // namespace

LayerSlicer::LayerSlicer(const std::vector<float> &coords, double sinkUm,
                         const std::vector<double> &planes, int threads)
    : m_coords(coords), m_sinkUm(sinkUm), m_planes(planes)
{
    const size_t count = coords.size() / 9;
    const size_t layers = planes.size();
    // Layer range of each triangle: the planes p with zmin < p <= zmax.
    std::vector<int32_t> lo(count), hi(count);
    const int chunks = threads * 8;
    parallelFor(chunks, threads, [&](int c) {
        const size_t begin = count * size_t(c) / size_t(chunks);
        const size_t end = count * size_t(c + 1) / size_t(chunks);
        for (size_t t = begin; t < end; ++t) {
            const float *v = &coords[t * 9];
            const double z0 = double(v[2]) * 1000.0 - sinkUm;
            const double z1 = double(v[5]) * 1000.0 - sinkUm;
            const double z2 = double(v[8]) * 1000.0 - sinkUm;
            const double zmin = std::min({ z0, z1, z2 }), zmax = std::max({ z0, z1, z2 });
            lo[t] = int32_t(std::upper_bound(planes.begin(), planes.end(), zmin) - planes.begin());
            hi[t] = int32_t(std::upper_bound(planes.begin(), planes.end(), zmax) - planes.begin())
                - 1;
        }
    });
    std::vector<int64_t> diff(layers + 1, 0);
    for (size_t t = 0; t < count; ++t) {
        if (lo[t] <= hi[t]) {
            ++diff[size_t(lo[t])];
            --diff[size_t(hi[t]) + 1];
        }
    }
    m_first.assign(layers + 1, 0);
    int64_t running = 0, total = 0;
    for (size_t l = 0; l < layers; ++l) {
        running += diff[l];
        m_first[l] = uint32_t(total);
        total += running;
    }
    m_first[layers] = uint32_t(total);
    m_triangles.resize(size_t(total));
    std::vector<uint32_t> cursor(m_first.begin(), m_first.end() - 1);
    for (size_t t = 0; t < count; ++t)
        for (int32_t l = lo[t]; l <= hi[t]; ++l)
            m_triangles[cursor[size_t(l)]++] = uint32_t(t);
}

void LayerSlicer::slice(int layer, SlicedLayer *out) const
{
    out->polygons.clear();
    out->stitched = out->dropped = 0;
    const double plane = m_planes[size_t(layer)];
    const uint32_t begin = m_first[size_t(layer)], end = m_first[size_t(layer) + 1];

    std::vector<Segment> segments;
    segments.reserve(end - begin);
    for (uint32_t n = begin; n < end; ++n) {
        const float *v = &m_coords[size_t(m_triangles[n]) * 9];
        double x[3], y[3], z[3];
        bool below[3];
        int belowCount = 0;
        for (int i = 0; i < 3; ++i) {
            x[i] = double(v[i * 3]) * 1000.0;
            y[i] = double(v[i * 3 + 1]) * 1000.0;
            z[i] = double(v[i * 3 + 2]) * 1000.0 - m_sinkUm;
            below[i] = z[i] < plane;
            belowCount += below[i] ? 1 : 0;
        }
        if (belowCount == 0 || belowCount == 3)
            continue;
        // The corner alone on its side of the plane; both cut edges run from it.
        int lone = 0;
        for (int i = 0; i < 3; ++i)
            if (below[i] == (belowCount == 1))
                lone = i;
        // Interpolating from the lower corner makes an edge shared by two facets give
        // bit-identical points, so the pieces chain on exact equality.
        auto cut = [&](int p, int q) {
            const int l = below[p] ? p : q, h = below[p] ? q : p;
            const double t = (plane - z[l]) / (z[h] - z[l]);
            return IntPoint(std::llround(x[l] + (x[h] - x[l]) * t),
                            std::llround(y[l] + (y[h] - y[l]) * t));
        };
        const int j = (lone + 1) % 3, k = (lone + 2) % 3;
        const IntPoint a = cut(lone, j), b = cut(k, lone);
        if (a == b)
            continue;
        // Facets counter-clockwise from outside give outlines counter-clockwise from above.
        if (belowCount == 2)
            segments.push_back({ a, b });
        else
            segments.push_back({ b, a });
    }

    // Chain the pieces: each segment's end is the start of the next one.
    std::vector<uint32_t> byStart(segments.size());
    for (uint32_t i = 0; i < byStart.size(); ++i)
        byStart[i] = i;
    std::sort(byStart.begin(), byStart.end(),
              [&](uint32_t p, uint32_t q) { return lessPoint(segments[p].a, segments[q].a); });
    std::vector<char> used(segments.size(), 0);
    auto takeStartingAt = [&](const IntPoint &p) -> ptrdiff_t {
        auto it = std::lower_bound(
            byStart.begin(), byStart.end(), p,
            [&](uint32_t s, const IntPoint &q) { return lessPoint(segments[s].a, q); });
        for (; it != byStart.end() && segments[*it].a == p; ++it) {
            if (!used[*it]) {
                used[*it] = 1;
                return ptrdiff_t(*it);
            }
        }
        return -1;
    };

    std::vector<Path> open;
    for (size_t s = 0; s < segments.size(); ++s) {
        if (used[s])
            continue;
        used[s] = 1;
        Path path { segments[s].a };
        size_t current = s;
        bool closed = false;
        for (;;) {
            const IntPoint &e = segments[current].b;
            if (e == path.front()) {
                closed = true;
                break;
            }
            const ptrdiff_t next = takeStartingAt(e);
            if (next < 0)
                break;
            path.push_back(e);
            current = size_t(next);
        }
        if (closed) {
            if (path.size() >= 3)
                out->polygons.push_back(std::move(path));
        } else {
            path.push_back(segments[current].b);
            open.push_back(std::move(path));
        }
    }
    if (!open.empty())
        stitch(open, out);
    out->polygons.erase(std::remove_if(out->polygons.begin(), out->polygons.end(),
                                       [](const Path &p) { return p.size() < 3; }),
                        out->polygons.end());
}

} // namespace Vellum
