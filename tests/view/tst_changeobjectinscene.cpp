#include "changeobjectinscene.h"
#include "sceneundofixture.h"

#include <QtTest>

using namespace SceneUndo;

namespace {

// A 40 x 30 x 10 box tilted by 20 degrees about y in its own file, so that
// lay flat has a real turn to make.
TestSupport::Triangles tiltedBox()
{
    TestSupport::Triangles t = TestSupport::box(0, 0, 0, 40, 30, 10);
    const float c = std::cos(glm::radians(20.0f)), s = std::sin(glm::radians(20.0f));
    for (size_t i = 0; i < t.size(); i += 3) {
        const float x = t[i], z = t[i + 2];
        t[i] = c * x + s * z;
        t[i + 2] = -s * x + c * z;
    }
    return t;
}

// Four objects with identifiers 1 to 4, the third selected. Object 3 is the
// tilted box, turned by 12.5 degrees about z as a project could have left it.
void setUp(View &view)
{
    printableObject::counterID = 1;
    for (int i = 1; i <= 4; ++i)
        view.load(i == 3 ? tiltedBox() : TestSupport::cube(20));
    printableObject *third = view.sc().getObjectByID(3);
    QVERIFY(third);
    third->setRotation(12.5f, 'z', true);
    view.stack().clear();
    view.select(third);
}

} // namespace

class tst_changeObjectInScene : public QObject
{
    Q_OBJECT
private slots:
    void textsAndMerges_data();
    void textsAndMerges();
    void undoRedoRestoresEveryObject_data();
    void undoRedoRestoresEveryObject();
    void reselectOnlyWhatWasSelected();
    void objectGoneIsLeftAlone();
};

void tst_changeObjectInScene::textsAndMerges_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("texts");

    const QString move = QStringLiteral("move of the object (ID: %1) to %2");
    QTest::newRow("five drag steps, one entry")
        << "drag 1 1; drag 3 -2; drag 6 -4; drag 9 -6; drag 12.5 -7.25"
        << QStringList { move.arg(3).arg("12.5, -7.25") };
    QTest::newRow("move then rotate, two entries")
        << "drag 12.5 -7.25; rotate 30 x"
        << QStringList { move.arg(3).arg("12.5, -7.25"),
                         "rotation of the object (ID: 3) by 30 degrees around x" };
    QTest::newRow("moves of two objects")
        << "drag 5 5; select 4; drag 6 6"
        << QStringList { move.arg(3).arg("5, 5"), move.arg(4).arg("6, 6") };
    QTest::newRow("popup along y names the new y")
        << "drag 2 3; translate 4 y" << QStringList { move.arg(3).arg("2, 3"), move.arg(3).arg("2, 4") };
    QTest::newRow("popup along x twice")
        << "drag 2 3; translate 7 x; translate 8.5 x"
        << QStringList { move.arg(3).arg("2, 3"), move.arg(3).arg("8.5, 3") };
    QTest::newRow("rotation field edited twice")
        << "rotate 30 x; rotate 45 x"
        << QStringList { "rotation of the object (ID: 3) by 45 degrees around x" };
    QTest::newRow("rotations about two axes")
        << "rotate 30 x; rotate 45 Y"
        << QStringList { "rotation of the object (ID: 3) by 30 degrees around x",
                         "rotation of the object (ID: 3) by 45 degrees around Y" };
    QTest::newRow("scale along y")
        << "scale 2 y" << QStringList { "the object (ID: 3) scaling factor of 2 along y" };
    QTest::newRow("uniform scale")
        << "scale 1.5 a" << QStringList { "the object (ID: 3) scaling factor of 1.5" };
    QTest::newRow("six significant digits")
        << "scale 1.23456789 z"
        << QStringList { "the object (ID: 3) scaling factor of 1.23457 along z" };
    QTest::newRow("resets")
        << "resetmove; resetrotate; resetscale"
        << QStringList { "reset of the object (ID: 3) position",
                         "reset of the object (ID: 3) rotation",
                         "reset of the object (ID: 3) scaling factor" };
    QTest::newRow("lay flat and scale to max")
        << "layflat; tomax" << QStringList { "lay flat", "scale of the object (ID: 3) to max" };
    QTest::newRow("nothing selected, nothing recorded") << "select 0; drag 1 1; rotate 5 x"
                                                        << QStringList {};
}

