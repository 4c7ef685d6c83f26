#include "../model/modeliofixtures.h"
#include "changeobject.h"
#include "crodhelper.h"
#include "csceneundohost.h"
#include "csceneundorecorder.h"
#include "csupportobject.h"
#include "defaultpreferenceloader.h"
#include "glwidget.h"
#include "mesh.h"
#include "meshfixtures.h"
#include "objectrotater.h"
#include "objectscaler.h"
#include "printableobject.h"
#include "profile.h"
#include "profilefixtures.h"
#include "progressdialog.h"
#include "scene.h"
#include "viewcamera.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QThread>
#include <QUndoStack>
#include <QtTest>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <functional>
#include <memory>

// The model operations and the support tool of the OpenGL view under Xvfb
// with Mesa, driven through the view's slots and real mouse events, with the
// scene undo commands recording what the view announces (as the container
// does) so that undo and redo run against the drawn scene.
Q_DECLARE_METATYPE(CSupportObject *)
Q_DECLARE_METATYPE(QVector<printableObject *>)

namespace {

using TestSupport::Triangles;
using TestSupport::operator+;

constexpr int kWidth = 480;
constexpr int kHeight = 360;

// A stem 10 x 10 x 20 under a cap 40 x 40 x 5: the cap's underside (z = 20)
// overhangs all round the stem.
Triangles tShape()
{
    return TestSupport::box(-5, -5, 0, 5, 5, 20) + TestSupport::box(-20, -20, 20, 20, 20, 25);
}

glm::vec2 positionOf(const printableObject *o)
{
    float x = 0, y = 0;
    o->getPosition(&x, &y);
    return glm::vec2(x, y);
}

// Where a column's axis stands: the centre point of its first bottom-cap facet.
glm::vec2 axisOf(const CSupportObject *column)
{
    return glm::vec2(column->getMesh()->getTransformedVertexes()->at(0));
}

struct Box
{
    glm::vec3 lo { INFINITY }, hi { -INFINITY };
};

Box placedBox(const mesh *m)
{
    Box b;
    const QVector<glm::vec3> &v = *m->getTransformedVertexes();
    for (int i = 0; i < m->getVertexCount() && i < v.size(); ++i) {
        b.lo = glm::min(b.lo, v[i]);
        b.hi = glm::max(b.hi, v[i]);
    }
    return b;
}

QByteArray str(glm::vec3 v)
{
    return QByteArray::number(v.x) + ", " + QByteArray::number(v.y) + ", "
        + QByteArray::number(v.z);
}

// The view with its buffer swap reachable, so a frame can be drawn without
// being shown.
class FrameView : public GLWidget
{
public:
    using GLWidget::setAutoBufferSwap;
};

// What the view container does for the undo commands: the scene, the stack,
// the selection and the redraw, with the view's announcements forwarded to
// the recorder.
class ViewHost : public CSceneUndoHost
{
public:
    ViewHost(GLWidget *view, scene *sc) : m_view(view), m_scene(sc)
    {
        QObject::connect(view, &GLWidget::ChangeModel, &m_context,
                         [this](ChangeObject t, float x, float y, float z, char a) {
                             if (beforeRecording)
                                 beforeRecording();
                             recorder.changeModel(t, x, y, z, a);
                         });
        QObject::connect(view, &GLWidget::ChangeObjectCount, &m_context,
                         [this](ChangeObject t, uint clone, printableObject *o) {
                             recorder.changeObjectCount(t, clone, o);
                         });
        QObject::connect(view, &GLWidget::ChangeSupport, &m_context,
                         [this](bool add, printableObject *o, CSupportObject *c) {
                             if (beforeRecording)
                                 beforeRecording();
                             recorder.changeSupport(add, o, c);
                         });
        QObject::connect(view, &GLWidget::SplitModel, &m_context,
                         [this](QVector<printableObject *> parts, QVector<int> boundaries) {
                             recorder.changeSplitModel(parts, boundaries);
                         });
        QObject::connect(view, &GLWidget::PrepareAddingObgect, &m_context,
                         [this] { recorder.prepareAddingObject(); });
        QObject::connect(view, &GLWidget::PrepareSupportChange, &m_context,
                         [this] { recorder.prepareSupportChange(); });
    }

    scene *getScene() const override { return m_scene; }
    QUndoStack *getUndoStack() const override { return &stack; }
    printableObject *getSelectedObject() const override { return m_view->getSelectedObject(); }
    printableObject *getMergePartner() const override
    {
        return m_view->getPreviousSelectedObject();
    }
    void selectObject(printableObject *obj) override { m_view->selectObject(obj); }
    void updateAllObject() override { m_view->updateAllObject(); }
    void updateGL() override { m_view->updateGL(); }
    void releaseObject(printableObject *obj) override { m_view->releaseObject(obj); }
    void releaseColumn(CSupportObject *column) override { m_view->releaseColumn(column); }
    void releaseMesh(mesh *m) override { m_view->releaseMesh(m); }
    void setStlFileName(const QString &) override { }

    mutable QUndoStack stack; // goes first: the commands' kept objects before the scene
    CSceneUndoRecorder recorder { this };
    // Runs when the view announces a change, before the step is recorded (its
    // first redo may already make the change): what the view announced on.
    std::function<void()> beforeRecording;

private:
    GLWidget *m_view;
    scene *m_scene;
    QObject m_context;
};

} // namespace

class tst_GLWidgetOperations : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void multiplyNames_data();
    void multiplyNames();
    void multiplyStopsAtFirstCopyOffPlatform();
    void multiplyKeepsAllMeshesAndCounts();

    void splitTwoCubesAndUndo();
    void splitOneBodyChangesNothing();
    void splitCancelledLeavesModel_data();
    void splitCancelledLeavesModel();

    void operationsAnnounceFirst_data();
    void operationsAnnounceFirst();
    void nothingSelectedNothingAnnounced();
    void mergeForDualExtrusion();
    void deleteDrawnObjectUndoRedo();

    void rodPreviewAndClickAddRemove();
    void clickBesideModelAddsNothing();
    void supportAllAndRemoveAll();
    void analysersFollowPushedAndMovedModel();
    void removedRodUndoSequence();

    void layerViewIgnoresEditing_data();
    void layerViewIgnoresEditing();

