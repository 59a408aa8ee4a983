#pragma once
// Helpers shared by the parts of the unitary associations engine.

#include "analyses/stratigraphy/unitary.h"

// Thrown by the cancel probe; the run ends as cancelled.
struct Tuacancel {};

// Calls f(t) for every member t of s among 1..n, in increasing order.
template <class F> void formembers(const setofbyte16& s, int n, F&& f) {
    const int blocks = std::min(n / 256 + 1, 16);
    for (int k = 0; k < blocks; ++k) {
        const auto& b = s[k];
        for (size_t i = b._Find_first(); i < 256; i = b._Find_next(i)) {
            const int t = k * 256 + static_cast<int>(i);
            if (t > n)
                return;
            if (t >= 1)
                f(t);
        }
    }
}

// Sizes m to rows x cols of zeros, reusing its storage.
template <class M> void sizematrix(M& m, int rows, int cols) {
    m.resize(rows);
    for (auto& r : m)
        r.assign(cols, 0);
}
