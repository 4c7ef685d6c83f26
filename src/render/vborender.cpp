/*
 * Draws vertex arrays through OpenGL, from buffer objects or, where these are unavailable,
 * straight from the caller's arrays. The constructors here lead to create(), which settles that
 * choice in m_usesBuffers and fills the buffers; drawing calls then work between bindArrays() and
 * unbindArrays(). The caller's arrays are kept as pointers in both modes, because ribbons, run
 * bounds and updates read them later, so they must stay alive for those calls. Methods that touch
 * buffers, the destructor included, need the context that holds them to be current.
 */
#include "vborender.h"

#include "glextensionfunctions.h"

#include <algorithm>
#include <vector>

namespace {

GLsizeiptr bytes(int count, int floatsPerVertex)
{
    // 100 vertices of 3 floats give 1200 bytes. The count is widened before multiplying, and a
    // count of zero or less gives an empty store.
    return count > 0 ? GLsizeiptr(count) * floatsPerVertex * GLsizeiptr(sizeof(float)) : 0;
}

// Buffers need the extension and the five entry points this class calls; an
// unresolved record must fall back to client arrays rather than call null.
bool buffersAvailable()
{
    const GLExtensionFunctions &gl = getGLExtensionFunctions();
    return gl.glGenBuffers && gl.glBindBuffer && gl.glBufferData && gl.glBufferSubData
        && gl.glDeleteBuffers && necessaryExtensionsSupported();
}

} // namespace

vboRender::vboRender(float *vertices, int count)
{
    create(vertices, count, nullptr, nullptr, 0, nullptr, 0);
}

vboRender::vboRender(float *vertices, int count, float *normals)
{
    create(vertices, count, normals, nullptr, 0, nullptr, 0);
}

vboRender::vboRender(float *vertices, int count, float *normals, float *colours)
{
    // The address of the parameter serves as a one-entry scheme list; create() copies the pointer
    // out of it, so nothing refers to the parameter afterwards.
    create(vertices, count, normals, colours ? &colours : nullptr, colours ? 1 : 0, nullptr, 0);
}

vboRender::vboRender(float *vertices, int count, float *normals, unsigned *indices, int indexCount)
{
    create(vertices, count, normals, nullptr, 0, indices, indexCount);
}

vboRender::vboRender(float *vertices, int count, float *normals, float *colours, unsigned *indices,
                     int indexCount)
{
    create(vertices, count, normals, colours ? &colours : nullptr, colours ? 1 : 0, indices,
           indexCount);
}

vboRender::vboRender(float *vertices, int count, float *normals, float **schemes, int schemeCount,
                     unsigned *indices, int indexCount)
{
    create(vertices, count, normals, schemes, schemeCount, indices, indexCount);
}

vboRender *vboRender::overClientArrays(float *vertices, int count, float *normals, float *colours)
{
    // The caller owns the returned object. Passing false for allowBuffers keeps it on client
    // arrays even where buffers would work.
    auto *r = new vboRender;
    r->create(vertices, count, normals, colours ? &colours : nullptr, colours ? 1 : 0, nullptr, 0,
              false);
    return r;
}

