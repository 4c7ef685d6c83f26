/*
 * Tests that support columns survive undo and redo: a column taken away comes back with its
 * identifier, settings and geometry, and a column added goes away and returns. A fixture view
 * makes the edits, through its own methods or a short script, and records them on its undo stack,
 * while the tests compare snapshots of the columns taken at both ends of that stack. setUp has to
 * run first, because the scripts and expected texts name objects by the identifiers it restarts.
 * The last test switches the stack off and checks that the same edits then work without recording.
 */
#include "changeaddsupport.h"
#include "changedeletesupport.h"
#include "sceneundofixture.h"

#include <QtTest>

using namespace SceneUndo;

namespace {

// Everything a column is: identifier, placement, settings and geometry.
struct ColumnState
{
    // The fields are filled by position in of(), so their order here and there must stay the same.
    int id;
    glm::vec2 relative;
    float top, foot;
    int shape;
    double rod;
    QVector<glm::vec3> placed;

    // Takes copies, the vertices included, so a snapshot can still be compared after its column
    // has left the object or been destroyed.
    static ColumnState of(const CSupportObject *c)
    {
        return { c->getID(),
                 c->getSupportPos(),
                 c->getLength(),
                 c->getZ0(),
                 c->getSupportSettings()->SectionalShape,
                 c->getSupportSettings()->RodDiameter,
                 *c->getMesh()->getTransformedVertexes() };
    }
    // Compares floating-point values exactly, without a tolerance. That suits columns that were
    // only taken off and put back; where objects were moved in between, sameColumns is the one to
    // use.
    bool operator==(const ColumnState &o) const
    {
        return id == o.id && relative == o.relative && top == o.top && foot == o.foot
            && shape == o.shape && rod == o.rod && placed == o.placed;
    }
};

// The same columns, their placed geometry within eps (it went through moves
// there and back).
bool sameColumns(const QVector<ColumnState> &a, const QVector<ColumnState> &b, float eps = 1e-3f)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        // Works on a copy, because the vertices are overwritten further down.
        ColumnState x = a[i];
        if (x.placed.size() != b[i].placed.size())
            return false;
        for (int k = 0; k < x.placed.size(); ++k) {
            if (glm::length(x.placed[k] - b[i].placed[k]) > eps)
                return false;
        }
        // The vertices are known to be close enough by now, so b's are put in to let the exact
        // comparison decide on the remaining fields alone: identifier, position, lengths, shape
        // and rod.
        x.placed = b[i].placed;
        if (!(x == b[i]))
            return false;
    }
    return true;
}

// Collects object by object and, within an object, by column index. Comparing two of these lists
// therefore also checks that a column came back at its old index.
QVector<ColumnState> columnsOf(const scene &sc)
{
    QVector<ColumnState> all;
    for (int i = 0; i < sc.getObjectCount(); ++i) {
        const printableObject *obj = sc.getObjectByInd(i);
        for (int k = 0; k < obj->getSupportCount(); ++k)
            all.append(ColumnState::of(obj->getSupportObjByInd(k)));
    }
    return all;
}

// Three shelves, identifiers 1 to 3, the second selected.
void setUp(View &view)
{
    // The counter is static and keeps counting from one test to the next; without the restart the
    // shelves would not be objects 1 to 3.
    printableObject::counterID = 1;
    for (int i = 0; i < 3; ++i)
        view.load(shelf(), QStringLiteral("/gone/shelf%1.stl").arg(i));
    // Emptied after loading, so that counts and indexes on the stack start at the test's own first
    // edit.
    view.stack().clear();
    view.select(view.sc().getObjectByID(2));
}

} // namespace

// A slot ending in _data supplies rows to the slot of the same name, which runs once for each row
// with a View of its own.
class tst_changeSupport : public QObject
{
    Q_OBJECT
private slots:
    void addRodUndoRedoSameColumn();
    void sequences_data();
    void sequences();
    void supportAllGivesBackHandPlacedColumns();
    void removeRodComesBackInPlace();
    void objectWithoutColumns();
    void withoutStackTheViewRemovesThemItself();
};

