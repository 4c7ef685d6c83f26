#include "cgcode.h"

#include "cglobalsettings.h"
#include "profile.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QFile>
#include <QScopeGuard>
#include <QTextStream>

#include <cmath>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <limits>
#include <memory>
#include <new>

QMutex mutex;
QWaitCondition waitAns;

CGCode::CGCode(profile *p, QObject *parent)
    : QThread(parent),
      m_gcodePath(CGlobalSettings::getTempPath() + QStringLiteral("/temp.gcode")),
      m_profile(p),
      m_settings(settingsFromProfile(p))
{ }

CGCode::~CGCode()
{
    // A thread started through the base class clears the flag when it begins
    // to run, which may be after this stop: repeat it until the thread ends.
    do {
        stop();
        layerAdded();
    } while (!wait(50));
}

GCodeReaderSettings CGCode::settingsFromProfile(const profile *p)
{
    GCodeReaderSettings s;
    if (!p)
        return s;
    const profilePreviewValues v = p->previewValues();
    s.layerHeight = v.layerHeight;
    s.halfWidth = v.machineWidth / 2;
    s.halfDepth = v.machineDepth / 2;
    for (int i = 0; i < 3; ++i) {
        s.extruderOffsetX[i] = v.extruderOffsetX[i];
        s.extruderOffsetY[i] = v.extruderOffsetY[i];
    }
    return s;
}

void CGCode::stop()
{
    m_stop = true;
    // The loader holds the mutex while it asks; on its own thread it sees the
    // flag right after asking.
    if (QThread::currentThread() == this)
        return;
    QMutexLocker lock(&mutex);
    ++m_generation;
    waitAns.wakeAll();
}

void CGCode::start(QThread::Priority priority)
{
    if (isRunning())
        return;
    {
        QMutexLocker lock(&mutex);
        ++m_generation;
    }
    m_stop = false;
    m_stopCleared = true;
    m_result = LoadNone;
    QThread::start(priority);
}

void CGCode::layerAdded()
{
    QMutexLocker lock(&mutex);
    ++m_answers;
    waitAns.wakeAll();
}

void CGCode::setLayerCount(int count)
{
    m_expectedLayers = count;
    if (m_profile)
        setReaderSettings(settingsFromProfile(m_profile));
}

void CGCode::setTargetMesh(CLayerMesh *mesh)
{
    m_mesh = mesh;
    if (mesh)
        m_palette = mesh->palette();
}

void CGCode::setReaderSettings(const GCodeReaderSettings &settings)
{
    QMutexLocker lock(&m_settingsMutex);
    m_settings = settings;
}

GCodeReaderSettings CGCode::readerSettings() const
{
    QMutexLocker lock(&m_settingsMutex);
    return m_settings;
}

int CGCode::progressOf(int layer) const
{
    const float p = float(layer) / float(m_expectedLayers.load()) * 100.0f;
    // Far more layers than announced must not overflow the conversion.
    return int(qBound(double(std::numeric_limits<int>::min()), double(p),
                      double(std::numeric_limits<int>::max())));
}

void CGCode::prepareReader(bool stream)
{
    m_reader.setSettings(readerSettings());
    m_reader.setStopFlag(&m_stop);
    m_readProgressSent = false;
    m_reader.setLayerClosedHandler([this, stream](int closed) {
        if (stream && !m_stop)
            buildLayer(m_reader.takeLastLayer());
        if (m_stop || m_expectedLayers == 0)
            return;
        const int progress = progressOf(closed);
        if (m_readProgressSent && progress == m_lastReadProgress)
            return;
        m_readProgressSent = true;
        m_lastReadProgress = progress;
        emit SetProgress(progress);
    });
    m_reader.begin();
    m_layers.clear();
}

void CGCode::run()
{
    if (!m_stopCleared.exchange(false))
        m_stop = false;
    m_failed = false;
    loadFile();
    LoadResult result = LoadSucceeded;
    if (m_failed)
        result = LoadFailed;
    else if (m_stop)
        result = LoadStopped;
    m_result = result;
    m_stop = true;
}

void CGCode::updateGCode()
{
    if (isRunning()) {
        qDebug() << Q_FUNC_INFO << "the loader thread is running";
        return;
    }
    m_stop = false;
    loadFile();
    m_stop = true;
}

void CGCode::loadFile()
{
    QFile file(m_gcodePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << Q_FUNC_INFO << m_gcodePath + QStringLiteral(" doesn't exist");
        m_failed = true;
        return;
    }
    emit SetStatusMessage(tr("Rendering layers (please wait)..."));
    if (m_mesh && QThread::currentThread() == this)
        streamAndHandOff(&file);
    else
        readAndHandOff([&] { m_reader.read(&file); });
    file.close();
}

void CGCode::load(QTextStream *stream)
{
    readAndHandOff([&] {
        QString line;
        while (!m_reader.isStopped() && stream->readLineInto(&line)) {
            const QByteArray bytes = line.toLocal8Bit();
            m_reader.readLine(bytes.constData(), bytes.size());
        }
    });
}

