#pragma once

#include "changeobject.h"
#include "csceneundohost.h"
#include "csceneundorecorder.h"
#include "gcodelayer.h"

#include <QElapsedTimer>
#include <QList>
#include <QPoint>
#include <QVector>
#include <QWidget>

#include <memory>

class CControlForm;
class CGCode;
class CMultiplyForm;
class CPluginsForm;
class CPopupFormBase;
class CSettingsForm;
class CSettingsForm2;
class CStartEndGCodeForm;
class CSupportForm;
class CSupportObject;
class CToolColumn;
class GLWidget;
class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QSlider;
class QTimer;
class QToolBar;
class QToolButton;
class QUndoStack;
class QWidgetAction;
class profile;
class rotateModelForm;
class scaleModelForm;
class scene;
class translateModelForm;
struct profileLoaderStruct;

// The main window's central widget: the 3D view framed by its tool bars,
// the print-information and model-file labels and the layer slider. It owns
// every popup panel and the G-code loader, shows the toolpath preview in the
// Layers mode, and turns the view's edit announcements into undo commands on
// the main window's stack (it is the commands' host).
class glWidgetContainer : public QWidget, public CSceneUndoHost
{
    Q_OBJECT
public:
    enum toolbarType {
        leftBar = 0,
        topBar1 = 1,
        topBar2 = 2,
        settingsBar = 3,
        modelBar = 4,
        toolsBar = 5,
        gcodeBar = 6,
        videoBar = 7
    };

    explicit glWidgetContainer(QWidget *parent = nullptr);
    ~glWidgetContainer() override;

    void insertAction(toolbarType type, QAction *action);
    void insertTopWidget(QWidget *widget);
    void setScene(scene *s);
    // Once: hands the profile to the view and creates the G-code loader.
    void setProfile(profile *p);
    void setUndoStack(QUndoStack *stack);
    void setPlatformSize(float x, float y, float z);

    GLWidget *getGLWidget() const { return m_pGLWidget; }
    CSupportForm *getSupportForm() const { return m_pSupportForm; }
    CSettingsForm *getSettingsForm() const { return m_pSettingsForm; }
    CStartEndGCodeForm *getStartEndGCodeForm() const { return m_pStartEndGCodeForm; }
    CControlForm *getControlForm() const { return m_pControlForm; }
    CPluginsForm *getPluginsForm() const { return m_pPluginsForm; }
    CMultiplyForm *getMultiplyForm() const { return m_pMultiplyForm; }
    CSettingsForm2 *getSettingsForm2() const { return m_pSettingsForm2; }
    rotateModelForm *getRotateForm() const { return m_pRotateForm; }
    translateModelForm *getTranslateForm() const { return m_pTranslateForm; }
    scaleModelForm *getScaleForm() const { return m_pScaleForm; }
    CGCode *getGCodeLoader() const { return m_pGCode; }
    QLabel *getInfoLabel() const { return m_pInfoLabel; }
    QLabel *getFileNameLabel() const { return m_pFileNameLabel; }
    QSlider *getLayerSlider() const { return m_pLayerSlider; }
    QToolBar *getToolBar(toolbarType type) const;
    QToolBar *getBottomBar() const { return m_pBottomBar; }
    // The left column of bars, scrolled when the window is short.
    CToolColumn *getToolColumn() const { return m_pToolColumn; }
    QMenu *getModeMenu() const { return m_pModeMenu; }
    QToolButton *getModeButton() const { return m_pModeButton; }
    int getViewMode() const { return m_iViewMode; }
    int getModelIndex() const { return m_iModelIndex; }
    // On (the default): the loader writes the layers into the all-layers
    // mesh while it reads, in arrays sized from the file's size beforehand.
    // Off, or when that address space cannot be had: it hands the parsed
    // layers over after reading and they are built here.
    void setLayersWrittenByLoader(bool on) { m_bLoaderWrites = on; }
    const CSceneUndoRecorder &undoRecorder() const { return m_recorder; }

    // Popup rectangles into the application settings (at exit).
    void saveTransformWindowsGeometry();
    // Widest of the left column's bars.
    int getLeftToolBarWidth() const;
    void closeModelChangerDlg();
    void closeLeftBarDlg();
    // Asks before an edit that removes the selected object's supports; true
    // when the edit must not go on.
    bool checkSupport();

