/*
 * Runs one slicing job from settings and triangle file to G-code, as a chain of phases that each
 * need the previous one's complete result. Cutting heights come first, then outlines and walls per
 * layer and block, then support and shield, then layer plans, then text. Inside a phase the
 * workers share containers sized beforehand and write to their own index, so the data itself needs
 * no lock. Exceptions in the guarded work end up in one WorkerErrors object, which the calling
 * thread checks after each phase. Big containers are released as soon as their last reader is
 * done, to keep peak memory down.
 */
#include "sliceengine.h"

#include "gcodewriter.h"
#include "layergeometry.h"
#include "layerplanner.h"
#include "layerslicer.h"
#include "outputfile.h"
#include "parallel.h"
#include "printconfig.h"
#include "steepundersides.h"
#include "supportgenerator.h"
#include "trianglefile.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <sys/resource.h>

namespace Vellum {

namespace {

// More layers than this is a unit mistake, not a print (10 m at 0.1 mm is 100,000).
constexpr size_t kMaxLayers = 200000;

// Clipper and the allocator report trouble by exception; a worker must never let one escape.
class WorkerErrors
{
public:
    // Runs f and turns an exception into a recorded failure. Once something has failed, later
    // calls return without running f, so the layers still queued pass quickly and the phase ends
    // early.
    template<class F> void guard(F &&f)
    {
        if (m_failed.load())
            return;
        try {
            f();
        } catch (const std::exception &e) {
            record(e.what());
        } catch (...) {
            record("unknown failure");
        }
    }
    bool failed() const { return m_failed.load(); }
    // Takes no lock, so call it after the workers have finished; during a phase another thread may
    // still be writing the text.
    std::string message() const { return m_message; }

private:
    // Keeps the first failure's text and ignores later ones. The flag is raised before the message
    // is stored, so seeing failed() from another thread does not yet mean that message() is ready.
    void record(const char *what)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_failed.exchange(true))
            m_message = what;
    }
    std::atomic<bool> m_failed { false };
    std::mutex m_mutex;
    std::string m_message;
};

// Time since the given point, with three decimals. The steady clock keeps the result right when
// the system time is changed during a run.
std::string seconds(std::chrono::steady_clock::time_point since)
{
    const double s
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f s", s);
    return buf;
}

// Takes micrometres: 150 becomes "0.150".
std::string millimetres(double um)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", um / 1000.0);
    return buf;
}

