#include "../model/modeliofixtures.h"
#include "clayermesh.h"
#include "defaultpreferenceloader.h"
#include "glwidget.h"
#include "meshfixtures.h"
#include "objectrotater.h"
#include "objectscaler.h"
#include "printableobject.h"
#include "profile.h"
#include "profilefixtures.h"
#include "scene.h"
#include "viewcamera.h"

#include <QApplication>
#include <QMouseEvent>
#include <QtTest>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <memory>

// The OpenGL view on a HiDPI screen: two device pixels to a widget pixel
// (QT_SCALE_FACTOR=2, set in main before the application starts). The frame
// must fill the whole widget, and the pointer, which Qt reports in widget
// pixels, must find what is drawn under it. Set VC_SNAP_DIR to keep the frames.
Q_DECLARE_METATYPE(glm::vec3)

namespace {

using TestSupport::Triangles;

class FrameView : public GLWidget
{
public:
    using GLWidget::setAutoBufferSwap;
};

constexpr int kWidth = 240; // widget pixels
constexpr int kHeight = 180;
constexpr int kRatio = 2;
constexpr float kCube = 30.0f;
const QColor kModel(100, 60, 20);

struct Rgb
{
    int r, g, b;
};

QByteArray show(Rgb c)
{
    return QByteArray("(") + QByteArray::number(c.r) + ", " + QByteArray::number(c.g) + ", "
        + QByteArray::number(c.b) + ")";
}

bool near(Rgb a, Rgb b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance
        && std::abs(a.b - b.b) <= tolerance;
}

// The model colour under some light: never the white platform or background,
// nor a grid line.
bool modelColoured(Rgb c)
{
    return c.r > c.g && c.g > c.b && c.r < 200;
}

// The top view (turned 180 degrees about z) shows +x on the left and -y at
// the top: the platform's quarter for quarter q of the view, top left first.
glm::vec3 quarterCentre(int q)
{
    return glm::vec3(q % 2 ? -50.0f : 50.0f, q < 2 ? -50.0f : 50.0f, 0.0f);
}

} // namespace

class tst_GLWidgetHiDpi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void frameFillsWidget_data();
    void frameFillsWidget();
    void pointerFindsWhatIsUnderIt_data();
    void pointerFindsWhatIsUnderIt();

private:
    void addCubes();
    void addWalls();
    // A scene point in widget pixels (y down), and in device pixels of the frame.
    QPoint toWidget(glm::vec3 world) const;
    QPoint toDevice(glm::vec3 world) const;
    QImage grabFrame(const char *name);
    // What the frame shows under a widget pixel: the device pixel the view
    // reads for it.
    static Rgb shownUnder(const QImage &frame, QPoint widgetPixel);
    void mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons);

    std::unique_ptr<profile> m_profile;
    scene *m_scene = nullptr;
    FrameView *m_view = nullptr;
};

void tst_GLWidgetHiDpi::initTestCase()
{
    m_profile.reset(new profile);
    defaultPreferenceLoader().loadPreferenceSettings(QString(), m_profile->getPreferenceSettings());
    TestSupport::Profile built = TestSupport::builtInProfile();
    *m_profile->getExpertSettings() = built.expert;
    *m_profile->getSupportSettings() = built.support;
}

void tst_GLWidgetHiDpi::init()
{
    m_scene = new scene;
    m_scene->setMachineSize(205, 205, 200);
    m_view = new FrameView;
    m_view->resize(kWidth, kHeight);
    m_view->setScene(m_scene);
    m_view->setProfile(m_profile.get());
    QColor colours[4] = { kModel, kModel, kModel, kModel };
    m_view->setModelColors(colours);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    QVERIFY2(m_view->isValid(), "no OpenGL context (run under xvfb-run)");
    QCOMPARE(m_view->size(), QSize(kWidth, kHeight));
    QCOMPARE(m_view->devicePixelRatioF(), qreal(kRatio));
}

void tst_GLWidgetHiDpi::cleanup()
{
    delete m_view;
    m_view = nullptr;
    delete m_scene;
    m_scene = nullptr;
}

// A cube in each quarter of the platform, object q in the view's quarter q.
void tst_GLWidgetHiDpi::addCubes()
{
    for (int q = 0; q < 4; ++q) {
        printableObject *obj = ModelIo::makeObject(TestSupport::cube(kCube));
        obj->setPosition(quarterCentre(q).x, quarterCentre(q).y, true);
        m_scene->appendNewObject(obj, true);
    }
}

