#pragma once

#include <QObject>
#include <glm/glm.hpp>

class vboRender;

// The scale box around the selected object: a translucent box 5 % larger than
// the bounding box whose pairs of opposite faces are the handles for z, x and
// y. Dragging a handle asks for a uniform factor through SetValue; the
// manipulator never scales anything itself. The box's renderer is made the
// first time it is drawn, so the drag maths works without an OpenGL context.
class objectScaler : public QObject
{
    Q_OBJECT
public:
    // Handle numbers, also the colour scheme shown while hovered.
    enum Handle { NoHandle = 0, HandleZ = 1, HandleX = 2, HandleY = 3 };
    enum { PickingScheme = 4 };

    explicit objectScaler(QObject *parent = nullptr);
    ~objectScaler() override;

    void setObjectSize(float w, float d, float h);
    void setObjectCenterPos(float *centre);
    void processMatrix();

    void onMouseMove(int x, int y);
    // The handle picking pass: renders the box in its picking colours and
    // reads the pixel at the picking position. Needs the context current.
    void checkSelection();
    // The handle a picked pixel shows (GL_UNSIGNED_INT_8_8_8_8: red in the
    // high byte); a mixed or grey pixel shows none.
    static int handleFromPixel(quint32 rgba);

    void onDragStart(float *nearPoint, float *farPoint);
    void onDrag(float *nearPoint, float *farPoint);
    void onDragEnd();
    // The factor of one drag step along axis 'x', 'y' or 'z', measured on
    // the plane through the press centre across `plane` (0 x, 1 y, 2 z) from
    // the press point `startPoint`; emits SetValue when it gives a factor.
    float calcSacale(int plane, float *nearPoint, float *farPoint, const glm::vec3 &startPoint,
                     char axis);

    void onDraw();

    int hoveredHandle() const { return m_iHovered; }
    // For the view and tests: sets the hovered handle as a picking pass would.
    void setHoveredHandle(int handle) { m_iHovered = handle; }
    bool isDragging() const { return m_bDragging; }
    glm::vec3 getScales() const { return m_scale; }
    // The 24 box vertices after the box transform, 3 floats each.
    const float *boxVertices() const { return &m_boxVertices[0][0]; }

public slots:
    void setScales(float x, float y, float z);
    void setScale(float x, char axis);

signals:
    void SetValue(double x, char axis);
    void SetValues(double x, double y, double z);

private:
    void ensureRenderer();
    // Where the ray meets the plane through `centre` across `axis` (0 x,
    // 1 y, 2 z); false when it misses.
    static bool meetPlane(const glm::vec3 &centre, int axis, float *nearPoint, float *farPoint,
                          glm::vec3 *out);

    bool m_bDragging = false;
    int m_iHovered = NoHandle;
    int m_iPickX = -1;
    int m_iPickY = -1;
    glm::vec3 m_size { 0.0f };
    glm::vec3 m_startSize { 0.0f };
    glm::vec3 m_startScale { 0.0f };
    glm::vec3 m_startCentre { 0.0f };
    glm::vec3 m_startPoints[3] { glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0.0f) };
    bool m_startHits[3] { false, false, false };
    glm::mat4 m_translation { 1.0f };
    glm::mat4 m_boxScale { 1.0f };
    glm::vec3 m_centre { 0.0f };
    glm::vec3 m_scale { 0.0f };
    glm::vec3 m_boxVertices[24];
    vboRender *m_renderer = nullptr;
};
