/*
 * Builds toolpath layers by hand, turns them into triangles with CLayerMesh and CTopLayerMesh, and
 * checks the vertices, normals, colours and draw ranges. A mesh first gets room from prepareArray,
 * counted in segments, and is then filled by addGCodeLayer, or by writeLayer and
 * appendWrittenLayer when threads share the work. After that setLastLayer picks what is drawn: the
 * first mesh shows the layers up to an index, the second that layer alone. A segment takes 6
 * vertices in the first and 12 in the second, and many expected numbers follow from that.
 */
#include "cgcodereader.h"
#include "clayermesh.h"
#include "ctoplayermesh.h"

#include <QtTest>

#include <thread>
#include <vector>

#include <glm/geometric.hpp>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Fills in one extrusion value of 1 per point, so that both arrays have the same length. Move type
// 0 is travel, 1 extrusion and 2 retraction.
GCodePath path(int moveType, int pathType, int tool, const QVector<glm::vec3> &points,
               float height = 0.2f)
{
    GCodePath p;
    p.moveType = moveType;
    p.pathType = pathType;
    p.tool = tool;
    p.height = height;
    p.points = points;
    p.extrusion.fill(1.0f, points.size());
    return p;
}

// A straight line of `segments` segments along +X at height z.
QVector<glm::vec3> line(int segments, float z = 0.2f)
{
    QVector<glm::vec3> points;
    for (int i = 0; i <= segments; ++i)
        points << glm::vec3(float(i), 0.0f, z);
    return points;
}

GCodeLayer layer(int number, const QVector<GCodePath> &paths)
{
    GCodeLayer l;
    l.number = number;
    l.paths = paths;
    return l;
}

// Tells the tests how much room to prepare, worked out apart from the mesh's own count. Travel and
// untyped paths are left out. A counted path needs at least one point, as an empty one would take
// one off the sum.
int segmentCount(const GCodeLayer &l)
{
    int n = 0;
    for (const GCodePath &p : l.paths)
        if (p.pathType != 0 && p.moveType != 0)
            n += p.points.size() - 1;
    return n;
}

