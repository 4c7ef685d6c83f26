#pragma once

#include <glm/glm.hpp>

// The 3D view's camera as plain numbers: three whole-degree angles, a whole
// millimetre distance from the view target on the platform, and the field of
// view. It builds the matrices the view loads and turns window points into
// rays and platform points, so all of it is tested without an OpenGL context.
class CViewCamera
{
public:
    enum Preset { ResetView, TopView, BottomView, RightView, LeftView, FrontView, BehindView };

    CViewCamera();

    void setMachineSize(float width, float depth, float height);
    glm::vec3 machineSize() const { return m_machine; }

    // The angles of a preset; only the reset view also recentres the target.
    void applyPreset(Preset preset);

    // 3 x the largest platform dimension, truncated.
    int zoomLimit() const;
    // Each step changes the distance by at least one unit, within its limits
    // (1 for the buttons and the zoom rectangle, 10 for the wheel).
    void zoomPlus();
    void zoomMinus();
    void wheelZoom(int delta);
    // Frames a platform length of `length` mm in half the field of view.
    void zoomToLength(float length);
    void orbit(int dx, int dy);
    // Moves the target by (from - to) in x and y, or the opposite way when
    // inverted; false (nothing moves) for a point that is not finite.
    bool pan(const glm::vec3 &from, const glm::vec3 &to, bool invert);

    glm::mat4 modelView() const;
    glm::mat4 projection(int width, int height) const;
    float farPlane() const;

    // The pick ray through window pixel (x, y), y counted downward from the
    // top: near and far points in scene coordinates.
    static void mouseRay(int x, int y, const int *viewport, const glm::mat4 &modelView,
                         const glm::mat4 &projection, glm::vec3 *nearPoint, glm::vec3 *farPoint);
    // Where the ray from n toward f meets the platform plane z = 0. False for
    // a ray parallel to it, one that meets it behind n (behind the eye) or
    // beyond f (past the far plane, out of sight), and a result that is not
    // finite.
    static bool rayToPlatform(const glm::vec3 &n, const glm::vec3 &f, glm::vec3 *out);
    // The ray through a window point (x, y from the bottom left, in pixels).
    static void windowRay(float x, float y, const int *viewport, const glm::mat4 &modelView,
                          const glm::mat4 &projection, glm::vec3 *nearPoint, glm::vec3 *farPoint);
    // Whether the line through n and f passes through the box [lo, hi].
    static bool lineHitsBox(const glm::vec3 &n, const glm::vec3 &f, const glm::vec3 &lo,
                            const glm::vec3 &hi);

    int xRot = 60;
    int yRot = 0;
    int zRot = 210;
    int distance = 247;
    float fovFactor = 1.0f;
    float targetX = 0.0f;
    float targetY = 0.0f;

private:
    glm::vec3 m_machine { 205.0f, 205.0f, 200.0f };
};
