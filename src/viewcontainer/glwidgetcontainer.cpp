#include "glwidgetcontainer.h"

#include "cgcode.h"
#include "cgcodereader.h"
#include "cglobalsettings.h"
#include "changedeletesupport.h"
#include "clayermesh.h"
#include "controlform.h"
#include "csettingsform.h"
#include "csettingsform2.h"
#include "cstartendgcodeform.h"
#include "csupportobject.h"
#include "ctoplayermesh.h"
#include "glwidget.h"
#include "multiplyform.h"
#include "pluginsform.h"
#include "printableobject.h"
#include "profile.h"
#include "profilewatcher.h"
#include "rotatemodelform.h"
#include "scalemodelform.h"
#include "scene.h"
#include "settingsrecords.h"
#include "supportform.h"
#include "translatemodelform.h"
#include "vcresources.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDesktopWidget>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

const char *const kImages = ":/new/prefix/Images/";

QIcon image(const QString &name)
{
    return QIcon(QString::fromLatin1(kImages) + name);
}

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

// A saved rectangle is of use only where the user can reach the popup's
// title band: screens change between runs (a monitor unplugged, a smaller
// resolution), and a popup restored off every screen could not be dragged
// back. Anything else counts as nothing saved.
QRect savedRect(CGlobalSettings::formType type)
{
    const QRect r = CGlobalSettings::getFormRect(type);
    if (r.width() <= 0 || r.height() <= 0)
        return QRect();
    const QPoint grip(r.x() + r.width() / 2, r.y() + std::min(r.height(), 33) / 2);
    for (const QScreen *s : QGuiApplication::screens()) {
        if (s->geometry().contains(grip))
            return r;
    }
    return QRect();
}

// How often the layers handed over during a load are drawn: each frame
// draws everything loaded so far, so frames are few while the load runs.
constexpr int kLayerFrameMs = 300;

} // namespace

glWidgetContainer::glWidgetContainer(QWidget *parent)
    : QWidget(parent, Qt::WindowFlags()), m_recorder(this)
{
    vcInitResources();
    createBottomBar();
    createToolsBar();
    createLeftBars();
    m_pTopBar1 = createBar(QString(), Qt::Horizontal);
    m_pTopBar2 = createBar(QString(), Qt::Horizontal);
    createTopWidgetsSetLayout();
    connectSlots();
    connectGlwidgetSlots();
    createPopupWindows();
    setButtonEnable(true);

    m_pLayerTimer = new QTimer(this);
    m_pLayerTimer->setSingleShot(true);
    m_pLayerTimer->setInterval(kLayerFrameMs);
    connect(m_pLayerTimer, &QTimer::timeout, this, &glWidgetContainer::showPendingLayer);

    QTimer::singleShot(500, this, &glWidgetContainer::updatePopupsPos);
}

glWidgetContainer::~glWidgetContainer()
{
    // The loader thread is stopped, woken and joined before anything goes;
    // nothing it posted is delivered afterwards.
    stopLoader();
    delete m_pRotateForm;
    delete m_pScaleForm;
    delete m_pTranslateForm;
    delete m_pSupportForm;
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
    auto *bar = new QToolBar(this);
    bar->setMovable(false);
    bar->setOrientation(orientation);
    bar->setWindowFlags(Qt::WindowFlags());
    if (!title.isEmpty()) {
        auto *header = new QLabel(title);
        header->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        header->setFixedHeight(int(bar->iconSize().height() * 1.5));
        bar->addWidget(header);
    }
    return bar;
}

