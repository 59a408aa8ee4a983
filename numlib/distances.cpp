#include "numlib/distances.h"
#include "numlib/resultmatrix.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "numlib/largebuffers.h"
#include "numlib/linalg.h"
#include "numlib/messages.h"
#include "numlib/stats.h"
#include "numlib/tests.h"

const char* const distanceindexnames[NUMDISTANCEINDICES] = {"Euclidean",
                                                            "Gower",
                                                            "Chord",
                                                            "Manhattan",
                                                            "Bray-Curtis",
                                                            "Cosine",
                                                            "Morisita",
                                                            "Horn",
                                                            "Mahalanobis",
                                                            "Correlation",
                                                            "Rho",
                                                            "Dice",
                                                            "Jaccard",
                                                            "Ochiai",
                                                            "Kulczynski",
                                                            "Simpson",
                                                            "Raup-Crick",
                                                            "Hamming/p-distance",
                                                            "Jukes-Cantor",
                                                            "Kimura",
                                                            "Tajima-Nei",
                                                            "Tamura",
                                                            "Mixed",
                                                            "User-supplied similarity",
                                                            "User-supplied distance"};

TStringList geoindexnames() {
    TStringList names(distanceindexnames, distanceindexnames + NUMDISTANCEINDICES);
    names.insert(names.begin() + 22, "Geographical distance");
    return names;
}

TStringList geoindexnamesnotamura() {
    TStringList names = geoindexnames();
    names.erase(names.begin() + 21); // "Tamura"
    return names;
}

TStringList correlogramindexnames() {
    TStringList names(distanceindexnames, distanceindexnames + NUMDISTANCEINDICES);
    names.erase(names.begin() + 22); // "Mixed"
    return names;
}

