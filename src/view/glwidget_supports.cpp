#include "glwidget.h"

#include "crodhelper.h"
#include "csupportobject.h"
#include "glwidget_p.h"
#include "printableobject.h"
#include "scene.h"

#include <QDebug>

using namespace GLWidgetPrivate;

namespace {

// The depth buffer places a picked point on the surface only to within its
// precision, often a hair inside the model. A column under an overhang clicked
// from below is looked for from just under that point (well within the 0.2 mm
// the overhang test allows), or the overhang itself would count as the surface
// the column stands on and the column would have no length.
constexpr float kBelowPickedSurface = 0.1f;

bool holdsColumn(const printableObject *obj, const CSupportObject *column)
{
    for (int k = 0; obj && column && k < obj->getSupportCount(); ++k) {
        if (obj->getSupportObjByInd(k) == column)
            return true;
    }
    return false;
}

} // namespace

// ---- support tool ---------------------------------------------------------

// The object's overhang analysers, made when missing (an object that came
// into the scene while support editing was open). True when made here.
bool GLWidget::ensureSupportHelpers(printableObject *obj)
{
    if (!obj || obj->getSupportHelperCount() == obj->getMeshCount())
        return false;
    obj->updateSupportHelper(true);
    return true;
}

void GLWidget::setSupportControl(int type)
{
    if (!m_scene)
        return;
    qDebug() << Q_FUNC_INFO << "setSupportControl" << type;
    m_iSupportControl = type;
    m_bRodVisible = false;
    if (type == 2) {
        emit PrepareSupportChange();
        makeCurrent();
        for (int i = 0; i < m_scene->getObjectCount(); ++i) {
            printableObject *obj = m_scene->getObjectByInd(i);
            for (int k = 0; k < obj->getSupportCount(); ++k)
                releaseColumn(obj->getSupportObjByInd(k));
            obj->removeAllSupport();
            const bool made = ensureSupportHelpers(obj);
            obj->createAllSupport(m_profile);
            if (made && !m_bSupport)
                obj->updateSupportHelper(false); // support editing is not open
        }
        emit ChangeSupport(true, nullptr, nullptr);
    } else if (type == 4) {
        emit ChangeSupport(false, nullptr, nullptr);
        makeCurrent();
        for (int i = 0; i < m_scene->getObjectCount(); ++i) {
            printableObject *obj = m_scene->getObjectByInd(i);
            for (int k = 0; k < obj->getSupportCount(); ++k)
                releaseColumn(obj->getSupportObjByInd(k));
            obj->removeAllSupport();
        }
    } else {
        return;
    }
    m_hoveredSupport = nullptr;
    pushFreeAndRefresh();
    m_iSupportControl = 0;
    // Drawn with the popup's own change at the next paint: one frame, and the
    // click returns at once (a frame of a large model is the longest part).
    update();
}

// A press acts on what lies under it: when no frame was drawn for this
// position yet (the window system delivers a move and a press at once), one
// is drawn here, which picks the object, the column and the surface there.
void GLWidget::frameAtMouse()
{
    if (m_pickedAt != QPoint(m_iMouseX, m_iMouseY) && isValid() && isVisible())
        updateGL();
}

void GLWidget::mouseControlSupport(MouseControl phase, int x, int y)
{
    Q_UNUSED(x);
    Q_UNUSED(y);
    if (!m_bSupport || !m_scene || !isModelEditingAllowed())
        return;
    if (phase == mousePress && m_iSupportControl == 3) {
        QPointer<printableObject> owner = m_supportOwner;
        CSupportObject *column = m_hoveredSupport;
        if (owner && holdsColumn(owner, column)) {
            emit ChangeSupport(false, owner, column);
            // With an undo stack the step has already taken it away.
            if (owner && holdsColumn(owner, column)) {
                releaseColumn(column);
                owner->removeSupport(column);
            }
            m_hoveredSupport = nullptr;
            // The print must lose the column too.
            m_scene->pushFree(true);
        }
    } else if (phase == mousePress && m_iSupportControl == 1) {
        glm::vec4 rod(0.0f);
        printableObject *found = nullptr;
        if (rodUnderMouse(&rod, &found)) {
            QPointer<printableObject> owner = found;
            CSupportObject *column = owner->createSupport(rod, m_profile);
            emit ChangeSupport(true, owner, column);
            pushFreeAndRefresh();
        }
    }
    if (phase == mouseRelease) {
        updateAllObject();
        updateGL();
    }
}

void GLWidget::mouseControlRodHelper(int x, int y)
{
    // The frame drawn for this position places the preview (placeRodHelper),
    // from the surface and the object it finds under the cursor.
    if (m_bSupport && m_iSupportControl == 1 && m_rodHelper && m_scene && isModelEditingAllowed()
        && QPoint(x, y) == QPoint(m_iMouseX, m_iMouseY)) {
        update();
    } else if (m_bRodVisible) {
        m_bRodVisible = false;
        update();
    }
}

// Within the frame, once the surface under the cursor is read: the add-rod
// preview goes under the overhang there, or is hidden.
void GLWidget::placeRodHelper()
{
    m_bRodVisible = false;
    if (!m_bSupport || m_iSupportControl != 1 || !m_rodHelper || !isModelEditingAllowed())
        return;
    glm::vec4 rod(0.0f);
    printableObject *owner = nullptr;
    m_bRodVisible = rodUnderMouse(&rod, &owner);
    if (m_bRodVisible) {
        m_rodHelper->setRodPosition(rod);
        reupload(m_rodHelper->getMesh());
    }
}

// On a model: under the overhang the cursor is on, else under the one right
// above that point (seen from above the underside is out of sight, and the
// user points at where the column is to stand). On the platform: under the
// lowest overhang of any model right above.
bool GLWidget::rodUnderMouse(glm::vec4 *rod, printableObject **owner)
{
    glm::vec3 p(0.0f);
    if (!m_scene || !surfacePointUnderMouse(&p))
        return false;
    if (!m_bSurfaceOnPlatform) {
        printableObject *obj = m_supportOwner;
        if (!obj)
            return false;
        ensureSupportHelpers(obj);
        if (!obj->getRodCoordinates(rod, p.x, p.y, p.z - kBelowPickedSurface)
            && !obj->getRodAbove(p.x, p.y, p.z, rod))
            return false;
        *owner = obj;
        return true;
    }
    bool found = false;
    for (int i = 0; i < m_scene->getObjectCount(); ++i) {
        printableObject *obj = m_scene->getObjectByInd(i);
        ensureSupportHelpers(obj);
        glm::vec4 r(0.0f);
        if (obj->getRodAbove(p.x, p.y, 0.0f, &r) && (!found || r.z < rod->z)) {
            *rod = r;
            *owner = obj;
            found = true;
        }
    }
    return found;
}
