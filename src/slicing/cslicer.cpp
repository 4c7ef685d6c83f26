/*
 * Hands the scene to an external slicing engine, runs it as a child process and turns its output
 * into progress, figures and a G-code file. A request restarts a timer; when it expires, any older
 * run is killed, models that cannot be printed are listed, the others are written to a triangle
 * file and the engine starts. Its output is parsed as it arrives, and its end completes the
 * figures, fills the placeholders in the G-code and reports the outcome. The process pointer is
 * null when nothing runs, and the handlers of output, start failure and end return at once then.
 */
#include "cslicer.h"

#include "cglobalsettings.h"
#include "csupportobject.h"
#include "mesh.h"
#include "printableobject.h"
#include "profile.h"
#include "scene.h"
#include "vcresources.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTranslator>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Print time and filament pieces; the number picks the plural form from
// the catalogue of the window's language.
const char kHours[] = QT_TRANSLATE_N_NOOP("CSlicer", "%n hour(s)");
const char kMinutes[] = QT_TRANSLATE_N_NOOP("CSlicer", "%n minute(s)");
// Metres and grams use %1 instead of %n, because the number shown has decimals while the count
// only selects the plural form.
const char kMetres[] = QT_TRANSLATE_N_NOOP("CSlicer", "%1 meter(s)");
const char kGrams[] = QT_TRANSLATE_N_NOOP("CSlicer", "%1 gram(s)");
const char kTwoFilamentsText[]
    = QT_TRANSLATE_NOOP("CSlicer", "extruder 1: %1, extruder 2: %2");

// The G-code's comments read in English whatever the window's language: the
// English catalogue holds the English plural forms.
QString english(const char *source, const char *disambiguation = nullptr, int n = -1)
{
    // Loaded once, on first use, and kept for the rest of the program.
    static QTranslator catalogue;
    static const bool loaded = [] {
        vcInitResources();
        return catalogue.load(QStringLiteral(":/lang/en"));
    }();
    // A text missing from the catalogue falls back to the source string, such as "3 hour(s)".
    QString text = loaded ? catalogue.translate("CSlicer", source, disambiguation, n) : QString();
    if (text.isEmpty())
        text = QString::fromLatin1(source);
    // QTranslator returns the text with %n still in it, unlike QCoreApplication::translate, so the
    // number is put in here. A negative n means the text has none.
    if (n >= 0)
        text.replace(QLatin1String("%n"), QString::number(n));
    return text;
}

QString text(bool translated, const char *source, int n = -1)
{
    return translated ? QCoreApplication::translate("CSlicer", source, nullptr, n)
                      : english(source, nullptr, n);
}

// A figure shown with two decimals: English and German take the plural for
// any such figure, French the singular below 2. The count 0 below 2 and the
// whole part above pick exactly that in each catalogue's plural rule.
int countForFigure(double figure)
{
    // 0.40 and 1.99 give 0, 2.50 gives 2. The upper bound keeps the cast to int defined for huge
    // figures.
    const double whole = std::floor(std::fabs(figure));
    return whole < 2 ? 0 : int(std::min(whole, double(std::numeric_limits<int>::max())));
}

const float kPi = 3.14159265358979f;

// Vertices of a mesh that the triangle file takes: those in use, never more
// than the transformed array holds.
int usedVertexCount(const mesh *m)
{
    // The count field and the vertices behind it both rely on this number, so a null mesh counts 0
    // in both places.
    if (!m)
        return 0;
    return std::max(0, std::min(m->getVertexCount(), int(m->getTransformedVertexes()->size())));
}

