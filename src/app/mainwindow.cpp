#include "mainwindow.h"

#include "ui_mainwindow.h"
#include "advancedsettingsform.h"
#include "basesettingsform.h"
#include "capplication.h"
#include "cglobalsettings.h"
#include "cprintercontroller.h"
#include "csettingsform.h"
#include "cslicer.h"
#include "cstartendgcodeform.h"
#include "cvideoplayerlauncher.h"
#include "glwidget.h"
#include "glwidgetcontainer.h"
#include "meshloader.h"
#include "profile.h"
#include "profilewatcher.h"
#include "scene.h"
#include "settingsfailure.h"
#include "supportform.h"
#include "vcresources.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QSaveFile>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QUndoStack>
#include <QUndoView>
#include <QUrl>

QString MainWindow::m_sLang;
bool MainWindow::s_bLoadLeftBehind = false;

namespace {

// A layout file is a few hundred bytes; anything far larger is not one.
constexpr qint64 kMaxLayoutBytes = 64 * 1024;
// How long quitting waits for a model load to end: a worker stuck in the
// kernel (a stalled network mount) may never come back.
constexpr int kQuitWaitMs = 3000;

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
    fitToScreen();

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
    // fills, which never joined the scene. One that does not finish within a
    // few seconds keeps that object and its loader: the program ends without
    // it (see loadLeftBehind()).
    if (m_pMeshLoader) {
        QDeadlineTimer bound(kQuitWaitMs);
        while (!m_loadFuture.isFinished() && !bound.hasExpired())
            QThread::msleep(10);
        if (m_loadFuture.isFinished()) {
            m_pScene->deleteNewObject(m_pLoadingObject);
            delete m_pMeshLoader;
        } else {
            qWarning() << Q_FUNC_INFO << "a model load did not end within" << kQuitWaitMs
                       << "ms; the program ends without it";
            m_pMeshLoader->disconnect();
            s_bLoadLeftBehind = true;
        }
        m_pLoadingObject = nullptr;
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
    // Quitting closes the window first, so unsaved work is asked about.
    connect(ui->actionQuitter, &QAction::triggered, this, [this] {
        if (close())
            QCoreApplication::quit();
    });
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
        // Undo and redo take models away and bring them back: the save
        // commands follow what is on the platform after each step.
        updateFileMenu(m_pScene->getObjectCount() != 0);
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
    // An empty platform asks for nothing, but an engine run for the models
    // just taken away must not end as the result: the slicer drops it.
    if (m_pScene->getObjectCount() == 0)
        m_pSlicer->runSlicer();
    else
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

// ---- window layout -----------------------------------------------------------------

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

void MainWindow::fitToScreen()
{
    QScreen *screen = QGuiApplication::screenAt(geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame is not known before the window is shown: room is left for
    // the title bar and the borders that a window manager adds.
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const int border = 2;
    const QRect room = screen->availableGeometry().adjusted(border, titleBar, -border, -border);
    const QRect before = geometry();
    const QSize size = before.size().boundedTo(room.size());
    // Never placed (the first start): the window manager places it.
    if (!testAttribute(Qt::WA_Moved)) {
        if (size != before.size())
            resize(size);
        return;
    }
    QRect fitted(before.topLeft(), size);
    if (fitted.right() > room.right())
        fitted.moveRight(room.right());
    if (fitted.bottom() > room.bottom())
        fitted.moveBottom(room.bottom());
    if (fitted.left() < room.left())
        fitted.moveLeft(room.left());
    if (fitted.top() < room.top())
        fitted.moveTop(room.top());
    // The inner rectangle: the frame goes around it.
    if (fitted != before)
        setGeometry(fitted);
}

// ---- help ------------------------------------------------------------------------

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