long peakMegabytes()
{
    struct rusage usage
    {
    };
    // Linux gives ru_maxrss in kibibytes, hence the single division by 1024 to reach megabytes.
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

// Both arguments are kept as references, so they must outlive the engine.
SliceEngine::SliceEngine(const EngineArguments &arguments, Console &console)
    : m_args(arguments), m_console(console)
{ }

// Prints the reason and hands the code back, so that a caller can report and leave in one return
// statement.
SliceEngine::ExitCode SliceEngine::fail(ExitCode code, const std::string &reason)
{
    m_console.line("ERROR: " + reason);
    return code;
}

SliceEngine::ExitCode SliceEngine::run()
{
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    PrintConfig config;
    if (!config.load(m_args.settings, &error))
        return fail(BadInput, error);

    std::vector<TriangleBlock> blocks;
    if (!TriangleFile::read(m_args.trianglePath, &blocks, &error))
        return fail(BadInput, error);
    // A mismatch means that the file and the command line describe different jobs; going on would
    // tie the wrong settings to the blocks or leave some out.
    if (int(blocks.size()) != m_args.blockCount)
        return fail(BadInput,
                    "the triangle file holds " + std::to_string(blocks.size())
                        + " blocks but the command line announces "
                        + std::to_string(m_args.blockCount) + " (one \"#\" per block)");
    size_t triangles = 0;
    for (const TriangleBlock &b : blocks)
        triangles += b.triangleCount();
    const auto counted = [](size_t n, const char *one, const char *many) {
        return std::to_string(n) + ' ' + (n == 1 ? one : many);
    };
    m_console.verbose("Read " + counted(triangles, "triangle", "triangles") + " in "
                      + counted(blocks.size(), "block", "blocks"));
    // An empty job is refused: its G-code would move the printer and print nothing.
    if (triangles == 0)
        return fail(BadInput, "nothing to print: the triangle file holds no triangles");

    // Cutting heights: the middle of each layer. Layers go up to the model's top.
    const double sink = double(config.objectSink);
    // Starts at the lowest double, not at 0, so that a model wholly below the platform keeps its
    // negative top for the message further down. Every third coordinate is a z in millimetres; it
    // is scaled to micrometres before the sink is taken off.
    double top = -std::numeric_limits<double>::max();
    for (const TriangleBlock &b : blocks)
        for (size_t i = 2; i < b.coords.size(); i += 3)
            top = std::max(top, double(b.coords[i]) * 1000.0 - sink);
    std::vector<double> planes;
    for (int l = 0;; ++l) {
        const double plane = l == 0
            ? config.initialLayerThickness / 2.0
            : double(LayerPlanner::layerTop(config, l)) - config.layerThickness / 2.0;
        // A layer counts only if its middle lies below the top. With the default first layer of
        // 300 um the first cut is at 150 um: a model 150 um high gets no layer, one of 151 um gets
        // one. Later cuts lie half a layerThickness under their layer's top, 100 um by default.
        if (plane >= top)
            break;
        // Checked before the push, so the list never grows past the limit, however large the
        // coordinates are.
        if (planes.size() >= kMaxLayers)
            return fail(BadInput,
                        "the model needs more than " + std::to_string(kMaxLayers)
                            + " layers; check the layer height");
        planes.push_back(plane);
    }
    const int layerCount = int(planes.size());
    // Triangles that give no layer are a mistake to report, not an empty job to print.
    if (layerCount == 0) {
        // Tells a model sunk out of sight from one that is merely too thin, as the user has to
        // change different settings for each.
        if (top <= 0)
            return fail(BadInput,
                        "nothing to print: the model lies wholly below the platform (its top is "
                            + millimetres(top) + " mm after sinking it by " + millimetres(sink)
                            + " mm)");
        return fail(BadInput,
                    "nothing to print: the model is " + millimetres(top)
                        + " mm high, less than half the first layer ("
                        + millimetres(double(config.initialLayerThickness)) + " mm)");
    }

    // Opened after the input checks, so refused input never gets this far, and before slicing, so
    // an unusable path is reported before the long work starts.
    OutputFile output;
    if (!output.open(m_args.outputPath))
        return fail(BadInput, output.error());
    auto write = [&](const std::string &text) { return output.write(text); };
    const int toolCount = LayerPlanner::toolCount(config, int(blocks.size()));
    GCodeWriter writer(config, toolCount);

    const int threads = workerCount();
    WorkerErrors errors;

    // Outlines and walls, every layer on its own.
    m_console.line("Slicing layers...");
    auto phase = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<LayerSlicer>> slicers;
    for (const TriangleBlock &b : blocks)
        slicers.push_back(std::make_unique<LayerSlicer>(b.coords, sink, planes, threads));
    // Indexed by layer, then block, and given its full size here: workers fill separate rows and
    // the vectors never reallocate under them.
    std::vector<std::vector<BlockLayer>> geometry(size_t(layerCount),
                                                  std::vector<BlockLayer>(blocks.size()));
    // Overhangs come from the facets' slope, so they are found while the facets are at hand.
    std::vector<std::unique_ptr<SteepUndersides>> steepFacets;
    if (config.support()) {
        errors.guard([&]() {
            for (const TriangleBlock &b : blocks)
                steepFacets.push_back(std::make_unique<SteepUndersides>(
                    b.coords, sink, planes, config.supportAngle, threads));
        });
        if (errors.failed())
            return fail(Failed, "support failed: " + errors.message());
    }
    // Stays empty without support. The workers index it only when steepFacets is filled, so the
    // two must keep depending on the same condition.
    std::vector<std::vector<ClipperLib::Paths>> steep(
        steepFacets.empty() ? 0 : size_t(layerCount),
        std::vector<ClipperLib::Paths>(blocks.size()));
    // Totals that several workers add to at once, hence atomic.
    std::atomic<int> done { 0 }, stitched { 0 }, dropped { 0 }, droppedLayers { 0 };
    std::atomic<int> thinDropped { 0 };
    const double stitchGap = config.fixHorrible & PrintConfig::FixExtensiveStitching
        ? LayerSlicer::kExtensiveStitchGapUm
        : LayerSlicer::kStitchGapUm;
    const bool keepOpen = (config.fixHorrible & PrintConfig::FixKeepOpen) != 0;
    // Workers left over when there are fewer layers than workers help with the islands.
    const int islandThreads = std::max(1, threads / std::min(threads, layerCount));
    m_console.startStage();
    parallelFor(layerCount, threads, [&](int l) {
        errors.guard([&]() {
            int layerDropped = 0;
            std::vector<ClipperLib::Paths> outlines(blocks.size());
            std::vector<ClipperLib::Paths> openLines(blocks.size());
            for (size_t b = 0; b < blocks.size(); ++b) {
                SlicedLayer cut;
                slicers[b]->slice(l, &cut, stitchGap, keepOpen);
                stitched += cut.stitched;
                layerDropped += cut.dropped;
                outlines[b] = LayerGeometry::outlines(cut.polygons, config.fixHorrible);
                openLines[b] = std::move(cut.openLines);
                if (!steepFacets.empty())
                    steep[size_t(l)][b] = steepFacets[b]->band(l);
            }
            // Needs the outlines of all blocks on this layer, so cutting and building are two
            // separate loops. Walls must come after it, because they are built from the outlines
            // it changes.
            LayerGeometry::overlapVolumes(&outlines, double(config.multiVolumeOverlap));
            for (size_t b = 0; b < blocks.size(); ++b) {
                BlockLayer &out = geometry[size_t(l)][b];
                LayerGeometry::build(outlines[b], config.insetCount, config.extrusionWidth, &out,
                                     islandThreads);
                out.openLines = std::move(openLines[b]);
                thinDropped += out.thinDropped;
            }
            // Summed over the blocks first, so a layer counts once: two blocks that drop 2 and 3
            // pieces give one message with 5, and droppedLayers rises by 1.
            if (layerDropped > 0) {
                dropped += layerDropped;
                ++droppedLayers;
                m_console.verbose("Layer " + std::to_string(l) + ": dropped "
                                  + std::to_string(layerDropped) + " open outline pieces");
            }
        });
        // Outside the guard, so the count also advances for layers that failed or were skipped.
        m_console.progress("inset", ++done, layerCount);
    });
    if (errors.failed())
        return fail(Failed, "slicing failed: " + errors.message());
    // The objects built from the coordinates go first, then the coordinates. Swapping with an
    // empty vector gives the memory back, which clear() would not.
    slicers.clear();
    steepFacets.clear();
    for (TriangleBlock &b : blocks)
        std::vector<float>().swap(b.coords);
    if (dropped > 0)
        m_console.line("Dropped " + std::to_string(dropped.load()) + " open outline pieces on "
                       + std::to_string(droppedLayers.load())
                       + " layers: the model has holes in its surface");
    if (thinDropped > 0)
        m_console.line("Left out " + std::to_string(thinDropped.load())
                       + " regions narrower than half a line width ("
                       + std::to_string(config.extrusionWidth / 2) + " um)");
    if (stitched > 0)
        m_console.verbose("Closed " + std::to_string(stitched.load()) + " small outline gaps");
    m_console.verbose("Outlines and walls: " + seconds(phase));

    // Support and the shield need every layer's outline, so they come once all exist.
    phase = std::chrono::steady_clock::now();
    std::vector<std::vector<SupportArea>> support;
    std::vector<ClipperLib::Paths> shield;
    bool anything = false;
    // Open lines count as printable too, so a model without a single closed island can still go
    // on.
    for (const std::vector<BlockLayer> &layer : geometry)
        for (const BlockLayer &b : layer)
            anything = anything || !b.islands.empty() || !b.openLines.empty();
    if (!anything)
        return fail(BadInput,
                    "nothing to print: no layer of the model has an outline (is it flat, or "
                    "open all around?)");
    if (config.support() || config.enableOozeShield) {
        m_console.line("Generating support...");
        errors.guard([&]() {
            // The order matters: the shield is computed from the support areas. With only the
            // shield switched on, steep is empty here.
            support = SupportGenerator::supportAreas(config, geometry, steep, threads);
            shield = SupportGenerator::oozeShield(config, geometry, support, threads);
        });
        if (errors.failed())
            return fail(Failed, "support failed: " + errors.message());
        m_console.verbose("Support and shield: " + seconds(phase));
    }

    // Skin needs the neighbouring layers' areas, so it runs once all walls exist.
    m_console.line("Generating skin and infill...");
    phase = std::chrono::steady_clock::now();
    // A raft adds layers of its own under the model's.
    LayerPlanner planner(config, geometry, support, shield);
    // Includes the raft, so from here on the loops run over printedLayers and no longer over
    // layerCount.
    const int printedLayers = planner.layerCount();
    if (planner.raftLayerCount() > 0)
        m_console.verbose("Raft of " + std::to_string(planner.raftLayerCount()) + " layers");
    std::vector<LayerPlan> plans(static_cast<size_t>(printedLayers));
    // The same counter served the slicing phase and has to start from zero again.
    done = 0;
    m_console.startStage();
    parallelFor(printedLayers, threads, [&](int l) {
        errors.guard([&]() { planner.plan(l, &plans[size_t(l)]); });
        m_console.progress("skin", ++done, printedLayers);
    });
    if (errors.failed())
        return fail(Failed, "planning failed: " + errors.message());
    // The planner was built from these containers and is not called after this point;
    // printedLayers was saved earlier. They are freed before the G-code text starts to take up
    // memory.
    std::vector<std::vector<BlockLayer>>().swap(geometry);
    std::vector<std::vector<ClipperLib::Paths>>().swap(steep);
    std::vector<std::vector<SupportArea>>().swap(support);
    std::vector<ClipperLib::Paths>().swap(shield);
    m_console.verbose("Skin, infill and paths: " + seconds(phase));

    // Has to see the complete plans, so it comes before the header and before the loop below
    // empties their ops layer by layer.
    writer.prepare(plans);
    m_console.line("Layer count: " + std::to_string(printedLayers));
    m_console.line("Writing G-code...");
    phase = std::chrono::steady_clock::now();
    if (!write(writer.header()))
        return fail(Failed, output.error());
    // Format a batch of layers in parallel, write it in order, free it, next batch.
    double printSeconds = 0;
    // Limits how much finished text waits in memory. With 8 workers a batch is 32 layers, so 100
    // layers go out as 32, 32, 32 and 4.
    const int batch = threads * 4;
    std::vector<std::string> texts(static_cast<size_t>(batch));
    std::vector<double> times(static_cast<size_t>(batch));
    m_console.startStage();
    for (int first = 0; first < printedLayers; first += batch) {
        const int n = std::min(batch, printedLayers - first);
        parallelFor(n, threads, [&](int i) {
            errors.guard([&]() {
                // The slots are reused by each batch, so what the previous one left is cleared
                // first.
                texts[size_t(i)].clear();
                times[size_t(i)]
                    = writer.formatLayer(first + i, plans[size_t(first + i)], &texts[size_t(i)]);
                // This layer's operations are no longer needed once its text exists; memory
                // shrinks as the export advances.
                std::vector<PlanOp>().swap(plans[size_t(first + i)].ops);
            });
        });
        // Checked before the batch is written, so no text of a batch with a failed layer reaches
        // the output.
        if (errors.failed())
            return fail(Failed, "writing failed: " + errors.message());
        // Runs on the calling thread alone: layers are written in ascending order whichever worker
        // finished first, and the times are added without a lock.
        for (int i = 0; i < n; ++i) {
            if (!write(texts[size_t(i)]))
                return fail(Failed, output.error());
            printSeconds += times[size_t(i)];
            std::string().swap(texts[size_t(i)]);
        }
        m_console.progress("export", first + n, printedLayers);
    }
    // The commit comes last and is skipped if the footer cannot be written, so each earlier return
    // leaves the output uncommitted.
    if (!write(writer.footer()) || !output.commit())
        return fail(Failed, output.error());
    m_console.verbose("G-code: " + seconds(phase));
    m_console.verbose("Peak memory: " + std::to_string(peakMegabytes()) + " MB");

    // Measured from the start of run(), reading the input included, unlike the phase times above.
    m_console.line("Sliced " + std::to_string(printedLayers) + " layers in " + seconds(start));
    m_console.line("Print time:" + std::to_string(std::llround(printSeconds)));
    m_console.line("Filament:" + std::to_string(std::llround(writer.filament(0))));
    m_console.line("Filament2:" + std::to_string(std::llround(writer.filament(1))));
    return Success;
}

} // namespace Vellum
