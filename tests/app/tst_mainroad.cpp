#include "capplication.h"
#include "cglobalsettings.h"
#include "clayermesh.h"
#include "cslicer.h"
#include "filefixtures.h"
#include "glwidget.h"
#include "glwidgetcontainer.h"
#include "mainwindow.h"
#include "windowdriver.h"
#include "meshfixtures.h"
#include "printableobject.h"
#include "scene.h"
#include "ui_mainwindow.h"

#include <QAbstractButton>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QSettings>
#include <QSlider>
#include <QStatusBar>
#include <QToolBar>
#include <QUndoStack>
#include <QtTest>

#include <memory>

// The main window as a user meets it: the real window, the slicing engine
// program of the build and a throwaway settings folder (run-test.sh gives
// each run its own HOME), under a virtual X server with software OpenGL.
// The program is started with "-o <HOME>/cube.stl" (see main below).

namespace {

QString cubePath()
{
    return QDir::homePath() + QStringLiteral("/cube.stl");
}

QSettings store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Vellumcraft",
                     "vellumcraftdesktop");
}

QAction *modeAction(glWidgetContainer *c, const QString &text)
{
    for (QAction *a : c->getModeMenu()->actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

QMimeData *urls(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> list;
    for (const QString &p : paths)
        list << QUrl::fromLocalFile(p);
    data->setUrls(list);
    return data;
}

} // namespace

class tst_MainRoad : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void cubeFromTheCommandLine();
    void menusAndActionsAtStart();
    void recentModels_data();
    void recentModels();
    void layoutRoundTrip();
    void damagedLayout_data();
    void damagedLayout();
    void dragAndDrop_data();
    void dragAndDrop();
    void secondLoadIsRefused();
    void failedLoadChangesNothing();
    void saveModelWritesTheScene();
    void failedSaveIsReported();
    void settingsPopupReachesTheProfile();
};

void tst_MainRoad::initTestCase()
{
    QVERIFY(TestSupport::writeFile(cubePath(), TestSupport::binaryStl(TestSupport::cube(20.0f))));
    // The engine program of this build.
    CGlobalSettings::vellumPath = QStringLiteral(VC_BIN_DIR);
    QVERIFY(QFile::exists(CGlobalSettings::vellumPath + "/Vellumslice"));
}

void tst_MainRoad::init()
{
    QSettings s = store();
    s.clear();
    s.sync();
    CGlobalSettings().loadGlobalSettings();
    CGlobalSettings::vellumPath = QStringLiteral(VC_BIN_DIR);
    QFile::remove(MainWindow::layoutFilePath());
}

