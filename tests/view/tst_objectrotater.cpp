/*
 * Checks ring picking, angle maths and drag snapping of objectRotater by feeding it hand-made
 * mouse rays and reading back its state and signals. Small helpers build a ray and pass its two
 * points on as a hover, press or drag. setUp has to run first, since centre, radius and angles
 * decide what a ray hits and what value a turn gives. A drag takes effect only after a press on a
 * ring, and onDragEnd closes it. The tests share constants but no rotater, so their order does not
 * matter.
 */
#include "objectrotater.h"

#include <QSignalSpy>
#include <QtTest>
#include <cmath>

// The rotation rings' maths, without an OpenGL context: rays are given as
// near and far points, as the view hands them over.
Q_DECLARE_METATYPE(glm::vec3)

namespace {

const glm::vec3 kCentre(10.0f, -5.0f, 10.0f);
constexpr float kRadius = 20.0f; // rings drawn at 30 mm, hit from 26 to 34 mm

struct Ray
{
    glm::vec3 n, f;
};

// A vertical ray through the z ring's plane at `distance` from the centre,
// `degrees` from +x toward +y (the top view's picture of the z ring).
Ray zPlaneRay(float distance, float degrees)
{
    const float a = degrees * float(M_PI) / 180.0f;
    const glm::vec3 p = kCentre + glm::vec3(distance * std::cos(a), distance * std::sin(a), 0.0f);
    return { p + glm::vec3(0, 0, 100), p - glm::vec3(0, 0, 100) };
}

// A ray through the centre-relative point p with the given direction.
Ray rayThrough(glm::vec3 p, glm::vec3 direction)
{
    // The direction is not normalised: the ends lie 50 times its components either side of p. For
    // p (30, 0, 0) and direction (-1, 1, -1) the ray runs from (80, -50, 50) to (-20, 50, -50)
    // about the centre, long enough to cross all three ring planes.
    return { kCentre + p - 50.0f * direction, kCentre + p + 50.0f * direction };
}

void setUp(objectRotater &r, int x = 0, int y = 0, int z = 0)
{
    glm::vec3 c = kCentre;
    r.setObjectCenterPos(&c[0]);
    r.setRadius(kRadius);
    r.setAngles(x, y, z);
}

// Taking the ray by value lets callers pass a temporary and still gives non-const pointers, which
// stay valid until the call returns.
void move(objectRotater &r, Ray ray)
{
    r.onMouseMove(&ray.n[0], &ray.f[0]);
}
void press(objectRotater &r, Ray ray)
{
    r.onDragStart(&ray.n[0], &ray.f[0]);
}
void drag(objectRotater &r, Ray ray)
{
    r.onDrag(&ray.n[0], &ray.f[0]);
}

} // namespace

// QtTest runs a slot ending in _data first, then its partner once per row, so column names and
// types must match the QFETCH calls.
class tst_objectRotater : public QObject
{
    Q_OBJECT
private slots:
    void correctAngl_data();
    void correctAngl();
    void snappedDelta_data();
    void snappedDelta();
    void ringBand_data();
    void ringBand();
    void ringPrecedence_data();
    void ringPrecedence();
    void dragSteps_data();
    void dragSteps();
    void parallelRayKeepsPlanePoint();
    void hoverDuringDragKeepsRing();
    void pressOffTheRingsStartsNothing();
};

// The length of (a, b) has no influence: (0, 2) gives 90 and (0, -0.5) gives -90. The negative a
// axis must come out as +180, not -180, and the origin, which has no direction, as 0.
void tst_objectRotater::correctAngl_data()
{
    QTest::addColumn<float>("a");
    QTest::addColumn<float>("b");
    QTest::addColumn<float>("degrees");
    QTest::newRow("+x") << 1.0f << 0.0f << 0.0f;
    QTest::newRow("first quadrant") << 1.0f << 1.0f << 45.0f;
    QTest::newRow("+y") << 0.0f << 2.0f << 90.0f;
    QTest::newRow("second quadrant") << -1.0f << 1.0f << 135.0f;
    QTest::newRow("-x") << -3.0f << 0.0f << 180.0f;
    QTest::newRow("third quadrant") << -1.0f << -1.0f << -135.0f;
    QTest::newRow("-y") << 0.0f << -0.5f << -90.0f;
    QTest::newRow("fourth quadrant") << 1.0f << -1.0f << -45.0f;
    QTest::newRow("origin") << 0.0f << 0.0f << 0.0f;
}

