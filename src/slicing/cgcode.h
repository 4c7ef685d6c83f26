#pragma once

#include "cgcodereader.h"
#include "clayerbuilder.h"
#include "clayermesh.h"
#include "gcodelayer.h"
#include "gcodereadersettings.h"

#include <QMutex>
#include <QString>
#include <QThread>
#include <QVector>
#include <QWaitCondition>

#include <atomic>

class QFile;
class QTextStream;
class profile;

// Guard the layer hand-off between the loader thread and the main thread:
// the loader holds `mutex` from just before it asks for an answer until it
// waits on `waitAns`; the main thread answers under the same mutex.
extern QMutex mutex;
extern QWaitCondition waitAns;

// Loads the engine's G-code ("temp.gcode" in the temp folder) in a worker
// thread and hands the layers one by one to the main thread, waiting after
// each until the receiver has built its meshes and called layerAdded().
// Given a target mesh, it writes the layers into that mesh itself, on a few
// worker threads while it goes on reading, and only announces each written
// layer (SetBuiltLayer); the main thread then has little more to do than draw.
//
// SetGCodeLayer is emitted on the thread the loader object lives in (the main
// thread), from a queued call that owns the layer copy: the pointer is valid
// while the connected slots run and freed right after, so receivers must live
// in that thread and use it only during the call. The other signals come from
// the worker thread and arrive queued.
class CGCode : public QThread
{
    Q_OBJECT
public:
    // How the last threaded load ended: every layer handed over and answered,
    // stopped on request (stop(), a newer start), or failed (no file, a read
    // that could not finish, an answer that never came).
    enum LoadResult { LoadNone = 0, LoadSucceeded, LoadStopped, LoadFailed };

    explicit CGCode(profile *p, QObject *parent = nullptr);

    // Layers handed over before the loader waits for their answers: the
    // main thread takes them in bursts instead of waking it for each one.
    static constexpr int kLayersInFlight = 16;
    // The same for layers written into the target mesh: they hold no memory
    // of their own, so the main thread may fall further behind.
    static constexpr int kBuiltInFlight = 1024;
    // Stops, wakes and joins the thread: nothing it uses outlives it.
    ~CGCode() override;

    // Asks a running load to end at its next check; a loader waiting for an
    // answer is woken, so it never sits out the time-out after a stop. From
    // another thread it also drops the layers already posted but not yet
    // delivered, so nothing of the stopped load reaches the receivers.
    void stop();
    // Result of the last load run on the thread; valid once it has finished.
    LoadResult loadResult() const { return m_result.load(); }
    // The receiver's answer to SetPathCount or SetGCodeLayer.
    void layerAdded();
    // Called on the main thread before each start(): the engine's layer count
    // (base of the progress) and a fresh copy of the profile values to read with.
    void setLayerCount(int count);
    // The all-layers mesh to write the layers into while the file is still
    // being read, its arrays prepared for the whole file (see
    // CGCodeReader::segmentBound) and left alone until the thread has ended;
    // null to hand the parsed layers over instead (SetPathCount, then
    // SetGCodeLayer). Set on the main thread before start(); its colours are
    // taken then. Used by the thread only.
    void setTargetMesh(CLayerMesh *mesh);
    CLayerMesh *targetMesh() const { return m_mesh; }
    // The profile values the reader uses; taken from the profile by setLayerCount.
    void setReaderSettings(const GCodeReaderSettings &settings);
    GCodeReaderSettings readerSettings() const;
    static GCodeReaderSettings settingsFromProfile(const profile *p);

    QString getGCodePath() const { return m_gcodePath; }
    // Only while the thread is not running.
    QVector<GCodeLayer> getLayers() const { return m_layers; }
    float getLargestExtrusion() const { return m_largestExtrusion; }
    float getDwellTime() const { return m_dwellTime; }
    // Time-out of one wait for an answer, 60000 ms unless a test shortens it.
    void setAnswerTimeout(int ms) { m_answerTimeout = ms; }

