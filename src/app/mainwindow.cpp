#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "advancedsettingsform.h"
#include "basesettingsform.h"
#include "capplication.h"
#include "cdeletepredefinedialog.h"
#include "cenginelogdialog.h"
#include "cglobalsettings.h"
#include "connectionform.h"
#include "controlform.h"
#include "cprintercontroller.h"
#include "cprojectfile.h"
#include "crpccontroller.h"
#include "csettingsform.h"
#include "cslicer.h"
#include "cstartendgcodeform.h"
#include "cvideoplayerlauncher.h"
#include "expertsettingsform.h"
#include "glwidget.h"
#include "glwidgetcontainer.h"
#include "meshloader.h"
#include "preferencesettingsform.h"
#include "printableobject.h"
#include "profile.h"
#include "profileloader.h"
#include "profilewatcher.h"
#include "savepredefineddialog.h"
#include "scene.h"
#include "sendfilemainform.h"
#include "settingsfailure.h"
#include "supportform.h"
#include "vcresources.h"

#include <QApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QSaveFile>
#include <QStatusBar>
#include <QTimer>
#include <QUndoStack>
#include <QUndoView>
#include <QUrl>
#include <QtConcurrent>

QString MainWindow::m_sLang;

namespace {

// A layout file is a few hundred bytes; anything far larger is not one.
constexpr qint64 kMaxLayoutBytes = 64 * 1024;

// Text after the first "." of the path, in lower case (the whole path
// when it has none): "part.rev.STL" gives "rev.stl".
QString modelExtension(const QString &path)
{
    const int dot = path.indexOf(QLatin1Char('.'));
    return (dot < 0 ? path : path.mid(dot + 1)).toLower();
}

// Dialogs opened by commands use the chosen language's numbers.
void applyLocale(QWidget *dialog)
{
    if (!MainWindow::m_sLang.isEmpty())
        dialog->setLocale(QLocale(MainWindow::m_sLang));
}

// A file's name up to its first ".", for status texts.
QString baseName(const QString &path)
{
    return QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0);
}

QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent, Qt::WindowFlags())
{
    vcInitResources();
    ui = new Ui_MainWindow;
    ui->setupUi(this);

    setWindowIcon(QIcon(QStringLiteral(":/new/prefix/Images/icon.png")));
    if (!m_sLang.isEmpty())
        setLocale(QLocale(m_sLang));

    loadLayout();
    ui->verticalLayout->setContentsMargins(0, 0, 0, 0);

    m_pUndoStack = new QUndoStack(this);
    modifyMainWindowControls();
    m_pScene = new scene();
    createProfile();
    connectSlots();
    createSlicer();

    // A new controller has no link yet.
    CGlobalSettings::setWifiConnectionAvailable(false);
    CGlobalSettings::setSerialConnectionAvailable(false);
    m_pPrinterController = new CPrinterController();
    connect(m_pPrinterController, &CPrinterController::ConnectionEstablished, this,
            &MainWindow::connectionEstablished);
    // The printer's answer to the print request after an upload, refusal included.
    connect(m_pPrinterController, &CPrinterController::StartPrintingResult, this,
            [this](bool, const QString &text) { statusBar()->showMessage(text, 2000); });
    m_pVideoLauncher = new CVideoPlayerLauncher(QString(), this);
    connect(m_pVideoLauncher, &CVideoPlayerLauncher::failed, this,
            [](const QString &message) { QMessageBox::warning(nullptr, tr("Warning"), message); });

    updateGuiAfterChangePreference();
    ui->widget->setScene(m_pScene);
    ui->widget->setUndoStack(m_pUndoStack);

    for (QAction *a : { ui->actionVideo, ui->actionPrint, ui->actionInstallCustomFirmware,
                        ui->actionInstallDefaultMarlin })
        a->setEnabled(false);
    updateFileMenu(false);

    if (m_pProfile->isUsingStyle()) {
        // An unknown style name leaves the platform's style in force.
        QApplication::setStyle(QStringLiteral("plastique"));
        QFile qss(QStringLiteral(":/new/prefix/qss/style.qss"));
        if (qss.open(QIODevice::ReadOnly)) {
            qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
            qss.close();
        }
    }
    setAcceptDrops(true);
}

MainWindow::~MainWindow()
{
    // What goes from here on reports nothing more to the window's commands.
    disconnect(m_pUndoStack, nullptr, this, nullptr);
    disconnect(m_pScene, nullptr, this, nullptr);
    disconnect(m_pPrinterController, nullptr, this, nullptr);
    saveLayout();
    ui->widget->saveTransformWindowsGeometry();
    delete m_pUndoView;
    CGlobalSettings::bMaxmized = isMaximized();
    CGlobalSettings::saveGlobalSettings();

    // The engine driver goes while the window still stands: stopping a run
    // reports to the progress bar and removes the engine's files.
    delete m_pSlicer;
    m_pSlicer = nullptr;

    // A model still being read: the worker finishes with the object it
    // fills, which never joined the scene.
    if (m_pMeshLoader) {
        m_loadFuture.waitForFinished();
        m_pScene->deleteNewObject(m_pLoadingObject);
        m_pLoadingObject = nullptr;
        delete m_pMeshLoader;
        m_pMeshLoader = nullptr;
    }
    delete m_pLoadWatcher;
    m_pLoadWatcher = nullptr;

    // The container stops and joins the G-code loader first; its view frees
    // the buffers of the scene's meshes in its own context and reads the
    // profile's support record: it goes before both.
    delete ui->widget;
    delete ui;
    ui = nullptr;

    // Kept objects of scene commands go with the stack, before the scene.
    delete m_pUndoStack;
    m_pUndoStack = nullptr;

    delete m_pProfileWatcher;
    m_pProfileWatcher = nullptr;
    delete m_pProfile;
    m_pProfile = nullptr;
    delete m_pScene;
    m_pScene = nullptr;
    // Its serial thread is stopped and joined before it goes.
    delete m_pPrinterController;
    m_pPrinterController = nullptr;
}

glWidgetContainer *MainWindow::getContainer() const
{
    return ui ? ui->widget : nullptr;
}

GLWidget *MainWindow::getView() const
{
    return ui ? ui->widget->getGLWidget() : nullptr;
}

QList<QAction *> MainWindow::recentFileActions() const
{
    return QList<QAction *>(std::begin(m_recentFileActs), std::end(m_recentFileActs));
}

QList<QAction *> MainWindow::recentProjectActions() const
{
    return QList<QAction *>(std::begin(m_recentProjectActs), std::end(m_recentProjectActs));
}

void MainWindow::modifyMainWindowControls()
{
    ui->actionRunFirstRunWizard->setVisible(false);
    ui->actionRunBedLevelingWizard->setVisible(false);

    QAction *undo = m_pUndoStack->createUndoAction(this, tr("&Undo"));
    undo->setShortcuts(QKeySequence::Undo);
    QAction *redo = m_pUndoStack->createRedoAction(this, tr("&Redo"));
    redo->setShortcuts(QKeySequence::Redo);
    ui->menuEdit->addAction(undo);
    ui->menuEdit->addAction(redo);

    m_pProgressBar = new QProgressBar(statusBar());
    m_pProgressBar->setRange(0, 100);
    m_pProgressBar->setValue(0);
    m_pProgressBar->setOrientation(Qt::Horizontal);
    m_pProgressBar->setFixedHeight(16);
    m_pProgressBar->setFixedWidth(300);
    ui->widget->insertTopWidget(m_pProgressBar);
    m_pProgressBar->hide();
    m_pProgressBarTimer = new QTimer(this);

    glWidgetContainer *c = ui->widget;
    c->insertAction(glWidgetContainer::leftBar, ui->actionNew);
    c->insertAction(glWidgetContainer::modelBar, ui->actionLoadModel);
    c->insertAction(glWidgetContainer::gcodeBar, ui->actionSaveGCode);
    c->insertAction(glWidgetContainer::gcodeBar, ui->actionPrint);
    c->insertAction(glWidgetContainer::gcodeBar, ui->actionWifi);
    c->insertAction(glWidgetContainer::videoBar, ui->actionVideo);
    c->insertAction(glWidgetContainer::topBar1, ui->actionSaveProject);
    c->insertAction(glWidgetContainer::topBar2, ui->actionSaveProjectAs);

    // The printer control panel and the plug-ins panel have no button of
    // their own on the container's bars: they open from the menus.
    m_pControlPanelAction = new QAction(this);
    connect(m_pControlPanelAction, &QAction::triggered, c, &glWidgetContainer::onControl);
    ui->menuConnexion->addAction(m_pControlPanelAction);
    m_pPluginsAction = new QAction(this);
    connect(m_pPluginsAction, &QAction::triggered, c, &glWidgetContainer::onPlugins);
    ui->menuMode_expert->addSeparator();
    ui->menuMode_expert->addAction(m_pPluginsAction);
    retranslatePanelActions();
}

