#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QFile>
#include <QFileInfoList>
#include <QStandardItemModel>
#include <QString>
#include <QThread>
#include <QElapsedTimer>
#include <QTimer>
#include <QVector>

#include <atomic>

class QStandardItem;
class QTcpSocket;

// Uploads a list of files and folders to the printer's file-transfer port in
// its own thread with its own event loop. The printer steers the transfer
// (accept, refuse, go, resume at an offset, restart, pause, resume, cancel,
// close); the user's pause, resume and cancel arrive through ResPauCan.
// Outcome() tells once, at the end, whether everything arrived.
//
// Writing never blocks the loop while data goes out, so the user's requests
// act at once. Progress and Bytes follow what the printer's end of the
// connection has acknowledged, not what was handed to the socket.
class CSendThread : public QThread
{
    Q_OBJECT
public:
    // Step states: idle until the printer accepts, then walking the entries or
    // sending a file's pieces.
    enum StepState : unsigned char { stepIdle = 0, stepWalk = 22, stepSend = 23 };

    // The end text of a cancelled upload, network or serial: the part that
    // arrived stays on the printer under the file's name.
    static QString keptText(qint64 kept, qint64 size, const QString &name);

    // Pieces of file data, and the largest frame the printer is expected to send.
    static constexpr int PieceSize = 4096;
    static constexpr int MaxPrinterFrame = 1024;
    static constexpr int DefaultWriteTimeout = 30000;
    // Most pieces one step sends; between steps the event loop handles the
    // printer's frames and the user's requests.
    static constexpr int PiecesPerStep = 16;
    // Data waiting in the socket's own buffer beyond this makes the next step
    // wait until the connection has taken it.
    static constexpr qint64 WriteHighWater = 64 * 1024;
    // The connection's send buffer: what the printer has not acknowledged yet
    // stays small, so progress is near the truth and a cancel reaches the
    // printer soon, while a link across the internet still runs at speed.
    static constexpr int SendBufferSize = 128 * 1024;
    // How often the printer's acknowledgements are looked at.
    static constexpr int DeliveryPollMs = 50;
    // How long a cancelled upload waits for the printer to read up to the
    // cancel and close; the dialog does not wait for it.
    static constexpr int CancelLingerMs = 3000;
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
    // Bytes handed to the connection so far (call in the thread, or after it ended).
    qint64 writtenBytes() const { return m_iStreamWritten; }

signals:
    void Step();
    // Bytes the printer's end of the connection took since the last report.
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
    void SockBytesWritten();
    void PollDelivery();

private:
    struct FolderCursor
    {
        QString path;
        QString canonicalPath;
        QFileInfoList entries;
        int index = 0;
    };

    // A piece of the current file: where it ends in the stream and in the file.
    struct Mark
    {
        qint64 streamEnd;
        qint64 fileOffset;
    };

    bool SEND(const char *frame, int length);
    bool sendWord(int type, const QByteArray &payload = QByteArray(), bool withPayload = true);
    bool writeFrame(const char *frame, int length);
    bool queueData(const QByteArray &frames);
    qint64 unacknowledged() const;
    void updateDelivery(bool all = false);
    void showFileProgress(int percent);
    QString socketErrorText(QAbstractSocket::SocketError error) const;
    void cancelByUser();
    void endCancel(bool readToTheCancel);
    QString keptText() const;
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

    // Stream bytes handed to the socket, and those the printer acknowledged.
    std::atomic<qint64> m_iStreamWritten { 0 };
    qint64 m_iStreamAcked = 0;
    // Pieces of the current file not yet acknowledged, oldest first.
    QVector<Mark> m_marks;
    // Bytes of the current file the printer has (a resumed file's start counts).
    qint64 m_iFileDelivered = 0;
    // A file was announced and its data may have begun.
    bool m_bFileStarted = false;
    QTimer *m_pPoll = nullptr;
    // Since when nothing moved while bytes were waiting (stall detection).
    QElapsedTimer m_stillSince;
    qint64 m_iLastUnsent = -1;
    // Steps wait for the socket to take what it holds.
    bool m_bWaitingForRoom = false;
    // The user cancelled: the cancel travels behind the data already sent.
    bool m_bCancelling = false;
    bool m_bWriteShut = false;
    QElapsedTimer m_cancelClock;
    QThread *m_pHomeThread = nullptr;
    std::atomic<bool> m_bSucceeded { false };
};
