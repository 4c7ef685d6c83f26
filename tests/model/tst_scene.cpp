#include "mesh.h"
#include "meshfixtures.h"
#include "modeliofixtures.h"
#include "printableobject.h"
#include "scene.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>

using TestSupport::Triangles;

namespace {

// A 20 x 20 x 20 mm cube standing at (x, y).
printableObject *cubeAt(float x, float y, const QString &name = QStringLiteral("/m/cube.stl"))
{
    return ModelIo::makeObject(TestSupport::cube(20.0f, x, y), name);
}

glm::vec2 pos(printableObject *o)
{
    float x = 0, y = 0;
    o->getPosition(&x, &y);
    return glm::vec2(x, y);
}

bool near(glm::vec2 a, glm::vec2 b)
{
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f;
}

QByteArray show(glm::vec2 v)
{
    return QByteArray("(") + QByteArray::number(v.x) + ", " + QByteArray::number(v.y) + ")";
}

} // namespace

#define COMPARE_POS(object, x, y)                                                                  \
    QVERIFY2(near(pos(object), glm::vec2(x, y)), show(pos(object)).constData())

class tst_Scene : public QObject
{
    Q_OBJECT
private slots:
    void checkHit_data();
    void checkHit();
    void checkPlatform_data();
    void checkPlatform();
    void printableWithinTheMachine_data();
    void printableWithinTheMachine();
    void secondObjectGoesBesideFirst();
    void newcomerWithoutRoomLeftBeside_data();
    void newcomerWithoutRoomLeftBeside();
    void modelWaitingBesideTakesNoRoom_data();
    void modelWaitingBesideTakesNoRoom();
    void freeSpotAtPlatformCentre();
    void pushApartAtOneSpot();
    void centreArrangement();
    void slicingRequests();
    void batchAppendPlacesAsOneByOne();
    void fileName_data();
    void fileName();
    void mergeForSavingTakesAllMeshes();
    void removeAndFind();
    void takeAndInsertKeepTheObject();
};

void tst_Scene::checkHit_data()
{
    QTest::addColumn<float>("dx");
    QTest::addColumn<float>("dy");
    QTest::addColumn<float>("offsetX");
    QTest::addColumn<bool>("hit");

    QTest::newRow("38 apart in x") << 38.0f << 0.0f << 0.0f << false;
    QTest::newRow("37.9 apart in x") << 37.9f << 0.0f << 0.0f << true;
    QTest::newRow("38 apart in y") << 5.0f << -38.0f << 0.0f << false;
    QTest::newRow("37.9 apart in y") << 5.0f << -37.9f << 0.0f << true;
    QTest::newRow("size offset widens") << 39.9f << 0.0f << 2.0f << true;
}

void tst_Scene::checkHit()
{
    QFETCH(float, dx);
    QFETCH(float, dy);
    QFETCH(float, offsetX);
    QFETCH(bool, hit);

    scene s;
    s.setSizeOffsets(offsetX, 0.0f);
    std::unique_ptr<printableObject> a(cubeAt(0, 0)), b(cubeAt(dx, dy));
    QCOMPARE(s.checkHit(a.get(), b.get()), hit);
    QCOMPARE(s.checkHit(b.get(), a.get()), hit);
    QVERIFY(!s.checkHit(a.get(), a.get()));
}

void tst_Scene::checkPlatform_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<bool>("on");

    // Default platform 1000 x 600, centred on (0, 0).
    QTest::newRow("centre") << 0.0f << 0.0f << true;
    QTest::newRow("touches right edge") << 490.0f << 0.0f << true;
    QTest::newRow("crosses right edge") << 490.5f << 0.0f << false;
    QTest::newRow("touches back edge") << 0.0f << 290.0f << true;
    QTest::newRow("crosses front edge") << 0.0f << -290.5f << false;
}

void tst_Scene::checkPlatform()
{
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(bool, on);
    scene s;
    std::unique_ptr<printableObject> o(cubeAt(x, y));
    QCOMPARE(s.checkPlatform(o.get()), on);
}

void tst_Scene::printableWithinTheMachine_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("machineHeight");
    QTest::addColumn<bool>("printable");

    // The 20 mm cube on a 1000 x 600 platform.
    QTest::newRow("lower than the machine") << 0.0f << 200.0f << true;
    QTest::newRow("as tall as the machine") << 0.0f << 20.0f << true;
    QTest::newRow("taller than the machine") << 0.0f << 19.9f << false;
    QTest::newRow("off the platform") << 490.5f << 200.0f << false;
}

