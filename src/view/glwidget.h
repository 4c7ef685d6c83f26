#pragma once

#include "changeobject.h"
#include "printableobject.h"
#include "viewcamera.h"

#include <QColor>
#include <QGLWidget>
#include <QPointer>
#include <QRect>
#include <QVector>
#include <glm/glm.hpp>

class CLayerMesh;
class mesh;
class CRodHelper;
class CSupportObject;
class CTopLayerMesh;
class QGLShader;
class QGLShaderProgram;
class objectRotater;
class objectScaler;

class profile;
class scene;

// The interactive 3D view of the build platform: draws the platform, the
// scene's objects with their support columns, the toolpath preview and the
// rotation and scale manipulators; picks objects, columns and handles by
// colour; turns mouse input into camera moves, object drags and manipulator
// drags. The maths (camera, rays, pick colours, manipulator steps) lives in
// CViewCamera, PickColor and the manipulators; this class draws and wires.
// The scene and the profile are not owned.
class GLWidget : public QGLWidget
{
    Q_OBJECT
public:
    enum ViewMode { viewNormal = 0, viewOverhang = 1, viewTransparent = 2, viewXRay = 3, viewLayers = 4 };
    // Phase of a click handed to the support tool.
    enum MouseControl { mousePress = 0, mouseRelease = 1 };

    explicit GLWidget(QWidget *parent = nullptr);
    ~GLWidget() override;

    void setScene(scene *sc);
    void setMachineSize(float width, float depth, float height);
    void setProfile(profile *pr);
    // Entering viewLayers ends a drag or manipulator gesture in progress; the
    // container closes the model popups (their tools) itself.
    void setViewMode(int mode);
    int getViewMode() const { return m_iViewMode; }
    // False in the layer view: the mouse then neither selects, drags, turns
    // nor scales objects, and the support tool takes no clicks.
    bool isModelEditingAllowed() const { return m_iViewMode != viewLayers; }
    // Shows the toolpaths up to layer `layer` (0 for the first layer handed
    // over) with that layer on top; with onlyRepaint it just repaints.
    void setCurLayer(int layer, bool onlyRepaint);
    // The same without repainting: the next frame shows it.
    void showLayer(int layer);
    void setModelColors(QColor *colors);
    QColor getModelColor(int i) const { return m_modelColors[i & 3]; }
    void supportSettingsChanged();
    // Re-uploads the renderers of every object's meshes after a change.
    void updateAllObject();
    // Drawn in its colours: on the platform and no taller than the machine
    // (otherwise grey, and left out of the print).
    bool isPrintable(printableObject *obj) const;

    void setRotation(bool on);
    void setTranslation(bool on);
    void setScaling(bool on);
    void setSupport(bool on);
    bool isRotation() const { return m_bRotation; }
    bool isTranslation() const { return m_bTranslation; }
    bool isScaling() const { return m_bScaling; }
    bool isSupport() const { return m_bSupport; }
    bool isRectZoom() const { return m_bRectZoom; }
    int getSupportControl() const { return m_iSupportControl; }
    uint getCloneCounter() const { return m_uCloneCounter; }
    CRodHelper *getRodHelper() const { return m_rodHelper; }
    bool isRodVisible() const { return m_bRodVisible; }

    // Draws nothing by itself: the caller's frame shows the new selection.
    void selectObject(printableObject *obj);
    printableObject *getSelectedObject() const { return m_selected; }
    printableObject *getHoveredObject() const { return m_hovered; }
    printableObject *getPreviousSelectedObject() const { return m_previousSelected; }
    CSupportObject *getHoveredSupport() const { return m_hoveredSupport; }
    printableObject *getSupportOwner() const { return m_supportOwner; }
    float getObjectBoundaryCircle() const;
    // The selected object's centre (x, y, height / 2); zeros without one.
    void getObjectCenterPos(float *out) const;

    // The pick ray through a widget pixel, from the last camera set-up.
    void getMouseRay(int x, int y, float *nearPoint, float *farPoint) const;
    // The platform point under a widget pixel; false when the ray misses
    // the platform plane in sight.
    bool platformPoint(int x, int y, glm::vec3 *out) const;
    // Pans so that the platform point under the stored mouse position comes
    // under (x, y); nothing when either point is missing.
    bool setViewTargetPos(int x, int y, bool invert);
    float get3dLengthFromScreenPoints(int x1, int y1, int x2, int y2) const;

