/*
 * Lets tests change a scene and undo it without a window. View turns each user action into calls
 * on the recorder and on the scene, while FakeHost owns the scene, the undo stack and the
 * selection that both sides work on. The order of calls matters: changes and removals are recorded
 * while the old state still stands, additions are prepared before and recorded after. sceneState()
 * copies the objects into plain values, so COMPARE_STATE can hold the scene after undo or redo
 * against an earlier moment. runScript() drives the same View from a line of text.
 */
#pragma once

// The scene undo commands without a view: a fake host over a real scene and
// undo stack, and a stand-in that makes each scene change the way the 3D view
// and the main window do (announce first, then change the scene).

#include "../model/modeliofixtures.h"
#include "changeobject.h"
#include "csceneundohost.h"
#include "csceneundorecorder.h"
#include "csplitthread.h"
#include "csupportobject.h"
#include "mesh.h"
#include "meshfixtures.h"
#include "printableobject.h"
#include "scene.h"

#include <QPointer>
#include <QUndoStack>
#include <QVector>
#include <QtTest>
#include <cmath>

namespace SceneUndo {

// Besides answering the host's questions it counts the calls it gets, so a test can check that an
// undo step asked for a redraw or released an object.
class FakeHost : public CSceneUndoHost
{
public:
    scene *getScene() const override { return &m_scene; }
    // With withStack off this plays a host that has no undo stack.
    QUndoStack *getUndoStack() const override { return withStack ? &m_stack : nullptr; }
    printableObject *getSelectedObject() const override { return selected; }
    printableObject *getMergePartner() const override { return partner; }
    // Sets the selection alone; unlike View::select() it leaves partner as it was.
    void selectObject(printableObject *obj) override
    {
        selected = obj;
        ++selections;
    }
    void updateAllObject() override { ++uploads; }
    void updateGL() override { ++redraws; }
    // Must be called while obj still stands in the scene. Otherwise QVERIFY2 records the failure
    // and returns, leaving selection and counter untouched.
    void releaseObject(printableObject *obj) override
    {
        // As the view must: nothing of it stays selected or hovered.
        QVERIFY2(m_scene.indexOfObject(obj) >= 0, "released an object not in the scene");
        if (selected == obj)
            selected = nullptr;
        if (partner == obj)
            partner = nullptr;
        ++releasedObjects;
    }
    void releaseColumn(CSupportObject *) override { ++releasedColumns; }
    void releaseMesh(mesh *) override { ++releasedMeshes; }
    void setStlFileName(const QString &name) override { fileLabel = name; }

    scene &sc() { return m_scene; }
    QUndoStack &stack() { return m_stack; }

    bool withStack = true;
    // A QPointer turns null when its object is destroyed, so a deleted object reads as no
    // selection.
    QPointer<printableObject> selected;
    // The object selected before the current one, kept by View::select() as the target of a merge.
    QPointer<printableObject> partner;
    // Nothing here resets the counters, so a test has to compare with the value it read before the
    // step.
    int selections = 0, uploads = 0, redraws = 0;
    int releasedObjects = 0, releasedColumns = 0, releasedMeshes = 0;
    QString fileLabel;

private:
    // Mutable because the const getters of the host interface hand out writable pointers.
    mutable scene m_scene;
    // Destroyed first: the commands' kept objects go before the scene.
    mutable QUndoStack m_stack;
};

inline supportSettings columnSettings()
{
    // The braces value-initialise the fields not set below, so no column depends on leftover
    // memory.
    supportSettings s {};
    s.SectionalShape = 2;
    s.BaseDiameter = 4.0;
    s.BaseHeight = 1.0;
    s.HeadDiameter = 0.8;
    s.HeadHeight = 1.0;
    s.RodDiameter = 1.2;
    s.DistanceBetweenRod = 4.0;
    return s;
}

// L-shaped solid whose arm (x 10..30 of its own 30 mm) overhangs at z = 5.
inline TestSupport::Triangles shelf()
{
    using TestSupport::operator+;
    // The post stands on z = 0 and the arm starts at its side, at x = 10, leaving 5 mm of air
    // below: the height addRod() passes to createSupport().
    return TestSupport::box(0, 0, 0, 10, 20, 10) + TestSupport::box(10, 0, 5, 30, 20, 10);
}

inline glm::vec2 positionOf(const printableObject *o)
{
    float x = 0, y = 0;
    o->getPosition(&x, &y);
    return glm::vec2(x, y);
}

// What an object is, as far as undo must bring it back.
struct ObjectState
{
    // Compared as well, so an object brought back under a new ID counts as different.
    int id = 0;
    glm::vec2 position { 0.0f };
    glm::vec3 scale { 1.0f };
    printableObject::RotationState rotation;
    int meshes = 0;
    int vertexCount = 0;
    // The transformed vertices of all meshes, one mesh after the other.
    QVector<glm::vec3> placed;
    QVector<int> columnIDs;

