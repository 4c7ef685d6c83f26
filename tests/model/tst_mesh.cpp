/*
 * Exercises the triangle mesh and two free geometry functions, one intersecting a line with a
 * plane and one turning window coordinates back into world coordinates. A mesh is used in a fixed
 * order: prepareFaceCount sizes three parallel arrays, addFace fills the initial vertices, and
 * calculateNormals and applyMatrix derive the normals and the transformed vertices from them.
 * translateMesh then shifts the transformed vertices in place. The tests read these arrays
 * directly, three entries per triangle.
 */
#include "mesh.h"
#include "meshfixtures.h"

#include <QtTest>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

// QTest stores table values by meta-type, so both glm types must be declared before a column or
// QFETCH uses them.
Q_DECLARE_METATYPE(glm::vec3)
Q_DECLARE_METATYPE(glm::mat4)

using TestSupport::operator+;

namespace {

// Takes nine floats per triangle, three corners of x, y, z, and replaces what the mesh held.
// QVERIFY leaves by a plain return, so the helper must return void, and a failure ends only the
// helper, not the calling test.
void fill(mesh &m, const TestSupport::Triangles &t)
{
    QVERIFY(m.prepareFaceCount(int(t.size() / 9)));
    // addFace takes a non-const pointer, hence the cast.
    for (size_t i = 0; i < t.size(); i += 9)
        m.addFace(const_cast<float *>(&t[i]));
}

// Compares component by component, not by distance. A NaN in either vector makes the result false,
// because comparisons with NaN fail.
bool near(const glm::vec3 &a, const glm::vec3 &b, float eps = 1e-5f)
{
    return glm::all(glm::lessThanEqual(glm::abs(a - b), glm::vec3(eps)));
}

// Text for failure messages, as QVERIFY2 prints only what it is given.
QByteArray str(const glm::vec3 &v)
{
    return QByteArray::number(v.x) + ", " + QByteArray::number(v.y) + ", "
        + QByteArray::number(v.z);
}

} // namespace

// QTest runs the private slots in order of declaration and calls a slot ending in _data first to
// supply the rows for the slot of the same name.
class tst_mesh : public QObject
{
    Q_OBJECT

private slots:
    void prepareSizesAndZeroes();
    void prepareFailureSetsError_data();
    void prepareFailureSetsError();
    void addFaceWritesOnlyPreparedRoom();

    void normals_data();
    void normals();
    void normalsPointIntoTheSolid();

    void applyMatrixRotatesThenScales();
    void vertexCountLimitsTransforms();

    void checkFacet_data();
    void checkFacet();
    void copyRange();
    void copyConstruction();

    void intersect_data();
    void intersect();
    void unprojectPoints_data();
    void unprojectPoints();
};

void tst_mesh::prepareSizesAndZeroes()
{
    mesh m;
    QVERIFY(m.prepareFaceCount(0));
    QCOMPARE(m.getVertexCount(), 0);
    QVERIFY(m.getInitVertexes()->isEmpty());
    QVERIFY(m.getNormals()->isEmpty());

    // Preparing again is allowed and resizes the arrays: 4 faces make 12 entries in each, all zero
    // until written.
    QVERIFY(m.prepareFaceCount(4));
    QCOMPARE(m.getVertexCount(), 12);
    for (auto *array : { m.getInitVertexes(), m.getTransformedVertexes(), m.getNormals() }) {
        QCOMPARE(array->size(), 12);
        for (const glm::vec3 &v : *array)
            QCOMPARE(v, glm::vec3(0.0f));
    }
    QVERIFY(!m.hasError());
}

// The two large counts fail for different reasons. 200000000 faces give 600000000 vertices, which
// still fits an int but needs 7.2 GB per array at 12 bytes each. 0x7fffffff times 3 no longer fits
// an int at all.
void tst_mesh::prepareFailureSetsError_data()
{
    QTest::addColumn<int>("faces");
    QTest::newRow("negative") << -1;
    QTest::newRow("more than an array can hold") << 200000000;
    QTest::newRow("vertex count overflows int") << 0x7fffffff;
}

