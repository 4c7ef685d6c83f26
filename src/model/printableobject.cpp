/*
 * Turns position, angles and scale into placed vertices, and keeps the support columns and
 * overhang analysers in step with them. The setters only record values and rebuild a matrix; with
 * their apply flag they end in processMatrix, which transforms, measures, centres and then shifts
 * the columns. Without the flag the change waits for the next pass. Support requests first renew
 * analysers that no longer match the meshes, then turn the points these find into columns that the
 * object owns. Columns can also be copied, lent out and put back, or written to and read from a
 * small binary file.
 */
#include "printableobject.h"

#include "csupporthelper.h"
#include "csupportobject.h"
#include "mesh.h"
#include "profile.h"
#include "regularfile.h"

#include <QDataStream>
#include <algorithm>
#include <QDebug>
#include <QFile>
#include <QSaveFile>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <new>

// Shared by all objects and not protected against concurrent use. The constructor takes the
// current value and steps it on; setID steps it back.
int printableObject::counterID = 1;

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.295776f;

// Lets the getters accept a null pointer for a component the caller does not want.
void put(float *target, float value)
{
    if (target)
        *target = value;
}

// Size of one column entry of the support file, after the 12-byte head.
constexpr int kSupportEntryBytes = 44;
// Every column becomes a mesh of tens of kilobytes: a file announcing more than
// any real model carries is refused rather than allowed to exhaust memory.
constexpr qint32 kMaxSupportColumns = 50000;
// No platform or column is a kilometre (in millimetres) across: larger values
// are damage, and sums of them would overflow the column meshes to infinity.
constexpr double kMaxSupportValue = 1e6;

// Accepts both bounds, so 1e6 and -1e6 pass. NaN and the infinities are refused.
bool plausible(double value)
{
    return std::isfinite(value) && std::fabs(value) <= kMaxSupportValue;
}

} // namespace

// The object starts with one empty mesh, so getLastMesh has a target to fill before anyone calls
// createNewMesh.
printableObject::printableObject(const QString &fileName)
    : m_sFileName(fileName.isEmpty() ? QStringLiteral("None") : fileName)
{
    m_iID = counterID++;
    m_meshes.append(new mesh);
}

printableObject::~printableObject()
{
    while (!m_meshes.isEmpty())
        delete m_meshes.takeLast();
    qDeleteAll(m_supports);
    m_supports.clear();
    // With false this only deletes the analysers; none are built for the emptied mesh list.
    updateSupportHelper(false);
}

// Belongs directly after construction, with no other object made in between. If the counter is 7,
// construction takes 7 and leaves 8; setID(3) then sets the identifier to 3 and the counter back
// to 7. A second call on the same object would hand back a number it never took, and a later
// object could then share an identifier.
void printableObject::setID(int id)
{
    m_iID = id;
    --counterID;
}

// Indexes outside 0 to 3 fall back to 0 instead of being clamped to the nearer end, so 4 gives 0
// and not 3.
void printableObject::setColorIndex(int index)
{
    m_iColorIndex = (index < 0 || index > 3) ? 0 : index;
}

mesh *printableObject::createNewMesh()
{
    mesh *m = new mesh;
    m_meshes.append(m);
    refreshSupportHelpers();
    return m;
}

// Appends copies, so the other object keeps its own meshes and either one can be deleted first.
// Without process the copies wait for a later processMatrix, and the bounds do not include them
// yet.
void printableObject::addMesh(printableObject *other, bool process)
{
    if (!other || other == this)
        return;
    for (mesh *source : other->m_meshes) {
        mesh *copy = new mesh;
        copy->copyMesh(source, -1, -1);
        m_meshes.append(copy);
    }
    if (process)
        processMatrix(false);
    refreshSupportHelpers();
}

mesh *printableObject::getMeshByInd(int index) const
{
    if (index < 0 || index >= m_meshes.size())
        return nullptr;
    return m_meshes.at(index);
}

mesh *printableObject::getLastMesh() const
{
    return m_meshes.isEmpty() ? nullptr : m_meshes.last();
}

// The analysers are remade straight after the deletion, since the one for this mesh would
// otherwise go on pointing at freed vertices.
void printableObject::deleteLastMesh()
{
    if (m_meshes.isEmpty())
        return;
    delete m_meshes.takeLast();
    refreshSupportHelpers();
}

