/*
 * Keeps the view's angles, distance and target and computes from them the matrices for drawing and
 * the rays for picking. Zoom, orbit, pan and presets only change these numbers; modelView and
 * projection read them afresh on each call, so there is no cached matrix to refresh. The ray
 * functions are static and work on the matrices and viewport passed in, which must be those of the
 * frame the user sees. A mouse position becomes a near and a far point, and these go into
 * rayToPlatform or lineHitsBox.
 */
#include "viewcamera.h"

#include "mesh.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace {

bool finite(const glm::vec3 &v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

// 102.5 / tan(0.3925) is about 247.6, truncated to 247.
CViewCamera::CViewCamera()
{
    // Half the default platform width in half of the 45-degree field of view.
    distance = int(102.5 / std::tan(0.3925));
}

void CViewCamera::setMachineSize(float width, float depth, float height)
{
    m_machine = glm::vec3(width, depth, height);
}

void CViewCamera::applyPreset(Preset preset)
{
    struct Angles
    {
        int x, y, z;
    };
    // Indexed directly by Preset without a range check, so the rows must stay in the order of the
    // enum.
    static const Angles presets[] = {
        { 60, 0, 210 }, // reset
        { 0, 0, 180 }, // top
        { 0, 180, 180 }, // bottom
        { 90, 0, 90 }, // right
        { 90, 0, 270 }, // left
        { 90, 0, 180 }, // front
        { 90, 0, 0 }, // behind
    };
    const Angles &a = presets[preset];
    xRot = a.x;
    yRot = a.y;
    zRot = a.z;
    if (preset == ResetView)
        targetX = targetY = 0.0f;
}

// The default platform of 205 x 205 x 200 gives 615.
int CViewCamera::zoomLimit() const
{
    return int(3.0f * std::max({ m_machine.x, m_machine.y, m_machine.z }));
}

// A tenth closer, truncated: 247 becomes 222. At 1 the product truncates to 0 and the lower limit
// keeps the distance at 1.
void CViewCamera::zoomPlus()
{
    int next = int(distance * (1.0 - 0.1));
    if (next >= distance)
        next = distance - 1;
    distance = std::min(std::max(next, 1), zoomLimit());
}

void CViewCamera::zoomMinus()
{
    int next = int(distance * (1.0 + 0.1));
    // Below 10 a tenth is lost in the truncation: 5 * 1.1 gives 5 again, so the distance goes to 6
    // instead.
    if (next <= distance)
        next = distance + 1;
    distance = std::min(std::max(next, 1), zoomLimit());
}

void CViewCamera::wheelZoom(int delta)
{
    // One event moves the view by at most 4 percent: a delta of 120 counts as 4 and takes 247 to
    // 237.
    const int d = std::clamp(delta, -4, 4);
    if (d == 0)
        return;
    int next = int(distance * (1.0 - d / 100.0));
    // Near the lower end 4 % is less than a unit: step by one instead of sticking.
    if (d > 0 && next >= distance)
        next = distance - 1;
    if (d < 0 && next <= distance)
        next = distance + 1;
    distance = std::min(std::max(next, 10), zoomLimit());
}

// A length of 100 gives 100 / 0.4142, truncated to 241. A length that is not finite leaves the
// distance alone.
void CViewCamera::zoomToLength(float length)
{
    const double next = double(length) / std::tan(M_PI / 8.0);
    if (!std::isfinite(next))
        return;
    const int limit = zoomLimit();
    // Compared as a double before the conversion, because a value too large for int has no defined
    // result when converted.
    distance = next >= limit ? limit : std::max(int(next), 1);
}

// The angles are not wrapped; 370 degrees turns the scene exactly as 10 does.
void CViewCamera::orbit(int dx, int dy)
{
    zRot += dx;
    xRot -= dy;
}

bool CViewCamera::pan(const glm::vec3 &from, const glm::vec3 &to, bool invert)
{
    const float s = invert ? -1.0f : 1.0f;
    const float x = targetX + s * (from.x - to.x);
    const float y = targetY + s * (from.y - to.y);
    // Checked before either member is written, so a refused point cannot move the target along one
    // axis only.
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    targetX = x;
    targetY = y;
    return true;
}

// Each call multiplies on the right, so a point meets the steps from the bottom up: the target
// moves to the origin, the scene turns about z, y and x, and the result is pushed back by the
// distance. Another order would turn the scene about a point other than the target.
glm::mat4 CViewCamera::modelView() const
{
    glm::mat4 m(1.0f);
    m = glm::translate(m, glm::vec3(0.0f, 0.0f, -float(distance)));
    m = glm::rotate(m, glm::radians(-float(xRot)), glm::vec3(1, 0, 0));
    m = glm::rotate(m, glm::radians(float(yRot)), glm::vec3(0, 1, 0));
    m = glm::rotate(m, glm::radians(float(zRot)), glm::vec3(0, 0, 1));
    m = glm::translate(m, glm::vec3(-targetX, -targetY, 0.0f));
    return m;
}

// 4100 for the default platform.
float CViewCamera::farPlane() const
{
    return std::max(m_machine.x, m_machine.y) * 20.0f;
}

glm::mat4 CViewCamera::projection(int width, int height) const
{
    // As perspectiveGL builds it: pi at single precision.
    const double pi = 3.1415926535897932384626433832795f;
    const double zNear = 1.0;
    // An empty window counts as one pixel in each direction, which avoids a division by zero.
    const double aspect = double(std::max(width, 1)) / double(std::max(height, 1));
    // Half the height of the near plane: with fovFactor 1 the angle is 22.5 degrees and fH about
    // 0.414. The width follows from the aspect, so a wider window shows more at the sides.
    const double fH = std::tan(45.0 * fovFactor / 360.0 * pi) * zNear;
    const double fW = fH * aspect;
    return glm::frustum(float(-fW), float(fW), float(-fH), float(fH), float(zNear), farPlane());
}

void CViewCamera::mouseRay(int x, int y, const int *viewport, const glm::mat4 &modelView,
                           const glm::mat4 &projection, glm::vec3 *nearPoint, glm::vec3 *farPoint)
{
    // Turns y around to count from the bottom: in a viewport starting at 0 and 600 high, y = 100
    // becomes 500.
    windowRay(float(x), float(viewport[1] + viewport[3] - y), viewport, modelView, projection,
              nearPoint, farPoint);
}

void CViewCamera::windowRay(float x, float y, const int *viewport, const glm::mat4 &modelView,
                            const glm::mat4 &projection, glm::vec3 *nearPoint, glm::vec3 *farPoint)
{
    glm::mat4 mv = modelView, proj = projection;
    int vp[4] = { viewport[0], viewport[1], viewport[2], viewport[3] };
    unproject(x, y, -1.0f, &mv[0][0], &proj[0][0], vp, &(*nearPoint)[0]);
    unproject(x, y, 1.0f, &mv[0][0], &proj[0][0], vp, &(*farPoint)[0]);
}

// Tests the endless line, not just the stretch between n and f, and touching a face counts as a
// hit.
bool CViewCamera::lineHitsBox(const glm::vec3 &n, const glm::vec3 &f, const glm::vec3 &lo,
                              const glm::vec3 &hi)
{
    if (!finite(n) || !finite(f))
        return false;
    // Slabs: the parameter range where the line is inside each pair of planes.
    float tMin = -INFINITY, tMax = INFINITY;
    const glm::vec3 d = f - n;
    for (int k = 0; k < 3; ++k) {
        // Parallel to this pair of planes: a division would give infinities or NaN, so it is
        // enough that the line lies between them.
        if (d[k] == 0.0f) {
            if (n[k] < lo[k] || n[k] > hi[k])
                return false;
            continue;
        }
        float t0 = (lo[k] - n[k]) / d[k], t1 = (hi[k] - n[k]) / d[k];
        if (t0 > t1)
            std::swap(t0, t1);
        tMin = std::max(tMin, t0);
        tMax = std::min(tMax, t1);
    }
    return tMin <= tMax;
}

bool CViewCamera::rayToPlatform(const glm::vec3 &n, const glm::vec3 &f, glm::vec3 *out)
{
    const float dz = f.z - n.z;
    if (dz == 0.0f || !finite(n) || !finite(f))
        return false;
    // Position along the ray from n (0) to f (1).
    const float s = -n.z / dz;
    // From z = 10 to z = -30, s is 10 / 40 = 0.25, a quarter of the way. The negated test also
    // refuses a NaN. *out is written only on success.
    if (!(s >= 0.0f && s <= 1.0f))
        return false;
    const glm::vec3 p(n.x + (f.x - n.x) * s, n.y + (f.y - n.y) * s, 0.0f);
    if (!finite(p))
        return false;
    *out = p;
    return true;
}