namespace {

// The length of a vector used from index 1 to n (n below 0 counts as 0).
size_t count1(int n) { return static_cast<size_t>(std::max(n, 0)) + 1; }

void sizeresult(TarrayDD& d, int nrows) { remakematrix(d, nrows < 0 ? 0 : nrows, nrows < 0 ? 0 : nrows); }

// Rows without any missing value among columns 1..ncols: their pairs take the fast paths below.
std::vector<char> completerows(const TarrayDD& data, int nrows, int ncols) {
    std::vector<char> complete(count1(nrows), 1);
    for (int i = 1; i <= nrows; ++i) {
        const double* x = data[i].data();
        for (int c = 1; c <= ncols; ++c)
            if (x[c] == MISSING) {
                complete[i] = 0;
                break;
            }
    }
    return complete;
}

// Fills the symmetric matrix d[1..n][1..n]: each pair i <= j is computed once and written to both
// halves (the sums below give the same number for (i, j) and (j, i)). Rows i go in blocks of 32,
// which stay in cache while every later row j is read once per block, and K at a time:
// f(x, j, v) gets the data of K rows x[0..K-1] (the last repeated where fewer are left) and puts
// their values against row j into v[0..K-1]. Used only where no pair can fail.
template <int K, typename F> void symmetricpairs(const TarrayDD& data, TarrayDD& d, int n, F f) {
    constexpr int block = 32;
    for (int ib = 1; ib <= n; ib += block) {
        const int ie = std::min(ib + block - 1, n);
        for (int j = ib; j <= n; ++j) {
            double* dj = d[j].data();
            const int last = std::min(ie, j);
            for (int i = ib; i <= last; i += K) {
                int rows[K];
                const double* x[K];
                for (int r = 0; r < K; ++r) {
                    rows[r] = std::min(i + r, last);
                    x[r] = data[rows[r]].data();
                }
                double v[K];
                f(x, j, v);
                for (int r = 0; r < K; ++r) {
                    d[rows[r]][j] = v[r];
                    dj[rows[r]] = v[r];
                }
            }
        }
    }
}

bool allcomplete(const std::vector<char>& complete, int nrows) {
    for (int i = 1; i <= nrows; ++i)
        if (!complete[i])
            return false;
    return true;
}

// The sums over complete pairs run in vectors of four lanes (GCC/Clang vector extensions), two
// vectors per quantity, that is eight partial sums: lanes 0-1 of the first vector and 0-1 of the
// second take columns c, c+1 and c+4, c+5 of each group of eight; lanes 2-3 take c+2, c+3 and c+6,
// c+7. The partial sums and their final order are fixed, so every build gives the same numbers; on
// processors with AVX2 a second copy of each routine uses the wide registers (no fused
// multiply-add, which would round differently).
#pragma GCC diagnostic ignored "-Wpsabi" // the four-lane helpers are inlined, never called across files
using v4d = double __attribute__((vector_size(32)));

inline v4d load4(const double* p) {
    v4d v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// |a - b| lane by lane (the sign bit cleared).
inline v4d absdiff4(v4d a, v4d b) {
    using v4l = long long __attribute__((vector_size(32)));
    const v4l mask = {0x7fffffffffffffffLL, 0x7fffffffffffffffLL, 0x7fffffffffffffffLL, 0x7fffffffffffffffLL};
    return reinterpret_cast<v4d>(reinterpret_cast<v4l>(a - b) & mask);
}

// The total of the eight partial sums: ((p0 + p4) + (p1 + p5)) + ((p2 + p6) + (p3 + p7)).
inline double lanes(v4d a, v4d b) {
    const v4d s = a + b;
    return (s[0] + s[1]) + (s[2] + s[3]);
}

#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
#define TAVO_WIDE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TAVO_WIDE_CLONES
#endif

// Sum of (x - y)^2.
TAVO_WIDE_CLONES double sqdiffsum(const double* x, const double* y, int n) {
    v4d s0 = {0, 0, 0, 0}, s1 = {0, 0, 0, 0};
    int c = 1;
    for (; c + 7 <= n; c += 8) {
        const v4d d0 = load4(x + c) - load4(y + c), d1 = load4(x + c + 4) - load4(y + c + 4);
        s0 += d0 * d0;
        s1 += d1 * d1;
    }
    double s = lanes(s0, s1);
    for (; c <= n; ++c)
        s += (x[c] - y[c]) * (x[c] - y[c]);
    return s;
}

// Sum of |x - y|.
TAVO_WIDE_CLONES double absdiffsum(const double* x, const double* y, int n) {
    v4d s0 = {0, 0, 0, 0}, s1 = {0, 0, 0, 0};
    int c = 1;
    for (; c + 7 <= n; c += 8) {
        s0 += absdiff4(load4(x + c), load4(y + c));
        s1 += absdiff4(load4(x + c + 4), load4(y + c + 4));
    }
    double s = lanes(s0, s1);
    for (; c <= n; ++c)
        s += std::fabs(x[c] - y[c]);
    return s;
}

// Sums of |x - y| and of x + y.
TAVO_WIDE_CLONES void brayterms(const double* x, const double* y, int n, double& num, double& den) {
    v4d a0 = {0, 0, 0, 0}, a1 = {0, 0, 0, 0}, b0 = {0, 0, 0, 0}, b1 = {0, 0, 0, 0};
    int c = 1;
    for (; c + 7 <= n; c += 8) {
        const v4d x0 = load4(x + c), y0 = load4(y + c), x1 = load4(x + c + 4), y1 = load4(y + c + 4);
        a0 += absdiff4(x0, y0);
        a1 += absdiff4(x1, y1);
        b0 += x0 + y0;
        b1 += x1 + y1;
    }
    num = lanes(a0, a1);
    den = lanes(b0, b1);
    for (; c <= n; ++c) {
        num += std::fabs(x[c] - y[c]);
        den += x[c] + y[c];
    }
}

// The same sums for two rows x0 and x1 against one row y at once, each pair in its own order as
// above: twice the independent additions keep the processor busy, and y is read once.
TAVO_WIDE_CLONES void absdiffsum2(const double* x0, const double* x1, const double* y, int n, double& s0, double& s1) {
    v4d a0 = {0, 0, 0, 0}, a1 = {0, 0, 0, 0}, b0 = {0, 0, 0, 0}, b1 = {0, 0, 0, 0};
    int c = 1;
    for (; c + 7 <= n; c += 8) {
        const v4d y0 = load4(y + c), y1 = load4(y + c + 4);
        a0 += absdiff4(load4(x0 + c), y0);
        a1 += absdiff4(load4(x0 + c + 4), y1);
        b0 += absdiff4(load4(x1 + c), y0);
        b1 += absdiff4(load4(x1 + c + 4), y1);
    }
    s0 = lanes(a0, a1);
    s1 = lanes(b0, b1);
    for (; c <= n; ++c) {
        s0 += std::fabs(x0[c] - y[c]);
        s1 += std::fabs(x1[c] - y[c]);
    }
}

TAVO_WIDE_CLONES void brayterms2(const double* x0, const double* x1, const double* y, int n, double* num, double* den) {
    v4d a0 = {0, 0, 0, 0}, a1 = {0, 0, 0, 0}, b0 = {0, 0, 0, 0}, b1 = {0, 0, 0, 0};
    v4d p0 = {0, 0, 0, 0}, p1 = {0, 0, 0, 0}, q0 = {0, 0, 0, 0}, q1 = {0, 0, 0, 0};
    int c = 1;
    for (; c + 7 <= n; c += 8) {
        const v4d y0 = load4(y + c), y1 = load4(y + c + 4);
        const v4d u0 = load4(x0 + c), u1 = load4(x0 + c + 4), w0 = load4(x1 + c), w1 = load4(x1 + c + 4);
        a0 += absdiff4(u0, y0);
        a1 += absdiff4(u1, y1);
        b0 += u0 + y0;
        b1 += u1 + y1;
        p0 += absdiff4(w0, y0);
        p1 += absdiff4(w1, y1);
        q0 += w0 + y0;
        q1 += w1 + y1;
    }
    num[0] = lanes(a0, a1);
    den[0] = lanes(b0, b1);
    num[1] = lanes(p0, p1);
    den[1] = lanes(q0, q1);
    for (; c <= n; ++c) {
        num[0] += std::fabs(x0[c] - y[c]);
        den[0] += x0[c] + y[c];
        num[1] += std::fabs(x1[c] - y[c]);
        den[1] += x1[c] + y[c];
    }
}

// Four rows against one: eight independent sums.
TAVO_WIDE_CLONES void sqdiffsum4(const double* const* x, const double* y, int n, double* s) {
    const double *x0 = x[0], *x1 = x[1], *x2 = x[2], *x3 = x[3];
    v4d a0 = {0, 0, 0, 0}, a1 = a0, b0 = a0, b1 = a0, c0 = a0, c1 = a0, e0 = a0, e1 = a0;
    int c = 1;
    for (; c + 7 <= n; c += 8) {
        const v4d y0 = load4(y + c), y1 = load4(y + c + 4);
        const v4d p0 = load4(x0 + c) - y0, p1 = load4(x0 + c + 4) - y1;
        const v4d q0 = load4(x1 + c) - y0, q1 = load4(x1 + c + 4) - y1;
        const v4d r0 = load4(x2 + c) - y0, r1 = load4(x2 + c + 4) - y1;
        const v4d t0 = load4(x3 + c) - y0, t1 = load4(x3 + c + 4) - y1;
        a0 += p0 * p0;
        a1 += p1 * p1;
        b0 += q0 * q0;
        b1 += q1 * q1;
        c0 += r0 * r0;
        c1 += r1 * r1;
        e0 += t0 * t0;
        e1 += t1 * t1;
    }
    s[0] = lanes(a0, a1);
    s[1] = lanes(b0, b1);
    s[2] = lanes(c0, c1);
    s[3] = lanes(e0, e1);
    for (int r = 0; r < 4; ++r)
        for (int k = c; k <= n; ++k)
            s[r] += (x[r][k] - y[k]) * (x[r][k] - y[k]);
}

} // namespace

void distancetosimilarity(TarrayDD& d, int n) {
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            d[i][j] = 1.0 - d[i][j];
}

void negatedistances(TarrayDD& d, int n) {
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            d[i][j] = -d[i][j];
}

// ---------------------------------------------------------------------------------------------
// Euclidean

namespace {
// The sum of term(x[c] - y[c]) over the columns that both rows hold, and their number k; a pair of
// complete rows takes the fast sum over all columns.
template <typename Full, typename Term>
double commonsum(const double* x, const double* y, int ncols, bool bothcomplete, Full full, Term term, int& k) {
    if (bothcomplete) {
        k = ncols;
        return full(x, y, ncols);
    }
    double sum = 0;
    k = 0;
    for (int c = 1; c <= ncols; ++c)
        if (x[c] != MISSING && y[c] != MISSING) {
            sum += term(x[c] - y[c]);
            ++k;
        }
    return sum;
}
} // namespace

namespace {
// The Euclidean distances of complete rows, negated when asked, four rows against one at a time.
void completeeuclid(const TarrayDD& data, TarrayDD& d, int n, int ncols, bool negate) {
    symmetricpairs<4>(data, d, n, [&](const double* const* x, int j, double* v) {
        double s[4];
        sqdiffsum4(x, data[j].data(), ncols, s);
        for (int r = 0; r < 4; ++r) {
            const double e = std::sqrt(ncols * s[r] / ncols);
            v[r] = negate ? -e : e;
        }
    });
}
} // namespace

bool completeeuclidrows(const TarrayDD& data, int nrows, int ncols) {
    return ncols > 0 && allcomplete(completerows(data, nrows, ncols), nrows);
}

void euclidsimpairs(const TarrayDD& data, int ncols, int i0, int i1, int j0, int j1, double* out, size_t stride) {
    for (int i = i0; i <= i1; i += 4) {
        const double* x[4];
        for (int r = 0; r < 4; ++r)
            x[r] = data[static_cast<size_t>(std::min(i + r, i1))].data();
        const int rows = std::min(4, i1 - i + 1);
        for (int j = j0; j <= j1; ++j) {
            double s[4];
            sqdiffsum4(x, data[static_cast<size_t>(j)].data(), ncols, s);
            for (int r = 0; r < rows; ++r)
                out[static_cast<size_t>(i + r - i0) * stride + static_cast<size_t>(j - j0)] =
                    -std::sqrt(ncols * s[r] / ncols);
        }
    }
}

void euclidsimrows(const TarrayDD& data, int ncols, int j, const int* rows, size_t count, double* out) {
    const double* y = data[static_cast<size_t>(j)].data();
    for (size_t k = 0; k < count; k += 4) {
        const double* x[4];
        for (size_t r = 0; r < 4; ++r)
            x[r] = data[static_cast<size_t>(rows[std::min(k + r, count - 1)])].data();
        double s[4];
        sqdiffsum4(x, y, ncols, s);
        for (size_t r = 0; r < 4 && k + r < count; ++r)
            out[k + r] = -std::sqrt(ncols * s[r] / ncols);
    }
}

void eucliddist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err) {
    sizeresult(d, nrows);
    const std::vector<char> complete = completerows(data, nrows, ncols);
    if (ncols > 0 && allcomplete(complete, nrows)) {
        completeeuclid(data, d, nrows, ncols, false);
        return;
    }
    for (int i = 1; i <= nrows; ++i) {
        const double* x = data[i].data();
        for (int j = 1; j <= nrows; ++j) {
            int k;
            const double sum = commonsum(
                x, data[j].data(), ncols, complete[i] && complete[j], sqdiffsum, [](double dd) { return dd * dd; }, k);
            if (k == 0) {
                nlmessage(NOCOMMONVALUESMSG);
                err = 1;
                return;
            }
            d[i][j] = std::sqrt(ncols * sum / k);
        }
    }
}

