#pragma once

#include <QVector>
#include <glm/vec3.hpp>

// One run of G-code moves with the same move type, feature type and tool.
struct GCodePath
{
    enum MoveType { Travel = 0, Extrusion = 1, Retraction = 2 };
    enum PathType { NoType = 0, OuterWall = 1, InnerWall = 2, Fill = 3, Support = 4, Skirt = 5 };

    int moveType = Travel;
    int pathType = NoType;
    int tool = 0;
    float height = 0.0f;
    // Preview coordinates in millimetres: the platform centre is X = 0, Y = 0.
    QVector<glm::vec3> points;
    // One value per point: extrusion of the move that ended there, times the flow factor.
    QVector<float> extrusion;
};
