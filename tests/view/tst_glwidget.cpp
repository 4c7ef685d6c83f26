/*
 * Sends synthetic Qt mouse and wheel events to a live GLWidget, then checks camera numbers,
 * signals, object state and pixels read back from the frame. A new scene and view are built for
 * each test row, but the profile is made once and shared, so a test that changes a setting has to
 * put it back. What lies under the mouse is worked out while a frame is drawn, so hover checks
 * follow the order move, grabFrame, query. toWidget() projects a world point with the current
 * camera to find the pixel to aim at or to sample, so a preset must be applied before it is
 * called.
 */
#include "../model/modeliofixtures.h"
#include "clayermesh.h"
#include "defaultpreferenceloader.h"
#include "glwidget.h"
#include "mesh.h"
#include "meshfixtures.h"
#include "objectrotater.h"
#include "objectscaler.h"
#include "pickcolor.h"
#include "printableobject.h"
#include "profile.h"
#include "profilefixtures.h"
#include "queuedframes.h"
#include "scene.h"
#include "viewcamera.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <memory>

// The OpenGL view under Xvfb with Mesa: camera numbers, mouse gestures,
// colour picking, manipulators through real events, and a few pixels of
// frames in each view mode. Set VC_SNAP_DIR to keep every grabbed frame as PNG.
Q_DECLARE_METATYPE(glm::vec3)
Q_DECLARE_METATYPE(CViewCamera::Preset)

namespace {

using TestSupport::Triangles;
using TestSupport::operator+;

// The view with its buffer swap reachable, so a test can draw a frame and
// read it from the back buffer before it is shown.
class FrameView : public GLWidget
{
public:
    using GLWidget::setAutoBufferSwap;
};

// Event positions, the projection in toWidget() and the block read by grabFrame() all use this one
// pixel grid. A view of another size would shift every aimed point, so init() checks the size
// after the window is shown.
constexpr int kWidth = 480;
constexpr int kHeight = 360;

// A stem 10 x 10 x 20 under a cap 40 x 40 x 5: the cap's underside overhangs.
Triangles tShape()
{
    // The triangle lists are simply joined, not merged, so the stem's top and the cap's underside
    // both remain at z = 20. A line down through the stem therefore crosses four surfaces (z = 25,
    // 20, 20, 0), while one through the cap alone crosses two. The transparent and x-ray rows
    // depend on that count.
    return TestSupport::box(-5, -5, 0, 5, 5, 20) + TestSupport::box(-20, -20, 20, 20, 20, 25);
}

struct Rgb
{
    int r, g, b;
};

// Compares channel by channel, and the tolerance itself still passes: with tolerance 4, a red of
// 120 matches 116 and 121 does not.
bool near(Rgb a, Rgb b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance
        && std::abs(a.b - b.b) <= tolerance;
}

QByteArray show(Rgb c)
{
    return QByteArray("(") + QByteArray::number(c.r) + ", " + QByteArray::number(c.g) + ", "
        + QByteArray::number(c.b) + ")";
}

} // namespace

// QtTest calls initTestCase() once, then init() and cleanup() around every test function and every
// data row. The members below are therefore fresh for each row, except the profile.
class tst_GLWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    // A slot whose name ends in _data fills the table for the test of the same name. The column
    // names and types given there must match the QFETCH lines in the test, or the fetch fails at
    // run time.
    void presets_data();
    void presets();
    void presetKeepsPannedTarget();
    void zoomSteps_data();
    void zoomSteps();
    void wheelEventsZoom();
    void queuedCameraStepsShareOneFrame_data();
    void queuedCameraStepsShareOneFrame();
    void rayToPlatform_data();
    void rayToPlatform();
    void lineHitsBox_data();
    void lineHitsBox();
    void mouseCodes_data();
    void mouseCodes();
    void leftDragPansOrMovesSelection();
    void clickSelectionDrawsAFrame();
    void rightDragOrbitsRightClickOpensMenu();
    void translationToolStopsPanning();
    void toolsSwitchOffAfterSelectionIsGone();
    void sideViewNeitherPansNorDrags();
    void rectangleZoom();

    void pickColour_data();
    void pickColour();
    void pickSecondOfTwoBoxes_data();
    void pickSecondOfTwoBoxes();
    void pickIndex256();
    void pickInLargeMesh_data();
    void pickInLargeMesh();
    void nothingPickedInLayerMode();

    void ringDragStepsAndWraps();
    void scaleHandlePickedAndDragged();
    void surfacePointFromLastFrame();

    void viewModePixels_data();
    void viewModePixels();
    void overhangFollowsAngleAndRotation();
    void platformEdge_data();
    void platformEdge();

