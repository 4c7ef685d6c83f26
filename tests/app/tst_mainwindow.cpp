#include "capplication.h"
#include "cglobalsettings.h"
#include "cslicer.h"
#include "ctoolcolumn.h"
#include "glwidget.h"
#include "glwidgetcontainer.h"
#include "mainwindow.h"
#include "meshfixtures.h"
#include "meshloader.h"
#include "preferenceloader.h"
#include "printableobject.h"
#include "profile.h"
#include "profilewatcher.h"
#include "scene.h"
#include "startup.h"
#include "ui_mainwindow.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <memory>

// Runs inside the throwaway HOME of run-test.sh, under a virtual X server with
// Mesa's software renderer; the application object is a CApplication.

namespace {

const char *const kChildFlag = "--start-up-child";

QSettings store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Vellumcraft",
                     "vellumcraftdesktop");
}

// Answers whatever start-up shows: clicks the message box's Ok or closes the
// main window once it is up, after noting what it saw.
class StartUpDriver : public QObject
{
public:
    StartUpDriver(std::function<void(MainWindow *)> onWindow = nullptr) : m_onWindow(onWindow)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start(50);
    }
    QString boxTitle, boxText;
    QMessageBox::StandardButtons boxButtons;
    QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
    bool sawWindow = false;
    bool windowMaximized = false;
    bool windowIconSet = false;

private:
    void poll()
    {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxTitle = box->windowTitle();
            boxText = box->text();
            boxButtons = box->standardButtons();
            boxIcon = box->icon();
            box->button(QMessageBox::Ok)->click();
            return;
        }
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *window = qobject_cast<MainWindow *>(w);
            if (!window || !window->isVisible() || sawWindow)
                continue;
            sawWindow = true;
            windowMaximized = window->isMaximized();
            windowIconSet = !window->windowIcon().isNull();
            if (!m_onWindow) {
                window->close();
                continue;
            }
            // What the user does is let settle (the X server reports the
            // state back) before the window closes.
            m_onWindow(window);
            QTimer::singleShot(800, window, &QWidget::close);
        }
    }
    QTimer m_timer;
    std::function<void(MainWindow *)> m_onWindow;
};

// Start-up as the program runs it, with the platform's real OpenGL answer.
int runChild(int argc, char **argv)
{
    CGlobalSettings settings;
    settings.loadDefaultSettings();
    settings.loadGlobalSettings();
    CApplication app(argc, argv);
    StartUpDriver driver;
    const int code = runMainWindow(QGLFormat::openGLVersionFlags());
    QTextStream out(stdout);
    out << "exit " << code << "\n";
    if (!driver.boxTitle.isEmpty())
        out << "box " << driver.boxTitle << "|" << driver.boxText << "|"
            << int(driver.boxButtons) << "|" << int(driver.boxIcon) << "\n";
    if (driver.sawWindow)
        out << "window\n";
    return 0;
}

QString engineSleep()
{
    return QStringLiteral("31.7");
}

// Whether a fake engine run (sleeping the time above) is still alive.
bool engineAlive()
{
    const QByteArray needle = QByteArray("sleep\0", 6) + engineSleep().toLatin1();
    for (const QString &pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile cmd("/proc/" + pid + "/cmdline");
        if (cmd.open(QIODevice::ReadOnly) && cmd.readAll().contains(needle))
            return true;
    }
    return false;
}

} // namespace

class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openGL15_data();
    void openGL15();
    void startUpWithThePlatformsOpenGL_data();
    void startUpWithThePlatformsOpenGL();
    void opensAndClosesSavingTheSettings_data();
    void opensAndClosesSavingTheSettings();
    void stoppedEngineOnShutdownLeavesNoFile();
    void shutdownStopsUsersBeforeWhatTheyUse();

    void progressBarHides_data();
    void progressBarHides();
    void newRunStopsTheHideTimer();

    void preferencesAndProfileReachTheSceneAndView();
    void styleFollowsThePreference_data();
    void styleFollowsThePreference();
    void numberLanguageAndLanguageSwitch();
    void everyToolReachableInASmallWindow();

private:
    printableObject *addCube(scene *sc);
    void writePreferences(const std::function<void(preferenceSettings *)> &edit);
    QString m_engineDir;
    QString m_defaultStyle;
};

