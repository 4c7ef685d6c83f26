// The whole road from a scene to preview meshes, with the real engine program.
#include "cgcode.h"
#include "cglobalsettings.h"
#include "clayermesh.h"
#include "cslicer.h"
#include "ctoplayermesh.h"
#include "meshfixtures.h"
#include "meshloader.h"
#include "preferenceloader.h"
#include "printableobject.h"
#include "profile.h"
#include "profileloader.h"
#include "scene.h"
#include "signalcounter.h"

#include <QtTest>

#include <cmath>
#include <memory>

// Drives a model file through scene, slicer, engine program and G-code loader into the two preview
// meshes, and checks the result at each stage. One profile, filled once before the tests, supplies
// the settings to both of them. The cube test lets the scene start the slicer by signal, waits for
// the run to end, then feeds the written G-code to the loader, whose signals fill the meshes. The
// thin model test starts the slicer directly and follows the failure path to the text shown to the
// user.
class tst_SlicingEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cubeToPreviewMeshes_data();
    void cubeToPreviewMeshes();
    void engineRefusalGivesItsReason();

private:
    // Shared by all test functions, so a test that alters it must put the old values back before
    // it returns.
    profile m_profile;
};

void tst_SlicingEndToEnd::initTestCase()
{
    const QString tmp = QDir::homePath() + QStringLiteral("/tmp");
    QVERIFY(QDir().mkpath(tmp));
    // Set before any slicer exists, so temporary files made through TMPDIR land in a folder that
    // is known to exist.
    qputenv("TMPDIR", QFile::encodeName(tmp));
    CGlobalSettings settings;
    // Assigned after the settings object is constructed, so this path has the last word on where
    // the engine is looked up.
    CGlobalSettings::vellumPath = QStringLiteral(VC_BIN_DIR);
    QVERIFY2(QFileInfo(QStringLiteral(VC_BIN_DIR "/Vellumslice")).isExecutable(),
             "the engine program is built beside the application");

    // Built-in profile 0 on the built-in machine.
    profileLoader loader;
    profileLoaderStruct s { m_profile.getBaseSettings(),
                            m_profile.getAdvancedSettings(),
                            m_profile.getExpertSettings(),
                            nullptr,
                            nullptr,
                            nullptr };
    QVERIFY(loader.loadDefaultSettings(0, s));
    supportSettings min, max;
    loader.loadDefaultSupportSettings(&min, &max, m_profile.getSupportSettings());
    loader.loadDefaultGCode(m_profile.getStartGCode(), m_profile.getEndGCode());
    preferenceLoader().loadPreferenceSettings(m_profile.getPreferenceSettings());
    QVERIFY(m_profile.getMachineWidth() > 0);
}

void tst_SlicingEndToEnd::cubeToPreviewMeshes_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QPointF>("position");

    // A width of 0 keeps the built-in platform size, and a null point selects automatic placement.
    QTest::newRow("built-in machine, centred") << 0 << 0 << QPointF();
    // The engine's own default centre would put these beside the cube.
    QTest::newRow("larger platform, off centre") << 301 << 250 << QPointF(40, -25);
}

