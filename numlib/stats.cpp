#include "numlib/stats.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdint>
#include <cstring>
#include <vector>
#include <utility>

#include "numlib/distributions.h"

namespace {
// The highest index of a vector used from 1 (0 for an empty one).
inline int highindex(const TarrayD& v) { return v.empty() ? 0 : static_cast<int>(v.size()) - 1; }
} // namespace

// ---------------------------------------------------------------------------------------------
// Magnitude scaling

namespace {

constexpr double lowestmoderate = 0x1p-100, highestmoderate = 0x1p100;

// True for a largest magnitude that needs no scaling.
inline bool moderate(double big) {
    return big == 0.0 || !std::isfinite(big) || (big >= lowestmoderate && big <= highestmoderate);
}

// The sum and count k of the present entries of v[1..n], and their largest magnitude in big.
double presentsum(const double* v, int n, int& k, double& big) {
    double sum = 0.0;
    big = 0.0;
    k = 0;
    for (int i = 1; i <= n; ++i)
        if (v[i] != MISSING) {
            sum += v[i];
            ++k;
            const double a = std::fabs(v[i]);
            if (!(a <= big)) // also takes a NaN
                big = a;
        }
    return sum;
}

// Mean m and sample variance var (0 for fewer than two) of the present entries of v[1..n], taken
// on the values multiplied by 2^-e, which are returned: v itself (e = 0) or store.
const TarrayD& scaledmoments(const TarrayD& v, int n, TarrayD& store, double& m, double& var, int& e) {
    int k;
    double big;
    double sum = presentsum(v.data(), n, k, big);
    e = 0;
    const TarrayD* w = &v;
    if (!moderate(big)) {
        w = &moderatevalues(v, n, store, e);
        sum = presentsum(w->data(), n, k, big);
    }
    const TarrayD& x = *w;
    m = k == 0 ? 0.0 : sum / k;
    double ss = 0.0;
    for (int i = 1; i <= n; ++i)
        if (x[i] != MISSING) {
            const double d = x[i] - m;
            ss += d * d;
        }
    var = k < 2 ? 0.0 : ss / (k - 1);
    return x;
}

} // namespace

double wholequotient(double a, double b) {
    const double q = a / b, whole = std::round(q);
    return std::fabs(q - whole) <= 1e-9 * std::max(1.0, std::fabs(whole)) ? whole : q;
}

int magnitudeexponent(const double* v, int n) {
    double big = 0.0;
    for (int i = 1; i <= n; ++i)
        if (v[i] != MISSING) {
            const double a = std::fabs(v[i]);
            if (!(a <= big)) // also takes a NaN
                big = a;
        }
    if (moderate(big))
        return 0;
    int e;
    std::frexp(big, &e);
    return e;
}

const TarrayD& moderatevalues(const TarrayD& v, int n, TarrayD& store, int& e) {
    e = magnitudeexponent(v.data(), n);
    if (e == 0)
        return v;
    store.assign(static_cast<size_t>(n) + 1, 0.0);
    for (int i = 1; i <= n; ++i)
        store[i] = v[i] == MISSING ? MISSING : std::ldexp(v[i], -e);
    return store;
}

// ---------------------------------------------------------------------------------------------
// Descriptive statistics

double vecsum(const TarrayD& v) {
    const int n = highindex(v);
    double sum = 0.0;
    for (int i = 1; i <= n; ++i)
        if (v[i] != MISSING)
            sum += v[i];
    return sum;
}

double vecmean(const TarrayD& v) {
    const int n = highindex(v);
    int k;
    double big;
    const double sum = presentsum(v.data(), n, k, big);
    if (!moderate(big)) {
        TarrayD store;
        int e;
        const double m = vecmean(moderatevalues(v, n, store, e));
        return std::ldexp(m, e);
    }
    return k == 0 ? 0.0 : sum / k;
}

double shiftedmean(const double* v, int n) {
    if (n < 1)
        return std::numeric_limits<double>::quiet_NaN();
    double s = 0.0;
    for (int i = 1; i <= n; ++i)
        s += v[i] - v[1];
    return v[1] + s / n;
}

