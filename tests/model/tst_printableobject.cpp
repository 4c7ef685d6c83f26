/*
 * Checks printableObject, the class that holds a model's meshes, its placement on the platform and
 * its support columns. Test solids are built from triangles in memory and run through the same
 * post-processing as a loaded file; the slots then change position, rotation or scale and compare
 * the placed vertices, sizes and column axes with worked-out numbers. Many setters take a last
 * flag: with false they store the value, and a later full pass applies it. The column slots cover
 * picking points through the support analysers, following the object's moves, taking columns out
 * and putting them back, and the support file's byte layout and its refusal of damaged input.
 */
#include "csupportobject.h"
#include "mesh.h"
#include "meshfixtures.h"
#include "printableobject.h"
#include "profile.h"
#include "scene.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <cstring>
#include <memory>

// Needed for glm::vec3 to be a column type in the test tables. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(glm::vec3)

using TestSupport::operator+;

namespace {

// Fills the object's last mesh the way a file loader would. A failed QVERIFY leaves this helper
// but not the slot that called it.
void load(printableObject &object, const TestSupport::Triangles &t)
{
    mesh *m = object.getLastMesh();
    // A triangle is nine floats, three corners of three coordinates. A cube's 108 floats give 108
    // / 9 = 12 facets.
    QVERIFY(m->prepareFaceCount(int(t.size() / 9)));
    for (size_t i = 0; i + 9 <= t.size(); i += 9)
        m->addFace(const_cast<float *>(&t[i]));
    // Has to follow the last facet, because bounds, position and normals are worked out from the
    // whole mesh.
    object.postProcessAfterLoad();
}

std::unique_ptr<printableObject> loaded(const TestSupport::Triangles &t)
{
    auto object = std::make_unique<printableObject>(QStringLiteral("part.stl"));
    load(*object, t);
    return object;
}

struct Bounds
{
    // Starts inside out, so the first vertex replaces both corners. For a mesh without vertices
    // the infinities remain, and such bounds match no real box.
    glm::vec3 lo { INFINITY }, hi { -INFINITY };
};

// Measures the vertices where they stand on the platform, independently of the sizes the object
// reports about itself.
Bounds placedBounds(const mesh &m)
{
    Bounds b;
    for (const glm::vec3 &v : *m.getTransformedVertexes()) {
        b.lo = glm::min(b.lo, v);
        b.hi = glm::max(b.hi, v);
    }
    return b;
}

bool near(glm::vec3 a, glm::vec3 b, float eps = 1e-4f)
{
    // Compared component by component with the limit included, so an eps of 0 asks for equal
    // values. A NaN in either vector makes the result false.
    return glm::all(glm::lessThanEqual(glm::abs(a - b), glm::vec3(eps)));
}

QByteArray str(glm::vec3 v)
{
    return QByteArray::number(v.x) + ", " + QByteArray::number(v.y) + ", "
        + QByteArray::number(v.z);
}

// Mostly values that a float cannot hold exactly, so a trip through the support file shows where
// doubles are narrowed. DistanceBetweenRod is 3.0, which survives unchanged.
supportSettings columnSettings()
{
    supportSettings s {};
    s.SectionalShape = 2;
    s.BaseDiameter = 4.1;
    s.BaseHeight = 1.3;
    s.HeadDiameter = 0.7;
    s.HeadHeight = 0.9;
    s.RodDiameter = 1.1;
    s.DistanceBetweenRod = 3.0;
    return s;
}

// Where a column's axis stands on the platform: the axis point of its first
// bottom-cap triangle.
glm::vec2 axisOf(const CSupportObject *column)
{
    // The conversion to vec2 drops the height, leaving the place on the platform.
    return glm::vec2(column->getMesh()->getTransformedVertexes()->at(0));
}

// L-shaped solid whose arm (x 10..30) overhangs at z = 5.
TestSupport::Triangles shelf()
{
    // The overall bounds are 30 x 20 x 10 with their centre at (15, 10), which becomes the
    // object's position. Columns in later slots belong under the arm, at heights up to 5.
    return TestSupport::box(0, 0, 0, 10, 20, 10) + TestSupport::box(10, 0, 5, 30, 20, 10);
}

} // namespace

// The slots build their own objects and share no members. The static id counter does run on across
// them, so ids are compared with each other and not with fixed numbers.
class tst_printableObject : public QObject
{
    Q_OBJECT

private slots:
    void identifiers();
    void colourIndex_data();
    void colourIndex();
    void meshList();

    void loadKeepsFilePlace();
    void movesShiftOnce();
    void rotationThenScale();
    void rotationMatrix();
    void roundedAngles_data();
    void roundedAngles();
    void unknownAxisStillRebuilds();
    void scaleToFit_data();
    void scaleToFit();
    void layFlatLevelsATiltedBox_data();
    void layFlatLevelsATiltedBox();
    void layFlatSmallModel();
    void copyObjectCopiesTransformAndRange();
    void emptyObjectIsHarmless();

    void columnsFollowPlacementChanges();
    void automaticColumnsNeedAnalysers();
    void pickedColumnAsksMeshesInOrder();
    void analysersFollowMeshList();
    void analysersFollowTheirMesh_data();
    void analysersFollowTheirMesh();
    void fitBoundsToCopiedRange();
    void removeAndCopyColumns();
    void rotationStateRestoresLayFlat();
    void takenColumnComesBackInPlace();
    void supportFileRoundTrip();
    void supportFileLayout();
    void damagedSupportFile_data();
    void damagedSupportFile();
};

void tst_printableObject::identifiers()
{
    printableObject a { QString() };
    printableObject b(QStringLiteral("b.stl"));
    QCOMPARE(b.getID(), a.getID() + 1);
    // counterID holds the number the next object will get, not the last one given out.
    QCOMPARE(printableObject::counterID, b.getID() + 1);
    QCOMPARE(a.getFileName(), QStringLiteral("None"));
    QCOMPARE(a.getCopiedFromID(), 0);

    // A recreated object gets its old id back, and the number its constructor drew is returned. If
    // the counter stands at 2, the new object draws 2 and the counter goes to 3; setID(7) puts it
    // back to 2, and the next object gets 2.
    const int before = printableObject::counterID;
    printableObject recreated(QStringLiteral("c.stl"));
    recreated.setID(7);
    QCOMPARE(recreated.getID(), 7);
    QCOMPARE(printableObject::counterID, before);
    printableObject next(QStringLiteral("d.stl"));
    QCOMPARE(next.getID(), before);
}

void tst_printableObject::colourIndex_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("stored");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("3") << 3 << 3;
    // The valid range is 0 to 3. Values on either side of it become 0 instead of being clamped to
    // the nearer end.
    QTest::newRow("4") << 4 << 0;
    QTest::newRow("-1") << -1 << 0;
}

void tst_printableObject::colourIndex()
{
    QFETCH(int, given);
    QFETCH(int, stored);
    printableObject object(QStringLiteral("x.stl"));
    // A valid non-zero index is set first, so a refused value shows that it resets the colour to 0
    // and does not keep the 2.
    object.setColorIndex(2);
    object.setColorIndex(given);
    QCOMPARE(object.getColorIndex(), stored);
}

