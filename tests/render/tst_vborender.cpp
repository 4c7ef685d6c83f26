/*
 * Checks vboRender, the GL extension lookup and perspectiveGL against a real OpenGL context,
 * mostly by drawing into a 64 by 64 widget and reading single pixels back. One widget is made for
 * the whole run; before each test init() makes its context current and resets the matrices and
 * switches the tests rely on, so vertices are plain clip coordinates. Tests build a renderer over
 * local arrays, draw through drawAndRead() and then sample more points of the same frame with
 * pixel(). The path without GL buffers is reached by a FakeExtensions object, which swaps the
 * extension list that the interposed glGetString reports. Such an object must exist before the
 * renderer is built.
 */
#include "glextensionfunctions.h"
#include "vborender.h"

#include <QGLWidget>
#include <QImage>
#include <QtTest>
#include <array>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <vector>

// The driver's extension list can be replaced for one test: the renderer reads
// it through glGetString, which this program interposes.
namespace {
// A flag apart from the pointer, because a null list is itself a case to be tested and cannot mean
// "not faked".
bool g_fakeExtensions = false;
const char *g_fakeList = nullptr;
} // namespace

// Only the extension query is answered from the fake, and only while the flag is set; other names
// go on to the real library, so version and renderer strings stay true during a faked test.
extern "C" const GLubyte *GLAPIENTRY glGetString(GLenum name)
{
    using Fn = const GLubyte *(GLAPIENTRY *)(GLenum);
    // RTLD_NEXT starts the search after this program. A plain lookup by name could find this very
    // function and recurse without end. The static makes the lookup happen once.
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "glGetString"));
    if (name == GL_EXTENSIONS && g_fakeExtensions)
        return reinterpret_cast<const GLubyte *>(g_fakeList);
    return real ? real(name) : nullptr;
}

namespace {

// Fakes the list for the lifetime of the object, so a test that returns early on a failed check
// still restores the driver's own list. The objects do not nest: the end of an inner one would
// switch the fake off for the outer one too.
struct FakeExtensions
{
    explicit FakeExtensions(const char *list)
    {
        g_fakeExtensions = true;
        // The pointer is kept, not the text, so the string must outlive this object.
        g_fakeList = list;
    }
    ~FakeExtensions() { g_fakeExtensions = false; }
};

// Viewport side in pixels. The sample points 10, 54 and 8 + 16 * k used below are worked out for
// 64 and must change with it.
constexpr int kSize = 64;

// Triangle covering the lower-left half of the viewport ([-1, 1] clip space).
std::array<float, 9> lowerLeft()
{
    // The long edge is the line x + y = 0. Pixel (10, 10) has its centre at 10.5 / 64 * 2 - 1 =
    // -0.67 on both axes and is covered; pixel (54, 54) lies at +0.70 and is not.
    return { -1, -1, 0, 1, -1, 0, -1, 1, 0 };
}
// Triangle covering the upper-right half.
std::array<float, 9> upperRight()
{
    // Shares the long edge with lowerLeft(), so the two sample points swap roles: (54, 54) is
    // covered and (10, 10) stays background.
    return { 1, 1, 0, -1, 1, 0, 1, -1, 0 };
}

using Rgb = std::array<int, 3>;

} // namespace

// Qt Test calls the private slots in the order they are declared, with init() before every test
// and every data row. A slot ending in _data supplies the rows for the slot of the same name.
class tst_vboRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void resolveFindsAllEntryPoints();
    void extensionToken_data();
    void extensionToken();
    void perspectiveFrustum();

    void uploadCopiesArraysIntoBuffers();
    void reuploadReplacesDataInPlace();
    void shorterCountDrawsLeadingVertices();
    void countNeverGrowsPastBuffers();
    void indicesDecideWhatIsDrawn();
    void runsDrawOnlyTheListed_data();
    void runsDrawOnlyTheListed();
    void ribbonStripsMatchTriangles_data();
    void ribbonStripsMatchTriangles();
    void colourSchemes_data();
    void colourSchemes();
    void nullNormalsMakeNoNormalBuffer();
    void writtenNormalsLastUntilNextUpload();
    void destructorReleasesBuffers();

    void fallbackDrawsFromClientArrays();
    void fallbackHonoursSchemesAndIndices();

