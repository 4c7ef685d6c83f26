/*
 * Checks the scale handles' maths by giving objectScaler mouse rays and reading the factor it asks
 * for through SetValue. A drag test places the object, marks a handle as hovered, presses and then
 * drags; without the hovered handle the press starts nothing. The remaining tests cover how a
 * pixel colour becomes a handle, where the box corners lie and how scales are set by axis letter.
 * Each test makes its own scaler, so no state passes between them.
 */
#include "objectscaler.h"

#include <QSignalSpy>
#include <QtTest>
#include <cmath>

// The scale box's maths without an OpenGL context: the renderer is made only
// when the box is first drawn, so none of this needs one.
Q_DECLARE_METATYPE(glm::vec3)

namespace {

struct Ray
{
    glm::vec3 n, f;
};

Ray rayThrough(glm::vec3 p, glm::vec3 direction)
{
    // Here p is in world coordinates, and it is the midpoint of the ray.
    return { p - 100.0f * direction, p + 100.0f * direction };
}

// A scaler set up as the view does on selection; the centre is the object's
// (x, y, height / 2).
void setUp(objectScaler &s, glm::vec3 size, float scale)
{
    // Half the height as centre puts the object's underside at z = 0 and its top at size.z, so a
    // 20 mm high object has its z handle pressed at z = 20.
    glm::vec3 centre(0.0f, 0.0f, size.z / 2.0f);
    s.setObjectCenterPos(&centre[0]);
    s.setObjectSize(size.x, size.y, size.z);
    s.setScales(scale, scale, scale);
}

} // namespace

class tst_objectScaler : public QObject
{
    Q_OBJECT
private slots:
    void dragFactor_data();
    void dragFactor();
    void rayMissingThePlaneAsksNothing();
    void pressWithoutHandleStartsNothing();
    void handleFromPixel_data();
    void handleFromPixel();
    void boxFollowsObject();
    void setScaleByAxis();
};

// The rows fit scale * (1 + 2 * d / extent), where d is the outward movement and extent the size
// along the handle's axis. For 5 mm on 20 mm that is 1 + 10 / 20 = 1.5. Every direction has a zero
// component along that axis, so the coordinate measured is the same anywhere on the ray, whichever
// plane it is taken on.
void tst_objectScaler::dragFactor_data()
{
    QTest::addColumn<int>("handle");
    QTest::addColumn<glm::vec3>("size");
    QTest::addColumn<float>("scale");
    QTest::addColumn<glm::vec3>("direction"); // of the mouse rays
    QTest::addColumn<glm::vec3>("pressAt");
    QTest::addColumn<glm::vec3>("dragTo");
    QTest::addColumn<double>("factor"); // 0: no signal

    const glm::vec3 diagonal(1, 1, 0); // meets the planes x = 0 and y = 0
    QTest::newRow("z up 5 mm on 20 mm") << int(objectScaler::HandleZ) << glm::vec3(10, 10, 20)
                                        << 1.0f << diagonal << glm::vec3(0, 0, 20)
                                        << glm::vec3(0, 0, 25) << 1.5;
    // Moving the top down to the centre gives 1 - 20 / 20 = 0, which is raised to 0.01.
    QTest::newRow("z down 10 mm: lower limit")
        << int(objectScaler::HandleZ) << glm::vec3(10, 10, 20) << 1.0f << diagonal
        << glm::vec3(0, 0, 20) << glm::vec3(0, 0, 10) << 0.01;
    // The size is the current one and the answer an absolute scale, not a change: 2 * 1.5 = 3.
    QTest::newRow("z from the scale factors") << int(objectScaler::HandleZ) << glm::vec3(10, 10, 20)
                                              << 2.0f << diagonal << glm::vec3(0, 0, 20)
                                              << glm::vec3(0, 0, 25) << 3.0;
    // A ray parallel to the plane x = 0 makes the z handle measure on y = 0.
    QTest::newRow("z on the y plane") << int(objectScaler::HandleZ) << glm::vec3(10, 10, 20)
                                      << 1.0f << glm::vec3(0, 1, 0) << glm::vec3(3, 0, 20)
                                      << glm::vec3(3, 0, 25) << 1.5;
    QTest::newRow("x face at +x outward") << int(objectScaler::HandleX) << glm::vec3(20, 10, 10)
                                          << 1.0f << glm::vec3(0, 1, 1) << glm::vec3(10, 0, 5)
                                          << glm::vec3(15, 0, 5) << 1.5;
    // Outward is judged from the side that was pressed, so moving by -5 at the -x face counts as
    // +5.
    QTest::newRow("x face at -x toward -x enlarges")
        << int(objectScaler::HandleX) << glm::vec3(20, 10, 10) << 1.0f << glm::vec3(0, 1, 1)
        << glm::vec3(-10, 0, 5) << glm::vec3(-15, 0, 5) << 1.5;
    QTest::newRow("x face at -x toward +x shrinks")
        << int(objectScaler::HandleX) << glm::vec3(20, 10, 10) << 1.0f << glm::vec3(0, 1, 1)
        << glm::vec3(-10, 0, 5) << glm::vec3(-5, 0, 5) << 0.5;
    QTest::newRow("y face at +y") << int(objectScaler::HandleY) << glm::vec3(10, 20, 10) << 1.0f
                                  << glm::vec3(1, 0, 1) << glm::vec3(0, 10, 5)
                                  << glm::vec3(0, 16, 5) << 1.6;
    // With an extent of 0 there is nothing to divide by, so the drag starts but sends no factor.
    QTest::newRow("flat object: z has no extent")
        << int(objectScaler::HandleZ) << glm::vec3(10, 10, 0) << 1.0f << diagonal
        << glm::vec3(0, 0, 0) << glm::vec3(0, 0, 5) << 0.0;
    QTest::newRow("flat object: x still scales")
        << int(objectScaler::HandleX) << glm::vec3(20, 10, 0) << 1.0f << glm::vec3(0, 1, 1)
        << glm::vec3(10, 0, 0) << glm::vec3(15, 0, 0) << 1.5;
}