void tst_printableObject::meshList()
{
    auto object = loaded(TestSupport::cube(10));
    QCOMPARE(object->getMeshCount(), 1);
    // An index outside the list gives null, on either side, so callers can probe without checking
    // the count first.
    QVERIFY(!object->getMeshByInd(1));
    QVERIFY(!object->getMeshByInd(-1));
    // This cube is 4 wide with its centre at x = 30, so it reaches from 28 to 32.
    auto other = loaded(TestSupport::cube(4, 30, 0));
    object->addMesh(other.get(), true);
    QCOMPARE(object->getMeshCount(), 2);
    QCOMPARE(*object->getMeshByInd(1)->getInitVertexes(), *other->getLastMesh()->getInitVertexes());
    float w;
    // Outputs that are not wanted may be null.
    object->getSize(&w, nullptr, nullptr);
    QCOMPARE(w, 37.0f); // -5 .. 32: both meshes count for the bounds
    object->deleteLastMesh();
    object->deleteLastMesh();
    object->deleteLastMesh(); // nothing left: no effect
    QCOMPARE(object->getMeshCount(), 0);
    QVERIFY(!object->getLastMesh());
    // A full pass over an object without meshes has to be harmless, since the list can be emptied
    // before new meshes arrive.
    object->processMatrix(false);
    QVERIFY(object->createNewMesh() == object->getLastMesh());
}

void tst_printableObject::loadKeepsFilePlace()
{
    // The centre of the box in x and y, (20, 30), becomes the position, so the model keeps its
    // place from the file. In height it is set down: the bottom moves from 5 to 0.
    auto object = loaded(TestSupport::box(10, 20, 5, 30, 40, 25));
    float x, y, z;
    object->getInitSize(&x, &y, &z);
    QCOMPARE(glm::vec3(x, y, z), glm::vec3(20, 20, 20));
    object->getPosition(&x, &y);
    QCOMPARE(glm::vec2(x, y), glm::vec2(20, 30));
    const Bounds b = placedBounds(*object->getLastMesh());
    QCOMPARE(b.lo, glm::vec3(10, 20, 0));
    QCOMPARE(b.hi, glm::vec3(30, 40, 20));
    // The circle's radius is half the space diagonal of the box: three sides of 20 give sqrt(3 *
    // 400) / 2, about 17.32.
    QVERIFY(std::fabs(object->getBoundaryCircle() - std::sqrt(1200.0f) / 2) < 1e-4f);
    // Normals were computed for the loaded facets.
    QCOMPARE(object->getLastMesh()->getNormals()->at(0), glm::vec3(0, 0, 1));
}

void tst_printableObject::movesShiftOnce()
{
    auto object = loaded(TestSupport::cube(10));
    float w, d, h;
    object->getSize(&w, &d, &h);
    const float circle = object->getBoundaryCircle();
    object->setPosition(40, -15, true);
    const QVector<glm::vec3> once = *object->getLastMesh()->getTransformedVertexes();
    // Setting the same position again must change nothing. If the shift were added to the vertices
    // without regard to where they already stand, this second call would move them twice.
    object->setPosition(40, -15, true);
    QCOMPARE(*object->getLastMesh()->getTransformedVertexes(), once);
    const Bounds b = placedBounds(*object->getLastMesh());
    // The 10 mm cube is centred on (40, -15), so it spans 35 to 45 and -20 to -10.
    QCOMPARE(b.lo, glm::vec3(35, -20, 0));
    QCOMPARE(b.hi, glm::vec3(45, -10, 10));
    float w2, d2, h2;
    object->getSize(&w2, &d2, &h2);
    QCOMPARE(glm::vec3(w2, d2, h2), glm::vec3(w, d, h));
    QCOMPARE(object->getBoundaryCircle(), circle);
    // A position set without applying it takes effect with the next pass.
    object->setPosition(0, 0, false);
    QCOMPARE(*object->getLastMesh()->getTransformedVertexes(), once);
    // resetScale leaves the scale at 1 but runs the full pass, which picks up the stored position
    // (0, 0).
    object->resetScale();
    QVERIFY(near(placedBounds(*object->getLastMesh()).lo, glm::vec3(-5, -5, 0)));
}

void tst_printableObject::rotationThenScale()
{
    auto object = loaded(TestSupport::box(0, 0, 0, 10, 20, 30));
    // The rotation is just stored here. The setScale call with true then applies both in one pass.
    object->setRotation(0, 0, 90, false);
    object->setScale(2.0f, 1.0f, 1.0f, true);
    float w, d, h;
    object->getSize(&w, &d, &h);
    // Turned first (20 x 10 x 30), then stretched along the platform's x.
    QVERIFY2(near(glm::vec3(w, d, h), glm::vec3(40, 10, 30)), str(glm::vec3(w, d, h)));
    const Bounds b = placedBounds(*object->getLastMesh());
    // The centre stays at (5, 10) while half the width grows to 20 and half the depth becomes 5,
    // which puts the near corner at (-15, 5).
    QVERIFY(near(b.lo, glm::vec3(5 - 20, 10 - 5, 0)));
    float sx, sy, sz;
    object->getScale(&sx, &sy, &sz);
    QCOMPARE(glm::vec3(sx, sy, sz), glm::vec3(2, 1, 1));
    // With the uniform flag off, one axis is changed and the others keep their factors. The value
    // replaces the old factor and is not multiplied with it.
    object->setScale(3, 'y', false, true);
    object->getScale(&sx, &sy, &sz);
    QCOMPARE(glm::vec3(sx, sy, sz), glm::vec3(2, 3, 1));
    object->setScale(0.5f, 'q', true, true); // uniform ignores the axis
    object->getScale(&sx, &sy, &sz);
    QCOMPARE(glm::vec3(sx, sy, sz), glm::vec3(0.5f));
}

void tst_printableObject::rotationMatrix()
{
    printableObject object(QStringLiteral("m.stl"));
    // The object has no facets, yet its matrix is kept up to date like that of a filled one.
    object.setRotation(0, 0, 90, true);
    float m[9];
    object.getMatrix(m);
    // The nine values run column by column. The first column says where the x axis goes, here to
    // (0, 1, 0), which is a quarter turn counter-clockwise seen from above.
    const float expected[9] = { 0, 1, 0, -1, 0, 0, 0, 0, 1 };
    for (int i = 0; i < 9; ++i)
        QVERIFY2(std::fabs(m[i] - expected[i]) < 1e-6f, QByteArray::number(i));

    // x then y then z: the quaternion of the three angles, not separate turns in another order.
    object.setRotation(90, 90, 0, true);
    object.getMatrix(m);
    // The y axis tells the orders apart: turning about x takes it to (0, 0, 1), and turning about
    // y takes that to (1, 0, 0). With y first it would stay put and then end at (0, 0, 1).
    const glm::vec3 turned
        = glm::mat3(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]) * glm::vec3(0, 1, 0);
    QVERIFY2(near(turned, glm::vec3(1, 0, 0)), str(turned));
}