    // Takes values, not pointers, so the state can still be compared after the object has changed
    // or is gone.
    static ObjectState of(const printableObject *o)
    {
        ObjectState s;
        s.id = o->getID();
        s.position = positionOf(o);
        o->getScale(&s.scale.x, &s.scale.y, &s.scale.z);
        s.rotation = o->getRotationState();
        s.meshes = o->getMeshCount();
        for (int k = 0; k < o->getMeshCount(); ++k) {
            const mesh *m = o->getMeshByInd(k);
            s.vertexCount += m->getVertexCount();
            // Only the first getVertexCount() entries belong to the mesh, so anything beyond them
            // in a longer array plays no part.
            s.placed += m->getTransformedVertexes()->mid(0, m->getVertexCount());
        }
        for (int k = 0; k < o->getSupportCount(); ++k)
            s.columnIDs.append(o->getSupportObjByInd(k)->getID());
        return s;
    }
};

// Placed vertices may differ in the last bits when recomputed by another
// path; everything else must match exactly.
inline QByteArray differences(const ObjectState &a, const ObjectState &b, float eps = 1e-3f)
{
    // Stays empty when the states agree; otherwise it names each part that differs and serves as
    // the failure message.
    QByteArray d;
    if (a.id != b.id)
        d += "id " + QByteArray::number(a.id) + " != " + QByteArray::number(b.id) + "; ";
    if (a.position != b.position)
        d += "position; ";
    if (a.scale != b.scale)
        d += "scale; ";
    if (a.rotation.radians != b.rotation.radians || a.rotation.matrix != b.rotation.matrix)
        d += "rotation; ";
    // The sizes must be known to be equal before the loop, which reads b.placed with the indices
    // of a.placed.
    if (a.meshes != b.meshes || a.vertexCount != b.vertexCount
        || a.placed.size() != b.placed.size())
        d += "meshes or vertex count; ";
    else
        for (int i = 0; i < a.placed.size(); ++i)
            if (glm::length(a.placed[i] - b.placed[i]) > eps) {
                d += "placed vertex " + QByteArray::number(i) + "; ";
                // One entry is enough; a moved object would otherwise list each of its vertices.
                break;
            }
    // The order counts too: the same columns in another order are a difference.
    if (a.columnIDs != b.columnIDs)
        d += "columns; ";
    return d;
}

// The states follow the scene's order, so an object that undo puts back at another index shows up
// as a difference.
inline QVector<ObjectState> sceneState(const scene &sc)
{
    QVector<ObjectState> states;
    for (int i = 0; i < sc.getObjectCount(); ++i)
        states.append(ObjectState::of(sc.getObjectByInd(i)));
    return states;
}

inline QByteArray differences(const QVector<ObjectState> &a, const QVector<ObjectState> &b)
{
    // Objects are paired by index, so with unequal counts only the counts are reported, as in
    // "object count 3 != 2".
    if (a.size() != b.size())
        return "object count " + QByteArray::number(a.size()) + " != "
            + QByteArray::number(b.size());
    QByteArray d;
    for (int i = 0; i < a.size(); ++i) {
        const QByteArray one = differences(a[i], b[i]);
        if (!one.isEmpty())
            d += "object " + QByteArray::number(i) + ": " + one;
    }
    return d;
}

// Takes two single states or two lists. QVERIFY2 returns from the calling function on failure, so
// the macro belongs in functions that return void. diff_ is a named variable because constData()
// points into it.
#define COMPARE_STATE(actual, expected)                                                           \
    do {                                                                                           \
        const QByteArray diff_ = SceneUndo::differences(actual, expected);                        \
        QVERIFY2(diff_.isEmpty(), diff_.constData());                                              \
    } while (false)

// Makes scene changes as the view and the main window do: announce, then act.
class View
{
public:
    // Declared before the recorder, which takes its address, and so destroyed after it.
    FakeHost host;
    CSceneUndoRecorder recorder { &host };
    supportSettings support = columnSettings();
    // Raised once per multiplyModel() call and recorded with each copy: the copies of one call
    // share a number and those of the next call get another.
    uint cloneCounter = 0;