private:
    // Places the object before the scene gets it. No test deletes the returned pointer, and it
    // must not be used after removeObject() or cleanup().
    printableObject *add(const Triangles &t, float x = 0.0f, float y = 0.0f);
    QPoint toWidget(glm::vec3 world) const;
    QImage grabFrame(const char *name = nullptr);
    Rgb pixelAt(const QImage &frame, QPoint p) const;
    void move(QPoint p, Qt::MouseButtons buttons = Qt::NoButton,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void press(QPoint p, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void release(QPoint p, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Hover (one frame for the picking pass), press, the moves, release.
    void drag(QPoint from, QPoint to, Qt::MouseButton button,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier, int steps = 4);

    // Handed to each view as a plain pointer, so it has to outlive them; it is released with the
    // test object, after the last cleanup().
    std::unique_ptr<profile> m_profile;
    scene *m_scene = nullptr;
    FrameView *m_view = nullptr;
};

void tst_GLWidget::initTestCase()
{
    // The expert and support settings are overwritten as whole structures after the preferences
    // are loaded, so the single value changed below has to be set last.
    m_profile.reset(new profile);
    defaultPreferenceLoader().loadPreferenceSettings(QString(), m_profile->getPreferenceSettings());
    TestSupport::Profile built = TestSupport::builtInProfile();
    *m_profile->getExpertSettings() = built.expert;
    *m_profile->getSupportSettings() = built.support;
    // With 60 a face looking straight down counts as overhanging, which the red rows of the
    // overhang view need. overhangFollowsAngleAndRotation() raises it to 90 for one frame and
    // returns it to this value.
    m_profile->getExpertSettings()->SupportAngle = 60;
}

void tst_GLWidget::init()
{
    m_scene = new scene;
    // The platform is centred on the origin, so it reaches from -102.5 to 102.5 in x and y. The
    // zoom limit of 615 and the edge rows at x = 92.5 follow from this size.
    m_scene->setMachineSize(205, 205, 200);
    m_view = new FrameView;
    m_view->resize(kWidth, kHeight);
    m_view->setScene(m_scene);
    m_view->setProfile(m_profile.get());
    m_view->show();
    // The tests draw and read pixels straight away, so the window must be on screen and own a
    // working context before init() ends.
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    QVERIFY2(m_view->isValid(), "no OpenGL context (run under xvfb-run)");
    QCOMPARE(m_view->size(), QSize(kWidth, kHeight));
}

void tst_GLWidget::cleanup()
{
    // The view goes first because it was given a pointer to the scene; the reverse order would
    // leave it pointing at a deleted one.
    delete m_view;
    m_view = nullptr;
    delete m_scene;
    m_scene = nullptr;
}

printableObject *tst_GLWidget::add(const Triangles &t, float x, float y)
{
    // Objects take their index in the order of these calls. The picking tests use that:
    // getObjectByInd(1) is the second object added.
    printableObject *obj = ModelIo::makeObject(t);
    obj->setPosition(x, y, true);
    m_scene->appendNewObject(obj, true);
    return obj;
}

QPoint tst_GLWidget::toWidget(glm::vec3 world) const
{
    // glm::project() returns window coordinates with y growing upward from the bottom edge, while
    // Qt counts from the top. Flooring first and then flipping keeps the point in its pixel: y =
    // 0.3 becomes row 359, y = 359.9 becomes row 0. There is no test for visibility, so a point
    // hidden behind a surface gives the pixel of whatever covers it.
    const glm::vec3 w = glm::project(world, m_view->camera().modelView(),
                                     m_view->camera().projection(kWidth, kHeight),
                                     glm::vec4(0, 0, kWidth, kHeight));
    return QPoint(int(std::floor(w.x)), kHeight - 1 - int(std::floor(w.y)));
}

// Draws one frame without showing it and reads the back buffer.
QImage tst_GLWidget::grabFrame(const char *name)
{
    // glReadPixels() below is called outside the widget's own paint code, so the context has to be
    // made current here.
    m_view->makeCurrent();
    // After a buffer swap the contents of the back buffer are undefined. Holding the swap back for
    // this one updateGL() keeps the finished frame readable, and turning it on again lets ordinary
    // repaints reach the window.
    m_view->setAutoBufferSwap(false);
    m_view->updateGL();
    m_view->setAutoBufferSwap(true);
    QImage image(kWidth, kHeight, QImage::Format_RGBA8888);
    glReadBuffer(GL_BACK);
    // Four bytes per pixel make rows of 480 x 4 = 1920 bytes, a multiple of 4, so neither OpenGL
    // nor QImage pads them and the whole image can be read in one call.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    // OpenGL delivers the bottom row first and QImage expects the top row first. Without the flip,
    // the pixels from toWidget() would be looked up upside down.
    image = image.mirrored();
    const QByteArray dir = qgetenv("VC_SNAP_DIR");
    if (!dir.isEmpty()) {
        // Named after the test function plus the given name, or the data tag if there is none.
        // Frames that share both parts overwrite each other, so of several unnamed grabs in one
        // row the last one remains.
        const QString file = QString::fromLatin1("%1/%2_%3.png")
                                     .arg(QString::fromLocal8Bit(dir),
                                          QString::fromLatin1(QTest::currentTestFunction()),
                                          QString::fromLatin1(name ? name
                                                                   : QTest::currentDataTag()));
        image.save(file);
    }
    return image;
}

Rgb tst_GLWidget::pixelAt(const QImage &frame, QPoint p) const
{
    const QColor c = frame.pixelColor(p);
    return { c.red(), c.green(), c.blue() };
}

void tst_GLWidget::move(QPoint p, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    // A move has no causing button, so that field is NoButton and the held buttons go in
    // separately. sendEvent() delivers at once: when it returns, the view has handled the event
    // and its state can be checked.
    QMouseEvent e(QEvent::MouseMove, p, m_view->mapToGlobal(p), Qt::NoButton, buttons, modifiers);
    QApplication::sendEvent(m_view, &e);
}

void tst_GLWidget::press(QPoint p, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    QMouseEvent e(QEvent::MouseButtonPress, p, m_view->mapToGlobal(p), button, button, modifiers);
    QApplication::sendEvent(m_view, &e);
}

void tst_GLWidget::release(QPoint p, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // The button state of a release describes what is still held afterwards, hence NoButton, while
    // the press above includes the button that went down.
    QMouseEvent e(QEvent::MouseButtonRelease, p, m_view->mapToGlobal(p), button, Qt::NoButton,
                  modifiers);
    QApplication::sendEvent(m_view, &e);
}

void tst_GLWidget::drag(QPoint from, QPoint to, Qt::MouseButton button,
                        Qt::KeyboardModifiers modifiers, int steps)
{
    // The pointer arrives with no button held and a frame is drawn there, so the view knows what
    // is under it when the press comes. The moves are measured from the start and multiplied
    // before the division, so the last one lands exactly on the end point: 60 pixels in 4 steps go
    // to 15, 30, 45 and 60.
    move(from);
    grabFrame("hover");
    press(from, button, modifiers);
    for (int i = 1; i <= steps; ++i)
        move(from + (to - from) * i / steps, button, modifiers);
    release(to, button, modifiers);
}

// ---- camera ---------------------------------------------------------------

void tst_GLWidget::presets_data()
{
    // The slot is given by name and called through the meta-object, so a misspelt name fails the
    // row instead of the build. The angles are in degrees.
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("z");
    QTest::newRow("reset") << QByteArray("onResetView") << 60 << 0 << 210;
    QTest::newRow("top") << QByteArray("onTopView") << 0 << 0 << 180;
    QTest::newRow("bottom") << QByteArray("onBottomView") << 0 << 180 << 180;
    QTest::newRow("right") << QByteArray("onRightView") << 90 << 0 << 90;
    QTest::newRow("left") << QByteArray("onLeftView") << 90 << 0 << 270;
    QTest::newRow("front") << QByteArray("onFrontView") << 90 << 0 << 180;
    QTest::newRow("behind") << QByteArray("onBehindView") << 90 << 0 << 0;
}

void tst_GLWidget::presets()
{
    QFETCH(QByteArray, slot);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, z);
    // A new view starts in the reset view at distance 247 over a 205 mm platform.
    const CViewCamera &cam = m_view->camera();
    // These are the values of a new view before anything touches it, so a failure here points to
    // the defaults and not to the preset in the row.
    QCOMPARE(cam.xRot, 60);
    QCOMPARE(cam.yRot, 0);
    QCOMPARE(cam.zRot, 210);
    QCOMPARE(cam.distance, 247);
    QCOMPARE(cam.machineSize(), glm::vec3(205, 205, 200));

    // One zoom step first moves the distance away from its starting value of 247. Without it, a
    // preset that put the distance back to the default would pass unnoticed.
    m_view->onZoomPlus();
    QVERIFY(QMetaObject::invokeMethod(m_view, slot.constData()));
    QCOMPARE(cam.xRot, x);
    QCOMPARE(cam.yRot, y);
    QCOMPARE(cam.zRot, z);
    QCOMPARE(cam.distance, 222); // presets keep the distance
}

void tst_GLWidget::presetKeepsPannedTarget()
{
    // Panning needs a view that looks down on the platform; a drag in the front view would leave
    // the target at zero.
    m_view->onTopView();
    grabFrame();
    const QPoint centre(kWidth / 2, kHeight / 2);
    drag(centre, centre + QPoint(60, 0), Qt::LeftButton);
    const float x = m_view->camera().targetX, y = m_view->camera().targetY;
    // Makes sure that the drag really panned. With a target still near zero, the comparison after
    // the front view would prove nothing. Reset is the preset that does clear the target.
    QVERIFY(std::fabs(x) > 10.0f || std::fabs(y) > 10.0f);
    m_view->onFrontView();
    QCOMPARE(m_view->camera().targetX, x);
    QCOMPARE(m_view->camera().targetY, y);
    m_view->onResetView();
    QCOMPARE(m_view->camera().targetX, 0.0f);
    QCOMPARE(m_view->camera().targetY, 0.0f);
}

void tst_GLWidget::zoomSteps_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("steps"); // + zoom in, - zoom out, w<delta> wheel
    QTest::addColumn<int>("repeat");
    QTest::addColumn<int>("distance");
    // The plain rows agree with a step of ten per cent for the zoom slots and four per cent for a
    // wheel notch, with the fraction dropped: 247 x 0.9 = 222.3 gives 222, 247 x 1.1 = 271.7 gives
    // 271, 247 x 0.96 = 237.12 gives 237 and 247 x 1.04 = 256.88 gives 256.
    QTest::newRow("zoom in") << 247 << "+" << 1 << 222;
    QTest::newRow("zoom out") << 247 << "-" << 1 << 271;
    QTest::newRow("wheel forward") << 247 << "w120" << 1 << 237;
    QTest::newRow("wheel back") << 247 << "w-120" << 1 << 256;
    QTest::newRow("zoom in stops at 1") << 247 << "+" << 100 << 1;
    QTest::newRow("zoom out stops at the limit") << 247 << "-" << 100 << 615;
    QTest::newRow("wheel stops at 10") << 247 << "w120" << 200 << 10;
    QTest::newRow("wheel stops at the limit") << 247 << "w-120" << 200 << 615;
    // Dropping the fraction would leave small distances stuck: 5 x 1.1 = 5.5 would stay 5, and 20
    // x 1.04 = 20.8 would stay 20. These rows demand that a step with any movement changes the
    // distance by at least 1, unless a stop has been reached.
    QTest::newRow("zoom out from 5 moves") << 5 << "-" << 1 << 6;
    QTest::newRow("zoom out from 1 moves") << 1 << "-" << 1 << 2;
    QTest::newRow("zoom in from 5") << 5 << "+" << 1 << 4;
    QTest::newRow("wheel back from 20 moves") << 20 << "w-120" << 1 << 21;
    QTest::newRow("fine wheel step moves") << 50 << "w1" << 1 << 49;
    QTest::newRow("fine wheel step back moves") << 50 << "w-1" << 1 << 51;
    QTest::newRow("wheel at 10 stays") << 10 << "w120" << 1 << 10;
    QTest::newRow("no wheel movement") << 50 << "w0" << 1 << 50;
    // A distance can lie above the limit if it was set directly. Even a step inward then has to
    // end at the limit: four per cent off 900 would still be 864, and 615 is expected.
    QTest::newRow("above the limit comes down") << 900 << "w120" << 1 << 615;
}