void tst_SlicingEndToEnd::cubeToPreviewMeshes()
{
    QFETCH(int, width);
    QFETCH(int, depth);
    QFETCH(QPointF, position);

    preferenceSettings *prefs = m_profile.getPreferenceSettings();
    const int builtInWidth = prefs->MachineWidth, builtInDepth = prefs->MachineDepth;
    if (width > 0) {
        prefs->MachineWidth = width;
        prefs->MachineDepth = depth;
    }
    // A failing QVERIFY or QCOMPARE returns from the function at once, so only a scope guard
    // restores the shared preferences on every way out. The lambda copies the pointer and both
    // numbers.
    auto restore = qScopeGuard([=] {
        prefs->MachineWidth = builtInWidth;
        prefs->MachineDepth = builtInDepth;
    });
    const QString stl = QDir::homePath() + QStringLiteral("/cube20.stl");
    QVERIFY(TestSupport::writeFile(stl, TestSupport::binaryStl(TestSupport::cube(20.0f))));

    scene sc;
    sc.setMachineSize(m_profile.getMachineWidth(), m_profile.getMachineDepth(),
                      m_profile.getPreferenceSettings()->MachineHeight);
    CSlicer slicer(&sc, &m_profile);
    // Connected before the object is added, because adding it can already ask for slicing. The
    // spies are also in place by then, so they see the run from its start.
    connect(&sc, &scene::StartSlicer, &slicer, &CSlicer::runSlicer);
    QSignalSpy layerCount(&slicer, &CSlicer::SetLayerCount);
    QSignalSpy progress(&slicer, &CSlicer::SetProgress);
    QSignalSpy done(&slicer, &CSlicer::SliceDone);
    QSignalSpy info(&slicer, &CSlicer::SetInfoString);

    printableObject *cube = sc.createNewObject(stl);
    MeshLoader meshLoader;
    QVERIFY(meshLoader.loadMeshes(cube, stl, QStringLiteral("stl")));
    if (position.isNull()) {
        sc.appendNewObject(cube, false); // placement asks for slicing
    } else {
        // Placed by hand first, so no run can start with the placed position.
        sc.appendNewObject(cube, true);
        cube->setPosition(float(position.x()), float(position.y()), true);
        sc.pushFree(true); // asks for slicing, moves nothing
    }
    QVERIFY(sc.checkPlatform(cube));
    float cx = 0, cy = 0;
    cube->getPosition(&cx, &cy);
    // QCOMPARE on floats is a relative comparison, which leaves no tolerance around 0: the centred
    // row needs exactly 0, 0.
    QCOMPARE(cx, float(position.x()));
    QCOMPARE(cy, float(position.y()));

    // wait() only counts a signal that arrives while it is waiting, so the run has to finish from
    // the event loop and not inside the calls above.
    QVERIFY(done.wait(60000));
    QCOMPARE(done.count(), 1);
    QVERIFY2(done.at(0).at(0).toBool(), qPrintable(slicer.getSliceLog().join('\n')));

    const int announced = layerCount.last().at(0).toInt();
    // 20 / 0.3 is about 66.7 layers, so 60 leaves some room below the expected count.
    QVERIFY(announced >= 60); // 20 mm in layers of at most 0.3 mm
    QVERIFY(progress.count() > 3);
    int previous = 0;
    for (const QList<QVariant> &p : qAsConst(progress)) {
        // Progress may repeat, rise or start over at 0, but not fall to another value: 40, 0, 30
        // passes and 40, 30 fails.
        QVERIFY(p.at(0).toInt() >= previous || p.at(0).toInt() == 0);
        previous = p.at(0).toInt();
    }
    QCOMPARE(progress.last().at(0).toInt(), 100);
    QVERIFY(slicer.getPrintTimeSeconds() > 0);
    QVERIFY(slicer.getFilamentAmountFloat(1) > 0.0f);
    const QString infoText = info.last().at(0).toString();
    QVERIFY(infoText.contains(slicer.getPrintTime()));
    QVERIFY(infoText.contains(slicer.getFilamentAmount()));
    QVERIFY(!slicer.getFilamentAmount().startsWith(QStringLiteral("0.00 meter")));

    QFile gcodeFile(slicer.getGCodePath());
    QVERIFY(gcodeFile.open(QIODevice::ReadOnly));
    const QByteArray gcode = gcodeFile.readAll();
    gcodeFile.close();
    // The placeholders must be gone from the finished file, and the print time must stand in it as
    // text.
    QVERIFY(!gcode.contains("#P_TIME#"));
    QVERIFY(!gcode.contains("#F_AMNT#m #F_WGHT#g"));
    QVERIFY(gcode.contains(slicer.getPrintTime2().toLocal8Bit()));

    // The loader reads it into the layers the engine announced.
    CGCode loader(&m_profile);
    CLayerMesh all;
    CTopLayerMesh top;
    int pathCount = -1;
    QVector<GCodeLayer> layers;
    // With this as the context object, a signal emitted on the loader thread is queued and the
    // lambda runs on the test's thread, where the meshes and locals can be touched without locks.
    // The total is kept to check the draw counts later.
    connect(&loader, &CGCode::SetPathCount, this, [&](int n) {
        pathCount = n;
        all.prepareArray(n);
        top.prepareArray(n);
        loader.layerAdded();
    });
    connect(&loader, &CGCode::SetGCodeLayer, this, [&](GCodeLayer *l) {
        // Stores a copy of the layer for the checks below. layerAdded() comes last, after both
        // meshes have taken the layer.
        layers << *l;
        all.addGCodeLayer(l);
        top.addGCodeLayer(l);
        loader.layerAdded();
    });
    // finished() comes from the loader thread: counted on this one.
    TestSupport::QueuedSignalCounter finished(&loader, &QThread::finished);
    loader.setLayerCount(announced);
    loader.start();
    QVERIFY(finished.waitForCount(1));
    // Keeps the event loop turning, so layer signals still queued when the thread ends are
    // delivered before the count is judged.
    QTRY_COMPARE(layers.size(), announced);

    // Walls and fill of every layer stand inside the cube's footprint, in
    // preview coordinates (platform centre at 0, 0).
    const float margin = 0.5f;
    for (int i = 0; i < layers.size(); ++i) {
        const GCodeLayer &l = layers[i];
        QCOMPARE(l.number, i + 1);
        // Indexed directly by path type 1 to 3, so slot 0 stays unused. The filter below also
        // keeps the index inside the array.
        bool kinds[4] = {};
        for (const GCodePath &p : l.paths) {
            if (p.moveType != GCodePath::Extrusion || p.pathType < 1 || p.pathType > 3)
                continue;
            kinds[p.pathType] = true;
            for (const glm::vec3 &pt : p.points) {
                // The bounds follow the cube: at 40, -25 x must lie in 29.5 to 50.5 and y in -35.5
                // to -14.5, so a print left at the platform centre fails.
                QVERIFY2(
                    std::fabs(pt.x - cx) <= 10.0f + margin
                        && std::fabs(pt.y - cy) <= 10.0f + margin,
                    qPrintable(
                        QStringLiteral("layer %1 point %2, %3").arg(l.number).arg(pt.x).arg(pt.y)));
                QVERIFY(pt.z > 0.0f && pt.z <= 20.0f + margin);
            }
        }
        // Each layer needs at least one extrusion of all three types, so a layer lacking one of
        // them fails even if its points are in place.
        QVERIFY2(kinds[1] && kinds[2] && kinds[3],
                 qPrintable(QStringLiteral("layer %1").arg(l.number)));
    }

    // The meshes hold every segment, all finite.
    QVERIFY(pathCount > 0);
    // Each path takes 6 vertices in the full mesh and 12 in the top layer mesh: 1000 paths give
    // 6000 and 12000.
    QCOMPARE(all.getDrawCount(), pathCount * 6);
    QCOMPARE(top.getDrawCount(), pathCount * 12);
    QCOMPARE(all.getLayerCount(), announced);
    for (CLayerMesh *m : { static_cast<CLayerMesh *>(&all), static_cast<CLayerMesh *>(&top) }) {
        const float *v = m->getVertexArray();
        const float *n = m->getNormalArray();
        // Three floats per vertex, in the position and normal arrays alike.
        for (int i = 0; i < 3 * m->getVertexCount(); ++i)
            QVERIFY(std::isfinite(v[i]) && std::isfinite(n[i]));
    }
    // Cutting the view at half height must draw something, yet less than the whole mesh.
    all.setLastLayer(announced / 2);
    QVERIFY(all.getDrawCount() > 0 && all.getDrawCount() < pathCount * 6);
    top.setLastLayer(announced - 1);
    QVERIFY(top.getDrawCount() > 0);
    // Layer indexes start at 0 here, so announced - 1 is the topmost layer and its vertex range
    // must end exactly at the end of the array.
    QCOMPARE(top.getFirstVertex() + top.getDrawCount(), pathCount * 12);
}

