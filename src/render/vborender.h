#pragma once

#include <QVector>
#include <functional>
#include <vector>
#include <qopengl.h>

// Draws one vertex array (optional normals, per-vertex colour schemes and
// indices) from OpenGL buffer objects when the driver offers them, otherwise
// straight from the caller's arrays. The arrays are never owned: whoever
// created the renderer keeps them alive and unmoved while it exists. Buffer
// sizes are fixed at construction, so a later vertex count may shrink but
// never grow beyond the first one. Needs the owner's GL context current.
class vboRender
{
public:
    vboRender(float *vertices, int count);
    vboRender(float *vertices, int count, float *normals);
    vboRender(float *vertices, int count, float *normals, float *colours);
    vboRender(float *vertices, int count, float *normals, unsigned *indices, int indexCount);
    vboRender(float *vertices, int count, float *normals, float *colours, unsigned *indices,
              int indexCount);
    vboRender(float *vertices, int count, float *normals, float **schemes, int schemeCount,
              unsigned *indices, int indexCount);
    ~vboRender();
    // Draws straight from the caller's arrays, never from buffer objects: for
    // arrays drawn in place while they grow, where a buffer would be a second
    // copy. updateArray(vertices, normals, colours, count) moves it along.
    static vboRender *overClientArrays(float *vertices, int count, float *normals,
                                       float *colours);

    vboRender(const vboRender &) = delete;
    vboRender &operator=(const vboRender &) = delete;

    void setCurrentColorScheme(int i);
    int currentColorScheme() const { return m_currentScheme; }
    void render(unsigned mode);

    // Boxes around runs of kRunVertices consecutive vertices as last uploaded
    // (min x, y, z, max x, y, z for each run), for callers that leave out the
    // runs far from a point of interest. Made on the first call and kept by
    // every upload from then on. Empty with indices, and without buffers,
    // where drawing reads the arrays as they are at the time.
    static constexpr int kRunVertices = 3 * 1024;
    const QVector<float> &runBounds();
    // Draws only the listed runs (ascending indices); neighbours go in one
    // call. With indices everything is drawn.
    void renderRuns(unsigned mode, const QVector<int> &runs);

    // The first `count` vertices as ribbons of kRibbonVertices a segment
    // (A, B, P, B, P, Q: two triangles over the segment A-B, all six with the
    // segment's normal and colour), drawn as triangle strips with flat
    // shading: a segment starting on the end corners of the one before (B and
    // Q) shares them, so a path costs about two vertices a segment instead of
    // six. The strips cover the same triangles, and each takes the colour and
    // normal of its segment from its last corner. The strip list is kept and
    // extended while the arrays grow; new arrays start it afresh.
    static constexpr int kRibbonVertices = 6;
    void renderRibbons(int count);

    // Writes the normal buffer from the caller instead of the array: fill
    // gets room for vertexCount() normals (3 floats each). key names what was
    // written; every upload from the arrays clears it. False, with the key
    // cleared, without buffers or normals or when the write fails.
    bool writeNormals(const std::function<void(float *)> &fill, const QVector<float> &key);
    const QVector<float> &writtenNormalsKey() const { return m_normalsKey; }

    bool updateArray();
    bool updateArray(int count);
    bool updateArray(float *vertices, int count);
    bool updateArray(float *vertices, float *normals, float *colours, int count);

    bool usesBuffers() const { return m_usesBuffers; }
    int vertexCount() const { return m_vertexCount; }
    int indexCount() const { return m_indexCount; }
    int schemeCount() const { return m_schemeCount; }
    GLuint vertexBuffer() const { return m_vertexBuffer; }
    GLuint normalBuffer() const { return m_normalBuffer; }
    GLuint indexBuffer() const { return m_indexBuffer; }
    GLuint colorBuffer(int scheme) const;

private:
    vboRender() = default;
    void create(float *vertices, int count, float *normals, float **schemes, int schemeCount,
                unsigned *indices, int indexCount, bool allowBuffers = true);
    void extendRibbonStrips(int segments);
    void bindArrays();
    void unbindArrays();
    void measureRuns();

    float *m_vertices = nullptr;
    float *m_normals = nullptr;
    QVector<float *> m_schemes;
    unsigned *m_indices = nullptr;
    int m_vertexCount = 0;
    int m_capacity = 0; // vertices the buffers were sized for
    int m_indexCount = 0;
    int m_schemeCount = 0;
    int m_currentScheme = 0;
    bool m_hasNormals = false;
    bool m_hasColors = false;
    bool m_hasIndices = false;
    bool m_usesBuffers = false;
    GLuint m_vertexBuffer = 0;
    GLuint m_normalBuffer = 0;
    GLuint m_indexBuffer = 0;
    GLuint *m_colorBuffers = nullptr;
    QVector<float> m_normalsKey; // empty: the buffer holds the array's normals
    QVector<float> m_runBounds;
    bool m_keepRunBounds = false; // asked for once: measured at every upload
    // Triangle strips of the ribbons in blocks of up to 65536 vertices, with
    // 16-bit indices from the block's first vertex: half the memory of full
    // indices, which for a whole G-code file is tens of MB.
    struct StripBlock
    {
        int firstSegment = 0;
        int segments = 0;
        std::vector<GLushort> indices;
    };
    std::vector<StripBlock> m_strips;
    const float *m_stripArray = nullptr; // the vertex array they were made for
    int m_stripSegments = 0; // segments looked at so far
};