    // The surface point under the stored mouse position, read from the depth
    // of the models in the frame just drawn (while the support tool is on),
    // else the platform's point there; false over the background or when the
    // mouse moved since that frame.
    bool surfacePointUnderMouse(glm::vec3 *out) const;
    // The column the add-rod tool makes at that point, (x, y, top, foot), and
    // the model it goes under.
    bool rodUnderMouse(glm::vec4 *rod, printableObject **owner);

    // The support tool's click at the stored mouse position (press or release).
    void mouseControlSupport(MouseControl phase, int x, int y);
    // Moves the add-rod preview under the cursor at (x, y), the stored position.
    void mouseControlRodHelper(int x, int y);

    // For the scene undo commands (through the container): an object, column
    // or mesh is about to leave the scene, its object or change its vertex
    // count. Frees its buffers in this view's context (made again when it is
    // next drawn) and, for an object or column, drops every reference to it.
    void releaseObject(printableObject *obj);
    void releaseColumn(CSupportObject *column);
    void releaseMesh(mesh *m);

    CViewCamera &camera() { return m_camera; }
    const CViewCamera &camera() const { return m_camera; }
    QPoint mousePosition() const { return QPoint(m_iMouseX, m_iMouseY); }
    bool shadersAvailable() const { return m_bShaders; }
    // Frames drawn since the view was made.
    quint64 framesDrawn() const { return m_framesDrawn; }
    QRect zoomRect() const { return m_zoomRect; }

    objectRotater *getRotater() const { return m_rotater; }
    objectScaler *getScaler() const { return m_scaler; }
    CLayerMesh *getLayerMesh() const { return m_layerMesh; }
    CTopLayerMesh *getTopLayerMesh() const { return m_topLayerMesh; }
    CTopLayerMesh *getFirstLayerMesh() const { return m_firstLayerMesh; }

public slots:
    void onResetView();
    void onTopView();
    void onBottomView();
    void onRightView();
    void onLeftView();
    void onFrontView();
    void onBehindView();
    void onZoomPlus();
    void onZoomMinus();
    void onZoomRect();
    void updateGL() override;

    // Sets the selected object's angle about one axis; asked for by the
    // rotation rings and the rotate popup.
    void rotateModel(int val, char axis);
    // Sets one scale factor of the selected object, or all three for 'a';
    // asked for by the scale box and the scale popup.
    void scaleModel(double val, char axis);
    void layFlat();
    void resetRotation();
    // Sets the x or y position of the selected object ('z' moves nothing).
    void translateModel(double val, char axis);
    void resetTranslation();
    void resetScale();
    // Largest uniform scale at which the selected object fits the machine.
    void toMax();
    // Adds copies of the selected object on free spots, until one would not
    // fit on the platform.
    void multiplyModel(int count);
    // Splits the selected object into its connected parts in a worker thread
    // under a modal progress dialog.
    void splitModel();
    // Moves the selected object's meshes into the previously selected object.
    void mergeModel();
    void deleteModel();
    void clearPlatform();
    // Support popup codes: 0 none, 1 add rod, 2 support all overhangs (now),
    // 3 remove rod, 4 remove all columns (now).
    void setSupportControl(int type);

signals:
    void Rotation(int x, char axis);
    void Translation(double x, double y, double z);
    void Scale(double x, double y, double z);
    void ChangeModelIndex(int currentModel);
    void ShowContextMenu(QPoint point, bool bFull, bool bMerge);
    void ChangeModel(ChangeObject type, float x, float y, float z, char axis);
    void ChangeObjectCount(ChangeObject type, uint curClone, printableObject *pObj);
    void ChangeSupport(bool bAdd, printableObject *pObj, CSupportObject *pSupObj);
    void SplitModel(QVector<printableObject *> pObj, QVector<int> objPosInArray);
    void PrepareAddingObgect();
    // Before "support all overhangs" replaces every column: the recorder
    // keeps the columns there are now for its undo step.
    void PrepareSupportChange();
    void RectZoomingDone();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    bool initShaders();
    void deleteShaders();
    void init3D();
    void drawObjectsForSelecting();
    void drawObjectForPicking(printableObject *obj, const glm::vec3 &n, const glm::vec3 &f);
    void drawSupportForSelecting();
    void beginPicking();
    void endPicking();
    quint32 readPickPixel();
    void drawObject(printableObject *obj, float brightness);
    void drawSupport(CSupportObject *support, float brightness);
    // The footprint lies wholly on the platform.
    bool checkPlatform(printableObject *obj) const;
    void drawRodHelper();
    void drawMachine();
    void drawGCode();
    void drawSelection();
    void captureSurfacePoint();
    void dragObject(QMouseEvent *event);
    void zoomToRect();
    int mouseControl(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) const;
    // The framebuffer counts device pixels, the mouse widget pixels: on a
    // HiDPI screen (device pixel ratio 2) a widget pixel is 2 x 2 of them.
    QSize frameSize() const;
    // A widget point (y down) in the coordinates of the last frame (pixels
    // from its bottom left), and the frame pixel under a widget pixel's centre.
    glm::vec2 toFrame(float x, float y) const;
    QPoint framePixel(int x, int y) const;
    QPoint framePixel(QPoint p) const { return framePixel(p.x(), p.y()); }
    void releaseRenderers();
    void frameAtMouse();
    void placeRodHelper();
    bool ensureSupportHelpers(printableObject *obj);
    void refreshScaler();
    void pushFreeAndUploadAll();
    void pushFreeAndRefresh();
    void removeFromScene(printableObject *obj);
    void endGestures();

