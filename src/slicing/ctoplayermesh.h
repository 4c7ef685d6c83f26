#pragma once

#include "clayermesh.h"

// Toolpath preview of one single layer: each segment is a flat band four
// layer heights wide plus the ribbon of CLayerMesh, and the arrays are shown
// as a window starting at the chosen layer's first vertex.
class CTopLayerMesh : public CLayerMesh
{
    Q_OBJECT
public:
    explicit CTopLayerMesh(QObject *parent = nullptr);

    // The arrays as seen from the shown layer's first vertex: the vertex
    // count is what can be read from there, and the draw count stays inside.
    int getVertexCount() const override;
    int getDrawCount() const override;
    float *getVertexArray() override;
    float *getColorArray() override;
    float *getNormalArray() override;
    void clear() override;
    void setLastLayer(int n) override;
    void writeTriangles(size_t at, const glm::vec3 &from, const glm::vec3 &to,
                        float height) override;

    int getFirstVertex() const { return m_firstVertex; }

    // Rebuilds the arrays to hold layer `index` of `all` alone (an index not
    // in `all` leaves them empty); false, with the error flag, when the
    // memory for that one layer cannot be had.
    bool showLayerOf(const CLayerMesh &all, int index);

private:
    // The first vertex, or 0 when the arrays were emptied or resized since.
    size_t windowStart() const;

    int m_firstVertex = 0;
};
