#include "cgcode.h"
#include "cgcodereader.h"
#include "defaultpreferenceloader.h"
#include "defaultprofileloader.h"
#include "meshfixtures.h"
#include "profile.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <glm/geometric.hpp>
#include <limits>

using TestSupport::Triangles;
using TestSupport::operator+;

namespace {

// The G-code as the preview sees it, reduced to what the tests look at.
struct Move
{
    int layer = -1;
    QString type;
    int tool = 0;
    bool extrude = false; // G1 with X/Y and a rising E
    double x = 0, y = 0, z = 0, e = 0;
    bool hasE = false;
};

struct GCode
{
    QByteArray text;
    QVector<Move> moves;
    QVector<double> layerZ; // Z of each layer's first Z move
    int layerMarkers = 0;
    QStringList badLines; // lines outside the subset the engine may write
};

GCode parseGCode(const QByteArray &text, const QByteArray &startCode)
{
    GCode g;
    g.text = text;
    static const QRegularExpression moveRe(
        "^G[01]( F\\d+)?( X-?\\d+\\.\\d{3})?( Y-?\\d+\\.\\d{3})?( Z-?\\d+\\.\\d{3})?( "
        "E-?\\d+\\.\\d{5})?$");
    static const QRegularExpression otherRe("^(;LAYER:\\d+|;TYPE:(WALL-OUTER|WALL-INNER|FILL|"
                                            "SUPPORT|SKIRT)|T\\d+|G92 E-?\\d+(\\.\\d{5})?|"
                                            "M82|M107|M106 S\\d+)$");
    const QList<QByteArray> lines = text.mid(startCode.size()).split('\n');
    Move cur;
    double lastE = 0;
    for (const QByteArray &raw : lines) {
        const QString line = QString::fromLatin1(raw);
        if (line.isEmpty())
            continue;
        if (line.startsWith(";LAYER:")) {
            cur.layer = line.mid(7).toInt();
            ++g.layerMarkers;
            continue;
        }
        if (line.startsWith(";TYPE:")) {
            cur.type = line.mid(6);
            continue;
        }
        if (line.startsWith('T')) {
            cur.tool = line.mid(1).toInt();
        }
        if (line.startsWith("G92 E")) {
            lastE = line.mid(5).toDouble();
        }
        const bool isMove = moveRe.match(line).hasMatch();
        if (!isMove && !otherRe.match(line).hasMatch()) {
            // The end code follows the last layer; everything before it must be ours.
            g.badLines << line;
            continue;
        }
        if (!isMove)
            continue;
        Move m = cur;
        bool hasXY = false;
        for (const QString &word : line.split(' ')) {
            const double v = word.mid(1).toDouble();
            switch (word.at(0).toLatin1()) {
            case 'X':
                m.x = v;
                hasXY = true;
                break;
            case 'Y':
                m.y = v;
                hasXY = true;
                break;
            case 'Z':
                m.z = v;
                if (g.layerZ.size() == m.layer)
                    g.layerZ << v;
                break;
            case 'E':
                m.e = v;
                m.hasE = true;
                break;
            default:
                break;
            }
        }
        m.extrude = line.startsWith("G1") && hasXY && m.hasE && m.e > lastE;
        if (m.hasE)
            lastE = m.e;
        cur.x = m.x;
        cur.y = m.y;
        cur.z = m.z;
        cur.e = m.e;
        g.moves << m;
    }
    return g;
}

using FanLines = QMap<int, QString>; // layer -> the fan line it starts with

QByteArray triangleFile(const QVector<Triangles> &blocks)
{
    QByteArray out;
    char buf[4];
    for (const Triangles &t : blocks) {
        qToLittleEndian<qint32>(qint32(t.size() / 3), buf);
        out.append(buf, 4);
        for (float v : t) {
            quint32 bits;
            std::memcpy(&bits, &v, 4);
            qToLittleEndian<quint32>(bits, buf);
            out.append(buf, 4);
        }
    }
    return out;
}

struct Run
{
    int exitCode = -1;
    bool finished = false;
    QStringList lines;
    QString value(const QString &key) const
    {
        for (const QString &l : lines)
            if (l.startsWith(key))
                return l.mid(key.size());
        return QString();
    }
};

QStringList *s_previewLog = nullptr;

void capturePreviewLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (s_previewLog)
        *s_previewLog << message;
}

// The value of one "-s key=value" pair of an engine settings list.
QString settingOf(const QStringList &list, const QString &key)
{
    for (int i = 1; i < list.size(); i += 2)
        if (list.at(i).startsWith(key + '='))
            return list.at(i).mid(key.size() + 1);
    return QString();
}

// Distance of (x, y) from the square |x|, |y| <= half, from outside.
double outsideSquare(double x, double y, double half)
{
    return std::hypot(std::max(std::fabs(x) - half, 0.0), std::max(std::fabs(y) - half, 0.0));
}

} // namespace

class tst_vellumslice : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cubeLayersAndWalls_data();
    void cubeLayersAndWalls();
    void twoBlocksUseTwoTools();
    void emptyJobRefused_data();
    void emptyJobRefused();
    void badInput_data();
    void badInput();
    void startAndEndCodeKeptByteForByte();
    void replacesExistingOutput();
    void imperfectMeshes_data();
    void imperfectMeshes();
    void builtInProfileOnCube();
    void skirtAndBrimLoops_data();
    void skirtAndBrimLoops();
    void combing_data();
    void combing();
    void raftUnderTheModel_data();
    void raftUnderTheModel();
    void thinWalls_data();
    void thinWalls();
    void denseOutlineKeepsItsShape();
    void spiralize_data();
    void spiralize();
    void coolingOnShortLayers_data();
    void coolingOnShortLayers();
    void supportUnderOverhangs_data();
    void supportUnderOverhangs();
    void supportAngleAtEveryLayerHeight_data();
    void supportAngleAtEveryLayerHeight();
    void supportUnderRoundOverhang_data();
    void supportUnderRoundOverhang();
    void builtInProfileSupportsOverhangs_data();
    void builtInProfileSupportsOverhangs();
    void supportExtruderChoosesTool_data();
    void supportExtruderChoosesTool();
    void speedRisesOverFirstLayers_data();
    void speedRisesOverFirstLayers();
    void retractionWaitsForMinimalExtrusion_data();
    void retractionWaitsForMinimalExtrusion();
    void oozeShieldOnEveryLayer();
    void oneSkirtAroundAllParts();
    void nothingToPrint_data();
    void nothingToPrint();
    void fullDiskIsReported();
    void meshRepairBits_data();
    void meshRepairBits();
    void volumesOverlap_data();
    void volumesOverlap();
    void manyPartsEachOnceInNearestOrder();

private:
    Run run(const QStringList &arguments);
    QStringList commandLine(const QStringList &settings, int blocks) const;
    static bool loadBuiltInProfile(profile *p);
    QStringList profileCommandLine(profile &p, const QStringList &list) const;

    QScopedPointer<QTemporaryDir> m_dir;
    QString m_gcode;
    QString m_triangles;
};

void tst_vellumslice::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_gcode = m_dir->filePath("temp.gcode");
    m_triangles = m_dir->filePath("temp_f");
}

Run tst_vellumslice::run(const QStringList &arguments)
{
    Run r;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Opened read-write like the application does: the engine must not wait for input.
    p.start(QStringLiteral(VC_BIN_DIR "/Vellumslice"), arguments, QIODevice::ReadWrite);
    if (!p.waitForStarted(10000))
        return r;
    r.finished = p.waitForFinished(120000);
    if (!r.finished) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    for (const QByteArray &l : p.readAll().split('\n'))
        if (!l.isEmpty())
            r.lines << QString::fromLocal8Bit(l);
    return r;
}

// Built-in profile 0 on the default machine.
bool tst_vellumslice::loadBuiltInProfile(profile *p)
{
    defaultPreferenceLoader().loadPreferenceSettings(QString(), p->getPreferenceSettings());
    defaultProfileLoader loader;
    profileLoaderStruct records { p->getBaseSettings(),
                                  p->getAdvancedSettings(),
                                  p->getExpertSettings(),
                                  nullptr,
                                  nullptr,
                                  nullptr };
    if (!loader.loadDefaultSettings(0, &records))
        return false;
    loader.loadDefaultGCode(p->getStartGCode(), p->getEndGCode());
    return true;
}

// The profile's settings list, in the order the slicing driver uses, for one block.
QStringList tst_vellumslice::profileCommandLine(profile &p, const QStringList &list) const
{
    QStringList args { "-v", "-p" };
    args << list << "-s" << QString("machineCenterX=%1").arg(p.getMachineWidth() / 2 * 1000) << "-s"
         << QString("machineCenterY=%1").arg(p.getMachineDepth() / 2 * 1000) << "-o" << m_gcode
         << "-b" << m_triangles << "#"
         << "-s"
         << "autoCenter=0";
    return args;
}

QStringList tst_vellumslice::commandLine(const QStringList &settings, int blocks) const
{
    QStringList args { "-v", "-p" };
    for (const QString &s : settings)
        args << "-s" << s;
    args << "-o" << m_gcode << "-b" << m_triangles;
    for (int i = 0; i < blocks; ++i)
        args << "#";
    args << "-s"
         << "autoCenter=0";
    return args;
}

void tst_vellumslice::cubeLayersAndWalls_data()
{
    QTest::addColumn<int>("layer");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("sink");
    QTest::addColumn<int>("layers");
    // Layers are cut at their middle; a cut at or above the top makes no layer.
    QTest::newRow("0.2 mm, first 0.3") << 200 << 300 << 0 << 99;
    QTest::newRow("0.1 mm") << 100 << 100 << 0 << 200;
    QTest::newRow("0.3 mm") << 300 << 300 << 0 << 67;
    QTest::newRow("sunk 5 mm") << 200 << 300 << 5000 << 74;
    // The profile sends a first layer of 0 when its first layer is left at 0.
    QTest::newRow("first layer 0 is a normal layer") << 200 << 0 << 0 << 100;
}

void tst_vellumslice::cubeLayersAndWalls()
{
    QFETCH(int, layer);
    QFETCH(int, first);
    QFETCH(int, sink);
    QFETCH(int, layers);
    QVERIFY(TestSupport::writeFile(m_triangles, triangleFile({ TestSupport::cube(20.0f) })));
    const QByteArray start = "G28\n";
    const Run r = run(commandLine(
        { "layerThickness=" + QString::number(layer),
          "initialLayerThickness=" + QString::number(first), "objectSink=" + QString::number(sink),
          "extrusionWidth=400", "insetCount=2", "sparseInfillLineDistance=2000",
          "filamentDiameter=1750", "filamentFlow=100", "retractionAmount=4500",
          "machineCenterX=102000", "machineCenterY=103000", "startCode=" + start, "endCode=M84\n" },
        1));
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.value("Layer count: ").toInt(), layers);
    QVERIFY2(r.lines.contains("Read 12 triangles in 1 block"), qPrintable(r.lines.join('\n')));
    // The layer count is announced before any layer is written.
    const int countLine = r.lines.indexOf(QRegularExpression("^Layer count: .*"));
    const int firstExport = r.lines.indexOf(QRegularExpression("^Progress:export:.*"));
    QVERIFY(countLine >= 0 && firstExport > countLine);
    QVERIFY(r.lines.filter(QRegularExpression("\\.\\.\\.$")).size() >= 2);

    QFile f(m_gcode);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QVERIFY(text.startsWith(start + "G92 E0\nM82\n"));
    QVERIFY(text.endsWith("M84\n"));
    const GCode g = parseGCode(text.left(text.size() - 4), start);
    QVERIFY2(g.badLines.isEmpty(), qPrintable(g.badLines.mid(0, 5).join(" | ")));
    QCOMPARE(g.layerMarkers, layers);
    QCOMPARE(g.layerZ.size(), layers);
    const int firstHeight = first > 0 ? first : layer;
    QCOMPARE(g.layerZ.first(), firstHeight / 1000.0);
    QCOMPARE(g.layerZ.last(), (firstHeight + (layers - 1) * layer) / 1000.0);

    // Walls inside the footprint: the outer wall runs half a line inside the 20 mm square.
    const double cx = 102.0, cy = 103.0;
    double outerMin = 1e9, outerMax = -1e9, maxE = 0;
    int extrusions = 0;
    QSet<QString> types;
    for (const Move &m : g.moves) {
        if (m.hasE) {
            // Absolute E: never below the highest value by more than one retraction.
            QVERIFY2(m.e >= maxE - 4.5 - 1e-9, qPrintable(QString::number(m.e)));
            if (m.extrude)
                QVERIFY(m.e >= maxE);
            maxE = std::max(maxE, m.e);
        }
        if (!m.extrude)
            continue;
        ++extrusions;
        types << m.type;
        if (m.type == "SKIRT")
            continue;
        QVERIFY2(std::fabs(m.x - cx) <= 9.8 + 1e-6 && std::fabs(m.y - cy) <= 9.8 + 1e-6,
                 qPrintable(QString("%1 %2").arg(m.x).arg(m.y)));
        if (m.type == "WALL-OUTER") {
            outerMin = std::min(outerMin, m.x - cx);
            outerMax = std::max(outerMax, m.x - cx);
        }
    }
    QVERIFY(extrusions > layers * 8);
    QCOMPARE(types, (QSet<QString> { "SKIRT", "WALL-OUTER", "WALL-INNER", "FILL" }));
    QVERIFY(std::fabs(outerMax - 9.8) < 0.002);
    QVERIFY(std::fabs(outerMin + 9.8) < 0.002);

    // Filament equals the last E; print time is a real estimate.
    const double lastE = g.moves.last().e;
    QCOMPARE(lastE, maxE);
    QCOMPARE(r.value("Filament:").toLongLong(), std::llround(lastE));
    QCOMPARE(r.value("Filament2:"), QString("0"));
    QVERIFY(r.value("Print time:").toLongLong() > 0);
    // A 20 mm cube shell with 20 % infill is metres of filament, not millimetres.
    QVERIFY(lastE > 1000 && lastE < 20000);
}

