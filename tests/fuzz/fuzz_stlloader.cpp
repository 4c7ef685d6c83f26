// STL files (binary and ASCII, any text encoding) read through the real loader.

#include "fuzzcommon.h"
#include "mesh.h"
#include "printableobject.h"
#include "stlloader.h"

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Past the 128 KB head in which the loader looks for a text encoding.
    Fuzz::init(argc, argv, 256 * 1024);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = Fuzz::scratch() + QStringLiteral("/input.stl");
    if (!Fuzz::writeFile(path, data, size))
        return 0;
    printableObject obj(path);
    StlLoader loader;
    const bool ok = loader.loadStlFile(&obj, path);
    // A failure always says why; a success leaves at least one triangle, all
    // of them whole and finite.
    FUZZ_CHECK(ok == loader.errorString().isEmpty());
    if (ok) {
        const QVector<glm::vec3> &v = *obj.getLastMesh()->getInitVertexes();
        FUZZ_CHECK(!v.isEmpty() && v.size() % 3 == 0);
        for (const glm::vec3 &p : v)
            FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        // The object is placed from them: its size and placed vertices too.
        float x = 0, y = 0, z = 0;
        obj.getSize(&x, &y, &z);
        FUZZ_CHECK(std::isfinite(x) && std::isfinite(y) && std::isfinite(z));
        for (const glm::vec3 &p : *obj.getLastMesh()->getTransformedVertexes())
            FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
    return 0;
}