// While support editing is open there is one analyser per mesh, each reading
// its mesh's vertices: a change of the mesh list must not leave one reading a
// deleted mesh.
void printableObject::refreshSupportHelpers()
{
    if (!m_supportHelpers.isEmpty())
        updateSupportHelper(true);
}

// Analysers that no longer see what the meshes hold are made again: after a
// rotation, a scale or a change of the vertex count (a split shown or undone).
void printableObject::refreshStaleSupportHelpers()
{
    if (m_supportHelpers.isEmpty())
        return;
    bool stale = m_bSupportHelpersStale || m_supportHelpers.size() != m_meshes.size();
    for (int i = 0; !stale && i < m_meshes.size(); ++i) {
        const mesh *m = m_meshes.at(i);
        // The count in use can differ from the length of the placed array, so the smaller one is
        // the readable range. An analyser's count is compared in whole triangles: with 10 usable
        // vertices it should report 9. Comparing with 10 would make it look stale on every
        // request.
        const int used = std::min(m->getVertexCount(), m->getTransformedVertexes()->size());
        stale = m_supportHelpers.at(i)->getVertexCount() != used - used % 3;
    }
    if (stale)
        updateSupportHelper(true);
}

// Takes over the transform, the bounds and the file name, but not the identifier, the colour or
// the columns. Only the last mesh of the source is copied, into the last mesh here. The bounds are
// still those of the whole source when from and to select a part, which is why fitBoundsToVertices
// follows such a copy.
void printableObject::copyObject(printableObject *source, int from, int to)
{
    if (!source)
        return;
    m_minimum = source->m_minimum;
    m_maximum = source->m_maximum;
    m_size = source->m_size;
    m_initSize = source->m_initSize;
    m_drawOffset = source->m_drawOffset;
    m_fBoundaryCircle = source->m_fBoundaryCircle;
    m_rotationMatrix = source->m_rotationMatrix;
    m_scaleMatrix = source->m_scaleMatrix;
    m_rotation = source->m_rotation;
    m_position = source->m_position;
    m_scale = source->m_scale;
    m_placedAt = source->m_placedAt;
    m_sFileName = source->m_sFileName;
    mesh *target = getLastMesh();
    if (!target)
        target = createNewMesh();
    if (mesh *last = source->getLastMesh())
        target->copyMesh(last, from, to);
}

void printableObject::setPosition(float x, float y, bool apply)
{
    // Height is not a setting: z stays 0, and processMatrix uses it to put the lowest point on the
    // platform.
    m_position = glm::vec3(x, y, 0.0f);
    if (apply)
        processMatrix(true);
}

void printableObject::getPosition(float *x, float *y) const
{
    put(x, m_position.x);
    put(y, m_position.y);
}

// An unknown axis letter changes no angle, yet the matrix is still rebuilt and applied as asked.
void printableObject::setRotation(float degrees, char axis, bool apply)
{
    switch (axis) {
    case 'X':
    case 'x':
        m_rotation.x = degrees * kDegreesToRadians;
        break;
    case 'Y':
    case 'y':
        m_rotation.y = degrees * kDegreesToRadians;
        break;
    case 'Z':
    case 'z':
        m_rotation.z = degrees * kDegreesToRadians;
        break;
    default:
        break;
    }
    setRotation(apply);
}

void printableObject::setRotation(float x, float y, float z, bool apply)
{
    m_rotation = glm::vec3(x, y, z) * kDegreesToRadians;
    setRotation(apply);
}

void printableObject::setRotation(bool apply)
{
    // The matrix is made from the angles alone, so a turn that only the matrix carried, as after
    // layFlat, is dropped here. setRotationState exists to avoid that.
    m_rotationMatrix = glm::mat4_cast(glm::quat(m_rotation));
    if (apply)
        processMatrix(false);
}

void printableObject::getRotation(float *x, float *y, float *z) const
{
    // Rounding hides the error of the trip through radians, but also drops fractions: 22.6 degrees
    // reads as 23. Feeding these values back into setRotation therefore does not reproduce the
    // exact rotation.
    put(x, std::round(m_rotation.x * kRadiansToDegrees));
    put(y, std::round(m_rotation.y * kRadiansToDegrees));
    put(z, std::round(m_rotation.z * kRadiansToDegrees));
}

