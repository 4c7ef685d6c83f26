// Model file and scene figures: STL reading, splitting into parts, placement.
// Prints a table of operation, size and the best of several runs in ms.

#include "csplitthread.h"
#include "mesh.h"
#include "printableobject.h"
#include "scene.h"
#include "stlloader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QVector>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using Tris = std::vector<glm::vec3>;

// Closed UV sphere with about `facets` facets.
void sphere(Tris &out, float radius, int facets, glm::vec3 c)
{
    // A sphere of s stacks and 2s slices has 4s(s - 1) facets, so the count asked for is
    // approximate: 2000 gives sqrt(500) = 22.4, hence 22 stacks, 44 slices and 1848 facets. The
    // floor of 2 stacks still yields a closed body of 8 facets.
    const int stacks = std::max(2, int(std::lround(std::sqrt(facets / 4.0))));
    const int slices = 2 * stacks;
    const double pi = 3.14159265358979323846;
    // Facets share corners only by equal coordinates, so a corner must come out bit for bit the
    // same each time. The poles are returned directly instead of through cos(), which is not
    // exactly 0 there, and j % slices makes the last slice end on the points of the first.
    auto at = [&](int i, int j) {
        if (i == 0)
            return c + glm::vec3(0, 0, -radius);
        if (i == stacks)
            return c + glm::vec3(0, 0, radius);
        const double t = pi * i / stacks - pi / 2, p = 2 * pi * (j % slices) / slices;
        return c
            + glm::vec3(float(radius * std::cos(t) * std::cos(p)),
                        float(radius * std::cos(t) * std::sin(p)), float(radius * std::sin(t)));
    };
    for (int i = 0; i < stacks; ++i) {
        for (int j = 0; j < slices; ++j) {
            const glm::vec3 a = at(i, j), b = at(i, j + 1), d = at(i + 1, j + 1), e = at(i + 1, j);
            // In the top row d and e are both the pole, and in the bottom row a and b are, so the
            // facet that would have no area is left out.
            if (i != stacks - 1)
                out.insert(out.end(), { a, d, e });
            if (i != 0)
                out.insert(out.end(), { a, b, d });
        }
    }
}

// A bumpy surface patch of w x h cells (2 w h facets) with its corner at c.
void patch(Tris &out, int w, int h, float cell, glm::vec3 c)
{
    // Corners are computed from whole cell indices, so neighbouring cells get identical points and
    // the patch is one connected surface. The bumps depend on i and j alone and stay within 5 of
    // c.z.
    auto at = [&](int i, int j) {
        return c
            + glm::vec3(float(i) * cell, float(j) * cell,
                        float(std::sin(i * 0.05) * std::cos(j * 0.07) * 5.0));
    };
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            const glm::vec3 a = at(i, j), b = at(i + 1, j), d = at(i + 1, j + 1), e = at(i, j + 1);
            out.insert(out.end(), { a, b, d, a, d, e });
        }
    }
}

// Layout: 80 header bytes, a 4-byte facet count, then 50 bytes per facet, made of a 12-byte
// normal, 36 bytes of corners and a 2-byte attribute. 1,000,000 facets make 50,000,084 bytes.
QByteArray binaryStl(const Tris &t)
{
    const quint32 n = quint32(t.size() / 3);
    uchar count[4];
    qToLittleEndian<quint32>(n, count);
    QByteArray out(80, '\0');
    out.append(reinterpret_cast<const char *>(count), 4);
    out.resize(84 + 50 * qsizetype(n));
    // resize() leaves the added bytes undefined; clearing them gives zero normals and zero
    // attributes, as the loop below writes corners only.
    std::memset(out.data() + 84, 0, size_t(out.size() - 84));
    // Copies three corners at once, which relies on glm::vec3 being three packed floats (3 x 12 =
    // 36 bytes).
    for (quint32 f = 0; f < n; ++f)
        std::memcpy(out.data() + 84 + 50 * qsizetype(f) + 12, &t[3 * f], 36);
    return out;
}

