// G-code text into preview layers. The first byte picks the block size the
// text is fed in, so that lines split across blocks are covered too.

#include "cgcodereader.h"
#include "fuzzcommon.h"

#include <cmath>

namespace {

// Stands in for the reader's own limit, whose million layer comments (8 MB)
// no fuzzer reaches: a reading past it stops the same way.
constexpr int kLayerLimit = 1000;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Lines past the reader's line length limit.
    Fuzz::init(argc, argv, CGCodeReader::kMaxLineLength + 64 * 1024);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t block = size_t(data[0]) + 1;
    const char *text = reinterpret_cast<const char *>(data + 1);
    const size_t length = size - 1;

    GCodeReaderSettings settings;
    settings.layerHeight = 0.2f;
    settings.halfWidth = 100;
    settings.halfDepth = 100;
    settings.extruderOffsetX[0] = 20.0f;
    settings.extruderOffsetY[0] = -3.5f;
    CGCodeReader reader(settings);
    reader.setLayerLimit(kLayerLimit);
    int closed = 0;
    reader.setLayerClosedHandler([&](int) { ++closed; });
    for (size_t at = 0; at < length; at += block)
        reader.feed(text + at, qint64(std::min(block, length - at)));
    // Nothing stops the reading from outside: only the layer limit does, and
    // then the layers read so far stay as they were, layer 0 included.
    const bool finished = reader.finish();
    FUZZ_CHECK(finished != reader.tooManyLayers());

    const QVector<GCodeLayer> layers = reader.takeLayers();
    FUZZ_CHECK(finished ? layers.size() <= kLayerLimit : layers.size() == kLayerLimit);
    // Each layer comment closed one layer, and the layers stand in their order.
    FUZZ_CHECK(closed == std::max(0, layers.size() - 1));
    for (int i = 0; i < layers.size(); ++i)
        FUZZ_CHECK(layers[i].number == (finished ? i + 1 : i));

    // No infinity or NaN reaches the meshes, and every point has its extrusion.
    for (const GCodeLayer &layer : layers) {
        for (const GCodePath &path : layer.paths) {
            FUZZ_CHECK(path.points.size() == path.extrusion.size());
            FUZZ_CHECK(!path.points.isEmpty());
            for (const glm::vec3 &p : path.points)
                FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            for (float e : path.extrusion)
                FUZZ_CHECK(std::isfinite(e));
        }
    }
    FUZZ_CHECK(CGCodeReader::pathCount(layers) >= 0);

    // The word helpers on the whole text as one line.
    int i = 0;
    float f = 0.0f;
    const int n = int(std::min<size_t>(length, 1 << 16));
    CGCodeReader::wordInt(text, n, 'G', &i);
    if (CGCodeReader::wordFloat(text, n, 'X', &f))
        FUZZ_CHECK(std::isfinite(f));
    return 0;
}
