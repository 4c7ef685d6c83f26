#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QFile>
#include <QFileInfoList>
#include <QStandardItemModel>
#include <QString>
#include <QThread>
#include <QVector>

#include <atomic>

class QStandardItem;
class QTcpSocket;

// Uploads a list of files and folders to the printer's file-transfer port in
// its own thread with its own event loop. The printer steers the transfer
// (accept, refuse, go, resume at an offset, restart, pause, resume, cancel,
// close); the user's pause, resume and cancel arrive through ResPauCan.
// Outcome() tells once, at the end, whether everything arrived.
class CSendThread : public QThread
{
    Q_OBJECT
public:
    // Step states: idle until the printer accepts, then walking the entries or
    // sending a file's pieces.
    enum StepState : unsigned char { stepIdle = 0, stepWalk = 22, stepSend = 23 };

    // Pieces of file data, and the largest frame the printer is expected to send.
    static constexpr int PieceSize = 4096;
    static constexpr int MaxPrinterFrame = 1024;
    static constexpr int DefaultWriteTimeout = 30000;
    // Most pieces one step sends; between steps the event loop handles the
    // printer's frames and the user's requests.
    static constexpr int PiecesPerStep = 16;
    // Data queued in the socket beyond this makes a step wait for the printer.
    static constexpr qint64 WriteHighWater = 1024 * 1024;
    // How long a finished upload waits, without any progress, for the printer
    // to read everything and close its side.
    static constexpr int CloseLingerMs = 5000;

    CSendThread(QString host, unsigned short port, QStandardItemModel *entries,
                QObject *parent = nullptr);
    ~CSendThread() override;

    // How long one frame may wait to be written before the upload fails.
    // Set before start().
    void setWriteTimeout(int msec) { m_iWriteTimeout = msec; }

    // After finished(): whether every frame up to AllDone was written and the
    // printer then closed the connection without ending the upload itself.
    bool succeeded() const { return m_bSucceeded; }

signals:
    void Step();
    // Bytes handed to the connection: one frame, or the data frames of a step.
    void Bytes(uint bytes);
    void SetText(QString text);
    void SetProgress(int value);
    // Emitted once when the upload ends, before finished().
    void Outcome(bool bSuccess, QString text);

public slots:
    void ResPauCan(uchar code);
    void Finish();

protected:
    void run() override;

private slots:
    void SockError(QAbstractSocket::SocketError error);
    void SockConnected();
    void ReadyRead();
    void NextStep();

private:
    struct FolderCursor
    {
        QString path;
        QString canonicalPath;
        QFileInfoList entries;
        int index = 0;
    };

    bool SEND(const char *frame, int length);
    bool sendWord(int type, const QByteArray &payload = QByteArray(), bool withPayload = true);
    bool writeFrame(const char *frame, int length);
    bool queueData(const QByteArray &frames);
    bool waitWritten(qint64 limit);
    bool ParseData();
    void handleFrame(char type, const QByteArray &payload);
    void FilesInfo(QStandardItem *item, QString path);
    void FilesInfo_dir(QString path);
    void handleEntry(const QString &path);
    bool pushFolder(const QString &path);
    void sendPieces();
    void readFailed();
    void requestStep();
    void resumeSteps();
    void resetWalk();
    void fail(const QString &text);
    void finish(bool success, const QString &text);
    bool awaitPrinterClose(QString *reason);
    bool takeClosingFrames(QString *reason);

    static QFileInfoList listFolder(const QString &path);

    bool m_bPaused = false;
    bool m_bPausedByUser = false;
    quint32 m_uFileCount = 0;
    quint64 m_uTotalBytes = 0;
    unsigned char m_cStepState = stepIdle;
    int m_iRow = 0;
    qint64 m_iOffset = 0;
    QString m_sCurrentFilePath;
    QString m_sCurrentFileName;
    QString m_sHost;
    quint16 m_uPort = 0;
    QStandardItemModel m_entries;
    QTcpSocket *m_pSocket = nullptr;
    QByteArray m_receiveBuffer;
    QVector<FolderCursor> m_folderStack;

    // Size announced for the current file: exactly these bytes are sent.
    qint64 m_iCurrentFileSize = 0;
    // Open from the first piece to the file's end, read front to back.
    QFile m_file;
    // Percentage last shown for the current file; -1 before its first piece.
    int m_iShownPercent = -1;
    // The announced file waits for the printer's Go or ResumeAt.
    bool m_bAwaitingGo = false;
    // At most one step is queued; a step asked for while paused waits here.
    bool m_bStepQueued = false;
    bool m_bStepWanted = false;
    bool m_bEnded = false;
    int m_iWriteTimeout = DefaultWriteTimeout;
    QThread *m_pHomeThread = nullptr;
    std::atomic<bool> m_bSucceeded { false };
};