QAction *glWidgetContainer::createAction(const QString &text, const QString &icon, bool checkable,
                                         const QString &toolTip)
{
    auto *action = new QAction(text, this);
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
    m_pZoomAction = createAction(tr("Zoom"), "zoom_rect.png", true);

    m_pBottomBar->addSeparator();
    m_pBottomBar->addAction(m_pModeWidgetAction);
    for (QAction *a : { m_pIsometricAction, m_pFrontAction, m_pRightAction, m_pLeftAction,
                        m_pTopAction, m_pBottomAction, m_pBehindAction, m_pZoomPlusAction,
                        m_pZoomMinusAction, m_pZoomAction }) {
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
    m_pModeButton->setPopupMode(QToolButton::InstantPopup);
    m_pModeButton->setText(tr("View mode"));
    m_pModeButton->setToolTip(tr("View mode"));
    m_pModeButton->setIcon(image("modeview.png"));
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
    sliderAction->setVisible(false);

    m_pTranslateAction = createAction(tr("Translation"), "translation.png", true);
    m_pRotate90X = createAction(tr("90<sup>0</sup> x"), "rotation_90X.png", false);
    m_pRotate90Y = createAction(tr("90<sup>0</sup> y"), "rotation_90Y.png", false);
    m_pRotate90Z = createAction(tr("90<sup>0</sup> z"), "rotation_90Z.png", false);
    m_pClearAction = createAction(tr("Clear platform"), "clear.png", false);
    m_pMergeAction = createAction(tr("Dual extrusion merge"), QString(), false);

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

    m_pLeftBar = createBar(QString(), Qt::Vertical);
    m_pModelBar = createBar(tr("Model"), Qt::Vertical);
    m_pGcodeBar = createBar(tr("Gcode"), Qt::Vertical);
    m_pVideoBar = createBar(tr("Video"), Qt::Vertical);
}

void glWidgetContainer::createTopWidgetsSetLayout()
{
    m_pInfoLabel = new QLabel;
    m_pFileNameLabel = new QLabel;

    m_pTopLayout = new QHBoxLayout;
    m_pTopLayout->setContentsMargins(0, 0, 0, 0);
    m_pTopLayout->setSpacing(10);
    m_pTopLayout->addWidget(line("vline_1", QFrame::VLine));
    m_pTopLayout->addWidget(m_pTopBar1);
    m_pTopLayout->addWidget(line("vline_2", QFrame::VLine));
    m_pTopLayout->addWidget(m_pTopBar2);
    m_pTopLayout->addWidget(line("vline_3", QFrame::VLine));
    m_pTopLayout->addWidget(m_pFileNameLabel);
    m_pTopLayout->addWidget(m_pInfoLabel);
    m_pTopLayout->addStretch(0);

    m_pGLWidget = new GLWidget(this);
    m_pGLWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    bottom->addStretch();
    bottom->addWidget(m_pBottomBar);
    bottom->addStretch();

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
    left->addStretch(0);

    auto *centre = new QVBoxLayout;
    centre->setContentsMargins(0, 0, 0, 0);
    centre->setSpacing(0);
    centre->addLayout(m_pTopLayout);
    centre->addWidget(m_pGLWidget);
    centre->addLayout(bottom);

    auto *main = new QHBoxLayout;
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addLayout(left);
    main->addLayout(centre);
    setLayout(main);
}

void glWidgetContainer::connectSlots()
{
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
    connect(m_pLayerSlider, &QSlider::valueChanged, this, &glWidgetContainer::onSetCurLayer);
    connect(m_pSettingsAction, &QAction::triggered, this, &glWidgetContainer::onSettings);
    connect(m_pStartEndGCodeAction, &QAction::triggered, this, &glWidgetContainer::onStartEndGCode);
}

void glWidgetContainer::connectGlwidgetSlots()
{
    GLWidget *v = m_pGLWidget;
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

    connect(v, &GLWidget::ShowContextMenu, this, &glWidgetContainer::showContextMenu);
    connect(v, &GLWidget::ChangeModel, this, &glWidgetContainer::changeModel);
    connect(v, &GLWidget::ChangeObjectCount, this, &glWidgetContainer::changeObjectCount);
    connect(v, &GLWidget::SplitModel, this, &glWidgetContainer::changeSplitModel);
    connect(v, &GLWidget::ChangeSupport, this, &glWidgetContainer::changeSupport);
    connect(v, &GLWidget::PrepareAddingObgect, this, &glWidgetContainer::prepareAddingObject);
    connect(v, &GLWidget::PrepareSupportChange, this, &glWidgetContainer::prepareSupportChange);
    connect(v, &GLWidget::RectZoomingDone, this, &glWidgetContainer::rectZoomingDone);
}

// Centred on the default screen by its own size, then given the saved
// rectangle when that has a size.
void glWidgetContainer::placePopup(CPopupFormBase *popup, const QRect &saved)
{
    if (saved.x() == 0 || saved.y() == 0) {
        const QRect screen(QPoint(0, 0), QApplication::desktop()->screen()->size());
        QRect own(QPoint(0, 0), popup->size());
        popup->move(popup->pos() + screen.center() - own.center());
    }
    popup->setWindowSize(saved);
}

void glWidgetContainer::createPopupWindows()
{
    const int width = getLeftToolBarWidth();

    QRect r = savedRect(CGlobalSettings::RotationForm);
    m_pRotateForm = new rotateModelForm(r.x(), r.y(), 205, 205, 200, this);
    m_pRotateForm->setToolbarPtr(m_pToolsBar, 2, 7, width);
    placePopup(m_pRotateForm, r);
    connect(m_pRotateForm, &rotateModelForm::LayFlat, m_pGLWidget, &GLWidget::layFlat);
    connect(m_pRotateForm, &modelTransform::Reset, m_pGLWidget, &GLWidget::resetRotation);
    connect(m_pRotateForm, &rotateModelForm::SetValue, m_pGLWidget, &GLWidget::rotateModel);
    connect(m_pRotateForm, &modelTransform::CloseForm, this, &glWidgetContainer::onRotateModel);
    connect(m_pGLWidget, &GLWidget::Rotation, m_pRotateForm, &rotateModelForm::setRotation);
    connect(this, &glWidgetContainer::UpdatePopupsPos, m_pRotateForm,
            &CPopupFormBase::updateWindowPos);

    r = savedRect(CGlobalSettings::TranslationForm);
    m_pTranslateForm = new translateModelForm(r.x(), r.y(), 205, 205, 200, this);
    m_pTranslateForm->setToolbarPtr(m_pToolsBar, 1, 7, width);
    placePopup(m_pTranslateForm, r);
    connect(m_pTranslateForm, &translateModelForm::LayFlat, m_pGLWidget, &GLWidget::layFlat);
    connect(m_pTranslateForm, &modelTransform::Reset, m_pGLWidget, &GLWidget::resetTranslation);
    connect(m_pTranslateForm, &translateModelForm::SetValue, m_pGLWidget,
            &GLWidget::translateModel);
    connect(m_pTranslateForm, &modelTransform::CloseForm, this,
            &glWidgetContainer::onTranslateModel);
    connect(m_pGLWidget, &GLWidget::Translation, m_pTranslateForm,
            &translateModelForm::setTranslation);
    connect(this, &glWidgetContainer::UpdatePopupsPos, m_pTranslateForm,
            &CPopupFormBase::updateWindowPos);

    r = savedRect(CGlobalSettings::ScaleForm);
    m_pScaleForm = new scaleModelForm(r.x(), r.y(), 205, 205, 200, this);
    m_pScaleForm->setToolbarPtr(m_pToolsBar, 1, 7, width);
    placePopup(m_pScaleForm, r);
    connect(m_pScaleForm, &scaleModelForm::ToMax, m_pGLWidget, &GLWidget::toMax);
    connect(m_pScaleForm, &modelTransform::Reset, m_pGLWidget, &GLWidget::resetScale);
    connect(m_pScaleForm, &scaleModelForm::SetValue, m_pGLWidget, &GLWidget::scaleModel);
    connect(m_pScaleForm, &modelTransform::CloseForm, this, &glWidgetContainer::onScaleModel);
    connect(m_pGLWidget, &GLWidget::Scale, m_pScaleForm, &scaleModelForm::setScale);
    connect(this, &glWidgetContainer::UpdatePopupsPos, m_pScaleForm,
            &CPopupFormBase::updateWindowPos);

    connect(m_pGLWidget, &GLWidget::ChangeModelIndex, this, &glWidgetContainer::modelIndexChanged);
    for (QAction *a : { m_pRotate90X, m_pRotate90Y, m_pRotate90Z })
        connect(a, &QAction::triggered, this, &glWidgetContainer::onRotateModel90);

    r = savedRect(CGlobalSettings::SupportForm);
    m_pSupportForm = new CSupportForm(this);
    m_pSupportForm->setToolbarPtr(m_pToolsBar, 5, 7, width);
    placePopup(m_pSupportForm, r);
    connect(m_pSupportForm, &CSupportForm::CloseForm, this, &glWidgetContainer::onSupport);
    connect(m_pSupportForm, &CSupportForm::SupportControlChanged, m_pGLWidget,
            &GLWidget::setSupportControl);
    connect(this, &glWidgetContainer::UpdatePopupsPos, m_pSupportForm,
            &CPopupFormBase::updateWindowPos);

    // Built only: the main window reaches its two forms; it is never shown.
    CGlobalSettings::getFormRect(CGlobalSettings::SettingsForm);
    m_pSettingsForm = new CSettingsForm(this);

    r = savedRect(CGlobalSettings::SettingsForm);
    m_pSettingsForm2 = new CSettingsForm2(true, this);
    m_pSettingsForm2->setToolbarPtr(m_pSettingsBar, 1, 3, width);
    placePopup(m_pSettingsForm2, r);

    r = savedRect(CGlobalSettings::ControlForm);
    m_pControlForm = new CControlForm(this);
    m_pControlForm->setToolbarPtr(m_pSettingsBar, 2, 3, width);
    placePopup(m_pControlForm, r);

    r = savedRect(CGlobalSettings::StartEndGCodeForm);
    m_pStartEndGCodeForm = new CStartEndGCodeForm(this);
    m_pStartEndGCodeForm->setToolbarPtr(m_pSettingsBar, 2, 3, width);
    placePopup(m_pStartEndGCodeForm, r);

    r = savedRect(CGlobalSettings::PluginsForm);
    m_pPluginsForm = new CPluginsForm(this);
    m_pPluginsForm->setToolbarPtr(m_pSettingsBar, 2, 3, width);
    placePopup(m_pPluginsForm, r);

    r = savedRect(CGlobalSettings::MultiplyForm);
    m_pMultiplyForm = new CMultiplyForm(this);
    m_pMultiplyForm->setToolbarPtr(m_pToolsBar, 3, 7, width);
    placePopup(m_pMultiplyForm, r);

    for (CPopupFormBase *p : std::initializer_list<CPopupFormBase *> {
             m_pControlForm, m_pStartEndGCodeForm, m_pPluginsForm, m_pMultiplyForm })
        connect(this, &glWidgetContainer::UpdatePopupsPos, p, &CPopupFormBase::updateWindowPos);

    // A toggled popup can also close itself (Escape, a default button, the
    // window manager's close): it then goes through its toggle all the same,
    // so its flag, its action and the view's tool follow it.
    const std::pair<CPopupFormBase *, bool *> toggled[] = {
        { m_pRotateForm, &m_bRotateOpen },       { m_pTranslateForm, &m_bTranslateOpen },
        { m_pScaleForm, &m_bScaleOpen },         { m_pSupportForm, &m_bSupportOpen },
        { m_pControlForm, &m_bControlOpen },     { m_pStartEndGCodeForm, &m_bStartEndGCodeOpen },
        { m_pPluginsForm, &m_bPluginsOpen },
    };
    for (const auto &t : toggled) {
        CPopupFormBase *popup = t.first;
        bool *open = t.second;
        connect(popup, &QDialog::finished, this, [this, popup, open]() {
            if (*open && !popup->isVisible())
                togglePopup(popup);
        });
    }
}

void glWidgetContainer::togglePopup(CPopupFormBase *popup)
{
    if (popup == m_pRotateForm)
        onRotateModel();
    else if (popup == m_pTranslateForm)
        onTranslateModel();
    else if (popup == m_pScaleForm)
        onScaleModel();
    else if (popup == m_pSupportForm)
        onSupport();
    else if (popup == m_pControlForm)
        onControl();
    else if (popup == m_pStartEndGCodeForm)
        onStartEndGCode();
    else if (popup == m_pPluginsForm)
        onPlugins();
}

void glWidgetContainer::setButtonEnable(bool) { }

// ---- operations for the main window -----------------------------------------

void glWidgetContainer::insertAction(toolbarType type, QAction *action)
{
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
    return nullptr;
}

void glWidgetContainer::insertTopWidget(QWidget *widget)
{
    m_pTopLayout->addWidget(widget);
}

void glWidgetContainer::setScene(scene *s)
{
    m_pScene = s;
    m_pGLWidget->setScene(s);
    modelIndexChanged(-1);
}

void glWidgetContainer::setProfile(profile *p)
{
    if (!p || m_pGCode)
        return;
    m_pProfile = p;
    m_pGLWidget->setProfile(p);
    m_pGCode = new CGCode(p);
    connect(m_pGCode, &CGCode::SetPathCount, this, &glWidgetContainer::setPathCount);
    connect(m_pGCode, &CGCode::SetGCodeLayer, this, &glWidgetContainer::addGCodeLayer);
    connect(m_pGCode, &CGCode::SetBuiltLayer, this, &glWidgetContainer::addBuiltLayer);
    connect(m_pGCode, &CGCode::SetProgress, this, &glWidgetContainer::setProgress);
    connect(m_pGCode, &CGCode::SetStatusMessage, this, &glWidgetContainer::setStatusMessage);
    connect(m_pGCode, &QThread::finished, this, &glWidgetContainer::renderingLayerDone);
    CPopupFormBase::m_bUsingStyle = p->isUsingStyle();
}

void glWidgetContainer::setUndoStack(QUndoStack *stack)
{
    m_pUndoStack = stack;
}

void glWidgetContainer::setPlatformSize(float x, float y, float z)
{
    m_pGLWidget->setMachineSize(x, y, z);
    for (modelTransform *t : std::initializer_list<modelTransform *> { m_pRotateForm, m_pScaleForm,
                                                                       m_pTranslateForm }) {
        if (t)
            t->setPlatformSize(x, y, z);
    }
    m_pGLWidget->updateGL();
}

void glWidgetContainer::saveTransformWindowsGeometry()
{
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
        if (f.second)
            CGlobalSettings::setFormRect(f.first, f.second->geometry());
    }
}