// getRotation reports whole degrees, with halves rounded away from zero. Code that needs the exact
// angle has to use getRotationState, which keeps the fraction.
void tst_printableObject::roundedAngles_data()
{
    QTest::addColumn<float>("degrees");
    QTest::addColumn<float>("reported");
    QTest::newRow("30") << 30.0f << 30.0f;
    QTest::newRow("1.5 rounds up") << 1.5f << 2.0f;
    QTest::newRow("-1.5 rounds away from zero") << -1.5f << -2.0f;
    QTest::newRow("0.4") << 0.4f << 0.0f;
    QTest::newRow("-179.6") << -179.6f << -180.0f;
}

void tst_printableObject::roundedAngles()
{
    QFETCH(float, degrees);
    QFETCH(float, reported);
    printableObject object(QStringLiteral("r.stl"));
    object.setRotation(degrees, 'x', false);
    // The axis letter is accepted in either case.
    object.setRotation(degrees, 'Y', false);
    float x, y, z;
    object.getRotation(&x, &y, &z);
    QCOMPARE(x, reported);
    QCOMPARE(y, reported);
    QCOMPARE(z, 0.0f);
}

void tst_printableObject::unknownAxisStillRebuilds()
{
    auto object = loaded(TestSupport::cube(10));
    object->setRotation(30, 'z', true);
    // One placed vertex is spoiled after this copy is taken. The unknown axis leaves the angles
    // alone, but the pass still rebuilds the placed vertices from the initial ones, so the spoiled
    // vertex must come back.
    const QVector<glm::vec3> placed = *object->getLastMesh()->getTransformedVertexes();
    (*object->getLastMesh()->getTransformedVertexes())[0] = glm::vec3(99);
    object->setRotation(90, 'q', true);
    float x, y, z;
    object->getRotation(&x, &y, &z);
    QCOMPARE(glm::vec3(x, y, z), glm::vec3(0, 0, 30));
    QCOMPARE(*object->getLastMesh()->getTransformedVertexes(), placed);
}

void tst_printableObject::scaleToFit_data()
{
    QTest::addColumn<glm::vec3>("platform");
    QTest::addColumn<float>("positionX");
    QTest::addColumn<float>("factor");
    // The cube is 20 wide and the platform is centred on the origin. Half the depth is 300, and
    // 300 / 10 = 30 is the smallest ratio.
    QTest::newRow("centre, limited by depth") << glm::vec3(1000, 600, 1000) << 0.0f << 30.0f;
    // From x = -350 the near edge at -500 is 150 away, and 150 / 10 = 15. That is less than the 30
    // allowed by the depth.
    QTest::newRow("off centre, limited by the near edge")
        << glm::vec3(1000, 600, 1000) << -350.0f << 15.0f;
    // At x = 600 the centre lies beyond the edge at 500, so the distance on that side would be
    // negative. It is left out, and the depth sets the factor again.
    QTest::newRow("past the edge: that side is ignored")
        << glm::vec3(1000, 600, 1000) << 600.0f << 30.0f;
    // The object stands on the platform, so the whole height counts and not half of it: 100 / 20 =
    // 5.
    QTest::newRow("limited by height") << glm::vec3(1000, 600, 100) << 0.0f << 5.0f;
    QTest::newRow("no platform: scale kept") << glm::vec3(0, 0, 0) << 0.0f << 2.0f;
    // NaN fails every ordered comparison, so a size check has to be written so that NaN does not
    // slip through as a usable limit.
    QTest::newRow("not a number: scale kept") << glm::vec3(NAN, NAN, NAN) << 0.0f << 2.0f;
    QTest::newRow("negative: scale kept") << glm::vec3(-10, -10, -10) << 0.0f << 2.0f;
}

void tst_printableObject::scaleToFit()
{
    QFETCH(glm::vec3, platform);
    QFETCH(float, positionX);
    QFETCH(float, factor);
    auto object = loaded(TestSupport::cube(20));
    object->setPosition(positionX, 0, true);
    object->setScale(2.0f, 2.0f, 2.0f, true);
    // The address of x serves as an array of three floats, since a vec3 stores x, y and z one
    // after the other.
    object->scaleUpTo(&platform.x);
    float sx, sy, sz;
    object->getScale(&sx, &sy, &sz);
    QCOMPARE(glm::vec3(sx, sy, sz), glm::vec3(factor));
    // A second call gives the same factor, which shows that the result is computed from the
    // initial size and not from the size already scaled.
    object->scaleUpTo(&platform.x);
    object->getScale(&sx, nullptr, nullptr);
    QCOMPARE(sx, factor);
    float w;
    object->getSize(&w, nullptr, nullptr);
    QVERIFY(std::isfinite(w) && w > 0);
}

void tst_printableObject::layFlatLevelsATiltedBox_data()
{
    QTest::addColumn<float>("tilt");
    QTest::newRow("rising toward +x") << -20.0f;
    QTest::newRow("rising toward -x") << 20.0f;
    QTest::newRow("slight") << 3.0f;
}

void tst_printableObject::layFlatLevelsATiltedBox()
{
    QFETCH(float, tilt);
    // A 40 x 30 x 10 box turned about y in its own file.
    TestSupport::Triangles t = TestSupport::box(0, 0, 0, 40, 30, 10);
    // With a tilt of -20 the sine is about -0.342, so the corner at x = 40 rises to z = 0.342 *
    // 40, about 13.7. That is the case rising toward +x.
    const float c = std::cos(glm::radians(tilt)), s = std::sin(glm::radians(tilt));
    for (size_t i = 0; i < t.size(); i += 3) {
        const float x = t[i], z = t[i + 2];
        t[i] = c * x + s * z;
        t[i + 2] = -s * x + c * z;
    }
    auto object = loaded(t);
    const QVector<glm::vec3> before = *object->getLastMesh()->getTransformedVertexes();

    // With false as first argument layFlat reports the turn it would make and leaves the model
    // alone. The 99s make sure that the outputs are really written.
    float x = 99, y = 99, z = 99;
    object->layFlat(false, &x, &y, &z);
    // The sizes of the angles are compared without their signs, so this check does not settle the
    // direction; the levelled box further down does.
    QVERIFY2(std::fabs(std::fabs(x) - std::fabs(tilt)) < 0.05f, QByteArray::number(x));
    QCOMPARE(z, 0.0f);
    QVERIFY(std::isfinite(y));
    QCOMPARE(*object->getLastMesh()->getTransformedVertexes(), before);

    float ax = 99, ay = 99, az = 99;
    object->layFlat(true, &ax, &ay, &az);
    QCOMPARE(glm::vec3(ax, ay, az), glm::vec3(99)); // outputs not written
    float rx, ry, rz;
    object->getRotation(&rx, &ry, &rz);
    // The turn goes into the rotation matrix while the angles read zero, so the angles alone
    // cannot describe a model that was laid flat.
    QCOMPARE(glm::vec3(rx, ry, rz), glm::vec3(0));
    // The large face now lies on the platform: the two bottom facets and the
    // three lower corners of each pair of side facets.
    int onPlatform = 0;
    for (const glm::vec3 &v : *object->getLastMesh()->getTransformedVertexes())
        if (std::fabs(v.z) < 1e-3f)
            ++onPlatform;
    QCOMPARE(onPlatform, 6 + 4 * 3);
    float w, d, h;
    object->getSize(&w, &d, &h);
    // The box has its own 40 x 30 x 10 back, so the tilt from the file is really gone and not just
    // hidden in the bounds.
    QVERIFY2(near(glm::vec3(w, d, h), glm::vec3(40, 30, 10), 1e-3f), str(glm::vec3(w, d, h)));
}