void euclidsim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err) {
    if (ncols > 0 && allcomplete(completerows(data, nrows, ncols), nrows)) {
        sizeresult(d, nrows);
        completeeuclid(data, d, nrows, ncols, true);
        return;
    }
    eucliddist(data, d, nrows, ncols, err);
    if (err == 0)
        negatedistances(d, nrows);
}

// ---------------------------------------------------------------------------------------------
// Gower

void gowerdist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet) {
    sizeresult(d, nrows);
    TarrayD range(count1(ncols), 0.0);
    for (int c = 1; c <= ncols; ++c) {
        double mn = 1e10, mx = -1e10;
        for (int i = 1; i <= nrows; ++i) {
            const double x = data[i][c];
            if (x == MISSING)
                continue;
            if (x < mn)
                mn = x;
            if (x > mx)
                mx = x;
        }
        range[c] = mx - mn;
    }
    for (int i = 1; i <= nrows; ++i) {
        const double* x = data[i].data();
        for (int j = 1; j <= nrows; ++j) {
            const double* y = data[j].data();
            double sum = 0;
            int k = 0;
            for (int c = 1; c <= ncols; ++c)
                if (x[c] != MISSING && y[c] != MISSING) {
                    if (range[c] != 0)
                        sum += std::fabs(x[c] - y[c]) / range[c];
                    ++k;
                }
            if (k == 0) {
                err = 1;
                if (!quiet)
                    nlmessage(NOCOMMONVALUESMSG);
                return;
            }
            d[i][j] = sum / k;
        }
    }
}