    scene &sc() { return host.sc(); }
    QUndoStack &stack() { return host.stack(); }
    printableObject *selected() { return host.selected; }
    // Selecting A and then B leaves B selected with A as partner. Selecting B again changes
    // nothing, and clearing the selection makes B the partner.
    void select(printableObject *obj)
    {
        if (host.selected && host.selected != obj)
            host.partner = host.selected;
        host.selected = obj;
    }

    // The main window's load: appended on a free spot, then recorded.
    printableObject *load(const TestSupport::Triangles &t,
                          const QString &name = QStringLiteral("/models/cube.stl"))
    {
        // The recorder is warned before the object joins the scene and told of it once it is in.
        // The 0 stands where multiplyModel() passes its call number. The new object is not
        // selected.
        printableObject *obj = ModelIo::makeObject(t, name);
        recorder.prepareAddingObject();
        sc().appendNewObject(obj, false);
        recorder.changeObjectCount(changeLoadFile, 0, obj);
        return obj;
    }

    void drag(float x, float y)
    {
        if (!selected())
            return;
        // Recorded first, while the object still stands at its old place; the other changes below
        // keep the same order.
        recorder.changeModel(changeMove, x, y, 0, 'a');
        selected()->setPosition(x, y, true);
    }
    void translate(double val, char axis)
    {
        if (!selected())
            return;
        recorder.changeModel(changeMove, float(val), 0, 0, axis);
        // setPosition() takes both coordinates, so the one not being changed is read back. The
        // value is a place, not a distance: from (3, 7), 5 along x leads to (5, 7).
        const glm::vec2 p = positionOf(selected());
        if (axis == 'x' || axis == 'X')
            selected()->setPosition(float(val), p.y, true);
        else if (axis == 'y' || axis == 'Y')
            selected()->setPosition(p.x, float(val), true);
    }
    void rotate(int val, char axis)
    {
        if (!selected())
            return;
        recorder.changeModel(changeRotate, float(val), 0, 0, axis);
        selected()->setRotation(float(val), axis, true);
    }
    void scale(double val, char axis)
    {
        if (!selected())
            return;
        recorder.changeModel(changeScale, float(val), 0, 0, axis);
        selected()->setScale(float(val), axis, axis == 'a' || axis == 'A', true);
    }
    void layFlat()
    {
        if (!selected())
            return;
        float x = 0, y = 0, z = 0;
        // The recorder needs x, y and z before the change, and they come from layFlat() itself.
        // The call with false fetches them; the one with true follows after the recording.
        selected()->layFlat(false, &x, &y, &z);
        recorder.changeModel(changeLayFlat, x, y, z, 0);
        selected()->layFlat(true, &x, &y, &z);
        sc().pushFree(false);
    }
    void resetRotation()
    {
        if (!selected())
            return;
        recorder.changeModel(changeResetRotate, 0, 0, 0, 0);
        selected()->setRotation(0.0f, 0.0f, 0.0f, true);
        sc().pushFree(false);
    }
    void resetTranslation()
    {
        if (!selected())
            return;
        recorder.changeModel(changeResetMove, 0, 0, 0, 0);
        selected()->setPosition(0, 0, true);
        sc().pushFree(false);
    }
    void resetScale()
    {
        if (!selected())
            return;
        recorder.changeModel(changeResetScale, 0, 0, 0, 0);
        selected()->setScale(1.0f, 1.0f, 1.0f, true);
        sc().pushFree(false);
    }
    void toMax()
    {
        if (!selected())
            return;
        // No factor is passed: scaleUpTo() is given only the machine size, and only after the
        // recording.
        recorder.changeModel(changeScaleToMax, 0, 0, 0, 0);
        float machine[3];
        sc().getMachineSize(&machine[0], &machine[1], &machine[2]);
        selected()->scaleUpTo(machine);
        sc().pushFree(false);
    }
    void deleteModel()
    {
        if (!selected())
            return;
        recorder.changeModel(changeDelete, 0, 0, 0, 0);
        sc().removeObject(selected());
        // Removing an object from the scene need not destroy it, as undo commands keep objects, so
        // the QPointer cannot be relied on to clear itself.
        host.selected = nullptr;
        sc().pushFree(true);
    }
    void clearPlatform()
    {
        // Concerns the whole scene, so unlike deleteModel() it needs no selection.
        recorder.changeModel(changeClearPlatform, 0, 0, 0, 0);
        sc().removeAllObjects();
        host.selected = nullptr;
        sc().pushFree(true);
    }
    // Merges the selected object into the one selected before it.
    void mergeModel()
    {
        printableObject *sel = selected();
        printableObject *prev = host.partner;
        // Needs two different objects that still exist; otherwise nothing is recorded or changed.
        if (!sel || !prev || sel == prev)
            return;
        recorder.changeModel(changeDualMerge, 0, 0, 0, 0);
        // With 1 selected before 4, object 1 takes in 4 and stays, and 4 leaves the scene. The
        // recording above must come first, as both objects change here.
        sc().merge(prev, sel);
        sc().removeObject(sel);
        host.selected = nullptr;
        sc().pushFree(true);
    }
    // Returns the copies made.
    QVector<printableObject *> multiplyModel(int count)
    {
        ++cloneCounter;
        QVector<printableObject *> copies;
        printableObject *sel = selected();
        if (!sel)
            return copies;
        QString pattern = sel->getFileName();
        // "/models/cube.stl" becomes "/models/cube_%1.stl", and the first copy is then named
        // "/models/cube_1.stl".
        pattern.replace(QLatin1String("."), QLatin1String("_%1."));
        for (int i = 1; i <= count; ++i) {
            // Each copy is an addition of its own and is prepared and recorded separately.
            recorder.prepareAddingObject();
            printableObject *copy = sc().createNewObject(QString());
            // The two -1 stand in place of the vertex range that splitModel() passes.
            copy->copyObject(sel, -1, -1);
            copy->setFileName(QString(pattern).replace(QLatin1String("%1"), QString::number(i)));
            sc().appendNewObject(copy, false);
            // A copy that does not pass is taken out again and ends the loop, so fewer than count
            // copies may come back; the earlier ones stay.
            if (!sc().checkPlatform(copy)) {
                sc().removeObject(copy);
                break;
            }
            copy->setCopiedFromID(sel->getID());
            recorder.changeObjectCount(changeMultiply, cloneCounter, copy);
            copies.append(copy);
        }
        return copies;
    }
    // The split as the view makes it once the thread is done; returns the
    // new parts.
    QVector<printableObject *> splitModel()
    {
        // Needs a selected object with at least one mesh.
        printableObject *sel = selected();
        mesh *first = sel->getMeshByInd(0);
        QVector<glm::vec3> regrouped(first->getInitVertexes()->size());
        QVector<int> boundaries;
        {
            // wait() blocks until the work is done, so both results can be read after the block,
            // and the thread object is not destroyed while still running.
            CSplitThread thread(first->getInitVertexes(), &regrouped, &boundaries);
            thread.start();
            thread.wait();
        }
        QVector<printableObject *> parts;
        // Part k runs from boundary k to boundary k + 1, so two parts need three entries, such as
        // 0, 36, 72. With fewer there is nothing to split, and nothing is recorded.
        if (boundaries.size() < 3)
            return parts;
        recorder.prepareAddingObject();
        parts.append(sel);
        *first->getInitVertexes() = regrouped;
        // Normals and placed vertices are worked out anew from the regrouped vertices before the
        // other parts are copied from this object.
        first->calculateNormals();
        sel->processMatrix(false);
        // The original object becomes the first part. With boundaries 0, 36, 72, 108 it keeps 36
        // vertices, and the loop below makes parts from 36 to 72 and from 72 to 108.
        first->setVetexCount(boundaries.at(1));
        for (int k = 1; k + 1 < boundaries.size(); ++k) {
            printableObject *part = sc().createNewObject(QStringLiteral("None"));
            part->copyObject(sel, boundaries.at(k), boundaries.at(k + 1));
            sc().appendNewObject(part, false);
            parts.append(part);
        }
        host.selected = nullptr;
        // Recorded last, as the recorder is given the finished parts with the original object at
        // the front; the caller gets the list without it.
        recorder.changeSplitModel(parts, boundaries);
        return QVector<printableObject *>(parts.mid(1));
    }

