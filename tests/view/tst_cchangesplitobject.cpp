#include "cchangesplitobject.h"
#include "sceneundofixture.h"

#include <QtTest>
#include <algorithm>

using namespace SceneUndo;

namespace {

// The split puts the triangles in part order: compare placed vertices as sets.
QVector<ObjectState> unordered(QVector<ObjectState> states)
{
    for (ObjectState &s : states)
        std::sort(s.placed.begin(), s.placed.end(), [](const glm::vec3 &a, const glm::vec3 &b) {
            return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
        });
    return states;
}

} // namespace

class tst_CChangeSplitObject : public QObject
{
    Q_OBJECT
private slots:
    void init() { printableObject::counterID = 1; }
    void splitUndoRedo_data();
    void splitUndoRedo();
    void splitAfterMoveIsItsOwnStep();
};

void tst_CChangeSplitObject::splitUndoRedo_data()
{
    QTest::addColumn<int>("bodies");
    QTest::newRow("two cubes") << 2;
    QTest::newRow("three cubes") << 3;
}

// The split object is not the first of the scene. Undo gives it all its
// vertices back and takes the parts out; redo gives back the very parts with
// their identifiers, and every object goes where it stood.
void tst_CChangeSplitObject::splitUndoRedo()
{
    QFETCH(int, bodies);
    using TestSupport::operator+;
    View view;
    view.load(TestSupport::cube(20), QStringLiteral("/gone/first.stl"));
    TestSupport::Triangles t;
    for (int i = 0; i < bodies; ++i)
        t = t + TestSupport::cube(10 + 5 * i, 40.0f * float(i), 0);
    printableObject *whole = view.load(t, QStringLiteral("/gone/bodies.stl"));
    view.stack().clear();
    view.select(whole);
    const int total = whole->getMeshByInd(0)->getVertexCount();
    const QVector<ObjectState> before = sceneState(view.sc());

    const QVector<printableObject *> parts = view.splitModel();
    QCOMPARE(parts.size(), bodies - 1);
    QCOMPARE(view.texts(), QStringList { "split object (ID: 2)" });
    QCOMPARE(whole->getMeshByInd(0)->getVertexCount(), 36);
    QCOMPARE(view.sc().getObjectCount(), bodies + 1);
    const QVector<ObjectState> after = sceneState(view.sc());
    const int counter = printableObject::counterID;

    for (int round = 0; round < 2; ++round) {
        view.stack().undo();
        QCOMPARE(whole->getMeshByInd(0)->getVertexCount(), total);
        QCOMPARE(view.selected(), whole);
        for (printableObject *part : parts)
            QCOMPARE(view.sc().indexOfObject(part), -1);
        COMPARE_STATE(unordered(sceneState(view.sc())), unordered(before));

        view.stack().redo();
        QCOMPARE(whole->getMeshByInd(0)->getVertexCount(), 36);
        for (int i = 0; i < parts.size(); ++i) {
            QCOMPARE(view.sc().getObjectByInd(2 + i), parts[i]);
            QCOMPARE(parts[i]->getID(), 3 + i);
        }
        COMPARE_STATE(sceneState(view.sc()), after);
        QCOMPARE(printableObject::counterID, counter);
    }
}

// The split shares its identifier with the object changes but never merges
// into a move of the same object.
void tst_CChangeSplitObject::splitAfterMoveIsItsOwnStep()
{
    using TestSupport::operator+;
    View view;
    printableObject *whole = view.load(TestSupport::cube(10) + TestSupport::cube(10, 30, 0));
    view.stack().clear();
    view.select(whole);
    const QVector<ObjectState> before = sceneState(view.sc());
    view.drag(15, 25);
    view.splitModel();
    QCOMPARE(view.texts(), QStringList({ "move of the object (ID: 1) to 15, 25",
                                         "split object (ID: 1)" }));
    view.stack().undo();
    QCOMPARE(positionOf(whole), glm::vec2(15, 25));
    QCOMPARE(view.sc().getObjectCount(), 1);
    view.stack().undo();
    COMPARE_STATE(unordered(sceneState(view.sc())), unordered(before));
}

QTEST_GUILESS_MAIN(tst_CChangeSplitObject)
#include "tst_cchangesplitobject.moc"
