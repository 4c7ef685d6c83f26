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

    float *getVertexArray() override;
    float *getColorArray() override;
    float *getNormalArray() override;
    void clear() override;
    void setLastLayer(int n) override;
    void createTriangles(const glm::vec3 &from, const glm::vec3 &to, float height) override;

    int getFirstVertex() const { return m_firstVertex; }

private:
    int m_firstVertex = 0;
};