private:
    printableObject *add(const Triangles &t, float x = 0.0f, float y = 0.0f,
                         const QString &name = QStringLiteral("/m/part.stl"));
    QPoint toWidget(glm::vec3 world) const;
    void frame();
    void move(QPoint p, Qt::MouseButtons buttons = Qt::NoButton);
    void press(QPoint p, Qt::MouseButton button = Qt::LeftButton);
    void release(QPoint p, Qt::MouseButton button = Qt::LeftButton);
    void click(QPoint p);
    // Support editing as the container opens it: the tool and the analysers.
    void openSupportEditing();

    std::unique_ptr<profile> m_profile;
    scene *m_scene = nullptr;
    FrameView *m_view = nullptr;
    ViewHost *m_host = nullptr;
};

void tst_GLWidgetOperations::initTestCase()
{
    qRegisterMetaType<ChangeObject>();
    qRegisterMetaType<CSupportObject *>();
    qRegisterMetaType<printableObject *>();
    qRegisterMetaType<QVector<printableObject *>>();
    qRegisterMetaType<QVector<int>>();
    m_profile.reset(new profile);
    defaultPreferenceLoader().loadPreferenceSettings(QString(), m_profile->getPreferenceSettings());
    TestSupport::Profile built = TestSupport::builtInProfile();
    *m_profile->getExpertSettings() = built.expert;
    *m_profile->getSupportSettings() = built.support;
    m_profile->getExpertSettings()->SupportAngle = 60;
}

void tst_GLWidgetOperations::init()
{
    m_scene = new scene;
    m_scene->setMachineSize(205, 205, 200);
    m_view = new FrameView;
    m_view->resize(kWidth, kHeight);
    m_view->setScene(m_scene);
    m_view->setProfile(m_profile.get());
    m_host = new ViewHost(m_view, m_scene);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    QVERIFY2(m_view->isValid(), "no OpenGL context (run under xvfb-run)");
}

void tst_GLWidgetOperations::cleanup()
{
    // The commands' kept objects and the scene's go while the view's context exists.
    delete m_host;
    m_host = nullptr;
    delete m_view;
    m_view = nullptr;
    delete m_scene;
    m_scene = nullptr;
}

printableObject *tst_GLWidgetOperations::add(const Triangles &t, float x, float y,
                                             const QString &name)
{
    printableObject *obj = ModelIo::makeObject(t, name);
    obj->setPosition(x, y, true);
    m_scene->appendNewObject(obj, true);
    return obj;
}

QPoint tst_GLWidgetOperations::toWidget(glm::vec3 world) const
{
    const glm::vec3 w = glm::project(world, m_view->camera().modelView(),
                                     m_view->camera().projection(kWidth, kHeight),
                                     glm::vec4(0, 0, kWidth, kHeight));
    return QPoint(int(std::floor(w.x)), kHeight - 1 - int(std::floor(w.y)));
}

// Draws one frame without showing it; with VC_SNAP_DIR set, keeps it as PNG.
void tst_GLWidgetOperations::frame()
{
    m_view->makeCurrent();
    m_view->setAutoBufferSwap(false);
    m_view->updateGL();
    m_view->setAutoBufferSwap(true);
    const QByteArray dir = qgetenv("VC_SNAP_DIR");
    if (dir.isEmpty())
        return;
    QImage image(kWidth, kHeight, QImage::Format_RGBA8888);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    static int counter = 0;
    image.mirrored().save(QString::fromLatin1("%1/%2_%3.png")
                                  .arg(QString::fromLocal8Bit(dir),
                                       QString::fromLatin1(QTest::currentTestFunction()))
                                  .arg(++counter, 3, 10, QLatin1Char('0')));
}