private:
    void clear();
    Rgb pixel(int x, int y);
    Rgb drawAndRead(vboRender &r, int x, int y);
    QByteArray bufferContents(GLenum target, GLuint buffer, int bytes);

    std::unique_ptr<QGLWidget> m_widget;
};

void tst_vboRender::initTestCase()
{
    m_widget.reset(new QGLWidget);
    m_widget->resize(kSize, kSize);
    m_widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
    m_widget->makeCurrent();
    QVERIFY2(m_widget->context()->isValid(), "no OpenGL context (run under xvfb-run)");
    // The lookup needs a valid current context, hence its place after makeCurrent(). The tests use
    // the resolved table through the same getGLExtensionFunctions() object.
    QVERIFY(getGLExtensionFunctions().resolve(m_widget->context()));
}

void tst_vboRender::cleanupTestCase()
{
    // Frees the widget and its context while the application object still exists; a widget must
    // not outlive it.
    m_widget.reset();
}

// GL state belongs to the context and would carry over from one test to the next. Lighting is off,
// so normals cannot change a colour, and the current colour is white, so a renderer without
// colours draws 255, 255, 255. Culling is off, so the winding of a triangle does not matter.
void tst_vboRender::init()
{
    m_widget->makeCurrent();
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glColor4f(1, 1, 1, 1);
}

void tst_vboRender::clear()
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Reads the back buffer, where the drawing went, and drops alpha. Nothing swaps the buffers, so it
// can be called repeatedly on one frame. y counts from the bottom, as in clip space.
Rgb tst_vboRender::pixel(int x, int y)
{
    glFinish();
    unsigned char rgba[4] = {};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return { rgba[0], rgba[1], rgba[2] };
}

// Clears first, so what pixel() reads afterwards comes from this one draw until the next clear.
Rgb tst_vboRender::drawAndRead(vboRender &r, int x, int y)
{
    clear();
    r.render(GL_TRIANGLES);
    return pixel(x, y);
}

// Reads a buffer back from the driver, which shows what was uploaded and not what the caller's
// array now holds. If the entry point is missing the result is empty, so a comparison with the
// expected bytes fails instead of passing on zeros.
QByteArray tst_vboRender::bufferContents(GLenum target, GLuint buffer, int bytes)
{
    using GetSub = void(GLAPIENTRY *)(GLenum, GLintptr, GLsizeiptr, void *);
    auto getSub = reinterpret_cast<GetSub>(
        m_widget->context()->getProcAddress(QStringLiteral("glGetBufferSubData")));
    QByteArray out(bytes, '\0');
    if (!getSub)
        return QByteArray();
    getGLExtensionFunctions().glBindBuffer(target, buffer);
    getSub(target, 0, bytes, out.data());
    // Unbinds again: with a buffer left on GL_ARRAY_BUFFER, a later gl*Pointer call on a client
    // array would take its address as an offset into that buffer.
    getGLExtensionFunctions().glBindBuffer(target, 0);
    return out;
}

void tst_vboRender::resolveFindsAllEntryPoints()
{
    const GLExtensionFunctions &gl = getGLExtensionFunctions();
    QVERIFY(gl.fboSupported());
    QVERIFY(gl.openGL15Supported());
    QVERIFY(gl.glBufferSubData);

    // A table of its own, so the failed resolve leaves the shared one that other tests need
    // untouched.
    GLExtensionFunctions empty;
    QVERIFY(!empty.resolve(nullptr));
    QVERIFY(!empty.fboSupported());
    QVERIFY(!empty.openGL15Supported());
}

// The name must match a whole token between spaces or the ends of the list. A plain substring
// search would wrongly accept the rows with a longer name and the one inside a token.
void tst_vboRender::extensionToken_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<bool>("found");
    QTest::newRow("middle") << QByteArray("GL_A GL_EXT_framebuffer_object GL_B") << true;
    QTest::newRow("first") << QByteArray("GL_EXT_framebuffer_object GL_B") << true;
    QTest::newRow("last, no trailing space")
        << QByteArray("GL_A GL_EXT_framebuffer_object") << true;
    QTest::newRow("only token") << QByteArray("GL_EXT_framebuffer_object") << true;
    QTest::newRow("longer name") << QByteArray("GL_A GL_EXT_framebuffer_objectX GL_B") << false;
    QTest::newRow("longer name last") << QByteArray("GL_EXT_framebuffer_object_blit") << false;
    QTest::newRow("inside a token") << QByteArray("XGL_EXT_framebuffer_object") << false;
    QTest::newRow("other extensions") << QByteArray("GL_ARB_framebuffer_object GL_B") << false;
    QTest::newRow("empty") << QByteArray("") << false;
    // QByteArray() is null while QByteArray("") is empty but not null, so this row differs from
    // the one before it.
    QTest::newRow("null") << QByteArray() << false;
}

