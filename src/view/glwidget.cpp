#include "glwidget.h"

#include "clayermesh.h"
#include "crodhelper.h"
#include "cscenepositions.h"
#include "csplitthread.h"
#include "csupportobject.h"
#include "ctoplayermesh.h"
#include "glextensionfunctions.h"
#include "mesh.h"
#include "objectrotater.h"
#include "objectscaler.h"
#include "pickcolor.h"
#include "printableobject.h"
#include "profile.h"
#include "progressdialog.h"
#include "scene.h"
#include "vborender.h"
#include "vcresources.h"

#include <QDebug>
#include <QGLShaderProgram>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <QWheelEvent>

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr float kPi = 3.1415926535897932384626433832795f;

// The depth buffer places a picked point on the surface only to within its
// precision, often a hair inside the model. A column under an overhang clicked
// from below is looked for from just under that point (well within the 0.2 mm
// the overhang test allows), or the overhang itself would count as the surface
// the column stands on and the column would have no length.
constexpr float kBelowPickedSurface = 0.1f;

const char *const kShaderFiles[6] = {
    ":/new/prefix/shaders/objectShader.vsh",         ":/new/prefix/shaders/objectShader.fsh",
    ":/new/prefix/shaders/objectLoadShader.vsh",     ":/new/prefix/shaders/objectLoadShader.fsh",
    ":/new/prefix/shaders/objectOverhangShader.vsh", ":/new/prefix/shaders/objectOverhangShader.fsh",
};

float *floats(QVector<glm::vec3> *v)
{
    return v->isEmpty() ? nullptr : &v->data()->x;
}

// Makes a mesh's renderer on first use; the mesh owns it from then on.
vboRender *rendererOf(mesh *m)
{
    if (!m->getVBO() && m->getVertexCount() > 0)
        m->setVBO(new vboRender(floats(m->getTransformedVertexes()), m->getVertexCount(),
                                floats(m->getNormals())));
    return m->getVBO();
}

// Re-uploads a mesh's renderer from its current arrays; false when it has
// none or the driver keeps no buffers.
bool reupload(mesh *m)
{
    vboRender *r = m ? m->getVBO() : nullptr;
    if (!r)
        return true;
    return r->updateArray(floats(m->getTransformedVertexes()), floats(m->getNormals()), nullptr,
                          m->getVertexCount());
}

void setColour(const QColor &c, float brightness, float alpha)
{
    glColor4f(float(c.redF()) * brightness, float(c.greenF()) * brightness,
              float(c.blueF()) * brightness, alpha);
}

// The name of copy i: "." becomes "_i." everywhere, so /data/my.models/part.stl
// gives /data/my_1.models/part_1.stl.
QString copyName(QString name, int i)
{
    return name.replace(QLatin1String("."), QStringLiteral("_%1.").arg(i));
}

bool holdsColumn(const printableObject *obj, const CSupportObject *column)
{
    for (int k = 0; obj && column && k < obj->getSupportCount(); ++k) {
        if (obj->getSupportObjByInd(k) == column)
            return true;
    }
    return false;
}

// Runs work(begin, end) over [0, count) in a few slices side by side (at
// least `grain` items each), this thread taking one; returns when all are
// done. For memory-bound passes over large meshes (the split's copying, the
// overhang marks), which one core does not keep up with.
void inSlices(int count, int grain, const std::function<void(int, int)> &work)
{
    const int slices
        = std::max(1, std::min({ count / std::max(1, grain), QThread::idealThreadCount(), 4 }));
    std::vector<std::thread> helpers;
    for (int k = 1; k < slices; ++k)
        helpers.emplace_back(work, int(qint64(count) * k / slices),
                             int(qint64(count) * (k + 1) / slices));
    work(0, int(qint64(count) / slices));
    for (std::thread &t : helpers)
        t.join();
}

// The overhang shader finds the faces that need support in the normals: a
// face whose three corners have a normal that, turned with the object, points
// up more steeply than cosAngle (the stored normals point into the solid, so
// the face looks down) and stand above the first millimetre gets its normals
// at twice their length; the mesh's normals are unit or zero, and lighting
// normalises them. Worked out once per rotation, angle and upload instead of
// for every vertex of every frame; an upload from the mesh clears the marks.
void markOverhangs(mesh *m, vboRender *r, const float *rotation, float cosAngle)
{
    QVector<float> key(rotation, rotation + 9);
    key << cosAngle;
    if (!r->usesBuffers() || r->writtenNormalsKey() == key)
        return;
    const glm::mat3 turn = glm::make_mat3(rotation);
    const glm::vec3 *normals = m->getNormals()->constData();
    const glm::vec3 *vertices = m->getTransformedVertexes()->constData();
    const int total = r->vertexCount();
    const int known = std::min({ total, m->getNormals()->size(),
                                 m->getTransformedVertexes()->size() });
    auto passes = [&](int i) {
        const glm::vec3 t = turn * normals[i];
        const float length = glm::length(t);
        return vertices[i].z > 1.0f && length > 0.0f && t.z > cosAngle * length;
    };
    r->writeNormals(
            [&](float *out) {
                glm::vec3 *o = reinterpret_cast<glm::vec3 *>(out);
                const int faces = known / 3;
                inSlices(faces, 1 << 16, [&](int begin, int end) {
                    for (int i = 3 * begin; i < 3 * end; i += 3) {
                        const float f = passes(i) && passes(i + 1) && passes(i + 2) ? 2.0f : 1.0f;
                        o[i] = f * normals[i];
                        o[i + 1] = f * normals[i + 1];
                        o[i + 2] = f * normals[i + 2];
                    }
                });
                for (int i = 3 * faces; i < known; ++i)
                    o[i] = normals[i];
                for (int i = known; i < total; ++i)
                    o[i] = glm::vec3(0.0f);
            },
            key);
}

// Puts the first `used` vertices of the mesh (initial, placed and normals) in
// the order the split wrote them: `regrouped` holds the initial vertices in
// that order, `order` the source triangle of each written triangle. The
// regrouped array is used up as scratch space.
void regroupMesh(mesh *m, int used, QVector<glm::vec3> &regrouped, const QVector<int> &order)
{
    QVector<glm::vec3> &initial = *m->getInitVertexes();
    QVector<glm::vec3> &placed = *m->getTransformedVertexes();
    QVector<glm::vec3> &normals = *m->getNormals();
    const bool whole = initial.size() == used && placed.size() == used && normals.size() == used;
    auto gather = [&](QVector<glm::vec3> &array, QVector<glm::vec3> &scratch) {
        const glm::vec3 *from = array.constData();
        glm::vec3 *to = scratch.data();
        const int *source = order.constData();
        inSlices(used / 3, 4096, [=](int first, int end) {
            for (int t = first; t < end; ++t) {
                const glm::vec3 *f = from + 3 * size_t(source[t]);
                to[3 * t] = f[0];
                to[3 * t + 1] = f[1];
                to[3 * t + 2] = f[2];
            }
        });
        if (whole)
            array.swap(scratch);
        else
            std::copy(scratch.constBegin(), scratch.constBegin() + used, array.begin());
    };
    if (whole)
        initial.swap(regrouped);
    else
        std::copy(regrouped.constBegin(), regrouped.constBegin() + used, initial.begin());
    gather(placed, regrouped);
    gather(normals, regrouped);
}

} // namespace

GLWidget::GLWidget(QWidget *parent)
    : QGLWidget(parent)
{
    makeCurrent();
    setAutoBufferSwap(true);
    setAutoFillBackground(false);

    if (!getGLExtensionFunctions().resolve(context())) {
        QMessageBox::critical(this, tr("OpenGL features missing"),
                              tr("Failed to resolve OpenGL functions required to run this app.\n"
                                 "The program will now exit."),
                              QMessageBox::Ok);
        std::exit(EXIT_FAILURE);
    }

    m_camera.setMachineSize(205.0f, 205.0f, 200.0f);

    m_scaler = new objectScaler(this);
    connect(m_scaler, &objectScaler::SetValue, this, &GLWidget::scaleModel);
    m_rotater = new objectRotater(this);
    connect(m_rotater, &objectRotater::SetValue, this, &GLWidget::rotateModel);

    setMouseTracking(true);

    m_layerMesh = new CLayerMesh;
    m_topLayerMesh = new CTopLayerMesh;
    m_firstLayerMesh = new CTopLayerMesh;

    const char *names[4] = { "yellow", "green", "blue", "magenta" };
    for (int i = 0; i < 4; ++i) {
        m_modelColors[i] = QColor(names[i]);
        m_layerMesh->setWallColor(i, m_modelColors[i]);
        m_firstLayerMesh->setWallColor(i, m_modelColors[i]);
        m_topLayerMesh->setWallColor(i, QColor("red"));
    }
}