void tst_GLWidgetOperations::move(QPoint p, Qt::MouseButtons buttons)
{
    QMouseEvent e(QEvent::MouseMove, p, m_view->mapToGlobal(p), Qt::NoButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(m_view, &e);
}

void tst_GLWidgetOperations::press(QPoint p, Qt::MouseButton button)
{
    QMouseEvent e(QEvent::MouseButtonPress, p, m_view->mapToGlobal(p), button, button,
                  Qt::NoModifier);
    QApplication::sendEvent(m_view, &e);
}

void tst_GLWidgetOperations::release(QPoint p, Qt::MouseButton button)
{
    QMouseEvent e(QEvent::MouseButtonRelease, p, m_view->mapToGlobal(p), button, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(m_view, &e);
}

// Hover (the frame picks what is under the cursor), press, release.
void tst_GLWidgetOperations::click(QPoint p)
{
    move(p);
    frame();
    press(p);
    release(p);
}

void tst_GLWidgetOperations::openSupportEditing()
{
    m_view->setSupport(true);
    for (int i = 0; i < m_scene->getObjectCount(); ++i)
        m_scene->getObjectByInd(i)->updateSupportHelper(true);
}

// ---- multiply -----------------------------------------------------------------

void tst_GLWidgetOperations::multiplyNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("copies");
    QTest::newRow("dot in a folder name")
        << "/data/my.models/part.stl"
        << QStringList { "/data/my_1.models/part_1.stl", "/data/my_2.models/part_2.stl" };
    QTest::newRow("no dot") << "/data/part" << QStringList { "/data/part", "/data/part" };
    QTest::newRow("%1 in the name stays") << "/d/a%1.stl"
                                          << QStringList { "/d/a%1_1.stl", "/d/a%1_2.stl" };
    QTest::newRow("two dots in the file name")
        << "c.b.stl" << QStringList { "c_1.b_1.stl", "c_2.b_2.stl" };
}

void tst_GLWidgetOperations::multiplyNames()
{
    QFETCH(QString, name);
    QFETCH(QStringList, copies);
    printableObject *obj = add(TestSupport::cube(10.0f), 0, 0, name);
    m_view->selectObject(obj);
    QSignalSpy counts(m_view, &GLWidget::ChangeObjectCount);
    QSignalSpy prepares(m_view, &GLWidget::PrepareAddingObgect);
    m_view->multiplyModel(copies.size());
    QCOMPARE(m_scene->getObjectCount(), 1 + copies.size());
    QCOMPARE(counts.count(), copies.size());
    QCOMPARE(prepares.count(), copies.size());
    for (int i = 0; i < copies.size(); ++i) {
        printableObject *copy = m_scene->getObjectByInd(1 + i);
        QCOMPARE(copy->getFileName(), copies.at(i));
        QCOMPARE(copy->getCopiedFromID(), obj->getID());
        QCOMPARE(counts.at(i).at(0).value<ChangeObject>(), changeMultiply);
        QCOMPARE(counts.at(i).at(1).toUInt(), m_view->getCloneCounter());
        QCOMPARE(counts.at(i).at(2).value<printableObject *>(), copy);
    }
    QCOMPARE(obj->getFileName(), name);
    // One multiply is one undo step; undo takes all copies away.
    QCOMPARE(m_host->stack.count(), 1);
    m_host->stack.undo();
    QCOMPARE(m_scene->getObjectCount(), 1);
    m_host->stack.redo();
    QCOMPARE(m_scene->getObjectCount(), 1 + copies.size());
}

void tst_GLWidgetOperations::multiplyStopsAtFirstCopyOffPlatform()
{
    // 60 mm cubes 2 mm apart: a 2 x 2 block (122 mm) fits a 130 mm platform,
    // a fifth cube cannot.
    m_scene->setMachineSize(130, 130, 200);
    m_scene->setHeadSize(2, 2, 2, 2, 0);
    m_view->setMachineSize(130, 130, 200);
    printableObject *obj = add(TestSupport::cube(60.0f));
    m_view->selectObject(obj);
    frame();
    QVector<QVector<glm::vec2>> arrangements; // positions after each copy kept
    QSignalSpy counts(m_view, &GLWidget::ChangeObjectCount);
    QObject context;
    connect(m_view, &GLWidget::ChangeObjectCount, &context, [&] {
        QVector<glm::vec2> now;
        for (int i = 0; i < m_scene->getObjectCount(); ++i)
            now << positionOf(m_scene->getObjectByInd(i));
        arrangements << now;
    });
    m_view->multiplyModel(5);
    QCOMPARE(counts.count(), 3);
    QCOMPARE(m_scene->getObjectCount(), 4);
    // The copy that did not fit is gone, and the arrangement is the one with
    // the third copy: placing the fourth moved nothing for good.
    for (int i = 0; i < 4; ++i) {
        QVERIFY(m_scene->checkPlatform(m_scene->getObjectByInd(i)));
        QCOMPARE(positionOf(m_scene->getObjectByInd(i)), arrangements.last().at(i));
        const Box b = placedBox(m_scene->getObjectByInd(i)->getMeshByInd(0));
        QVERIFY(glm::length(glm::vec2(b.lo + b.hi) / 2.0f - arrangements.last().at(i)) < 1e-3f);
    }
    frame(); // every object drawn from its current vertices
    QCOMPARE(m_host->stack.count(), 1);
    m_host->stack.undo();
    QCOMPARE(m_scene->getObjectCount(), 1);
}

void tst_GLWidgetOperations::multiplyKeepsAllMeshesAndCounts()
{
    // Without a selection the counter still advances and nothing is added.
    QSignalSpy counts(m_view, &GLWidget::ChangeObjectCount);
    m_view->multiplyModel(3);
    QCOMPARE(m_view->getCloneCounter(), 1u);
    QCOMPARE(counts.count(), 0);

    // A model merged for dual extrusion is copied with both its parts.
    printableObject *a = add(TestSupport::cube(10.0f), -20, 0);
    printableObject *b = add(TestSupport::cube(6.0f), 20, 0);
    m_scene->merge(a, b);
    m_scene->removeObject(b);
    QCOMPARE(a->getMeshCount(), 2);
    m_view->selectObject(a);
    m_view->multiplyModel(1);
    QCOMPARE(m_view->getCloneCounter(), 2u);
    QCOMPARE(counts.count(), 1);
    printableObject *copy = m_scene->getObjectByInd(1);
    QCOMPARE(copy->getMeshCount(), 2);
    for (int k = 0; k < 2; ++k)
        QCOMPARE(copy->getMeshByInd(k)->getVertexCount(), a->getMeshByInd(k)->getVertexCount());
    QCOMPARE(counts.at(0).at(1).toUInt(), 2u);
    frame();
}

// ---- split --------------------------------------------------------------------

void tst_GLWidgetOperations::splitTwoCubesAndUndo()
{
    // A cube at the side of a larger one, in one mesh, the smaller first.
    printableObject *obj
        = add(TestSupport::cube(6.0f, 30, 0) + TestSupport::cube(20.0f), 0, 0, "/m/two.stl");
    m_view->selectObject(obj);
    frame(); // the object has its buffers
    const int id = obj->getID();
    QSignalSpy splits(m_view, &GLWidget::SplitModel);
    QSignalSpy prepares(m_view, &GLWidget::PrepareAddingObgect);
    QSignalSpy index(m_view, &GLWidget::ChangeModelIndex);
    m_view->splitModel();
    QCOMPARE(prepares.count(), 1);
    QCOMPARE(splits.count(), 1);
    QCOMPARE(m_scene->getObjectCount(), 2);
    printableObject *part = m_scene->getObjectByInd(1);
    const auto parts = splits.at(0).at(0).value<QVector<printableObject *>>();
    QCOMPARE(parts, (QVector<printableObject *> { obj, part }));
    QCOMPARE(splits.at(0).at(1).value<QVector<int>>(), (QVector<int> { 0, 36, 72 }));
    QCOMPARE(index.last().at(0).toInt(), -1);
    QVERIFY(!m_view->getSelectedObject());

    // The object keeps the first body; the part is the other, sized as itself.
    QCOMPARE(obj->getMeshByInd(0)->getVertexCount(), 36);
    QCOMPARE(part->getMeshByInd(0)->getVertexCount(), 36);
    float w = 0, d = 0, h = 0;
    obj->getSize(&w, &d, &h);
    QCOMPARE(glm::vec3(w, d, h), glm::vec3(6, 6, 6));
    part->getInitSize(&w, &d, &h);
    QCOMPARE(glm::vec3(w, d, h), glm::vec3(20, 20, 20));
    QVERIFY(!m_scene->checkHit(obj, part));
    for (printableObject *o : { obj, part }) {
        const Box b = placedBox(o->getMeshByInd(0));
        QVERIFY2(glm::length(glm::vec2(b.lo + b.hi) / 2.0f - positionOf(o)) < 1e-3f, str(b.lo));
        QCOMPARE(b.lo.z, 0.0f);
    }
    // Initial vertices, placed vertices and normals stay triangle by triangle together.
    const mesh *m = obj->getMeshByInd(0);
    for (int i = 0; i < 72; i += 3) {
        const glm::vec3 *v = m->getInitVertexes()->constData() + i;
        const glm::vec3 n = glm::normalize(glm::cross(v[2] - v[0], v[1] - v[0]));
        QVERIFY(glm::length(n - m->getNormals()->at(i)) < 1e-5f);
    }
    frame();

    // One undo step: the model comes back whole, redo gives back the same part.
    QCOMPARE(m_host->stack.count(), 1);
    QCOMPARE(m_host->stack.text(0), QStringLiteral("split object (ID: %1)").arg(id));
    const int partID = part->getID();
    m_host->stack.undo();
    QCOMPARE(m_scene->getObjectCount(), 1);
    QCOMPARE(obj->getMeshByInd(0)->getVertexCount(), 72);
    frame();
    m_host->stack.redo();
    QCOMPARE(m_scene->getObjectCount(), 2);
    QCOMPARE(m_scene->getObjectByInd(1)->getID(), partID);
    QCOMPARE(obj->getMeshByInd(0)->getVertexCount(), 36);
    frame();
}

void tst_GLWidgetOperations::splitOneBodyChangesNothing()
{
    printableObject *obj = add(TestSupport::sphere(10.0f, 500));
    m_view->selectObject(obj);
    const int count = obj->getMeshByInd(0)->getVertexCount();
    QSignalSpy splits(m_view, &GLWidget::SplitModel);
    QSignalSpy prepares(m_view, &GLWidget::PrepareAddingObgect);
    m_view->splitModel();
    QCOMPARE(splits.count(), 0);
    QCOMPARE(prepares.count(), 0);
    QCOMPARE(m_scene->getObjectCount(), 1);
    QCOMPARE(obj->getMeshByInd(0)->getVertexCount(), count);
    QCOMPARE(m_view->getSelectedObject(), obj);
    QCOMPARE(m_host->stack.count(), 0);
}

// Cancels a progress dialog at the first report of its worker, before the
// worker's 100 can reach it, however fast the worker is; with a grace time,
// once a quick worker has surely written everything.
class CancelAtFirstReport : public QObject
{
public:
    explicit CancelAtFirstReport(int graceMs) : m_graceMs(graceMs) { }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<CProgressDialog *>(watched);
        if (dialog && event->type() == QEvent::MetaCall && !cancelled) {
            QThread::msleep(m_graceMs);
            dialog->reject();
            cancelled = dialog->isCancelled();
        }
        return false;
    }
    bool cancelled = false;

private:
    int m_graceMs;
};