void tst_printableObject::layFlatSmallModel()
{
    // Every corner lies within 5 mm of the lowest one (diagonal 4.33 mm).
    auto object = loaded(TestSupport::cube(2.5f));
    object->setRotation(10, 'x', true);
    const QVector<glm::vec3> before = *object->getLastMesh()->getTransformedVertexes();
    float x = 7, y = 7, z = 7;
    // The message is required as well as silenced: the slot fails when it does not appear. It
    // marks the early way out, on which the outputs keep their 7s.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("return 1"));
    object->layFlat(false, &x, &y, &z);
    QCOMPARE(glm::vec3(x, y, z), glm::vec3(7));
    QCOMPARE(*object->getLastMesh()->getTransformedVertexes(), before);
    float rx;
    object->getRotation(&rx, nullptr, nullptr);
    QCOMPARE(rx, 10.0f);
}

void tst_printableObject::copyObjectCopiesTransformAndRange()
{
    // The first cube fills vertices 0 to 35 and the second 36 to 71. The range 36 to 72 below
    // therefore names exactly the second one, with the end not included.
    auto source = loaded(TestSupport::cube(10) + TestSupport::cube(4, 20, 0));
    source->setRotation(0, 0, 45, false);
    source->setScale(2.0f, 2.0f, 2.0f, false);
    source->setPosition(-30, 12, true);
    source->setColorIndex(3);
    source->setCopiedFromID(5);
    supportSettings s = columnSettings();
    source->createSupport(glm::vec4(-30, 12, 5, 0), &s);

    printableObject part(QStringLiteral("other.stl"));
    part.copyObject(source.get(), 36, 72);
    QCOMPARE(part.getFileName(), source->getFileName());
    QCOMPARE(part.getLastMesh()->getVertexCount(), 36);
    // Compared without tolerance: the copy takes over the placed vertices as they are and must not
    // recompute them in a way that rounds differently.
    for (int i = 0; i < 36; ++i)
        QCOMPARE(part.getLastMesh()->getTransformedVertexes()->at(i),
                 source->getLastMesh()->getTransformedVertexes()->at(36 + i));
    float a[9], b[9];
    source->getMatrix(a);
    part.getMatrix(b);
    for (int i = 0; i < 9; ++i)
        QCOMPARE(b[i], a[i]);
    float x, y;
    part.getPosition(&x, &y);
    QCOMPARE(glm::vec2(x, y), glm::vec2(-30, 12));
    // The circle is the one of the whole source, not of the small cube that was copied.
    // fitBoundsToVertices is the call that measures the copy anew.
    QCOMPARE(part.getBoundaryCircle(), source->getBoundaryCircle());
    // Identity, colour and columns are the caller's business.
    QVERIFY(part.getID() != source->getID());
    QCOMPARE(part.getColorIndex(), 0);
    QCOMPARE(part.getCopiedFromID(), 0);
    QCOMPARE(part.getSupportCount(), 0);

    printableObject whole { QString() };
    // The pair -1, -1 stands for the whole mesh.
    whole.copyObject(source.get(), -1, -1);
    QCOMPARE(whole.getLastMesh()->getVertexCount(), 72);
    // The copy moves like its source.
    whole.setPosition(0, 0, true);
    const Bounds bw = placedBounds(*whole.getLastMesh());
    QVERIFY(std::fabs((bw.lo.x + bw.hi.x) / 2) < 1e-3f);
}

void tst_printableObject::emptyObjectIsHarmless()
{
    printableObject object(QStringLiteral("empty.stl"));
    object.postProcessAfterLoad();
    object.setRotation(0, 0, 45, true);
    float platform[3] = { 100, 100, 100 };
    // There is no size to divide by here, so the scale has to stay at 1 instead of becoming
    // infinite.
    object.scaleUpTo(platform);
    object.layFlat(true, nullptr, nullptr, nullptr);
    float w = -1;
    // Reported as 0, so the inside-out bounds of an empty mesh do not reach the caller. The -1
    // shows that the value was written.
    object.getSize(&w, nullptr, nullptr);
    QCOMPARE(w, 0.0f);
    float sx;
    object.getScale(&sx, nullptr, nullptr);
    QCOMPARE(sx, 1.0f);
}

void tst_printableObject::columnsFollowPlacementChanges()
{
    auto object = loaded(shelf());
    supportSettings s = columnSettings();
    float px, py;
    object->getPosition(&px, &py);
    CSupportObject *column = object->createSupport(glm::vec4(20, 10, 5, 0), &s);
    // A column stores its place relative to the object's position. With the position at (15, 10),
    // the column at (20, 10) is kept as (5, 0).
    QCOMPARE(column->getSupportPos(), glm::vec2(20 - px, 10 - py));
    QVERIFY(glm::length(axisOf(column) - glm::vec2(20, 10)) < 1e-5f);

    // A move takes the column along.
    object->setPosition(px + 7, py - 3, true);
    QVERIFY(glm::length(axisOf(column) - glm::vec2(27, 7)) < 1e-4f);
    // Re-transforms where the object stays leave it where it stands.
    object->setScale(1.5f, 1.5f, 1.5f, true);
    object->resetScale();
    object->setRotation(0, 0, 30, true);
    object->resetRotation();
    float platform[3] = { 1000, 600, 1000 };
    object->scaleUpTo(platform);
    object->resetScale();
    // Scaling and turning act on the model and not on its columns: their place depends on the
    // object's position alone. The tolerance is wider because several passes went before.
    QVERIFY2(glm::length(axisOf(column) - glm::vec2(27, 7)) < 1e-3f,
             str(glm::vec3(axisOf(column), 0)));
    // A position set earlier and applied by a full pass moves it by that change.
    object->setPosition(px, py, false);
    // The stored position is applied by the pass that this call runs, though the angles themselves
    // stay at zero. The columns have to take the same step as the vertices.
    object->setRotation(0, 0, 0, true);
    QVERIFY(glm::length(axisOf(column) - glm::vec2(20, 10)) < 1e-3f);
    // The column still stands under the same point of the model.
    const Bounds b = placedBounds(*object->getLastMesh());
    QVERIFY(near(b.lo, glm::vec3(0, 0, 0), 1e-3f));
}