void tst_Scene::printableWithinTheMachine()
{
    QFETCH(float, x);
    QFETCH(float, machineHeight);
    QFETCH(bool, printable);
    scene s;
    s.setMachineSize(1000, 600, machineHeight);
    std::unique_ptr<printableObject> o(cubeAt(x, 0));
    QCOMPARE(s.isPrintable(o.get()), printable);
    QCOMPARE(scene::fitsMachine(o.get(), glm::vec3(1000, 600, machineHeight)), printable);
    // Height is no matter of placement.
    QCOMPARE(s.checkPlatform(o.get()), x < 490.0f);
}

void tst_Scene::secondObjectGoesBesideFirst()
{
    scene s;
    QSignalSpy slicing(&s, &scene::StartSlicer);
    printableObject *first = cubeAt(0, 0);
    s.appendNewObject(first, false);
    COMPARE_POS(first, 0, 0);
    // Candidates lie 38 mm away; the first of the nearest is (0, 38); then the
    // pair is centred.
    printableObject *second = cubeAt(0, 0);
    s.appendNewObject(second, false);
    COMPARE_POS(second, 0, 19);
    COMPARE_POS(first, 0, -19);
    QCOMPARE(slicing.count(), 2);
    QVERIFY(!s.checkHit(first, second));
}

void tst_Scene::newcomerWithoutRoomLeftBeside_data()
{
    QTest::addColumn<float>("platform");
    QTest::addColumn<float>("first");
    QTest::addColumn<float>("newcomerWidth");

    // A plate larger than the platform; and a model that fits alone but has
    // no room beside the first one (placing it would centre the pair and
    // push the first one over the edge).
    QTest::newRow("larger than the platform") << 205.0f << 20.0f << 600.0f;
    QTest::newRow("no room beside it") << 100.0f << 60.0f << 60.0f;
}

void tst_Scene::newcomerWithoutRoomLeftBeside()
{
    QFETCH(float, platform);
    QFETCH(float, first);
    QFETCH(float, newcomerWidth);
    scene s;
    s.setMachineSize(platform, platform, 200);
    printableObject *placed = cubeAt(0, 0);
    placed->setScale(first / 20.0f, first / 20.0f, 1.0f, true);
    s.appendNewObject(placed, false);
    COMPARE_POS(placed, 0, 0);
    QVERIFY(s.checkPlatform(placed));

    QSignalSpy slicing(&s, &scene::StartSlicer);
    printableObject *newcomer = ModelIo::makeObject(
        TestSupport::box(0, 0, 0, newcomerWidth, newcomerWidth, 2), QStringLiteral("/m/plate.stl"));
    s.appendNewObject(newcomer, false);
    QCOMPARE(s.getObjectCount(), 2);
    // The placed model stays where it stood; the newcomer waits beside the
    // platform, clear of it, and is left out of the print.
    COMPARE_POS(placed, 0, 0);
    QVERIFY(s.checkPlatform(placed));
    QVERIFY(!s.checkPlatform(newcomer));
    QVERIFY(!s.checkHit(placed, newcomer));
    float x = 0, y = 0;
    newcomer->getPosition(&x, &y);
    QVERIFY(x - newcomerWidth / 2 > platform / 2);
    // Its vertices are where its position says.
    float lo = INFINITY;
    for (const glm::vec3 &v : *newcomer->getLastMesh()->getTransformedVertexes())
        lo = std::min(lo, v.x);
    QVERIFY(std::fabs(lo - (x - newcomerWidth / 2)) < 1e-3f);
    QVERIFY(slicing.count() >= 1);
}

void tst_Scene::modelWaitingBesideTakesNoRoom_data()
{
    QTest::addColumn<float>("platform");
    QTest::addColumn<float>("first");
    QTest::addColumn<bool>("room"); // for a second model of the first one's size

    QTest::newRow("room beside the first") << 205.0f << 20.0f << true;
    QTest::newRow("no room beside the first") << 100.0f << 60.0f << false;
}