void gowersim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet) {
    gowerdist(data, d, nrows, ncols, err, quiet);
    if (err == 0)
        negatedistances(d, nrows);
}

// ---------------------------------------------------------------------------------------------
// Chord

void chorddist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& /*err*/, bool /*quiet*/) {
    sizeresult(d, nrows);
    for (int i = 1; i <= nrows; ++i) {
        const double* x = data[i].data();
        // (x, y) and (y, x) give the same number: each pair once, mirrored.
        for (int j = i; j <= nrows; ++j) {
            const double* y = data[j].data();
            double sx = 0, sy = 0;
            for (int c = 1; c <= ncols; ++c)
                if (x[c] != MISSING && y[c] != MISSING) {
                    sx += x[c] * x[c];
                    sy += y[c] * y[c];
                }
            if (!(sx * sy > 0)) {
                d[i][j] = d[j][i] = 1;
                continue;
            }
            const double rx = std::sqrt(sx), ry = std::sqrt(sy);
            double sum = 0;
            for (int c = 1; c <= ncols; ++c)
                if (x[c] != MISSING && y[c] != MISSING) {
                    const double dd = x[c] / rx - y[c] / ry;
                    sum += dd * dd;
                }
            d[i][j] = d[j][i] = std::sqrt(sum);
        }
    }
}

void chordsim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet) {
    chorddist(data, d, nrows, ncols, err, quiet);
    if (err == 0)
        negatedistances(d, nrows);
}

// ---------------------------------------------------------------------------------------------
// Manhattan

void manhattandist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& /*err*/) {
    sizeresult(d, nrows);
    const std::vector<char> complete = completerows(data, nrows, ncols);
    if (ncols > 0 && allcomplete(complete, nrows)) {
        symmetricpairs<2>(data, d, nrows, [&](const double* const* x, int j, double* v) {
            double s0, s1;
            absdiffsum2(x[0], x[1], data[j].data(), ncols, s0, s1);
            v[0] = ncols * s0 / ncols;
            v[1] = ncols * s1 / ncols;
        });
        return;
    }
    for (int i = 1; i <= nrows; ++i) {
        const double* x = data[i].data();
        for (int j = 1; j <= nrows; ++j) {
            int k;
            const double sum = commonsum(
                x, data[j].data(), ncols, complete[i] && complete[j], absdiffsum,
                [](double dd) { return std::fabs(dd); }, k);
            // A pair without a common column has no defined distance: it is marked missing.
            d[i][j] = k == 0 ? MISSING : ncols * sum / k;
        }
    }
}

void manhattansim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err) {
    manhattandist(data, d, nrows, ncols, err);
    if (err != 0)
        return;
    // Entries of pairs without a common column stay missing.
    for (int i = 1; i <= nrows; ++i)
        for (int j = 1; j <= nrows; ++j)
            if (d[i][j] != MISSING)
                d[i][j] = -d[i][j];
}

// ---------------------------------------------------------------------------------------------
// Bray-Curtis