void tst_vboRender::extensionToken()
{
    QFETCH(QByteArray, list);
    QFETCH(bool, found);
    // constData() of a null QByteArray still returns a valid pointer to an empty string, so the
    // null case has to be made by hand.
    const char *text = list.isNull() ? nullptr : list.constData();
    QCOMPARE(necessaryExtensionsSupported(text), found);
    // The driver's own string goes through the same scan.
    FakeExtensions fake(text);
    QCOMPARE(necessaryExtensionsSupported(), found);
}

void tst_vboRender::perspectiveFrustum()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    perspectiveGL(90.0, 2.0, 1.0, 10.0);
    // GL returns the matrix column by column. With near 1 and far 10, m[10] = -(10 + 1) / (10 - 1)
    // = -11/9 and m[14] = -2 * 10 * 1 / (10 - 1) = -20/9; m[11] = -1 puts -z into w.
    float m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    // fH = tan(45 deg) * 1 = 1, fW = 2: glFrustum(-2, 2, -1, 1, 1, 10).
    QVERIFY(qAbs(m[0] - 0.5f) < 1e-5f);
    QVERIFY(qAbs(m[5] - 1.0f) < 1e-5f);
    QVERIFY(qAbs(m[10] + 11.0f / 9.0f) < 1e-5f);
    QVERIFY(qAbs(m[11] + 1.0f) < 1e-6f);
    QVERIFY(qAbs(m[14] + 20.0f / 9.0f) < 1e-5f);
}

void tst_vboRender::uploadCopiesArraysIntoBuffers()
{
    auto v = lowerLeft();
    std::array<float, 9> n = { 0, 0, 1, 0, 0, 1, 0, 0, 1 };
    vboRender r(v.data(), 3, n.data());
    QVERIFY(r.usesBuffers());
    QVERIFY(r.vertexBuffer() != 0);
    QVERIFY(r.normalBuffer() != 0);
    QCOMPARE(r.indexBuffer(), GLuint(0));

    // 36 bytes are 3 vertices of 3 floats of 4 bytes.
    QByteArray vb = bufferContents(GL_ARRAY_BUFFER, r.vertexBuffer(), 36);
    QByteArray nb = bufferContents(GL_ARRAY_BUFFER, r.normalBuffer(), 36);
    QCOMPARE(vb, QByteArray(reinterpret_cast<const char *>(v.data()), 36));
    QCOMPARE(nb, QByteArray(reinterpret_cast<const char *>(n.data()), 36));

    QCOMPARE(drawAndRead(r, 10, 10), (Rgb { 255, 255, 255 }));
    QCOMPARE(pixel(54, 54), (Rgb { 0, 0, 0 }));
    // Drawing has to switch its client arrays off again; one left enabled would be read by the
    // next draw in this context, through a pointer that may be stale.
    QVERIFY(!glIsEnabled(GL_VERTEX_ARRAY));
    QVERIFY(!glIsEnabled(GL_NORMAL_ARRAY));
    // GL holds a recorded error until it is read, so one check at the end covers the calls before
    // it.
    QCOMPARE(glGetError(), GLenum(GL_NO_ERROR));
}

