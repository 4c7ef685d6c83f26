#pragma once

#include "gcodelayer.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

class vboRender;

// Large blocks of the mesh arrays: address space that takes memory only as
// its pages are written (not counted against the commit limit where the
// system allows), so the arrays can be sized from a bound on the whole file
// before it is read. nullptr when the system refuses.
void *meshArrayReserve(size_t bytes);
void meshArrayRelease(void *block, size_t bytes);

// Allocator whose value-less construct() leaves the element alone: a mesh
// array sized for a whole G-code file then takes memory only as layers are
// written into it, instead of zeroing hundreds of MB up front.
template<class T>
struct CMeshArrayAllocator : std::allocator<T>
{
    static_assert(std::is_trivially_destructible<T>::value, "plain vertex data only");
    // Smaller arrays (a single layer) come from the heap.
    static constexpr size_t kReservedFrom = size_t(1) << 20;
    template<class U>
    struct rebind
    {
        using other = CMeshArrayAllocator<U>;
    };
    CMeshArrayAllocator() = default;
    template<class U>
    CMeshArrayAllocator(const CMeshArrayAllocator<U> &) noexcept
    { }
    T *allocate(size_t n)
    {
        if (n > size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        if (n * sizeof(T) < kReservedFrom)
            return std::allocator<T>::allocate(n);
        void *block = meshArrayReserve(n * sizeof(T));
        if (!block)
            throw std::bad_alloc();
        return static_cast<T *>(block);
    }
    void deallocate(T *p, size_t n)
    {
        if (n * sizeof(T) < kReservedFrom)
            std::allocator<T>::deallocate(p, n);
        else
            meshArrayRelease(p, n * sizeof(T));
    }
    template<class U>
    void construct(U *) noexcept
    { }
    template<class U, class... Args>
    void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};
template<class T>
using CMeshArray = std::vector<T, CMeshArrayAllocator<T>>;

// Toolpath preview of all layers up to a chosen one: every extrusion segment
// becomes a vertical ribbon of two triangles. The arrays are sized once per
// load from the segment count and filled in place, layer after layer; the
// view draws a prefix of them through its vertex buffer.
class CLayerMesh : public QObject
{
    Q_OBJECT
public:
    explicit CLayerMesh(QObject *parent = nullptr);
    ~CLayerMesh() override;

    virtual void setVBO(vboRender *vbo);
    virtual vboRender *getVBO() const { return m_vbo; }
    virtual void setWallColor(int tool, const QColor &color);
    virtual int getVertexCount() const { return int(m_vertices.size()); }
    // Never more than the arrays hold, also after a prepareArray without clear().
    virtual int getDrawCount() const { return std::min(m_drawCount, getVertexCount()); }
    virtual int getLastLayer() const { return m_lastLayer; }
    virtual float *getVertexArray();
    virtual float *getColorArray();
    virtual float *getNormalArray();
    virtual void clear();
    virtual void setLastLayer(int n);
    virtual void clearVBO();
    // Sizes the arrays for `segments` segments; false (and the error flag)
    // when the memory cannot be had. The previous arrays are given back first.
    virtual bool prepareArray(int segments);
    // Appends one segment (its triangles, colours and kind); false when the
    // prepared size is used up.
    bool addSegment(const glm::vec3 &from, const glm::vec3 &to, float height, int pathType,
                    int tool);
    // Segments [first, end) written for the layer added as number `index`
    // (0 for the first layer handed over); false for an index not added.
    bool layerSegments(int index, int *first, int *end) const;
    // Reads segment `s` back: its two points, height, path type and tool.
    bool segment(int s, glm::vec3 *from, glm::vec3 *to, float *height, int *pathType,
                 int *tool) const;
    // Segments a layer gives (extrusion paths with a type; travels draw nothing).
    static int segmentCount(const GCodeLayer &layer);
    // Segments the prepared arrays hold.
    int getSegmentCapacity() const { return int(m_vertices.size()) / m_verticesPerSegment; }

    // The colour of every path type (0-5) and tool (0-3), as createColors
    // gives it: taken on the main thread for writers on other threads.
    struct Palette
    {
        glm::vec4 colours[6][4];
        glm::vec4 of(int pathType, int tool) const;
    };
    Palette palette() const;
    // Writes the segments of `layer` from segment `first` on, as
    // addGCodeLayer writes them, but leaves the draw count, the layer ends
    // and the write position alone: threads may write disjoint ranges at the
    // same time while nothing resizes the arrays. Writes at most `limit`
    // segments, none past the prepared size; returns how many it wrote.
    int writeLayer(const GCodeLayer &layer, int first, int limit, const Palette &palette);
    // The next `segments` segments, written by writeLayer, make the layer
    // numbered `number`: it is added as addGCodeLayer would add it.
    void appendWrittenLayer(int number, int segments);
    virtual void createTriangles(const glm::vec3 &from, const glm::vec3 &to, float height);
    // The triangles and normals of one segment at vertex `at`.
    virtual void writeTriangles(size_t at, const glm::vec3 &from, const glm::vec3 &to,
                                float height);
    virtual void createColors(int pathType, int tool);
    virtual glm::vec3 calculateNormals(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c);

    void errorOccurred();
    void clearAllArrays();
    bool hasError() const { return m_error; }
    QString getErrorText() const { return m_errorText; }
    int getLayerCount() const { return int(m_layerEnds.size()); }
    int getVerticesPerSegment() const { return m_verticesPerSegment; }

public slots:
    void addGCodeLayer(GCodeLayer *layer);

protected:
    explicit CLayerMesh(int verticesPerSegment, QObject *parent);
    void writeColors(size_t at, const glm::vec4 &colour);
    glm::vec4 colourOf(int pathType, int tool) const;
    // True while one more segment fits behind the write position.
    bool segmentFits() const
    {
        return m_writePos >= 0
            && size_t(m_writePos) + size_t(m_verticesPerSegment) <= m_vertices.size();
    }

    CMeshArray<glm::vec3> m_vertices;
    CMeshArray<glm::vec3> m_normals;
    CMeshArray<glm::vec4> m_colors;
    // Per segment: path type in the low four bits, tool above.
    CMeshArray<std::uint8_t> m_kinds;
    std::vector<int> m_layerEnds;
    QColor m_supportColor { 0, 204, 0 };
    QColor m_skirtColor { 102, 102, 0 };
    QColor m_fillColor { 0, 204, 204 };
    QColor m_innerWallColor[4];
    QColor m_outerWallColor[4];
    vboRender *m_vbo = nullptr;
    int m_drawCount = 0;
    int m_lastLayer = 0;
    int m_verticesPerSegment = 6;
    int m_writePos = 0;
    bool m_error = false;
    QString m_errorText;
};