void tst_printableObject::automaticColumnsNeedAnalysers()
{
    auto object = loaded(shelf());
    profile live;
    *live.getSupportSettings() = columnSettings();
    // Automatic columns ask the support analysers, which exist while support editing is open.
    // Without them the call creates nothing and does not fail.
    object->createAllSupport(&live);
    QCOMPARE(object->getSupportCount(), 0); // support editing not open

    object->updateSupportHelper(true);
    QCOMPARE(object->getSupportHelperCount(), 1);
    object->createAllSupport(&live);
    // The arm's underside is 20 x 20 mm and the rods are 3 mm apart, which leaves room for about
    // six each way. The bound is loose so that the exact grid may change.
    QVERIFY(object->getSupportCount() > 20);
    float px, py;
    object->getPosition(&px, &py);
    for (int i = 0; i < object->getSupportCount(); ++i) {
        const CSupportObject *column = object->getSupportObjByInd(i);
        // The underside lies at z = 5 and nothing is below it but the platform, so the columns
        // reach from 0 to 5.
        QCOMPARE(column->getLength(), 5.0f);
        QCOMPARE(column->getZ0(), 0.0f);
        // getSupportPos is relative, so the object's position is added to get platform
        // coordinates, where the arm covers x from 10 to 30.
        const glm::vec2 at = column->getSupportPos() + glm::vec2(px, py);
        QVERIFY(at.x > 10.0f && at.x <= 30.0f);
        QCOMPARE(column->getSupportSettings()->DistanceBetweenRod, 3.0);
        QCOMPARE(column->getSupportSettings()->SectionalShape, 2);
    }
    // The columns keep their copy when the profile changes.
    live.getSupportSettings()->SectionalShape = 0;
    QCOMPARE(object->getSupportObjByInd(0)->getSupportSettings()->SectionalShape, 2);
    object->updateSupportHelper(false);
    QCOMPARE(object->getSupportHelperCount(), 0);
    object->removeAllSupport();
    QVERIFY(!object->isObjectHasSupport());
}

void tst_printableObject::pickedColumnAsksMeshesInOrder()
{
    // First mesh: a plain cube; second mesh: the shelf, whose arm overhangs.
    auto object = loaded(TestSupport::cube(8, -40, 0));
    auto second = loaded(shelf());
    object->addMesh(second.get(), true);
    // One analyser is built for each mesh, and the object asks them in turn until one finds an
    // overhang at the point.
    object->updateSupportHelper(true);
    QCOMPARE(object->getSupportHelperCount(), 2);
    supportSettings s = columnSettings();

    glm::vec4 rod;
    // Points are in placed coordinates; find the arm's underside there.
    const Bounds arm = placedBounds(*object->getMeshByInd(1));
    // Five in from the outer end and midway across lies well inside the arm, away from edges where
    // a hit would depend on rounding.
    const float x = arm.hi.x - 5, y = (arm.lo.y + arm.hi.y) / 2;
    QVERIFY(object->getRodCoordinates(x, y, 4.95f, &rod));
    // The result holds x, y, the height of the overhang and the height of the surface below it.
    // Picked from underneath, that surface is the platform at 0.
    QCOMPARE(rod, glm::vec4(x, y, 5, 0));
    // Picked just above the underside, the underside itself is the surface below.
    QVERIFY(object->getRodCoordinates(x, y, 5.1f, &rod));
    QCOMPARE(rod, glm::vec4(x, y, 5, 5));
    // Cleared first, so that the equal result must come from this second form of the call and not
    // be left over from the last one.
    rod = glm::vec4(0);
    QVERIFY(object->getRodCoordinates(&rod, x, y, 5.1f));
    QCOMPARE(rod, glm::vec4(x, y, 5, 5));
    // The height 8 lies inside the arm, 3 mm from its underside. That is too far to count as a
    // pick, so no column is made either.
    QVERIFY(!object->getRodCoordinates(x, y, 8.0f, &rod));
    QVERIFY(!object->createSupport(x, y, 8.0f, &s));
    CSupportObject *column = object->createSupport(x, y, 5.0f, &s);
    QVERIFY(column);
    QCOMPARE(object->getSupportCount(), 1);
    QCOMPARE(column->getLength(), 5.0f);
    QVERIFY(glm::length(axisOf(column) - glm::vec2(x, y)) < 1e-4f);
}

void tst_printableObject::analysersFollowMeshList()
{
    // Support editing open while a dual-extrusion merge is made and undone.
    auto object = loaded(TestSupport::cube(8, -40, 0));
    auto second = loaded(shelf());
    object->updateSupportHelper(true);
    QCOMPARE(object->getSupportHelperCount(), 1);
    // Support editing is open, so the new mesh gets its analyser at once and can be picked without
    // another updateSupportHelper call.
    object->addMesh(second.get(), true);
    QCOMPARE(object->getSupportHelperCount(), 2);
    const Bounds arm = placedBounds(*object->getMeshByInd(1));
    const float x = arm.hi.x - 5, y = (arm.lo.y + arm.hi.y) / 2;
    glm::vec4 rod;
    QVERIFY(object->getRodCoordinates(x, y, 5.0f, &rod));

    // The analyser of a deleted mesh must not be asked about its vertices.
    object->deleteLastMesh();
    QCOMPARE(object->getSupportHelperCount(), 1);
    // The same point found the arm a moment ago. Now just the cube is left, and nothing overhangs
    // there.
    QVERIFY(!object->getRodCoordinates(x, y, 5.0f, &rod));
    supportSettings s = columnSettings();
    QVERIFY(!object->createSupport(x, y, 5.0f, &s));

    // With support editing closed nothing is built behind the caller's back.
    object->updateSupportHelper(false);
    object->addMesh(second.get(), true);
    QCOMPARE(object->getSupportHelperCount(), 0);
}

// A point just under the first downward face above the platform of the
// object's first mesh, in placed coordinates (false when there is none).
bool underArm(const printableObject &object, glm::vec3 *out)
{
    const mesh *m = object.getMeshByInd(0);
    const glm::vec3 *v = m->getTransformedVertexes()->constData();
    // Stops at the vertex count and not at the end of the vector, so facets hidden by a lowered
    // count are not found.
    for (int i = 0; i + 2 < m->getVertexCount(); i += 3) {
        // The edges are taken in reverse order, so a downward facet gives +z. For the corners
        // (0,0,0), (0,1,0), (1,0,0) the usual product points to -z and this one to +z.
        const glm::vec3 n = glm::normalize(glm::cross(v[i + 2] - v[i], v[i + 1] - v[i]));
        const glm::vec3 c = (v[i] + v[i + 1] + v[i + 2]) / 3.0f;
        // Faces at a height of 1 or less are taken for the model's own bottom and skipped. The
        // point returned is 0.05 below the face, close enough to be picked.
        if (n.z > 0.9f && c.z > 1.0f) {
            *out = c - glm::vec3(0, 0, 0.05f);
            return true;
        }
    }
    return false;
}

// The second column says whether the arm can still be found after the change. It is false when the
// lowered vertex count leaves the arm out.
void tst_printableObject::analysersFollowTheirMesh_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("armShown");
    QTest::newRow("moved") << "move" << true;
    QTest::newRow("pushed away by another object") << "push" << true;
    QTest::newRow("turned") << "rotate" << true;
    QTest::newRow("scaled") << "scale" << true;
    QTest::newRow("laid out again by a full pass") << "pass" << true;
    QTest::newRow("arm hidden behind the vertex count") << "count" << false;
}

