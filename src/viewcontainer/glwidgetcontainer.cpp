/*
 * Builds the main work area: the 3D view in the middle, a scrolling column of tool bars on the
 * left, a row of bars and labels above and the view buttons below. The constructor makes the bars
 * and actions first, then lays them out around the new view, and connects them last. View buttons
 * go straight to the GLWidget, while edits reported by the view are handed to m_recorder. The
 * selection is kept in the view, and the container asks for it when needed. setProfile creates the
 * G-code object, whose signals lead back here.
 */
#include "glwidgetcontainer.h"

#include "cgcode.h"
#include "cglobalsettings.h"
#include "controlform.h"
#include "csettingsform.h"
#include "csettingsform2.h"
#include "cstartendgcodeform.h"
#include "csupportobject.h"
#include "ctoolcolumn.h"
#include "glwidget.h"
#include "glwidgetcontainer_p.h"
#include "multiplyform.h"
#include "pluginsform.h"
#include "printableobject.h"
#include "profile.h"
#include "rotatemodelform.h"
#include "scalemodelform.h"
#include "scene.h"
#include "supportform.h"
#include "translatemodelform.h"
#include "vcresources.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWidgetAction>

using namespace GLWidgetContainerPrivate;

namespace {

// Made without a parent; the layout it is added to gives it to the widget that the layout manages.
QFrame *line(const char *name, QFrame::Shape shape)
{
    auto *frame = new QFrame;
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameShape(shape);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

// The bar alone in a row that centres it in the left column.
QHBoxLayout *centred(QWidget *bar)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(bar, 0, Qt::AlignHCenter);
    return row;
}

// How often the layers handed over during a load are drawn: each frame
// draws everything loaded so far, so frames are few while the load runs.
constexpr int kLayerFrameMs = 300;

} // namespace

glWidgetContainer::glWidgetContainer(QWidget *parent)
    : QWidget(parent, Qt::WindowFlags()), m_recorder(this)
{
    // Comes before the bars, whose actions fetch their icons with image().
    vcInitResources();
    createBottomBar();
    createToolsBar();
    createLeftBars();
    m_pTopBar1 = createBar(QString(), Qt::Horizontal);
    m_pTopBar2 = createBar(QString(), Qt::Horizontal);
    // Needs the bars made above, because it places them, and creates m_pGLWidget, which
    // connectGlwidgetSlots uses.
    createTopWidgetsSetLayout();
    connectSlots();
    connectGlwidgetSlots();
    createPopupWindows();
    setButtonEnable(true);

    m_pLayerTimer = new QTimer(this);
    // Each start gives one call of showPendingLayer, so the timer does not keep ticking when no
    // layers arrive.
    m_pLayerTimer->setSingleShot(true);
    m_pLayerTimer->setInterval(kLayerFrameMs);
    connect(m_pLayerTimer, &QTimer::timeout, this, &glWidgetContainer::showPendingLayer);

    // Delayed because the popups are placed by the width of the tool bars, which is known only
    // after the layout has run. With this as context, the call is dropped if the container is gone
    // by then.
    QTimer::singleShot(500, this, &glWidgetContainer::updatePopupsPos);
}

glWidgetContainer::~glWidgetContainer()
{
    // The loader thread is stopped, woken and joined before anything goes;
    // nothing it posted is delivered afterwards.
    stopLoader();
    // Deleting a null pointer does nothing, so forms that were not created need no test. A form
    // that is a child of this widget removes itself from its parent, so it is not deleted a second
    // time.
    delete m_pRotateForm;
    delete m_pScaleForm;
    delete m_pTranslateForm;
    delete m_pSupportForm;
    // Created without a parent in setProfile, so it has to be deleted by hand.
    delete m_pGCode;
    m_pGCode = nullptr;
    delete m_pSettingsForm;
    delete m_pControlForm;
    delete m_pStartEndGCodeForm;
    delete m_pPluginsForm;
    delete m_pMultiplyForm;
    delete m_pSettingsForm2;
    m_toolList.clear();
}