double vecvar(const TarrayD& v) {
    TarrayD store;
    double m, var;
    int e;
    scaledmoments(v, highindex(v), store, m, var, e);
    return e == 0 ? var : std::ldexp(var, 2 * e);
}

double vecstd(const TarrayD& v) {
    TarrayD store;
    double m, var;
    int e;
    scaledmoments(v, highindex(v), store, m, var, e);
    return e == 0 ? std::sqrt(var) : std::ldexp(std::sqrt(var), e);
}

double vecmedian(const TarrayD& v) {
    const int n = highindex(v);
    if (n < 1)
        return 0.0;
    TarrayD w(v.begin(), v.begin() + n + 1);
    if (n % 2 == 1)
        return selectkth((n + 1) / 2, n, w);
    const double lo = selectkth(n / 2, n, w);
    const double hi = selectkth(n / 2 + 1, n, w);
    const double mid = 0.5 * (lo + hi);
    // The sum of two values beyond half the largest number overflows.
    return std::isinf(mid) && std::isfinite(lo) && std::isfinite(hi) ? 0.5 * lo + 0.5 * hi : mid;
}

double interpolate(double lo, double hi, double f) {
    const double d = hi - lo;
    if (std::isinf(d) && std::isfinite(lo) && std::isfinite(hi))
        return 2.0 * (0.5 * lo + (0.5 * hi - 0.5 * lo) * f);
    return lo + d * f;
}

double vecskew(const TarrayD& v) {
    const int n = highindex(v);
    // On the values scaled to order 1 where their magnitudes are extreme.
    TarrayD store;
    double m, var;
    int e;
    const TarrayD& w = scaledmoments(v, n, store, m, var, e);
    const double s = std::sqrt(var);
    if (s == 0.0 || n < 3)
        return 0.0;
    double sum = 0.0;
    for (int i = 1; i <= n; ++i) {
        const double z = (w[i] - m) / s;
        sum += z * z * z;
    }
    const double dn = n;
    return dn / ((dn - 1.0) * (dn - 2.0)) * sum;
}

double veckurt(const TarrayD& v) {
    const int n = highindex(v);
    // On the values scaled to order 1 where their magnitudes are extreme.
    TarrayD store;
    double m, var;
    int e;
    const TarrayD& w = scaledmoments(v, n, store, m, var, e);
    const double s = std::sqrt(var);
    if (s == 0.0)
        return 0.0;
    double sum = 0.0;
    for (int i = 1; i <= n; ++i) {
        const double z = (w[i] - m) / s;
        sum += z * z * z * z;
    }
    const double dn = n;
    if (n > 3)
        return dn * (dn + 1.0) / ((dn - 1.0) * (dn - 2.0) * (dn - 3.0)) * sum -
               3.0 * (dn - 1.0) * (dn - 1.0) / ((dn - 2.0) * (dn - 3.0));
    return sum / dn - 3.0;
}

double vecgeomean(const TarrayD& v) {
    const int n = highindex(v);
    if (n < 1)
        return 0.0;
    double sum = 0.0;
    for (int i = 1; i <= n; ++i) {
        if (v[i] <= 0.0)
            return 0.0;
        sum += std::log(v[i]);
    }
    return std::exp(sum / n);
}

double vecpercentile(const TarrayD& v, double p) {
    const int n = highindex(v);
    if (n < 1)
        return 0.0;
    const double pos = p * (n + 1);
    const double k = std::floor(pos);
    if (k <= 0.0)
        return v[1];
    if (k >= n)
        return v[n];
    const int ki = static_cast<int>(k);
    return interpolate(v[ki], v[ki + 1], pos - k);
}

double veccov(const TarrayD& x, const TarrayD& y, int n) {
    // The sums are taken about the first complete pair (x0, y0): the formula is unchanged by the
    // shift, and without it k Sxy - Sx Sy cancels away every digit when the values lie far from
    // 0 relative to their spread (a variance could even come out negative).
    double sx = 0.0, sy = 0.0, sxy = 0.0, x0 = 0.0, y0 = 0.0;
    int k = 0;
    for (int i = 1; i <= n; ++i)
        if (x[i] != MISSING && y[i] != MISSING) {
            if (k == 0) {
                x0 = x[i];
                y0 = y[i];
            }
            const double dx = x[i] - x0, dy = y[i] - y0;
            sx += dx;
            sy += dy;
            sxy += dx * dy;
            ++k;
        }
    if (k < 2)
        return 0.0;
    return (k * sxy - sx * sy) / (static_cast<double>(k) * (k - 1));
}

