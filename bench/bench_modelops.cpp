// Model operation timings of the 3D view (run under Xvfb with Mesa's software
// renderer), with the scene undo commands recording what the view announces
// as the view container does:
// - "Support all overhangs" on 1,000,000-facet models with the built-in column
//   spacing, through GLWidget::setSupportControl(2) (columns replaced, undo
//   step, placement pass; the repaint it asks for is timed on its own),
//   beside the overhang analysis made when support editing opens;
// - the split of a 1,000,000-facet model of 100 separate bodies through
//   GLWidget::splitModel (progress dialog, worker, regrouping, parts copied
//   and placed, undo step) beside the split worker alone on the same vertices.
// Prints one table. An argument "support" or "split" runs that part alone.
#include "changeobject.h"
#include "csceneundohost.h"
#include "csceneundorecorder.h"
#include "csplitthread.h"
#include "csupportobject.h"
#include "defaultpreferenceloader.h"
#include "defaultprofileloader.h"
#include "glwidget.h"
#include "mesh.h"
#include "printableobject.h"
#include "profile.h"
#include "scene.h"

#include <QApplication>
#include <QUndoStack>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock is not moved by changes of the system time, and the double keeps fractions of a
// millisecond.
double since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sorts its own copy, so the caller's run order survives. Seven values give the fourth smallest;
// an even count gives the upper of the middle two. The list must not be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void row(const char *operation, const char *model, int facets, double ms, const char *note)
{
    std::printf("%-40s %-10s %9d %9.1f  %s\n", operation, model, facets, ms, note);
}

// Quad a-b-c-d, counter-clockwise seen from outside, as two facets.
void quad(std::vector<glm::vec3> &v, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d)
{
    // The cut runs along the diagonal a-c, and both facets keep the turning direction of the quad.
    v.insert(v.end(), { a, b, c, a, c, d });
}

// Torus lying flat, its tube's underside overhanging: u x w x 2 facets.
std::vector<glm::vec3> torus(int u, int w)
{
    const double pi = 3.14159265358979323846;
    // The outer radius is 55 + 22 = 77, so the torus is 154 mm wide and fits the 205 mm platform
    // set in main(). Adding minor to z puts its lowest line at 0.
    const float major = 55.0f, minor = 22.0f;
    auto at = [&](int i, int j) {
        // The modulo brings the last step round to the very same floats as the first, which closes
        // the surface without a seam.
        const double a = 2 * pi * (i % u) / u, b = 2 * pi * (j % w) / w;
        const double r = major + minor * std::cos(b);
        return glm::vec3(float(r * std::cos(a)), float(r * std::sin(a)),
                         float(minor + minor * std::sin(b)));
    };
    std::vector<glm::vec3> v;
    // Starting the product with size_t keeps it from being computed in int; 6 x 1000 x 500 gives
    // 3,000,000 vertices.
    v.reserve(size_t(6) * u * w);
    for (int i = 0; i < u; ++i)
        for (int j = 0; j < w; ++j)
            quad(v, at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
    return v;
}

// A closed slab 150 x 150 x 10 mm of fine grids on a stem 30 mm high: all of
// its underside but the stem's top is one large overhang.
std::vector<glm::vec3> mushroom(int n)
{
    // The facet count is 4n² for the two grids, 8n for the four walls and 10 for the stem; n = 499
    // gives 996,004 + 3,992 + 10 = 1,000,006.
    const float lo = -75, hi = 75, z0 = 30, z1 = 40;
    // g(0) is lo and g(n) is hi, so the outer grid points meet the walls, which use lo and hi
    // directly. At n = 499 a cell is about 0.3 mm wide.
    auto g = [&](int i) { return lo + (hi - lo) * float(i) / float(n); };
    std::vector<glm::vec3> v;
    v.reserve(size_t(12) * n * n + size_t(24) * n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            quad(v, { g(i), g(j), z0 }, { g(i), g(j + 1), z0 }, { g(i + 1), g(j + 1), z0 },
                 { g(i + 1), g(j), z0 });
            quad(v, { g(i), g(j), z1 }, { g(i + 1), g(j), z1 }, { g(i + 1), g(j + 1), z1 },
                 { g(i), g(j + 1), z1 });
        }
        // One strip of each wall per step, divided like the grid edges so that the corners along
        // them coincide.
        quad(v, { g(i), lo, z0 }, { g(i + 1), lo, z0 }, { g(i + 1), lo, z1 }, { g(i), lo, z1 });
        quad(v, { g(i + 1), hi, z0 }, { g(i), hi, z0 }, { g(i), hi, z1 }, { g(i + 1), hi, z1 });
        quad(v, { lo, g(i + 1), z0 }, { lo, g(i), z0 }, { lo, g(i), z1 }, { lo, g(i + 1), z1 });
        quad(v, { hi, g(i), z0 }, { hi, g(i + 1), z0 }, { hi, g(i + 1), z1 }, { hi, g(i), z1 });
    }
    const float s = 5.0f;
    // The stem has a bottom and four sides but no top facet; it ends at z0, against the underside
    // of the slab.
    quad(v, { -s, -s, 0 }, { -s, s, 0 }, { s, s, 0 }, { s, -s, 0 });
    quad(v, { -s, -s, 0 }, { s, -s, 0 }, { s, -s, z0 }, { -s, -s, z0 });
    quad(v, { s, -s, 0 }, { s, s, 0 }, { s, s, z0 }, { s, -s, z0 });
    quad(v, { s, s, 0 }, { -s, s, 0 }, { -s, s, z0 }, { s, s, z0 });
    quad(v, { -s, s, 0 }, { -s, -s, 0 }, { -s, -s, z0 }, { -s, s, z0 });
    return v;
}

