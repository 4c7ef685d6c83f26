#pragma once

#include <QByteArray>
#include <QObject>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>

class scene;
class profile;

// Runs the slicing engine "Vellumslice" on the scene and the profile: every
// request restarts a 1000 ms timer and only its time-out starts a run, killing
// the previous one. Writes the scene's triangles to a file, builds the engine's
// command line, follows its progress and results, and finishes the G-code by
// filling the print-time and filament placeholders. Main thread only.
class CSlicer : public QObject
{
    Q_OBJECT
public:
    CSlicer(scene *sc, profile *pr, QObject *parent = nullptr);
    ~CSlicer() override;

    QStringList getSliceLog() const { return m_sliceLog; }
    QString getGCodePath() const { return m_gcodePath; }
    QString getTrianglePath() const { return m_trianglePath; }
    bool isRunning() const { return m_process != nullptr; }

    // Print time and filament texts in the window's language and in English
    // (the latter go into the G-code), each with the plural forms its
    // numbers take.
    QString getPrintTime() const;
    QString getPrintTime2() const;
    QString getFilamentAmount() const;
    QString getFilamentAmount2() const;
    // Kilograms and metres of filament of extruder 1 or 2.
    float getFilamentWeight(int extruder) const;
    float getFilamentAmountFloat(int extruder) const;
    QString getFilamentCost() const;
    int getPrintTimeSeconds() const { return m_iPrintTime; }
    int getLayerCountTotal() const { return m_iLayerCount; }
    // File names of the models the last run left out: those not wholly on
    // the platform, then those taller than the machine.
    QStringList getLeftOutModels() const { return m_leftOut + m_tooTall; }

    // One chunk of complete engine output lines.
    void parseString(const QString &chunk);
    // Writes the triangle file and returns the engine's arguments; an empty
    // list when the triangle file could not be written.
    QStringList fillCommandArgs();
    // Replaces every occurrence of each text by its replacement, in a file of
    // any size, reading it block by block; false when it cannot be read or
    // written (then the file stays as it was).
    static bool replaceInFile(const QString &path,
                              const QVector<QPair<QByteArray, QByteArray>> &replacements,
                              int blockSize = 4 * 1024 * 1024);

public slots:
    void runSlicer();
    void abortSlicer();

signals:
    void SetStatusMessage(QString message);
    void SetInfoString(QString info);
    void SetLayerCount(int count);
    void SetProgress(int progress);
    void SliceDone(bool ok);
    void SliceStarted();

private slots:
    void startSlicer();
    void started();
    void readyReadStandardOutput();
    void finished(int exitCode, QProcess::ExitStatus exitStatus);
    void processError(QProcess::ProcessError error);

private:
    void startApp();
    void killApp();
    void deleteTempFile();
    void releaseProcess();
    void resetFigures();
    bool fillPlaceholders();
    bool writeTriangleFile(QStringList *args);
    QString printTimeText(bool translated) const;
    QString filamentText(bool translated) const;
    // Sorts the models that cannot be printed by their reason.
    void findLeftOutModels();
    // One line per reason a model is left out.
    QString leftOutLines() const;
    static QString modelList(const QStringList &names);
    // A run that cannot give G-code: the reason goes to the print
    // information and the status bar, the run ends as dropped.
    void failRun(const QString &reason);

    scene *m_scene;
    profile *m_profile;
    int m_iPrintTime = 0;
    int m_iFilament1 = 0;
    int m_iFilament2 = 0;
    int m_iLayerCount = 0;
    QProcess *m_process = nullptr;
    QByteArray m_outputBuffer;
    QStringList m_sliceLog;
    QStringList m_leftOut;
    QStringList m_tooTall;
    QString m_lastError;
    // A request came while the engine ran: what it produces is out of date.
    bool m_bRunStale = false;
    QString m_gcodePath;
    QString m_trianglePath;
    QTimer m_timer;
};
