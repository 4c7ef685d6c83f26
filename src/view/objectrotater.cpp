/*
 * Lets the user turn an object by dragging one of three rings around it. Each mouse ray is
 * projected onto the three planes through the centre; the distances there choose the ring, and the
 * angle on its plane gives the turn. A drag runs through onDragStart, onDrag and onDragEnd, and
 * its result leaves only as the SetValue signal, since the stored angles change only through the
 * setters.
 */
#include "objectrotater.h"

#include "mesh.h"

#include <QDebug>
#include <qopengl.h>
#include <cmath>

namespace {

constexpr float kPi = 3.1415926535897932384626433832795f;
constexpr int kStep = 5; // degrees per ring step

} // namespace

objectRotater::objectRotater(QObject *parent)
    : QObject(parent)
{
}

void objectRotater::setObjectCenterPos(float *centre)
{
    if (centre)
        m_centre = glm::vec3(centre[0], centre[1], centre[2]);
}

void objectRotater::setRadius(float radius)
{
    m_fRadius = radius;
}

void objectRotater::setAngles(int x, int y, int z)
{
    m_angles[0] = x;
    m_angles[1] = y;
    m_angles[2] = z;
}

void objectRotater::setRotation(int x, char axis)
{
    switch (axis) {
    case 'X':
    case 'x':
        m_angles[0] = x;
        break;
    case 'Y':
    case 'y':
        m_angles[1] = x;
        break;
    case 'Z':
    case 'z':
        m_angles[2] = x;
        break;
    default:
        break;
    }
}

void objectRotater::projectToPlanes(float *nearPoint, float *farPoint)
{
    const glm::vec3 c = m_centre;
    const float r = m_fRadius;
    // Each plane through the centre, spanned by the two other axes.
    const glm::vec3 spans[3][2] = {
        { glm::vec3(0, r, 0), glm::vec3(0, 0, r) }, // x = centre x
        { glm::vec3(r, 0, 0), glm::vec3(0, 0, r) }, // y = centre y
        { glm::vec3(r, 0, 0), glm::vec3(0, r, 0) }, // z = centre z
    };
    for (int k = 0; k < 3; ++k) {
        glm::vec3 a = c, b = c + spans[k][0], d = c + spans[k][1];
        float out[3];
        // The points are kept relative to the centre, so their lengths compare directly with the
        // ring radius. A plane that yields no intersection keeps its point from the previous ray.
        if (intersectTriangleLine(&a[0], &b[0], &d[0], nearPoint, farPoint, out))
            m_planePoint[k] = glm::vec3(out[0], out[1], out[2]) - c;
    }
    const glm::vec3 &p1 = m_planePoint[0], &p2 = m_planePoint[1], &p3 = m_planePoint[2];
    m_r1 = std::sqrt(p1.y * p1.y + p1.z * p1.z);
    m_r2 = std::sqrt(p2.x * p2.x + p2.z * p2.z);
    m_r3 = std::sqrt(p3.x * p3.x + p3.y * p3.y);
}

// The rings cross one another, so a ray can lie in several bands; Z is preferred, then Y, then X.
// With factors of 0.9 and 1.1, a radius of 50 would accept distances from 45 to 55.
int objectRotater::hitRing() const
{
    const float lo = m_fInnerFactor * m_fRadius;
    const float hi = m_fOuterFactor * m_fRadius;
    auto inBand = [lo, hi](float r) { return r >= lo && r <= hi; };
    if (inBand(m_r3))
        return RingZ;
    if (inBand(m_r2))
        return RingY;
    if (inBand(m_r1))
        return RingX;
    return NoRing;
}

// Gives the direction of (a, b) in degrees, above -180 and up to 180. atan alone cannot tell
// opposite quadrants apart: (-1, 1) yields -45, corrected to 135, and (-1, -1) yields 45,
// corrected to -135.
float objectRotater::correctAngl(float a, float b)
{
    if (a == 0.0f) {
        if (b > 0.0f)
            return 90.0f;
        if (b < 0.0f)
            return -90.0f;
        return 0.0f;
    }
    if (a < 0.0f && b == 0.0f)
        return 180.0f;
    float angle = std::atan(b / a) * 180.0f / kPi;
    if (a < 0.0f && b < 0.0f)
        angle -= 180.0f;
    else if (a < 0.0f && b > 0.0f)
        angle += 180.0f;
    return angle;
}

// Rounds to the nearest step: 7.4 gives 5 and -7.6 gives -10. Flooring keeps the steps equally
// wide on both sides of zero, where a plain cast to int would cut towards it.
int objectRotater::snappedDelta(float degrees)
{
    return kStep * int(std::floor(degrees / kStep + 0.5f));
}

float objectRotater::ringAngle(int ring) const
{
    switch (ring) {
    case RingZ:
        return correctAngl(m_planePoint[2].x, m_planePoint[2].y);
    case RingY:
        // Measured from x towards z, which is a turn about the negative y axis; onDraw turns this
        // ring's radius lines about (0, -1, 0) to match.
        return correctAngl(m_planePoint[1].x, m_planePoint[1].z);
    case RingX:
        return correctAngl(m_planePoint[0].y, m_planePoint[0].z);
    default:
        return 0.0f;
    }
}

