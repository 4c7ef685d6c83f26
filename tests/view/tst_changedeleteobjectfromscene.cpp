/*
 * Checks that deleting an object, clearing the platform and merging two objects can be undone and
 * redone, with the very same objects coming back. Each test fills a View, clears its undo stack so
 * that the filled scene is the starting point, and takes a snapshot before it acts. Undo must then
 * reproduce that snapshot, and pointers kept from before the step prove that an object was put
 * back and not rebuilt. The table-driven sequences do the same for longer chains in which one step
 * depends on objects that another step adds or removes.
 */
#include "changedeleteobjectfromscene.h"
#include "sceneundofixture.h"

#include <QtTest>

using namespace SceneUndo;

namespace {

// Three objects 1 to 3, the second selected.
void setUp(View &view)
{
    // The scripts and expected texts name objects by identifier, so numbering has to start at 1
    // whichever test ran before.
    printableObject::counterID = 1;
    for (int i = 0; i < 3; ++i)
        view.load(i == 1 ? shelf() : TestSupport::cube(20), QStringLiteral("/gone/m%1.stl").arg(i));
    // Drops the three load steps. Otherwise undoing to the start would go on past the filled scene
    // and empty the platform.
    view.stack().clear();
    view.select(view.sc().getObjectByID(2));
}

} // namespace

// QtTest runs the private slots, and a slot ending in _data fills the table for the slot it is
// named after. There is no init slot, so each test builds its own View, and one that relies on
// identifiers must go through setUp.
class tst_changeDeleteObjectFromScene : public QObject
{
    Q_OBJECT
private slots:
    void sequences_data();
    void sequences();
    void deletedColumnsComeBackOnce();
    void clearPlatform_data();
    void clearPlatform();
    void mergeUndoTrimsTheTarget();
};

void tst_changeDeleteObjectFromScene::sequences_data()
{
    QTest::addColumn<QString>("script");
    // The texts of all steps on the stack once the script has ended, undone ones included:
    // "delete; undo; undo" after a drag still expects both the move and the deletion.
    QTest::addColumn<QStringList>("texts");
    // Each of these once reached objects that an earlier step had destroyed.
    QTest::newRow("move, delete, undo twice")
        << "drag 40 40; delete; undo; undo"
        << QStringList { "move of the object (ID: 2) to 40, 40", "delete object (ID: 2)" };
    QTest::newRow("rotate, scale, delete, undo all")
        << "rotate 30 x; scale 2 y; delete; undo; undo; undo"
        << QStringList { "rotation of the object (ID: 2) by 30 degrees around x",
                         "the object (ID: 2) scaling factor of 2 along y",
                         "delete object (ID: 2)" };
    // The loaded objects hold identifiers 1 to 3, so the two copies get 4 and 5, and "select 5"
    // picks the second copy. Undoing twice brings that copy back and then takes both copies out.
    QTest::newRow("multiply, delete a copy, undo twice")
        << "multiply 2; select 5; delete; undo; undo"
        << QStringList { "multiply object (ID: 2)", "delete object (ID: 5)" };
    QTest::newRow("multiply, clear platform, undo twice")
        << "multiply 2; clear; undo; undo"
        << QStringList { "multiply object (ID: 2)", "clear platform" };
    // The second deletion replaces the undone first one, which leaves a single text. The last undo
    // finds nothing left to undo and must do no harm.
    QTest::newRow("delete, undo, delete again, undo twice")
        << "delete; undo; select 2; delete; undo; undo"
        << QStringList { "delete object (ID: 2)" };
    // The second drag merges into the first once the deletion is discarded.
    QTest::newRow("move, delete, undo, move it on, undo")
        << "drag 40 40; delete; undo; select 2; drag 80 80; undo"
        << QStringList { "move of the object (ID: 2) to 80, 80" };
    // Object 2 is already selected by setUp, so selecting 1 makes 2 the target and 1 the object
    // merged into it.
    QTest::newRow("merge, move the target, undo all")
        << "select 1; merge; select 2; drag 50 50; undo; undo"
        << QStringList { "dual extrusion merge", "move of the object (ID: 2) to 50, 50" };
    QTest::newRow("delete everything one by one, undo all")
        << "delete; select 1; delete; select 3; delete; undo; undo; undo"
        << QStringList { "delete object (ID: 2)", "delete object (ID: 1)",
                         "delete object (ID: 3)" };
}

// Under AddressSanitizer: every step, then undo to the start and redo to the
// top, twice; each end must be exactly what it was.
void tst_changeDeleteObjectFromScene::sequences()
{
    QFETCH(QString, script);
    QFETCH(QStringList, texts);
    View view;
    setUp(view);
    const QVector<ObjectState> start = sceneState(view.sc());
    runScript(view, script);
    QCOMPARE(view.texts(), texts);
    // Most scripts end with steps undone. Redoing them first makes the top snapshot the state with
    // every step applied, which is what the loop below returns to.
    while (view.stack().canRedo())
        view.stack().redo();
    const QVector<ObjectState> top = sceneState(view.sc());
    for (int round = 0; round < 2; ++round) {
        while (view.stack().canUndo())
            view.stack().undo();
        COMPARE_STATE(sceneState(view.sc()), start);
        while (view.stack().canRedo())
            view.stack().redo();
        COMPARE_STATE(sceneState(view.sc()), top);
    }
    view.stack().clear(); // the kept objects go with their commands
}

