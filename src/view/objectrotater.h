#pragma once

#include <QObject>
#include <glm/glm.hpp>

// The rotation rings around the selected object: one ring per axis, hit in a
// band around 1.5 x the object's bounding-sphere radius. Dragging along a ring
// asks for the object's angle about that axis in whole 5-degree steps through
// SetValue; the manipulator never rotates anything itself. All but onDraw()
// is plain maths on mouse rays, so it runs without an OpenGL context.
class objectRotater : public QObject
{
    Q_OBJECT
public:
    // Ring numbers as selectedRing() reports them.
    enum Ring { NoRing = 0, RingY = 1, RingX = 2, RingZ = 3 };

    explicit objectRotater(QObject *parent = nullptr);

    void setObjectCenterPos(float *centre);
    void setRadius(float radius);
    float getRadius() const { return m_fRadius; }

    // Where the ray through nearPoint and farPoint meets the three planes
    // through the centre; a plane the ray does not cross keeps its point.
    void projectToPlanes(float *nearPoint, float *farPoint);
    void onMouseMove(float *nearPoint, float *farPoint);
    void onDragStart(float *nearPoint, float *farPoint);
    void onDrag(float *nearPoint, float *farPoint);
    void onDragEnd();

    // Angle of the vector (a, b) in degrees, -180 to 180.
    static float correctAngl(float a, float b);
    // The whole 5-degree steps of a turn, halves rounded up: 2.5 gives 5.
    static int snappedDelta(float degrees);

    // Draws the rings; the caller has moved the matrix to the object centre.
    void onDraw();

    int selectedRing() const { return m_iSelected; }
    bool isDragging() const { return m_bDragging; }
    float dragStartAngle() const { return m_fStartAngle; }
    float currentAngle() const { return m_fCurrentAngle; }
    // Plane point relative to the centre: 0 plane x, 1 plane y, 2 plane z.
    glm::vec3 planePoint(int plane) const { return m_planePoint[plane]; }
    // The ring the last projected ray hits, by the z-y-x precedence.
    int hitRing() const;

public slots:
    void setAngles(int x, int y, int z);
    void setRotation(int x, char axis);

signals:
    void SetValue(int x, char axis);

private:
    float ringAngle(int ring) const;
    int objectAngle(int ring) const;
    static char ringAxis(int ring);

    const float m_fRingFactor = 1.5f;
    const float m_fInnerFactor = 1.3f;
    const float m_fOuterFactor = 1.7f;
    int m_iSelected = NoRing;
    float m_fStartAngle = 0.0f;
    float m_fCurrentAngle = 0.0f;
    float m_fRadius = 250.0f;
    bool m_bDragging = false;
    glm::vec3 m_planePoint[3] { glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0.0f) };
    float m_r1 = 0.0f, m_r2 = 0.0f, m_r3 = 0.0f;
    glm::vec3 m_centre { 0.0f };
    int m_angles[3] { 0, 0, 0 };
};