void MainWindow::retranslatePanelActions()
{
    if (!m_pControlPanelAction)
        return;
    m_pControlPanelAction->setText(tr("Printer control..."));
    m_pControlPanelAction->setToolTip(tr("Show or hide the printer control panel"));
    m_pPluginsAction->setText(tr("Plug-ins..."));
    m_pPluginsAction->setToolTip(tr("Show or hide the plug-ins panel"));
}

void MainWindow::createProfile()
{
    m_pProfile = new profile();
    m_pProfileWatcher
        = new profileWatcher(m_pProfile->getBaseSettings(), m_pProfile->getAdvancedSettings(),
                             m_pProfile->getExpertSettings(), m_pProfile->getPreferenceSettings(),
                             m_pProfile->getSupportSettings(), m_pProfile->getStartGCode(),
                             m_pProfile->getEndGCode(), m_pUndoStack);

    glWidgetContainer *c = ui->widget;
    profileWatcher *h = m_pProfileWatcher;
    CSupportForm *support = c->getSupportForm();
    baseSettingsForm *base = c->getSettingsForm()->getBaseSettingsForm();
    advancedSettingsForm *advanced = c->getSettingsForm()->getAdvancedSettingsForm();
    CStartEndGCodeForm *gcode = c->getStartEndGCodeForm();
    using P = profileWatcher;
    using B = baseSettingsForm;
    using A = advancedSettingsForm;

    // The support popup's values.
    connect(support, &CSupportForm::SectionalShape, h, &P::setSectionalShape);
    connect(support, &CSupportForm::BaseDiameter, h, &P::setBaseDiameter);
    connect(support, &CSupportForm::BaseHeight, h, &P::setBaseHeight);
    connect(support, &CSupportForm::HeadDiameter, h, &P::setHeadDiameter);
    connect(support, &CSupportForm::HeadHeight, h, &P::setHeadHeight);
    connect(support, &CSupportForm::RodDiameter, h, &P::setRodDiameter);
    connect(support, &CSupportForm::DistanceBetweenRod, h, &P::setDistanceBetweenRod);

    // The advanced form's values.
    connect(advanced, &A::nozzleSize, h, &P::setNozzleSize);
    connect(advanced, &A::retractionSpeed, h, &P::setRetractionSpeed);
    connect(advanced, &A::retractionDistance, h, &P::setRetractionDistance);
    connect(advanced, &A::retractionDualAmount, h, &P::setRetractionDualAmount);
    connect(advanced, &A::initialLayerThickness, h, &P::setInitialLayerThickness);
    connect(advanced, &A::cutOffObjectBottom, h, &P::setCutOffObjectBottom);
    connect(advanced, &A::dualExtrusionOverlap, h, &P::setDualExtrusionOverlap);
    connect(advanced, &A::travelSpeed, h, &P::setTravelSpeed);
    connect(advanced, &A::bottomLayerSpeed, h, &P::setBottomLayerSpeed);
    connect(advanced, &A::infillSpeed, h, &P::setInfillSpeed);
    connect(advanced, &A::minimalLayerTime, h, &P::setMinimalLayerTime);
    connect(advanced, &A::enableCoolingFan, h, &P::setEnableCoolingFan);
    connect(advanced, &A::solidareaSpeed, h, &P::setSolidareaSpeed);
    connect(advanced, &A::inset0Speed, h, &P::setInset0Speed);
    connect(advanced, &A::insetxSpeed, h, &P::setInsetxSpeed);
    connect(advanced, &A::saveSettings, h, &P::saveSettings);

    // The basic form's values.
    connect(base, &B::layerHeight, h, &P::setLayerHeight);
    connect(base, &B::shellThickness, h, &P::setShellThickness);
    connect(base, &B::enableRetraction, h, &P::setEnableRetraction);
    connect(base, &B::bottomTopThickness, h, &P::setBottomTopThickness);
    connect(base, &B::fillDensity, h, &P::setFillDensity);
    connect(base, &B::printSpeed, h, &P::setPrintSpeed);
    connect(base, &B::printingTemperature, h, &P::setPrintingTemperature);
    connect(base, &B::bedTemperature, h, &P::setBedTemperature);
    connect(base, &B::supportType, h, &P::setSupportType);
    connect(base, &B::platformAdhesionType, h, &P::setPlatformAdhesionType);
    connect(base, &B::loadPredefinedSettings, h, &P::LoadPredefinedSettings);
    connect(base, &B::saveSettings, h, &P::saveSettings);
    connect(base, &B::numExtrusion, h, &P::setNumExtrusion);

    // The retraction switch and the nozzle size also go straight across.
    connect(base, &B::enableRetraction, advanced, &A::enableRetractionChanged);
    connect(advanced, &A::nozzleSize, base, &B::nozzleSize);

    // What the hub announces to the forms.
    connect(h, &P::enableRetraction, advanced, &A::enableRetractionChanged);
    connect(h, &P::setAdvancedSettings, advanced, &A::setAll);
    connect(h, &P::setDefaultAdvanced, advanced, &A::setDefault1);
    connect(h, &P::setExtruderCount, advanced, &A::setExtruderCount);
    connect(h, &P::setBaseSettings, base, &B::setAll);
    connect(h, &P::fillList, base, &B::fillComboBox);
    connect(h, &P::setDefaultBase, base, &B::setDefault);
    connect(h, &P::setExtruderCount, base, &B::setExtruderCount);
    connect(h, &P::enableHeatedBed, base, &B::enableHeatedBed);
    connect(h, &P::setSupportSettings, support, &CSupportForm::setAll);
    connect(h, &P::fillList, support, &CSupportForm::fillComboBox);
    connect(h, &P::setDefaultSupport, support, &CSupportForm::setDefault);
    connect(h, &P::setGCode, gcode, &CStartEndGCodeForm::setAll);
    connect(h, &P::setExtruderCount, gcode, &CStartEndGCodeForm::setExtruderCount);
    connect(gcode, &CStartEndGCodeForm::GCodeChanged, h, &P::gcodeChanged);

    // What the settings popup of the container hands over.
    connect(c, &glWidgetContainer::Setting2Changed, h, &P::setSettings2);
    connect(c, &glWidgetContainer::SaveSettings, h, &P::saveSettings);
    connect(c, &glWidgetContainer::SetSettingsName, h, &P::setSettingsName);
    connect(h, &P::setProfileName, this, &MainWindow::setProfileName);
    // A set that could not be saved, loaded or deleted, whoever asked.
    connect(h, &P::settingsFailed, this, [this](const QString &name, const QString &reason) {
        showSettingsFailure(this, name, reason);
    });

    h->initGUI();

    connect(this, &MainWindow::saveSettings, h, &P::saveSettings);
    connect(this, &MainWindow::deletePredefinedSettings, h, &P::deletePredefinedSettings);
    connect(h, &P::updateGUI, this, &MainWindow::updateGuiAfterChangePreference);
    connect(h, &P::updateScene, m_pScene, &scene::profileChanged);

    advanced->enableRetractionChanged(base->isEnableRetraction());
    c->setProfile(m_pProfile);
    base->nozzleSize(advanced->getNozzleSize());
}