void tst_mesh::prepareFailureSetsError()
{
    QFETCH(int, faces);
    mesh m;
    // Starting from a filled mesh shows that a failed preparation also drops the old contents,
    // rather than leaving arrays that disagree with the vertex count.
    fill(m, TestSupport::cube(10));
    QVERIFY(!m.prepareFaceCount(faces));
    QVERIFY(m.hasError());
    QCOMPARE(m.getErrorText(), QStringLiteral("Could not allocate memory for part."));
    QCOMPARE(m.getVertexCount(), 0);
    QVERIFY(m.getInitVertexes()->isEmpty());
    QVERIFY(m.getTransformedVertexes()->isEmpty());
    QVERIFY(m.getNormals()->isEmpty());

    // The next successful preparation clears the error.
    QVERIFY(m.prepareFaceCount(1));
    QVERIFY(!m.hasError());
    QVERIFY(m.getErrorText().isEmpty());
}

void tst_mesh::addFaceWritesOnlyPreparedRoom()
{
    mesh m;
    QVERIFY(m.prepareFaceCount(1));
    float a[9] = { 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    // The nine floats are read as three corners in order, so vertex 2 is (7, 8, 9). This uses up
    // the one prepared face.
    m.addFace(a);
    m.addFace(glm::vec3(9), glm::vec3(9), glm::vec3(9)); // no room left: ignored
    QCOMPARE(m.getInitVertexes()->size(), 3);
    QCOMPARE(m.getInitVertexes()->at(2), glm::vec3(7, 8, 9));
    QCOMPARE(m.getTransformedVertexes()->at(0), glm::vec3(0.0f)); // only initial vertices written
}

// The expected normal is the reverse of the usual right-hand one. For the first row (b - a) x (c -
// a) is (0, 0, 1), but (0, 0, -1) is expected, and swapping b and c flips the sign. The tilted row
// has a cross product of length 25, so it also shows the scaling to unit length. Triangles without
// a usable direction get a zero vector instead of NaN.
void tst_mesh::normals_data()
{
    QTest::addColumn<glm::vec3>("a");
    QTest::addColumn<glm::vec3>("b");
    QTest::addColumn<glm::vec3>("c");
    QTest::addColumn<glm::vec3>("normal");
    QTest::newRow("counter-clockwise in z = 0")
        << glm::vec3(0, 0, 0) << glm::vec3(1, 0, 0) << glm::vec3(0, 1, 0) << glm::vec3(0, 0, -1);
    QTest::newRow("clockwise in z = 0")
        << glm::vec3(0, 0, 0) << glm::vec3(0, 1, 0) << glm::vec3(1, 0, 0) << glm::vec3(0, 0, 1);
    QTest::newRow("scaled and tilted")
        << glm::vec3(0, 0, 0) << glm::vec3(0, 5, 0) << glm::vec3(0, 0, 5) << glm::vec3(-1, 0, 0);
    QTest::newRow("collinear") << glm::vec3(0, 0, 0) << glm::vec3(1, 1, 1) << glm::vec3(2, 2, 2)
                               << glm::vec3(0);
    QTest::newRow("coincident") << glm::vec3(3, 3, 3) << glm::vec3(3, 3, 3) << glm::vec3(3, 3, 3)
                                << glm::vec3(0);
    QTest::newRow("two corners equal")
        << glm::vec3(1, 0, 0) << glm::vec3(1, 0, 0) << glm::vec3(0, 1, 0) << glm::vec3(0);
    QTest::newRow("not a number") << glm::vec3(NAN, 0, 0) << glm::vec3(1, 0, 0)
                                  << glm::vec3(0, 1, 0) << glm::vec3(0);
}

void tst_mesh::normals()
{
    QFETCH(glm::vec3, a);
    QFETCH(glm::vec3, b);
    QFETCH(glm::vec3, c);
    QFETCH(glm::vec3, normal);
    mesh m;
    QVERIFY(m.prepareFaceCount(3));
    // The tested triangle sits between two sound ones, which must be unaffected.
    m.addFace(glm::vec3(0, 0, 0), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0));
    m.addFace(a, b, c);
    m.addFace(glm::vec3(0, 0, 0), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0));
    m.calculateNormals();
    const QVector<glm::vec3> &n = *m.getNormals();
    // Triangle 1 owns entries 3 to 5, and each of its corners carries the same facet normal.
    for (int i = 3; i < 6; ++i)
        QVERIFY2(near(n[i], normal), str(n[i]));
    for (int i : { 0, 1, 2, 6, 7, 8 })
        QCOMPARE(n[i], glm::vec3(0, 0, -1));
}