// A toolpath wall along x in each quarter, 16 mm high.
void tst_GLWidgetHiDpi::addWalls()
{
    CLayerMesh *layers = m_view->getLayerMesh();
    layers->setWallColor(0, kModel);
    QVERIFY(layers->prepareArray(4));
    GCodeLayer layer;
    layer.number = 1;
    for (float y : { 50.0f, -50.0f }) {
        for (float x : { -50.0f, 50.0f }) {
            GCodePath path;
            path.moveType = GCodePath::Extrusion;
            path.pathType = GCodePath::OuterWall;
            path.height = 16.0f;
            path.points = { glm::vec3(x - 15, y, 0), glm::vec3(x + 15, y, 0) };
            path.extrusion = { 0.0f, 1.0f };
            layer.paths << path;
        }
    }
    layers->addGCodeLayer(&layer);
    QVERIFY(layers->getDrawCount() > 0);
}

QPoint tst_GLWidgetHiDpi::toWidget(glm::vec3 world) const
{
    const glm::vec3 w = glm::project(world, m_view->camera().modelView(),
                                     m_view->camera().projection(kWidth, kHeight),
                                     glm::vec4(0, 0, kWidth, kHeight));
    return QPoint(int(std::floor(w.x)), kHeight - 1 - int(std::floor(w.y)));
}

QPoint tst_GLWidgetHiDpi::toDevice(glm::vec3 world) const
{
    const int w = kWidth * kRatio, h = kHeight * kRatio;
    const glm::vec3 d = glm::project(world, m_view->camera().modelView(),
                                     m_view->camera().projection(w, h), glm::vec4(0, 0, w, h));
    return QPoint(int(std::floor(d.x)), h - 1 - int(std::floor(d.y)));
}

// Draws one frame and reads the whole framebuffer, in device pixels.
QImage tst_GLWidgetHiDpi::grabFrame(const char *name)
{
    m_view->makeCurrent();
    m_view->setAutoBufferSwap(false);
    m_view->updateGL();
    m_view->setAutoBufferSwap(true);
    QImage image(kWidth * kRatio, kHeight * kRatio, QImage::Format_RGBA8888);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, image.width(), image.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    image = image.mirrored();
    const QByteArray dir = qgetenv("VC_SNAP_DIR");
    if (!dir.isEmpty()) {
        image.save(
            QString::fromLatin1("%1/hidpi_%2_%3_%4.png")
                .arg(QString::fromLocal8Bit(dir), QString::fromLatin1(QTest::currentTestFunction()),
                     QString::fromLatin1(QTest::currentDataTag()), QString::fromLatin1(name)));
    }
    return image;
}

Rgb tst_GLWidgetHiDpi::shownUnder(const QImage &frame, QPoint widgetPixel)
{
    const QColor c = frame.pixelColor(widgetPixel * kRatio + QPoint(kRatio / 2, kRatio / 2));
    return { c.red(), c.green(), c.blue() };
}

void tst_GLWidgetHiDpi::mouse(QEvent::Type type, QPoint p, Qt::MouseButton button,
                              Qt::MouseButtons buttons)
{
    QMouseEvent e(type, p, m_view->mapToGlobal(p), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(m_view, &e);
}

void tst_GLWidgetHiDpi::frameFillsWidget_data()
{
    QTest::addColumn<bool>("layers");
    QTest::addColumn<int>("quarter"); // of the platform, and so of the view
    const char *names[4] = { "top left", "top right", "bottom left", "bottom right" };
    for (int q = 0; q < 4; ++q) {
        QTest::newRow(QByteArray("models, ").append(names[q]).constData()) << false << q;
        QTest::newRow(QByteArray("toolpaths, ").append(names[q]).constData()) << true << q;
    }
}

// Each quarter of the view shows what lies there, drawn where the camera
// puts it, and the bare platform beside it.
void tst_GLWidgetHiDpi::frameFillsWidget()
{
    QFETCH(bool, layers);
    QFETCH(int, quarter);
    const float x = quarterCentre(quarter).x, y = quarterCentre(quarter).y;
    m_view->onTopView();
    glm::vec3 onModel(x, y, kCube);
    if (layers) {
        addWalls();
        m_view->setViewMode(GLWidget::viewLayers);
        // The walls stand on edge: tilted, the camera sees their faces.
        m_view->camera().xRot = 40;
        onModel = glm::vec3(x, y, 8.0f);
    } else {
        addCubes();
    }
    const QImage frame = grabFrame("frame");
    const QPoint inWidget = toWidget(onModel);
    const QRect widgetQuarter(quarter % 2 ? kWidth / 2 : 0, quarter < 2 ? 0 : kHeight / 2,
                              kWidth / 2, kHeight / 2);
    QVERIFY2(widgetQuarter.contains(inWidget), "the fixture lies in the quarter named");

    const QPoint device = toDevice(onModel);
    const QColor c = frame.pixelColor(device);
    const Rgb got { c.red(), c.green(), c.blue() };
    QVERIFY2(modelColoured(got), show(got).constData());
    // Further out, the bare platform (the middle of a grid cell).
    const QPoint bare = toDevice(glm::vec3(x * 1.7f, y * 1.7f, 0.0f));
    QVERIFY(frame.rect().contains(bare));
    const QColor p = frame.pixelColor(bare);
    const Rgb platform { p.red(), p.green(), p.blue() };
    QVERIFY2(platform.r > 245 && platform.g > 245 && platform.b > 245, show(platform).constData());
}

void tst_GLWidgetHiDpi::pointerFindsWhatIsUnderIt_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("top left") << 0;
    QTest::newRow("top right") << 1;
    QTest::newRow("bottom left") << 2;
    QTest::newRow("bottom right") << 3;
}