void MainWindow::connectSlots()
{
    using M = MainWindow;
    const QList<QPair<QAction *, void (M::*)()>> commands {
        { ui->actionNew, &M::onNewJob },
        { ui->actionOpenProject, &M::onLoadProjectFile },
        { ui->actionSaveProject, &M::onSaveProjectFile },
        { ui->actionSaveProjectAs, &M::onSaveAsProjectFile },
        { ui->actionLoadModel, &M::onLoadModelFile },
        { ui->actionSaveModel, &M::onSaveModelFile },
        { ui->actionSaveModelAs, &M::onSaveAsModelFile },
        { ui->actionPrint, &M::onPrint },
        { ui->actionSaveGCode, &M::onSaveGCode },
        { ui->actionShowSliceEngineLog, &M::onShowSliceEngineLog },
        { ui->actionOpenProfile, &M::onOpenProfile },
        { ui->actionSaveProfile, &M::onSaveProfile },
        { ui->actionLoadProfileFromGCode, &M::onLoadProfileFromGCode },
        { ui->actionResetProfileToDefaut, &M::onResetProfileToDefault },
        { ui->actionPreferences, &M::onPreference },
        { ui->actionOptions, &M::onOptions },
        { ui->actionSaveCurrentSettings, &M::onSaveCurrentSettings },
        { ui->actionDeletePredefinedSettings, &M::onDeletePredefenedSettings },
    };
    for (const auto &command : commands)
        connect(command.first, &QAction::triggered, this, command.second);
    connect(ui->actionQuitter, &QAction::triggered, qApp, &QCoreApplication::quit);
    const QList<QPair<QAction *, void (M::*)()>> more {
        { ui->actionWifi, &M::onWifi },
        { ui->actionCable, &M::onCable },
        { ui->actionVideo, &M::onShowVideo },
        { ui->actionOpenExperts, &M::onOpenExpertSettings },
        { ui->actionInstallDefaultMarlin, &M::onInstallDefaultMarlin },
        { ui->actionInstallCustomFirmware, &M::onInstallCustomFirmware },
        { ui->actionRunFirstRunWizard, &M::onRunFirstRunWizard },
        { ui->actionRunBedLevelingWizard, &M::onRunBedLevelingWizard },
        { ui->actionOnlineDocumentation, &M::onOnlineDocumentation },
        { ui->actionReportProblem, &M::onReportPorblem },
        { ui->actionCheckForUpdate, &M::onCheckForUpdate },
        { ui->actionAboutVellum, &M::onAboutVellum },
    };
    for (const auto &command : more)
        connect(command.first, &QAction::triggered, this, command.second);

    // Commands without a function: a menu entry that does nothing when
    // chosen is shown disabled instead.
    for (QAction *a :
         { ui->actionOptions, ui->actionRunFirstRunWizard, ui->actionRunBedLevelingWizard,
           ui->actionCheckForUpdate, ui->actionAboutVellum }) {
        m_unavailable.insert(a);
        a->setEnabled(false);
    }

    for (int i = 0; i < 5; ++i) {
        m_recentFileActs[i] = new QAction(this);
        m_recentFileActs[i]->setVisible(false);
        connect(m_recentFileActs[i], &QAction::triggered, this, &MainWindow::openRecentFile);
        ui->menuRecentModels->addAction(m_recentFileActs[i]);
    }
    for (int i = 0; i < 5; ++i) {
        m_recentProjectActs[i] = new QAction(this);
        m_recentProjectActs[i]->setVisible(false);
        connect(m_recentProjectActs[i], &QAction::triggered, this,
                &MainWindow::onOpenRecentProjectFile);
        ui->menuRecent_projects->addAction(m_recentProjectActs[i]);
    }

    glWidgetContainer *c = ui->widget;
    connect(c, &glWidgetContainer::SetProgress, m_pProgressBar, &QProgressBar::setValue);
    connect(c, &glWidgetContainer::SetStatusMessage, statusBar(),
            [this](const QString &message) { statusBar()->showMessage(message); });
    connect(c, &glWidgetContainer::StartRenderingLayer, this, &MainWindow::showProgressBar);
    connect(c, &glWidgetContainer::StopRenderingLayer, this, &MainWindow::hideProgressBar);
    connect(c, &glWidgetContainer::ModelOpened, this, &MainWindow::updateFileMenu);

    updateRecentFileActions();
    updateRecentProjectActions();
}

void MainWindow::createSlicer()
{
    glWidgetContainer *c = ui->widget;
    m_pSlicer = new CSlicer(m_pScene, m_pProfile);
    connect(m_pSlicer, &CSlicer::SetStatusMessage, statusBar(),
            [this](const QString &message) { statusBar()->showMessage(message); });
    connect(m_pSlicer, &CSlicer::SetProgress, m_pProgressBar, &QProgressBar::setValue);
    connect(m_pSlicer, &CSlicer::SetInfoString, c, &glWidgetContainer::setInfo);
    connect(m_pSlicer, &CSlicer::SetLayerCount, c, &glWidgetContainer::setLayerCount);
    connect(m_pScene, &scene::StartSlicer, m_pSlicer, &CSlicer::runSlicer);
    connect(m_pSlicer, &CSlicer::SliceStarted, this, &MainWindow::showProgressBar);
    connect(m_pSlicer, &CSlicer::SliceDone, this, &MainWindow::hideProgressBar);
    connect(m_pProgressBarTimer, &QTimer::timeout, this, &MainWindow::onProgressBarTimer);
    connect(m_pScene, &scene::StartSlicer, c, &glWidgetContainer::sliceStart);
    connect(m_pSlicer, &CSlicer::SliceDone, c, &glWidgetContainer::sliceDone);

    // Which G-code may be saved or sent: only that of a finished, successful
    // run on the scene and profile as they are now.
    connect(m_pScene, &scene::StartSlicer, this, &MainWindow::onSliceRequested);
    connect(m_pSlicer, &CSlicer::SliceDone, this, &MainWindow::onSliceFinished);
    // Every step on the stack, undo and redo too, changes the scene or the
    // profile, but not every one asks for slicing (undoing a move does not):
    // such a step gets its request once the change has been carried out.
    m_pStepTimer = new QTimer(this);
    m_pStepTimer->setSingleShot(true);
    connect(m_pStepTimer, &QTimer::timeout, this, &MainWindow::sliceUnslicedStep);
    connect(m_pUndoStack, &QUndoStack::indexChanged, this, [this] {
        onSliceRequested();
        m_bStepUnsliced = true;
        m_pStepTimer->start(0);
    });
}

void MainWindow::sliceUnslicedStep()
{
    if (!m_bStepUnsliced)
        return;
    // A drag goes on: the view asks for slicing when the button is let go.
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        m_pStepTimer->start(200);
        return;
    }
    m_bStepUnsliced = false;
    m_pScene->pushFree(true);
}

void MainWindow::onSliceRequested()
{
    m_bStepUnsliced = false;
    // A run under way works on what was there before this request.
    if (m_pSlicer->isRunning())
        m_bSliceRunStale = true;
    m_bGCodeCurrent = false;
    updateGCodeActions();
}

void MainWindow::onSliceFinished(bool bOk)
{
    m_bGCodeCurrent = bOk && !m_bSliceRunStale && QFile::exists(m_pSlicer->getGCodePath());
    m_bSliceRunStale = false;
    updateGCodeActions();
}

