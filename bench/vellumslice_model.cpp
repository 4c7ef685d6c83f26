// Writes a triangle file for the slicing engine benchmark: one block of a generated model.
//   vellumslice_model sphere <facets> <diameter mm> <file>
//   vellumslice_model torus <facets> <outer diameter mm> <file>
//   vellumslice_model tube <facets> <outer diameter mm> <file>   (0.3 mm wall, half as high)
//   vellumslice_model cubes <parts> <pitch mm> <file>   (1 mm cubes in a square grid)
//   vellumslice_model stemsphere <facets> <diameter mm> <file>   (sphere on a stem a sixth as wide)
//   vellumslice_model wheel <facets> <outer diameter mm> <file>   (torus standing on its rim)
// Prints the number of facets written.

#include <QDataStream>
#include <QFile>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct V
{
    float x, y, z;
};

const double kPi = 3.14159265358979323846;

void quad(std::vector<V> &t, V a, V b, V c, V d)
{
    t.insert(t.end(), { a, b, c, a, c, d });
}

// UV sphere standing on the platform, facets counter-clockwise from outside.
std::vector<V> sphere(int facets, double radius)
{
    const int stacks = std::max(2, int(std::lround(std::sqrt(facets / 4.0))));
    const int slices = 2 * stacks;
    auto at = [&](int i, int j) -> V {
        const double theta = kPi * i / stacks - kPi / 2, phi = 2 * kPi * (j % slices) / slices;
        if (i == 0)
            return { 0, 0, 0 };
        if (i == stacks)
            return { 0, 0, float(2 * radius) };
        return { float(radius * std::cos(theta) * std::cos(phi)),
                 float(radius * std::cos(theta) * std::sin(phi)),
                 float(radius + radius * std::sin(theta)) };
    };
    std::vector<V> t;
    for (int i = 0; i < stacks; ++i) {
        for (int j = 0; j < slices; ++j) {
            const V a = at(i, j), b = at(i, j + 1), c = at(i + 1, j + 1), d = at(i + 1, j);
            if (i == 0)
                t.insert(t.end(), { a, c, d });
            else if (i == stacks - 1)
                t.insert(t.end(), { a, b, c });
            else
                quad(t, a, b, c, d);
        }
    }
    return t;
}

// Torus lying on the platform: tube radius a quarter of the outer radius.
std::vector<V> torus(int facets, double outerRadius)
{
    const double r = outerRadius / 4, major = outerRadius - r;
    const int around = std::max(3, int(std::lround(std::sqrt(facets / 2.0 * 4))));
    const int tube = std::max(3, facets / 2 / around);
    auto at = [&](int i, int j) -> V {
        const double u = 2 * kPi * (i % around) / around, v = 2 * kPi * (j % tube) / tube;
        const double d = major + r * std::cos(v);
        return { float(d * std::cos(u)), float(d * std::sin(u)), float(r + r * std::sin(v)) };
    };
    std::vector<V> t;
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < tube; ++j)
            quad(t, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
    return t;
}

// Upright tube with a 0.3 mm wall, narrower than a 0.4 mm line: every layer is a thin wall.
std::vector<V> tube(int facets, double outerRadius)
{
    const double wall = 0.3, inner = outerRadius - wall, height = outerRadius;
    const int rows = 50;
    const int around = std::max(3, facets / (4 * rows + 4));
    auto at = [&](double r, int i, int row) -> V {
        const double u = 2 * kPi * (i % around) / around;
        return { float(r * std::cos(u)), float(r * std::sin(u)), float(height * row / rows) };
    };
    std::vector<V> t;
    for (int i = 0; i < around; ++i) {
        for (int row = 0; row < rows; ++row) {
            quad(t, at(outerRadius, i, row), at(outerRadius, i + 1, row),
                 at(outerRadius, i + 1, row + 1), at(outerRadius, i, row + 1));
            quad(t, at(inner, i + 1, row), at(inner, i, row), at(inner, i, row + 1),
                 at(inner, i + 1, row + 1));
        }
        quad(t, at(outerRadius, i, rows), at(outerRadius, i + 1, rows), at(inner, i + 1, rows),
             at(inner, i, rows));
        quad(t, at(outerRadius, i + 1, 0), at(outerRadius, i, 0), at(inner, i, 0),
             at(inner, i + 1, 0));
    }
    return t;
}

