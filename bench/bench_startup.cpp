// Start-up figures of the application: from process start, and from main(),
// to the first frame the main window's view has drawn, cold (a fresh process
// each run) and warm (another window in the same process). Runs with a
// throwaway HOME so the user's settings are never touched. Run it under a
// virtual X server: xvfb-run -a bench_startup [runs]

#include "capplication.h"
#include "cglobalsettings.h"
#include "mainwindow.h"
#include "startup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

const char *const kChild = "--child";

// Calls `done` once the widget has finished its first paint.
class FirstFrame : public QObject
{
public:
    FirstFrame(QWidget *w, std::function<void()> done) : m_done(std::move(done))
    {
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // Queued: runs when the paint (and the buffer swap) is over.
            QTimer::singleShot(0, this, m_done);
        }
        return false;
    }

private:
    std::function<void()> m_done;
    bool m_seen = false;
};

// The widget whose first frame counts: the central view, else the window.
QWidget *frameWidget(MainWindow *w)
{
    return w->centralWidget() ? w->centralWidget() : w;
}

// One window from construction to its first frame; returns {built, frame} in
// ms. `atFrame` runs right at the first frame, before the window goes.
std::pair<double, double> windowToFirstFrame(const QElapsedTimer &clock,
                                             std::function<void(double, double)> atFrame = {})
{
    const double start = clock.nsecsElapsed() / 1e6;
    auto *w = new MainWindow;
    const double built = clock.nsecsElapsed() / 1e6;
    double frame = 0;
    QEventLoop loop;
    FirstFrame watch(frameWidget(w), [&] {
        frame = clock.nsecsElapsed() / 1e6;
        if (atFrame)
            atFrame(built - start, frame - built);
        loop.quit();
    });
    w->show();
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    delete w;
    return { built - start, frame - built };
}

int runChild(int argc, char **argv)
{
    QElapsedTimer clock;
    clock.start();
    CGlobalSettings settings;
    settings.loadDefaultSettings();
    settings.loadGlobalSettings();
    CApplication app(argc, argv);
    CGlobalSettings::loadSecrets();
    if (!hasOpenGL15(QGLFormat::openGLVersionFlags())) {
        std::printf("no-opengl\n");
        return 1;
    }
    const double beforeWindow = clock.nsecsElapsed() / 1e6;
    windowToFirstFrame(clock, [beforeWindow](double built, double frame) {
        // The parent takes the time this line arrives as the first frame.
        std::printf("%.3f %.3f %.3f\n", beforeWindow, built, frame);
        std::fflush(stdout);
    });
    return 0;
}

struct Row
{
    const char *what;
    std::vector<double> ms;
};

void printRow(const Row &r)
{
    std::vector<double> v = r.ms;
    std::sort(v.begin(), v.end());
    const double median = v.empty() ? 0 : v[v.size() / 2];
    std::printf("| %-46s | %4zu | %9.1f | %9.1f | %9.1f |\n", r.what, v.size(), median,
                v.empty() ? 0 : v.front(), v.empty() ? 0 : v.back());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kChild) == 0)
        return runChild(argc, argv);

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/.config"));

    Row cold { "process start -> first frame (cold)", {} };
    Row toMain { "  of which main() -> settings, app, GL check", {} };
    Row built { "  of which window construction", {} };
    Row frame { "  of which shown -> first frame", {} };
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        QElapsedTimer t;
        t.start();
        child.start(QString::fromLocal8Bit(argv[0]), { kChild });
        QByteArray line;
        while (!line.contains('\n') && child.waitForReadyRead(60000))
            line += child.readAllStandardOutput();
        const double total = t.nsecsElapsed() / 1e6;
        if (!child.waitForFinished(60000) || child.exitCode() != 0 || !line.contains('\n')) {
            std::fprintf(stderr, "child failed: %s\n", line.constData());
            return 1;
        }
        const QList<QByteArray> f = line.trimmed().split(' ');
        if (f.size() != 3)
            return 1;
        cold.ms.push_back(total);
        toMain.ms.push_back(f[0].toDouble());
        built.ms.push_back(f[1].toDouble());
        frame.ms.push_back(f[2].toDouble());
    }

    CGlobalSettings settings;
    settings.loadDefaultSettings();
    CApplication app(argc, argv);
    Row warmBuilt { "warm: window construction (same process)", {} };
    Row warmFrame { "warm: shown -> first frame (same process)", {} };
    QElapsedTimer clock;
    clock.start();
    windowToFirstFrame(clock); // the first one in this process is not warm
    for (int i = 0; i < runs; ++i) {
        const auto [b, f] = windowToFirstFrame(clock);
        warmBuilt.ms.push_back(b);
        warmFrame.ms.push_back(f);
    }

    std::printf("| %-46s | %4s | %9s | %9s | %9s |\n", "start-up step", "runs", "median ms",
                "min ms", "max ms");
    std::printf("|%s|------|-----------|-----------|-----------|\n",
                std::string(48, '-').c_str());
    for (const Row *r : { &cold, &toMain, &built, &frame, &warmBuilt, &warmFrame })
        printRow(*r);
    return 0;
}