bool MainWindow::isPrinterConnected() const
{
    return CGlobalSettings::isWifiConnectionAvailable()
        || CGlobalSettings::isSerialConnectionAvailable();
}

void MainWindow::updateGCodeActions()
{
    setCommandEnabled(ui->actionSaveGCode, m_bModelsOpen && m_bGCodeCurrent);
    setCommandEnabled(ui->actionPrint, isPrinterConnected() && m_bGCodeCurrent && !m_bProducing);
}

void MainWindow::setCommandEnabled(QAction *action, bool enabled)
{
    action->setEnabled(enabled && !m_unavailable.contains(action));
}

void MainWindow::updateFileMenu(bool bEnabled)
{
    m_bModelsOpen = bEnabled;
    for (QAction *a : { ui->actionSaveProject, ui->actionSaveProjectAs, ui->actionSaveModel,
                        ui->actionSaveModelAs, ui->actionShowSliceEngineLog })
        setCommandEnabled(a, bEnabled);
    updateGCodeActions();
}

void MainWindow::showProgressBar()
{
    m_pProgressBar->show();
    m_pProgressBar->setValue(0);
    if (m_pProgressBarTimer->isActive())
        m_pProgressBarTimer->stop();
    // No upload while G-code is produced or loaded.
    m_bProducing = true;
    updateGCodeActions();
}

void MainWindow::hideProgressBar(bool bOk)
{
    m_pProgressBarTimer->start(bOk ? 2000 : 100);
    m_bProducing = false;
    updateGCodeActions();
}

void MainWindow::onProgressBarTimer()
{
    m_pProgressBar->hide();
    m_pProgressBar->setValue(0);
    statusBar()->showMessage(QString(), 500);
    m_pProgressBarTimer->stop();
}

void MainWindow::updateGuiAfterChangePreference()
{
    const preferenceSettings *p = m_pProfile->getPreferenceSettings();
    m_pScene->setHeadSize(p->HeadSizeXmin, p->HeadSizeXmax, p->HeadSizeYmin, p->HeadSizeYmax,
                          p->GantryHeight);
    m_pScene->setMachineSize(float(p->MachineWidth), float(p->MachineDepth),
                             float(p->MachineHeight));
    ui->widget->setPlatformSize(float(p->MachineWidth), float(p->MachineDepth),
                                float(p->MachineHeight));
    QColor colors[4];
    for (int i = 0; i < 4; ++i)
        colors[i] = p->ModelColor[i];
    GLWidget *view = getView();
    view->setModelColors(colors);
    view->supportSettingsChanged();
}

void MainWindow::setProfileName(QString name)
{
    m_pProfile->setProfileName(name);
}

// ---- layout and recent files ---------------------------------------------------

QString MainWindow::layoutFilePath()
{
    return CGlobalSettings::getWindowsPath() + QStringLiteral("/mwsettings.dat");
}

bool MainWindow::saveLayout()
{
    const QString path = layoutFilePath();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug() << tr("Failed to open %1\n%2").arg(path, file.errorString());
        return false;
    }
    const QByteArray geometry = saveGeometry();
    const QByteArray state = saveState(0);
    const char length = char(quint8(geometry.size()));
    const bool written = geometry.size() < 256 && file.write(&length, 1) == 1
        && file.write(geometry) == geometry.size() && file.write(state) == state.size()
        && file.commit();
    if (!written) {
        qDebug() << tr("Error writing to %1\n%2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool MainWindow::loadLayout()
{
    const QString path = layoutFilePath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << tr("Failed to open %1\n%2").arg(path, file.errorString());
        return false;
    }
    // Read no more than the file holds, and nothing from a file too large to
    // be a layout; the blocks are checked whole before either is applied.
    const qint64 size = file.size();
    QByteArray bytes;
    if (size > 1 && size <= kMaxLayoutBytes)
        bytes = file.read(size);
    bool ok = bytes.size() > 1;
    QByteArray geometry, state;
    if (ok) {
        const int length = quint8(bytes.at(0));
        ok = 1 + length < bytes.size();
        if (ok) {
            geometry = bytes.mid(1, length);
            state = bytes.mid(1 + length);
        }
    }
    if (ok) {
        const QByteArray oldGeometry = saveGeometry();
        ok = restoreGeometry(geometry);
        if (ok && !restoreState(state, 0)) {
            // A damaged state block leaves the window as it was.
            restoreGeometry(oldGeometry);
            ok = false;
        }
    }
    if (!ok)
        qDebug() << tr("Error reading %1").arg(path);
    return ok;
}

QString MainWindow::strippedName(const QString &fullFileName)
{
    return QFileInfo(fullFileName).fileName();
}

void MainWindow::setCurrentFile(const QString &fileName, bool bProject)
{
    CGlobalSettings::setRecentFile(
        bProject ? CGlobalSettings::ProjectFile : CGlobalSettings::ModelFile, fileName);
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<MainWindow *>(w)) {
            if (bProject)
                window->updateRecentProjectActions();
            else
                window->updateRecentFileActions();
        }
    }
}

void MainWindow::setCurrentProject(const QString &fileName)
{
    setCurrentFile(fileName, true);
}

void MainWindow::updateRecentFileActions()
{
    const QStringList files = CGlobalSettings::getRecentFileDir(CGlobalSettings::ModelFile);
    const int n = std::min(int(files.size()), 5);
    qDebug() << "update recent file" << files;
    for (int i = 0; i < n; ++i) {
        m_recentFileActs[i]->setText(tr("&%1 %2").arg(i + 1).arg(strippedName(files[i])));
        m_recentFileActs[i]->setData(files[i]);
        m_recentFileActs[i]->setVisible(true);
    }
    for (int i = n; i < 5; ++i)
        m_recentFileActs[i]->setVisible(false);
    ui->menuRecentModels->setEnabled(n != 0);
}

void MainWindow::updateRecentProjectActions()
{
    const QStringList files = CGlobalSettings::getRecentFileDir(CGlobalSettings::ProjectFile);
    const int n = std::min(int(files.size()), 5);
    qDebug() << "update recent project" << files;
    for (int i = 0; i < n; ++i) {
        m_recentProjectActs[i]->setText(tr("&%1 %2").arg(i + 1).arg(strippedName(files[i])));
        m_recentProjectActs[i]->setData(files[i]);
        m_recentProjectActs[i]->setVisible(true);
    }
    for (int i = n; i < 5; ++i)
        m_recentProjectActs[i]->setVisible(false);
    ui->menuRecent_projects->setEnabled(n != 0);
}

// ---- model files ---------------------------------------------------------------

void MainWindow::onLoadModelFile()
{
    const QString filter = MeshLoader().loadFilterString();
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Open a file"), CGlobalSettings::getLastPath(CGlobalSettings::ModelFile), filter);
    if (!path.isEmpty())
        loadModelFile(path);
}

void MainWindow::openRecentFile()
{
    if (auto *action = qobject_cast<QAction *>(sender()))
        loadModelFile(action->data().toString());
}