// Start with "-o cube.stl", wait for the slice, read print time and filament,
// look at the layers, then undo and redo the load.
void tst_MainRoad::cubeFromTheCommandLine()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    glWidgetContainer *c = w.getContainer();
    QSignalSpy layerCount(w.getSlicer(), &CSlicer::SetLayerCount);
    QSignalSpy sliced(w.getSlicer(), &CSlicer::SliceDone);
    WindowDriver::StatusMessages messages(w.statusBar());
    QTimer::singleShot(100, &w, &MainWindow::openFileOnStart);

    QTRY_COMPARE_WITH_TIMEOUT(w.getScene()->getObjectCount(), 1, 30000);
    // Said when the load ended; the slicing it starts may have spoken since.
    QVERIFY2(messages.shown().contains("Model loaded"), qPrintable(messages.shown().join(" | ")));
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(w.form()->actionSaveModel->isEnabled());
    QVERIFY(w.form()->actionSaveModelAs->isEnabled());
    QCOMPARE(c->getFileNameLabel()->text(), QString("cube.stl"));
    QCOMPARE(w.getUndoStack()->count(), 1);
    const int id = w.getScene()->getObjectByInd(0)->getID();

    QTRY_VERIFY_WITH_TIMEOUT(!sliced.isEmpty(), 60000);
    QCOMPARE(sliced.last().first().toBool(), true);
    const QString info = c->getInfoLabel()->text();
    QVERIFY2(QRegularExpression("Printing time: .*\\d+ minutes?").match(info).hasMatch(),
             qPrintable(info));
    QVERIFY2(QRegularExpression("Filament Info: [0-9.]+ meters [0-9.]+ grams").match(info).hasMatch(),
             qPrintable(info));
    QVERIFY(!layerCount.isEmpty());
    const int layers = layerCount.last().first().toInt();
    QVERIFY(layers > 50); // 20 mm in layers of a few tenths

    // Layers: the slider replaces the tools and runs over the engine's layers.
    QSignalSpy rendered(c, &glWidgetContainer::StopRenderingLayer);
    GLWidget *view = w.getView();
    view->onTopView();
    messages.clear();
    modeAction(c, "Layers")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!rendered.isEmpty(), 60000);
    QCOMPARE(rendered.first().first().toBool(), true);
    QCOMPARE(messages.last(), QString("Rendering layers done."));
    QSlider *slider = c->getLayerSlider();
    QVERIFY(slider->isVisible());
    QCOMPARE(slider->minimum(), 0);
    QCOMPARE(slider->maximum(), layers);
    const int loaded = view->getLayerMesh()->getLayerCount();
    QVERIFY(loaded > 0);
    QCOMPARE(slider->value(), loaded - 1);

    // From above, the top layer's toolpaths cover the cube's place in the
    // middle of the platform: red walls or cyan fill, never the white plate.
    const QImage frame = view->grabFrameBuffer();
    int toolpath = 0;
    const QPoint centre(frame.width() / 2, frame.height() / 2);
    for (int dy = -40; dy <= 40; dy += 2) {
        for (int dx = -40; dx <= 40; dx += 2) {
            const QColor p = frame.pixelColor(centre + QPoint(dx, dy));
            const bool red = p.red() > 120 && p.green() < 80 && p.blue() < 80;
            const bool cyan = p.red() < 80 && p.green() > 100 && p.blue() > 100;
            if (red || cyan)
                ++toolpath;
        }
    }
    QVERIFY2(toolpath > 50, qPrintable(QString::number(toolpath)));

    // Undo the load: the platform is empty and the save commands go off.
    w.getUndoStack()->undo();
    QCOMPARE(w.getScene()->getObjectCount(), 0);
    QVERIFY(!w.form()->actionSaveModel->isEnabled());
    QCOMPARE(c->getFileNameLabel()->text(), QString());
    // Redo brings the very object back.
    w.getUndoStack()->redo();
    QCOMPARE(w.getScene()->getObjectCount(), 1);
    QCOMPARE(w.getScene()->getObjectByInd(0)->getID(), id);
    w.getSlicer()->abortSlicer();
}

void tst_MainRoad::menusAndActionsAtStart()
{
    MainWindow w;
    Ui_MainWindow *ui = w.form();
    QCOMPARE(w.windowTitle(), QString("Vellumcraft Desktop"));
    QStringList titles;
    for (QAction *a : ui->menuBar->actions())
        titles << a->text();
    QCOMPARE(titles, QStringList({ "Files", "Edit", "Connection", "Expert", "Help" }));
    // Every save action and the four printer actions are off at the start.
    for (QAction *a :
         { ui->actionSaveProject, ui->actionSaveProjectAs, ui->actionSaveGCode, ui->actionSaveModel,
           ui->actionSaveModelAs, ui->actionShowSliceEngineLog, ui->actionVideo, ui->actionPrint,
           ui->actionInstallCustomFirmware, ui->actionInstallDefaultMarlin })
        QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
    QVERIFY(ui->actionLoadModel->isEnabled());
    QVERIFY(!ui->actionRunFirstRunWizard->isVisible());
    QVERIFY(!ui->actionRunBedLevelingWizard->isVisible());
    // Undo and Redo sit in the Edit menu, off until there is something to undo.
    const QList<QAction *> edit = ui->menuEdit->actions();
    QCOMPARE(edit.size(), 2);
    QVERIFY(edit[0]->text().startsWith("&Undo"));
    QVERIFY(!edit[0]->isEnabled() && !edit[1]->isEnabled());
    QCOMPARE(edit[0]->shortcut(), QKeySequence(QKeySequence::Undo));
    // The main window's actions on the container's bars.
    glWidgetContainer *c = w.getContainer();
    QVERIFY(c->getToolBar(glWidgetContainer::modelBar)->actions().contains(ui->actionLoadModel));
    const QList<QAction *> gcode = c->getToolBar(glWidgetContainer::gcodeBar)->actions();
    QCOMPARE(gcode.mid(gcode.size() - 3),
             (QList<QAction *> { ui->actionSaveGCode, ui->actionPrint, ui->actionWifi }));
    QVERIFY(c->getToolBar(glWidgetContainer::leftBar)->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!ui->actionSaveModel->icon().isNull()
            || ui->actionSaveGCode->icon().availableSizes().size() > 0);
    QVERIFY(!ui->actionLoadModel->icon().pixmap(16).isNull());
    // The progress bar sits in the container's top row, hidden.
    QVERIFY(c->isAncestorOf(w.getProgressBar()));
    QVERIFY(!w.getProgressBar()->isVisible());
}

