/*
 * Checks a worker thread that sorts a triangle list into parts joined by common corners, writing
 * the triangles part by part along with the offsets where the parts begin. The data-driven cases
 * go through runSplit(), which runs the thread to its end and gathers results and signals, and
 * compare them with referenceSplit(), a slow search that must give the same order, not merely the
 * same groups. Other tests drive the thread object directly for stopping, deletion and the corner
 * test. The vectors belong to the caller and must outlive the thread.
 */
#include "csplitthread.h"
#include "meshfixtures.h"

#include <QSignalSpy>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using TestSupport::Triangles;
using TestSupport::operator+;

namespace {

QVector<glm::vec3> toVertices(const Triangles &t)
{
    QVector<glm::vec3> v;
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        v.append(glm::vec3(t[i], t[i + 1], t[i + 2]));
    return v;
}

// The straightforward all-pairs search the fast split must agree with.
void referenceSplit(const QVector<glm::vec3> &in, QVector<glm::vec3> &out, QVector<int> &starts)
{
    const int n = in.size() / 3;
    auto share = [&](int a, int b) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const glm::vec3 &p = in[3 * a + i], &q = in[3 * b + j];
                // Exact comparison without tolerance: -0 equals 0, and a NaN equals nothing,
                // itself included, so a corner holding one never joins two triangles.
                if (p.x == q.x && p.y == q.y && p.z == q.z)
                    return true;
            }
        return false;
    };
    // Only whole triangles are split: seven vertices give n = 2. out still gets all seven places,
    // so the one left over stays zero, and parts() expects the same of the thread.
    out.fill(glm::vec3(0.0f), in.size());
    starts.clear();
    QVector<bool> visited(n, false);
    int w = 0;
    for (int m = 0; m < n; ++m) {
        if (visited[m])
            continue;
        starts.append(w);
        QVector<int> queue { m };
        visited[m] = true;
        // Breadth first: the queue grows while it is walked, and neighbours join in rising index
        // order. This fixes the output order, which the tests compare vertex by vertex.
        for (int h = 0; h < queue.size(); ++h) {
            const int x = queue[h];
            for (int k = 0; k < 3; ++k)
                out[w++] = in[3 * x + k];
            // Triangle 0 is visited as the first seed, so the search may begin at 1.
            for (int l = 1; l < n; ++l) {
                if (!visited[l] && share(x, l)) {
                    visited[l] = true;
                    queue.append(l);
                }
            }
        }
    }
    // The closing offset makes part i run from starts[i] to starts[i + 1] and the number of parts
    // starts.size() - 1; empty input gives just { 0 }.
    starts.append(w);
}

// Triangle lists are reordered facet-wise by a fixed permutation.
Triangles shuffledFacets(const Triangles &t, unsigned seed)
{
    const size_t n = t.size() / 9;
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    // Fisher-Yates shuffle with its own generator: the unsigned arithmetic wraps, so a seed gives
    // the same order on each run. The shift drops the low bits, which vary least in such a
    // generator.
    for (size_t i = n; i > 1; --i) {
        seed = seed * 1103515245u + 12345u;
        std::swap(order[i - 1], order[(seed >> 8) % i]);
    }
    Triangles r;
    for (size_t f : order)
        r.insert(r.end(), t.begin() + long(f * 9), t.begin() + long(f * 9 + 9));
    return r;
}

// Takes triangles by turns, a first; once the shorter list runs out, the rest of the longer one
// follows.
Triangles interleaved(const Triangles &a, const Triangles &b)
{
    Triangles r;
    for (size_t f = 0; f * 9 < std::max(a.size(), b.size()); ++f) {
        if (f * 9 < a.size())
            r.insert(r.end(), a.begin() + long(f * 9), a.begin() + long(f * 9 + 9));
        if (f * 9 < b.size())
            r.insert(r.end(), b.begin() + long(f * 9), b.begin() + long(f * 9 + 9));
    }
    return r;
}

struct SplitResult
{
    QVector<glm::vec3> output;
    QVector<int> starts;
    QVector<int> order; // input triangle of each output triangle
    QStringList texts;
    QList<int> progress;
    bool stopped = false;
};

// input is a copy that lives until wait() has joined the worker, as the thread gets only a pointer
// to it. Nothing in r may be read before that.
SplitResult runSplit(QVector<glm::vec3> input, bool stopFirst = false)
{
    SplitResult r;
    CSplitThread thread(&input, &r.output, &r.starts);
    thread.setTriangleOrder(&r.order);
    // The spies record in the emitting thread, so no event loop is needed; they have to be
    // connected before start() to catch the first signals.
    QSignalSpy texts(&thread, &CSplitThread::setText);
    QSignalSpy progress(&thread, &CSplitThread::progress);
    if (stopFirst)
        thread.stop();
    thread.start();
    thread.wait();
    for (const auto &args : texts)
        r.texts << args.at(0).toString();
    for (const auto &args : progress)
        r.progress << args.at(0).toInt();
    r.stopped = thread.wasStopped();
    return r;
}

} // namespace

