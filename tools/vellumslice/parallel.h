#pragma once

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace Vellum {

// Worker count: one per core.
inline int workerCount()
{
    return std::max(1u, std::thread::hardware_concurrency());
}

// Calls f(i) for i in [0, count) on `threads` workers; items are handed out one by one,
// so uneven items (a layer full of skin beside an empty one) still balance.
template<class F> void parallelFor(int count, int threads, F &&f)
{
    threads = std::max(1, std::min(threads, count));
    if (threads <= 1) {
        for (int i = 0; i < count; ++i)
            f(i);
        return;
    }
    std::atomic<int> next { 0 };
    auto run = [&]() {
        for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1))
            f(i);
    };
    std::vector<std::thread> pool;
    pool.reserve(size_t(threads - 1));
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(run);
    run();
    for (std::thread &t : pool)
        t.join();
}

} // namespace Vellum