// Axis-aligned box, 12 facets.
void box(std::vector<V> &t, float x0, float y0, float z0, float x1, float y1, float z1)
{
    quad(t, { x0, y0, z0 }, { x0, y1, z0 }, { x1, y1, z0 }, { x1, y0, z0 });
    quad(t, { x0, y0, z1 }, { x1, y0, z1 }, { x1, y1, z1 }, { x0, y1, z1 });
    quad(t, { x0, y0, z0 }, { x1, y0, z0 }, { x1, y0, z1 }, { x0, y0, z1 });
    quad(t, { x1, y1, z0 }, { x0, y1, z0 }, { x0, y1, z1 }, { x1, y1, z1 });
    quad(t, { x0, y1, z0 }, { x0, y0, z0 }, { x0, y0, z1 }, { x0, y1, z1 });
    quad(t, { x1, y0, z0 }, { x1, y1, z0 }, { x1, y1, z1 }, { x1, y0, z1 });
}

// Many separate small parts: the cost of a plate full of them grows with their number.
std::vector<V> cubes(int parts, double pitch)
{
    const int side = std::max(1, int(std::ceil(std::sqrt(double(parts)))));
    const double origin = -pitch * (side - 1) / 2;
    std::vector<V> t;
    t.reserve(size_t(parts) * 36);
    for (int n = 0; n < parts; ++n) {
        const double x = origin + pitch * (n % side), y = origin + pitch * (n / side);
        box(t, float(x - 0.5), float(y - 0.5), 0.0f, float(x + 0.5), float(y + 0.5), 1.0f);
    }
    return t;
}

// Upright cylinder from z0 to z1, facets counter-clockwise from outside.
void cylinder(std::vector<V> &t, double radius, double z0, double z1, int around)
{
    auto at = [&](int i, double z) -> V {
        const double u = 2 * kPi * (i % around) / around;
        return { float(radius * std::cos(u)), float(radius * std::sin(u)), float(z) };
    };
    for (int i = 0; i < around; ++i) {
        quad(t, at(i, z0), at(i + 1, z0), at(i + 1, z1), at(i, z1));
        t.insert(t.end(), { V { 0, 0, float(z0) }, at(i + 1, z0), at(i, z0) });
        t.insert(t.end(), { V { 0, 0, float(z1) }, at(i, z1), at(i + 1, z1) });
    }
}

// A ball held up by a short stem: its whole lower half overhangs the platform.
std::vector<V> stemSphere(int facets, double radius)
{
    const double stemHeight = radius * 2 / 3;
    std::vector<V> t;
    cylinder(t, radius / 3, 0, stemHeight + radius / 2, 64);
    std::vector<V> ball = sphere(std::max(8, facets - 64 * 4), radius);
    for (V &v : ball)
        v.z += float(stemHeight);
    t.insert(t.end(), ball.begin(), ball.end());
    return t;
}

// The torus turned onto its rim: the lower outside and the top of the hole overhang.
std::vector<V> wheel(int facets, double outerRadius)
{
    std::vector<V> t = torus(facets, outerRadius);
    const float r = float(outerRadius / 4);
    for (V &v : t) {
        // Rotation about X: (x, y, z) -> (x, -z, y); orientation is kept.
        const float y = v.y, z = v.z - r;
        v.y = -z;
        v.z = y + float(outerRadius);
    }
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: %s sphere|torus|tube|stemsphere|wheel <facets> <diameter mm> <file>\n"
                     "       %s cubes <parts> <pitch mm> <file>\n",
                     argv[0], argv[0]);
        return 2;
    }
    const int facets = std::atoi(argv[2]);
    const double diameter = std::atof(argv[3]);
    std::vector<V> t;
    if (std::strcmp(argv[1], "sphere") == 0)
        t = sphere(facets, diameter / 2);
    else if (std::strcmp(argv[1], "torus") == 0)
        t = torus(facets, diameter / 2);
    else if (std::strcmp(argv[1], "tube") == 0)
        t = tube(facets, diameter / 2);
    else if (std::strcmp(argv[1], "cubes") == 0)
        t = cubes(facets, diameter);
    else if (std::strcmp(argv[1], "stemsphere") == 0)
        t = stemSphere(facets, diameter / 2);
    else if (std::strcmp(argv[1], "wheel") == 0)
        t = wheel(facets, diameter / 2);
    else
        return 2;
    QFile file(QString::fromLocal8Bit(argv[4]));
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", argv[4]);
        return 1;
    }
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    out << qint32(t.size());
    for (const V &v : t)
        out << v.x << v.y << v.z;
    std::printf("%zu\n", t.size() / 3);
    return out.status() == QDataStream::Ok ? 0 : 1;
}