void tst_vellumslice::twoBlocksUseTwoTools()
{
    QVERIFY(TestSupport::writeFile(m_triangles,
                                   triangleFile({ TestSupport::cube(10.0f, -20.0f, 0.0f),
                                                  TestSupport::cube(10.0f, 20.0f, 0.0f) })));
    const Run r = run(
        commandLine({ "layerThickness=200", "initialLayerThickness=200",
                      "extruderOffset[1].X=18000", "extruderOffset[1].Y=-1000",
                      "retractionAmountExtruderSwitch=16500", "startCode=G28\n", "endCode=M84\n" },
                    2));
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.value("Layer count: ").toInt(), 50);
    QFile f(m_gcode);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    const GCode g = parseGCode(text.left(text.size() - 4), "G28\n");
    QVERIFY2(g.badLines.isEmpty(), qPrintable(g.badLines.mid(0, 5).join(" | ")));

    // Every layer prints block 0 with T0 and then block 1 with T1, each at its own place
    // (tool 1 shifted by minus its offset, which the preview adds back).
    QVector<QList<int>> toolsPerLayer(50);
    for (const Move &m : g.moves) {
        if (!m.extrude || m.type == "SKIRT")
            continue;
        QList<int> &tools = toolsPerLayer[m.layer];
        if (tools.isEmpty() || tools.last() != m.tool)
            tools << m.tool;
        if (m.tool == 0)
            QVERIFY(std::fabs(m.x - (102 - 20)) <= 4.8 + 1e-6);
        else
            QVERIFY2(std::fabs(m.x - (102 + 20 - 18)) <= 4.8 + 1e-6
                         && std::fabs(m.y - (102 + 1)) <= 4.8 + 1e-6,
                     qPrintable(QString("%1 %2").arg(m.x).arg(m.y)));
    }
    for (int l = 0; l < 50; ++l)
        QCOMPARE(toolsPerLayer[l], (QList<int> { 0, 1 }));
    QVERIFY(text.contains("\nT1\n"));
    QVERIFY(text.contains("\nT0\n"));
    // The start code leaves tool 1 pulled back by the switch amount, as every tool change
    // leaves the tool it ends: each first move of a tool primes it by that much.
    const QString code = QString::fromLatin1(text);
    static const QRegularExpression prime("\nG1 (F\\d+ )?E0\\.00000\n");
    static const QRegularExpression extrusion("\nG1 [^\n]*X[^\n]*E");
    int switches = 0;
    for (int at = code.indexOf("\nT"); at >= 0; at = code.indexOf("\nT", at + 1)) {
        ++switches;
        QVERIFY(code.left(at).endsWith("\nG92 E-16.50000"));
        const int primed = code.indexOf(prime, at);
        QVERIFY(primed > at && primed < code.indexOf(extrusion, at));
    }
    QCOMPARE(switches, 2 * 50 - 1);
    // The preview adds tool 1's offset back: both cubes land where they stand on the platform.
    GCodeReaderSettings preview;
    preview.layerHeight = 0.2f;
    preview.halfWidth = preview.halfDepth = 102;
    preview.extruderOffsetX[0] = 18.0f;
    preview.extruderOffsetY[0] = -1.0f;
    CGCodeReader reader(preview);
    reader.begin();
    reader.feed(text.constData(), text.size());
    QVERIFY(reader.finish());
    QCOMPARE(reader.layers().size(), 50);
    int points[2] = { 0, 0 };
    for (const GCodeLayer &layer : reader.layers()) {
        for (const GCodePath &path : layer.paths) {
            if (path.moveType != GCodePath::Extrusion || path.pathType == GCodePath::Skirt)
                continue;
            QVERIFY(path.tool == 0 || path.tool == 1);
            for (int i = 1; i < path.points.size(); ++i) {
                const glm::vec3 &q = path.points[i];
                QVERIFY2(std::fabs(q.x - (path.tool == 0 ? -20 : 20)) <= 4.8 + 1e-4
                             && std::fabs(q.y) <= 4.8 + 1e-4,
                         qPrintable(QString("T%1 %2 %3").arg(path.tool).arg(q.x).arg(q.y)));
                ++points[path.tool];
            }
        }
    }
    QVERIFY(points[0] >= 50 * 8 && points[1] >= 50 * 8); // two square walls a layer at least
    // Both tools used about the same filament for two equal cubes.
    const double f1 = r.value("Filament:").toDouble(), f2 = r.value("Filament2:").toDouble();
    QVERIFY(f1 > 100 && f2 > 100);
    QVERIFY(std::fabs(f1 - f2) < 0.2 * f1);
}

void tst_vellumslice::emptyJobRefused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("blocks");
    QTest::newRow("no block") << QByteArray() << 0;
    QTest::newRow("one block of no vertex") << QByteArray(4, '\0') << 1;
}

// Nothing on the platform: no G-code that would home the printer, heat it and
// print nothing, but a refusal the application can tell apart.
void tst_vellumslice::emptyJobRefused()
{
    QFETCH(QByteArray, file);
    QFETCH(int, blocks);
    QVERIFY(TestSupport::writeFile(m_triangles, file));
    const Run r = run(commandLine({ "startCode=M104 S210\r\nG28\r\n", "endCode=M84\r\n" }, blocks));
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.lines.filter(QRegularExpression("^ERROR: nothing to print")).size(), 1);
    QVERIFY(!QFile::exists(m_gcode));
}

void tst_vellumslice::badInput_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("arguments"); // "%o", "%b" stand for the paths
    const QStringList normal { "-v", "-p", "-o", "%o", "-b", "%b", "#", "-s", "autoCenter=0" };
    const QByteArray cube = triangleFile({ TestSupport::cube(10.0f) });
    auto withCoordinate = [&](float v) {
        Triangles t = TestSupport::cube(10.0f);
        t[13] = v;
        return triangleFile({ t });
    };
    QByteArray notThree = cube;
    qToLittleEndian<qint32>(35, notThree.data());

    QTest::newRow("no arguments") << cube << QStringList();
    QTest::newRow("missing triangle file") << QByteArray() << normal;
    QTest::newRow("truncated block") << cube.left(cube.size() - 5) << normal;
    QTest::newRow("truncated count") << cube + QByteArray(2, '\0') << normal;
    QTest::newRow("count not a multiple of 3") << notThree.left(4 + 35 * 12) << normal;
    QTest::newRow("NaN") << withCoordinate(std::numeric_limits<float>::quiet_NaN()) << normal;
    QTest::newRow("infinity") << withCoordinate(std::numeric_limits<float>::infinity()) << normal;
    QTest::newRow("zero layer height") << cube << QStringList { "-s", "layerThickness=0" } + normal;
    QTest::newRow("negative layer height")
        << cube << QStringList { "-s", "layerThickness=-200" } + normal;
    QTest::newRow("negative first layer")
        << cube << QStringList { "-s", "initialLayerThickness=-300" } + normal;
    QTest::newRow("zero line width") << cube << QStringList { "-s", "extrusionWidth=0" } + normal;
    QTest::newRow("negative line width")
        << cube << QStringList { "-s", "extrusionWidth=-400" } + normal;
    QTest::newRow("layer height not a number")
        << cube << QStringList { "-s", "layerThickness=abc" } + normal;
    QTest::newRow("fewer # than blocks") << cube + cube << normal;
    QTest::newRow("no output path") << cube << QStringList { "-b", "%b", "#" };
    QTest::newRow("output folder missing")
        << cube << QStringList { "-o", "%o/none/x.gcode", "-b", "%b", "#" };
}

void tst_vellumslice::badInput()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, arguments);
    if (!file.isEmpty())
        QVERIFY(TestSupport::writeFile(m_triangles, file));
    for (QString &a : arguments)
        a.replace("%o", m_gcode).replace("%b", m_triangles);
    const Run r = run(arguments);
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.lines.filter(QRegularExpression("^ERROR: .+")).size(), 1);
    QVERIFY(r.lines.last().startsWith("ERROR: "));
    // Nothing written: no output file and no temporary file beside it.
    const QStringList left = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left, file.isEmpty() ? QStringList() : QStringList { "temp_f" });
}

void tst_vellumslice::startAndEndCodeKeptByteForByte()
{
    QVERIFY(TestSupport::writeFile(m_triangles, triangleFile({ TestSupport::cube(5.0f) })));
    // CR LF, lone LF, "=" and the placeholders the application fills in afterwards.
    const QByteArray start = "M140 S60\r\nM104 T0 S210=1\r\n;a=b==c\nG28\r\n;#P_TIME#\r\n";
    const QByteArray end = "M104 S0\r\n;#F_AMNT#m #F_WGHT#g\r\nM84 X=Y\r\n";
    const Run r = run(commandLine(
        { "startCode=" + QString::fromLatin1(start), "endCode=" + QString::fromLatin1(end) }, 1));
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 0);
    QFile f(m_gcode);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QCOMPARE(text.left(start.size()), start);
    QCOMPARE(text.right(end.size()), end);
    QCOMPARE(text.count("#P_TIME#"), 1);
    QCOMPARE(text.count("#F_AMNT#m #F_WGHT#g"), 1);
    QVERIFY(!text.startsWith(";Generated"));
}

void tst_vellumslice::replacesExistingOutput()
{
    QVERIFY(TestSupport::writeFile(m_gcode, "old G-code from an earlier run\n"));
    QVERIFY(TestSupport::writeFile(m_triangles, triangleFile({ TestSupport::cube(5.0f) })));
    const Run r = run(commandLine({ "startCode=G28\n" }, 1));
    QCOMPARE(r.exitCode, 0);
    QFile f(m_gcode);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QVERIFY(text.startsWith("G28\nG92 E0\n"));
    QCOMPARE(text.count(";LAYER:"), r.value("Layer count: ").toInt());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void tst_vellumslice::imperfectMeshes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("printed");
    // cube(): facets 0-1 bottom, 2-3 top, 4-5 front, 6-7 back, 8-9 left, 10-11 right.
    const Triangles cube = TestSupport::cube(20.0f);
    Triangles noRight(cube.begin(), cube.begin() + 10 * 9);
    Triangles gap = cube;
    for (int f = 10; f < 12; ++f)
        for (int k = 0; k < 3; ++k)
            gap[size_t(f * 9 + k * 3)] += 0.03f; // right face 0.03 mm off its neighbours
    Triangles flipped = cube;
    for (int f = 4; f < 6; ++f)
        for (int k = 0; k < 3; ++k)
            std::swap(flipped[size_t(f * 9 + 3 + k)], flipped[size_t(f * 9 + 6 + k)]);
    QTest::newRow("side missing") << triangleFile({ noRight }) << false;
    QTest::newRow("small gap") << triangleFile({ gap }) << true;
    QTest::newRow("flipped facets") << triangleFile({ flipped }) << true;
}

void tst_vellumslice::imperfectMeshes()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, printed);
    QVERIFY(TestSupport::writeFile(m_triangles, file));
    const Run r = run(commandLine({ "layerThickness=200", "initialLayerThickness=300" }, 1));
    QVERIFY(r.finished);
    QCOMPARE(r.lines.filter(QRegularExpression("^Dropped \\d+ open outline")).size(),
             printed ? 0 : 1);
    if (!printed) {
        // Every outline was open: nothing is left to print, and that is no success.
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.lines.last().startsWith("ERROR: nothing to print"));
        QVERIFY(!QFile::exists(m_gcode));
        return;
    }
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.value("Layer count: ").toInt(), 99);
    QFile f(m_gcode);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const GCode g = parseGCode(f.readAll(), QByteArray());
    QSet<int> wallLayers;
    for (const Move &m : g.moves) {
        if (m.extrude && m.type == "WALL-OUTER") {
            wallLayers << m.layer;
            QVERIFY(std::fabs(m.x - 102) <= 9.8 + 0.031 && std::fabs(m.y - 102) <= 9.8 + 1e-6);
        }
    }
    QCOMPARE(wallLayers.size(), printed ? 99 : 0);
}