void printableObject::setRotationState(const RotationState &state, bool apply)
{
    // The matrix is stored as given instead of going through setRotation, which would rebuild it
    // from the angles and lose any extra turn.
    m_rotation = state.radians;
    m_rotationMatrix = state.matrix;
    if (apply)
        processMatrix(false);
}

void printableObject::rebuildScaleMatrix()
{
    m_scaleMatrix = glm::mat4(1.0f);
    m_scaleMatrix[0][0] = m_scale.x;
    m_scaleMatrix[1][1] = m_scale.y;
    m_scaleMatrix[2][2] = m_scale.z;
}

// With uniform set, the axis letter is ignored and the value goes to all three axes. Otherwise the
// other two axes keep their scale.
void printableObject::setScale(float value, char axis, bool uniform, bool apply)
{
    if (uniform) {
        setScale(value, value, value, apply);
        return;
    }
    switch (axis) {
    case 'X':
    case 'x':
        m_scale.x = value;
        break;
    case 'Y':
    case 'y':
        m_scale.y = value;
        break;
    case 'Z':
    case 'z':
        m_scale.z = value;
        break;
    default:
        break;
    }
    rebuildScaleMatrix();
    if (apply)
        processMatrix(false);
}

void printableObject::setScale(float x, float y, float z, bool apply)
{
    m_scale = glm::vec3(x, y, z);
    rebuildScaleMatrix();
    if (apply)
        processMatrix(false);
}

void printableObject::getScale(float *x, float *y, float *z) const
{
    put(x, m_scale.x);
    put(y, m_scale.y);
    put(z, m_scale.z);
}

void printableObject::resetScale()
{
    setScale(1.0f, 1.0f, 1.0f, true);
}

void printableObject::resetRotation()
{
    setRotation(0.0f, 0.0f, 0.0f, true);
}

// The steps depend on their order: the matrices are applied first, the result is measured, and
// only then can the offset to the wanted position be known. translateOnly skips the matrices, so a
// rotation or scale recorded without apply stays pending through a plain move.
void printableObject::processMatrix(bool translateOnly)
{
    if (m_meshes.isEmpty())
        return;
    if (!translateOnly)
        for (mesh *m : qAsConst(m_meshes))
            m->applyMatrix(&m_rotationMatrix, &m_scaleMatrix);

    measurePlaced();

    // The draw offset is the box centre in x and y and the lowest z. For a box from x 10 to 30, y
    // 0 to 20 with its bottom at 5 it is (20, 10, 5); a position of (100, 50, 0) then gives a
    // translation of (80, 40, -5). The stored minimum and maximum are measured before this
    // translation, so after the pass their differences hold but their absolute values are those
    // from before the move.
    const glm::vec3 translation = m_position - m_drawOffset;
    for (mesh *m : qAsConst(m_meshes))
        m->translateMesh(translation);

    // Columns follow the change of placement: a move takes them along, a
    // re-transform where the object stays leaves them where they stand.
    const glm::vec2 shift
        = translateOnly ? glm::vec2(translation) : glm::vec2(m_position) - m_placedAt;
    if (shift != glm::vec2(0.0f))
        for (CSupportObject *column : qAsConst(m_supports))
            column->setPosition(shift.x, shift.y);
    // Recorded after the columns have moved, so the next full pass shifts them only by what
    // changed since. A position stored without apply is caught up by that same difference.
    m_placedAt = glm::vec2(m_position);

    // The overhang analysers follow a move; a re-transform makes them stale.
    if (translateOnly) {
        for (CSupportHelper *helper : qAsConst(m_supportHelpers))
            helper->moveBy(glm::vec2(translation));
    } else if (!m_supportHelpers.isEmpty()) {
        m_bSupportHelpersStale = true;
    }
}