// ---- construction -----------------------------------------------------------

QToolBar *glWidgetContainer::createBar(const QString &title, Qt::Orientation orientation)
{
    // A bar with a title starts with a label as its header; an empty title gives a bar without
    // one.
    auto *bar = new QToolBar(this);
    bar->setMovable(false);
    bar->setOrientation(orientation);
    bar->setWindowFlags(Qt::WindowFlags());
    if (!title.isEmpty()) {
        auto *header = new QLabel(title);
        header->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        // One and a half icon heights: 36 pixels for icons of 24.
        header->setFixedHeight(int(bar->iconSize().height() * 1.5));
        bar->addWidget(header);
    }
    return bar;
}

QAction *glWidgetContainer::createAction(const QString &text, const QString &icon, bool checkable,
                                         const QString &toolTip)
{
    // The container owns the action, so it can sit in several bars or menus, or in none, without
    // being deleted with them.
    auto *action = new QAction(text, this);
    // An empty tool tip falls back to the text.
    action->setToolTip(toolTip.isEmpty() ? text : toolTip);
    if (!icon.isEmpty())
        action->setIcon(image(icon));
    action->setCheckable(checkable);
    return action;
}

void glWidgetContainer::createBottomBar()
{
    m_pBottomBar = new QToolBar(this);
    m_pBottomBar->setMovable(false);
    m_pBottomBar->layout()->setContentsMargins(0, 0, 0, 0);

    // Has to run before the bar is filled, since it creates m_pModeWidgetAction.
    createModeToolButtonWithMenu();
    m_pIsometricAction = createAction(tr("Isometric view"), "isometricview.png", false);
    m_pFrontAction = createAction(tr("Front view"), "frontview.png", false);
    m_pRightAction = createAction(tr("Right view"), "rightview.png", false);
    m_pLeftAction = createAction(tr("Left view"), "leftview.png", false);
    m_pTopAction = createAction(tr("Top view"), "topview.png", false);
    m_pBottomAction = createAction(tr("Bottom view"), "bottomview.png", false);
    m_pBehindAction = createAction(tr("Behind view"), "behindview.png", false);
    m_pZoomPlusAction = createAction(tr("Zoom +"), "zoom_pl.png", false);
    m_pZoomMinusAction = createAction(tr("Zoom -"), "zoom_mn.png", false);
    // The only checkable action here: it stays pressed while a rectangle is being drawn, until
    // rectZoomingDone releases it.
    m_pZoomAction = createAction(tr("Zoom"), "zoom_rect.png", true);

    m_pBottomBar->addSeparator();
    m_pBottomBar->addAction(m_pModeWidgetAction);
    for (QAction *a : { m_pIsometricAction, m_pFrontAction, m_pRightAction, m_pLeftAction,
                        m_pTopAction, m_pBottomAction, m_pBehindAction, m_pZoomPlusAction,
                        m_pZoomMinusAction, m_pZoomAction }) {
        // A separator goes before each action and one more after the last, so the buttons are
        // framed at both ends.
        m_pBottomBar->addSeparator();
        m_pBottomBar->addAction(a);
    }
    m_pBottomBar->addSeparator();
}

void glWidgetContainer::createModeToolButtonWithMenu()
{
    m_pModeMenu = new QMenu(this);
    m_pNormalMode = createAction(tr("Normal"), "modeview.png", false);
    m_pOverhangMode = createAction(tr("Overhang"), "over.png", false);
    m_pTransparentMode = createAction(tr("Transparent"), "transparent.png", false);
    m_pXRayMode = createAction(tr("X-Ray"), "x-ray.png", false);
    m_pLayersMode = createAction(tr("Layers"), "layer.png", false);
    for (QAction *a :
         { m_pNormalMode, m_pOverhangMode, m_pTransparentMode, m_pXRayMode, m_pLayersMode })
        m_pModeMenu->addAction(a);

    // Owned by the widget action below, which deletes its default widget.
    m_pModeButton = new QToolButton;
    m_pModeButton->setMenu(m_pModeMenu);
    // A click opens the menu at once; the button has no action of its own.
    m_pModeButton->setPopupMode(QToolButton::InstantPopup);
    m_pModeButton->setText(tr("View mode"));
    m_pModeButton->setToolTip(tr("View mode"));
    m_pModeButton->setIcon(image("modeview.png"));
    // A tool bar takes actions, so the button is wrapped in one and can be added like the others.
    m_pModeWidgetAction = new QWidgetAction(this);
    m_pModeWidgetAction->setDefaultWidget(m_pModeButton);
}