int glWidgetContainer::getLeftToolBarWidth() const
{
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
    emit UpdatePopupsPos();
}

void glWidgetContainer::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
}

void glWidgetContainer::rectZoomingDone()
{
    m_pZoomAction->setChecked(false);
}

// ---- popups -----------------------------------------------------------------

void glWidgetContainer::closeModelChangerDlg()
{
    if (m_bRotateOpen)
        onRotateModel();
    else if (m_bTranslateOpen)
        onTranslateModel();
    else if (m_bScaleOpen)
        onScaleModel();
    else if (m_bSupportOpen)
        onSupport();
}

void glWidgetContainer::closeLeftBarDlg()
{
    if (m_bControlOpen)
        onControl();
    else if (m_bStartEndGCodeOpen)
        onStartEndGCode();
    else if (m_bPluginsOpen)
        onPlugins();
}

bool glWidgetContainer::checkSupport()
{
    printableObject *obj = m_pGLWidget->getSelectedObject();
    if (!obj || !obj->isObjectHasSupport())
        return false;
    const auto answer = QMessageBox::question(
        nullptr, tr("Attention"),
        tr("This operation will remove the supports.\nDo you want to continue?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return true;
    // The command takes the columns away itself and keeps them for undo.
    if (m_pUndoStack)
        m_pUndoStack->push(new changeDeleteSupport(this, obj, nullptr));
    obj->removeAllSupport();
    return false;
}

void glWidgetContainer::onRotateModel()
{
    if (m_bRotateOpen) {
        qDebug() << "close rotation dlg";
        m_pRotateAction->setChecked(false);
        m_pRotateForm->hide();
        m_bRotateOpen = false;
        m_pGLWidget->setRotation(false);
    } else {
        closeModelChangerDlg();
        // The layer view shows no model to edit: no model popup opens there.
        if (!m_pGLWidget->isModelEditingAllowed()) {
            m_pRotateAction->setChecked(false);
            return;
        }
        if (checkSupport()) {
            m_pRotateAction->setChecked(false);
            return;
        }
        m_pRotateForm->show();
        m_bRotateOpen = true;
        m_pRotateAction->setChecked(true);
        m_pGLWidget->setRotation(true);
    }
    m_pGLWidget->update();
}

void glWidgetContainer::onTranslateModel()
{
    if (m_bTranslateOpen) {
        qDebug() << "close translation dlg";
        m_pTranslateAction->setChecked(false);
        m_pTranslateForm->hide();
        m_bTranslateOpen = false;
        m_pGLWidget->setTranslation(false);
    } else {
        closeModelChangerDlg();
        if (!m_pGLWidget->isModelEditingAllowed()) {
            m_pTranslateAction->setChecked(false);
            return;
        }
        m_pTranslateForm->show();
        m_bTranslateOpen = true;
        m_pTranslateAction->setChecked(true);
        m_pGLWidget->setTranslation(true);
    }
    m_pGLWidget->update();
}

void glWidgetContainer::onScaleModel()
{
    if (m_bScaleOpen) {
        qDebug() << "close scaling dlg";
        m_pScaleAction->setChecked(false);
        m_pScaleForm->hide();
        m_bScaleOpen = false;
        m_pGLWidget->setScaling(false);
    } else {
        closeModelChangerDlg();
        if (!m_pGLWidget->isModelEditingAllowed()) {
            m_pScaleAction->setChecked(false);
            return;
        }
        if (checkSupport()) {
            m_pScaleAction->setChecked(false);
            return;
        }
        m_pScaleForm->show();
        m_bScaleOpen = true;
        m_pScaleAction->setChecked(true);
        m_pGLWidget->setScaling(true);
    }
    m_pGLWidget->update();
}

void glWidgetContainer::onSupport()
{
    bool on = false;
    if (m_bSupportOpen) {
        qDebug() << "close support dlg";
        m_pSupportAction->setChecked(false);
        m_pSupportForm->hide();
        m_bSupportOpen = false;
        m_pGLWidget->setSupport(false);
    } else {
        closeModelChangerDlg();
        if (!m_pGLWidget->isModelEditingAllowed()) {
            m_pSupportAction->setChecked(false);
            return;
        }
        m_pSupportForm->show();
        m_bSupportOpen = true;
        m_pSupportAction->setChecked(true);
        m_pGLWidget->setSupport(true);
        on = true;
    }
    if (m_pScene) {
        for (int i = 0; i < m_pScene->getObjectCount(); ++i)
            m_pScene->getObjectByInd(i)->updateSupportHelper(on);
    }
    m_pGLWidget->update();
}

void glWidgetContainer::onStartEndGCode()
{
    if (m_bStartEndGCodeOpen) {
        m_pStartEndGCodeForm->hide();
        m_bStartEndGCodeOpen = false;
        m_pStartEndGCodeAction->setChecked(false);
    } else {
        closeLeftBarDlg();
        m_pStartEndGCodeForm->show();
        m_bStartEndGCodeOpen = true;
        m_pStartEndGCodeAction->setChecked(true);
    }
}

void glWidgetContainer::onControl()
{
    if (m_bControlOpen) {
        m_pControlForm->hide();
        m_bControlOpen = false;
    } else {
        closeLeftBarDlg();
        m_pControlForm->show();
        m_bControlOpen = true;
    }
}

void glWidgetContainer::onPlugins()
{
    if (m_bPluginsOpen) {
        m_pPluginsForm->hide();
        m_bPluginsOpen = false;
    } else {
        closeLeftBarDlg();
        m_pPluginsForm->show();
        m_bPluginsOpen = true;
    }
}

void glWidgetContainer::onSettings()
{
    if (!m_pProfile) {
        m_pSettingsAction->setChecked(false);
        return;
    }
    baseSettings base {};
    advancedSettings advanced {};
    expertSettings expert {};
    profileWatcher::copyBaseStruct(&base, m_pProfile->getBaseSettings());
    profileWatcher::copyAdvancedStruct(&advanced, m_pProfile->getAdvancedSettings());
    profileWatcher::copyExpertStruct(&expert, m_pProfile->getExpertSettings());
    profileLoaderStruct records { &base, &advanced, &expert, nullptr, nullptr, nullptr };
    // It opens at the Settings bar like the other left-bar popups, so it
    // takes the place of the one open there.
    closeLeftBarDlg();
    m_pSettingsForm2->setSettings(m_pProfile->getProfileName(), &records);
    m_pSettingsForm2->updateWindowPos();
    if (m_pSettingsForm2->exec() == QDialog::Accepted) {
        emit Setting2Changed(&records);
        const QString name = m_pSettingsForm2->getNewSettingsName();
        if (name.isEmpty())
            emit SetSettingsName(m_pSettingsForm2->getCurSettingsName());
        else
            emit SaveSettings(name);
    }
    m_pSettingsAction->setChecked(false);
}

void glWidgetContainer::onMultiply()
{
    closeModelChangerDlg();
    if (!m_pGLWidget->isModelEditingAllowed())
        return;
    m_pMultiplyForm->setInt(1);
    m_pMultiplyForm->updateWindowPos();
    if (m_pMultiplyForm->exec() == QDialog::Accepted)
        m_pGLWidget->multiplyModel(m_pMultiplyForm->getInt());
}

void glWidgetContainer::onSplit()
{
    closeModelChangerDlg();
    m_pGLWidget->splitModel();
}

void glWidgetContainer::onDelete()
{
    closeModelChangerDlg();
    m_pGLWidget->deleteModel();
}

void glWidgetContainer::onClearPlatform()
{
    closeModelChangerDlg();
    m_pGLWidget->clearPlatform();
}

void glWidgetContainer::onMergeDualExtrusion()
{
    closeModelChangerDlg();
    m_pGLWidget->mergeModel();
}

void glWidgetContainer::onRotateModel90()
{
    closeModelChangerDlg();
    if (checkSupport() || !m_pRotateForm)
        return;
    char axis = 'z';
    if (sender() == m_pRotate90X)
        axis = 'x';
    else if (sender() == m_pRotate90Y)
        axis = 'y';
    const int a = m_pRotateForm->getRotation(axis);
    const int angle = a + 90 <= 180 ? a + 90 : a - 270;
    m_pRotateForm->setRotation(angle, axis);
    m_pGLWidget->rotateModel(angle, axis);
}

// The eleven model actions; "Dual extrusion merge" keeps its state.
void glWidgetContainer::setModelActionsEnabled(bool enabled)
{
    for (QAction *a : { m_pTranslateAction, m_pScaleAction, m_pRotateAction, m_pRotate90X,
                        m_pRotate90Y, m_pRotate90Z, m_pMultiplyAction, m_pSplitAction,
                        m_pDeleteAction, m_pClearAction, m_pSupportAction })
        a->setEnabled(enabled);
}

void glWidgetContainer::modelIndexChanged(int index)
{
    if (!m_pScaleForm || !m_pRotateForm || !m_pTranslateForm)
        return;
    m_iModelIndex = index;
    if (!m_pScene)
        return;
    const int count = m_pScene->getObjectCount();
    if (count == 0) {
        setInfo(QString());
        setStlFileName(QString());
        emit ModelOpened(false);
    }
    if (index >= 0 && index < count) {
        if (!m_pTranslateAction->isEnabled())
            setModelActionsEnabled(true);
        printableObject *obj = m_pScene->getObjectByInd(index);
        setStlFileName(obj->getFileName());
        float x = 0, y = 0, z = 0;
        obj->getInitSize(&x, &y, &z);
        float rx = 0, ry = 0, rz = 0;
        obj->getRotation(&rx, &ry, &rz);
        m_pRotateForm->setModelSize(index, x, y, z);
        m_pRotateForm->setRotation(int(rx), 'x');
        m_pRotateForm->setRotation(int(ry), 'y');
        m_pRotateForm->setRotation(int(rz), 'z');

        float px = 0, py = 0;
        m_pTranslateForm->setModelIndex(index);
        obj->getPosition(&px, &py);
        m_pTranslateForm->setTranslation(px, py, 0);

        m_pScaleForm->setReporting(false);
        m_pScaleForm->setModelIndex(index);
        m_pScaleForm->setModelSize(index, x, y, z);
        m_pScaleForm->setRange();
        float sx = 1, sy = 1, sz = 1;
        obj->getScale(&sx, &sy, &sz);
        m_pScaleForm->setScale(sx, sy, sz);
        m_pScaleForm->setReporting(true);
        return;
    }
    setModelActionsEnabled(false);
    if (count == 1)
        setStlFileName(m_pScene->getObjectByInd(0)->getFileName());
    else
        setStlFileName(QString());
}

void glWidgetContainer::showContextMenu(const QPoint &point, bool bFull, bool bMerge)
{
    // The entries act on the model under the cursor. A right click does not
    // select by itself (with the usual mouse codes it turns the camera), so
    // that model is selected here; the entries would otherwise act on the
    // model selected before, or stay disabled with none selected.
    QPointer<printableObject> target = bFull ? m_pGLWidget->getHoveredObject() : nullptr;
    bool merge = false;
    if (target) {
        printableObject *before = m_pGLWidget->getSelectedObject();
        if (before == target) {
            before = m_pGLWidget->getPreviousSelectedObject();
        } else {
            m_pGLWidget->selectObject(target);
            m_pGLWidget->update();
        }
        // The view's merge joins the selection to the model selected before
        // it: offered only when that is the model selected before this click.
        merge = bMerge && before && before != target
            && m_pGLWidget->getPreviousSelectedObject() == before;
    }
    QMenu menu;
    if (target) {
        for (QAction *a : { m_pTranslateAction, m_pScaleAction, m_pRotateAction, m_pMultiplyAction,
                            m_pSplitAction, m_pDeleteAction })
            menu.addAction(a);
        if (merge && m_pProfile && m_pProfile->getNumExtrusion() > 1)
            menu.addAction(m_pMergeAction);
    }
    menu.addAction(m_pClearAction);
    menu.exec(point);
}

// ---- the undo commands' host --------------------------------------------------

printableObject *glWidgetContainer::getSelectedObject() const
{
    return m_pGLWidget->getSelectedObject();
}

printableObject *glWidgetContainer::getMergePartner() const
{
    return m_pGLWidget->getPreviousSelectedObject();
}

void glWidgetContainer::selectObject(printableObject *obj)
{
    m_pGLWidget->selectObject(obj);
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
    int cut = name.lastIndexOf(QLatin1Char('/'));
    if (cut < 0)
        cut = name.lastIndexOf(QLatin1Char('\\'));
    m_pFileNameLabel->setText(cut < 0 ? name : name.mid(cut + 1));
}

void glWidgetContainer::changeModel(ChangeObject type, float x, float y, float z, char axis)
{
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

// ---- layer display -------------------------------------------------------------

void glWidgetContainer::onViewMode()
{
    QObject *s = sender();
    int mode = GLWidget::viewNormal;
    QString icon = QStringLiteral("modeview.png");
    if (s == m_pLayersMode) {
        mode = GLWidget::viewLayers;
        icon = QStringLiteral("layer.png");
    } else if (s == m_pOverhangMode) {
        mode = GLWidget::viewOverhang;
        icon = QStringLiteral("over.png");
    } else if (s == m_pTransparentMode) {
        mode = GLWidget::viewTransparent;
        icon = QStringLiteral("transparent.png");
    } else if (s == m_pXRayMode) {
        mode = GLWidget::viewXRay;
        icon = QStringLiteral("x-ray.png");
    }
    const bool layers = mode == GLWidget::viewLayers;
    // The layer view takes no edits: the open model popup goes, and with it
    // the view's tool (the support tool lets go of the overhang analysers).
    if (layers)
        closeModelChangerDlg();
    m_pGLWidget->setViewMode(mode);
    m_iViewMode = mode;
    m_pModeButton->setIcon(image(icon));
    for (int i = 0; i < m_toolList.size(); ++i)
        m_toolList[i]->setVisible(i + 1 < m_toolList.size() ? !layers : layers);
    updateLayerView(layers);
    m_pGLWidget->updateGL();
}

void glWidgetContainer::onSetCurLayer(int val)
{
    m_pGLWidget->setCurLayer(val, false);
}

void glWidgetContainer::stopLoader()
{
    if (!m_pGCode)
        return;
    m_pGCode->stop();
    m_pGCode->wait();
    // Its queued reports (path count, progress, texts, end) are for a load
    // that no longer counts; its posted layers drop themselves.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    m_pLayerTimer->stop();
    m_iPendingLayer = -1;
    if (m_bRendering) {
        m_bRendering = false;
        emit StopRenderingLayer(false);
    }
}

void glWidgetContainer::clearToolpaths()
{
    m_pGLWidget->getLayerMesh()->clear();
    m_pGLWidget->getTopLayerMesh()->clear();
    m_pGLWidget->getFirstLayerMesh()->clear();
}

void glWidgetContainer::updateLayerView(bool bStart)
{
    if (!m_pGCode)
        return;
    if (!bStart) {
        // Leaving the layer view or a dropped engine run: the preview goes,
        // with all its memory.
        stopLoader();
        clearToolpaths();
    }
    if (m_iViewMode == GLWidget::viewLayers && !m_bSlicing && bStart) {
        // A new load replaces a running one from the start.
        stopLoader();
        emit StartRenderingLayer();
        clearToolpaths();
        m_pGCode->setLayerCount(m_pLayerSlider->maximum());
        m_pGCode->setTargetMesh(prepareLoaderWriting() ? m_pGLWidget->getLayerMesh() : nullptr);
        m_loadClock.start();
        m_dFrameMsPerLayer = 0.0;
        m_bRendering = true;
        m_pGCode->start();
    }
}

bool glWidgetContainer::prepareLoaderWriting()
{
    if (!m_bLoaderWrites)
        return false;
    const qint64 bytes = QFileInfo(m_pGCode->getGCodePath()).size();
    if (bytes <= 0)
        return false; // the loader reports the missing file itself
    // Address space for the most segments a file of this size can hold;
    // memory is taken only as layers are written.
    CLayerMesh *all = m_pGLWidget->getLayerMesh();
    if (all->prepareArray(CGCodeReader::segmentBound(bytes)))
        return true;
    all->clear();
    return false;
}

void glWidgetContainer::setLayerCount(int layerCount)
{
    m_pLayerSlider->setRange(0, layerCount);
    m_pLayerSlider->setValue(0);
}

void glWidgetContainer::setInfo(const QString &str)
{
    if (m_pInfoLabel)
        m_pInfoLabel->setText(str);
}

void glWidgetContainer::setInfoString(int hours, int minutes, double meters, int gram)
{
    QString text;
    if (hours > 0)
        text = tr("%1 hours ").arg(hours);
    text += tr("%1 minutes\n%2 meters %3 gram").arg(minutes).arg(meters, 0, 'g', 6).arg(gram);
    if (m_pInfoLabel)
        m_pInfoLabel->setText(
            QStringLiteral("<html><head/><body><p>%1 </p></body></html>").arg(text));
}

void glWidgetContainer::sliceStart()
{
    m_bSlicing = true;
}

void glWidgetContainer::sliceDone(bool bOk)
{
    m_bSlicing = false;
    updateLayerView(bOk);
}

void glWidgetContainer::setPathCount(int pathCount)
{
    if (!m_bRendering) {
        m_pGCode->layerAdded();
        return;
    }
    for (CLayerMesh *m : { m_pGLWidget->getLayerMesh() }) {
        m->prepareArray(pathCount);
        if (m->hasError()) {
            errorAddingGCode(m->getErrorText());
            return;
        }
    }
    // The shown layer and the first layer are sized by their own layer.
    m_pGLWidget->getTopLayerMesh()->clear();
    m_pGLWidget->getFirstLayerMesh()->clear();
    m_pGCode->layerAdded();
}

void glWidgetContainer::addGCodeLayer(GCodeLayer *pLayer)
{
    if (!m_bRendering || !pLayer) {
        m_pGCode->layerAdded();
        return;
    }
    CLayerMesh *all = m_pGLWidget->getLayerMesh();
    all->addGCodeLayer(pLayer);
    CTopLayerMesh *first = m_pGLWidget->getFirstLayerMesh();
    if (first->getLastLayer() == 0 && first->getLayerCount() == 0) {
        if (first->prepareArray(CLayerMesh::segmentCount(*pLayer)))
            first->addGCodeLayer(pLayer);
    }
    const int shown = all->getLayerCount() - 1;
    {
        // The frame follows below; the slider only shows the position.
        const QSignalBlocker quiet(m_pLayerSlider);
        m_pLayerSlider->setValue(pLayer->number - 1);
    }
    m_iPendingLayer = shown;
    if (!m_pLayerTimer->isActive())
        m_pLayerTimer->start();
    m_pGCode->layerAdded();
}

void glWidgetContainer::addBuiltLayer(int number, int segments)
{
    if (!m_bRendering) {
        m_pGCode->layerAdded();
        return;
    }
    CLayerMesh *all = m_pGLWidget->getLayerMesh();
    all->appendWrittenLayer(number, segments);
    // The first layer's mesh is made from the first layer alone.
    if (all->getLayerCount() == 1)
        m_pGLWidget->getFirstLayerMesh()->showLayerOf(*all, 0);
    {
        const QSignalBlocker quiet(m_pLayerSlider);
        m_pLayerSlider->setValue(number - 1);
    }
    m_iPendingLayer = all->getLayerCount() - 1;
    if (!m_pLayerTimer->isActive())
        m_pLayerTimer->start();
    m_pGCode->layerAdded();
}

void glWidgetContainer::showPendingLayer()
{
    if (m_iPendingLayer < 0)
        return;
    const int loaded = m_iPendingLayer + 1;
    if (m_bRendering && frameWouldDelayTheEnd(loaded)) {
        m_pLayerTimer->start();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    m_pGLWidget->setCurLayer(m_iPendingLayer, false);
    m_dFrameMsPerLayer = double(clock.nsecsElapsed()) / 1e6 / loaded;
}

// A frame costs about as much as the layers it draws. Once drawing them would
// take longer than the rest of the load is likely to, the frame is left out:
// the last layer's frame follows sooner. Until a frame has been timed, drawing
// a layer is taken to cost what loading it did.
bool glWidgetContainer::frameWouldDelayTheEnd(int loaded) const
{
    const int expected = m_pLayerSlider->maximum();
    if (expected <= 0 || loaded <= 0 || loaded >= expected)
        return false; // how much is left is not known
    const double elapsed = double(m_loadClock.nsecsElapsed()) / 1e6;
    const double loadPerLayer = elapsed / loaded;
    const double framePerLayer = m_dFrameMsPerLayer > 0.0 ? m_dFrameMsPerLayer : loadPerLayer;
    return framePerLayer * loaded > loadPerLayer * (expected - loaded);
}

void glWidgetContainer::errorAddingGCode(const QString &text)
{
    m_pGCode->stop();
    m_pGCode->layerAdded();
    // Reported here as the failure it is; the loader's end adds nothing.
    m_bRendering = false;
    m_pLayerTimer->stop();
    m_iPendingLayer = -1;
    clearToolpaths();
    QMessageBox::warning(nullptr, tr("Warning"), text, QMessageBox::Ok);
    emit SetProgress(100);
    emit SetStatusMessage(text);
    emit StopRenderingLayer(false);
}

void glWidgetContainer::setProgress(int progress)
{
    emit SetProgress(progress);
}

void glWidgetContainer::setStatusMessage(QString mes)
{
    emit SetStatusMessage(mes);
}

void glWidgetContainer::renderingLayerDone()
{
    // A load stopped or replaced meanwhile has been reported already.
    if (!m_bRendering || m_pGCode->isRunning())
        return;
    m_bRendering = false;
    m_pLayerTimer->stop();
    const bool ok = m_pGCode->loadResult() == CGCode::LoadSucceeded;
    emit SetProgress(100);
    if (ok) {
        const int last = m_pGLWidget->getLayerMesh()->getLayerCount() - 1;
        if (last >= 0)
            m_pGLWidget->setCurLayer(last, false);
        m_iPendingLayer = -1;
        emit SetStatusMessage(tr("Rendering layers done."));
    } else {
        m_iPendingLayer = -1;
        m_pGLWidget->updateGL();
        emit SetStatusMessage(tr("Rendering layers failed."));
    }
    emit StopRenderingLayer(ok);
}
