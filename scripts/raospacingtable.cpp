// Generates the table of upper-tail probabilities P(U >= u) of Rao's spacing statistic under
// uniformity that the one-sample circular window looks p values up in
// (analyses/spatial/raospacingtable.inc).
//
// Build and run:
//   g++ -O2 -std=c++20 -pthread -o /tmp/raospacingtable scripts/raospacingtable.cpp
//   /tmp/raospacingtable 4000000 > analyses/spatial/raospacingtable.inc
//
// Under uniformity the n spacings of n points on the circle are distributed as n independent
// exponential variables divided by their sum (times 360 degrees), so each replicate needs no sort.
// U = 1/2 sum |T_i - 360/n|. The argument is the number of replicates per sample size (default
// 4 000 000, a standard error of at most 0.00025 per probability). The five rows published with
// the test (n = 4, 10, 30, 100, 1000) are written as published; the largest difference between
// them and the simulation is printed on standard error.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

const int sizes[] = {4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,  15,  16,  17,  18,  19,  20,  21,  22,  23,  24,  25,
                     26, 27, 28, 29, 30, 35, 40, 45, 50, 75, 100, 150, 200, 300, 400, 500, 600, 700, 800, 900, 1000};

struct Published {
    int n;
    double p[36];
};
const Published published[] = {
    {4, {0.961, 0.946, 0.928, 0.907, 0.882, 0.853, 0.819, 0.78,  0.736, 0.687, 0.645, 0.602,
         0.559, 0.515, 0.471, 0.428, 0.386, 0.345, 0.305, 0.267, 0.23,  0.197, 0.166, 0.138,
         0.113, 0.092, 0.075, 0.063, 0.053, 0.044, 0.036, 0.029, 0.024, 0.019, 0.014, 0.011}},
    {10, {1,     0.999, 0.998, 0.996, 0.992, 0.985, 0.974, 0.958, 0.936, 0.907, 0.869, 0.822,
          0.768, 0.706, 0.638, 0.567, 0.495, 0.423, 0.355, 0.292, 0.235, 0.185, 0.143, 0.108,
          0.079, 0.057, 0.04,  0.028, 0.019, 0.012, 0.008, 0.005, 0.003, 0.002, 0.001, 0.001}},
    {30, {1,     1,     1,     1,     1,     1,     1,     1,     0.999, 0.996, 0.989, 0.974,
          0.946, 0.9,   0.829, 0.735, 0.622, 0.498, 0.376, 0.266, 0.176, 0.109, 0.063, 0.034,
          0.017, 0.008, 0.003, 0.001, 0,     0,     0,     0,     0,     0,     0,     0}},
    {100, {1,     1,     1,     1,    1,     1,     1, 1, 1, 1, 1, 1, 0.999, 0.995, 0.974, 0.912, 0.779, 0.577,
           0.353, 0.173, 0.067, 0.02, 0.005, 0.001, 0, 0, 0, 0, 0, 0, 0,     0,     0,     0,     0,     0}},
    {1000, {1,     1,     1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0.996, 0.804,
            0.171, 0.003, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     0}},
};

// xoshiro256** seeded by splitmix64.
struct Rng {
    uint64_t s[4];
    explicit Rng(uint64_t seed) {
        for (auto& v : s) {
            seed += 0x9e3779b97f4a7c15ULL;
            uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
            v = z ^ (z >> 31);
        }
    }
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t next() {
        const uint64_t r = rotl(s[1] * 5, 7) * 9, t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = rotl(s[3], 45);
        return r;
    }
    // Uniform in (0, 1].
    double uniform() { return (static_cast<double>(next() >> 11) + 1.0) * 0x1.0p-53; }
};

// counts[c] += replicates with U >= 45 + 5c.
void simulate(int n, long reps, uint64_t seed, std::vector<long>& counts) {
    Rng rng(seed);
    std::vector<double> e(static_cast<size_t>(n));
    for (long r = 0; r < reps; ++r) {
        double sum = 0;
        for (auto& v : e) {
            v = -std::log(rng.uniform());
            sum += v;
        }
        // U = 1/2 sum |360 e_i / sum - 360 / n| = 180 / sum * sum |e_i - sum / n|
        const double mean = sum / n;
        double dev = 0;
        for (const double v : e)
            dev += std::fabs(v - mean);
        const double U = 180.0 * dev / sum;
        for (int c = 0; c < 36 && U >= 45.0 + 5.0 * c; ++c)
            ++counts[static_cast<size_t>(c)];
    }
}

} // namespace

int main(int argc, char** argv) {
    const long reps = argc > 1 ? std::atol(argv[1]) : 4000000L;
    const int nthreads = 2;
    std::printf(
        "// Upper-tail probabilities P(U >= u) of Rao's spacing statistic under uniformity, written by\n"
        "// scripts/raospacingtable.cpp (%ld replicates per sample size). Row 0: -1, then U = 45, 50, ..., 220;\n"
        "// rows 1..43: n, then the 36 probabilities.\n",
        reps);
    std::printf("{-1");
    for (int c = 0; c < 36; ++c)
        std::printf(", %d", 45 + 5 * c);
    std::printf("},\n");
    double worst = 0;
    for (const int n : sizes) {
        std::vector<std::vector<long>> counts(nthreads, std::vector<long>(36, 0));
        std::vector<std::thread> threads;
        for (int t = 0; t < nthreads; ++t)
            threads.emplace_back(simulate, n, reps / nthreads, 1000003ULL * n + 7919ULL * t, std::ref(counts[t]));
        for (auto& t : threads)
            t.join();
        double p[36];
        for (int c = 0; c < 36; ++c) {
            long k = 0;
            for (int t = 0; t < nthreads; ++t)
                k += counts[t][c];
            p[c] = std::round(1000.0 * k / (reps / nthreads * nthreads)) / 1000.0;
        }
        for (const auto& row : published)
            if (row.n == n) {
                int wc = 0;
                double rowworst = 0;
                for (int c = 0; c < 36; ++c) {
                    if (std::fabs(row.p[c] - p[c]) > rowworst) {
                        rowworst = std::fabs(row.p[c] - p[c]);
                        wc = c;
                    }
                    p[c] = row.p[c];
                }
                std::fprintf(stderr, "n = %d: largest difference %.4f at U = %d\n", n, rowworst, 45 + 5 * wc);
                worst = std::fmax(worst, rowworst);
            }
        std::printf("{%d", n);
        for (const double v : p)
            std::printf(", %.3f", v);
        std::printf("},\n");
        std::fflush(stdout);
    }
    std::fprintf(stderr, "largest difference from the published rows: %.4f\n", worst);
    return 0;
}
