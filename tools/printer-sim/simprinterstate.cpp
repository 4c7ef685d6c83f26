/*
 * Simulates a printer with two hot ends, a bed, a moving head and one print job, and answers
 * method calls about it. No timer runs here: advance works out from m_clock how far temperatures
 * and the print have come since it last ran, so call and snapshot run it before they use the
 * state. call takes its parameters as a variant map and picks the handler by method name.
 * handleSerialCommand wraps it for the serial line, turning hex into parameters and the reply back
 * into hex. File and folder names from callers go through resolve, which keeps them inside the
 * storage folder.
 */
#include "simprinterstate.h"

#include <QDataStream>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// The codes JSON-RPC 2.0 reserves for these failures. handleSerialCommand takes a code of 0 for
// success.
const int MethodNotFound = -32601;
const int InvalidParams = -32602;

// The hot ends heat faster than the bed.
const double HotEndTau = 3.0;
// Time constants in seconds: after one of them, about 63 % of the gap to the goal is closed.
const double BedTau = 8.0;
const double MaxHotEnd = 280.0;
const double MaxBed = 120.0;

SimPrinterState::Reply error(int code)
{
    SimPrinterState::Reply r;
    r.code = code;
    r.message = code == MethodNotFound
        ? QStringLiteral("The method does not exist / is not available.")
        : QStringLiteral("Invalid method parameter(s).");
    return r;
}

SimPrinterState::Reply ok(const QVariantMap &result)
{
    SimPrinterState::Reply r;
    r.result = result;
    return r;
}

