// The road of a typical job through the real classes, wired as the main window
// wires them: settings and profile, model loading in a worker, placement,
// slicing with the engine program, reading the G-code, embedding the profile,
// uploading to the printer simulator and starting the print by remote control.
// The steps run in order and hand their results on.
#include "cgcode.h"
#include "cgcodereader.h"
#include "cglobalsettings.h"
#include "crpccontroller.h"
#include "csendthread.h"
#include "cslicer.h"
#include "filefixtures.h"
#include "meshfixtures.h"
#include "meshloader.h"
#include "printableobject.h"
#include "printersimulator.h"
#include "profile.h"
#include "profileloader.h"
#include "profilewatcher.h"
#include "scene.h"

#include <QFutureWatcher>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtConcurrent>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

using TestSupport::readFile;
using TestSupport::writeFile;

// Bounds for waits that end as soon as their signal comes; they only matter
// when something hangs, and CI runs sanitized builds in parallel.
constexpr int Slow = 120000;
const char PrinterPassword[] = "jobroad-Pw7";
const char JobName[] = "cube20.gcode";

// Lowest extrusion height of each layer.
QVector<float> layerHeights(const QVector<GCodeLayer> &layers)
{
    QVector<float> heights;
    for (const GCodeLayer &l : layers) {
        float z = -1.0f;
        for (const GCodePath &p : l.paths) {
            if (p.moveType != GCodePath::Extrusion)
                continue;
            for (const glm::vec3 &pt : p.points)
                z = z < 0.0f ? pt.z : std::min(z, pt.z);
        }
        heights << z;
    }
    return heights;
}

} // namespace

class tst_JobRoad : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void loadModelInWorker();
    void sliceWithEngine();
    void profileChangeSlicesAgain();
    void readGCodeLayers();
    void embedProfileInGCode();
    void uploadToPrinter();
    void startPrintByRemoteControl();

private:
    QTemporaryDir m_work;
    std::unique_ptr<CGlobalSettings> m_global;
    std::unique_ptr<QUndoStack> m_undo;
    std::unique_ptr<profile> m_profile;
    std::unique_ptr<profileWatcher> m_hub;
    std::unique_ptr<scene> m_scene;
    std::unique_ptr<CSlicer> m_slicer;
    std::unique_ptr<TestSupport::PrinterSimulator> m_sim;

    printableObject *m_cube = nullptr;
    int m_announcedLayers = 0;
    QVector<GCodeLayer> m_layers;
    QString m_jobPath; // the G-code copy with the profile embedded
};

void tst_JobRoad::initTestCase()
{
    QVERIFY(m_work.isValid());
    // The slicer's temporary files stay inside the throwaway HOME.
    const QString tmp = QDir::homePath() + QStringLiteral("/tmp");
    QVERIFY(QDir().mkpath(tmp));
    qputenv("TMPDIR", QFile::encodeName(tmp));

    m_global.reset(new CGlobalSettings);
    CGlobalSettings::vellumPath = QStringLiteral(VC_BIN_DIR);
    QVERIFY2(QFileInfo(QStringLiteral(VC_BIN_DIR "/Vellumslice")).isExecutable(),
             "the engine program is built beside the application");
    QVERIFY(CGlobalSettings::getTempPath().startsWith(QDir::homePath()));

    // The profile and its hub, as the main window builds them.
    m_undo.reset(new QUndoStack);
    m_profile.reset(new profile);
    profile *p = m_profile.get();
    m_hub.reset(new profileWatcher(p->getBaseSettings(), p->getAdvancedSettings(),
                                   p->getExpertSettings(), p->getPreferenceSettings(),
                                   p->getSupportSettings(), p->getStartGCode(), p->getEndGCode(),
                                   m_undo.get()));
    connect(m_hub.get(), &profileWatcher::setProfileName, this,
            [p](QString name) { p->setProfileName(name); });
    m_scene.reset(new scene);
    connect(m_hub.get(), &profileWatcher::updateScene, m_scene.get(), &scene::profileChanged);
    m_hub->initGUI();
    QCOMPARE(m_profile->getProfileName(), m_hub->getProfileName());
    QVERIFY(!m_profile->getProfileName().isEmpty());
    QVERIFY(m_profile->getLayerHeight() > 0.0f);
    QVERIFY(!m_profile->getStartGCode()->isEmpty());
    QVERIFY(m_profile->getMachineWidth() > 0 && m_profile->getMachineDepth() > 0);
    QCOMPARE(m_undo->count(), 0);

    // The machine preferences applied to the scene.
    const preferenceSettings *prefs = m_profile->getPreferenceSettings();
    m_scene->setMachineSize(prefs->MachineWidth, prefs->MachineDepth, prefs->MachineHeight);
    m_scene->setHeadSize(prefs->HeadSizeXmin, prefs->HeadSizeXmax, prefs->HeadSizeYmin,
                         prefs->HeadSizeYmax, prefs->GantryHeight);

    m_slicer.reset(new CSlicer(m_scene.get(), m_profile.get()));
    connect(m_scene.get(), &scene::StartSlicer, m_slicer.get(), &CSlicer::runSlicer);
}