void tst_vboRender::reuploadReplacesDataInPlace()
{
    auto v = lowerLeft();
    // The vertices double as normals in several tests: with lighting off their values do not show,
    // and only the presence of a normal array counts.
    vboRender r(v.data(), 3, v.data());
    const GLuint name = r.vertexBuffer();

    // The buffer keeps the old triangle until it is re-uploaded.
    v = upperRight();
    QCOMPARE(drawAndRead(r, 10, 10), (Rgb { 255, 255, 255 }));
    QCOMPARE(pixel(54, 54), (Rgb { 0, 0, 0 }));

    // Without arguments the upload reads again from the pointers already given, so the array must
    // still be alive. The name is compared next because the data has to go into the existing
    // buffer, not a new one.
    QVERIFY(r.updateArray());
    QCOMPARE(r.vertexBuffer(), name);
    QCOMPARE(drawAndRead(r, 54, 54), (Rgb { 255, 255, 255 }));
    QCOMPARE(pixel(10, 10), (Rgb { 0, 0, 0 }));

    // A new array of the same size goes into the same buffer.
    auto w = lowerLeft();
    QVERIFY(r.updateArray(w.data(), 3));
    QCOMPARE(drawAndRead(r, 10, 10), (Rgb { 255, 255, 255 }));
    QCOMPARE(glGetError(), GLenum(GL_NO_ERROR));
}

void tst_vboRender::shorterCountDrawsLeadingVertices()
{
    std::array<float, 18> v;
    auto a = lowerLeft(), b = upperRight();
    std::copy(a.begin(), a.end(), v.begin());
    std::copy(b.begin(), b.end(), v.begin() + 9);
    vboRender r(v.data(), 6, v.data());
    QCOMPARE(drawAndRead(r, 54, 54), (Rgb { 255, 255, 255 }));

    // Six vertices become three: the second triangle disappears while the first, at the front of
    // the array, is still drawn.
    QVERIFY(r.updateArray(3));
    QCOMPARE(r.vertexCount(), 3);
    QCOMPARE(drawAndRead(r, 54, 54), (Rgb { 0, 0, 0 }));
    QCOMPARE(pixel(10, 10), (Rgb { 255, 255, 255 }));
}

void tst_vboRender::countNeverGrowsPastBuffers()
{
    // The array has room for six vertices, so asking for six reads no foreign memory; the limit
    // being tested is the three vertices the buffers were made for. The call still succeeds and
    // the count stays at 3.
    std::array<float, 18> v {};
    vboRender r(v.data(), 3, nullptr);
    QVERIFY(r.updateArray(6));
    QCOMPARE(r.vertexCount(), 3);
    QCOMPARE(glGetError(), GLenum(GL_NO_ERROR));
}

void tst_vboRender::indicesDecideWhatIsDrawn()
{
    std::array<float, 18> v;
    auto a = lowerLeft(), b = upperRight();
    std::copy(a.begin(), a.end(), v.begin());
    std::copy(b.begin(), b.end(), v.begin() + 9);
    std::array<unsigned, 3> idx = { 3, 4, 5 };
    // Vertex count 3 would only reach the first triangle; the indices pick the second.
    vboRender r(v.data(), 6, v.data(), idx.data(), 3);
    QVERIFY(r.indexBuffer() != 0);
    QCOMPARE(drawAndRead(r, 54, 54), (Rgb { 255, 255, 255 }));
    QCOMPARE(pixel(10, 10), (Rgb { 0, 0, 0 }));
    // The count limits vertices, not indices: vertices 3 to 5 are still in the buffer and the
    // indices still reach them.
    QVERIFY(r.updateArray(3));
    QCOMPARE(drawAndRead(r, 54, 54), (Rgb { 255, 255, 255 }));
}

namespace {

// Four runs, each filling one vertical quarter of the viewport with its first
// two triangles; the rest of a run is degenerate. The last run is partial.
std::vector<float> quarterRuns()
{
    const int run = vboRender::kRunVertices;
    // Three full runs plus the six vertices of the partial one, three floats each.
    std::vector<float> v(size_t(3 * run + 6) * 3, 0.0f);
    for (int k = 0; k < 4; ++k) {
        // For k = 1 the quarter goes from x0 = -0.5 to x1 = 0, which is pixel columns 16 to 31.
        const float x0 = -1.0f + 0.5f * k, x1 = x0 + 0.5f;
        const float quad[18] = { x0, -1, 0, x1, -1, 0, x1, 1, 0, x0, -1, 0, x1, 1, 0, x0, 1, 0 };
        float *out = v.data() + size_t(k) * run * 3;
        // These six vertices are all the last run has. The k < 3 test in the next loop therefore
        // also keeps it from writing past the end of the vector.
        std::copy(quad, quad + 18, out);
        // Degenerate triangles at the quarter's corner keep its box.
        for (float *p = out + 18; k < 3 && p < out + size_t(run) * 3; p += 3) {
            // Left at zero, the filler would stretch the box to the origin: the first quarter, -1
            // to -0.5, would get a box reaching x = 0.
            p[0] = x0;
            p[1] = -1;
        }
    }
    return v;
}

} // namespace

