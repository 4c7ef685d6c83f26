// 3D view timings on a generated 1,000,000-facet model (run under Xvfb with
// Mesa's software renderer): one whole frame of the view in the normal and
// the overhang mode beside a bare vertex-buffer draw of the same triangles in
// the same context, and the way of a loaded model from the scene to its first
// drawn frame. Each draw is timed after an untimed one of its own kind. With
// VC_BENCH_CPU set, frames are timed in process CPU time (all of Mesa's
// threads) instead of wall time, which stays steadier on a busy machine.
//
// Then the layer view of three 503,990-facet spheres sliced by the engine:
// one frame, and how soon the window answers a click after the layer slider
// was scrolled 50 wheel steps (25 up, 25 down, 40 ms apart) or its handle
// dragged through 50 moves, the input going through the X server (xdotool)
// as a user's does. Prints one table.
#include "cglobalsettings.h"
#include "clayermesh.h"
#include "cslicer.h"
#include "ctoplayermesh.h"
#include "defaultpreferenceloader.h"
#include "defaultprofileloader.h"
#include "glwidget.h"
#include "glwidgetcontainer.h"
#include "mesh.h"
#include "printableobject.h"
#include "profile.h"
#include "scene.h"
#include "vborender.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSlider>
#include <QStandardPaths>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest>

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <ctime>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds(const std::function<void()> &work, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Torus lying flat on the platform, u x w x 2 facets, corners counter-clockwise
// seen from outside; its underside overhangs.
printableObject *torus(int u, int w)
{
    const double pi = 3.14159265358979323846;
    const float major = 55.0f, minor = 22.0f;
    auto at = [&](int i, int j) {
        const double a = 2 * pi * (i % u) / u, b = 2 * pi * (j % w) / w;
        const double r = major + minor * std::cos(b);
        return glm::vec3(float(r * std::cos(a)), float(r * std::sin(a)),
                         float(minor + minor * std::sin(b)));
    };
    auto *obj = new printableObject(QStringLiteral("/bench/torus.stl"));
    mesh *m = obj->getLastMesh();
    m->prepareFaceCount(2 * u * w);
    for (int i = 0; i < u; ++i) {
        for (int j = 0; j < w; ++j) {
            const glm::vec3 a = at(i, j), b = at(i, j + 1), c = at(i + 1, j + 1), d = at(i + 1, j);
            m->addFace(a, b, c);
            m->addFace(a, c, d);
        }
    }
    obj->postProcessAfterLoad();
    return obj;
}

// The view with its buffer swap reachable for the frame timings.
class BenchView : public GLWidget
{
public:
    using GLWidget::setAutoBufferSwap;
};

void row(const char *what, double ms, const char *note)
{
    std::printf("| %-52s | %10.1f | %-28s |\n", what, ms, note);
}

// UV sphere of radius r standing on the platform: `segments` around, `rings`
// bands from pole to pole, 2 x segments x (rings - 1) facets, corners
// counter-clockwise seen from outside.
printableObject *sphere(int segments, int rings, float r)
{
    const double pi = 3.14159265358979323846;
    auto at = [&](int i, int j) {
        if (i == 0)
            return glm::vec3(0.0f, 0.0f, 0.0f);
        if (i == rings)
            return glm::vec3(0.0f, 0.0f, 2 * r);
        const double lat = -pi / 2 + pi * i / rings, lon = 2 * pi * (j % segments) / segments;
        return glm::vec3(float(r * std::cos(lat) * std::cos(lon)),
                         float(r * std::cos(lat) * std::sin(lon)), float(r + r * std::sin(lat)));
    };
    auto *obj = new printableObject(QStringLiteral("/bench/sphere.stl"));
    mesh *m = obj->getLastMesh();
    m->prepareFaceCount(2 * segments * (rings - 1));
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            const glm::vec3 a = at(i, j), b = at(i, j + 1), c = at(i + 1, j + 1), d = at(i + 1, j);
            if (i > 0)
                m->addFace(a, b, c);
            if (i < rings - 1)
                m->addFace(a, c, d);
        }
    }
    obj->postProcessAfterLoad();
    return obj;
}

struct LayerViewFigures
{
    QString problem; // empty when every figure was taken
    int facets = 0;
    int layers = 0;
    double frameMs = 0.0;
    double wheelMs = 0.0; // last wheel step -> click answered
    double dragMs = 0.0; // handle let go -> click answered
    bool agree = true; // slider and shown layer agree after every run
};