void tst_GLWidget::zoomSteps()
{
    QFETCH(int, start);
    QFETCH(QString, steps);
    QFETCH(int, repeat);
    QFETCH(int, distance);
    // A camera on its own, with no widget and no frame. The distance is assigned directly below,
    // so a row can start at values that zooming could not reach.
    CViewCamera cam;
    QCOMPARE(cam.zoomLimit(), 615);
    cam.distance = start;
    for (int i = 0; i < repeat; ++i) {
        // Anything other than a plain sign is taken as a wheel row: the leading letter is cut off
        // and the rest is the delta, so "w-120" gives -120.
        if (steps == QLatin1String("+"))
            cam.zoomPlus();
        else if (steps == QLatin1String("-"))
            cam.zoomMinus();
        else
            cam.wheelZoom(steps.mid(1).toInt());
    }
    QCOMPARE(cam.distance, distance);
}

void tst_GLWidget::wheelEventsZoom()
{
    QWheelEvent in(QPointF(100, 100), QPointF(m_view->mapToGlobal(QPoint(100, 100))), QPoint(),
                   QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_view, &in);
    QCOMPARE(m_view->camera().distance, 237);
    QWheelEvent out(QPointF(100, 100), QPointF(m_view->mapToGlobal(QPoint(100, 100))), QPoint(),
                    QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_view, &out);
    // A notch forward and a notch back do not cancel out, because each result is cut to a whole
    // number: 247 goes to 237, and 237 x 1.04 = 246.48 gives 246.
    QCOMPARE(m_view->camera().distance, 246);
    // A bigger platform raises the limit.
    m_view->setMachineSize(400, 300, 100);
    // Both checked limits equal three times the longer side of the platform: 3 x 205 = 615 and 3 x
    // 400 = 1200.
    QCOMPARE(m_view->camera().zoomLimit(), 1200);
}

void tst_GLWidget::queuedCameraStepsShareOneFrame_data()
{
    QTest::addColumn<bool>("wheel");
    QTest::newRow("wheel steps") << true;
    QTest::newRow("orbit moves") << false;
}

// Camera steps that queued up behind a slow frame (posted at once, as the
// window system hands them over) each move the camera, but the input behind
// them is answered before any frame and one frame follows for them all.
void tst_GLWidget::queuedCameraStepsShareOneFrame()
{
    QFETCH(bool, wheel);
    add(TestSupport::cube(30.0f));
    grabFrame();
    const QPoint at(kWidth / 2, kHeight / 2);
    if (!wheel)
        press(at, Qt::RightButton);
    // A copy of the camera serves as the model. It takes the same steps directly while the events
    // wait in the queue, so the final comparison reveals any step that was dropped or merged
    // wrongly. It is taken after the press, so both start from the same state.
    CViewCamera expected = m_view->camera();
    // Read after the setup frame and the press, so that what was drawn for them is not charged to
    // the queued steps.
    const quint64 before = m_view->framesDrawn();
    for (int k = 1; k <= 30; ++k) {
        if (wheel) {
            // postEvent() takes ownership and deletes the event after delivery, so it has to be on
            // the heap, unlike the stack events that move() and press() send.
            QCoreApplication::postEvent(
                m_view, new QWheelEvent(QPointF(at), QPointF(m_view->mapToGlobal(at)), QPoint(),
                                        QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                                        Qt::NoScrollPhase, false));
            expected.wheelZoom(120);
        } else {
            // Mouse positions are absolute while an orbit step is relative: at 3 x k each event
            // lies 3 pixels beyond the one before, which the model camera follows with orbit(3,
            // 0). After 30 steps the pointer is 90 pixels away, where the release below happens.
            const QPoint p = at + QPoint(3 * k, 0);
            QCoreApplication::postEvent(m_view,
                                        new QMouseEvent(QEvent::MouseMove, p, m_view->mapToGlobal(p),
                                                        Qt::NoButton, Qt::RightButton,
                                                        Qt::NoModifier));
            expected.orbit(3, 0);
        }
    }
    const TestSupport::QueuedFrames drawn = TestSupport::framesForQueuedInput(
        this, [this] { return m_view->framesDrawn(); }, before);
    QVERIFY(drawn.answered);
    // One frame may already have been due when the queue started, so a single early frame is
    // accepted.
    QVERIFY2(drawn.beforeAnswer <= 1,
             qPrintable(QStringLiteral("%1 frames before the input behind the steps")
                            .arg(drawn.beforeAnswer)));
    // At least one frame must follow or the moved camera would never be shown. Two is the most
    // allowed, against 30 if every step drew its own.
    QVERIFY2(drawn.total >= 1 && drawn.total <= 2,
             qPrintable(QStringLiteral("%1 frames for 30 steps").arg(drawn.total)));
    // Every step moved the camera.
    QCOMPARE(m_view->camera().distance, expected.distance);
    QCOMPARE(m_view->camera().zRot, expected.zRot);
    if (!wheel)
        release(at + QPoint(90, 0), Qt::RightButton);
}

void tst_GLWidget::rayToPlatform_data()
{
    // A ray runs from n to f and meets z = 0 at the fraction t = n.z / (n.z - f.z). A hit needs t
    // between 0 and 1: "down" has 10 / 20 = 0.5 and so (3, 4, 0), "behind the eye" has -1, and
    // "beyond the far point" has 10 / 1 = 10. For the parallel ray the divisor is zero.
    QTest::addColumn<glm::vec3>("n");
    QTest::addColumn<glm::vec3>("f");
    QTest::addColumn<bool>("hit");
    QTest::addColumn<glm::vec3>("point");
    QTest::newRow("down") << glm::vec3(1, 2, 10) << glm::vec3(5, 6, -10) << true
                          << glm::vec3(3, 4, 0);
    QTest::newRow("parallel") << glm::vec3(0, 0, 10) << glm::vec3(50, 0, 10) << false
                              << glm::vec3();
    QTest::newRow("behind the eye") << glm::vec3(0, 0, 10) << glm::vec3(0, 5, 20) << false
                                    << glm::vec3();
    QTest::newRow("beyond the far point") << glm::vec3(0, 0, 10) << glm::vec3(100, 0, 9)
                                          << false << glm::vec3();
    QTest::newRow("below, looking up") << glm::vec3(0, 0, -10) << glm::vec3(0, 10, 10) << true
                                       << glm::vec3(0, 5, 0);
    QTest::newRow("not a number") << glm::vec3(NAN, 0, 10) << glm::vec3(0, 0, -10) << false
                                  << glm::vec3();
    QTest::newRow("infinite") << glm::vec3(0, 0, 10) << glm::vec3(INFINITY, 0, -10) << false
                              << glm::vec3();
}

void tst_GLWidget::rayToPlatform()
{
    QFETCH(glm::vec3, n);
    QFETCH(glm::vec3, f);
    QFETCH(bool, hit);
    QFETCH(glm::vec3, point);
    // Filled with a value that no row expects. If the function reports no hit, the output must
    // still hold it, so callers can keep their earlier point on failure.
    glm::vec3 out(7, 7, 7);
    QCOMPARE(CViewCamera::rayToPlatform(n, f, &out), hit);
    if (hit)
        QVERIFY(glm::all(glm::lessThan(glm::abs(out - point), glm::vec3(1e-4f))));
    else
        QCOMPARE(out, glm::vec3(7, 7, 7));
}

