#include "cglobalsettings.h"
#include "filefixtures.h"
#include "glwidget.h"
#include "glwidgetcontainer.h"
#include "mainwindow.h"
#include "meshfixtures.h"
#include "ui_mainwindow.h"
#include "windowdriver.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QImage>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

#include <algorithm>

using namespace WindowDriver;

// Two copies of the built application, one user, one X server: each slices
// its own model at the same time, and each shows and saves its own print.
// They are driven as a user drives them, with mouse and keys through the X
// server (xdotool); where to click comes from a window of the same build laid
// out at the same size in this process, never shown.

namespace {

QString xdotool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

QSet<QString> visibleWindows(qint64 pid)
{
    const QStringList ids = xdotool({ "search", "--onlyvisible", "--pid", QString::number(pid) })
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return QSet<QString>(ids.begin(), ids.end());
}

QSize windowSize(const QString &id)
{
    const QString shell = xdotool({ "getwindowgeometry", "--shell", id });
    const auto value = [&](const char *key) {
        return QRegularExpression(QStringLiteral("%1=(\\d+)").arg(QLatin1String(key)))
            .match(shell)
            .captured(1)
            .toInt();
    };
    return QSize(value("WIDTH"), value("HEIGHT"));
}

// Height of the highest layer that extrudes along a path (priming and the
// end code's relative moves aside): tells a 2 mm plate from a 30 mm tower.
double topOfPrint(const QByteArray &gcode)
{
    double z = 0.0, top = 0.0;
    bool absolute = true;
    for (const QByteArray &line : gcode.split('\n')) {
        const QByteArray code = line.split(';').first().simplified();
        if (code == "G90" || code == "G91")
            absolute = code == "G90";
        if (!absolute || (!code.startsWith("G0 ") && !code.startsWith("G1 ")))
            continue;
        bool extrudes = false, travels = false;
        for (const QByteArray &w : code.split(' ')) {
            if (w.startsWith('Z'))
                z = w.mid(1).toDouble();
            else if (w.startsWith('E'))
                extrudes = true;
            else if (w.startsWith('X') || w.startsWith('Y'))
                travels = true;
        }
        if (extrudes && travels)
            top = std::max(top, z);
    }
    return top;
}

// Pixels of a strong colour: the toolpaths (the empty platform is white and
// pale grey).
int colouredPixels(const QImage &grabbed)
{
    const QImage image = grabbed.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int r = qRed(row[x]), g = qGreen(row[x]), b = qBlue(row[x]);
            if (std::max({ r, g, b }) - std::min({ r, g, b }) > 80)
                ++n;
        }
    }
    return n;
}

struct Application
{
    QString model;
    QProcess process;
    QString window;
    QPoint origin;
    QSize size;
    QString folder;
    int shown = 0;
    QString saved;
    QDateTime started;
};

} // namespace

class tst_TwoApplications : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void eachWindowShowsAndSavesItsOwnPrint();
    void cleanup();

private:
    bool start(Application *app);
    bool waitForItsPrint(Application *app);
    // Empty when the layers are shown, else what went wrong.
    QString showLayers(Application *app);
    bool saveGCode(Application *app, const QString &path);
    bool quit(Application *app);
    bool locate(Application *app);
    bool openMenu(Application *app, QPoint at);
    void measure(const QSize &size);
    QImage grabView(const Application &app) const;

    QString m_user;
    Application m_plate;
    Application m_tower;
    QPoint m_saveButton;
    QPoint m_modeButton;
    QPoint m_filesMenu;
    QRect m_view;
};

void tst_TwoApplications::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QFAIL("xdotool is missing (scripts/deps installs it)");
    QVERIFY(QFileInfo(QStringLiteral(VC_BIN_DIR "/vellumcraftdesktop")).isExecutable());
    QVERIFY(QFileInfo(QStringLiteral(VC_BIN_DIR "/Vellumslice")).isExecutable());
    QVERIFY(TestSupport::writeFile(
        home("plate.stl"), TestSupport::binaryStl(TestSupport::box(0, 0, 0, 60, 60, 2))));
    QVERIFY(TestSupport::writeFile(
        home("tower.stl"), TestSupport::binaryStl(TestSupport::box(0, 0, 0, 8, 8, 30))));
    // The folder that holds every running application's own.
    m_user = QFileInfo(CGlobalSettings::getTempPath()).path();
    m_plate.model = home("plate.stl");
    m_tower.model = home("tower.stl");
}

void tst_TwoApplications::cleanup()
{
    for (Application *app : { &m_plate, &m_tower })
        if (app->process.state() != QProcess::NotRunning) {
            app->process.kill();
            app->process.waitForFinished(10000);
        }
}

