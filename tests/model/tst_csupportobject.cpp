/*
 * Checks support columns purely as geometry, by reading the vertex arrays of their meshes. Each
 * test fills a settings record, passes its address to the constructor along with model position,
 * support position, top and foot height, and then compares vertex counts, heights, radii or corner
 * angles. The initial vertices hold the column as built around its support position, while the
 * transformed vertices also include the model position.
 */
#include "csupportobject.h"
#include "mesh.h"

#include <QtTest>
#include <cmath>
#include <set>

namespace {

// The three diameters differ, giving radii of 3, 0.5 and 1, so a measured radius tells which of
// them the column used.
supportSettings settings(int shape, double baseHeight = 2, double headHeight = 1)
{
    supportSettings s;
    s.SectionalShape = shape;
    s.BaseDiameter = 6;
    s.BaseHeight = baseHeight;
    s.HeadDiameter = 1;
    s.HeadHeight = headHeight;
    s.RodDiameter = 2;
    s.DistanceBetweenRod = 5;
    return s;
}

// Largest horizontal distance of the foot-level vertices from the axis.
float footRadius(const CSupportObject &column, glm::vec2 axis)
{
    // Stays 0 if no vertex lies at foot level.
    float r = 0;
    // The height test is exact, so it relies on the bottom vertices carrying the foot height
    // unchanged. These are placed vertices, so the axis must be the model position plus the
    // support position.
    for (const glm::vec3 &v : *column.getMesh()->getTransformedVertexes())
        if (v.z == column.getZ0())
            r = std::max(r, glm::length(glm::vec2(v) - axis));
    return r;
}

} // namespace

class tst_CSupportObject : public QObject
{
    Q_OBJECT

private slots:
    void sidesAndForm_data();
    void sidesAndForm();
    void longFormHeights();
    void baseRadiusDependsOnFoot();
    void followsModelMoves();
    void keepsOwnSettingsCopy();
    void triangleCornersRunClockwise();
};

// Values are streamed in column order and must have the column's exact type, hence 0.f for the
// float columns. A long column has 8 triangles per side and a short one 4, so the circle's 256
// means 32 sides. Shapes outside 0 to 3 are expected to get 8 sides.
void tst_CSupportObject::sidesAndForm_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<float>("foot");
    QTest::addColumn<float>("top");
    QTest::addColumn<int>("triangles");
    QTest::newRow("triangle, long") << 0 << 0.f << 20.f << 8 * 3;
    QTest::newRow("square, long") << 1 << 0.f << 20.f << 8 * 4;
    QTest::newRow("hexagon, long") << 2 << 0.f << 20.f << 8 * 6;
    QTest::newRow("circle, long") << 3 << 0.f << 20.f << 256;
    QTest::newRow("unknown shape 7") << 7 << 0.f << 20.f << 8 * 8;
    QTest::newRow("negative shape") << -1 << 0.f << 20.f << 8 * 8;
    // Base 2 + head 1 = 3 mm decides the form.
    QTest::newRow("exactly base + head: short") << 1 << 0.f << 3.f << 4 * 4;
    QTest::newRow("just above: long") << 1 << 0.f << 3.5f << 8 * 4;
    // Height counts from the foot, not from zero: 7 - 5 = 2 is short, 8.5 - 5 = 3.5 is long.
    QTest::newRow("on the model, short") << 1 << 5.f << 7.f << 4 * 4;
    QTest::newRow("on the model, long") << 1 << 5.f << 8.5f << 8 * 4;
}

void tst_CSupportObject::sidesAndForm()
{
    QFETCH(int, shape);
    QFETCH(float, foot);
    QFETCH(float, top);
    QFETCH(int, triangles);
    supportSettings s = settings(shape);
    CSupportObject column(glm::vec2(0, 0), glm::vec2(0, 0), top, foot, &s);
    QVERIFY(column.getMesh());
    // Triangles share no vertices, so a long square column has 3 * 32 = 96 of them.
    QCOMPARE(column.getMesh()->getVertexCount(), 3 * triangles);
    QCOMPARE(column.getMesh()->getInitVertexes()->size(), 3 * triangles);
    float zMin = 1e9f, zMax = -1e9f;
    for (const glm::vec3 &v : *column.getMesh()->getTransformedVertexes()) {
        zMin = std::min(zMin, v.z);
        zMax = std::max(zMax, v.z);
    }
    QCOMPARE(zMin, foot);
    QCOMPARE(zMax, top);
}

// A long column has vertices at just four levels: foot, foot plus base, top minus head, and top.
// Here 4 + 1.5 = 5.5 and 12 - 0.75 = 11.25. All are exact in binary, so the set merges equal
// heights and needs no tolerance.
void tst_CSupportObject::longFormHeights()
{
    supportSettings s = settings(2, 1.5, 0.75);
    CSupportObject column(glm::vec2(0, 0), glm::vec2(0, 0), 12.0f, 4.0f, &s);
    std::set<float> heights;
    for (const glm::vec3 &v : *column.getMesh()->getTransformedVertexes())
        heights.insert(v.z);
    QCOMPARE(heights, (std::set<float> { 4.0f, 5.5f, 11.25f, 12.0f }));
    // Normals are unit vectors or, for no triangle here, zero.
    for (const glm::vec3 &n : *column.getMesh()->getNormals())
        QVERIFY(std::abs(glm::length(n) - 1.0f) < 1e-4f);
}

