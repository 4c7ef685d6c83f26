/*
 * Maps mouse positions to frame pixels and view rays, and finds the object or support column under
 * the cursor by drawing them in colours that encode their index and reading one pixel back. The
 * rays use the widget's stored viewport and matrices. The drawing passes belong between
 * beginPicking and endPicking, and drawObjectsForSelecting goes first, because the clears in
 * drawSupportForSelecting use the white clear colour it sets.
 */
#include "glwidget.h"

#include "glwidget_p.h"
#include "mesh.h"
#include "pickcolor.h"
#include "printableobject.h"
#include "scene.h"
#include "vborender.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>

using namespace GLWidgetPrivate;

// ---- rays -----------------------------------------------------------------

QSize GLWidget::frameSize() const
{
    const qreal r = devicePixelRatioF();
    return QSize(std::max(1, qRound(width() * r)), std::max(1, qRound(height() * r)));
}

glm::vec2 GLWidget::toFrame(float x, float y) const
{
    return glm::vec2(x * m_frameScale.x, float(m_viewport[1] + m_viewport[3]) - y * m_frameScale.y);
}

QPoint GLWidget::framePixel(int x, int y) const
{
    // The half aims at the middle of the mouse position before flooring. With a viewport 600 high
    // at scale 1, the top row y = 0 gives 599.5 and so pixel row 599; without the half it would
    // give 600, one row outside.
    const glm::vec2 p = toFrame(float(x) + 0.5f, float(y) + 0.5f);
    return QPoint(int(std::floor(p.x)), int(std::floor(p.y)));
}

void GLWidget::getMouseRay(int x, int y, float *nearPoint, float *farPoint) const
{
    glm::vec3 n, f;
    const glm::vec2 p = toFrame(float(x), float(y));
    CViewCamera::windowRay(p.x, p.y, m_viewport, m_modelView, m_projection, &n, &f);
    for (int k = 0; k < 3; ++k) {
        nearPoint[k] = n[k];
        farPoint[k] = f[k];
    }
}

bool GLWidget::platformPoint(int x, int y, glm::vec3 *out) const
{
    glm::vec3 n, f;
    const glm::vec2 p = toFrame(float(x), float(y));
    CViewCamera::windowRay(p.x, p.y, m_viewport, m_modelView, m_projection, &n, &f);
    return CViewCamera::rayToPlatform(n, f, out);
}

// Pans from the stored mouse position to (x, y), so it must run before m_iMouseX and m_iMouseY
// take the new position, or both points coincide. Fails when either position has no platform
// point.
bool GLWidget::setViewTargetPos(int x, int y, bool invert)
{
    glm::vec3 from, to;
    if (!platformPoint(m_iMouseX, m_iMouseY, &from) || !platformPoint(x, y, &to))
        return false;
    return m_camera.pan(from, to, invert);
}

// Gives the larger of the x and y distances, each cut to whole units, not the straight-line
// length: a move of (3.7, -5.9) gives 5. Without both platform points the result is 0.
float GLWidget::get3dLengthFromScreenPoints(int x1, int y1, int x2, int y2) const
{
    glm::vec3 p1, p2;
    if (!platformPoint(x1, y1, &p1) || !platformPoint(x2, y2, &p2))
        return 0.0f;
    const float dx = std::trunc(p2.x - p1.x);
    const float dy = std::trunc(p2.y - p1.y);
    return std::max(std::fabs(dx), std::fabs(dy));
}

// The stored point counts only for the mouse position it was read at; after a move this fails
// until a new one is stored.
bool GLWidget::surfacePointUnderMouse(glm::vec3 *out) const
{
    if (!m_bSurfacePoint || m_surfacePointAt != QPoint(m_iMouseX, m_iMouseY))
        return false;
    *out = m_surfacePoint;
    return true;
}

// ---- picking --------------------------------------------------------------

void GLWidget::beginPicking()
{
    // Exact colours: nothing may mix or perturb them.
    glDisable(GL_DITHER);
    glDisable(GL_MULTISAMPLE);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_STENCIL_TEST);
    // Only the pixel under the cursor is read: clear and draw that pixel
    // alone, with the projection magnified about it so that the GL drops
    // every triangle away from the cursor before rasterising.
    const QPoint pixel = framePixel(m_iMouseX, m_iMouseY);
    const int px = pixel.x(), py = pixel.y();
    glScissor(px, py, 1, 1);
    glEnable(GL_SCISSOR_TEST);
    const float w = float(std::max(m_viewport[2], 1)), h = float(std::max(m_viewport[3], 1));
    const float cx = 2.0f * (float(px) + 0.5f) / w - 1.0f;
    const float cy = 2.0f * (float(py) + 0.5f) / h - 1.0f;
    const float k = 64.0f;
    // Applied after the projection, this scales by 64 about the pixel's centre, which therefore
    // stays put and shows the same surface. Only 1/64 of the view's width and height remains, 12.5
    // pixels of a viewport 800 wide. Depth is not scaled, so the nearest surface still wins.
    glm::mat4 zoom(1.0f);
    zoom = glm::translate(zoom, glm::vec3(cx, cy, 0.0f));
    zoom = glm::scale(zoom, glm::vec3(k, k, 1.0f));
    zoom = glm::translate(zoom, glm::vec3(-cx, -cy, 0.0f));
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(glm::value_ptr(zoom * m_projection));
    glMatrixMode(GL_MODELVIEW);
}

