// A uniform generator of the same algorithm as ran1 (minimal standard generator, multiplier 16807,
// modulus 2147483647, 32-entry shuffle table) with a state of its own, for a background task that
// must not draw from the library's one generator. Not thread-safe: one stream per thread.
#pragma once

#include <cstddef>
#include <cstdint>

class Tran1stream {
public:
    // A stream started as ran1 is after setseed(-seed) (seeds below 1 become 1).
    explicit Tran1stream(int32_t seed);
    // The next deviate, greater than 0 and at most 0.9999999.
    double next();
    // n successive deviates into out[0..n-1].
    void fill(double* out, size_t n);
    // A seed for a new stream, drawn with the library's ran1 (on the user-interface thread).
    static int32_t seedfromlibrary();

private:
    int32_t state;
    int32_t last = 0;
    int32_t table[32] = {};
};