bool isNumber(const QVariant &v)
{
    switch (static_cast<int>(v.userType())) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// A missing key yields an invalid variant and fails like a wrong type. For infinity or NaN *out is
// already overwritten when false comes back, so callers must test the result.
bool number(const QVariantMap &p, const char *key, double *out)
{
    const QVariant v = p.value(QLatin1String(key));
    if (!isNumber(v))
        return false;
    *out = v.toDouble();
    return std::isfinite(*out);
}

// Rounds to the nearest whole number, so 1.6 is taken as 2. The limits keep the result within the
// range of int.
bool integer(const QVariantMap &p, const char *key, int *out)
{
    double d = 0;
    if (!number(p, key, &d) || d < -1e9 || d > 1e9)
        return false;
    *out = int(std::lround(d));
    return true;
}

// Takes real booleans only; 0 and 1 are refused.
bool boolean(const QVariantMap &p, const char *key, bool *out)
{
    const QVariant v = p.value(QLatin1String(key));
    if (v.userType() != QMetaType::Bool)
        return false;
    *out = v.toBool();
    return true;
}

bool text(const QVariantMap &p, const char *key, QString *out)
{
    const QVariant v = p.value(QLatin1String(key));
    if (v.userType() != QMetaType::QString)
        return false;
    *out = v.toString();
    return true;
}

// Reply fields are separated by colons and the line ends at LF, so either one inside a text would
// shift the fields or split the reply: "a:b" becomes "a b".
QString fieldSafe(QString s)
{
    s.replace(QLatin1Char(':'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s;
}

} // namespace

SimPrinterState::SimPrinterState(const QString &storage, const QString &password, QObject *parent)
    : QObject(parent), m_storage(storage), m_password(password)
{
    // advance reads this clock, and elapsed() is undefined on one that was never started.
    m_clock.start();
}

// Brings the state up to the present. The exponential step does not depend on how often it is
// called: with unchanged targets, one call after 10 s gives the same temperatures as ten calls a
// second apart, rounding aside.
void SimPrinterState::advance()
{
    const qint64 now = m_clock.elapsed();
    const double dt = double(now - m_lastMs) / 1000.0;
    m_lastMs = now;
    if (dt <= 0)
        return;

    auto approach = [dt](double *t, double target, double tau) {
        // A target of 0 means the heater is off, so the part drifts to Ambient. From 100 towards
        // 200 with a tau of 3, a step of 3 s reaches about 163.
        const double goal = target > 0 ? target : Ambient;
        *t += (goal - *t) * (1.0 - std::exp(-dt / tau));
    };
    approach(&m_t1, m_target1, HotEndTau);
    approach(&m_t2, m_target2, HotEndTau);
    approach(&m_bed, m_targetBed, BedTau);

    if (m_printing && !m_paused) {
        // Speed is a percentage: 2 s at 150 count as 3 printed seconds. While paused the sum
        // stands still, but the heaters above keep their targets.
        m_printedSeconds += dt * m_speed / 100.0;
        const double f = std::min(1.0, m_printedSeconds / m_printDuration);
        // The head sweeps the middle of the bed and climbs with the print.
        m_x = BedX / 2 + 50.0 * std::sin(m_printedSeconds * 1.3);
        m_y = BedY / 2 + 50.0 * std::cos(m_printedSeconds * 0.7);
        m_z = 0.2 + 20.0 * f;
        // m_printedSeconds and m_everPrinted stay, so a finished print goes on reporting 100 %.
        // Cooling begins with the next advance, as the temperatures were already worked out above.
        if (f >= 1.0) {
            m_printing = false;
            m_target1 = m_target2 = m_targetBed = 0;
        }
    }
}

SimPrinterState::Snapshot SimPrinterState::snapshot()
{
    advance();
    Snapshot s;
    s.t1 = m_t1;
    s.t2 = m_t2;
    s.target1 = m_target1;
    s.target2 = m_target2;
    s.bed = m_bed;
    s.targetBed = m_targetBed;
    s.x = m_x;
    s.y = m_y;
    s.z = m_z;
    s.speed = m_speed;
    s.printing = m_printing;
    s.paused = m_paused;
    // The last step may run past m_printDuration, hence the limit. A stopped print keeps the value
    // it had reached until the next start.
    s.progress = m_everPrinted ? std::min(100.0, 100.0 * m_printedSeconds / m_printDuration) : 0.0;
    return s;
}

SimPrinterState::Reply SimPrinterState::call(const QString &method, const QVariant &params)
{
    advance();

    QVariantMap p;
    // Absent parameters leave the map empty, which suits methods that need none; the others then
    // fail on their first missing key. Anything else that is not a map is refused, whatever the
    // method.
    if (params.userType() == QMetaType::QVariantMap)
        p = params.toMap();
    else if (params.isValid())
        return error(InvalidParams);

    if (method == QLatin1String("echo"))
        return echo(p);
    if (method == QLatin1String("get_temperature")) {
        // Nozzles 1 and 2; the bed is not among them.
        QVariantMap r;
        // Rounded to one decimal: 204.96 is reported as 205 and 204.94 as 204.9.
        r.insert(QStringLiteral("t1"), std::round(m_t1 * 10) / 10);
        r.insert(QStringLiteral("t2"), std::round(m_t2 * 10) / 10);
        return ok(r);
    }
    if (method == QLatin1String("move_axis"))
        return moveAxis(p);
    if (method == QLatin1String("set_speed"))
        return setSpeed(p);
    if (method == QLatin1String("get_speed")) {
        QVariantMap r;
        r.insert(QStringLiteral("speed"), m_speed);
        return ok(r);
    }
    if (method == QLatin1String("execute_gcode"))
        return executeGCode(p);
    if (method == QLatin1String("select_file"))
        return selectFile(p);
    if (method == QLatin1String("printing"))
        return printing(p);
    if (method == QLatin1String("get_printing_progress")) {
        const Snapshot s = snapshot();
        QVariantMap r;
        r.insert(QStringLiteral("ok"), m_everPrinted);
        // The cast cuts off the fraction, so 99.9 is reported as 99 and 100 has to wait for the
        // end.
        r.insert(QStringLiteral("progress"), int(s.progress));
        return ok(r);
    }
    if (method == QLatin1String("get_file_name"))
        return listing(p, false);
    if (method == QLatin1String("get_dir_name"))
        return listing(p, true);
    return error(MethodNotFound);
}

// Wrong credentials are an ordinary reply with ok false; only missing or non-text fields are an
// error. No login state is kept here.
SimPrinterState::Reply SimPrinterState::echo(const QVariantMap &p)
{
    QString login, password;
    if (!text(p, "login", &login) || !text(p, "password", &password))
        return error(InvalidParams);
    QVariantMap r;
    r.insert(QStringLiteral("ok"), login == QLatin1String("rpc") && password == m_password);
    return ok(r);
}

SimPrinterState::Reply SimPrinterState::moveAxis(const QVariantMap &p)
{
    int direction = 0, tool = 0;
    double dx = 0, dy = 0, dz = 0;
    if (!integer(p, "direction", &direction) || !integer(p, "tool", &tool)
        || !number(p, "pos_x", &dx) || !number(p, "pos_y", &dy) || !number(p, "pos_z", &dz))
        return error(InvalidParams);

    // Moves are relative; the firmware keeps the head inside the build volume
    // and refuses to move while a print runs.
    const bool accepted = !m_printing && tool >= 0 && tool <= 1;
    if (accepted) {
        m_x = std::clamp(m_x + dx, 0.0, BedX);
        m_y = std::clamp(m_y + dy, 0.0, BedY);
        m_z = std::clamp(m_z + dz, 0.0, MaxZ);
    }
    // The reply holds the position after clamping, so the caller can see how far the head really
    // went: 5 mm from the edge, a move of 20 gives 5. A refused move reports the unchanged
    // position.
    QVariantMap r;
    r.insert(QStringLiteral("ok"), accepted);
    r.insert(QStringLiteral("pos_x"), m_x);
    r.insert(QStringLiteral("pos_y"), m_y);
    r.insert(QStringLiteral("pos_z"), m_z);
    return ok(r);
}

SimPrinterState::Reply SimPrinterState::setSpeed(const QVariantMap &p)
{
    int speed = 0;
    if (!integer(p, "speed", &speed))
        return error(InvalidParams);
    // Out-of-range values are refused, not clamped: asking for 250 at speed 100 returns ok false
    // and speed 100. As M220 keeps the same limits, neither can set a speed of 0, at which a print
    // would never end.
    const bool accepted = speed >= 1 && speed <= 200;
    if (accepted)
        m_speed = speed;
    QVariantMap r;
    r.insert(QStringLiteral("ok"), accepted);
    r.insert(QStringLiteral("speed"), m_speed);
    return ok(r);
}

// Only a missing or non-text "gcode" is an error reply. A command the printer turns down comes
// back as a normal result with ok false and the reason in ret_str.
SimPrinterState::Reply SimPrinterState::executeGCode(const QVariantMap &p)
{
    QString line;
    if (!text(p, "gcode", &line))
        return error(InvalidParams);

    auto answer = [](bool accepted, const QString &text) {
        QVariantMap r;
        r.insert(QStringLiteral("ok"), accepted);
        r.insert(QStringLiteral("ret_str"), text);
        return ok(r);
    };

    // Drops the comment after a semicolon and ignores case and spacing: "g1  x10 ; left" becomes
    // "G1" and "X10".
    const QStringList words
        = line.section(QLatin1Char(';'), 0, 0)
              .toUpper()
              .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return answer(false, QStringLiteral("Empty command"));

    // Words after the command are a letter and its number, so "X10" stores 10 under X. A letter
    // given twice keeps its last value.
    QMap<QChar, double> args;
    for (int i = 1; i < words.size(); ++i) {
        bool valid = false;
        const double value = words.at(i).mid(1).toDouble(&valid);
        if (!valid || !std::isfinite(value))
            return answer(false, QStringLiteral("Bad number: %1").arg(words.at(i)));
        args.insert(words.at(i).at(0), value);
    }

    const QString cmd = words.first();
    if (cmd == QLatin1String("G28")) {
        if (m_printing)
            return answer(false, QStringLiteral("Busy printing"));
        m_x = m_y = m_z = 0;
        return answer(true, QStringLiteral("ok"));
    }
    if (cmd == QLatin1String("G0") || cmd == QLatin1String("G1")) {
        if (m_printing)
            return answer(false, QStringLiteral("Busy printing"));
        // Coordinates are absolute here, unlike in moveAxis, and an axis that is not named stays
        // where it is.
        m_x = std::clamp(args.value(QLatin1Char('X'), m_x), 0.0, BedX);
        m_y = std::clamp(args.value(QLatin1Char('Y'), m_y), 0.0, BedY);
        m_z = std::clamp(args.value(QLatin1Char('Z'), m_z), 0.0, MaxZ);
        return answer(true, QStringLiteral("ok"));
    }
    // M109 and M190 normally wait for the temperature; here they set the target and return at
    // once, just like M104 and M140.
    const bool hotEnd = cmd == QLatin1String("M104") || cmd == QLatin1String("M109");
    const bool bed = cmd == QLatin1String("M140") || cmd == QLatin1String("M190");
    if (hotEnd || bed) {
        // Without an S word the target becomes 0, which switches the heater off.
        const double t = args.value(QLatin1Char('S'), 0.0);
        if (t < 0 || t > (hotEnd ? MaxHotEnd : MaxBed))
            return answer(false, QStringLiteral("Temperature out of range"));
        // A hot end is chosen by its T word; without one it is the first.
        const int tool = int(std::lround(args.value(QLatin1Char('T'), 0.0)));
        // "M104 S200 T1" sets m_target2, while T0 or no T sets m_target1. Bed commands ignore T.
        if (hotEnd && (tool < 0 || tool > 1))
            return answer(false, QStringLiteral("No such tool: T%1").arg(tool));
        (bed ? m_targetBed : tool == 1 ? m_target2 : m_target1) = t;
        return answer(true, QStringLiteral("ok"));
    }
    // G-code counts hot ends from 0, so T0 is m_t1 and T1 is m_t2, which get_temperature calls t1
    // and t2.
    if (cmd == QLatin1String("M105"))
        return answer(true,
                      QStringLiteral("ok T0:%1 /%2 T1:%3 /%4 B:%5 /%6")
                          .arg(m_t1, 0, 'f', 1)
                          .arg(m_target1, 0, 'f', 1)
                          .arg(m_t2, 0, 'f', 1)
                          .arg(m_target2, 0, 'f', 1)
                          .arg(m_bed, 0, 'f', 1)
                          .arg(m_targetBed, 0, 'f', 1));
    if (cmd == QLatin1String("M114"))
        return answer(true,
                      QStringLiteral("X:%1 Y:%2 Z:%3")
                          .arg(m_x, 0, 'f', 2)
                          .arg(m_y, 0, 'f', 2)
                          .arg(m_z, 0, 'f', 2));
    if (cmd == QLatin1String("M220")) {
        // A missing S reads as 0 and is refused by the range check.
        const int s = int(std::lround(args.value(QLatin1Char('S'), 0.0)));
        if (s < 1 || s > 200)
            return answer(false, QStringLiteral("Speed out of range"));
        m_speed = s;
        return answer(true, QStringLiteral("ok"));
    }
    // Acknowledged without any change of state. G90 asks for the absolute positions that G0 and G1
    // use anyway.
    if (cmd == QLatin1String("M84") || cmd == QLatin1String("M106") || cmd == QLatin1String("M107")
        || cmd == QLatin1String("M117") || cmd == QLatin1String("G90"))
        return answer(true, QStringLiteral("ok"));
    return answer(false, QStringLiteral("Unknown command: %1").arg(cmd.left(16)));
}

// Returns the canonical path, or an empty string for a name that is refused, missing or of the
// wrong kind; callers test only for empty.
QString SimPrinterState::resolve(const QString &relative, bool mustBeDir) const
{
    if (relative.contains(QChar(0)) || relative.contains(QLatin1Char('\\')))
        return QString();
    // Empty parts vanish, so "/a//b" means "a/b" and an empty text means the storage folder
    // itself. Only a whole part of ".." is refused; "a..b" is a valid name.
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.contains(QStringLiteral("..")))
        return QString();

    // Made canonical as well, since a storage folder reached through a link would otherwise never
    // match the paths compared below.
    const QString root = QFileInfo(m_storage.absolutePath()).canonicalFilePath();
    const QFileInfo info(root + QLatin1Char('/') + parts.join(QLatin1Char('/')));
    // Empty if nothing exists there. The comparison below adds a slash to root, because as a bare
    // prefix "/data" would also match "/data2/x".
    const QString canonical = info.canonicalFilePath();
    // Symbolic links must not lead out of the storage folder either.
    if (canonical.isEmpty()
        || (canonical != root && !canonical.startsWith(root + QLatin1Char('/'))))
        return QString();
    if (mustBeDir ? !info.isDir() : !info.isFile())
        return QString();
    return canonical;
}

// QDir::Time puts the latest modification first. Subfolders are not searched, and an empty folder
// gives an empty string, which startPrint refuses.
QString SimPrinterState::newestStoredFile() const
{
    const QFileInfoList files = m_storage.entryInfoList(QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : files.first().canonicalFilePath();
}

bool SimPrinterState::startPrint(const QString &path)
{
    if (path.isEmpty())
        return false;
    // 100 KiB print for 50 s at speed 100. Up to 8 KiB the minimum of 4 s applies, which also
    // keeps the divisions by m_printDuration away from zero; from 1200 KiB on it is the maximum of
    // 600 s.
    const qint64 size = QFileInfo(path).size();
    // A second of printing per 2 KiB, so small test files finish quickly.
    m_printDuration = std::clamp(double(size) / 2048.0, 4.0, 600.0);
    m_printedSeconds = 0;
    m_printing = true;
    m_paused = false;
    m_everPrinted = true;
    // Targets the host has already set are kept; only heaters that are off get a default. The
    // second hot end is left as it is.
    if (m_target1 <= 0)
        m_target1 = 205;
    if (m_targetBed <= 0)
        m_targetBed = 60;
    return true;
}

SimPrinterState::Reply SimPrinterState::selectFile(const QVariantMap &p)
{
    int location = 0;
    QString name;
    if (!integer(p, "file_location", &location) || !text(p, "file_name", &name))
        return error(InvalidParams);
    // Only location 0 can be served. Others give ok false, like a file that does not exist.
    const QString path = location == 0 ? resolve(name, false) : QString();
    const bool accepted = !path.isEmpty() && !m_printing;
    // A refused choice leaves the earlier selection in force.
    if (accepted)
        m_selected = path;
    QVariantMap r;
    r.insert(QStringLiteral("ok"), accepted);
    return ok(r);
}

// All three flags must be present as booleans. If several are set, start wins over stop and stop
// over pause, and the reply shows the flags as they were obeyed. With none set, ok is false.
SimPrinterState::Reply SimPrinterState::printing(const QVariantMap &p)
{
    bool start = false, stop = false, pause = false;
    if (!boolean(p, "start", &start) || !boolean(p, "stop", &stop) || !boolean(p, "pause", &pause))
        return error(InvalidParams);

    bool accepted = false;
    if (start) {
        stop = pause = false;
        // Start also resumes a paused print. A print that is already running makes it fail.
        if (m_printing && m_paused) {
            m_paused = false;
            accepted = true;
        } else if (!m_printing) {
            // Without a selection the printer prints what it received last.
            QString file = m_selected;
            // The selected file may have been deleted since it was chosen.
            if (file.isEmpty() || !QFileInfo::exists(file))
                file = newestStoredFile();
            accepted = startPrint(file);
        }
    } else if (stop) {
        pause = false;
        accepted = m_printing;
        if (accepted) {
            m_printing = false;
            m_paused = false;
            m_target1 = m_target2 = m_targetBed = 0;
        }
    } else if (pause) {
        accepted = m_printing && !m_paused;
        if (accepted)
            m_paused = true;
    }

    QVariantMap r;
    r.insert(QStringLiteral("ok"), accepted);
    r.insert(QStringLiteral("start"), start);
    r.insert(QStringLiteral("stop"), stop);
    r.insert(QStringLiteral("pause"), pause);
    return ok(r);
}

// Returns one entry per call, so a host walks the folder by index. With 3 files, index 2 is the
// last, and index 3 gives ok false but still reports a total of 3.
SimPrinterState::Reply SimPrinterState::listing(const QVariantMap &p, bool dirs)
{
    const char *indKey = dirs ? "dir_ind" : "file_ind";
    const char *locKey = dirs ? "dir_location" : "file_location";
    int index = 0, location = 0;
    QString parent;
    if (!integer(p, indKey, &index) || !integer(p, locKey, &location)
        || !text(p, "parent_dir", &parent))
        return error(InvalidParams);

    QStringList names;
    // A location other than 0 or a folder that resolve refuses counts as empty: total 0 and ok
    // false, not an error.
    const QString dir = location == 0 ? resolve(parent, true) : QString();
    if (!dir.isEmpty()) {
        const QDir::Filters filter = dirs ? (QDir::Dirs | QDir::NoDotAndDotDot) : QDir::Files;
        // The fixed sort order lets an index mean the same entry from call to call while the
        // folder does not change.
        names = QDir(dir).entryList(filter, QDir::Name | QDir::IgnoreCase);
    }
    const bool inRange = index >= 0 && index < names.size();

    QVariantMap r;
    r.insert(QStringLiteral("ok"), inRange);
    r.insert(QLatin1String(locKey), location);
    r.insert(dirs ? QStringLiteral("cur_dir_index") : QStringLiteral("cur_file_index"), index);
    r.insert(dirs ? QStringLiteral("total_dirs") : QStringLiteral("total_files"), names.size());
    r.insert(dirs ? QStringLiteral("dir_name") : QStringLiteral("file_name"),
             inRange ? names.at(index) : QString());
    return ok(r);
}

// Expects the method name, a colon and the hex form of a QVariant written by QDataStream. Each
// outcome is one line ending in a colon and LF, starting with COMMAND or ERROR.
QByteArray SimPrinterState::handleSerialCommand(const QByteArray &request)
{
    const int colon = request.indexOf(':');
    const QString method
        = fieldSafe(QString::fromLocal8Bit(colon < 0 ? request : request.left(colon)));
    auto failure = [&](const QString &message) {
        return "ERROR:" + method.toLocal8Bit() + ':' + fieldSafe(message).toLocal8Bit() + ":\n";
    };

    const QByteArray hex = colon < 0 ? QByteArray() : request.mid(colon + 1).trimmed();
    static const QRegularExpression hexDigits(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
    // fromHex would skip wrong characters silently, so they are refused first. An empty part is
    // refused as well: a call without parameters still has to send a serialised invalid variant.
    if (colon < 0 || hex.isEmpty() || !hexDigits.match(QString::fromLatin1(hex)).hasMatch())
        return failure(QStringLiteral("Bad request"));

    QVariant params;
    // Neither stream sets a version, so the default of the Qt library in use applies and the host
    // has to write a compatible format.
    QDataStream in(QByteArray::fromHex(hex));
    in >> params;
    // Data that ends too early shows up only in the stream's status.
    if (in.status() != QDataStream::Ok)
        return failure(QStringLiteral("Bad request"));

    const Reply reply = call(method, params);
    if (reply.code != 0)
        return failure(reply.message);

    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << reply.result;
    // Hex digits contain neither colon nor LF, so the encoded result cannot break the line's
    // fields.
    return "COMMAND:" + method.toLocal8Bit() + ':' + data.toHex().toUpper() + ":\n";
}