// Bounds, size and centre of the placed vertices in use.
void printableObject::measurePlaced()
{
    // Opposite infinities let the first vertex set both corners. With no vertex at all they would
    // remain, and infinite bounds would spread into every later translation, so an empty object
    // gets zero bounds.
    glm::vec3 lo(INFINITY), hi(-INFINITY);
    bool any = false;
    for (mesh *m : qAsConst(m_meshes)) {
        const int count = qMin(m->getVertexCount(), m->getTransformedVertexes()->size());
        const glm::vec3 *v = m->getTransformedVertexes()->constData();
        for (int i = 0; i < count; ++i) {
            lo = glm::min(lo, v[i]);
            hi = glm::max(hi, v[i]);
        }
        any = any || count > 0;
    }
    if (!any)
        lo = hi = glm::vec3(0.0f);
    m_minimum = lo;
    m_maximum = hi;
    m_size = glm::abs(hi - lo);
    // z takes the lowest value, not the middle: subtracting it stands the object on the platform
    // instead of sinking half of it.
    m_drawOffset = glm::vec3((hi.x + lo.x) / 2.0f, (hi.y + lo.y) / 2.0f, lo.z);
    // Half the diagonal of the box in all three dimensions, height included: a size of 20 x 40 x
    // 40 has a diagonal of 60 and gives 30.
    m_fBoundaryCircle = glm::length(m_size) / 2.0f;
}

// The initial size comes from the untransformed vertices, while the bounds come from the placed
// ones, so the two must be measured separately. No matrix is applied; the placed vertices are
// taken as they are.
void printableObject::fitBoundsToVertices(bool moveVertices)
{
    glm::vec3 lo(INFINITY), hi(-INFINITY);
    bool any = false;
    for (mesh *m : qAsConst(m_meshes)) {
        const int count = qMin(m->getVertexCount(), m->getInitVertexes()->size());
        const glm::vec3 *v = m->getInitVertexes()->constData();
        for (int i = 0; i < count; ++i) {
            lo = glm::min(lo, v[i]);
            hi = glm::max(hi, v[i]);
        }
        any = any || count > 0;
    }
    m_initSize = any ? glm::abs(hi - lo) : glm::vec3(0.0f);
    if (moveVertices)
        processMatrix(true);
    else
        measurePlaced();
}

void printableObject::postProcessAfterLoad()
{
    glm::vec3 lo(INFINITY), hi(-INFINITY);
    bool any = false;
    for (mesh *m : qAsConst(m_meshes)) {
        m->calculateNormals();
        for (const glm::vec3 &v : qAsConst(*m->getInitVertexes())) {
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
            any = true;
        }
    }
    if (!any)
        lo = hi = glm::vec3(0.0f);
    // The initial box centre becomes the position, so an unrotated, unscaled model keeps the x and
    // y its file gave it and only drops or rises to z = 0.
    m_initSize = glm::abs(hi - lo);
    m_position = glm::vec3((hi.x + lo.x) / 2.0f, (hi.y + lo.y) / 2.0f, 0.0f);
    // Set before the pass so that the column shift comes out as zero: columns already attached are
    // not dragged by the difference from an earlier position.
    m_placedAt = glm::vec2(m_position);
    processMatrix(false);
}

void printableObject::getSize(float *x, float *y, float *z) const
{
    put(x, m_size.x);
    put(y, m_size.y);
    put(z, m_size.z);
}

void printableObject::getInitSize(float *x, float *y, float *z) const
{
    put(x, m_initSize.x);
    put(y, m_initSize.y);
    put(z, m_initSize.z);
}

void printableObject::getMinimum(float *x, float *y, float *z) const
{
    put(x, m_minimum.x);
    put(y, m_minimum.y);
    put(z, m_minimum.z);
}

void printableObject::getMaximum(float *x, float *y, float *z) const
{
    put(x, m_maximum.x);
    put(y, m_maximum.y);
    put(z, m_maximum.z);
}

void printableObject::getDrawOffset(float *x, float *y, float *z) const
{
    put(x, m_drawOffset.x);
    put(y, m_drawOffset.y);
    put(z, m_drawOffset.z);
}

void printableObject::getMatrix(float *values) const
{
    if (!values)
        return;
    // glm indexes the column first, so values[1] is the second row of the first column. The
    // caller's array must hold nine floats.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            values[3 * c + r] = m_rotationMatrix[c][r];
}