void glWidgetContainer::createToolsBar()
{
    m_pToolsBar = createBar(tr("Tools"), Qt::Vertical);
    m_pScaleAction = createAction(tr("Scale"), "scale.png", true);
    m_pRotateAction = createAction(tr("rotation"), "rotation.png", true);
    m_pMultiplyAction = createAction(tr("Multiply"), "mul.png", false);
    m_pSplitAction = createAction(tr("Split"), "div.png", false);
    m_pSupportAction = createAction(tr("Support"), "support.png", true);
    m_pDeleteAction = createAction(tr("Delete"), "delete.png", false, tr("Delete selected model"));
    for (QAction *a : { m_pScaleAction, m_pRotateAction, m_pMultiplyAction, m_pSplitAction,
                        m_pSupportAction, m_pDeleteAction })
        m_pToolsBar->addAction(a);

    m_pLayerSlider = new QSlider;
    QAction *sliderAction = m_pToolsBar->addWidget(m_pLayerSlider);
    // A widget in a tool bar is shown and hidden through its action; hiding the slider itself
    // would not last, as the bar manages its visibility.
    sliderAction->setVisible(false);

    // This action and those below are created here but not put into the tools bar.
    m_pTranslateAction = createAction(tr("Translation"), "translation.png", true);
    m_pRotate90X = createAction(tr("90<sup>0</sup> x"), "rotation_90X.png", false);
    m_pRotate90Y = createAction(tr("90<sup>0</sup> y"), "rotation_90Y.png", false);
    m_pRotate90Z = createAction(tr("90<sup>0</sup> z"), "rotation_90Z.png", false);
    m_pClearAction = createAction(tr("Clear platform"), "clear.png", false);
    m_pMergeAction = createAction(tr("Dual extrusion merge"), QString(), false);

    // The slider's action is a local variable, so this list is what keeps it reachable: it is the
    // last entry, at index 7. Keep the order in mind when adding a tool, as an entry put before it
    // shifts that index.
    m_toolList << m_pScaleAction << m_pRotateAction << m_pMultiplyAction << m_pSplitAction
               << m_pSupportAction << m_pDeleteAction << m_pMergeAction << sliderAction;
}

void glWidgetContainer::createLeftBars()
{
    m_pSettingsBar = createBar(tr("Settings"), Qt::Vertical);
    m_pSettingsAction = createAction(tr("Settings"), "settings.png", true);
    m_pStartEndGCodeAction = createAction(tr("Start/End G-Code"), "startendgcode.png", true);
    m_pSettingsBar->addAction(m_pSettingsAction);
    m_pSettingsBar->addAction(m_pStartEndGCodeAction);

    // These four bars hold no actions yet, the first of them not even a title; insertAction fills
    // them by bar type.
    m_pLeftBar = createBar(QString(), Qt::Vertical);
    m_pModelBar = createBar(tr("Model"), Qt::Vertical);
    m_pGcodeBar = createBar(tr("Gcode"), Qt::Vertical);
    m_pVideoBar = createBar(tr("Video"), Qt::Vertical);
}

