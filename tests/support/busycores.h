#pragma once

#include <atomic>
#include <thread>
#include <vector>

namespace TestSupport {

// Keeps every core of the machine busy while it exists, so a test sees the
// late wake-ups and stretched sleeps of a loaded machine: one spinning thread
// per core, stopped and joined by the destructor.
class BusyCores
{
public:
    // threads <= 0: one per core the system reports.
    explicit BusyCores(int threads = 0);
    ~BusyCores();
    BusyCores(const BusyCores &) = delete;
    BusyCores &operator=(const BusyCores &) = delete;

    int threadCount() const { return int(m_threads.size()); }

private:
    std::atomic<bool> m_stop { false };
    std::vector<std::thread> m_threads;
};

} // namespace TestSupport