// Writes the mesh's vertices as little-endian floats, a bounded piece at a
// time, so a huge scene never needs one buffer of the whole block.
bool writeVertices(QIODevice *out, const mesh *m)
{
    const int count = usedVertexCount(m);
    const glm::vec3 *src = count > 0 ? m->getTransformedVertexes()->constData() : nullptr;
    // In vertices of 12 bytes each, so the buffer stays at or below 786432 bytes.
    const int piece = 65536;
    QByteArray buffer;
    for (int first = 0; first < count; first += piece) {
        const int n = std::min(piece, count - first);
        buffer.resize(n * 12);
        char *dst = buffer.data();
        for (int i = first; i < first + n; ++i) {
            const float xyz[3] = { src[i].x, src[i].y, src[i].z };
            for (float f : xyz) {
                // qToLittleEndian works on the bit pattern here; memcpy gets it out of the float
                // without breaking the aliasing rules.
                quint32 bits;
                std::memcpy(&bits, &f, 4);
                qToLittleEndian(bits, dst);
                dst += 4;
            }
        }
        // A partial write counts as a failure too, since the count field would then promise more
        // vertices than follow.
        if (out->write(buffer) != buffer.size())
            return false;
    }
    return true;
}

// Truncates like a cast, but a value beyond the int range or not a number
// (the engine's text is read as it comes) gives a defined result.
int toInt(float value)
{
    // NaN has to go first: it compares false with both bounds, so clamping would not remove it.
    if (std::isnan(value))
        return 0;
    // The bounds are compared as doubles, which hold the largest int exactly; as a float it would
    // round up to 2147483648 and the cast would overflow.
    return int(qBound(double(std::numeric_limits<int>::min()), double(value),
                      double(std::numeric_limits<int>::max())));
}

} // namespace

CSlicer::CSlicer(scene *sc, profile *pr, QObject *parent)
    : QObject(parent),
      m_scene(sc),
      m_profile(pr),
      m_gcodePath(CGlobalSettings::getTempPath() + QStringLiteral("/temp.gcode")),
      m_trianglePath(CGlobalSettings::getTempPath() + QStringLiteral("/temp_f"))
{
    // Requests in quick succession end in one run: calls at 0, 0.4 and 0.9 seconds start the
    // engine once, at about 1.9 seconds.
    m_timer.setInterval(1000);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CSlicer::startSlicer);
}

CSlicer::~CSlicer()
{
    // The engine goes first, as it may still have the temporary files in use.
    killApp();
    deleteTempFile();
}

void CSlicer::runSlicer()
{
    // The run under way slices what there was before this request.
    if (m_process)
        m_bRunStale = true;
    if (m_timer.isActive())
        m_timer.stop();
    // An older run is not killed yet and may still finish within this second; finished() then
    // recognises it by the stale mark. startSlicer kills it if it is still going.
    m_timer.start();
}

void CSlicer::abortSlicer()
{
    if (m_process) {
        killApp();
        qDebug() << Q_FUNC_INFO << "Kill slicer";
    }
}

void CSlicer::releaseProcess()
{
    if (!m_process)
        return;
    // For a process that has ended or never started. Clearing the pointer and disconnecting come
    // before the deferred deletion, so no late notification is handled as part of a newer run.
    QProcess *process = m_process;
    m_process = nullptr;
    process->disconnect(this);
    // Never deleted inside its own notification.
    process->deleteLater();
}

void CSlicer::killApp()
{
    if (!m_process)
        return;
    QProcess *process = m_process;
    m_process = nullptr;
    // Disconnected before the kill, or the forced end would arrive in finished() as a crash and be
    // shown as a failed run.
    process->disconnect(this);
    process->kill();
    // Waits up to five seconds, so that normally the engine is gone before its files are removed
    // or written again.
    process->waitForFinished(5000);
    delete process;
    // Sent only when there was a run to end, and after the pointer is null, so a listener already
    // finds no process.
    emit SliceDone(false);
}

void CSlicer::deleteTempFile()
{
    QFile::remove(m_gcodePath);
    QFile::remove(m_trianglePath);
}

void CSlicer::resetFigures()
{
    // A run that reports nothing must not show the previous job's figures.
    m_iPrintTime = 0;
    m_iFilament1 = 0;
    m_iFilament2 = 0;
    m_iLayerCount = 0;
    // Half a line left by a killed run would otherwise be joined to the first output of the next.
    m_outputBuffer.clear();
    m_lastError.clear();
    m_leftOut.clear();
    m_tooTall.clear();
}