void glWidgetContainer::createTopWidgetsSetLayout()
{
    // The labels get their parent when they join the top row.
    m_pInfoLabel = new QLabel;
    m_pFileNameLabel = new QLabel;

    // The row has a widget of its own: the 3D view is a native window, and
    // widgets beside it would be native windows too, whose labels leave
    // their old text on screen when it changes or they move.
    auto *topRow = new QWidget(this);
    m_pTopLayout = new QHBoxLayout(topRow);
    m_pTopLayout->setContentsMargins(0, 0, 0, 0);
    m_pTopLayout->setSpacing(10);
    m_pTopLayout->addWidget(line("vline_1", QFrame::VLine));
    m_pTopLayout->addWidget(m_pTopBar1);
    m_pTopLayout->addWidget(line("vline_2", QFrame::VLine));
    m_pTopLayout->addWidget(m_pTopBar2);
    m_pTopLayout->addWidget(line("vline_3", QFrame::VLine));
    m_pTopLayout->addWidget(m_pFileNameLabel);
    m_pTopLayout->addWidget(m_pInfoLabel);
    // Takes up the spare width, so the bars and labels stay at the left.
    m_pTopLayout->addStretch(0);

    m_pGLWidget = new GLWidget(this);
    m_pGLWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    // The stretches on both sides keep the bottom bar centred below the view.
    bottom->addStretch();
    bottom->addWidget(m_pBottomBar);
    bottom->addStretch();

    // Left without a parent because CToolColumn installs it on its own contents widget; a layout
    // can belong to one widget only.
    auto *left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addLayout(centred(m_pLeftBar));
    left->addWidget(line("line_1", QFrame::HLine));
    left->addLayout(centred(m_pSettingsBar));
    left->addWidget(line("line_2", QFrame::HLine));
    left->addLayout(centred(m_pModelBar));
    left->addWidget(line("line_3", QFrame::HLine));
    left->addLayout(centred(m_pToolsBar));
    left->addWidget(line("line_4", QFrame::HLine));
    left->addLayout(centred(m_pGcodeBar));
    left->addWidget(line("line_5", QFrame::HLine));
    left->addLayout(centred(m_pVideoBar));
    left->addWidget(line("line_6", QFrame::HLine));
    // Pushes the bars to the top when the column is taller than they are.
    left->addStretch(0);

    auto *centre = new QVBoxLayout;
    centre->setContentsMargins(0, 0, 0, 0);
    centre->setSpacing(0);
    centre->addWidget(topRow);
    centre->addWidget(m_pGLWidget);
    centre->addLayout(bottom);

    auto *main = new QHBoxLayout;
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    m_pToolColumn = new CToolColumn(left, this);
    main->addWidget(m_pToolColumn);
    // The tool column has a fixed width policy and the view an expanding one, so extra window
    // width goes to the view.
    main->addLayout(centre);
    setLayout(main);
}

void glWidgetContainer::connectSlots()
{
    // triggered comes from the user's click and not from setChecked, so code can press or release
    // these actions without running their slots.
    for (QAction *a :
         { m_pNormalMode, m_pOverhangMode, m_pTransparentMode, m_pXRayMode, m_pLayersMode })
        connect(a, &QAction::triggered, this, &glWidgetContainer::onViewMode);
    connect(m_pTranslateAction, &QAction::triggered, this, &glWidgetContainer::onTranslateModel);
    connect(m_pScaleAction, &QAction::triggered, this, &glWidgetContainer::onScaleModel);
    connect(m_pRotateAction, &QAction::triggered, this, &glWidgetContainer::onRotateModel);
    connect(m_pSupportAction, &QAction::triggered, this, &glWidgetContainer::onSupport);
    connect(m_pMultiplyAction, &QAction::triggered, this, &glWidgetContainer::onMultiply);
    connect(m_pSplitAction, &QAction::triggered, this, &glWidgetContainer::onSplit);
    connect(m_pDeleteAction, &QAction::triggered, this, &glWidgetContainer::onDelete);
    connect(m_pClearAction, &QAction::triggered, this, &glWidgetContainer::onClearPlatform);
    connect(m_pMergeAction, &QAction::triggered, this, &glWidgetContainer::onMergeDualExtrusion);
    // Unlike triggered, valueChanged is also emitted when the program moves the slider, so
    // onSetCurLayer runs in that case too.
    connect(m_pLayerSlider, &QSlider::valueChanged, this, &glWidgetContainer::onSetCurLayer);
    connect(m_pSettingsAction, &QAction::triggered, this, &glWidgetContainer::onSettings);
    connect(m_pStartEndGCodeAction, &QAction::triggered, this, &glWidgetContainer::onStartEndGCode);
}