// A plate larger than the platform waits beside it; the next model is placed
// as if the plate were not there: on the platform where there is room, else
// beside the platform too. Nothing placed before moves.
void tst_Scene::modelWaitingBesideTakesNoRoom()
{
    QFETCH(float, platform);
    QFETCH(float, first);
    QFETCH(bool, room);
    scene s;
    s.setMachineSize(platform, platform, 200);
    const auto cube = [first] {
        printableObject *o = cubeAt(0, 0);
        o->setScale(first / 20.0f, first / 20.0f, 1.0f, true);
        return o;
    };
    printableObject *placed = cube();
    s.appendNewObject(placed, false);
    printableObject *plate = ModelIo::makeObject(TestSupport::box(0, 0, 0, 600, 600, 2),
                                                 QStringLiteral("/m/plate.stl"));
    s.appendNewObject(plate, false);
    QVERIFY(!s.checkPlatform(plate));
    const glm::vec2 plateAt = pos(plate);

    printableObject *next = cube();
    s.appendNewObject(next, false);
    QCOMPARE(s.getObjectCount(), 3);
    COMPARE_POS(placed, 0, 0);
    COMPARE_POS(plate, plateAt.x, plateAt.y);
    QVERIFY(s.checkPlatform(placed));
    QCOMPARE(s.checkPlatform(next), room);
    for (printableObject *o : { placed, plate })
        QVERIFY(!s.checkHit(next, o));
}

void tst_Scene::freeSpotAtPlatformCentre()
{
    // The nearest free candidate beside an object at (-38, 0) is the platform
    // centre itself.
    scene s;
    s.appendNewObject(cubeAt(-38, 0), true);
    std::unique_ptr<printableObject> p(cubeAt(100, 100));
    s.findFreePositionFor(p.get());
    COMPARE_POS(p.get(), 0, 0);

    // A free candidate on an axis is taken as well.
    s.appendNewObject(p.release(), true);
    std::unique_ptr<printableObject> q(cubeAt(200, 200));
    s.findFreePositionFor(q.get());
    COMPARE_POS(q.get(), 0, 38);
}

void tst_Scene::pushApartAtOneSpot()
{
    scene s;
    printableObject *a = cubeAt(5, 5);
    printableObject *b = cubeAt(5, 5);
    s.appendNewObject(a, true);
    s.appendNewObject(b, true);
    QVERIFY(s.checkHit(a, b));
    QVERIFY(s._pushFree());
    // Along y, 38.1 apart around the common centre; the earlier one on the + side.
    COMPARE_POS(a, 5, 5 + 19.05f);
    COMPARE_POS(b, 5, 5 - 19.05f);
    QVERIFY(!s._pushFree());
}

void tst_Scene::centreArrangement()
{
    scene s;
    printableObject *a = cubeAt(100, 50);
    printableObject *b = cubeAt(160, 50);
    s.appendNewObject(a, true);
    s.appendNewObject(b, true);
    s.centerAll();
    COMPARE_POS(a, -30, 0);
    COMPARE_POS(b, 30, 0);
}

void tst_Scene::slicingRequests()
{
    scene s;
    QSignalSpy slicing(&s, &scene::StartSlicer);
    s.pushFree(true);
    s.profileChanged();
    QCOMPARE(slicing.count(), 0);

    printableObject *a = cubeAt(0, 0);
    printableObject *b = cubeAt(0, 0);
    s.appendNewObject(a, true);
    s.appendNewObject(b, true);
    QCOMPARE(slicing.count(), 0); // a project load places nothing and asks nothing
    s.pushFree(true);
    QCOMPARE(slicing.count(), 1);
    COMPARE_POS(a, 0, 0); // skipPush moves nothing
    s.profileChanged();
    QCOMPARE(slicing.count(), 2);
    s.pushFree(false);
    QCOMPARE(slicing.count(), 3);
    QVERIFY(!s.checkHit(a, b));
}