void tst_MainWindow::initTestCase()
{
    m_defaultStyle = QApplication::style()->objectName();
    // The fake engine answers from files in its folder.
    m_engineDir = QDir::homePath() + "/engine";
    QVERIFY(QDir().mkpath(m_engineDir));
    QVERIFY(QFile::copy(QStringLiteral(VC_SOURCE_DIR "/tests/slicing/fakeengine.sh"),
                        m_engineDir + "/Vellumslice"));
    QVERIFY(QFile::setPermissions(m_engineDir + "/Vellumslice",
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("FAKE_ENGINE_DIR", QFile::encodeName(m_engineDir));
}

void tst_MainWindow::init()
{
    QSettings s = store();
    s.clear();
    s.sync();
    CGlobalSettings::bMaxmized = false;
    MainWindow::m_sLang.clear();
    QFile::remove(preferenceLoader::currentPreferencePath());
    // Each case starts without the window layout an earlier one left.
    QFile::remove(MainWindow::layoutFilePath());
}

void tst_MainWindow::cleanup()
{
    qApp->setStyleSheet(QString());
    QApplication::setStyle(m_defaultStyle);
    MainWindow::m_sLang.clear();
}

printableObject *tst_MainWindow::addCube(scene *sc)
{
    const QString path = QDir::homePath() + "/cube.stl";
    if (!QFile::exists(path))
        TestSupport::writeFile(path, TestSupport::binaryStl(TestSupport::cube(20.0f)));
    printableObject *obj = sc->createNewObject(path);
    MeshLoader loader;
    if (!loader.loadMeshes(obj, path, "stl")) {
        sc->deleteNewObject(obj);
        return nullptr;
    }
    sc->appendNewObject(obj, false);
    return obj;
}

void tst_MainWindow::writePreferences(const std::function<void(preferenceSettings *)> &edit)
{
    preferenceSettings p {};
    preferenceLoader loader;
    loader.loadPreferenceSettings(&p);
    edit(&p);
    QVERIFY(loader.savePreferenceSettings(&p));
}

void tst_MainWindow::openGL15_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("enough");
    QTest::newRow("none") << int(QGLFormat::OpenGL_Version_None) << false;
    QTest::newRow("1.4") << int(QGLFormat::OpenGL_Version_1_1 | QGLFormat::OpenGL_Version_1_2
                                | QGLFormat::OpenGL_Version_1_3 | QGLFormat::OpenGL_Version_1_4)
                         << false;
    QTest::newRow("1.5") << int(QGLFormat::OpenGL_Version_1_4 | QGLFormat::OpenGL_Version_1_5)
                         << true;
    QTest::newRow("4.5 with all before")
        << int(QGLFormat::OpenGL_Version_1_5 | QGLFormat::OpenGL_Version_2_0
               | QGLFormat::OpenGL_Version_4_3)
        << true;
    QTest::newRow("ES 2 only") << int(QGLFormat::OpenGL_ES_Version_2_0) << false;
}

void tst_MainWindow::openGL15()
{
    QFETCH(int, flags);
    QFETCH(bool, enough);
    QCOMPARE(hasOpenGL15(QGLFormat::OpenGLVersionFlags(flags)), enough);
}

void tst_MainWindow::startUpWithThePlatformsOpenGL_data()
{
    QTest::addColumn<QByteArray>("glVersion"); // empty: the driver's own
    QTest::addColumn<bool>("refused");
    QTest::newRow("driver says 1.4") << QByteArray("1.4") << true;
    QTest::newRow("driver says 2.1") << QByteArray("2.1") << false;
}

// Start-up in a process of its own: Mesa is told to offer only the given
// OpenGL version, and the real query decides.
void tst_MainWindow::startUpWithThePlatformsOpenGL()
{
    QFETCH(QByteArray, glVersion);
    QFETCH(bool, refused);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MESA_GL_VERSION_OVERRIDE", QString::fromLatin1(glVersion));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), { kChildFlag });
    QVERIFY(child.waitForFinished(60000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    QCOMPARE(child.exitCode(), 0);

    QSettings s = store();
    if (refused) {
        QVERIFY2(out.contains("exit -1\n"), qPrintable(out));
        QVERIFY2(out.contains(QString("box Warning|Your platform does not support OpenGL 1.5|%1|%2")
                                  .arg(int(QMessageBox::Ok))
                                  .arg(int(QMessageBox::Critical))),
                 qPrintable(out));
        QVERIFY(!out.contains("window\n"));
        // Nothing saved: the store stays as it was.
        QVERIFY(s.allKeys().isEmpty());
    } else {
        QVERIFY2(out.contains("exit 0\n") && out.contains("window\n"), qPrintable(out));
        QVERIFY(!out.contains("box "));
        QVERIFY(s.contains("bMaxmized"));
    }
}

void tst_MainWindow::opensAndClosesSavingTheSettings_data()
{
    QTest::addColumn<bool>("storedMaximized");
    QTest::addColumn<bool>("userMaximizes");
    QTest::addColumn<bool>("savedMaximized");
    // Restoring a maximised window is left out: with no window manager on the
    // virtual screen, X keeps the maximised state and reports it back.
    QTest::newRow("normal stays normal") << false << false << false;
    QTest::newRow("normal, maximised by the user") << false << true << true;
    QTest::newRow("opens maximised") << true << false << true;
}

void tst_MainWindow::opensAndClosesSavingTheSettings()
{
    QFETCH(bool, storedMaximized);
    QFETCH(bool, userMaximizes);
    QFETCH(bool, savedMaximized);
    CGlobalSettings::bMaxmized = storedMaximized;
    CGlobalSettings::m_sIP = "192.0.2.44";
    CGlobalSettings::vellumPath.clear();

    StartUpDriver driver([userMaximizes](MainWindow *w) {
        // Changed while unmapped: with no window manager on the virtual
        // screen, X would otherwise report the old state back.
        if (userMaximizes) {
            w->hide();
            w->showMaximized();
        }
    });
    const int code = runMainWindow(QGLFormat::OpenGL_Version_1_5);
    QCOMPARE(code, 0);
    QVERIFY(driver.sawWindow);
    QVERIFY(driver.boxTitle.isEmpty());
    QCOMPARE(driver.windowMaximized, storedMaximized);
    QVERIFY(driver.windowIconSet);
    QCOMPARE(CGlobalSettings::vellumPath, QCoreApplication::applicationDirPath());

    QSettings s = store();
    QCOMPARE(s.value("bMaxmized").toBool(), savedMaximized);
    // The other application-wide settings are written with it.
    QCOMPARE(s.value("IP").toString(), QString("192.0.2.44"));
    CGlobalSettings::m_sIP = "192.168.1.1";
}

void tst_MainWindow::stoppedEngineOnShutdownLeavesNoFile()
{
    CGlobalSettings::vellumPath = m_engineDir;
    QVERIFY(TestSupport::writeFile(m_engineDir + "/sleep", engineSleep().toLatin1()));
    const QString triangles = CGlobalSettings::getTempPath() + "/temp_f";
    const QString gcode = CGlobalSettings::getTempPath() + "/temp.gcode";

    auto *w = new MainWindow;
    w->show();
    QVERIFY(addCube(w->getScene()));
    // Placing the cube asks for slicing; the engine starts a second later.
    QTRY_VERIFY_WITH_TIMEOUT(w->getProgressBar()->isVisible(), 60000);
    QVERIFY(w->getSlicer()->isRunning());
    QVERIFY(QFile::exists(triangles));
    // Started, the engine's script needs a moment to reach its long sleep.
    QTRY_VERIFY_WITH_TIMEOUT(engineAlive(), 60000);

    delete w;
    QVERIFY(!QFile::exists(triangles));
    QVERIFY(!QFile::exists(gcode));
    QVERIFY(!engineAlive());
    QVERIFY(store().contains("bMaxmized"));
}

// The engine driver and the view hold the scene and the profile: both are
// gone before either of those is destroyed.
void tst_MainWindow::shutdownStopsUsersBeforeWhatTheyUse()
{
    auto *w = new MainWindow;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(addCube(w->getScene()));
    w->getView()->updateGL(); // the cube's buffers now live in the view's context

    QPointer<CSlicer> slicer = w->getSlicer();
    QPointer<GLWidget> view = w->getView();
    QPointer<profileWatcher> hub = w->getProfileWatcher();
    QStringList order;
    auto note = [&](const QString &what) {
        order << QString("%1 (slicer %2, view %3, hub %4)")
                     .arg(what, slicer ? "alive" : "gone", view ? "alive" : "gone",
                          hub ? "alive" : "gone");
    };
    connect(w->getProfile(), &QObject::destroyed, [&] { note("profile"); });
    connect(w->getScene(), &QObject::destroyed, [&] { note("scene"); });
    delete w;
    QCOMPARE(order, (QStringList { "profile (slicer gone, view gone, hub gone)",
                                   "scene (slicer gone, view gone, hub gone)" }));
}

void tst_MainWindow::progressBarHides_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("delay");
    QTest::newRow("engine run ended") << true << 2000;
    QTest::newRow("run killed or nothing to slice") << false << 100;
}

void tst_MainWindow::progressBarHides()
{
    QFETCH(bool, ok);
    QFETCH(int, delay);
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QProgressBar *bar = w.getProgressBar();
    QVERIFY(!bar->isVisible());

    CSlicer *slicer = w.getSlicer();
    emit slicer->SliceStarted();
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->value(), 0);
    emit slicer->SetProgress(64);
    emit slicer->SetStatusMessage("Slicing ...");
    QCOMPARE(bar->value(), 64);
    QCOMPARE(w.statusBar()->currentMessage(), QString("Slicing ..."));

    emit slicer->SliceDone(ok);
    QVERIFY(w.getProgressBarTimer()->isActive());
    QCOMPARE(w.getProgressBarTimer()->interval(), delay);
    QVERIFY(bar->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), delay + 60000);
    QCOMPARE(bar->value(), 0);
    QVERIFY(!w.getProgressBarTimer()->isActive());
    // The hide clears the message line.
    QCOMPARE(w.statusBar()->currentMessage(), QString());
}