void tst_GLWidget::lineHitsBox_data()
{
    QTest::addColumn<glm::vec3>("n");
    QTest::addColumn<glm::vec3>("f");
    QTest::addColumn<bool>("hit");
    // The box from (-1, -1, 0) to (1, 1, 2).
    QTest::newRow("straight down through it") << glm::vec3(0, 0, 10) << glm::vec3(0, 0, -10)
                                              << true;
    QTest::newRow("beside it") << glm::vec3(3, 0, 10) << glm::vec3(3, 0, -10) << false;
    // This line enters at the corner (-1, -1, 2) and leaves at the corner (1, 1, 0). The row after
    // it stays between z = 4.75 and 4.25 while x is within the box, well above the top at 2.
    QTest::newRow("slanted through a corner") << glm::vec3(-2, -2, 3) << glm::vec3(2, 2, -1)
                                              << true;
    QTest::newRow("slanted past it") << glm::vec3(-2, 0, 5) << glm::vec3(2, 0, 4) << false;
    // The faces belong to the box: a line lying in the plane x = 1 hits, and one at x = 1.5 does
    // not. Running parallel to a face also means a zero direction component, which must not upset
    // the result.
    QTest::newRow("on a face, parallel") << glm::vec3(1, -5, 1) << glm::vec3(1, 5, 1) << true;
    QTest::newRow("parallel outside") << glm::vec3(1.5f, -5, 1) << glm::vec3(1.5f, 5, 1)
                                      << false;
    QTest::newRow("the line, not the segment") << glm::vec3(0, 0, 10) << glm::vec3(0, 0, 5)
                                               << true;
    QTest::newRow("not a number") << glm::vec3(NAN, 0, 10) << glm::vec3(0, 0, -10) << false;
}

void tst_GLWidget::lineHitsBox()
{
    QFETCH(glm::vec3, n);
    QFETCH(glm::vec3, f);
    QFETCH(bool, hit);
    // The two points merely define a line here. A segment that stops at z = 5, above the box,
    // still counts as a hit, while rayToPlatform() refuses a point beyond its far end.
    QCOMPARE(CViewCamera::lineHitsBox(n, f, glm::vec3(-1, -1, 0), glm::vec3(1, 1, 2)), hit);
}

// ---- mouse ----------------------------------------------------------------

void tst_GLWidget::mouseCodes_data()
{
    // The flags are one bit per action: 1 pan, 2 orbit, 4 zoom, 8 drag, 16 rings, 32 handles. The
    // left button alone matches four of the default codes and so gives 1 + 8 + 16 + 32 = 57. The
    // match is exact: an extra modifier or a second button leaves no bit set.
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("flags");
    // Defaults: pan 17, orbit 18, zoom 24, drag 17, rings 17, handles 17.
    QTest::newRow("left") << int(Qt::LeftButton) << 0 << (1 | 8 | 16 | 32);
    QTest::newRow("right") << int(Qt::RightButton) << 0 << 2;
    QTest::newRow("back button") << int(Qt::BackButton) << 0 << 4;
    QTest::newRow("middle") << int(Qt::MiddleButton) << 0 << 0;
    QTest::newRow("shift left") << int(Qt::LeftButton) << int(Qt::ShiftModifier) << 0;
    QTest::newRow("control right") << int(Qt::RightButton) << int(Qt::ControlModifier) << 0;
    QTest::newRow("left and right") << int(Qt::LeftButton | Qt::RightButton) << 0 << 0;
    QTest::newRow("no button") << 0 << 0 << 0;
}

void tst_GLWidget::mouseCodes()
{
    QFETCH(int, buttons);
    QFETCH(int, modifiers);
    QFETCH(int, flags);
    QCOMPARE(m_profile->getMouseControl(unsigned(buttons), unsigned(modifiers)), flags);
}

void tst_GLWidget::leftDragPansOrMovesSelection()
{
    m_view->onTopView();
    printableObject *obj = add(TestSupport::cube(20.0f), 40.0f, 0.0f);
    grabFrame();
    QSignalSpy changes(m_view, &GLWidget::ChangeModel);
    QSignalSpy translations(m_view, &GLWidget::Translation);
    QSignalSpy index(m_view, &GLWidget::ChangeModelIndex);

    // On the object: selects it, and the same drag moves it; the view stays.
    const QPoint onObject = toWidget(glm::vec3(40, 0, 20));
    glm::vec3 a, b;
    // The cursor is on the cube's top at z = 20, but the drag is measured on the platform plane.
    // The expected shift is therefore the difference between the platform points under the start
    // and end pixels. Both are taken before the drag, while the camera stands still.
    QVERIFY(m_view->platformPoint(onObject.x(), onObject.y(), &a));
    QVERIFY(m_view->platformPoint(onObject.x() - 50, onObject.y() + 20, &b));
    drag(onObject, onObject + QPoint(-50, 20), Qt::LeftButton);
    QCOMPARE(m_view->getSelectedObject(), obj);
    // Selection is announced once for the whole gesture, although four moves follow the press.
    QCOMPARE(index.count(), 1);
    QCOMPARE(index.at(0).at(0).toInt(), 0);
    float x = 0, y = 0;
    obj->getPosition(&x, &y);
    QVERIFY2(std::fabs(x - (40 + b.x - a.x)) < 0.01f && std::fabs(y - (b.y - a.y)) < 0.01f,
             QByteArray::number(x) + " " + QByteArray::number(y));
    QCOMPARE(m_view->camera().targetX, 0.0f);
    QVERIFY(changes.count() >= 1);
    for (const QList<QVariant> &c : qAsConst(changes)) {
        QCOMPARE(c.at(0).value<ChangeObject>(), changeMove);
        QCOMPARE(c.at(4).value<char>(), 'a');
    }
    // The last signal must carry the position where the object ended up, so a listener that shows
    // these numbers agrees with the scene after the drag.
    QCOMPARE(changes.last().at(1).toFloat(), x);
    QCOMPARE(translations.count(), changes.count());

    // Off the object: pans; the selected object stays where it is.
    changes.clear();
    // The cube covers x from 30 to 50 before the drag and then moves by its platform shift, so
    // this spot has to be read off the view as free platform. The spy was cleared just before, so
    // the later count of zero belongs to this drag alone.
    const QPoint empty = toWidget(glm::vec3(-60, -60, 0));
    drag(empty, empty + QPoint(30, 0), Qt::LeftButton);
    float x2 = 0, y2 = 0;
    obj->getPosition(&x2, &y2);
    QCOMPARE(x2, x);
    QCOMPARE(y2, y);
    QCOMPARE(changes.count(), 0);
    QVERIFY(m_view->camera().targetX != 0.0f || m_view->camera().targetY != 0.0f);
}

// A click that selects another object changes the shadow and the outline:
// a frame must follow without a move of the mouse.
void tst_GLWidget::clickSelectionDrawsAFrame()
{
    m_view->onTopView();
    printableObject *a = add(TestSupport::cube(20.0f), -40.0f, 0.0f);
    printableObject *b = add(TestSupport::cube(20.0f), 40.0f, 0.0f);
    const QPoint onA = toWidget(glm::vec3(-40, 0, 20)), onB = toWidget(glm::vec3(40, 0, 20));
    move(onA);
    grabFrame();
    press(onA, Qt::LeftButton);
    release(onA, Qt::LeftButton);
    QCOMPARE(m_view->getSelectedObject(), a);
    // Repaints still pending from the first click would otherwise reach the filter below and be
    // counted as the answer to the second click.
    QTest::qWait(100); // what was asked for so far is drawn

    // Frames asked for come as paint events.
    struct Frames : QObject
    {
        int count = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            count += e->type() == QEvent::Paint ? 1 : 0;
            // Returning false lets the event go on to the view; true would swallow the paint
            // event, and nothing would be drawn.
            return false;
        }
    } frames;
    m_view->installEventFilter(&frames);
    // There is no move before this press, so the repaint that is waited for can come from the
    // selection alone.
    press(onB, Qt::LeftButton);
    release(onB, Qt::LeftButton);
    QCOMPARE(m_view->getSelectedObject(), b);
    // Runs the event loop until the first paint event and gives up after 20 seconds, so a slow
    // software renderer is allowed for while a quick one costs no waiting.
    QTRY_VERIFY_WITH_TIMEOUT(frames.count > 0, 20000);
    m_view->removeEventFilter(&frames);
}

