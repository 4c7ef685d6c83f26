/*
 * Checks a helper that builds a rod mesh from support settings, judging it from outside by its
 * vertices. Settings reach the rod by pointer, so a test edits the record and then calls
 * supportSettingsChanged() to have it read again. One test gives the settings at construction, the
 * other only after calls on a rod that has none.
 */
#include "crodhelper.h"
#include "mesh.h"

#include <QtTest>
#include <cmath>

class tst_CRodHelper : public QObject
{
    Q_OBJECT

private slots:
    void followsPositionAndSettings();
    void withoutSettingsBuildsNothing();
};

namespace {

struct Extent
{
    float rMax = 0, zMin = 1e9f, zMax = -1e9f;
};

// The distance is taken in x and y alone, from the axis the rod was placed on. A mesh without
// vertices leaves zMin above zMax.
Extent extent(const mesh &m, glm::vec2 axis)
{
    Extent e;
    for (const glm::vec3 &v : *m.getTransformedVertexes()) {
        e.rMax = std::max(e.rMax, glm::length(glm::vec2(v) - axis));
        e.zMin = std::min(e.zMin, v.z);
        e.zMax = std::max(e.zMax, v.z);
    }
    return e;
}

} // namespace

void tst_CRodHelper::followsPositionAndSettings()
{
    supportSettings s {};
    s.SectionalShape = 1;
    s.RodDiameter = 3;
    CRodHelper rod(&s);
    QVERIFY(rod.getMesh());
    QCOMPARE(rod.getMesh()->getVertexCount(), 3 * 3 * 4);

    rod.setRodPosition(glm::vec4(10, 20, 15, 5));
    Extent e = extent(*rod.getMesh(), glm::vec2(10, 20));
    QVERIFY(std::abs(e.rMax - 1.0f) < 1e-5f); // radius 1 until the settings are applied
    QCOMPARE(e.zMin, 5.0f);
    QCOMPARE(e.zMax, 15.0f);
    float m[9];
    rod.getMatrix(m);
    const float expected[9] = { 1, 0, 0, 0, 1, 0, 0, 0, 5 };
    for (int i = 0; i < 9; ++i)
        QCOMPARE(m[i], expected[i]);

    s.SectionalShape = 0;
    // Diameter 3 now gives the radius 1.5 checked below, and the position set earlier must survive
    // the rebuild.
    rod.supportSettingsChanged();
    QCOMPARE(rod.getMesh()->getVertexCount(), 3 * 3 * 3);
    e = extent(*rod.getMesh(), glm::vec2(10, 20));
    QVERIFY(std::abs(e.rMax - 1.5f) < 1e-5f);
    QCOMPARE(e.zMin, 5.0f);
    QCOMPARE(e.zMax, 15.0f);

    // Top and bottom given the other way round give the same rod.
    rod.setRodPosition(glm::vec4(0, 0, 2, 8));
    e = extent(*rod.getMesh(), glm::vec2(0, 0));
    QCOMPARE(e.zMin, 2.0f);
    QCOMPARE(e.zMax, 8.0f);
}

void tst_CRodHelper::withoutSettingsBuildsNothing()
{
    CRodHelper rod;
    QVERIFY(!rod.getMesh());
    // Has to precede the call it covers; the test fails if the message does not come.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("pointer not defined"));
    rod.supportSettingsChanged();
    QVERIFY(!rod.getMesh());
    rod.setRodPosition(glm::vec4(1, 2, 3, 0)); // no mesh to move: no crash

    supportSettings s {};
    s.SectionalShape = 2;
    rod.setSupportSettings(&s);
    QVERIFY(rod.getMesh());
    QCOMPARE(rod.getMesh()->getVertexCount(), 3 * 3 * 6);
}

QTEST_GUILESS_MAIN(tst_CRodHelper)
#include "tst_crodhelper.moc"