// Built-in profile 0 on the default machine, through the application's own settings list, in
// the order the slicing driver uses, on a 20 mm cube: each setting must act in its unit, and the
// preview's own reader must take the G-code as it stands.
void tst_vellumslice::builtInProfileOnCube()
{
    profile p;
    QVERIFY(loadBuiltInProfile(&p));
    const baseSettings &b = *p.getBaseSettings();
    const advancedSettings &a = *p.getAdvancedSettings();
    const expertSettings &e = *p.getExpertSettings();
    // What the expectations below assume of the profile: a skirt, one extruder, retraction, fan.
    QVERIFY(b.platformAdhesionType == 0 && b.BottomTopThickness > 0 && b.enableRetraction != 0
            && a.EnableCoolingFan != 0 && b.FillDensity > 0 && b.FillDensity < 100);
    QCOMPARE(p.getExtruderCount(), 1);

    const QStringList list = p.createSlicerSettingsList();
    const QStringList args = profileCommandLine(p, list);
    const double size = 20.0, half = size / 2;
    QVERIFY(TestSupport::writeFile(m_triangles, triangleFile({ TestSupport::cube(float(size)) })));
    const Run r = run(args);
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 0);

    const double h = b.LayerHeight, first = a.InitialLayerThickness;
    const int layers = 1 + int(std::lround((size - first) / h));
    QCOMPARE(r.value("Layer count: ").toInt(), layers);

    QFile file(m_gcode);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    const QByteArray start = settingOf(list, "startCode").toLocal8Bit();
    const QByteArray end = settingOf(list, "endCode").toLocal8Bit();
    // The heating prefix of the profile (temperatures reach the printer only through it).
    QVERIFY(start.startsWith(
        QString("M104 T0 S%1\nM109 T0 S%1\nT0\n").arg(b.PrintingTemperature[0]).toLatin1()));
    QVERIFY(end.startsWith(";End GCode"));
    QVERIFY(text.startsWith(start));
    QVERIFY(text.endsWith(end));
    const QByteArray ours = text.mid(start.size(), text.size() - start.size() - end.size());
    QVERIFY(ours.startsWith(QByteArray(start.endsWith('\n') ? "" : "\n") + "G92 E0\nM82\nM107\n"));

    // The engine's own lines, with the time and filament they take.
    const auto orPrintSpeed = [&](double v) { return qRound((v > 0 ? v : b.PrintSpeed) * 60); };
    const double width = p.calculateEdgeWidth();
    const double filamentArea = M_PI * std::pow(e.FilamentDiameter[0] / 2, 2);
    struct Position
    {
        double x = 0, y = 0, z = 0, e = 0;
    } pos;
    bool placed = false;
    int layer = -1, fanLayer = -1, fanLines = 0, retractions = 0;
    QString type;
    double feed = 0, maxE = 0, seconds = 0, wallE = 0, wallLength = 0;
    QVector<double> layerSeconds(layers, 0.0);
    QVector<bool> layerAtFloor(layers, true); // every print move at the minimal feed rate
    QMap<QString, QSet<int>> feedsOfLayer1;
    QSet<int> feedsOfLayer0, travelFeeds, retractFeeds;
    QStringList stray;
    for (const QByteArray &raw : ours.split('\n')) {
        const QString line = QString::fromLatin1(raw);
        if (line.isEmpty())
            continue;
        if (line.startsWith(";LAYER:")) {
            QCOMPARE(line.mid(7).toInt(), layer + 1);
            ++layer;
            continue;
        }
        if (line.startsWith(";TYPE:")) {
            type = line.mid(6);
            continue;
        }
        if (line.startsWith("M106 ")) {
            QCOMPARE(line, QString("M106 S%1").arg(e.FanSpeedMax * 255 / 100));
            ++fanLines;
            fanLayer = layer;
            continue;
        }
        if (layer < 0 && (line == "G92 E0" || line == "M82" || line == "M107"))
            continue;
        if (layer < 0 || !(line.startsWith("G0 ") || line.startsWith("G1 "))) {
            stray << line;
            continue;
        }
        Position to = pos;
        bool hasXY = false, hasZ = false, hasE = false;
        for (const QString &word : line.split(' ').mid(1)) {
            const double v = word.mid(1).toDouble();
            switch (word.at(0).toLatin1()) {
            case 'F':
                feed = v;
                break;
            case 'X':
            case 'Y':
                (word.at(0) == 'X' ? to.x : to.y) = v;
                hasXY = true;
                break;
            case 'Z':
                to.z = v;
                hasZ = true;
                break;
            case 'E':
                to.e = v;
                hasE = true;
                break;
            default:
                stray << line;
            }
        }
        QVERIFY2(feed > 0, qPrintable(line));
        const double length = std::sqrt(std::pow(to.x - pos.x, 2) + std::pow(to.y - pos.y, 2)
                                        + std::pow(to.z - pos.z, 2));
        const double t = (hasXY || hasZ ? (placed || !hasXY ? length : 0) : std::fabs(to.e - pos.e))
            / (feed / 60);
        seconds += t;
        layerSeconds[layer] += t;
        if (line.startsWith("G1") && hasXY && hasE && to.e > pos.e) {
            QVERIFY2(to.e >= maxE, qPrintable(line));
            if (layer == 0)
                feedsOfLayer0 << qRound(feed);
            else if (layer == 1)
                feedsOfLayer1[type] << qRound(feed);
            if (feed > e.MinimumSpeed * 60 + 0.5)
                layerAtFloor[layer] = false;
            if (layer == 1 && type == "WALL-OUTER") {
                wallE += to.e - pos.e;
                wallLength += length;
            }
        } else if (hasXY || hasZ) {
            QVERIFY2(line.startsWith("G0") && !hasE, qPrintable(line));
            travelFeeds << qRound(feed);
        } else {
            QVERIFY2(hasE, qPrintable(line));
            retractFeeds << qRound(feed);
            retractions += to.e < maxE ? 1 : 0;
            // Back by the retraction distance, or forward to where E stood before.
            QVERIFY2(std::fabs(to.e - (maxE - a.RetractionDistance)) < 1e-6
                         || std::fabs(to.e - maxE) < 1e-6,
                     qPrintable(line));
        }
        maxE = std::max(maxE, to.e);
        pos = to;
        placed = placed || hasXY;
    }
    QVERIFY2(stray.isEmpty(), qPrintable(stray.mid(0, 5).join(" | ")));
    QCOMPARE(layer + 1, layers);

    // Speeds in mm/s, written as F in mm/min; the profile has them rise from the first
    // layer's over the first four layers, so layer 1 is a quarter of the way there.
    QCOMPARE(settingOf(list, "initialSpeedupLayers"), QString("4"));
    const auto ramped = [&](double v) {
        const double first = a.BottomLayerSpeed;
        return qRound((first + (orPrintSpeed(v) / 60.0 - first) / 4) * 60);
    };
    QCOMPARE(feedsOfLayer0, QSet<int> { qRound(a.BottomLayerSpeed * 60) });
    QCOMPARE(feedsOfLayer1.value("WALL-OUTER"), QSet<int> { ramped(a.Inset0Speed) });
    QCOMPARE(feedsOfLayer1.value("WALL-INNER"), QSet<int> { ramped(a.InsetxSpeed) });
    QCOMPARE(feedsOfLayer1.value("FILL"), QSet<int> { ramped(a.SolidareaSpeed) });
    QCOMPARE(travelFeeds, QSet<int> { qRound(a.TravelSpeed * 60) });
    QCOMPARE(retractFeeds, QSet<int> { qRound(a.RetractionSpeed * 60) });
    // Combing is on: only the travels that leave the cube (skirt to part, layer to layer)
    // retract.
    QCOMPARE(e.RetractionCombing, 1);
    QVERIFY2(retractions > 0 && retractions <= layers, qPrintable(QString::number(retractions)));
    // Minimal layer time in seconds: a short layer is slowed down to it (down to the minimal
    // feed rate at most).
    for (int l = 0; l < layers; ++l)
        QVERIFY2(layerSeconds[l] >= a.MinimalLayerTime - 0.05 || layerAtFloor[l],
                 qPrintable(QString("layer %1: %2 s").arg(l).arg(layerSeconds[l])));
    // Fan in per cent of full, from its layer on.
    QCOMPARE(fanLines, 1);
    QCOMPARE(fanLayer, e.FanOnLayerNumber);
    // Filament: line width x layer height over the filament section, at the flow in per cent.
    QVERIFY(wallLength > 50);
    const double perMm = width * h / filamentArea * e.FilamentFlow / 100;
    QVERIFY2(std::fabs(wallE / wallLength - perMm) < 0.005 * perMm,
             qPrintable(QString("%1 per mm, expected %2").arg(wallE / wallLength).arg(perMm)));
    QCOMPARE(r.value("Filament:").toLongLong(), std::llround(maxE));
    QCOMPARE(r.value("Filament2:"), QString("0"));
    const double printTime = r.value("Print time:").toDouble();
    QVERIFY2(std::fabs(printTime - seconds) <= 0.02 * seconds + 1,
             qPrintable(QString("%1 s reported, %2 s in the moves").arg(printTime).arg(seconds)));

    // The whole file through the preview's reader: known codes only, one layer per marker,
    // every extrusion on its layer's height and inside the cube.
    QStringList log;
    s_previewLog = &log;
    const QtMessageHandler previous = qInstallMessageHandler(capturePreviewLog);
    CGCodeReader reader(CGCode::settingsFromProfile(&p));
    reader.begin();
    reader.feed(text.constData(), text.size());
    const bool read = reader.finish();
    qInstallMessageHandler(previous);
    s_previewLog = nullptr;
    QVERIFY(read);
    QVERIFY2(log.filter("Unknown").isEmpty(), qPrintable(log.filter("Unknown").join(" | ")));
    QCOMPARE(reader.layers().size(), layers);

    const int walls = p.calculateLineCount();
    const double overlap = width * e.InfillOverlap / 100;
    const double skirtFirst = e.StartDistance + width / 2;
    // Skirt loops: at least the line count, and as many more as the minimal length needs.
    int skirtLoops = 0;
    for (double length = 0; skirtLoops < e.LineCount || length < e.MinLength; ++skirtLoops)
        length += 4 * size + 2 * M_PI * (skirtFirst + skirtLoops * width);
    QVERIFY(skirtLoops > e.LineCount); // the minimal length counts here
    QSet<int> skirtSeen;
    for (int l = 0; l < layers; ++l) {
        const GCodeLayer &gl = reader.layers().at(l);
        QCOMPARE(gl.number, l + 1);
        QMap<int, double> reach; // path type -> largest distance from the centre line
        for (const GCodePath &path : gl.paths) {
            if (path.moveType != GCodePath::Extrusion)
                continue;
            QCOMPARE(path.tool, 0);
            for (int i = 1; i < path.points.size(); ++i) {
                const glm::vec3 &q = path.points[i];
                QVERIFY(std::fabs(q.z - (first + l * h)) < 1e-4);
                if (path.pathType == GCodePath::Skirt) {
                    QCOMPARE(l, 0);
                    const double ring = (outsideSquare(q.x, q.y, half) - skirtFirst) / width;
                    QVERIFY2(ring > -0.06 && std::fabs(ring - std::lround(ring)) < 0.06,
                             qPrintable(QString::number(ring)));
                    skirtSeen << int(std::lround(ring));
                    continue;
                }
                const double d = std::max(std::fabs(q.x), std::fabs(q.y));
                QVERIFY2(d <= half - width / 2 + 0.002, qPrintable(QString::number(d)));
                reach[path.pathType] = std::max(reach.value(path.pathType), d);
                const glm::vec3 &from = path.points[i - 1];
                if (path.pathType == GCodePath::Fill && glm::distance(from, q) > 0.001f) {
                    // Lines on a platform grid at 45 degrees on even layers, 135 on odd ones:
                    // skin a line width apart, sparse infill its line distance apart.
                    const double angle = (l % 2 == 0 ? 45.0 : 135.0) * M_PI / 180;
                    const double across = -q.x * std::sin(angle) + q.y * std::cos(angle);
                    const double along = -from.x * std::sin(angle) + from.y * std::cos(angle);
                    const bool skin = l < 5 || l >= layers - 4;
                    const double spacing = skin ? width : width * 100 / b.FillDensity;
                    QVERIFY2(std::fabs(across - along) < 0.002
                                 && std::fabs(across / spacing - std::lround(across / spacing))
                                     < 0.005,
                             qPrintable(QString("layer %1: %2").arg(l).arg(across)));
                }
            }
        }
        QVERIFY(std::fabs(reach.value(GCodePath::OuterWall) - (half - width / 2)) < 0.002);
        QVERIFY(std::fabs(reach.value(GCodePath::InnerWall) - (half - width * (walls - 0.5)))
                < 0.002);
        QVERIFY2(
            std::fabs(reach.value(GCodePath::Fill) - (half - width * walls + overlap)) < 0.002,
            qPrintable(
                QString("layer %1: fill reaches %2").arg(l).arg(reach.value(GCodePath::Fill))));
    }
    QCOMPARE(skirtSeen.size(), skirtLoops);
}

