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

// Runs body(first, stride) for first = 0 .. chunks - 1 in parallel, chunks being at most the number
// of threads parallelfor uses and at most count: chunk c takes the items c, c + stride, c + 2·stride,
// … of count, so each chunk can set up its own work space once for all its items.
template <class F> void parallelchunks(int count, const F& body) {
    const int chunks = std::min(std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8), count);
    parallelfor(chunks, [&](int c) { body(c, chunks); });
}