// 100 separate closed UV spheres on a 10 x 10 grid, 5,000 x 2 facets each.
std::vector<glm::vec3> hundredSpheres()
{
    const double pi = 3.14159265358979323846;
    const int rings = 50, segments = 100;
    std::vector<glm::vec3> v;
    v.reserve(size_t(100) * rings * segments * 6);
    for (int k = 0; k < 100; ++k) {
        // Centres are 15 mm apart and the radius is 6, which leaves 3 mm between neighbours, so no
        // two spheres share a vertex. Sphere 37 stands at (37.5, -22.5), and z = 6 rests it on the
        // platform.
        const glm::vec3 c(-67.5f + 15.0f * float(k % 10), -67.5f + 15.0f * float(k / 10), 6.0f);
        // As the poles are returned directly and the segment index wraps, neighbouring quads get
        // identical corners and each sphere is one connected body.
        auto at = [&](int i, int j) {
            if (i == 0)
                return c + glm::vec3(0, 0, -6.0f);
            if (i == rings)
                return c + glm::vec3(0, 0, 6.0f);
            const double t = pi * i / rings - pi / 2, p = 2 * pi * (j % segments) / segments;
            return c
                + 6.0f
                * glm::vec3(float(std::cos(t) * std::cos(p)), float(std::cos(t) * std::sin(p)),
                            float(std::sin(t)));
        };
        // The pole rows emit full quads too, where two corners coincide and one of the two facets
        // has no area. They count towards the 50 x 100 x 2 = 10,000 facets per sphere.
        for (int i = 0; i < rings; ++i)
            for (int j = 0; j < segments; ++j)
                quad(v, at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
    }
    return v;
}

// Returns a bare new object that belongs to no scene yet; both callers append it to the platform.
// The face count is announced before the first addFace(), and post-processing comes after the last
// one, when the mesh is complete.
printableObject *objectOf(const std::vector<glm::vec3> &v, const char *name)
{
    auto *obj = new printableObject(QString::fromLatin1(name));
    mesh *m = obj->getLastMesh();
    m->prepareFaceCount(int(v.size() / 3));
    for (size_t i = 0; i + 2 < v.size(); i += 3)
        m->addFace(v[i], v[i + 1], v[i + 2]);
    obj->postProcessAfterLoad();
    return obj;
}

class BenchView : public GLWidget
{
public:
    using GLWidget::setAutoBufferSwap;
};

// The container's part for the undo commands.
class Host : public CSceneUndoHost
{
public:
    // Passes the view's signals on to the recorder, so an edit made through the view ends up as a
    // command on `stack`, and the commands reach back to the view through the overrides below.
    // View and scene are borrowed and must outlive this object.
    Host(GLWidget *view, scene *sc) : m_view(view), m_scene(sc)
    {
        QObject::connect(view, &GLWidget::ChangeModel, &m_context,
                         [this](ChangeObject t, float x, float y, float z, char a) {
                             recorder.changeModel(t, x, y, z, a);
                         });
        QObject::connect(view, &GLWidget::ChangeObjectCount, &m_context,
                         [this](ChangeObject t, uint clone, printableObject *o) {
                             recorder.changeObjectCount(t, clone, o);
                         });
        QObject::connect(view, &GLWidget::ChangeSupport, &m_context,
                         [this](bool add, printableObject *o, CSupportObject *c) {
                             recorder.changeSupport(add, o, c);
                         });
        QObject::connect(view, &GLWidget::SplitModel, &m_context,
                         [this](QVector<printableObject *> parts, QVector<int> boundaries) {
                             recorder.changeSplitModel(parts, boundaries);
                         });
        QObject::connect(view, &GLWidget::PrepareAddingObgect, &m_context,
                         [this] { recorder.prepareAddingObject(); });
        QObject::connect(view, &GLWidget::PrepareSupportChange, &m_context,
                         [this] { recorder.prepareSupportChange(); });
    }
    scene *getScene() const override { return m_scene; }
    QUndoStack *getUndoStack() const override { return &stack; }
    printableObject *getSelectedObject() const override { return m_view->getSelectedObject(); }
    // The view's previously selected object serves as the second partner of a merge.
    printableObject *getMergePartner() const override
    {
        return m_view->getPreviousSelectedObject();
    }
    void selectObject(printableObject *obj) override { m_view->selectObject(obj); }
    void updateAllObject() override { m_view->updateAllObject(); }
    void updateGL() override { m_view->updateGL(); }
    void releaseObject(printableObject *obj) override { m_view->releaseObject(obj); }
    void releaseColumn(CSupportObject *column) override { m_view->releaseColumn(column); }
    void releaseMesh(mesh *m) override { m_view->releaseMesh(m); }
    void setStlFileName(const QString &) override { }

    // Mutable because the const getter hands out a pointer through which the stack is changed.
    mutable QUndoStack stack;
    // Built after the stack and before m_view and m_scene, since members are initialised in the
    // order of declaration. Its constructor may therefore keep the host pointer but must not ask
    // it for the scene or the view.
    CSceneUndoRecorder recorder { this };

private:
    GLWidget *m_view;
    scene *m_scene;
    // Receiver of all the connections. Being the last member it is destroyed first, which cuts
    // them before the recorder and the stack go.
    QObject m_context;
};

double frameMs(BenchView &view)
{
    // glFinish() works on the current context, so this view's must be current; switching to it is
    // kept out of the time.
    view.makeCurrent();
    const auto start = Clock::now();
    view.updateGL();
    // OpenGL may return before the drawing is done. Waiting here makes the figure cover the whole
    // frame and not just the issuing of its commands.
    glFinish();
    return since(start);
}

void supportAll(BenchView &view, scene &platform, Host &host, profile &settings,
                const char *name, const std::vector<glm::vec3> &v, int runs)
{
    const int facets = int(v.size() / 3);
    printableObject *obj = objectOf(v, name);
    platform.appendNewObject(obj, false);
    view.selectObject(obj);
    view.updateAllObject();
    // The result is dropped: this frame takes the cost of drawing the model for the first time, so
    // that it does not fall into the first measured run.
    frameMs(view);
    view.setSupport(true);

    // Each run as the user meets it: support editing opens (the container
    // makes every object's analysers), then "Support All Overhangs".
    std::vector<double> analysis, all, frames, again;
    // Columns and undo steps stay from run to run. The first run starts without columns, while
    // later ones replace those of the run before; the median keeps that first run from deciding
    // the figure.
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        obj->updateSupportHelper(true);
        analysis.push_back(since(start));
        view.makeCurrent();
        start = Clock::now();
        view.setSupportControl(2);
        all.push_back(since(start));
        frames.push_back(frameMs(view));
        start = Clock::now();
        // Repeated at once on the same object, without a new updateSupportHelper() call in
        // between, so the difference from the first call is what the earlier work saves.
        view.setSupportControl(2);
        again.push_back(since(start));
    }
    char note[160];
    row("support editing opens", name, facets, median(analysis),
        "overhang analysis when the support popup opens");
    // The column count is the one left by the last run.
    std::snprintf(note, sizeof note, "%d columns at %.0f mm: replaced, undo step, push",
                  obj->getSupportCount(), settings.getSupportSettings()->DistanceBetweenRod);
    row("support all overhangs (< 500 ms)", name, facets, median(all), note);
    row("  then the frame that shows them", name, facets, median(frames), "");
    row("  support all overhangs again", name, facets, median(again), "boundaries known");

    view.setSupport(false);
    obj->updateSupportHelper(false);
    // The undo commands were recorded from signals that carry object and column pointers, so they
    // are dropped while the object still exists. Its view resources are released next, with the
    // context current, and only then is the scene emptied.
    host.stack.clear();
    view.makeCurrent();
    view.releaseObject(obj);
    platform.removeAllObjects();
}

