#include "cgcode.h"
#include "cglobalsettings.h"
#include "clayermesh.h"
#include "controlform.h"
#include "csettingsform2.h"
#include "cstartendgcodeform.h"
#include "ctoplayermesh.h"
#include "defaultpreferenceloader.h"
#include "filefixtures.h"
#include "glwidget.h"
#include "glwidgetcontainer.h"
#include "mesh.h"
#include "meshfixtures.h"
#include "multiplyform.h"
#include "pluginsform.h"
#include "printableobject.h"
#include "profile.h"
#include "profilewatcher.h"
#include "queuedframes.h"
#include "rotatemodelform.h"
#include "scalemodelform.h"
#include "scene.h"
#include "settingsrecords.h"
#include "supportform.h"
#include "translatemodelform.h"

#include <QAction>
#include <QApplication>
#include <QDesktopWidget>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QToolBar>
#include <QUndoStack>
#include <QtTest>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <functional>
#include <memory>

// The view container under a virtual X server without a window manager, so
// popups land exactly where they are moved.

namespace {

// `layers` layers, each one outer wall of `segments` segments.
QByteArray layeredGCode(int layers, int segments)
{
    QByteArray out = "G92 E0\n";
    float e = 0;
    for (int l = 0; l < layers; ++l) {
        const QByteArray z = QByteArray::number(0.2 * (l + 1));
        out += ";LAYER:" + QByteArray::number(l) + "\nG0 X100 Y100 Z" + z + "\n;TYPE:WALL-OUTER\n";
        for (int s = 1; s <= segments; ++s) {
            e += 1;
            out += "G1 X" + QByteArray::number(90 + (s % 20)) + " Y"
                + QByteArray::number(100 + s / 20) + " E" + QByteArray::number(e) + "\n";
        }
    }
    return out;
}

QString gcodePath()
{
    return CGlobalSettings::getTempPath() + QStringLiteral("/temp.gcode");
}

} // namespace

class tst_glWidgetContainer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void popupPlacement_data();
    void popupPlacement();
    void savedRectangles_data();
    void savedRectangles();
    void popupsShowTheirWholeContents();
    void modelPopupsOneAtATime();
    void onePopupOpenPerGroup();
    void layersCloseAndRefuseModelPopups();
    void selectionFillsThePopups();
    void contextMenuEntries_data();
    void contextMenuEntries();
    void contextMenuActsOnTheModelUnderTheCursor();
    void undoStepsDrawOneFrameEach();

    void layerLoadShowsEveryLayer_data() { loaderWrites_data(); }
    void layerLoadShowsEveryLayer();
    void firstLayerMeshHoldsTheFirstLayerOnly_data() { loaderWrites_data(); }
    void firstLayerMeshHoldsTheFirstLayerOnly();
    void leavingLayersMidLoadStopsTheLoader_data() { loaderWrites_data(); }
    void leavingLayersMidLoadStopsTheLoader();
    void newLoadReplacesTheRunningOne_data() { loaderWrites_data(); }
    void newLoadReplacesTheRunningOne();
    void queuedLayerStepsShareOneFrame_data();
    void queuedLayerStepsShareOneFrame();
    void destroyedMidLoad_data() { loaderWrites_data(); }
    void failedLoadIsReportedAsFailed();
    void goneGCodeIsSaid();
    void slicingRequestHoldsTheLoadBack();
    void destroyedMidLoad();

private:
    // The loader writes the layers into the view's mesh while it reads, or
    // (where that mesh cannot be sized beforehand) hands them over to be
    // built here: the preview looks and reports the same either way.
    void loaderWrites_data();
    void build();
    void setLayers();
    printableObject *add(const TestSupport::Triangles &t, const QString &name);
    QAction *modeAction(const QString &text) const;
    QAction *action(const QString &text) const;
    // The view pixel of a platform point, from the camera's last set-up.
    QPoint viewPoint(float x, float y, float z) const;
    // Moves the mouse to p and draws the frame that finds what is under it.
    void hover(QPoint p);
    void click(QPoint p, Qt::MouseButton button);
    // Right-clicks the view at p; the context menu it opens is read and
    // then closed, or the entry `choose` is clicked. The entries come back
    // as "text" or "text (disabled)".
    QStringList rightClick(QPoint p, const QString &choose = QString());
    // Runs `act` once some layers are in and the load still runs: at a
    // progress report, which always comes before the load's end. False
    // when the load ended first.
    bool midLoad(const std::function<void()> &act);

    std::unique_ptr<scene> m_scene;
    std::unique_ptr<profile> m_profile;
    std::unique_ptr<QUndoStack> m_stack;
    std::unique_ptr<glWidgetContainer> m_c;
};

void tst_glWidgetContainer::init()
{
    QVERIFY(!CGlobalSettings::getTempPath().isEmpty());
    for (int t = 0; t <= 8; ++t)
        CGlobalSettings::setFormRect(CGlobalSettings::formType(t), QRect());
    QFile::remove(gcodePath());
}

void tst_glWidgetContainer::cleanup()
{
    m_c.reset();
    m_stack.reset();
    m_profile.reset();
    m_scene.reset();
}

void tst_glWidgetContainer::loaderWrites_data()
{
    QTest::addColumn<bool>("loaderWrites");
    QTest::newRow("loader writes the mesh") << true;
    QTest::newRow("layers handed over") << false;
}