// The rows cover an empty list, which must draw nothing, lists with a gap and without one, and the
// short last run both alone and after others.
void tst_vboRender::runsDrawOnlyTheListed_data()
{
    QTest::addColumn<QVector<int>>("runs");
    QTest::newRow("none") << QVector<int>();
    QTest::newRow("second and partial last") << QVector<int> { 1, 3 };
    QTest::newRow("neighbours") << QVector<int> { 0, 1, 2 };
    QTest::newRow("all") << QVector<int> { 0, 1, 2, 3 };
    QTest::newRow("last alone") << QVector<int> { 3 };
}

void tst_vboRender::runsDrawOnlyTheListed()
{
    QFETCH(QVector<int>, runs);
    std::vector<float> v = quarterRuns();
    const int count = int(v.size() / 3);
    vboRender r(v.data(), count, nullptr);
    const QVector<float> &boxes = r.runBounds();
    QCOMPARE(boxes.size(), 4 * 6);
    for (int k = 0; k < 4; ++k) {
        const float x0 = -1.0f + 0.5f * k;
        // A box is the least x, y, z followed by the greatest. The comparison can be exact because
        // multiples of 0.5 have no rounding error as floats.
        const QVector<float> want { x0, -1, 0, x0 + 0.5f, 1, 0 };
        QCOMPARE(boxes.mid(6 * k, 6), want);
    }
    clear();
    r.renderRuns(GL_TRIANGLES, runs);
    for (int k = 0; k < 4; ++k) {
        const int on = runs.contains(k) ? 255 : 0;
        // Samples the middle of each quarter, at columns 8, 24, 40 and 56, so listed runs must
        // show and the others must stay black.
        QCOMPARE(pixel(8 + 16 * k, 32), (Rgb { on, on, on }));
    }

    // The boxes follow an upload: the first quarter moved up out of view.
    for (int i = 0; i < vboRender::kRunVertices; ++i)
        v[size_t(i) * 3 + 1] += 4.0f;
    QVERIFY(r.updateArray());
    // The least y of the first run goes from -1 to -1 + 4 = 3, beyond the upper clip limit of 1.
    QCOMPARE(r.runBounds()[1], 3.0f);
    clear();
    r.renderRuns(GL_TRIANGLES, { 0, 1, 2, 3 });
    QCOMPARE(pixel(8, 32), (Rgb { 0, 0, 0 }));
    QCOMPARE(pixel(24, 32), (Rgb { 255, 255, 255 }));

    // With indices there are no runs and everything is drawn.
    std::array<unsigned, 6> idx = { 0, 1, 2, 3, 4, 5 };
    // Starts at the second run, so indices 0 to 5 are the two triangles of the second quarter. The
    // empty list below would draw nothing if this renderer had runs.
    vboRender indexed(v.data() + size_t(vboRender::kRunVertices) * 3, 6, nullptr, idx.data(), 6);
    QVERIFY(indexed.runBounds().isEmpty());
    clear();
    indexed.renderRuns(GL_TRIANGLES, {});
    QCOMPARE(pixel(24, 32), (Rgb { 255, 255, 255 }));
    QCOMPARE(glGetError(), GLenum(GL_NO_ERROR));
}