// Positions count from the middle of the platform. Each limit is the scale at which one side, or
// the top, reaches its edge, and the smallest usable one wins. With a platform 200 wide, x = 20
// and an unscaled width of 40, the right side allows (100 - 20) / 20 = 4 and the left (100 + 20) /
// 20 = 6, so 4 counts.
void printableObject::scaleUpTo(float *platform)
{
    if (!platform)
        return;
    const glm::vec3 previous = m_scale;
    // Measured at scale 1, so the limits are absolute factors and not multiples of the scale in
    // force.
    setScale(1.0f, 1.0f, 1.0f, true);
    const float w = platform[0], d = platform[1], h = platform[2];
    const float hx = (m_maximum.x - m_minimum.x) / 2.0f;
    const float hy = (m_maximum.y - m_minimum.y) / 2.0f;
    const float limits[5] = { (w / 2.0f - m_position.x) / hx, (d / 2.0f - m_position.y) / hy,
                              (w / 2.0f + m_position.x) / hx, (d / 2.0f + m_position.y) / hy,
                              h / (m_maximum.z - m_minimum.z) };
    // An object off-centre or past an edge gives limits of zero or less, a flat
    // one infinite ones: only positive finite limits can scale it.
    bool found = false;
    float factor = 1.0f;
    for (float limit : limits) {
        if (!(limit > 0.0f) || !std::isfinite(limit))
            continue;
        // The found flag lets the first usable limit replace the starting 1 even when it is
        // larger; comparing with 1 alone could only ever shrink the object.
        if (!found || limit < factor) {
            factor = limit;
            found = true;
        }
    }
    if (!found) {
        qDebug() << Q_FUNC_INFO << "no room to scale into; the scale is kept";
        setScale(previous.x, previous.y, previous.z, true);
        return;
    }
    setScale(factor, factor, factor, true);
}

// Works from the first mesh only and looks for shallow directions away from the lowest vertex,
// first in the x-z plane and then in y-z. The angles are written in degrees only on the measuring
// path that runs to the end. With apply, or when no direction is found, x, y and z stay untouched,
// so callers should preset them.
void printableObject::layFlat(bool apply, float *x, float *y, float *z)
{
    mesh *first = getMeshByInd(0);
    if (!first || first->getInitVertexes()->isEmpty()) {
        qDebug() << Q_FUNC_INFO << "no vertex to lay flat";
        return;
    }
    const QVector<glm::vec3> &initial = *first->getInitVertexes();
    glm::vec3 lowest = initial[0];
    for (int i = 1; i < initial.size(); ++i)
        if (initial[i].z < lowest.z)
            lowest = initial[i];
    const glm::vec3 saved = m_rotation;

    float best = 1.0f;
    float towardX = 1.0f;
    bool found = false;
    for (const glm::vec3 &v : initial) {
        const glm::vec3 d = v - lowest;
        // Vertices nearer than 5 units are passed over, as so short a distance says little about
        // the slope of a whole face.
        if (glm::length(d) < 5.0f)
            continue;
        // The sine of the slope against the x axis; the smallest magnitude wins. A direction of
        // (8, 0, 6) gives 0.6 and (12, 0, 5) gives about 0.385, so the second is chosen, a turn of
        // about 22.6 degrees. A direction purely along y divides zero by zero, and the resulting
        // NaN fails the comparison and is skipped.
        const float r = d.z / std::sqrt(d.x * d.x + d.z * d.z);
        if (std::fabs(r) < std::fabs(best)) {
            best = r;
            towardX = d.x < 0.0f ? -1.0f : 1.0f;
            found = true;
        }
    }
    if (!found) {
        qDebug() << Q_FUNC_INFO << "return 1";
        return;
    }
    const float a1 = -std::asin(best);
    // The slope ratio has no sign of x: a direction rising toward -x needs the
    // opposite turn, or the tilt would double instead of vanish.
    m_rotation = glm::vec3(0.0f, towardX * std::asin(best), 0.0f);
    // Applied even when only measuring, because the second search reads the placed vertices and
    // needs the first turn in them.
    setRotation(true);

    float best2 = 1.0f;
    glm::vec3 chosen(0.0f);
    found = false;
    const QVector<glm::vec3> &placed = *first->getTransformedVertexes();
    for (int i = 0; i < first->getVertexCount() && i < placed.size(); ++i) {
        const glm::vec3 d = placed[i] - lowest;
        const float length = std::sqrt(d.y * d.y + d.z * d.z);
        if (length < 5.0f)
            continue;
        const float r = d.z / length;
        if (std::fabs(r) < std::fabs(best2)) {
            best2 = r;
            chosen = d;
            found = true;
        }
    }
    if (!found) {
        qDebug() << Q_FUNC_INFO << "return2";
        // Measuring must not change the object.
        if (!apply) {
            m_rotation = saved;
            setRotation(true);
        }
        return;
    }
    float a2 = std::asin(best2);
    if (chosen.y < 0.0f)
        a2 = -a2;
    qDebug() << Q_FUNC_INFO << "lay flat angles" << a1 * 180.0f / 3.14f << a2 * 180.0f / 3.14f;

    if (apply) {
        // The matrix keeps the levelling rotation while the angles read zero.
        m_rotation = glm::vec3(0.0f);
        return;
    }
    m_rotation = saved;
    setRotation(true);
    put(x, 180.0f * a1 / 3.14159f);
    put(y, 180.0f * a2 / 3.14159f);
    put(z, 0.0f);
}

