/*
 * Writes whole lines to stdout under one mutex and thins progress reports to forward steps;
 * startStage must run between stages, or the previous stage's count holds back the next one's
 * reports.
 */
#include "console.h"

#include <cstdio>

namespace Vellum {

Console::Console(bool verbose, bool progress) : m_verbose(verbose), m_progress(progress) { }

// The caller must hold m_mutex; it is not recursive, so locking here again would deadlock.
void Console::writeLocked(const std::string &text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void Console::line(const std::string &text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    writeLocked(text);
}

void Console::verbose(const std::string &text)
{
    if (m_verbose)
        line(text);
}

void Console::startStage()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastDone = 0;
    // No percentage equals -1, so a first step of 1 in 1000 prints although it is 0 %.
    m_lastPercent = -1;
}

void Console::progress(const char *stage, int done, int total)
{
    if (!m_progress || total <= 0)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Workers finish out of order; report only forward steps.
    if (done <= m_lastDone)
        return;
    const int percent = int(static_cast<long long>(done) * 100 / total);
    // With total 1000, 10 prints, 11 to 19 are dropped and 20 prints.
    if (percent == m_lastPercent && done != total)
        return;
    m_lastDone = done;
    m_lastPercent = percent;
    writeLocked(std::string("Progress:") + stage + ":" + std::to_string(done) + ":"
                + std::to_string(total));
}

} // namespace Vellum