namespace {

// Ribbons as a toolpath mesh lays them out (A, B, P, B, P, Q a segment), here
// facing the viewer: P and Q stand above A and B in y. Paths of a few dozen
// segments zigzag over the viewport; a new path starts off the last one's end.
// Each segment has its own colour.
struct Ribbons
{
    // Parallel arrays: three floats of position and four of colour for each vertex.
    std::vector<float> vertices, colours;
};

// The end edge B, Q of a segment is the start edge A, P of the next, which lets neighbours join
// into a strip.
Ribbons ribbons(int segments)
{
    Ribbons r;
    const float h = 0.05f;
    float x = -0.9f, y = -0.9f;
    for (int s = 0; s < segments; ++s) {
        // At segments 37, 74 and so on the start moves away from the previous end, so no shared
        // edge exists and a strip must break there.
        if (s % 37 == 0 && s > 0)
            x += 0.013f; // a new path
        const float nx = -0.9f + 1.8f * float((s * 7 + 3) % 53) / 53.0f;
        const float ny = -0.9f + 1.7f * float(s % 41) / 41.0f;
        const float corners[6][2]
                = { { x, y }, { nx, ny }, { x, y + h }, { nx, ny }, { x, y + h }, { nx, ny + h } };
        for (const auto &c : corners) {
            r.vertices.insert(r.vertices.end(), { c[0], c[1], 0.0f });
            // Neighbours always differ in red or green, so a colour bleeding over the shared edge
            // would show. Segment 1, for example, gets (0, 1, 0.25, 1).
            r.colours.insert(r.colours.end(),
                             { float(s % 3 == 0), float(s % 3 == 1), float(s % 5) / 4.0f, 1.0f });
        }
        x = nx;
        y = ny;
    }
    return r;
}

} // namespace

void tst_vboRender::ribbonStripsMatchTriangles_data()
{
    QTest::addColumn<int>("segments");
    QTest::addColumn<int>("drawn");
    QTest::newRow("one segment") << 1 << 1;
    QTest::newRow("a few paths") << 120 << 120;
    QTest::newRow("part of a path") << 120 << 50;
    // Strips go in blocks of 65536 vertices.
    QTest::newRow("past the first block") << 11500 << 11500;
    // 11500 segments have 69000 vertices, more than a block of 65536. Since 65536 / 6 = 10922.67,
    // 10922 is the last segment that fits whole, and 10930 ends a little way into the next block.
    QTest::newRow("into the second block") << 11500 << 10930;
    QTest::newRow("to the block's end") << 11500 << 10922;
}

// Draws the same segments once as plain triangles and once as strips and compares the full images,
// so a single differing pixel fails the test.
void tst_vboRender::ribbonStripsMatchTriangles()
{
    QFETCH(int, segments);
    QFETCH(int, drawn);
    Ribbons r = ribbons(segments);
    const int count = vboRender::kRibbonVertices * segments;
    auto frame = [] {
        glFinish();
        // Four bytes a pixel give rows of 256 bytes, which suits both the image's row layout and
        // the pack alignment of 4. The image is upside down, but so is the one it is compared
        // with.
        QImage image(kSize, kSize, QImage::Format_RGBA8888);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
        return image;
    };
    // As the toolpaths were drawn before: every segment's two triangles.
    auto triangles = [&](const Ribbons &from) {
        clear();
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, from.vertices.data());
        glColorPointer(4, GL_FLOAT, 0, from.colours.data());
        glDrawArrays(GL_TRIANGLES, 0, vboRender::kRibbonVertices * drawn);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        return frame();
    };
    const QImage expected = triangles(r);

    // The caller owns the returned renderer, which draws from the vectors' memory; they must
    // neither be resized nor freed while it uses them.
    std::unique_ptr<vboRender> strips(
            vboRender::overClientArrays(r.vertices.data(), count, nullptr, r.colours.data()));
    QVERIFY(!strips->usesBuffers());
    // The whole mesh first, then the part: the strips are kept and cut.
    clear();
    strips->renderRibbons(count);
    clear();
    strips->renderRibbons(vboRender::kRibbonVertices * drawn);
    QCOMPARE(frame(), expected);
    GLint shadeModel = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shadeModel);
    // Smooth is GL's default and no test here changes it, so another value would have been left
    // behind by renderRibbons().
    QCOMPARE(shadeModel, GLint(GL_SMOOTH));
    QVERIFY(!glIsEnabled(GL_COLOR_ARRAY));

    // New arrays (as after a reload) get strips of their own: here every
    // other segment moved off its neighbours' ends, so no two join.
    Ribbons other = r;
    // With one segment the loop does nothing, and that row checks only that new pointers are taken
    // up.
    for (int s = 1; s < segments; s += 2) {
        for (int k = 0; k < vboRender::kRibbonVertices; ++k)
            other.vertices[size_t(s * vboRender::kRibbonVertices + k) * 3] += 0.1f;
    }
    const QImage moved = triangles(other);
    strips->updateArray(other.vertices.data(), nullptr, other.colours.data(), count);
    clear();
    strips->renderRibbons(vboRender::kRibbonVertices * drawn);
    QCOMPARE(frame(), moved);
    QCOMPARE(glGetError(), GLenum(GL_NO_ERROR));
}