void split(BenchView &view, scene &platform, Host &host, int runs)
{
    const std::vector<glm::vec3> v = hundredSpheres();
    const int facets = int(v.size() / 3);
    // The worker takes pointers to QVector, so the vertices are copied once here and reused by
    // each run.
    QVector<glm::vec3> input(int(v.size()));
    std::copy(v.begin(), v.end(), input.begin());

    // Worker alone and the whole way in turns, so both meet the same load.
    std::vector<double> alone, whole, frames, ratios;
    int parts = 0, placed = 0;
    for (int i = 0; i < runs; ++i) {
        {
            // Fresh outputs for each run; the inner block frees them before the split through the
            // view begins, so they do not take up memory during it.
            QVector<glm::vec3> out;
            QVector<int> starts;
            CSplitThread thread(&input, &out, &starts);
            const auto start = Clock::now();
            thread.start();
            thread.wait();
            alone.push_back(since(start));
            // The list of starts has a closing entry, so 101 entries mean 100 parts.
            parts = starts.size() - 1;
        }
        // The split changes what is in the scene, so each run begins with a new, unsplit model. It
        // has to be selected, because splitModel() takes no argument.
        printableObject *obj = objectOf(v, "spheres");
        platform.appendNewObject(obj, false);
        view.selectObject(obj);
        view.updateAllObject();
        frameMs(view); // it has its buffers, as a model on screen does
        const auto start = Clock::now();
        view.splitModel();
        whole.push_back(since(start));
        // Each ratio pairs two timings taken right after one another: 400 ms alone and 500 ms
        // through the view give 1.25. The median of these ratios is printed, which need not equal
        // the ratio of the two medians.
        ratios.push_back(whole.back() / alone.back());
        // Read straight after the call, so splitModel() must have placed the parts by the time it
        // returns. It also has to come before the clean-up below.
        placed = platform.getObjectCount();
        frames.push_back(frameMs(view));
        host.stack.clear();
        view.makeCurrent();
        // Every object still in the scene is released from the view first; after
        // removeAllObjects() they could no longer be reached through the platform.
        for (int k = 0; k < platform.getObjectCount(); ++k)
            view.releaseObject(platform.getObjectByInd(k));
        platform.removeAllObjects();
    }
    char note[160];
    std::snprintf(note, sizeof note, "%d parts", parts);
    row("split worker alone", "spheres", facets, median(alone), note);
    std::snprintf(note, sizeof note, "%d objects placed, %.2f x the worker alone (<= 1.3)", placed,
                  median(ratios));
    row("split through view, dialog and command", "spheres", facets, median(whole), note);
    row("  then the first frame", "spheres", facets, median(frames), "100 parts get buffers");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // An odd number, so that median() returns a true middle value.
    const int runs = 7;

    profile settings;
    defaultPreferenceLoader().loadPreferenceSettings(QString(), settings.getPreferenceSettings());
    defaultProfileLoader().loadDefaultSupportSettings(nullptr, nullptr,
                                                      settings.getSupportSettings());
    // Set by hand, as the two loaders above fill only the preference and support settings.
    settings.getExpertSettings()->SupportAngle = 60;

    scene platform;
    platform.setMachineSize(205, 205, 200);
    BenchView view;
    view.resize(1024, 768);
    // Scene and settings are handed over before show(), which leads to the first paint. Both are
    // declared before the view and so outlive it, while the host, declared after it, goes first.
    view.setScene(&platform);
    view.setProfile(&settings);
    Host host(&view, &platform);
    view.show();
    // Everything below needs a working context: without one there is no renderer to name and no
    // frame to time, so the run ends with exit code 1.
    if (!QTest::qWaitForWindowExposed(&view) || !view.isValid()) {
        std::fprintf(stderr, "no OpenGL window (run under xvfb-run)\n");
        return 1;
    }
    view.makeCurrent();
    std::printf("renderer: %s\n", reinterpret_cast<const char *>(glGetString(GL_RENDERER)));
    std::printf("%-40s %-10s %9s %9s\n", "operation", "model", "facets", "ms");

    // value(1) is empty when no argument was given, and then both parts run. Any word other than
    // the two known ones runs neither and leaves just the table header.
    const QString only = app.arguments().value(1);
    if (only.isEmpty() || only == QLatin1String("support")) {
        supportAll(view, platform, host, settings, "torus", torus(1000, 500), runs);
        supportAll(view, platform, host, settings, "mushroom", mushroom(499), runs);
    }
    if (only.isEmpty() || only == QLatin1String("split"))
        split(view, platform, host, runs);
    return 0;
}