GLWidget::~GLWidget()
{
    // Buffers belong to this context: free them while it is still current,
    // before the manipulators (children) and the scene's meshes outlive it.
    makeCurrent();
    releaseRenderers();
    delete m_scaler;
    m_scaler = nullptr;
    deleteShaders();
    delete m_layerMesh;
    delete m_topLayerMesh;
    delete m_firstLayerMesh;
    delete m_rodHelper;
}

void GLWidget::releaseRenderers()
{
    if (m_scene) {
        for (int i = 0; i < m_scene->getObjectCount(); ++i) {
            printableObject *obj = m_scene->getObjectByInd(i);
            for (int k = 0; k < obj->getMeshCount(); ++k)
                obj->getMeshByInd(k)->setVBO(nullptr);
            for (int k = 0; k < obj->getSupportCount(); ++k) {
                if (mesh *m = obj->getSupportObjByInd(k)->getMesh())
                    m->setVBO(nullptr);
            }
        }
    }
    if (m_rodHelper && m_rodHelper->getMesh())
        m_rodHelper->getMesh()->setVBO(nullptr);
    for (CLayerMesh *m : { m_layerMesh, static_cast<CLayerMesh *>(m_topLayerMesh),
                           static_cast<CLayerMesh *>(m_firstLayerMesh) })
        m->clearVBO();
}

// ---- state --------------------------------------------------------------

void GLWidget::setScene(scene *sc)
{
    if (!sc)
        return;
    m_scene = sc;
    float w = 0, d = 0, h = 0;
    sc->getMachineSize(&w, &d, &h);
    setMachineSize(w, d, h);
}

void GLWidget::setMachineSize(float width, float depth, float height)
{
    m_camera.setMachineSize(width, depth, height);
}

void GLWidget::setProfile(profile *pr)
{
    if (!pr)
        return;
    m_profile = pr;
    makeCurrent();
    delete m_rodHelper;
    m_rodHelper = new CRodHelper(pr->getSupportSettings());
}

void GLWidget::setViewMode(int mode)
{
    m_iViewMode = mode;
    if (!isModelEditingAllowed())
        endGestures();
}

// No drag, ring or handle gesture and no rod preview goes on into the layer view.
void GLWidget::endGestures()
{
    const bool placing = m_bDragging || m_rotater->isDragging() || m_scaler->isDragging();
    m_bDragging = false;
    m_rotater->onDragEnd();
    m_scaler->onDragEnd();
    // What the release would have done after the gesture.
    if (placing) {
        pushFreeAndUploadAll();
    }
    m_bRodVisible = false;
    m_hovered = nullptr;
    m_hoveredSupport = nullptr;
    m_supportOwner = nullptr;
}

void GLWidget::setModelColors(QColor *colors)
{
    if (!colors)
        return;
    for (int i = 0; i < 4; ++i)
        m_modelColors[i] = colors[i];
}

void GLWidget::supportSettingsChanged()
{
    if (!m_rodHelper)
        return;
    makeCurrent(); // the old mesh takes its buffers with it
    m_rodHelper->supportSettingsChanged();
}

void GLWidget::updateAllObject()
{
    if (!m_scene)
        return;
    makeCurrent();
    for (int i = 0; i < m_scene->getObjectCount(); ++i) {
        printableObject *obj = m_scene->getObjectByInd(i);
        for (int k = 0; k < obj->getMeshCount(); ++k) {
            if (!reupload(obj->getMeshByInd(k)))
                break;
        }
    }
}

void GLWidget::updateGL()
{
    if (m_bHoldFrames)
        return;
    if (m_selected) {
        makeCurrent();
        bool ok = true;
        for (int k = 0; ok && k < m_selected->getMeshCount(); ++k)
            ok = reupload(m_selected->getMeshByInd(k));
        for (int k = 0; ok && k < m_selected->getSupportCount(); ++k)
            ok = reupload(m_selected->getSupportObjByInd(k)->getMesh());
    }
    QGLWidget::updateGL();
}

void GLWidget::setCurLayer(int layer, bool onlyRepaint)
{
    if (!onlyRepaint)
        showLayer(layer);
    updateGL();
}

void GLWidget::showLayer(int layer)
{
    m_layerMesh->setLastLayer(layer);
    // The shown layer is rebuilt from the all-layers mesh: one layer, never a
    // second copy of the whole file.
    if (!m_topLayerMesh->showLayerOf(*m_layerMesh, layer))
        qDebug() << Q_FUNC_INFO << m_topLayerMesh->getErrorText();
}

// ---- selection and tools ------------------------------------------------