// The columns of a deleted object come back with it, the same columns,
// however often the deletion is undone (the support file is not read again).
void tst_changeDeleteObjectFromScene::deletedColumnsComeBackOnce()
{
    View view;
    setUp(view);
    printableObject *shelfObject = view.selected();
    for (int i = 0; i < 5; ++i)
        QVERIFY(view.addRod(shelfObject, 2.0f + 3.0f * float(i)));
    view.stack().clear();
    // Pointers, not values: columns built anew in the same places would pass a comparison of
    // states but fail this one.
    QVector<CSupportObject *> columns;
    for (int i = 0; i < 5; ++i)
        columns.append(shelfObject->getSupportObjByInd(i));
    const ObjectState before = ObjectState::of(shelfObject);
    // A copy of the vertices taken while the object is still in the scene, so that it can be
    // compared after each undo.
    const QVector<glm::vec3> firstColumn = *columns[0]->getMesh()->getTransformedVertexes();

    view.deleteModel();
    QCOMPARE(view.sc().getObjectCount(), 2);
    for (int round = 0; round < 3; ++round) {
        view.stack().undo();
        QCOMPARE(view.sc().getObjectByInd(1), shelfObject);
        QCOMPARE(view.selected(), shelfObject);
        COMPARE_STATE(ObjectState::of(shelfObject), before);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(shelfObject->getSupportObjByInd(i), columns[i]);
        QCOMPARE(*columns[0]->getMesh()->getTransformedVertexes(), firstColumn);
        view.stack().redo();
        QCOMPARE(view.sc().getObjectCount(), 2);
    }
    // Undone with object 1 selected, the redo selects it again.
    view.select(view.sc().getObjectByID(1));
    view.stack().undo();
    QCOMPARE(view.selected(), shelfObject);
    view.stack().redo();
    QCOMPARE(view.selected(), view.sc().getObjectByID(1));
}

void tst_changeDeleteObjectFromScene::clearPlatform_data()
{
    QTest::addColumn<int>("objects");
    QTest::addColumn<bool>("selection");
    QTest::addColumn<int>("steps");
    QTest::newRow("with a selection") << 3 << true << 1;
    QTest::newRow("nothing selected") << 3 << false << 1;
    // Clearing an empty platform must record no step at all.
    QTest::newRow("empty platform") << 0 << false << 0;
}

void tst_changeDeleteObjectFromScene::clearPlatform()
{
    QFETCH(int, objects);
    QFETCH(bool, selection);
    QFETCH(int, steps);
    View view;
    QVector<printableObject *> loaded;
    for (int i = 0; i < objects; ++i)
        loaded.append(view.load(TestSupport::cube(20)));
    view.stack().clear();
    // The second loaded object, or null to clear the selection.
    view.select(selection ? loaded.value(1) : nullptr);
    const QVector<ObjectState> before = sceneState(view.sc());

    view.clearPlatform();
    QCOMPARE(view.stack().count(), steps);
    QCOMPARE(view.sc().getObjectCount(), 0);
    // With no step recorded there is no text to read and nothing to undo.
    if (steps == 0)
        return;
    QCOMPARE(view.stack().text(0), QStringLiteral("clear platform"));
    view.stack().undo();
    COMPARE_STATE(sceneState(view.sc()), before);
    for (int i = 0; i < objects; ++i)
        QCOMPARE(view.sc().getObjectByInd(i), loaded[i]);
    view.stack().redo();
    QCOMPARE(view.sc().getObjectCount(), 0);
}

// The merged object had two meshes (two extruders): both copies leave the
// target on undo, and the merged object comes back as itself.
void tst_changeDeleteObjectFromScene::mergeUndoTrimsTheTarget()
{
    View view;
    setUp(view);
    printableObject *target = view.sc().getObjectByID(1);
    printableObject *merged = view.sc().getObjectByID(3);
    std::unique_ptr<printableObject> extra(ModelIo::makeObject(TestSupport::cube(8), QStringLiteral("e.stl")));
    // Gives object 3 its second mesh, so that a merge has two meshes to hand over and an undo that
    // removed just one would be noticed.
    merged->addMesh(extra.get(), true);
    QCOMPARE(merged->getMeshCount(), 2);
    const QVector<ObjectState> before = sceneState(view.sc());

    // The order decides the roles: the object selected first receives the meshes, and the one
    // selected last leaves the scene.
    view.select(target);
    view.select(merged);
    view.mergeModel();
    QCOMPARE(view.texts(), QStringList { "dual extrusion merge" });
    // One mesh of its own plus two from the merged object.
    QCOMPARE(target->getMeshCount(), 3);
    QCOMPARE(view.sc().getObjectCount(), 2);
    const QVector<ObjectState> after = sceneState(view.sc());

    for (int round = 0; round < 2; ++round) {
        view.stack().undo();
        QCOMPARE(target->getMeshCount(), 1);
        QCOMPARE(view.sc().getObjectByInd(2), merged);
        COMPARE_STATE(sceneState(view.sc()), before);
        view.stack().redo();
        QCOMPARE(view.sc().indexOfObject(merged), -1);
        COMPARE_STATE(sceneState(view.sc()), after);
    }
    // Two meshes taken off the target in each of the two undos.
    QCOMPARE(view.host.releasedMeshes, 4);
}

// Runs the tests under a core application, so no display is needed.
QTEST_GUILESS_MAIN(tst_changeDeleteObjectFromScene)
#include "tst_changedeleteobjectfromscene.moc"
