/*
 * Holds the objects on the platform, owns them and arranges them by their rectangular footprints.
 * A new object goes through a search for a free spot, a few push-apart steps and centring, and the
 * result is undone when it drives others off the platform. Positions are changed through place()
 * alone, which moves the vertices at once or, during a batch, leaves them for the end. The search,
 * the push and the hit test share one spacing rule, so a change to it must be made in all three.
 * StartSlicer is the request for new slicing, and temporary files are deleted when removal leaves
 * the list empty.
 */
#include "scene.h"

#include "cglobalsettings.h"
#include "printableobject.h"

#include <QDebug>
#include <QDir>
#include <QThread>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace {

glm::vec2 positionOf(const printableObject *o)
{
    float x = 0.0f, y = 0.0f;
    o->getPosition(&x, &y);
    return glm::vec2(x, y);
}

glm::vec2 sizeOf(const printableObject *o)
{
    float x = 0.0f, y = 0.0f;
    o->getSize(&x, &y, nullptr);
    return glm::vec2(x, y);
}

// Pushing stops after this many passes even when pairs still overlap.
constexpr int kMaxPushPasses = 11;

} // namespace

scene::scene(QObject *parent) : QObject(parent) { }

scene::~scene()
{
    // Each pointer leaves the list before its object is destroyed, so the list holds no dangling
    // pointer meanwhile.
    while (!m_objects.isEmpty())
        delete m_objects.takeLast();
}

printableObject *scene::createNewObject(const QString &fileName)
{
    return new printableObject(fileName);
}

void scene::deleteNewObject(printableObject *obj)
{
    delete obj;
}

// Works by trial: the positions are noted, the newcomer is placed, and up to two earlier states
// are restored if others end up off the platform. A null object is ignored, and with noPlace the
// object is only listed, without a slicing request.
void scene::appendNewObject(printableObject *obj, bool noPlace)
{
    if (!obj)
        return;
    if (noPlace) {
        m_objects.append(obj);
        return;
    }
    const auto positions = [this] {
        QVector<glm::vec2> all;
        for (printableObject *o : qAsConst(m_objects))
            all << positionOf(o);
        return all;
    };
    // Goes by the length of the snapshot. One taken before the append is one entry shorter than
    // the list, so it leaves the newcomer, which is last, where it is. This relies on the list
    // order staying the same in between.
    const auto putBack = [this](const QVector<glm::vec2> &at) {
        for (int i = 0; i < at.size(); ++i)
            place(m_objects.at(i), at[i].x, at[i].y);
    };
    const QVector<glm::vec2> before = positions();
    // Noted beforehand so that only objects that stood on the platform count as driven off; one
    // that was already outside does not.
    QVector<bool> wasOn;
    for (printableObject *o : qAsConst(m_objects))
        wasOn << checkPlatform(o);
    const auto drivesOff = [&] {
        for (int i = 0; i < wasOn.size(); ++i) {
            if (wasOn[i] && !checkPlatform(m_objects.at(i)))
                return true;
        }
        return false;
    };
    // The search must come before the append: it tests against every listed object and would
    // otherwise find the newcomer in its own way.
    findFreePositionFor(obj);
    m_objects.append(obj);
    pushFree(false);
    const QVector<glm::vec2> pushed = positions();
    centerAll();
    if (!drivesOff())
        return;
    // A model already off the platform (one waiting beside it) widens the
    // arrangement, and centring that drives the others off: uncentred, the
    // newcomer may still have its room on the platform.
    putBack(pushed);
    // drivesOff() covers only the objects listed earlier, so the newcomer needs its own test here.
    if (!drivesOff() && checkPlatform(obj))
        return;
    // No room for it among them: they stay where they stood and it waits
    // beside the platform, left out of the print like any model off it.
    putBack(before);
    setAside(obj);
}

void scene::setAside(printableObject *obj)
{
    const glm::vec2 size = sizeOf(obj);
    // Starts at the platform's right edge and moves out to the rightmost edge of the other
    // objects. With the default 1000 wide platform, a clearance of 18 and nothing further out, a
    // 40 wide object gets its centre at 500 + 18 + 20 = 538.
    float right = m_machineSize.x / 2.0f;
    for (printableObject *o : qAsConst(m_objects)) {
        if (o != obj)
            right = std::max(right, positionOf(o).x + sizeOf(o).x / 2.0f);
    }
    place(obj, right + m_sizeOffsets.x + m_headClearance.x + size.x / 2.0f, 0.0f);
}

