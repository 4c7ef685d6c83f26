// Vellumslice's input: its command line ("-s key=value" settings), the print
// settings read from it, and the triangle file.

#include "printconfig.h"
#include "trianglefile.h"
#include "vellumsliceinput.h"

#include <cmath>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Built once per process; each input then overwrites the same triangle file, since writeFile
    // truncates it.
    static const std::string triangles
        = (Fuzz::scratch() + QStringLiteral("/model.tri")).toStdString();
    static const std::string output
        = (Fuzz::scratch() + QStringLiteral("/out.gcode")).toStdString();
    Fuzz::EngineInput input(data, size, triangles, output);
    if (!Fuzz::writeFile(QString::fromStdString(triangles), input.triangles))
        return 0;

    Vellum::EngineArguments args;
    std::string error;
    // Refused arguments end the run here, but only after the refusal is shown to carry a message.
    if (!args.parse(input.argc(), input.argv.data(), &error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    Vellum::PrintConfig config;
    error.clear();
    // A refused configuration does not end the run: the triangle file is read either way.
    if (!config.load(args.settings, &error))
        FUZZ_CHECK(!error.empty());
    else
        FUZZ_CHECK(config.layerThickness > 0 && config.extrusionWidth > 0
                   && config.filamentDiameter > 0);

    std::vector<Vellum::TriangleBlock> blocks;
    // A refused load above leaves its message in error; uncleared, it would satisfy the check
    // below even if read() failed silently.
    error.clear();
    if (!Vellum::TriangleFile::read(args.trianglePath, &blocks, &error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    // Counts coordinates over all blocks: two blocks of one triangle give 18, so the file must
    // hold 18 * 4 + 2 * 4 = 80 bytes.
    size_t floats = 0;
    for (const Vellum::TriangleBlock &b : blocks) {
        // Nine floats make a triangle, three corners of x, y and z, so no block may end partway
        // through one.
        FUZZ_CHECK(b.coords.size() % 9 == 0);
        floats += b.coords.size();
        for (float v : b.coords)
            FUZZ_CHECK(std::isfinite(v) && std::fabs(v) <= Vellum::TriangleFile::kMaxCoordinate);
    }
    // Bounded by the file: 4 bytes per coordinate plus 4 per block.
    FUZZ_CHECK(floats * 4 + blocks.size() * 4 == size_t(input.triangles.size()));
    return 0;
}
