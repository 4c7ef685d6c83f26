/*
 * Sends text to stdout as UTF-8 lines and keeps one process-wide trace folder, which must be set
 * before SerialFirmware::open reads it.
 */
#include "simlog.h"

#include <cstdio>

namespace {
QString g_traceDir;
}

namespace SimLog {

void line(const QString &text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void setTraceDir(const QString &dir)
{
    g_traceDir = dir;
}

QString traceDir()
{
    return g_traceDir;
}

} // namespace SimLog