void scene::appendNewObjects(const QVector<printableObject *> &objects)
{
    // While this is set, place() only records positions and pushFree() only notes that slicing is
    // wanted. Searching and pushing still work, as they read positions and sizes, not vertices.
    m_bDeferMoves = true;
    m_bSlicingAsked = false;
    // Every object appended is laid out at the end, moved or not.
    m_movedLater = objects;
    for (printableObject *obj : objects)
        appendNewObject(obj, false);
    m_bDeferMoves = false;
    // Each object's vertices move on their own: a few objects at a time side by side.
    const int moved = m_movedLater.size();
    // The threads read through this plain pointer, so the list must not change until they are
    // joined.
    printableObject *const *list = m_movedLater.constData();
    auto move = [list](int first, int end) {
        for (int i = first; i < end; ++i)
            list[i]->processMatrix(true);
    };
    // One slice per eight objects, at most four and no more than the ideal thread count. With 20
    // objects and 8 threads this gives 2 slices: a helper takes 10 to 19 and this thread 0 to 9.
    // Fewer than 16 objects are done without helpers.
    const int slices = std::max(1, std::min({ moved / 8, QThread::idealThreadCount(), 4 }));
    std::vector<std::thread> helpers;
    // Each slice ends where the next begins, so the integer division leaves no object out. No
    // object may be listed twice, or two threads could work on it at once.
    for (int k = 1; k < slices; ++k)
        helpers.emplace_back(move, moved * k / slices, moved * (k + 1) / slices);
    move(0, moved / slices);
    for (std::thread &t : helpers)
        t.join();
    m_movedLater.clear();
    // Asked for only now, when the vertices have caught up with the positions.
    if (m_bSlicingAsked && !m_objects.isEmpty())
        emit StartSlicer();
}

void scene::place(printableObject *obj, float x, float y)
{
    if (!m_bDeferMoves) {
        obj->setPosition(x, y, true);
        return;
    }
    obj->setPosition(x, y, false);
    // An object may be pushed and centred many times in a batch but needs just one entry, since
    // its last position is what counts.
    if (!m_movedLater.contains(obj))
        m_movedLater.append(obj);
}

printableObject *scene::getObjectByInd(int index) const
{
    return (index >= 0 && index < m_objects.size()) ? m_objects.at(index) : nullptr;
}

printableObject *scene::getObjectByID(int id) const
{
    for (printableObject *o : m_objects) {
        if (o->getID() == id)
            return o;
    }
    return nullptr;
}

void scene::setMachineSize(float width, float depth, float height)
{
    m_machineSize = glm::vec3(width, depth, height);
}

void scene::getMachineSize(float *width, float *depth, float *height) const
{
    if (width)
        *width = m_machineSize.x;
    if (depth)
        *depth = m_machineSize.y;
    if (height)
        *height = m_machineSize.z;
}

// This is half the machine size, the centre as measured from a corner: 500 and 300 for a 1000 by
// 600 platform. Object positions use another origin, the centre itself.
void scene::getMachineCenterCoords(float *x, float *y) const
{
    if (x)
        *x = m_machineSize.x / 2.0f;
    if (y)
        *y = m_machineSize.y / 2.0f;
}

void scene::setSizeOffsets(float x, float y)
{
    m_sizeOffsets = glm::vec3(x, y, 0.0f);
}

void scene::getSizeOffsets(float *x, float *y) const
{
    if (x)
        *x = m_sizeOffsets.x;
    if (y)
        *y = m_sizeOffsets.y;
}

void scene::setHeadSize(float a, float b, float c, float d, float gantry)
{
    m_headClearance.x = std::min(a, b);
    m_headClearance.y = std::min(c, d);
    m_fGantryHeight = gantry;
}

void scene::getObjectExtend(float *x, float *y) const
{
    if (x)
        *x = m_sizeOffsets.x + m_headClearance.x;
    if (y)
        *y = m_sizeOffsets.y + m_headClearance.y;
}

// Two footprints hit when they are too close on both axes at once. The clearance is added once per
// pair, not per object: two 20 wide objects with a clearance of 18 need 38 between their centres
// on one axis. The comparison is strict, so exactly 38 is no hit.
bool scene::hitsAt(const glm::vec2 &pos, const glm::vec2 &size, printableObject *other) const
{
    const glm::vec2 po = positionOf(other);
    const glm::vec2 so = sizeOf(other);
    return std::fabs(pos.x - po.x) < (size.x + so.x) / 2.0f + m_sizeOffsets.x + m_headClearance.x
        && std::fabs(pos.y - po.y) < (size.y + so.y) / 2.0f + m_sizeOffsets.y + m_headClearance.y;
}

