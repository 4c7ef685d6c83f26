// Reading a large engine G-code file into layers and building the toolpath
// mesh arrays for all of its layers. Prints a table of the figures.
#include "benchgcode.h"
#include "cgcodereader.h"
#include "clayermesh.h"
#include "ctoplayermesh.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Takes its own copy, so sorting leaves the caller's run order alone. An even count gives the
// upper of the two middle values; the five runs here give the third. The vector must not be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = 5;

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString path = dir.filePath(QStringLiteral("bench.gcode"));
    int fileLayers = 0;
    {
        // This block ends before any timing, so the text of about 100 MB is released and the file
        // is closed, with its buffer flushed, before its size is read below.
        const QByteArray text = makeGCode(100LL * 1000 * 1000, &fileLayers);
        QFile f(path);
        // write() returns -1 on failure and a smaller count on a short write, so one comparison
        // with the text size catches both.
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    const qint64 bytes = QFileInfo(path).size();

    GCodeReaderSettings settings;
    settings.layerHeight = 0.2f;
    settings.halfWidth = 102;
    settings.halfDepth = 102;

    std::vector<double> readMs, countMs, meshMs, topMs;
    QVector<GCodeLayer> layers;
    int segments = 0;
    int vertices = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        // Starts after the open, so opening the file is not counted, while handing over the layers
        // is.
        clock.start();
        CGCodeReader reader(settings);
        reader.begin();
        reader.read(&f);
        reader.finish();
        // Replaces the layers of the run before, within the timed span from the second run on.
        layers = reader.takeLayers();
        readMs.push_back(clock.nsecsElapsed() / 1e6);

        clock.restart();
        segments = CGCodeReader::pathCount(layers);
        countMs.push_back(clock.nsecsElapsed() / 1e6);

        {
            // The scope destroys this mesh after its time is taken and before the next one is
            // built, so the two never hold memory together.
            CLayerMesh mesh;
            clock.restart();
            mesh.prepareArray(segments);
            for (GCodeLayer &l : layers)
                mesh.addGCodeLayer(&l);
            meshMs.push_back(clock.nsecsElapsed() / 1e6);
            vertices = mesh.getDrawCount();
            // Six vertices belong to each segment, so 1000 segments must give exactly 6000; a
            // partly filled mesh would make the time meaningless.
            if (mesh.hasError() || vertices != segments * 6) {
                std::fprintf(stderr, "mesh incomplete: %d of %d vertices\n", vertices,
                             segments * 6);
                return 1;
            }
        }
        {
            CTopLayerMesh top;
            clock.restart();
            top.prepareArray(segments);
            for (GCodeLayer &l : layers)
                top.addGCodeLayer(&l);
            topMs.push_back(clock.nsecsElapsed() / 1e6);
        }
    }
    // Checks the last run's layers against the count reported by the generator.
    if (layers.size() != fileLayers) {
        std::fprintf(stderr, "read %d layers of %d\n", int(layers.size()), fileLayers);
        return 1;
    }

    std::printf("G-code preview: %.1f MB, %d layers, %d segments, %d runs\n\n", bytes / 1e6,
                fileLayers, segments, runs);
    std::printf("| %-44s | %10s | %10s | %8s |\n", "step", "best ms", "median ms", "target");
    // Each dash run is the column width plus its two padding spaces, such as 44 + 2 = 46.
    std::printf("|%s|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(12, '-').c_str(),
                std::string(12, '-').c_str(), std::string(10, '-').c_str());
    // The target is only printed beside the figures; missing it does not change the exit code.
    auto row = [](const char *name, const std::vector<double> &v, const char *target) {
        std::printf("| %-44s | %10.1f | %10.1f | %8s |\n", name,
                    *std::min_element(v.begin(), v.end()), median(v), target);
    };
    row("read file into layers and paths", readMs, "< 1500");
    row("count segments", countMs, "");
    row("CLayerMesh arrays, all layers (6 v/segment)", meshMs, "< 1000");
    row("CTopLayerMesh arrays, all layers (12 v/seg)", topMs, "");
    return 0;
}