void tst_GLWidgetOperations::splitCancelledLeavesModel_data()
{
    QTest::addColumn<bool>("large");
    QTest::addColumn<int>("graceMs");
    QTest::newRow("worker still busy") << true << 0;
    QTest::newRow("worker already done") << false << 300;
}

void tst_GLWidgetOperations::splitCancelledLeavesModel()
{
    QFETCH(bool, large);
    QFETCH(int, graceMs);
    printableObject *obj = add(large ? TestSupport::sphere(30.0f, 100000) + TestSupport::cube(5.0f, 60, 0)
                                     : TestSupport::cube(5.0f, 30, 0) + TestSupport::cube(10.0f));
    m_view->selectObject(obj);
    const int count = obj->getMeshByInd(0)->getVertexCount();
    const QVector<glm::vec3> before = *obj->getMeshByInd(0)->getInitVertexes();
    CancelAtFirstReport cancel(graceMs);
    qApp->installEventFilter(&cancel);
    QSignalSpy splits(m_view, &GLWidget::SplitModel);
    m_view->splitModel();
    qApp->removeEventFilter(&cancel);
    QVERIFY(cancel.cancelled);
    QCOMPARE(splits.count(), 0);
    QCOMPARE(m_scene->getObjectCount(), 1);
    QCOMPARE(obj->getMeshByInd(0)->getVertexCount(), count);
    QVERIFY(*obj->getMeshByInd(0)->getInitVertexes() == before);
    QCOMPARE(m_host->stack.count(), 0);
    frame();
}

// ---- object operations ----------------------------------------------------------

void tst_GLWidgetOperations::operationsAnnounceFirst_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("code");
    QTest::addColumn<char>("axis");
    QTest::newRow("lay flat") << "layFlat" << int(changeLayFlat) << char(0);
    QTest::newRow("reset rotation") << "resetRotation" << int(changeResetRotate) << char(0);
    QTest::newRow("move x") << "translateX" << int(changeMove) << 'x';
    QTest::newRow("move z changes nothing") << "translateZ" << int(changeMove) << 'z';
    QTest::newRow("reset position") << "resetTranslation" << int(changeResetMove) << char(0);
    QTest::newRow("reset scale") << "resetScale" << int(changeResetScale) << char(0);
    QTest::newRow("scale to fit") << "toMax" << int(changeScaleToMax) << char(0);
    QTest::newRow("delete") << "delete" << int(changeDelete) << char(0);
    QTest::newRow("clear platform") << "clear" << int(changeClearPlatform) << char(0);
}