void MainWindow::loadModelFile(const QString &fileName)
{
    // One load at a time: a second one would leave the first one's object
    // and loader behind with its worker.
    if (m_pMeshLoader) {
        statusBar()->showMessage(tr("A model is still loading; try again when it is done."), 2000);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    printableObject *obj = m_pScene->createNewObject(fileName);
    if (!obj) {
        qDebug() << "Error create printable object";
        QApplication::restoreOverrideCursor();
        m_pProgressBar->hide();
        return;
    }
    m_pLoadingObject = obj;
    m_pMeshLoader = new MeshLoader();
    const QString extension = modelExtension(fileName);
    m_pProgressBar->show();
    m_pProgressBar->setValue(0);
    connect(m_pMeshLoader, &MeshLoader::progress, m_pProgressBar, &QProgressBar::setValue);

    delete m_pLoadWatcher;
    m_pLoadWatcher = new QFutureWatcher<bool>();
    connect(m_pLoadWatcher, &QFutureWatcher<bool>::finished, this, &MainWindow::loadModelFinished);
    MeshLoader *loader = m_pMeshLoader;
    m_loadFuture = QtConcurrent::run([loader, obj, fileName, extension] {
        return loader->loadMeshes(obj, fileName, extension);
    });
    m_pLoadWatcher->setFuture(m_loadFuture);
}

void MainWindow::loadModelFinished()
{
    if (!m_pMeshLoader)
        return;
    printableObject *obj = m_pLoadingObject;
    const bool ok = m_loadFuture.result();
    if (!ok) {
        qDebug() << "Error loading mesh";
        const QString file = m_pMeshLoader->getFileName();
        const QString reason = m_pMeshLoader->errorString();
        m_pScene->deleteNewObject(obj);
        m_pLoadingObject = nullptr;
        QApplication::restoreOverrideCursor();
        m_pProgressBar->hide();
        delete m_pMeshLoader;
        m_pMeshLoader = nullptr;
        // A refused file must not look like a load that did nothing.
        QMessageBox::warning(this, tr("Warning"),
                             tr("The model %1 could not be read.").arg(native(file))
                                 + (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason));
        return;
    }
    glWidgetContainer *c = ui->widget;
    c->prepareAddingObject();
    m_pScene->appendNewObject(obj, false);
    m_pLoadingObject = nullptr;
    c->changeObjectCount(changeLoadFile, 0, obj);
    GLWidget *view = getView();
    view->updateAllObject();
    view->updateGL();

    const QString path = obj->getFileName();
    CGlobalSettings::setLastPath(CGlobalSettings::ModelFile, QFileInfo(path).absolutePath());
    setCurrentFile(path, false);

    QApplication::restoreOverrideCursor();
    statusBar()->showMessage(tr("Model loaded"), 2000);
    m_pProgressBar->hide();
    updateFileMenu(true);
    delete m_pMeshLoader;
    m_pMeshLoader = nullptr;
}

bool MainWindow::saveModel(const QString &fileName)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    printableObject *obj = m_pScene->createNewObject(fileName);
    bool ok = obj && m_pScene->merge(obj, false);
    QString reason;
    if (ok) {
        MeshLoader writer;
        ok = writer.saveMeshes(obj, fileName, QStringLiteral("stl"), true);
        reason = writer.errorString();
    }
    if (!ok)
        qDebug() << "Error saving mesh";
    m_pScene->deleteNewObject(obj);
    QApplication::restoreOverrideCursor();
    // The user must not take a failed save for a saved model.
    if (!ok)
        QMessageBox::warning(this, tr("Warning"),
                             tr("The model could not be saved to %1.").arg(native(fileName))
                                 + (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason));
    return ok;
}

void MainWindow::onSaveModelFile()
{
    if (m_pScene->getObjectCount() == 0)
        return;
    bool single = false;
    const QString name = m_pScene->getFileName(&single, false);
    if (!single || name.isEmpty()) {
        onSaveAsModelFile();
        return;
    }
    if (saveModel(name)) {
        statusBar()->showMessage(tr("Model: %1 saved").arg(QFileInfo(name).baseName()), 2000);
    }
}

void MainWindow::onSaveAsModelFile()
{
    if (m_pScene->getObjectCount() == 0)
        return;
    QString name = QFileDialog::getSaveFileName(
        this, tr("Open a file"), CGlobalSettings::getLastPath(CGlobalSettings::ModelFile),
        MeshLoader().saveFilterString());
    if (name.isEmpty())
        return;
    if (!name.contains(QLatin1String(".stl")))
        name += QLatin1String(".stl");
    if (!saveModel(name))
        return;
    CGlobalSettings::setLastPath(CGlobalSettings::ModelFile, QFileInfo(name).absolutePath());
    statusBar()->showMessage(tr("Model: %1 saved").arg(QFileInfo(name).baseName()), 2000);
    setCurrentFile(name, false);
}

void MainWindow::openFileOnStart()
{
    const QStringList args = QCoreApplication::arguments();
    int i = 0;
    for (; i < args.size(); ++i) {
        qDebug() << "The " << i << "th argument is" << args[i];
        if (args[i] == QLatin1String("-o"))
            break;
    }
    if (i + 1 >= args.size())
        return;
    const QString path = args[i + 1];
    qDebug() << "Try to open the file:" << path;
    const CGlobalSettings::fileType type = CGlobalSettings::getFileType(path);
    if (type == CGlobalSettings::ModelFile)
        loadModelFile(path);
    else if (type == CGlobalSettings::ProjectFile)
        loadProjectFile(path);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data->hasUrls() || data->urls().size() != 1)
        return;
    const QString path = data->urls().first().toLocalFile();
    qDebug() << "Dropped file:" << path;
    if (path.isEmpty())
        return;
    const CGlobalSettings::fileType type = CGlobalSettings::getFileType(path);
    if (type == CGlobalSettings::ModelFile || type == CGlobalSettings::ProjectFile)
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    QStringList models, projects;
    const QList<QUrl> urls = event->mimeData()->urls();
    for (const QUrl &url : urls) {
        const QString path = url.toLocalFile();
        qDebug() << "Dropped file:" << path;
        if (path.isEmpty())
            continue;
        const CGlobalSettings::fileType type = CGlobalSettings::getFileType(path);
        if (type == CGlobalSettings::ProjectFile)
            projects << path;
        else if (type == CGlobalSettings::ModelFile)
            models << path;
    }
    if (!projects.isEmpty())
        loadProjectFile(projects.first());
    else if (!models.isEmpty())
        loadModelFile(models.first());
}

// ---- projects ----------------------------------------------------------------------

void MainWindow::onNewJob()
{
    if (m_pScene->getObjectCount() == 0)
        return;
    const QMessageBox::StandardButton answer = QMessageBox::question(
        nullptr, tr("Attention"),
        tr("This operation will clear the platform.\nDo you want to continue?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    m_sProjectFileName.clear();
    getView()->clearPlatform();
    // Nothing of the old platform can be undone.
    m_pUndoStack->clear();
}

void MainWindow::onLoadProjectFile()
{
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Open vellumcraft project file"),
        CGlobalSettings::getLastPath(CGlobalSettings::ProjectFile), tr("*.vcpro"));
    if (!path.isEmpty())
        loadProjectFile(path);
}

void MainWindow::onOpenRecentProjectFile()
{
    if (auto *action = qobject_cast<QAction *>(sender()))
        loadProjectFile(action->data().toString());
}

void MainWindow::loadProjectFile(const QString &fileName)
{
    if (m_pMeshLoader) {
        statusBar()->showMessage(tr("A model is still loading; try again when it is done."), 2000);
        return;
    }
    onNewJob();
    if (m_pScene->getObjectCount() != 0)
        return;

    CProjectFile project(fileName);
    if (!project.read()) {
        QMessageBox::warning(nullptr, tr("Warning"), project.errorString());
        return;
    }
    // The profile first, so the models are sliced with it.
    const QString profileFile = project.profileFile();
    if (!profileFile.isEmpty() && m_pProfileWatcher->LoadPredefinedSettings(profileFile)) {
        statusBar()->showMessage(tr("Profile: %1 loaded").arg(baseName(profileFile)), 2000);
        CGlobalSettings::setLastPath(CGlobalSettings::ProfileFile, folderOf(profileFile));
    }
    m_sProjectFileName = fileName;
    m_projectProblems.clear();
    const QString missing = project.missingText();
    if (!missing.isEmpty())
        m_projectProblems << missing;

    m_pMeshLoader = new MeshLoader(project.modelFiles());
    connect(m_pMeshLoader, &MeshLoader::progress, m_pProgressBar, &QProgressBar::setValue);
    delete m_pLoadWatcher;
    m_pLoadWatcher = new QFutureWatcher<bool>();
    connect(m_pLoadWatcher, &QFutureWatcher<bool>::finished, this,
            &MainWindow::loadProjectFinished);
    m_pProgressBar->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_pMeshLoader->isQueueEmpty())
        finishProjectLoad();
    else
        loadProjectFile_2();
}