void tst_MainWindow::newRunStopsTheHideTimer()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    CSlicer *slicer = w.getSlicer();
    emit slicer->SliceStarted();
    emit slicer->SetProgress(80);
    emit slicer->SliceDone(false);
    QVERIFY(w.getProgressBarTimer()->isActive());
    emit slicer->SliceStarted();
    QVERIFY(!w.getProgressBarTimer()->isActive());
    QTest::qWait(400);
    QVERIFY(w.getProgressBar()->isVisible());
    QCOMPARE(w.getProgressBar()->value(), 0);
}

void tst_MainWindow::preferencesAndProfileReachTheSceneAndView()
{
    writePreferences([](preferenceSettings *p) {
        p->MachineWidth = 230;
        p->MachineDepth = 190;
        p->MachineHeight = 175;
        p->HeadSizeXmin = 11;
        p->HeadSizeXmax = 14;
        p->HeadSizeYmin = 9;
        p->HeadSizeYmax = 7;
        p->ModelColor[0] = QColor(10, 20, 30);
        p->ModelColor[3] = QColor(200, 100, 50);
    });
    MainWindow w;
    scene *sc = w.getScene();
    // The view in the window's centre shows this machine in these colours.
    GLWidget *view = w.getView();
    QVERIFY(w.centralWidget()->isAncestorOf(view));
    QCOMPARE(view->camera().machineSize(), glm::vec3(230.0f, 190.0f, 175.0f));
    QCOMPARE(view->getModelColor(0), QColor(10, 20, 30));
    QCOMPARE(view->getModelColor(3), QColor(200, 100, 50));
    float width = 0, depth = 0, height = 0;
    sc->getMachineSize(&width, &depth, &height);
    QCOMPARE(width, 230.0f);
    QCOMPARE(depth, 190.0f);
    QCOMPARE(height, 175.0f);
    // Clearance is the smaller X and the smaller Y head size.
    float ex = 0, ey = 0, ox = 0, oy = 0;
    sc->getObjectExtend(&ex, &ey);
    sc->getSizeOffsets(&ox, &oy);
    QCOMPARE(ex - ox, 11.0f);
    QCOMPARE(ey - oy, 7.0f);
    QCOMPARE(w.getProfile()->getProfileName(), w.getProfileWatcher()->getProfileName());
    QVERIFY(!w.getProfile()->getProfileName().isEmpty());

    // A preference change through the hub is undoable and reaches the scene.
    preferenceSettings edited {};
    profileWatcher::copyPreferenceStruct(&edited, w.getProfile()->getPreferenceSettings());
    edited.MachineWidth = 300;
    QVERIFY(w.getProfileWatcher()->setPreferenceSettings(&edited));
    sc->getMachineSize(&width, &depth, &height);
    QCOMPARE(width, 300.0f);
    QCOMPARE(view->camera().machineSize().x, 300.0f);
    QCOMPARE(w.getUndoStack()->count(), 1);
    w.getUndoStack()->undo();
    sc->getMachineSize(&width, &depth, &height);
    QCOMPARE(width, 230.0f);

    // Each announcement of a profile change asks for slicing once (one
    // connection), and only with objects on the platform.
    QSignalSpy requests(sc, &scene::StartSlicer);
    QSignalSpy announced(w.getProfileWatcher(), &profileWatcher::updateScene);
    w.getProfileWatcher()->setLayerHeight(w.getProfile()->getLayerHeight() + 0.05);
    QVERIFY(announced.count() > 0);
    QCOMPARE(requests.count(), 0);
    QVERIFY(addCube(sc));
    requests.clear();
    announced.clear();
    w.getProfileWatcher()->setLayerHeight(w.getProfile()->getLayerHeight() + 0.05);
    QVERIFY(announced.count() > 0);
    QCOMPARE(requests.count(), announced.count());
    // No engine run outlives the window in this test.
    w.getSlicer()->abortSlicer();
}