void tst_GLWidgetOperations::operationsAnnounceFirst()
{
    QFETCH(QString, operation);
    QFETCH(int, code);
    QFETCH(char, axis);
    // A box tilted on its edge, scaled unevenly, away from the centre, and
    // a second object beside it.
    printableObject *obj = add(TestSupport::box(0, 0, 0, 30, 20, 10), 30, 20);
    printableObject *other = add(TestSupport::cube(10.0f), -60, -60);
    obj->setRotation(0.0f, 25.0f, 0.0f, true);
    obj->setScale(1.5f, 'x', false, true);
    m_view->selectObject(obj);
    frame();

    // At the announcement the scene is still as it was.
    struct Seen
    {
        int objects;
        glm::vec2 position;
        glm::vec3 scale;
        printableObject::RotationState rotation;
    };
    QVector<Seen> seen;
    float layX = 0, layY = 0, layZ = 0;
    obj->layFlat(false, &layX, &layY, &layZ);
    const Seen start { 2, positionOf(obj), glm::vec3(1.5f, 1, 1), obj->getRotationState() };
    m_host->beforeRecording = [&] {
        glm::vec3 s;
        obj->getScale(&s.x, &s.y, &s.z);
        seen << Seen { m_scene->getObjectCount(), positionOf(obj), s, obj->getRotationState() };
    };
    QSignalSpy changes(m_view, &GLWidget::ChangeModel);
    QSignalSpy scales(m_view, &GLWidget::Scale);
    QSignalSpy index(m_view, &GLWidget::ChangeModelIndex);
    const int id = obj->getID();

    if (operation == "layFlat")
        m_view->layFlat();
    else if (operation == "resetRotation")
        m_view->resetRotation();
    else if (operation == "translateX")
        m_view->translateModel(-12.5, 'x');
    else if (operation == "translateZ")
        m_view->translateModel(10, 'z');
    else if (operation == "resetTranslation")
        m_view->resetTranslation();
    else if (operation == "resetScale")
        m_view->resetScale();
    else if (operation == "toMax")
        m_view->toMax();
    else if (operation == "delete")
        m_view->deleteModel();
    else if (operation == "clear")
        m_view->clearPlatform();

    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).value<ChangeObject>(), ChangeObject(code));
    QCOMPARE(changes.at(0).at(4).value<char>(), axis);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].objects, start.objects);
    QCOMPARE(seen[0].position, start.position);
    QCOMPARE(seen[0].scale, start.scale);
    QVERIFY(seen[0].rotation.matrix == start.rotation.matrix);
    QCOMPARE(m_host->stack.count(), 1);

    float sx = 0, sy = 0, sz = 0;
    float rx = 0, ry = 0, rz = 0;
    if (m_scene->indexOfObject(obj) >= 0) {
        obj->getScale(&sx, &sy, &sz);
        obj->getRotation(&rx, &ry, &rz);
    }
    if (operation == "layFlat") {
        QCOMPARE(changes.at(0).at(1).toFloat(), layX);
        QCOMPARE(changes.at(0).at(2).toFloat(), layY);
        QCOMPARE(changes.at(0).at(3).toFloat(), 0.0f);
        // The box lies on a face again: its height is one of its sides.
        float h = 0;
        obj->getSize(nullptr, nullptr, &h);
        QVERIFY2(std::fabs(h - 10.0f) < 0.05f || std::fabs(h - 20.0f) < 0.05f
                     || std::fabs(h - 45.0f) < 0.05f,
                 QByteArray::number(h));
    } else if (operation == "resetRotation") {
        QCOMPARE(glm::vec3(rx, ry, rz), glm::vec3(0.0f));
    } else if (operation == "translateX") {
        QCOMPARE(changes.at(0).at(1).toFloat(), -12.5f);
        QCOMPARE(positionOf(obj), glm::vec2(-12.5f, start.position.y));
    } else if (operation == "translateZ") {
        QCOMPARE(positionOf(obj), start.position);
    } else if (operation == "resetTranslation") {
        QVERIFY(!m_scene->checkHit(obj, other));
        QVERIFY(glm::length(positionOf(obj)) < 1e-3f);
    } else if (operation == "resetScale") {
        QCOMPARE(glm::vec3(sx, sy, sz), glm::vec3(1.0f));
    } else if (operation == "toMax") {
        // Uniform, the x factor, and the object fits the machine.
        QCOMPARE(sy, sx);
        QCOMPARE(sz, sx);
        QCOMPARE(scales.count(), 1);
        QCOMPARE(scales.at(0).at(0).toDouble(), double(sx));
        QCOMPARE(scales.at(0).at(2).toDouble(), double(sx));
        float w = 0, d = 0, h = 0;
        obj->getSize(&w, &d, &h);
        const glm::vec2 p = positionOf(obj);
        QVERIFY(std::fabs(p.x) + w / 2 <= 102.5f + 1e-3f);
        QVERIFY(std::fabs(p.y) + d / 2 <= 102.5f + 1e-3f);
        QVERIFY(h <= 200.0f + 1e-3f);
        QVERIFY(sx > 1.5f);
    } else if (operation == "delete") {
        QCOMPARE(m_scene->getObjectCount(), 1);
        QCOMPARE(m_scene->getObjectByInd(0), other);
        QCOMPARE(index.last().at(0).toInt(), -1);
    } else if (operation == "clear") {
        QCOMPARE(m_scene->getObjectCount(), 0);
        QCOMPARE(index.last().at(0).toInt(), -1);
    }
    if (operation == "delete" || operation == "clear") {
        QVERIFY(!m_view->getSelectedObject());
        QVERIFY(!m_view->getHoveredObject());
    } else {
        QCOMPARE(m_view->getSelectedObject(), obj);
    }
    frame();

    // Undone, the object is as it was; the view draws it again.
    m_host->stack.undo();
    printableObject *back = m_scene->getObjectByID(id);
    QVERIFY(back);
    QCOMPARE(m_scene->getObjectCount(), 2);
    QCOMPARE(positionOf(back), start.position);
    back->getScale(&sx, &sy, &sz);
    QCOMPARE(glm::vec3(sx, sy, sz), start.scale);
    QVERIFY(back->getRotationState().matrix == start.rotation.matrix);
    frame();
}