void glWidgetContainer::connectGlwidgetSlots()
{
    GLWidget *v = m_pGLWidget;
    // The isometric button is the view's reset.
    connect(m_pIsometricAction, &QAction::triggered, v, &GLWidget::onResetView);
    connect(m_pTopAction, &QAction::triggered, v, &GLWidget::onTopView);
    connect(m_pBottomAction, &QAction::triggered, v, &GLWidget::onBottomView);
    connect(m_pRightAction, &QAction::triggered, v, &GLWidget::onRightView);
    connect(m_pLeftAction, &QAction::triggered, v, &GLWidget::onLeftView);
    connect(m_pFrontAction, &QAction::triggered, v, &GLWidget::onFrontView);
    connect(m_pBehindAction, &QAction::triggered, v, &GLWidget::onBehindView);
    connect(m_pZoomPlusAction, &QAction::triggered, v, &GLWidget::onZoomPlus);
    connect(m_pZoomMinusAction, &QAction::triggered, v, &GLWidget::onZoomMinus);
    connect(m_pZoomAction, &QAction::triggered, v, &GLWidget::onZoomRect);

    // From here on the direction is reversed: the view reports and the container acts. The signals
    // about changed models, counts and supports end in the forwarding slots at the bottom, which
    // pass them to m_recorder.
    connect(v, &GLWidget::ShowContextMenu, this, &glWidgetContainer::showContextMenu);
    connect(v, &GLWidget::ChangeModel, this, &glWidgetContainer::changeModel);
    connect(v, &GLWidget::ChangeObjectCount, this, &glWidgetContainer::changeObjectCount);
    connect(v, &GLWidget::SplitModel, this, &glWidgetContainer::changeSplitModel);
    connect(v, &GLWidget::ChangeSupport, this, &glWidgetContainer::changeSupport);
    connect(v, &GLWidget::PrepareAddingObgect, this, &glWidgetContainer::prepareAddingObject);
    connect(v, &GLWidget::PrepareSupportChange, this, &glWidgetContainer::prepareSupportChange);
    connect(v, &GLWidget::RectZoomingDone, this, &glWidgetContainer::rectZoomingDone);
}

void glWidgetContainer::setButtonEnable(bool) { }

// ---- operations for the main window -----------------------------------------

void glWidgetContainer::insertAction(toolbarType type, QAction *action)
{
    // A type without a bar is ignored, and the action then appears nowhere. The bar does not take
    // ownership of the action.
    QToolBar *bar = getToolBar(type);
    if (!bar)
        return;
    if (type == leftBar)
        bar->setWindowFlags(bar->windowFlags() | Qt::WindowStaysOnTopHint);
    bar->addAction(action);
}

QToolBar *glWidgetContainer::getToolBar(toolbarType type) const
{
    switch (type) {
    case leftBar:
        return m_pLeftBar;
    case topBar1:
        return m_pTopBar1;
    case topBar2:
        return m_pTopBar2;
    case settingsBar:
        return m_pSettingsBar;
    case modelBar:
        return m_pModelBar;
    case toolsBar:
        return m_pToolsBar;
    case gcodeBar:
        return m_pGcodeBar;
    case videoBar:
        return m_pVideoBar;
    }
    // Reached only by a value outside the enum. Without a default branch a compiler can warn when
    // a new bar type is not handled above.
    return nullptr;
}

void glWidgetContainer::insertTopWidget(QWidget *widget)
{
    // Added behind the stretch that ends the row, so the widget stands at the right, away from the
    // labels.
    m_pTopLayout->addWidget(widget);
}

