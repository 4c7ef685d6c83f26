// A whole Vellumslice run in-process on fuzzed settings and triangles. Inputs
// whose work is large by design (a model taller or wider than 100 mm, line
// widths and layer heights under 50 um, hundreds of walls or skin layers) are
// skipped: their run time is not a fault.

#include "console.h"
#include "printconfig.h"
#include "sliceengine.h"
#include "trianglefile.h"
#include "vellumsliceinput.h"

#include <cmath>
#include <cstdio>

namespace {

bool smallJob(const Vellum::EngineArguments &args)
{
    Vellum::PrintConfig c;
    std::string error;
    if (!c.load(args.settings, &error))
        return true; // refused before any work
    if (c.layerThickness < 50 || c.initialLayerThickness < 50 || c.extrusionWidth < 50)
        return false;
    if (c.insetCount > 20 || c.skirtLineCount > 20 || c.downSkinCount > 50 || c.upSkinCount > 50
        || c.raftSurfaceLayers > 20)
        return false;
    const int64_t minSpacing = 50;
    if ((c.sparseInfillLineDistance > 0 && c.sparseInfillLineDistance < minSpacing)
        || (c.raft()
            && (c.raftLineSpacing < minSpacing || c.raftInterfaceLineSpacing < minSpacing
                || c.raftSurfaceLineSpacing < minSpacing || c.raftBaseThickness < 50
                || c.raftSurfaceThickness < 0)))
        return false;
    if (std::llabs(c.objectSink) > 100000 || c.raftMargin > 100000 || c.skirtDistance > 100000
        || c.raftAirGap > 100000 || c.raftAirGapLayer0 > 100000 || c.retractionZHop > 100000
        || c.raftBaseThickness > 100000 || c.raftInterfaceThickness > 100000
        || c.raftSurfaceThickness > 100000 || c.supportXYDistance > 100000
        || c.supportZDistance > 100000 || c.multiVolumeOverlap > 100000)
        return false;

    std::vector<Vellum::TriangleBlock> blocks;
    if (!Vellum::TriangleFile::read(args.trianglePath, &blocks, &error))
        return true;
    for (const Vellum::TriangleBlock &b : blocks)
        for (float v : b.coords)
            if (std::fabs(v) > 100.0f)
                return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init();
    // The engine's progress lines.
    if (!std::freopen("/dev/null", "w", stdout))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string triangles
        = (Fuzz::scratch() + QStringLiteral("/model.tri")).toStdString();
    static const std::string output
        = (Fuzz::scratch() + QStringLiteral("/out.gcode")).toStdString();
    Fuzz::EngineInput input(data, size, triangles, output);
    if (!Fuzz::writeFile(QString::fromStdString(triangles), input.triangles))
        return 0;
    Vellum::EngineArguments args;
    std::string error;
    if (!args.parse(input.argc(), input.argv.data(), &error))
        return 0;
    if (!smallJob(args))
        return 0;
    QFile::remove(QString::fromStdString(output));
    Vellum::Console console(false, false);
    Vellum::SliceEngine engine(args, console);
    const Vellum::SliceEngine::ExitCode code = engine.run();
    // Only a finished run leaves G-code behind.
    FUZZ_CHECK((code == Vellum::SliceEngine::Success)
               == QFile::exists(QString::fromStdString(output)));
    if (code != Vellum::SliceEngine::Success)
        return 0;
    // No move may carry a coordinate that is not a number: a printer would
    // act on it. Start and end code are the user's own text.
    QFile gcode(QString::fromStdString(output));
    FUZZ_CHECK(gcode.open(QIODevice::ReadOnly));
    while (!gcode.atEnd()) {
        const QByteArray line = gcode.readLine();
        if (!line.startsWith("G0 ") && !line.startsWith("G1 "))
            continue;
        const QByteArray lower = line.toLower();
        if (lower.contains("nan") || lower.contains("inf")) {
            const auto user = [&](const char *key) {
                const auto it = args.settings.find(key);
                return it != args.settings.end()
                    && QByteArray::fromStdString(it->second).contains(line.trimmed());
            };
            FUZZ_CHECK(user("startCode") || user("endCode"));
        }
    }
    return 0;
}
