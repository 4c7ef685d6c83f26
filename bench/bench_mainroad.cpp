// The main window's road, timed (run under Xvfb with Mesa's software
// renderer, optimised build, a throwaway HOME):
//  1. the toolpath preview of a 100 MB G-code file, from the engine's end
//     (sliceDone) to the slider filled and the last layer drawn: wall time and
//     peak memory above the process's level before, beside reading the file
//     alone and the size of one whole-file mesh plus one layer;
//  2. a 1,000,000-facet STL through the File menu's load path (worker load,
//     placement, undo step, first frame) beside the loader alone.
// Prints one table.
#include "benchgcode.h"
#include "capplication.h"
#include "cgcodereader.h"
#include "cglobalsettings.h"
#include "clayermesh.h"
#include "cslicer.h"
#include "glwidget.h"
#include "glwidgetcontainer.h"
#include "mainwindow.h"
#include "meshloader.h"
#include "printableobject.h"
#include "profile.h"
#include "scene.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QSlider>
#include <QUndoStack>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

qint64 statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Starts a new peak: the high-water mark falls back to the present size.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A 1,000,000-facet binary STL: a grid of small pyramids.
QByteArray millionFacets()
{
    const int facets = 1000000;
    QByteArray out(84 + 50 * facets, '\0');
    const quint32 n = facets;
    memcpy(out.data() + 80, &n, 4);
    char *p = out.data() + 84;
    int f = 0;
    for (int i = 0; f < facets; ++i) {
        const float x = float(i % 500) * 0.2f, y = float(i / 500) * 0.2f;
        const float apex[3] = { x + 0.1f, y + 0.1f, 0.3f };
        const float c[4][3]
            = { { x, y, 0 }, { x + 0.2f, y, 0 }, { x + 0.2f, y + 0.2f, 0 }, { x, y + 0.2f, 0 } };
        for (int k = 0; k < 4 && f < facets; ++k, ++f) {
            float tri[12] = { 0, 0, 0 };
            memcpy(tri + 3, c[k], 12);
            memcpy(tri + 6, c[(k + 1) % 4], 12);
            memcpy(tri + 9, apex, 12);
            memcpy(p, tri, 48);
            p += 50;
        }
    }
    return out;
}

void row(const char *name, double value, const char *unit, const char *target)
{
    std::printf("| %-58s | %10.1f %-3s | %-22s |\n", name, value, unit, target);
}

} // namespace

