#include "changeaddobjecttoscene.h"
#include "sceneundofixture.h"

#include <QtTest>

using namespace SceneUndo;

class tst_changeAddObjectToScene : public QObject
{
    Q_OBJECT
private slots:
    void init() { printableObject::counterID = 1; }
    void loadComesBackAsItself();
    void multiply_data();
    void multiply();
    void withoutStackNothingIsRecorded();
};

// The model file does not exist: undo and redo must not need it. The object
// comes back with its identifier, its place in the scene order and every
// other object where it stood.
void tst_changeAddObjectToScene::loadComesBackAsItself()
{
    View view;
    printableObject *first = view.load(TestSupport::cube(20), QStringLiteral("/gone/first.stl"));
    QCOMPARE(view.host.fileLabel, QStringLiteral("/gone/first.stl"));
    view.select(first);
    const QVector<ObjectState> before = sceneState(view.sc());
    printableObject *second = view.load(shelf(), QStringLiteral("/gone/second.stl"));
    QCOMPARE(view.host.fileLabel, QStringLiteral("/gone/second.stl"));
    const QVector<ObjectState> after = sceneState(view.sc());
    QVERIFY(before[0].position != after[0].position); // the arrangement was centred again
    QCOMPARE(view.texts(),
             QStringList({ "load file /gone/first.stl", "load file /gone/second.stl" }));
    QCOMPARE(printableObject::counterID, 3);
    QSignalSpy slicing(&view.sc(), &scene::StartSlicer);

    view.stack().undo();
    COMPARE_STATE(sceneState(view.sc()), before);
    QCOMPARE(view.host.releasedObjects, 1);
    QCOMPARE(view.selected(), first); // selected when the load was recorded
    QCOMPARE(slicing.count(), 1);

    view.stack().redo();
    QCOMPARE(view.sc().getObjectByInd(1), second);
    COMPARE_STATE(sceneState(view.sc()), after);
    QCOMPARE(printableObject::counterID, 3);
    QCOMPARE(slicing.count(), 2);

    // The only object: undo leaves an empty platform and asks for no slice.
    view.stack().undo();
    view.stack().undo();
    QCOMPARE(view.sc().getObjectCount(), 0);
    QCOMPARE(view.selected(), nullptr);
    QCOMPARE(slicing.count(), 3);
    // Loaded onto an empty platform, nothing to select again: the redo
    // draws the object all the same.
    const int redraws = view.host.redraws, uploads = view.host.uploads;
    view.stack().redo();
    QCOMPARE(view.selected(), nullptr);
    QCOMPARE(view.host.redraws, redraws + 1);
    QCOMPARE(view.host.uploads, uploads + 1);
    view.stack().redo();
    QCOMPARE(view.sc().getObjectByInd(0), first);
    COMPARE_STATE(sceneState(view.sc()), after);
}

void tst_changeAddObjectToScene::multiply_data()
{
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<float>("machineSize");
    QTest::newRow("3 copies, one step") << QList<int> { 3 } << 1000.0f;
    QTest::newRow("two multiplies, two steps") << QList<int> { 2, 1 } << 1000.0f;
    QTest::newRow("stops at the first copy off the platform") << QList<int> { 9 } << 130.0f;
}

void tst_changeAddObjectToScene::multiply()
{
    QFETCH(QList<int>, counts);
    QFETCH(float, machineSize);
    View view;
    view.sc().setMachineSize(machineSize, machineSize, 200);
    printableObject *source = view.load(TestSupport::cube(20), QStringLiteral("/data/my.models/part.stl"));
    view.select(source);

    QVector<QVector<ObjectState>> states { sceneState(view.sc()) };
    QVector<QVector<printableObject *>> copies;
    for (int count : counts) {
        copies.append(view.multiplyModel(count));
        states.append(sceneState(view.sc()));
        QVERIFY(!copies.last().isEmpty());
        if (machineSize < 1000.0f)
            QVERIFY(copies.last().size() < count);
        else
            QCOMPARE(copies.last().size(), count);
        for (int i = 0; i < copies.last().size(); ++i)
            QCOMPARE(copies.last()[i]->getFileName(),
                     QStringLiteral("/data/my_%1.models/part_%1.stl").arg(i + 1));
    }
    QCOMPARE(view.stack().count(), 1 + counts.size());
    for (int i = 1; i < view.stack().count(); ++i)
        QCOMPARE(view.stack().text(i), QStringLiteral("multiply object (ID: 1)"));

    // Each step takes out exactly its own copies and puts every object back.
    for (int step = counts.size(); step > 0; --step) {
        view.stack().undo();
        COMPARE_STATE(sceneState(view.sc()), states[step - 1]);
        for (printableObject *copy : qAsConst(copies[step - 1]))
            QCOMPARE(view.sc().indexOfObject(copy), -1);
    }
    const int counter = printableObject::counterID;
    // Redo gives back the very copies, identifiers and places included.
    for (int step = 1; step <= counts.size(); ++step) {
        view.stack().redo();
        COMPARE_STATE(sceneState(view.sc()), states[step]);
        for (printableObject *copy : qAsConst(copies[step - 1]))
            QVERIFY(view.sc().indexOfObject(copy) > 0);
    }
    QCOMPARE(printableObject::counterID, counter);
}

void tst_changeAddObjectToScene::withoutStackNothingIsRecorded()
{
    View view;
    view.host.withStack = false;
    printableObject *obj = view.load(TestSupport::cube(20));
    view.select(obj);
    view.multiplyModel(2);
    view.drag(5, 5);
    view.deleteModel();
    view.clearPlatform();
    QCOMPARE(view.stack().count(), 0);
    QCOMPARE(view.host.fileLabel, QString());
    QCOMPARE(view.host.releasedObjects, 0);
}

QTEST_GUILESS_MAIN(tst_changeAddObjectToScene)
#include "tst_changeaddobjecttoscene.moc"