void tst_objectScaler::dragFactor()
{
    QFETCH(int, handle);
    QFETCH(glm::vec3, size);
    QFETCH(float, scale);
    QFETCH(glm::vec3, direction);
    QFETCH(glm::vec3, pressAt);
    QFETCH(glm::vec3, dragTo);
    QFETCH(double, factor);

    objectScaler s;
    setUp(s, size, scale);
    // The hovered handle has to be set before the press, which takes it as the one to drag.
    s.setHoveredHandle(handle);
    QSignalSpy spy(&s, &objectScaler::SetValue);
    Ray press = rayThrough(pressAt, direction);
    s.onDragStart(&press.n[0], &press.f[0]);
    QVERIFY(s.isDragging());
    Ray drag = rayThrough(dragTo, direction);
    s.onDrag(&drag.n[0], &drag.f[0]);
    // Zero can mean "no signal" because the smallest factor expected is 0.01.
    if (factor == 0.0) {
        QCOMPARE(spy.count(), 0);
        return;
    }
    QCOMPARE(spy.count(), 1);
    const double got = spy.at(0).at(0).toDouble();
    QVERIFY2(std::fabs(got - factor) < 1e-4, QByteArray::number(got).constData());
    QVERIFY(std::isfinite(got));
    // The letter is 'a' for every handle: pulling one face scales all axes together.
    QCOMPARE(spy.at(0).at(1).value<char>(), 'a');
}

void tst_objectScaler::rayMissingThePlaneAsksNothing()
{
    objectScaler s;
    setUp(s, glm::vec3(10, 10, 20), 1.0f);
    s.setHoveredHandle(objectScaler::HandleZ);
    QSignalSpy spy(&s, &objectScaler::SetValue);
    Ray press = rayThrough(glm::vec3(0, 0, 20), glm::vec3(1, 1, 0));
    s.onDragStart(&press.n[0], &press.f[0]);
    // Parallel to the plane x = 0 the press chose: no point, so no factor
    // (it used to measure from the origin and jump).
    Ray drag = rayThrough(glm::vec3(5, 0, 25), glm::vec3(0, 1, 0));
    // This ray does meet the plane y = 0, at (5, 0, 25), which would give 1.5. Silence shows that
    // the plane is chosen at the press and not again during the drag.
    s.onDrag(&drag.n[0], &drag.f[0]);
    QCOMPARE(spy.count(), 0);
}