void MainWindow::loadProjectFile_2()
{
    const QString name = m_pMeshLoader->getNextFileName();
    printableObject *obj = m_pScene->createNewObject(name);
    if (!obj) {
        qDebug() << "Error create printable object";
        QApplication::restoreOverrideCursor();
        m_pProgressBar->hide();
        delete m_pMeshLoader;
        m_pMeshLoader = nullptr;
        m_sProjectFileName.clear();
        return;
    }
    m_pLoadingObject = obj;
    m_pProgressBar->setValue(0);
    MeshLoader *loader = m_pMeshLoader;
    m_loadFuture = QtConcurrent::run([loader, obj] { return loader->loadMeshes(obj); });
    // The same watcher follows each model of the project in turn.
    m_pLoadWatcher->setFuture(m_loadFuture);
}

void MainWindow::loadProjectFinished()
{
    if (!m_pMeshLoader || !m_pLoadingObject)
        return;
    printableObject *obj = m_pLoadingObject;
    m_pLoadingObject = nullptr;
    const QString file = m_pMeshLoader->getFileName();
    if (!m_loadFuture.result()) {
        qDebug() << "Error loading mesh" << file;
        m_pScene->deleteNewObject(obj);
        // The other models still come: the user is told which one did not.
        const QString reason = m_pMeshLoader->errorString();
        m_projectProblems << tr("The model %1 could not be read.").arg(native(file))
                + (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason);
    } else {
        glWidgetContainer *c = ui->widget;
        c->prepareAddingObject();
        m_pScene->appendNewObject(obj, true);
        c->changeObjectCount(changeLoadFile, 0, obj);
        GLWidget *view = getView();
        view->updateAllObject();
        view->updateGL();
        statusBar()->showMessage(tr("Model: %1 loaded").arg(baseName(file)), 2000);
    }
    if (!m_pMeshLoader->isQueueEmpty())
        loadProjectFile_2();
    else
        finishProjectLoad();
}

void MainWindow::finishProjectLoad()
{
    QApplication::restoreOverrideCursor();
    CGlobalSettings::setLastPath(CGlobalSettings::ProjectFile, folderOf(m_sProjectFileName));
    setCurrentFile(m_sProjectFileName, true);
    statusBar()->showMessage(tr("Project: %1 loaded.").arg(baseName(m_sProjectFileName)), 2000);
    m_pProgressBar->hide();
    updateFileMenu(m_pScene->getObjectCount() != 0);
    delete m_pMeshLoader;
    m_pMeshLoader = nullptr;
    m_pScene->pushFree(true);
    if (!m_projectProblems.isEmpty()) {
        const QString text = m_projectProblems.join(QStringLiteral("\n\n"));
        m_projectProblems.clear();
        QMessageBox::warning(nullptr, tr("Warning"), text);
    }
}

void MainWindow::onSaveProjectFile()
{
    if (m_pScene->getObjectCount() == 0)
        return;
    if (m_sProjectFileName.isEmpty()) {
        onSaveAsProjectFile();
        return;
    }
    const QString path = m_sProjectFileName;
    if (saveProjectFile(path)) {
        CGlobalSettings::setLastPath(CGlobalSettings::ProjectFile, folderOf(path));
        setCurrentFile(path, true);
    }
}

void MainWindow::onSaveAsProjectFile()
{
    if (m_pScene->getObjectCount() == 0)
        return;
    const QString name = QFileDialog::getSaveFileName(
        this, tr("Save vellumcraft project file"),
        CGlobalSettings::getLastPath(CGlobalSettings::ProjectFile), tr("*.vcpro"));
    if (name.isEmpty())
        return;
    const QString path = CProjectFile::fileNameFor(name);
    if (saveProjectFile(path)) {
        CGlobalSettings::setLastPath(CGlobalSettings::ProjectFile, folderOf(path));
        setCurrentFile(path, true);
    }
}

bool MainWindow::saveProjectFile(const QString &fileName)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CProjectFile project(fileName);
    const bool ok = project.save(m_pScene, currentProfile());
    QApplication::restoreOverrideCursor();
    if (!ok) {
        QMessageBox::warning(nullptr, tr("Warning"), project.errorString());
        return false;
    }
    m_sProjectFileName = fileName;
    statusBar()->showMessage(tr("Project: %1 saved.").arg(project.baseName()), 2000);
    return true;
}

// ---- profile, G-code and settings ------------------------------------------------

profileLoaderStruct MainWindow::currentProfile() const
{
    const profileWatcher *h = m_pProfileWatcher;
    return { h->getBaseSettings(),    h->getAdvancedSettings(), h->getExpertSettings(),
             h->getSupportSettings(), h->getStartGCode(),       h->getEndGCode() };
}

bool MainWindow::writeGCodeWithProfile(const QString &target, QString *error)
{
    const QString source = m_pSlicer->getGCodePath();
    const QString profilePath = CGlobalSettings::getTempPath() + QStringLiteral("/temp.qmpro");
    profileLoader loader;
    bool ok = loader.saveSettings(profilePath, currentProfile());
    if (!ok)
        *error = tr("The profile could not be written to %1.").arg(native(profilePath));
    if (ok && !loader.putProfileToGCode(target, profilePath, source)) {
        ok = false;
        *error = tr("The G-code could not be written to %1.").arg(native(target));
    }
    QFile::remove(profilePath);
    return ok;
}

void MainWindow::onSaveGCode()
{
    if (!m_bGCodeCurrent) {
        statusBar()->showMessage(tr("There is no G-code of the current platform to save yet."),
                                 2000);
        return;
    }
    QString start = CGlobalSettings::getLastPath(CGlobalSettings::GCodeFile);
    bool single = false;
    const QString name = m_pScene->getFileName(&single, true);
    if (!name.isEmpty())
        start += QDir::separator() + name + QStringLiteral(".gcode");
    QString path = QFileDialog::getSaveFileName(nullptr, tr("Save G-code file"), start,
                                                QStringLiteral("*.gcode"));
    if (path.isEmpty())
        return;
    if (!path.contains(QLatin1String(".gcode")))
        path += QLatin1String(".gcode");
    // Nothing can change the platform while the dialog runs, but be sure.
    if (!m_bGCodeCurrent)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool ok = writeGCodeWithProfile(path, &error);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        QMessageBox::warning(nullptr, tr("Warning"), error);
        return;
    }
    CGlobalSettings::setLastPath(CGlobalSettings::GCodeFile, folderOf(path));
    statusBar()->showMessage(tr("G-Code saved"), 2000);
}

void MainWindow::onShowSliceEngineLog()
{
    CEngineLogDialog dialog(m_pProfile->isUsingStyle(),
                            m_pSlicer->getSliceLog().join(QStringLiteral("\r\n")), nullptr);
    applyLocale(&dialog);
    dialog.exec();
}

void MainWindow::onOpenProfile()
{
    const QString path = QFileDialog::getOpenFileName(
        nullptr, tr("Open a file"), CGlobalSettings::getLastPath(CGlobalSettings::ProfileFile),
        QStringLiteral("*") + profileLoader().getExtension());
    if (path.isEmpty())
        return;
    // A refusal is shown by the hub's failure report.
    if (!m_pProfileWatcher->LoadPredefinedSettings(path))
        return;
    CGlobalSettings::setLastPath(CGlobalSettings::ProfileFile, folderOf(path));
    statusBar()->showMessage(tr("Profile: %1 loaded").arg(baseName(path)), 2000);
}