    void loadFile();
    void load(QTextStream *stream);

    static int getCodeInt(const QString &line, const QString &letter, bool *ok);
    static float getCodeFloat(const QString &line, const QString &letter, bool *ok);

public slots:
    // Starts a load unless one runs. The stop flag is cleared here, not in the
    // thread, so a stop() that follows at once is never lost.
    void start(QThread::Priority priority = QThread::InheritPriority);
    // Loads on the calling thread, without waiting for answers.
    void updateGCode();

signals:
    void SetStatusMessage(QString message);
    void SetProgress(int progress);
    void SetGCodeLayer(GCodeLayer *layer);
    void SetPathCount(int pathCount);
    // With a target mesh: the layer numbered `number` is written into it,
    // its `segments` segments right after those of the layers before.
    // Answered with layerAdded() as SetGCodeLayer is.
    void SetBuiltLayer(int number, int segments);

protected:
    void run() override;

private:
    void prepareReader(bool stream = false);
    // Reads with the layers written into the target mesh as they close, and
    // hands them over in file order as they are written.
    void streamAndHandOff(QFile *file);
    void buildLayer(GCodeLayer layer);
    // Queues the layers gathered for the workers.
    void flushBatch();
    // Hands over the layers written so far (with `all`, every one queued).
    void publishWritten(bool all);
    // Reads with `read` and hands the layers over; a failed allocation ends
    // the load with a message instead of leaving the thread by an exception.
    void readAndHandOff(const std::function<void()> &read);
    void handOff();
    // Ends the reading; false (with the failure noted) when it was stopped
    // or the file has too many layers.
    bool finishReading();
    // Asks (under `mutex`) and waits until no more than `window` asks are
    // unanswered; false after a time-out (the load then ends as failed).
    bool askAndWait(const std::function<void()> &ask, int window, int asks = 1);
    bool waitForAnswers(int window);
    // Queue an emission to the loader's own thread, dropped there when the
    // load it belongs to was stopped or replaced meanwhile. Runs under `mutex`.
    void post(const std::function<void()> &emission);
    void postLayer(int index);
    static void releaseFreedMemory();
    int progressOf(int layer) const;

    QString m_gcodePath;
    profile *m_profile = nullptr;
    QVector<GCodeLayer> m_layers;
    float m_largestExtrusion = 0.0f;
    float m_dwellTime = 0.0f;
    std::atomic<bool> m_stop { false };
    // Set by start(): the flag is already cleared for this run.
    std::atomic<bool> m_stopCleared { false };
    std::atomic<int> m_expectedLayers { 0 };
    // Raised by start() and by stop() from other threads, under `mutex`.
    std::atomic<int> m_generation { 0 };
    std::atomic<LoadResult> m_result { LoadNone };
    bool m_failed = false; // loader thread only

    CGCodeReader m_reader;
    CLayerMesh *m_mesh = nullptr;
    CLayerMesh::Palette m_palette {};
    CLayerBuilder *m_builder = nullptr; // while streamAndHandOff runs
    // Layers go to the workers a batch at a time: a few thousand segments,
    // or many small layers.
    static constexpr int kBatchSegments = 8192;
    static constexpr int kBatchLayers = 64;
    std::vector<CLayerBuilder::Piece> m_batch;
    int m_batchSegments = 0;
    int m_nextSegment = 0;
    int m_segmentCapacity = 0;
    mutable QMutex m_settingsMutex;
    GCodeReaderSettings m_settings;
    int m_asked = 0; // guarded by `mutex`
    int m_answers = 0; // guarded by `mutex`
    int m_answerTimeout = 60000;
    // Reading progress is sent only when it changes: a file of countless
    // short layers would otherwise flood the main thread's event queue.
    int m_lastReadProgress = 0;
    bool m_readProgressSent = false;
};