// Always discards the old analysers first, so calling it with true is also the way to renew them.
// Their order matches the mesh list, which refreshStaleSupportHelpers relies on when it compares
// them by index.
void printableObject::updateSupportHelper(bool build)
{
    while (!m_supportHelpers.isEmpty())
        delete m_supportHelpers.takeLast();
    m_bSupportHelpersStale = false;
    if (!build)
        return;
    // Only the vertices in use: a split object keeps its other parts' vertices
    // hidden behind its vertex count.
    for (mesh *m : qAsConst(m_meshes))
        m_supportHelpers.append(
            new CSupportHelper(m->getTransformedVertexes(), m->getVertexCount()));
}

void printableObject::createAllSupport(profile *settingsProfile)
{
    createAllSupport(settingsProfile ? settingsProfile->getSupportSettings() : nullptr);
}

// Adds to the columns already standing and does not clear them. Without analysers, that is before
// updateSupportHelper(true), it creates nothing.
void printableObject::createAllSupport(const supportSettings *settings)
{
    if (!settings)
        return;
    refreshStaleSupportHelpers();
    const float distance = float(settings->DistanceBetweenRod);
    for (CSupportHelper *helper : qAsConst(m_supportHelpers)) {
        QVector<glm::vec4> points;
        helper->getAllSupportsCoordinates(&points, distance, 0.0f, 0.0f);
        for (const glm::vec4 &point : qAsConst(points))
            createSupport(point, settings);
    }
}

CSupportObject *printableObject::createSupport(const glm::vec4 &point, profile *settingsProfile)
{
    return createSupport(point, settingsProfile ? settingsProfile->getSupportSettings() : nullptr);
}

// In the point, x and y are platform coordinates, z is the top of the column and w its foot. The
// column stores its place relative to the object: a point at (105, 52) under an object at (100,
// 50) becomes (5, 2). Null settings mean default ones. The object owns the column, and the
// returned pointer is valid until it is removed.
CSupportObject *printableObject::createSupport(const glm::vec4 &point,
                                               const supportSettings *settings)
{
    supportSettings copy = settings ? *settings : supportSettings();
    const glm::vec2 position(m_position);
    auto *column
        = new CSupportObject(position, glm::vec2(point) - position, point.z, point.w, &copy);
    m_supports.append(column);
    return column;
}

CSupportObject *printableObject::createSupport(float x, float y, float z, profile *settingsProfile)
{
    return createSupport(x, y, z,
                         settingsProfile ? settingsProfile->getSupportSettings() : nullptr);
}

CSupportObject *printableObject::createSupport(float x, float y, float z,
                                               const supportSettings *settings)
{
    refreshStaleSupportHelpers();
    for (CSupportHelper *helper : qAsConst(m_supportHelpers)) {
        // A fresh point for each analyser, since the call works on it in place. The first analyser
        // that finds a rod decides; if none does, no column is made and the result is null.
        glm::vec4 point(x, y, z, 0.0f);
        if (helper->getRodCoordinates(&point))
            return createSupport(point, settings);
    }
    return nullptr;
}

// Takes the first analyser that succeeds. On false, out may already have been overwritten by the
// attempts, so its content must not be used.
bool printableObject::getRodCoordinates(float x, float y, float z, glm::vec4 *out)
{
    if (!out)
        return false;
    refreshStaleSupportHelpers();
    for (CSupportHelper *helper : qAsConst(m_supportHelpers)) {
        *out = glm::vec4(x, y, z, 0.0f);
        if (helper->getRodCoordinates(out))
            return true;
    }
    return false;
}

