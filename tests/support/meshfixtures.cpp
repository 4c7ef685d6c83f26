/*
 * Builds triangle lists as flat float vectors and turns them into the bytes of STL files. The
 * shape builders go through quad() and tri(), which append nine floats per facet, so facet f
 * starts at index 9 * f. Corner order is carried through unchanged and is all that tells outside
 * from inside, since the writers store zero normals. Lists join by plain concatenation, without
 * merging shared or overlapping surfaces.
 */
#include "meshfixtures.h"

#include <QFile>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace TestSupport {

namespace {
struct V
{
    float x, y, z;
};

void tri(Triangles &t, V a, V b, V c)
{
    for (const V &v : { a, b, c }) {
        t.push_back(v.x);
        t.push_back(v.y);
        t.push_back(v.z);
    }
}

// Quad a-b-c-d, counter-clockwise seen from outside.
void quad(Triangles &t, V a, V b, V c, V d)
{
    // Both halves share the diagonal a-c and keep the quad's winding.
    tri(t, a, b, c);
    tri(t, a, c, d);
}
} // namespace

Triangles box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    Triangles t;
    t.reserve(12 * 9);
    quad(t, { x0, y0, z0 }, { x0, y1, z0 }, { x1, y1, z0 },
         { x1, y0, z0 }); // bottom, seen from below
    quad(t, { x0, y0, z1 }, { x1, y0, z1 }, { x1, y1, z1 }, { x0, y1, z1 }); // top
    quad(t, { x0, y0, z0 }, { x1, y0, z0 }, { x1, y0, z1 }, { x0, y0, z1 }); // front (y0)
    quad(t, { x1, y1, z0 }, { x0, y1, z0 }, { x0, y1, z1 }, { x1, y1, z1 }); // back (y1)
    quad(t, { x0, y1, z0 }, { x0, y0, z0 }, { x0, y0, z1 }, { x0, y1, z1 }); // left (x0)
    quad(t, { x1, y0, z0 }, { x1, y1, z0 }, { x1, y1, z1 }, { x1, y0, z1 }); // right (x1)
    return t;
}

Triangles cube(float size, float cx, float cy)
{
    const float h = size / 2.0f;
    return box(cx - h, cy - h, 0.0f, cx + h, cy + h, size);
}

Triangles sphere(float radius, int facets, float cx, float cy, float cz)
{
    // facets = 2 * slices * (stacks - 1) with slices = 2 * stacks.
    int stacks = std::max(2, int(std::lround(std::sqrt(std::max(8, facets) / 4.0))));
    // For facets = 100, sqrt(25) gives 5 stacks and 10 slices, hence 2 * 10 * 4 = 80 facets; the
    // smallest sphere has 2 stacks, 4 slices and 8 facets.
    int slices = 2 * stacks;
    const double pi = 3.14159265358979323846;
    auto at = [&](int i, int j) -> V {
        // Poles are returned exactly, as the rounded cosine would otherwise spread them into
        // slightly different points per slice.
        if (i == 0)
            return { cx, cy, cz - radius };
        if (i == stacks)
            return { cx, cy, cz + radius };
        // The wrap makes j = slices reuse the angle of j = 0, so the seam closes on identical
        // vertices.
        double theta = pi * i / stacks - pi / 2, phi = 2 * pi * (j % slices) / slices;
        return { float(cx + radius * std::cos(theta) * std::cos(phi)),
                 float(cy + radius * std::cos(theta) * std::sin(phi)),
                 float(cz + radius * std::sin(theta)) };
    };
    Triangles t;
    t.reserve(size_t(2) * slices * stacks * 9);
    for (int i = 0; i < stacks; ++i) {
        for (int j = 0; j < slices; ++j) {
            V a = at(i, j), b = at(i, j + 1), c = at(i + 1, j + 1), d = at(i + 1, j);
            // In the pole rows two corners of the cell coincide, so a quad would add a zero-area
            // triangle.
            if (i == 0)
                tri(t, a, c, d);
            else if (i == stacks - 1)
                tri(t, a, b, c);
            else
                quad(t, a, b, c, d);
        }
    }
    return t;
}

Triangles operator+(const Triangles &a, const Triangles &b)
{
    Triangles r(a);
    r.insert(r.end(), b.begin(), b.end());
    return r;
}

QByteArray binaryStl(const Triangles &t, const QByteArray &header)
{
    // The division drops a trailing incomplete facet.
    const quint32 n = quint32(t.size() / 9);
    QByteArray out = header.left(80);
    out.append(80 - out.size(), '\0');
    char buf[4];
    qToLittleEndian<quint32>(n, buf);
    out.append(buf, 4);
    for (quint32 f = 0; f < n; ++f) {
        out.append(12, '\0');
        for (int k = 0; k < 9; ++k) {
            quint32 bits;
            // Copies the float's bit pattern, not its value, so its byte order can be set.
            std::memcpy(&bits, &t[f * 9 + k], 4);
            qToLittleEndian<quint32>(bits, buf);
            out.append(buf, 4);
        }
        out.append(2, '\0');
    }
    return out;
}

QByteArray asciiStl(const Triangles &t, const QByteArray &solidName)
{
    QByteArray out = "solid " + solidName + "\n";
    for (size_t f = 0; f + 9 <= t.size(); f += 9) {
        out += "  facet normal 0 0 0\n    outer loop\n";
        // Nine significant digits bring a float back exactly.
        for (int k = 0; k < 3; ++k)
            out += "      vertex " + QByteArray::number(t[f + k * 3], 'g', 9) + ' '
                + QByteArray::number(t[f + k * 3 + 1], 'g', 9) + ' '
                + QByteArray::number(t[f + k * 3 + 2], 'g', 9) + '\n';
        out += "    endloop\n  endfacet\n";
    }
    out += "endsolid " + solidName + "\n";
    return out;
}

} // namespace TestSupport
