#include "defaultpreferenceloader.h"
#include "profile.h"

#include <QtTest>

#include <climits>
#include <cmath>
#include <limits>

class tst_Profile : public QObject
{
    Q_OBJECT

private slots:
    void freshProfile();
    void walls_data();
    void walls();
    void solidLayers_data();
    void solidLayers();
    void mouseControl_data();
    void mouseControl();
    void conversions_data();
    void conversions();
    void indexedGettersStayInRange();
};

void tst_Profile::freshProfile()
{
    profile p;
    QCOMPARE(p.getProfileName(), QString());
    QVERIFY(p.getStartGCode()->isEmpty());
    QVERIFY(p.getEndGCode()->isEmpty());
    QVERIFY(p.getPreferenceSettings()->Language.isEmpty());
    QVERIFY(!p.getPreferenceSettings()->ModelColor[0].isValid());
    QCOMPARE(p.getBaseSettings()->LayerHeight, 0.0);
    p.setProfileName("Fine");
    QCOMPARE(p.getProfileName(), QString("Fine"));
    QVERIFY(p.parent() == nullptr);
}

void tst_Profile::walls_data()
{
    QTest::addColumn<double>("shell");
    QTest::addColumn<double>("nozzle");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("lines");
    QTest::newRow("0.8 / 0.4") << 0.8 << 0.4 << 0.4 << 2;
    QTest::newRow("1.0 / 0.4") << 1.0 << 0.4 << 0.5 << 2;
    QTest::newRow("0.7 / 0.4 too wide") << 0.7 << 0.4 << 0.35 << 2;
    QTest::newRow("0.3 / 0.4 thinner") << 0.3 << 0.4 << 0.3 << 1;
    QTest::newRow("no shell") << 0.0 << 0.4 << 0.4 << 0;
    QTest::newRow("zero nozzle") << 0.8 << 0.0 << 0.8 << 1;
    QTest::newRow("nozzle at the divisor") << 0.8 << 0.0001 << 0.8 << 1;
    QTest::newRow("huge shell saturates") << 1e12 << 0.4 << 1e12 / 2500000000.0 << INT_MAX;
}

void tst_Profile::walls()
{
    QFETCH(double, shell);
    QFETCH(double, nozzle);
    QFETCH(double, width);
    QFETCH(int, lines);
    profile p;
    p.getBaseSettings()->ShellThickness = shell;
    p.getAdvancedSettings()->NozzleSize = nozzle;
    if (shell < 1e6)
        QCOMPARE(p.calculateEdgeWidth(), width);
    else
        QVERIFY(std::isfinite(p.calculateEdgeWidth()));
    QCOMPARE(p.calculateLineCount(), lines);
}

void tst_Profile::solidLayers_data()
{
    QTest::addColumn<double>("layer");
    QTest::addColumn<double>("thickness");
    QTest::addColumn<int>("count");
    QTest::newRow("exact multiple gives one more") << 0.2 << 0.6 << 4;
    QTest::newRow("0.1 / 0.8") << 0.1 << 0.8 << 9;
    QTest::newRow("zero layer") << 0.0 << 0.6 << 1;
    QTest::newRow("layer at the divisor") << 0.0001 << 0.6 << 1;
    QTest::newRow("negative layer") << -0.2 << 0.6 << 1;
    QTest::newRow("thin layer saturates") << 0.00010000001 << 1e9 << INT_MAX;
    QTest::newRow("not a number") << 0.2 << std::numeric_limits<double>::quiet_NaN() << 0;
}

void tst_Profile::solidLayers()
{
    QFETCH(double, layer);
    QFETCH(double, thickness);
    QFETCH(int, count);
    profile p;
    p.getBaseSettings()->LayerHeight = layer;
    p.getBaseSettings()->BottomTopThickness = thickness;
    QCOMPARE(p.calculateSolidLayerCount(), count);
}

