// Runs the independent pieces of a computation on the available cores.
#pragma once

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

// Runs fn(i) for i = 0 .. count - 1 on up to eight threads, the calling one among them; fn must be
// safe to run concurrently for different i. Returns when every call has returned.
template <class F> void parallelfor(int count, const F& fn) {
    const int threads = std::min(std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8), count);
    if (threads <= 1) {
        for (int i = 0; i < count; ++i)
            fn(i);
        return;
    }
    std::atomic<int> next{0};
    auto body = [&] {
        for (int i = next++; i < count; i = next++)
            fn(i);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(body);
    body();
    for (std::thread& t : pool)
        t.join();
}
