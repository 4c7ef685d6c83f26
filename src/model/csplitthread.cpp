/*
 * Regroups a loose triangle list into connected parts on a worker thread. run() resets the result
 * flags and calls split(), which numbers equal vertex positions, lists the triangles at each
 * number, and then walks from triangle to triangle through those lists, copying each one to the
 * output as it is reached. Positions are compared exactly, so even a tiny gap separates parts. The
 * stop flag is polled along the way; a stopped run still closes the part list and reports 100,
 * leaving the unwritten output at zero.
 */
#include "csplitthread.h"

#include <QDebug>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace {

inline bool hasNaN(const glm::vec3 &v)
{
    return v.x != v.x || v.y != v.y || v.z != v.z;
}

inline std::uint32_t bitsOf(float f)
{
    // -0.0 and 0.0 compare equal, so they must hash alike.
    if (f == 0.0f)
        f = 0.0f;
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

inline std::uint64_t hashVertex(const glm::vec3 &v)
{
    std::uint64_t h
        = (std::uint64_t(bitsOf(v.x)) | (std::uint64_t(bitsOf(v.y)) << 32)) * 0x9E3779B97F4A7C15ull;
    // The table keeps just the low bits of the hash, so the high bits are folded down between the
    // multiplications.
    h ^= std::uint64_t(bitsOf(v.z)) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 31;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 29;
    return h;
}

// How often the long loops look at the stop flag and the progress value.
constexpr int kPollMask = 4095;

} // namespace

CSplitThread::CSplitThread(QVector<glm::vec3> *input, QVector<glm::vec3> *output,
                           QVector<int> *partStarts)
    : QThread(nullptr), m_pInput(input), m_pOutput(output), m_pPartStarts(partStarts)
{ }

CSplitThread::~CSplitThread()
{
    stop();
    wait();
}

void CSplitThread::stop()
{
    // run() does not clear this flag, so a stop asked for before the loops begin is honoured as
    // well.
    m_bStop = true;
}

bool CSplitThread::checkFacet(int a, int b) const
{
    const int triangles = m_pInput ? m_pInput->size() / 3 : 0;
    if (a < 0 || b < 0 || a >= triangles || b >= triangles)
        return false;
    const glm::vec3 *v = m_pInput->constData();
    for (int i = 0; i < 3; ++i) {
        const glm::vec3 &p = v[3 * a + i];
        for (int j = 0; j < 3; ++j) {
            const glm::vec3 &q = v[3 * b + j];
            if (p.x == q.x && p.y == q.y && p.z == q.z)
                return true;
        }
    }
    return false;
}

void CSplitThread::emitProgress(int value)
{
    // Repeated values are dropped, so the loops may call this often without flooding the receiver
    // with signals.
    if (value != m_iLastProgress) {
        m_iLastProgress = value;
        emit progress(value);
    }
}

// Gives every vertex slot the number of its distinct position; a vertex with
// a NaN coordinate equals nothing and gets a number of its own.
bool CSplitThread::weldVertices(int triangles, std::vector<int> &ids, int &uniqueCount)
{
    const glm::vec3 *in = m_pInput->constData();
    const size_t slotCount = size_t(triangles) * 3;
    ids.assign(slotCount, 0);
    // A power of two lets a mask replace the division, and twice the slot count keeps at least
    // half the table free, so probing meets an empty place. 12 triangles have 36 slots and get a
    // table of 128.
    size_t capacity = 16;
    while (capacity < slotCount * 2)
        capacity <<= 1;
    const size_t mask = capacity - 1;
    std::vector<int> table(capacity, -1); // first slot holding each position
    uniqueCount = 0;
    for (size_t s = 0; s < slotCount; ++s) {
        if ((s & kPollMask) == 0) {
            if (m_bStop.load(std::memory_order_relaxed))
                return false;
            emitProgress(int(std::int64_t(s / 3) * 50 / triangles));
        }
        const glm::vec3 &v = in[s];
        if (hasNaN(v)) {
            ids[s] = uniqueCount++;
            continue;
        }
        size_t h = size_t(hashVertex(v)) & mask;
        for (;;) {
            const int first = table[h];
            // A free place means the position is new. The table stores a slot rather than the
            // number, because the slot leads both to the coordinates to compare and to the number.
            if (first < 0) {
                table[h] = int(s);
                ids[s] = uniqueCount++;
                break;
            }
            const glm::vec3 &w = in[first];
            if (w.x == v.x && w.y == v.y && w.z == v.z) {
                ids[s] = ids[size_t(first)];
                break;
            }
            h = (h + 1) & mask;
        }
    }
    return true;
}

void CSplitThread::run()
{
    m_bStopped = false;
    m_bFailed = false;
    m_iLastProgress = 0;
    if (!m_pInput || !m_pOutput || !m_pPartStarts) {
        qDebug() << Q_FUNC_INFO << "missing input or output";
        emit progress(100);
        return;
    }
    // Nothing may escape a thread's run(): a model too large for the memory
    // left is reported and stays whole.
    try {
        split();
    } catch (const std::bad_alloc &) {
        qDebug() << Q_FUNC_INFO << "Could not allocate memory to split the model.";
        m_bFailed = true;
        m_pPartStarts->clear();
        m_pPartStarts->append(0);
        emit setText(tr("Not enough memory to split the model into parts."));
        emit progress(100);
    }
}

