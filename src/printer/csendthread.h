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

#include "ckeptfile.h"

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
//
// The printer never acknowledges the end of an upload, nor a cancel: only
// its orderly close after reading the last frame tells that everything up to
// that frame arrived. For that ending the connection is taken over from the
// socket, so that a close can be told from a reset, and waited for as long as
// the printer keeps taking data.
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
    // How long the printer may take nothing (data or the close at the end)
    // before the upload fails.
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

    CSendThread(QString host, unsigned short port, QStandardItemModel *entries,
                QObject *parent = nullptr);
    ~CSendThread() override;

    // The text of an upload's progress, network or serial.
    static QString progressText(int percent);

    // How long the printer may take nothing before the upload fails.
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
    // Every frame is on its way; only the printer's confirmation of the end
    // is awaited, so pause and cancel no longer apply.
    void Confirming();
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

    // The two endings that wait for the printer's close.
    enum class Ending { None, Confirming, Cancelling };

    bool SEND(const char *frame, int length);
    bool sendWord(int type, const QByteArray &payload = QByteArray(), bool withPayload = true);
    bool writeFrame(const char *frame, int length);
    bool queueData(const QByteArray &frames);
    qint64 unacknowledged() const;
    quint32 peerWindow() const;
    int connectionFd() const;
    void updateDelivery(bool all = false);
    void showFileProgress(int percent);
    void setText(const QString &text);
    QString socketErrorText(QAbstractSocket::SocketError error) const;
    void beginEnding(Ending ending, int lastFrame);
    void pollEnding();
    bool takeOver();
    bool sendLastFrame();
    void endEnding(bool readToTheEnd, const QString &reason);
    CKeptFile keptFile() const;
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
    void finish(bool success, const QString &reason);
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
    // The text of the upload's state, shown again when the printer's pause ends.
    QString m_sStateText;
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
    // The last file announced, and whether its end was sent.
    bool m_bFileAnnounced = false;
    bool m_bFileEnded = false;
    // The last file the printer let begin (Go or ResumeAt): what it kept of
    // it before (its ResumeAt), and how far its data and end were sent.
    struct StartedFile
    {
        QString name;
        qint64 size = 0;
        qint64 base = 0;
        qint64 sent = 0;
        bool ended = false;
    };
    StartedFile m_started;
    bool m_bStarted = false;
    QTimer *m_pPoll = nullptr;
    // Steps wait for the socket to take what it holds.
    bool m_bWaitingForRoom = false;
    // Since when nothing moved while bytes were waiting (stall detection).
    QElapsedTimer m_stillSince;
    // Ending: which one, the connection taken over for it, the frame that
    // ends the stream, and what the printer still had to take.
    Ending m_eEnding = Ending::None;
    int m_iRawFd = -1;
    QByteArray m_lastFrame;
    bool m_bWriteShut = false;
    qint64 m_iLastUnacked = -1;
    quint32 m_uLastWindow = 0;
    // The printer ended the upload by a frame of its own while it was ending.
    bool m_bPrinterEnded = false;
    // The printer closed in order after reading everything this side sent.
    bool m_bReadToTheEnd = false;
    QThread *m_pHomeThread = nullptr;
    std::atomic<bool> m_bSucceeded { false };
};
