/*
 * Draws a box with coloured face pairs around an object and turns mouse rays into scale factors.
 * One static table holds the unit box for all instances; processMatrix() derives each instance's
 * vertices from it. For picking, onMouseMove() stores a pixel and checkSelection() reads the
 * handle there into m_iHovered, which selects both the hover colours and the drag axis.
 * onDragStart() freezes centre, size, scale and hit points, and onDrag() measures against those
 * until onDragEnd(), so repeated steps do not add up.
 */
#include "objectscaler.h"

#include "axisindex.h"
#include "mesh.h"
#include "vborender.h"

#include <glm/gtc/matrix_transform.hpp>
#include <qopengl.h>

#include <cmath>

namespace {

// Keeps a drag past the centre from asking for a zero or negative factor: length 20 pulled 12
// inward gives -0.2, which becomes 0.01.
constexpr float kMinFactor = 0.01f;

// The unit box, its normals, indices and colour schemes: constant topology,
// so only the 24 vertices change when the object does.
struct BoxTables
{
    float vertices[24][3];
    float normals[24][3];
    unsigned indices[36];
    // Scheme 0 is all grey and 4 has the pure picking colours; 1 to 3 tint one face pair each, in
    // the order of the Handle numbers, because onDraw() passes m_iHovered as the scheme.
    float schemes[5][24][4];
    float *schemePointers[5];

    BoxTables()
    {
        static const float unit[24][3] = {
            { -1, 1, 1 },   { 1, 1, 1 },    { 1, -1, 1 },  { -1, -1, 1 }, // top
            { 1, 1, -1 },   { -1, 1, -1 },  { -1, -1, -1 }, { 1, -1, -1 }, // bottom
            { -1, 1, -1 },  { 1, 1, -1 },   { 1, 1, 1 },   { -1, 1, 1 }, // back, y = 1
            { 1, -1, -1 },  { -1, -1, -1 }, { -1, -1, 1 }, { 1, -1, 1 }, // front, y = -1
            { -1, 1, -1 },  { -1, 1, 1 },   { -1, -1, 1 }, { -1, -1, -1 }, // left, x = -1
            { 1, 1, 1 },    { 1, 1, -1 },   { 1, -1, -1 }, { 1, -1, 1 }, // right, x = 1
        };
        static const float faceNormals[6][3] = { { 0, 0, 1 },  { 0, 0, -1 }, { 0, 1, 0 },
                                                 { 0, -1, 0 }, { -1, 0, 0 }, { 1, 0, 0 } };
        const float grey[4] = { 0.5f, 0.5f, 0.5f, 0.5f };
        // Per scheme: colour of the z faces (0, 1), the y faces (2, 3), the x faces (4, 5).
        const float schemeColours[5][3][4] = {
            { { 0.5f, 0.5f, 0.5f, 0.5f }, { 0.5f, 0.5f, 0.5f, 0.5f }, { 0.5f, 0.5f, 0.5f, 0.5f } },
            { { 0, 0, 0.5f, 0.5f }, { grey[0], grey[1], grey[2], grey[3] },
              { grey[0], grey[1], grey[2], grey[3] } },
            { { grey[0], grey[1], grey[2], grey[3] }, { grey[0], grey[1], grey[2], grey[3] },
              { 0.5f, 0, 0, 0.5f } },
            { { grey[0], grey[1], grey[2], grey[3] }, { 0, 0.5f, 0, 0.5f },
              { grey[0], grey[1], grey[2], grey[3] } },
            { { 0, 0, 1, 1 }, { 0, 1, 0, 1 }, { 1, 0, 0, 1 } },
        };
        // Vertices come in fours per face and faces in pairs per axis: vertex 13 is on face 3, so
        // it takes colour 1, the y colour.
        for (int v = 0; v < 24; ++v) {
            const int face = v / 4;
            for (int k = 0; k < 3; ++k) {
                vertices[v][k] = unit[v][k];
                normals[v][k] = faceNormals[face][k];
            }
            for (int s = 0; s < 5; ++s)
                for (int k = 0; k < 4; ++k)
                    schemes[s][v][k] = schemeColours[s][face / 2][k];
        }
        for (int face = 0; face < 6; ++face) {
            const unsigned b = 4 * face;
            const unsigned tri[6] = { b, b + 3, b + 1, b + 1, b + 3, b + 2 };
            for (int k = 0; k < 6; ++k)
                indices[6 * face + k] = tri[k];
        }
        for (int s = 0; s < 5; ++s)
            schemePointers[s] = &schemes[s][0][0];
    }
};

// Built on the first call. Use it by reference: schemePointers point into the object itself, so
// those in a copy would still point here.
BoxTables &tables()
{
    static BoxTables t;
    return t;
}

} // namespace