void tst_mesh::normalsPointIntoTheSolid()
{
    mesh m;
    // The joined list starts with the box, whose 12 triangles take vertices 0 to 35. That is why
    // index 36 below switches to the sphere's centre.
    fill(m, TestSupport::box(0, 0, 0, 4, 6, 8) + TestSupport::sphere(5, 200, 20, 0, 0));
    m.calculateNormals();
    const QVector<glm::vec3> &v = *m.getInitVertexes();
    const QVector<glm::vec3> &n = *m.getNormals();
    for (int i = 0; i < v.size(); i += 3) {
        const glm::vec3 centre = i < 36 ? glm::vec3(2, 3, 4) : glm::vec3(20, 0, 0);
        const glm::vec3 facetCentre = (v[i] + v[i + 1] + v[i + 2]) / 3.0f;
        // Both solids are convex, so an inward normal has a positive dot product with the
        // direction from the facet to the solid's centre.
        QVERIFY2(glm::dot(n[i], centre - facetCentre) > 0.0f, QByteArray::number(i / 3));
        QVERIFY(std::abs(glm::length(n[i]) - 1.0f) < 1e-5f);
    }
}

void tst_mesh::applyMatrixRotatesThenScales()
{
    mesh m;
    QVERIFY(m.prepareFaceCount(1));
    m.addFace(glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1));
    glm::mat4 rotation = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 0, 1));
    glm::mat4 scale = glm::scale(glm::mat4(1.0f), glm::vec3(2, 3, 4));
    // The unequal scale factors make the order visible. Scaling first would take (1, 0, 0) to (2,
    // 0, 0) and then to (0, 2, 0), not (0, 3, 0).
    m.applyMatrix(&rotation, &scale);
    const QVector<glm::vec3> &t = *m.getTransformedVertexes();
    // (1,0,0) turns to (0,1,0) and is then stretched along y.
    QVERIFY2(near(t[0], glm::vec3(0, 3, 0)), str(t[0]));
    // (0, 1, 0) turns to (-1, 0, 0) and is doubled along x. The tolerance is needed because the
    // cosine of 90 degrees is not exactly zero in floating point.
    QVERIFY2(near(t[1], glm::vec3(-2, 0, 0)), str(t[1]));
    QVERIFY2(near(t[2], glm::vec3(0, 0, 4)), str(t[2]));
    // The shift adds to the rotated and scaled result, so y becomes 3 + 20 = 23, and the initial
    // vertices keep their values.
    m.translateMesh(glm::vec3(10, 20, 30));
    QVERIFY(near(t[0], glm::vec3(10, 23, 30)));
    QCOMPARE(m.getInitVertexes()->at(0), glm::vec3(1, 0, 0));
}

void tst_mesh::vertexCountLimitsTransforms()
{
    mesh m;
    QVERIFY(m.prepareFaceCount(34));
    for (int f = 0; f < 34; ++f)
        m.addFace(glm::vec3(f, 0, 0), glm::vec3(f, 1, 0), glm::vec3(f, 0, 1));
    // Lowers the count without shrinking the arrays: both transforms now stop after the first
    // triangle, and the other 99 entries keep the zeroes from preparation.
    m.setVetexCount(3);
    glm::mat4 identity(1.0f);
    m.applyMatrix(&identity, &identity);
    m.translateMesh(glm::vec3(0, 0, 5));
    const QVector<glm::vec3> &t = *m.getTransformedVertexes();
    QCOMPARE(t[0], glm::vec3(0, 0, 5));
    // The initial corner (0, 0, 1) plus the shift of 5.
    QCOMPARE(t[2], glm::vec3(0, 0, 6));
    for (int i = 3; i < t.size(); ++i)
        QCOMPARE(t[i], glm::vec3(0.0f));
    QCOMPARE(t.size(), 102);

    // A count past the arrays is never used past their end.
    m.setVetexCount(1000);
    m.applyMatrix(&identity, &identity);
    // Entry 101 is the last of 34 * 3 = 102, the third corner of face 33, so the transform reached
    // the end of the array.
    QCOMPARE(t[101], glm::vec3(33, 0, 1));
}

void tst_mesh::checkFacet_data()
{
    QTest::addColumn<glm::vec3>("shared");
    QTest::addColumn<glm::vec3>("other");
    QTest::addColumn<bool>("expected");
    const glm::vec3 p(1.25f, -3.5f, 7.0f);
    QTest::newRow("same corner") << p << p << true;
    // One float step above 7 is enough to make the corners different, so matching uses no
    // tolerance.
    QTest::newRow("last bit differs")
        << p << glm::vec3(p.x, p.y, std::nextafter(p.z, 8.0f)) << false;
    QTest::newRow("negative zero equals zero")
        << glm::vec3(0, 1, 2) << glm::vec3(-0.0f, 1, 2) << true;
}