void tst_GLWidgetOperations::nothingSelectedNothingAnnounced()
{
    add(TestSupport::cube(10.0f));
    QSignalSpy changes(m_view, &GLWidget::ChangeModel);
    QSignalSpy counts(m_view, &GLWidget::ChangeObjectCount);
    QSignalSpy splits(m_view, &GLWidget::SplitModel);
    m_view->layFlat();
    m_view->resetRotation();
    m_view->translateModel(5, 'x');
    m_view->resetTranslation();
    m_view->rotateModel(30, 'x');
    m_view->scaleModel(2, 'a');
    m_view->resetScale();
    m_view->toMax();
    m_view->multiplyModel(2);
    m_view->splitModel();
    m_view->mergeModel();
    m_view->deleteModel();
    QCOMPARE(changes.count(), 0);
    QCOMPARE(counts.count(), 0);
    QCOMPARE(splits.count(), 0);
    QCOMPARE(m_scene->getObjectCount(), 1);
    // Clear platform needs no selection.
    m_view->clearPlatform();
    QCOMPARE(changes.count(), 1);
    QCOMPARE(m_scene->getObjectCount(), 0);
    // Nothing to clear: announced, but no undo step.
    m_view->clearPlatform();
    QCOMPARE(changes.count(), 2);
    QCOMPARE(m_host->stack.count(), 1);
}

void tst_GLWidgetOperations::mergeForDualExtrusion()
{
    m_view->onTopView();
    printableObject *target = add(TestSupport::cube(20.0f), -30, 0);
    // Its own vertices lie off its centre: joined to the target they widen it.
    printableObject *merged = add(TestSupport::cube(10.0f, 40, 0), 30, 0);
    frame();
    // Selecting by clicks: the target first, then the object to merge.
    click(toWidget(glm::vec3(-30, 0, 20)));
    QCOMPARE(m_view->getSelectedObject(), target);
    // The same object twice is no merge.
    click(toWidget(glm::vec3(-30, 0, 20)));
    QSignalSpy changes(m_view, &GLWidget::ChangeModel);
    m_view->mergeModel();
    QCOMPARE(changes.count(), 0);

    click(toWidget(glm::vec3(30, 0, 10)));
    QCOMPARE(m_view->getSelectedObject(), merged);
    QCOMPARE(m_view->getPreviousSelectedObject(), target);
    const glm::vec3 targetLo = placedBox(target->getMeshByInd(0)).lo;
    QSignalSpy index(m_view, &GLWidget::ChangeModelIndex);
    m_view->mergeModel();
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).value<ChangeObject>(), changeDualMerge);
    QCOMPARE(m_scene->getObjectCount(), 1);
    QCOMPARE(target->getMeshCount(), 2);
    QCOMPARE(index.last().at(0).toInt(), -1);
    QVERIFY(!m_view->getSelectedObject());
    // The target's own mesh was laid out again with the new one.
    QVERIFY(placedBox(target->getMeshByInd(0)).lo != targetLo);
    frame();
    m_host->stack.undo();
    QCOMPARE(m_scene->getObjectCount(), 2);
    QCOMPARE(target->getMeshCount(), 1);
    frame();
}

void tst_GLWidgetOperations::deleteDrawnObjectUndoRedo()
{
    // Delete, undo, redo, undo with the object drawn in between: its buffers
    // are freed in the view's context and made again (AddressSanitizer
    // watches the pointers).
    m_view->onTopView();
    printableObject *obj = add(tShape(), 20, 0);
    const int id = obj->getID();
    openSupportEditing();
    obj->createAllSupport(m_profile.get());
    QVERIFY(obj->getSupportCount() > 0);
    click(toWidget(glm::vec3(20, 0, 25)));
    QCOMPARE(m_view->getSelectedObject(), obj);
    m_view->deleteModel();
    frame();
    m_host->stack.undo();
    QCOMPARE(m_scene->getObjectByID(id), obj);
    frame();
    m_host->stack.redo();
    QVERIFY(!m_scene->getObjectByID(id));
    frame();
    m_host->stack.undo();
    frame();
    QCOMPARE(m_scene->getObjectCount(), 1);
    QVERIFY(obj->getSupportCount() > 0);
}

// ---- support tool --------------------------------------------------------------------