    // Support editing: analysers on every object, as the support tool opens.
    void openSupportEditing()
    {
        for (int i = 0; i < sc().getObjectCount(); ++i)
            sc().getObjectByInd(i)->updateSupportHelper(true);
    }
    // One rod under the shelf's arm of obj, dx millimetres in from its end.
    CSupportObject *addRod(printableObject *obj, float dx = 5.0f)
    {
        if (!obj)
            return nullptr;
        obj->updateSupportHelper(true); // analysers of the object as it stands
        float w = 0;
        obj->getSize(&w, nullptr, nullptr);
        const glm::vec2 p = positionOf(obj);
        // x is counted from the object's middle. A 30 mm shelf at x = 0 has its arm from -5 to 15,
        // and the default dx gives 0 + 15 - 5 = 10, which is under the arm.
        CSupportObject *column = obj->createSupport(p.x + w / 2 - dx, p.y, 5.0f, &support);
        if (column) {
            // The column has to exist before it can be recorded, so here the change comes first.
            // When none could be made, nothing is recorded and null is returned.
            recorder.changeSupport(true, obj, column);
            sc().pushFree(false);
        }
        return column;
    }
    void removeRod(printableObject *obj, CSupportObject *column)
    {
        // The other way round from addRod(): recorded while the column still belongs to obj.
        recorder.changeSupport(false, obj, column);
        obj->removeSupport(column);
    }
    void supportAllOverhangs()
    {
        openSupportEditing();
        // Has to come before the loop, which takes away the old columns that undo must bring back.
        recorder.prepareSupportChange();
        for (int i = 0; i < sc().getObjectCount(); ++i) {
            printableObject *obj = sc().getObjectByInd(i);
            obj->removeAllSupport();
            obj->createAllSupport(&support);
        }
        // Null for object and column means the whole scene instead of a single column.
        recorder.changeSupport(true, nullptr, nullptr);
        sc().pushFree(false);
    }
    void removeAllSupport()
    {
        // Recorded before the loop, while the columns are still there.
        recorder.changeSupport(false, nullptr, nullptr);
        for (int i = 0; i < sc().getObjectCount(); ++i)
            sc().getObjectByInd(i)->removeAllSupport();
        sc().pushFree(false);
    }

