/*
 * Records a change of one object and moves it between the states before and after. The constructor
 * reads the old state and works out the requested values, which serve the text and the first
 * redo(). The final state is not known then, so undo() captures it just before restoring the old
 * one, and later redos replay that capture. m_bUndone tells the two kinds of redo apart. Positions
 * are handled for the whole scene, rotation and scale for the recorded object alone.
 */
#include "changeobjectinscene.h"

#include "axisindex.h"
#include "csceneundohost.h"
#include "scene.h"

#include <QObject>

namespace {

// Rotation states hold radians while requests and texts use degrees: 1.5708 radians become about
// 90.
constexpr float kRadiansToDegrees = 57.295776f;

// The index an axis letter stands for, z for any other letter.
int rotationAxis(char axis)
{
    const int index = axisIndex(axis);
    return index < 0 ? 2 : index;
}

} // namespace

changeObjectInScene::changeObjectInScene(ChangeObject type, float x, float y, float z, char axis,
                                         CSceneUndoHost *host, QUndoCommand *parent)
    : QUndoCommand(parent), m_code(type), m_cAxis(axis), m_host(host)
{
    printableObject *obj = host->getSelectedObject();
    if (obj) {
        m_iObjectID = obj->getID();
        m_oldRotation = obj->getRotationState();
        obj->getScale(&m_oldScale.x, &m_oldScale.y, &m_oldScale.z);
        obj->getPosition(&m_target.x, &m_target.y);
    }
    // Both start from the present state, so axes the request does not name keep their value: scale
    // (1, 1, 1) with axis 'y' and x = 2 gives (1, 2, 1).
    m_newScale = m_oldScale;
    m_newRotation = m_oldRotation.radians * kRadiansToDegrees;

    // For a single axis the value arrives in x, whatever the letter: a position of (10, 20) moved
    // with axis 'y' and x = 35 becomes (10, 35). A move with any other letter reads x and y as the
    // full position.
    switch (type) {
    case changeMove:
        if (axis == 'x' || axis == 'X')
            m_target.x = x;
        else if (axis == 'y' || axis == 'Y')
            m_target.y = x;
        else
            m_target = glm::vec2(x, y);
        break;
    case changeRotate:
        m_newRotation[rotationAxis(axis)] = x;
        break;
    case changeScale:
        switch (axis) {
        case 'x':
        case 'X':
            m_newScale.x = x;
            break;
        case 'y':
        case 'Y':
            m_newScale.y = x;
            break;
        case 'z':
        case 'Z':
            m_newScale.z = x;
            break;
        case 'a':
        case 'A':
            m_newScale = glm::vec3(x);
            break;
        default:
            break;
        }
        break;
    case changeResetRotate:
        m_newRotation = glm::vec3(0.0f);
        break;
    case changeResetScale:
        m_newScale = glm::vec3(1.0f);
        break;
    case changeLayFlat:
        m_newRotation = glm::vec3(x, y, z);
        break;
    // A position reset and a scale to maximum end here: their result is not worked out in advance,
    // and their texts show no numbers.
    default:
        break;
    }

    // m_after begins as the same positions, so the restore in the first redo() shifts nothing;
    // undo() fills in the real ones.
    m_before = CScenePositions::capture(host->getScene());
    m_after = m_before;
    setTxt(type);
}

changeObjectInScene::~changeObjectInScene() = default;

bool changeObjectInScene::changesRotation() const
{
    return m_code == changeRotate || m_code == changeResetRotate || m_code == changeLayFlat;
}

bool changeObjectInScene::changesScale() const
{
    return m_code == changeScale || m_code == changeResetScale || m_code == changeScaleToMax;
}

void changeObjectInScene::undo()
{
    scene *sc = m_host->getScene();
    if (!sc)
        return;
    printableObject *selected = m_host->getSelectedObject();
    m_iReselectID = selected ? selected->getID() : 0;
    // Taken before anything is restored, as this is the only record of where the objects ended up,
    // including after merged drag steps.
    m_after = CScenePositions::capture(sc);

    m_bUndone = true;
    printableObject *obj = sc->getObjectByID(m_iObjectID);
    if (obj) {
        // Saved before the old values overwrite them; this is what a later redo() gives back.
        m_redoRotation = obj->getRotationState();
        obj->getScale(&m_redoScale.x, &m_redoScale.y, &m_redoScale.z);
        // A move touches neither rotation nor scale, so the position restore below is its whole
        // undo.
        if (changesRotation())
            obj->setRotationState(m_oldRotation, true);
        else if (changesScale())
            obj->setScale(m_oldScale.x, m_oldScale.y, m_oldScale.z, true);
    }
    // Runs after the turn or scaling, so the recorded positions have the last word.
    m_before.restore(sc);

    // If the object is no longer in the scene, obj is null and the selection is cleared.
    m_host->selectObject(obj);
    m_host->updateAllObject();
    m_host->updateGL();
}