// ---------------------------------------------------------------------------------------------
// Sorting, selection and ranking

namespace {

// Sorts v[0..n) ascending by an LSD radix sort on the bit patterns (six passes of 11 bits, a pass
// skipped where every key has the same digit). Only for values without NaN and without both signs
// of zero: their ascending order is then unique, so any correct sort gives the same array.
void radixsortvalues(double* v, size_t n) {
    constexpr int bits = 11, passes = 6;
    constexpr size_t buckets = size_t{1} << bits;
    std::vector<uint64_t> keys(n), spare(n);
    std::vector<uint32_t> counts(buckets * passes, 0);
    for (size_t i = 0; i < n; ++i) {
        uint64_t k;
        std::memcpy(&k, &v[i], sizeof k);
        // Negative numbers reverse their order; positive ones go above them.
        k = (k >> 63) ? ~k : (k | (uint64_t{1} << 63));
        keys[i] = k;
        for (int p = 0; p < passes; ++p)
            ++counts[static_cast<size_t>(p) * buckets + ((k >> (p * bits)) & (buckets - 1))];
    }
    uint64_t* from = keys.data();
    uint64_t* to = spare.data();
    for (int p = 0; p < passes; ++p) {
        uint32_t* c = &counts[static_cast<size_t>(p) * buckets];
        const uint64_t digit0 = (from[0] >> (p * bits)) & (buckets - 1);
        if (c[digit0] == n)
            continue;
        uint32_t sum = 0;
        for (size_t b = 0; b < buckets; ++b) {
            const uint32_t t = c[b];
            c[b] = sum;
            sum += t;
        }
        for (size_t i = 0; i < n; ++i)
            to[c[(from[i] >> (p * bits)) & (buckets - 1)]++] = from[i];
        std::swap(from, to);
    }
    for (size_t i = 0; i < n; ++i) {
        uint64_t k = from[i];
        k = (k >> 63) ? (k & ~(uint64_t{1} << 63)) : ~k;
        std::memcpy(&v[i], &k, sizeof k);
    }
}

// Whether a[1..n] can be sorted by any method with the heap sort's result: no NaN, and not both
// +0 and -0 (equal values that differ in their bits, whose order depends on the method).
bool uniquesortorder(const double* ra, int n) {
    bool pluszero = false, minuszero = false;
    for (int i = 1; i <= n; ++i) {
        const double x = ra[i];
        if (std::isnan(x))
            return false;
        if (x == 0) {
            if (std::signbit(x))
                minuszero = true;
            else
                pluszero = true;
        }
    }
    return !(pluszero && minuszero);
}

} // namespace

void heapsort(int n, TarrayD& a) {
    if (n < 2)
        return;
    double* ra = a.data();
    if (uniquesortorder(ra, n)) {
        if (n < 64)
            std::sort(ra + 1, ra + n + 1);
        else
            radixsortvalues(ra + 1, static_cast<size_t>(n));
        return;
    }
    int l = n / 2 + 1, ir = n;
    for (;;) {
        double t;
        if (l > 1) {
            t = ra[--l];
        } else {
            t = ra[ir];
            ra[ir] = ra[1];
            if (--ir == 1) {
                ra[1] = t;
                return;
            }
        }
        int i = l, j = l + l;
        while (j <= ir) {
            if (j < ir && ra[j] < ra[j + 1])
                ++j;
            if (t < ra[j]) {
                ra[i] = ra[j];
                i = j;
                j += j;
            } else {
                break;
            }
        }
        ra[i] = t;
    }
}