void tst_Scene::batchAppendPlacesAsOneByOne()
{
    // Parts of different sizes, all at one spot as a split leaves them, one
    // already in the scene: the batch must place them exactly as appending
    // each in turn does, with each object's vertices where its position says.
    auto make = [](QVector<printableObject *> &list) {
        const float sizes[6] = { 20, 8, 35, 12, 12, 5 };
        for (float size : sizes)
            list.append(ModelIo::makeObject(TestSupport::cube(size, 3, -2), QStringLiteral("p")));
    };
    QVector<printableObject *> one, batch;
    make(one);
    make(batch);
    scene a, b;
    a.setMachineSize(205, 205, 200);
    b.setMachineSize(205, 205, 200);
    a.appendNewObject(one.first(), false);
    b.appendNewObject(batch.first(), false);
    QSignalSpy slicingA(&a, &scene::StartSlicer);
    QSignalSpy slicingB(&b, &scene::StartSlicer);
    for (int i = 1; i < one.size(); ++i)
        a.appendNewObject(one[i], false);
    b.appendNewObjects(batch.mid(1));
    QCOMPARE(slicingA.count(), one.size() - 1);
    QCOMPARE(slicingB.count(), 1);
    QCOMPARE(b.getObjectCount(), one.size());
    for (int i = 0; i < one.size(); ++i) {
        QCOMPARE(b.getObjectByInd(i), batch[i]);
        QVERIFY2(near(pos(batch[i]), pos(one[i])),
                 show(pos(batch[i])) + " != " + show(pos(one[i])));
        glm::vec2 lo(INFINITY), hi(-INFINITY);
        for (const glm::vec3 &v : *batch[i]->getLastMesh()->getTransformedVertexes()) {
            lo = glm::min(lo, glm::vec2(v));
            hi = glm::max(hi, glm::vec2(v));
        }
        QVERIFY2(near((lo + hi) / 2.0f, pos(batch[i])), show((lo + hi) / 2.0f));
        for (int j = 0; j < i; ++j)
            QVERIFY(!b.checkHit(batch[i], batch[j]));
    }
    // Nothing to place: nothing asked.
    b.appendNewObjects({});
    QCOMPARE(slicingB.count(), 1);
}

void tst_Scene::fileName_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("noPath");
    QTest::addColumn<QString>("expected");

    QTest::newRow("groups repeats") << QStringList { "/a/cube.stl", "/b/cube.stl", "/a/ring.stl" }
                                    << false << "cube(2 parts)-ring";
    QTest::newRow("three of one") << QStringList { "/a/cube.stl", "/a/cube.stl", "/a/cube.stl" }
                                  << true << "cube(3 parts)";
    QTest::newRow("single with path") << QStringList { "/a/cube.stl" } << false << "/a/cube.stl";
    QTest::newRow("single without path") << QStringList { "/a/cube.stl" } << true << "cube";
    // Objects made without a name carry "None" and are left out.
    QTest::newRow("only unnamed") << QStringList { "" } << true << "undefined";
    QTest::newRow("unnamed and named") << QStringList { "", "/a/cube.stl" } << false << "cube";
    QTest::newRow("a real file called None") << QStringList { "/m/None.stl" } << true << "None";
    QTest::newRow("dotted folder")
        << QStringList { "/m/v1.2/part", "/m/gear.x.stl" } << false << "part-gear.x";
}

void tst_Scene::fileName()
{
    QFETCH(QStringList, names);
    QFETCH(bool, noPath);
    QFETCH(QString, expected);

    scene s;
    for (const QString &n : names)
        s.appendNewObject(ModelIo::makeObject(TestSupport::cube(5.0f), n), true);
    bool single = false;
    QCOMPARE(s.getFileName(&single, noPath), expected);
    QCOMPARE(single, names.size() == 1);
}

