// 3D view timings on a generated 1,000,000-facet model (run under Xvfb with
// Mesa's software renderer): one whole frame of the view in the normal and
// the overhang mode beside a bare vertex-buffer draw of the same triangles in
// the same context, and the way of a loaded model from the scene to its first
// drawn frame. Prints one table. Each draw is timed after an untimed one of
// its own kind. With VC_BENCH_CPU set, frames are timed in
// process CPU time (all of Mesa's threads) instead of wall time, which stays
// steadier on a busy machine.
#include "defaultpreferenceloader.h"
#include "glwidget.h"
#include "mesh.h"
#include "printableobject.h"
#include "profile.h"
#include "scene.h"
#include "vborender.h"

#include <QApplication>
#include <QMouseEvent>
#include <QtTest>

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <ctime>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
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

    std::printf("\n%d facets, %dx%d window, median of %d interleaved frames in %s time%s\n\n",
                facets, view.width(), view.height(), runs,
                qEnvironmentVariableIsSet("VC_BENCH_CPU") ? "CPU" : "wall",
                hovered ? ", cursor over the model" : " (the cursor missed the model)");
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
    return 0;
}