// The rod leaves on undo and comes back the same (identifier, settings,
// geometry to the bit); a second undo removes it again.
void tst_changeSupport::addRodUndoRedoSameColumn()
{
    View view;
    setUp(view);
    printableObject *obj = view.selected();
    // Set before the rod is added, since the column takes its settings from the view's current
    // ones.
    view.support.SectionalShape = 1;
    CSupportObject *column = view.addRod(obj);
    QVERIFY(column);
    QCOMPARE(view.texts(), QStringList { "add support" });
    const ColumnState made = ColumnState::of(column);
    QCOMPARE(made.shape, 1);
    view.support.SectionalShape = 3; // the profile moves on; the column does not

    for (int round = 0; round < 2; ++round) {
        view.stack().undo();
        QCOMPARE(obj->getSupportCount(), 0);
        // Asked by identifier as well as by count, so a stale lookup entry would show up too.
        QCOMPARE(obj->getSupportObjByID(made.id), nullptr);
        view.stack().redo();
        QCOMPARE(obj->getSupportCount(), 1);
        QVERIFY(ColumnState::of(obj->getSupportObjByInd(0)) == made);
    }
    // Two rounds give two releases, one for each undo and redo pair.
    QCOMPARE(view.host.releasedColumns, 2);
}

void tst_changeSupport::sequences_data()
{
    // The expected texts still include commands that the script itself has undone, because undoing
    // only moves the stack's index and drops no entry. The first row ends with both commands
    // undone and lists both.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("texts");
    // Each of these once reached a column or an object destroyed before.
    QTest::newRow("add a rod, delete its object, undo twice")
        << "rod 5; delete; undo; undo"
        << QStringList { "add support", "delete object (ID: 2)" };
    QTest::newRow("add a rod, clear platform, undo twice")
        << "rod 5; clear; undo; undo" << QStringList { "add support", "clear platform" };
    QTest::newRow("remove all, delete an object, undo twice")
        << "rod 5; select 1; rod 8; removeall; delete; undo; undo"
        << QStringList { "add support", "add support", "remove support",
                         "delete object (ID: 1)" };
    // Supporting all overhangs is a single command with the same text as a single rod, hence two
    // equal entries.
    QTest::newRow("support all, merge, undo twice")
        << "rod 5; supportall; select 1; merge; undo; undo"
        << QStringList { "add support", "add support", "dual extrusion merge" };
    QTest::newRow("add a rod, move the object, delete, undo all")
        << "rod 5; drag 80 80; delete; undo; undo; undo"
        << QStringList { "add support", "move of the object (ID: 2) to 80, 80",
                         "delete object (ID: 2)" };
}

// Under AddressSanitizer: the steps, then undo to the start and redo to the
// top twice; the columns at each end are exactly those there were.
void tst_changeSupport::sequences()
{
    QFETCH(QString, script);
    QFETCH(QStringList, texts);
    View view;
    setUp(view);
    const QVector<ObjectState> start = sceneState(view.sc());
    runScript(view, script);
    QCOMPARE(view.texts(), texts);
    // The scripts end with undo steps, so everything is redone first; only then do the snapshots
    // show the result of the whole script.
    while (view.stack().canRedo())
        view.stack().redo();
    const QVector<ObjectState> top = sceneState(view.sc());
    const QVector<ColumnState> topColumns = columnsOf(view.sc());
    for (int round = 0; round < 2; ++round) {
        while (view.stack().canUndo())
            view.stack().undo();
        COMPARE_STATE(sceneState(view.sc()), start);
        // setUp places no columns, so the bottom of the stack must have none.
        QVERIFY(columnsOf(view.sc()).isEmpty());
        while (view.stack().canRedo())
            view.stack().redo();
        COMPARE_STATE(sceneState(view.sc()), top);
        // Compared with a tolerance, since one script drags the object and its columns along the
        // way.
        QVERIFY(sameColumns(columnsOf(view.sc()), topColumns));
    }
    // Destroys the commands, with whatever they still hold, while the view and its scene exist.
    view.stack().clear();
}

// "Support all overhangs" replaces every column; undoing it gives back the
// columns there were, hand-placed ones included, and redo the automatic ones.
void tst_changeSupport::supportAllGivesBackHandPlacedColumns()
{
    View view;
    setUp(view);
    view.addRod(view.sc().getObjectByID(2), 3.0f);
    view.addRod(view.sc().getObjectByID(2), 9.0f);
    view.addRod(view.sc().getObjectByID(3), 4.0f);
    const QVector<ColumnState> handPlaced = columnsOf(view.sc());
    QCOMPARE(handPlaced.size(), 3);

    view.supportAllOverhangs();
    // Three rods and one command for the whole replacement, however many columns it made.
    QCOMPARE(view.stack().count(), 4);
    QCOMPARE(view.stack().text(3), QStringLiteral("add support"));
    const QVector<ColumnState> automatic = columnsOf(view.sc());
    // Three shelves, so more than ten columns each on average.
    QVERIFY(automatic.size() > 3 * 10);
    // The rods were added in scene order, so the last one has the highest identifier. Automatic
    // columns must lie above it, which shows that no identifier is used again while the old
    // columns can still come back.
    for (const ColumnState &c : automatic)
        QVERIFY(c.id > handPlaced.last().id);

    for (int round = 0; round < 2; ++round) {
        view.stack().undo();
        QVERIFY(columnsOf(view.sc()) == handPlaced);
        view.stack().redo();
        QVERIFY(columnsOf(view.sc()) == automatic);
    }
    // Further back, the hand-placed columns go one by one.
    for (int i = 0; i < 4; ++i)
        view.stack().undo();
    // Of the four undos, the first swaps the automatic columns for the three hand-placed ones and
    // the other three take away one rod each.
    QVERIFY(columnsOf(view.sc()).isEmpty());
    while (view.stack().canRedo())
        view.stack().redo();
    QVERIFY(columnsOf(view.sc()) == automatic);
}