void tst_MainRoad::recentModels_data()
{
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("none") << QStringList() << QStringList() << QStringList();
    QTest::newRow("newest first") << QStringList({ "/m/a.stl", "/m/b.stl" })
                                  << QStringList({ "&1 b.stl", "&2 a.stl" })
                                  << QStringList({ "/m/b.stl", "/m/a.stl" });
    QTest::newRow("sixth drops the oldest")
        << QStringList({ "/m/1.stl", "/m/2.stl", "/m/3.stl", "/m/4.stl", "/m/5.stl", "/m/6.stl" })
        << QStringList({ "&1 6.stl", "&2 5.stl", "&3 4.stl", "&4 3.stl", "&5 2.stl" })
        << QStringList({ "/m/6.stl", "/m/5.stl", "/m/4.stl", "/m/3.stl", "/m/2.stl" });
    QTest::newRow("reopened moves to the top")
        << QStringList({ "/m/a.stl", "/m/b.stl", "/m/a.stl" })
        << QStringList({ "&1 a.stl", "&2 b.stl" }) << QStringList({ "/m/a.stl", "/m/b.stl" });
    QTest::newRow("letter case counts")
        << QStringList({ "/m/a.stl", "/m/A.stl" }) << QStringList({ "&1 A.stl", "&2 a.stl" })
        << QStringList({ "/m/A.stl", "/m/a.stl" });
}

// None of these files exist: a recent entry stays until the user opens it.
void tst_MainRoad::recentModels()
{
    QFETCH(QStringList, opened);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, paths);
    MainWindow w;
    for (const QString &p : opened)
        w.setCurrentFile(p, false);
    QStringList seenTexts, seenPaths;
    for (QAction *a : w.recentFileActions()) {
        if (a->isVisible()) {
            seenTexts << a->text();
            seenPaths << a->data().toString();
        }
    }
    QCOMPARE(seenTexts, texts);
    QCOMPARE(seenPaths, paths);
    QCOMPARE(w.form()->menuRecentModels->isEnabled(), !texts.isEmpty());
    // A second window reads the same list from the store.
    MainWindow other;
    QStringList otherTexts;
    for (QAction *a : other.recentFileActions())
        if (a->isVisible())
            otherTexts << a->text();
    QCOMPARE(otherTexts, texts);

    // Opening an entry whose file has gone loads nothing, says so and keeps it.
    if (!texts.isEmpty()) {
        QString told;
        auto answered = WindowDriver::answerMessageBox(QMessageBox::Ok, &told);
        w.recentFileActions().first()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(*answered, WindowDriver::Slow);
        QVERIFY2(told.contains(QDir::toNativeSeparators(paths.first())), qPrintable(told));
        QVERIFY(!w.isLoading());
        QCOMPARE(w.getScene()->getObjectCount(), 0);
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(w.recentFileActions().first()->data().toString(), paths.first());
    }
}

void tst_MainRoad::layoutRoundTrip()
{
    QByteArray state;
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.setGeometry(120, 90, 900, 700);
        QTRY_COMPARE_WITH_TIMEOUT(w.geometry(), QRect(120, 90, 900, 700), WindowDriver::Slow);
        state = w.saveState(0);
    }
    const QByteArray file = TestSupport::readFile(MainWindow::layoutFilePath());
    QVERIFY(file.size() > 1);
    QCOMPARE(file.mid(1 + quint8(file.at(0))), state);
    MainWindow again;
    QCOMPARE(again.geometry().size(), QSize(900, 700));
    QCOMPARE(again.geometry().topLeft(), QPoint(120, 90));
}

void tst_MainRoad::damagedLayout_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray valid;
    {
        MainWindow w;
        w.setGeometry(100, 100, 700, 500);
        QVERIFY(w.saveLayout());
        valid = TestSupport::readFile(MainWindow::layoutFilePath());
    }
    QFile::remove(MainWindow::layoutFilePath());
    const int n = quint8(valid.at(0));
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one byte 0") << QByteArray(1, '\0');
    QTest::newRow("length past the end") << QByteArray(1, char(200)) + valid.mid(1, 30);
    QTest::newRow("no state block") << valid.left(1 + n);
    QTest::newRow("state block garbage") << valid.left(1 + n) + QByteArray(40, char(0x5a));
    QTest::newRow("geometry garbage")
        << QByteArray(1, char(n)) + QByteArray(n, char(0x33)) + valid.mid(1 + n);
    QTest::newRow("far too large") << valid + QByteArray(200 * 1024, '\0');
}