void tst_JobRoad::cleanupTestCase()
{
    m_slicer.reset();
    if (m_sim)
        QVERIFY(m_sim->stop()); // a clean exit on SIGTERM
    m_sim.reset();
    m_hub.reset();
    m_scene.reset();
    m_profile.reset();
    m_undo.reset();
}

void tst_JobRoad::loadModelInWorker()
{
    const QString stl = m_work.filePath(QStringLiteral("cube20.stl"));
    QVERIFY(TestSupport::writeFile(stl, TestSupport::binaryStl(TestSupport::cube(20.0f))));

    // An empty object outside the scene is filled in the worker; the scene
    // changes only on this thread when the watcher reports.
    QSignalSpy startSlicer(m_scene.get(), &scene::StartSlicer);
    printableObject *obj = m_scene->createNewObject(stl);
    MeshLoader loader;
    QSignalSpy progress(&loader, &MeshLoader::progress);
    QFutureWatcher<bool> watcher;
    bool appended = false;
    connect(&watcher, &QFutureWatcher<bool>::finished, this, [&]() {
        if (watcher.result()) {
            m_scene->appendNewObject(obj, false);
            appended = true;
        } else {
            m_scene->deleteNewObject(obj);
        }
    });
    watcher.setFuture(QtConcurrent::run(
        [&loader, obj, stl]() { return loader.loadMeshes(obj, stl, QString()); }));
    QTRY_VERIFY_WITH_TIMEOUT(watcher.isFinished() && (appended || !watcher.result()), Slow);
    QVERIFY2(appended, qPrintable(loader.errorString()));
    m_cube = obj;

    QCOMPARE(m_scene->getObjectCount(), 1);
    QCOMPARE(m_scene->getObjectByInd(0), m_cube);
    QVERIFY(m_cube->getMeshCount() > 0);
    QVERIFY(m_scene->checkPlatform(m_cube));
    float x = 1, y = 1;
    m_cube->getPosition(&x, &y);
    QCOMPARE(x, 0.0f); // one object ends centred
    QCOMPARE(y, 0.0f);
    QVERIFY(progress.count() > 0);
    // The placement pass asked for slicing; the engine waits for the delay.
    QVERIFY(startSlicer.count() >= 1);
    QVERIFY(!m_slicer->isRunning());
}

void tst_JobRoad::sliceWithEngine()
{
    QVERIFY(m_cube);
    QSignalSpy layerCount(m_slicer.get(), &CSlicer::SetLayerCount);
    QSignalSpy progress(m_slicer.get(), &CSlicer::SetProgress);
    QSignalSpy done(m_slicer.get(), &CSlicer::SliceDone);
    QSignalSpy started(m_slicer.get(), &CSlicer::SliceStarted);
    QVERIFY(done.wait(Slow));
    QCOMPARE(done.count(), 1);
    QVERIFY2(done.at(0).at(0).toBool(), qPrintable(m_slicer->getSliceLog().join('\n')));
    QCOMPARE(started.count(), 1);
    QVERIFY(!layerCount.isEmpty());
    m_announcedLayers = layerCount.last().at(0).toInt();
    // 20 mm in layers of the profile's height, give or take the first layer.
    const double expected = 20.0 / m_profile->getBaseSettings()->LayerHeight;
    QVERIFY2(std::abs(m_announcedLayers - expected) <= expected * 0.1 + 2,
             qPrintable(QStringLiteral("%1 layers").arg(m_announcedLayers)));
    QCOMPARE(progress.last().at(0).toInt(), 100);
    QVERIFY(m_slicer->getPrintTimeSeconds() > 0);
    QVERIFY(m_slicer->getFilamentAmountFloat(1) > 0.0f);
    QVERIFY(QFileInfo(m_slicer->getGCodePath()).size() > 0);
}

