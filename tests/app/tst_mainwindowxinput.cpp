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
#include "ui_mainwindow.h"
#include "viewcamera.h"
#include "windowdriver.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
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

// Keys as the user presses them on the window (a window manager gives the
// window the focus on a click; here the focus is set as it would).
bool pressKeys(QWidget *window, const QString &keys)
{
    return xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                     QString::number(window->winId()) })
        && xdotool({ QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50"), keys });
}

// What the X server shows in a rectangle of the screen.
QImage onScreen(const QRect &global)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, global.x(), global.y(), global.width(), global.height())
        .toImage();
}

// Pixels dark enough to be text on the light window background.
int darkPixels(const QImage &image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return dark;
}

// Whether the screen shows a model's colour (yellow) where the view draws
// a scene point, rather than the white and grey platform.
bool modelShownAt(const GLWidget *view, glm::vec3 world)
{
    const QColor c
        = onScreen(QRect(view->mapToGlobal(toView(view, world)), QSize(1, 1))).pixelColor(0, 0);
    return c.red() > 120 && c.blue() < c.red() - 60;
}

// Pixels where the screen differs from what the widget paints there now.
int stalePixels(QWidget *widget, const QRect &local)
{
    const QImage painted = widget->grab(local).toImage();
    const QImage shown = onScreen(QRect(widget->mapToGlobal(local.topLeft()), local.size()));
    if (painted.size() != shown.size())
        return -1;
    int stale = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            stale += std::abs(qGray(painted.pixel(x, y)) - qGray(shown.pixel(x, y))) > 64 ? 1 : 0;
    return stale;
}

} // namespace

class tst_MainWindowXInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void addRodByPointerUnderTheCap_data();
    void addRodByPointerUnderTheCap();
    void undoRedoAndLargeModelKeepTheWindowTrue();

private:
    bool click(QWidget *w, QPoint local);
    bool moveTo(QWidget *w, QPoint local);
    // "Load model file..." on the Model bar, the path given to the file
    // dialog and Return pressed; true once the model is on the platform.
    bool loadByHand(MainWindow &w, const QString &path);
};