void tst_vellumslice::skirtAndBrimLoops_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<double>("distance");
    QTest::addColumn<int>("loops");
    // 5 mm cube, 0.4 mm lines: a loop at distance d is 20 + 2 pi (d + 0.2 + 0.4 i) mm long.
    QTest::newRow("skirt lengthened to its minimal length")
        << QStringList { "skirtDistance=3000", "skirtLineCount=1", "skirtMinLength=150000" } << 3.0
        << 4;
    QTest::newRow("skirt of more lines than the length needs")
        << QStringList { "skirtDistance=3000", "skirtLineCount=2", "skirtMinLength=20000" } << 3.0
        << 2;
    // What the profile sends for a brim: no minimal length.
    QTest::newRow("brim") << QStringList { "skirtDistance=0", "skirtLineCount=3" } << 0.0 << 3;
    QTest::newRow("raft: no skirt")
        << QStringList { "skirtDistance=0", "skirtLineCount=0" } << 0.0 << 0;
}

void tst_vellumslice::skirtAndBrimLoops()
{
    QFETCH(QStringList, settings);
    QFETCH(double, distance);
    QFETCH(int, loops);
    QVERIFY(TestSupport::writeFile(m_triangles, triangleFile({ TestSupport::cube(5.0f) })));
    const Run r = run(commandLine(settings << "extrusionWidth=400", 1));
    QCOMPARE(r.exitCode, 0);
    QFile f(m_gcode);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const GCode g = parseGCode(f.readAll(), QByteArray());
    QSet<int> rings;
    for (const Move &m : g.moves) {
        if (!m.extrude || m.type != "SKIRT")
            continue;
        QCOMPARE(m.layer, 0);
        const double ring = (outsideSquare(m.x - 102, m.y - 102, 2.5) - distance - 0.2) / 0.4;
        QVERIFY2(ring > -0.06 && std::fabs(ring - std::lround(ring)) < 0.06,
                 qPrintable(QString::number(ring)));
        rings << int(std::lround(ring));
    }
    QCOMPARE(rings.size(), loops);
    if (loops > 0)
        QCOMPARE(*std::max_element(rings.begin(), rings.end()), loops - 1);
}

void tst_vellumslice::combing_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("off") << 0;
    QTest::newRow("all") << 1;
    QTest::newRow("not over skin") << 2;
}

void tst_vellumslice::combing()
{
    QFETCH(int, mode);
    // Two cubes in one block: a travel from one to the other always leaves the part.
    QVERIFY(TestSupport::writeFile(m_triangles,
                                   triangleFile({ TestSupport::cube(10.0f, -15.0f, 0.0f)
                                                  + TestSupport::cube(10.0f, 15.0f, 0.0f) })));
    const int layers = 50, skin = 3;
    const Run r = run(
        commandLine({ "layerThickness=200", "initialLayerThickness=200", "downSkinCount=3",
                      "upSkinCount=3", "retractionAmount=4500", "retractionMinimalDistance=1500",
                      "enableCombing=" + QString::number(mode) },
                    1));
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.value("Layer count: ").toInt(), layers);
    QFile f(m_gcode);
    QVERIFY(f.open(QIODevice::ReadOnly));
    auto cubeOf = [](double x, double y) {
        for (int c : { -1, 1 })
            if (std::fabs(x - 102 - 15 * c) <= 5 + 1e-6 && std::fabs(y - 102) <= 5 + 1e-6)
                return c;
        return 0;
    };
    int layer = -1, within = 0, leaving = 0;
    QString type;
    bool retracted = false, layerStart = false;
    double x = 0, y = 0, maxE = 0;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromLatin1(raw);
        if (line.startsWith(";LAYER:")) {
            ++layer;
            layerStart = true;
        } else if (line.startsWith(";TYPE:")) {
            type = line.mid(6);
        } else if (line.startsWith("G0 ") || line.startsWith("G1 ")) {
            double nx = x, ny = y, e = 0;
            bool hasXY = false, hasE = false;
            for (const QString &word : line.split(' ')) {
                if (word.startsWith('X') || word.startsWith('Y')) {
                    (word.startsWith('X') ? nx : ny) = word.mid(1).toDouble();
                    hasXY = true;
                } else if (word.startsWith('E')) {
                    e = word.mid(1).toDouble();
                    hasE = true;
                }
            }
            if (hasE && !hasXY)
                retracted = e < maxE;
            if (line.startsWith("G0 ") && hasXY) {
                const int from = cubeOf(x, y), to = cubeOf(nx, ny);
                // A layer's first travel comes from the layer below; short ones never retract.
                if (!layerStart && std::hypot(nx - x, ny - y) > 1.5) {
                    const bool inside = from != 0 && from == to;
                    const bool overSkin
                        = type == "FILL" && (layer < skin || layer >= layers - skin);
                    const bool retracts = !inside || mode == 0 || (mode == 2 && overSkin);
                    QVERIFY2(retracted == retracts,
                             qPrintable(QString("layer %1 %2: %3").arg(layer).arg(type, line)));
                    ++(inside ? within : leaving);
                }
                layerStart = false;
            }
            if (hasE)
                maxE = std::max(maxE, e);
            x = nx;
            y = ny;
        }
    }
    QCOMPARE(layer + 1, layers);
    QVERIFY(within > 4 * layers);
    QVERIFY(leaving >= layers);
}

void tst_vellumslice::raftUnderTheModel_data()
{
    QTest::addColumn<int>("surfaceLayers");
    QTest::addColumn<double>("firstLayerAirgap");
    QTest::addColumn<double>("airgap");
    QTest::newRow("built-in raft: two surface layers, a gap under the first layer")
        << 2 << 0.22 << 0.0;
    QTest::newRow("base and interface only, a gap under every layer") << 0 << 0.0 << 0.1;
}

// Platform adhesion "Raft" through the application's own settings list: the raft's layers
// come first, under the model's outline grown by the margin, and lift the model.
void tst_vellumslice::raftUnderTheModel()
{
    QFETCH(int, surfaceLayers);
    QFETCH(double, firstLayerAirgap);
    QFETCH(double, airgap);
    profile p;
    QVERIFY(loadBuiltInProfile(&p));
    p.getBaseSettings()->platformAdhesionType = 2;
    expertSettings &e = *p.getExpertSettings();
    e.SurfaceLayers = surfaceLayers;
    e.FirstLayerAirgap = firstLayerAirgap;
    e.Airgap = airgap;
    const baseSettings &b = *p.getBaseSettings();
    const advancedSettings &a = *p.getAdvancedSettings();
    QVERIFY(e.ExtraMargin > 0 && e.BaseThickness > 0 && e.InterfaceThickness > 0
            && e.SurfaceLayerThickness > 0);
    const QStringList list = p.createSlicerSettingsList();
    QVERIFY(!settingOf(list, "raftBaseThickness").isEmpty());

    const double size = 10.0, half = size / 2;
    QVERIFY(TestSupport::writeFile(m_triangles, triangleFile({ TestSupport::cube(float(size)) })));
    const Run r = run(profileCommandLine(p, list));
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 0);

    struct RaftLayer
    {
        double top, width, thickness, spacing;
        bool alongX;
    };
    QVector<RaftLayer> raft;
    raft << RaftLayer { e.BaseThickness, e.BaseLineWidth, e.BaseThickness, e.LineSpacing, true };
    raft << RaftLayer { raft.last().top + e.InterfaceThickness, e.InterfaceLineWidth,
                        e.InterfaceThickness, 2 * e.InterfaceLineWidth, false };
    for (int i = 0; i < surfaceLayers; ++i)
        raft << RaftLayer { raft.last().top + e.SurfaceLayerThickness, e.SurfaceLayerLineWidth,
                            e.SurfaceLayerThickness, e.SurfaceLayerLineWidth, i % 2 == 0 };
    const double raftTop = raft.last().top;
    const double h = b.LayerHeight, first = a.InitialLayerThickness;
    const int modelLayers = 1 + int(std::lround((size - first) / h));
    const int layers = raft.size() + modelLayers;
    QCOMPARE(r.value("Layer count: ").toInt(), layers);

    QFile file(m_gcode);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    const QByteArray start = settingOf(list, "startCode").toLocal8Bit();
    const QByteArray end = settingOf(list, "endCode").toLocal8Bit();
    const GCode g = parseGCode(text.left(text.size() - end.size()), start);
    QVERIFY2(g.badLines.isEmpty(), qPrintable(g.badLines.mid(0, 5).join(" | ")));
    QCOMPARE(g.layerMarkers, layers);
    QCOMPARE(g.layerZ.size(), layers);
    for (int l = 0; l < raft.size(); ++l)
        QVERIFY2(std::fabs(g.layerZ[l] - raft[l].top) < 1e-6, qPrintable(QString::number(l)));
    // The first layer lies on the raft across both gaps, the later ones across the common one.
    QVERIFY(std::fabs(g.layerZ[raft.size()] - (raftTop + firstLayerAirgap + airgap + first))
            < 1e-6);
    QVERIFY(std::fabs(g.layerZ[raft.size() + 1] - (raftTop + airgap + first + h)) < 1e-6);

    const double cx = p.getMachineWidth() / 2, cy = p.getMachineDepth() / 2;
    const double filamentArea = M_PI * std::pow(e.FilamentDiameter[0] / 2, 2);
    QVector<double> reach(raft.size(), 0.0), covered(raft.size(), 0.0);
    QVector<double> filament(raft.size(), 0.0), length(raft.size(), 0.0);
    QSet<QString> modelTypes;
    for (int i = 1; i < g.moves.size(); ++i) {
        const Move &m = g.moves[i], &from = g.moves[i - 1];
        if (!m.extrude)
            continue;
        if (m.layer >= raft.size()) {
            modelTypes << m.type;
            QVERIFY(std::fabs(m.x - cx) <= half && std::fabs(m.y - cy) <= half);
            continue;
        }
        const RaftLayer &rl = raft[m.layer];
        QCOMPARE(m.type, QString("SUPPORT"));
        // Straight lines on a platform grid, across the lines of the layer below.
        const double along = rl.alongX ? m.x - from.x : m.y - from.y;
        const double across = rl.alongX ? m.y - cy : m.x - cx;
        const double drift = rl.alongX ? m.y - from.y : m.x - from.x;
        QVERIFY2(std::fabs(drift) < 1e-6 && std::fabs(along) > 0,
                 qPrintable(QString("raft layer %1").arg(m.layer)));
        QVERIFY2(std::fabs(across / rl.spacing - std::lround(across / rl.spacing)) < 1e-3,
                 qPrintable(QString("raft layer %1: %2").arg(m.layer).arg(across)));
        // Inside the margin, half a line in from its edge.
        for (const Move *q : { &from, &m }) {
            const double out = outsideSquare(q->x - cx, q->y - cy, half);
            QVERIFY2(out <= e.ExtraMargin - rl.width / 2 + 0.002, qPrintable(QString::number(out)));
            reach[m.layer] = std::max(reach[m.layer], out);
        }
        if (std::fabs(across) <= half)
            covered[m.layer] += std::fabs(along);
        filament[m.layer] += m.e - from.e;
        length[m.layer] += std::fabs(along);
    }
    QCOMPARE(modelTypes, (QSet<QString> { "WALL-OUTER", "WALL-INNER", "FILL" }));
    for (int l = 0; l < raft.size(); ++l) {
        const RaftLayer &rl = raft[l];
        QVERIFY2(reach[l] > e.ExtraMargin - rl.width / 2 - rl.spacing,
                 qPrintable(QString("raft layer %1 reaches %2").arg(l).arg(reach[l])));
        // Every line across the cube's footprint runs the whole way under it.
        const int linesUnder = int(std::floor(half / rl.spacing)) * 2 + 1;
        QVERIFY2(covered[l] >= linesUnder * size - 1e-3,
                 qPrintable(QString("raft layer %1 covers %2").arg(l).arg(covered[l])));
        // Filament for the raft line's own width and thickness.
        const double perMm = rl.width * rl.thickness / filamentArea * e.FilamentFlow / 100;
        QVERIFY2(std::fabs(filament[l] / length[l] - perMm) < 0.005 * perMm,
                 qPrintable(QString("raft layer %1: %2 per mm, expected %3")
                                .arg(l)
                                .arg(filament[l] / length[l])
                                .arg(perMm)));
    }
    // No skirt with a raft; the raft's fan setting is off and the model's fan layer counts
    // from the model's first layer.
    QVERIFY(!text.contains(";TYPE:SKIRT"));
    QCOMPARE(e.FanOnLayerNumber, 0);
    QCOMPARE(text.count("\nM106 "), 1);
    QVERIFY(text.contains(QString(";LAYER:%1\nM106 ").arg(raft.size()).toLatin1()));

    // The preview reads the raft as support layers of their own.
    QStringList log;
    s_previewLog = &log;
    const QtMessageHandler previous = qInstallMessageHandler(capturePreviewLog);
    CGCodeReader reader(CGCode::settingsFromProfile(&p));
    reader.begin();
    reader.feed(text.constData(), text.size());
    const bool read = reader.finish();
    qInstallMessageHandler(previous);
    s_previewLog = nullptr;
    QVERIFY(read);
    QVERIFY(log.filter("Unknown").isEmpty());
    QCOMPARE(reader.layers().size(), layers);
    for (int l = 0; l < raft.size(); ++l) {
        int raftPaths = 0;
        for (const GCodePath &path : reader.layers().at(l).paths) {
            if (path.moveType != GCodePath::Extrusion)
                continue;
            QCOMPARE(int(path.pathType), int(GCodePath::Support));
            ++raftPaths;
        }
        QVERIFY(raftPaths > 0);
    }
}