void tst_GLWidget::rightDragOrbitsRightClickOpensMenu()
{
    printableObject *obj = add(TestSupport::cube(30.0f));
    grabFrame();
    QSignalSpy menu(m_view, &GLWidget::ShowContextMenu);
    const QPoint centre = toWidget(glm::vec3(0, 0, 15));

    // One pixel turns the camera by one degree: 400 to the right take zRot from 210 to 610, and 30
    // upward take xRot from 60 to 90. The angle is kept beyond 360, so code that compares zRot has
    // to allow for that.
    drag(centre, centre + QPoint(400, -30), Qt::RightButton, Qt::NoModifier, 8);
    QCOMPARE(m_view->camera().zRot, 210 + 400); // not wrapped
    QCOMPARE(m_view->camera().xRot, 60 + 30);
    QCOMPARE(menu.count(), 0);

    // The drag has turned the camera, and the centre pixel was computed for the reset view. Going
    // back to that view makes it valid again.
    m_view->onResetView();
    grabFrame();
    move(centre);
    grabFrame();
    QCOMPARE(m_view->getHoveredObject(), obj);
    press(centre, Qt::RightButton);
    // Press and release at the same pixel make a click, which opens the menu; the drag above ended
    // with the same release and must not have opened one.
    release(centre, Qt::RightButton);
    QCOMPARE(menu.count(), 1);
    QCOMPARE(menu.at(0).at(1).toBool(), true); // over an object
    QCOMPARE(menu.at(0).at(2).toBool(), false); // no other object selected before
}

void tst_GLWidget::translationToolStopsPanning()
{
    // Nothing is selected here, so the tool has no object to move. The drag must still not fall
    // through to panning.
    m_view->setTranslation(true);
    QVERIFY(m_view->isTranslation());
    const QPoint p(100, 100);
    drag(p, p + QPoint(80, 40), Qt::LeftButton);
    QCOMPARE(m_view->camera().targetX, 0.0f);
    QCOMPARE(m_view->camera().targetY, 0.0f);
}

void tst_GLWidget::toolsSwitchOffAfterSelectionIsGone()
{
    printableObject *obj = add(TestSupport::cube(20.0f));
    m_view->selectObject(obj);
    m_view->setRotation(true);
    QVERIFY(m_view->isRotation());
    // The pointer is dead after this call. The view has to drop its selection by itself, otherwise
    // the next line would hand out a deleted object.
    m_scene->removeObject(obj); // deleted: the view forgets it
    QVERIFY(!m_view->getSelectedObject());
    // Switching off must work without a selection. If it depended on one, the tool would stay on
    // and go on blocking the pan that is tried at the end.
    m_view->setRotation(false);
    QVERIFY(!m_view->isRotation());

    printableObject *other = add(TestSupport::cube(20.0f));
    m_view->selectObject(other);
    m_view->setScaling(true);
    m_scene->removeObject(other);
    m_view->setScaling(false);
    QVERIFY(!m_view->isScaling());
    // Nothing blocks panning any more.
    grabFrame();
    const QPoint p(60, 60);
    drag(p, p + QPoint(40, 0), Qt::LeftButton);
    QVERIFY(m_view->camera().targetX != 0.0f || m_view->camera().targetY != 0.0f);
}

void tst_GLWidget::sideViewNeitherPansNorDrags()
{
    printableObject *obj = add(TestSupport::cube(30.0f));
    // This view looks along the platform, so a small mouse move would correspond to a huge or
    // undefined distance on it. Dragging is therefore expected to do nothing, for the object and
    // for the camera.
    m_view->onFrontView();
    grabFrame();
    QSignalSpy changes(m_view, &GLWidget::ChangeModel);
    const QPoint onObject = toWidget(glm::vec3(0, 0, 20));
    drag(onObject, onObject + QPoint(40, -30), Qt::LeftButton);
    QCOMPARE(m_view->getSelectedObject(), obj); // the press still selects
    float x = 0, y = 0;
    obj->getPosition(&x, &y);
    QCOMPARE(x, 0.0f);
    QCOMPARE(y, 0.0f);
    QCOMPARE(changes.count(), 0);

    // Near the top edge of the window, above the cube, so that the press starts on the background.
    const QPoint sky(kWidth / 2, 20);
    drag(sky, sky + QPoint(60, 10), Qt::LeftButton);
    QCOMPARE(m_view->camera().targetX, 0.0f);
    QCOMPARE(m_view->camera().targetY, 0.0f);
}

void tst_GLWidget::rectangleZoom()
{
    m_view->onTopView();
    grabFrame();
    m_view->onZoomRect();
    QVERIFY(m_view->isRectZoom());
    QCOMPARE(m_view->cursor().shape(), Qt::CrossCursor);
    // 120 x 40 pixels: the width decides.
    const QRect r(QPoint(150, 120), QSize(121, 41));
    glm::vec3 left, right;
    // Repeats the zoom on a copy of the camera to get the distance the view should reach: pan the
    // rectangle's centre to the middle, then measure its upper edge on the platform. The points
    // left and right are filled through the reference capture.
    const float expected = [&] {
        // The pan brings the rectangle's centre to the view centre first.
        CViewCamera cam = m_view->camera();
        // The rays are cast with the same viewport as the widget. A different size here would give
        // a different length and so a different distance.
        const int vp[4] = { 0, 0, kWidth, kHeight };
        glm::vec3 n, f, from, to;
        CViewCamera::mouseRay(r.center().x(), r.center().y(), vp, cam.modelView(),
                              cam.projection(kWidth, kHeight), &n, &f);
        CViewCamera::rayToPlatform(n, f, &from);
        CViewCamera::mouseRay(kWidth / 2, kHeight / 2, vp, cam.modelView(),
                              cam.projection(kWidth, kHeight), &n, &f);
        CViewCamera::rayToPlatform(n, f, &to);
        cam.pan(from, to, false);
        CViewCamera::mouseRay(r.left(), r.top(), vp, cam.modelView(),
                              cam.projection(kWidth, kHeight), &n, &f);
        CViewCamera::rayToPlatform(n, f, &left);
        CViewCamera::mouseRay(r.right(), r.top(), vp, cam.modelView(),
                              cam.projection(kWidth, kHeight), &n, &f);
        CViewCamera::rayToPlatform(n, f, &right);
        // The edge may run along x or y depending on how the view is turned, and its sign may be
        // negative, so the larger absolute extent counts. It is first cut to whole millimetres.
        const float length = std::max(std::fabs(std::trunc(right.x - left.x)),
                                      std::fabs(std::trunc(right.y - left.y)));
        // The angle is 22.5 degrees with a tangent of about 0.414, so a length of 50 gives 120.7
        // and a distance of 120. The result is cut to an integer because the camera's distance is
        // one.
        return float(int(length / std::tan(M_PI / 8)));
    }();
    press(r.topLeft(), Qt::LeftButton);
    move(r.bottomRight(), Qt::LeftButton);
    // QRect counts its last pixel as inside: a width of 121 starting at 150 ends at 270. Dragging
    // from corner to corner thus covers 120 pixels and gives back exactly this rectangle.
    QCOMPARE(m_view->zoomRect(), r);
    release(r.bottomRight(), Qt::LeftButton);
    QCOMPARE(float(m_view->camera().distance), expected);
    QVERIFY(m_view->camera().distance < 247);

    // A small rectangle changes nothing.
    const int distance = m_view->camera().distance;
    press(QPoint(50, 50), Qt::LeftButton);
    move(QPoint(58, 120), Qt::LeftButton);
    release(QPoint(58, 120), Qt::LeftButton);
    QCOMPARE(m_view->camera().distance, distance);
    // The mode outlives both drags. Calling the same slot again is what ends it and brings the
    // arrow cursor back.
    m_view->onZoomRect();
    QCOMPARE(m_view->cursor().shape(), Qt::ArrowCursor);
}

// ---- picking ----------------------------------------------------------------