// Two facets match when they have a corner in common. The tested corner stands second in one facet
// and third in the other, so position must not matter, and the remaining corners are all different
// so that they cannot cause a match.
void tst_mesh::checkFacet()
{
    QFETCH(glm::vec3, shared);
    QFETCH(glm::vec3, other);
    QFETCH(bool, expected);
    mesh m;
    QVERIFY(m.prepareFaceCount(2));
    m.addFace(glm::vec3(10, 10, 10), shared, glm::vec3(11, 10, 10));
    m.addFace(glm::vec3(20, 20, 20), glm::vec3(21, 20, 20), other);
    QCOMPARE(m.checkFacet(0, 1), expected);
    QCOMPARE(m.checkFacet(1, 0), expected);
    QVERIFY(m.checkFacet(0, 0));
    QVERIFY(!m.checkFacet(0, 2)); // out of range
}

void tst_mesh::copyRange()
{
    mesh source;
    fill(source, TestSupport::cube(10));
    source.calculateNormals();
    glm::mat4 identity(1.0f);
    source.applyMatrix(&identity, &identity);
    // Moving the source makes its transformed vertices differ from the initial ones, so a copy
    // that mixed up the two arrays would be noticed.
    source.translateMesh(glm::vec3(100, 0, 0));

    mesh part;
    // The bounds are vertex indexes and the end is exclusive: 3 to 9 copies six vertices,
    // triangles 1 and 2.
    part.copyMesh(&source, 3, 9);
    QCOMPARE(part.getVertexCount(), 6);
    QCOMPARE(part.getInitVertexes()->size(), 6);
    QVERIFY(!part.getVBO());
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(part.getInitVertexes()->at(i), source.getInitVertexes()->at(i + 3));
        QCOMPARE(part.getTransformedVertexes()->at(i), source.getTransformedVertexes()->at(i + 3));
        QCOMPARE(part.getNormals()->at(i), source.getNormals()->at(i + 3));
    }
    // The copy's cursor stands at its end: there is no room for another face.
    part.addFace(glm::vec3(1), glm::vec3(2), glm::vec3(3));
    QCOMPARE(part.getInitVertexes()->size(), 6);

    mesh all;
    // Passing -1 for both bounds copies the whole mesh, 36 vertices for a cube.
    all.copyMesh(&source, -1, -1);
    QCOMPARE(all.getVertexCount(), 36);
    QCOMPARE(*all.getTransformedVertexes(), *source.getTransformedVertexes());
}

void tst_mesh::copyConstruction()
{
    mesh source;
    fill(source, TestSupport::cube(2));
    source.calculateNormals();
    mesh copy(source);
    QCOMPARE(*copy.getInitVertexes(), *source.getInitVertexes());
    QCOMPARE(*copy.getNormals(), *source.getNormals());
    mesh assigned;
    // The target already holds a cube of another size, so the assignment has to replace existing
    // vertices.
    fill(assigned, TestSupport::cube(5));
    assigned = source;
    QCOMPARE(assigned.getVertexCount(), 36);
    QCOMPARE(*assigned.getInitVertexes(), *source.getInitVertexes());
}