// A round part from a finely tessellated mesh: outline points are dropped only where the
// outline stays within a few micrometres, never so many that the circle becomes a polygon.
void tst_vellumslice::denseOutlineKeepsItsShape()
{
    // 4000-sided prism of radius 10 mm, 1 mm high: edges of 16 micrometres.
    const int sides = 4000;
    const float radius = 10, height = 1;
    Triangles t;
    auto corner = [&](int i, float z) {
        const double a = 2 * M_PI * (i % sides) / sides;
        return std::array<float, 3> { float(radius * std::cos(a)), float(radius * std::sin(a)), z };
    };
    auto tri = [&](std::array<float, 3> a, std::array<float, 3> b, std::array<float, 3> c) {
        for (const auto &v : { a, b, c })
            t.insert(t.end(), v.begin(), v.end());
    };
    for (int i = 0; i < sides; ++i) {
        tri(corner(i, 0), corner(i + 1, 0), corner(i + 1, height));
        tri(corner(i, 0), corner(i + 1, height), corner(i, height));
        tri({ 0, 0, height }, corner(i, height), corner(i + 1, height));
        tri({ 0, 0, 0 }, corner(i + 1, 0), corner(i, 0));
    }
    QVERIFY(TestSupport::writeFile(m_triangles, triangleFile({ t })));
    const Run r = run(commandLine({ "layerThickness=200", "initialLayerThickness=200",
                                    "extrusionWidth=400", "skirtLineCount=0" },
                                  1));
    QCOMPARE(r.exitCode, 0);
    QFile f(m_gcode);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const GCode g = parseGCode(f.readAll(), QByteArray());
    int points = 0;
    double worst = 0;
    for (const Move &m : g.moves) {
        if (!m.extrude || m.type != "WALL-OUTER")
            continue;
        ++points;
        worst = std::max(worst, std::fabs(std::hypot(m.x - 102, m.y - 102) - (radius - 0.2)));
    }
    // A chord of a 9.8 mm circle that deviates 5 micrometres is about 0.6 mm long.
    QVERIFY2(worst < 0.006, qPrintable(QString("%1 mm off the circle").arg(worst)));
    QVERIFY(points > 5 * 90);
}

void tst_vellumslice::thinWalls_data()
{
    // 0.4 mm lines: parts from 0.2 to 0.4 mm wide get one line along their middle, 2 mm high
    // shapes give 10 layers of 0.2 mm.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("shape"); // where the line must run: "fin", "tee", "ring"
    QTest::addColumn<int>("dropped");
    using TestSupport::box;
    QTest::newRow("0.3 mm fin") << triangleFile({ box(-5, -0.15f, 0, 5, 0.15f, 2) }) << "fin" << 0;
    QTest::newRow("fin on a block")
        << triangleFile({ box(-15, -5, 0, -5, 5, 2) + box(-5, -0.15f, 0, 5, 0.15f, 2) }) << "tee"
        << 0;
    QTest::newRow("square tube with 0.3 mm sides")
        << triangleFile({ box(-5, -5, 0, 5, -4.7f, 2) + box(-5, 4.7f, 0, 5, 5, 2)
                          + box(-5, -5, 0, -4.7f, 5, 2) + box(4.7f, -5, 0, 5, 5, 2) })
        << "ring" << 0;
    // Narrower than half a line: nothing can print it, and the log says so.
    QTest::newRow("0.15 mm fin") << triangleFile({ box(-5, -0.075f, 0, 5, 0.075f, 2) }) << "" << 10;
}

// Parts narrower than the outer wall's loop needs were lost without a word.
void tst_vellumslice::thinWalls()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, shape);
    QFETCH(int, dropped);
    QVERIFY(TestSupport::writeFile(m_triangles, file));
    const Run r = run(commandLine({ "layerThickness=200", "initialLayerThickness=200",
                                    "extrusionWidth=400", "insetCount=2", "skirtLineCount=0",
                                    "filamentDiameter=1750", "filamentFlow=100" },
                                  1));
    QCOMPARE(r.exitCode, 0);
    const int layers = 10;
    QCOMPARE(r.value("Layer count: ").toInt(), layers);
    const QStringList left
        = r.lines.filter(QRegularExpression("^Left out \\d+ regions narrower than half a line"));
    QCOMPARE(left.size(), dropped > 0 ? 1 : 0);
    if (dropped > 0)
        QCOMPARE(left.first().split(' ').at(2).toInt(), dropped);

    QFile f(m_gcode);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const GCode g = parseGCode(f.readAll(), QByteArray());
    QVERIFY2(g.badLines.isEmpty(), qPrintable(g.badLines.mid(0, 5).join(" | ")));
    const double perMm = 0.4 * 0.2 / (M_PI * 0.875 * 0.875);
    QVector<double> thinLength(layers, 0.0);
    QVector<double> xMin(layers, 1e9), xMax(layers, -1e9);
    for (int i = 1; i < g.moves.size(); ++i) {
        const Move &m = g.moves[i], &from = g.moves[i - 1];
        if (!m.extrude)
            continue;
        QVERIFY(!shape.isEmpty());
        const double x = m.x - 102, y = m.y - 102;
        const double length = std::hypot(m.x - from.x, m.y - from.y);
        bool thin = false;
        if (shape == "fin" || (shape == "tee" && x > -5 + 1e-6)) {
            // Along the fin's middle, from end to end less half its width.
            QCOMPARE(m.type, QString("WALL-OUTER"));
            QVERIFY2(std::fabs(y) < 0.005 && std::fabs(from.y - 102) < 0.005,
                     qPrintable(QString("%1 %2").arg(x).arg(y)));
            QVERIFY(std::fabs(x) <= 4.85 + 0.005);
            thin = true;
        } else if (shape == "ring") {
            // Along the middle of the tube's sides.
            QCOMPARE(m.type, QString("WALL-OUTER"));
            const double d = std::max(std::fabs(x), std::fabs(y));
            QVERIFY2(std::fabs(d - 4.85) < 0.03, qPrintable(QString("%1 %2").arg(x).arg(y)));
            thin = true;
        }
        if (thin) {
            thinLength[m.layer] += length;
            xMin[m.layer] = std::min({ xMin[m.layer], x, from.x - 102 });
            xMax[m.layer] = std::max({ xMax[m.layer], x, from.x - 102 });
            // As much filament as any line of this width and height.
            QVERIFY(std::fabs((m.e - from.e) - length * perMm) < 0.0001 + 0.005 * length * perMm);
        }
    }
    for (int l = 0; l < layers; ++l) {
        if (shape == "fin") {
            QVERIFY(std::fabs(xMin[l] + 4.85) < 0.005 && std::fabs(xMax[l] - 4.85) < 0.005);
            QVERIFY(std::fabs(thinLength[l] - 9.7) < 0.01);
        } else if (shape == "tee") {
            // From the block's outer wall to the fin's end.
            QVERIFY2(xMin[l] < -5 + 0.01 && std::fabs(xMax[l] - 4.85) < 0.005,
                     qPrintable(QString("%1 %2").arg(xMin[l]).arg(xMax[l])));
        } else if (shape == "ring") {
            QVERIFY2(thinLength[l] > 4 * 9.4 && thinLength[l] < 4 * 9.7 + 0.01,
                     qPrintable(QString::number(thinLength[l])));
        } else {
            QCOMPARE(thinLength[l], 0.0);
        }
    }
}

void tst_vellumslice::spiralize_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<double>("half"); // half the side of the square the nozzle follows
    QTest::addColumn<double>("loop"); // length of one loop, at most
    using TestSupport::box;
    QTest::newRow("solid cube: its outer wall")
        << triangleFile({ TestSupport::cube(10.0f) }) << 4.8 << 4 * 9.6;
    // Sides thinner than a line have no wall loop, only their centre line.
    QTest::newRow("tube with 0.3 mm sides: their centre line")
        << triangleFile({ box(-5, -5, 0, 5, -4.7f, 10) + box(-5, 4.7f, 0, 5, 5, 10)
                          + box(-5, -5, 0, -4.7f, 5, 10) + box(4.7f, -5, 0, 5, 5, 10) })
        << 4.85 << 4 * 9.7;
}

// "Spiralize the outer contour": after the bottom layers one outer wall a layer, its height
// rising with the length printed, so the seam never shows.
void tst_vellumslice::spiralize()
{
    QFETCH(QByteArray, file);
    QFETCH(double, half);
    QFETCH(double, loop);
    const bool solid = half < 4.81;
    QVERIFY(TestSupport::writeFile(m_triangles, file));
    const int layers = 50, bottom = 3;
    const Run r = run(
        commandLine({ "layerThickness=200", "initialLayerThickness=200", "extrusionWidth=400",
                      "insetCount=2", "downSkinCount=3", "upSkinCount=3",
                      "sparseInfillLineDistance=2000", "skirtLineCount=0", "spiralizeMode=1" },
                    1));
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.value("Layer count: ").toInt(), layers);
    QFile f(m_gcode);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const GCode g = parseGCode(f.readAll(), QByteArray());
    QVERIFY2(g.badLines.isEmpty(), qPrintable(g.badLines.mid(0, 5).join(" | ")));

    QVector<QSet<QString>> types(layers);
    QVector<double> length(layers, 0.0);
    QVector<QVector<QPair<double, double>>> climb(layers); // (length so far, Z) per extrusion
    for (int i = 1; i < g.moves.size(); ++i) {
        const Move &m = g.moves[i], &from = g.moves[i - 1];
        if (!m.extrude)
            continue;
        types[m.layer] << m.type;
        if (m.layer < bottom) {
            QVERIFY(std::fabs(m.z - 0.2 * (m.layer + 1)) < 1e-6);
            continue;
        }
        // The thin sides' centre line rounds the inner corners a little.
        QVERIFY2(std::fabs(std::max(std::fabs(m.x - 102), std::fabs(m.y - 102)) - half)
                     < (solid ? 0.002 : 0.03),
                 qPrintable(QString("layer %1: %2 %3").arg(m.layer).arg(m.x).arg(m.y)));
        length[m.layer] += std::hypot(m.x - from.x, m.y - from.y);
        climb[m.layer] << qMakePair(length[m.layer], m.z);
    }
    for (int l = 0; l < layers; ++l) {
        if (l < bottom) {
            QVERIFY(!solid || (types[l].contains("FILL") && types[l].contains("WALL-INNER")));
            continue;
        }
        QCOMPARE(types[l], QSet<QString> { "WALL-OUTER" });
        // One loop around the square.
        QVERIFY2(length[l] <= loop + 0.01 && length[l] > loop - (solid ? 0.01 : 1),
                 qPrintable(QString::number(length[l])));
        const double below = 0.2 * l, top = 0.2 * (l + 1);
        for (const auto &step : climb[l]) {
            const double expected = below + (top - below) * step.first / length[l];
            QVERIFY2(
                std::fabs(step.second - expected) < 0.0011,
                qPrintable(
                    QString("layer %1: Z %2, expected %3").arg(l).arg(step.second).arg(expected)));
        }
        QVERIFY(std::fabs(climb[l].last().second - top) < 1e-6);
    }
}

void tst_vellumslice::coolingOnShortLayers_data()
{
    QTest::addColumn<bool>("lift");
    QTest::addColumn<int>("fanMin");
    QTest::addColumn<int>("fanMax");
    QTest::addColumn<FanLines>("fanLines");
    const FanLines minThenMax { { 1, "M106 S102" }, { 5, "M106 S255" } };
    QTest::newRow("slow down only") << false << 40 << 100 << minThenMax;
    QTest::newRow("cool head lift") << true << 40 << 100 << minThenMax;
    // The maximum is the ceiling: the settings popup's one fan slider sets it alone.
    QTest::newRow("minimum above the maximum")
        << false << 100 << 28 << FanLines { { 1, "M106 S71" } };
}

