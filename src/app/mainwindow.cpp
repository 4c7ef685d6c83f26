#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "capplication.h"
#include "cglobalsettings.h"
#include "cslicer.h"
#include "glwidget.h"
#include "glwidgetcontainer.h"
#include "meshloader.h"
#include "printableobject.h"
#include "profile.h"
#include "profilewatcher.h"
#include "scene.h"
#include "vcresources.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QKeySequence>
#include <QLocale>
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
}

void MainWindow::createProfile()
{
    m_pProfile = new profile();
    m_pProfileWatcher
        = new profileWatcher(m_pProfile->getBaseSettings(), m_pProfile->getAdvancedSettings(),
                             m_pProfile->getExpertSettings(), m_pProfile->getPreferenceSettings(),
                             m_pProfile->getSupportSettings(), m_pProfile->getStartGCode(),
                             m_pProfile->getEndGCode(), m_pUndoStack);

    // What the settings popup of the container hands over reaches the hub.
    glWidgetContainer *c = ui->widget;
    connect(c, &glWidgetContainer::Setting2Changed, m_pProfileWatcher,
            &profileWatcher::setSettings2);
    connect(c, &glWidgetContainer::SaveSettings, m_pProfileWatcher, &profileWatcher::saveSettings);
    connect(c, &glWidgetContainer::SetSettingsName, m_pProfileWatcher,
            &profileWatcher::setSettingsName);
    connect(m_pProfileWatcher, &profileWatcher::setProfileName, this, &MainWindow::setProfileName);

    m_pProfileWatcher->initGUI();

    connect(this, &MainWindow::saveSettings, m_pProfileWatcher, &profileWatcher::saveSettings);
    connect(this, &MainWindow::deletePredefinedSettings, m_pProfileWatcher,
            &profileWatcher::deletePredefinedSettings);
    connect(m_pProfileWatcher, &profileWatcher::updateGUI, this,
            &MainWindow::updateGuiAfterChangePreference);
    connect(m_pProfileWatcher, &profileWatcher::updateScene, m_pScene, &scene::profileChanged);

    ui->widget->setProfile(m_pProfile);
}

void MainWindow::connectSlots()
{
    connect(ui->actionLoadModel, &QAction::triggered, this, &MainWindow::onLoadModelFile);
    connect(ui->actionSaveModel, &QAction::triggered, this, &MainWindow::onSaveModelFile);
    connect(ui->actionSaveModelAs, &QAction::triggered, this, &MainWindow::onSaveAsModelFile);
    connect(ui->actionQuitter, &QAction::triggered, qApp, &QCoreApplication::quit);

    // Projects, profile and G-code commands, printing, connection, firmware,
    // wizards and the help entries come with later work: disabled until then.
    for (QAction *a : { ui->actionNew,
                        ui->actionOpenProject,
                        ui->actionSaveProject,
                        ui->actionSaveProjectAs,
                        ui->actionPrint,
                        ui->actionSaveGCode,
                        ui->actionShowSliceEngineLog,
                        ui->actionOpenProfile,
                        ui->actionSaveProfile,
                        ui->actionLoadProfileFromGCode,
                        ui->actionResetProfileToDefaut,
                        ui->actionPreferences,
                        ui->actionOptions,
                        ui->actionSaveCurrentSettings,
                        ui->actionDeletePredefinedSettings,
                        ui->actionWifi,
                        ui->actionCable,
                        ui->actionVideo,
                        ui->actionOpenExperts,
                        ui->actionInstallDefaultMarlin,
                        ui->actionInstallCustomFirmware,
                        ui->actionRunFirstRunWizard,
                        ui->actionRunBedLevelingWizard,
                        ui->actionOnlineDocumentation,
                        ui->actionReportProblem,
                        ui->actionCheckForUpdate,
                        ui->actionAboutVellum }) {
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
        // Opening a project comes with the project commands.
        m_recentProjectActs[i]->setEnabled(false);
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
}

void MainWindow::setCommandEnabled(QAction *action, bool enabled)
{
    action->setEnabled(enabled && !m_unavailable.contains(action));
}

void MainWindow::updateFileMenu(bool bEnabled)
{
    for (QAction *a : { ui->actionSaveProject, ui->actionSaveProjectAs, ui->actionSaveGCode,
                        ui->actionSaveModel, ui->actionSaveModelAs, ui->actionShowSliceEngineLog })
        setCommandEnabled(a, bEnabled);
}

void MainWindow::showProgressBar()
{
    m_pProgressBar->show();
    m_pProgressBar->setValue(0);
    if (m_pProgressBarTimer->isActive())
        m_pProgressBarTimer->stop();
    if (ui->actionVideo->isEnabled())
        ui->actionPrint->setEnabled(false);
}

void MainWindow::hideProgressBar(bool bOk)
{
    m_pProgressBarTimer->start(bOk ? 2000 : 100);
    if (ui->actionVideo->isEnabled())
        setCommandEnabled(ui->actionPrint, true);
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
        m_pScene->deleteNewObject(obj);
        m_pLoadingObject = nullptr;
        QApplication::restoreOverrideCursor();
        m_pProgressBar->hide();
        delete m_pMeshLoader;
        m_pMeshLoader = nullptr;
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
    if (ok) {
        MeshLoader writer;
        ok = writer.saveMeshes(obj, fileName, QStringLiteral("stl"), true);
    }
    if (!ok)
        qDebug() << "Error saving mesh";
    m_pScene->deleteNewObject(obj);
    QApplication::restoreOverrideCursor();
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
    if (CGlobalSettings::getFileType(path) == CGlobalSettings::ModelFile)
        loadModelFile(path);
    // Projects open with the project commands.
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data->hasUrls() || data->urls().size() != 1)
        return;
    const QString path = data->urls().first().toLocalFile();
    qDebug() << "Dropped file:" << path;
    // Projects are taken once the project commands exist.
    if (!path.isEmpty() && CGlobalSettings::getFileType(path) == CGlobalSettings::ModelFile)
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    QStringList models;
    const QList<QUrl> urls = event->mimeData()->urls();
    for (const QUrl &url : urls) {
        const QString path = url.toLocalFile();
        qDebug() << "Dropped file:" << path;
        if (!path.isEmpty() && CGlobalSettings::getFileType(path) == CGlobalSettings::ModelFile)
            models << path;
    }
    if (!models.isEmpty())
        loadModelFile(models.first());
}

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
    if (event->type() == QEvent::LanguageChange && ui)
        ui->retranslateUi(this);
    QMainWindow::changeEvent(event);
}
