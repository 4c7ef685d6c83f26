/*
 * Sets up the OpenGL view and keeps its selection, editing tools, layer meshes and camera in step
 * with the scene. Mesh buffers belong to this widget's context, so code that frees or uploads them
 * makes the context current first. The four tool setters each clear the other tools' flags. Undo
 * commands have the view let go of objects, columns and meshes through the release methods before
 * taking them away. updateGL() uploads the selected object before it draws, so state is changed
 * first and drawn last.
 */
#include "glwidget.h"

#include "clayermesh.h"
#include "crodhelper.h"
#include "csupportobject.h"
#include "ctoplayermesh.h"
#include "glextensionfunctions.h"
#include "glwidget_p.h"
#include "mesh.h"
#include "objectrotater.h"
#include "objectscaler.h"
#include "printableobject.h"
#include "profile.h"
#include "scene.h"

#include <QDebug>
#include <QMessageBox>

#include <cstdlib>

using namespace GLWidgetPrivate;

GLWidget::GLWidget(QWidget *parent)
    : QGLWidget(parent)
{
    // The extension functions are resolved against a context, so it is made current before
    // resolve() below.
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

    // A starting size for the camera, replaced when setScene() or setMachineSize() is called.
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
        // The single shown layer is red for all four indices, which sets it off from the layers
        // drawn in the model colours.
        m_topLayerMesh->setWallColor(i, QColor("red"));
    }
}

GLWidget::~GLWidget()
{
    // Buffers belong to this context: free them while it is still current,
    // before the manipulators (children) and the scene's meshes outlive it.
    makeCurrent();
    releaseRenderers();
    // Deleted by hand because Qt would delete this child only after the destructor body, when the
    // context may be gone. Deleting a child also takes it off its parent's list, so it is not
    // deleted twice.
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
    // The scene and its meshes live on after the view, so they only lose their buffers here and
    // are not deleted.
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
    // The casts give the list one element type, without which the loop would not compile.
    for (CLayerMesh *m : { m_layerMesh, static_cast<CLayerMesh *>(m_topLayerMesh),
                           static_cast<CLayerMesh *>(m_firstLayerMesh) })
        m->clearVBO();
}

// ---- state --------------------------------------------------------------

void GLWidget::setScene(scene *sc)
{
    // A null scene is ignored and the present one stays in use.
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
    // The old rod helper's mesh may hold buffers of this context, which are freed with it.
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
    // Has to be read before the lines below end the gestures; afterwards a drag in progress could
    // no longer be told from none.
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
    // The caller's array must hold at least four colours; they are copied, so it may go away
    // afterwards.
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
            // A failed upload ends the loop for this object only; the next object is still tried.
            if (!reupload(obj->getMeshByInd(k)))
                break;
        }
    }
}