void GLWidget::selectObject(printableObject *obj)
{
    m_selected = obj;
    if (!m_scene || !obj)
        return;
    int index = -1;
    for (int i = 0; i < m_scene->getObjectCount(); ++i) {
        if (m_scene->getObjectByInd(i) == obj) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return;
    emit ChangeModelIndex(index);

    float x = 0, y = 0, z = 0;
    m_rotater->setRadius(obj->getBoundaryCircle());
    obj->getRotation(&x, &y, &z);
    m_rotater->setAngles(int(x), int(y), int(z));

    float centre[3];
    getObjectCenterPos(centre);
    makeCurrent(); // the scale box re-uploads when it has a renderer
    m_scaler->setObjectCenterPos(centre);
    obj->getSize(&x, &y, &z);
    m_scaler->setObjectSize(x, y, z);
    obj->getScale(&x, &y, &z);
    m_scaler->setScales(x, y, z);
}

float GLWidget::getObjectBoundaryCircle() const
{
    return m_selected ? m_selected->getBoundaryCircle() : 0.0f;
}

void GLWidget::getObjectCenterPos(float *out) const
{
    out[0] = out[1] = out[2] = 0.0f;
    if (!m_selected)
        return;
    float h = 0;
    m_selected->getPosition(&out[0], &out[1]);
    m_selected->getSize(nullptr, nullptr, &h);
    out[2] = h / 2.0f;
}

void GLWidget::setRotation(bool on)
{
    if (!m_selected) {
        // Switching off must work without a selection too (the object may
        // have been deleted meanwhile), or panning stays blocked.
        if (!on)
            m_bRotation = false;
        return;
    }
    m_bRotation = on;
    m_bScaling = m_bTranslation = m_bSupport = false;
    float x = 0, y = 0, z = 0;
    m_rotater->setRadius(m_selected->getBoundaryCircle());
    m_selected->getRotation(&x, &y, &z);
    m_rotater->setAngles(int(x), int(y), int(z));
    pushFreeAndUploadAll();
}

void GLWidget::setScaling(bool on)
{
    if (!m_selected) {
        if (!on)
            m_bScaling = false;
        return;
    }
    m_bScaling = on;
    m_bRotation = m_bTranslation = m_bSupport = false;
    float x = 0, y = 0, z = 0, centre[3];
    getObjectCenterPos(centre);
    makeCurrent();
    m_scaler->setObjectCenterPos(centre);
    m_selected->getSize(&x, &y, &z);
    m_scaler->setObjectSize(x, y, z);
    m_selected->getScale(&x, &y, &z);
    m_scaler->setScales(x, y, z);
    pushFreeAndUploadAll();
}

void GLWidget::setTranslation(bool on)
{
    m_bTranslation = on;
    m_bRotation = m_bScaling = m_bSupport = false;
    pushFreeAndUploadAll();
}

void GLWidget::setSupport(bool on)
{
    m_bSupport = on;
    m_iSupportControl = 0;
    m_bRotation = m_bScaling = m_bTranslation = false;
    m_bRodVisible = false;
    m_hoveredSupport = nullptr;
    // The next frame reads the surface under the cursor again.
    m_bSurfacePoint = false;
    m_surfacePointAt = QPoint(-1, -1);
}

// ---- letting go of objects the undo commands take away ----------------------

void GLWidget::releaseObject(printableObject *obj)
{
    if (!obj)
        return;
    makeCurrent();
    for (int k = 0; k < obj->getMeshCount(); ++k)
        obj->getMeshByInd(k)->setVBO(nullptr);
    for (int k = 0; k < obj->getSupportCount(); ++k) {
        CSupportObject *column = obj->getSupportObjByInd(k);
        if (column->getMesh())
            column->getMesh()->setVBO(nullptr);
        if (column == m_hoveredSupport)
            m_hoveredSupport = nullptr;
    }
    for (QPointer<printableObject> *p :
         { &m_selected, &m_hovered, &m_pressed, &m_previousSelected, &m_supportOwner }) {
        if (*p == obj)
            *p = nullptr;
    }
    if (!m_supportOwner)
        m_bRodVisible = false;
}

void GLWidget::releaseColumn(CSupportObject *column)
{
    if (!column)
        return;
    makeCurrent();
    if (column->getMesh())
        column->getMesh()->setVBO(nullptr);
    if (column == m_hoveredSupport)
        m_hoveredSupport = nullptr;
}

void GLWidget::releaseMesh(mesh *m)
{
    if (!m)
        return;
    makeCurrent();
    m->setVBO(nullptr);
}

// Lets go of an object and deletes it with the scene's removal.
void GLWidget::removeFromScene(printableObject *obj)
{
    if (!obj || !m_scene || m_scene->indexOfObject(obj) < 0)
        return;
    releaseObject(obj);
    m_scene->removeObject(obj);
}

// ---- model operations the manipulators ask for --------------------------

void GLWidget::rotateModel(int val, char axis)
{
    if (!m_selected)
        return;
    qDebug() << Q_FUNC_INFO << "rotation angle of" << axis << val;
    emit ChangeModel(changeRotate, float(val), 0.0f, 0.0f, axis);
    m_selected->setRotation(float(val), axis, true);
    updateGL();
    if (sender() == m_rotater)
        emit Rotation(val, axis);
}

void GLWidget::scaleModel(double val, char axis)
{
    if (!m_selected)
        return;
    qDebug() << Q_FUNC_INFO << "Model was scaled on" << axis << val;
    emit ChangeModel(changeScale, float(val), 0.0f, 0.0f, axis);
    const bool uniform = axis == 'a' || axis == 'A';
    m_selected->setScale(float(val), axis, uniform, true);
    float x = 0, y = 0, z = 0, centre[3];
    getObjectCenterPos(centre);
    makeCurrent();
    m_scaler->setObjectCenterPos(centre);
    m_selected->getSize(&x, &y, &z);
    m_scaler->setObjectSize(x, y, z);
    m_selected->getScale(&x, &y, &z);
    m_scaler->setScales(x, y, z);
    updateGL();
    if (sender() == m_scaler)
        emit Scale(val, val, val);
}

// The scale box around the selected object as it now stands.
void GLWidget::refreshScaler()
{
    if (!m_selected)
        return;
    float x = 0, y = 0, z = 0, centre[3];
    getObjectCenterPos(centre);
    makeCurrent();
    m_scaler->setObjectCenterPos(centre);
    m_selected->getSize(&x, &y, &z);
    m_scaler->setObjectSize(x, y, z);
    m_selected->getScale(&x, &y, &z);
    m_scaler->setScales(x, y, z);
}

// The placement pass, then new buffers for every object: for a change of the
// selected object's shape as well as of the places the pass moved.
void GLWidget::pushFreeAndUploadAll()
{
    if (m_scene)
        m_scene->pushFree(false);
    updateAllObject();
}

// The placement pass, then new buffers for every object it moved (the view
// only re-uploads the selected object by itself).
void GLWidget::pushFreeAndRefresh()
{
    if (!m_scene)
        return;
    QVector<glm::vec2> before;
    for (int i = 0; i < m_scene->getObjectCount(); ++i) {
        float x = 0, y = 0;
        m_scene->getObjectByInd(i)->getPosition(&x, &y);
        before.append(glm::vec2(x, y));
    }
    m_scene->pushFree(false);
    makeCurrent();
    for (int i = 0; i < before.size() && i < m_scene->getObjectCount(); ++i) {
        printableObject *obj = m_scene->getObjectByInd(i);
        float x = 0, y = 0;
        obj->getPosition(&x, &y);
        if (glm::vec2(x, y) == before.at(i))
            continue;
        for (int k = 0; k < obj->getMeshCount(); ++k) {
            if (!reupload(obj->getMeshByInd(k)))
                break;
        }
        for (int k = 0; k < obj->getSupportCount(); ++k)
            reupload(obj->getSupportObjByInd(k)->getMesh());
    }
}

void GLWidget::layFlat()
{
    QPointer<printableObject> obj = m_selected;
    if (!obj)
        return;
    qDebug() << Q_FUNC_INFO << "lay flat";
    float x = 0, y = 0, z = 0;
    obj->layFlat(false, &x, &y, &z);
    emit ChangeModel(changeLayFlat, x, y, z, 0);
    if (obj)
        obj->layFlat(true, &x, &y, &z);
    pushFreeAndUploadAll();
    updateGL();
}

void GLWidget::resetRotation()
{
    QPointer<printableObject> obj = m_selected;
    if (!obj)
        return;
    qDebug() << Q_FUNC_INFO << "reset rotation";
    emit ChangeModel(changeResetRotate, 0.0f, 0.0f, 0.0f, 0);
    if (obj)
        obj->setRotation(0.0f, 0.0f, 0.0f, true);
    pushFreeAndUploadAll();
    updateGL();
}

void GLWidget::translateModel(double val, char axis)
{
    QPointer<printableObject> obj = m_selected;
    if (!obj)
        return;
    qDebug() << Q_FUNC_INFO << "Model was translated on" << axis << val;
    emit ChangeModel(changeMove, float(val), 0.0f, 0.0f, axis);
    if (!obj)
        return;
    float x = 0, y = 0;
    obj->getPosition(&x, &y);
    if (axis == 'x' || axis == 'X')
        obj->setPosition(float(val), y, true);
    else if (axis == 'y' || axis == 'Y')
        obj->setPosition(x, float(val), true);
    updateGL();
}

void GLWidget::resetTranslation()
{
    QPointer<printableObject> obj = m_selected;
    if (!obj)
        return;
    qDebug() << Q_FUNC_INFO << "Reset Translation";
    emit ChangeModel(changeResetMove, 0.0f, 0.0f, 0.0f, 0);
    if (obj)
        obj->setPosition(0.0f, 0.0f, true);
    // The push may move other objects too: they need their buffers again.
    pushFreeAndRefresh();
    updateGL();
}

void GLWidget::resetScale()
{
    QPointer<printableObject> obj = m_selected;
    if (!obj)
        return;
    qDebug() << Q_FUNC_INFO << "reset scale";
    emit ChangeModel(changeResetScale, 0.0f, 0.0f, 0.0f, 0);
    if (obj)
        obj->setScale(1.0f, 1.0f, 1.0f, true);
    refreshScaler();
    pushFreeAndUploadAll();
    updateGL();
}

void GLWidget::toMax()
{
    QPointer<printableObject> obj = m_selected;
    if (!obj)
        return;
    qDebug() << Q_FUNC_INFO << "scale to the platform";
    emit ChangeModel(changeScaleToMax, 0.0f, 0.0f, 0.0f, 0);
    if (!obj)
        return;
    const glm::vec3 machine = m_camera.machineSize();
    float size[3] = { machine.x, machine.y, machine.z };
    obj->scaleUpTo(size);
    refreshScaler();
    float s = 1.0f;
    obj->getScale(&s, nullptr, nullptr);
    emit Scale(s, s, s);
    pushFreeAndUploadAll();
    updateGL();
}

void GLWidget::multiplyModel(int count)
{
    ++m_uCloneCounter;
    QPointer<printableObject> source = m_selected;
    if (source && m_scene) {
        qDebug() << Q_FUNC_INFO << "Multiply model" << count;
        const QString name = source->getFileName();
        for (int i = 1; i <= count && source; ++i) {
            emit PrepareAddingObgect();
            const CScenePositions before = CScenePositions::capture(m_scene);
            printableObject *copy = m_scene->createNewObject(QString());
            copy->copyObject(source, -1, -1);
            if (source->getMeshCount() > 1) {
                // copyObject brings the last mesh only: a model merged for
                // dual extrusion keeps all of its parts.
                while (copy->getMeshCount() > 0)
                    copy->deleteLastMesh();
                copy->addMesh(source, false);
            }
            copy->setFileName(copyName(name, i));
            m_scene->appendNewObject(copy, false);
            if (!checkPlatform(copy)) {
                // Placing it centred the arrangement anew: the objects go
                // back to where they stood without it.
                removeFromScene(copy);
                before.restore(m_scene);
                break;
            }
            copy->setCopiedFromID(source->getID());
            emit ChangeObjectCount(changeMultiply, m_uCloneCounter, copy);
        }
    }
    updateAllObject();
}

void GLWidget::splitModel()
{
    QPointer<printableObject> obj = m_selected;
    if (!obj || !m_scene)
        return;
    mesh *first = obj->getMeshByInd(0);
    if (!first)
        return;
    // The parts are copied from the object's last mesh: a model of several
    // meshes (merged for dual extrusion) would mix them up.
    if (obj->getMeshCount() > 1) {
        qDebug() << Q_FUNC_INFO << "a model merged for dual extrusion is not split";
        return;
    }
    int used = std::min(first->getVertexCount(), first->getInitVertexes()->size());
    used -= used % 3;
    if (used < 6)
        return;
    qDebug() << Q_FUNC_INFO << "Splitting the model into parts";

    // The worker reads its own share of the vertices (a later change of the
    // mesh copies them away from it) and writes into arrays only it touches;
    // they all live until it has ended.
    struct Job
    {
        QVector<glm::vec3> input;
        QVector<glm::vec3> regrouped;
        QVector<int> boundaries;
        QVector<int> order;
    };
    auto job = std::make_unique<Job>();
    const QVector<glm::vec3> &initial = *first->getInitVertexes();
    job->input = used == initial.size() ? initial : initial.mid(0, used);

    int result = QDialog::Rejected;
    bool complete = false;
    {
        CSplitThread thread(&job->input, &job->regrouped, &job->boundaries);
        thread.setTriangleOrder(&job->order);
        CProgressDialog dialog(m_profile && m_profile->isUsingStyle(), nullptr);
        connect(&thread, &CSplitThread::progress, &dialog, &CProgressDialog::setValue);
        connect(&thread, &CSplitThread::setText, &dialog, &CProgressDialog::setLabelText);
        connect(&dialog, &CProgressDialog::CancelRequested, &thread, &CSplitThread::stop,
                Qt::DirectConnection);
        dialog.setWorker(&thread);
        dialog.setLabelText(tr("Splitting the model into parts..."));
        thread.start();
        dialog.setWindowTitle(tr("Please Wait"));
        // The model does not change while the worker runs: the view is drawn
        // again once, with the parts, rather than each time the dialog uncovers it.
        m_bHoldFrames = true;
        result = dialog.exec();
        m_bHoldFrames = false;
        update();
        if (result != QDialog::Accepted)
            thread.stop();
        disconnect(&thread, nullptr, &dialog, nullptr);
        // Accepted at 100 while the worker may still be finishing: nothing it
        // wrote is read before it has ended.
        thread.wait();
        complete = !thread.wasStopped() && !thread.hasFailed();
    }
    // The dialog's event loop ran meanwhile: the object must still be the one split.
    auto inUse = [](const mesh *m) {
        const int n = std::min(m->getVertexCount(), m->getInitVertexes()->size());
        return n - n % 3;
    };
    if (result != QDialog::Accepted || !complete || job->boundaries.size() < 3 || !obj
        || m_scene->indexOfObject(obj) < 0 || obj->getMeshCount() != 1
        || obj->getMeshByInd(0) != first || inUse(first) != used
        || job->order.size() != used / 3)
        return;

    const QVector<int> boundaries = job->boundaries;
    emit PrepareAddingObgect();
    if (!obj || m_scene->indexOfObject(obj) < 0)
        return;
    QVector<printableObject *> parts { obj };
    job->input = QVector<glm::vec3>(); // the mesh's vertices are no longer shared
    regroupMesh(first, used, job->regrouped, job->order);
    // The worker's arrays (tens of MB for a large model) go back to the system
    // beside the copying below.
    std::thread freeing([spent = std::move(job)]() mutable { spent.reset(); });
    first->setVetexCount(boundaries.at(1));
    // The object now shows its first part: bounds, size and centre are that part's.
    obj->fitBoundsToVertices();
    for (int k = 1; k + 1 < boundaries.size(); ++k)
        parts.append(m_scene->createNewObject(QString()));
    // Each part fills only itself and reads the object split, which nothing
    // changes meanwhile.
    printableObject *source = obj;
    printableObject *const *made = parts.constData();
    inSlices(parts.size() - 1, 2, [made, &boundaries, source](int first, int end) {
        for (int k = first + 1; k <= end; ++k) {
            made[k]->copyObject(source, boundaries.at(k), boundaries.at(k + 1));
            made[k]->fitBoundsToVertices(false); // laid out when placed
        }
    });
    m_scene->appendNewObjects(parts.mid(1));
    freeing.join();

    m_selected = nullptr;
    m_hovered = nullptr;
    // New buffers for the object split (the parts make theirs when drawn, at
    // the repaint this asks for).
    updateAllObject();
    update();
    emit ChangeModelIndex(-1);
    emit SplitModel(parts, boundaries);
}

void GLWidget::mergeModel()
{
    QPointer<printableObject> obj = m_selected;
    QPointer<printableObject> target = m_previousSelected;
    if (!m_scene || !obj || !target || obj == target || m_scene->indexOfObject(obj) < 0
        || m_scene->indexOfObject(target) < 0)
        return;
    qDebug() << Q_FUNC_INFO << "Dual extrusion merge";
    emit ChangeModel(changeDualMerge, 0.0f, 0.0f, 0.0f, 0);
    if (obj && target && m_scene->indexOfObject(obj) >= 0 && m_scene->indexOfObject(target) >= 0)
        m_scene->merge(target, obj);
    removeFromScene(obj);
    m_selected = nullptr;
    m_hovered = nullptr;
    // The target was laid out again with its new meshes: its old ones moved.
    updateAllObject();
    updateGL();
    emit ChangeModelIndex(-1);
    m_scene->pushFree(true);
}

void GLWidget::deleteModel()
{
    QPointer<printableObject> obj = m_selected;
    if (!obj || !m_scene)
        return;
    qDebug() << Q_FUNC_INFO << "Delete model";
    emit ChangeModel(changeDelete, 0.0f, 0.0f, 0.0f, 0);
    removeFromScene(obj);
    m_selected = nullptr;
    m_hovered = nullptr;
    updateGL();
    emit ChangeModelIndex(-1);
    m_scene->pushFree(true);
}

void GLWidget::clearPlatform()
{
    if (!m_scene)
        return;
    qDebug() << Q_FUNC_INFO << "Clear platform";
    emit ChangeModel(changeClearPlatform, 0.0f, 0.0f, 0.0f, 0);
    for (int i = 0; i < m_scene->getObjectCount(); ++i)
        releaseObject(m_scene->getObjectByInd(i));
    m_scene->removeAllObjects();
    m_selected = nullptr;
    m_hovered = nullptr;
    updateGL();
    emit ChangeModelIndex(-1);
    m_scene->pushFree(true);
}

// ---- support tool ---------------------------------------------------------

// The object's overhang analysers, made when missing (an object that came
// into the scene while support editing was open). True when made here.
bool GLWidget::ensureSupportHelpers(printableObject *obj)
{
    if (!obj || obj->getSupportHelperCount() == obj->getMeshCount())
        return false;
    obj->updateSupportHelper(true);
    return true;
}

void GLWidget::setSupportControl(int type)
{
    if (!m_scene)
        return;
    qDebug() << Q_FUNC_INFO << "setSupportControl" << type;
    m_iSupportControl = type;
    m_bRodVisible = false;
    if (type == 2) {
        emit PrepareSupportChange();
        makeCurrent();
        for (int i = 0; i < m_scene->getObjectCount(); ++i) {
            printableObject *obj = m_scene->getObjectByInd(i);
            for (int k = 0; k < obj->getSupportCount(); ++k)
                releaseColumn(obj->getSupportObjByInd(k));
            obj->removeAllSupport();
            const bool made = ensureSupportHelpers(obj);
            obj->createAllSupport(m_profile);
            if (made && !m_bSupport)
                obj->updateSupportHelper(false); // support editing is not open
        }
        emit ChangeSupport(true, nullptr, nullptr);
    } else if (type == 4) {
        emit ChangeSupport(false, nullptr, nullptr);
        makeCurrent();
        for (int i = 0; i < m_scene->getObjectCount(); ++i) {
            printableObject *obj = m_scene->getObjectByInd(i);
            for (int k = 0; k < obj->getSupportCount(); ++k)
                releaseColumn(obj->getSupportObjByInd(k));
            obj->removeAllSupport();
        }
    } else {
        return;
    }
    m_hoveredSupport = nullptr;
    pushFreeAndRefresh();
    m_iSupportControl = 0;
    // Drawn with the popup's own change at the next paint: one frame, and the
    // click returns at once (a frame of a large model is the longest part).
    update();
}

// The surface point under the stored mouse position; when the last frame was
// drawn elsewhere, one is drawn here first (it also picks what is under it).
bool GLWidget::freshSurfacePoint(glm::vec3 *out)
{
    if (surfacePointUnderMouse(out))
        return true;
    if (m_surfacePointAt == QPoint(m_iMouseX, m_iMouseY) || !isValid() || !isVisible())
        return false; // drawn here: background
    updateGL();
    return surfacePointUnderMouse(out);
}

void GLWidget::mouseControlSupport(MouseControl phase, int x, int y)
{
    Q_UNUSED(x);
    Q_UNUSED(y);
    if (!m_bSupport || !m_scene || !isModelEditingAllowed())
        return;
    if (phase == mousePress && (m_iSupportControl == 1 || m_iSupportControl == 3)) {
        glm::vec3 p(0.0f);
        const bool surface = freshSurfacePoint(&p);
        QPointer<printableObject> owner = m_supportOwner;
        if (m_iSupportControl == 3) {
            CSupportObject *column = m_hoveredSupport;
            if (owner && holdsColumn(owner, column)) {
                emit ChangeSupport(false, owner, column);
                // With an undo stack the step has already taken it away.
                if (owner && holdsColumn(owner, column)) {
                    releaseColumn(column);
                    owner->removeSupport(column);
                }
                m_hoveredSupport = nullptr;
                // The print must lose the column too.
                m_scene->pushFree(true);
            }
        } else if (owner && surface) {
            ensureSupportHelpers(owner);
            CSupportObject *column
                = owner->createSupport(p.x, p.y, p.z - kBelowPickedSurface, m_profile);
            if (column) {
                emit ChangeSupport(true, owner, column);
                pushFreeAndRefresh();
            }
        }
    }
    if (phase == mouseRelease) {
        updateAllObject();
        updateGL();
    }
}

void GLWidget::mouseControlRodHelper(int x, int y)
{
    // The frame drawn for this position places the preview (placeRodHelper),
    // from the surface and the object it finds under the cursor.
    if (m_bSupport && m_iSupportControl == 1 && m_rodHelper && m_scene && isModelEditingAllowed()
        && QPoint(x, y) == QPoint(m_iMouseX, m_iMouseY)) {
        update();
    } else if (m_bRodVisible) {
        m_bRodVisible = false;
        update();
    }
}

// Within the frame, once the surface under the cursor is read: the add-rod
// preview goes under the overhang above that point, or is hidden.
void GLWidget::placeRodHelper()
{
    m_bRodVisible = false;
    if (!m_bSupport || m_iSupportControl != 1 || !m_rodHelper || !isModelEditingAllowed())
        return;
    glm::vec3 p(0.0f);
    printableObject *owner = m_supportOwner;
    if (!owner || !surfacePointUnderMouse(&p))
        return;
    ensureSupportHelpers(owner);
    glm::vec4 rod(0.0f);
    m_bRodVisible = owner->getRodCoordinates(&rod, p.x, p.y, p.z - kBelowPickedSurface);
    if (m_bRodVisible) {
        m_rodHelper->setRodPosition(rod);
        reupload(m_rodHelper->getMesh());
    }
}

// ---- camera ---------------------------------------------------------------

void GLWidget::onResetView()
{
    m_camera.applyPreset(CViewCamera::ResetView);
    updateGL();
}

void GLWidget::onTopView()
{
    m_camera.applyPreset(CViewCamera::TopView);
    updateGL();
}

void GLWidget::onBottomView()
{
    m_camera.applyPreset(CViewCamera::BottomView);
    updateGL();
}

void GLWidget::onRightView()
{
    m_camera.applyPreset(CViewCamera::RightView);
    updateGL();
}

void GLWidget::onLeftView()
{
    m_camera.applyPreset(CViewCamera::LeftView);
    updateGL();
}

void GLWidget::onFrontView()
{
    m_camera.applyPreset(CViewCamera::FrontView);
    updateGL();
}

void GLWidget::onBehindView()
{
    m_camera.applyPreset(CViewCamera::BehindView);
    updateGL();
}

void GLWidget::onZoomPlus()
{
    m_camera.zoomPlus();
    updateGL();
}

void GLWidget::onZoomMinus()
{
    m_camera.zoomMinus();
    updateGL();
}

void GLWidget::onZoomRect()
{
    m_bRectZoom = !m_bRectZoom;
    setCursor(m_bRectZoom ? Qt::CrossCursor : Qt::ArrowCursor);
    updateGL();
}

// ---- rays -----------------------------------------------------------------

void GLWidget::getMouseRay(int x, int y, float *nearPoint, float *farPoint) const
{
    glm::vec3 n, f;
    CViewCamera::mouseRay(x, y, m_viewport, m_modelView, m_projection, &n, &f);
    for (int k = 0; k < 3; ++k) {
        nearPoint[k] = n[k];
        farPoint[k] = f[k];
    }
}

bool GLWidget::platformPoint(int x, int y, glm::vec3 *out) const
{
    glm::vec3 n, f;
    CViewCamera::mouseRay(x, y, m_viewport, m_modelView, m_projection, &n, &f);
    return CViewCamera::rayToPlatform(n, f, out);
}

bool GLWidget::setViewTargetPos(int x, int y, bool invert)
{
    glm::vec3 from, to;
    if (!platformPoint(m_iMouseX, m_iMouseY, &from) || !platformPoint(x, y, &to))
        return false;
    return m_camera.pan(from, to, invert);
}

float GLWidget::get3dLengthFromScreenPoints(int x1, int y1, int x2, int y2) const
{
    glm::vec3 p1, p2;
    if (!platformPoint(x1, y1, &p1) || !platformPoint(x2, y2, &p2))
        return 0.0f;
    const float dx = std::trunc(p2.x - p1.x);
    const float dy = std::trunc(p2.y - p1.y);
    return std::max(std::fabs(dx), std::fabs(dy));
}

bool GLWidget::surfacePointUnderMouse(glm::vec3 *out) const
{
    if (!m_bSurfacePoint || m_surfacePointAt != QPoint(m_iMouseX, m_iMouseY))
        return false;
    *out = m_surfacePoint;
    return true;
}

// ---- GL set-up ------------------------------------------------------------

void GLWidget::initializeGL()
{
    glDrawBuffer(GL_BACK);
    qglClearColor(palette().color(backgroundRole()));
    m_bShaders = initShaders();
    m_bInitialized = true;
}

bool GLWidget::initShaders()
{
    if (!necessaryExtensionsSupported())
        return false;
    vcInitResources();
    for (int i = 0; i < 6; ++i) {
        m_shaders[i] = new QGLShader(i % 2 ? QGLShader::Fragment : QGLShader::Vertex, context());
        if (!m_shaders[i]->compileSourceFile(QString::fromLatin1(kShaderFiles[i]))) {
            qDebug() << Q_FUNC_INFO << kShaderFiles[i] << m_shaders[i]->log();
            deleteShaders();
            return false;
        }
    }
    QGLShaderProgram **programs[3] = { &m_objectProgram, &m_loadProgram, &m_overhangProgram };
    for (int p = 0; p < 3; ++p) {
        *programs[p] = new QGLShaderProgram(context());
        (*programs[p])->addShader(m_shaders[2 * p]);
        (*programs[p])->addShader(m_shaders[2 * p + 1]);
        if (!(*programs[p])->link()) {
            qDebug() << Q_FUNC_INFO << (*programs[p])->log();
            deleteShaders();
            return false;
        }
    }
    return true;
}

void GLWidget::deleteShaders()
{
    delete m_objectProgram;
    delete m_loadProgram;
    delete m_overhangProgram;
    m_objectProgram = m_loadProgram = m_overhangProgram = nullptr;
    for (QGLShader *&s : m_shaders) {
        delete s;
        s = nullptr;
    }
    m_bShaders = false;
}

void GLWidget::resizeGL(int w, int h)
{
    glViewport(0, 0, w, h);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat light[4] = { 0.2f, 0.2f, 1.0f, 1.0f };
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glDisable(GL_RESCALE_NORMAL);
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClearStencil(0);
    glClearDepth(1.0);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(glm::value_ptr(m_camera.projection(w, h)));
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GLWidget::init3D()
{
    const int w = width(), h = height();
    resizeGL(w, h);
    m_modelView = m_camera.modelView();
    m_projection = m_camera.projection(w, h);
    glLoadMatrixf(glm::value_ptr(m_modelView));
    m_viewport[0] = 0;
    m_viewport[1] = 0;
    m_viewport[2] = w;
    m_viewport[3] = h;
}

// ---- picking --------------------------------------------------------------

void GLWidget::beginPicking()
{
    // Exact colours: nothing may mix or perturb them.
    glDisable(GL_DITHER);
    glDisable(GL_MULTISAMPLE);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_STENCIL_TEST);
    // Only the pixel under the cursor is read: clear and draw that pixel
    // alone, with the projection magnified about it so that the GL drops
    // every triangle away from the cursor before rasterising.
    const int px = m_iMouseX, py = pickRow(m_iMouseY);
    glScissor(px, py, 1, 1);
    glEnable(GL_SCISSOR_TEST);
    const float w = float(std::max(width(), 1)), h = float(std::max(height(), 1));
    const float cx = 2.0f * (float(px) + 0.5f) / w - 1.0f;
    const float cy = 2.0f * (float(py) + 0.5f) / h - 1.0f;
    const float k = 64.0f;
    glm::mat4 zoom(1.0f);
    zoom = glm::translate(zoom, glm::vec3(cx, cy, 0.0f));
    zoom = glm::scale(zoom, glm::vec3(k, k, 1.0f));
    zoom = glm::translate(zoom, glm::vec3(-cx, -cy, 0.0f));
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(glm::value_ptr(zoom * m_projection));
    glMatrixMode(GL_MODELVIEW);
}

void GLWidget::endPicking()
{
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DITHER);
    glEnable(GL_MULTISAMPLE);
}