void changeObjectInScene::redo()
{
    scene *sc = m_host->getScene();
    if (!sc)
        return;
    if (printableObject *obj = sc->getObjectByID(m_iObjectID)) {
        if (m_bUndone) {
            if (changesRotation())
                obj->setRotationState(m_redoRotation, true);
            else if (changesScale())
                obj->setScale(m_redoScale.x, m_redoScale.y, m_redoScale.z, true);
        } else {
            // The first redo, run by the push, does what the view is about to
            // do, so the view's own change that follows alters nothing more.
            // Lay flat is left to the view: only it knows the turn.
            switch (m_code) {
            case changeRotate:
                // The index becomes a letter again, 1 giving 'y', so the letter passed on matches
                // the element of m_newRotation that is read. A letter outside the three is turned
                // around z in both places.
                obj->setRotation(m_newRotation[rotationAxis(m_cAxis)],
                                 "xyz"[rotationAxis(m_cAxis)], true);
                break;
            case changeResetRotate:
                obj->setRotation(0.0f, 0.0f, 0.0f, true);
                break;
            case changeScale:
            case changeResetScale:
                obj->setScale(m_newScale.x, m_newScale.y, m_newScale.z, true);
                break;
            case changeScaleToMax: {
                float machine[3];
                sc->getMachineSize(&machine[0], &machine[1], &machine[2]);
                obj->scaleUpTo(machine);
                break;
            }
            // Moves, position resets and lay flat change nothing in the first redo; the view makes
            // them, and undo() captures the result.
            default:
                break;
            }
        }
    }
    m_after.restore(sc);

    // The first redo, run by the push, leaves the frame to the view, which
    // carries the change out next; every later one draws what it did.
    if (m_bUndone) {
        // 0 means nothing was selected when the step was undone, and the selection is then left as
        // it is.
        if (m_iReselectID != 0)
            m_host->selectObject(sc->getObjectByID(m_iReselectID));
        m_iReselectID = 0;
        m_host->updateAllObject();
        m_host->updateGL();
    }
}

// QUndoStack calls this on its newest command with the one just pushed. The old rotation, old
// scale and m_before stay those of the first step, while the requested values come from the newer
// one: rotations to 10, 20 and 30 degrees become one step whose text shows 30 and whose undo()
// returns to the state before the 10. m_after is not copied because undo() captures it afresh.
// Returning false keeps both commands on the stack.
bool changeObjectInScene::mergeWith(const QUndoCommand *other)
{
    // A split shares the identifier; only object changes merge.
    const auto *next = dynamic_cast<const changeObjectInScene *>(other);
    if (!next || next->m_code != m_code || next->m_cAxis != m_cAxis
        || next->m_iObjectID != m_iObjectID)
        return false;
    m_host = next->m_host;
    m_cAxis = next->m_cAxis;
    m_target = next->m_target;
    m_newScale = next->m_newScale;
    m_newRotation = next->m_newRotation;
    m_iReselectID = next->m_iReselectID;
    m_iObjectID = next->m_iObjectID;
    setTxt(m_code);
    return true;
}

void changeObjectInScene::setTxt(ChangeObject type)
{
    const int axis = rotationAxis(m_cAxis);
    const bool namedAxis = m_cAxis == 'x' || m_cAxis == 'X' || m_cAxis == 'y' || m_cAxis == 'Y'
        || m_cAxis == 'z' || m_cAxis == 'Z';
    const QString letter = QString(QLatin1Char(m_cAxis));
    switch (type) {
    case changeMove:
        setText(QObject::tr("move of the object (ID: %1) to %2, %3")
                    .arg(m_iObjectID)
                    .arg(double(m_target.x))
                    .arg(double(m_target.y)));
        break;
    case changeRotate:
        if (namedAxis)
            setText(QObject::tr("rotation of the object (ID: %1) by %2 degrees around %3")
                        .arg(m_iObjectID)
                        .arg(double(m_newRotation[axis]))
                        .arg(letter));
        break;
    case changeScale:
        // With axis 'a' all three factors are equal, so x can stand for them in the text without
        // an axis.
        if (namedAxis)
            setText(QObject::tr("the object (ID: %1) scaling factor of %2 along %3")
                        .arg(m_iObjectID)
                        .arg(double(m_newScale[axis]))
                        .arg(letter));
        else
            setText(QObject::tr("the object (ID: %1) scaling factor of %2")
                        .arg(m_iObjectID)
                        .arg(double(m_newScale.x)));
        break;
    case changeResetMove:
        setText(QObject::tr("reset of the object (ID: %1) position").arg(m_iObjectID));
        break;
    case changeResetRotate:
        setText(QObject::tr("reset of the object (ID: %1) rotation").arg(m_iObjectID));
        break;
    case changeResetScale:
        setText(QObject::tr("reset of the object (ID: %1) scaling factor").arg(m_iObjectID));
        break;
    case changeLayFlat:
        setText(QObject::tr("lay flat"));
        break;
    case changeScaleToMax:
        setText(QObject::tr("scale of the object (ID: %1) to max").arg(m_iObjectID));
        break;
    default:
        break;
    }
}