void tst_vboRender::colourSchemes_data()
{
    QTest::addColumn<int>("select");
    QTest::addColumn<int>("expected");
    QTest::newRow("first") << 0 << 0;
    QTest::newRow("third") << 2 << 2;
    QTest::newRow("last") << 4 << 4;
    QTest::newRow("one past the end") << 5 << 0;
    QTest::newRow("negative") << -1 << 0;
}

void tst_vboRender::colourSchemes()
{
    QFETCH(int, select);
    QFETCH(int, expected);
    auto v = lowerLeft();
    // One distinct colour for each scheme, so the pixel tells which scheme was drawn.
    const Rgb colours[5]
        = { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 }, { 255, 255, 0 }, { 0, 255, 255 } };
    std::array<std::array<float, 12>, 5> schemes;
    std::array<float *, 5> pointers;
    for (int s = 0; s < 5; ++s) {
        for (int k = 0; k < 3; ++k) {
            for (int c = 0; c < 3; ++c)
                schemes[s][k * 4 + c] = colours[s][c] / 255.0f;
            schemes[s][k * 4 + 3] = 1.0f;
        }
        pointers[s] = schemes[s].data();
    }
    std::array<unsigned, 3> idx = { 0, 1, 2 };
    vboRender r(v.data(), 3, v.data(), pointers.data(), 5, idx.data(), 3);
    QCOMPARE(r.schemeCount(), 5);
    // Moves away from scheme 0 first. Otherwise the rows out of range could not tell a reset to 0
    // from a call that was ignored.
    r.setCurrentColorScheme(3);
    r.setCurrentColorScheme(select);
    QCOMPARE(r.currentColorScheme(), expected);
    QCOMPARE(drawAndRead(r, 10, 10), colours[expected]);
    QVERIFY(!glIsEnabled(GL_COLOR_ARRAY));
}

void tst_vboRender::nullNormalsMakeNoNormalBuffer()
{
    auto v = lowerLeft();
    vboRender r(v.data(), 3, nullptr);
    QCOMPARE(r.normalBuffer(), GLuint(0));
    // Uploading again must skip the absent normals instead of reading from the null pointer.
    QVERIFY(r.updateArray());
    QCOMPARE(drawAndRead(r, 10, 10), (Rgb { 255, 255, 255 }));
    QCOMPARE(glGetError(), GLenum(GL_NO_ERROR));
}

void tst_vboRender::writtenNormalsLastUntilNextUpload()
{
    auto v = lowerLeft();
    std::array<float, 9> n = { 0, 0, 1, 0, 0, 1, 0, 0, 1 };
    const std::array<float, 9> doubled = { 0, 0, 2, 0, 0, 2, 0, 0, 2 };
    vboRender r(v.data(), 3, n.data());
    const QVector<float> key { 1.0f, 0.5f };
    QVERIFY(r.writtenNormalsKey().isEmpty());
    // The callback fills the normal buffer directly, and the key is stored with it to tell later
    // what the buffer was written for. Doubled values make the written normals distinct from those
    // of the array.
    QVERIFY(r.writeNormals([&](float *out) { std::copy(doubled.begin(), doubled.end(), out); },
                           key));
    QCOMPARE(r.writtenNormalsKey(), key);
    QCOMPARE(bufferContents(GL_ARRAY_BUFFER, r.normalBuffer(), 36),
             QByteArray(reinterpret_cast<const char *>(doubled.data()), 36));
    QCOMPARE(n[2], 1.0f); // the array is left alone
    QCOMPARE(drawAndRead(r, 10, 10), (Rgb { 255, 255, 255 }));

    // An upload from the arrays puts the array's normals back.
    QVERIFY(r.updateArray());
    QVERIFY(r.writtenNormalsKey().isEmpty());
    QCOMPARE(bufferContents(GL_ARRAY_BUFFER, r.normalBuffer(), 36),
             QByteArray(reinterpret_cast<const char *>(n.data()), 36));

    // Nothing to write into without a normal buffer.
    vboRender bare(v.data(), 3, nullptr);
    bool called = false;
    QVERIFY(!bare.writeNormals([&](float *) { called = true; }, key));
    QVERIFY(!called);
    QVERIFY(bare.writtenNormalsKey().isEmpty());
    QCOMPARE(glGetError(), GLenum(GL_NO_ERROR));
}