bool tst_TwoApplications::start(Application *app)
{
    const QString name
        = app->model.isEmpty() ? QStringLiteral("empty") : QFileInfo(app->model).completeBaseName();
    app->process.setStandardOutputFile(home(name + ".log"));
    app->process.setStandardErrorFile(home(name + ".log"), QIODevice::Append);
    app->started = QDateTime::currentDateTime();
    app->process.start(QStringLiteral(VC_BIN_DIR "/vellumcraftdesktop"),
                       app->model.isEmpty() ? QStringList() : QStringList { "-o", app->model });
    if (!app->process.waitForStarted(Slow))
        return false;
    const QString pid = QString::number(app->process.processId());
    return QTest::qWaitFor(
        [&] {
            app->window = xdotool({ "search", "--all", "--onlyvisible", "--pid", pid, "--name",
                                    "craft desktop" })
                              .section(QLatin1Char('\n'), 0, 0);
            return !app->window.isEmpty();
        },
        Slow);
}

// A finished print (print time filled in) that appeared after the
// application started, wherever the application keeps it; its folder.
bool tst_TwoApplications::waitForItsPrint(Application *app)
{
    const auto finished = [&](const QString &folder) {
        QFile gcode(folder + "/temp.gcode");
        if (QFileInfo(gcode).lastModified() < app->started || !gcode.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = gcode.readAll();
        return text.contains(";Print time: ") && !text.contains("#P_TIME#");
    };
    return QTest::qWaitFor(
        [&] {
            QStringList folders { m_user };
            for (const QString &sub : QDir(m_user).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                folders << m_user + QLatin1Char('/') + sub;
            for (const QString &folder : qAsConst(folders))
                if (finished(folder)) {
                    app->folder = folder;
                    return true;
                }
            return false;
        },
        Slow);
}

bool tst_TwoApplications::locate(Application *app)
{
    const QString geometry = xdotool({ "getwindowgeometry", "--shell", app->window });
    const auto value = [&](const char *key) {
        const QRegularExpression re(QStringLiteral("%1=(-?\\d+)").arg(QLatin1String(key)));
        return re.match(geometry).captured(1).toInt();
    };
    app->origin = QPoint(value("X"), value("Y"));
    app->size = QSize(value("WIDTH"), value("HEIGHT"));
    return !app->size.isEmpty();
}

// Each place is measured in the view mode the windows are in when it is
// clicked or read: the layer slider takes the model tools' place in the side
// bar, and how tall it is beside them depends on the font.
void tst_TwoApplications::measure(const QSize &size)
{
    MainWindow w;
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.resize(size);
    w.show();
    // Laid out by posted events, as many rounds as nested layouts need,
    // however slow the machine.
    const auto settle = [] {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    };
    settle();
    const auto centreOf = [&](const QWidget *b) { return b->mapTo(&w, b->rect().center()); };
    QMenuBar *bar = w.menuBar();
    m_filesMenu = bar->mapTo(&w, bar->actionGeometry(w.form()->menuFichier->menuAction()).center());
    for (QToolButton *b : w.findChildren<QToolButton *>())
        if (b->text() == QLatin1String("View mode"))
            m_modeButton = centreOf(b);
    QAction *layers = nullptr;
    for (QAction *a : w.getContainer()->getModeMenu()->actions())
        if (a->text() == QLatin1String("Layers"))
            layers = a;
    QVERIFY(layers);
    layers->trigger();
    settle();
    for (QToolButton *b : w.findChildren<QToolButton *>())
        if (b->defaultAction() == w.form()->actionSaveGCode)
            m_saveButton = centreOf(b);
    GLWidget *view = w.getView();
    m_view = QRect(view->mapTo(&w, QPoint(0, 0)), view->size());
}

QImage tst_TwoApplications::grabView(const Application &app) const
{
    const QRect r = m_view.translated(app.origin);
    return QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height())
        .toImage();
}

// "View mode" on the bar under the view, then its last entry, "Layers"; the
// view is read once the drawing stops changing.
QString tst_TwoApplications::showLayers(Application *app)
{
    xdotool({ "windowraise", app->window });
    if (!openMenu(app, m_modeButton))
        return QStringLiteral("no menu under the view mode button at %1")
            .arg(xdotool({ "getmouselocation" }));
    xdotool({ "key", "--delay", "100", "Up", "Return" });
    int last = -1, same = 0;
    const bool settled = QTest::qWaitFor(
        [&] {
            const int now = colouredPixels(grabView(*app));
            same = now > 0 && now == last ? same + 1 : 0;
            last = now;
            app->shown = now;
            return same >= 5;
        },
        Slow);
    return settled ? QString() : QStringLiteral("the view never settled (%1 coloured pixels)").arg(last);
}

// "Save G-Code..." on the side bar, the name typed into the dialog.
bool tst_TwoApplications::saveGCode(Application *app, const QString &path)
{
    const qint64 pid = app->process.processId();
    xdotool({ "windowraise", app->window });
    const QPoint at = app->origin + m_saveButton;
    xdotool({ "mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click",
              "1" });
    QString dialog;
    const bool opened = QTest::qWaitFor(
        [&] {
            dialog = xdotool({ "search", "--all", "--onlyvisible", "--pid", QString::number(pid),
                               "--name", "G-code" })
                         .section(QLatin1Char('\n'), 0, 0);
            return !dialog.isEmpty();
        },
        Slow);
    if (!opened)
        return false;
    xdotool({ "windowfocus", "--sync", dialog });
    xdotool({ "key", "ctrl+a" });
    xdotool({ "type", "--delay", "10", path });
    xdotool({ "key", "Return" });
    app->saved = path;
    return QTest::qWaitFor(
        [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) && f.readAll().contains("Print time");
        },
        Slow);
}