void CSlicer::startSlicer()
{
    // The order matters: the engine must be stopped before its files are removed. Removing them
    // ahead of all checks means a job that fails early leaves no older G-code behind.
    killApp();
    deleteTempFile();
    qDebug() << Q_FUNC_INFO << "run slicer";
    m_sliceLog.clear();
    resetFigures();
    emit SetLayerCount(0);

    if (!m_scene || m_scene->getObjectCount() == 0) {
        emit SliceDone(false);
        return;
    }
    findLeftOutModels();
    // Each model is in at most one of the two lists, so their sizes add up to the object count
    // just when nothing is left to slice: 2 off the platform and 1 too tall out of 3 models.
    if (m_leftOut.size() + m_tooTall.size() == m_scene->getObjectCount()) {
        // The engine refuses an empty job: say why here instead.
        emit SetInfoString(
            m_tooTall.isEmpty()
                ? tr("Nothing to print: no model lies wholly on the platform (%1 partly off it).")
                      .arg(modelList(m_leftOut))
                : tr("Nothing to print: no model fits the machine.") + QLatin1Char('\n')
                    + leftOutLines());
        emit SetStatusMessage(tr("Nothing to print"));
        emit SliceDone(false);
        return;
    }
    startApp();
}

void CSlicer::findLeftOutModels()
{
    m_leftOut.clear();
    m_tooTall.clear();
    const int objects = m_scene ? m_scene->getObjectCount() : 0;
    for (int o = 0; o < objects; ++o) {
        printableObject *obj = m_scene->getObjectByInd(o);
        if (!obj)
            continue;
        const QString name = QFileInfo(obj->getFileName()).fileName();
        // The platform test comes first and ends the matter, so a model failing both tests is
        // named once. Names are added per model, repeats included, because startSlicer compares
        // the list sizes with the object count.
        if (!m_scene->checkPlatform(obj))
            m_leftOut << name;
        else if (!m_scene->isPrintable(obj))
            m_tooTall << name;
    }
}

QString CSlicer::leftOutLines() const
{
    // Gives an empty text when every model is printed, which finished() uses to leave the extra
    // lines out.
    QStringList lines;
    if (!m_leftOut.isEmpty())
        lines << tr("Not printed, partly off the platform: %1").arg(modelList(m_leftOut));
    if (!m_tooTall.isEmpty()) {
        float height = 0.0f;
        m_scene->getMachineSize(nullptr, nullptr, &height);
        // Both values go in through one arg() call, so a "%1" inside a file name is not taken for
        // a place marker.
        lines << tr("Not printed, taller than the machine's height of %1 mm: %2")
                     .arg(QLocale().toString(double(height)), modelList(m_tooTall));
    }
    return lines.join(QLatin1Char('\n'));
}

void CSlicer::failRun(const QString &reason)
{
    // The texts go out before SliceDone, the same order as at the end of a successful run.
    emit SetInfoString(reason);
    emit SetStatusMessage(reason);
    emit SliceDone(false);
}

// "a.stl, b.stl ×2": each name once, in scene order, with its count.
QString CSlicer::modelList(const QStringList &names)
{
    QStringList unique;
    for (const QString &n : names)
        if (!unique.contains(n))
            unique << n;
    // Counting uses the names as they were given; an empty one is replaced only for display, so
    // several unnamed models still add up to one entry.
    QStringList shown;
    for (const QString &n : qAsConst(unique)) {
        const QString name = n.isEmpty() ? tr("unnamed model") : n;
        const int count = names.count(n);
        shown << (count > 1 ? tr("%1 ×%2").arg(name).arg(count) : name);
    }
    return shown.join(QStringLiteral(", "));
}