// A damaged file changes nothing: the window keeps its default size.
void tst_MainRoad::damagedLayout()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(TestSupport::writeFile(MainWindow::layoutFilePath(), bytes));
    MainWindow w;
    QCOMPARE(w.size(), QSize(1375, 1008));
    QVERIFY(!w.loadLayout());
    QCOMPARE(w.size(), QSize(1375, 1008));
}

void tst_MainRoad::dragAndDrop_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("one model") << QStringList({ "drop.stl" }) << true;
    QTest::newRow("one model, upper case") << QStringList({ "DROP.STL" }) << true;
    QTest::newRow("two models") << QStringList({ "drop.stl", "drop2.stl" }) << false;
    QTest::newRow("G-code") << QStringList({ "print.gcode" }) << false;
    QTest::newRow("profile") << QStringList({ "p.qmpro" }) << false;
}

void tst_MainRoad::dragAndDrop()
{
    QFETCH(QStringList, files);
    QFETCH(bool, accepted);
    QStringList paths;
    for (const QString &f : files) {
        const QString p = QDir::homePath() + "/" + f;
        QFile::remove(p);
        QVERIFY(QFile::copy(cubePath(), p));
        paths << p;
    }
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.acceptDrops());
    std::unique_ptr<QMimeData> data(urls(paths));
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, data.get(), Qt::LeftButton,
                          Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(&w, &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    if (!accepted)
        return;
    QDropEvent drop(QPoint(50, 50), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &drop);
    QTRY_COMPARE_WITH_TIMEOUT(w.getScene()->getObjectCount(), 1, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!w.isLoading(), WindowDriver::Slow);
    QCOMPARE(w.getScene()->getObjectByInd(0)->getFileName(), paths.first());
    QCOMPARE(w.getUndoStack()->count(), 1);
    w.getSlicer()->abortSlicer();
}

// A second load (or drop) while one runs is refused with a message; the
// first one ends normally and the wait cursor is restored once.
void tst_MainRoad::secondLoadIsRefused()
{
    // Large enough to be still loading when the second request comes.
    const QString big = QDir::homePath() + "/big.stl";
    TestSupport::Triangles many;
    for (int i = 0; i < 400; ++i) {
        const TestSupport::Triangles c = TestSupport::cube(0.5f, float(i % 20), float(i / 20));
        many.insert(many.end(), c.begin(), c.end());
    }
    QVERIFY(TestSupport::writeFile(big, TestSupport::asciiStl(many)));
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.loadModelFile(big);
    QVERIFY(w.isLoading());
    QVERIFY(QApplication::overrideCursor());
    w.loadModelFile(cubePath());
    QCOMPARE(w.statusBar()->currentMessage(),
             QString("A model is still loading; try again when it is done."));
    std::unique_ptr<QMimeData> data(urls({ cubePath() }));
    QDropEvent drop(QPoint(50, 50), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &drop);
    QTRY_VERIFY_WITH_TIMEOUT(!w.isLoading(), 30000);
    QCOMPARE(w.getScene()->getObjectCount(), 1);
    QCOMPARE(w.getScene()->getObjectByInd(0)->getFileName(), big);
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(w.getUndoStack()->count(), 1);
    w.getSlicer()->abortSlicer();
}

void tst_MainRoad::failedLoadChangesNothing()
{
    const QString bad = QDir::homePath() + "/broken.stl";
    QVERIFY(TestSupport::writeFile(bad, QByteArray("solid x\nfacet normal 0 0 1\n")));
    const QString empty = QDir::homePath() + "/empty.stl";
    QVERIFY(TestSupport::writeFile(empty, QByteArray(80, 'x') + QByteArray(4, '\0')));
    // A folder whose name looks like a model's.
    const QString folder = QDir::homePath() + "/x.stl";
    QVERIFY(QDir().mkpath(folder));
    MainWindow w;
    QSignalSpy requests(w.getScene(), &scene::StartSlicer);
    // Each refusal is told with the file and the reader's reason.
    const QList<QPair<QString, QString>> cases {
        { bad, "The file is too short to be an STL model" },
        { QDir::homePath() + "/missing.stl", "missing.stl" },
        { empty, "The file holds no facets" },
        { folder, "is a folder, not a file" },
        { QDir::homePath() + "/shape.obj", "not yet implemented" },
    };
    for (const auto &c : cases) {
        const QString path = c.first;
        QString told;
        auto answered = WindowDriver::answerMessageBox(QMessageBox::Ok, &told);
        w.loadModelFile(path);
        QTRY_VERIFY_WITH_TIMEOUT(*answered, WindowDriver::Slow);
        QVERIFY2(told.contains(QDir::toNativeSeparators(path)), qPrintable(told));
        QVERIFY2(told.contains(c.second), qPrintable(told));
        QVERIFY(!w.isLoading());
        QCOMPARE(w.getScene()->getObjectCount(), 0);
        QCOMPARE(w.getUndoStack()->count(), 0);
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!w.form()->actionSaveModel->isEnabled());
    }
    QCOMPARE(requests.count(), 0);
    QVERIFY(CGlobalSettings::getRecentFileDir(CGlobalSettings::ModelFile).isEmpty());
}