void vboRender::create(float *vertices, int count, float *normals, float **schemes, int schemeCount,
                       unsigned *indices, int indexCount, bool allowBuffers)
{
    m_vertices = vertices;
    m_vertexCount = count;
    // The buffers are sized for this count and never enlarged, so updateArray() clamps later
    // counts to it.
    m_capacity = count;
    m_normals = normals;
    m_hasNormals = normals != nullptr;
    m_hasColors = schemes != nullptr && schemeCount > 0;
    if (m_hasColors) {
        m_schemeCount = schemeCount;
        // Only the scheme pointers are copied; the colour values stay in the caller's arrays.
        m_schemes.resize(schemeCount);
        for (int i = 0; i < schemeCount; ++i)
            m_schemes[i] = schemes[i];
    }
    m_currentScheme = 0;
    m_indices = indices;
    m_indexCount = indices ? indexCount : 0;
    m_hasIndices = indices != nullptr;
    m_vertexBuffer = m_normalBuffer = m_indexBuffer = 0;

    // Without buffers, later edits to the caller's arrays show up at the next draw with no update
    // call.
    m_usesBuffers = allowBuffers && buffersAvailable();
    if (!m_usesBuffers)
        return;

    const GLExtensionFunctions &gl = getGLExtensionFunctions();
    gl.glGenBuffers(1, &m_vertexBuffer);
    gl.glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    gl.glBufferData(GL_ARRAY_BUFFER, bytes(m_vertexCount, 3), m_vertices, GL_STATIC_DRAW);
    // The buffer is unbound again because gl*Pointer calls treat addresses as buffer offsets while
    // one is bound.
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);

    if (m_hasNormals) {
        gl.glGenBuffers(1, &m_normalBuffer);
        gl.glBindBuffer(GL_ARRAY_BUFFER, m_normalBuffer);
        gl.glBufferData(GL_ARRAY_BUFFER, bytes(m_vertexCount, 3), m_normals, GL_STATIC_DRAW);
        gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

    if (m_hasColors) {
        m_colorBuffers = new GLuint[m_schemeCount]();
        gl.glGenBuffers(m_schemeCount, m_colorBuffers);
        for (int i = 0; i < m_schemeCount; ++i) {
            gl.glBindBuffer(GL_ARRAY_BUFFER, m_colorBuffers[i]);
            // Colours take four floats a vertex, against three for positions and normals. Every
            // scheme gets its own buffer, so switching schemes uploads nothing.
            gl.glBufferData(GL_ARRAY_BUFFER, bytes(m_vertexCount, 4), m_schemes[i], GL_STATIC_DRAW);
        }
        gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

    if (m_hasIndices) {
        gl.glGenBuffers(1, &m_indexBuffer);
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
        gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                        m_indexCount > 0 ? GLsizeiptr(m_indexCount) * 4 : 0, m_indices,
                        GL_STATIC_DRAW);
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

vboRender::~vboRender()
{
    // An object on client arrays created no GL buffers, and the caller's arrays are not freed
    // here.
    if (!m_usesBuffers)
        return;
    const GLExtensionFunctions &gl = getGLExtensionFunctions();
    gl.glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    gl.glBufferData(GL_ARRAY_BUFFER, 0, nullptr, GL_STATIC_DRAW);
    gl.glDeleteBuffers(1, &m_vertexBuffer);
    if (m_hasNormals) {
        gl.glBindBuffer(GL_ARRAY_BUFFER, m_normalBuffer);
        gl.glBufferData(GL_ARRAY_BUFFER, 0, nullptr, GL_STATIC_DRAW);
        gl.glDeleteBuffers(1, &m_normalBuffer);
    }
    if (m_hasColors) {
        gl.glBindBuffer(GL_ARRAY_BUFFER, m_colorBuffers[0]);
        gl.glBufferData(GL_ARRAY_BUFFER, 0, nullptr, GL_STATIC_DRAW);
        // One call releases the buffers of all schemes; the array of names is this object's own
        // and goes with them.
        gl.glDeleteBuffers(m_schemeCount, m_colorBuffers);
        delete[] m_colorBuffers;
    }
    if (m_hasIndices) {
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
        gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, 0, nullptr, GL_STATIC_DRAW);
        gl.glDeleteBuffers(1, &m_indexBuffer);
    }
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
}

GLuint vboRender::colorBuffer(int scheme) const
{
    // Zero, which is no buffer, is also the answer when the object draws from client arrays.
    if (!m_colorBuffers || scheme < 0 || scheme >= m_schemeCount)
        return 0;
    return m_colorBuffers[scheme];
}

void vboRender::setCurrentColorScheme(int i)
{
    // An index out of range falls back to scheme 0: with 3 schemes, 5 and -1 both select 0. This
    // lets the drawing code index the schemes unchecked.
    m_currentScheme = (i >= 0 && i < m_schemeCount) ? i : 0;
}

void vboRender::bindArrays()
{
    const GLExtensionFunctions &gl = getGLExtensionFunctions();
    glEnableClientState(GL_VERTEX_ARRAY);
    if (m_usesBuffers) {
        gl.glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
        // The null pointer is offset 0 in the buffer bound just above. Each pointer call records
        // the buffer bound at that moment, so binding the next one does not disturb it.
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        if (m_hasNormals) {
            glEnableClientState(GL_NORMAL_ARRAY);
            gl.glBindBuffer(GL_ARRAY_BUFFER, m_normalBuffer);
            glNormalPointer(GL_FLOAT, 0, nullptr);
        }
        if (m_hasColors) {
            glEnableClientState(GL_COLOR_ARRAY);
            gl.glBindBuffer(GL_ARRAY_BUFFER, m_colorBuffers[m_currentScheme]);
            glColorPointer(4, GL_FLOAT, 0, nullptr);
        }
        if (m_hasIndices)
            gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    } else {
        glVertexPointer(3, GL_FLOAT, 0, m_vertices);
        if (m_hasNormals) {
            glEnableClientState(GL_NORMAL_ARRAY);
            glNormalPointer(GL_FLOAT, 0, m_normals);
        }
        if (m_hasColors) {
            glEnableClientState(GL_COLOR_ARRAY);
            glColorPointer(4, GL_FLOAT, 0, m_schemes[m_currentScheme]);
        }
    }
}

void vboRender::unbindArrays()
{
    const GLExtensionFunctions &gl = getGLExtensionFunctions();
    if (m_hasNormals)
        glDisableClientState(GL_NORMAL_ARRAY);
    if (m_hasColors)
        glDisableClientState(GL_COLOR_ARRAY);
    if (m_usesBuffers) {
        if (m_hasIndices)
            gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        else
            gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
}

void vboRender::render(unsigned mode)
{
    if (!m_vertices)
        return;
    bindArrays();
    // With an index buffer bound the last argument is an offset into it, hence null; otherwise it
    // is the address of the caller's indices.
    if (m_hasIndices)
        glDrawElements(mode, m_indexCount, GL_UNSIGNED_INT, m_usesBuffers ? nullptr : m_indices);
    else
        glDrawArrays(mode, 0, m_vertexCount);
    unbindArrays();
}

void vboRender::renderRuns(unsigned mode, const QVector<int> &runs)
{
    // Runs count vertices in array order, which says nothing about an indexed mesh, so that is
    // drawn whole.
    if (m_hasIndices) {
        render(mode);
        return;
    }
    if (!m_vertices || runs.isEmpty())
        return;
    bindArrays();
    for (int k = 0; k < runs.size();) {
        // Consecutive run numbers are merged into one draw call: runs 2, 3, 7 give one call for 2
        // and 3 and another for 7. An unsorted list still draws, with less merging.
        int last = k;
        while (last + 1 < runs.size() && runs[last + 1] == runs[last] + 1)
            ++last;
        // Computed in 64 bits so that a large run number cannot overflow before the range check
        // below.
        const qint64 first = qint64(runs[k]) * kRunVertices;
        // The last run may be partial, so the end is cut at the vertex count.
        const qint64 end = std::min(qint64(runs[last] + 1) * kRunVertices, qint64(m_vertexCount));
        // Negative runs and runs that start past the last vertex are skipped.
        if (first >= 0 && first < end)
            glDrawArrays(mode, GLint(first), GLsizei(end - first));
        k = last + 1;
    }
    unbindArrays();
}

void vboRender::renderRibbons(int count)
{
    // The count is in vertices; an incomplete last segment is dropped.
    const int segments = count / kRibbonVertices;
    if (!m_vertices || segments <= 0)
        return;
    // Strips are cached between calls, so only segments not covered before cost any work here.
    extendRibbonStrips(segments);
    bindArrays();
    if (m_usesBuffers) {
        // Blocks are drawn from the arrays themselves, offset to their start.
        const GLExtensionFunctions &gl = getGLExtensionFunctions();
        // bindArrays() is still needed to enable the arrays, but both bindings must be zero for
        // the pointers below to be read as addresses.
        gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    // Flat shading colours a strip's triangle from its last vertex, and the index order in
    // extendRibbonStrips() relies on that.
    glShadeModel(GL_FLAT);
    for (const StripBlock &block : m_strips) {
        // Blocks are stored in ascending order, so none after this one is needed either.
        if (block.firstSegment >= segments)
            break;
        GLsizei n = GLsizei(block.indices.size());
        if (block.firstSegment + block.segments > segments) {
            // Up to the last segment asked for: along the list a vertex's
            // segment never decreases.
            const int end = segments - block.firstSegment;
            // For a block starting at segment 100 with 130 segments wanted, end is 30 and only
            // indices into the block's segments 0 to 29 remain. A cut inside a bridge leaves at
            // most a repeated corner, which draws nothing.
            n = GLsizei(std::lower_bound(block.indices.begin(), block.indices.end(), end,
                                         [](GLushort index, int segment) {
                                             return index / kRibbonVertices < segment;
                                         })
                        - block.indices.begin());
        }
        if (n < 3)
            continue;
        // Indices start from zero in each block, so the array pointers move to the block's first
        // vertex.
        const size_t first = size_t(block.firstSegment) * kRibbonVertices;
        glVertexPointer(3, GL_FLOAT, 0, m_vertices + 3 * first);
        if (m_hasNormals)
            glNormalPointer(GL_FLOAT, 0, m_normals + 3 * first);
        if (m_hasColors)
            glColorPointer(4, GL_FLOAT, 0, m_schemes[m_currentScheme] + 4 * first);
        glDrawElements(GL_TRIANGLE_STRIP, n, GL_UNSIGNED_SHORT, block.indices.data());
    }
    // Smooth is set outright, whatever the caller had before.
    glShadeModel(GL_SMOOTH);
    unbindArrays();
}

void vboRender::extendRibbonStrips(int segments)
{
    // The cache belongs to one array address. While that stays the same, covered segments are not
    // read again, so whether they join was decided from the positions found the first time.
    if (m_stripArray != m_vertices) {
        m_strips.clear();
        m_stripSegments = 0;
        m_stripArray = m_vertices;
    }
    // This keeps every index within 16 bits. With six vertices a segment it gives 10922 segments,
    // whose highest index is 65531.
    constexpr int kBlockSegments = 65536 / kRibbonVertices;
    const float *v = m_vertices;
    // The comparison is exact: ends that differ by a rounding error count as separate.
    auto same = [v](size_t a, size_t b) {
        return v[3 * a] == v[3 * b] && v[3 * a + 1] == v[3 * b + 1]
            && v[3 * a + 2] == v[3 * b + 2];
    };
    for (int s = m_stripSegments; s < segments; ++s) {
        if (m_strips.empty() || m_strips.back().segments == kBlockSegments) {
            m_strips.emplace_back();
            m_strips.back().firstSegment = s;
        }
        StripBlock &block = m_strips.back();
        std::vector<GLushort> &out = block.indices;
        // Index of the segment's first vertex, counted from the start of the block.
        const GLushort a = GLushort(block.segments * kRibbonVertices);
        // The offsets below fit six vertices a segment: at - 5 and at - 1 are vertices 1 and 5 of
        // the segment before. A block's first segment never joins, since its predecessor cannot be
        // reached by this block's indices.
        const size_t at = size_t(s) * kRibbonVertices;
        // A and P of this segment on B and Q of the one before: one strip.
        const bool joined = block.segments > 0 && same(at, at - 5) && same(at + 2, at - 1);
        // Two joined segments give 0,2,1,5,7,11; two separate ones give 0,2,1,5,5,6,6,8,7,11. The
        // list is always even in length here and the bridge adds two, so a new strip starts at an
        // even position and keeps its winding.
        if (!joined) {
            if (!out.empty()) {
                // Two repeated corners: degenerate triangles bridge the strips.
                out.push_back(out.back());
                out.push_back(a);
            }
            out.push_back(a);
            out.push_back(GLushort(a + 2));
        }
        // (.., P, B) and (P, B, Q) end on B and Q: this segment's flat colour.
        out.push_back(GLushort(a + 1));
        out.push_back(GLushort(a + 5));
        ++block.segments;
    }
    // A smaller request than before leaves the cache whole; renderRibbons() cuts it while drawing.
    m_stripSegments = std::max(m_stripSegments, segments);
}

const QVector<float> &vboRender::runBounds()
{
    // Bounds cost a pass over all vertices, so they are measured on first demand; from then on
    // updateArray() renews them.
    if (!m_keepRunBounds) {
        m_keepRunBounds = true;
        measureRuns();
    }
    return m_runBounds;
}

void vboRender::measureRuns()
{
    m_runBounds.clear();
    // The result stays empty for client arrays and indexed meshes, so a caller has to expect no
    // boxes.
    if (!m_usesBuffers || m_hasIndices || !m_vertices || m_vertexCount <= 0)
        return;
    // Rounded up, so that a partial last run gets a box too; every run therefore has at least one
    // vertex to start lo and hi from.
    const int runs = (m_vertexCount + kRunVertices - 1) / kRunVertices;
    // Six floats a run: the minimum x, y, z, then the maximum x, y, z.
    m_runBounds.resize(6 * runs);
    float *box = m_runBounds.data();
    for (int k = 0; k < runs; ++k, box += 6) {
        const float *v = m_vertices + size_t(k) * kRunVertices * 3;
        const float *end = m_vertices + std::min(size_t(k + 1) * kRunVertices, size_t(m_vertexCount)) * 3;
        float lo[3] = { v[0], v[1], v[2] }, hi[3] = { v[0], v[1], v[2] };
        for (; v < end; v += 3) {
            for (int c = 0; c < 3; ++c) {
                lo[c] = std::min(lo[c], v[c]);
                hi[c] = std::max(hi[c], v[c]);
            }
        }
        std::copy(lo, lo + 3, box);
        std::copy(hi, hi + 3, box + 3);
    }
}

bool vboRender::writeNormals(const std::function<void(float *)> &fill, const QVector<float> &key)
{
    // Dropped before any writing, so a failed attempt leaves no key describing normals that are
    // not in the buffer.
    m_normalsKey.clear();
    if (!m_usesBuffers || !m_hasNormals || m_vertexCount <= 0)
        return false;
    const GLExtensionFunctions &gl = getGLExtensionFunctions();
    gl.glBindBuffer(GL_ARRAY_BUFFER, m_normalBuffer);
    bool written = false;
    if (gl.glMapBuffer && gl.glUnmapBuffer) {
        // Straight into the buffer: no second copy of a large mesh's normals.
        if (auto *out = static_cast<float *>(gl.glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY))) {
            // The callback must write three floats for each of m_vertexCount vertices and must not
            // read from this memory, which is mapped for writing only.
            fill(out);
            // GL_FALSE means the contents were lost while mapped. The code below then calls fill a
            // second time, so it has to be repeatable.
            written = gl.glUnmapBuffer(GL_ARRAY_BUFFER) == GL_TRUE;
        }
    }
    if (!written && gl.glBufferSubData) {
        std::vector<float> out(size_t(m_vertexCount) * 3);
        fill(out.data());
        gl.glBufferSubData(GL_ARRAY_BUFFER, 0, bytes(m_vertexCount, 3), out.data());
        written = true;
    }
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (written)
        m_normalsKey = key;
    return written;
}

bool vboRender::updateArray()
{
    // The upload below replaces whatever writeNormals() put in the buffer with m_normals, so the
    // key no longer applies.
    m_normalsKey.clear();
    // False means that nothing was copied, as client arrays are read afresh at each draw; the
    // count is not clamped in that case.
    if (!m_usesBuffers)
        return false;
    // The buffers keep their first size; writing or drawing past it would
    // read outside them.
    if (m_vertexCount > m_capacity)
        m_vertexCount = m_capacity;
    // Measured after the clamp, so the boxes cover just the vertices that will be drawn.
    if (m_keepRunBounds)
        measureRuns();
    const GLExtensionFunctions &gl = getGLExtensionFunctions();
    gl.glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    gl.glBufferSubData(GL_ARRAY_BUFFER, 0, bytes(m_vertexCount, 3), m_vertices);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (m_hasNormals) {
        gl.glBindBuffer(GL_ARRAY_BUFFER, m_normalBuffer);
        gl.glBufferSubData(GL_ARRAY_BUFFER, 0, bytes(m_vertexCount, 3), m_normals);
        gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    if (m_hasColors) {
        gl.glBindBuffer(GL_ARRAY_BUFFER, m_colorBuffers[0]);
        gl.glBufferSubData(GL_ARRAY_BUFFER, 0, bytes(m_vertexCount, 4), m_schemes[0]);
        gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    return true;
}

bool vboRender::updateArray(int count)
{
    // With a capacity of 300, a count of 200 rewrites and draws the first 200 vertices, while 400
    // is cut to 300 when buffers are in use.
    m_vertexCount = count;
    return updateArray();
}

bool vboRender::updateArray(float *vertices, int count)
{
    // Normals and colours keep their arrays, which must also hold the new count because they are
    // uploaded again. A new address makes renderRibbons() rebuild its strips.
    m_vertices = vertices;
    m_vertexCount = count;
    return updateArray();
}

bool vboRender::updateArray(float *vertices, float *normals, float *colours, int count)
{
    m_vertices = vertices;
    // Which attributes exist was fixed in create(): normals passed to an object built without them
    // are stored but neither uploaded nor drawn.
    m_normals = normals;
    // The colours become scheme 0; without colours at construction there is no such entry to
    // replace.
    if (m_hasColors)
        m_schemes[0] = colours;
    m_vertexCount = count;
    return updateArray();
}
