#include "layerslicer.h"

#include "layerbuckets.h"
#include "parallel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace Vellum {

using ClipperLib::cInt;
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

// Chains that did not close on exact end points: pair up chain ends that lie within the
// stitch gap, nearest pairs first, in either direction (meshes with flipped facets give
// pieces running backwards). Rings of paired chains become outlines; chains that stay in
// an open string are dropped.
void stitch(std::vector<Path> &open, SlicedLayer *out, double gap, bool keepOpen)
{
    const size_t n = open.size();
    // End 2c is the front of chain c, end 2c + 1 its back.
    auto endPoint = [&](size_t end) -> const IntPoint & {
        const Path &p = open[end / 2];
        return end % 2 == 0 ? p.front() : p.back();
    };
    auto cellKey = [&](cInt cx, cInt cy) { return (uint64_t(cx) << 32) ^ uint64_t(uint32_t(cy)); };
    auto cellOf = [&](const IntPoint &p) {
        return std::make_pair(cInt(std::floor(double(p.X) / gap)),
                              cInt(std::floor(double(p.Y) / gap)));
    };
    std::unordered_map<uint64_t, std::vector<uint32_t>> grid;
    grid.reserve(n * 2);
    for (size_t e = 0; e < 2 * n; ++e) {
        const auto c = cellOf(endPoint(e));
        grid[cellKey(c.first, c.second)].push_back(uint32_t(e));
    }
    struct Pair
    {
        double d;
        uint32_t a, b;
    };
    std::vector<Pair> pairs;
    for (size_t a = 0; a < 2 * n; ++a) {
        const IntPoint &pa = endPoint(a);
        const auto c = cellOf(pa);
        for (cInt dx = -1; dx <= 1; ++dx) {
            for (cInt dy = -1; dy <= 1; ++dy) {
                auto it = grid.find(cellKey(c.first + dx, c.second + dy));
                if (it == grid.end())
                    continue;
                for (uint32_t b : it->second) {
                    if (b <= a)
                        continue;
                    // A chain may close on itself only when it encloses something.
                    if (b / 2 == a / 2 && open[a / 2].size() < 3)
                        continue;
                    const double d = distance(pa, endPoint(b));
                    if (d <= gap)
                        pairs.push_back({ d, uint32_t(a), b });
                }
            }
        }
    }
    std::sort(pairs.begin(), pairs.end(), [](const Pair &p, const Pair &q) {
        return p.d < q.d || (p.d == q.d && (p.a < q.a || (p.a == q.a && p.b < q.b)));
    });
    // Crumbs no bigger than the gap come from cuts grazing a corner; their ends must not
    // take the place of a real piece's partner.
    std::vector<char> crumb(n, 1);
    for (size_t c = 0; c < n; ++c)
        for (const IntPoint &q : open[c])
            if (distance(q, open[c].front()) > gap) {
                crumb[c] = 0;
                break;
            }
    std::vector<int64_t> partner(2 * n, -1);
    // A back meeting a front keeps the direction of both pieces; prefer those pairs, and
    // join against the direction only with what is left. Real pieces pair before crumbs.
    for (int pass = 0; pass < 4; ++pass) {
        const bool sameDirectionOnly = pass < 2, piecesOnly = pass % 2 == 0;
        for (const Pair &p : pairs) {
            if (partner[p.a] >= 0 || partner[p.b] >= 0 || (sameDirectionOnly && p.a % 2 == p.b % 2)
                || (piecesOnly && (crumb[p.a / 2] || crumb[p.b / 2])))
                continue;
            partner[p.a] = p.b;
            partner[p.b] = p.a;
            if (p.d > 0)
                ++out->stitched;
        }
    }

    std::vector<char> visited(n, 0);
    // Open strings first: walk from every unpaired end to the other end of the string.
    // A string of crumbs alone is below the tolerance and goes without a word.
    for (size_t e = 0; e < 2 * n; ++e) {
        if (partner[e] >= 0 || visited[e / 2])
            continue;
        size_t end = e;
        bool onlyCrumbs = true;
        Path line;
        for (;;) {
            visited[end / 2] = 1;
            onlyCrumbs = onlyCrumbs && crumb[end / 2];
            if (keepOpen) {
                const Path &p = open[end / 2];
                const size_t skip = !line.empty() && line.back() == endPoint(end) ? 1 : 0;
                if (end % 2 == 0)
                    line.insert(line.end(), p.begin() + ptrdiff_t(skip), p.end());
                else
                    line.insert(line.end(), p.rbegin() + ptrdiff_t(skip), p.rend());
            }
            const size_t other = end ^ 1;
            if (partner[other] < 0)
                break;
            end = size_t(partner[other]);
        }
        if (!onlyCrumbs) {
            if (keepOpen && line.size() >= 2)
                out->openLines.push_back(std::move(line));
            else
                ++out->dropped;
        }
    }
    // What is left are rings: follow each, entering every chain at its paired end.
    for (size_t c = 0; c < n; ++c) {
        if (visited[c])
            continue;
        Path ring;
        size_t end = 2 * c; // enter chain c at its front
        do {
            visited[end / 2] = 1;
            const Path &p = open[end / 2];
            const size_t skip = !ring.empty() && ring.back() == endPoint(end) ? 1 : 0;
            if (end % 2 == 0)
                ring.insert(ring.end(), p.begin() + ptrdiff_t(skip), p.end());
            else
                ring.insert(ring.end(), p.rbegin() + ptrdiff_t(skip), p.rend());
            end = size_t(partner[end ^ 1]);
        } while (end != 2 * c);
        if (ring.size() > 1 && ring.back() == ring.front())
            ring.pop_back();
        out->polygons.push_back(std::move(ring));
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
    groupByLayer(lo, hi, layers, &m_first, &m_triangles);
}

void LayerSlicer::slice(int layer, SlicedLayer *out, double stitchGap, bool keepOpen) const
{
    out->polygons.clear();
    out->openLines.clear();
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
        stitch(open, out, stitchGap, keepOpen);
    out->polygons.erase(std::remove_if(out->polygons.begin(), out->polygons.end(),
                                       [](const Path &p) { return p.size() < 3; }),
                        out->polygons.end());
}

} // namespace Vellum