// "Save as..." of the one model: the file holds the placed cube; the name
// gets ".stl" when it has none, and the recent list takes it.
void tst_MainRoad::saveModelWritesTheScene()
{
    MainWindow w;
    w.loadModelFile(cubePath());
    QTRY_VERIFY_WITH_TIMEOUT(!w.isLoading(), 30000);
    QCOMPARE(w.getScene()->getObjectCount(), 1);
    const QString out = QDir::homePath() + "/out";
    // Answers the save dialog as a user would: the name typed, then Save.
    QTimer answer;
    bool answered = false;
    connect(&answer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || answered)
            return;
        auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
        if (!name || !name->isVisible())
            return;
        answered = true;
        name->setText(out);
        QTest::keyClick(name, Qt::Key_Return);
    });
    answer.start(50);
    WindowDriver::StatusMessages messages(w.statusBar());
    w.onSaveAsModelFile();
    QVERIFY(answered);
    QVERIFY(QFile::exists(out + ".stl"));
    // Binary STL of the 12 facets.
    QCOMPARE(QFileInfo(out + ".stl").size(), qint64(84 + 12 * 50));
    QCOMPARE(CGlobalSettings::getRecentFileDir(CGlobalSettings::ModelFile).first(), out + ".stl");
    // The slicing the load started may speak around it.
    QVERIFY2(messages.shown().contains("Model: out saved"),
             qPrintable(messages.shown().join(" | ")));
    w.getSlicer()->abortSlicer();
}

// "Save model" in place where the file cannot be written (a folder took its
// name): the user is told, and nothing says it was saved.
void tst_MainRoad::failedSaveIsReported()
{
    const QString path = QDir::homePath() + "/blocked.stl";
    QVERIFY(QFile::copy(cubePath(), path));
    MainWindow w;
    w.loadModelFile(path);
    QTRY_VERIFY_WITH_TIMEOUT(!w.isLoading(), 30000);
    QCOMPARE(w.getScene()->getObjectCount(), 1);
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkdir(path));
    WindowDriver::StatusMessages messages(w.statusBar());
    QString told;
    auto answered = WindowDriver::answerMessageBox(QMessageBox::Ok, &told);
    w.form()->actionSaveModel->trigger();
    QVERIFY(*answered);
    QVERIFY2(told.startsWith("The model could not be saved to " + QDir::toNativeSeparators(path)),
             qPrintable(told));
    QVERIFY(QFileInfo(path).isDir());
    QVERIFY2(messages.shown().filter("saved").isEmpty(), qPrintable(messages.shown().join(" | ")));
    QVERIFY(QDir(path).removeRecursively());
    w.getSlicer()->abortSlicer();
}

// The container's settings popup, closed with its "Print" button, hands
// its records to the profile hub: one undoable step.
void tst_MainRoad::settingsPopupReachesTheProfile()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QAction *settings = nullptr;
    for (QAction *a : w.getContainer()->findChildren<QAction *>()) {
        if (a->text() == "Settings" && a->isCheckable())
            settings = a;
    }
    QVERIFY(settings);
    const int before = w.getUndoStack()->count();
    bool pressed = false;
    QTimer press;
    connect(&press, &QTimer::timeout, [&] {
        QWidget *popup = QApplication::activeModalWidget();
        if (!popup || pressed)
            return;
        auto *generate = popup->findChild<QAbstractButton *>("pushButtonPrint");
        if (!generate)
            return;
        pressed = true;
        generate->click();
    });
    press.start(50);
    settings->trigger();
    QVERIFY(pressed);
    QVERIFY(!settings->isChecked());
    QCOMPARE(w.getUndoStack()->count(), before + 1);
}

int main(int argc, char **argv)
{
    return WindowDriver::runWithStartFile<tst_MainRoad>(argc, argv, "cube.stl");
}

#include "tst_mainroad.moc"