void tst_GLWidgetOperations::rodPreviewAndClickAddRemove()
{
    printableObject *obj = add(tShape(), 40, 30);
    m_view->onBottomView();
    frame();
    openSupportEditing();
    m_view->setSupportControl(1);
    QCOMPARE(m_view->getSupportControl(), 1);
    QSignalSpy supports(m_view, &GLWidget::ChangeSupport);

    // Under the cap: the preview column stands from the platform up to it.
    const glm::vec3 underCap(40 + 15, 30 + 6, 20);
    const QPoint at = toWidget(underCap);
    move(at);
    frame(); // the frame drawn for the cursor places the preview
    QVERIFY(m_view->isRodVisible());
    const Box rod = placedBox(m_view->getRodHelper()->getMesh());
    const glm::vec2 rodAxis = glm::vec2(rod.lo + rod.hi) / 2.0f;
    QVERIFY2(glm::length(rodAxis - glm::vec2(underCap)) < 0.8f, str(glm::vec3(rodAxis, 0)));
    QVERIFY2(std::fabs(rod.hi.z - 20.0f) < 0.05f && std::fabs(rod.lo.z) < 0.05f, str(rod.hi));
    // Under the stem's foot there is no overhang: the preview goes.
    move(toWidget(glm::vec3(40 + 2, 30 + 2, 0)));
    frame();
    QVERIFY(!m_view->isRodVisible());
    move(at);
    frame();
    QVERIFY(m_view->isRodVisible());

    // A real click there adds one column at the picked point.
    press(at);
    release(at);
    QCOMPARE(supports.count(), 1);
    QCOMPARE(obj->getSupportCount(), 1);
    CSupportObject *column = obj->getSupportObjByInd(0);
    QCOMPARE(supports.at(0).at(0).toBool(), true);
    QCOMPARE(supports.at(0).at(1).value<printableObject *>(), obj);
    QCOMPARE(supports.at(0).at(2).value<CSupportObject *>(), column);
    QVERIFY2(glm::length(axisOf(column) - glm::vec2(underCap)) < 0.8f,
             str(glm::vec3(axisOf(column), 0)));
    QVERIFY(std::fabs(column->getLength() - 20.0f) < 1e-3f);
    QCOMPARE(column->getZ0(), 0.0f);
    QCOMPARE(m_host->stack.count(), 1);
    // A click where nothing overhangs adds nothing.
    click(toWidget(glm::vec3(40 + 2, 30 + 2, 0)));
    QCOMPARE(supports.count(), 1);
    QCOMPARE(obj->getSupportCount(), 1);

    // Remove mode: a click on the model beside the column removes nothing ...
    m_view->setSupportControl(3);
    QCOMPARE(m_view->getSupportControl(), 3);
    click(toWidget(glm::vec3(40 - 15, 30 - 15, 20)));
    QCOMPARE(supports.count(), 1);
    // ... one on the column removes it, announced first.
    const glm::vec2 foot = axisOf(column);
    const QPoint onColumn = toWidget(glm::vec3(foot, 0));
    move(onColumn);
    frame();
    QCOMPARE(m_view->getHoveredSupport(), column);
    QCOMPARE(m_view->getSupportOwner(), obj);
    int countAtAnnouncement = -1;
    m_host->beforeRecording = [&] { countAtAnnouncement = obj->getSupportCount(); };
    press(onColumn);
    release(onColumn);
    QCOMPARE(supports.count(), 2);
    QCOMPARE(supports.at(1).at(0).toBool(), false);
    QCOMPARE(countAtAnnouncement, 1);
    QCOMPARE(obj->getSupportCount(), 0);
    QVERIFY(!m_view->getHoveredSupport());
    frame();

    // Undo gives the column back, the view draws it; redo takes it again.
    m_host->stack.undo();
    QCOMPARE(obj->getSupportCount(), 1);
    QCOMPARE(obj->getSupportObjByInd(0)->getID(), column->getID());
    frame();
    m_host->stack.redo();
    QCOMPARE(obj->getSupportCount(), 0);
    frame();
}

void tst_GLWidgetOperations::clickBesideModelAddsNothing()
{
    // Seen from above: the platform beside the model is hovered by nothing.
    printableObject *obj = add(tShape(), -30, 0);
    m_view->onTopView();
    frame();
    openSupportEditing();
    m_view->setSupportControl(1);
    QSignalSpy supports(m_view, &GLWidget::ChangeSupport);
    const QPoint beside = toWidget(glm::vec3(30, 0, 0));
    move(beside);
    frame();
    QVERIFY(!m_view->isRodVisible());
    glm::vec3 p;
    QVERIFY(m_view->surfacePointUnderMouse(&p)); // the platform is a surface ...
    QVERIFY(std::fabs(p.z) < 0.05f);
    QVERIFY(!m_view->getSupportOwner()); // ... of no model
    press(beside);
    release(beside);
    QCOMPARE(supports.count(), 0);
    // On the cap's top the column under it reaches the underside, at the picked point.
    const QPoint onTop = toWidget(glm::vec3(-30 + 12, 8, 25));
    click(onTop);
    QCOMPARE(supports.count(), 0); // the top is no overhang
    QCOMPARE(obj->getSupportCount(), 0);
}

void tst_GLWidgetOperations::supportAllAndRemoveAll()
{
    QVector<printableObject *> objects;
    for (float x : { -60.0f, 0.0f, 60.0f })
        objects << add(tShape(), x, 0);
    openSupportEditing();
    // One hand-placed column stays in the undo history.
    CSupportObject *handPlaced = objects[1]->createSupport(15, 5, 20, m_profile.get());
    QVERIFY(handPlaced);
    const int handID = handPlaced->getID();
    frame();

    QList<QVector<int>> countsAtAnnouncement;
    m_host->beforeRecording = [&] {
        QVector<int> counts;
        for (printableObject *o : qAsConst(objects))
            counts << o->getSupportCount();
        countsAtAnnouncement << counts;
    };
    QSignalSpy supports(m_view, &GLWidget::ChangeSupport);
    QSignalSpy prepares(m_view, &GLWidget::PrepareSupportChange);
    m_view->setSupportControl(2);
    QCOMPARE(prepares.count(), 1);
    QCOMPARE(supports.count(), 1);
    QCOMPARE(supports.at(0).at(0).toBool(), true);
    QVERIFY(!supports.at(0).at(1).value<printableObject *>());
    QVERIFY(!supports.at(0).at(2).value<CSupportObject *>());
    // Announced once every object has its columns.
    for (int n : countsAtAnnouncement.at(0))
        QVERIFY(n > 4);
    QCOMPARE(m_view->getSupportControl(), 0);
    for (printableObject *o : qAsConst(objects)) {
        QVERIFY(!o->getSupportObjByID(handID));
        for (int k = 0; k < o->getSupportCount(); ++k)
            QVERIFY(std::fabs(o->getSupportObjByInd(k)->getLength() - 20.0f) < 1e-3f);
    }
    frame();

    const QVector<int> all = countsAtAnnouncement.at(0);
    m_view->setSupportControl(4);
    QCOMPARE(supports.count(), 2);
    QCOMPARE(supports.at(1).at(0).toBool(), false);
    QCOMPARE(countsAtAnnouncement.at(1), all); // announced before any column went
    for (printableObject *o : qAsConst(objects))
        QCOMPARE(o->getSupportCount(), 0);
    QCOMPARE(m_view->getSupportControl(), 0);
    frame();

    // Undo both: the automatic columns, then the hand-placed one alone.
    m_host->stack.undo();
    for (int i = 0; i < objects.size(); ++i)
        QCOMPARE(objects[i]->getSupportCount(), all[i]);
    frame();
    m_host->stack.undo();
    QCOMPARE(objects[0]->getSupportCount(), 0);
    QCOMPARE(objects[1]->getSupportCount(), 1);
    QVERIFY(objects[1]->getSupportObjByID(handID));
    frame();

    // Without a scene nothing is stored or done.
    GLWidget bare;
    bare.setSupportControl(3);
    QCOMPARE(bare.getSupportControl(), 0);
}