bool printableObject::getRodAbove(float x, float y, float z, glm::vec4 *out)
{
    if (!out)
        return false;
    refreshStaleSupportHelpers();
    bool found = false;
    for (const CSupportHelper *helper : qAsConst(m_supportHelpers)) {
        glm::vec4 rod(x, y, z, 0.0f);
        // All analysers are asked, since another mesh may hang lower: with overhangs at 30 and 12
        // the rod ends at 12. Unlike in getRodCoordinates, out is written only on success.
        if (helper->getRodAbove(&rod) && (!found || rod.z < out->z)) {
            *out = rod;
            found = true;
        }
    }
    return found;
}

// The four lists run in parallel, one index per column, and the shortest limits how many are made.
// The relative places count from the given position, not from this object's own. New columns are
// also appended to out when it is given, but remain owned here.
void printableObject::restoreSupport(glm::vec2 position, QVector<glm::vec2> *relatives,
                                     QVector<float> *tops, QVector<float> *feet,
                                     QVector<supportSettings> *settings,
                                     QVector<CSupportObject *> *out)
{
    if (!relatives || !tops || !feet || !settings)
        return;
    const int count = std::min({ relatives->size(), tops->size(), feet->size(), settings->size() });
    for (int i = 0; i < count; ++i) {
        supportSettings copy = settings->at(i);
        auto *column
            = new CSupportObject(position, relatives->at(i), tops->at(i), feet->at(i), &copy);
        m_supports.append(column);
        if (out)
            out->append(column);
    }
}

void printableObject::copySupport(printableObject *source)
{
    if (!source || source == this)
        return;
    QVector<glm::vec2> relatives;
    QVector<float> tops, feet;
    QVector<supportSettings> settings;
    for (CSupportObject *column : qAsConst(source->m_supports)) {
        relatives.append(column->getSupportPos());
        tops.append(column->getLength());
        feet.append(column->getZ0());
        settings.append(*column->getSupportSettings());
    }
    // Built from the source's position, so the copies stand exactly where the source's columns
    // stand, whatever this object's position is.
    restoreSupport(glm::vec2(source->m_position), &relatives, &tops, &feet, &settings);
}

// Looks the pointer up without reading through it and ignores a column that is not in the list, so
// such a column is not deleted.
void printableObject::removeSupport(CSupportObject *column)
{
    const int index = m_supports.indexOf(column);
    if (index < 0)
        return;
    delete m_supports.takeAt(index);
}

void printableObject::removeAllSupport()
{
    while (!m_supports.isEmpty())
        delete m_supports.takeLast();
}

CSupportObject *printableObject::getSupportObjByInd(int index) const
{
    if (index < 0 || index >= m_supports.size())
        return nullptr;
    return m_supports.at(index);
}

CSupportObject *printableObject::getSupportObjByID(int id) const
{
    for (CSupportObject *column : m_supports) {
        if (column->getID() == id)
            return column;
    }
    return nullptr;
}

int printableObject::takeSupport(CSupportObject *column)
{
    const int index = m_supports.indexOf(column);
    if (index >= 0)
        m_supports.removeAt(index);
    return index;
}

// A column already in the list is refused, as a second entry would be deleted twice.
void printableObject::insertSupport(int index, CSupportObject *column)
{
    if (!column || m_supports.contains(column))
        return;
    // Columns follow every placement change of their object; one that was
    // away while the object moved catches up now.
    const glm::vec2 shift = m_placedAt - column->getModelPos();
    // A column taken at (10, 0) and returned after the object moved to (25, 0) is shifted by (15,
    // 0).
    if (shift != glm::vec2(0.0f))
        column->setPosition(shift.x, shift.y);
    // Clamping also covers an index from before other columns were removed: 5 in a list of two
    // appends at the end.
    m_supports.insert(qBound(0, index, m_supports.size()), column);
}