    // CSceneUndoHost
    scene *getScene() const override { return m_pScene; }
    QUndoStack *getUndoStack() const override { return m_pUndoStack; }
    printableObject *getSelectedObject() const override;
    printableObject *getMergePartner() const override;
    void selectObject(printableObject *obj) override;
    void updateAllObject() override;
    void updateGL() override;
    void releaseObject(printableObject *obj) override;
    void releaseColumn(CSupportObject *column) override;
    void releaseMesh(mesh *m) override;
    void setStlFileName(const QString &name) override;

signals:
    void ModelOpened(bool bOpened);
    void StartRenderingLayer();
    void StopRenderingLayer(bool bOk);
    void SetProgress(int progress);
    void SetStatusMessage(QString message);
    void UpdatePopupsPos();
    void Setting2Changed(profileLoaderStruct *settings);
    void SaveSettings(QString name);
    void SetSettingsName(QString name);

public slots:
    void setInfoString(int hours, int minutes, double meters, int gram);
    void setLayerCount(int layerCount);
    void setInfo(const QString &str);
    void updateLayerView(bool bStart);
    void setPathCount(int pathCount);
    void addGCodeLayer(GCodeLayer *pLayer);
    // A layer the loader has written into the all-layers mesh itself.
    void addBuiltLayer(int number, int segments);
    void errorAddingGCode(const QString &text);
    void setProgress(int progress);
    void setStatusMessage(QString mes);
    void renderingLayerDone();
    void sliceStart();
    void sliceDone(bool bOk);

    void changeModel(ChangeObject type, float x, float y, float z, char axis);
    void changeObjectCount(ChangeObject type, uint curClone, printableObject *pObj);
    void changeSupport(bool bAdd, printableObject *pObj, CSupportObject *pSupObj);
    void changeSplitModel(QVector<printableObject *> pObj, QVector<int> objPosInArray);
    void prepareAddingObject();
    void prepareSupportChange();

    void modelIndexChanged(int index);
    void showContextMenu(const QPoint &point, bool bFull, bool bMerge);
    void rectZoomingDone();
    // Toggle the printer control and plug-ins popups; nothing of the
    // container opens them, so whoever does goes through these to keep one
    // left-bar popup at a time.
    void onControl();
    void onPlugins();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void onViewMode();
    void onSetCurLayer(int val);
    void onRotateModel();
    void onRotateModel90();
    void onTranslateModel();
    void onScaleModel();
    void onMultiply();
    void onSplit();
    void onDelete();
    void onClearPlatform();
    void onMergeDualExtrusion();
    void onSupport();
    void updatePopupsPos();
    void onSettings();
    void onStartEndGCode();
    void showPendingLayer();
    // After every step on the undo stack, undo and redo included: the file
    // label and the model tools follow the platform and the selection (the
    // steps draw their own frames).
    void followStep();

private:
    QToolBar *createBar(const QString &title, Qt::Orientation orientation);
    QAction *createAction(const QString &text, const QString &icon, bool checkable,
                          const QString &toolTip = QString());
    void createBottomBar();
    void createModeToolButtonWithMenu();
    void createToolsBar();
    void createLeftBars();
    void createTopWidgetsSetLayout();
    void connectSlots();
    void connectGlwidgetSlots();
    void createPopupWindows();
    void placePopup(CPopupFormBase *popup, const QRect &saved);
    // Runs the toggle slot of a modeless popup.
    void togglePopup(CPopupFormBase *popup);
    void setModelActionsEnabled(bool enabled);
    void setButtonEnable(bool enabled);
    // Stops a running preview load and waits for its thread; what it had
    // posted and not yet delivered is dropped.
    void stopLoader();
    // Sizes the all-layers mesh for the G-code file so the loader can write
    // into it while reading; false when it is not to or cannot.
    bool prepareLoaderWriting();
    bool frameWouldDelayTheEnd(int loaded) const;
    void clearToolpaths();
    // The information label: the engine's text and the layer view's notice.
    void showInfo();
    // Says that the G-code of the last run is gone, when one was expected.
    void reportMissingGCode();