// A 20 mm plate (five long layers) under a 2 mm tower (ten short ones): the fan runs at its
// minimum on the long layers and at its maximum on the short ones, never above the maximum;
// with cool head lift a layer still too short at the minimal feed rate waits out the rest with
// the head lifted.
void tst_vellumslice::coolingOnShortLayers()
{
    QFETCH(bool, lift);
    QFETCH(int, fanMin);
    QFETCH(int, fanMax);
    QFETCH(FanLines, fanLines);
    using TestSupport::box;
    QVERIFY(TestSupport::writeFile(
        m_triangles, triangleFile({ box(-10, -10, 0, 10, 10, 1) + box(-1, -1, 0.5f, 1, 1, 3) })));
    const int layers = 15, plate = 5;
    const double minimalTime = 5, minimalFeed = 10, retraction = 4.5;
    const Run r = run(
        commandLine({ "layerThickness=200", "initialLayerThickness=200", "skirtLineCount=0",
                      "fanFullOnLayerNr=1", QString("fanSpeedMin=%1").arg(fanMin),
                      QString("fanSpeedMax=%1").arg(fanMax),
                      "minimalLayerTime=5", "minimalFeedrate=10", "printSpeed=50",
                      "retractionAmount=4500", "coolHeadLift=" + QString::number(lift ? 1 : 0) },
                    1));
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.value("Layer count: ").toInt(), layers);
    QFile f(m_gcode);
    QVERIFY(f.open(QIODevice::ReadOnly));

    int layer = -1;
    double x = 0, y = 0, z = 0, e = 0, feed = 0, maxE = 0, printSeconds = 0;
    bool placed = false, lifted = false;
    FanLines fan;
    QVector<double> seconds(layers, 0.0), waits(layers, 0.0);
    QVector<bool> atFloor(layers, true); // every extrusion at the minimal feed rate
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromLatin1(raw);
        if (line.startsWith(";LAYER:")) {
            layer = line.mid(7).toInt();
            lifted = false;
            continue;
        }
        if (line.startsWith("M106") || (line == "M107" && layer >= 0)) {
            fan[layer] = line;
            continue;
        }
        if (line.startsWith("G4 ")) {
            // The wait comes last, with the filament pulled back and the head 3 mm up.
            QVERIFY(line.startsWith("G4 P"));
            QVERIFY(lifted && std::fabs(e - (maxE - retraction)) < 1e-6);
            waits[layer] += line.mid(4).toDouble() / 1000;
            printSeconds += line.mid(4).toDouble() / 1000;
            continue;
        }
        if (!line.startsWith("G0 ") && !line.startsWith("G1 "))
            continue;
        double nx = x, ny = y, nz = z, ne = e;
        bool hasXY = false, hasE = false;
        for (const QString &word : line.split(' ').mid(1)) {
            const double v = word.mid(1).toDouble();
            switch (word.at(0).toLatin1()) {
            case 'F':
                feed = v;
                break;
            case 'X':
                nx = v;
                hasXY = true;
                break;
            case 'Y':
                ny = v;
                hasXY = true;
                break;
            case 'Z':
                nz = v;
                break;
            case 'E':
                ne = v;
                hasE = true;
                break;
            }
        }
        QVERIFY2(waits[std::max(layer, 0)] == 0, qPrintable(line)); // nothing after the wait
        const double length
            = std::sqrt(std::pow(nx - x, 2) + std::pow(ny - y, 2) + std::pow(nz - z, 2));
        const double t
            = (length > 0 ? (placed || !hasXY ? length : 0) : std::fabs(ne - e)) / (feed / 60);
        seconds[layer] += t;
        printSeconds += t;
        // Never pulled back twice: E stays within one retraction of its highest value.
        QVERIFY2(ne >= maxE - retraction - 1e-6, qPrintable(line));
        if (line.startsWith("G1") && hasXY && hasE && ne > e && feed > minimalFeed * 60 + 0.5)
            atFloor[layer] = false;
        lifted = std::fabs(nz - (0.2 * (layer + 1) + 3)) < 1e-6;
        placed = placed || hasXY;
        maxE = std::max(maxE, ne);
        x = nx;
        y = ny;
        z = nz;
        e = ne;
    }
    QCOMPARE(layer + 1, layers);
    // Fan off on layer 0, at its minimum from layer 1, at its maximum once the layers get short.
    QCOMPARE(fan, fanLines);
    for (int l = 0; l < layers; ++l) {
        if (l < plate) {
            QVERIFY(seconds[l] > minimalTime);
            QCOMPARE(waits[l], 0.0);
            continue;
        }
        // Slowed down to the floor, and still short of the minimal time by itself.
        QVERIFY(atFloor[l]);
        QVERIFY(seconds[l] < minimalTime - 1);
        if (lift)
            QVERIFY2(
                std::fabs(seconds[l] + waits[l] - minimalTime) < 0.1,
                qPrintable(QString("layer %1: %2 s + %3 s").arg(l).arg(seconds[l]).arg(waits[l])));
        else
            QCOMPARE(waits[l], 0.0);
    }
    QVERIFY2(std::fabs(r.value("Print time:").toDouble() - printSeconds) <= 1 + 0.01 * printSeconds,
             qPrintable(QString("%1 reported, %2 in the G-code")
                            .arg(r.value("Print time:"))
                            .arg(printSeconds)));
}

namespace {

using TestSupport::box;

// A column with a 20 mm arm sticking out at 10 mm.
Triangles teeModel()
{
    return box(-5, -5, 0, 5, 5, 15) + box(5, -5, 10, 25, 5, 15);
}

// A column on the left end of a 5 mm high base, with an arm at 15 mm over the rest of the
// base: what hangs under the arm lands on the model, not on the platform.
Triangles ledgeModel()
{
    return box(-15, -5, 0, 15, 5, 5) + box(-15, -5, 4, -5, 5, 20) + box(-6, -5, 15, 15, 5, 20);
}

// A plate standing on its lower edge, leaning over towards +x so that its underside is
// `underside` degrees from the vertical: a 3 mm by 10 mm box sheared along x as it rises, its
// top and bottom level.
Triangles leaningPlate(double underside, float height)
{
    Triangles t = box(0, -5, 0, 3, 5, height);
    const double lean = std::tan(underside * M_PI / 180);
    for (size_t i = 0; i < t.size(); i += 3)
        t[i] += float(t[i + 2] * lean);
    return t;
}

const QStringList kSupportSettings { "layerThickness=200",    "initialLayerThickness=300",
                                     "extrusionWidth=400",    "supportLineDistance=2000",
                                     "supportXYDistance=700", "supportZDistance=150",
                                     "skirtLineCount=0" };

} // namespace

void tst_vellumslice::supportUnderOverhangs_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<bool>("supported");
    QTest::addColumn<double>("wallX"); // support keeps the XY distance right of this wall
    QTest::addColumn<double>("floorZ"); // top of what the support stands on
    QTest::addColumn<double>("ceilingZ"); // bottom of the overhang
    QTest::addColumn<bool>("lines"); // lines all one way; otherwise a grid
    const QByteArray tee = triangleFile({ teeModel() });
    const QByteArray ledge = triangleFile({ ledgeModel() });
    QTest::newRow("tee, everywhere, lines")
        << tee << QStringList { "supportAngle=60", "supportEverywhere=1", "supportType=1" } << true
        << 5.0 << 0.0 << 10.0 << true;
    QTest::newRow("tee, touching buildplate, grid")
        << tee << QStringList { "supportAngle=60", "supportEverywhere=0" } << true << 5.0 << 0.0
        << 10.0 << false;
    QTest::newRow("tee, no support")
        << tee << QStringList { "supportAngle=-1" } << false << 5.0 << 0.0 << 10.0 << true;
    QTest::newRow("tee, no support material")
        << tee << QStringList { "supportAngle=60", "supportEverywhere=1", "supportLineDistance=-1" }
        << false << 5.0 << 0.0 << 10.0 << true;
    QTest::newRow("ledge, everywhere")
        << ledge << QStringList { "supportAngle=60", "supportEverywhere=1", "supportType=1" }
        << true << -5.0 << 5.0 << 15.0 << true;
    QTest::newRow("ledge, touching buildplate")
        << ledge << QStringList { "supportAngle=60", "supportEverywhere=0" } << false << -5.0 << 5.0
        << 15.0 << true;
}

void tst_vellumslice::supportUnderOverhangs()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, settings);
    QFETCH(bool, supported);
    QFETCH(double, wallX);
    QFETCH(double, floorZ);
    QFETCH(double, ceilingZ);
    QFETCH(bool, lines);
    QVERIFY(TestSupport::writeFile(m_triangles, file));
    const Run r = run(commandLine(kSupportSettings + settings, 1));
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 0);
    QFile f(m_gcode);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const GCode g = parseGCode(f.readAll(), QByteArray());
    QVERIFY2(g.badLines.isEmpty(), qPrintable(g.badLines.mid(0, 5).join(" | ")));
    const double xy = 0.7, zGap = 0.15, h = 0.2;
    // The printed layers of the model over the support's footprint: what it stands on and
    // the first layer of the overhang.
    double floorTop = 0, overhangBottom = 1e9;
    for (const Move &m : g.moves) {
        if (!m.extrude || m.type == "SUPPORT" || m.x - 102 < wallX + 1)
            continue;
        if (m.z < (floorZ + ceilingZ) / 2)
            floorTop = std::max(floorTop, m.z);
        else
            overhangBottom = std::min(overhangBottom, m.z - h);
    }
    QVERIFY(std::fabs(overhangBottom - ceilingZ) <= h);
    QVERIFY(floorZ == 0 || std::fabs(floorTop - floorZ) <= h);
    int count = 0, alongX = 0, alongY = 0;
    double lowest = 1e9, highest = -1e9;
    for (int i = 1; i < g.moves.size(); ++i) {
        const Move &m = g.moves[i], &from = g.moves[i - 1];
        if (!m.extrude || m.type != "SUPPORT")
            continue;
        ++count;
        const QString where = QString("layer %1: %2 %3 %4").arg(m.layer).arg(m.x).arg(m.y).arg(m.z);
        for (const Move *q : { &from, &m }) {
            // Under the arm only, the XY distance away from the wall beside it.
            QVERIFY2(q->x - 102 >= wallX + xy - 1e-3 && q->x - 102 <= 25 + 1e-3
                         && std::fabs(q->y - 102) <= 5 + 1e-3,
                     qPrintable(where));
        }
        // The Z distance below the overhang and above what it stands on.
        QVERIFY2(m.z <= overhangBottom - zGap + 1e-6, qPrintable(where));
        if (floorZ > 0)
            QVERIFY2(m.z - h >= floorTop + zGap - 1e-6, qPrintable(where));
        lowest = std::min(lowest, m.z);
        highest = std::max(highest, m.z);
        alongX += std::fabs(m.y - from.y) < 1e-6 ? 1 : 0;
        alongY += std::fabs(m.x - from.x) < 1e-6 ? 1 : 0;
    }
    if (!supported) {
        QCOMPARE(count, 0);
        return;
    }
    // From the first layer above the floor up to the last one the Z distance leaves.
    QVERIFY2(count > 0, "no support printed");
    QVERIFY2(highest > overhangBottom - zGap - h, qPrintable(QString::number(highest)));
    QVERIFY2(lowest < (floorZ > 0 ? floorTop + zGap + 2 * h : 0.3 + 1e-6),
             qPrintable(QString::number(lowest)));
    // Straight lines across the platform: along X only, or a grid both ways.
    QCOMPARE(alongX + alongY, count);
    if (lines)
        QCOMPARE(alongY, 0);
    else
        QVERIFY(alongY > 0 && alongX > 0);
}

void tst_vellumslice::supportAngleAtEveryLayerHeight_data()
{
    QTest::addColumn<double>("angle"); // the support angle, from the vertical
    QTest::addColumn<double>("underside"); // the plate's underside, from the vertical
    QTest::addColumn<int>("layer"); // micrometres
    QTest::addColumn<bool>("insideOut"); // every facet wound the wrong way round
    // One degree either side of the angle decides, however thin the layers: per layer the
    // two differ by only a few micrometres. A slope exactly at the angle needs no support.
    for (const int angle : { 30, 45, 60, 75 }) {
        for (const int layer : { 50, 100, 200, 300, 400 }) {
            for (const int side : { 1, -1 }) {
                QTest::addRow("%d deg, %d um layers, underside %d deg", angle, layer,
                              angle + side)
                    << double(angle) << double(angle + side) << layer << false;
            }
        }
        QTest::addRow("%d deg, 100 um layers, underside at the angle", angle)
            << double(angle) << double(angle) << 100 << false;
    }
    // The engine prints a mesh turned inside out as it is; its overhangs stay overhangs.
    QTest::newRow("inside out, 60 deg, 100 um layers, underside 61 deg")
        << 60.0 << 61.0 << 100 << true;
    QTest::newRow("inside out, 60 deg, 100 um layers, underside 59 deg")
        << 60.0 << 59.0 << 100 << true;
}