void tst_objectRotater::correctAngl()
{
    QFETCH(float, a);
    QFETCH(float, b);
    QFETCH(float, degrees);
    // The tolerance is absolute because some rows expect 0, where a relative comparison would
    // leave no room for rounding.
    QVERIFY2(std::fabs(objectRotater::correctAngl(a, b) - degrees) < 1e-4f,
             QByteArray::number(objectRotater::correctAngl(a, b)).constData());
}

// The rows fit 5 * floor(turn / 5 + 0.5), so halves go up on both sides of zero: 2.5 gives 5, but
// -2.5 gives 0. Large turns are not wrapped here; -340 stays -340.
void tst_objectRotater::snappedDelta_data()
{
    QTest::addColumn<float>("turn");
    QTest::addColumn<int>("delta");
    QTest::newRow("2 degrees") << 2.0f << 0;
    QTest::newRow("half a step goes up") << 2.5f << 5;
    QTest::newRow("3 degrees") << 3.0f << 5;
    QTest::newRow("7.4 degrees") << 7.4f << 5;
    QTest::newRow("7.5 degrees") << 7.5f << 10;
    QTest::newRow("-2 degrees") << -2.0f << 0;
    QTest::newRow("-2.5 degrees") << -2.5f << 0;
    QTest::newRow("-3 degrees") << -3.0f << -5;
    QTest::newRow("-340 degrees") << -340.0f << -340;
}

void tst_objectRotater::snappedDelta()
{
    QFETCH(float, turn);
    QFETCH(int, delta);
    QCOMPARE(objectRotater::snappedDelta(turn), delta);
}

void tst_objectRotater::ringBand_data()
{
    QTest::addColumn<float>("distance");
    QTest::addColumn<int>("ring");
    QTest::newRow("inside the band") << 25.9f << 0;
    QTest::newRow("inner edge") << 26.0f << int(objectRotater::RingZ);
    QTest::newRow("drawn ring") << 30.0f << int(objectRotater::RingZ);
    QTest::newRow("outer edge") << 34.0f << int(objectRotater::RingZ);
    QTest::newRow("outside the band") << 34.1f << 0;
}

void tst_objectRotater::ringBand()
{
    QFETCH(float, distance);
    QFETCH(int, ring);
    objectRotater r;
    setUp(r);
    // A vertical ray is parallel to the planes of the x and y rings, so the z ring is the only one
    // it can hit.
    move(r, zPlaneRay(distance, 30.0f));
    QCOMPARE(r.selectedRing(), ring);
}

// Each point lies on two rings, and the direction keeps the ray clear of the third, so a row
// decides one pair. In the last row the ray meets the plane y = 0 at (30, 0, 30), 42.4 mm from the
// centre and beyond the 34 mm edge.
void tst_objectRotater::ringPrecedence_data()
{
    QTest::addColumn<glm::vec3>("point");
    QTest::addColumn<glm::vec3>("direction");
    QTest::addColumn<int>("ring");
    // (30, 0, 0) lies on the z and the y ring; the ray leaves the x ring's band.
    QTest::newRow("z before y") << glm::vec3(30, 0, 0) << glm::vec3(-1, 1, -1)
                                << int(objectRotater::RingZ);
    // (0, 0, 30) lies on the y and the x ring; the z plane is met far outside.
    QTest::newRow("y before x") << glm::vec3(0, 0, 30) << glm::vec3(1, 1, 1)
                                << int(objectRotater::RingY);
    // (0, 30, 0) lies on the z and the x ring.
    QTest::newRow("z before x") << glm::vec3(0, 30, 0) << glm::vec3(1, -1, 1)
                                << int(objectRotater::RingZ);
}

void tst_objectRotater::ringPrecedence()
{
    QFETCH(glm::vec3, point);
    QFETCH(glm::vec3, direction);
    QFETCH(int, ring);
    objectRotater r;
    setUp(r);
    move(r, rayThrough(point, direction));
    QCOMPARE(r.selectedRing(), ring);
}