void braydist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& /*err*/, bool /*quiet*/) {
    sizeresult(d, nrows);
    const std::vector<char> complete = completerows(data, nrows, ncols);
    auto bray = [](double num, double den) {
        const double v = den == 0 ? 0.0 : num / den;
        return v > 1 ? 1.0 : v;
    };
    if (allcomplete(complete, nrows)) {
        symmetricpairs<2>(data, d, nrows, [&](const double* const* x, int j, double* v) {
            double num[2], den[2];
            brayterms2(x[0], x[1], data[j].data(), ncols, num, den);
            v[0] = bray(num[0], den[0]);
            v[1] = bray(num[1], den[1]);
        });
        return;
    }
    for (int i = 1; i <= nrows; ++i) {
        const double* x = data[i].data();
        for (int j = 1; j <= nrows; ++j) {
            const double* y = data[j].data();
            double num = 0, den = 0;
            if (complete[i] && complete[j]) {
                brayterms(x, y, ncols, num, den);
            } else {
                for (int c = 1; c <= ncols; ++c)
                    if (x[c] != MISSING && y[c] != MISSING) {
                        num += std::fabs(x[c] - y[c]);
                        den += x[c] + y[c];
                    }
            }
            d[i][j] = bray(num, den);
        }
    }
}

void braysim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet) {
    braydist(data, d, nrows, ncols, err, quiet);
    if (err == 0)
        distancetosimilarity(d, nrows);
}

// ---------------------------------------------------------------------------------------------
// Cosine

void cosinedist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& /*err*/, bool /*quiet*/) {
    sizeresult(d, nrows);
    for (int i = 1; i <= nrows; ++i) {
        const double* x = data[i].data();
        // (x, y) and (y, x) give the same number: each pair once, mirrored.
        for (int j = i; j <= nrows; ++j) {
            const double* y = data[j].data();
            double sxx = 0, syy = 0, sxy = 0;
            for (int c = 1; c <= ncols; ++c)
                if (x[c] != MISSING && y[c] != MISSING) {
                    sxx += x[c] * x[c];
                    syy += y[c] * y[c];
                    sxy += x[c] * y[c];
                }
            double v = sxx * syy > 0 ? 1.0 - sxy / std::sqrt(sxx * syy) : 1.0;
            if (v > 1)
                v = 1;
            d[i][j] = d[j][i] = v;
        }
    }
}

void cosinesim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet) {
    cosinedist(data, d, nrows, ncols, err, quiet);
    if (err == 0)
        distancetosimilarity(d, nrows);
}

// ---------------------------------------------------------------------------------------------
// Morisita (the concentration of each row is taken over all its present values)

void morisitadist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& /*err*/, bool /*quiet*/) {
    sizeresult(d, nrows);
    TarrayD total(count1(nrows), 0.0), lambda(count1(nrows), 0.0);
    for (int i = 1; i <= nrows; ++i) {
        double s = 0, s2 = 0;
        for (int c = 1; c <= ncols; ++c) {
            const double x = data[i][c];
            if (x == MISSING)
                continue;
            s += x;
            s2 += x * x;
        }
        total[i] = s;
        lambda[i] = s * s == 0 ? 0.0 : s2 / (s * s);
    }
    for (int i = 1; i <= nrows; ++i) {
        const double* x = data[i].data();
        for (int j = 1; j <= nrows; ++j) {
            const double* y = data[j].data();
            const double den = (lambda[i] + lambda[j]) * total[i] * total[j];
            if (total[i] * total[j] * (lambda[i] + lambda[j]) == 0) {
                d[i][j] = 1;
                continue;
            }
            double sxy = 0;
            for (int c = 1; c <= ncols; ++c)
                if (x[c] != MISSING && y[c] != MISSING)
                    sxy += x[c] * y[c];
            d[i][j] = 1.0 - 2.0 * sxy / den;
        }
    }
}

void morisitasim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet) {
    morisitadist(data, d, nrows, ncols, err, quiet);
    if (err == 0)
        distancetosimilarity(d, nrows);
}

// ---------------------------------------------------------------------------------------------
// Horn (every cell is read as a number; the truncated totals enter only the denominator)

void horndist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& /*err*/, bool /*quiet*/) {
    sizeresult(d, nrows);
    // The totals are sums of truncated values, kept as doubles so that huge cells cannot overflow.
    TarrayD ntot(count1(nrows), 0.0), h(count1(nrows), 0.0);
    for (int i = 1; i <= nrows; ++i) {
        double n = 0, hh = 0;
        for (int c = 1; c <= ncols; ++c) {
            const double x = data[i][c];
            if (x > 0) {
                n += std::trunc(x);
                hh += x * std::log(x);
            }
        }
        ntot[i] = n;
        h[i] = n < 1 ? 0.0 : hh;
    }
    for (int i = 1; i <= nrows; ++i) {
        const double* x = data[i].data();
        for (int j = 1; j <= nrows; ++j) {
            const double* y = data[j].data();
            const double ni = ntot[i], nj = ntot[j];
            if (ni < 1 || nj < 1) {
                d[i][j] = 1;
                continue;
            }
            const double dd = (ni + nj) * std::log(ni + nj) - ni * std::log(ni) - nj * std::log(nj);
            if (!(dd > 0)) {
                d[i][j] = 1;
                continue;
            }
            double s = 0;
            for (int c = 1; c <= ncols; ++c) {
                const double v = x[c] + y[c];
                if (v > 0)
                    s += v * std::log(v);
            }
            d[i][j] = 1.0 - (s - h[i] - h[j]) / dd;
        }
    }
}