void tst_printableObject::analysersFollowTheirMesh()
{
    QFETCH(QString, change);
    QFETCH(bool, armShown);
    // Mesh: the shelf first, then a separate cube (hidden for "count": the
    // shelf's part then ends before it, as after a split).
    scene sc;
    auto *object = new printableObject(QStringLiteral("part.stl"));
    // The cube comes first for "count", because lowering the count cuts from the end. Its 36
    // vertices stay and the shelf behind them disappears.
    load(*object, change == "count" ? TestSupport::cube(6, -30, 0) + shelf()
                                    : shelf() + TestSupport::cube(6, -30, 0));
    sc.appendNewObject(object, true);
    object->updateSupportHelper(true); // support editing opens
    glm::vec3 old;
    QVERIFY(underArm(*object, &old));
    glm::vec4 rod;
    // Makes sure the spot worked before the change, or the later refusal at the same spot would
    // prove nothing.
    QVERIFY(object->getRodCoordinates(old.x, old.y, old.z, &rod));

    float px, py;
    object->getPosition(&px, &py);
    if (change == "move") {
        object->setPosition(px + 40, py - 25, true);
    } else if (change == "push") {
        auto *other = new printableObject(QStringLiteral("other.stl"));
        load(*other, TestSupport::cube(20));
        // Placed right on top of the first object, so that pushFree has to separate the two.
        other->setPosition(px, py, true);
        sc.appendNewObject(other, true);
        sc.pushFree(false);
    } else if (change == "rotate") {
        // Half a turn puts the arm on the other side of the object's centre, away from the old
        // spot.
        object->setRotation(0, 0, 180, true);
    } else if (change == "scale") {
        object->setScale(2, 'a', true, true);
    } else if (change == "pass") {
        // Stored without being applied, so it is the full pass on the next line that moves the
        // vertices. The analysers have to notice that way of moving too.
        object->setPosition(px - 30, py, false);
        object->processMatrix(false);
    } else if (change == "count") {
        // Keeps just the cube's 36 vertices. Its one downward face stands on the platform, so no
        // overhang is left to find.
        object->getMeshByInd(0)->setVetexCount(36);
        object->processMatrix(true);
    }

    glm::vec3 now;
    QCOMPARE(underArm(*object, &now), armShown);
    // An analyser still working with the old vertices would answer here, at a place the arm has
    // left.
    QVERIFY2(!object->getRodCoordinates(old.x, old.y, old.z, &rod), str(glm::vec3(rod)));
    if (armShown) {
        QVERIFY2(glm::length(now - old) > 1.0f, str(now));
        QVERIFY(object->getRodCoordinates(now.x, now.y, now.z, &rod));
        // The picked point was set 0.05 under the face, so the reported top has to be that much
        // higher than the point.
        QVERIFY(std::fabs(rod.z - (now.z + 0.05f)) < 1e-3f);
    }

    // Automatic columns stand under the object where it is now.
    supportSettings s = columnSettings();
    object->createAllSupport(&s);
    QCOMPARE(object->getSupportCount() > 0, armShown);
    const Bounds placed = placedBounds(*object->getMeshByInd(0));
    for (int i = 0; i < object->getSupportCount(); ++i) {
        // The height is set to the bottom of the bounds, so the clamp below tests x and y alone: a
        // column inside the bounds is not changed by it.
        const glm::vec3 at(axisOf(object->getSupportObjByInd(i)), placed.lo.z);
        QVERIFY2(near(glm::clamp(at, placed.lo, placed.hi), at, 1e-3f), str(at));
    }
}

void tst_printableObject::fitBoundsToCopiedRange()
{
    // Two bodies: a 10 mm cube and a 4 mm cube beside it.
    auto source = loaded(TestSupport::cube(10) + TestSupport::cube(4, 20, 0));
    source->setPosition(50, -20, true);
    printableObject part(QStringLiteral("part.stl"));
    part.copyObject(source.get(), 36, 72);
    // Until this call the part carries the measures of the whole source. It measures the copied
    // vertices, makes them the new bounds and lays the part out again.
    part.fitBoundsToVertices();
    float w, d, h;
    part.getInitSize(&w, &d, &h);
    QCOMPARE(glm::vec3(w, d, h), glm::vec3(4, 4, 4));
    part.getSize(&w, &d, &h);
    QCOMPARE(glm::vec3(w, d, h), glm::vec3(4, 4, 4));
    // The small cube now stands centred on the part's position.
    const Bounds b = placedBounds(*part.getLastMesh());
    // The 4 mm cube is centred on (50, -20), so it reaches 2 to each side: 48 to 52 and -22 to
    // -18.
    QVERIFY2(near(b.lo, glm::vec3(48, -22, 0), 1e-3f), str(b.lo));
    QVERIFY2(near(b.hi, glm::vec3(52, -18, 4), 1e-3f), str(b.hi));

    // Measured only, for a caller that lays the part out next: the scene's
    // batch append places it by its own size and moves its vertices there.
    auto *later = new printableObject(QStringLiteral("later.stl"));
    later->copyObject(source.get(), 36, 72);
    const Bounds copied = placedBounds(*later->getLastMesh());
    later->fitBoundsToVertices(false);
    later->getSize(&w, &d, &h);
    QCOMPARE(glm::vec3(w, d, h), glm::vec3(4, 4, 4));
    // With an eps of 0 the corner must not have moved at all: the size is already new, but the
    // vertices still stand where they were copied.
    QVERIFY(near(placedBounds(*later->getLastMesh()).lo, copied.lo, 0.0f));
    scene sc;
    sc.setMachineSize(205, 205, 200);
    auto *first = new printableObject(QStringLiteral("first.stl"));
    load(*first, TestSupport::cube(10));
    sc.appendNewObject(first, false);
    sc.appendNewObjects({ later });
    float px, py;
    later->getPosition(&px, &py);
    const Bounds placed = placedBounds(*later->getLastMesh());
    // The middle lies at z = 2 because the cube is 4 high and stands on the platform. In x and y
    // the vertices have to agree with the position the scene gave.
    QVERIFY2(near((placed.lo + placed.hi) / 2.0f, glm::vec3(px, py, 2), 1e-3f), str(placed.lo));
    // Had the scene used the size of the whole source, or left the vertices behind, the part's
    // place and its vertices would not match this test.
    QVERIFY(!sc.checkHit(first, later));
}