void tst_objectRotater::dragSteps_data()
{
    QTest::addColumn<int>("objectAngle");
    QTest::addColumn<float>("startAngle");
    QTest::addColumn<QList<float>>("dragTo"); // ring angles of successive moves
    QTest::addColumn<QList<int>>("emitted");
    QTest::newRow("2 degrees: nothing") << 30 << 40.0f << QList<float> { 42.0f } << QList<int> {};
    QTest::newRow("3 degrees: one step") << 30 << 40.0f << QList<float> { 43.0f }
                                         << QList<int> { 35 };
    // From 40 the turns are 3, 4, 6, 8 and 13 degrees, snapped to 5, 5, 5, 10 and 15. Added to 30
    // they give 35, 40 and 45, with the repeats left out.
    QTest::newRow("steps emitted once each")
        << 30 << 40.0f << QList<float> { 43.0f, 44.0f, 46.0f, 48.0f, 53.0f }
        << QList<int> { 35, 40, 45 };
    // Results stay above -180 and reach up to 180: 175 + 5 is kept as 180, while 175 + 10 = 185
    // becomes -175.
    QTest::newRow("175 + 5 then + 10 wraps") << 175 << 10.0f << QList<float> { 15.0f, 20.0f }
                                             << QList<int> { 180, -175 };
    QTest::newRow("-175 - 10 wraps") << -175 << 10.0f << QList<float> { 0.0f }
                                     << QList<int> { 175 };
    // The last move has a turn of 0 yet is emitted, because 30 differs from the 50 sent before it.
    QTest::newRow("back to the start") << 30 << 40.0f << QList<float> { 50.0f, 60.0f, 40.0f }
                                       << QList<int> { 40, 50, 30 };
    // Across the -180/180 seam of the ring angle: 170 to -170 is +20 degrees.
    QTest::newRow("across the seam") << 0 << 170.0f << QList<float> { -170.0f }
                                     << QList<int> { 20 };
}

void tst_objectRotater::dragSteps()
{
    QFETCH(int, objectAngle);
    QFETCH(float, startAngle);
    QFETCH(QList<float>, dragTo);
    QFETCH(QList<int>, emitted);

    objectRotater r;
    setUp(r, 0, 0, objectAngle);
    QSignalSpy spy(&r, &objectRotater::SetValue);
    // Nothing passes emitted values back to setAngles, so the expected values all count from the
    // angle set above and from this press.
    press(r, zPlaneRay(30.0f, startAngle));
    QVERIFY(r.isDragging());
    QCOMPARE(r.selectedRing(), int(objectRotater::RingZ));
    for (float angle : dragTo)
        drag(r, zPlaneRay(30.0f, angle));

    QList<int> values;
    for (const QList<QVariant> &args : qAsConst(spy)) {
        values << args.at(0).toInt();
        QCOMPARE(args.at(1).value<char>(), 'z');
    }
    QCOMPARE(values, emitted);

    r.onDragEnd();
    QVERIFY(!r.isDragging());
    QCOMPARE(r.dragStartAngle(), 0.0f);
    QCOMPARE(r.currentAngle(), 0.0f);
}

void tst_objectRotater::parallelRayKeepsPlanePoint()
{
    objectRotater r;
    setUp(r);
    move(r, zPlaneRay(30.0f, 0.0f));
    const glm::vec3 before = r.planePoint(2);
    // Plane points are relative to the centre: the ray passes x = 40 in the world, and 30 is
    // expected.
    QVERIFY(std::fabs(before.x - 30.0f) < 1e-3f);
    // A horizontal ray never meets the z plane: its point stays.
    Ray flat { kCentre + glm::vec3(-100, 3, 2), kCentre + glm::vec3(100, 3, 2) };
    move(r, flat);
    QCOMPARE(r.planePoint(2), before);
    // A ray starting in the plane does not count as meeting it either.
    Ray inPlane { kCentre + glm::vec3(5, 5, 0), kCentre + glm::vec3(5, 5, -10) };
    // Counted as a hit, this ray would replace the point (30, 0, 0) with (5, 5, 0).
    move(r, inPlane);
    QCOMPARE(r.planePoint(2), before);
}

void tst_objectRotater::hoverDuringDragKeepsRing()
{
    objectRotater r;
    setUp(r);
    press(r, zPlaneRay(30.0f, 90.0f));
    QCOMPARE(r.selectedRing(), int(objectRotater::RingZ));
    move(r, zPlaneRay(60.0f, 90.0f)); // off every ring
    QCOMPARE(r.selectedRing(), int(objectRotater::RingZ));
    r.onDragEnd();
    // The same ray as during the drag now clears the ring, which shows that the drag held it.
    move(r, zPlaneRay(60.0f, 90.0f));
    QCOMPARE(r.selectedRing(), int(objectRotater::NoRing));
}

void tst_objectRotater::pressOffTheRingsStartsNothing()
{
    objectRotater r;
    setUp(r, 0, 0, 10);
    QSignalSpy spy(&r, &objectRotater::SetValue);
    press(r, zPlaneRay(10.0f, 0.0f));
    QVERIFY(!r.isDragging());
    // This ray does cross the ring. Had the press started a drag at 0 degrees, the turn of 45
    // would have sent 55.
    drag(r, zPlaneRay(30.0f, 45.0f));
    QCOMPARE(spy.count(), 0);
}

QTEST_APPLESS_MAIN(tst_objectRotater)
#include "tst_objectrotater.moc"