void tst_Scene::mergeForSavingTakesAllMeshes()
{
    scene s;
    bool untouched = true;
    QCOMPARE(s.getFileName(&untouched, false), QString(""));
    QVERIFY(untouched);
    std::unique_ptr<printableObject> none(s.createNewObject(""));
    QVERIFY(!s.merge(none.get(), false));

    // A dual-extrusion object of two meshes, then a plain one, then one off the platform.
    printableObject *dual = cubeAt(0, 0);
    printableObject *part = cubeAt(0, 0);
    s.appendNewObject(dual, true);
    s.appendNewObject(part, true);
    s.merge(dual, part);
    s.removeObject(part);
    QCOMPARE(dual->getMeshCount(), 2);
    printableObject *plain = cubeAt(100, 0);
    printableObject *off = cubeAt(900, 0);
    s.appendNewObject(plain, true);
    s.appendNewObject(off, true);

    std::unique_ptr<printableObject> all(s.createNewObject("all"));
    QVERIFY(s.merge(all.get(), false));
    QCOMPARE(all->getMeshCount(), 4);
    std::unique_ptr<printableObject> onPlatform(s.createNewObject("on"));
    QVERIFY(s.merge(onPlatform.get(), true));
    QCOMPARE(onPlatform->getMeshCount(), 3);
    // The copies hold the placed vertices, mesh by mesh.
    QCOMPARE(*onPlatform->getMeshByInd(0)->getTransformedVertexes(),
             *dual->getMeshByInd(0)->getTransformedVertexes());
    QCOMPARE(*onPlatform->getMeshByInd(1)->getTransformedVertexes(),
             *dual->getMeshByInd(1)->getTransformedVertexes());
    QCOMPARE(*onPlatform->getMeshByInd(2)->getTransformedVertexes(),
             *plain->getLastMesh()->getTransformedVertexes());

    // A project save copies one object, all of its meshes.
    std::unique_ptr<printableObject> one(s.createNewObject("one"));
    QVERIFY(s.merge(0, one.get()));
    QCOMPARE(one->getMeshCount(), 2);
    std::unique_ptr<printableObject> past(s.createNewObject("past"));
    QVERIFY(!s.merge(3, past.get()));
}

void tst_Scene::removeAndFind()
{
    scene s;
    printableObject *a = cubeAt(0, 0);
    printableObject *b = cubeAt(50, 0);
    s.appendNewObject(a, true);
    s.appendNewObject(b, true);
    QCOMPARE(s.getObjectByID(b->getID()), b);
    QCOMPARE(s.getObjectByID(-5), nullptr);
    QCOMPARE(s.getObjectByInd(2), nullptr);

    // An object outside the list is neither removed nor deleted.
    std::unique_ptr<printableObject> outside(cubeAt(0, 0));
    s.removeObject(outside.get());
    QCOMPARE(s.getObjectCount(), 2);
    QCOMPARE(outside->getMeshCount(), 1);
    // A dual merge needs both objects in the list.
    s.merge(a, outside.get());
    QCOMPARE(a->getMeshCount(), 1);

    s.removeObject(a);
    QCOMPARE(s.getObjectCount(), 1);
    QCOMPARE(s.getObjectByInd(0), b);
    s.removeAllObjects();
    QCOMPARE(s.getObjectCount(), 0);
}

void tst_Scene::takeAndInsertKeepTheObject()
{
    scene s;
    printableObject *a = cubeAt(-60, 0);
    printableObject *b = cubeAt(0, 0);
    printableObject *c = cubeAt(60, 0);
    for (printableObject *o : { a, b, c })
        s.appendNewObject(o, true);
    QSignalSpy slicing(&s, &scene::StartSlicer);
    const QVector<glm::vec3> placed = *b->getLastMesh()->getTransformedVertexes();

    // The middle one leaves without being destroyed (ASan would see a use
    // after free below) and comes back at its place, untouched.
    std::unique_ptr<printableObject> taken(b);
    QCOMPARE(s.takeObject(b), 1);
    QCOMPARE(s.getObjectCount(), 2);
    QCOMPARE(s.getObjectByID(b->getID()), nullptr);
    QCOMPARE(s.indexOfObject(b), -1);
    QCOMPARE(s.takeObject(b), -1);
    b->setPosition(5, 5, false); // a detached object keeps what it holds
    b->setPosition(0, 0, false);
    s.insertObject(1, taken.release());
    QCOMPARE(s.getObjectByInd(1), b);
    QCOMPARE(s.getObjectByInd(2), c);
    QCOMPARE(*b->getLastMesh()->getTransformedVertexes(), placed);
    COMPARE_POS(b, 0, 0);
    // Inserting twice does not list it twice; indexes beyond the end append.
    s.insertObject(0, b);
    QCOMPARE(s.getObjectCount(), 3);
    QCOMPARE(s.indexOfObject(b), 1);
    std::unique_ptr<printableObject> last(c);
    QCOMPARE(s.takeObject(c), 2);
    s.insertObject(99, last.release());
    QCOMPARE(s.getObjectByInd(2), c);
    QCOMPARE(slicing.count(), 0); // no placement pass, no slicing request
}

QTEST_GUILESS_MAIN(tst_Scene)
#include "tst_scene.moc"