bool scene::checkHit(printableObject *a, printableObject *b) const
{
    // An object has no distance to itself and would otherwise count as a hit.
    if (a == b)
        return false;
    return hitsAt(positionOf(a), sizeOf(a), b);
}

// Positions are footprint centres, so half the size is taken to each side. On a 200 wide platform
// a 40 wide object fits with its centre from -80 to 80.
bool scene::footprintOn(const printableObject *obj, float width, float depth)
{
    const glm::vec2 p = positionOf(obj);
    const glm::vec2 s = sizeOf(obj);
    const float w = width / 2.0f, d = depth / 2.0f;
    return -w <= p.x - s.x / 2.0f && p.x + s.x / 2.0f <= w && -d <= p.y - s.y / 2.0f
        && p.y + s.y / 2.0f <= d;
}

bool scene::fitsMachine(const printableObject *obj, const glm::vec3 &machine)
{
    float height = 0.0f;
    obj->getSize(nullptr, nullptr, &height);
    return footprintOn(obj, machine.x, machine.y) && height <= machine.z;
}

bool scene::checkPlatform(printableObject *obj) const
{
    return footprintOn(obj, m_machineSize.x, m_machineSize.y);
}

bool scene::isPrintable(printableObject *obj) const
{
    return fitsMachine(obj, m_machineSize);
}

// Tries the eight spots around each listed object and takes the free one nearest the centre.
// Whether that spot lies on the platform is not looked at here; appendNewObject() judges that
// afterwards. In an empty scene the object is not moved.
void scene::findFreePositionFor(printableObject *obj)
{
    if (!obj || m_objects.isEmpty())
        return;
    const glm::vec2 size = sizeOf(obj);
    // Candidates are tested by position and size alone (read once here, the
    // same tests as hitsAt); the object's vertices move once, to the spot chosen.
    const int n = m_objects.size();
    std::vector<glm::vec2> positions(static_cast<size_t>(n)), sizes(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        positions[size_t(i)] = positionOf(m_objects.at(i));
        sizes[size_t(i)] = sizeOf(m_objects.at(i));
    }
    auto hits = [&](const glm::vec2 &pos, int i) {
        const glm::vec2 &po = positions[size_t(i)], &so = sizes[size_t(i)];
        return std::fabs(pos.x - po.x) < (size.x + so.x) / 2.0f + m_sizeOffsets.x + m_headClearance.x
            && std::fabs(pos.y - po.y) < (size.y + so.y) / 2.0f + m_sizeOffsets.y + m_headClearance.y;
    };
    static const int dirs[8][2]
        = { { 1, 1 }, { 0, 1 }, { -1, 1 }, { 1, 0 }, { -1, 0 }, { 1, -1 }, { 0, -1 }, { -1, -1 } };
    bool found = false; // a spot at exactly (0, 0) is a valid choice
    glm::vec2 choice(0.0f), lastTried(0.0f);
    float choiceDistance = 0.0f;
    for (int o = 0; o < n; ++o) {
        // The smallest centre distance that the strict test accepts as free. For a 20 by 20
        // newcomer beside a 40 by 40 object at (0, 0) with a clearance of 18 it is 30 + 18 = 48,
        // so (0, 48) is preferred to the corner spot (48, 48).
        const glm::vec2 d
            = (sizes[size_t(o)] + size) / 2.0f + glm::vec2(m_sizeOffsets) + glm::vec2(m_headClearance);
        const glm::vec2 po = positions[size_t(o)];
        for (const auto &dir : dirs) {
            const glm::vec2 candidate(po.x + float(dir[0]) * d.x, po.y + float(dir[1]) * d.y);
            lastTried = candidate;
            bool free = true;
            for (int other = 0; other < n; ++other) {
                if (hits(candidate, other)) {
                    free = false;
                    break;
                }
            }
            if (!free)
                continue;
            const float distance = glm::length(candidate);
            // On equal distance the earlier spot stays, so the order of dirs decides: (0, 48) is
            // tried before (48, 0) and wins.
            if (!found || distance < choiceDistance) {
                found = true;
                choice = candidate;
                choiceDistance = distance;
            }
        }
    }
    // With no free spot the object is left at the last spot tried, for the push pass.
    const glm::vec2 target = found ? choice : lastTried;
    place(obj, target.x, target.y);
}