void tst_Profile::mouseControl_data()
{
    QTest::addColumn<uint>("buttons");
    QTest::addColumn<uint>("modifiers");
    QTest::addColumn<int>("actions");
    QTest::newRow("left") << uint(Qt::LeftButton) << uint(Qt::NoModifier) << 57;
    QTest::newRow("right") << uint(Qt::RightButton) << uint(Qt::NoModifier) << 2;
    QTest::newRow("left + shift") << uint(Qt::LeftButton) << uint(Qt::ShiftModifier) << 0;
    QTest::newRow("back button is the wheel code")
        << uint(Qt::BackButton) << uint(Qt::NoModifier) << 4;
    QTest::newRow("two buttons") << uint(Qt::LeftButton | Qt::RightButton) << uint(Qt::NoModifier)
                                 << 0;
    QTest::newRow("middle") << uint(Qt::MiddleButton) << uint(Qt::NoModifier) << 0;
}

void tst_Profile::mouseControl()
{
    QFETCH(uint, buttons);
    QFETCH(uint, modifiers);
    QFETCH(int, actions);
    profile p;
    defaultPreferenceLoader().loadPreferenceSettings(QString(), p.getPreferenceSettings());
    QCOMPARE(p.getMouseControl(buttons, modifiers), actions);

    // A modifier code matches only its own modifier.
    p.getPreferenceSettings()->MouseObjRot = 0x41; // ctrl + left
    QCOMPARE(p.getMouseControl(Qt::LeftButton, Qt::ControlModifier), 16);
    QCOMPARE(p.getMouseControl(Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier), 0);
}

void tst_Profile::conversions_data()
{
    QTest::addColumn<double>("mm");
    QTest::addColumn<int>("um");
    QTest::newRow("0.2") << 0.2 << 200;
    QTest::newRow("2.01 truncates") << 2.01 << 2009;
    QTest::newRow("negative truncates toward zero") << -0.0016 << -1;
    QTest::newRow("too large saturates") << 1e10 << INT_MAX;
    QTest::newRow("too small saturates") << -1e10 << INT_MIN;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << INT_MAX;
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0;
}

void tst_Profile::conversions()
{
    QFETCH(double, mm);
    QFETCH(int, um);
    QCOMPARE(profile::micrometres(mm), um);
    QCOMPARE(profile::micrometres(-21.6f), -21600);
    QCOMPARE(profile::real(210.0), QString("210"));
    QCOMPARE(profile::real(62.5), QString("62.5"));
    QCOMPARE(profile::real(double(-21.6f)), QString("-21.6"));
}

void tst_Profile::indexedGettersStayInRange()
{
    profile p;
    p.getExpertSettings()->FilamentDiameter[3] = 2.85;
    p.getPreferenceSettings()->ExtruderOffset_X[2] = 5.5f;
    p.getPreferenceSettings()->ExtruderOffset_Y[0] = -1.5f;
    p.getPreferenceSettings()->MachineWidth = 300;
    p.getBaseSettings()->LayerHeight = 0.15;
    QCOMPARE(p.getFilamentDiameter(3), 2.85f);
    QCOMPARE(p.getFilamentDiameter(4), 0.0f);
    QCOMPARE(p.getFilamentDiameter(-1), 0.0f);
    QCOMPARE(p.getExtruderOffsetX(2), 5.5f);
    QCOMPARE(p.getExtruderOffsetX(3), 0.0f);
    QCOMPARE(p.getExtruderOffsetY(-1), 0.0f);
    const profilePreviewValues v = p.previewValues();
    QCOMPARE(v.layerHeight, 0.15f);
    QCOMPARE(v.machineWidth, 300);
    QCOMPARE(v.extruderOffsetX[2], 5.5f);
    QCOMPARE(v.extruderOffsetY[0], -1.5f);
}

QTEST_GUILESS_MAIN(tst_Profile)
#include "tst_profile.moc"