void glWidgetContainer::setScene(scene *s)
{
    m_pScene = s;
    m_pGLWidget->setScene(s);
    // A new scene starts with no model selected, which -1 stands for.
    modelIndexChanged(-1);
}

void glWidgetContainer::setProfile(profile *p)
{
    // The first profile stays: once m_pGCode exists, later calls change nothing, so its signals
    // are not connected twice.
    if (!p || m_pGCode)
        return;
    m_pProfile = p;
    m_pGLWidget->setProfile(p);
    m_pGCode = new CGCode(p);
    // These are automatic connections: a signal emitted from the G-code thread is queued and its
    // slot runs in the thread of this widget, where it may touch widgets.
    connect(m_pGCode, &CGCode::SetPathCount, this, &glWidgetContainer::setPathCount);
    connect(m_pGCode, &CGCode::SetGCodeLayer, this, &glWidgetContainer::addGCodeLayer);
    connect(m_pGCode, &CGCode::SetBuiltLayer, this, &glWidgetContainer::addBuiltLayer);
    connect(m_pGCode, &CGCode::SetProgress, this, &glWidgetContainer::setProgress);
    connect(m_pGCode, &CGCode::SetStatusMessage, this, &glWidgetContainer::setStatusMessage);
    connect(m_pGCode, &QThread::finished, this, &glWidgetContainer::renderingLayerDone);
    // A static member shared by all popups, so one assignment reaches every form.
    CPopupFormBase::m_bUsingStyle = p->isUsingStyle();
}

void glWidgetContainer::setUndoStack(QUndoStack *stack)
{
    // Cuts every connection from the old stack to this widget; otherwise steps on that stack would
    // still call followStep. A null stack just ends the following.
    if (m_pUndoStack)
        disconnect(m_pUndoStack, nullptr, this, nullptr);
    m_pUndoStack = stack;
    if (stack)
        connect(stack, &QUndoStack::indexChanged, this, &glWidgetContainer::followStep);
}

void glWidgetContainer::followStep()
{
    // A step may have changed the places of the objects in the scene, so the index is looked up
    // again from the selected object instead of being remembered. Without a scene it is -1.
    modelIndexChanged(m_pScene ? m_pScene->indexOfObject(getSelectedObject()) : -1);
}

void glWidgetContainer::setPlatformSize(float x, float y, float z)
{
    m_pGLWidget->setMachineSize(x, y, z);
    // The list type is written out because the pointers have different classes, and only the named
    // base lets them share one list.
    for (modelTransform *t : std::initializer_list<modelTransform *> { m_pRotateForm, m_pScaleForm,
                                                                       m_pTranslateForm }) {
        if (t)
            t->setPlatformSize(x, y, z);
    }
    // Draws the view again once the size has reached the view and the forms.
    m_pGLWidget->updateGL();
}

void glWidgetContainer::saveTransformWindowsGeometry()
{
    // Each form is stored under its own key. SettingsForm belongs to m_pSettingsForm2;
    // m_pSettingsForm is not saved here.
    const std::pair<CGlobalSettings::formType, QWidget *> forms[] = {
        { CGlobalSettings::RotationForm, m_pRotateForm },
        { CGlobalSettings::ScaleForm, m_pScaleForm },
        { CGlobalSettings::TranslationForm, m_pTranslateForm },
        { CGlobalSettings::SupportForm, m_pSupportForm },
        { CGlobalSettings::SettingsForm, m_pSettingsForm2 },
        { CGlobalSettings::ControlForm, m_pControlForm },
        { CGlobalSettings::PluginsForm, m_pPluginsForm },
        { CGlobalSettings::MultiplyForm, m_pMultiplyForm },
        { CGlobalSettings::StartEndGCodeForm, m_pStartEndGCodeForm },
    };
    for (const auto &f : forms) {
        // A form that does not exist is skipped, so its stored rectangle stays as it was.
        if (f.second)
            CGlobalSettings::setFormRect(f.first, f.second->geometry());
    }
}