void hornsim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet) {
    horndist(data, d, nrows, ncols, err, quiet);
    if (err == 0)
        distancetosimilarity(d, nrows);
}

// ---------------------------------------------------------------------------------------------
// Mahalanobis

void mahaldist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err) {
    sizeresult(d, nrows);
    if (ncols < 1) {
        // No column: the first pair has nothing in common.
        if (nrows >= 1) {
            nlmessage(NOCOMMONVALUESMSG);
            err = 1;
        }
        return;
    }
    // Column means and the covariance matrix over the rows where both columns are present.
    TarrayD mean(count1(ncols), 0.0);
    for (int c = 1; c <= ncols; ++c) {
        double sum = 0;
        int n = 0;
        for (int i = 1; i <= nrows; ++i)
            if (data[i][c] != MISSING) {
                sum += data[i][c];
                ++n;
            }
        mean[c] = n == 0 ? 0.0 : sum / n;
    }
    TarrayDD cov = makematrix(ncols, ncols);
    for (int a = 1; a <= ncols; ++a)
        for (int b = 1; b <= ncols; ++b) {
            double sum = 0;
            int n = 0;
            for (int i = 1; i <= nrows; ++i) {
                const double xa = data[i][a], xb = data[i][b];
                if (xa != MISSING && xb != MISSING) {
                    sum += (xa - mean[a]) * (xb - mean[b]);
                    ++n;
                }
            }
            cov[a][b] = sum / (n - 1);
        }
    TarrayDD rhs = makematrix(ncols, 1);
    int gausserr = 0;
    gaussj(cov, ncols, rhs, 1, gausserr);
    if (gausserr != 0) {
        err = 1;
        return;
    }
    // inverset[l][m] = inverse[m][l], so that the inner sum runs along a row.
    TarrayDD inverset = makematrix(ncols, ncols);
    for (int l = 1; l <= ncols; ++l)
        for (int m = 1; m <= ncols; ++m)
            inverset[l][m] = cov[m][l];

    TarrayD diff(count1(ncols), 0.0);
    std::vector<int> common(count1(ncols), 0);
    for (int i = 1; i <= nrows; ++i) {
        const double* x = data[i].data();
        for (int j = 1; j <= nrows; ++j) {
            const double* y = data[j].data();
            int k = 0;
            for (int c = 1; c <= ncols; ++c)
                if (x[c] != MISSING && y[c] != MISSING) {
                    diff[c] = x[c] - y[c];
                    common[k++] = c;
                }
            if (k == 0) {
                nlmessage(NOCOMMONVALUESMSG);
                err = 1;
                return;
            }
            double q = 0;
            if (k == ncols) {
                for (int l = 1; l <= ncols; ++l) {
                    const double* row = inverset[l].data();
                    double inner = 0;
                    for (int m = 1; m <= ncols; ++m)
                        inner += row[m] * diff[m];
                    q += diff[l] * inner;
                }
            } else {
                for (int a = 0; a < k; ++a) {
                    const int l = common[a];
                    const double* row = inverset[l].data();
                    double inner = 0;
                    for (int b = 0; b < k; ++b)
                        inner += row[common[b]] * diff[common[b]];
                    q += diff[l] * inner;
                }
            }
            d[i][j] = std::sqrt(ncols * q / k);
        }
    }
}

void mahalsim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err) {
    mahaldist(data, d, nrows, ncols, err);
    if (err == 0)
        negatedistances(d, nrows);
}

// ---------------------------------------------------------------------------------------------
// Correlation

void corrdist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& /*err*/, bool /*quiet*/) {
    sizeresult(d, nrows);
    for (int i = 1; i <= nrows; ++i) {
        const double* x = data[i].data();
        for (int j = 1; j <= nrows; ++j) {
            if (i == j) {
                d[i][j] = 0;
                continue;
            }
            const double* y = data[j].data();
            int k = 0;
            double sx = 0, sy = 0;
            for (int c = 1; c <= ncols; ++c)
                if (x[c] != MISSING && y[c] != MISSING) {
                    ++k;
                    sx += x[c];
                    sy += y[c];
                }
            double v = 1;
            if (k > 1) {
                // The cross-products of centred values: rows at a common level keep their digits.
                const double mx = sx / k, my = sy / k;
                double vx = 0, vy = 0, cxy = 0;
                for (int c = 1; c <= ncols; ++c)
                    if (x[c] != MISSING && y[c] != MISSING) {
                        vx += (x[c] - mx) * (x[c] - mx);
                        vy += (y[c] - my) * (y[c] - my);
                        cxy += (x[c] - mx) * (y[c] - my);
                    }
                const double stdx = std::sqrt(vx / (k - 1)), stdy = std::sqrt(vy / (k - 1));
                if (stdx != 0 && stdy != 0) {
                    const double r = cxy / ((k - 1) * stdx * stdy);
                    v = 1.0 - r;
                }
            }
            d[i][j] = v;
        }
    }
}

void corrsim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet) {
    corrdist(data, d, nrows, ncols, err, quiet);
    if (err == 0)
        distancetosimilarity(d, nrows);
}

// ---------------------------------------------------------------------------------------------
// Rho (Spearman)

