#pragma once

#include <QString>

// What the simulator tells whoever started it: one line per event on standard
// output ("key: value"), flushed at once, and optional traces of the raw
// bytes it received, for tests that check exact wire sequences.
namespace SimLog {

void line(const QString &text);

void setTraceDir(const QString &dir);
// Empty when no tracing was asked for.
QString traceDir();

} // namespace SimLog
