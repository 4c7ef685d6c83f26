/*
 * Runs one test of the view with an extension filtered out of the driver's list. The replaced
 * glGetString affects the whole process, so it is in force before the view's context exists. The
 * test then shows a view, adds a cube, sends a mouse move to the cube's projected centre and draws
 * one frame. That frame must both report the cube as hovered and leave its highlighted colour in
 * the back buffer.
 */
#include "defaultpreferenceloader.h"
#include "glwidget.h"
#include "mesh.h"
#include "meshfixtures.h"
#include "printableobject.h"
#include "profile.h"
#include "scene.h"
#include "vborender.h"

#include <QApplication>
#include <QMouseEvent>
#include <QtTest>

#include <dlfcn.h>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

// The view on a driver without "GL_EXT_framebuffer_object": no shaders, no
// buffer objects; models are drawn from client arrays with the fixed pipeline
// and picking still works. This program interposes glGetString to hide the
// extension from the view (and from Qt).
extern "C" const GLubyte *GLAPIENTRY glGetString(GLenum name)
{
    using Fn = const GLubyte *(GLAPIENTRY *)(GLenum);
    // RTLD_NEXT finds the definition after this program's own; calling glGetString by name here
    // would recurse without end.
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "glGetString"));
    const GLubyte *value = real ? real(name) : nullptr;
    if (name != GL_EXTENSIONS || !value)
        return value;
    // Static because the caller keeps the returned pointer after this call; the next extensions
    // query overwrites the text.
    static std::string trimmed;
    std::string list(reinterpret_cast<const char *>(value)), out;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(' ', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string token = list.substr(start, end - start);
        // Whole names are compared, so a longer name that contains this one stays. "A
        // GL_EXT_framebuffer_object B" becomes "A B ".
        if (!token.empty() && token != "GL_EXT_framebuffer_object")
            out += token + ' ';
        start = end + 1;
    }
    trimmed = out;
    return reinterpret_cast<const GLubyte *>(trimmed.c_str());
}

namespace {

class FrameView : public GLWidget
{
public:
    using GLWidget::setAutoBufferSwap;
};

constexpr int kWidth = 320;
constexpr int kHeight = 240;

} // namespace

class tst_GLWidgetFallback : public QObject
{
    Q_OBJECT
private slots:
    void drawsAndPicksWithoutBuffersOrShaders();
};

void tst_GLWidgetFallback::drawsAndPicksWithoutBuffersOrShaders()
{
    // Declared before the view, which is given pointers to both, so they are destroyed after it.
    profile settings;
    defaultPreferenceLoader().loadPreferenceSettings(QString(), settings.getPreferenceSettings());
    scene platform;
    platform.setMachineSize(205, 205, 200);
    FrameView view;
    view.resize(kWidth, kHeight);
    view.setScene(&platform);
    view.setProfile(&settings);
    QColor colours[4] = { QColor(100, 60, 20), QColor(100, 60, 20), QColor(100, 60, 20),
                          QColor(100, 60, 20) };
    view.setModelColors(colours);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    auto *obj = new printableObject(QStringLiteral("/m/cube.stl"));
    const TestSupport::Triangles t = TestSupport::cube(30.0f);
    mesh *m = obj->getLastMesh();
    // Nine floats make one triangle: three corners of x, y and z.
    m->prepareFaceCount(int(t.size() / 9));
    std::vector<float> v(t);
    for (size_t f = 0; f < t.size() / 9; ++f)
        m->addFace(v.data() + 9 * f);
    obj->postProcessAfterLoad();
    platform.appendNewObject(obj, true);
    view.onTopView();

    const glm::vec3 w = glm::project(glm::vec3(0, 0, 30), view.camera().modelView(),
                                     view.camera().projection(kWidth, kHeight),
                                     glm::vec4(0, 0, kWidth, kHeight));
    // GL counts y upwards and Qt downwards: a window y of 120.4 becomes 240 - 1 - 120 = 119. The
    // pixel read below flips it back to 120.
    const QPoint centre(int(w.x), kHeight - 1 - int(w.y));
    QMouseEvent move(QEvent::MouseMove, centre, view.mapToGlobal(centre), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);

    view.makeCurrent();
    // With swapping on, the back buffer would be undefined after the draw, and the pixel read
    // needs it intact.
    view.setAutoBufferSwap(false);
    view.updateGL();
    view.setAutoBufferSwap(true);
    QVERIFY(!view.shadersAvailable());
    QVERIFY(m->getVBO());
    QVERIFY(!m->getVBO()->usesBuffers());
    QCOMPARE(view.getHoveredObject(), obj);

    // Unlit: the model colour as set, 1.2 x for the hovered object.
    GLubyte rgba[4] = {};
    glReadBuffer(GL_BACK);
    glReadPixels(centre.x(), kHeight - 1 - centre.y(), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    QVERIFY2(qAbs(rgba[0] - 120) <= 2 && qAbs(rgba[1] - 72) <= 2 && qAbs(rgba[2] - 24) <= 2,
             (QByteArray::number(rgba[0]) + " " + QByteArray::number(rgba[1]) + " "
              + QByteArray::number(rgba[2])));
}

QTEST_MAIN(tst_GLWidgetFallback)
#include "tst_glwidgetfallback.moc"
