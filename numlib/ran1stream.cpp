/*
 * Produces a private sequence of uniform deviates from a multiplicative generator whose outputs
 * are shuffled through a table. The constructor fills the table from the seed, and next() then
 * swaps one entry per draw. The library generator is touched just by seedfromlibrary, which
 * supplies a seed.
 */
#include "numlib/ran1stream.h"

#include "numlib/random.h"

namespace {

constexpr int32_t streamIM = 2147483647;
constexpr int32_t streamNDIV = 1 + (streamIM - 1) / 32;
constexpr double streamRNMX = 0.9999999;

// x := 16807 x mod (2^31 - 1) for 0 < x < 2^31 - 1.
inline int32_t streamstep(int32_t x) {
    const uint64_t p = static_cast<uint64_t>(static_cast<uint32_t>(x)) * 16807u;
    uint32_t r = static_cast<uint32_t>((p & static_cast<uint32_t>(streamIM)) + (p >> 31));
    if (r >= static_cast<uint32_t>(streamIM))
        r -= static_cast<uint32_t>(streamIM);
    return static_cast<int32_t>(r);
}

} // namespace

Tran1stream::Tran1stream(int32_t seed) : state(seed < 1 ? 1 : seed) {
    // 40 steps: the first 8 are discarded as warm-up, the other 32 fill the table from the top
    // down.
    for (int j = 32 + 7; j >= 0; --j) {
        state = streamstep(state);
        if (j < 32)
            table[j] = state;
    }
    last = table[0];
}

double Tran1stream::next() {
    state = streamstep(state);
    // The previous output picks the slot: a value below 2^31 divided by 2^26 gives 0 to 31.
    const int j = last / streamNDIV;
    last = table[j];
    table[j] = state;
    const double r = last / 2147483647.0;
    return r > streamRNMX ? streamRNMX : r;
}

void Tran1stream::fill(double* out, size_t n) {
    for (size_t i = 0; i < n; ++i)
        out[i] = next();
}

int32_t Tran1stream::seedfromlibrary() {
    // A whole number 1 .. 2147483646 from one library deviate.
    const double u = ran1();
    const auto s = static_cast<int32_t>(u * 2147483646.0);
    return s < 1 ? 1 : s;
}