void tst_GLWidgetOperations::analysersFollowPushedAndMovedModel()
{
    printableObject *obj = add(tShape(), 0, 0);
    m_view->onTopView();
    frame();
    openSupportEditing();
    // Moved with the mouse while support editing is open ...
    const QPoint from = toWidget(glm::vec3(0, 0, 25));
    move(from);
    frame();
    press(from);
    move(from + QPoint(40, -30), Qt::LeftButton);
    move(from + QPoint(80, -60), Qt::LeftButton);
    release(from + QPoint(80, -60));
    // ... then pushed by another object dropped onto it ...
    printableObject *other = add(TestSupport::cube(20.0f), 0, 0);
    other->setPosition(positionOf(obj).x, positionOf(obj).y, true);
    m_scene->pushFree(false);
    const glm::vec2 now = positionOf(obj);
    QVERIFY2(glm::length(now) > 20.0f, str(glm::vec3(now, 0)));

    // ... the automatic columns stand under the cap where it is now, and the
    // object added while editing was open gets analysed as well.
    m_view->setSupportControl(2);
    QVERIFY(obj->getSupportCount() > 8);
    const Box cap = placedBox(obj->getMeshByInd(0));
    for (int k = 0; k < obj->getSupportCount(); ++k) {
        const glm::vec2 a = axisOf(obj->getSupportObjByInd(k));
        QVERIFY2(a.x >= cap.lo.x - 1e-3f && a.x <= cap.hi.x + 1e-3f && a.y >= cap.lo.y - 1e-3f
                     && a.y <= cap.hi.y + 1e-3f,
                 str(glm::vec3(a, 0)));
    }
    QCOMPARE(other->getSupportCount(), 0); // a cube needs none
    QCOMPARE(other->getSupportHelperCount(), 1);
    frame();
}

void tst_GLWidgetOperations::removedRodUndoSequence()
{
    // Add a rod, delete its object, undo, undo: the second undo must not
    // reach the column or object the first step took (AddressSanitizer).
    printableObject *obj = add(tShape(), 0, 0);
    m_view->onBottomView();
    frame();
    openSupportEditing();
    m_view->setSupportControl(1);
    click(toWidget(glm::vec3(12, 4, 20)));
    QCOMPARE(obj->getSupportCount(), 1);
    m_view->selectObject(obj);
    m_view->deleteModel();
    frame();
    m_host->stack.undo();
    frame();
    m_host->stack.undo();
    frame();
    QCOMPARE(m_scene->getObjectCount(), 1);
    QCOMPARE(m_scene->getObjectByInd(0)->getSupportCount(), 0);
    m_host->stack.redo();
    m_host->stack.redo();
    QCOMPARE(m_scene->getObjectCount(), 0);
    frame();
}

// ---- layer view -------------------------------------------------------------------

void tst_GLWidgetOperations::layerViewIgnoresEditing_data()
{
    QTest::addColumn<QString>("tool");
    QTest::newRow("drag of the selected object") << "drag";
    QTest::newRow("ring of the rotation tool") << "ring";
    QTest::newRow("handle of the scale tool") << "handle";
    QTest::newRow("click of the add-rod tool") << "rod";
    QTest::newRow("layer view entered during a drag") << "switch";
}

void tst_GLWidgetOperations::layerViewIgnoresEditing()
{
    QFETCH(QString, tool);
    printableObject *obj = add(tool == "rod" ? tShape() : TestSupport::cube(20.0f));
    m_view->onTopView();
    frame();
    m_view->selectObject(obj);
    QPoint from = toWidget(glm::vec3(0, 0, 20)), to = from + QPoint(60, 0);
    if (tool == "ring") {
        m_view->setRotation(true);
        const float ring = 1.5f * obj->getBoundaryCircle();
        from = toWidget(glm::vec3(ring, 0, 10));
        to = toWidget(glm::vec3(ring * std::cos(0.3f), ring * std::sin(0.3f), 10));
    } else if (tool == "handle") {
        m_view->setScaling(true);
        m_view->onResetView();
        from = toWidget(glm::vec3(0, 0, 21));
        to = from - QPoint(0, 40);
    } else if (tool == "rod") {
        m_view->onBottomView();
        openSupportEditing();
        m_view->setSupportControl(1);
        from = to = toWidget(glm::vec3(15, 5, 20));
    }
    QSignalSpy changes(m_view, &GLWidget::ChangeModel);
    QSignalSpy supports(m_view, &GLWidget::ChangeSupport);
    auto gesture = [&](bool layersMidway) {
        move(from);
        frame();
        press(from);
        if (layersMidway)
            m_view->setViewMode(GLWidget::viewLayers);
        move(from + (to - from) / 2, Qt::LeftButton);
        move(to, Qt::LeftButton);
        release(to);
    };
    const glm::vec2 position = positionOf(obj);
    const auto rotation = obj->getRotationState();
    if (tool != "switch") {
        // The same gesture edits the model in the normal view ...
        gesture(false);
        QVERIFY(changes.count() + supports.count() > 0);
        m_host->stack.undo();
        obj->removeAllSupport();
        changes.clear();
        supports.clear();
        m_view->setViewMode(GLWidget::viewLayers);
    }
    // ... and nothing in the layer view.
    gesture(tool == "switch");
    QCOMPARE(changes.count(), 0);
    QCOMPARE(supports.count(), 0);
    QCOMPARE(positionOf(obj), position);
    QVERIFY(obj->getRotationState().matrix == rotation.matrix);
    float sx = 0;
    obj->getScale(&sx, nullptr, nullptr);
    QCOMPARE(sx, 1.0f);
    QCOMPARE(obj->getSupportCount(), 0);
    QVERIFY(!m_view->isRodVisible());
    QVERIFY(!m_view->isModelEditingAllowed());
    QVERIFY(!m_view->getRotater()->isDragging());
    QVERIFY(!m_view->getScaler()->isDragging());
}

QTEST_MAIN(tst_GLWidgetOperations)
#include "tst_glwidgetoperations.moc"