void rhodist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& /*err*/, bool /*quiet*/) {
    sizeresult(d, nrows);
    // Each row with its missing values replaced by the mean of its present values (the same copy
    // serves every pair of that row).
    TarrayDD filled(count1(nrows));
    for (int i = 1; i <= nrows; ++i) {
        TarrayD row(data[i].begin(), data[i].begin() + std::max(ncols, 0) + 1);
        const double mean = vecmean(row);
        for (int c = 1; c <= ncols; ++c)
            if (row[c] == MISSING)
                row[c] = mean;
        filled[i] = std::move(row);
    }
    for (int i = 1; i <= nrows; ++i)
        for (int j = 1; j <= nrows; ++j) {
            double dd, zd, probd, rs, probrs;
            spear(filled[i], filled[j], ncols, dd, zd, probd, rs, probrs);
            d[i][j] = 1.0 - rs;
        }
}

void rhosim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet) {
    rhodist(data, d, nrows, ncols, err, quiet);
    if (err == 0)
        distancetosimilarity(d, nrows);
}

// ---------------------------------------------------------------------------------------------
// Geographical distance (Vincenty's inverse formula on the WGS84 ellipsoid)

namespace {

// Returns false when the iteration does not converge.
bool vincenty(double lat1, double lon1, double lat2, double lon2, double& dist) {
    const double a = 6378137.0, b = 6356752.3142, f = 0.003352810664747481;
    const double rad = M_PI / 180.0;
    const double L = (lon2 - lon1) * rad;
    const double u1 = std::atan((1 - f) * std::tan(lat1 * rad));
    const double u2 = std::atan((1 - f) * std::tan(lat2 * rad));
    const double sinu1 = std::sin(u1), cosu1 = std::cos(u1), sinu2 = std::sin(u2), cosu2 = std::cos(u2);
    double lambda = L;
    double sinsigma = 0, cossigma = 0, sigma = 0, cos2alpha = 0, cos2sigmam = 0;
    int iterlimit = 100;
    double lambdaprev;
    do {
        const double sinlambda = std::sin(lambda), coslambda = std::cos(lambda);
        const double t1 = cosu2 * sinlambda, t2 = cosu1 * sinu2 - sinu1 * cosu2 * coslambda;
        sinsigma = std::sqrt(t1 * t1 + t2 * t2);
        if (sinsigma == 0) {
            dist = 0;
            return true;
        }
        cossigma = sinu1 * sinu2 + cosu1 * cosu2 * coslambda;
        sigma = std::atan2(sinsigma, cossigma);
        const double sinalpha = cosu1 * cosu2 * sinlambda / sinsigma;
        cos2alpha = 1 - sinalpha * sinalpha;
        cos2sigmam = cos2alpha == 0 ? 0.0 : cossigma - 2 * sinu1 * sinu2 / cos2alpha;
        const double C = f / 16 * cos2alpha * (4 + f * (4 - 3 * cos2alpha));
        lambdaprev = lambda;
        lambda = L + (1 - C) * f * sinalpha *
                         (sigma + C * sinsigma * (cos2sigmam + C * cossigma * (-1 + 2 * cos2sigmam * cos2sigmam)));
        --iterlimit;
    } while (std::fabs(lambda - lambdaprev) > 1e-12 && iterlimit > 0);
    if (iterlimit == 0)
        return false;
    const double usq = cos2alpha * (a * a - b * b) / (b * b);
    const double A = 1 + usq / 16384 * (4096 + usq * (-768 + usq * (320 - 175 * usq)));
    const double B = usq / 1024 * (256 + usq * (-128 + usq * (74 - 47 * usq)));
    const double deltasigma =
        B * sinsigma *
        (cos2sigmam + B / 4 *
                          (cossigma * (-1 + 2 * cos2sigmam * cos2sigmam) -
                           B / 6 * cos2sigmam * (-3 + 4 * sinsigma * sinsigma) * (-3 + 4 * cos2sigmam * cos2sigmam)));
    dist = b * A * (sigma - deltasigma);
    return true;
}

} // namespace

void geodist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err) {
    sizeresult(d, nrows);
    if (nrows > 0 && ncols < 2) {
        nlmessage("Geographical distance needs latitude and longitude in the first two columns");
        err = 1;
        return;
    }
    for (int i = 1; i <= nrows; ++i)
        for (int j = 1; j <= nrows; ++j) {
            double dist;
            if (vincenty(data[i][1], data[i][2], data[j][1], data[j][2], dist))
                d[i][j] = dist;
            else {
                d[i][j] = std::nan("");
                err = 1;
            }
        }
}

// ---------------------------------------------------------------------------------------------
// Helpers of the rank-based tests

namespace {

// Ranks by a heap sort of the entries with their places and crank.
void rankdistancesbyheap(TarrayDD& d, int n, int m) {
    // The entries below the diagonal row by row, with their places.
    TarrayD values(count1(m), 0.0), places(count1(m), 0.0);
    int k = 0;
    for (int i = 2; i <= n; ++i)
        for (int j = 1; j < i; ++j) {
            ++k;
            values[k] = d[i][j];
            places[k] = k;
        }
    heapsort2(m, values, places);
    double ties;
    crank(m, values, ties);
    // Each rank goes back to the place its entry came from.
    std::vector<std::pair<int, int>> where(count1(m));
    k = 0;
    for (int i = 2; i <= n; ++i)
        for (int j = 1; j < i; ++j)
            where[++k] = {i, j};
    for (int p = 1; p <= m; ++p) {
        const auto [i, j] = where[static_cast<size_t>(places[p])];
        d[i][j] = values[p];
    }
}

} // namespace