bool scene::_pushFree()
{
    // Positions and sizes read once; the pair test is checkHit's.
    const int n = m_objects.size();
    std::vector<glm::vec2> positions(static_cast<size_t>(n)), sizes(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        positions[size_t(i)] = positionOf(m_objects.at(i));
        sizes[size_t(i)] = sizeOf(m_objects.at(i));
    }
    for (int i = 0; i < n; ++i) {
        const glm::vec2 pa = positions[size_t(i)], sa = sizes[size_t(i)];
        for (int j = 0; j < n; ++j) {
            const glm::vec2 pb = positions[size_t(j)], sb = sizes[size_t(j)];
            if (i == j
                || !(std::fabs(pa.x - pb.x)
                         < (sa.x + sb.x) / 2.0f + m_sizeOffsets.x + m_headClearance.x
                     && std::fabs(pa.y - pb.y)
                         < (sa.y + sb.y) / 2.0f + m_sizeOffsets.y + m_headClearance.y))
                continue;
            printableObject *a = m_objects.at(i), *b = m_objects.at(j);
            glm::vec2 diff = pa - pb;
            // Objects with the same centre give no direction, so they are parted along y.
            if (diff.x == 0.0f && diff.y == 0.0f)
                diff.y = 1.0f;
            // Pushes along the axis on which the centres are already further apart; a tie goes to
            // y.
            const int axis = std::fabs(diff.x) > std::fabs(diff.y) ? 0 : 1;
            // The pair keeps its midpoint and each object moves to half the gap from it. Two 20
            // wide objects at x = 0 and x = 10 with a clearance of 18 have the midpoint 5 and a
            // gap of 38.1, so they go to -14.05 and 24.05. The extra 0.1 keeps rounding from
            // making them hit again.
            const float centre = (pa[axis] + pb[axis]) / 2.0f;
            float gap
                = (sa[axis] + sb[axis]) / 2.0f + 0.1f + m_sizeOffsets[axis] + m_headClearance[axis];
            // The sign keeps each object on the side where it already was.
            if (diff[axis] < 0.0f)
                gap = -gap;
            glm::vec2 na = pa, nb = pb;
            na[axis] = centre + gap / 2.0f;
            nb[axis] = centre - gap / 2.0f;
            place(a, na.x, na.y);
            place(b, nb.x, nb.y);
            // Stops after one pair because the positions read above are now out of date. The move
            // may also have caused a new overlap, which the next call finds.
            return true;
        }
    }
    return false;
}

void scene::pushFree(bool skipPush)
{
    if (!skipPush) {
        // The work is done in the loop condition. Each pass parts one pair, and the loop ends
        // early once no pair overlaps.
        for (int pass = 0; pass < kMaxPushPasses && _pushFree(); ++pass) { }
    }
    if (m_objects.isEmpty())
        return;
    // In a batch the request is only remembered, and appendNewObjects() sends it once at the end.
    if (m_bDeferMoves)
        m_bSlicingAsked = true;
    else
        emit StartSlicer();
}

void scene::centerAll()
{
    if (m_objects.isEmpty())
        return;
    glm::vec2 lo(0.0f), hi(0.0f);
    // The first object sets the box outright; the zeros above must not count as a corner of it.
    bool first = true;
    for (printableObject *o : m_objects) {
        const glm::vec2 p = positionOf(o), s = sizeOf(o);
        const glm::vec2 a = p - s / 2.0f, b = p + s / 2.0f;
        lo = first ? a : glm::min(lo, a);
        hi = first ? b : glm::max(hi, b);
        first = false;
    }
    // Moves the middle of the common box to (0, 0). A box from x = -10 to 50 gives -20 and ends up
    // from -30 to 30. Objects off the platform count in the box too.
    const glm::vec2 offset = -(hi + lo) / 2.0f;
    for (printableObject *o : m_objects) {
        const glm::vec2 p = positionOf(o) + offset;
        place(o, p.x, p.y);
    }
}

void scene::removeObject(printableObject *obj)
{
    // An object that is not in the list is left undestroyed.
    const int index = m_objects.indexOf(obj);
    if (index >= 0)
        delete m_objects.takeAt(index);
    if (m_objects.isEmpty())
        CGlobalSettings::deleteTempFiles();
}