void CGCode::readAndHandOff(const std::function<void()> &read)
{
    try {
        prepareReader();
        read();
        handOff();
    } catch (const std::bad_alloc &) {
        m_reader.release();
        QVector<GCodeLayer>().swap(m_layers);
        qDebug() << Q_FUNC_INFO << "out of memory";
        m_failed = true;
        emit SetStatusMessage(tr("Could not allocate memory to read the G-code file."));
    }
}

void CGCode::streamAndHandOff(QFile *file)
{
    try {
        {
            QMutexLocker lock(&mutex);
            m_asked = m_answers = 0;
        }
        m_nextSegment = 0;
        m_segmentCapacity = m_mesh->getSegmentCapacity();
        // Every layer is written by the workers while the next ones are
        // read; the builder's end drops what is left and joins them, so
        // nothing writes into the mesh once this returns.
        CLayerBuilder builder(m_mesh, m_palette, CLayerBuilder::threadCount());
        m_builder = &builder;
        const auto detach = qScopeGuard([this] {
            m_builder = nullptr;
            m_batch.clear();
            m_batchSegments = 0;
        });

        prepareReader(true);
        m_reader.read(file);
        if (!finishReading())
            return;
        // The layer after the last layer comment ends with the file.
        if (!m_reader.layers().isEmpty())
            buildLayer(m_reader.takeLastLayer());
        m_layers = m_reader.takeLayers();
        m_largestExtrusion = m_reader.largestExtrusion();
        m_dwellTime = m_reader.dwellMinutes();
        if (m_expectedLayers != 0)
            emit SetProgress(100);
        emit SetStatusMessage(tr("Rendering layers..."));
        publishWritten(true);
        if (!m_stop) {
            QMutexLocker lock(&mutex);
            if (!waitForAnswers(0))
                qDebug() << Q_FUNC_INFO << "Wait time out. Last layers unanswered";
        }
        if (m_stop)
            qDebug() << Q_FUNC_INFO << "stop layer rendering";
    } catch (const std::bad_alloc &) {
        m_reader.release();
        QVector<GCodeLayer>().swap(m_layers);
        qDebug() << Q_FUNC_INFO << "out of memory";
        m_failed = true;
        emit SetStatusMessage(tr("Could not allocate memory to read the G-code file."));
    }
}

void CGCode::buildLayer(GCodeLayer layer)
{
    if (!m_builder)
        return;
    const int segments = CLayerMesh::segmentCount(layer);
    // A file that grew past the bound it was prepared for loses the rest,
    // as segments past the prepared size always are.
    const int room = std::max(0, m_segmentCapacity - m_nextSegment);
    const int take = std::min(segments, room);
    CLayerBuilder::Piece piece;
    piece.layer = std::move(layer);
    piece.first = m_nextSegment;
    piece.segments = take;
    m_nextSegment += take;
    m_batch.push_back(std::move(piece));
    m_batchSegments += take;
    if (m_batchSegments >= kBatchSegments || int(m_batch.size()) >= kBatchLayers)
        flushBatch();
    publishWritten(false);
}

void CGCode::flushBatch()
{
    if (m_builder && !m_batch.empty())
        m_builder->add(std::move(m_batch));
    m_batch.clear();
    m_batchSegments = 0;
}

void CGCode::publishWritten(bool all)
{
    if (!m_builder)
        return;
    if (all)
        flushBatch();
    const std::vector<CLayerBuilder::Written> written = m_builder->takeWritten(all);
    if (written.empty() || m_stop)
        return;
    // One queued call for all of them: the main thread is woken once. A
    // receiver that stops the load at one of them gets none of the rest.
    const int generation = m_generation.load();
    const auto emitAll = [this, written, generation]() {
        for (const CLayerBuilder::Written &w : written) {
            if (generation != m_generation.load())
                return;
            emit SetBuiltLayer(w.number, w.segments);
        }
    };
    if (!askAndWait([&] { post(emitAll); }, kBuiltInFlight, int(written.size())))
        qDebug() << Q_FUNC_INFO << "Wait time out. Rendering layer" << written.back().number;
}

bool CGCode::askAndWait(const std::function<void()> &ask, int window, int asks)
{
    QMutexLocker lock(&mutex);
    ask();
    m_asked += asks;
    if (m_stop)
        return true;
    return waitForAnswers(window);
}

bool CGCode::waitForAnswers(int window)
{
    QDeadlineTimer deadline(m_answerTimeout);
    // Only this loader's answers count; a stop ends the wait at the next wake.
    while (m_asked - m_answers > window && !m_stop) {
        if (!waitAns.wait(&mutex, deadline) && m_asked - m_answers > window && !m_stop) {
            m_stop = true;
            m_failed = true;
            return false;
        }
    }
    return true;
}