int main(int argc, char **argv)
{
    CGlobalSettings settings;
    settings.loadDefaultSettings();
    settings.loadGlobalSettings();
    CApplication app(argc, argv);
    // "--preview" times the toolpath preview alone, "--model" the model's
    // load path alone; "--runs N" sets the runs.
    const QStringList args = QCoreApplication::arguments();
    const bool previewOnly = args.contains(QStringLiteral("--preview"));
    const bool modelOnly = args.contains(QStringLiteral("--model"));
    int runs = 3;
    const int runsAt = args.indexOf(QStringLiteral("--runs"));
    if (runsAt > 0 && runsAt + 1 < args.size())
        runs = std::max(1, args.at(runsAt + 1).toInt());

    bool complete = true;
    if (!modelOnly) {
        // ---- 1. the toolpath preview ----------------------------------------------
        const QString gcode = CGlobalSettings::getTempPath() + QStringLiteral("/temp.gcode");
        int fileLayers = 0;
        {
            const QByteArray text = makeGCode(100LL * 1000 * 1000, &fileLayers);
            QFile f(gcode);
            if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(gcode));
                return 1;
            }
        }
        const double megabytes = QFileInfo(gcode).size() / 1e6;

        // The reader alone and the preview take turns, so that both meet the
        // same load of the machine; the ratio is taken run by run.
        std::vector<double> readMs;
        int segments = 0, layerSegments = 0;
        const auto readAlone = [&] {
            QFile f(gcode);
            f.open(QIODevice::ReadOnly);
            GCodeReaderSettings s;
            s.layerHeight = 0.2f;
            s.halfWidth = 102;
            s.halfDepth = 102;
            QElapsedTimer clock;
            clock.start();
            CGCodeReader reader(s);
            reader.begin();
            reader.read(&f);
            reader.finish();
            QVector<GCodeLayer> layers = reader.takeLayers();
            readMs.push_back(clock.nsecsElapsed() / 1e6);
            segments = CGCodeReader::pathCount(layers);
            layerSegments = layers.isEmpty() ? 0 : CLayerMesh::segmentCount(layers.last());
        };
        readAlone(); // the file into the page cache, and the sizes
        readMs.clear();
        const double meshMb = double(segments) * 6 * 40 / 1e6;
        const double layerMb = double(layerSegments) * 12 * 40 / 1e6;

        std::vector<double> previewMs, peakMb, ratios;
        complete = true;
        for (int run = 0; run < runs; ++run) {
            readAlone();
            scene sc;
            profile pr;
            QUndoStack stack;
            auto c = std::make_unique<glWidgetContainer>();
            c->resize(1200, 900);
            c->setProfile(&pr);
            c->setPlatformSize(205, 205, 200);
            c->setScene(&sc);
            c->setUndoStack(&stack);
            c->show();
            QTest::qWaitForWindowExposed(c.get());
            // The engine runs; the user switches to the layers meanwhile.
            c->sliceStart();
            for (QAction *a : c->getModeMenu()->actions())
                if (a->text() == QLatin1String("Layers"))
                    a->trigger();
            c->setLayerCount(fileLayers);
            QSignalSpy done(c.get(), &glWidgetContainer::StopRenderingLayer);
            QCoreApplication::processEvents();

            const qint64 baseKb = statusKb("VmRSS:");
            resetPeak();
            QElapsedTimer clock;
            clock.start();
            c->sliceDone(true);
            while (done.isEmpty())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            // The last layer's frame has been drawn by then; wait for the driver.
            c->getGLWidget()->makeCurrent();
            glFinish();
            previewMs.push_back(clock.nsecsElapsed() / 1e6);
            ratios.push_back(previewMs.back() / readMs.back());
            peakMb.push_back((statusKb("VmHWM:") - baseKb) / 1024.0);
            complete = complete && done.first().first().toBool()
                && c->getLayerSlider()->value() == fileLayers - 1
                && c->getGLWidget()->getLayerMesh()->getLayerCount() == fileLayers;
        }

        const double read = median(readMs), preview = median(previewMs);
        const double peak = *std::max_element(peakMb.begin(), peakMb.end());
        std::printf(
            "Main road: %.1f MB G-code, %d layers, %d segments; 1,000,000-facet STL; median "
            "of %d runs%s\n\n",
            megabytes, fileLayers, segments, runs, complete ? "" : " (PREVIEW INCOMPLETE)");
        std::printf("| %-58s | %14s | %-22s |\n", "figure", "value", "goal");
        std::printf("|%s|%s|%s|\n", std::string(60, '-').c_str(), std::string(16, '-').c_str(),
                    std::string(24, '-').c_str());
        row("read the G-code file into layers (reader alone)", read, "ms", "");
        row("  fastest run", *std::min_element(readMs.begin(), readMs.end()), "ms", "");
        row("sliceDone -> slider filled, last layer drawn", preview, "ms", "");
        row("  fastest run", *std::min_element(previewMs.begin(), previewMs.end()), "ms", "");
        row("  ratio to reading the file (median of runs)", median(ratios), "x", "< 2");
        row("  ratio, best run", *std::min_element(ratios.begin(), ratios.end()), "x", "");
        row("  peak memory above the level before", peak, "MB", "");
        row("  one whole-file mesh + one layer", meshMb + layerMb, "MB", "peak below this");
        QFile::remove(gcode);
        if (previewOnly)
            return complete ? 0 : 1;
    }

    if (modelOnly) {
        std::printf("Main road: 1,000,000-facet STL; median of %d runs\n\n", runs);
        std::printf("| %-58s | %14s | %-22s |\n", "figure", "value", "goal");
        std::printf("|%s|%s|%s|\n", std::string(60, '-').c_str(), std::string(16, '-').c_str(),
                    std::string(24, '-').c_str());
    }

    // ---- 2. a 1M-facet model through the File menu's load path ----------------
    const QString stl = QDir::homePath() + QStringLiteral("/million.stl");
    {
        QFile f(stl);
        const QByteArray bytes = millionFacets();
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return 1;
    }
    std::vector<double> loaderMs, roadMs, bareMs;
    for (int run = 0; run < runs; ++run) {
        scene sc;
        printableObject *obj = sc.createNewObject(stl);
        MeshLoader loader;
        QElapsedTimer clock;
        clock.start();
        if (!loader.loadMeshes(obj, stl, QStringLiteral("stl")))
            return 1;
        loaderMs.push_back(clock.nsecsElapsed() / 1e6);
        // The same object's first frame in a bare view: what any road to the
        // screen pays on top of the loader.
        sc.setMachineSize(205, 205, 200);
        sc.appendNewObject(obj, true);
        GLWidget view;
        view.resize(1200, 900);
        view.setScene(&sc);
        view.show();
        QTest::qWaitForWindowExposed(&view);
        clock.restart();
        view.updateGL();
        view.makeCurrent();
        glFinish();
        bareMs.push_back(loaderMs.back() + clock.nsecsElapsed() / 1e6);
    }
    for (int run = 0; run < runs; ++run) {
        // The engine is not started: the bench times the window's own work.
        CGlobalSettings::vellumPath = QStringLiteral("/nonexistent");
        MainWindow w;
        w.show();
        QTest::qWaitForWindowExposed(&w);
        QElapsedTimer clock;
        clock.start();
        w.loadModelFile(stl);
        while (w.isLoading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        w.getView()->makeCurrent();
        glFinish();
        roadMs.push_back(clock.nsecsElapsed() / 1e6);
        if (w.getScene()->getObjectCount() != 1 || w.getUndoStack()->count() != 1)
            return 1;
        w.getSlicer()->abortSlicer();
    }
    QFile::remove(stl);

    const double loadAlone = median(loaderMs), road = median(roadMs), bare = median(bareMs);
    row("1M-facet STL: loader alone", loadAlone, "ms", "");
    row("1M-facet STL: File menu load path to first frame", road, "ms", "");
    row("  ratio to the loader alone", road / loadAlone, "x", "<= 1.3");
    row("1M-facet STL: loader, then its first frame in a bare view", bare, "ms", "");
    row("  ratio of the load path to that", road / bare, "x", "");
    return complete ? 0 : 1;
}