void CSlicer::startApp()
{
    const QStringList args = fillCommandArgs();
    // The list always holds at least the fixed options, so an empty one can only mean that the
    // triangle file failed.
    if (args.isEmpty()) {
        // No engine run on a missing triangle file.
        const QString reason
            = tr("Slicing failed: the file %1 could not be written").arg(m_trianglePath);
        m_sliceLog << reason;
        failRun(reason);
        return;
    }
    // The triangle file now reflects the current scene; a request from here on sets the mark
    // again.
    m_bRunStale = false;

    // All signals are connected before start(), so that not even an immediate failure is missed.
    m_process = new QProcess();
    connect(m_process, &QProcess::started, this, &CSlicer::started);
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &CSlicer::finished);
    connect(m_process, &QProcess::readyRead, this, &CSlicer::readyReadStandardOutput);
    connect(m_process, &QProcess::errorOccurred, this, &CSlicer::processError);
    // Error output joins the normal output, so parseString sees both as one stream.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    const QString program = CGlobalSettings::vellumPath + QStringLiteral("/Vellumslice");
    // A start failure may be reported from inside this call, and processError then clears
    // m_process. Nothing behind this line may count on the pointer.
    m_process->start(program, args, QIODevice::ReadWrite);
}

void CSlicer::started()
{
    emit SliceStarted();
}

void CSlicer::processError(QProcess::ProcessError error)
{
    // A crash also ends in finished(); only a start failure ends here.
    if (error != QProcess::FailedToStart || !m_process)
        return;
    // Both texts are read before releaseProcess gives the process up.
    const QString program = m_process->program();
    const QString why = m_process->errorString();
    qDebug() << Q_FUNC_INFO << program << why;
    releaseProcess();
    const QString reason
        = tr("Slicing failed: the slicing engine %1 could not be started").arg(program);
    // The log also gets the system's own explanation, while the message shown to the user names
    // only the program.
    m_sliceLog << reason + QStringLiteral(" (") + why + QLatin1Char(')');
    failRun(reason);
}

QStringList CSlicer::fillCommandArgs()
{
    QStringList args;
    args << QStringLiteral("-v") << QStringLiteral("-p");
    if (m_profile) {
        // The centre is passed as half the size times 1000, so a width of 200 becomes 100000.
        args << m_profile->createSlicerSettingsList();
        // The same halves the preview subtracts, so the toolpaths land at the
        // centre of any platform.
        args << QStringLiteral("-s")
             << QStringLiteral("machineCenterX=%1").arg((m_profile->getMachineWidth() / 2) * 1000)
             << QStringLiteral("-s")
             << QStringLiteral("machineCenterY=%1").arg((m_profile->getMachineDepth() / 2) * 1000);
    }
    args << QStringLiteral("-o") << m_gcodePath << QStringLiteral("-b") << m_trianglePath;
    // This appends one "#" for each block it writes, directly behind the file name added above.
    if (!writeTriangleFile(&args)) {
        qDebug() << Q_FUNC_INFO << m_trianglePath + QStringLiteral(" doesn't exist");
        return QStringList();
    }
    args << QStringLiteral("-s") << QStringLiteral("autoCenter=0");
    return args;
}