double since(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The layer view of a 1.5 million-facet scene, timed as the user meets it:
// input through the X server while the window may be busy drawing.
LayerViewFigures layerView(int runs)
{
    LayerViewFigures out;
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty()) {
        out.problem = QStringLiteral("no xdotool");
        return out;
    }
    // Settings and temporary files in a folder of the run's own.
    QTemporaryDir temp;
    CGlobalSettings::tempPath = temp.path();
    CGlobalSettings::defSettingsPath = temp.path();
    for (const char *sub : { "profile", "machine", "windows", "plugins" })
        QDir(temp.path()).mkdir(QLatin1String(sub));
    CGlobalSettings::setVellumPath(QStringLiteral(VC_BIN_DIR));

    // Built-in profile 0 on the built-in machine.
    profile pr;
    defaultPreferenceLoader().loadPreferenceSettings(QString(), pr.getPreferenceSettings());
    defaultProfileLoader builtIn;
    profileLoaderStruct records { pr.getBaseSettings(),
                                  pr.getAdvancedSettings(),
                                  pr.getExpertSettings(),
                                  nullptr,
                                  nullptr,
                                  nullptr };
    builtIn.loadDefaultSettings(0, &records);
    builtIn.loadDefaultGCode(pr.getStartGCode(), pr.getEndGCode());
    const preferenceSettings *machine = pr.getPreferenceSettings();
    const float w = float(machine->MachineWidth), d = float(machine->MachineDepth),
                h = float(machine->MachineHeight);

    scene sc;
    sc.setMachineSize(w, d, h);
    QUndoStack stack;
    glWidgetContainer c;
    c.resize(1200, 900);
    c.setProfile(&pr);
    c.setPlatformSize(w, d, h);
    c.setScene(&sc);
    c.setUndoStack(&stack);
    // Wired as the main window wires them.
    CSlicer slicer(&sc, &pr);
    QObject::connect(&sc, &scene::StartSlicer, &slicer, &CSlicer::runSlicer);
    QObject::connect(&sc, &scene::StartSlicer, &c, &glWidgetContainer::sliceStart);
    QObject::connect(&slicer, &CSlicer::SetLayerCount, &c, &glWidgetContainer::setLayerCount);
    QObject::connect(&slicer, &CSlicer::SliceDone, &c, &glWidgetContainer::sliceDone);
    c.show();
    if (!QTest::qWaitForWindowExposed(&c)) {
        out.problem = QStringLiteral("the layer view was not shown");
        return out;
    }
    for (QAction *a : c.getModeMenu()->actions())
        if (a->text() == QLatin1String("Layers"))
            a->trigger();
    QSignalSpy rendered(&c, &glWidgetContainer::StopRenderingLayer);
    for (int i = 0; i < 3; ++i)
        sc.appendNewObject(sphere(505, 500, 25.0f), false);
    for (int i = 0; i < sc.getObjectCount(); ++i)
        out.facets += sc.getObjectByInd(i)->getMeshByInd(0)->getVertexCount() / 3;
    const auto deadline = Clock::now() + std::chrono::minutes(10);
    while (rendered.isEmpty() && Clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    GLWidget *view = c.getGLWidget();
    QSlider *slider = c.getLayerSlider();
    out.layers = view->getLayerMesh()->getLayerCount();
    if (rendered.isEmpty() || !rendered.last().first().toBool() || out.layers < 100) {
        out.problem = QStringLiteral("the engine's layers were not shown");
        return out;
    }

    // One frame halfway up, where the scrolling starts.
    const int middle = slider->maximum() / 2;
    slider->setValue(middle);
    std::vector<double> frames;
    for (int i = 0; i < 6; ++i) {
        const auto start = Clock::now();
        view->updateGL();
        glFinish();
        if (i > 0)
            frames.push_back(since(start, Clock::now()));
    }
    std::sort(frames.begin(), frames.end());
    out.frameMs = frames[frames.size() / 2];

    // The answer: the view-mode button opens its menu on the press.
    Clock::time_point answered;
    bool open = false;
    QMenu *menu = c.getModeMenu();
    QObject::connect(menu, &QMenu::aboutToShow, menu, [&] {
        answered = Clock::now();
        open = true;
        QTimer::singleShot(0, menu, &QMenu::close);
    });
    auto global = [](QWidget *wid, QPoint p) { return wid->mapToGlobal(p); };
    const QPoint over = global(slider, slider->rect().center());
    const QPoint button = global(c.getModeButton(), c.getModeButton()->rect().center());
    auto xdo = [&](const QString &args) {
        return std::system(qPrintable(xdotool + QLatin1Char(' ') + args)) == 0;
    };
    auto move = [](QPoint p) { return QStringLiteral("mousemove %1 %2").arg(p.x()).arg(p.y()); };

    // Input 40 ms (wheel) or 20 ms (drag) apart on a thread of its own, then
    // the click 40 ms after the last of it; the main thread runs the window.
    auto scenario = [&](const QStringList &steps, int apartMs, double *result) {
        slider->setValue(middle);
        view->updateGL();
        glFinish();
        QTest::qWait(200);
        open = false;
        int moved = 0;
        const QMetaObject::Connection counting
            = QObject::connect(slider, &QSlider::valueChanged, [&moved] { ++moved; });
        Clock::time_point last;
        bool sent = true;
        std::thread user([&] {
            const auto start = Clock::now();
            for (int k = 0; k < steps.size(); ++k) {
                std::this_thread::sleep_until(start + std::chrono::milliseconds(apartMs * k));
                sent = xdo(steps[k]) && sent;
            }
            last = Clock::now();
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            sent = xdo(move(button) + QStringLiteral(" click 1")) && sent;
        });
        const auto until = Clock::now() + std::chrono::minutes(2);
        while (!open && Clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        user.join();
        QTest::qWait(100); // the menu closes
        QObject::disconnect(counting);
        if (!open || !sent || moved == 0) {
            out.problem = moved == 0 ? QStringLiteral("the input did not move the slider")
                                     : QStringLiteral("the click was not answered");
            return false;
        }
        *result = since(last, answered);
        out.agree = out.agree && view->getTopLayerMesh()->getLastLayer() == slider->value() + 1;
        return true;
    };

    QStringList wheel { move(over) };
    for (int k = 0; k < 50; ++k)
        wheel << QLatin1String(k < 25 ? "click 4" : "click 5");
    // The handle's centre, as the slider's style places it.
    QStyleOptionSlider opt;
    opt.initFrom(slider);
    opt.orientation = slider->orientation();
    opt.minimum = slider->minimum();
    opt.maximum = slider->maximum();
    opt.sliderPosition = opt.sliderValue = middle;
    opt.upsideDown = slider->orientation() == Qt::Vertical ? !slider->invertedAppearance()
                                                           : slider->invertedAppearance();
    if (slider->orientation() == Qt::Horizontal)
        opt.state |= QStyle::State_Horizontal;
    const QRect handleRect
        = slider->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, slider);
    const QPoint handle = global(slider, handleRect.center());
    const QPoint along = slider->orientation() == Qt::Vertical ? QPoint(0, 4) : QPoint(4, 0);
    QStringList drag { move(handle) + QStringLiteral(" mousedown 1") };
    for (int k = 1; k <= 50; ++k)
        drag << move(handle + along * (k <= 25 ? -k : k - 50));
    drag << QStringLiteral("mouseup 1");

    std::vector<double> wheelMs, dragMs;
    for (int run = 0; run < runs; ++run) {
        double a = 0, b = 0;
        if (!scenario(wheel, 40, &a) || !scenario(drag, 20, &b))
            return out;
        wheelMs.push_back(a);
        dragMs.push_back(b);
    }
    std::sort(wheelMs.begin(), wheelMs.end());
    std::sort(dragMs.begin(), dragMs.end());
    out.wheelMs = wheelMs[wheelMs.size() / 2];
    out.dragMs = dragMs[dragMs.size() / 2];
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // VC_BENCH_RUNS: more rounds for a steadier median on a busy machine.
    const int runs = std::max(qEnvironmentVariableIntValue("VC_BENCH_RUNS"), 15);

    profile settings;
    defaultPreferenceLoader().loadPreferenceSettings(QString(), settings.getPreferenceSettings());
    settings.getExpertSettings()->SupportAngle = 60;

    scene platform;
    platform.setMachineSize(205, 205, 200);
    BenchView view;
    view.resize(1024, 768);
    view.setScene(&platform);
    view.setProfile(&settings);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view) || !view.isValid()) {
        std::fprintf(stderr, "no OpenGL window (run under xvfb-run)\n");
        return 1;
    }
    view.makeCurrent();
    std::printf("renderer: %s\n", reinterpret_cast<const char *>(glGetString(GL_RENDERER)));

    // From the scene to the first frame: placement, renderer made and
    // uploaded, the frame drawn and finished. Three fresh models; the last
    // one stays for the frame timings.
    printableObject *obj = nullptr;
    std::vector<double> firstFrames;
    for (int i = 0; i < 3; ++i) {
        if (obj) {
            view.makeCurrent(); // its buffers go with it
            platform.removeObject(obj);
        }
        obj = torus(1000, 500);
        const auto start = Clock::now();
        platform.appendNewObject(obj, false);
        view.updateAllObject();
        view.updateGL();
        glFinish();
        firstFrames.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(firstFrames.begin(), firstFrames.end());
    const double firstFrame = firstFrames[1];
    const int facets = obj->getMeshByInd(0)->getVertexCount() / 3;

    // The cursor over the model: those frames run their picking pass.
    const QPoint over(view.width() / 2, view.height() / 2 + 60);

    auto frame = [&] {
        view.updateGL();
        glFinish();
    };
    auto mouseTo = [&](QPoint p) {
        QMouseEvent e(QEvent::MouseMove, p, view.mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(&view, &e);
    };

    // The same triangles from the same vertex buffer, nothing else: clear,
    // the view's camera, depth test, one flat colour, swap.
    vboRender *vbo = obj->getMeshByInd(0)->getVBO();
    const glm::mat4 modelView = view.camera().modelView();
    const glm::mat4 projection = view.camera().projection(view.width(), view.height());
    auto bare = [&] {
        view.setAutoBufferSwap(false);
        view.makeCurrent();
        glViewport(0, 0, view.width(), view.height());
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(glm::value_ptr(projection));
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(glm::value_ptr(modelView));
        glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
        vbo->render(GL_TRIANGLES);
        view.swapBuffers();
        glFinish();
        view.setAutoBufferSwap(true);
    };

    // Interleaved, so that a busy machine slows every kind alike. Each timed
    // draw follows an untimed one of its own kind, as when the view redraws
    // in one mode: a frame timed right after the bare draw came out up to a
    // tenth faster than after another frame, which favoured whichever mode
    // was timed first.
    std::vector<double> bareTimes, normalTimes, overhangTimes, offTimes;
    bool hovered = true;
    auto time = [](const std::function<void()> &work) {
        if (!qEnvironmentVariableIsSet("VC_BENCH_CPU"))
            return milliseconds(work, 1);
        timespec a, b;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &a);
        work();
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &b);
        return (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6;
    };
    auto inMode = [&](int mode, QPoint cursor) {
        return [&view, &mouseTo, mode, cursor] {
            mouseTo(cursor);
            view.setViewMode(mode);
        };
    };
    struct Kind
    {
        std::function<void()> setUp, draw;
        std::vector<double> *times;
    };
    const Kind kinds[] = {
        { [] {}, bare, &bareTimes },
        { inMode(GLWidget::viewNormal, over), frame, &normalTimes },
        { inMode(GLWidget::viewOverhang, over), frame, &overhangTimes },
        // Off the view: no picking pass.
        { inMode(GLWidget::viewNormal, QPoint(-5, -5)), frame, &offTimes },
    };
    for (int i = 0; i < runs + 1; ++i) {
        for (const Kind &kind : kinds) {
            kind.setUp();
            kind.draw();
            const double t = time(kind.draw);
            if (kind.times == &normalTimes)
                hovered = hovered && view.getHoveredObject() == obj;
            if (i > 0) // the first round warms up
                kind.times->push_back(t);
        }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double bareDraw = median(bareTimes), normal = median(normalTimes),
                 overhang = median(overhangTimes), noPicking = median(offTimes);

    // The layer view in a window of its own, with nothing over it.
    view.hide();
    const LayerViewFigures layers = layerView(3);

    std::printf("\n%d facets, %dx%d window, median of %d interleaved frames in %s time%s\n",
                facets, view.width(), view.height(), runs,
                qEnvironmentVariableIsSet("VC_BENCH_CPU") ? "CPU" : "wall",
                hovered ? ", cursor over the model" : " (the cursor missed the model)");
    if (layers.problem.isEmpty())
        std::printf("layer view: %d facets in three spheres, %d layers, median of 3 runs%s\n\n",
                    layers.facets, layers.layers,
                    layers.agree ? "" : " (SLIDER AND SHOWN LAYER DISAGREE)");
    else
        std::printf("layer view: not timed (%s)\n\n", qPrintable(layers.problem));
    std::printf("| %-52s | %10s | %-28s |\n", "operation", "ms", "note");
    std::printf("|%s|%s|%s|\n", std::string(54, '-').c_str(), std::string(12, '-').c_str(),
                std::string(30, '-').c_str());
    char note[64];
    row("bare vertex-buffer draw of the same triangles", bareDraw, "baseline");
    std::snprintf(note, sizeof note, "%.2fx the bare draw", normal / bareDraw);
    row("view frame, normal mode", normal, note);
    std::snprintf(note, sizeof note, "%.2fx the bare draw", overhang / bareDraw);
    row("view frame, overhang mode", overhang, note);
    std::snprintf(note, sizeof note, "%.2fx the bare draw", noPicking / bareDraw);
    row("view frame, normal mode, cursor off the view", noPicking, note);
    row("scene to first frame (place, upload, draw)", firstFrame, "median of 3 models");
    if (layers.problem.isEmpty()) {
        row("layer view frame, 1.5M-facet scene, middle layer", layers.frameMs, "one frame");
        std::snprintf(note, sizeof note, "%.1f frames", layers.wheelMs / layers.frameMs);
        row("layer view: last of 50 wheel steps -> click answered", layers.wheelMs, note);
        std::snprintf(note, sizeof note, "%.1f frames", layers.dragMs / layers.frameMs);
        row("layer view: handle dragged, let go -> click answered", layers.dragMs, note);
    }
    return layers.problem.isEmpty() && layers.agree ? 0 : 1;
}