int glWidgetContainer::getLeftToolBarWidth() const
{
    // The widest of the six bars in the left column: widths of 40, 52 and 48 give 52. The scroll
    // bar of the column is not counted.
    int width = 0;
    for (QToolBar *bar :
         { m_pToolsBar, m_pSettingsBar, m_pLeftBar, m_pModelBar, m_pGcodeBar, m_pVideoBar }) {
        if (bar)
            width = std::max(width, bar->width());
    }
    return width;
}

void glWidgetContainer::updatePopupsPos()
{
    // Measured once, so all popups get the same width.
    const int width = getLeftToolBarWidth();
    for (CPopupFormBase *p : std::initializer_list<CPopupFormBase *> {
             m_pRotateForm, m_pTranslateForm, m_pScaleForm, m_pSupportForm, m_pSettingsForm2,
             m_pControlForm, m_pStartEndGCodeForm, m_pPluginsForm, m_pMultiplyForm }) {
        if (p)
            p->setToolbarWidth(width);
    }
}

void glWidgetContainer::resizeEvent(QResizeEvent *)
{
    // Only announces the new size; the popups are not moved from here.
    emit UpdatePopupsPos();
}

void glWidgetContainer::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
}

void glWidgetContainer::rectZoomingDone()
{
    // Does not emit triggered, so the view is not told to start or stop zooming again.
    m_pZoomAction->setChecked(false);
}

// ---- the undo commands' host --------------------------------------------------

printableObject *glWidgetContainer::getSelectedObject() const
{
    return m_pGLWidget->getSelectedObject();
}

printableObject *glWidgetContainer::getMergePartner() const
{
    // The partner is the object that was selected before the current one.
    return m_pGLWidget->getPreviousSelectedObject();
}

void glWidgetContainer::selectObject(printableObject *obj)
{
    m_pGLWidget->selectObject(obj);
    // Clearing the selection is passed on here as index -1; for an object this function stops at
    // telling the view.
    if (!obj)
        modelIndexChanged(-1);
}

void glWidgetContainer::updateAllObject()
{
    m_pGLWidget->updateAllObject();
}

void glWidgetContainer::updateGL()
{
    m_pGLWidget->updateGL();
}

void glWidgetContainer::releaseObject(printableObject *obj)
{
    m_pGLWidget->releaseObject(obj);
}

void glWidgetContainer::releaseColumn(CSupportObject *column)
{
    m_pGLWidget->releaseColumn(column);
}

void glWidgetContainer::releaseMesh(mesh *m)
{
    m_pGLWidget->releaseMesh(m);
}

void glWidgetContainer::setStlFileName(const QString &name)
{
    // Shows the name without its folders: models/part.stl becomes part.stl. A backslash counts
    // only if there is no slash at all, and a name with neither is shown whole.
    int cut = name.lastIndexOf(QLatin1Char('/'));
    if (cut < 0)
        cut = name.lastIndexOf(QLatin1Char('\\'));
    m_pFileNameLabel->setText(cut < 0 ? name : name.mid(cut + 1));
}

void glWidgetContainer::changeModel(ChangeObject type, float x, float y, float z, char axis)
{
    // This slot and those below take the view's reports and add nothing of their own; what becomes
    // of a change is decided in m_recorder.
    m_recorder.changeModel(type, x, y, z, axis);
}

void glWidgetContainer::changeObjectCount(ChangeObject type, uint curClone, printableObject *pObj)
{
    m_recorder.changeObjectCount(type, curClone, pObj);
}

void glWidgetContainer::changeSupport(bool bAdd, printableObject *pObj, CSupportObject *pSupObj)
{
    m_recorder.changeSupport(bAdd, pObj, pSupObj);
}

void glWidgetContainer::changeSplitModel(QVector<printableObject *> pObj,
                                         QVector<int> objPosInArray)
{
    m_recorder.changeSplitModel(pObj, objPosInArray);
}

void glWidgetContainer::prepareAddingObject()
{
    m_recorder.prepareAddingObject();
}

void glWidgetContainer::prepareSupportChange()
{
    m_recorder.prepareSupportChange();
}