// The plane and the line are both unbounded: (5, 5, 0) lies outside the triangle o, x, y and still
// counts as a hit. No hit is reported when p or q lies in the plane, when the line runs parallel
// to it, or when the three points span no plane.
void tst_mesh::intersect_data()
{
    QTest::addColumn<glm::vec3>("a");
    QTest::addColumn<glm::vec3>("b");
    QTest::addColumn<glm::vec3>("c");
    QTest::addColumn<glm::vec3>("p");
    QTest::addColumn<glm::vec3>("q");
    QTest::addColumn<bool>("hit");
    QTest::addColumn<glm::vec3>("point");
    const glm::vec3 o(0, 0, 0), x(1, 0, 0), y(0, 1, 0);
    QTest::newRow("crossing") << o << x << y << glm::vec3(5, 5, 2) << glm::vec3(5, 5, -2) << true
                              << glm::vec3(5, 5, 0);
    QTest::newRow("q in the plane")
        << o << x << y << glm::vec3(5, 5, 2) << glm::vec3(5, 5, 0) << false << glm::vec3();
    QTest::newRow("p in the plane")
        << o << x << y << glm::vec3(5, 5, 0) << glm::vec3(5, 5, 2) << false << glm::vec3();
    QTest::newRow("parallel") << o << x << y << glm::vec3(0, 0, 1) << glm::vec3(1, 0, 1) << false
                              << glm::vec3();
    // From z = 2 to z = 1 the segment stops short of the plane, which the line reaches at twice
    // that distance.
    QTest::newRow("beyond the segment")
        << o << x << y << glm::vec3(5, 5, 2) << glm::vec3(5, 5, 1) << true << glm::vec3(5, 5, 0);
    // The line is (2t, 0, 4 - 2t). It meets y = z at t = 2, giving (4, 0, 0).
    QTest::newRow("slanted line, plane y = z")
        << glm::vec3(0, 0, 0) << glm::vec3(0, 1, 1) << glm::vec3(1, 0, 0) << glm::vec3(0, 0, 4)
        << glm::vec3(2, 0, 2) << true << glm::vec3(4, 0, 0);
    QTest::newRow("degenerate plane: collinear")
        << o << x << glm::vec3(2, 0, 0) << glm::vec3(5, 5, 2) << glm::vec3(5, 5, -2) << false
        << glm::vec3();
    QTest::newRow("degenerate plane: one point")
        << o << o << o << glm::vec3(5, 5, 2) << glm::vec3(5, 5, -2) << false << glm::vec3();
}

void tst_mesh::intersect()
{
    QFETCH(glm::vec3, a);
    QFETCH(glm::vec3, b);
    QFETCH(glm::vec3, c);
    QFETCH(glm::vec3, p);
    QFETCH(glm::vec3, q);
    QFETCH(bool, hit);
    QFETCH(glm::vec3, point);
    // The marker value 42 shows whether the function wrote to the output.
    float out[3] = { 42, 42, 42 };
    // Passing the address of x hands over the vector as three consecutive floats.
    QCOMPARE(intersectTriangleLine(&a.x, &b.x, &c.x, &p.x, &q.x, out), hit);
    const glm::vec3 result(out[0], out[1], out[2]);
    if (hit)
        QVERIFY2(near(result, point), str(result));
    else
        QCOMPARE(result, glm::vec3(42)); // untouched
}

// Only world points are listed, since the test computes the matching window coordinates itself. In
// the identity row the point lands in the middle of the viewport at (50, 50).
void tst_mesh::unprojectPoints_data()
{
    QTest::addColumn<glm::mat4>("modelView");
    QTest::addColumn<glm::mat4>("projection");
    QTest::addColumn<glm::vec3>("world");
    const glm::mat4 identity(1.0f);
    const glm::mat4 camera = glm::lookAt(glm::vec3(0, -200, 150), glm::vec3(0), glm::vec3(0, 0, 1));
    const glm::mat4 perspective = glm::perspective(glm::radians(30.0f), 1.0f, 1.0f, 1000.0f);
    QTest::newRow("identity, centre, near") << identity << identity << glm::vec3(0, 0, -1);
    QTest::newRow("perspective camera, platform point")
        << camera << perspective << glm::vec3(12.5f, -7.0f, 0.0f);
    QTest::newRow("perspective camera, raised point")
        << camera << perspective << glm::vec3(-30.0f, 40.0f, 25.0f);
}

void tst_mesh::unprojectPoints()
{
    QFETCH(glm::mat4, modelView);
    QFETCH(glm::mat4, projection);
    QFETCH(glm::vec3, world);
    int viewport[4] = { 0, 0, 100, 100 };
    // A round trip: glm projects the point to the window and unproject must bring it back. The
    // viewport here has to match the integer array above, or the two directions would disagree.
    const glm::vec3 win = glm::project(world, modelView, projection, glm::vec4(0, 0, 100, 100));
    float out[3];
    // The matrices are passed as 16 floats in glm's column-major order.
    unproject(win.x, win.y, win.z, &modelView[0][0], &projection[0][0], viewport, out);
    // The tolerance is wider than the default because projecting and inverting in single precision
    // loses digits.
    QVERIFY2(near(glm::vec3(out[0], out[1], out[2]), world, 1e-2f),
             str(glm::vec3(out[0], out[1], out[2])));
}

QTEST_GUILESS_MAIN(tst_mesh)
#include "tst_mesh.moc"