void heapsort2(int n, TarrayD& a, TarrayD& b) {
    if (n < 2)
        return;
    double* ra = a.data();
    double* rb = b.data();
    int l = n / 2 + 1, ir = n;
    for (;;) {
        double t, tb;
        if (l > 1) {
            --l;
            t = ra[l];
            tb = rb[l];
        } else {
            t = ra[ir];
            tb = rb[ir];
            ra[ir] = ra[1];
            rb[ir] = rb[1];
            if (--ir == 1) {
                ra[1] = t;
                rb[1] = tb;
                return;
            }
        }
        int i = l, j = l + l;
        while (j <= ir) {
            if (j < ir && ra[j] < ra[j + 1])
                ++j;
            if (t < ra[j]) {
                ra[i] = ra[j];
                rb[i] = rb[j];
                i = j;
                j += j;
            } else {
                break;
            }
        }
        ra[i] = t;
        rb[i] = tb;
    }
}

double selectkth(int k, int n, TarrayD& a) {
    if (n < 1)
        return 0.0;
    if (k < 1)
        k = 1;
    if (k > n)
        k = n;
    double* arr = a.data();
    int l = 1, ir = n;
    for (;;) {
        if (ir <= l + 1) {
            if (ir == l + 1 && arr[ir] < arr[l])
                std::swap(arr[l], arr[ir]);
            return arr[k];
        }
        const int mid = (l + ir) / 2;
        std::swap(arr[mid], arr[l + 1]);
        if (arr[l + 1] > arr[ir])
            std::swap(arr[l + 1], arr[ir]);
        if (arr[l] > arr[ir])
            std::swap(arr[l], arr[ir]);
        if (arr[l + 1] > arr[l])
            std::swap(arr[l + 1], arr[l]);
        int i = l + 1, j = ir;
        const double t = arr[l];
        for (;;) {
            do
                ++i;
            while (arr[i] < t);
            do
                --j;
            while (arr[j] > t);
            if (j < i)
                break;
            std::swap(arr[i], arr[j]);
        }
        arr[l] = arr[j];
        arr[j] = t;
        if (j >= k)
            ir = j - 1;
        if (j <= k)
            l = i;
    }
}

void crank(int n, TarrayD& w, double& s) {
    s = 0.0;
    int j = 1;
    while (j < n) {
        if (w[j + 1] != w[j]) {
            w[j] = j;
            ++j;
        } else {
            int t = j + 1;
            while (t <= n && w[t] == w[j])
                ++t;
            const double rank = 0.5 * (j + t - 1);
            for (int i = j; i <= t - 1; ++i)
                w[i] = rank;
            const double len = t - j;
            s += len * len * len - len;
            j = t;
        }
    }
    if (j == n)
        w[n] = n;
}

// ---------------------------------------------------------------------------------------------
// Straight-line fit