void MainWindow::onSaveProfile()
{
    qDebug() << CGlobalSettings::getLastPath(CGlobalSettings::ProfileFile);
    profileLoader loader;
    const QString extension = loader.getExtension();
    QString path = QFileDialog::getSaveFileName(
        nullptr, tr("Save a file"), CGlobalSettings::getLastPath(CGlobalSettings::ProfileFile),
        QStringLiteral("*") + extension);
    if (path.isEmpty())
        return;
    if (!path.contains(extension))
        path += extension;
    if (!loader.saveSettings(path, currentProfile())) {
        QMessageBox::warning(nullptr, tr("Warning"),
                             tr("The profile could not be written to %1.").arg(native(path)));
        return;
    }
    CGlobalSettings::setLastPath(CGlobalSettings::ProfileFile, folderOf(path));
    statusBar()->showMessage(tr("Profile: %1 saved").arg(baseName(path)), 2000);
}

void MainWindow::onLoadProfileFromGCode()
{
    const QString path = QFileDialog::getOpenFileName(
        nullptr, tr("Open a file"), CGlobalSettings::getLastPath(CGlobalSettings::GCodeFile),
        QStringLiteral("*.gcode"));
    if (path.isEmpty())
        return;
    const QString profilePath = CGlobalSettings::getTempPath() + QStringLiteral("/temp.qmpro");
    if (!profileLoader().getProfileFromGCode(path, profilePath)) {
        QMessageBox::information(nullptr, tr("Profile load error"),
                                 tr("No profile found in GCode file.\nThis feature only works "
                                    "with GCode files made by Quorvin Maker."),
                                 QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    const bool loaded = m_pProfileWatcher->LoadPredefinedSettings(profilePath);
    QFile::remove(profilePath);
    if (loaded)
        statusBar()->showMessage(tr("Profile loaded"), 2000);
}

void MainWindow::onResetProfileToDefault()
{
    const QMessageBox::StandardButton answer = QMessageBox::question(
        nullptr, tr("Profile reset"),
        tr("This will reset all profile settings to defaults.\nUnless you have saved your "
           "current profile, all settings will be lost!\nDo you really want to reset?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes)
        m_pProfileWatcher->LoadPredefinedSettings(
            QString::fromLatin1(profileWatcher::builtInSetName));
}

void MainWindow::onPreference()
{
    preferenceSettings edited;
    profileWatcher::copyPreferenceStruct(&edited, m_pProfile->getPreferenceSettings());
    preferenceSettingsForm dialog(m_pProfile->isUsingStyle(), nullptr);
    applyLocale(&dialog);
    dialog.setSettings(&edited);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (m_pProfileWatcher->setPreferenceSettings(dialog.getPreferencesettings()))
        updateGuiAfterChangePreference();
    if (dialog.isLanguageChanged())
        QMessageBox::information(
            this, QString(),
            tr("The language change will take effect after a restart of Vellumcraftdesktop."));
    else if (dialog.isDecimalMarkChanged())
        QMessageBox::information(
            this, QString(),
            tr("The decimal mark change will take effect after a restart of Vellumcraftdesktop."));
}

void MainWindow::onOptions() { }

// The predefined sets without the built-in one at their head.
static QStringList userSetNames()
{
    QStringList names;
    profileLoader().getPredefinedSettingsList(&names);
    if (!names.isEmpty())
        names.removeFirst();
    return names;
}

void MainWindow::onSaveCurrentSettings()
{
    QStringList names = userSetNames();
    savePredefinedDialog dialog(m_pProfile->isUsingStyle(), QString(), &names, nullptr);
    applyLocale(&dialog);
    if (dialog.exec() == QDialog::Accepted)
        emit saveSettings(dialog.getName());
}

void MainWindow::onDeletePredefenedSettings()
{
    CDeletePredefineDialog dialog(m_pProfile->isUsingStyle(), userSetNames(), nullptr);
    // The dialog hands over the sets to delete only when the user confirms.
    connect(&dialog, &CDeletePredefineDialog::deletePredefinedSettings, this,
            &MainWindow::deletePredefinedSettings);
    applyLocale(&dialog);
    dialog.exec();
}

void MainWindow::onOpenExpertSettings()
{
    profileLoader loader;
    expertSettings min {}, max {}, edited {};
    loader.loadMinMaxExpertSettings(&min, &max);
    profileWatcher::copyExpertStruct(&edited, m_pProfile->getExpertSettings());
    expertSettingsForm dialog(m_pProfile->isUsingStyle(), loader.getStructureType(),
                              loader.getEnableCombing(), nullptr);
    dialog.setSettings(m_pProfile->getPreferenceSettings()->ExtruderCount, &min, &max, &edited);
    applyLocale(&dialog);
    if (dialog.exec() == QDialog::Accepted)
        m_pProfileWatcher->setExpertSettings(&edited);
}

// ---- printing, connection, camera, firmware, help --------------------------------

QString MainWindow::gcodeCopyName() const
{
    bool single = false;
    const QString name = m_pScene->getFileName(&single, true);
    if (name.isEmpty())
        return QString();
    const QString folder = CGlobalSettings::getTempPath() + QDir::separator();
    const QString engineOutput = QFileInfo(m_pSlicer->getGCodePath()).absoluteFilePath();
    QString copy = folder + name + QStringLiteral(".gcode");
    // A single model temp.stl would name the engine's own output.
    for (int n = 2; QFileInfo(copy).absoluteFilePath() == engineOutput; ++n)
        copy = folder + QStringLiteral("%1_%2.gcode").arg(name).arg(n);
    return copy;
}

void MainWindow::onPrint()
{
    if (!m_bGCodeCurrent || !isPrinterConnected()) {
        statusBar()->showMessage(tr("There is no G-code of the current platform to send yet."),
                                 2000);
        return;
    }
    QString copy = gcodeCopyName();
    if (!copy.isEmpty()) {
        QString error;
        if (!writeGCodeWithProfile(copy, &error)) {
            // The engine's own G-code is offered instead, without the profile.
            qDebug() << Q_FUNC_INFO << error;
            statusBar()->showMessage(error, 2000);
            QFile::remove(copy);
            copy.clear();
        }
    }
    CSendFileMainForm dialog(m_pProfile->isUsingStyle(), CSendFileMainForm::GCodeFile,
                             copy.isEmpty() ? m_pSlicer->getGCodePath() : copy, nullptr);
    connect(&dialog, &CSendFileMainForm::SendFileToPrinter, m_pPrinterController,
            &CPrinterController::sendFileToPrinter);
    // Closed once the upload is done and the printer has started printing.
    connect(m_pPrinterController, &CPrinterController::FileHadSent, &dialog, &QDialog::accept);
    // What did not reach the printer is said where the user is looking.
    connect(m_pPrinterController, &CPrinterController::CommandFailed, &dialog,
            &CSendFileMainForm::showStatus);
    connect(m_pPrinterController, &CPrinterController::StartPrintingResult, &dialog,
            [&dialog](bool, const QString &text) { dialog.showStatus(text); });
    applyLocale(&dialog);
    dialog.exec();
    disconnect(m_pPrinterController, nullptr, &dialog, nullptr);
    if (!copy.isEmpty())
        QFile::remove(copy);
}

void MainWindow::openConnectionDialog(bool bWifi)
{
    CConnectionForm dialog(m_pProfile->isUsingStyle(), bWifi, nullptr);
    connect(&dialog, &CConnectionForm::ConnectToPrinter, m_pPrinterController,
            &CPrinterController::connectToPrinter);
    connect(m_pPrinterController, &CPrinterController::ConnectionEstablished, &dialog,
            &CConnectionForm::connectionEstablished);
    if (bWifi)
        connect(m_pPrinterController, &CPrinterController::FileHadSent, &dialog, &QDialog::accept);
    applyLocale(&dialog);
    dialog.exec();
    disconnect(m_pPrinterController, nullptr, &dialog, nullptr);
}

void MainWindow::onWifi()
{
    openConnectionDialog(true);
}

void MainWindow::onCable()
{
    openConnectionDialog(false);
}

void MainWindow::connectionEstablished(bool bWifi, bool bConnect, QString statStr)
{
    Q_UNUSED(statStr)
    if (bWifi) {
        CGlobalSettings::setWifiConnectionAvailable(bConnect);
        setCommandEnabled(ui->actionCable, !bConnect);
    } else {
        CGlobalSettings::setSerialConnectionAvailable(bConnect);
        setCommandEnabled(ui->actionWifi, !bConnect);
    }
    // A refused second link reports "down" while the first one stays up.
    const bool up = isPrinterConnected();
    for (QAction *a :
         { ui->actionVideo, ui->actionInstallCustomFirmware, ui->actionInstallDefaultMarlin })
        setCommandEnabled(a, up);
    updateGCodeActions();

    CControlForm *panel = ui->widget->getControlForm();
    CRpcController *rpc = m_pPrinterController->getRpcController();
    if (bConnect && rpc) {
        // The connections end with the request object, which goes with its link.
        const auto unique = Qt::UniqueConnection;
        connect(panel, &CControlForm::GetTemperature, rpc, &CRpcController::requestGetTemperature,
                unique);
        connect(panel, &CControlForm::ExecuteGCode, rpc, &CRpcController::requestExecuteGCode,
                unique);
        connect(panel, &CControlForm::SetSpeed, rpc, &CRpcController::requestSetSpeed, unique);
        connect(panel, &CControlForm::MoveAxis, rpc, &CRpcController::requestMoveAxis, unique);
        connect(panel, &CControlForm::GetSpeed, rpc, &CRpcController::requestGetSpeed, unique);
        connect(panel, &CControlForm::SelectFile, rpc, &CRpcController::requestSelectFile, unique);
        connect(panel, &CControlForm::StartPrinting, rpc, &CRpcController::requestStartPrinting,
                unique);
        connect(panel, &CControlForm::StopPrinting, rpc, &CRpcController::requestStopPrinting,
                unique);
        connect(panel, &CControlForm::PausePrinting, rpc, &CRpcController::requestPausePrinting,
                unique);
        connect(panel, &CControlForm::GetPrintingProgress, rpc,
                &CRpcController::requestGetPrintingProgress, unique);
        connect(panel, &CControlForm::GetDirList, rpc, &CRpcController::requestGetDirList, unique);
        connect(panel, &CControlForm::GetFilesList, rpc, &CRpcController::requestGetFilesList,
                unique);

        connect(rpc, &CRpcController::ResponseGetTemperature, panel,
                &CControlForm::responseGetTemperature, unique);
        connect(rpc, &CRpcController::ResponseExecuteGCode, panel,
                &CControlForm::responseExecuteGCode, unique);
        connect(rpc, &CRpcController::ResponseMoveAxis, panel, &CControlForm::responseMoveAxis,
                unique);
        connect(rpc, &CRpcController::ResponseSetSpeed, panel, &CControlForm::responseSetSpeed,
                unique);
        connect(rpc, &CRpcController::ResponseGetSpeed, panel, &CControlForm::responseGetSpeed,
                unique);
        connect(rpc, &CRpcController::ResponseWaitTimeout, panel,
                &CControlForm::responseWaitTimeout, unique);
        connect(rpc, &CRpcController::ResponseSelectFile, panel, &CControlForm::responseSelectFile,
                unique);
        connect(rpc, &CRpcController::ResponseStartPrinting, panel,
                &CControlForm::responseStartPrinting, unique);
        connect(rpc, &CRpcController::ResponseStopPrinting, panel,
                &CControlForm::responseStopPrinting, unique);
        connect(rpc, &CRpcController::ResponsePausePrinting, panel,
                &CControlForm::responsePausePrinting, unique);
        connect(rpc, &CRpcController::ResponseGetPrintingProgress, panel,
                &CControlForm::responseGetPrintingProgress, unique);
        connect(rpc, &CRpcController::ResponseGetDirList, panel, &CControlForm::responseGetDirList,
                unique);
        connect(rpc, &CRpcController::ResponseGetFilesList, panel,
                &CControlForm::responseGetFilesList, unique);
    }
    panel->setConnection(up);
}

void MainWindow::onShowVideo()
{
    // Runs beside the window; a failure arrives as a message.
    m_pVideoLauncher->start();
}

void MainWindow::onInstallDefaultMarlin()
{
    onInstallCustomFirmware();
}

void MainWindow::onInstallCustomFirmware()
{
    CSendFileMainForm dialog(m_pProfile->isUsingStyle(), CSendFileMainForm::FirmwareFile, QString(),
                             nullptr);
    connect(&dialog, &CSendFileMainForm::SendFileToPrinter, m_pPrinterController,
            &CPrinterController::sendFileToPrinter);
    connect(m_pPrinterController, &CPrinterController::CommandFailed, &dialog,
            &CSendFileMainForm::showStatus);
    applyLocale(&dialog);
    dialog.exec();
    disconnect(m_pPrinterController, nullptr, &dialog, nullptr);
}

void MainWindow::onRunFirstRunWizard() { }

void MainWindow::onRunBedLevelingWizard() { }

void MainWindow::openHelpPage(const QString &address)
{
    if (address.trimmed().isEmpty()) {
        statusBar()->showMessage(tr("No address is set for this page."), 2000);
        return;
    }
    const QUrl url(address.trimmed(), QUrl::TolerantMode);
    if (!url.isValid() || !QDesktopServices::openUrl(url))
        statusBar()->showMessage(tr("The page %1 could not be opened.").arg(address), 2000);
}

void MainWindow::onOnlineDocumentation()
{
    openHelpPage(CGlobalSettings::getOnlineManualUrl());
}

void MainWindow::onReportPorblem()
{
    openHelpPage(CGlobalSettings::getReportProblemsUrl());
}

void MainWindow::onCheckForUpdate() { }

void MainWindow::onAboutVellum() { }

// ---- language --------------------------------------------------------------------

void MainWindow::onSetNewLanguage(QString langName)
{
    const bool ok = language(langName);
    emit SetLanguage(ok, langName);
}

bool MainWindow::language(const QString &langName)
{
    static const char *const embedded[] = { "en", "fr", "de", "it", "es", "ja", "ru" };
    QString catalogue;
    for (const char *code : embedded) {
        if (langName == QLatin1String(code))
            catalogue = QStringLiteral(":/lang/") + langName;
    }
    if (catalogue.isEmpty()) {
        // Looked for in the translation folder, never in the working directory.
        catalogue = CGlobalSettings::getTranslationPath() + QStringLiteral("vellumcraftdesktop_")
            + QLocale::system().name();
    }
    CApplication *app = CApplication::theApp();
    if (!app)
        return false;
    QTranslator *translator = app->getTranslator(0);
    if (!translator->load(catalogue)) {
        qDebug() << Q_FUNC_INFO << "no catalogue" << catalogue;
        return false;
    }
    // Installed once; an empty catalogue (English) installs as well.
    QCoreApplication::removeTranslator(translator);
    QCoreApplication::installTranslator(translator);
    return true;
}

void MainWindow::createUndoView()
{
    if (!m_pUndoView)
        m_pUndoView = new QUndoView(m_pUndoStack);
    m_pUndoView->setWindowTitle(tr("Command List"));
    m_pUndoView->show();
    m_pUndoView->setAttribute(Qt::WA_QuitOnClose, false);
}

void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && ui) {
        ui->retranslateUi(this);
        retranslatePanelActions();
    }
    QMainWindow::changeEvent(event);
}