void tst_JobRoad::profileChangeSlicesAgain()
{
    QVERIFY(m_announcedLayers > 0);
    // An edit in the forms goes through the hub: one undo step, and the scene
    // holding an object asks for slicing again with the new value.
    const double before = m_profile->getBaseSettings()->LayerHeight;
    const double after = 2 * before;
    QSignalSpy layerCount(m_slicer.get(), &CSlicer::SetLayerCount);
    QSignalSpy done(m_slicer.get(), &CSlicer::SliceDone);
    m_hub->setLayerHeight(after);
    QCOMPARE(m_undo->count(), 1);
    QCOMPARE(m_profile->getBaseSettings()->LayerHeight, after);
    QVERIFY(done.wait(Slow));
    QCOMPARE(done.count(), 1);
    QVERIFY2(done.at(0).at(0).toBool(), qPrintable(m_slicer->getSliceLog().join('\n')));
    const int layers = layerCount.last().at(0).toInt();
    QVERIFY2(std::abs(2 * layers - m_announcedLayers) <= 4,
             qPrintable(QStringLiteral("%1 layers, %2 before").arg(layers).arg(m_announcedLayers)));
    m_announcedLayers = layers;
}

void tst_JobRoad::readGCodeLayers()
{
    QVERIFY(m_announcedLayers > 0);
    // The preview loader reads the file the slicer produced, handing each
    // layer over and waiting for the answer as the view gives it.
    CGCode loader(m_profile.get());
    QCOMPARE(loader.getGCodePath(), m_slicer->getGCodePath());
    QVector<GCodeLayer> layers;
    int pathCount = -1;
    connect(&loader, &CGCode::SetPathCount, this, [&](int n) {
        pathCount = n;
        loader.layerAdded();
    });
    connect(&loader, &CGCode::SetGCodeLayer, this, [&](GCodeLayer *l) {
        layers << *l;
        loader.layerAdded();
    });
    bool finished = false;
    connect(&loader, &QThread::finished, this, [&]() { finished = true; });
    loader.setLayerCount(m_announcedLayers);
    loader.start();
    QTRY_VERIFY_WITH_TIMEOUT(finished, Slow);
    QVERIFY(loader.wait(Slow));
    QTRY_COMPARE_WITH_TIMEOUT(layers.size(), m_announcedLayers, Slow);
    QVERIFY(pathCount > 0);

    // Every layer extrudes, one layer height above the one below; the top
    // stands at the cube's height.
    const QVector<float> z = layerHeights(layers);
    const float layerHeight = m_profile->getLayerHeight();
    for (int i = 0; i < layers.size(); ++i) {
        QCOMPARE(layers.at(i).number, i + 1);
        QVERIFY2(z.at(i) > 0.0f,
                 qPrintable(QStringLiteral("layer %1 extrudes nothing").arg(i + 1)));
        if (i > 1)
            QVERIFY2(std::fabs(z.at(i) - z.at(i - 1) - layerHeight) < 1e-3f,
                     qPrintable(QStringLiteral("layer %1 at %2 after %3")
                                    .arg(i + 1)
                                    .arg(z.at(i))
                                    .arg(z.at(i - 1))));
    }
    QVERIFY2(std::fabs(z.last() - 20.0f) <= layerHeight + 1e-3f,
             qPrintable(QString::number(z.last())));
    m_layers = layers;
    qInfo("%d layers of %.3f mm, %d paths, %lld bytes of G-code", int(layers.size()),
          double(layerHeight), pathCount, QFileInfo(m_slicer->getGCodePath()).size());
}