// The parsed layers are thousands of small blocks; freed, they stay with the
// process unless handed back, while the meshes built from them grow.
void CGCode::releaseFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void CGCode::post(const std::function<void()> &emission)
{
    // Checked under the mutex that stop() raises the generation under: a
    // load stopped before this point posts nothing, one stopped after it
    // has its post dropped on delivery.
    if (m_stop)
        return;
    const int generation = m_generation.load();
    QMetaObject::invokeMethod(
        this,
        [this, generation, emission]() {
            if (generation == m_generation.load())
                emission();
        },
        Qt::QueuedConnection);
}

void CGCode::postLayer(int index)
{
    // The queued call owns the copy: it lives until the slots have run, also
    // when this thread has given up waiting or ended meanwhile.
    auto copy = std::make_shared<GCodeLayer>(m_layers.at(index));
    post([this, copy]() { emit SetGCodeLayer(copy.get()); });
}

bool CGCode::finishReading()
{
    if (m_reader.finish())
        return true;
    if (m_reader.tooManyLayers()) {
        m_reader.release();
        m_failed = true;
        emit SetStatusMessage(tr("The G-code file has more layers than the preview can show."));
    } else if (!m_stop) {
        m_failed = true;
    }
    qDebug() << Q_FUNC_INFO << "stop layer rendering";
    return false;
}

void CGCode::handOff()
{
    if (!finishReading())
        return;
    m_layers = m_reader.takeLayers();
    m_largestExtrusion = m_reader.largestExtrusion();
    m_dwellTime = m_reader.dwellMinutes();
    if (m_expectedLayers != 0)
        emit SetProgress(100);

    const int pathCount = CGCodeReader::pathCount(m_layers, &m_stop);
    if (pathCount < 0) {
        qDebug() << Q_FUNC_INFO << "stop layer rendering";
        return;
    }

    emit SetStatusMessage(tr("Rendering layers..."));
    // Called outside the loader thread (updateGCode, load): receivers in the
    // calling thread run during each emission, so there is nothing to wait for.
    const bool threaded = QThread::currentThread() == this;
    if (!threaded) {
        emit SetPathCount(pathCount);
        for (int n = 0; n < m_layers.size() && !m_stop; ++n) {
            GCodeLayer copy = m_layers.at(n);
            emit SetGCodeLayer(&copy);
            if (m_expectedLayers != 0 && !m_stop)
                emit SetProgress(progressOf(n));
        }
        if (m_stop)
            qDebug() << Q_FUNC_INFO << "stop layer rendering";
        return;
    }

    {
        QMutexLocker lock(&mutex);
        m_asked = m_answers = 0;
    }
    if (!askAndWait([&] { emit SetPathCount(pathCount); }, 0))
        qDebug() << Q_FUNC_INFO << "Wait time out (alloc memory)";

    int shownProgress = -1;
    for (int n = 0; n < m_layers.size() && !m_stop; ++n) {
        const bool answered = askAndWait(
            [&] {
                postLayer(n);
                // Sent when it changes: one queued report per layer would
                // double the traffic to the main thread.
                if (m_expectedLayers != 0 && !m_stop && progressOf(n) != shownProgress) {
                    shownProgress = progressOf(n);
                    emit SetProgress(shownProgress);
                }
            },
            kLayersInFlight);
        if (!answered)
            qDebug() << Q_FUNC_INFO << "Wait time out. Rendering layer i=" << n
                     << "from:" << m_layers.size();
        // Handed over: the queued copy carries it now, so the paths go here
        // and the file is never held twice.
        m_layers[n].paths = QVector<GCodePath>();
        if (n % 64 == 63)
            releaseFreedMemory();
    }
    if (!m_stop) {
        QMutexLocker lock(&mutex);
        if (!waitForAnswers(0))
            qDebug() << Q_FUNC_INFO << "Wait time out. Last layers unanswered";
    }
    if (m_stop)
        qDebug() << Q_FUNC_INFO << "stop layer rendering";
}

static QString lastWord(const QString &line, const QString &letter)
{
    QString found;
    bool any = false;
    const QStringList words = line.split(QLatin1Char(' '));
    for (const QString &word : words) {
        if (!letter.isEmpty() && word.startsWith(letter)) {
            found = word;
            any = true;
        }
    }
    return any ? found.remove(letter) : QString();
}

int CGCode::getCodeInt(const QString &line, const QString &letter, bool *ok)
{
    bool readable = false;
    const int value = lastWord(line, letter).toInt(&readable);
    if (ok)
        *ok = readable;
    return readable ? value : 0;
}

float CGCode::getCodeFloat(const QString &line, const QString &letter, bool *ok)
{
    bool readable = false;
    float value = lastWord(line, letter).toFloat(&readable);
    // Not-a-number and infinities are no positions.
    if (readable && !std::isfinite(value))
        readable = false;
    if (ok)
        *ok = readable;
    return readable ? value : 0.0f;
}
