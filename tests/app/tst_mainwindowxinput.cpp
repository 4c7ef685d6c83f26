#include "cglobalsettings.h"
#include "csupportobject.h"
#include "glwidget.h"
#include "glwidgetcontainer.h"
#include "mainwindow.h"
#include "mesh.h"
#include "meshfixtures.h"
#include "filefixtures.h"
#include "printableobject.h"
#include "scene.h"
#include "supportform.h"
#include "viewcamera.h"
#include "windowdriver.h"

#include <QAbstractButton>
#include <QDir>
#include <QProcess>
#include <QToolBar>
#include <QUndoStack>
#include <QtTest>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

// The main window driven the way a user drives it: pointer moves and clicks
// go through the X server (one of the test's own, see CMakeLists.txt) with
// xdotool, and reach the window as the window system delivers them: motion,
// then press and release, with the view's frames drawn whenever the event
// loop gets to them.
using TestSupport::operator+;

namespace {

// Bound of each wait for the window's answer (a failed QTRY waits three times
// as long before it reports).
constexpr int kReact = 20000;

// A stem 10 x 10 x 20 under a cap 40 x 40 x 5: the cap's underside (z = 20)
// overhangs all round the stem.
TestSupport::Triangles tShape()
{
    return TestSupport::box(-5, -5, 0, 5, 5, 20) + TestSupport::box(-20, -20, 20, 20, 20, 25);
}

bool xdotool(const QStringList &args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

QStringList at(QPoint global)
{
    return { QStringLiteral("mousemove"), QString::number(global.x()),
             QString::number(global.y()) };
}

// The pixel of the view (y downward) where a scene point is drawn.
QPoint toView(const GLWidget *view, glm::vec3 world)
{
    const int w = view->width(), h = view->height();
    const glm::vec3 p = glm::project(world, view->camera().modelView(),
                                     view->camera().projection(w, h), glm::vec4(0, 0, w, h));
    return QPoint(int(std::floor(p.x)), h - 1 - int(std::floor(p.y)));
}

glm::vec3 eyeOf(const GLWidget *view)
{
    return glm::vec3(glm::inverse(view->camera().modelView())[3]);
}

// Where the segment from a to b first enters the box, as a fraction of its
// length; above 1 when it misses.
float entry(glm::vec3 a, glm::vec3 b, glm::vec3 lo, glm::vec3 hi)
{
    float t0 = 0.0f, t1 = 1.0f;
    for (int k = 0; k < 3; ++k) {
        const float d = b[k] - a[k];
        if (std::fabs(d) < 1e-9f) {
            if (a[k] < lo[k] || a[k] > hi[k])
                return 2.0f;
            continue;
        }
        float u = (lo[k] - a[k]) / d, v = (hi[k] - a[k]) / d;
        if (u > v)
            std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
        if (t0 > t1)
            return 2.0f;
    }
    return t0;
}

QAction *actionNamed(QToolBar *bar, const QString &text)
{
    for (QAction *a : bar->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

} // namespace

class tst_MainWindowXInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void addRodByPointerUnderTheCap_data();
    void addRodByPointerUnderTheCap();

private:
    bool click(QWidget *w, QPoint local);
    bool moveTo(QWidget *w, QPoint local);
};

void tst_MainWindowXInput::initTestCase()
{
    QVERIFY2(xdotool({ QStringLiteral("getmouselocation") }), "xdotool is missing");
    // The engine of this build slices after each change, as in real use.
    CGlobalSettings::vellumPath = QStringLiteral(VC_BIN_DIR);
    QVERIFY(TestSupport::writeFile(QDir::homePath() + "/tshape.stl",
                                   TestSupport::binaryStl(tShape())));
}

bool tst_MainWindowXInput::moveTo(QWidget *w, QPoint local)
{
    return xdotool(at(w->mapToGlobal(local)));
}

// Motion and click in one go, as a quick hand does: the press may come
// before any frame was drawn for the new position.
bool tst_MainWindowXInput::click(QWidget *w, QPoint local)
{
    return xdotool(at(w->mapToGlobal(local)) << QStringLiteral("click") << QStringLiteral("1"));
}

void tst_MainWindowXInput::addRodByPointerUnderTheCap_data()
{
    QTest::addColumn<bool>("fromBelow");
    // From above the underside is out of sight: the user points at the
    // platform under the cap, where the column is to stand.
    QTest::newRow("iso view, the platform under the cap") << false;
    // From below the underside shows through the platform's grid.
    QTest::newRow("bottom view, the underside behind a grid line") << true;
}

void tst_MainWindowXInput::addRodByPointerUnderTheCap()
{
    QFETCH(bool, fromBelow);
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTimer::singleShot(100, &w, &MainWindow::openFileOnStart);
    QTRY_COMPARE_WITH_TIMEOUT(w.getScene()->getObjectCount(), 1, WindowDriver::Slow);
    printableObject *obj = w.getScene()->getObjectByInd(0);
    float px = 0, py = 0;
    obj->getPosition(&px, &py);
    GLWidget *view = w.getView();
    glWidgetContainer *c = w.getContainer();

    // A click on the cap's top selects the model.
    QVERIFY(click(view, toView(view, glm::vec3(px, py, 25))));
    QTRY_COMPARE_WITH_TIMEOUT(view->getSelectedObject(), obj, kReact);

    // The Support tool, then "Add Rod", both clicked on screen.
    QAction *support = actionNamed(c->getToolBar(glWidgetContainer::toolsBar), "Support");
    QVERIFY(support && support->isEnabled());
    QWidget *supportButton = c->getToolBar(glWidgetContainer::toolsBar)->widgetForAction(support);
    QVERIFY(click(supportButton, supportButton->rect().center()));
    CSupportForm *popup = c->getSupportForm();
    QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), kReact);
    auto *addRod = popup->findChild<QAbstractButton *>("pushButtonAddRod");
    QVERIFY(addRod);
    QVERIFY(click(addRod, addRod->rect().center()));
    QTRY_VERIFY_WITH_TIMEOUT(addRod->isChecked(), kReact);
    QCOMPARE(view->getSupportControl(), 1);