bool CSlicer::writeTriangleFile(QStringList *args)
{
    m_iLayerCount = 0;
    // QSaveFile puts nothing under the real name before commit(), so each early return below
    // discards the partial file.
    QSaveFile file(m_trianglePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;

    const int extruders = m_profile ? std::max(1, m_profile->getExtruderCount()) : 1;
    // Choices 0 and 1 both mean the first extruder and 2 the second. On a machine with one
    // extruder, choice 2 gives index 1, which is clamped to 0.
    const int choice = m_profile ? m_profile->getSupportDualExtrusionType() : 0;
    // Supports on an extruder the machine lacks would be dropped: clamp.
    const int supportExtruder = std::clamp(choice > 0 ? choice - 1 : 0, 0, extruders - 1);
    qDebug() << Q_FUNC_INFO << "extruders" << extruders << "support extruder" << supportExtruder;

    const int objects = m_scene ? m_scene->getObjectCount() : 0;
    for (int i = 0; i < extruders; ++i) {
        // One block per extruder, gathered over all objects: mesh i of each model plus, for the
        // chosen extruder, the support columns. The meshes are collected before writing because
        // the block begins with their total; the pointers are only borrowed.
        QList<const mesh *> meshes;
        for (int o = 0; o < objects; ++o) {
            printableObject *obj = m_scene->getObjectByInd(o);
            if (!obj || !m_scene->isPrintable(obj))
                continue;
            qDebug() << Q_FUNC_INFO << "object" << obj->getID() << "mesh" << i << "of"
                     << obj->getMeshCount();
            if (obj->getMeshCount() > i)
                meshes << obj->getMeshByInd(i);
            if (i == supportExtruder)
                for (int s = 0; s < obj->getSupportCount(); ++s)
                    if (CSupportObject *column = obj->getSupportObjByInd(s))
                        meshes << column->getMesh();
        }
        // Summed in 64 bits, so a total too large for the 32-bit field is noticed instead of
        // wrapping round.
        qint64 count = 0;
        for (const mesh *m : qAsConst(meshes))
            count += usedVertexCount(m);
        // An extruder without vertices gets neither a block nor a "#", which keeps the arguments
        // in step with the file.
        if (count == 0)
            continue;
        if (count > std::numeric_limits<qint32>::max())
            return false;

        // A block is this four-byte count followed by 12 bytes per vertex: a cube of 12 triangles
        // has 36 vertices and takes 4 + 432 bytes.
        char countField[4];
        qToLittleEndian(qint32(count), countField);
        if (file.write(countField, 4) != 4)
            return false;
        for (const mesh *m : qAsConst(meshes))
            if (!writeVertices(&file, m))
                return false;
        *args << QStringLiteral("#");
        qDebug() << Q_FUNC_INFO << "#" << i << count;
    }
    return file.commit();
}

void CSlicer::readyReadStandardOutput()
{
    if (!m_process)
        return;
    // Output may arrive cut anywhere. "Progress:inset:1" waits here until "0:50" and its line feed
    // follow; parsed at once, it would give a wrong or incomplete line.
    m_outputBuffer += m_process->readAll();
    if (m_outputBuffer.isEmpty())
        return;
    qDebug() << Q_FUNC_INFO << m_outputBuffer;
    // A chunk always ends at a line end.
    if (m_outputBuffer.endsWith('\n')) {
        // Decoding waits for the line end as well, so a character of several bytes is not split
        // between two reads.
        parseString(QString::fromLocal8Bit(m_outputBuffer));
        m_outputBuffer.clear();
    }
}

void CSlicer::parseString(const QString &chunk)
{
    static const QString layerTag = QStringLiteral("Layer count:");
    const int at = chunk.indexOf(layerTag);
    if (at >= 0) {
        const int from = at + layerTag.size();
        int end = chunk.indexOf(QLatin1Char('\n'), from);
        if (end < 0)
            end = chunk.size();
        // toInt skips the blank after the colon (and copes without one).
        const qint64 total = qint64(m_iLayerCount) + chunk.mid(from, end - from).toInt();
        // Counts from several chunks add up: 120 and then 80 give 200. The sum is made in 64 bits
        // so that clamping happens before it could overflow.
        m_iLayerCount = int(qBound<qint64>(std::numeric_limits<int>::min(), total,
                                           std::numeric_limits<int>::max()));
        emit SetLayerCount(m_iLayerCount);
    }

    QStringList lines = chunk.split(QLatin1Char('\n'));
    static const QString progressTag = QStringLiteral("Progress");
    // Of each run of progress lines only the last is worth reporting.
    for (int k = lines.size() - 1; k >= 2; --k) {
        if (lines[k - 1].startsWith(progressTag) && lines[k].startsWith(progressTag))
            lines.removeAt(k - 1);
    }

    for (const QString &line : qAsConst(lines)) {
        const QStringList fields = line.split(QLatin1Char(':'));
        const QString &first = fields.first();
        if (first.startsWith(progressTag)) {
            // A progress line has the form "Progress:stage:done:total"; one with fewer fields is
            // skipped.
            if (fields.size() < 4)
                continue;
            const float done = fields[2].toFloat();
            const float total = fields[3].toFloat();
            // Skips a total of zero, which would divide by zero, and NaN, which fails the
            // comparison too.
            if (!(total > 0.0f))
                continue;
            // Each stage fills one third of the bar. 25 of 50 gives 16 for inset, 49 for skin and
            // 83 for export; an unknown stage reports 100.
            float p = done / total / 3.0f;
            const QString stage = fields[1];
            if (stage.startsWith(QLatin1String("inset")))
                ;
            else if (stage.startsWith(QLatin1String("skin")))
                p += 0.3333f;
            else if (stage.startsWith(QLatin1String("export")))
                p += 0.6666f;
            else
                p = 1.0f;
            emit SetProgress(toInt(p * 100.0f));
        } else if (first.startsWith(QLatin1String("Print time"))) {
            // The engine's time is raised by a quarter before it is shown: 3600 seconds become
            // 4500, or 1 hour 15 minutes.
            if (fields.size() >= 2)
                m_iPrintTime = toInt(fields[1].toFloat() * 1.25f);
        } else if (first == QLatin1String("Filament")) {
            // The name is compared as a whole, so a "Filament2" line does not end up in the first
            // extruder's figure.
            if (fields.size() >= 2)
                m_iFilament1 = fields[1].toInt();
        } else if (first == QLatin1String("Filament2")) {
            if (fields.size() >= 2)
                m_iFilament2 = fields[1].toInt();
        } else if (line.size() > 2) {
            // Splitting leaves an empty text behind the last line feed. The length test keeps it,
            // and a lone carriage return, out of the log, whose last entry becomes the final
            // status message.
            m_sliceLog << line;
            // A later error replaces an earlier one; finished() names it as the reason if the run
            // fails.
            if (line.contains(QLatin1String("ERROR:")))
                m_lastError = line.trimmed();
            if (line.contains(QLatin1String("...")))
                emit SetStatusMessage(line);
        }
    }
}

QString CSlicer::printTimeText(bool translated) const
{
    // Seconds are dropped, not rounded: 4500 gives 1 hour and 75 - 60 = 15 minutes, while 59 gives
    // 0 minutes.
    const int t = m_iPrintTime;
    const int h = t / 3600;
    const int m = t / 60 - h * 60;
    if (h == 0)
        return text(translated, kMinutes, m);
    // Whole hours need no "0 minutes".
    if (m == 0)
        return text(translated, kHours, h);
    return text(translated, kHours, h) + QLatin1Char(' ') + text(translated, kMinutes, m);
}

QString CSlicer::getPrintTime() const
{
    return printTimeText(true);
}

QString CSlicer::getPrintTime2() const
{
    return printTimeText(false);
}

float CSlicer::getFilamentWeight(int extruder) const
{
    // Extruders are numbered from 1 here but from 0 in the profile, hence the subtraction below.
    if (!m_profile || (extruder != 1 && extruder != 2))
        return 0.0f;
    const float d = m_profile->getFilamentDiameter(extruder - 1);
    const float length = float(extruder == 1 ? m_iFilament1 : m_iFilament2);
    // Length times cross-section gives cubic millimetres, 1e9 of which make a cubic metre; the
    // result is in kilograms. 1000 mm of 1.75 mm filament is about 2405 cubic millimetres, or
    // 0.0024 kg at a density of 1000.
    return length * (kPi * (d / 2.0f) * (d / 2.0f)) / 1e9f * m_profile->getFilamentDensity();
}

float CSlicer::getFilamentAmountFloat(int extruder) const
{
    if (extruder == 1)
        return float(m_iFilament1) / 1000.0f;
    if (extruder == 2)
        return float(m_iFilament2) / 1000.0f;
    return 0.0f;
}

QString CSlicer::filamentText(bool translated) const
{
    // The whole part of each figure picks the plural form, then the figure itself is put in with
    // two decimals.
    const auto amount = [this, translated](int extruder) {
        const double metres
            = double(extruder == 1 ? m_iFilament1 : m_iFilament2) / 1000.0;
        const double grams = double(getFilamentWeight(extruder)) * 1000.0;
        return text(translated, kMetres, countForFigure(metres))
                   .arg(QString::number(metres, 'f', 2))
            + QLatin1Char(' ')
            + text(translated, kGrams, countForFigure(grams)).arg(QString::number(grams, 'f', 2));
    };
    // The second extruder's length alone decides: a job printed only with that one still lists
    // both, the first with 0.00.
    if (m_iFilament2 != 0) {
        // Each extruder's figures on their own, never run together.
        return text(translated, kTwoFilamentsText).arg(amount(1), amount(2));
    }
    return amount(1);
}

QString CSlicer::getFilamentAmount() const
{
    return filamentText(true);
}

QString CSlicer::getFilamentAmount2() const
{
    return filamentText(false);
}

QString CSlicer::getFilamentCost() const
{
    if (!m_profile)
        return QString();
    const float perKg = m_profile->getFilamentCostKg();
    const float perM = m_profile->getFilamentCostM();
    const QString byWeight = QString::number(double(getFilamentWeight(1) * perKg), 'f', 2);
    const QString byLength = QString::number(double(getFilamentAmountFloat(1) * perM), 'g', 6);
    // A price of zero counts as not set. With both set the costs by weight and by length appear
    // side by side; with none the text is empty.
    if (perKg > 0.0f && perM > 0.0f)
        return QStringLiteral("%1 / %2").arg(byWeight, byLength);
    if (perKg > 0.0f)
        return byWeight;
    if (perM > 0.0f)
        return byLength;
    return QString();
}

bool CSlicer::fillPlaceholders()
{
    // The second placeholder takes in the unit letters of the template, because the text replacing
    // it brings its own units.
    const QVector<QPair<QByteArray, QByteArray>> replacements {
        { QByteArrayLiteral("#P_TIME#"), getPrintTime2().toLocal8Bit() },
        { QByteArrayLiteral("#F_AMNT#m #F_WGHT#g"), getFilamentAmount2().toLocal8Bit() },
    };
    return replaceInFile(m_gcodePath, replacements);
}

bool CSlicer::replaceInFile(const QString &path,
                            const QVector<QPair<QByteArray, QByteArray>> &replacements,
                            int blockSize)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // Replaced as a whole, so a reader never sees a half-written file. The
    // file is streamed: G-code may be larger than any one buffer can be.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        qDebug() << Q_FUNC_INFO << "cannot write" << path;
        return false;
    }
    // Starts at 1, so that with no replacements nothing is held back and a block still has at
    // least one byte.
    int longest = 1;
    for (const auto &r : replacements)
        longest = std::max(longest, int(r.first.size()));

    QByteArray data;
    QByteArray done;
    bool atEnd = false;
    while (!atEnd) {
        const QByteArray block = in.read(std::max(blockSize, longest));
        // An empty block means either the end or a read error. Taking an error for the end would
        // replace the file with a shortened copy.
        if (block.isEmpty()) {
            if (in.error() != QFileDevice::NoError) {
                qDebug() << Q_FUNC_INFO << "cannot read" << path << in.errorString();
                return false;
            }
            atEnd = true;
        }
        data += block;
        // Before the end, a placeholder may continue in the next block: keep
        // back what could be its start.
        const int safe = atEnd ? data.size() : data.size() - (longest - 1);
        done.clear();
        // With a longest placeholder of 19 bytes, 18 are held back, so one that starts before
        // `safe` is complete in the buffer. On a very short block `safe` can be zero or negative;
        // the loop then does nothing and the bytes wait for more.
        int i = 0;
        while (i < safe) {
            // Jumps to the next '#' and copies everything before it in one piece. Every
            // placeholder therefore has to begin with '#'.
            const char *hash = static_cast<const char *>(
                std::memchr(data.constData() + i, '#', size_t(safe - i)));
            const int at = hash ? int(hash - data.constData()) : safe;
            done.append(data.constData() + i, at - i);
            i = at;
            if (i >= safe)
                break;
            bool replaced = false;
            for (const auto &r : replacements) {
                if (data.size() - i >= r.first.size()
                    && std::memcmp(data.constData() + i, r.first.constData(),
                                   size_t(r.first.size()))
                        == 0) {
                    // The inserted text goes straight to the output and is not searched again. The
                    // first match wins, so of two placeholders with the same beginning the longer
                    // must be listed first.
                    done += r.second;
                    i += r.first.size();
                    replaced = true;
                    break;
                }
            }
            // A '#' that starts no placeholder is copied as it is; stepping over it keeps the loop
            // moving.
            if (!replaced)
                done += data.at(i++);
        }
        // A match may reach beyond `safe`, so what was consumed is counted by i. The few bytes
        // left over begin the next round.
        data.remove(0, i);
        if (out.write(done) != done.size()) {
            qDebug() << Q_FUNC_INFO << "cannot write" << path;
            return false;
        }
    }
    // Only now does the new file take the place of the old one; an earlier return leaves the old
    // one as it was.
    if (!out.commit()) {
        qDebug() << Q_FUNC_INFO << "cannot write" << path;
        return false;
    }
    return true;
}

