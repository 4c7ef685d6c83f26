/*
 * Turns mouse events into camera moves, object picking and edits of the selected object. The
 * profile maps buttons and modifiers to a bit mask, and the press, move and release handlers
 * choose an action from that mask and the active mode flags. A press records the cursor position
 * and the object under it, moves work from the last recorded position, and a release ends the drag
 * and runs the placement pass. The layer view switches off model edits but leaves the camera
 * usable.
 */
#include "glwidget.h"

#include "objectrotater.h"
#include "objectscaler.h"
#include "profile.h"

#include <QMouseEvent>
#include <QWheelEvent>

// ---- mouse ----------------------------------------------------------------

int GLWidget::mouseControl(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) const
{
    // Without a profile no action bit is set, so picking, panning and orbiting stay off; rectangle
    // zoom and the context menu test the buttons directly and still work.
    if (!m_profile)
        return 0;
    return m_profile->getMouseControl(unsigned(buttons), unsigned(modifiers));
}

void GLWidget::mousePressEvent(QMouseEvent *event)
{
    m_iMouseX = event->x();
    m_iMouseY = event->y();
    frameAtMouse();
    // Kept for the whole gesture: mouseMoveEvent drags an object only if the press began on the
    // selected one.
    m_pressed = m_hovered;
    // The layer view shows no model: nothing is picked, dragged or edited.
    const bool editing = isModelEditingAllowed();
    if (m_bSupport && editing)
        mouseControlSupport(mousePress, m_iMouseX, m_iMouseY);

    const int flags = editing ? mouseControl(event->buttons(), event->modifiers()) : 0;
    if (m_hovered && (flags & 8)) {
        // Saved before the selection changes, because mergeModel later uses it as the target that
        // receives the selected object.
        m_previousSelected = m_selected;
        selectObject(m_hovered);
        // The shadow and the outline go with the selection: a frame follows.
        if (m_selected != m_previousSelected)
            update();
    }
    // Tested after the pick above, so one press can select an object and start turning it.
    if (m_bRotation && m_selected && (flags & 16)) {
        float x = 0, y = 0, z = 0, centre[3], n[3], f[3];
        m_selected->getRotation(&x, &y, &z);
        getMouseRay(m_iMouseX, m_iMouseY, n, f);
        getObjectCenterPos(centre);
        m_rotater->setObjectCenterPos(centre);
        m_rotater->setAngles(int(x), int(y), int(z));
        m_rotater->onDragStart(n, f);
    }
    if (m_bScaling && m_selected && (flags & 32)) {
        float n[3], f[3];
        getMouseRay(m_iMouseX, m_iMouseY, n, f);
        m_scaler->onDragStart(n, f);
    }
    // Starts as a single pixel, so a click without a drag stays below the size zoomToRect asks
    // for.
    if (m_bRectZoom)
        m_zoomRect = QRect(event->pos(), QSize(1, 1));
    if (event->buttons() & Qt::RightButton)
        m_bRightPressed = true;
}

void GLWidget::mouseMoveEvent(QMouseEvent *event)
{
    const int dx = event->x() - m_iMouseX;
    const int dy = event->y() - m_iMouseY;
    // Unlike in mousePressEvent, the mask is not cleared in the layer view, since panning and
    // orbiting must work there; the editing branches check for themselves.
    const int flags = mouseControl(event->buttons(), event->modifiers());
    const bool editing = isModelEditingAllowed();
    const bool onSelection = editing && m_selected && m_selected == m_pressed;

    // The order of the branches decides which action wins when several bits are set, and a drag
    // that began on the selected object is kept from panning.
    if ((flags & 1) && !m_bTranslation && !m_bRotation && !m_bScaling && !m_bRectZoom
        && !onSelection) {
        setViewTargetPos(event->x(), event->y(), false);
        update();
    } else if ((event->buttons() & Qt::LeftButton) && m_bRectZoom) {
        m_zoomRect.setBottomRight(event->pos());
        update();
    } else if (flags & 2) {
        m_bRightPressed = false; // an orbit is no click
        m_camera.orbit(dx, dy);
        m_iMouseX = event->x();
        m_iMouseY = event->y();
        update();
    } else if ((flags & 8) && !m_bRotation && !m_bScaling && onSelection) {
        // Needs m_iMouseX and m_iMouseY to still hold the previous position, which is why they are
        // updated only after the branches.
        dragObject(event);
    } else if (editing && m_bRotation && m_selected) {
        // The ray under the cursor now: the previous position would leave
        // the last move of every drag unanswered.
        float n[3], f[3], centre[3];
        getMouseRay(event->x(), event->y(), n, f);
        getObjectCenterPos(centre);
        m_rotater->setObjectCenterPos(centre);
        if (flags & 16) {
            m_rotater->onDrag(n, f);
            updateGL();
        } else {
            m_rotater->onMouseMove(n, f);
            update();
        }
    } else if (editing && m_bScaling && m_selected) {
        float n[3], f[3];
        getMouseRay(event->x(), event->y(), n, f);
        if (flags & 32) {
            m_scaler->onDrag(n, f);
            updateGL();
        } else {
            const QPoint at = framePixel(event->pos());
            m_scaler->onMouseMove(at.x(), at.y());
            update();
        }
    } else {
        m_iMouseX = event->x();
        m_iMouseY = event->y();
        update();
    }
    m_iMouseX = event->x();
    m_iMouseY = event->y();
    if (m_bSupport)
        mouseControlRodHelper(m_iMouseX, m_iMouseY);
}