void tst_CSupportObject::baseRadiusDependsOnFoot()
{
    supportSettings s = settings(3);
    CSupportObject onPlatform(glm::vec2(0, 0), glm::vec2(0, 0), 20.0f, 0.0f, &s);
    CSupportObject onModel(glm::vec2(0, 0), glm::vec2(0, 0), 20.0f, 5.0f, &s);
    // A foot at height 0 gets half the base diameter, 6 / 2 = 3. A raised foot gets half the head
    // diameter, 1 / 2 = 0.5.
    QVERIFY(std::abs(footRadius(onPlatform, glm::vec2(0)) - 3.0f) < 1e-5f);
    QVERIFY(std::abs(footRadius(onModel, glm::vec2(0)) - 0.5f) < 1e-5f);
}

void tst_CSupportObject::followsModelMoves()
{
    supportSettings s = settings(1);
    CSupportObject column(glm::vec2(10, 20), glm::vec2(1, 2), 10.0f, 0.0f, &s);
    // Vertex 0 is the axis point of the first bottom cap triangle.
    const QVector<glm::vec3> &placed = *column.getMesh()->getTransformedVertexes();
    QCOMPARE(column.getMesh()->getInitVertexes()->at(0), glm::vec3(1, 2, 0));
    QCOMPARE(placed[0], glm::vec3(11, 22, 0));
    const float radius = footRadius(column, glm::vec2(11, 22));

    // The arguments are an offset: model x goes from 10 to 15, while the support position stays
    // relative to the model. The reference taken above shows the move because the vertices are
    // updated in place.
    column.setPosition(5, 0);
    QCOMPARE(placed[0], glm::vec3(16, 22, 0));
    QCOMPARE(column.getSupportPos(), glm::vec2(1, 2));
    QCOMPARE(column.getModelPos(), glm::vec2(15, 20));
    QCOMPARE(footRadius(column, glm::vec2(16, 22)), radius);

    // Moves add up; the built vertices never change.
    column.setPosition(-5, -2);
    QCOMPARE(placed[0], glm::vec3(11, 20, 0));
    QCOMPARE(column.getMesh()->getInitVertexes()->at(0), glm::vec3(1, 2, 0));
    column.setRotation(1.0f);
    QCOMPARE(placed[0], glm::vec3(11, 20, 0));
}

void tst_CSupportObject::keepsOwnSettingsCopy()
{
    supportSettings s = settings(2);
    CSupportObject column(glm::vec2(0, 0), glm::vec2(3, 4), 10.0f, 0.0f, &s);
    // Held by value, since a reference would compare the array with itself below.
    const QVector<glm::vec3> before = *column.getMesh()->getTransformedVertexes();
    QVERIFY(column.getSupportSettings() != &s);

    s.SectionalShape = 3;
    s.BaseDiameter = 40;
    s.RodDiameter = 9;
    QCOMPARE(column.getSupportSettings()->SectionalShape, 2);
    QCOMPARE(column.getSupportSettings()->BaseDiameter, 6.0);
    QCOMPARE(column.getSupportSettings()->RodDiameter, 2.0);
    QCOMPARE(*column.getMesh()->getTransformedVertexes(), before);

    // Without a record the column is built from zero values, never from garbage.
    CSupportObject bare(glm::vec2(0, 0), glm::vec2(0, 0), 10.0f, 0.0f, nullptr);
    QCOMPARE(bare.getSupportSettings()->SectionalShape, 0);
    // Shape 0 has three sides, and with zero base and head heights a height of 10 is long: 3
    // vertices * 8 triangles * 3 sides = 72.
    QCOMPARE(bare.getMesh()->getVertexCount(), 3 * 8 * 3);
}

void tst_CSupportObject::triangleCornersRunClockwise()
{
    supportSettings s = settings(0);
    CSupportObject column(glm::vec2(0, 0), glm::vec2(0, 0), 10.0f, 0.0f, &s);
    // Bottom caps: (axis, B[j], B[j+1]) for j = 0, 1, 2 at vertex 0, 24, 48.
    const QVector<glm::vec3> &v = *column.getMesh()->getInitVertexes();
    const int perSide = 8 * 3;
    const float expectedDegrees[3] = { 0, 120, 240 };
    for (int j = 0; j < 3; ++j) {
        const glm::vec3 corner = v[j * perSide + 1];
        // Angle from +y, turning toward +x (clockwise seen from above).
        float degrees = std::atan2(corner.x, corner.y) * 180.0f / float(M_PI);
        // atan2 returns -180 to 180, so the corner at 240 arrives as -120. The small margin keeps
        // corner 0 near 0 if rounding puts it just below.
        if (degrees < -1e-3f)
            degrees += 360.0f;
        QVERIFY2(std::abs(degrees - expectedDegrees[j]) < 1e-3f, QByteArray::number(degrees));
        QVERIFY(std::abs(glm::length(glm::vec2(corner)) - 3.0f) < 1e-5f);
        // Each side ends where the next begins; the last closes on point 0.
        const glm::vec3 next = v[((j + 1) % 3) * perSide + 1];
        QVERIFY(glm::length(v[j * perSide + 2] - next) < 1e-5f);
    }
}

// Runs without a GUI application. The moc output is included below because the Q_OBJECT class is
// declared in a source file.
QTEST_GUILESS_MAIN(tst_CSupportObject)
#include "tst_csupportobject.moc"