void tst_vboRender::destructorReleasesBuffers()
{
    auto v = lowerLeft();
    std::array<float, 12> c {};
    std::array<unsigned, 3> idx = { 0, 1, 2 };
    auto *r = new vboRender(v.data(), 3, v.data(), c.data(), idx.data(), 3);
    // The names are noted before the delete, since they cannot be asked for afterwards.
    const GLuint names[4]
        = { r->vertexBuffer(), r->normalBuffer(), r->colorBuffer(0), r->indexBuffer() };
    using IsBuffer = GLboolean(GLAPIENTRY *)(GLuint);
    auto isBuffer = reinterpret_cast<IsBuffer>(
        m_widget->context()->getProcAddress(QStringLiteral("glIsBuffer")));
    QVERIFY(isBuffer);
    for (GLuint name : names)
        QVERIFY(isBuffer(name));
    delete r;
    for (GLuint name : names)
        QVERIFY(!isBuffer(name));
    // The caller's arrays are untouched.
    QCOMPARE(v, lowerLeft());
    QCOMPARE(glGetError(), GLenum(GL_NO_ERROR));
}

void tst_vboRender::fallbackDrawsFromClientArrays()
{
    // The list offers buffer objects but only a near match of the framebuffer token, which is
    // enough to send the renderer down the client array path.
    FakeExtensions fake("GL_ARB_vertex_buffer_object GL_EXT_framebuffer_objectX");
    auto v = lowerLeft();
    vboRender r(v.data(), 3, v.data());
    QVERIFY(!r.usesBuffers());
    QCOMPARE(r.vertexBuffer(), GLuint(0));
    QCOMPARE(r.normalBuffer(), GLuint(0));
    // With no buffer there is nothing to upload, so both forms report false; drawing works all the
    // same.
    QVERIFY(!r.updateArray());
    QVERIFY(!r.updateArray(3));
    QCOMPARE(drawAndRead(r, 10, 10), (Rgb { 255, 255, 255 }));

    // Drawing reads the caller's array directly: a change shows at once.
    v = upperRight();
    QCOMPARE(drawAndRead(r, 54, 54), (Rgb { 255, 255, 255 }));
    QCOMPARE(pixel(10, 10), (Rgb { 0, 0, 0 }));
    QCOMPARE(glGetError(), GLenum(GL_NO_ERROR));
}

void tst_vboRender::fallbackHonoursSchemesAndIndices()
{
    FakeExtensions fake(nullptr); // a core-profile context lists nothing here
    std::array<float, 18> v;
    auto a = lowerLeft(), b = upperRight();
    std::copy(a.begin(), a.end(), v.begin());
    std::copy(b.begin(), b.end(), v.begin() + 9);
    std::array<float, 24> red {}, green {};
    for (int k = 0; k < 6; ++k) {
        red[k * 4] = 1;
        red[k * 4 + 3] = 1;
        green[k * 4 + 1] = 1;
        green[k * 4 + 3] = 1;
    }
    std::array<float *, 2> schemes = { red.data(), green.data() };
    // Picks the second triangle in reverse order. Culling is off, so only the choice of vertices
    // matters.
    std::array<unsigned, 3> idx = { 5, 4, 3 };
    vboRender r(v.data(), 6, nullptr, schemes.data(), 2, idx.data(), 3);
    QVERIFY(!r.usesBuffers());
    QCOMPARE(r.colorBuffer(0), GLuint(0));
    r.setCurrentColorScheme(1);
    QCOMPARE(drawAndRead(r, 54, 54), (Rgb { 0, 255, 0 }));
    QCOMPARE(pixel(10, 10), (Rgb { 0, 0, 0 }));
    r.setCurrentColorScheme(0);
    QCOMPARE(drawAndRead(r, 54, 54), (Rgb { 255, 0, 0 }));
}

QTEST_MAIN(tst_vboRender)
#include "tst_vborender.moc"
