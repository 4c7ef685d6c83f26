#pragma once

#include "gcodelayer.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <vector>

class vboRender;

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
    // when the memory cannot be had.
    virtual bool prepareArray(int segments);
    virtual void createTriangles(const glm::vec3 &from, const glm::vec3 &to, float height);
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
    // True while one more segment fits behind the write position.
    bool segmentFits() const
    {
        return m_writePos >= 0
            && size_t(m_writePos) + size_t(m_verticesPerSegment) <= m_vertices.size();
    }

    std::vector<glm::vec3> m_vertices;
    std::vector<glm::vec3> m_normals;
    std::vector<glm::vec4> m_colors;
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