int scene::takeObject(printableObject *obj)
{
    const int index = m_objects.indexOf(obj);
    if (index < 0)
        return -1;
    m_objects.removeAt(index);
    // As with removeObject: an empty platform has no slicing results left.
    if (m_objects.isEmpty())
        CGlobalSettings::deleteTempFiles();
    return index;
}

void scene::insertObject(int index, printableObject *obj)
{
    // A second entry for the same object would lead to it being deleted twice when the list is
    // cleared.
    if (!obj || m_objects.contains(obj))
        return;
    m_objects.insert(qBound(0, index, m_objects.size()), obj);
}

void scene::removeAllObjects()
{
    while (!m_objects.isEmpty())
        delete m_objects.takeLast();
    CGlobalSettings::deleteTempFiles();
}

void scene::merge(printableObject *a, printableObject *b)
{
    // Both objects must belong to the scene; otherwise nothing is changed.
    if (!m_objects.contains(a) || !m_objects.contains(b))
        return;
    a->addMesh(b, true);
}

// Transform, bounds and name of source, then copies of every one of its
// meshes and its support columns.
void scene::copyWhole(printableObject *target, printableObject *source) const
{
    target->copyObject(source, -1, -1);
    // copyObject brings only the last mesh; take them all, in order.
    while (target->getMeshCount() > 0)
        target->deleteLastMesh();
    target->addMesh(source, false);
    target->copySupport(source);
}

bool scene::merge(printableObject *target, bool onlyOnPlatform)
{
    if (m_objects.isEmpty()) {
        qDebug() << Q_FUNC_INFO << "Objects list is empty";
        return false;
    }
    bool first = true;
    for (printableObject *o : m_objects) {
        if (onlyOnPlatform && !checkPlatform(o))
            continue;
        // The first object that passes the filter, not necessarily the first in the list, gives
        // the target its transform and name. Later ones add only meshes and supports.
        if (first) {
            copyWhole(target, o);
            first = false;
        } else {
            target->addMesh(o, false);
            target->copySupport(o);
        }
    }
    // False when the filter let no object through; the target is then untouched.
    return !first;
}

bool scene::merge(int index, printableObject *target)
{
    if (index < 0 || index >= m_objects.size()) {
        qDebug() << Q_FUNC_INFO << "Objects list is empty" << index;
        return false;
    }
    copyWhole(target, m_objects.at(index));
    return true;
}

// Joins the different names with a dash and counts repeats: two objects from cube.stl and one from
// ring.stl give "cube(2 parts)-ring" in untranslated text. An empty scene gives an empty string
// and leaves *single unset.
QString scene::getFileName(bool *single, bool noPath) const
{
    if (m_objects.isEmpty())
        return QString("");
    if (single)
        *single = m_objects.size() == 1;
    // Several names are to be joined, so folders and extensions are dropped even without noPath. A
    // lone object keeps its full stored name unless noPath is set.
    const bool strip = noPath || m_objects.size() > 1;
    QStringList names;
    QVector<int> counts;
    for (printableObject *o : m_objects) {
        const QString stored = o->getFileName();
        // Objects created without a name carry the placeholder "None".
        if (stored == QLatin1String("None"))
            continue;
        const QString name = strip ? removePathFromFileName(stored) : stored;
        // names and counts run in parallel: the same index belongs to the same name.
        const int at = names.indexOf(name);
        if (at >= 0) {
            ++counts[at];
        } else {
            names << name;
            counts << 1;
        }
    }
    if (names.isEmpty())
        return tr("undefined");
    QStringList parts;
    for (int i = 0; i < names.size(); ++i)
        parts << (counts[i] > 1 ? names[i] + tr("(%1 parts)").arg(counts[i]) : names[i]);
    return parts.join(QStringLiteral("-"));
}

QString scene::removePathFromFileName(const QString &name)
{
    QString result = name;
    const int slash
        = std::max(result.lastIndexOf(QLatin1Char('/')), result.lastIndexOf(QDir::separator()));
    if (slash >= 0)
        result = result.mid(slash + 1);
    // Searched only after the folders are cut off, so a dot in a folder name does no harm. Only
    // the last extension goes: "/models/part.v2.stl" becomes "part.v2".
    const int dot = result.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        result = result.left(dot);
    return result;
}

void scene::profileChanged()
{
    qDebug() << Q_FUNC_INFO << "profileChanged";
    // With no objects there is nothing to slice again.
    if (!m_objects.isEmpty())
        emit StartSlicer();
}
