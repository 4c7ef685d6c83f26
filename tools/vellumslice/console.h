#pragma once

#include <mutex>
#include <string>

namespace Vellum {

// Standard output of the engine: one line per write, flushed at once, safe from any thread.
// The application reads progress and results from these lines while the engine runs.
class Console
{
public:
    Console(bool verbose, bool progress);

    void line(const std::string &text);
    void verbose(const std::string &text);
    // "Progress:<stage>:<done>:<total>", at most about one line per per cent.
    void progress(const char *stage, int done, int total);
    void startStage();

private:
    void writeLocked(const std::string &text);

    std::mutex m_mutex;
    bool m_verbose;
    bool m_progress;
    int m_lastDone = 0;
    int m_lastPercent = -1;
};

} // namespace Vellum