void CSlicer::finished(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (!m_process)
        return;
    // Output the last notification did not deliver, and a last line without
    // its line feed.
    m_outputBuffer += m_process->readAll();
    // Parsed before the outcome is judged, because an error line or the final figures may be in
    // this remainder.
    if (!m_outputBuffer.isEmpty()) {
        parseString(QString::fromLocal8Bit(m_outputBuffer));
        m_outputBuffer.clear();
    }
    // Released before the signals below, so a listener that asks for a new run is not taken to be
    // interrupting this one.
    releaseProcess();
    qDebug() << Q_FUNC_INFO << "slicer exit code" << exitCode << exitStatus;

    // Both conditions are needed: after a crash the exit code means nothing.
    const bool failed = exitStatus != QProcess::NormalExit || exitCode != 0;
    // The G-code of a failed run is never offered as a result.
    if (failed)
        QFile::remove(m_gcodePath);
    if (m_bRunStale) {
        // The platform or the profile changed meanwhile and the next run
        // follows: what this one found is not shown, its figures least.
        m_bRunStale = false;
        emit SliceDone(!failed);
        return;
    }
    if (failed) {
        // The engine's reason stays in the print information.
        QString reason;
        if (!m_lastError.isEmpty()) {
            reason = tr("Slicing failed (%1)").arg(m_lastError);
        } else {
            reason = exitStatus != QProcess::NormalExit
                ? tr("Slicing failed: the slicing engine crashed")
                : tr("Slicing failed: the slicing engine ended with exit status %1").arg(exitCode);
            // An error line from the engine is in the log already; a reason worded here has to be
            // added.
            m_sliceLog << reason;
        }
        failRun(reason);
        return;
    }

    QString info
        = tr("Printing time: %1 \t Filament Info: %2").arg(getPrintTime(), getFilamentAmount());
    const QString leftOut = leftOutLines();
    if (!leftOut.isEmpty())
        info += QLatin1Char('\n') + leftOut;
    // Done before SliceDone(true), so a listener that opens the file on that signal finds the
    // times and amounts filled in.
    fillPlaceholders();
    // The export stage tops out at 99: a finished run is complete.
    emit SetProgress(100);
    emit SetInfoString(info);
    emit SetStatusMessage(m_sliceLog.isEmpty() ? tr("Done (100)")
                                               : tr("Done (%1)").arg(m_sliceLog.last()));
    emit SliceDone(true);
}