objectScaler::objectScaler(QObject *parent)
    : QObject(parent)
{
    const BoxTables &t = tables();
    for (int v = 0; v < 24; ++v)
        m_boxVertices[v] = glm::vec3(t.vertices[v][0], t.vertices[v][1], t.vertices[v][2]);
}

objectScaler::~objectScaler()
{
    delete m_renderer;
}

void objectScaler::ensureRenderer()
{
    if (m_renderer)
        return;
    BoxTables &t = tables();
    m_renderer = new vboRender(&m_boxVertices[0][0], 24, &t.normals[0][0], t.schemePointers, 5,
                               t.indices, 36);
}

// The factors do not shape the box, which follows size and centre alone; they are the base the
// next drag multiplies.
void objectScaler::setScales(float x, float y, float z)
{
    m_scale = glm::vec3(x, y, z);
    processMatrix();
}

void objectScaler::setScale(float x, char axis)
{
    const int k = axisIndex(axis);
    // A negative index means no single axis, so the factor goes to all three.
    if (k < 0)
        m_scale = glm::vec3(x);
    else
        m_scale[k] = x;
    processMatrix();
}

void objectScaler::setObjectSize(float w, float d, float h)
{
    m_size = glm::vec3(w, d, h);
    // The unit box reaches from -1 to 1, so it is scaled by half the size plus 5 %: width 20 gives
    // x from -10.5 to 10.5.
    m_boxScale = glm::scale(glm::mat4(1.0f), 1.05f * m_size / 2.0f);
    processMatrix();
}

// Null keeps the old centre. The box vertices take up a new one at the next processMatrix().
void objectScaler::setObjectCenterPos(float *centre)
{
    if (centre)
        m_centre = glm::vec3(centre[0], centre[1], centre[2]);
}

void objectScaler::processMatrix()
{
    m_translation = glm::translate(glm::mat4(1.0f), m_centre);
    // Scales first, then moves: at width 20 and centre x 100, a unit x of 1 becomes 10.5, then
    // 110.5. Starting from the unit table keeps repeated calls from compounding.
    const glm::mat4 m = m_translation * m_boxScale;
    const BoxTables &t = tables();
    for (int v = 0; v < 24; ++v)
        m_boxVertices[v] =
                glm::vec3(m * glm::vec4(t.vertices[v][0], t.vertices[v][1], t.vertices[v][2], 1.0f));
    if (m_renderer)
        m_renderer->updateArray();
}

// The position goes straight to glReadPixels, so y must count from the bottom edge; a negative
// coordinate turns picking off.
void objectScaler::onMouseMove(int x, int y)
{
    m_iPickX = x;
    m_iPickY = y;
}

// Pure picking colours pass, so 0x0000ffff gives HandleZ; white, grey and the half-bright hover
// tints do not.
int objectScaler::handleFromPixel(quint32 rgba)
{
    const int red = int((rgba >> 24) & 0xff);
    const int green = int((rgba >> 16) & 0xff);
    const int blue = int((rgba >> 8) & 0xff);
    if (blue > 128 && red == 0 && green == 0)
        return HandleZ;
    if (red > 128 && green == 0 && blue == 0)
        return HandleX;
    if (green > 128 && red == 0 && blue == 0)
        return HandleY;
    return NoHandle;
}

void objectScaler::checkSelection()
{
    // During a drag the handle must stay the pressed one, even when the pointer leaves the box.
    if (m_bDragging || m_iPickX < 0 || m_iPickY < 0)
        return;
    ensureRenderer();
    // Blending would mix the picking colours with the background, and the exact channel tests
    // would then fail.
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    m_renderer->setCurrentColorScheme(PickingScheme);
    m_renderer->render(GL_TRIANGLES);
    glFlush();
    GLuint pixel = 0;
    glReadPixels(m_iPickX, m_iPickY, 1, 1, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8, &pixel);
    m_iHovered = handleFromPixel(pixel);
}

bool objectScaler::meetPlane(const glm::vec3 &centre, int axis, float *nearPoint, float *farPoint,
                             glm::vec3 *out)
{
    // Unit spans, not the object's extents: a flat object still has all three planes.
    glm::vec3 a = centre, b = centre, c = centre;
    // The other two corners lie one unit along the remaining axes: axis 0 spans y and z, the plane
    // of constant x.
    b[(axis + 1) % 3] += 1.0f;
    c[(axis + 2) % 3] += 1.0f;
    float p[3];
    if (!intersectTriangleLine(&a[0], &b[0], &c[0], nearPoint, farPoint, p))
        return false;
    *out = glm::vec3(p[0], p[1], p[2]);
    return true;
}

void objectScaler::onDragStart(float *nearPoint, float *farPoint)
{
    if (m_iHovered == NoHandle)
        return;
    m_startCentre = m_centre;
    // All three planes are tried because onDrag() chooses between two of them by which the press
    // ray met.
    for (int k = 0; k < 3; ++k) {
        m_startPoints[k] = glm::vec3(0.0f);
        m_startHits[k] = meetPlane(m_startCentre, k, nearPoint, farPoint, &m_startPoints[k]);
    }
    m_bDragging = true;
    m_startSize = m_size;
    m_startScale = m_scale;
}

