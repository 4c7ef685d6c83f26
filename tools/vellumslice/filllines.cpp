/*
 * Covers a region with parallel hatch lines and puts them in a short drawing order. generate()
 * works in a frame turned by the angle, u along the lines and v across them, lays long lines over
 * the region's extent and lets Clipper cut them at the outline. order() takes such two-point
 * paths, picks the next one from where the last ended and flips it if its far end is nearer. The
 * position passes through `from`, so successive calls continue from one another.
 */
#include "filllines.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Vellum {

using namespace ClipperLib;

Paths FillLines::generate(const Paths &region, double angleDeg, cInt spacing, cInt minLength)
{
    Paths result;
    if (region.empty() || spacing <= 0)
        return result;
    const double a = angleDeg * 3.14159265358979323846 / 180.0;
    const double ca = std::cos(a), sa = std::sin(a);
    // Region extent along the lines (u) and across them (v).
    double umin = std::numeric_limits<double>::max(), umax = -umin;
    double vmin = umin, vmax = -umin;
    for (const Path &p : region) {
        for (const IntPoint &q : p) {
            const double u = q.X * ca + q.Y * sa, v = -q.X * sa + q.Y * ca;
            umin = std::min(umin, u);
            umax = std::max(umax, u);
            vmin = std::min(vmin, v);
            vmax = std::max(vmax, v);
        }
    }
    // Still inverted from the initial values when the region holds only empty paths.
    if (umin > umax)
        return result;
    const double s = double(spacing);
    // Lines lie at whole multiples of the spacing from the origin, not from the region's edge,
    // which keeps layers aligned. With spacing 400 and v from -950 to 1000, k runs from -2 to 2:
    // lines at -800, -400, 0, 400 and 800.
    const long long k0 = (long long)std::ceil(vmin / s), k1 = (long long)std::floor(vmax / s);
    if (k1 < k0)
        return result;
    Paths lines;
    lines.reserve(size_t(k1 - k0 + 1));
    // Lengthened past the extent so that both ends lie outside the region and the clip, not the
    // rounded end points, decides where a line stops.
    umin -= 1000;
    umax += 1000;
    for (long long k = k0; k <= k1; ++k) {
        const double v = double(k) * s;
        lines.push_back(
            { IntPoint(std::llround(umin * ca - v * sa), std::llround(umin * sa + v * ca)),
              IntPoint(std::llround(umax * ca - v * sa), std::llround(umax * sa + v * ca)) });
    }
    Clipper c;
    // Added as open paths; Clipper returns those only through a PolyTree, hence the tree below.
    c.AddPaths(lines, ptSubject, false);
    c.AddPaths(region, ptClip, true);
    PolyTree tree;
    c.Execute(ctIntersection, tree, pftNonZero, pftNonZero);
    OpenPathsFromPolyTree(tree, result);
    const double minLen = double(minLength);
    result.erase(std::remove_if(result.begin(), result.end(),
                                [&](const Path &p) {
                                    return p.size() < 2
                                        || std::hypot(double(p.front().X - p.back().X),
                                                      double(p.front().Y - p.back().Y))
                                        < minLen;
                                }),
                 result.end());
    // A straight line clipped by a polygon gives straight pieces: keep only their ends.
    for (Path &p : result)
        if (p.size() > 2)
            p = Path { p.front(), p.back() };
    // Scan order (across the lines, then along them), so that even the plain order zigzags.
    auto key = [&](const Path &p) {
        const double x = double(p.front().X + p.back().X) / 2,
                     y = double(p.front().Y + p.back().Y) / 2;
        // Dividing by the spacing and rounding gives pieces of one line the same row number
        // although their end points were rounded to integers; the second value then sorts them
        // along the line.
        return std::make_pair(std::llround((-x * sa + y * ca) / s), x * ca + y * sa);
    };
    std::sort(result.begin(), result.end(),
              [&](const Path &p, const Path &q) { return key(p) < key(q); });
    return result;
}

void FillLines::order(Paths *lines, IntPoint *from)
{
    const size_t n = lines->size();
    if (n == 0)
        return;
    // Squared distances are enough for comparing, and doubles keep the products from overflowing.
    auto dist2 = [](const IntPoint &p, const IntPoint &q) {
        const double dx = double(p.X - q.X), dy = double(p.Y - q.Y);
        return dx * dx + dy * dy;
    };
    Paths ordered;
    ordered.reserve(n);
    // Nearest-neighbour is quadratic; a huge solid layer falls back to plain scan order,
    // which is already a tidy zigzag for the line grid.
    constexpr size_t kGreedyLimit = 3000;
    if (n > kGreedyLimit) {
        for (size_t i = 0; i < n; ++i) {
            Path p = (*lines)[i];
            if (dist2(p.back(), *from) < dist2(p.front(), *from))
                std::reverse(p.begin(), p.end());
            *from = p.back();
            ordered.push_back(std::move(p));
        }
        lines->swap(ordered);
        return;
    }
    std::vector<char> used(n, 0);
    for (size_t step = 0; step < n; ++step) {
        double best = std::numeric_limits<double>::max();
        size_t bestIndex = 0;
        bool reverse = false;
        for (size_t i = 0; i < n; ++i) {
            if (used[i])
                continue;
            const Path &p = (*lines)[i];
            const double df = dist2(p.front(), *from), db = dist2(p.back(), *from);
            // Strict comparisons: on a tie the earlier line wins, and its front end before its
            // back. From (0,0), the line (1000,0)-(5000,0) goes first; (1000,400)-(5000,400) is
            // then nearer at its back, so it is drawn reversed.
            if (df < best) {
                best = df;
                bestIndex = i;
                reverse = false;
            }
            if (db < best) {
                best = db;
                bestIndex = i;
                reverse = true;
            }
        }
        used[bestIndex] = 1;
        // Leaves an empty path behind, whose ends must not be read again; the used flag set above
        // sees to that.
        Path p = std::move((*lines)[bestIndex]);
        if (reverse)
            std::reverse(p.begin(), p.end());
        *from = p.back();
        ordered.push_back(std::move(p));
    }
    lines->swap(ordered);
}

} // namespace Vellum