void tst_changeObjectInScene::textsAndMerges()
{
    QFETCH(QString, script);
    QFETCH(QStringList, texts);
    View view;
    setUp(view);
    runScript(view, script);
    QCOMPARE(view.texts(), texts);
}

void tst_changeObjectInScene::undoRedoRestoresEveryObject_data()
{
    QTest::addColumn<QString>("script");
    QTest::newRow("drag") << "drag 40 30; drag 60 45";
    QTest::newRow("rotation keeps the other angle exact") << "rotate 30 x";
    QTest::newRow("lay flat") << "layflat";
    QTest::newRow("rotation after lay flat") << "layflat; rotate 30 x";
    QTest::newRow("scale along y") << "scale 2 y";
    QTest::newRow("uniform scale then reset") << "scale 1.5 a; resetscale";
    QTest::newRow("scale to max twice") << "tomax; tomax";
    QTest::newRow("reset move pushes the others") << "resetmove";
    QTest::newRow("reset rotation") << "resetrotate";
    QTest::newRow("a bit of everything")
        << "drag 40 30; rotate 45 z; scale 0.5 x; layflat; select 1; resetmove; select 3; tomax";
}

// Undoing every step gives back every object as it was (position, exact
// rotation with its matrix, scale, placed vertices); redoing them gives back
// the state the view's own changes had made.
void tst_changeObjectInScene::undoRedoRestoresEveryObject()
{
    QFETCH(QString, script);
    View view;
    setUp(view);
    const QVector<ObjectState> before = sceneState(view.sc());
    runScript(view, script);
    const QVector<ObjectState> after = sceneState(view.sc());
    QVERIFY(!differences(before, after).isEmpty());
    QVERIFY(view.stack().count() > 0);

    while (view.stack().canUndo())
        view.stack().undo();
    COMPARE_STATE(sceneState(view.sc()), before);
    while (view.stack().canRedo())
        view.stack().redo();
    COMPARE_STATE(sceneState(view.sc()), after);
    view.stack().undo();
    view.stack().redo();
    COMPARE_STATE(sceneState(view.sc()), after);
}

void tst_changeObjectInScene::reselectOnlyWhatWasSelected()
{
    View view;
    setUp(view);
    printableObject *third = view.selected();
    view.drag(50, 50);

    // Undone with nothing selected: the undo selects the object, the redo
    // selects nothing but draws the object where it put it back.
    view.select(nullptr);
    view.stack().undo();
    QCOMPARE(view.selected(), third);
    const int selections = view.host.selections, redraws = view.host.redraws;
    const int uploads = view.host.uploads;
    view.stack().redo();
    QCOMPARE(view.host.selections, selections);
    QCOMPARE(view.host.redraws, redraws + 1);
    QCOMPARE(view.host.uploads, uploads + 1);
    QCOMPARE(positionOf(third), glm::vec2(50, 50));

    // Undone with object 2 selected: the redo selects object 2 again, once.
    view.select(view.sc().getObjectByID(2));
    view.stack().undo();
    QCOMPARE(view.selected(), third);
    view.stack().redo();
    QCOMPARE(view.selected(), view.sc().getObjectByID(2));
    QCOMPARE(view.host.redraws, redraws + 3);
    view.select(nullptr);
    view.stack().undo();
    view.stack().redo();
    QCOMPARE(view.selected(), third); // the undo's selection, not redone
}

// A change that bypassed the stack took the object away: undo and redo
// leave it and the others' recorded positions alone instead of touching
// another object.
void tst_changeObjectInScene::objectGoneIsLeftAlone()
{
    View view;
    setUp(view);
    view.rotate(30, 'x');
    view.drag(70, 70);
    view.sc().removeObject(view.sc().getObjectByID(3));
    const QVector<ObjectState> rest = sceneState(view.sc());
    view.stack().undo();
    view.stack().undo();
    COMPARE_STATE(sceneState(view.sc()), rest);
    QCOMPARE(view.selected(), nullptr);
    view.stack().redo();
    view.stack().redo();
    COMPARE_STATE(sceneState(view.sc()), rest);
}

QTEST_GUILESS_MAIN(tst_changeObjectInScene)
#include "tst_changeobjectinscene.moc"