void tst_JobRoad::embedProfileInGCode()
{
    QVERIFY(!m_layers.isEmpty());
    // "Send G-Code...": the live profile is written out and embedded into a
    // copy of the engine's G-code.
    profileLoader loader;
    profile *p = m_profile.get();
    const profileLoaderStruct live { p->getBaseSettings(),   p->getAdvancedSettings(),
                                     p->getExpertSettings(), p->getSupportSettings(),
                                     p->getStartGCode(),     p->getEndGCode() };
    const QString profilePath = m_work.filePath(QStringLiteral("live.qmpro"));
    QVERIFY(loader.saveSettings(profilePath, live));
    m_jobPath = m_work.filePath(QLatin1String(JobName));
    QVERIFY(loader.putProfileToGCode(m_jobPath, profilePath, m_slicer->getGCodePath()));

    // The G-code before the profile is the engine's, less its generated note.
    const QByteArray engine = readFile(m_slicer->getGCodePath());
    const QByteArray job = readFile(m_jobPath);
    const int marker = job.lastIndexOf(profileLoader::gcodeProfileMarker);
    QVERIFY(marker > 0);
    QCOMPARE(job.count(profileLoader::gcodeProfileMarker), 1);
    const QByteArray body = job.left(marker);
    QVERIFY(engine.endsWith(body.mid(body.indexOf('\n'))));
    QVERIFY(body.size() <= engine.size());

    // The copy still previews as the same layers.
    CGCodeReader reader(CGCode::settingsFromProfile(p));
    QFile jobFile(m_jobPath);
    QVERIFY(jobFile.open(QIODevice::ReadOnly));
    reader.begin();
    reader.read(&jobFile);
    QVERIFY(reader.finish());
    QCOMPARE(reader.layers().size(), m_layers.size());
    QCOMPARE(layerHeights(reader.layers()), layerHeights(m_layers));

    // Taken back, the profile loads into records equal to the live ones: the
    // fresh records, saved again, give the very file the live ones gave.
    const QString backPath = m_work.filePath(QStringLiteral("back.qmpro"));
    QVERIFY(loader.getProfileFromGCode(m_jobPath, backPath));
    profile back;
    const profileLoaderStruct taken { back.getBaseSettings(),   back.getAdvancedSettings(),
                                      back.getExpertSettings(), back.getSupportSettings(),
                                      back.getStartGCode(),     back.getEndGCode() };
    QVERIFY(loader.loadSettings(backPath, taken));
    const QString againPath = m_work.filePath(QStringLiteral("again.qmpro"));
    QVERIFY(loader.saveSettings(againPath, taken));
    QCOMPARE(readFile(againPath), readFile(profilePath));
    QCOMPARE(back.getBaseSettings()->LayerHeight, p->getBaseSettings()->LayerHeight);
    QCOMPARE(back.getBaseSettings()->PrintingTemperature[0],
             p->getBaseSettings()->PrintingTemperature[0]);
    QCOMPARE(back.getAdvancedSettings()->NozzleSize, p->getAdvancedSettings()->NozzleSize);
    QCOMPARE(back.getExpertSettings()->FilamentDiameter[0],
             p->getExpertSettings()->FilamentDiameter[0]);
    QCOMPARE(back.getSupportSettings()->RodDiameter, p->getSupportSettings()->RodDiameter);
    QCOMPARE(*back.getStartGCode(), *p->getStartGCode());
    QCOMPARE(*back.getEndGCode(), *p->getEndGCode());
}