// With the pointer at a cube's centre on screen (where the frame shows it):
// the colour pick finds that cube and a click selects it; the scale box's top
// handle lights up; the support tool's depth read finds the cube's top face;
// the ray meets the platform and the rotation ring where they are drawn.
void tst_GLWidgetHiDpi::pointerFindsWhatIsUnderIt()
{
    QFETCH(int, index);
    addCubes();
    m_view->onTopView();
    grabFrame("first");
    printableObject *obj = m_scene->getObjectByInd(index);
    float x = 0, y = 0;
    obj->getPosition(&x, &y);
    const QPoint centre = toWidget(glm::vec3(x, y, kCube));

    mouse(QEvent::MouseMove, centre, Qt::NoButton, Qt::NoButton);
    const QImage hover = grabFrame("hover");
    QCOMPARE(m_view->getHoveredObject(), obj);
    // And the user sees it there, lit as hovered (1.2 x the plain top face).
    const Rgb shown = shownUnder(hover, centre);
    QVERIFY2(near(shown, { 139, 84, 28 }, 4), show(shown).constData());
    mouse(QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(m_view->getSelectedObject(), obj);

    // The platform point under a pixel is the one drawn there (a widget
    // pixel is about 1.1 mm here).
    glm::vec3 ground;
    const glm::vec3 beside(x * 1.5f, y * 1.5f, 0.0f);
    QVERIFY(m_view->platformPoint(toWidget(beside).x(), toWidget(beside).y(), &ground));
    QVERIFY2(std::fabs(ground.x - beside.x) < 1.5f && std::fabs(ground.y - beside.y) < 1.5f,
             (QByteArray::number(ground.x) + " " + QByteArray::number(ground.y)).constData());

    m_view->setScaling(true);
    mouse(QEvent::MouseMove, centre + QPoint(1, 0), Qt::NoButton, Qt::NoButton);
    grabFrame("scale box");
    QCOMPARE(m_view->getScaler()->hoveredHandle(), int(objectScaler::HandleZ));
    m_view->setScaling(false);

    // The z ring, drawn at 1.5 x the bounding radius around the centre.
    m_view->setRotation(true);
    const float ring = 1.5f * obj->getBoundaryCircle();
    mouse(QEvent::MouseMove, toWidget(glm::vec3(x + ring, y, kCube / 2)), Qt::NoButton,
          Qt::NoButton);
    QCOMPARE(m_view->getRotater()->selectedRing(), int(objectRotater::RingZ));
    m_view->setRotation(false);

    m_view->setSupport(true);
    const glm::vec3 onTop(x + 5.0f, y - 5.0f, kCube);
    mouse(QEvent::MouseMove, toWidget(onTop), Qt::NoButton, Qt::NoButton);
    const Rgb top = shownUnder(grabFrame("support"), toWidget(onTop));
    QVERIFY2(modelColoured(top), show(top).constData());
    glm::vec3 surface;
    QVERIFY(m_view->surfacePointUnderMouse(&surface));
    QVERIFY2(std::fabs(surface.z - kCube) < 0.1f && std::fabs(surface.x - onTop.x) < 1.5f
                 && std::fabs(surface.y - onTop.y) < 1.5f,
             (QByteArray::number(surface.x) + " " + QByteArray::number(surface.y) + " "
              + QByteArray::number(surface.z))
                 .constData());
}

// The scale factor is the environment's: it must be in place before the
// application object reads it.
int main(int argc, char **argv)
{
    qputenv("QT_SCALE_FACTOR", QByteArray::number(kRatio));
    QApplication app(argc, argv);
    tst_GLWidgetHiDpi test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_glwidgethidpi.moc"