void tst_MainWindow::styleFollowsThePreference_data()
{
    QTest::addColumn<bool>("usingStyle");
    QTest::newRow("custom style") << true;
    QTest::newRow("platform style") << false;
}

void tst_MainWindow::styleFollowsThePreference()
{
    QFETCH(bool, usingStyle);
    writePreferences([usingStyle](preferenceSettings *p) { p->UsingStyle = usingStyle; });
    MainWindow w;
    const QString sheet = qApp->styleSheet();
    if (usingStyle) {
        QVERIFY(sheet.contains("rgb(241, 241, 241)"));
        QVERIFY(sheet.contains(":/new/prefix/Images/up.png"));
        // Every picture the sheet names is in the resources.
        const QRegularExpression url(R"(url\((:[^)]+)\))");
        auto it = url.globalMatch(sheet);
        QSet<QString> pictures;
        while (it.hasNext())
            pictures.insert(it.next().captured(1));
        for (const QString &path : pictures)
            QVERIFY2(!QImage(path).isNull(), qPrintable(path));
        const QString images = ":/new/prefix/Images/";
        QCOMPARE(pictures, (QSet<QString> { images + "up.png", images + "down.png",
                                            images + "arrow_top.png", images + "arrow_bottom.png" }));
    } else {
        QVERIFY(sheet.isEmpty());
        QCOMPARE(QApplication::style()->objectName(), m_defaultStyle);
    }
}