// "Files", then its last entry, "Quit".
bool tst_TwoApplications::quit(Application *app)
{
    xdotool({ "windowraise", app->window });
    if (!openMenu(app, m_filesMenu))
        return false;
    xdotool({ "key", "--delay", "100", "Up", "Return" });
    return app->process.waitForFinished(Slow);
}

// Clicks at `at` in the window until a menu opens (a click that comes with
// the pointer's arrival may reach the window before the button knows it is
// under the pointer).
bool tst_TwoApplications::openMenu(Application *app, QPoint at)
{
    const qint64 pid = app->process.processId();
    const QPoint p = app->origin + at;
    xdotool({ "mousemove", "--sync", QString::number(p.x()), QString::number(p.y()) });
    for (int attempt = 0; attempt < 5; ++attempt) {
        // A tool tip may come and go meanwhile: a menu is a window not seen before.
        const QSet<QString> before = visibleWindows(pid);
        xdotool({ "click", "1" });
        const auto menuShown = [&] {
            // A tool tip is one line high; a menu holds several entries (the
            // application draws with the same fonts as this test).
            const int lines = 2 * QFontMetrics(QApplication::font()).height();
            for (const QString &id : visibleWindows(pid) - before)
                if (windowSize(id).height() > lines)
                    return true;
            return false;
        };
        if (QTest::qWaitFor(menuShown, 20000))
            return true;
    }
    return false;
}

void tst_TwoApplications::eachWindowShowsAndSavesItsOwnPrint()
{
    // The plate is sliced first, the tower while the plate's window still
    // has its print to show and save.
    QVERIFY(start(&m_plate));
    QVERIFY2(waitForItsPrint(&m_plate), "the plate's window has no finished print of its own");
    QVERIFY(start(&m_tower));
    QVERIFY2(waitForItsPrint(&m_tower), "the tower's window has no finished print of its own");
    for (Application *app : { &m_plate, &m_tower })
        QVERIFY(locate(app));
    QCOMPARE(m_plate.size, m_tower.size);
    measure(m_plate.size);
    QVERIFY(!m_saveButton.isNull() && !m_modeButton.isNull() && !m_filesMenu.isNull()
            && !m_view.isEmpty());

    for (Application *app : { &m_plate, &m_tower }) {
        const QString failure = showLayers(app);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    // The plate's layers cover far more of the view than the tower's.
    QVERIFY2(m_plate.shown > 3 * m_tower.shown && m_tower.shown > 0,
             qPrintable(QStringLiteral("plate %1, tower %2").arg(m_plate.shown).arg(m_tower.shown)));

    QVERIFY(saveGCode(&m_plate, home("plate.gcode")));
    QVERIFY(saveGCode(&m_tower, home("tower.gcode")));
    QFile plate(home("plate.gcode")), tower(home("tower.gcode"));
    QVERIFY(plate.open(QIODevice::ReadOnly) && tower.open(QIODevice::ReadOnly));
    const double plateTop = topOfPrint(plate.readAll()), towerTop = topOfPrint(tower.readAll());
    QVERIFY2(plateTop > 1.5 && plateTop < 2.5, qPrintable(QString::number(plateTop)));
    QVERIFY2(towerTop > 29.0 && towerTop < 31.0, qPrintable(QString::number(towerTop)));

    // Each kept its print in a folder of its own, for no one else to enter.
    for (Application *app : { &m_plate, &m_tower }) {
        QVERIFY2(QFileInfo(app->folder).fileName().startsWith(
                     QStringLiteral("run-%1-").arg(app->process.processId())),
                 qPrintable(app->folder));
        QCOMPARE(int(QFileInfo(app->folder).permissions()
                     & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther)),
                 0);
    }

    // Ended without a chance to clean up (a crash, a kill): the folders stay
    // until the next start, which clears them; that one's own goes when it
    // is quit.
    for (Application *app : { &m_plate, &m_tower }) {
        app->process.kill();
        QVERIFY(app->process.waitForFinished(Slow));
        QVERIFY(QFileInfo::exists(app->folder + "/temp.gcode"));
    }
    Application next;
    QVERIFY(start(&next));
    QVERIFY(!QFileInfo::exists(m_plate.folder));
    QVERIFY(!QFileInfo::exists(m_tower.folder));
    const QStringList own = QDir(m_user).entryList(
        { QStringLiteral("run-%1-*").arg(next.process.processId()) }, QDir::Dirs);
    QCOMPARE(own.size(), 1);
    QVERIFY(locate(&next));
    QVERIFY(quit(&next));
    QCOMPARE(next.process.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(m_user + QLatin1Char('/') + own.first()));
}

int main(int argc, char **argv)
{
    return WindowDriver::runWithStartFile<tst_TwoApplications>(argc, argv, "none.stl");
}

#include "tst_twoapplications.moc"