void tst_vellumslice::supportAngleAtEveryLayerHeight()
{
    QFETCH(double, angle);
    QFETCH(double, underside);
    QFETCH(int, layer);
    QFETCH(bool, insideOut);
    const bool supported = underside > angle;
    const double height = 6, lean = std::tan(underside * M_PI / 180), h = layer / 1000.0;
    Triangles plate = leaningPlate(underside, float(height));
    if (insideOut)
        for (size_t i = 0; i < plate.size(); i += 9)
            std::swap_ranges(plate.begin() + long(i) + 3, plate.begin() + long(i) + 6,
                             plate.begin() + long(i) + 6);
    QVERIFY(TestSupport::writeFile(m_triangles, triangleFile({ plate })));
    const Run r = run(commandLine(
        kSupportSettings
            + QStringList { "layerThickness=" + QString::number(layer),
                            "initialLayerThickness=" + QString::number(layer),
                            "supportAngle=" + QString::number(angle), "supportEverywhere=0",
                            "supportType=1" },
        1));
    QCOMPARE(r.exitCode, 0);
    QFile f(m_gcode);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const GCode g = parseGCode(f.readAll(), QByteArray());
    QVERIFY2(g.badLines.isEmpty(), qPrintable(g.badLines.mid(0, 5).join(" | ")));
    // The underside runs from the foot of the plate (x = 3) up to its top edge.
    const double foot = 3, reach = foot + height * lean;
    int count = 0;
    double farthest = -1e9;
    for (const Move &m : g.moves) {
        if (!m.extrude || m.type != "SUPPORT")
            continue;
        ++count;
        const double x = m.x - 102, y = m.y - 102;
        QVERIFY2(x > foot && x <= reach + 1e-3 && std::fabs(y) <= 5 + 1e-3,
                 qPrintable(QString("layer %1: %2 %3").arg(m.layer).arg(x).arg(y)));
        farthest = std::max(farthest, x);
    }
    if (!supported) {
        QCOMPARE(count, 0);
        return;
    }
    QVERIFY2(count > 0, "no support printed");
    // Out under the top edge, less what the last layer's cut and a line's end leave.
    QVERIFY2(farthest >= reach - h * lean - 0.5, qPrintable(QString::number(farthest)));
}

void tst_vellumslice::supportUnderRoundOverhang_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<int>("layer"); // micrometres
    QTest::newRow("60 deg, 0.2 mm") << 60.0 << 200;
    QTest::newRow("60 deg, 0.1 mm") << 60.0 << 100;
    QTest::newRow("45 deg, 0.1 mm") << 45.0 << 100;
}

// A ball on a thin stem: its underside is steeper than the angle out to the radius where the
// surface turns that steep, and every layer there reaches out only a little past the layer
// below. The support must fill the whole disc under it out to that radius, around the stem.
void tst_vellumslice::supportUnderRoundOverhang()
{
    QFETCH(double, angle);
    QFETCH(int, layer);
    const double radius = 15, centre = 18;
    // Rings of facets about 1.6 degrees apart: the surface's angle is known to within 0.8.
    QVERIFY(TestSupport::writeFile(
        m_triangles,
        triangleFile({ box(-2, -2, 0, 2, 2, 6)
                       + TestSupport::sphere(float(radius), 50000, 0, 0, float(centre)) })));
    const Run r = run(commandLine(
        kSupportSettings
            + QStringList { "layerThickness=" + QString::number(layer),
                            "supportAngle=" + QString::number(angle), "supportEverywhere=1",
                            "supportType=1", "supportLineDistance=800" },
        1));
    QCOMPARE(r.exitCode, 0);
    QFile f(m_gcode);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const GCode g = parseGCode(f.readAll(), QByteArray());
    double widest = 0, length = 0;
    QSet<int> layers;
    for (int i = 1; i < g.moves.size(); ++i) {
        const Move &m = g.moves[i], &from = g.moves[i - 1];
        if (!m.extrude || m.type != "SUPPORT")
            continue;
        layers << m.layer;
        length += std::hypot(m.x - from.x, m.y - from.y);
        for (const Move *q : { &from, &m }) {
            const double x = q->x - 102, y = q->y - 102, d = std::hypot(x, y);
            // Under the ball, clear of the stem, below the ball's surface above it.
            QVERIFY2(d < radius && std::max(std::fabs(x), std::fabs(y)) >= 2 + 0.7 - 1e-3
                         && q->z <= centre - std::sqrt(radius * radius - d * d),
                     qPrintable(QString("%1 %2 %3").arg(x).arg(y).arg(q->z)));
            widest = std::max(widest, d);
        }
    }
    // The surface is `angle` from the vertical at radius × cos(angle) from the axis. Lines end
    // half a line inside the support's edge, and the rings of facets place that edge within
    // 0.2 mm of the circle.
    const double edge = radius * std::cos(angle * M_PI / 180);
    QVERIFY2(std::fabs(widest - (edge - 0.2)) <= 0.2,
             qPrintable(QString("support out to %1 mm, the angle gives %2 mm")
                            .arg(widest)
                            .arg(edge)));
    // On every layer from the 0.3 mm first one up to the Z distance under the ball; lines
    // 0.8 mm apart over that disc are metres.
    QVERIFY2(layers.size() >= 1 + int((centre - radius - 0.15 - 0.3) / (layer / 1000.0)),
             qPrintable(QString::number(layers.size())));
    QVERIFY2(length > 500, qPrintable(QString::number(length)));
}

void tst_vellumslice::builtInProfileSupportsOverhangs_data()
{
    QTest::addColumn<int>("supportType"); // the basic settings' choice
    QTest::addColumn<bool>("supported");
    QTest::newRow("None") << 0 << false;
    QTest::newRow("Everywhere") << 1 << true;
    QTest::newRow("Touching buildplate") << 2 << true;
}

// What a new user gets from the built-in profile through the application's own settings
// list: an overhanging arm comes out supported as soon as support is chosen.
void tst_vellumslice::builtInProfileSupportsOverhangs()
{
    QFETCH(int, supportType);
    QFETCH(bool, supported);
    profile p;
    QVERIFY(loadBuiltInProfile(&p));
    p.getBaseSettings()->supportType = supportType;
    const QStringList list = p.createSlicerSettingsList();
    QVERIFY(TestSupport::writeFile(m_triangles, triangleFile({ teeModel() })));
    const Run r = run(profileCommandLine(p, list));
    QCOMPARE(r.exitCode, 0);
    QFile f(m_gcode);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    const QByteArray start = settingOf(list, "startCode").toLocal8Bit();
    const QByteArray end = settingOf(list, "endCode").toLocal8Bit();
    const GCode g = parseGCode(text.left(text.size() - end.size()), start);
    QVERIFY2(g.badLines.isEmpty(), qPrintable(g.badLines.mid(0, 5).join(" | ")));
    QSet<int> layers;
    for (const Move &m : g.moves) {
        if (!m.extrude || m.type != "SUPPORT")
            continue;
        layers << m.layer;
        QVERIFY(m.x - 102 > 5 && m.z < 10);
    }
    // Under the arm on every layer from the first up to the Z distance below the arm.
    const double h = p.getBaseSettings()->LayerHeight;
    const double below = 10 - p.getAdvancedSettings()->InitialLayerThickness
        - p.getExpertSettings()->SupportZDistance;
    QCOMPARE(layers.size(), supported ? 1 + int(below / h) : 0);
}

void tst_vellumslice::supportExtruderChoosesTool_data()
{
    QTest::addColumn<int>("extruder");
    QTest::addColumn<int>("tool");
    // Block 1 holds the overhanging model; -1 prints its support with its own tool.
    QTest::newRow("extruder of the model above") << -1 << 1;
    QTest::newRow("first extruder") << 0 << 0;
    QTest::newRow("second extruder") << 1 << 1;
}

void tst_vellumslice::supportExtruderChoosesTool()
{
    QFETCH(int, extruder);
    QFETCH(int, tool);
    QVERIFY(TestSupport::writeFile(
        m_triangles, triangleFile({ TestSupport::cube(6.0f, -20.0f, 0.0f), teeModel() })));
    const Run r
        = run(commandLine(kSupportSettings
                              + QStringList { "supportAngle=60", "supportEverywhere=1",
                                              "supportExtruder=" + QString::number(extruder) },
                          2));
    QCOMPARE(r.exitCode, 0);
    QFile f(m_gcode);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const GCode g = parseGCode(f.readAll(), QByteArray());
    QSet<int> supportTools, cubeTools, teeTools;
    for (const Move &m : g.moves) {
        if (!m.extrude)
            continue;
        if (m.type == "SUPPORT")
            supportTools << m.tool;
        else if (m.x < 102 - 12)
            cubeTools << m.tool;
        else
            teeTools << m.tool;
    }
    QCOMPARE(supportTools, QSet<int> { tool });
    QCOMPARE(cubeTools, QSet<int> { 0 });
    QCOMPARE(teeTools, QSet<int> { 1 });
}

void tst_vellumslice::speedRisesOverFirstLayers_data()
{
    QTest::addColumn<int>("layers");
    QTest::addColumn<QList<int>>("feeds"); // walls of layers 0 to 5, mm/min
    // From 20 mm/s on the first layer to 60 mm/s.
    QTest::newRow("over four layers") << 4 << QList<int> { 1200, 1800, 2400, 3000, 3600, 3600 };
    QTest::newRow("over two layers") << 2 << QList<int> { 1200, 2400, 3600, 3600, 3600, 3600 };
    QTest::newRow("none") << 0 << QList<int> { 1200, 3600, 3600, 3600, 3600, 3600 };
}

void tst_vellumslice::speedRisesOverFirstLayers()
{
    QFETCH(int, layers);
    QFETCH(QList<int>, feeds);
    QVERIFY(TestSupport::writeFile(m_triangles, triangleFile({ TestSupport::cube(10.0f) })));
    const Run r = run(commandLine({ "layerThickness=200", "initialLayerThickness=200",
                                    "initialLayerSpeed=20", "printSpeed=60", "minimalLayerTime=0",
                                    "initialSpeedupLayers=" + QString::number(layers) },
                                  1));
    QCOMPARE(r.exitCode, 0);
    QFile f(m_gcode);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QMap<int, QSet<int>> seen; // layer -> feeds of its print moves
    int layer = -1, feed = 0;
    QString type;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromLatin1(raw);
        if (line.startsWith(";LAYER:"))
            layer = line.mid(7).toInt();
        else if (line.startsWith(";TYPE:"))
            type = line.mid(6);
        static const QRegularExpression f("^G1 F(\\d+) X");
        const QRegularExpressionMatch m = f.match(line);
        if (m.hasMatch())
            feed = m.captured(1).toInt();
        if (line.startsWith("G1 ") && line.contains(" X") && type != "SKIRT" && layer < 6)
            seen[layer] << feed;
    }
    for (int l = 0; l < 6; ++l)
        QCOMPARE(seen.value(l), QSet<int> { feeds[l] });
}

void tst_vellumslice::retractionWaitsForMinimalExtrusion_data()
{
    QTest::addColumn<int>("minimal"); // micrometres of filament
    QTest::newRow("no minimum") << 0;
    QTest::newRow("5 mm") << 5000;
    QTest::newRow("more than the whole print") << 10000000;
}

void tst_vellumslice::retractionWaitsForMinimalExtrusion()
{
    QFETCH(int, minimal);
    // Two cubes with combing off: every travel from one to the other is a retraction candidate.
    QVERIFY(TestSupport::writeFile(m_triangles,
                                   triangleFile({ TestSupport::cube(6.0f, -10.0f, 0.0f)
                                                  + TestSupport::cube(6.0f, 10.0f, 0.0f) })));
    const Run r = run(
        commandLine({ "layerThickness=200", "initialLayerThickness=200", "enableCombing=0",
                      "retractionAmount=4500", "retractionMinimalDistance=1500", "skirtLineCount=0",
                      "minimalExtrusionBeforeRetraction=" + QString::number(minimal) },
                    1));
    QCOMPARE(r.exitCode, 0);
    QFile f(m_gcode);
    QVERIFY(f.open(QIODevice::ReadOnly));
    double x = 0, y = 0, maxE = 0, lastRetraction = -1e9;
    bool retracted = false, placed = false;
    int retractions = 0, unretractedCrossings = 0;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromLatin1(raw);
        if (!line.startsWith("G0 ") && !line.startsWith("G1 "))
            continue;
        double nx = x, ny = y, e = 0;
        bool hasXY = false, hasE = false;
        for (const QString &word : line.split(' ')) {
            if (word.startsWith('X') || word.startsWith('Y')) {
                (word.startsWith('X') ? nx : ny) = word.mid(1).toDouble();
                hasXY = true;
            } else if (word.startsWith('E')) {
                e = word.mid(1).toDouble();
                hasE = true;
            }
        }
        if (hasE && !hasXY) {
            if (e < maxE && !retracted) {
                // Pulled back: at least the minimum pushed since the last time.
                QVERIFY2(maxE - lastRetraction >= minimal / 1000.0 - 1e-4,
                         qPrintable(QString("%1 mm after the last").arg(maxE - lastRetraction)));
                lastRetraction = maxE;
                ++retractions;
            }
            retracted = e < maxE;
        }
        if (line.startsWith("G0 ") && hasXY && placed && std::hypot(nx - x, ny - y) > 10
            && !retracted)
            ++unretractedCrossings;
        if (hasE)
            maxE = std::max(maxE, e);
        if (line.startsWith("G1 ") && hasXY && hasE)
            retracted = false;
        placed = placed || hasXY;
        x = nx;
        y = ny;
    }
    if (minimal == 0) {
        QCOMPARE(unretractedCrossings, 0);
        QVERIFY(retractions >= 30);
    } else if (minimal == 5000) {
        QVERIFY(unretractedCrossings > 0 && retractions > 1);
    } else {
        QCOMPARE(retractions, 1);
    }
}