void tst_MainWindow::numberLanguageAndLanguageSwitch()
{
    MainWindow::m_sLang = "fr";
    MainWindow french;
    QCOMPARE(french.locale().language(), QLocale::French);
    MainWindow::m_sLang.clear();
    MainWindow own;
    QCOMPARE(own.locale().language(), QLocale().language());

    // The switch takes an embedded catalogue into the program's translator;
    // a language without a catalogue is reported as not switched.
    QSignalSpy switched(&own, &MainWindow::SetLanguage);
    own.onSetNewLanguage("fr");
    QTranslator *program = CApplication::theApp()->getTranslator(0);
    const QString loaded = program->filePath();
    QCoreApplication::removeTranslator(program);
    own.onSetNewLanguage("xx");
    QCOMPARE(switched.count(), 2);
    QCOMPARE(switched.at(0).at(0).toBool(), true);
    QCOMPARE(switched.at(0).at(1).toString(), QString("fr"));
    QCOMPARE(loaded, QString(":/lang/fr"));
    QCOMPARE(switched.at(1).at(0).toBool(), false);
    QCOMPARE(switched.at(1).at(1).toString(), QString("xx"));
}

// At 1024 x 700 every button of every bar is shown (none hidden in a bar's
// overflow menu) and lies inside the window, after scrolling the left column
// where it is too short.
void tst_MainWindow::everyToolReachableInASmallWindow()
{
    MainWindow w;
    w.resize(1024, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.size(), QSize(1024, 700));
    glWidgetContainer *c = w.getContainer();
    CToolColumn *column = c->getToolColumn();
    QVERIFY(column);
    QVector<QToolBar *> bars { c->getBottomBar() };
    for (int t = glWidgetContainer::leftBar; t <= glWidgetContainer::videoBar; ++t)
        bars << c->getToolBar(glWidgetContainer::toolbarType(t));
    int buttons = 0;
    for (QToolBar *bar : bars) {
        for (QAction *a : bar->actions()) {
            if (!a->isVisible())
                continue; // the layer slider, shown in the layer view only
            QWidget *b = bar->widgetForAction(a);
            QVERIFY2(b && b->isVisible(), qPrintable(a->text() + " is out of sight"));
            if (column->isAncestorOf(b)) {
                column->ensureWidgetVisible(b, 0, 0);
                QApplication::processEvents();
            }
            const QRect r(b->mapTo(&w, QPoint(0, 0)), b->size());
            QVERIFY2(w.rect().contains(r), qPrintable(a->text() + " lies outside the window"));
            // Nothing covers it: the window finds the button itself there.
            QCOMPARE(w.childAt(r.center()), b);
            ++buttons;
        }
    }
    QVERIFY(buttons > 20);
    // The model can be loaded at this size.
    QVERIFY(c->getToolBar(glWidgetContainer::modelBar)
                ->widgetForAction(w.form()->actionLoadModel)
                ->isVisible());
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], kChildFlag) == 0)
        return runChild(argc, argv);
    CGlobalSettings settings;
    settings.loadDefaultSettings();
    CApplication app(argc, argv);
    tst_MainWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