quint32 GLWidget::readPickPixel()
{
    glFlush();
    GLuint pixel = 0xffffffffu;
    glReadPixels(m_iMouseX, pickRow(m_iMouseY), 1, 1, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8, &pixel);
    return pixel;
}

void GLWidget::drawObjectsForSelecting()
{
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (m_scene && m_iViewMode != viewLayers) {
        // Only an object whose box the pick ray crosses can cover the pixel.
        glm::vec3 n, f;
        CViewCamera::windowRay(float(m_iMouseX) + 0.5f, float(pickRow(m_iMouseY)) + 0.5f,
                               m_viewport, m_modelView, m_projection, &n, &f);
        for (int i = 0; i < m_scene->getObjectCount(); ++i) {
            printableObject *obj = m_scene->getObjectByInd(i);
            float x = 0, y = 0, w = 0, d = 0, h = 0;
            obj->getPosition(&x, &y);
            obj->getSize(&w, &d, &h);
            const glm::vec3 half(w / 2, d / 2, h / 2), centre(x, y, h / 2);
            const glm::vec3 margin = 0.01f * half + glm::vec3(0.05f);
            if (!CViewCamera::lineHitsBox(n, f, centre - half - margin, centre + half + margin))
                continue;
            const PickColor::Rgba c = PickColor::encode(i);
            glColor4ub(c.r, c.g, c.b, c.a);
            drawObjectForPicking(obj, n, f);
        }
    }
    const int index = PickColor::decode(readPickPixel());
    if (m_scene)
        m_hovered = index < m_scene->getObjectCount() ? m_scene->getObjectByInd(index) : nullptr;
}