void tst_objectScaler::pressWithoutHandleStartsNothing()
{
    objectScaler s;
    setUp(s, glm::vec3(10, 10, 20), 1.0f);
    QSignalSpy spy(&s, &objectScaler::SetValue);
    Ray ray = rayThrough(glm::vec3(0, 0, 20), glm::vec3(1, 1, 0));
    // The same press starts a drag in the test above, where a handle was hovered. Had it done so
    // here, the move to z = 30 would ask for a factor of 2.
    s.onDragStart(&ray.n[0], &ray.f[0]);
    QVERIFY(!s.isDragging());
    Ray drag = rayThrough(glm::vec3(0, 0, 30), glm::vec3(1, 1, 0));
    s.onDrag(&drag.n[0], &drag.f[0]);
    QCOMPARE(spy.count(), 0);
}

// The bytes are red, green, blue and alpha from the top. A colour channel has to exceed 128 to
// name a handle, so 0x81 (129) counts and 0x80 (128) does not.
void tst_objectScaler::handleFromPixel_data()
{
    QTest::addColumn<quint32>("rgba");
    QTest::addColumn<int>("handle");
    QTest::newRow("blue") << quint32(0x0000ffff) << int(objectScaler::HandleZ);
    QTest::newRow("red") << quint32(0xff0000ff) << int(objectScaler::HandleX);
    QTest::newRow("green") << quint32(0x00ff00ff) << int(objectScaler::HandleY);
    QTest::newRow("blue of 129") << quint32(0x000081ff) << int(objectScaler::HandleZ);
    QTest::newRow("blue of 128") << quint32(0x000080ff) << int(objectScaler::NoHandle);
    QTest::newRow("grey") << quint32(0x808080ff) << int(objectScaler::NoHandle);
    // Full blue is not enough when red stands at 128 beside it: a blended pixel must not pick
    // either handle.
    QTest::newRow("mixed at a corner") << quint32(0x8000ffff) << int(objectScaler::NoHandle);
    QTest::newRow("white background") << quint32(0xffffffff) << int(objectScaler::NoHandle);
}

void tst_objectScaler::handleFromPixel()
{
    QFETCH(quint32, rgba);
    QFETCH(int, handle);
    QCOMPARE(objectScaler::handleFromPixel(rgba), handle);
}

void tst_objectScaler::boxFollowsObject()
{
    objectScaler s;
    glm::vec3 centre(1, 2, 15);
    s.setObjectCenterPos(&centre[0]);
    s.setObjectSize(10, 20, 30);
    // Read after both setters, as the corners depend on centre and size. No scales are set, so the
    // size is used as given. Each vertex takes three floats, which puts vertex 6 at index 18.
    const float *v = s.boxVertices();
    // Vertex 0 is the unit corner (-1, 1, 1), the box 5 % larger than the object.
    QVERIFY(std::fabs(v[0] - (1.0f - 5.25f)) < 1e-4f);
    // Half the size times 1.05 is added to the centre: 20 / 2 * 1.05 = 10.5, so y is 12.5 here and
    // -8.5 at vertex 6.
    QVERIFY(std::fabs(v[1] - (2.0f + 10.5f)) < 1e-4f);
    QVERIFY(std::fabs(v[2] - (15.0f + 15.75f)) < 1e-4f);
    // Vertex 6 is (-1, -1, -1).
    QVERIFY(std::fabs(v[18] - (1.0f - 5.25f)) < 1e-4f);
    QVERIFY(std::fabs(v[19] - (2.0f - 10.5f)) < 1e-4f);
    QVERIFY(std::fabs(v[20] - (15.0f - 15.75f)) < 1e-4f);
}

void tst_objectScaler::setScaleByAxis()
{
    objectScaler s;
    s.setScales(1, 2, 3);
    s.setScale(5, 'Y');
    QCOMPARE(s.getScales(), glm::vec3(1, 5, 3));
    // The letter that the drag signal carries sets all three axes and overwrites their unequal
    // values.
    s.setScale(7, 'a');
    QCOMPARE(s.getScales(), glm::vec3(7, 7, 7));
}

// No application object is created; the signals are recorded by direct calls and need no event
// loop.
QTEST_APPLESS_MAIN(tst_objectScaler)
#include "tst_objectscaler.moc"