void tst_vellumslice::oozeShieldOnEveryLayer()
{
    QVERIFY(TestSupport::writeFile(m_triangles, triangleFile({ TestSupport::cube(10.0f) })));
    const QStringList settings { "layerThickness=200", "initialLayerThickness=200",
                                 "skirtDistance=3000", "skirtLineCount=1", "skirtMinLength=0" };
    const Run r = run(commandLine(settings + QStringList { "enableOozeShield=1" }, 1));
    QCOMPARE(r.exitCode, 0);
    QFile f(m_gcode);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const GCode g = parseGCode(f.readAll(), QByteArray());
    const int layers = 50;
    QCOMPARE(g.layerMarkers, layers);
    // One loop 2 mm around the cube on every layer; the skirt goes around it on the first.
    QVector<int> shield(layers, 0);
    QSet<int> skirtRings;
    for (const Move &m : g.moves) {
        if (!m.extrude || m.type != "SKIRT")
            continue;
        const double d = outsideSquare(m.x - 102, m.y - 102, 5);
        if (std::fabs(d - 2.0) < 0.01) {
            ++shield[m.layer];
        } else {
            QCOMPARE(m.layer, 0);
            // Around the shield's rounded corners, whose chords cut the arc by up to 25 um.
            QVERIFY2(std::fabs(d - (2.0 + 3.0 + 0.2)) < 0.03, qPrintable(QString::number(d)));
            skirtRings << 0;
        }
    }
    for (int l = 0; l < layers; ++l)
        QVERIFY2(shield[l] >= 4, qPrintable(QString("layer %1").arg(l)));
    QCOMPARE(skirtRings.size(), 1);

    // Without the shield nothing goes around the part above the first layer.
    const Run plain = run(commandLine(settings, 1));
    QCOMPARE(plain.exitCode, 0);
    QFile f2(m_gcode);
    QVERIFY(f2.open(QIODevice::ReadOnly));
    for (const Move &m : parseGCode(f2.readAll(), QByteArray()).moves)
        QVERIFY(!(m.extrude && m.type == "SKIRT" && m.layer > 0));
}

void tst_vellumslice::oneSkirtAroundAllParts()
{
    // Two 5 mm cubes 20 mm apart: one skirt 3 mm around both, bridging the gap between them.
    QVERIFY(TestSupport::writeFile(m_triangles,
                                   triangleFile({ TestSupport::cube(5.0f, -10.0f, 0.0f)
                                                  + TestSupport::cube(5.0f, 10.0f, 0.0f) })));
    const Run r = run(commandLine(
        { "skirtDistance=3000", "skirtLineCount=1", "skirtMinLength=0", "extrusionWidth=400" }, 1));
    QCOMPARE(r.exitCode, 0);
    QFile f(m_gcode);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const GCode g = parseGCode(f.readAll(), QByteArray());
    int points = 0, travels = 0, bridging = 0;
    QString previous;
    for (int i = 1; i < g.moves.size(); ++i) {
        const Move &m = g.moves[i], &from = g.moves[i - 1];
        if (m.type == "SKIRT" && !m.extrude && previous == "SKIRT")
            ++travels;
        previous = m.extrude ? m.type : previous;
        if (!m.extrude || m.type != "SKIRT")
            continue;
        ++points;
        // 3.2 mm from the rectangle around both cubes: the convex outline of the layer.
        const double d = std::hypot(std::max(std::fabs(m.x - 102) - 12.5, 0.0),
                                    std::max(std::fabs(m.y - 102) - 2.5, 0.0));
        QVERIFY2(std::fabs(d - 3.2) < 0.01,
                 qPrintable(QString("%1 %2: %3").arg(m.x).arg(m.y).arg(d)));
        if ((from.x - 102) * (m.x - 102) < 0 && std::fabs(std::fabs(m.y - 102) - 5.7) < 0.01)
            ++bridging;
    }
    QVERIFY(points >= 4);
    QVERIFY(bridging >= 2); // both long sides cross the gap between the cubes
    QCOMPARE(travels, 0); // one loop, drawn in one go
}

void tst_vellumslice::nothingToPrint_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("reason");
    QTest::newRow("thinner than half the first layer")
        << triangleFile({ box(-5, -5, 0, 5, 5, 0.1f) })
        << QStringList { "initialLayerThickness=300" }
        << "0.100 mm high, less than half the first layer";
    QTest::newRow("wholly below the platform")
        << triangleFile({ TestSupport::cube(5.0f) }) << QStringList { "objectSink=6000" }
        << "below the platform";
}

void tst_vellumslice::nothingToPrint()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, settings);
    QFETCH(QString, reason);
    QVERIFY(TestSupport::writeFile(m_triangles, file));
    const Run r = run(commandLine(settings, 1));
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.lines.filter(QRegularExpression("^ERROR: ")).size(), 1);
    QVERIFY2(r.lines.last().startsWith("ERROR: nothing to print")
                 && r.lines.last().contains(reason),
             qPrintable(r.lines.last()));
    QVERIFY(r.lines.filter(QRegularExpression("^Layer count")).isEmpty());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList { "temp_f" });
}

void tst_vellumslice::fullDiskIsReported()
{
    // Writing to /dev/full fails as a full disk does; the device itself must stay a device.
    const QFileInfo full("/dev/full");
    if (!full.exists())
        QSKIP("no /dev/full here");
    QVERIFY(TestSupport::writeFile(m_triangles, triangleFile({ TestSupport::cube(5.0f) })));
    QStringList args = commandLine({}, 1);
    args[args.indexOf(m_gcode)] = full.filePath();
    const Run r = run(args);
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.lines.last() == "ERROR: cannot write /dev/full: No space left on device",
             qPrintable(r.lines.last()));
    QVERIFY(!QFileInfo("/dev/full").isFile());
    QVERIFY(QDir("/dev").entryList({ "full.*" }, QDir::Files | QDir::System).isEmpty());
}

void tst_vellumslice::meshRepairBits_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("bits");
    QTest::addColumn<double>("x"); // a point of layer 10 (mm from the centre)
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("printed"); // whether a line passes within 0.5 mm of it
    const auto insideOut = [](Triangles t) {
        for (size_t f = 0; f < t.size(); f += 9)
            for (int k = 0; k < 3; ++k)
                std::swap(t[f + 3 + size_t(k)], t[f + 6 + size_t(k)]);
        return t;
    };
    // A square tube (its inner wall faces the hole): the hole stays a hole unless only outer
    // outlines count.
    const Triangles tube = box(-10, -10, 0, 10, 10, 5) + insideOut(box(-6, -6, 0, 6, 6, 5));
    // Two overlapping cubes, the second turned inside out: by direction they cancel where
    // they overlap; nested in nothing, both are parts.
    const Triangles overlap = box(-5, -5, 0, 5, 5, 5) + insideOut(box(0, -5, 0, 10, 5, 5));
    // A cube with one side missing, and one whose side is 0.5 mm away from the rest.
    const Triangles cube = box(-10, -10, 0, 10, 10, 5);
    const Triangles open(cube.begin(), cube.begin() + 10 * 9);
    Triangles gap = cube;
    for (int f = 10; f < 12; ++f)
        for (int k = 0; k < 3; ++k)
            gap[size_t(f * 9 + k * 3)] += 0.5f;
    QTest::newRow("tube, as it is") << triangleFile({ tube }) << 0 << 0.0 << 0.0 << false;
    QTest::newRow("tube, outer outlines only") << triangleFile({ tube }) << 2 << 0.0 << 0.0 << true;
    QTest::newRow("tube, union of all") << triangleFile({ tube }) << 1 << 0.0 << 0.0 << false;
    QTest::newRow("flipped overlap, as it is")
        << triangleFile({ overlap }) << 0 << 2.5 << 0.0 << false;
    QTest::newRow("flipped overlap, union of all")
        << triangleFile({ overlap }) << 1 << 2.5 << 0.0 << true;
    QTest::newRow("side 0.5 mm off, extensive stitching")
        << triangleFile({ gap }) << 4 << 0.0 << 0.0 << true;
    QTest::newRow("side missing, kept as lines")
        << triangleFile({ open }) << 16 << 0.0 << -10.0 << true;
}

void tst_vellumslice::meshRepairBits()
{
    QFETCH(QByteArray, file);
    QFETCH(int, bits);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, printed);
    QVERIFY(TestSupport::writeFile(m_triangles, file));
    const Run r = run(commandLine({ "layerThickness=200", "initialLayerThickness=200",
                                    "skirtLineCount=0", "fixHorrible=" + QString::number(bits) },
                                  1));
    QCOMPARE(r.exitCode, 0);
    QFile f(m_gcode);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const GCode g = parseGCode(f.readAll(), QByteArray());
    double nearest = 1e9;
    for (int i = 1; i < g.moves.size(); ++i) {
        const Move &m = g.moves[i], &from = g.moves[i - 1];
        if (!m.extrude || m.layer != 10)
            continue;
        // Distance from (x, y) to the printed segment.
        const double ax = from.x - 102 - x, ay = from.y - 102 - y;
        const double dx = m.x - from.x, dy = m.y - from.y;
        const double len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp(-(ax * dx + ay * dy) / len2, 0.0, 1.0) : 0.0;
        nearest = std::min(nearest, std::hypot(ax + t * dx, ay + t * dy));
    }
    QVERIFY2((nearest <= 0.5) == printed, qPrintable(QString("nearest line %1 mm").arg(nearest)));
}

void tst_vellumslice::volumesOverlap_data()
{
    QTest::addColumn<int>("overlap"); // micrometres
    QTest::addColumn<double>("reach"); // how far past the joint each outer wall runs, mm
    QTest::newRow("none") << 0 << -0.2;
    QTest::newRow("0.4 mm") << 400 << 0.0;
    QTest::newRow("1 mm") << 1000 << 0.3;
}

void tst_vellumslice::volumesOverlap()
{
    QFETCH(int, overlap);
    QFETCH(double, reach);
    // Two materials meeting at x = 0.
    QVERIFY(TestSupport::writeFile(
        m_triangles, triangleFile({ box(-10, -5, 0, 0, 5, 3), box(0, -5, 0, 10, 5, 3) })));
    const Run r
        = run(commandLine({ "layerThickness=200", "initialLayerThickness=200", "skirtLineCount=0",
                            "multiVolumeOverlap=" + QString::number(overlap) },
                          2));
    QCOMPARE(r.exitCode, 0);
    QFile f(m_gcode);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const GCode g = parseGCode(f.readAll(), QByteArray());
    double right0 = -1e9, left1 = 1e9;
    for (const Move &m : g.moves) {
        if (!m.extrude || m.type != "WALL-OUTER")
            continue;
        if (m.tool == 0)
            right0 = std::max(right0, m.x - 102);
        else
            left1 = std::min(left1, m.x - 102);
    }
    QVERIFY2(std::fabs(right0 - reach) < 0.002, qPrintable(QString::number(right0)));
    QVERIFY2(std::fabs(left1 + reach) < 0.002, qPrintable(QString::number(left1)));
}

// A plate of 400 small parts: each printed once a layer, always the nearest one next, so
// the travels stay about one pitch long.
void tst_vellumslice::manyPartsEachOnceInNearestOrder()
{
    const int side = 20;
    const double pitch = 3;
    Triangles plate;
    for (int i = 0; i < side * side; ++i)
        plate = plate
            + TestSupport::cube(1.2f, float((i % side - side / 2) * pitch),
                                float((i / side - side / 2) * pitch));
    QVERIFY(TestSupport::writeFile(m_triangles, triangleFile({ plate })));
    const Run r = run(commandLine({ "layerThickness=200", "initialLayerThickness=200",
                                    "skirtLineCount=0", "insetCount=1", "minimalLayerTime=0" },
                                  1));
    QCOMPARE(r.exitCode, 0);
    QFile f(m_gcode);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const GCode g = parseGCode(f.readAll(), QByteArray());
    QCOMPARE(g.layerMarkers, 6);
    QVector<QMap<QPair<int, int>, int>> walls(6); // layer -> part -> outer wall moves
    QVector<double> travel(6, 0.0);
    for (int i = 1; i < g.moves.size(); ++i) {
        const Move &m = g.moves[i], &from = g.moves[i - 1];
        if (m.layer < 0)
            continue;
        if (!m.extrude && from.layer == m.layer)
            travel[m.layer] += std::hypot(m.x - from.x, m.y - from.y);
        if (m.extrude && m.type == "WALL-OUTER")
            ++walls[m.layer][qMakePair(int(std::lround((m.x - 102) / pitch)),
                                       int(std::lround((m.y - 102) / pitch)))];
    }
    for (int l = 0; l < 6; ++l) {
        QCOMPARE(walls[l].size(), side * side);
        for (int moves : walls[l])
            QCOMPARE(moves, 4); // one square loop
        QVERIFY2(travel[l] < side * side * pitch * 1.5,
                 qPrintable(QString("layer %1: %2 mm of travel").arg(l).arg(travel[l])));
    }
}

QTEST_GUILESS_MAIN(tst_vellumslice)
#include "tst_vellumslice.moc"