    QUndoStack *m_pUndoStack = nullptr;
    QToolBar *m_pBottomBar = nullptr;
    CToolColumn *m_pToolColumn = nullptr;
    QToolBar *m_pToolsBar = nullptr;
    QToolBar *m_pSettingsBar = nullptr;
    QToolBar *m_pLeftBar = nullptr;
    QToolBar *m_pTopBar1 = nullptr;
    QToolBar *m_pTopBar2 = nullptr;
    QToolBar *m_pModelBar = nullptr;
    QToolBar *m_pGcodeBar = nullptr;
    QToolBar *m_pVideoBar = nullptr;
    QAction *m_pSettingsAction = nullptr;
    QAction *m_pStartEndGCodeAction = nullptr;
    QAction *m_pTranslateAction = nullptr;
    QAction *m_pScaleAction = nullptr;
    QAction *m_pRotateAction = nullptr;
    QAction *m_pRotate90X = nullptr;
    QAction *m_pRotate90Y = nullptr;
    QAction *m_pRotate90Z = nullptr;
    QAction *m_pMultiplyAction = nullptr;
    QAction *m_pSplitAction = nullptr;
    QAction *m_pDeleteAction = nullptr;
    QAction *m_pClearAction = nullptr;
    QAction *m_pMergeAction = nullptr;
    QAction *m_pSupportAction = nullptr;
    QWidgetAction *m_pModeWidgetAction = nullptr;
    QAction *m_pIsometricAction = nullptr;
    QAction *m_pTopAction = nullptr;
    QAction *m_pBottomAction = nullptr;
    QAction *m_pRightAction = nullptr;
    QAction *m_pLeftAction = nullptr;
    QAction *m_pFrontAction = nullptr;
    QAction *m_pBehindAction = nullptr;
    QAction *m_pZoomPlusAction = nullptr;
    QAction *m_pZoomMinusAction = nullptr;
    QAction *m_pZoomAction = nullptr;
    QMenu *m_pModeMenu = nullptr;
    QToolButton *m_pModeButton = nullptr;
    QAction *m_pNormalMode = nullptr;
    QAction *m_pOverhangMode = nullptr;
    QAction *m_pTransparentMode = nullptr;
    QAction *m_pXRayMode = nullptr;
    QAction *m_pLayersMode = nullptr;
    GLWidget *m_pGLWidget = nullptr;
    scene *m_pScene = nullptr;
    profile *m_pProfile = nullptr;
    CGCode *m_pGCode = nullptr;
    bool m_bSlicing = false;
    // The last engine run ended with G-code for the layer view to load.
    bool m_bGCodeExpected = false;
    // The engine's print information and, below it, why the layer view is
    // empty when it should not be.
    QString m_sSliceInfo;
    QString m_sLayerNotice;
    int m_iViewMode = 0;
    bool m_bTranslateOpen = false;
    bool m_bRotateOpen = false;
    bool m_bScaleOpen = false;
    bool m_bSupportOpen = false;
    bool m_bControlOpen = false;
    bool m_bPluginsOpen = false;
    bool m_bStartEndGCodeOpen = false;
    int m_iModelIndex = -1;
    QLabel *m_pInfoLabel = nullptr;
    QSlider *m_pLayerSlider = nullptr;
    QHBoxLayout *m_pTopLayout = nullptr;
    rotateModelForm *m_pRotateForm = nullptr;
    translateModelForm *m_pTranslateForm = nullptr;
    scaleModelForm *m_pScaleForm = nullptr;
    CSupportForm *m_pSupportForm = nullptr;
    CSettingsForm *m_pSettingsForm = nullptr;
    CControlForm *m_pControlForm = nullptr;
    CStartEndGCodeForm *m_pStartEndGCodeForm = nullptr;
    CPluginsForm *m_pPluginsForm = nullptr;
    CMultiplyForm *m_pMultiplyForm = nullptr;
    CSettingsForm2 *m_pSettingsForm2 = nullptr;
    QList<QAction *> m_toolList;
    QLabel *m_pFileNameLabel = nullptr;
    CSceneUndoRecorder m_recorder;
    // A preview load is running: started, not yet reported as ended.
    bool m_bRendering = false;
    // Layers handed over during a load are shown at most a few times a
    // second; each frame redraws everything loaded so far.
    QTimer *m_pLayerTimer = nullptr;
    int m_iPendingLayer = -1;
    // Since the load started; and what the last frame of it cost per layer.
    QElapsedTimer m_loadClock;
    double m_dFrameMsPerLayer = 0.0;
    bool m_bLoaderWrites = true;
};