    QPointer<scene> m_scene;
    profile *m_profile = nullptr;
    CLayerMesh *m_layerMesh = nullptr;
    CTopLayerMesh *m_topLayerMesh = nullptr;
    CTopLayerMesh *m_firstLayerMesh = nullptr;
    int m_iViewMode = viewNormal;
    bool m_bRotation = false;
    bool m_bTranslation = false;
    bool m_bScaling = false;
    bool m_bSupport = false;
    bool m_bDragging = false;
    bool m_bRectZoom = false;
    int m_iSupportControl = 0;
    bool m_bRightPressed = false;
    uint m_uCloneCounter = 0;
    CViewCamera m_camera;
    int m_iMouseX = -1;
    int m_iMouseY = -1;
    int m_viewport[4] = { 0, 0, 0, 0 };
    // Frame pixels per widget pixel across and down, at the last camera set-up.
    glm::vec2 m_frameScale { 1.0f, 1.0f };
    glm::mat4 m_modelView { 0.0f };
    glm::mat4 m_projection { 0.0f };
    float m_overhangMatrix[9] = {};
    // In the overhang pass: the meshes drawn get their faces marked for the
    // current object's rotation and this support-angle cosine.
    bool m_bMarkOverhangs = false;
    float m_overhangCos = 0.0f;
    QPointer<printableObject> m_hovered;
    QPointer<printableObject> m_selected;
    QPointer<printableObject> m_pressed;
    QPointer<printableObject> m_previousSelected;
    CSupportObject *m_hoveredSupport = nullptr;
    QPointer<printableObject> m_supportOwner;
    CRodHelper *m_rodHelper = nullptr;
    bool m_bRodVisible = false;
    QGLShaderProgram *m_objectProgram = nullptr;
    QGLShaderProgram *m_loadProgram = nullptr;
    QGLShaderProgram *m_overhangProgram = nullptr;
    QGLShader *m_shaders[6] = {};
    bool m_bShaders = false;
    bool m_bInitialized = false;
    // No frame is drawn while the split's dialog runs.
    bool m_bHoldFrames = false;
    objectScaler *m_scaler = nullptr;
    objectRotater *m_rotater = nullptr;
    QColor m_modelColors[4];
    QRect m_zoomRect;
    // The support tool's surface point, with the mouse position it was read at.
    glm::vec3 m_surfacePoint { 0.0f };
    QPoint m_surfacePointAt { -1, -1 };
    bool m_bSurfacePoint = false;
    bool m_bSurfaceOnPlatform = false;
    // Where the last frame picked (the mouse position it was drawn for).
    QPoint m_pickedAt { -1, -1 };
    quint64 m_framesDrawn = 0;
};