// Nine significant digits are enough to bring a float back exactly, so the text describes the same
// corners as the binary form. Corners left over after the last full triple are dropped.
QByteArray asciiStl(const Tris &t)
{
    QByteArray out = "solid bench\n";
    char line[160];
    for (size_t f = 0; f + 3 <= t.size(); f += 3) {
        out += "  facet normal 0 0 0\n    outer loop\n";
        for (int k = 0; k < 3; ++k) {
            const glm::vec3 &v = t[f + size_t(k)];
            std::snprintf(line, sizeof line, "      vertex %.9g %.9g %.9g\n", double(v.x),
                          double(v.y), double(v.z));
            out += line;
        }
        out += "    endloop\n  endfacet\n";
    }
    out += "endsolid bench\n";
    return out;
}

// Best of `runs` timings of `work`, which returns false when the result is wrong.
double bestMs(int runs, const std::function<bool()> &work)
{
    // Starts above any real timing; with runs at 0 this value would be returned as it is.
    double best = 1e30;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        if (!work()) {
            std::fprintf(stderr, "benchmark run produced a wrong result\n");
            std::exit(1);
        }
        // Other load on the machine can only lengthen a run, so the shortest one is the steadiest
        // figure. It includes the check that `work` makes of its own result.
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// The limit itself counts as SLOW, since the comparison is strict. The verdict is only printed and
// does not change the exit code.
void row(const char *operation, const QString &size, double ms, double limit)
{
    std::printf("| %-34s | %-26s | %9.1f | %7.0f | %-4s |\n", operation, qPrintable(size), ms,
                limit, ms < limit ? "ok" : "SLOW");
}

// A new object and loader per call keep one run from reusing the state of another; making and
// destroying them is part of the time. Comparing the vertex count, 3,000,000 for 1,000,000 facets,
// shows that no facet was lost or added.
bool loadInto(const QString &path, int facets)
{
    printableObject obj(path);
    StlLoader loader;
    return loader.loadStlFile(&obj, path) && obj.getLastMesh()->getVertexCount() == 3 * facets;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qSetMessagePattern(QString()); // keep the table readable
    // The directory and the models in it are deleted when this object is destroyed, so it has to
    // outlive the loads below.
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    std::printf("| %-34s | %-26s | %9s | %7s | %-4s |\n", "operation", "size", "ms", "limit", "");
    // Each run of dashes is two longer than its column width in row(), for the spaces beside the
    // bars: 34 + 2 = 36.
    std::printf("|%s|%s|%s|%s|%s|\n", QByteArray(36, '-').constData(),
                QByteArray(28, '-').constData(), QByteArray(11, '-').constData(),
                QByteArray(9, '-').constData(), QByteArray(6, '-').constData());

    {
        Tris t;
        patch(t, 1000, 500, 0.2f, glm::vec3(0));
        const int facets = int(t.size() / 3);
        const QString path = dir.filePath("big.stl");
        QFile f(path);
        const QByteArray data = binaryStl(t);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
            return 1;
        // Closing writes out what QFile still buffers; the loader opens the file by path and would
        // otherwise find it cut short.
        f.close();
        const double ms = bestMs(5, [&] { return loadInto(path, facets); });
        row("binary STL read (normals, bounds)",
            QString("%1 facets, %2 MB").arg(facets).arg(data.size() / 1e6, 0, 'f', 1), ms, 250);

        // Many CAD programs start the binary header with "solid": the file is
        // first looked at as text, then read as binary.
        QByteArray solid = data;
        // data() detaches the copy, so `data` keeps its zero header. The ten bytes lie within the
        // 80-byte header, leaving count and facets untouched.
        std::memcpy(solid.data(), "solid part", 10);
        const QString solidPath = dir.filePath("big_solid.stl");
        QFile g(solidPath);
        if (!g.open(QIODevice::WriteOnly) || g.write(solid) != solid.size())
            return 1;
        g.close();
        const double solidMs = bestMs(5, [&] { return loadInto(solidPath, facets); });
        row("binary STL, header \"solid...\"",
            QString("%1 facets, %2 MB").arg(facets).arg(solid.size() / 1e6, 0, 'f', 1), solidMs,
            250);

        // The same model as text, to set the two formats side by side.
        const QByteArray text = asciiStl(t);
        const QString textPath = dir.filePath("big_1m_ascii.stl");
        QFile h(textPath);
        if (!h.open(QIODevice::WriteOnly) || h.write(text) != text.size())
            return 1;
        h.close();
        const double textMs = bestMs(3, [&] { return loadInto(textPath, facets); });
        row("ASCII STL read (normals, bounds)",
            QString("%1 facets, %2 MB").arg(facets).arg(text.size() / 1e6, 0, 'f', 1), textMs,
            3000);
    }
    {
        Tris t;
        // 500 x 200 x 2 = 200,000 facets, a fifth of the text model above, with a fifth of its
        // limit.
        patch(t, 500, 200, 0.2f, glm::vec3(0));
        const int facets = int(t.size() / 3);
        const QString path = dir.filePath("big_ascii.stl");
        QFile f(path);
        const QByteArray data = asciiStl(t);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
            return 1;
        f.close();
        const double ms = bestMs(5, [&] { return loadInto(path, facets); });
        row("ASCII STL read (normals, bounds)",
            QString("%1 facets, %2 MB").arg(facets).arg(data.size() / 1e6, 0, 'f', 1), ms, 600);
    }
    {
        // 100 separate patches in a 10 x 10 grid, 10,000 facets each.
        Tris t;
        // A patch covers 20 x 10 and the grid step is 30, so gaps of 10 and 20 keep the patches
        // from sharing a corner. Patch 37 has its corner at (210, 90).
        for (int i = 0; i < 100; ++i)
            patch(t, 100, 50, 0.2f, glm::vec3(float(i % 10) * 30.0f, float(i / 10) * 30.0f, 0.0f));
        QVector<glm::vec3> input(int(t.size()));
        std::copy(t.begin(), t.end(), input.begin());
        const int facets = input.size() / 3;
        const double ms = bestMs(3, [&] {
            QVector<glm::vec3> output;
            QVector<int> starts;
            // The worker fills output and starts through pointers, so both must live until wait()
            // returns, and may be read only after it.
            CSplitThread split(&input, &output, &starts);
            split.start();
            split.wait();
            // There is one start per part plus a closing entry equal to the vertex count, hence
            // 101 for 100 parts.
            return starts.size() == 101 && starts.last() == input.size();
        });
        row("split into connected parts", QString("%1 facets, 100 parts").arg(facets), ms, 1500);
    }
    {
        Tris ball;
        sphere(ball, 10.0f, 2000, glm::vec3(0));
        double best = 1e30;
        for (int run = 0; run < 5; ++run) {
            // A new scene per run, so that the first object always meets an empty platform.
            scene platform;
            platform.setMachineSize(2000, 2000, 1000);
            std::vector<printableObject *> made;
            for (int i = 0; i < 50; ++i) {
                printableObject *obj = platform.createNewObject("ball.stl");
                mesh *m = obj->getLastMesh();
                m->prepareFaceCount(int(ball.size() / 3));
                for (size_t f = 0; f < ball.size(); f += 3)
                    m->addFace(ball[f], ball[f + 1], ball[f + 2]);
                // Building and post-processing are finished for all 50 objects before the timer
                // starts, which leaves only the placing in the figure.
                obj->postProcessAfterLoad();
                made.push_back(obj);
            }
            QElapsedTimer placing;
            placing.start();
            for (printableObject *obj : made)
                platform.appendNewObject(obj, false);
            best = std::min(best, placing.nsecsElapsed() / 1e6);
            // Runs outside the timed span. The pairs include each object with itself, so this
            // relies on checkHit() giving false for that case.
            for (int a = 0; a < platform.getObjectCount(); ++a) {
                for (int b = 0; b < platform.getObjectCount(); ++b) {
                    if (platform.checkHit(platform.getObjectByInd(a), platform.getObjectByInd(b))) {
                        std::fprintf(stderr, "placed objects overlap\n");
                        return 1;
                    }
                }
            }
        }
        row("place 50 objects one by one", QString("50 x %1 facets").arg(ball.size() / 3), best,
            100);
    }
    return 0;
}