void objectScaler::onDrag(float *nearPoint, float *farPoint)
{
    if (!m_bDragging)
        return;
    enum { PlaneX = 0, PlaneY = 1, PlaneZ = 2 };
    // A plane can only measure motion along an axis lying in it, so the z handle uses plane x or
    // y, not plane z; the second is the fallback when the press ray missed the first.
    switch (m_iHovered) {
    case HandleZ: {
        const int plane = m_startHits[PlaneX] ? PlaneX : PlaneY;
        calcSacale(plane, nearPoint, farPoint, m_startPoints[plane], 'z');
        break;
    }
    case HandleX: {
        const int plane = m_startHits[PlaneZ] ? PlaneZ : PlaneY;
        calcSacale(plane, nearPoint, farPoint, m_startPoints[plane], 'x');
        break;
    }
    case HandleY: {
        const int plane = m_startHits[PlaneX] ? PlaneX : PlaneZ;
        calcSacale(plane, nearPoint, farPoint, m_startPoints[plane], 'y');
        break;
    }
    default:
        break;
    }
}

float objectScaler::calcSacale(int plane, float *nearPoint, float *farPoint,
                               const glm::vec3 &startPoint, char axis)
{
    const int k = axisIndex(axis);
    if (k < 0)
        return 1.0f;
    const float length = m_startSize[k];
    const float start = m_startScale[k];
    glm::vec3 p;
    // A flat object has nothing to scale from along that axis, and a ray that
    // misses the plane has no point to measure: both would make the factor
    // jump (or become infinite), so the step asks for nothing.
    if (!(length > 0.0f) || !meetPlane(m_startCentre, plane, nearPoint, farPoint, &p))
        return start;
    // The half length grows by the pointer's travel: with length 20 and start factor 1, moving 5
    // outward gives (10 + 5) / 20 * 2 = 1.5. On the negative side of x and y the difference is
    // reversed so that outward still enlarges; z keeps one direction, so moving up enlarges from
    // either side.
    float f;
    if (startPoint[k] - m_startCentre[k] < 0.0f && k != 2)
        f = (length / 2.0f + (startPoint[k] - p[k])) / length * 2.0f * start;
    else
        f = (length / 2.0f + (p[k] - startPoint[k])) / length * 2.0f * start;
    if (!std::isfinite(f))
        return start;
    if (f < kMinFactor)
        f = kMinFactor;
    emit SetValue(double(f), 'a');
    return f;
}

void objectScaler::onDragEnd()
{
    m_bDragging = false;
}

void objectScaler::onDraw()
{
    ensureRenderer();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    m_renderer->setCurrentColorScheme(m_iHovered);
    m_renderer->render(GL_TRIANGLES);

    // The box vertices already include the centre, while the lines below are relative to it, so
    // the matrix moves only after the box is drawn.
    glPushMatrix();
    glLineWidth(1.0f);
    glTranslatef(m_centre.x, m_centre.y, m_centre.z);
    glDisable(GL_BLEND);
    // At 6 % the frame lies just outside the 5 % box, so its lines do not coincide with the faces.
    const float a = 1.06f * m_size.x / 2.0f;
    const float b = 1.06f * m_size.y / 2.0f;
    const float c = 1.06f * m_size.z / 2.0f;
    glColor4ub(255, 255, 255, 0);
    glBegin(GL_LINES);
    for (int sx : { -1, 1 }) {
        for (int sy : { -1, 1 }) {
            for (int sz : { -1, 1 }) {
                const float x = sx * a, y = sy * b, z = sz * c;
                glVertex3f(x, y, z);
                glVertex3f(x, y, 0.75f * z);
                glVertex3f(x, y, z);
                glVertex3f(x, 0.75f * y, z);
                glVertex3f(x, y, z);
                glVertex3f(0.75f * x, y, z);
            }
        }
    }
    glEnd();

    const float reach = 4.0f / 3.0f;
    glBegin(GL_LINES);
    glColor4ub(255, 0, 0, 0);
    glVertex3f(-a, 0, 0);
    glVertex3f(-reach * a, 0, 0);
    glVertex3f(a, 0, 0);
    glVertex3f(reach * a, 0, 0);
    glColor4ub(0, 255, 0, 0);
    glVertex3f(0, -b, 0);
    glVertex3f(0, -reach * b, 0);
    glVertex3f(0, b, 0);
    glVertex3f(0, reach * b, 0);
    glColor4ub(0, 0, 255, 0);
    glVertex3f(0, 0, -c);
    glVertex3f(0, 0, -reach * c);
    glVertex3f(0, 0, c);
    glVertex3f(0, 0, reach * c);
    glEnd();
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
}