// The object as drawObject draws it, but within each mesh only the runs of
// triangles whose box the pick ray crosses: no other triangle can cover the
// pixel, and a large mesh spends most of a picking pass on the others.
void GLWidget::drawObjectForPicking(printableObject *obj, const glm::vec3 &n, const glm::vec3 &f)
{
    QVector<int> runs;
    for (int i = 0; i < obj->getMeshCount(); ++i) {
        mesh *m = obj->getMeshByInd(i);
        vboRender *r = rendererOf(m);
        obj->setColorIndex(i);
        if (!r)
            continue;
        const QVector<float> &boxes = r->runBounds();
        if (boxes.isEmpty()) {
            r->render(GL_TRIANGLES);
            continue;
        }
        runs.clear();
        for (int k = 0; 6 * k < boxes.size(); ++k) {
            const glm::vec3 lo = glm::make_vec3(&boxes[6 * k]), hi = glm::make_vec3(&boxes[6 * k + 3]);
            const glm::vec3 margin = 0.005f * (hi - lo) + glm::vec3(0.05f);
            if (CViewCamera::lineHitsBox(n, f, lo - margin, hi + margin))
                runs << k;
        }
        r->renderRuns(GL_TRIANGLES, runs);
    }
}

void GLWidget::drawSupportForSelecting()
{
    if (!m_scene || m_iViewMode == viewLayers)
        return;
    for (int i = 0; i < m_scene->getObjectCount(); ++i) {
        printableObject *obj = m_scene->getObjectByInd(i);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int j = 0; j < obj->getSupportCount(); ++j) {
            const PickColor::Rgba c = PickColor::encode(j);
            glColor4ub(c.r, c.g, c.b, c.a);
            drawSupport(obj->getSupportObjByInd(j), 0.0f);
        }
        const int index = PickColor::decode(readPickPixel());
        if (index < obj->getSupportCount()) {
            m_hoveredSupport = obj->getSupportObjByInd(index);
            m_supportOwner = obj;
            return;
        }
    }
}