// Checks order and identity besides content: the middle one of three rods must return to index 1,
// between its neighbours, and as the same object.
void tst_changeSupport::removeRodComesBackInPlace()
{
    View view;
    setUp(view);
    printableObject *obj = view.selected();
    for (float dx : { 3.0f, 8.0f, 13.0f })
        view.addRod(obj, dx);
    const QVector<ColumnState> three = columnsOf(view.sc());
    // The pointer is kept to be compared after the undo; it is not followed while the column is
    // off the object.
    CSupportObject *middle = obj->getSupportObjByInd(1);
    view.removeRod(obj, middle);
    QCOMPARE(view.stack().text(3), QStringLiteral("remove support"));
    QCOMPARE(obj->getSupportCount(), 2);
    QCOMPARE(obj->getSupportObjByID(three[1].id), nullptr);
    view.stack().undo();
    QVERIFY(columnsOf(view.sc()) == three);
    QCOMPARE(obj->getSupportObjByInd(1), middle);
    view.stack().redo();
    QCOMPARE(obj->getSupportCount(), 2);

    // Removing all columns of three objects, and every column of one object
    // before a rotation, as the container asks.
    view.stack().undo();
    // Adding a rod after an undo drops the removal that could have been redone. What is left is
    // three rods on object 2 and one on object 1.
    view.addRod(view.sc().getObjectByID(1));
    const QVector<ColumnState> four = columnsOf(view.sc());
    view.removeAllSupport();
    QVERIFY(columnsOf(view.sc()).isEmpty());
    view.stack().undo();
    QVERIFY(columnsOf(view.sc()) == four);
    // A null column stands for all columns of the object. Recording comes before the removal, so
    // that the undo has columns to give back.
    view.recorder.changeSupport(false, obj, nullptr);
    obj->removeAllSupport();
    QCOMPARE(obj->getSupportCount(), 0);
    // The rod on object 1 must not be caught by a removal meant for object 2.
    QCOMPARE(view.sc().getObjectByID(1)->getSupportCount(), 1);
    view.stack().undo();
    QVERIFY(columnsOf(view.sc()) == four);
}

// Removing support from an object that has none still records a command. It counts one object and
// no columns, and passing over it in either direction must change nothing.
void tst_changeSupport::objectWithoutColumns()
{
    View view;
    setUp(view);
    printableObject *obj = view.selected();
    view.recorder.changeSupport(false, obj, nullptr);
    auto *command = dynamic_cast<const changeDeleteSupport *>(view.stack().command(0));
    QVERIFY(command);
    QCOMPARE(command->getObjectCount(), 1);
    QCOMPARE(command->getColumnCount(), 0);
    const QVector<ObjectState> before = sceneState(view.sc());
    view.stack().undo();
    view.stack().redo();
    COMPARE_STATE(sceneState(view.sc()), before);
}

// Without an undo stack nothing is taken away or kept: the view's own
// removal and replacement act on the columns as they are.
void tst_changeSupport::withoutStackTheViewRemovesThemItself()
{
    View view;
    setUp(view);
    view.host.withStack = false;
    printableObject *obj = view.selected();
    CSupportObject *column = view.addRod(obj);
    QVERIFY(column);
    const int id = column->getID();
    view.supportAllOverhangs();
    QVERIFY(obj->getSupportCount() > 10);
    // The identifier is looked up instead of the pointer, which may no longer point to a column.
    QCOMPARE(obj->getSupportObjByID(id), nullptr);
    view.removeAllSupport();
    QVERIFY(columnsOf(view.sc()).isEmpty());
    // The counter only moves when undo commands hand columns over, so it stays at 0 here although
    // columns were removed.
    QCOMPARE(view.host.releasedColumns, 0);
    QCOMPARE(view.stack().count(), 0);
}

// Runs with a core application and no windows. The moc include below is needed because the
// Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(tst_changeSupport)
#include "tst_changesupport.moc"