bool allFinite(const float *v, int floats)
{
    for (int i = 0; i < floats; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

// The index counts from where the mesh's array pointer stands. In a CTopLayerMesh that pointer
// moves with the shown layer, so index 0 is the first vertex of that layer and not of the whole
// array.
glm::vec3 vertex(CLayerMesh &m, int i)
{
    const float *v = m.getVertexArray() + 3 * i;
    return glm::vec3(v[0], v[1], v[2]);
}

glm::vec3 normal(CLayerMesh &m, int i)
{
    const float *v = m.getNormalArray() + 3 * i;
    return glm::vec3(v[0], v[1], v[2]);
}

// Colours take four floats per vertex, where positions and normals take three.
glm::vec4 color(CLayerMesh &m, int i)
{
    const float *v = m.getColorArray() + 4 * i;
    return glm::vec4(v[0], v[1], v[2], v[3]);
}

// A NaN in either vector makes a comparison false, so such points are never near.
bool near(const glm::vec3 &a, const glm::vec3 &b)
{
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f
        && std::fabs(a.z - b.z) < 1e-5f;
}

} // namespace

// Qt Test keeps table values in variants, so these types have to be declared to the meta-type
// system before addColumn and QFETCH use them.
Q_DECLARE_METATYPE(GCodePath)
Q_DECLARE_METATYPE(glm::vec3)

class tst_CLayerMesh : public QObject
{
    Q_OBJECT
private slots:
    void vertexCounts_data();
    void vertexCounts();
    void colors_data();
    void colors();
    void ribbonGeometry();
    void bandGeometry_data();
    void bandGeometry();
    void zeroLengthSegmentsStayFinite();
    void farApartPointsStayFinite();
    void layerWindows();
    void fullArraysDropSegments();
    void clearedMeshRecordsLayerEnds();
    void readsStayInsideTheArrays();
    void impossibleSizeIsAnError();
    void shownLayerRebuiltFromAllLayers();
    void writtenLayersMatchAddedLayers_data();
    void writtenLayersMatchAddedLayers();
    void reservedArraysTakeMemoryAsWritten();
};

// Expected vertices are segments times 6 for the ribbon and times 12 for the band: four segments
// give 24 and 48. The last three rows are paths that must add nothing.
void tst_CLayerMesh::vertexCounts_data()
{
    QTest::addColumn<GCodePath>("p");
    QTest::addColumn<int>("ribbonVertices");
    QTest::addColumn<int>("bandVertices");

    QTest::newRow("five-point outer wall") << path(1, 1, 0, line(4)) << 24 << 48;
    QTest::newRow("typed retraction") << path(2, 3, 0, line(1)) << 6 << 12;
    QTest::newRow("one point") << path(1, 1, 0, line(0)) << 0 << 0;
    QTest::newRow("travel") << path(0, 1, 0, line(3)) << 0 << 0;
    QTest::newRow("no feature type") << path(1, 0, 0, line(3)) << 0 << 0;
}

void tst_CLayerMesh::vertexCounts()
{
    QFETCH(GCodePath, p);
    QFETCH(int, ribbonVertices);
    QFETCH(int, bandVertices);

    // A neighbour path before and after shows the writes stay in place.
    GCodeLayer l = layer(1, { path(1, 3, 0, line(1)), p, path(1, 3, 0, line(1)) });
    CLayerMesh ribbon;
    CTopLayerMesh band;
    for (CLayerMesh *m : { static_cast<CLayerMesh *>(&ribbon), static_cast<CLayerMesh *>(&band) }) {
        QVERIFY(m->prepareArray(segmentCount(l)));
        m->addGCodeLayer(&l);
        // The two neighbours have one segment each, which adds two segments to what the row
        // expects. As the arrays were prepared for exactly these segments, the room and the drawn
        // count must agree.
        const int expected
            = (m == &ribbon ? ribbonVertices : bandVertices) + 2 * m->getVerticesPerSegment();
        QCOMPARE(m->getDrawCount(), expected);
        QCOMPARE(m->getVertexCount(), expected);
        QCOMPARE(m->getLastLayer(), 1);
    }
}

// Walls take the colour of their tool, and the inner wall half of it: (200,100,50) becomes
// (100,50,25). The other types have fixed colours whatever the tool.
void tst_CLayerMesh::colors_data()
{
    QTest::addColumn<int>("pathType");
    QTest::addColumn<int>("tool");
    QTest::addColumn<QColor>("expected");

    QTest::newRow("outer wall tool 0") << 1 << 0 << QColor(255, 0, 0);
    QTest::newRow("inner wall tool 1 at half") << 2 << 1 << QColor(100, 50, 25);
    QTest::newRow("outer wall tool 1") << 1 << 1 << QColor(200, 100, 50);
    // A tool number past the four colours falls back to tool 0, whereas tool 2 in the next row is
    // a valid number whose colour was not set and stays black.
    QTest::newRow("tool 7 takes tool 0") << 1 << 7 << QColor(255, 0, 0);
    QTest::newRow("unset tool 2 is black") << 1 << 2 << QColor(0, 0, 0);
    QTest::newRow("fill") << 3 << 1 << QColor(0, 204, 204);
    QTest::newRow("support") << 4 << 0 << QColor(0, 204, 0);
    QTest::newRow("skirt") << 5 << 3 << QColor(102, 102, 0);
    QTest::newRow("unknown type is white") << 6 << 0 << QColor(255, 255, 255);
}

void tst_CLayerMesh::colors()
{
    QFETCH(int, pathType);
    QFETCH(int, tool);
    QFETCH(QColor, expected);

    GCodeLayer l = layer(1, { path(1, pathType, tool, line(2)) });
    CLayerMesh ribbon;
    CTopLayerMesh band;
    for (CLayerMesh *m : { static_cast<CLayerMesh *>(&ribbon), static_cast<CLayerMesh *>(&band) }) {
        // The colours are set before the layer is added, because adding it writes them into the
        // array vertex by vertex.
        m->setWallColor(0, QColor(255, 0, 0));
        m->setWallColor(1, QColor(200, 100, 50));
        m->setWallColor(4, QColor(1, 2, 3)); // ignored
        QVERIFY(m->prepareArray(2));
        m->addGCodeLayer(&l);
        QCOMPARE(m->getDrawCount(), 2 * m->getVerticesPerSegment());
        for (int i = 0; i < m->getDrawCount(); ++i) {
            const glm::vec4 c = color(*m, i);
            QCOMPARE(c.r, float(expected.redF()));
            QCOMPARE(c.g, float(expected.greenF()));
            QCOMPARE(c.b, float(expected.blueF()));
            QCOMPARE(c.a, 1.0f);
        }
    }
}

void tst_CLayerMesh::ribbonGeometry()
{
    const glm::vec3 a(1, 2, 0.4f), b(11, 2, 0.6f);
    CLayerMesh m;
    QVERIFY(m.prepareArray(1));
    m.createTriangles(a, b, 0.2f);
    const glm::vec3 p(1, 2, 0.6f), q(11, 2, 0.6f);
    const glm::vec3 expected[] = { a, b, p, b, p, q };
    for (int i = 0; i < 6; ++i) {
        QVERIFY2(near(vertex(m, i), expected[i]), qPrintable(QString::number(i)));
        // (p - a) x (b - a) for a segment along +X points along +Y.
        QVERIFY(near(normal(m, i), glm::vec3(0, 1, 0)));
    }
    QCOMPARE(m.getDrawCount(), 6);
}

// r lies to the right of the direction of travel and p to the left. For the segment (-3,4), of
// length 5, the right-hand unit vector is (0.8,0.6), which gives r; p is its mirror image across
// the segment.
void tst_CLayerMesh::bandGeometry_data()
{
    QTest::addColumn<glm::vec3>("a");
    QTest::addColumn<glm::vec3>("b");
    QTest::addColumn<glm::vec3>("r");
    QTest::addColumn<glm::vec3>("p");

    // w = 0.5: the band reaches 2w = 1 to either side.
    QTest::newRow("along +X") << glm::vec3(0, 0, 1) << glm::vec3(10, 0, 1) << glm::vec3(0, -1, 1)
                              << glm::vec3(0, 1, 1);
    QTest::newRow("along +Y") << glm::vec3(0, 0, 1) << glm::vec3(0, 10, 1) << glm::vec3(1, 0, 1)
                              << glm::vec3(-1, 0, 1);
    QTest::newRow("opposite signs") << glm::vec3(0, 0, 1) << glm::vec3(-3, 4, 1)
                                    << glm::vec3(0.8f, 0.6f, 1) << glm::vec3(-0.8f, -0.6f, 1);
    QTest::newRow("same signs") << glm::vec3(0, 0, 1) << glm::vec3(3, 4, 1)
                                << glm::vec3(0.8f, -0.6f, 1) << glm::vec3(-0.8f, 0.6f, 1);
}

void tst_CLayerMesh::bandGeometry()
{
    QFETCH(glm::vec3, a);
    QFETCH(glm::vec3, b);
    QFETCH(glm::vec3, r);
    QFETCH(glm::vec3, p);

    CTopLayerMesh m;
    QVERIFY(m.prepareArray(1));
    // The one value 0.5 does double duty: twice it is the reach of the band to each side, and it
    // is also the height of the ribbon.
    m.createTriangles(a, b, 0.5f);
    QCOMPARE(m.getDrawCount(), 12);
    QVERIFY(near(vertex(m, 0), r));
    QVERIFY(near(vertex(m, 2), p));
    QVERIFY(near(vertex(m, 4), p));
    // s and q are r and p moved by the segment.
    QVERIFY(near(vertex(m, 1), r + (b - a)));
    QVERIFY(near(vertex(m, 5), p + (b - a)));
    // The band offset is perpendicular to the segment in the plane.
    const glm::vec3 off = r - a;
    QVERIFY(std::fabs(off.x * (b - a).x + off.y * (b - a).y) < 1e-5f);
    // The band lies flat: its normal is vertical.
    QVERIFY(std::fabs(std::fabs(normal(m, 0).z) - 1.0f) < 1e-5f);
    // Vertices 6-11 are the ribbon.
    QVERIFY(near(vertex(m, 6), a));
    QVERIFY(near(vertex(m, 7), b));
    QVERIFY(near(vertex(m, 8), a + glm::vec3(0, 0, 0.5f)));
    QVERIFY(near(vertex(m, 11), glm::vec3(b.x, b.y, a.z + 0.5f)));
}

void tst_CLayerMesh::zeroLengthSegmentsStayFinite()
{
    // Retractions repeat a point; a zero layer height flattens the ribbon.
    const glm::vec3 pt(5, 5, 0.2f);
    // Three ways to lose a direction: two segments between equal points, a ribbon of height 0, and
    // a segment straight up, which has no direction in the plane and runs parallel to the ribbon's
    // own height. That makes 2 + 1 + 1 = 4 segments.
    GCodeLayer l = layer(1,
                         { path(2, 1, 0, { pt, pt, pt }), path(1, 1, 0, line(1), 0.0f),
                           path(1, 1, 0, { pt, pt + glm::vec3(0, 0, 1) }) });
    CLayerMesh ribbon;
    CTopLayerMesh band;
    for (CLayerMesh *m : { static_cast<CLayerMesh *>(&ribbon), static_cast<CLayerMesh *>(&band) }) {
        QVERIFY(m->prepareArray(segmentCount(l)));
        m->addGCodeLayer(&l);
        QCOMPARE(m->getDrawCount(), 4 * m->getVerticesPerSegment());
        QVERIFY(allFinite(m->getVertexArray(), 3 * m->getDrawCount()));
        QVERIFY(allFinite(m->getNormalArray(), 3 * m->getDrawCount()));
        // A cross product of zero divided by its length would be NaN, so such segments need some
        // substitute normal, and it has to have length 1 like the others.
        for (int i = 0; i < m->getDrawCount(); ++i)
            QVERIFY(std::fabs(glm::length(normal(*m, i)) - 1.0f) < 1e-5f);
        // The degenerate retraction sits where it happened.
        QVERIFY(near(vertex(*m, 0), pt));
    }
}

void tst_CLayerMesh::farApartPointsStayFinite()
{
    // Each point is a float, their difference is not.
    const float far = 3e38f;
    // 3e38 minus -3e38 is 6e38, beyond the largest float. The difference becomes infinite, and a
    // normal worked out from it directly would turn into NaN. The second path overflows in y only.
    GCodeLayer l
        = layer(1,
                { path(1, 1, 0, { glm::vec3(-far, 0, 0.2f), glm::vec3(far, 0, 0.2f) }),
                  path(1, 3, 0, { glm::vec3(0, far, 0.2f), glm::vec3(-far, -far, 0.2f) }) });
    CLayerMesh ribbon;
    CTopLayerMesh band;
    for (CLayerMesh *m : { static_cast<CLayerMesh *>(&ribbon), static_cast<CLayerMesh *>(&band) }) {
        QVERIFY(m->prepareArray(segmentCount(l)));
        m->addGCodeLayer(&l);
        QCOMPARE(m->getDrawCount(), 2 * m->getVerticesPerSegment());
        QVERIFY(allFinite(m->getVertexArray(), 3 * m->getDrawCount()));
        QVERIFY(allFinite(m->getNormalArray(), 3 * m->getDrawCount()));
    }
}

// setLastLayer takes an index from 0, while getLastLayer gives the number stored in the layer,
// here 3. The ribbon mesh draws 6, 18 or 36 vertices, adding up from the start; the top mesh draws
// 12, 24 or 36 from vertex 0, 12 or 36.
void tst_CLayerMesh::layerWindows()
{
    // Layers of 1, 2 and 3 segments.
    GCodeLayer l1 = layer(1, { path(1, 1, 0, line(1)) });
    GCodeLayer l2 = layer(2, { path(1, 2, 0, line(2)) });
    GCodeLayer l3 = layer(3, { path(1, 3, 0, line(3)) });
    CLayerMesh all;
    CTopLayerMesh top;
    QVERIFY(all.prepareArray(6));
    QVERIFY(top.prepareArray(6));
    for (GCodeLayer *l : { &l1, &l2, &l3 }) {
        all.addGCodeLayer(l);
        top.addGCodeLayer(l);
    }
    QCOMPARE(all.getLastLayer(), 3);

    const struct
    {
        int n, allCount, topFirst, topCount;
    } cases[] = {
        { 0, 6, 0, 12 }, { 1, 18, 12, 24 }, { 2, 36, 36, 36 }, { 99, 36, 36, 36 }, { -1, 6, 0, 12 }
    };
    for (const auto &c : cases) {
        all.setLastLayer(c.n);
        top.setLastLayer(c.n);
        QCOMPARE(all.getDrawCount(), c.allCount);
        QCOMPARE(top.getFirstVertex(), c.topFirst);
        QCOMPARE(top.getDrawCount(), c.topCount);
        // With the first layer shown the pointers stand at the start of the arrays, which gives
        // the base to measure from. The shift is 3 floats per vertex for positions and normals and
        // 4 for colours.
        top.setLastLayer(0);
        const float *base = top.getVertexArray();
        const float *baseNormal = top.getNormalArray();
        const float *baseColor = top.getColorArray();
        top.setLastLayer(c.n);
        QCOMPARE(top.getVertexArray(), base + 3 * c.topFirst);
        QCOMPARE(top.getNormalArray(), baseNormal + 3 * c.topFirst);
        QCOMPARE(top.getColorArray(), baseColor + 4 * c.topFirst);
    }

    // One layer only: the top mesh draws it from vertex 0.
    CTopLayerMesh single;
    QVERIFY(single.prepareArray(3));
    single.addGCodeLayer(&l3);
    single.setLastLayer(99);
    QCOMPARE(single.getFirstVertex(), 0);
    QCOMPARE(single.getDrawCount(), 36);

    // Nothing added: nothing drawn.
    CTopLayerMesh none;
    none.setLastLayer(5);
    QCOMPARE(none.getDrawCount(), 0);
    QCOMPARE(none.getFirstVertex(), 0);
    QVERIFY(!none.getVertexArray());

    top.clear();
    QCOMPARE(top.getFirstVertex(), 0);
    QCOMPARE(top.getDrawCount(), 0);
    QCOMPARE(top.getVertexCount(), 0);
    QCOMPARE(top.getLastLayer(), 0);
}

// There is room for 2 segments while the layers bring 5 and 2. The first layer fills the arrays
// and the second finds no room, yet it is still recorded, so that layer indices keep matching the
// file.
void tst_CLayerMesh::fullArraysDropSegments()
{
    GCodeLayer big = layer(1, { path(1, 1, 0, line(5)) });
    GCodeLayer more = layer(2, { path(1, 1, 0, line(2)) });
    CLayerMesh ribbon;
    CTopLayerMesh band;
    for (CLayerMesh *m : { static_cast<CLayerMesh *>(&ribbon), static_cast<CLayerMesh *>(&band) }) {
        QVERIFY(m->prepareArray(2));
        m->addGCodeLayer(&big);
        m->addGCodeLayer(&more);
        // Only what fits is written; the sanitizer sees any write past the end.
        QCOMPARE(m->getDrawCount(), 2 * m->getVerticesPerSegment());
        QCOMPARE(m->getVertexCount(), 2 * m->getVerticesPerSegment());
        QCOMPARE(m->getLayerCount(), 2);
        m->setLastLayer(1);
        // For the second layer the ribbon mesh still draws the 12 vertices written before it, but
        // the top mesh, which shows that layer alone, has nothing to draw.
        QCOMPARE(m->getDrawCount(), m == &ribbon ? 12 : 0);
        // Direct calls past the end are refused too.
        m->createTriangles(glm::vec3(0), glm::vec3(1, 0, 0), 0.2f);
        m->createColors(1, 0);
    }
}

// With the arrays gone a layer can still be added: its number and end are kept, nothing is
// written, and no layer index leads to a draw count above zero.
void tst_CLayerMesh::clearedMeshRecordsLayerEnds()
{
    GCodeLayer l = layer(4, { path(1, 1, 0, line(3)) });
    CLayerMesh m;
    QVERIFY(m.prepareArray(3));
    m.clear();
    m.addGCodeLayer(&l);
    QCOMPARE(m.getLayerCount(), 1);
    QCOMPARE(m.getLastLayer(), 4);
    QCOMPARE(m.getDrawCount(), 0);
    m.setLastLayer(0);
    QCOMPARE(m.getDrawCount(), 0);
}

// Reads what a renderer made from the mesh would read: the vertex count from
// the arrays' start, then the draw count. The sanitizer sees any overrun.
static float readAsRenderer(CLayerMesh &m)
{
    float sum = 0.0f;
    const float *v = m.getVertexArray();
    const float *n = m.getNormalArray();
    const float *c = m.getColorArray();
    for (int i = 0; i < m.getVertexCount(); ++i)
        sum += v[3 * i] + n[3 * i + 2] + c[4 * i + 3];
    for (int i = 0; i < m.getDrawCount(); ++i)
        sum += v[3 * i + 1];
    return sum;
}

void tst_CLayerMesh::readsStayInsideTheArrays()
{
    GCodeLayer l1 = layer(1, { path(1, 1, 0, line(1)) });
    GCodeLayer l2 = layer(2, { path(1, 2, 0, line(2)) });
    GCodeLayer l3 = layer(3, { path(1, 3, 0, line(3)) });

    // A window on a later layer: only the vertices from there on are offered.
    CTopLayerMesh top;
    QVERIFY(top.prepareArray(6));
    for (GCodeLayer *l : { &l1, &l2, &l3 })
        top.addGCodeLayer(l);
    top.setLastLayer(2);
    QCOMPARE(top.getFirstVertex(), 36);
    // The arrays hold 6 * 12 = 72 vertices, and the count is what remains from the window on: 72 -
    // 36 = 36. Giving the full 72 together with the shifted pointer would let a renderer read 36
    // vertices too many.
    QCOMPARE(top.getVertexCount(), 36);
    QCOMPARE(top.getDrawCount(), 36);
    readAsRenderer(top);

    // Arrays emptied and prepared smaller without clear(): the old window and
    // draw count must not reach past the new arrays.
    top.clearAllArrays();
    // The new arrays hold 12 vertices, so the old window start of 36 would lie outside them and
    // has to be dropped.
    QVERIFY(top.prepareArray(1));
    QVERIFY(top.getDrawCount() <= top.getVertexCount());
    QCOMPARE(top.getVertexCount(), 12);
    readAsRenderer(top);

    CLayerMesh all;
    QVERIFY(all.prepareArray(6));
    for (GCodeLayer *l : { &l1, &l2, &l3 })
        all.addGCodeLayer(l);
    QCOMPARE(all.getDrawCount(), 36);
    // Preparing again starts afresh: nothing of the old arrays is drawn.
    QVERIFY(all.prepareArray(1));
    QCOMPARE(all.getVertexCount(), 6);
    QCOMPARE(all.getDrawCount(), 0);
    QCOMPARE(all.getLayerCount(), 0);
    readAsRenderer(all);
    // The index was valid for the old layers. As preparing again forgot them, it must not bring
    // back a draw count of 36.
    all.setLastLayer(2);
    QCOMPARE(all.getDrawCount(), 0);
    readAsRenderer(all);
}

void tst_CLayerMesh::impossibleSizeIsAnError()
{
    CTopLayerMesh m;
    QVERIFY(m.prepareArray(2));
    // INT_MAX / 12 is 178956970. One segment more needs 2147483652 vertices, just past the int
    // range, so the request has to be refused before the product wraps round.
    QVERIFY(!m.prepareArray(INT_MAX / 12 + 1));
    QVERIFY(m.hasError());
    QCOMPARE(m.getErrorText(),
             QStringLiteral("Could not allocate memory to draw the parts in this mode."));
    // The failed call also gives up the room for 2 segments prepared before it; no older arrays
    // stay in use.
    QCOMPARE(m.getVertexCount(), 0);
    QVERIFY(!m.getVertexArray());

    // The next preparation starts clean.
    QVERIFY(m.prepareArray(1));
    QVERIFY(!m.hasError());
    QVERIFY(m.getErrorText().isEmpty());
    QCOMPARE(m.getVertexCount(), 12);
}

// Layers written by several threads at once, each into its own range, and
// then appended in order, give the arrays that adding them one by one gives.
void tst_CLayerMesh::writtenLayersMatchAddedLayers_data()
{
    QTest::addColumn<int>("missing");
    QTest::newRow("room for every segment") << 0;
    // The arrays end inside the last layers: both drop the same segments.
    QTest::newRow("arrays 30 segments short") << 30;
}

void tst_CLayerMesh::writtenLayersMatchAddedLayers()
{
    QFETCH(int, missing);
    std::vector<GCodeLayer> layers;
    int total = 0;
    // Path lengths vary with n, so the layers differ in size: 13 + n % 5 + n % 4 segments, 660 in
    // all. Travel and untyped paths are mixed in because they must take no room, and when n % 4 is
    // 0 the fill path has one point and no segment.
    for (int n = 1; n <= 40; ++n) {
        const float z = 0.2f * float(n);
        QVector<glm::vec3> bent = line(3 + n % 5, z);
        for (glm::vec3 &p : bent)
            p.y = float(n % 3) * p.x;
        layers.push_back(layer(n, { path(1, GCodePath::OuterWall, 0, line(7, z)),
                                    path(1, GCodePath::InnerWall, 1, bent),
                                    path(0, GCodePath::Fill, 0, line(3, z)),
                                    path(1, GCodePath::NoType, 0, line(2, z)),
                                    path(1, GCodePath::Fill, 2, line(n % 4, z)),
                                    path(2, GCodePath::Support, 3, { glm::vec3(1, 1, z),
                                                                     glm::vec3(1, 1, z) }),
                                    path(1, GCodePath::Skirt, 7, line(2, z), 0.3f) }));
        total += CLayerMesh::segmentCount(layers.back());
    }
    // With 30 missing there is room for 630. The first 38 layers take 627, layer 39 gets 3 of its
    // 20 segments and layer 40 none.
    const int capacity = total - missing;

    CLayerMesh added, written;
    for (CLayerMesh *m : { &added, &written }) {
        m->setWallColor(0, QColor(200, 100, 50));
        m->setWallColor(1, QColor(10, 20, 30));
        m->setWallColor(2, QColor(0, 0, 255));
        QVERIFY(m->prepareArray(capacity));
    }
    for (GCodeLayer &l : layers)
        added.addGCodeLayer(&l);

    // Where each layer goes, as the loader works it out while reading.
    std::vector<int> first, take;
    int next = 0;
    // Each layer starts where the one before it ended, so the ranges do not overlap. The take is
    // cut to the room left and drops to 0 once the arrays are full.
    for (const GCodeLayer &l : layers) {
        first.push_back(next);
        take.push_back(std::min(CLayerMesh::segmentCount(l), capacity - next));
        next += take.back();
    }
    // Fetched once before the threads start; they all read this one copy and do not change it.
    const CLayerMesh::Palette palette = written.palette();
    std::vector<int> wrote(layers.size(), -1);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The threads need no lock: each one takes every fourth layer, writes to that layer's own
        // range and sets its own entries of wrote, which has its full size beforehand. The number
        // t is captured by value, since the loop goes on changing it.
        threads.emplace_back([&, t] {
            for (size_t i = size_t(t); i < layers.size(); i += 4)
                wrote[i] = written.writeLayer(layers[i], first[i], take[i], palette);
        });
    }
    // All threads must be done before the first check, because a failed QCOMPARE leaves the
    // function, and destroying a thread that was not joined ends the program.
    for (std::thread &t : threads)
        t.join();
    for (size_t i = 0; i < layers.size(); ++i) {
        QCOMPARE(wrote[i], take[i]);
        // Writing fills the arrays, while appending records where a layer ends and extends what is
        // drawn. Layer ends add up, so this is done in layer order by one thread.
        written.appendWrittenLayer(layers[i].number, wrote[i]);
    }

    QCOMPARE(written.getDrawCount(), added.getDrawCount());
    QCOMPARE(written.getDrawCount(), capacity * 6);
    QCOMPARE(written.getLayerCount(), added.getLayerCount());
    QCOMPARE(written.getLastLayer(), 40);
    const int n = added.getDrawCount();
    // Compared bit for bit, which is stricter than QCOMPARE on floats, as that allows a small
    // difference.
    QVERIFY(std::memcmp(written.getVertexArray(), added.getVertexArray(), sizeof(float) * 3 * n)
            == 0);
    QVERIFY(std::memcmp(written.getNormalArray(), added.getNormalArray(), sizeof(float) * 3 * n)
            == 0);
    QVERIFY(std::memcmp(written.getColorArray(), added.getColorArray(), sizeof(float) * 4 * n)
            == 0);
    for (int i = 0; i < 40; ++i) {
        int a0 = 0, a1 = 0, w0 = 0, w1 = 0;
        QVERIFY(added.layerSegments(i, &a0, &a1));
        QVERIFY(written.layerSegments(i, &w0, &w1));
        QCOMPARE(w0, a0);
        QCOMPARE(w1, a1);
    }
    // The kinds read back the same: the shown layer is made from them.
    for (int s = 0; s < capacity; ++s) {
        glm::vec3 af, at, wf, wt;
        float ah = 0, wh = 0;
        int atype = 0, atool = 0, wtype = 0, wtool = 0;
        QVERIFY(added.segment(s, &af, &at, &ah, &atype, &atool));
        QVERIFY(written.segment(s, &wf, &wt, &wh, &wtype, &wtool));
        QCOMPARE(wtype, atype);
        QCOMPARE(wtool, atool);
        QCOMPARE(wh, ah);
    }
    // Nothing is written past the arrays, however much is asked for.
    QCOMPARE(written.writeLayer(layers[0], capacity, 100, palette), 0);
    // One segment of room is left from here, so 1 is written of the 100 asked for.
    QCOMPARE(written.writeLayer(layers[0], capacity - 1, 100, palette), 1);
}