// Needed before addColumn() and QFETCH can hold this vector type; it must stand outside any
// namespace.
Q_DECLARE_METATYPE(QVector<glm::vec3>)

class tst_CSplitThread : public QObject
{
    Q_OBJECT
private slots:
    void parts_data();
    void parts();
    void matchesAllPairsSearch_data();
    void matchesAllPairsSearch();
    void checkFacet();
    void progressAndText();
    void stopReportsAndFinishes();
    void destroyWhileRunning();
};

void tst_CSplitThread::parts_data()
{
    QTest::addColumn<QVector<glm::vec3>>("input");
    QTest::addColumn<QVector<int>>("starts");

    const Triangles one = TestSupport::cube(10.0f);
    const Triangles two = TestSupport::cube(10.0f) + TestSupport::cube(10.0f, 30.0f);
    QTest::newRow("one cube") << toVertices(one) << QVector<int> { 0, 36 };
    QTest::newRow("two cubes") << toVertices(two) << QVector<int> { 0, 36, 72 };
    QTest::newRow("empty") << QVector<glm::vec3>() << QVector<int> { 0 };
    // The cube of triangle 0 comes out whole first.
    QTest::newRow("interleaved cubes")
        << toVertices(interleaved(TestSupport::cube(10.0f, 30.0f), TestSupport::cube(10.0f)))
        << QVector<int> { 0, 36, 72 };

    // Two triangles meeting in one corner only.
    QTest::newRow("shared corner") << toVertices({ 0, 0, 0, 1, 0, 0, 0, 1, 0, //
                                                   1, 0, 0, 2, 0, 0, 2, 1, 0 })
                                   << QVector<int> { 0, 6 };
    QTest::newRow("shared edge") << toVertices({ 0, 0, 0, 1, 0, 0, 0, 1, 0, //
                                                 1, 0, 0, 0, 1, 0, 1, 1, 0 })
                                 << QVector<int> { 0, 6 };
    const float nearOne = std::nextafter(1.0f, 2.0f);
    QTest::newRow("corner differs in last bit") << toVertices({ 0, 0, 0, 1, 0, 0, 0, 1, 0, //
                                                                nearOne, 0, 0, 2, 0, 0, 2, 1, 0 })
                                                << QVector<int> { 0, 3, 6 };
    QTest::newRow("minus zero equals zero") << toVertices({ 0, 0, 0, 1, 0, 0, 0, 1, 0, //
                                                            -0.0f, -0.0f, 0, 2, 0, 0, 2, 1, 0 })
                                            << QVector<int> { 0, 6 };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Triangles 1 and 2 also share (5, 0, 0), so they join while triangle 0 stays alone: the
    // offsets are 0, 3 and 3 + 6 = 9.
    QTest::newRow("NaN corners connect nothing") << toVertices({ nan, 0, 0, 1, 0, 0, 0, 1, 0, //
                                                                 nan, 0, 0, 5, 0, 0, 5, 1, 0, //
                                                                 nan, 0, 0, 5, 0, 0, 7, 1, 0 })
                                                 << QVector<int> { 0, 3, 9 };
    // A seventh vertex is ignored.
    QVector<glm::vec3> seven = toVertices(TestSupport::box(0, 0, 0, 1, 1, 1)).mid(0, 7);
    QTest::newRow("seven vertices") << seven << QVector<int> { 0, 6 };
}

void tst_CSplitThread::parts()
{
    QFETCH(QVector<glm::vec3>, input);
    QFETCH(QVector<int>, starts);

    const SplitResult r = runSplit(input);
    QCOMPARE(r.starts, starts);
    QCOMPARE(r.output.size(), input.size());
    QVector<glm::vec3> expected;
    QVector<int> expectedStarts;
    referenceSplit(input, expected, expectedStarts);
    // The hand-written offsets thus check the reference too, on which the larger cases rely alone.
    QCOMPARE(r.starts, expectedStarts);
    for (int i = 0; i < input.size(); ++i) {
        // NaN never compares equal, so compare the bits.
        QVERIFY2(std::memcmp(&r.output[i], &expected[i], sizeof(glm::vec3)) == 0,
                 qPrintable(QString("vertex %1").arg(i)));
    }
    QVERIFY(!r.stopped);
    QCOMPARE(r.texts.last(),
             QString("The split of the model into parts has been done\n%1 parts have been found.")
                 .arg(starts.size() - 1));
}

void tst_CSplitThread::matchesAllPairsSearch_data()
{
    QTest::addColumn<QVector<glm::vec3>>("input");

    // Boxes sharing a corner point, a sphere with pole fans, and a lone cube, shuffled.
    const Triangles mixed = TestSupport::box(0, 0, 0, 1, 1, 1) + TestSupport::box(1, 1, 1, 2, 2, 2)
        + TestSupport::sphere(5.0f, 300, 20.0f) + TestSupport::cube(3.0f, -20.0f);
    QTest::newRow("shuffled mixture") << toVertices(shuffledFacets(mixed, 7));
    QTest::newRow("shuffled spheres") << toVertices(
        shuffledFacets(TestSupport::sphere(4.0f, 200) + TestSupport::sphere(4.0f, 200, 10.0f), 99));
}