void tst_GLWidget::pickColour_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("g");
    QTest::addColumn<int>("b");
    // The index is spread over three bytes with the highest in red: 256 overflows blue and becomes
    // (0, 1, 0), 65536 becomes (1, 0, 0). The largest usable index is 0xfffffe, because full white
    // is kept for "no object".
    QTest::newRow("0") << 0 << 0 << 0 << 0;
    QTest::newRow("255") << 255 << 0 << 0 << 255;
    QTest::newRow("256") << 256 << 0 << 1 << 0;
    QTest::newRow("65536") << 65536 << 1 << 0 << 0;
    QTest::newRow("0x123456") << 0x123456 << 0x12 << 0x34 << 0x56;
    QTest::newRow("largest") << 0xfffffe << 0xff << 0xff << 0xfe;
}

void tst_GLWidget::pickColour()
{
    QFETCH(int, index);
    QFETCH(int, r);
    QFETCH(int, g);
    QFETCH(int, b);
    const PickColor::Rgba c = PickColor::encode(index);
    QCOMPARE(int(c.r), r);
    QCOMPARE(int(c.g), g);
    QCOMPARE(int(c.b), b);
    QCOMPARE(int(c.a), 255);
    // Goes through the packed form as well, so the byte order used for packing and for decoding
    // has to agree. An index that came back with red and blue exchanged would fail at 0x123456.
    QCOMPARE(PickColor::decode(PickColor::pack(c)), index);
    QCOMPARE(PickColor::decode(0xffffffffu), PickColor::None);
}

void tst_GLWidget::pickSecondOfTwoBoxes_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<glm::vec3>("target"); // world point under the cursor
    // Side by side, seen from above: the cursor over the second.
    QTest::newRow("beside") << int(CViewCamera::TopView) << glm::vec3(40, 0, 30);
    // One behind the other, seen from the front: the second is the nearer
    // one (larger y), and the cursor is where both are on screen.
    QTest::newRow("in front") << int(CViewCamera::FrontView) << glm::vec3(0, 30, 10);
}

void tst_GLWidget::pickSecondOfTwoBoxes()
{
    QFETCH(int, preset);
    QFETCH(glm::vec3, target);
    if (preset == CViewCamera::TopView) {
        add(TestSupport::cube(30.0f), -40.0f, 0.0f);
        add(TestSupport::cube(30.0f), 40.0f, 0.0f);
    } else {
        // The first box is larger and stands behind, so at the cursor's pixel both are in line.
        // The pick must go by depth, not by drawing order or size.
        add(TestSupport::box(0, 0, 0, 40, 10, 40), 0.0f, -30.0f);
        add(TestSupport::box(0, 0, 0, 20, 10, 20), 0.0f, 30.0f);
    }
    m_view->onResetView();
    (preset == CViewCamera::TopView) ? m_view->onTopView() : m_view->onFrontView();
    grabFrame("first");
    // A frame alone must not produce a hover: until the mouse has been seen, there is no position
    // to read.
    QVERIFY(!m_view->getHoveredObject()); // no pixel read before the first mouse event
    move(toWidget(target));
    grabFrame("hover");
    QCOMPARE(m_view->getHoveredObject(), m_scene->getObjectByInd(1));
    // Off both boxes nothing is hovered.
    move(QPoint(5, 5));
    grabFrame("off");
    QVERIFY(!m_view->getHoveredObject());
}

void tst_GLWidget::pickIndex256()
{
    // 17 x 17 small cubes: the one at index 256 is drawn in pick colour (0, 1, 0).
    const int n = 17;
    // Index 256 is column 256 % 17 = 1 in row 256 / 17 = 15, which puts it at (-84, 84). The grid
    // runs from -96 to 96, so with cubes 4 wide every one stays on the platform.
    for (int i = 0; i < n * n; ++i)
        add(TestSupport::cube(4.0f), -96.0f + 12.0f * (i % n), -96.0f + 12.0f * (i / n));
    m_view->onTopView();
    grabFrame();
    printableObject *wanted = m_scene->getObjectByInd(256);
    float x = 0, y = 0;
    wanted->getPosition(&x, &y);
    move(toWidget(glm::vec3(x, y, 4)));
    grabFrame();
    QCOMPARE(m_view->getHoveredObject(), wanted);
}

void tst_GLWidget::pickInLargeMesh_data()
{
    QTest::addColumn<int>("cell"); // the grid cell under the cursor
    QTest::addColumn<bool>("gap"); // between the cell's pillar and the next
    // 20 x 20 pillars of 12 facets: runs of 3072 vertices hold about 85
    // pillars each, so the cell decides which run the hit is in.
    QTest::newRow("first run") << 0 << false;
    QTest::newRow("middle run") << 210 << false;
    QTest::newRow("last run") << 399 << false;
    QTest::newRow("gap inside the box") << 210 << true;
}

void tst_GLWidget::pickInLargeMesh()
{
    QFETCH(int, cell);
    QFETCH(bool, gap);
    const int n = 20;
    // Pillars 2 wide at a pitch of 4 leave gaps of 2. These gaps lie inside the object's bounding
    // box, so a pick that tested the box alone would report a hit there.
    const float pitch = 4.0f, side = 2.0f, height = 6.0f;
    Triangles t;
    for (int i = 0; i < n * n; ++i) {
        const float x = pitch * (i % n), y = pitch * (i / n);
        t = t + TestSupport::box(x, y, 0, x + side, y + side, height);
    }
    // The list holds single coordinates, so a third of its size is the vertex count: 400 pillars x
    // 36 = 14400. That is more than four full runs of 3072, so the middle and the last cell really
    // fall into later runs.
    QVERIFY(t.size() / 3 > 4 * 3072);
    printableObject *obj = add(t);
    m_view->onTopView();
    grabFrame("first");
    // The grid as placed: its first pillar's corner is the object's corner.
    float x = 0, y = 0, w = 0, d = 0, h = 0;
    obj->getPosition(&x, &y);
    obj->getSize(&w, &d, &h);
    // Cell 210 is column 10, row 10. Its pillar spans 40 to 42 from the grid's corner, so the aim
    // is 41; for the gap it is 40 + 0.5 x 6 = 43, halfway to the next pillar at 44.
    const float cx = x - w / 2 + pitch * (cell % n) + (gap ? 0.5f * (pitch + side) : 0.5f * side);
    const float cy = y - d / 2 + pitch * (cell / n) + 0.5f * side;
    move(toWidget(glm::vec3(cx, cy, height)));
    grabFrame("hover");
    QCOMPARE(m_view->getHoveredObject(), gap ? nullptr : obj);
}

void tst_GLWidget::nothingPickedInLayerMode()
{
    add(TestSupport::cube(40.0f));
    m_view->onTopView();
    m_view->setViewMode(GLWidget::viewLayers);
    const QPoint centre = toWidget(glm::vec3(0, 0, 40));
    move(centre);
    // A frame is drawn with the mouse over the model's place, so an empty hover is due to the mode
    // and not to a picking pass that never ran.
    grabFrame();
    QVERIFY(!m_view->getHoveredObject());
    press(centre, Qt::LeftButton);
    release(centre, Qt::LeftButton);
    QVERIFY(!m_view->getSelectedObject());
}

// ---- manipulators through the view ------------------------------------------