namespace {

// An entry of the triangle with its place (row in the high 16 bits, column in the low).
struct Tplacedentry {
    double value;
    uint32_t place;
};

// A pattern of 64 bits that sorts like the value (no NaN; both zeros alike).
uint64_t orderedbits(double v) {
    if (v == 0)
        v = 0.0;
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b >> 63 ? ~b : b | (uint64_t{1} << 63);
}

} // namespace

void rankdistances(TarrayDD& d, int n) {
    const int m = n * (n - 1) / 2;
    if (m < 1)
        return;
    // Every entry gets the mean rank of its value, whatever the sort that orders them. The entries
    // go with their places into buckets by the highest bits of their values (one pass to learn
    // which bits differ, one to count, one to place them), and each bucket, small enough for a
    // core's own cache, is sorted there. A NaN has no place in an order: then the heap sort
    // decides, as it always did. Each entry keeps its place in 32 bits, so only n = 65536 is too
    // large for that.
    if (n > 65535) {
        rankdistancesbyheap(d, n, m);
        return;
    }
    bool nan = false;
    uint64_t any = 0, all = ~uint64_t{0};
    for (int i = 2; i <= n; ++i)
        for (int j = 1; j < i; ++j) {
            const double v = d[i][j];
            nan |= std::isnan(v);
            const uint64_t k = orderedbits(v);
            any |= k;
            all &= k;
        }
    if (nan) {
        rankdistancesbyheap(d, n, m);
        return;
    }
    const uint64_t varying = any ^ all;
    if (varying == 0) { // one value: every entry has the mean rank
        for (int i = 2; i <= n; ++i)
            for (int j = 1; j < i; ++j)
                d[i][j] = 0.5 * (1 + m);
        return;
    }
    constexpr int MOSTBITS = 16;
    constexpr uint32_t BUCKETENTRIES = 16384;
    const int highest = 63 - __builtin_clzll(varying);
    const int bits = std::min(MOSTBITS, highest + 1);
    const int shift = highest + 1 - bits;
    const uint64_t mask = (uint64_t{1} << bits) - 1;
    std::vector<uint32_t> count(size_t{1} << bits, 0);
    for (int i = 2; i <= n; ++i)
        for (int j = 1; j < i; ++j)
            ++count[(orderedbits(d[i][j]) >> shift) & mask];
    // Neighbouring bins into buckets; next[bin] is where the bin's next entry goes.
    std::vector<uint32_t> next(count.size()), bucketstart{0};
    uint32_t at = 0, filled = 0;
    for (size_t bin = 0; bin < count.size(); ++bin) {
        if (filled > 0 && filled + count[bin] > BUCKETENTRIES) {
            bucketstart.push_back(at);
            filled = 0;
        }
        next[bin] = at;
        at += count[bin];
        filled += count[bin];
    }
    bucketstart.push_back(at);
    std::unique_ptr<Tplacedentry[]> entries(new Tplacedentry[static_cast<size_t>(m)]);
    advisehugepages(entries.get(), static_cast<size_t>(m) * sizeof(Tplacedentry), 0);
    for (int i = 2; i <= n; ++i)
        for (int j = 1; j < i; ++j) {
            const double v = d[i][j];
            entries[next[(orderedbits(v) >> shift) & mask]++] = {v, static_cast<uint32_t>(i) << 16 |
                                                                        static_cast<uint32_t>(j)};
        }
    for (size_t b = 0; b + 1 < bucketstart.size(); ++b)
        std::sort(entries.get() + bucketstart[b], entries.get() + bucketstart[b + 1],
                  [](const Tplacedentry& x, const Tplacedentry& y) { return x.value < y.value; });
    // Ranks 1..m, ties sharing the mean rank as crank gives it: 0.5·(first + last). Each goes
    // straight to the place its entry came from (no array of m ranks: for large n that is fresh
    // memory worth as much time as the ranking).
    for (int p = 0; p < m;) {
        int t = p + 1;
        while (t < m && entries[static_cast<size_t>(t)].value == entries[static_cast<size_t>(p)].value)
            ++t;
        const double r = t - p == 1 ? p + 1 : 0.5 * ((p + 1) + t);
        for (int q = p; q < t; ++q) {
            const uint32_t place = entries[static_cast<size_t>(q)].place;
            d[place >> 16][place & 0xFFFF] = r;
        }
        p = t;
    }
}

void withingroupsum(const TarrayDD& d, const TarrayI& groups, int n, int a, int b, double& between, double total,
                    double& within) {
    within = 0;
    for (int i = 2; i <= n; ++i)
        for (int j = 1; j < i; ++j)
            if (groups[i] == groups[j])
                within += d[i][j];
    between = (total - within) / b;
    within = a == 0 ? 0.0 : within / a;
}
