#include "steepundersides.h"

#include "layerbuckets.h"
#include "parallel.h"

#include <algorithm>
#include <cmath>

namespace Vellum {

using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

namespace {

struct P3
{
    double x, y, z;
};

// A facet exactly at the angle is no overhang: its corners, stored as floats, tilt it by far
// less than this (degrees).
constexpr double kAngleMarginDeg = 1e-3;

// The part of a convex polygon with z on the kept side of `level`.
void keepSide(std::vector<P3> *poly, double level, bool keepBelow)
{
    std::vector<P3> out;
    const size_t n = poly->size();
    auto inside = [&](const P3 &p) { return keepBelow ? p.z <= level : p.z >= level; };
    for (size_t i = 0; i < n; ++i) {
        const P3 &a = (*poly)[i], &b = (*poly)[(i + 1) % n];
        const bool ia = inside(a), ib = inside(b);
        if (ia)
            out.push_back(a);
        if (ia != ib) {
            const double t = (level - a.z) / (b.z - a.z);
            out.push_back({ a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, level });
        }
    }
    poly->swap(out);
}

} // namespace

SteepUndersides::SteepUndersides(const std::vector<float> &coords, double sinkUm,
                                 const std::vector<double> &planes, double angle, int threads)
    : m_planes(planes)
{
    const size_t count = coords.size() / 9;
    const size_t layers = planes.size();
    const double limit = (angle + kAngleMarginDeg) * 3.14159265358979323846 / 180.0;
    // Steep, and reaching into some layer's slab above the first cut. The workers only mark:
    // nothing they do can throw.
    std::vector<char> isSteep(count, 0);
    const int chunks = threads * 8;
    parallelFor(chunks, threads, [&](int c) {
        const size_t begin = count * size_t(c) / size_t(chunks);
        const size_t end = count * size_t(c + 1) / size_t(chunks);
        for (size_t t = begin; t < end; ++t) {
            const float *v = &coords[t * 9];
            double x[3], y[3], z[3];
            for (int i = 0; i < 3; ++i) {
                x[i] = double(v[i * 3]) * 1000.0;
                y[i] = double(v[i * 3 + 1]) * 1000.0;
                z[i] = double(v[i * 3 + 2]) * 1000.0 - sinkUm;
            }
            const double ux = x[1] - x[0], uy = y[1] - y[0], uz = z[1] - z[0];
            const double wx = x[2] - x[0], wy = y[2] - y[0], wz = z[2] - z[0];
            const double nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
            // The surface's angle from the vertical is that of its normal from the horizontal.
            isSteep[t] = nz != 0 && std::atan2(std::fabs(nz), std::hypot(nx, ny)) > limit
                && std::max({ z[0], z[1], z[2] }) >= planes.front();
        }
    });
    for (size_t t = 0; t < count; ++t) {
        if (!isSteep[t])
            continue;
        const float *v = &coords[t * 9];
        for (int i = 0; i < 9; ++i)
            m_facets.push_back(double(v[i]) * 1000.0 - (i % 3 == 2 ? sinkUm : 0.0));
    }
    const size_t steep = m_facets.size() / 9;

    // Layer l holds what lies from planes[l - 1] up to below planes[l]: a cut exactly at the
    // bottom of a solid leaves it out (LayerSlicer), so the layer above is its first.
    std::vector<int32_t> lo(steep), hi(steep);
    for (size_t t = 0; t < steep; ++t) {
        const double *f = &m_facets[t * 9];
        const double zmin = std::min({ f[2], f[5], f[8] }), zmax = std::max({ f[2], f[5], f[8] });
        lo[t] = std::max<int32_t>(
            1, int32_t(std::upper_bound(planes.begin(), planes.end(), zmin) - planes.begin()));
        hi[t] = std::min<int32_t>(
            int32_t(layers) - 1,
            int32_t(std::upper_bound(planes.begin(), planes.end(), zmax) - planes.begin()));
    }
    groupByLayer(lo, hi, layers, &m_first, &m_byLayer);
}

Paths SteepUndersides::band(int layer) const
{
    Paths out;
    if (layer < 1 || size_t(layer) >= m_planes.size())
        return out;
    const double bottom = m_planes[size_t(layer) - 1], top = m_planes[size_t(layer)];
    const uint32_t begin = m_first[size_t(layer)], end = m_first[size_t(layer) + 1];
    out.reserve(end - begin);
    std::vector<P3> poly;
    for (uint32_t n = begin; n < end; ++n) {
        const double *f = &m_facets[size_t(m_byLayer[n]) * 9];
        poly.assign({ { f[0], f[1], f[2] }, { f[3], f[4], f[5] }, { f[6], f[7], f[8] } });
        keepSide(&poly, bottom, false);
        keepSide(&poly, top, true);
        Path p;
        for (const P3 &q : poly) {
            const IntPoint i(std::llround(q.x), std::llround(q.y));
            if (p.empty() || !(p.back() == i))
                p.push_back(i);
        }
        while (p.size() > 1 && p.back() == p.front())
            p.pop_back();
        if (p.size() < 3)
            continue;
        const double area = ClipperLib::Area(p);
        if (area == 0)
            continue;
        if (area < 0)
            ClipperLib::ReversePath(p);
        out.push_back(std::move(p));
    }
    return out;
}

} // namespace Vellum