void tst_GLWidget::ringDragStepsAndWraps()
{
    printableObject *obj = add(TestSupport::cube(20.0f));
    // Starting at 175 puts the object one small turn before 180, where the reported angle changes
    // sign.
    obj->setRotation(175.0f, 'z', true);
    m_view->onTopView();
    grabFrame();
    m_view->selectObject(obj);
    m_view->setRotation(true);
    QVERIFY(m_view->isRotation());

    // The z ring lies at 1.5 x the bounding radius around the centre.
    const float ring = 1.5f * obj->getBoundaryCircle();
    // Points on the ring at half the cube's height, which is where its centre lies. Turning the
    // aim along the circle lets the test state the drag in degrees instead of pixels.
    auto onRing = [&](float degrees) {
        const float a = glm::radians(degrees);
        return toWidget(glm::vec3(ring * std::cos(a), ring * std::sin(a), 10.0f));
    };
    QSignalSpy rotations(m_view, &GLWidget::Rotation);
    QSignalSpy changes(m_view, &GLWidget::ChangeModel);
    move(onRing(0));
    grabFrame("hover");
    QCOMPARE(m_view->getRotater()->selectedRing(), int(objectRotater::RingZ));
    press(onRing(0), Qt::LeftButton);
    QVERIFY(m_view->getRotater()->isDragging());
    // The move to 2 degrees is too small for a step and must stay silent. The move to 5 gives 180,
    // and the one to 10 gives 185, which is reported as -175. Three moves therefore lead to two
    // signals.
    for (float a : { 2.0f, 5.0f, 10.0f })
        move(onRing(a), Qt::LeftButton);
    QList<int> angles;
    for (const QList<QVariant> &r : qAsConst(rotations)) {
        angles << r.at(0).toInt();
        QCOMPARE(r.at(1).value<char>(), 'z');
    }
    // The ring angle grows from +x toward +y: 175 + 5 = 180, then + 10 wraps.
    QCOMPARE(angles, (QList<int> { 180, -175 }));
    QCOMPARE(changes.count(), rotations.count());
    QCOMPARE(changes.last().at(0).value<ChangeObject>(), changeRotate);
    release(onRing(10), Qt::LeftButton);
    QVERIFY(!m_view->getRotater()->isDragging());
    float rx = 0, ry = 0, rz = 0;
    obj->getRotation(&rx, &ry, &rz);
    // Releasing must not add another turn or snap back: the object keeps the angle that was last
    // announced.
    QCOMPARE(int(rz), angles.last());
}

void tst_GLWidget::scaleHandlePickedAndDragged()
{
    printableObject *obj = add(TestSupport::cube(20.0f));
    grabFrame();
    m_view->selectObject(obj);
    m_view->setScaling(true);
    QVERIFY(m_view->isScaling());

    // The top face of the scale box, seen from the reset view.
    const QPoint top = toWidget(glm::vec3(0, 0, 21.0f));
    move(top);
    grabFrame("hover");
    QCOMPARE(m_view->getScaler()->hoveredHandle(), int(objectScaler::HandleZ));
    // A side face is the x or the y handle.
    const QPoint side = toWidget(glm::vec3(0, 10.5f, 10.0f));
    move(side);
    grabFrame("side");
    QCOMPARE(m_view->getScaler()->hoveredHandle(), int(objectScaler::HandleY));

    // The check of the side face left the y handle hovered. The pointer has to go back, and a
    // frame has to be drawn, before the press can take hold of the top.
    move(top);
    grabFrame("top again");
    QSignalSpy scales(m_view, &GLWidget::Scale);
    press(top, Qt::LeftButton);
    QVERIFY(m_view->getScaler()->isDragging());
    // Screen y grows downward, so subtracting moves the pointer up and away from the platform,
    // which enlarges the model.
    for (int dy : { 10, 20, 30 })
        move(top - QPoint(0, dy), Qt::LeftButton);
    release(top - QPoint(0, 30), Qt::LeftButton);
    QVERIFY(scales.count() >= 1);
    const double f = scales.last().at(0).toDouble();
    // Although the z handle is being pulled, the three factors stay equal: the drag scales the
    // model as a whole.
    QCOMPARE(scales.last().at(1).toDouble(), f);
    QCOMPARE(scales.last().at(2).toDouble(), f);
    QVERIFY2(f > 1.2, QByteArray::number(f));
    float sx = 0, sy = 0, sz = 0;
    obj->getScale(&sx, &sy, &sz);
    QCOMPARE(double(sz), f);
    QCOMPARE(m_view->getScaler()->getScales().z, sz); // fed back on release
}

void tst_GLWidget::surfacePointFromLastFrame()
{
    add(TestSupport::cube(20.0f));
    m_view->onTopView();
    grabFrame();
    m_view->setSupport(true);
    const QPoint over = toWidget(glm::vec3(3, 2, 20));
    move(over);
    glm::vec3 p;
    // The point is derived from the frame drawn last, and that frame was drawn before the mouse
    // came here. Until the next one, the call reports failure instead of an old position.
    QVERIFY(!m_view->surfacePointUnderMouse(&p)); // not drawn there yet
    grabFrame();
    QVERIFY(m_view->surfacePointUnderMouse(&p));
    // The height is held tightly because the top face is flat, so any point of the pixel has the
    // same z. In x and y the result may be off by about a pixel's width on the model.
    QVERIFY2(std::fabs(p.z - 20.0f) < 0.05f && std::fabs(p.x - 3.0f) < 0.6f
                 && std::fabs(p.y - 2.0f) < 0.6f,
             (QByteArray::number(p.x) + " " + QByteArray::number(p.y) + " "
              + QByteArray::number(p.z)));
    // The bare platform is a surface too; the background is none.
    move(QPoint(2, 2));
    grabFrame();
    QVERIFY(!m_view->surfacePointUnderMouse(&p));
}

// ---- frames -------------------------------------------------------------------

void tst_GLWidget::viewModePixels_data()
{
    // The preset column is an index into the list in viewModePixels(); the 0 in the two turn rows
    // is the reset view, where both walls show a side.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("preset");
    QTest::addColumn<glm::vec3>("point");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("g");
    QTest::addColumn<int>("b");
    // Model colour (100, 60, 20); seen straight on a face is lit by about 1.16.
    const glm::vec3 centre(0, 0, 25), capOnly(15, 5, 25), underCap(15, 5, 20);
    const int top = CViewCamera::TopView, bottom = CViewCamera::BottomView;
    // Lighting scales the model colour: 100 x 1.16 = 116, 60 x 1.16 = 69.6 or 70, 20 x 1.16 = 23.2
    // or 23.
    QTest::newRow("normal: cap") << int(GLWidget::viewNormal) << top << centre << 116 << 70 << 23;
    QTest::newRow("normal: platform") << int(GLWidget::viewNormal) << top << glm::vec3(55, 55, 0)
                                      << 255 << 255 << 255;
    QTest::newRow("normal: underside") << int(GLWidget::viewNormal) << bottom << underCap << 116
                                       << 70 << 23;
    QTest::newRow("overhang: underside red") << int(GLWidget::viewOverhang) << bottom << underCap
                                             << 255 << 0 << 0;
    QTest::newRow("overhang: stem foot") << int(GLWidget::viewOverhang) << bottom
                                         << glm::vec3(2.5f, 2.5f, 0) << 116 << 70 << 23;
    QTest::newRow("overhang: cap top") << int(GLWidget::viewOverhang) << top << centre << 116 << 70
                                       << 23;
    // Four surfaces over the stem, two over the cap alone, at half brightness each.
    QTest::newRow("transparent: stem") << int(GLWidget::viewTransparent) << top << centre << 232
                                       << 140 << 48;
    // Halved, the lit colour is (58, 35, 12) after rounding, and each surface adds it once: twice
    // gives (116, 70, 24), four times (232, 140, 48). Blue ends at 24 and not 23 because the
    // rounding is done per surface.
    QTest::newRow("transparent: cap") << int(GLWidget::viewTransparent) << top << capOnly << 116
                                      << 70 << 24;
    // Every surface crossed adds the same amount, about (25.5, 25.5, 51), so the brightness shows
    // how many lie behind one another, whatever the model colour is.
    QTest::newRow("x-ray: four surfaces") << int(GLWidget::viewXRay) << top
                                          << glm::vec3(2.5f, 2.5f, 25) << 102 << 102 << 204;
    QTest::newRow("x-ray: two surfaces") << int(GLWidget::viewXRay) << top << capOnly << 51 << 51
                                         << 102;
    // No model in the layer view: the platform shows, and the toolpath wall.
    QTest::newRow("layers: no model") << int(GLWidget::viewLayers) << top << glm::vec3(5, 5, 25)
                                      << 255 << 255 << 255;
    QTest::newRow("layers: toolpath") << int(GLWidget::viewLayers) << int(CViewCamera::FrontView)
                                      << glm::vec3(30, -40, 8) << 116 << 70 << 23;
    // The path turns at (40, -40) and runs on to (40, 40) as a second wall:
    // each wall keeps its own shade up to the turn.
    QTest::newRow("layers: first wall at the turn")
            << int(GLWidget::viewLayers) << 0 << glm::vec3(20, -40, 8) << 93 << 56 << 19;
    QTest::newRow("layers: second wall at the turn")
            << int(GLWidget::viewLayers) << 0 << glm::vec3(40, -20, 8) << 40 << 24 << 8;
}