void GLWidget::endPicking()
{
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DITHER);
    glEnable(GL_MULTISAMPLE);
}

quint32 GLWidget::readPickPixel()
{
    glFlush();
    // The starting value equals an opaque white pixel, so a failed read looks like background. The
    // packed format puts red in the top byte on any machine: 1, 2, 3, 4 reads as 0x01020304.
    GLuint pixel = 0xffffffffu;
    const QPoint at = framePixel(m_iMouseX, m_iMouseY);
    glReadPixels(at.x(), at.y(), 1, 1, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8, &pixel);
    return pixel;
}

void GLWidget::drawObjectsForSelecting()
{
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (m_scene && m_iViewMode != viewLayers) {
        // Only an object whose box the pick ray crosses can cover the pixel.
        glm::vec3 n, f;
        const QPoint at = framePixel(m_iMouseX, m_iMouseY);
        CViewCamera::windowRay(float(at.x()) + 0.5f, float(at.y()) + 0.5f, m_viewport, m_modelView,
                               m_projection, &n, &f);
        for (int i = 0; i < m_scene->getObjectCount(); ++i) {
            printableObject *obj = m_scene->getObjectByInd(i);
            float x = 0, y = 0, w = 0, d = 0, h = 0;
            obj->getPosition(&x, &y);
            obj->getSize(&w, &d, &h);
            // The position is the middle of the footprint, and the box stands on z = 0. The margin
            // allows for rounding at the edges: a width of 20 gives 0.01 * 10 + 0.05 = 0.15 on
            // each side.
            const glm::vec3 half(w / 2, d / 2, h / 2), centre(x, y, h / 2);
            const glm::vec3 margin = 0.01f * half + glm::vec3(0.05f);
            if (!CViewCamera::lineHitsBox(n, f, centre - half - margin, centre + half + margin))
                continue;
            const PickColor::Rgba c = PickColor::encode(i);
            glColor4ub(c.r, c.g, c.b, c.a);
            drawObjectForPicking(obj, n, f);
        }
    }
    const int index = PickColor::decode(readPickPixel());
    if (m_scene)
        m_hovered = index < m_scene->getObjectCount() ? m_scene->getObjectByInd(index) : nullptr;
}

// The object as drawObject draws it, but within each mesh only the runs of
// triangles whose box the pick ray crosses: no other triangle can cover the
// pixel, and a large mesh spends most of a picking pass on the others.
void GLWidget::drawObjectForPicking(printableObject *obj, const glm::vec3 &n, const glm::vec3 &f)
{
    QVector<int> runs;
    for (int i = 0; i < obj->getMeshCount(); ++i) {
        mesh *m = obj->getMeshByInd(i);
        vboRender *r = rendererOf(m);
        obj->setColorIndex(i);
        if (!r)
            continue;
        const QVector<float> &boxes = r->runBounds();
        if (boxes.isEmpty()) {
            r->render(GL_TRIANGLES);
            continue;
        }
        runs.clear();
        // Each run has six floats, low corner then high corner: run 2 starts at index 12 and its
        // high corner at 15. The fixed 0.05 gives even a flat box some thickness.
        for (int k = 0; 6 * k < boxes.size(); ++k) {
            const glm::vec3 lo = glm::make_vec3(&boxes[6 * k]), hi = glm::make_vec3(&boxes[6 * k + 3]);
            const glm::vec3 margin = 0.005f * (hi - lo) + glm::vec3(0.05f);
            if (CViewCamera::lineHitsBox(n, f, lo - margin, hi + margin))
                runs << k;
        }
        r->renderRuns(GL_TRIANGLES, runs);
    }
}

void GLWidget::drawSupportForSelecting()
{
    if (!m_scene || m_iViewMode == viewLayers)
        return;
    for (int i = 0; i < m_scene->getObjectCount(); ++i) {
        printableObject *obj = m_scene->getObjectByInd(i);
        // Colours number the columns within one object, so the pixel is cleared and read again for
        // each object. The first object in scene order with a column there wins; with none, the
        // hovered column and its owner stay unchanged.
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int j = 0; j < obj->getSupportCount(); ++j) {
            const PickColor::Rgba c = PickColor::encode(j);
            glColor4ub(c.r, c.g, c.b, c.a);
            drawSupport(obj->getSupportObjByInd(j), 0.0f);
        }
        const int index = PickColor::decode(readPickPixel());
        if (index < obj->getSupportCount()) {
            m_hoveredSupport = obj->getSupportObjByInd(index);
            m_supportOwner = obj;
            return;
        }
    }
}
