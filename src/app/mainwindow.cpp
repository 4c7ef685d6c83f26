#include "mainwindow.h"

#include "capplication.h"
#include "cglobalsettings.h"
#include "cslicer.h"
#include "glwidget.h"
#include "profile.h"
#include "profilewatcher.h"
#include "scene.h"
#include "vcresources.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QFile>
#include <QIcon>
#include <QLocale>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QUndoStack>
#include <QUndoView>

QString MainWindow::m_sLang;

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    vcInitResources();
    retranslate();
    resize(1375, 1008);
    m_pView = new GLWidget(this);
    setCentralWidget(m_pView);

    setWindowIcon(QIcon(QStringLiteral(":/new/prefix/Images/icon.png")));
    if (!m_sLang.isEmpty())
        setLocale(QLocale(m_sLang));

    m_pUndoStack = new QUndoStack(this);
    modifyMainWindowControls();
    m_pScene = new scene();
    createProfile();
    createSlicer();
    updateGuiAfterChangePreference();
    m_pView->setScene(m_pScene);

    if (m_pProfile->isUsingStyle()) {
        // An unknown style name leaves the platform's style in force.
        QApplication::setStyle(QStringLiteral("plastique"));
        QFile qss(QStringLiteral(":/new/prefix/qss/style.qss"));
        if (qss.open(QIODevice::ReadOnly)) {
            qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
            qss.close();
        }
    }
}

MainWindow::~MainWindow()
{
    delete m_pUndoView;
    CGlobalSettings::bMaxmized = isMaximized();
    CGlobalSettings::saveGlobalSettings();

    // The engine driver goes while the window still stands: stopping a run
    // reports to the progress bar and removes the engine's files.
    delete m_pSlicer;
    m_pSlicer = nullptr;

    // The view frees the buffers of the scene's meshes in its own context and
    // reads the profile's support record: it goes before both.
    delete m_pView;
    m_pView = nullptr;

    delete m_pProfileWatcher;
    m_pProfileWatcher = nullptr;
    delete m_pProfile;
    m_pProfile = nullptr;
    delete m_pScene;
    m_pScene = nullptr;
}

void MainWindow::retranslate()
{
    setWindowTitle(tr("Vellumcraft desktop"));
}

void MainWindow::modifyMainWindowControls()
{
    m_pProgressBar = new QProgressBar(statusBar());
    m_pProgressBar->setRange(0, 100);
    m_pProgressBar->setValue(0);
    m_pProgressBar->setOrientation(Qt::Horizontal);
    m_pProgressBar->setFixedHeight(16);
    m_pProgressBar->setFixedWidth(300);
    statusBar()->addPermanentWidget(m_pProgressBar);
    m_pProgressBar->hide();

    m_pProgressBarTimer = new QTimer(this);
}

void MainWindow::createProfile()
{
    m_pProfile = new profile();
    m_pProfileWatcher = new profileWatcher(
        m_pProfile->getBaseSettings(), m_pProfile->getAdvancedSettings(),
        m_pProfile->getExpertSettings(), m_pProfile->getPreferenceSettings(),
        m_pProfile->getSupportSettings(), m_pProfile->getStartGCode(), m_pProfile->getEndGCode(),
        m_pUndoStack);

    connect(m_pProfileWatcher, &profileWatcher::setProfileName, this, &MainWindow::setProfileName);

    m_pProfileWatcher->initGUI();

    connect(this, &MainWindow::saveSettings, m_pProfileWatcher, &profileWatcher::saveSettings);
    connect(this, &MainWindow::deletePredefinedSettings, m_pProfileWatcher,
            &profileWatcher::deletePredefinedSettings);
    connect(m_pProfileWatcher, &profileWatcher::updateGUI, this,
            &MainWindow::updateGuiAfterChangePreference);
    connect(m_pProfileWatcher, &profileWatcher::updateScene, m_pScene, &scene::profileChanged);

    m_pView->setProfile(m_pProfile);
}

void MainWindow::createSlicer()
{
    m_pSlicer = new CSlicer(m_pScene, m_pProfile);
    connect(m_pSlicer, &CSlicer::SetStatusMessage, statusBar(),
            [this](const QString &message) { statusBar()->showMessage(message); });
    connect(m_pSlicer, &CSlicer::SetProgress, m_pProgressBar, &QProgressBar::setValue);
    connect(m_pScene, &scene::StartSlicer, m_pSlicer, &CSlicer::runSlicer);
    connect(m_pSlicer, &CSlicer::SliceStarted, this, &MainWindow::showProgressBar);
    connect(m_pSlicer, &CSlicer::SliceDone, this, &MainWindow::hideProgressBar);
    connect(m_pProgressBarTimer, &QTimer::timeout, this, &MainWindow::onProgressBarTimer);
}

void MainWindow::showProgressBar()
{
    m_pProgressBar->show();
    m_pProgressBar->setValue(0);
    if (m_pProgressBarTimer->isActive())
        m_pProgressBarTimer->stop();
}

void MainWindow::hideProgressBar(bool bOk)
{
    m_pProgressBarTimer->start(bOk ? 2000 : 100);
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
    if (!m_pView)
        return;
    m_pView->setMachineSize(float(p->MachineWidth), float(p->MachineDepth),
                            float(p->MachineHeight));
    QColor colors[4];
    for (int i = 0; i < 4; ++i)
        colors[i] = p->ModelColor[i];
    m_pView->setModelColors(colors);
    m_pView->supportSettingsChanged();
}

void MainWindow::setProfileName(QString name)
{
    m_pProfile->setProfileName(name);
}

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
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QMainWindow::changeEvent(event);
}