void tst_JobRoad::uploadToPrinter()
{
    QVERIFY(!m_jobPath.isEmpty());
    m_sim.reset(new TestSupport::PrinterSimulator);
    const QString storage = m_work.filePath(QStringLiteral("printer"));
    QVERIFY2(m_sim->start({ QStringLiteral("--storage"), storage, QStringLiteral("--password"),
                            QLatin1String(PrinterPassword) }),
             qPrintable(m_sim->errorString()));
    QVERIFY(m_sim->transferPort() != 0 && m_sim->rpcPort() != 0);

    // The connection dialog stores the printer's address and ports.
    CGlobalSettings::setSshConnection(false);
    CGlobalSettings::setIP(false, QStringLiteral("127.0.0.1"));
    CGlobalSettings::setSendFilePort(false, m_sim->transferPort());
    CGlobalSettings::setRemoteControlPort(false, m_sim->rpcPort());
    CGlobalSettings::setPassword(QLatin1String(PrinterPassword));

    // The upload dialog hands the file list to the network thread.
    QStandardItemModel entries;
    entries.appendRow(new QStandardItem(m_jobPath));
    auto *thread = new CSendThread(CGlobalSettings::getCurrentIP(),
                                   quint16(CGlobalSettings::getCurrentSendFilePort()), &entries);
    int outcomes = 0;
    bool success = false;
    QString outcomeText;
    QList<int> progress;
    bool finished = false;
    connect(thread, &CSendThread::SetProgress, this, [&](int v) { progress << v; });
    connect(thread, &CSendThread::Outcome, this, [&](bool ok, QString text) {
        ++outcomes;
        success = ok;
        outcomeText = text;
    });
    connect(thread, &QThread::finished, this, [&]() { finished = true; });
    thread->start();
    QTRY_VERIFY_WITH_TIMEOUT(finished, Slow);
    QVERIFY(thread->wait(Slow));
    QCoreApplication::processEvents();
    delete thread;

    QCOMPARE(outcomes, 1);
    QVERIFY2(success, qPrintable(outcomeText));
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last(), 100);
    const QByteArray local = readFile(m_jobPath);
    QVERIFY(m_sim->waitForLine(QStringLiteral("stored: %1 %2").arg(JobName).arg(local.size()), Slow)
            >= 0);
    const QByteArray stored = readFile(QDir(storage).filePath(QLatin1String(JobName)));
    QCOMPARE(stored.size(), local.size());
    QVERIFY(stored == local);
}

void tst_JobRoad::startPrintByRemoteControl()
{
    QVERIFY(m_sim && m_sim->isRunning());
    CRpcController rpc(CGlobalSettings::getUID(), CGlobalSettings::getPassword());
    rpc.setTimeouts(Slow, Slow, Slow);
    QSignalSpy connected(&rpc, &CRpcController::Connected);
    QSignalSpy files(&rpc, &CRpcController::ResponseGetFilesList);
    QSignalSpy selected(&rpc, &CRpcController::ResponseSelectFile);
    QSignalSpy started(&rpc, &CRpcController::ResponseStartPrinting);
    QSignalSpy progress(&rpc, &CRpcController::ResponseGetPrintingProgress);
    QSignalSpy stopped(&rpc, &CRpcController::ResponseStopPrinting);
    QSignalSpy timeouts(&rpc, &CRpcController::ResponseWaitTimeout);

    rpc.setNetSender(CGlobalSettings::getCurrentIP(),
                     CGlobalSettings::getCurrentRemoteControlPort());
    QVERIFY(connected.wait(Slow));
    QCOMPARE(connected.count(), 1);
    QCOMPARE(connected.at(0).at(0).toBool(), true);
    QVERIFY(m_sim->waitForLine(QStringLiteral("rpc-login: ok")) >= 0);

    // Nothing printed yet; the uploaded file is listed.
    rpc.requestGetPrintingProgress();
    QVERIFY(progress.wait(Slow));
    QCOMPARE(progress.at(0).at(0).toBool(), false);
    rpc.requestGetFilesList(0, QString());
    QVERIFY(files.wait(Slow));
    QCOMPARE(files.at(0).at(0).toBool(), true);
    QCOMPARE(files.at(0).at(2).toStringList(), QStringList { QLatin1String(JobName) });

    rpc.requestSelectFile(0, QLatin1String(JobName));
    QVERIFY(selected.wait(Slow));
    QCOMPARE(selected.at(0).at(0).toBool(), true);
    rpc.requestStartPrinting();
    QVERIFY(started.wait(Slow));
    QCOMPARE(started.at(0).at(0).toBool(), true);

    // The printer reports the print running and advancing.
    rpc.requestGetPrintingProgress();
    QVERIFY(progress.wait(Slow));
    QCOMPARE(progress.at(1).at(0).toBool(), true);
    const int first = progress.at(1).at(1).toInt();
    QVERIFY(first >= 0 && first < 100);
    // A second file cannot be chosen while this one prints.
    rpc.requestSelectFile(0, QLatin1String(JobName));
    QVERIFY(selected.wait(Slow));
    QCOMPARE(selected.at(1).at(0).toBool(), false);

    rpc.requestStopPrinting();
    QVERIFY(stopped.wait(Slow));
    QCOMPARE(stopped.at(0).at(0).toBool(), true); // it was printing
    QCOMPARE(timeouts.count(), 0);
}

QTEST_GUILESS_MAIN(tst_JobRoad)
#include "tst_jobroad.moc"