void CSplitThread::split()
{
    const int n = m_pInput->size() / 3;
    const glm::vec3 *in = m_pInput->constData();
    // Zeros here, and -1 in the order, mark what a stopped run did not reach.
    m_pOutput->fill(glm::vec3(0.0f), m_pInput->size());
    glm::vec3 *out = m_pOutput->data();
    m_pPartStarts->clear();
    int *order = nullptr;
    if (m_pOrder) {
        m_pOrder->fill(-1, n);
        order = m_pOrder->data();
    }

    emit setText(tr("Splitting model into parts (step 1)"));

    // Step 1: which triangles meet at each distinct vertex position.
    std::vector<int> ids;
    int unique = 0;
    std::vector<int> offsets, trianglesAt;
    // An empty input or a stop leaves offsets empty, which makes step 2 skip itself; n > 0 also
    // keeps the progress formula from dividing by zero.
    if (n > 0 && weldVertices(n, ids, unique)) {
        // Counts are stored one place up and then summed, so offsets[v] becomes the start of v's
        // list. Positions used 2, 1 and 3 times give 0, 2, 3, 6.
        offsets.assign(size_t(unique) + 1, 0);
        for (int id : ids)
            ++offsets[size_t(id) + 1];
        for (size_t v = 0; v < size_t(unique); ++v)
            offsets[v + 1] += offsets[v];
        std::vector<int> fill(offsets.begin(), offsets.end() - 1);
        trianglesAt.resize(ids.size());
        // Filled in triangle order, so every list is ascending.
        for (size_t s = 0; s < ids.size(); ++s)
            trianglesAt[size_t(fill[size_t(ids[s])]++)] = int(s / 3);
    }

    emit setText(tr("Splitting model into parts (step 2)"));

    // Step 2: breadth-first grouping from the lowest unvisited triangle.
    int write = 0;
    int parts = 0;
    if (!offsets.empty()) {
        std::vector<char> visited(static_cast<size_t>(n), 0);
        // Once one triangle has taken a vertex's list, all triangles there are
        // visited; skipping the vertex afterwards keeps fans linear.
        std::vector<char> vertexDone(size_t(unique), 0);
        std::vector<int> queue(static_cast<size_t>(n));
        std::vector<int> neighbours;
        size_t head = 0, tail = 0;
        // Marking happens on entry to the queue, not on leaving it, so a triangle is queued once
        // and n places suffice. write counts vertices, hence write / 3 for the triangle's place.
        auto take = [&](int t) {
            visited[size_t(t)] = 1;
            if (order)
                order[write / 3] = t;
            queue[tail++] = t;
            std::copy(in + 3 * size_t(t), in + 3 * size_t(t) + 3, out + write);
            write += 3;
            if ((tail & kPollMask) == 0)
                emitProgress(50 + int(std::int64_t(write / 3) * 50 / n));
        };
        for (int m = 0; m < n && !m_bStop.load(std::memory_order_relaxed); ++m) {
            if (visited[size_t(m)])
                continue;
            m_pPartStarts->append(write);
            take(m);
            emitProgress(50 + int(std::int64_t(m) * 50 / n));
            while (head < tail) {
                // This leaves just the inner loop; the outer condition then sees the same flag and
                // ends the walk.
                if ((head & kPollMask) == 0 && m_bStop.load(std::memory_order_relaxed))
                    break;
                const int x = queue[head++];
                neighbours.clear();
                for (int k = 0; k < 3; ++k) {
                    const size_t v = size_t(ids[3 * size_t(x) + size_t(k)]);
                    if (vertexDone[v])
                        continue;
                    vertexDone[v] = 1;
                    for (int i = offsets[v]; i < offsets[v + 1]; ++i) {
                        if (!visited[size_t(trianglesAt[size_t(i)])])
                            neighbours.push_back(trianglesAt[size_t(i)]);
                    }
                }
                // A neighbour sharing two corners with x can be listed twice. Sorting brings the
                // copies together for unique() and gives the increasing index order.
                std::sort(neighbours.begin(), neighbours.end());
                neighbours.erase(std::unique(neighbours.begin(), neighbours.end()),
                                 neighbours.end());
                for (int t : neighbours)
                    take(t);
            }
            ++parts;
        }
    }

    // The closing entry lets part i be read as the range from entry i to i + 1: parts of 12 and 4
    // triangles give 0, 36, 48.
    m_pPartStarts->append(write);
    qDebug() << Q_FUNC_INFO << "obj count" << parts << m_pPartStarts->size();
    // A stop that came after the last triangle was written changed nothing.
    const bool stopped = m_bStop.load() && write < 3 * n;
    emit setText(tr("The split of the model into parts has been done\n%1 parts have been found.")
                     .arg(parts));
    if (stopped) {
        // Set before the signal, so a receiver that asks wasStopped() gets the new value.
        m_bStopped = true;
        emit splitStopped();
    }
    emit progress(100);
}