bool printableObject::saveSupportToFile(const QString &fileName) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug() << Q_FUNC_INFO << fileName + " doesn't exist";
        return false;
    }
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    // Applies to float and double alike, four bytes each. With the shape number, an entry is five
    // values plus six settings, 11 x 4 = 44 bytes, which must stay equal to kSupportEntryBytes.
    // The byte order and precision must also match those in readSupportFile.
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    out << m_position.x << m_position.y << qint32(m_supports.size());
    for (const CSupportObject *column : m_supports) {
        const supportSettings &s = *column->getSupportSettings();
        out << column->getSupportPos().x << column->getSupportPos().y << column->getLength()
            << column->getZ0() << qint32(s.SectionalShape);
        // Single precision: the stream narrows the doubles.
        out << s.BaseDiameter << s.BaseHeight << s.HeadDiameter << s.HeadHeight << s.RodDiameter
            << s.DistanceBetweenRod;
    }
    // The status is tested first, so after a failed write commit is not reached and the existing
    // file stays in place.
    if (out.status() != QDataStream::Ok || !file.commit()) {
        qDebug() << Q_FUNC_INFO << "could not write" << fileName << file.errorString();
        return false;
    }
    return true;
}

bool printableObject::restoreSupportFromFile(const QString &fileName)
{
    // Runs in the model loader's worker: nothing may escape it.
    try {
        return readSupportFile(fileName);
    } catch (const std::bad_alloc &) {
        qDebug() << Q_FUNC_INFO << "Could not allocate memory for the columns of" << fileName;
        return false;
    }
}

// Values are collected in local lists and passed to restoreSupport only after the whole file has
// been checked, so a bad last entry leaves the object as it was. A file with a count of zero is
// valid: it adds nothing and returns true.
bool printableObject::readSupportFile(const QString &fileName)
{
    QFile file(fileName);
    QString refused;
    if (!RegularFile::open(file, &refused)) {
        qDebug() << Q_FUNC_INFO << (refused.isEmpty() ? fileName + " doesn't exist" : refused);
        return false;
    }
    // A damaged file adds nothing rather than columns made of zeros.
    const qint64 size = file.size();
    QDataStream in(&file);
    in.setByteOrder(QDataStream::LittleEndian);
    in.setFloatingPointPrecision(QDataStream::SinglePrecision);
    float px = 0, py = 0;
    qint32 count = 0;
    in >> px >> py >> count;
    if (in.status() != QDataStream::Ok) {
        qDebug() << Q_FUNC_INFO << fileName << "is too short for a support file";
        return false;
    }
    // The size must match the count exactly: trailing bytes mean the file is not what it claims.
    if (count < 0 || size != 12 + qint64(count) * kSupportEntryBytes) {
        // Three columns need exactly 12 + 3 x 44 = 144 bytes. The product is formed in 64 bits
        // because a large count would overflow 32 and could match a small file by accident.
        qDebug() << Q_FUNC_INFO << fileName << "is damaged: its size does not match" << count
                 << "columns";
        return false;
    }
    // Checked before the loop, so an oversized count costs neither reading nor list memory.
    if (count > kMaxSupportColumns) {
        qDebug() << Q_FUNC_INFO << fileName << "announces" << count << "columns, more than the"
                 << kMaxSupportColumns << "a model can carry";
        return false;
    }
    QVector<glm::vec2> relatives;
    QVector<float> tops, feet;
    QVector<supportSettings> settings;
    for (qint32 i = 0; i < count; ++i) {
        float x, y, top, foot;
        qint32 shape;
        double values[6];
        in >> x >> y >> top >> foot >> shape;
        for (double &value : values)
            in >> value;
        bool finite = plausible(x) && plausible(y) && plausible(top) && plausible(foot);
        for (double value : values)
            finite = finite && plausible(value);
        // Both tests are needed: a failed read can leave harmless-looking zeros that pass the
        // range check, while a complete read can still deliver NaN or huge numbers.
        if (in.status() != QDataStream::Ok || !finite) {
            qDebug() << Q_FUNC_INFO << fileName << "is damaged at column" << i;
            return false;
        }
        supportSettings s;
        s.SectionalShape = shape;
        s.BaseDiameter = values[0];
        s.BaseHeight = values[1];
        s.HeadDiameter = values[2];
        s.HeadHeight = values[3];
        s.RodDiameter = values[4];
        s.DistanceBetweenRod = values[5];
        relatives.append(glm::vec2(x, y));
        tops.append(top);
        feet.append(foot);
        settings.append(s);
    }
    // The position from the head is judged last, but still before any column is created.
    if (!plausible(px) || !plausible(py)) {
        qDebug() << Q_FUNC_INFO << fileName << "is damaged: bad position";
        return false;
    }
    restoreSupport(glm::vec2(px, py), &relatives, &tops, &feet, &settings);
    return true;
}