void tst_glWidgetContainer::build()
{
    m_scene = std::make_unique<scene>();
    m_profile = std::make_unique<profile>();
    // The usual mouse codes: the left button selects, the right one orbits.
    defaultPreferenceLoader().loadPreferenceSettings(QString(), m_profile->getPreferenceSettings());
    m_stack = std::make_unique<QUndoStack>();
    m_c = std::make_unique<glWidgetContainer>();
    m_c->resize(1200, 900);
    m_c->setProfile(m_profile.get());
    m_c->setPlatformSize(205, 205, 200);
    m_c->setScene(m_scene.get());
    m_c->setUndoStack(m_stack.get());
    m_c->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_c.get()));
}

printableObject *tst_glWidgetContainer::add(const TestSupport::Triangles &t, const QString &name)
{
    printableObject *obj = m_scene->createNewObject(name);
    mesh *m = obj->getLastMesh();
    m->prepareFaceCount(int(t.size() / 9));
    std::vector<float> v(t.begin(), t.end());
    for (size_t f = 0; f + 9 <= v.size(); f += 9)
        m->addFace(v.data() + f);
    obj->postProcessAfterLoad();
    m_scene->appendNewObject(obj, false);
    return obj;
}

QAction *tst_glWidgetContainer::modeAction(const QString &text) const
{
    for (QAction *a : m_c->getModeMenu()->actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

QAction *tst_glWidgetContainer::action(const QString &text) const
{
    for (QAction *a : m_c->findChildren<QAction *>()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

QPoint tst_glWidgetContainer::viewPoint(float x, float y, float z) const
{
    GLWidget *v = m_c->getGLWidget();
    const glm::vec3 w = glm::project(glm::vec3(x, y, z), v->camera().modelView(),
                                     v->camera().projection(v->width(), v->height()),
                                     glm::vec4(0, 0, v->width(), v->height()));
    return QPoint(int(std::floor(w.x)), v->height() - 1 - int(std::floor(w.y)));
}

void tst_glWidgetContainer::hover(QPoint p)
{
    GLWidget *v = m_c->getGLWidget();
    QMouseEvent e(QEvent::MouseMove, p, v->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(v, &e);
    v->updateGL();
}

void tst_glWidgetContainer::click(QPoint p, Qt::MouseButton button)
{
    GLWidget *v = m_c->getGLWidget();
    QMouseEvent press(QEvent::MouseButtonPress, p, v->mapToGlobal(p), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(v, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, v->mapToGlobal(p), button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(v, &release);
}

QStringList tst_glWidgetContainer::rightClick(QPoint p, const QString &choose)
{
    QStringList entries;
    QTimer poll;
    poll.setInterval(20);
    int ticks = 0;
    connect(&poll, &QTimer::timeout, [&]() {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) {
            if (++ticks > 250)
                poll.stop(); // no menu came: the empty list fails the test
            return;
        }
        poll.stop();
        QAction *pick = nullptr;
        for (QAction *a : menu->actions()) {
            entries << (a->isEnabled() ? a->text() : a->text() + " (disabled)");
            if (a->text() == choose)
                pick = a;
        }
        if (pick && pick->isEnabled())
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                              menu->actionGeometry(pick).center());
        else
            menu->close();
    });
    poll.start();
    click(p, Qt::RightButton);
    return entries;
}

bool tst_glWidgetContainer::midLoad(const std::function<void()> &act)
{
    bool done = false;
    QSignalSpy stopped(m_c.get(), &glWidgetContainer::StopRenderingLayer);
    QMetaObject::Connection c = connect(m_c.get(), &glWidgetContainer::SetProgress, this, [&]() {
        if (done || !stopped.isEmpty() || m_c->getGLWidget()->getLayerMesh()->getLayerCount() <= 3)
            return;
        done = true;
        act();
    });
    QDeadlineTimer deadline(60000);
    while (!done && stopped.isEmpty() && !deadline.hasExpired())
        QTest::qWait(10);
    disconnect(c);
    return done;
}

void tst_glWidgetContainer::popupPlacement_data()
{
    QTest::addColumn<QString>("popup");
    QTest::addColumn<int>("bar");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    // Each popup sits level with its button: slot index of the bar's rows.
    QTest::newRow("translate") << "translate" << int(glWidgetContainer::toolsBar) << 1 << 7;
    QTest::newRow("scale") << "scale" << int(glWidgetContainer::toolsBar) << 1 << 7;
    QTest::newRow("rotate") << "rotate" << int(glWidgetContainer::toolsBar) << 2 << 7;
    QTest::newRow("support") << "support" << int(glWidgetContainer::toolsBar) << 5 << 7;
    QTest::newRow("start/end G-code")
        << "startend" << int(glWidgetContainer::settingsBar) << 2 << 3;
}

// With the left bars 60 pixels wide, each popup opens at the bar's top left
// plus (60 - (60 - bar width) / 2, bar height / count * index + 2).
void tst_glWidgetContainer::popupPlacement()
{
    QFETCH(QString, popup);
    QFETCH(int, bar);
    QFETCH(int, index);
    QFETCH(int, count);
    build();
    printableObject *obj = add(TestSupport::cube(20.0f), "cube.stl");
    m_c->getGLWidget()->selectObject(obj);

    for (int t :
         { glWidgetContainer::toolsBar, glWidgetContainer::settingsBar, glWidgetContainer::leftBar,
           glWidgetContainer::modelBar, glWidgetContainer::gcodeBar, glWidgetContainer::videoBar })
        m_c->getToolBar(glWidgetContainer::toolbarType(t))->setFixedWidth(60);
    QCoreApplication::processEvents();
    QCOMPARE(m_c->getLeftToolBarWidth(), 60);
    QVERIFY(QMetaObject::invokeMethod(m_c.get(), "updatePopupsPos"));

    CPopupFormBase *form = nullptr;
    QString actionText;
    if (popup == "translate") {
        form = m_c->getTranslateForm();
        actionText = "Translation";
    } else if (popup == "scale") {
        form = m_c->getScaleForm();
        actionText = "Scale";
    } else if (popup == "rotate") {
        form = m_c->getRotateForm();
        actionText = "rotation";
    } else if (popup == "support") {
        form = m_c->getSupportForm();
        actionText = "Support";
    } else {
        form = m_c->getStartEndGCodeForm();
        actionText = "Start/End G-Code";
    }
    QAction *open = nullptr;
    for (QAction *a : m_c->findChildren<QAction *>()) {
        if (a->text() == actionText)
            open = a;
    }
    QVERIFY(open);
    QVERIFY(open->isEnabled());
    open->trigger();
    QVERIFY(form->isVisible());
    QVERIFY(open->isChecked());

    QToolBar *b = m_c->getToolBar(glWidgetContainer::toolbarType(bar));
    const QPoint barAt = m_c->mapToGlobal(b->pos());
    const QPoint expected
        = barAt + QPoint(60 - (60 - b->width()) / 2, int(float(b->height()) / count * index) + 2);
    QTRY_COMPARE_WITH_TIMEOUT(form->pos(), expected, 60000);

    // The same action closes it again.
    open->trigger();
    QVERIFY(!form->isVisible());
    QVERIFY(!open->isChecked());
}

void tst_glWidgetContainer::savedRectangles_data()
{
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<bool>("centred");
    QTest::newRow("saved whole") << QRect(40, 120, 300, 200) << false;
    // x is 0: centred first, then the whole rectangle applies.
    QTest::newRow("x of 0") << QRect(0, 120, 300, 200) << false;
    QTest::newRow("nothing saved") << QRect() << true;
    // A rectangle from a screen that is gone is not used at all.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QTest::newRow("off every screen")
        << QRect(screen.right() + 200, screen.top() + 100, 300, 200) << true;
    QTest::newRow("title band off the right edge")
        << QRect(screen.right() - 100, screen.top() + 100, 300, 200) << true;
    QTest::newRow("title band above the screen")
        << QRect(screen.left() + 100, screen.top() - 150, 300, 200) << true;
    QTest::newRow("reaching over the right edge")
        << QRect(screen.right() - 200, screen.top() + 100, 300, 200) << false;
}

void tst_glWidgetContainer::savedRectangles()
{
    QFETCH(QRect, saved);
    QFETCH(bool, centred);
    CGlobalSettings::setFormRect(CGlobalSettings::RotationForm, saved);
    CGlobalSettings::setFormRect(CGlobalSettings::MultiplyForm, saved);
    // As constructed: the first placement beside a button moves them later.
    glWidgetContainer c;
    for (QWidget *popup :
         std::initializer_list<QWidget *> { c.getRotateForm(), c.getMultiplyForm() }) {
        if (centred) {
            const QRect screen(QPoint(0, 0), QApplication::desktop()->screen()->size());
            QCOMPARE(QRect(QPoint(0, 0), popup->size()).center() + popup->pos(), screen.center());
        } else {
            // Where it was, at the size it was, grown only where the contents
            // (their size set by the desktop's font) need more.
            QCOMPARE(popup->geometry(),
                     QRect(saved.topLeft(), saved.size().expandedTo(popup->sizeHint())));
        }
    }
    // At exit the rectangles go back into the settings (moved and sized by
    // the user, no smaller than the contents let the popup become).
    const QRect moved(QPoint(50, 60), QSize(310, 220).expandedTo(c.getRotateForm()->minimumSize()));
    c.getRotateForm()->setGeometry(moved);
    c.saveTransformWindowsGeometry();
    QCOMPARE(CGlobalSettings::getFormRect(CGlobalSettings::RotationForm), moved);
}

// Remembered far too small (as a rectangle saved from a squeezed popup), each
// popup still opens at least at the size its layout asks for, its contents
// whole and none behind scroll bars.
void tst_glWidgetContainer::popupsShowTheirWholeContents()
{
    for (int t = 0; t <= 8; ++t)
        CGlobalSettings::setFormRect(CGlobalSettings::formType(t), QRect(200, 150, 100, 30));
    build();
    for (CPopupFormBase *popup : std::initializer_list<CPopupFormBase *> {
             m_c->getRotateForm(), m_c->getTranslateForm(), m_c->getScaleForm(),
             m_c->getSupportForm(), m_c->getSettingsForm2(), m_c->getControlForm(),
             m_c->getStartEndGCodeForm(), m_c->getPluginsForm(), m_c->getMultiplyForm() }) {
        const QByteArray name = popup->metaObject()->className();
        const QSize hint = popup->sizeHint();
        // The remembered rectangle grew to the contents when it was applied ...
        QVERIFY2(popup->width() >= hint.width() && popup->height() >= hint.height(), name);
        popup->show();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        // ... and so the popup opens.
        QVERIFY2(popup->width() >= hint.width() && popup->height() >= hint.height(), name);
        for (QScrollArea *area : popup->findChildren<QScrollArea *>()) {
            QVERIFY2(!area->verticalScrollBar()->isVisible(), name);
            QVERIFY2(!area->horizontalScrollBar()->isVisible(), name);
            // Nothing of the contents lies beyond what the area shows.
            const QWidget *contents = area->widget();
            QVERIFY2(contents->width() <= area->viewport()->width()
                         && contents->height() <= area->viewport()->height(),
                     name);
        }
        popup->hide();
    }
}

void tst_glWidgetContainer::modelPopupsOneAtATime()
{
    build();
    printableObject *obj = add(TestSupport::cube(20.0f), "a.stl");
    m_c->getGLWidget()->selectObject(obj);

    QAction *rotate = nullptr, *scale = nullptr;
    for (QAction *a : m_c->findChildren<QAction *>()) {
        if (a->text() == "rotation")
            rotate = a;
        if (a->text() == "Scale")
            scale = a;
    }
    rotate->trigger();
    QVERIFY(m_c->getRotateForm()->isVisible());
    QVERIFY(m_c->getGLWidget()->isRotation());
    scale->trigger();
    QVERIFY(!m_c->getRotateForm()->isVisible());
    QVERIFY(!rotate->isChecked());
    QVERIFY(!m_c->getGLWidget()->isRotation());
    QVERIFY(m_c->getScaleForm()->isVisible());
    QVERIFY(m_c->getGLWidget()->isScaling());
}

// One open popup per group, whatever closes it: the toggles, the modal
// settings popup of the same bar, or the popup itself (Escape).
void tst_glWidgetContainer::onePopupOpenPerGroup()
{
    build();
    printableObject *obj = add(TestSupport::cube(20.0f), "a.stl");
    m_c->getGLWidget()->selectObject(obj);
    QAction *startEnd = action("Start/End G-Code");
    QWidget *startEndForm = m_c->getStartEndGCodeForm();
    QWidget *control = m_c->getControlForm();

    startEnd->trigger();
    QVERIFY(startEndForm->isVisible());
    m_c->onControl();
    QVERIFY(control->isVisible());
    QVERIFY(!startEndForm->isVisible());
    QVERIFY(!startEnd->isChecked());

    // The groups are independent: a model popup opens beside it.
    action("rotation")->trigger();
    QVERIFY(m_c->getRotateForm()->isVisible());
    QVERIFY(control->isVisible());

    // Escape closes a popup as its toggle does: the action is unchecked and
    // the next click opens it again at once.
    m_c->onControl();
    startEnd->trigger();
    QVERIFY(startEndForm->isVisible());
    QTest::keyClick(startEndForm, Qt::Key_Escape);
    QVERIFY(!startEndForm->isVisible());
    QVERIFY(!startEnd->isChecked());
    startEnd->trigger();
    QVERIFY(startEndForm->isVisible());
    QVERIFY(startEnd->isChecked());
    m_c->onControl();
    QVERIFY(!startEndForm->isVisible());
    QTest::keyClick(control, Qt::Key_Escape);
    QVERIFY(!control->isVisible());
    startEnd->trigger();
    QVERIFY(startEndForm->isVisible());
    m_c->onControl();
    QVERIFY(control->isVisible());
    QVERIFY(!startEndForm->isVisible());
    m_c->onControl();
    QVERIFY(!control->isVisible());

    // The settings popup opens at the same bar: it takes the open one's place.
    startEnd->trigger();
    QVERIFY(startEndForm->isVisible());
    bool startEndSeen = true;
    QTimer::singleShot(0, m_c.get(), [&]() {
        startEndSeen = startEndForm->isVisible();
        m_c->getSettingsForm2()->reject();
    });
    action("Settings")->trigger();
    QVERIFY(!startEndSeen);
    QVERIFY(!startEnd->isChecked());

    // A model popup that closes itself (accepted by a default button) takes
    // the view's tool along.
    action("Support")->trigger();
    QVERIFY(!m_c->getRotateForm()->isVisible());
    QVERIFY(m_c->getGLWidget()->isSupport());
    m_c->getSupportForm()->accept();
    QVERIFY(!m_c->getSupportForm()->isVisible());
    QVERIFY(!action("Support")->isChecked());
    QVERIFY(!m_c->getGLWidget()->isSupport());
    action("Support")->trigger();
    QVERIFY(m_c->getSupportForm()->isVisible());
}

// Switching to the layer view closes the open model popup and switches its
// tool off; no model popup opens while the layer view is on.
void tst_glWidgetContainer::layersCloseAndRefuseModelPopups()
{
    build();
    printableObject *obj = add(TestSupport::cube(20.0f), "a.stl");
    m_c->getGLWidget()->selectObject(obj);
    GLWidget *view = m_c->getGLWidget();

    action("Support")->trigger();
    QVERIFY(view->isSupport());
    QVERIFY(obj->getSupportHelperCount() > 0);
    setLayers();
    QVERIFY(!m_c->getSupportForm()->isVisible());
    QVERIFY(!action("Support")->isChecked());
    QVERIFY(!view->isSupport());
    QCOMPARE(obj->getSupportHelperCount(), 0);

    for (const char *text : { "Support", "rotation", "Scale", "Translation" }) {
        action(text)->trigger();
        QVERIFY2(!action(text)->isChecked(), text);
    }
    QVERIFY(!m_c->getSupportForm()->isVisible());
    QVERIFY(!m_c->getRotateForm()->isVisible());
    QVERIFY(!m_c->getScaleForm()->isVisible());
    QVERIFY(!m_c->getTranslateForm()->isVisible());
    QVERIFY(!view->isSupport() && !view->isRotation() && !view->isScaling()
            && !view->isTranslation());
    bool multiplyShown = false;
    QTimer::singleShot(0, m_c.get(), [&]() {
        multiplyShown = m_c->getMultiplyForm()->isVisible();
        m_c->getMultiplyForm()->reject();
    });
    action("Multiply")->trigger();
    QVERIFY(!multiplyShown);

    // Back in the normal view the popups open again.
    modeAction("Normal")->trigger();
    action("rotation")->trigger();
    QVERIFY(m_c->getRotateForm()->isVisible());
    QVERIFY(view->isRotation());
    // A model popup open when the layer view comes is closed by it.
    setLayers();
    QVERIFY(!m_c->getRotateForm()->isVisible());
    QVERIFY(!action("rotation")->isChecked());
    QVERIFY(!view->isRotation());
}

// Selecting fills the popups and the file label; deselecting with one object
// names it, with none clears the labels and reports the platform empty.
void tst_glWidgetContainer::selectionFillsThePopups()
{
    build();
    QSignalSpy opened(m_c.get(), &glWidgetContainer::ModelOpened);
    printableObject *obj = add(TestSupport::box(0, 0, 0, 20, 40, 10), "/models/dir/block.stl");
    m_c->getGLWidget()->selectObject(obj);
    QCOMPARE(m_c->getModelIndex(), 0);
    QCOMPARE(m_c->getFileNameLabel()->text(), QString("block.stl"));
    QCOMPARE(m_c->getScaleForm()->modelSize(1), 40.0);
    QCOMPARE(m_c->getRotateForm()->getRotation('z'), 0);

    m_c->modelIndexChanged(-1);
    QCOMPARE(m_c->getFileNameLabel()->text(), QString("block.stl"));
    add(TestSupport::cube(10.0f), "/models/dir/small.stl");
    m_c->modelIndexChanged(-1);
    QCOMPARE(m_c->getFileNameLabel()->text(), QString());

    m_c->setInfo("1 hour");
    m_scene->removeAllObjects();
    m_c->modelIndexChanged(-1);
    QCOMPARE(m_c->getInfoLabel()->text(), QString());
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.first().first().toBool(), false);
    m_c->setStlFileName("C:\\models\\part.stl");
    QCOMPARE(m_c->getFileNameLabel()->text(), QString("part.stl"));
}

void tst_glWidgetContainer::contextMenuEntries_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("extruders");
    QTest::addColumn<QStringList>("entries");
    const QStringList model { "Translation", "Scale",  "rotation",      "Multiply",
                              "Split",       "Delete", "Clear platform" };
    QStringList merged = model;
    merged.insert(6, "Dual extrusion merge");
    QTest::newRow("empty platform") << "empty" << 1 << QStringList { "Clear platform" };
    QTest::newRow("a model, none selected") << "model" << 1 << model;
    // The model right-clicked was selected by a click after another one.
    QTest::newRow("after another, one extruder") << "after another" << 1 << model;
    QTest::newRow("after another, two extruders") << "after another" << 2 << merged;
    // The model right-clicked is not the one the last click selected: the
    // merge would join other models than these two, so it is not offered.
    QTest::newRow("beside the selection, two extruders") << "beside" << 2 << model;
}

void tst_glWidgetContainer::contextMenuEntries()
{
    QFETCH(QString, where);
    QFETCH(int, extruders);
    QFETCH(QStringList, entries);
    build();
    m_profile->getBaseSettings()->numExtrusion = extruders;
    printableObject *a = add(TestSupport::cube(30.0f), "a.stl");
    printableObject *b = add(TestSupport::cube(30.0f), "b.stl");
    a->setPosition(-40, 0, true);
    b->setPosition(40, 0, true);
    m_c->getGLWidget()->onTopView();
    m_c->getGLWidget()->updateGL();
    const QPoint atA = viewPoint(-40, 0, 30), atB = viewPoint(40, 0, 30);
    if (where == "after another" || where == "beside") {
        hover(atA);
        QCOMPARE(m_c->getGLWidget()->getHoveredObject(), a);
        click(atA, Qt::LeftButton);
        hover(atB);
        click(atB, Qt::LeftButton);
        QCOMPARE(m_c->getGLWidget()->getSelectedObject(), b);
        if (where == "beside") {
            hover(atA);
            click(atA, Qt::LeftButton); // a selected after b
            m_c->getGLWidget()->selectObject(nullptr);
        }
    }
    if (where == "empty")
        m_c->getGLWidget()->selectObject(a); // the platform's command acts on all
    const QPoint at = where == "empty" ? viewPoint(0, 60, 0) : atB;
    hover(at);
    QCOMPARE(m_c->getGLWidget()->getHoveredObject(), where == "empty" ? nullptr : b);
    QCOMPARE(rightClick(at), entries);
    QCOMPARE(m_c->getGLWidget()->getSelectedObject(), where == "empty" ? a : b);
}

// With one model selected, "Delete" from the menu of another model deletes
// the one under the cursor.
void tst_glWidgetContainer::contextMenuActsOnTheModelUnderTheCursor()
{
    build();
    printableObject *a = add(TestSupport::cube(30.0f), "a.stl");
    printableObject *b = add(TestSupport::cube(30.0f), "b.stl");
    a->setPosition(-40, 0, true);
    b->setPosition(40, 0, true);
    m_c->getGLWidget()->onTopView();
    m_c->getGLWidget()->selectObject(a);
    m_c->getGLWidget()->updateGL();
    const QPoint atB = viewPoint(40, 0, 30);
    hover(atB);
    QCOMPARE(m_c->getGLWidget()->getHoveredObject(), b);
    const QStringList shown = rightClick(atB, "Delete");
    QVERIFY(shown.contains("Delete"));
    QCOMPARE(m_scene->getObjectCount(), 1);
    QCOMPARE(m_scene->getObjectByInd(0), a);
    // One undo step brings it back.
    QCOMPARE(m_stack->count(), 1);
    m_stack->undo();
    QCOMPARE(m_scene->getObjectCount(), 2);
    QCOMPARE(m_scene->getObjectByInd(1)->getFileName(), QString("b.stl"));
}

// A step that selects another model draws what it changed once: the
// selection changes within the step's own frame, not in a second one.
void tst_glWidgetContainer::undoStepsDrawOneFrameEach()
{
    build();
    printableObject *a = add(TestSupport::cube(20.0f), "a.stl");
    add(TestSupport::cube(20.0f), "b.stl");
    GLWidget *view = m_c->getGLWidget();
    view->selectObject(a);
    view->deleteModel();
    QCOMPARE(m_stack->count(), 1);
    QTest::qWait(200); // what the delete asked for is drawn

    // Undo selects the model it brings back; redo selects nothing again.
    const int steps = 8;
    const quint64 before = view->framesDrawn();
    for (int k = 0; k < steps; ++k) {
        if (k % 2 == 0)
            m_stack->undo();
        else
            m_stack->redo();
        QCOMPARE(view->getSelectedObject() != nullptr, k % 2 == 0);
        QCoreApplication::processEvents(); // a frame asked for is drawn now
    }
    QTest::qWait(200);
    const quint64 drawn = view->framesDrawn() - before;
    QVERIFY2(drawn >= quint64(steps) && drawn <= quint64(steps) + 1,
             qPrintable(QStringLiteral("%1 frames for %2 steps").arg(drawn).arg(steps)));
}

void tst_glWidgetContainer::setLayers()
{
    modeAction("Layers")->trigger();
    QCOMPARE(m_c->getViewMode(), int(GLWidget::viewLayers));
}

void tst_glWidgetContainer::layerLoadShowsEveryLayer()
{
    QFETCH(bool, loaderWrites);
    QVERIFY(TestSupport::writeFile(gcodePath(), layeredGCode(120, 30)));
    build();
    m_c->setLayersWrittenByLoader(loaderWrites);
    QSignalSpy started(m_c.get(), &glWidgetContainer::StartRenderingLayer);
    QSignalSpy stopped(m_c.get(), &glWidgetContainer::StopRenderingLayer);
    QSignalSpy status(m_c.get(), &glWidgetContainer::SetStatusMessage);
    m_c->setLayerCount(120);
    QCOMPARE(m_c->getLayerSlider()->maximum(), 120);
    setLayers();
    QCOMPARE(m_c->getGCodeLoader()->targetMesh() != nullptr, loaderWrites);
    QTRY_COMPARE_WITH_TIMEOUT(stopped.count(), 1, 60000);
    QCOMPARE(started.count(), 1);
    QCOMPARE(stopped.first().first().toBool(), true);
    QCOMPARE(status.last().first().toString(), QString("Rendering layers done."));
    // The slider replaces the model tools and stands at the last layer.
    QVERIFY(m_c->getLayerSlider()->isVisible());
    QCOMPARE(m_c->getLayerSlider()->value(), 119);
    GLWidget *view = m_c->getGLWidget();
    QCOMPARE(view->getLayerMesh()->getLayerCount(), 120);
    QCOMPARE(view->getLayerMesh()->getDrawCount(), 120 * 30 * 6);
    // The shown layer is one layer's worth.
    QCOMPARE(view->getTopLayerMesh()->getDrawCount(), 30 * 12);
    // Scrolling shows fewer layers.
    m_c->getLayerSlider()->setValue(9);
    QCOMPARE(view->getLayerMesh()->getDrawCount(), 10 * 30 * 6);
    QCOMPARE(view->getTopLayerMesh()->getDrawCount(), 30 * 12);
}

void tst_glWidgetContainer::queuedLayerStepsShareOneFrame_data()
{
    QTest::addColumn<bool>("wheel");
    QTest::newRow("wheel steps over the slider") << true;
    QTest::newRow("arrow keys on the slider") << false;
}

// Steps that queued up while the window was busy drawing (posted all at once,
// as the window system hands them over after a long frame) do not draw a
// frame each: the input behind them is answered first, one frame follows for
// them all, and the view shows the layer the slider ends on.
void tst_glWidgetContainer::queuedLayerStepsShareOneFrame()
{
    QFETCH(bool, wheel);
    QVERIFY(TestSupport::writeFile(gcodePath(), layeredGCode(120, 30)));
    build();
    QSignalSpy stopped(m_c.get(), &glWidgetContainer::StopRenderingLayer);
    m_c->setLayerCount(120);
    setLayers();
    QTRY_COMPARE_WITH_TIMEOUT(stopped.count(), 1, 60000);
    QSlider *slider = m_c->getLayerSlider();
    GLWidget *view = m_c->getGLWidget();
    const int start = 40;
    const quint64 shownStart = view->framesDrawn();
    slider->setValue(start);
    QTRY_VERIFY_WITH_TIMEOUT(view->framesDrawn() > shownStart, 30000); // its frame is drawn

    const quint64 before = view->framesDrawn();
    const QPoint at = slider->rect().center();
    for (int k = 0; k < 40; ++k) {
        const bool up = k < 30;
        if (wheel)
            QCoreApplication::postEvent(slider,
                                        new QWheelEvent(at, slider->mapToGlobal(at), QPoint(),
                                                        QPoint(0, up ? 120 : -120), Qt::NoButton,
                                                        Qt::NoModifier, Qt::NoScrollPhase, false));
        else
            QCoreApplication::postEvent(
                slider,
                new QKeyEvent(QEvent::KeyPress, up ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier));
    }
    const TestSupport::QueuedFrames drawn = TestSupport::framesForQueuedInput(
        this, [view] { return view->framesDrawn(); }, before);
    QVERIFY(drawn.answered);
    QVERIFY2(drawn.beforeAnswer <= 1,
             qPrintable(QStringLiteral("%1 frames before the input behind the steps")
                            .arg(drawn.beforeAnswer)));
    QVERIFY2(drawn.total >= 1 && drawn.total <= 2,
             qPrintable(QStringLiteral("%1 frames for 40 steps").arg(drawn.total)));

    // The steps took effect, and the view shows where the slider stands.
    const int shown = slider->value();
    QVERIFY(shown > start);
    QCOMPARE(view->getLayerMesh()->getDrawCount(), (shown + 1) * 30 * 6);
    QCOMPARE(view->getTopLayerMesh()->getLastLayer(), shown + 1);
    QCOMPARE(view->getTopLayerMesh()->getDrawCount(), 30 * 12);
}

void tst_glWidgetContainer::firstLayerMeshHoldsTheFirstLayerOnly()
{
    QFETCH(bool, loaderWrites);
    QByteArray text = layeredGCode(1, 7) + layeredGCode(40, 25).mid(7);
    QVERIFY(TestSupport::writeFile(gcodePath(), text));
    build();
    m_c->setLayersWrittenByLoader(loaderWrites);
    QSignalSpy stopped(m_c.get(), &glWidgetContainer::StopRenderingLayer);
    m_c->setLayerCount(41);
    setLayers();
    QTRY_COMPARE_WITH_TIMEOUT(stopped.count(), 1, 60000);
    CTopLayerMesh *first = m_c->getGLWidget()->getFirstLayerMesh();
    QCOMPARE(first->getVertexCount(), 7 * 12);
    QCOMPARE(first->getDrawCount(), 7 * 12);
}

void tst_glWidgetContainer::leavingLayersMidLoadStopsTheLoader()
{
    QFETCH(bool, loaderWrites);
    QVERIFY(TestSupport::writeFile(gcodePath(), layeredGCode(3000, 40)));
    build();
    m_c->setLayersWrittenByLoader(loaderWrites);
    QSignalSpy stopped(m_c.get(), &glWidgetContainer::StopRenderingLayer);
    QSignalSpy status(m_c.get(), &glWidgetContainer::SetStatusMessage);
    m_c->setLayerCount(3000);
    setLayers();
    CGCode *loader = m_c->getGCodeLoader();
    QVERIFY(loader->isRunning());
    // Some layers in, then X-Ray.
    QVERIFY(midLoad([this] { modeAction("X-Ray")->trigger(); }));
    QVERIFY(!loader->isRunning());
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(stopped.first().first().toBool(), false);
    QTRY_VERIFY_WITH_TIMEOUT(!m_c->getLayerSlider()->isVisible(), 60000);
    GLWidget *view = m_c->getGLWidget();
    for (CLayerMesh *m : { view->getLayerMesh(), static_cast<CLayerMesh *>(view->getTopLayerMesh()),
                           static_cast<CLayerMesh *>(view->getFirstLayerMesh()) }) {
        QCOMPARE(m->getVertexCount(), 0);
        QCOMPARE(m->getDrawCount(), 0);
    }
    // Nothing of the stopped load arrives later.
    QTest::qWait(300);
    QCOMPARE(view->getLayerMesh()->getVertexCount(), 0);
    QCOMPARE(stopped.count(), 1);
    for (const QList<QVariant> &s : qAsConst(status))
        QVERIFY(s.first().toString() != "Rendering layers done.");
}

void tst_glWidgetContainer::newLoadReplacesTheRunningOne()
{
    QFETCH(bool, loaderWrites);
    QVERIFY(TestSupport::writeFile(gcodePath(), layeredGCode(1500, 30)));
    build();
    m_c->setLayersWrittenByLoader(loaderWrites);
    QSignalSpy started(m_c.get(), &glWidgetContainer::StartRenderingLayer);
    QSignalSpy stopped(m_c.get(), &glWidgetContainer::StopRenderingLayer);
    m_c->setLayerCount(1500);
    setLayers();
    // A second engine run ends while the first preview still loads.
    QVERIFY(midLoad([this] {
        m_c->sliceStart();
        m_c->sliceDone(true);
    }));
    QTRY_COMPARE_WITH_TIMEOUT(stopped.count(), 2, 60000);
    QTest::qWait(200);
    QCOMPARE(started.count(), 2);
    QCOMPARE(stopped.count(), 2);
    QCOMPARE(stopped.at(0).first().toBool(), false);
    QCOMPARE(stopped.at(1).first().toBool(), true);
    // Every layer once: nothing of the first load mixed in.
    QCOMPARE(m_c->getGLWidget()->getLayerMesh()->getLayerCount(), 1500);
    QCOMPARE(m_c->getLayerSlider()->value(), 1499);
}

void tst_glWidgetContainer::failedLoadIsReportedAsFailed()
{
    // A G-code "file" that cannot be read.
    QVERIFY(QDir().mkpath(gcodePath()));
    const auto removeFolder = qScopeGuard([] { QDir().rmdir(gcodePath()); });
    build();
    QSignalSpy stopped(m_c.get(), &glWidgetContainer::StopRenderingLayer);
    QSignalSpy status(m_c.get(), &glWidgetContainer::SetStatusMessage);
    m_c->setLayerCount(10);
    setLayers();
    QTRY_COMPARE_WITH_TIMEOUT(stopped.count(), 1, 60000);
    QCOMPARE(stopped.first().first().toBool(), false);
    QCOMPARE(status.last().first().toString(), QString("Rendering layers failed."));
    for (const QList<QVariant> &s : qAsConst(status))
        QVERIFY(s.first().toString() != "Rendering layers done.");
}

// The engine's G-code removed behind the window's back: the layer view says
// so above the view, where it stays, instead of showing an empty print.
void tst_glWidgetContainer::goneGCodeIsSaid()
{
    QVERIFY(TestSupport::writeFile(gcodePath(), layeredGCode(20, 5)));
    build();
    QSignalSpy started(m_c.get(), &glWidgetContainer::StartRenderingLayer);
    QSignalSpy status(m_c.get(), &glWidgetContainer::SetStatusMessage);
    QLabel *info = m_c->getInfoLabel();
    const QString printInfo = "Printing time: 2 minutes \t Filament Info: 0.10 meter 0.30 gram";

    // Nothing sliced yet: no file is expected, nothing is said.
    setLayers();
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 60000);
    modeAction("Normal")->trigger();
    QVERIFY(QFile::remove(gcodePath()));
    setLayers();
    QTest::qWait(200);
    QCOMPARE(started.count(), 1);
    QCOMPARE(info->text(), QString());
    modeAction("Normal")->trigger();

    // A finished run's G-code, then removed by another program.
    QVERIFY(TestSupport::writeFile(gcodePath(), layeredGCode(20, 5)));
    m_c->sliceStart();
    m_c->setLayerCount(20);
    m_c->setInfo(printInfo);
    m_c->sliceDone(true);
    QVERIFY(QFile::remove(gcodePath()));
    status.clear();
    setLayers();
    QTest::qWait(200);
    QCOMPARE(started.count(), 1);
    const QString said = "The layers cannot be shown: the sliced G-code " + gcodePath()
        + " is gone. Change the platform or the profile to slice again.";
    QCOMPARE(info->text(), printInfo + "\n" + said);
    QVERIFY(!status.isEmpty());
    QCOMPARE(status.last().first().toString(), said);
    QCOMPARE(m_c->getGLWidget()->getLayerMesh()->getLayerCount(), 0);

    // Leaving the layer view takes the notice away; a new run's end loads again.
    modeAction("Normal")->trigger();
    QCOMPARE(info->text(), printInfo);
    setLayers();
    QCOMPARE(info->text(), printInfo + "\n" + said);
    QVERIFY(TestSupport::writeFile(gcodePath(), layeredGCode(20, 5)));
    m_c->sliceStart();
    // While the engine runs, no figures of the platform as it was.
    QVERIFY2(!info->text().contains(printInfo), qPrintable(info->text()));
    m_c->setInfo(printInfo);
    m_c->sliceDone(true);
    QCOMPARE(info->text(), printInfo);
    QTRY_COMPARE_WITH_TIMEOUT(m_c->getGLWidget()->getLayerMesh()->getLayerCount(), 20, 60000);
}

void tst_glWidgetContainer::slicingRequestHoldsTheLoadBack()
{
    QVERIFY(TestSupport::writeFile(gcodePath(), layeredGCode(20, 5)));
    build();
    QSignalSpy started(m_c.get(), &glWidgetContainer::StartRenderingLayer);
    QSignalSpy stopped(m_c.get(), &glWidgetContainer::StopRenderingLayer);
    m_c->sliceStart();
    setLayers();
    QTest::qWait(200);
    QCOMPARE(started.count(), 0);
    // A killed run empties the preview and loads nothing.
    m_c->sliceDone(false);
    QCOMPARE(started.count(), 0);
    m_c->sliceStart();
    m_c->setLayerCount(20);
    m_c->sliceDone(true);
    QTRY_COMPARE_WITH_TIMEOUT(stopped.count(), 1, 60000);
    QCOMPARE(started.count(), 1);
    QCOMPARE(m_c->getGLWidget()->getLayerMesh()->getLayerCount(), 20);
}

// Destroying the container while its loader waits for an answer stops,
// wakes and joins it first (AddressSanitizer watches for use after free).
void tst_glWidgetContainer::destroyedMidLoad()
{
    QFETCH(bool, loaderWrites);
    QVERIFY(TestSupport::writeFile(gcodePath(), layeredGCode(3000, 40)));
    build();
    m_c->setLayersWrittenByLoader(loaderWrites);
    m_c->setLayerCount(3000);
    setLayers();
    QTRY_VERIFY_WITH_TIMEOUT(m_c->getGLWidget()->getLayerMesh()->getLayerCount() > 2, 60000);
    QPointer<CGCode> loader = m_c->getGCodeLoader();
    m_c.reset();
    QVERIFY(!loader);
    QTest::qWait(100);
}

int main(int argc, char **argv)
{
    // The settings folders, among them the private temporary folder that the
    // loader reads "temp.gcode" from (in the run's own HOME and TMPDIR).
    CGlobalSettings settings;
    settings.loadDefaultSettings();
    QApplication app(argc, argv);
    tst_glWidgetContainer test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_glwidgetcontainer.moc"