void tst_printableObject::removeAndCopyColumns()
{
    auto object = loaded(TestSupport::cube(10));
    auto other = loaded(TestSupport::cube(10));
    supportSettings s = columnSettings();
    CSupportObject *a = object->createSupport(glm::vec4(1, 1, 5, 0), &s);
    CSupportObject *b = object->createSupport(glm::vec4(2, 2, 6, 1), &s);
    CSupportObject *foreign = other->createSupport(glm::vec4(3, 3, 7, 0), &s);
    QCOMPARE(object->getSupportObjByInd(object->getSupportCount()), nullptr);
    QCOMPARE(object->getSupportObjByInd(-1), nullptr);

    // A column of another object is ignored: it is neither removed from its owner nor counted
    // here.
    object->removeSupport(foreign);
    QCOMPARE(object->getSupportCount(), 2);
    QCOMPARE(other->getSupportCount(), 1);
    object->removeSupport(a);
    QCOMPARE(object->getSupportCount(), 1);
    QCOMPARE(object->getSupportObjByInd(0), b);

    other->setPosition(50, 50, true);
    auto copy = loaded(TestSupport::cube(10));
    copy->copySupport(other.get());
    QCOMPARE(copy->getSupportCount(), 1);
    // The column moved with its owner to (53, 53), and the copy puts it at the same place on the
    // platform although the copy's own object stands at the origin.
    QVERIFY(glm::length(axisOf(copy->getSupportObjByInd(0)) - axisOf(foreign)) < 1e-4f);
    QCOMPARE(copy->getSupportObjByInd(0)->getLength(), 7.0f);

    QVector<glm::vec2> rel { { 1, 2 }, { -3, 4 } };
    QVector<float> tops { 9, 8 }, feet { 0, 2 };
    QVector<supportSettings> settings { s, s };
    // Settings are given per column. Changing just the second shows that they are not all taken
    // from the first entry.
    settings[1].SectionalShape = 1;
    QVector<CSupportObject *> made;
    copy->restoreSupport(glm::vec2(10, 10), &rel, &tops, &feet, &settings, &made);
    QCOMPARE(made.size(), 2);
    QCOMPARE(copy->getSupportCount(), 3);
    // The new columns are added behind the copied one at index 0, and the list of made columns
    // follows the order of the input.
    QCOMPARE(made[1], copy->getSupportObjByInd(2));
    QCOMPARE(made[1]->getSupportSettings()->SectionalShape, 1);
    // The offsets count from the position passed in, (10, 10), and not from where the object
    // stands: (10 + 1, 10 + 2) is (11, 12).
    QVERIFY(glm::length(axisOf(made[0]) - glm::vec2(11, 12)) < 1e-5f);
}

void tst_printableObject::rotationStateRestoresLayFlat()
{
    // A tilted box: lay flat turns it while its angles read zero.
    TestSupport::Triangles t = TestSupport::box(0, 0, 0, 40, 30, 10);
    const float c = std::cos(glm::radians(20.0f)), s = std::sin(glm::radians(20.0f));
    for (size_t i = 0; i < t.size(); i += 3) {
        const float x = t[i], z = t[i + 2];
        t[i] = c * x + s * z;
        t[i + 2] = -s * x + c * z;
    }
    auto object = loaded(t);
    object->setRotation(12.5f, 'z', true);
    const printableObject::RotationState before = object->getRotationState();
    // The state keeps radians without rounding. Going through getRotation would turn 12.5 into 13
    // degrees, and undoing a turn would miss the old placement.
    QCOMPARE(before.radians.z, 12.5f * 0.017453292f); // not whole degrees
    const QVector<glm::vec3> placedBefore = *object->getLastMesh()->getTransformedVertexes();

    object->layFlat(true, nullptr, nullptr, nullptr);
    const printableObject::RotationState flat = object->getRotationState();
    const QVector<glm::vec3> placedFlat = *object->getLastMesh()->getTransformedVertexes();
    QCOMPARE(flat.radians, glm::vec3(0));
    // Angles of zero with a matrix that is not the identity: this is why the state has to carry
    // both.
    QVERIFY(flat.matrix != glm::mat4(1.0f));

    object->setRotationState(before, true);
    // Equal without tolerance, so going back and forth between states does not let rounding errors
    // build up.
    QCOMPARE(*object->getLastMesh()->getTransformedVertexes(), placedBefore);
    object->setRotationState(flat, true);
    QCOMPARE(*object->getLastMesh()->getTransformedVertexes(), placedFlat);
    // Without apply only the state changes.
    object->setRotationState(before, false);
    QCOMPARE(*object->getLastMesh()->getTransformedVertexes(), placedFlat);
    QCOMPARE(object->getRotationState().matrix, before.matrix);
}

void tst_printableObject::takenColumnComesBackInPlace()
{
    auto object = loaded(shelf());
    auto other = loaded(shelf());
    supportSettings s = columnSettings();
    CSupportObject *a = object->createSupport(glm::vec4(12, 5, 5, 0), &s);
    CSupportObject *b = object->createSupport(glm::vec4(20, 10, 5, 0), &s);
    CSupportObject *c = object->createSupport(glm::vec4(28, 15, 5, 0), &s);
    QVERIFY(a->getID() < b->getID() && b->getID() < c->getID());
    QCOMPARE(object->getSupportObjByID(b->getID()), b);
    QCOMPARE(object->getSupportObjByID(-1), nullptr);
    // For a column that is not its own, takeSupport returns -1 and leaves the lists as they are.
    // Otherwise it returns the index the column had, which insertSupport needs to restore the
    // order.
    QCOMPARE(other->takeSupport(b), -1);

    // Between taking and putting back, the column belongs to the test. release() below hands it to
    // the object again, so it has one owner at a time.
    std::unique_ptr<CSupportObject> taken(b);
    QCOMPARE(object->takeSupport(b), 1);
    QCOMPARE(object->getSupportCount(), 2);
    QCOMPARE(object->getSupportObjByID(b->getID()), nullptr);

    // Back where the object stands now: it moved by (7, -3) meanwhile.
    float px, py;
    object->getPosition(&px, &py);
    object->setPosition(px + 7, py - 3, true);
    object->insertSupport(1, taken.release());
    QCOMPARE(object->getSupportObjByInd(1), b);
    QCOMPARE(object->getSupportObjByInd(2), c);
    // The column was not in the list while the object moved, so its place is worked out on
    // insertion from its stored offset: (20, 10) plus (7, -3) is (27, 7).
    QVERIFY(glm::length(axisOf(b) - glm::vec2(27, 7)) < 1e-4f);
    // The distance to its neighbour c, which made the move in the list, is still (20 - 28, 10 -
    // 15).
    QVERIFY(glm::length(axisOf(b) - axisOf(c) - glm::vec2(-8, -5)) < 1e-4f);
    // Taken and put back where nothing moved, it is unchanged to the bit.
    object->setPosition(px, py, true);
    const QVector<glm::vec3> home = *b->getMesh()->getTransformedVertexes();
    taken.reset(b);
    QCOMPARE(object->takeSupport(b), 1);
    // An index below zero is taken as the front of the list.
    object->insertSupport(-4, taken.release());
    QCOMPARE(object->getSupportObjByInd(0), b);
    QCOMPARE(*b->getMesh()->getTransformedVertexes(), home);
    object->insertSupport(2, b); // already there: not listed twice
    QCOMPARE(object->getSupportCount(), 3);
}