void tst_CSplitThread::matchesAllPairsSearch()
{
    QFETCH(QVector<glm::vec3>, input);

    const SplitResult r = runSplit(input);
    QVector<glm::vec3> expected;
    QVector<int> expectedStarts;
    referenceSplit(input, expected, expectedStarts);
    QCOMPARE(r.starts, expectedStarts);
    QVERIFY(r.output == expected);
    // At least two parts, or the shuffled input would put no grouping to the test.
    QVERIFY(r.starts.size() >= 3);

    // The order names each written triangle's input place, every one once.
    QCOMPARE(r.order.size(), input.size() / 3);
    // Sorted, the order must read 0 to n - 1, which catches both a missing and a doubled triangle.
    QVector<int> sorted = r.order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < sorted.size(); ++i)
        QCOMPARE(sorted[i], i);
    // Output triangle i must be a bit-for-bit copy of input triangle order[i], its three corners
    // in the same sequence.
    for (int i = 0; i < r.order.size(); ++i)
        for (int k = 0; k < 3; ++k)
            QVERIFY(std::memcmp(&r.output[3 * i + k], &input[3 * r.order[i] + k],
                                sizeof(glm::vec3))
                    == 0);
}

void tst_CSplitThread::checkFacet()
{
    QVector<glm::vec3> in = toVertices({ 0, 0, 0, 1, 0, 0, 0, 1, 0, //
                                         1, 0, 0, 2, 0, 0, 2, 1, 0, //
                                         5, 5, 5, 6, 5, 5, 5, 6, 5 });
    QVector<glm::vec3> out;
    QVector<int> starts;
    // The thread is never started here: checkFacet() answers from the input alone and needs no
    // split first.
    CSplitThread t(&in, &out, &starts);
    QVERIFY(t.checkFacet(0, 1));
    QVERIFY(t.checkFacet(1, 0));
    QVERIFY(t.checkFacet(2, 2));
    QVERIFY(!t.checkFacet(0, 2));
    // Indexes outside the triangle list share nothing.
    QVERIFY(!t.checkFacet(0, 3));
    QVERIFY(!t.checkFacet(-1, 0));
}

void tst_CSplitThread::progressAndText()
{
    const Triangles two = TestSupport::sphere(5.0f, 5000) + TestSupport::cube(2.0f, 20.0f);
    const SplitResult r = runSplit(toVertices(two));
    QCOMPARE(r.texts.first(), QString("Splitting model into parts (step 1)"));
    QCOMPARE(r.texts.at(1), QString("Splitting model into parts (step 2)"));
    // The line break in front keeps a count such as 12 from matching.
    QVERIFY(r.texts.last().contains("\n2 parts"));
    QVERIFY(!r.progress.isEmpty());
    QCOMPARE(r.progress.last(), 100);
    for (int i = 1; i < r.progress.size(); ++i)
        QVERIFY2(r.progress[i] > r.progress[i - 1], "progress repeats or goes back");
}

void tst_CSplitThread::stopReportsAndFinishes()
{
    QVector<glm::vec3> input = toVertices(TestSupport::cube(10.0f) + TestSupport::cube(5.0f, 20));
    QVector<glm::vec3> output;
    QVector<int> starts;
    CSplitThread thread(&input, &output, &starts);
    QSignalSpy stopped(&thread, &CSplitThread::splitStopped);
    QSignalSpy progress(&thread, &CSplitThread::progress);
    QSignalSpy texts(&thread, &CSplitThread::setText);
    // Stopping before the start makes the outcome certain: the request must survive start(), and
    // the run ends before a triangle is written. It still reports 100, sends the closing text and
    // appends the final offset, here 0, while output already has its full size.
    thread.stop();
    thread.start();
    QVERIFY(thread.wait(10000));
    QVERIFY(thread.wasStopped());
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(progress.last().at(0).toInt(), 100);
    QVERIFY(texts.last().at(0).toString().startsWith("The split of the model"));
    QCOMPARE(starts, QVector<int> { 0 });
    QCOMPARE(output.size(), input.size());

    // A complete run reports no stop.
    const SplitResult r = runSplit(input);
    QVERIFY(!r.stopped);
}

void tst_CSplitThread::destroyWhileRunning()
{
    // Deleting the thread object mid-run stops and joins the worker first.
    QVector<glm::vec3> input = toVertices(TestSupport::sphere(10.0f, 400000));
    QVector<glm::vec3> output;
    QVector<int> starts;
    auto *thread = new CSplitThread(&input, &output, &starts);
    thread->start();
    // The vectors are declared before the thread and read only after the delete, when no worker
    // writes to them any more. The stop may land at any point of the run, so the last offset is
    // only bounded, not fixed.
    delete thread;
    // The run always ends by appending the count written.
    QVERIFY(!starts.isEmpty());
    QVERIFY(starts.last() <= input.size());
}

QTEST_GUILESS_MAIN(tst_CSplitThread)
#include "tst_csplitthread.moc"