// A model thinner than half the first layer: the engine refuses it (an
// ERROR line, exit status 2) and its reason is the print information.
void tst_SlicingEndToEnd::engineRefusalGivesItsReason()
{
    const QString stl = QDir::homePath() + QStringLiteral("/thin.stl");
    QVERIFY(TestSupport::writeFile(
        stl, TestSupport::binaryStl(TestSupport::box(-10, -10, 0, 10, 10, 0.1f))));
    scene sc;
    sc.setMachineSize(m_profile.getMachineWidth(), m_profile.getMachineDepth(),
                      m_profile.getPreferenceSettings()->MachineHeight);
    CSlicer slicer(&sc, &m_profile);
    QSignalSpy done(&slicer, &CSlicer::SliceDone);
    QSignalSpy info(&slicer, &CSlicer::SetInfoString);
    printableObject *thin = sc.createNewObject(stl);
    MeshLoader meshLoader;
    QVERIFY(meshLoader.loadMeshes(thin, stl, QStringLiteral("stl")));
    sc.appendNewObject(thin, true);
    // StartSlicer is not connected in this test, so this call is what starts the run.
    slicer.runSlicer();
    QVERIFY(done.wait(60000));
    QCOMPARE(done.last().at(0).toBool(), false);
    QVERIFY(!info.isEmpty());
    const QString reason = info.last().at(0).toString();
    QVERIFY2(reason.startsWith(QStringLiteral("Slicing failed (ERROR: nothing to print: the model is "))
                 && reason.contains(QStringLiteral("less than half the first layer")),
             qPrintable(reason));
    // The engine's own line stays in the log.
    const QString errorLine = reason.mid(16, reason.size() - 17);
    // contains() on a string list matches whole entries, so the reason must equal a complete log
    // line.
    QVERIFY2(slicer.getSliceLog().contains(errorLine),
             qPrintable(slicer.getSliceLog().join(QLatin1Char('\n'))));
    // A refused run must leave no G-code at its path, including a file from an earlier run.
    QVERIFY(!QFile::exists(slicer.getGCodePath()));
}

QTEST_GUILESS_MAIN(tst_SlicingEndToEnd)
#include "tst_slicingendtoend.moc"
