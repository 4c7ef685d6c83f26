#pragma once

#include "filefixtures.h"

#include <QByteArray>
#include <QString>
#include <vector>

// Generated triangle lists for tests: 9 floats per facet (x, y, z of three
// corners), corners counter-clockwise as seen from outside, as STL orders them.
namespace TestSupport {

using Triangles = std::vector<float>;

// Axis-aligned box from (x0, y0, z0) to (x1, y1, z1): 12 facets.
Triangles box(float x0, float y0, float z0, float x1, float y1, float z1);
// Cube of edge `size` standing on z = 0, centred on (cx, cy).
Triangles cube(float size, float cx = 0.0f, float cy = 0.0f);
// Closed UV sphere with about `facets` facets (at least 8).
Triangles sphere(float radius, int facets, float cx = 0.0f, float cy = 0.0f, float cz = 0.0f);

Triangles operator+(const Triangles &a, const Triangles &b);

// STL file images. The binary header is padded or cut to 80 bytes; facet
// normals are written as zero (readers ignore them).
QByteArray binaryStl(const Triangles &t, const QByteArray &header = QByteArray("vellumcraft test"));
QByteArray asciiStl(const Triangles &t, const QByteArray &solidName = QByteArray("test"));

} // namespace TestSupport