void GLWidget::updateGL()
{
    // While frames are held nothing is uploaded either, so a series of changes costs one upload at
    // the first frame after it.
    if (m_bHoldFrames)
        return;
    if (m_selected) {
        makeCurrent();
        // The first failed upload skips the rest, columns included, but the frame is still drawn.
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
    // With onlyRepaint the layer meshes stay as they are and layer is not used.
    if (!onlyRepaint)
        showLayer(layer);
    updateGL();
}

void GLWidget::showLayer(int layer)
{
    // The last layer is set on the all-layers mesh before the top layer is built from it. A
    // failure there is only logged.
    m_layerMesh->setLastLayer(layer);
    // The shown layer is rebuilt from the all-layers mesh: one layer, never a
    // second copy of the whole file.
    if (!m_topLayerMesh->showLayerOf(*m_layerMesh, layer))
        qDebug() << Q_FUNC_INFO << m_topLayerMesh->getErrorText();
}

// ---- selection and tools ------------------------------------------------

void GLWidget::selectObject(printableObject *obj)
{
    // Set before the rest because getObjectCenterPos() below reads m_selected, not the argument.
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
    // An object outside the scene has no index to announce, and the manipulators keep their former
    // values.
    if (index < 0)
        return;
    emit ChangeModelIndex(index);

    float x = 0, y = 0, z = 0;
    m_rotater->setRadius(obj->getBoundaryCircle());
    obj->getRotation(&x, &y, &z);
    // The conversion cuts towards zero: 44.9 degrees become 44 and -44.9 become -44.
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
    // Without a selection the result is the origin. out must have room for three floats.
    out[0] = out[1] = out[2] = 0.0f;
    if (!m_selected)
        return;
    float h = 0;
    m_selected->getPosition(&out[0], &out[1]);
    m_selected->getSize(nullptr, nullptr, &h);
    // Half the height, measured from the platform: an object at (100, 50) that is 30 high gives
    // (100, 50, 15).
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
    // The ring is set from the object each time, as its size and angles may have changed since it
    // was last shown.
    m_rotater->setRadius(m_selected->getBoundaryCircle());
    m_selected->getRotation(&x, &y, &z);
    m_rotater->setAngles(int(x), int(y), int(z));
    pushFreeAndUploadAll();
}

void GLWidget::setScaling(bool on)
{
    if (!m_selected) {
        // As with rotation, switching off works without a selection, while switching on is
        // ignored.
        if (!on)
            m_bScaling = false;
        return;
    }
    m_bScaling = on;
    m_bRotation = m_bTranslation = m_bSupport = false;
    float x = 0, y = 0, z = 0, centre[3];
    getObjectCenterPos(centre);
    // Needed before the scale box gets its new centre and size, which can re-upload its buffers.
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
    // No selection is needed here, since no manipulator has to be fitted to an object.
    m_bTranslation = on;
    m_bRotation = m_bScaling = m_bSupport = false;
    pushFreeAndUploadAll();
}

void GLWidget::setSupport(bool on)
{
    m_bSupport = on;
    // Each switch, on or off, starts again from control 0 with no rod preview and no hovered
    // column.
    m_iSupportControl = 0;
    m_bRotation = m_bScaling = m_bTranslation = false;
    m_bRodVisible = false;
    m_hoveredSupport = nullptr;
    // The next frame reads the surface under the cursor again.
    m_bSurfacePoint = false;
    // This point lies outside the widget, so no cursor position inside it can match.
    m_surfacePointAt = QPoint(-1, -1);
}

// ---- letting go of objects the undo commands take away ----------------------

void GLWidget::releaseObject(printableObject *obj)
{
    if (!obj)
        return;
    makeCurrent();
    // Buffers go while the object still has its meshes and columns; the view makes new ones if
    // undo brings it back.
    for (int k = 0; k < obj->getMeshCount(); ++k)
        obj->getMeshByInd(k)->setVBO(nullptr);
    for (int k = 0; k < obj->getSupportCount(); ++k) {
        CSupportObject *column = obj->getSupportObjByInd(k);
        if (column->getMesh())
            column->getMesh()->setVBO(nullptr);
        if (column == m_hoveredSupport)
            m_hoveredSupport = nullptr;
    }
    // A QPointer clears itself only when its object is destroyed. An object kept by an undo
    // command stays alive, so each reference to it is cleared by hand.
    for (QPointer<printableObject> *p :
         { &m_selected, &m_hovered, &m_pressed, &m_previousSelected, &m_supportOwner }) {
        if (*p == obj)
            *p = nullptr;
    }
    // A rod preview needs an owner, so it disappears along with it.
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
    // Without this the view would go on pointing at a column that has left its object.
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
    // An object that an undo command has already taken out is no longer found in the scene, so it
    // is not deleted here while the command keeps it.
    if (!obj || !m_scene || m_scene->indexOfObject(obj) < 0)
        return;
    // Comes before the removal, which deletes the object and leaves nothing to release.
    releaseObject(obj);
    m_scene->removeObject(obj);
}

// ---- camera ---------------------------------------------------------------

void GLWidget::onResetView()
{
    // The camera is changed first, as updateGL() draws with whatever it holds at that moment; the
    // other view buttons keep the same order.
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
    // Each call flips the mode, so the same button also leaves it; the cross cursor shows that it
    // is on.
    m_bRectZoom = !m_bRectZoom;
    setCursor(m_bRectZoom ? Qt::CrossCursor : Qt::ArrowCursor);
    updateGL();
}
