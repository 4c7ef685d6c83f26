#pragma once

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QVariant>

// The simulated printer behind the remote-control methods: two hot ends
// (reported as t1 and t2) and a bed (only in M105's answer) that approach
// their targets, speed, axis positions, a print of a stored
// file whose progress advances with time, and the listing of the storage
// folder. Time advances on every call, from a monotonic clock.
class SimPrinterState : public QObject
{
    Q_OBJECT
public:
    // The build volume in millimetres.
    static constexpr double BedX = 205.0;
    static constexpr double BedY = 205.0;
    static constexpr double MaxZ = 200.0;
    static constexpr double Ambient = 25.0;

    // Outcome of one method call: code 0 and a result, or a JSON-RPC error
    // code (-32601 unknown method, -32602 bad params) with its message.
    struct Reply
    {
        int code = 0;
        QString message;
        QVariantMap result;
    };

    struct Snapshot
    {
        double t1 = Ambient, t2 = Ambient, target1 = 0, target2 = 0;
        double bed = Ambient, targetBed = 0;
        double x = 0, y = 0, z = 0;
        int speed = 100;
        bool printing = false, paused = false;
        double progress = 0; // 0..100
    };

    SimPrinterState(const QString &storage, const QString &password, QObject *parent = nullptr);

    // Runs one remote-control method. "echo" answers ok only for the login
    // "rpc" with the simulator's password.
    Reply call(const QString &method, const QVariant &params);

    // One request that came over the serial line: the text after "COMMAND:"
    // without the line end, i.e. method ":" hex of the QDataStream'd params.
    // Returns the whole answer line, LF included: "COMMAND:<method>:<hex of
    // the result map>:\n", or "ERROR:<method>:<message>:\n".
    QByteArray handleSerialCommand(const QByteArray &request);

    Snapshot snapshot();
    QString storage() const { return m_storage.absolutePath(); }

private:
    void advance();
    Reply echo(const QVariantMap &p);
    Reply moveAxis(const QVariantMap &p);
    Reply setSpeed(const QVariantMap &p);
    Reply executeGCode(const QVariantMap &p);
    Reply selectFile(const QVariantMap &p);
    Reply printing(const QVariantMap &p);
    Reply listing(const QVariantMap &p, bool dirs);

    // A path below the storage folder, or empty when the name leaves it.
    QString resolve(const QString &relative, bool mustBeDir) const;
    QString newestStoredFile() const;
    bool startPrint(const QString &path);

    QDir m_storage;
    QString m_password;
    QElapsedTimer m_clock;
    qint64 m_lastMs = 0;

    // The two hot ends (tools 0 and 1) and the bed.
    double m_t1 = Ambient, m_t2 = Ambient, m_bed = Ambient;
    double m_target1 = 0, m_target2 = 0, m_targetBed = 0;
    double m_x = 0, m_y = 0, m_z = 0;
    int m_speed = 100;

    QString m_selected;
    bool m_printing = false;
    bool m_paused = false;
    bool m_everPrinted = false;
    double m_printedSeconds = 0; // at 100 % speed
    double m_printDuration = 0;
};