// Arrays sized for the bound of a 100 MB file take memory only where layers
// are written, and give it back when cleared.
void tst_CLayerMesh::reservedArraysTakeMemoryAsWritten()
{
    auto residentKb = [] {
        QFile f(QStringLiteral("/proc/self/status"));
        if (!f.open(QIODevice::ReadOnly))
            return qint64(-1);
        for (const QByteArray &l : f.readAll().split('\n')) {
            if (l.startsWith("VmRSS:"))
                return l.mid(6).trimmed().split(' ').first().toLongLong();
        }
        return qint64(-1);
    };
    const qint64 before = residentKb();
    // Without a resident size to read, as on systems that have no such status file, the test is
    // skipped and does not fail.
    if (before < 0)
        QSKIP("no /proc/self/status here");
    CLayerMesh mesh;
    const int bound = CGCodeReader::segmentBound(100LL * 1000 * 1000);
    QVERIFY(mesh.prepareArray(bound));
    QCOMPARE(mesh.getSegmentCapacity(), bound);
    QCOMPARE(mesh.getVertexCount(), bound * 6); // 4 GB of arrays
    const GCodeLayer l = layer(1, { path(1, GCodePath::OuterWall, 0, line(1000)) });
    QCOMPARE(mesh.writeLayer(l, 0, 1000, mesh.palette()), 1000);
    mesh.appendWrittenLayer(1, 1000);
    QCOMPARE(mesh.getDrawCount(), 6000);
    // The written layer needs 1000 segments of 6 vertices with 10 floats each, about 240 kB. The
    // limit of 64 MB leaves ample slack, but filling the arrays while preparing them would go far
    // beyond it.
    QVERIFY2(residentKb() - before < 64 * 1024,
             qPrintable(QString("%1 kB more").arg(residentKb() - before)));
    mesh.clear();
    QCOMPARE(mesh.getVertexCount(), 0);
}