// ---- drawing --------------------------------------------------------------

void GLWidget::drawObject(printableObject *obj, float brightness)
{
    glPushMatrix();
    for (int i = 0; i < obj->getMeshCount(); ++i) {
        mesh *m = obj->getMeshByInd(i);
        vboRender *r = rendererOf(m);
        obj->setColorIndex(i);
        if (brightness != 0.0f)
            setColour(m_modelColors[obj->getColorIndex()], brightness, 0.0f);
        if (r && m_bMarkOverhangs)
            markOverhangs(m, r, m_overhangMatrix, m_overhangCos);
        if (r)
            r->render(GL_TRIANGLES);
    }
    glPopMatrix();
}

void GLWidget::drawSupport(CSupportObject *support, float brightness)
{
    mesh *m = support ? support->getMesh() : nullptr;
    if (!m)
        return;
    glPushMatrix();
    vboRender *r = rendererOf(m);
    if (brightness != 0.0f)
        setColour(m_modelColors[2], brightness, 0.0f);
    if (r && m_bMarkOverhangs)
        markOverhangs(m, r, m_overhangMatrix, m_overhangCos);
    if (r)
        r->render(GL_TRIANGLES);
    glPopMatrix();
}

bool GLWidget::checkPlatform(printableObject *obj) const
{
    float x = 0, y = 0, w = 0, d = 0;
    obj->getPosition(&x, &y);
    obj->getSize(&w, &d, nullptr);
    const glm::vec3 machine = m_camera.machineSize();
    return x - w / 2 >= -machine.x / 2 && x + w / 2 <= machine.x / 2 && y - d / 2 >= -machine.y / 2
        && y + d / 2 <= machine.y / 2;
}

void GLWidget::paintEvent(QPaintEvent *)
{
    if (!isValid() || m_bHoldFrames)
        return;
    if (!m_bInitialized)
        glInit();
    makeCurrent();
    paintGL();
    if (!m_bRectZoom) {
        swapBuffers();
        return;
    }
    // The zoom rectangle over the GL image; ending the painter shows the frame.
    QPainter painter(this);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(Qt::black), 2, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRect(m_zoomRect);
    painter.restore();
    painter.end();
}

void GLWidget::paintGL()
{
    init3D();

    // Picking into the back buffer; the visible frame replaces it below.
    m_hoveredSupport = nullptr;
    m_supportOwner = m_hovered;
    const bool inside = m_iMouseX >= 0 && m_iMouseY >= 0 && m_iMouseX < width()
        && m_iMouseY < height();
    if (inside) {
        if (m_objectProgram)
            m_objectProgram->release();
        beginPicking();
        drawObjectsForSelecting();
        if (m_bSupport) {
            m_supportOwner = m_hovered;
            drawSupportForSelecting();
        }
        if (m_bScaling) {
            m_scaler->onMouseMove(m_iMouseX, pickRow(m_iMouseY));
            m_scaler->checkSelection();
        }
        endPicking();
    } else if (m_iMouseX >= 0) {
        // The cursor left the view: nothing is under it.
        m_hovered = nullptr;
        m_supportOwner = nullptr;
    }

    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    init3D();

    if (m_iViewMode == viewLayers) {
        glPushMatrix();
        if (m_bShaders)
            m_objectProgram->bind();
        drawGCode();
        if (m_bShaders)
            m_objectProgram->release();
        glPopMatrix();
    } else {
        glStencilFunc(GL_ALWAYS, 1, 1);
        glStencilOp(GL_INCR, GL_INCR, GL_INCR);
        QGLShaderProgram *program = nullptr;
        if (m_bShaders) {
            if (m_iViewMode == viewOverhang) {
                program = m_overhangProgram;
                program->bind();
                const float angle = m_profile ? m_profile->getSupportAngle() : 90.0f;
                m_overhangCos = std::cos((90.0f - angle) * kPi / 180.0f);
                m_bMarkOverhangs = true;
            } else {
                program = m_objectProgram;
                program->bind();
            }
        }
        if (m_scene) {
            for (int i = 0; i < m_scene->getObjectCount(); ++i) {
                printableObject *obj = m_scene->getObjectByInd(i);
                float b = 1.0f;
                if (obj == m_hovered)
                    b = 1.2f;
                else if ((m_hovered || m_selected) && obj != m_selected)
                    b = 0.8f;

                if (obj == m_selected || !m_selected) {
                    if (m_iViewMode == viewTransparent) {
                        glColor4f(0, 0, 0, 0);
                        drawObject(obj, 0.0f);
                        for (int k = 0; k < obj->getSupportCount(); ++k)
                            drawSupport(obj->getSupportObjByInd(k), 0.0f);
                        glEnable(GL_BLEND);
                        glBlendFunc(GL_ONE, GL_ONE);
                        glDisable(GL_DEPTH_TEST);
                        b /= 2.0f;
                    } else if (m_iViewMode == viewXRay) {
                        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
                        glStencilOp(GL_INCR, GL_INCR, GL_INCR);
                        glEnable(GL_STENCIL_TEST);
                    }
                }
                if (m_bMarkOverhangs)
                    obj->getMatrix(m_overhangMatrix);
                if (checkPlatform(obj)) {
                    drawObject(obj, b);
                    for (int k = 0; k < obj->getSupportCount(); ++k) {
                        CSupportObject *s = obj->getSupportObjByInd(k);
                        const bool lit = m_iSupportControl == 3 && s == m_hoveredSupport;
                        drawSupport(s, lit ? b + 0.3f : b);
                    }
                } else {
                    glColor4f(0.5f * b, 0.5f * b, 0.5f * b, 0.8f * b);
                    drawObject(obj, 0.0f);
                    for (int k = 0; k < obj->getSupportCount(); ++k)
                        drawSupport(obj->getSupportObjByInd(k), 0.0f);
                }
            }
            glEnable(GL_DEPTH_TEST);
            glDisable(GL_STENCIL_TEST);
            glDisable(GL_BLEND);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        }
        m_bMarkOverhangs = false;
        if (m_iViewMode == viewXRay) {
            // The bands in their own colours, not lit by whatever normal
            // the last mesh left current.
            if (program) {
                program->release();
                program = nullptr;
            }
            glPushMatrix();
            glLoadIdentity();
            glEnable(GL_STENCIL_TEST);
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            glDisable(GL_DEPTH_TEST);
            auto band = [](int n, float r, float g, float b) {
                glStencilFunc(GL_EQUAL, n, 255);
                glColor4f(r, g, b, 1.0f);
                glBegin(GL_QUADS);
                glVertex3f(-1000, -1000, -10);
                glVertex3f(1000, -1000, -10);
                glVertex3f(1000, 1000, -10);
                glVertex3f(-1000, 1000, -10);
                glEnd();
            };
            for (int n = 2; n <= 14; n += 2)
                band(n, n / 10.0f, n / 10.0f, n / 5.0f);
            for (int n = 1; n <= 13; n += 2)
                band(n, n / 10.0f, 0.0f, 0.0f);
            glPopMatrix();
            glDisable(GL_STENCIL_TEST);
            glEnable(GL_DEPTH_TEST);
        }
        if (program)
            program->release();
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
    }

    drawMachine();
    captureSurfacePoint();
    if (m_iViewMode != viewLayers && m_scene) {
        // The preview stands under the cursor of this very frame, and is drawn
        // over everything, the platform included.
        placeRodHelper();
        drawRodHelper();
    }

    if (m_iViewMode == viewLayers) {
        glDisable(GL_DEPTH_TEST);
        glPushMatrix();
        glLoadIdentity();
        glTranslatef(0.0f, -4.0f, -10.0f);
        qglColor(QColor(60, 60, 60, 255));
        QFont font(QStringLiteral("helvetica"), 12, 75, true);
        renderText(0.0, 0.0, 1.0, tr("Loading toolpath for visualization..."), font);
        glPopMatrix();
        return;
    }
    if (m_scene)
        drawSelection();
}

