// Geometry core timings on generated 1,000,000-facet closed meshes: the
// overhang analysis, automatic support placement (2 mm column distance) and
// the transform pass of a printable object. Prints one table.
#include "csupporthelper.h"
#include "mesh.h"
#include "printableobject.h"

#include <QVector>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Runs the work `runs` times and returns the median, the upper middle one for an even count; runs
// must be at least 1. The work has to reset its own results, since it repeats without any clean-up
// in between.
double milliseconds(const std::function<void()> &work, int runs = 1)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Quad a-b-c-d, counter-clockwise seen from outside, as two facets.
void quad(QVector<glm::vec3> &v, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d)
{
    // Both facets share the diagonal a-c and keep the quad's winding, so the outside stays
    // outside.
    v << a << b << c << a << c << d;
}

// Torus lying flat, its tube centre 30 mm above the platform: the underside of
// the tube is an overhanging ring. u x w x 2 facets.
QVector<glm::vec3> torus(int u, int w, float major, float minor, float height)
{
    const double pi = 3.14159265358979323846;
    auto at = [&](int i, int j) {
        // The modulo maps the last step back to index 0, so the seam reuses exactly the same
        // coordinates. Computing the angle 2 pi instead could round differently and leave the mesh
        // open.
        const double a = 2 * pi * (i % u) / u, b = 2 * pi * (j % w) / w;
        const double r = major + minor * std::cos(b);
        return glm::vec3(float(r * std::cos(a)), float(r * std::sin(a)),
                         float(height + minor * std::sin(b)));
    };
    QVector<glm::vec3> v;
    // Six vertices per quad: 1000 x 500 gives 3,000,000 vertices, or 1,000,000 facets.
    v.reserve(u * w * 6);
    for (int i = 0; i < u; ++i)
        for (int j = 0; j < w; ++j)
            quad(v, at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
    return v;
}

// A closed slab (x, y from -75 to 75, z from 30 to 40) whose faces are fine
// grids: its whole underside is one large overhang.
QVector<glm::vec3> slab(int n)
{
    const float lo = -75, hi = 75, z0 = 30, z1 = 40;
    // Faces and walls take their grid points from this one function, and g(0) and g(n) come out as
    // exactly lo and hi, so shared edges match and the slab is closed.
    auto g = [&](int i) { return lo + (hi - lo) * float(i) / float(n); };
    QVector<glm::vec3> v;
    // Each grid cell adds a bottom and a top quad (12 vertices), each step of i four wall quads
    // (24). With n = 499 that is 2,999,988 vertices, or 999,996 facets.
    v.reserve(12 * n * n + 24 * n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            // The underside steps along y first so that it faces down; the top below steps along x
            // first and faces up.
            quad(v, { g(i), g(j), z0 }, { g(i), g(j + 1), z0 }, { g(i + 1), g(j + 1), z0 },
                 { g(i + 1), g(j), z0 });
            quad(v, { g(i), g(j), z1 }, { g(i + 1), g(j), z1 }, { g(i + 1), g(j + 1), z1 },
                 { g(i), g(j + 1), z1 });
        }
        // One column of quads per wall; opposite walls run in opposite directions so that both
        // face outwards.
        quad(v, { g(i), lo, z0 }, { g(i + 1), lo, z0 }, { g(i + 1), lo, z1 }, { g(i), lo, z1 });
        quad(v, { g(i + 1), hi, z0 }, { g(i), hi, z0 }, { g(i), hi, z1 }, { g(i + 1), hi, z1 });
        quad(v, { lo, g(i + 1), z0 }, { lo, g(i), z0 }, { lo, g(i), z1 }, { lo, g(i + 1), z1 });
        quad(v, { hi, g(i), z0 }, { hi, g(i + 1), z0 }, { hi, g(i + 1), z1 }, { hi, g(i), z1 });
    }
    return v;
}

void row(const char *operation, const char *model, int facets, double ms, const char *note)
{
    std::printf("%-34s %-7s %9d %10.1f  %s\n", operation, model, facets, ms, note);
}

void analyse(const char *name, QVector<glm::vec3> &v)
{
    const int facets = v.size() / 3;
    CSupportHelper *helper = nullptr;
    int segments = 0;
    const double analysis = milliseconds(
        [&] {
            // Frees the helper of the run before, a no-op on the first run. The last helper
            // survives the timing and serves the note and the placement below.
            delete helper;
            helper = new CSupportHelper(&v);
            // Reset on each run, otherwise three runs would report three times the segments.
            segments = 0;
            QVector<glm::vec3> boundary;
            for (int k = 0; k < helper->getOverhangingAreaCount(); ++k)
                if (helper->getOverhangingPoligons(k, &boundary))
                    segments += boundary.size() / 2;
        },
        3);
    char note[160];
    std::snprintf(note, sizeof note, "%d overhanging facets, %d areas, %d boundary segments",
                  helper->getOverhangingVertexes().size() / 3, helper->getOverhangingAreaCount(),
                  segments);
    row("overhang analysis (< 1000 ms)", name, facets, analysis, note);

    QVector<glm::vec4> columns;
    const double placement = milliseconds(
        [&] {
            // Each run starts empty, so the count in the note is that of a single placement.
            columns.clear();
            helper->getAllSupportsCoordinates(&columns, 2.0f, 0.0f, 0.0f);
        },
        3);
    std::snprintf(note, sizeof note, "%d columns at 2 mm", columns.size());
    row("automatic supports (< 2000 ms)", name, facets, placement, note);
    delete helper;
}

void transform(const char *name, const QVector<glm::vec3> &v)
{
    printableObject object(QStringLiteral("bench.stl"));
    mesh *m = object.getLastMesh();
    // The mesh belongs to the object; this pointer is only borrowed to fill it. The vertex list
    // must hold whole facets, as the loop reads three at a time.
    m->prepareFaceCount(v.size() / 3);
    for (int i = 0; i < v.size(); i += 3)
        m->addFace(v[i], v[i + 1], v[i + 2]);
    object.postProcessAfterLoad();
    // Turning about all three axes and scaling gives the timed pass a full matrix instead of an
    // identity. Loading and these setters stay outside the measurement.
    object.setRotation(10.0f, 20.0f, 30.0f, false);
    object.setScale(1.5f, 1.5f, 1.5f, false);
    const double ms = milliseconds([&] { object.processMatrix(false); }, 7);
    row("processMatrix (< 50 ms)", name, v.size() / 3, ms,
        "rotation x scale, bounds, move (median of 7)");
}

} // namespace

int main()
{
    // Both models are kept in variables because the analysis takes a pointer to the vertex list,
    // and the transform pass then reuses them.
    QVector<glm::vec3> ring = torus(1000, 500, 60.0f, 20.0f, 30.0f);
    QVector<glm::vec3> plate = slab(499);
    std::printf("%-34s %-7s %9s %10s  %s\n", "operation", "model", "facets", "ms", "");
    analyse("torus", ring);
    analyse("slab", plate);
    transform("torus", ring);
    transform("slab", plate);
    return 0;
}