QTEST_GUILESS_MAIN(tst_CLayerMesh)
#include "tst_clayermesh.moc"

// The shown-layer mesh holds one layer only, rebuilt from the all-layers
// mesh; it matches a mesh made from that layer's paths directly, colours and
// bands included, and an index past the layers leaves it empty.
void tst_CLayerMesh::shownLayerRebuiltFromAllLayers()
{
    GCodeLayer l1 = layer(1, { path(1, GCodePath::OuterWall, 0, line(2)) });
    // The shown layer mixes a height of 0.3, a tool other than 0, a travel path and a second type,
    // so that each of these has to survive the way through the other mesh. It has 3 + 1 segments.
    GCodeLayer l2 = layer(2, { path(1, GCodePath::InnerWall, 1, line(3, 0.4f), 0.3f),
                               path(0, GCodePath::Fill, 0, line(4, 0.4f)),
                               path(1, GCodePath::Support, 0, line(1, 0.4f)) });
    GCodeLayer l3 = layer(3, { path(1, GCodePath::Skirt, 2, line(5, 0.6f)) });
    CLayerMesh all;
    QVERIFY(all.prepareArray(segmentCount(l1) + segmentCount(l2) + segmentCount(l3)));
    for (GCodeLayer *l : { &l1, &l2, &l3 })
        all.addGCodeLayer(l);
    QCOMPARE(CLayerMesh::segmentCount(l2), 4);

    CTopLayerMesh direct;
    CTopLayerMesh shown;
    // Both top meshes get red walls while the source mesh gets no colours, so matching colours
    // show that the rebuilt layer uses the palette of the mesh that shows it.
    for (CTopLayerMesh *m : { &direct, &shown }) {
        for (int tool = 0; tool < 4; ++tool)
            m->setWallColor(tool, QColor("red"));
    }
    QVERIFY(direct.prepareArray(CLayerMesh::segmentCount(l2)));
    direct.addGCodeLayer(&l2);
    QVERIFY(shown.showLayerOf(all, 1));
    // Room is made for the 4 segments of this layer only, at 12 vertices each, and not for the 11
    // segments of the three layers.
    QCOMPARE(shown.getVertexCount(), 4 * 12);
    QCOMPARE(shown.getDrawCount(), direct.getDrawCount());
    for (int i = 0; i < 3 * direct.getDrawCount(); ++i) {
        QCOMPARE(shown.getVertexArray()[i], direct.getVertexArray()[i]);
        QCOMPARE(shown.getNormalArray()[i], direct.getNormalArray()[i]);
    }
    for (int i = 0; i < 4 * direct.getDrawCount(); ++i)
        QCOMPARE(shown.getColorArray()[i], direct.getColorArray()[i]);

    // The indices are 0 to 2, so 3 is past the end. That counts as success, and the layer shown
    // before is gone.
    QVERIFY(shown.showLayerOf(all, 3));
    QCOMPARE(shown.getDrawCount(), 0);
    QCOMPARE(shown.getVertexCount(), 0);
}
