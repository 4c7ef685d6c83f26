#include "busycores.h"

#include <QThread>

namespace TestSupport {

BusyCores::BusyCores(int threads)
{
    const int count = threads > 0 ? threads : qMax(1, QThread::idealThreadCount());
    m_threads.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        m_threads.emplace_back([this] {
            // Plain arithmetic the compiler cannot drop, checked often enough
            // that the destructor does not wait.
            volatile unsigned x = 1;
            while (!m_stop.load(std::memory_order_relaxed)) {
                for (int k = 0; k < 10000; ++k)
                    x = x * 1664525u + 1013904223u;
            }
        });
    }
}

BusyCores::~BusyCores()
{
    m_stop = true;
    for (std::thread &t : m_threads)
        t.join();
}

} // namespace TestSupport