void GLWidget::drawSelection()
{
    if (!m_selected)
        return;
    printableObject *obj = m_selected;
    float x = 0, y = 0, w = 0, d = 0, h = 0;
    obj->getPosition(&x, &y);
    obj->getSize(&w, &d, &h);

    float hx = w / 2.0f, hy = d / 2.0f;
    glPushMatrix();
    glTranslatef(x, y, 0.0f);
    glEnable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    auto footprint = [&](float z) {
        glBegin(GL_QUADS);
        glVertex3f(-hx, hy, z);
        glVertex3f(-hx, -hy, z);
        glVertex3f(hx, -hy, z);
        glVertex3f(hx, hy, z);
        glEnd();
    };
    glColor4f(0, 0, 0, 0.12f);
    footprint(0.11f);
    float ex = 0, ey = 0;
    m_scene->getObjectExtend(&ex, &ey);
    hx += ex;
    hy += ey;
    glColor4f(0, 0, 0, 0.05f);
    footprint(0.1f);
    glDisable(GL_CULL_FACE);
    glPopMatrix();

    if (m_bRotation) {
        glPushMatrix();
        glTranslatef(x, y, h / 2.0f);
        m_rotater->onDraw();
        glPopMatrix();
    }
    if (m_bScaling) {
        glPushMatrix();
        m_scaler->onDraw();
        glPopMatrix();
    }

    // Outline: the wire frame shows only outside every drawn silhouette,
    // where the stencil count is still 0.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glStencilFunc(GL_EQUAL, 0, 255);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glLineWidth(2.0f);
    glColor4f(1, 1, 1, 0.5f);
    drawObject(obj, 0.0f);
    for (int k = 0; k < obj->getSupportCount(); ++k)
        drawSupport(obj->getSupportObjByInd(k), 0.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
}

void GLWidget::captureSurfacePoint()
{
    m_bSurfacePoint = false;
    if (!m_bSupport || m_iMouseX < 0 || m_iMouseY < 0 || m_iMouseX >= width()
        || m_iMouseY >= height())
        return;
    GLfloat depth = 1.0f;
    glReadPixels(m_iMouseX, pickRow(m_iMouseY), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    m_surfacePointAt = QPoint(m_iMouseX, m_iMouseY);
    if (!(depth < 1.0f))
        return; // background
    float out[3];
    unproject(float(m_iMouseX) + 0.5f, float(pickRow(m_iMouseY)) + 0.5f, depth,
              glm::value_ptr(m_modelView), glm::value_ptr(m_projection), m_viewport, out);
    m_surfacePoint = glm::vec3(out[0], out[1], out[2]);
    m_bSurfacePoint = std::isfinite(out[0]) && std::isfinite(out[1]) && std::isfinite(out[2]);
}

void GLWidget::drawRodHelper()
{
    if (!m_rodHelper || !m_bRodVisible || m_iSupportControl != 1 || !m_rodHelper->getMesh())
        return;
    glPushMatrix();
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    vboRender *r = rendererOf(m_rodHelper->getMesh());
    setColour(m_modelColors[2], 1.0f, 0.99f);
    if (m_bShaders)
        m_loadProgram->bind();
    if (r)
        r->render(GL_TRIANGLES);
    if (m_bShaders)
        m_loadProgram->release();
    glPopMatrix();
    glDisable(GL_BLEND);
}

void GLWidget::drawMachine()
{
    const glm::vec3 machine = m_camera.machineSize();
    const float W = machine.x, D = machine.y;
    glPushMatrix();
    glEnable(GL_CULL_FACE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);

    // A white cell every 10 mm from the centre with its lines on two sides,
    // clamped to the platform. All cells in one batch and all lines in one:
    // the lines lie above the cells, so the depth test gives the same
    // picture as drawing cell by cell, without a thousand tiny draws.
    auto clamp = [](float v, float limit) { return std::min(std::max(v, -limit), limit); };
    const int ni = int(W / 20.0f) + 1, nj = int(D / 20.0f) + 1;
    glLineWidth(2.0f);
    glColor4ub(255, 255, 255, 255);
    glBegin(GL_QUADS);
    for (int i = -ni; i <= ni; ++i) {
        for (int j = -nj; j <= nj; ++j) {
            const float x0 = clamp(10.0f * i, W / 2), x1 = clamp(10.0f * i + 10.0f, W / 2);
            const float y0 = clamp(10.0f * j, D / 2), y1 = clamp(10.0f * j + 10.0f, D / 2);
            glVertex3f(x0, y0, -0.02f);
            glVertex3f(x1, y0, -0.02f);
            glVertex3f(x1, y1, -0.02f);
            glVertex3f(x0, y1, -0.02f);
        }
    }
    glEnd();
    glColor4ub(234, 234, 246, 255);
    glBegin(GL_LINES);
    for (int i = -ni; i <= ni; ++i) {
        for (int j = -nj; j <= nj; ++j) {
            const float x0 = clamp(10.0f * i, W / 2), x1 = clamp(10.0f * i + 10.0f, W / 2);
            const float y0 = clamp(10.0f * j, D / 2), y1 = clamp(10.0f * j + 10.0f, D / 2);
            glVertex3f(x0, y0, -0.01f);
            glVertex3f(x1, y0, -0.01f);
            glVertex3f(x0, y0, -0.01f);
            glVertex3f(x0, y1, -0.01f);
        }
    }
    glEnd();

    glColor4f(0.0f, 0.0f, 0.5f, 1.0f);
    glLineWidth(4.0f);
    glBegin(GL_LINES);
    glVertex3f(-W / 2, -D / 2, 2);
    glVertex3f(-W / 2, -D / 2, 14);
    glVertex3f(-W / 2, -D / 2, 2);
    glVertex3f(-W / 2 + 12, -D / 2, 2);
    glVertex3f(-W / 2, -D / 2, 2);
    glVertex3f(-W / 2, -D / 2 + 12, 2);
    glEnd();

    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LINE_SMOOTH);
    glPopMatrix();
}

void GLWidget::drawGCode()
{
    if (!m_layerMesh || !m_topLayerMesh || !m_firstLayerMesh)
        return;
    // Straight from the meshes' arrays: a buffer object would hold a second
    // copy of a preview that can take hundreds of MB (in the process itself
    // with a software renderer), and the arrays grow layer by layer.
    const GLExtensionFunctions &gl = getGLExtensionFunctions();
    if (gl.glBindBuffer)
        gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPushMatrix();
    // All layers: each path's ribbons as one strip. The renderer keeps the
    // strips while the arrays grow and goes with them when they are cleared.
    const int all = m_layerMesh->getDrawCount();
    if (all > 0 && m_layerMesh->getVerticesPerSegment() == vboRender::kRibbonVertices) {
        vboRender *r = m_layerMesh->getVBO();
        if (!r) {
            r = vboRender::overClientArrays(m_layerMesh->getVertexArray(), all,
                                            m_layerMesh->getNormalArray(),
                                            m_layerMesh->getColorArray());
            m_layerMesh->setVBO(r);
        }
        r->updateArray(m_layerMesh->getVertexArray(), m_layerMesh->getNormalArray(),
                       m_layerMesh->getColorArray(), all);
        r->renderRibbons(all);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    for (CLayerMesh *m : { m_layerMesh, static_cast<CLayerMesh *>(m_topLayerMesh),
                           static_cast<CLayerMesh *>(m_firstLayerMesh) }) {
        const int count = m->getDrawCount();
        if (count == 0 || (m == m_layerMesh && m->getVerticesPerSegment() == vboRender::kRibbonVertices))
            continue;
        glVertexPointer(3, GL_FLOAT, 0, m->getVertexArray());
        glNormalPointer(GL_FLOAT, 0, m->getNormalArray());
        glColorPointer(4, GL_FLOAT, 0, m->getColorArray());
        glDrawArrays(GL_TRIANGLES, 0, count);
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopMatrix();
}

// ---- mouse ----------------------------------------------------------------

int GLWidget::mouseControl(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) const
{
    if (!m_profile)
        return 0;
    return m_profile->getMouseControl(unsigned(buttons), unsigned(modifiers));
}

void GLWidget::mousePressEvent(QMouseEvent *event)
{
    m_iMouseX = event->x();
    m_iMouseY = event->y();
    m_pressed = m_hovered;
    // The layer view shows no model: nothing is picked, dragged or edited.
    const bool editing = isModelEditingAllowed();
    if (m_bSupport && editing)
        mouseControlSupport(mousePress, m_iMouseX, m_iMouseY);

    const int flags = editing ? mouseControl(event->buttons(), event->modifiers()) : 0;
    if (m_hovered && (flags & 8)) {
        m_previousSelected = m_selected;
        selectObject(m_hovered);
    }
    if (m_bRotation && m_selected && (flags & 16)) {
        float x = 0, y = 0, z = 0, centre[3], n[3], f[3];
        m_selected->getRotation(&x, &y, &z);
        getMouseRay(m_iMouseX, m_iMouseY, n, f);
        getObjectCenterPos(centre);
        m_rotater->setObjectCenterPos(centre);
        m_rotater->setAngles(int(x), int(y), int(z));
        m_rotater->onDragStart(n, f);
    }
    if (m_bScaling && m_selected && (flags & 32)) {
        float n[3], f[3];
        getMouseRay(m_iMouseX, m_iMouseY, n, f);
        m_scaler->onDragStart(n, f);
    }
    if (m_bRectZoom)
        m_zoomRect = QRect(event->pos(), QSize(1, 1));
    if (event->buttons() & Qt::RightButton)
        m_bRightPressed = true;
}

void GLWidget::mouseMoveEvent(QMouseEvent *event)
{
    const int dx = event->x() - m_iMouseX;
    const int dy = event->y() - m_iMouseY;
    const int flags = mouseControl(event->buttons(), event->modifiers());
    const bool editing = isModelEditingAllowed();
    const bool onSelection = editing && m_selected && m_selected == m_pressed;

    if ((flags & 1) && !m_bTranslation && !m_bRotation && !m_bScaling && !m_bRectZoom
        && !onSelection) {
        setViewTargetPos(event->x(), event->y(), false);
        updateGL();
    } else if ((event->buttons() & Qt::LeftButton) && m_bRectZoom) {
        m_zoomRect.setBottomRight(event->pos());
        update();
    } else if (flags & 2) {
        m_bRightPressed = false; // an orbit is no click
        m_camera.orbit(dx, dy);
        m_iMouseX = event->x();
        m_iMouseY = event->y();
        updateGL();
    } else if ((flags & 8) && !m_bRotation && !m_bScaling && onSelection) {
        dragObject(event);
    } else if (editing && m_bRotation && m_selected) {
        // The ray under the cursor now: the previous position would leave
        // the last move of every drag unanswered.
        float n[3], f[3], centre[3];
        getMouseRay(event->x(), event->y(), n, f);
        getObjectCenterPos(centre);
        m_rotater->setObjectCenterPos(centre);
        if (flags & 16) {
            m_rotater->onDrag(n, f);
            updateGL();
        } else {
            m_rotater->onMouseMove(n, f);
            update();
        }
    } else if (editing && m_bScaling && m_selected) {
        float n[3], f[3];
        getMouseRay(event->x(), event->y(), n, f);
        if (flags & 32) {
            m_scaler->onDrag(n, f);
            updateGL();
        } else {
            m_scaler->onMouseMove(event->x(), pickRow(event->y()));
            update();
        }
    } else {
        m_iMouseX = event->x();
        m_iMouseY = event->y();
        update();
    }
    m_iMouseX = event->x();
    m_iMouseY = event->y();
    if (m_bSupport)
        mouseControlRodHelper(m_iMouseX, m_iMouseY);
}

void GLWidget::dragObject(QMouseEvent *event)
{
    if (!m_bTranslation)
        m_bDragging = true;
    glm::vec3 from, to;
    // Out of sight of the platform (a side view, above the horizon) there is
    // no point to move by: the object stays rather than jump.
    if (!platformPoint(m_iMouseX, m_iMouseY, &from) || !platformPoint(event->x(), event->y(), &to))
        return;
    float x = 0, y = 0;
    m_selected->getPosition(&x, &y);
    const float nx = x + (to.x - from.x);
    const float ny = y + (to.y - from.y);
    if (!std::isfinite(nx) || !std::isfinite(ny))
        return;
    emit ChangeModel(changeMove, nx, ny, 0.0f, 'a');
    m_selected->setPosition(nx, ny, true);
    emit Translation(nx, ny, 0.0);
    updateGL();
}

void GLWidget::mouseReleaseEvent(QMouseEvent *event)
{
    const bool editing = isModelEditingAllowed();
    bool placed = false;
    if (editing && m_bRotation && m_selected) {
        m_rotater->onDragEnd();
        float x = 0, y = 0, z = 0;
        m_selected->getRotation(&x, &y, &z);
        m_rotater->setAngles(int(x), int(y), int(z));
        placed = true;
    }
    if (editing && m_bScaling && m_selected) {
        m_scaler->onDragEnd();
        float x = 0, y = 0, z = 0;
        m_selected->getScale(&x, &y, &z);
        makeCurrent();
        m_scaler->setScales(x, y, z);
        placed = true;
    }
    if (m_bTranslation || m_bDragging) {
        m_bDragging = false;
        placed = true;
    }
    if (placed) {
        pushFreeAndUploadAll();
        update(); // the placement pass may have moved objects
    }
    if (m_bSupport && editing)
        mouseControlSupport(mouseRelease, m_iMouseX, m_iMouseY);
    if (m_bRectZoom)
        zoomToRect();
    if (m_bRightPressed) {
        m_bRightPressed = false;
        const bool merge = m_hovered && m_previousSelected && m_hovered != m_previousSelected;
        emit ShowContextMenu(event->globalPos(), m_hovered != nullptr, merge);
    }
}

void GLWidget::zoomToRect()
{
    const QRect r = m_zoomRect;
    const int w = r.right() - r.left() + 1;
    const int h = r.bottom() - r.top() + 1;
    if (w > 10 && h > 10) {
        m_iMouseX = r.left() + (r.right() - r.left()) / 2;
        m_iMouseY = r.top() + (r.bottom() - r.top()) / 2;
        setViewTargetPos(width() / 2, height() / 2, false);
        const float length = h < w ? get3dLengthFromScreenPoints(r.left(), r.top(), r.right(), r.top())
                                   : get3dLengthFromScreenPoints(r.left(), r.top(), r.left(), r.bottom());
        m_camera.zoomToLength(length);
    }
    m_zoomRect = QRect(QPoint(0, 0), QSize(1, 1));
    updateGL();
}

void GLWidget::wheelEvent(QWheelEvent *event)
{
    m_camera.wheelZoom(event->angleDelta().y());
    updateGL();
}