    const glm::vec3 stemLo(px - 5, py - 5, 0), stemHi(px + 5, py + 5, 20);
    const glm::vec3 capLo(px - 20, py - 20, 20), capHi(px + 20, py + 20, 25);
    QPoint target;
    glm::vec2 foot;
    if (fromBelow) {
        QAction *bottom = actionNamed(c->getBottomBar(), "Bottom view");
        QVERIFY(bottom);
        QWidget *button = c->getBottomBar()->widgetForAction(bottom);
        QVERIFY(click(button, button->rect().center()));
        QTRY_COMPARE_WITH_TIMEOUT(view->camera().yRot, 180, kReact);
        // The grid line x = 10 mm (a multiple of ten, right of the stem)
        // crosses the underside's picture; behind it, the underside.
        const float gx = 10.0f * std::round((px + 12.0f) / 10.0f);
        const glm::vec3 onLine(gx, py + 12.0f, -0.01f);
        target = toView(view, onLine);
        const glm::vec3 eye = eyeOf(view);
        const glm::vec3 beyond = eye + (onLine - eye) * 2.0f;
        const float t = entry(eye, beyond, capLo, capHi);
        QVERIFY2(t < 1.0f && entry(eye, beyond, stemLo, stemHi) > t, "the line is not over the cap");
        const glm::vec3 hit = eye + (beyond - eye) * t;
        QVERIFY(std::fabs(hit.z - 20.0f) < 1e-3f);
        foot = glm::vec2(hit);
    } else {
        // A platform point under the cap that neither the cap nor the stem hides.
        const glm::vec3 eye = eyeOf(view);
        bool found = false;
        for (int dx = -16; dx <= 16 && !found; dx += 4) {
            for (int dy = -16; dy <= 16 && !found; dy += 4) {
                if (std::abs(dx) < 9 && std::abs(dy) < 9)
                    continue;
                const glm::vec3 p(px + dx, py + dy, 0.0f);
                if (entry(eye, p, capLo, capHi) <= 1.0f || entry(eye, p, stemLo, stemHi) <= 1.0f)
                    continue;
                target = toView(view, p);
                foot = glm::vec2(p);
                found = true;
            }
        }
        QVERIFY2(found, "no platform point under the cap in sight");
    }

    // Hovering there shows the preview column from the platform up to the cap.
    QVERIFY(moveTo(view, target));
    QTRY_VERIFY_WITH_TIMEOUT(view->isRodVisible(), kReact);
    const QUndoStack *stack = w.getUndoStack();
    const int steps = stack->count();

    // A click there adds that column, one undo step.
    QVERIFY(click(view, target));
    QTRY_COMPARE_WITH_TIMEOUT(obj->getSupportCount(), 1, kReact);
    const CSupportObject *column = obj->getSupportObjByInd(0);
    const glm::vec2 axis(column->getMesh()->getTransformedVertexes()->at(0));
    QVERIFY2(glm::length(axis - foot) < 1.0f,
             qPrintable(QString("column at %1, %2").arg(axis.x).arg(axis.y)));
    QVERIFY(std::fabs(column->getLength() - 20.0f) < 0.05f);
    QVERIFY(std::fabs(column->getZ0()) < 0.05f);
    QCOMPARE(stack->count(), steps + 1);
    QCOMPARE(stack->undoText(), QString("add support"));
}

int main(int argc, char **argv)
{
    return WindowDriver::runWithStartFile<tst_MainWindowXInput>(argc, argv, "tshape.stl");
}

#include "tst_mainwindowxinput.moc"