void linfit(const TarrayD& x, const TarrayD& y, int n, const TarrayD& sig, bool weighted, double& a, double& b,
            double& siga, double& sigb, double& chi2, double& q, bool zerointercept, bool& err) {
    err = false;
    b = 0.0;
    auto present = [&](int i) { return x[i] != MISSING && y[i] != MISSING; };
    // The means are taken about the first complete pair and the slope from centred values: raw
    // sums such as Sxy - Sx Sy / S cancel every digit of data far from 0 (UTM metres, years). The
    // raw moments serve only the line through the origin, which depends on the origin anyway.
    int k = 0;
    double x0 = 0.0, y0 = 0.0;
    double S = 0.0, Sx = 0.0, Sy = 0.0, Sxx = 0.0, Sxy = 0.0, Syy = 0.0;
    for (int i = 1; i <= n; ++i) {
        if (!present(i))
            continue;
        if (k == 0) {
            x0 = x[i];
            y0 = y[i];
        }
        ++k;
        const double w = weighted ? 1.0 / (sig[i] * sig[i]) : 1.0;
        S += w;
        Sx += w * (x[i] - x0);
        Sy += w * (y[i] - y0);
        Sxx += w * x[i] * x[i];
        Sxy += w * x[i] * y[i];
        Syy += w * y[i] * y[i];
    }
    if (S == 0.0) {
        err = true;
        return;
    }
    const double xbar = x0 + Sx / S, ybar = y0 + Sy / S;
    double Stt = 0.0, bsum = 0.0;
    for (int i = 1; i <= n; ++i) {
        if (!present(i))
            continue;
        if (weighted) {
            const double t = (x[i] - xbar) / sig[i];
            Stt += t * t;
            bsum += t * (y[i] - ybar) / sig[i];
        } else {
            const double t = x[i] - xbar;
            Stt += t * t;
            bsum += t * (y[i] - ybar);
        }
    }
    if (Stt == 0.0) {
        err = true;
        return;
    }
    if (zerointercept) {
        a = 0.0;
        b = Sxy / Sxx;
        siga = 0.0;
        // The radicand is >= 0 in exact arithmetic; rounding must not turn a perfect fit into NaN.
        // A standard error is never negative: the slope enters with its magnitude.
        const double r = std::max(0.0, 1.0 - Sxy * Sxy / (Sxx * Syy));
        sigb = std::fabs(b) * std::sqrt(r / (k - 1));
    } else {
        b = bsum / Stt;
        a = ybar - xbar * b;
        siga = std::sqrt((1.0 + S * xbar * xbar / Stt) / S);
        sigb = std::sqrt(1.0 / Stt);
    }
    chi2 = 0.0;
    for (int i = 1; i <= n; ++i) {
        if (!present(i))
            continue;
        const double r = zerointercept ? y[i] - b * x[i] : (y[i] - ybar) - b * (x[i] - xbar);
        chi2 += weighted ? (r / sig[i]) * (r / sig[i]) : r * r;
    }
    if (weighted) {
        q = gammq(0.5 * (k - 2), 0.5 * chi2);
        if (zerointercept)
            sigb = 0.0;
    } else {
        q = 1.0;
        const double s = k > 2 ? std::sqrt(chi2 / (k - 2)) : 0.0;
        siga *= s;
        if (!zerointercept)
            sigb *= s;
    }
}

// ---------------------------------------------------------------------------------------------
// Imputation and gap filling

void meanimpute(TarrayDD& m) {
    if (m.empty())
        return;
    const int rows = static_cast<int>(m.size()) - 1;
    const int cols = m[0].empty() ? 0 : static_cast<int>(m[0].size()) - 1;
    for (int j = 1; j <= cols; ++j) {
        double sum = 0.0;
        int count = 0;
        for (int i = 1; i <= rows; ++i)
            if (j < static_cast<int>(m[i].size()) && m[i][j] != MISSING) {
                sum += m[i][j];
                ++count;
            }
        if (count == 0)
            continue; // nothing to take a mean from: the cells stay missing
        const double mean = sum / count;
        for (int i = 1; i <= rows; ++i)
            if (j < static_cast<int>(m[i].size()) && m[i][j] == MISSING)
                m[i][j] = mean;
    }
}

void interpolatemissing(TarrayD& v) {
    const int n = highindex(v);
    if (n < 1)
        return;
    if (v[1] == MISSING) {
        int i = 2;
        while (i <= n && v[i] == MISSING)
            ++i;
        if (i > n)
            return;
        for (int m = 1; m < i; ++m)
            v[m] = v[i];
    }
    if (v[n] == MISSING) {
        int i = n - 1;
        while (v[i] == MISSING)
            --i;
        for (int m = i + 1; m <= n; ++m)
            v[m] = v[i];
    }
    int i = 2;
    while (i < n) {
        if (v[i] == MISSING) {
            int j = i;
            while (v[j + 1] == MISSING)
                ++j;
            const double left = v[i - 1], right = v[j + 1];
            for (int m = i; m <= j; ++m)
                v[m] = left + (right - left) * (m - i + 1) / (j - i + 2);
            i = j + 1;
        } else {
            ++i;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Taxon sets

void clearbigset(setofbyte16& s) {
    for (auto& block : s)
        block.reset();
}

bool inbigset(int i, const setofbyte16& s) {
    if (i < 0 || i > 4095)
        return false;
    return s[static_cast<size_t>(i / 256)].test(static_cast<size_t>(i % 256));
}

void includebigset(setofbyte16& s, int i) {
    if (i < 0 || i > 4095)
        return;
    s[static_cast<size_t>(i / 256)].set(static_cast<size_t>(i % 256));
}
