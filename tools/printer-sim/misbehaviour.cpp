/*
 * Checks the list of requested faults against one table and keeps the accepted ones as a map from
 * name to number. parse fills the map and must run before the services query it through has and
 * value. The help text is built from the same table, so a fault added there is accepted and
 * documented at once, though a service still has to act on it.
 */
#include "misbehaviour.h"

#include <QStringList>

namespace {

// needsValue only says that a number is required. A fault with false there may still be given one,
// as adapter-tick is.
struct Known
{
    const char *name;
    bool needsValue;
    const char *help;
};

// Add a line here for every new fault a service understands.
const Known knownFaults[] = {
    { "silent", false, "never answer (file transfer and serial line)" },
    { "refuse", false, "file transfer: refuse every upload" },
    { "resume-at", true, "file transfer: answer the first file with ResumeAt <bytes>" },
    { "go-delay", true, "file transfer: wait <ms> before answering a file with Go" },
    { "double-go", false, "file transfer: answer every file with Go twice" },
    { "pause-at", true, "file transfer: pause after <bytes> of file data, resume after pause-ms" },
    { "pause-ms", true, "file transfer: how long a printer-side pause lasts (default 300)" },
    { "cancel-at", true, "file transfer: cancel after <bytes> of file data" },
    { "close-at", true, "file transfer: send Close after <bytes> of file data" },
    { "drop-at", true, "file transfer: drop the connection after <bytes> of file data" },
    { "stall-at", true, "file transfer: stop reading after <bytes> of file data" },
    { "nap-at", true,
      "file transfer: stop reading after <bytes> of file data for nap-ms, then send Resume" },
    { "nap-ms", true, "file transfer: how long a nap lasts (default 1000)" },
    { "slow-read", true, "file transfer: read at most <bytes> a second, as a printer on a slow link" },
    { "restart-file", true, "file transfer: answer file <n> (from 1) once with Restart" },
    { "garbage-header", false, "file transfer: answer the announcement with a garbage header" },
    { "long-frame", false, "file transfer: answer with a frame whose length exceeds its data" },
    { "lowercase", false, "serial: answer the detection question in lower case" },
    { "burst", false, "serial: send every answer in three pieces 3 ms apart" },
    { "adapter-tick", false,
      "serial: answer through a USB-serial adapter whose latency timer ticks every <ms> "
      "(=<ms>, default 16): each answer arrives late, a third of it at each tick" },
    { "respond", true, "serial: answer every body line RESPOND <n> times before OK" },
    { "bad-checksum", false, "serial: take every body line's checksum as wrong" },
    { "serial-cancel", true, "serial: answer body line <n> (from 1) with CANCEL" },
    { "fileend-error", false, "serial: answer FILE_END with ERROR" },
    { "rpc-silent", false, "remote control: never answer, not even the login" },
    { "rpc-delay", true, "remote control: answer each request (not the login) after <ms>" },
    { "rpc-wrong-id", false, "remote control: send a reply with a foreign id before each reply" },
    { "rpc-error", false, "remote control: answer every request after the login with an error" },
    { "rpc-garbage", false, "remote control: answer requests after the login with non-JSON" },
    { "rpc-long-frame", false, "remote control: answer with a frame longer than its data" },
    { "rpc-drop", false, "remote control: drop the connection at the first request after login" },
};

// Compares the whole name, case included. The pointer leads into the static table, so it stays
// valid and must not be deleted; null means the name is unknown.
const Known *find(const QString &name)
{
    for (const Known &k : knownFaults) {
        if (name == QLatin1String(k.name))
            return &k;
    }
    return nullptr;
}

} // namespace

// Stops at the first bad item and leaves the ones before it in the map, so a caller should give up
// on false, as main does. error must not be null: it is written on every failure and left alone on
// success.
bool Misbehaviour::parse(const QString &list, QString *error)
{
    // Empty parts are skipped, so an empty list is accepted and a stray comma does no harm.
    const QStringList items = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &item : items) {
        // Spaces around the name and the value are dropped: " pause-at = 500 " gives pause-at with
        // 500.
        const QString name = item.section(QLatin1Char('='), 0, 0).trimmed();
        const bool hasValue = item.contains(QLatin1Char('='));
        const Known *known = find(name);
        if (!known) {
            *error = QStringLiteral("unknown misbehaviour: %1").arg(name);
            return false;
        }
        // A fault given without a number is stored as 0. value then returns that 0 and not the
        // caller's fallback.
        qint64 value = 0;
        if (hasValue) {
            bool ok = false;
            // Takes everything after the first "=", so "pause-at=" (empty) and "pause-at=1=2" both
            // fail as numbers. Negative values are refused too.
            value = item.section(QLatin1Char('='), 1).trimmed().toLongLong(&ok);
            if (!ok || value < 0) {
                *error = QStringLiteral("bad value for %1").arg(name);
                return false;
            }
        } else if (known->needsValue) {
            *error = QStringLiteral("%1 needs a value (%1=<n>)").arg(name);
            return false;
        }
        // Replaces an earlier entry, so in "pause-at=10,pause-at=20" the 20 counts.
        m_values.insert(name, value);
    }
    return true;
}

// The fallback is used only for a name that is not in the map at all.
qint64 Misbehaviour::value(const QString &name, qint64 fallback) const
{
    return m_values.value(name, fallback);
}

// Gives one line per table entry, such as "  pause-at=<n>  file transfer: ...". Passing the three
// texts in one arg call keeps a percent sign in one of them from being taken for a placeholder.
QString Misbehaviour::help()
{
    QString text;
    for (const Known &k : knownFaults)
        text += QStringLiteral("  %1%2  %3\n")
                    .arg(QLatin1String(k.name), k.needsValue ? QStringLiteral("=<n>") : QString(),
                         QLatin1String(k.help));
    return text;
}