void tst_GLWidget::viewModePixels()
{
    QFETCH(int, mode);
    QFETCH(int, preset);
    QFETCH(glm::vec3, point);
    QFETCH(int, r);
    QFETCH(int, g);
    QFETCH(int, b);
    // Stops with a clear failure if the shaders did not build, instead of a wrong pixel that would
    // be hard to trace back.
    QVERIFY(m_view->shadersAvailable());
    QColor colours[4] = { QColor(100, 60, 20), QColor(100, 60, 20), QColor(100, 60, 20),
                          QColor(100, 60, 20) };
    m_view->setModelColors(colours);
    // Added in the layer rows too, where it must stay unseen: the "no model" row samples a point
    // on it and expects the white platform.
    add(tShape());
    if (mode == GLWidget::viewLayers) {
        // One wall from (-40, -40) to (40, -40), 16 mm high, in the model colour
        // (for the turn rows the path goes on to (40, 40)).
        CLayerMesh *layers = m_view->getLayerMesh();
        layers->setWallColor(0, QColor(100, 60, 20));
        QVERIFY(layers->prepareArray(2));
        GCodeLayer layer;
        layer.number = 1;
        GCodePath path;
        path.moveType = GCodePath::Extrusion;
        path.pathType = GCodePath::OuterWall;
        path.height = 16.0f;
        path.points = { glm::vec3(-40, -40, 0), glm::vec3(40, -40, 0) };
        // One extrusion value per point, so the two lists must grow together; the turn rows append
        // to both.
        path.extrusion = { 0.0f, 1.0f };
        if (QByteArray(QTest::currentDataTag()).contains("turn")) {
            path.points << glm::vec3(40, 40, 0);
            path.extrusion << 2.0f;
        }
        layer.paths << path;
        layers->addGCodeLayer(&layer);
        // Confirms that the layer produced something to draw, so a missing wall in the frame is
        // not mistaken for a wrong colour.
        QVERIFY(layers->getDrawCount() > 0);
    }
    m_view->setViewMode(mode);
    // Indexed with the number from the data row, which comes from the enum itself, so the entries
    // have to stand in the order of the enum's values.
    const CViewCamera::Preset presets[] = { CViewCamera::ResetView, CViewCamera::TopView,
                                            CViewCamera::BottomView, CViewCamera::RightView,
                                            CViewCamera::LeftView, CViewCamera::FrontView,
                                            CViewCamera::BehindView };
    m_view->camera().applyPreset(presets[preset]);
    const QImage frame = grabFrame();
    const Rgb got = pixelAt(frame, toWidget(point));
    QVERIFY2(near(got, { r, g, b }, 4), show(got).constData());
}

// The red faces are worked out once and kept with the mesh's buffer: they
// must follow the support angle and the object's rotation, not stay as the
// first overhang frame left them.
void tst_GLWidget::overhangFollowsAngleAndRotation()
{
    QColor colours[4] = { QColor(100, 60, 20), QColor(100, 60, 20), QColor(100, 60, 20),
                          QColor(100, 60, 20) };
    m_view->setModelColors(colours);
    printableObject *obj = add(tShape());
    m_view->setViewMode(GLWidget::viewOverhang);
    const Rgb red { 255, 0, 0 }, lit { 116, 70, 23 };
    // Draws a new frame on every call, so a changed angle or rotation has its chance to show. The
    // view is switched before the point is projected, because the pixel depends on the camera.
    auto bottomAt = [&](glm::vec3 p) {
        m_view->onBottomView();
        return pixelAt(grabFrame("bottom"), toWidget(p));
    };
    const glm::vec3 underCap(15, 5, 20);
    Rgb got = bottomAt(underCap);
    QVERIFY2(near(got, red, 4), show(got).constData());

    // A face looking straight down is red below a support angle of 90 only.
    m_profile->getExpertSettings()->SupportAngle = 90;
    got = bottomAt(underCap);
    // Put back before the check and not after it: QVERIFY2 returns from the function on failure,
    // and the profile is shared with the tests that follow.
    m_profile->getExpertSettings()->SupportAngle = 60;
    QVERIFY2(near(got, lit, 4), show(got).constData());
    got = bottomAt(underCap);
    QVERIFY2(near(got, red, 4), show(got).constData());

    // Upside down the cap stands on the platform and its former underside
    // faces up around the stem: nothing overhangs.
    m_view->selectObject(obj);
    // rotateModel() works on the selected object, which is why the object is selected just before.
    // It is deselected again before the frame, so that the pixel is compared under the same
    // conditions as the first one.
    m_view->rotateModel(180, 'x');
    m_view->selectObject(nullptr);
    float w = 0, d = 0, h = 0;
    obj->getSize(&w, &d, &h);
    // Half a turn leaves the height at 25 but turns z into 25 - z, so the cap's underside moves
    // from 20 to 5. The points sampled below rely on this.
    QCOMPARE(h, 25.0f);
    m_view->onTopView();
    got = pixelAt(grabFrame("top, upside down"), toWidget(glm::vec3(15, 5, 5)));
    QVERIFY2(near(got, lit, 4), show(got).constData());
    // This face looks down as well, but it rests on the platform at z = 0 and so needs no support,
    // like the foot of the stem in the upright model.
    got = bottomAt(glm::vec3(15, 5, 0));
    QVERIFY2(near(got, lit, 4), show(got).constData());
    // Turned back, the underside is red again.
    m_view->selectObject(obj);
    // The angle is absolute: 0 restores the original position, where a relative turn by 0 would
    // leave the model upside down.
    m_view->rotateModel(0, 'x');
    m_view->selectObject(nullptr);
    got = bottomAt(underCap);
    QVERIFY2(near(got, red, 4), show(got).constData());
}

void tst_GLWidget::platformEdge_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("machineHeight");
    QTest::addColumn<bool>("inside");
    // A 20 mm cube on the 205 mm platform: its edge touches at x = 92.5.
    QTest::newRow("touching the edge") << 92.5f << 200.0f << true;
    // At 93 the cube reaches 93 + 10 = 103, past the platform's half width of 102.5. Together with
    // the row before, this sets the rule that touching is allowed and any excess is not; the
    // height rows do the same with 20 against 19.5.
    QTest::newRow("crossing it") << 93.0f << 200.0f << false;
    // A model taller than the machine cannot be printed either.
    QTest::newRow("as tall as the machine") << 0.0f << 20.0f << true;
    QTest::newRow("taller than the machine") << 0.0f << 19.5f << false;
}

void tst_GLWidget::platformEdge()
{
    QFETCH(float, x);
    QFETCH(float, machineHeight);
    QFETCH(bool, inside);
    QColor colours[4] = { QColor(100, 60, 20), QColor(100, 60, 20), QColor(100, 60, 20),
                          QColor(100, 60, 20) };
    m_view->setModelColors(colours);
    // Replaces the size from init(), before the object is added, so the model is judged against
    // the height in the row from its first frame on.
    m_view->setMachineSize(205, 205, machineHeight);
    add(TestSupport::cube(20.0f), x, 0.0f);
    m_view->onTopView();
    const Rgb got = pixelAt(grabFrame(), toWidget(glm::vec3(x, 0, 20)));
    // Off the platform: grey (0.5, 0.5, 0.5), lit.
    const Rgb expected = inside ? Rgb { 116, 70, 23 } : Rgb { 148, 148, 148 };
    // The grey follows the same lighting as the model colour: 0.5 x 255 x 1.16 is about 148. The
    // two outcomes are far enough apart that the tolerance of 4 cannot confuse them.
    QVERIFY2(near(got, expected, 4), show(got).constData());
}

// Supplies main() with a QApplication, which the widget needs. The moc output has to be included
// below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(tst_GLWidget)
#include "tst_glwidget.moc"
