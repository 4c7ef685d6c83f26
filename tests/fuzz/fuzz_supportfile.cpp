// Support column files (the binary file saved beside a model) read back into
// a printable object; what reads must save and read again the same.

#include "csupportobject.h"
#include "fuzzcommon.h"
#include "mesh.h"
#include "printableobject.h"

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Past the largest file the reader takes: 50,000 columns of 44 bytes. Building that
    // many columns takes over 10 s under the sanitizers: such a run wants -timeout=30.
    Fuzz::init(argc, argv, 3 << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = Fuzz::scratch() + QStringLiteral("/input.sup");
    static const QString again = Fuzz::scratch() + QStringLiteral("/again.sup");
    if (!Fuzz::writeFile(path, data, size))
        return 0;
    printableObject obj(path);
    const bool ok = obj.restoreSupportFromFile(path);
    if (!ok) {
        FUZZ_CHECK(obj.getSupportCount() == 0);
        return 0;
    }
    // Columns are drawn and exported: no infinity or NaN in their meshes.
    for (int i = 0; i < obj.getSupportCount(); ++i) {
        const mesh *m = obj.getSupportObjByInd(i)->getMesh();
        for (const QVector<glm::vec3> *array :
             { m->getInitVertexes(), m->getTransformedVertexes() })
            for (const glm::vec3 &v : *array)
                FUZZ_CHECK(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    }
    FUZZ_CHECK(obj.saveSupportToFile(again));
    printableObject copy(again);
    FUZZ_CHECK(copy.restoreSupportFromFile(again));
    FUZZ_CHECK(copy.getSupportCount() == obj.getSupportCount());
    return 0;
}