void tst_MainWindowXInput::initTestCase()
{
    QVERIFY2(xdotool({ QStringLiteral("getmouselocation") }), "xdotool is missing");
    // The engine of this build slices after each change, as in real use.
    CGlobalSettings::vellumPath = QStringLiteral(VC_BIN_DIR);
    QVERIFY(TestSupport::writeFile(QDir::homePath() + "/tshape.stl",
                                   TestSupport::binaryStl(tShape())));
    QVERIFY(WindowDriver::writeCube(WindowDriver::home("screw.stl"), 20.0f));
    // Larger than any platform the preferences allow.
    QVERIFY(TestSupport::writeFile(
        WindowDriver::home("plate.stl"),
        TestSupport::binaryStl(TestSupport::box(-600, -600, 0, 600, 600, 2))));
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

bool tst_MainWindowXInput::loadByHand(MainWindow &w, const QString &path)
{
    const int before = w.getScene()->getObjectCount();
    QToolBar *bar = w.getContainer()->getToolBar(glWidgetContainer::modelBar);
    QWidget *button = bar->widgetForAction(w.form()->actionLoadModel);
    auto named = WindowDriver::onModal<QFileDialog>([path](QFileDialog *dialog) {
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        name->setText(path);
        pressKeys(dialog, QStringLiteral("Return"));
    });
    if (!button || !click(button, button->rect().center()))
        return false;
    return QTest::qWaitFor([&] { return *named; }, WindowDriver::Slow)
        && QTest::qWaitFor(
               [&] { return !w.isLoading() && w.getScene()->getObjectCount() == before + 1; },
               WindowDriver::Slow);
}

// Ctrl+Z and Ctrl+Shift+Z through the X server, as a user presses them: the
// save and send commands, the print information and the view follow every
// step; a model larger than the platform leaves the placed one where it is.
void tst_MainWindowXInput::undoRedoAndLargeModelKeepTheWindowTrue()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // A printer on the line, so "Send G-Code..." follows the engine too.
    w.connectionEstablished(true, true, QStringLiteral("Connected"));
    Ui_MainWindow *ui = w.form();
    const QList<QAction *> commands { ui->actionSaveGCode,    ui->actionPrint,
                                      ui->actionSaveProject,  ui->actionSaveProjectAs,
                                      ui->actionSaveModel,    ui->actionSaveModelAs,
                                      ui->actionShowSliceEngineLog };
    auto allEnabled = [&](bool on) {
        for (QAction *a : commands)
            if (a->isEnabled() != on)
                return false;
        return true;
    };
    glWidgetContainer *c = w.getContainer();
    QLabel *info = c->getInfoLabel();
    QLabel *file = c->getFileNameLabel();
    QWidget *row = info->parentWidget();
    scene *sc = w.getScene();

    QVERIFY(loadByHand(w, WindowDriver::home("screw.stl")));
    printableObject *screw = sc->getObjectByInd(0);
    QTRY_VERIFY_WITH_TIMEOUT(w.isGCodeCurrent(), WindowDriver::Slow);
    QTRY_VERIFY_WITH_TIMEOUT(allEnabled(true), kReact);
    QVERIFY2(info->text().startsWith(QLatin1String("Printing time: ")), qPrintable(info->text()));
    QCOMPARE(file->text(), QString("screw.stl"));
    const QRect texts = file->geometry().united(info->geometry());
    QTRY_VERIFY_WITH_TIMEOUT(darkPixels(onScreen(QRect(row->mapToGlobal(texts.topLeft()),
                                                       texts.size())))
                                 > 0,
                             kReact);
    GLWidget *view = w.getView();
    float sx = 0, sy = 0;
    screw->getPosition(&sx, &sy);
    const glm::vec3 top(sx, sy, 20);
    QTRY_VERIFY_WITH_TIMEOUT(modelShownAt(view, top), kReact);

    // Undo the only load: nothing to save or send, no print information,
    // and nothing of it left on the screen.
    QVERIFY(pressKeys(&w, QStringLiteral("ctrl+z")));
    QTRY_COMPARE_WITH_TIMEOUT(sc->getObjectCount(), 0, kReact);
    QTRY_VERIFY_WITH_TIMEOUT(allEnabled(false), kReact);
    QCOMPARE(info->text(), QString());
    QCOMPARE(file->text(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(
        darkPixels(onScreen(QRect(row->mapToGlobal(texts.topLeft()), texts.size()))), 0, kReact);
    QTRY_VERIFY_WITH_TIMEOUT(!modelShownAt(view, top), kReact);

    // Redo: the model is back, sliced, and every command with it; the labels
    // show the new text alone.
    QVERIFY(pressKeys(&w, QStringLiteral("ctrl+shift+z")));
    QTRY_COMPARE_WITH_TIMEOUT(sc->getObjectCount(), 1, kReact);
    QTRY_VERIFY_WITH_TIMEOUT(w.isGCodeCurrent(), WindowDriver::Slow);
    QTRY_VERIFY_WITH_TIMEOUT(allEnabled(true), kReact);
    QCOMPARE(file->text(), QString("screw.stl"));
    QVERIFY2(info->text().startsWith(QLatin1String("Printing time: ")), qPrintable(info->text()));
    const QRect now = texts.united(file->geometry()).united(info->geometry());
    QTRY_COMPARE_WITH_TIMEOUT(stalePixels(row, now), 0, kReact);
    // The view shows it back without a move of the mouse.
    screw = sc->getObjectByInd(0);
    screw->getPosition(&sx, &sy);
    QCOMPARE(glm::vec3(sx, sy, 20), top);
    QTRY_VERIFY_WITH_TIMEOUT(modelShownAt(view, top), kReact);

    // A plate larger than the platform: the screw stays where it stands and
    // on the platform; the plate is left out and named.
    QVERIFY(loadByHand(w, WindowDriver::home("plate.stl")));
    printableObject *plate = sc->getObjectByInd(1);
    float x = 0, y = 0;
    screw->getPosition(&x, &y);
    QCOMPARE(x, sx);
    QCOMPARE(y, sy);
    QVERIFY(sc->checkPlatform(screw));
    QVERIFY(!sc->checkPlatform(plate));
    QTRY_VERIFY_WITH_TIMEOUT(w.isGCodeCurrent(), WindowDriver::Slow);
    QVERIFY2(info->text().endsWith(QLatin1String("\nNot printed, partly off the platform: plate.stl")),
             qPrintable(info->text()));
    QTRY_VERIFY_WITH_TIMEOUT(allEnabled(true), kReact);

    // Both deleted, then both deletes undone with the keys: all comes back.
    QAction *remove = actionNamed(c->getToolBar(glWidgetContainer::toolsBar), "Delete");
    QVERIFY(remove);
    for (printableObject *o : { plate, screw }) {
        c->selectObject(o);
        remove->trigger();
    }
    QCOMPARE(sc->getObjectCount(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(allEnabled(false), kReact);
    QVERIFY(pressKeys(&w, QStringLiteral("ctrl+z")));
    QVERIFY(pressKeys(&w, QStringLiteral("ctrl+z")));
    QTRY_COMPARE_WITH_TIMEOUT(sc->getObjectCount(), 2, kReact);
    QTRY_VERIFY_WITH_TIMEOUT(w.isGCodeCurrent(), WindowDriver::Slow);
    QTRY_VERIFY_WITH_TIMEOUT(allEnabled(true), kReact);
    QVERIFY(sc->checkPlatform(sc->getObjectByInd(0)));
}

int main(int argc, char **argv)
{
    return WindowDriver::runWithStartFile<tst_MainWindowXInput>(argc, argv, "tshape.stl");
}

#include "tst_mainwindowxinput.moc"
