/*
 * Decodes a run of length-prefixed triangle blocks into float arrays, refusing malformed input
 * with a message that names the file or block at fault. The bytes come from a memory map or,
 * failing that, from a full read, and one cursor then walks them block by block. Each length is
 * checked against the bytes left before anything is allocated or decoded. On failure, blocks
 * completed earlier stay in the output, so callers must go by the return value.
 */
#include "trianglefile.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace Vellum {

bool TriangleFile::read(const std::string &path, std::vector<TriangleBlock> *blocks,
                        std::string *error)
{
    blocks->clear();
    QFile file(QString::fromLocal8Bit(path.c_str()));
    if (QFileInfo(file).isDir()) {
        *error = "triangle file " + path + " is a folder";
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = "cannot open triangle file " + path + ": " + file.errorString().toStdString();
        return false;
    }
    const qint64 size = file.size();
    // An empty file is valid and gives no blocks.
    if (size == 0)
        return true;
    // The mapping lasts as long as `file`, and `copy` backs the fallback, so both must outlive the
    // loop below.
    const uchar *data = file.map(0, size);
    QByteArray copy;
    if (!data) {
        // Not mappable (a pipe or special file): read it instead.
        copy = file.readAll();
        if (copy.size() != size) {
            *error = "cannot read triangle file " + path + ": " + file.errorString().toStdString();
            return false;
        }
        data = reinterpret_cast<const uchar *>(copy.constData());
    }

    qint64 pos = 0;
    while (pos < size) {
        const int index = int(blocks->size());
        const std::string name = "triangle block " + std::to_string(index);
        if (size - pos < 4) {
            *error = "triangle file is truncated: " + std::to_string(size - pos)
                + " stray bytes where " + name + " should start";
            return false;
        }
        const qint32 count = qFromLittleEndian<qint32>(data + pos);
        pos += 4;
        if (count < 0) {
            *error = name + " has a negative vertex count (" + std::to_string(count) + ")";
            return false;
        }
        if (count % 3 != 0) {
            *error = name + " has " + std::to_string(count)
                + " vertices, which is not a multiple of 3";
            return false;
        }
        // Widened before multiplying, since a large int32 count times 12 overflows 32 bits. A
        // count of 36 gives 432 bytes: 108 floats, or 12 triangles.
        const qint64 bytes = qint64(count) * 12;
        if (size - pos < bytes) {
            *error = "triangle file is truncated: " + name + " announces " + std::to_string(count)
                + " vertices (" + std::to_string(bytes) + " bytes) but only "
                + std::to_string(size - pos) + " bytes follow";
            return false;
        }
        TriangleBlock block;
        block.coords.resize(size_t(count) * 3);
        const uchar *p = data + pos;
        for (size_t i = 0; i < block.coords.size(); ++i, p += 4) {
            const quint32 bits = qFromLittleEndian<quint32>(p);
            float v;
            std::memcpy(&v, &bits, sizeof v);
            // NaN compares false with any limit, so it needs its own test; exactly ±kMaxCoordinate
            // passes.
            if (!std::isfinite(v) || std::fabs(v) > kMaxCoordinate) {
                *error = name + " vertex " + std::to_string(i / 3) + " has "
                    + (std::isfinite(v) ? "a coordinate beyond 10 m" : "a non-finite coordinate");
                return false;
            }
            block.coords[i] = v;
        }
        pos += bytes;
        // A block with count 0 is stored too, so later blocks keep their index.
        blocks->push_back(std::move(block));
    }
    return true;
}

} // namespace Vellum