void tst_printableObject::supportFileRoundTrip()
{
    QTemporaryDir dir;
    auto object = loaded(TestSupport::cube(10));
    const QString empty = dir.filePath(QStringLiteral("empty.sup"));
    QVERIFY(object->saveSupportToFile(empty));
    // An object without columns still writes the 12-byte head with a count of 0, and reading such
    // a file back counts as success.
    QCOMPARE(QFileInfo(empty).size(), 12);
    auto fresh = loaded(TestSupport::cube(10));
    QVERIFY(fresh->restoreSupportFromFile(empty));
    QCOMPARE(fresh->getSupportCount(), 0);

    supportSettings s = columnSettings();
    // One third has no exact float, so this value shows the narrowing that the last check of the
    // slot asks for.
    s.BaseDiameter = 1.0 / 3.0;
    object->createSupport(glm::vec4(1, 2, 5, 0), &s);
    s.SectionalShape = 3;
    object->createSupport(glm::vec4(-3, 4, 8, 2.5f), &s);
    s.SectionalShape = 0;
    object->createSupport(glm::vec4(0.25f, -4, 3, 0), &s);
    const QString path = dir.filePath(QStringLiteral("part.sup"));
    QVERIFY(object->saveSupportToFile(path));
    // The head and three columns: 12 + 3 * 44 = 144.
    QCOMPARE(QFileInfo(path).size(), 144);

    QVERIFY(fresh->restoreSupportFromFile(path));
    QCOMPARE(fresh->getSupportCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const CSupportObject *a = object->getSupportObjByInd(i);
        const CSupportObject *b = fresh->getSupportObjByInd(i);
        QCOMPARE(b->getSupportPos(), a->getSupportPos());
        QCOMPARE(b->getLength(), a->getLength());
        QCOMPARE(b->getZ0(), a->getZ0());
        QVERIFY(glm::length(axisOf(b) - axisOf(a)) < 1e-5f);
        const supportSettings &sa = *a->getSupportSettings(), &sb = *b->getSupportSettings();
        QCOMPARE(sb.SectionalShape, sa.SectionalShape);
        // The expected value goes through float and back to double, just as the file does.
        // Comparing with the original double would fail for 1/3.
        QCOMPARE(sb.BaseDiameter, double(float(sa.BaseDiameter)));
        QCOMPARE(sb.RodDiameter, double(float(sa.RodDiameter)));
        QCOMPARE(sb.DistanceBetweenRod, double(float(sa.DistanceBetweenRod)));
    }
    QVERIFY(fresh->getSupportObjByInd(0)->getSupportSettings()->BaseDiameter != 1.0 / 3.0);
}

void tst_printableObject::supportFileLayout()
{
    QTemporaryDir dir;
    // The cube's centre gives the object the position (10, 5), so the column at (12, -3) has to be
    // written as the offset (2, -8).
    auto object = loaded(TestSupport::cube(10, 10, 5));
    supportSettings s = columnSettings();
    object->createSupport(glm::vec4(12, -3, 6, 1), &s);
    const QString path = dir.filePath(QStringLiteral("layout.sup"));
    QVERIFY(object->saveSupportToFile(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.size(), 12 + 44);
    // Reads four little-endian bytes and copies their bits into a float, which works on a machine
    // of any byte order and needs no aligned address.
    auto f32 = [&](int offset) {
        float value;
        const quint32 bits = qFromLittleEndian<quint32>(bytes.constData() + offset);
        std::memcpy(&value, &bits, 4);
        return value;
    };
    // The head is the object's x and y, then the number of columns as a 32-bit integer at offset
    // 8.
    QCOMPARE(f32(0), 10.0f);
    QCOMPARE(f32(4), 5.0f);
    QCOMPARE(qFromLittleEndian<qint32>(bytes.constData() + 8), 1);
    // A column takes eleven 4-byte values: offset x and y, top, bottom, the shape as an integer,
    // then six floats of settings. That makes the 44 bytes, and a change of order would break
    // files already saved.
    QCOMPARE(f32(12), 2.0f);
    QCOMPARE(f32(16), -8.0f);
    QCOMPARE(f32(20), 6.0f);
    QCOMPARE(f32(24), 1.0f);
    QCOMPARE(qFromLittleEndian<qint32>(bytes.constData() + 28), 2);
    QCOMPARE(f32(32), 4.1f);
    QCOMPARE(f32(36), 1.3f);
    QCOMPARE(f32(40), 0.7f);
    QCOMPARE(f32(44), 0.9f);
    QCOMPARE(f32(48), 1.1f);
    QCOMPARE(f32(52), 3.0f);

    // The columns come back where they stood, whatever the object's position now.
    auto moved = loaded(TestSupport::cube(10, -100, 0));
    QVERIFY(moved->restoreSupportFromFile(path));
    // The position comes from the head: (10, 5) plus (2, -8) gives (12, -3), although this object
    // stands at x = -100.
    QVERIFY(glm::length(axisOf(moved->getSupportObjByInd(0)) - glm::vec2(12, -3)) < 1e-5f);
}

void tst_printableObject::damagedSupportFile_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("read");
    // Builds a head with the position (0, 0) and the given count, so that a row differs from a
    // good file in just one respect.
    auto head = [](qint32 count) {
        QByteArray b(12, '\0');
        qToLittleEndian<qint32>(count, b.data() + 8);
        return b;
    };
    QTest::newRow("too short for the head") << QByteArray(7, '\0') << false;
    // The head promises two columns, but the 44 bytes are enough for one. Nothing may be taken
    // over from such a file, not even the complete column.
    QTest::newRow("ends before its columns") << head(2) + QByteArray(44, '\0') << false;
    QTest::newRow("negative count") << head(-1) << false;
    // Multiplied by 44 this count no longer fits into 32 bits, so the size has to be worked out in
    // a wider type before it is compared with the file.
    QTest::newRow("huge count") << head(0x7fffffff) << false;
    QByteArray nan = head(1) + QByteArray(44, '\0');
    // The first column begins at 12, and its top is the third value: 12 + 2 * 4 = 20.
    qToLittleEndian<quint32>(0x7fc00000u, nan.data() + 20); // top z
    QTest::newRow("not a number") << nan << false;
    // Found by fuzzing: finite values whose sum overflowed the column mesh.
    QByteArray huge = head(1) + QByteArray(44, '\0');
    // Each value is a valid float by itself, but their sum of 6e38 exceeds the largest float,
    // about 3.4e38. A check for finite values alone would accept both.
    qToLittleEndian<quint32>(0x7f61b1e6u, huge.data() + 0); // position x 3e38
    qToLittleEndian<quint32>(0x7f61b1e6u, huge.data() + 12); // relative x 3e38
    QTest::newRow("values beyond any platform") << huge << false;
    // The file is complete and its size matches the count, so the refusal has to come from the
    // number of columns.
    QTest::newRow("more columns than a model carries")
        << head(50001) + QByteArray(50001 * 44, '\0') << false;
    // One byte too many. The length has to match the count exactly, not just be large enough.
    QTest::newRow("longer than its columns") << head(1) + QByteArray(45, '\0') << false;
    QTest::newRow("one zero column") << head(1) + QByteArray(44, '\0') << true;
}

void tst_printableObject::damagedSupportFile()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, read);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.sup"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();
    auto object = loaded(TestSupport::cube(10));
    QCOMPARE(object->restoreSupportFromFile(path), read);
    // A refused file leaves the object without columns, so the contents have to be checked before
    // the first column is made.
    QCOMPARE(object->getSupportCount(), read ? 1 : 0);

    // The text is expected as well as silenced: if reading a missing file printed nothing, the
    // slot would fail.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("missing.sup doesn't exist"));
    QVERIFY(!object->restoreSupportFromFile(dir.filePath(QStringLiteral("missing.sup"))));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("doesn't exist"));
    // Saving does not create folders on the way. A missing one makes the call return false, again
    // with a message.
    QVERIFY(!object->saveSupportToFile(dir.filePath(QStringLiteral("no/such/folder.sup"))));
}

// No display is needed, because meshes, analysers and scene are used here without drawing.
QTEST_GUILESS_MAIN(tst_printableObject)
#include "tst_printableobject.moc"