void GLWidget::dragObject(QMouseEvent *event)
{
    // Marks a drag made outside translation mode, so that the release still runs the placement
    // pass.
    if (!m_bTranslation)
        m_bDragging = true;
    glm::vec3 from, to;
    // Out of sight of the platform (a side view, above the horizon) there is
    // no point to move by: the object stays rather than jump.
    if (!platformPoint(m_iMouseX, m_iMouseY, &from) || !platformPoint(event->x(), event->y(), &to))
        return;
    float x = 0, y = 0;
    m_selected->getPosition(&x, &y);
    // Moves by the difference of two platform points, so the object keeps its offset from the
    // cursor: at x = 10, a cursor going from 3 to 5 gives 12.
    const float nx = x + (to.x - from.x);
    const float ny = y + (to.y - from.y);
    if (!std::isfinite(nx) || !std::isfinite(ny))
        return;
    emit ChangeModel(changeMove, nx, ny, 0.0f, 'a');
    m_selected->setPosition(nx, ny, true);
    emit Translation(nx, ny, 0.0);
    updateGL();
}

void GLWidget::mouseReleaseEvent(QMouseEvent *event)
{
    const bool editing = isModelEditingAllowed();
    // Collects the reasons for a placement pass, so that it runs at most once per release.
    bool placed = false;
    if (editing && m_bRotation && m_selected) {
        m_rotater->onDragEnd();
        float x = 0, y = 0, z = 0;
        m_selected->getRotation(&x, &y, &z);
        m_rotater->setAngles(int(x), int(y), int(z));
        placed = true;
    }
    if (editing && m_bScaling && m_selected) {
        m_scaler->onDragEnd();
        float x = 0, y = 0, z = 0;
        m_selected->getScale(&x, &y, &z);
        makeCurrent();
        m_scaler->setScales(x, y, z);
        placed = true;
    }
    if (m_bTranslation || m_bDragging) {
        m_bDragging = false;
        placed = true;
    }
    if (placed) {
        pushFreeAndUploadAll();
        update(); // the placement pass may have moved objects
    }
    if (m_bSupport && editing)
        mouseControlSupport(mouseRelease, m_iMouseX, m_iMouseY);
    if (m_bRectZoom)
        zoomToRect();
    if (m_bRightPressed) {
        m_bRightPressed = false;
        const bool merge = m_hovered && m_previousSelected && m_hovered != m_previousSelected;
        emit ShowContextMenu(event->globalPos(), m_hovered != nullptr, merge);
    }
}

void GLWidget::zoomToRect()
{
    const QRect r = m_zoomRect;
    // QRect's right edge is inclusive: left 100 and right 110 give 11, just enough to zoom.
    // Dragging left or up gives a width or height below the limit, and nothing zooms.
    const int w = r.right() - r.left() + 1;
    const int h = r.bottom() - r.top() + 1;
    if (w > 10 && h > 10) {
        // The centre of the rectangle stands in for the last cursor position while the view target
        // is set with the middle of the widget.
        m_iMouseX = r.left() + (r.right() - r.left()) / 2;
        m_iMouseY = r.top() + (r.bottom() - r.top()) / 2;
        setViewTargetPos(width() / 2, height() / 2, false);
        // The longer side sets the zoom: 200 by 100 pixels measures the top edge, while a square
        // measures the left one.
        const float length = h < w ? get3dLengthFromScreenPoints(r.left(), r.top(), r.right(), r.top())
                                   : get3dLengthFromScreenPoints(r.left(), r.top(), r.left(), r.bottom());
        m_camera.zoomToLength(length);
    }
    m_zoomRect = QRect(QPoint(0, 0), QSize(1, 1));
    updateGL();
}

void GLWidget::wheelEvent(QWheelEvent *event)
{
    // The camera moves at once; the frame waits until the window is free, so
    // steps that queued up behind a slow frame share the next one.
    m_camera.wheelZoom(event->angleDelta().y());
    update();
}