    QStringList texts() const
    {
        QStringList list;
        // stack() is not const, hence the cast; the stack is only read. Undone commands still
        // waiting for redo are listed too, oldest first.
        const QUndoStack &s = const_cast<View *>(this)->stack();
        for (int i = 0; i < s.count(); ++i)
            list << s.text(i);
        return list;
    }
};

// Runs "drag 1 2; rotate 30 x; select 4; undo; ..." on the view stand-in.
inline void runScript(View &view, const QString &script)
{
    // An empty step, as after a closing semicolon, is skipped. An unknown one fails the test and
    // ends the script there, but the calling function goes on.
    for (const QString &step : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList w = step.simplified().split(QLatin1Char(' '));
        const QString op = w.value(0);
        // "rotate 30 x" gives a = 30 and axis 'x'; "drag 1 2" reads its third word as a number
        // instead. Missing words count as 0, so a bare "rod" means dx = 0, not the default 5 of
        // addRod().
        const float a = w.value(1).toFloat();
        const char axis = w.value(2).isEmpty() ? 0 : w.value(2).at(0).toLatin1();
        if (op == QLatin1String("select"))
            view.select(view.sc().getObjectByID(w.value(1).toInt()));
        else if (op == QLatin1String("drag"))
            view.drag(a, w.value(2).toFloat());
        else if (op == QLatin1String("translate"))
            view.translate(a, axis);
        else if (op == QLatin1String("rotate"))
            view.rotate(int(a), axis);
        else if (op == QLatin1String("scale"))
            view.scale(w.value(1).toDouble(), axis);
        else if (op == QLatin1String("layflat"))
            view.layFlat();
        else if (op == QLatin1String("resetmove"))
            view.resetTranslation();
        else if (op == QLatin1String("resetrotate"))
            view.resetRotation();
        else if (op == QLatin1String("resetscale"))
            view.resetScale();
        else if (op == QLatin1String("tomax"))
            view.toMax();
        else if (op == QLatin1String("delete"))
            view.deleteModel();
        else if (op == QLatin1String("clear"))
            view.clearPlatform();
        else if (op == QLatin1String("merge"))
            view.mergeModel();
        else if (op == QLatin1String("multiply"))
            view.multiplyModel(int(a));
        else if (op == QLatin1String("load"))
            view.select(view.load(shelf(), QStringLiteral("/models/shelf.stl")));
        else if (op == QLatin1String("rod"))
            view.addRod(view.selected(), a);
        else if (op == QLatin1String("supportall"))
            view.supportAllOverhangs();
        else if (op == QLatin1String("removeall"))
            view.removeAllSupport();
        else if (op == QLatin1String("undo"))
            view.stack().undo();
        else if (op == QLatin1String("redo"))
            view.stack().redo();
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + op));
    }
}

} // namespace SceneUndo