int objectRotater::objectAngle(int ring) const
{
    switch (ring) {
    case RingZ:
        return m_angles[2];
    case RingY:
        return m_angles[1];
    case RingX:
        return m_angles[0];
    default:
        return 0;
    }
}

char objectRotater::ringAxis(int ring)
{
    switch (ring) {
    case RingZ:
        return 'z';
    case RingY:
        return 'y';
    case RingX:
        return 'x';
    default:
        return 0;
    }
}

void objectRotater::onMouseMove(float *nearPoint, float *farPoint)
{
    projectToPlanes(nearPoint, farPoint);
    // The ring being dragged stays highlighted whatever the cursor crosses.
    if (!m_bDragging)
        m_iSelected = hitRing();
}

void objectRotater::onDragStart(float *nearPoint, float *farPoint)
{
    projectToPlanes(nearPoint, farPoint);
    const int ring = hitRing();
    if (ring != NoRing) {
        m_iSelected = ring;
        m_fStartAngle = m_fCurrentAngle = ringAngle(ring);
        m_bDragging = true;
    } else {
        m_fStartAngle = m_fCurrentAngle = 0.0f;
        m_bDragging = false;
    }
    qDebug() << Q_FUNC_INFO << m_angles[0] << m_angles[1] << m_angles[2] << "angl:"
             << m_fCurrentAngle << m_fStartAngle;
}

void objectRotater::onDrag(float *nearPoint, float *farPoint)
{
    if (!m_bDragging)
        return;
    projectToPlanes(nearPoint, farPoint);
    const float c = ringAngle(m_iSelected);
    const int b = objectAngle(m_iSelected);
    // This is the whole turn since the drag began, not since the last move. The stored angle must
    // therefore keep its value from the start of the drag, or the turn would be added more than
    // once.
    const int delta = snappedDelta(c - m_fStartAngle);
    // Signals only when the snapped angle changes. Exact comparison works because the last line
    // computes the stored value with the same expression.
    if (m_fCurrentAngle != m_fStartAngle + float(delta)) {
        int value = b + delta;
        // Crossing the seam at 180 makes the difference jump: from 170 to -170 the delta is -340,
        // and an object at 0 gets -340 + 360 = 20. One correction is enough while the stored angle
        // is within 180 either way.
        if (value > 180)
            value -= 360;
        if (value < -180)
            value += 360;
        emit SetValue(value, ringAxis(m_iSelected));
    }
    m_fCurrentAngle = m_fStartAngle + float(delta);
}

void objectRotater::onDragEnd()
{
    m_fStartAngle = m_fCurrentAngle = 0.0f;
    m_bDragging = false;
}

// Draws around the origin and leaves its scale on the current matrix, so the caller must move to
// the centre first and restore the matrix afterwards. With the depth test off, the rings show
// through the model and later ones cover earlier ones.
void objectRotater::onDraw()
{
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    const float s = m_fRingFactor * m_fRadius;
    glScalef(s, s, s);

    struct RingStyle
    {
        int ring;
        GLubyte idle[4];
        GLubyte selected[4];
        float radius[3]; // the drawn radius line before turning
        float axis[3]; // turned about this axis
    };
    static const RingStyle styles[3] = {
        { RingZ, { 0, 0, 128, 255 }, { 64, 64, 255, 128 }, { 1, 0, 0 }, { 0, 0, 1 } },
        { RingX, { 128, 0, 0, 255 }, { 255, 64, 64, 255 }, { 0, 1, 0 }, { 1, 0, 0 } },
        { RingY, { 0, 128, 0, 255 }, { 64, 255, 64, 255 }, { 1, 0, 0 }, { 0, -1, 0 } },
    };
    for (const RingStyle &style : styles) {
        const bool selected = style.ring == m_iSelected;
        glLineWidth(2.0f);
        glColor4ubv(selected ? style.selected : style.idle);
        if (selected && m_bDragging) {
            // One line marks where the drag began, the other the snapped angle it has reached.
            for (float angle : { m_fStartAngle, m_fCurrentAngle }) {
                glPushMatrix();
                glRotatef(angle, style.axis[0], style.axis[1], style.axis[2]);
                glBegin(GL_LINES);
                glVertex3f(0, 0, 0);
                glVertex3fv(style.radius);
                glEnd();
                glPopMatrix();
            }
        }
        glBegin(GL_LINE_LOOP);
        for (int i = 0; i < 64; ++i) {
            // 64 points make a full circle; the last stops one step short of it and the line loop
            // closes the gap.
            const float t = float(i) / 32.0f * kPi;
            const float u = std::cos(t), v = std::sin(t);
            switch (style.ring) {
            case RingZ:
                glVertex3f(u, v, 0);
                break;
            case RingX:
                glVertex3f(0, u, v);
                break;
            default:
                glVertex3f(u, 0, v);
                break;
            }
        }
        glEnd();
    }
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LINE_SMOOTH);
}
