#include "numlib/eigen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "numlib/messages.h"

namespace {

double signof(double x, double y) { return y >= 0 ? std::abs(x) : -std::abs(x); }

// Relative bound below which an off-diagonal entry counts as negligible against the diagonal.
constexpr double jacobitiny = 6e-8;

// Four doubles at once (unaligned, aliasing doubles): the same operations on each element.
typedef double Tvector4 __attribute__((vector_size(32), aligned(8), may_alias));

inline void rotate(double& x, double& y, double s, double tau) {
    const double g = x;
    const double h = y;
    x = g - s * (h + g * tau);
    y = h + s * (g - h * tau);
}

// rotate along two rows; built for AVX2 too, where the processor has it (the same operations on
// four elements at once: no fused multiply-add, so the results are the same bits).
__attribute__((target_clones("avx2", "default"))) void rotaterows(double* x, double* y, size_t n, double s,
                                                                  double tau) {
    for (size_t j = 0; j < n; ++j) {
        const double g = x[j];
        const double h = y[j];
        x[j] = g - s * (h + g * tau);
        y[j] = h + s * (g - h * tau);
    }
}

// The eigenvectors of a large matrix are rotated on a second thread, one sweep behind the rotations
// of the matrix: the rotations of a sweep are recorded and then applied to the rows of vt in the same
// order while the next sweep runs (the same operations on every element, so the same bits).
struct Tjacobirotation {
    size_t p, q;
    double s, tau;
};

class Tjacobivectors {
public:
    Tjacobivectors(std::vector<double>& vt, size_t n) : vt(vt), n(n) {}
    ~Tjacobivectors() { wait(); }
    Tjacobivectors(const Tjacobivectors&) = delete;
    Tjacobivectors& operator=(const Tjacobivectors&) = delete;
    void add(size_t p, size_t q, double s, double tau) { recording.push_back({p, q, s, tau}); }
    // Hands the rotations recorded so far to the worker, after it finished the previous ones.
    void flush() {
        wait();
        applying.swap(recording);
        recording.clear();
        if (!applying.empty())
            worker = std::thread([this] {
                for (const Tjacobirotation& r : applying)
                    rotaterows(&vt[r.p * n], &vt[r.q * n], n, r.s, r.tau);
            });
    }
    void wait() {
        if (worker.joinable())
            worker.join();
    }

private:
    std::vector<double>& vt;
    size_t n;
    std::vector<Tjacobirotation> recording, applying;
    std::thread worker;
};

// Below this size the vectors are rotated at once.
constexpr int JACOBITHREADED = 96;

} // namespace

namespace {

// g[1..l] of a reduction step: g[j] = Σ_{k=1..j} a[j][k]·a[i][k] + Σ_{k=j+1..l} a[k][j]·a[i][k], each
// sum taken in the order of k. The rows of the leading block are walked once: row k completes the
// first sum of g[k] and adds its entries a[k][j]·a[i][k] to g[j], j < k (the second sums, still in
// the order of k). Four rows' first sums run side by side.
__attribute__((target_clones("avx2", "default"))) void reductionproducts(const TarrayDD& a, int i, int l, double* g) {
    const double* u = a[i].data();
    int k = 1;
    for (; k + 3 <= l; k += 4) {
        const double *r0 = a[k].data(), *r1 = a[k + 1].data(), *r2 = a[k + 2].data(), *r3 = a[k + 3].data();
        double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        for (int kk = 1; kk <= k; ++kk) {
            s0 += r0[kk] * u[kk];
            s1 += r1[kk] * u[kk];
            s2 += r2[kk] * u[kk];
            s3 += r3[kk] * u[kk];
        }
        s1 += r1[k + 1] * u[k + 1];
        s2 += r2[k + 1] * u[k + 1];
        s3 += r3[k + 1] * u[k + 1];
        s2 += r2[k + 2] * u[k + 2];
        s3 += r3[k + 2] * u[k + 2];
        s3 += r3[k + 3] * u[k + 3];
        g[k] = s0;
        g[k + 1] = s1;
        g[k + 2] = s2;
        g[k + 3] = s3;
        for (int r = k; r <= k + 3; ++r) {
            const double* row = a[r].data();
            const double ur = u[r];
            for (int j = 1; j < r; ++j)
                g[j] += row[j] * ur;
        }
    }
    for (; k <= l; ++k) {
        const double* row = a[k].data();
        double s = 0;
        for (int kk = 1; kk <= k; ++kk)
            s += row[kk] * u[kk];
        g[k] = s;
        const double uk = u[k];
        for (int j = 1; j < k; ++j)
            g[j] += row[j] * uk;
    }
}

// The rank-two update of the leading block: a[j][k] -= f_j·e[k] + g_j·a[i][k], k <= j.
__attribute__((target_clones("avx2", "default"))) void reductionupdate(TarrayDD& a, int i, int l, TarrayD& e,
                                                                       double hh) {
    const double* u = a[i].data();
    double* ev = e.data();
    for (int j = 1; j <= l; ++j) {
        const double f = u[j];
        const double g = ev[j] - hh * f;
        ev[j] = g;
        double* row = a[j].data();
        for (int k = 1; k <= j; ++k)
            row[k] -= (f * ev[k] + g * u[k]);
    }
}

// The accumulation of Q (the second half of tred2) column block by column block. Column j of the
// result only depends on its own entries and on the Householder data of the steps i > j: the row
// a[i][1..i-1] and the column a[1..i-1][i] as the reduction left them (no step before i changes
// them). So the data are copied once, and each block of QLBLOCK columns, held row by row in a
// buffer that stays in a core's own cache, passes through all steps: at step i with d[i] != 0 the
// columns j < i get g_j = Σ_{k=1..i-1} a[i][k]·a[k][j] (in the order of k) and a[k][j] -= g_j·a[k][i];
// then row i left of the diagonal and column i above it are set to 0, a[i][i] to 1. Every entry
// gets the operations of the textbook loop in the same order, so the same bits.
constexpr int ACCBLOCK = 16;

__attribute__((target_clones("avx2", "default"))) void accumulationblock(const double* R, const double* U, int i,
                                                                         int width, double* Cb) {
    if (width == ACCBLOCK) {
        // Four entries at once, the sums in registers.
        Tvector4 g0 = {}, g1 = {}, g2 = {}, g3 = {};
        for (int k = 1; k < i; ++k) {
            const double r = R[k - 1];
            const Tvector4 rv = {r, r, r, r};
            const Tvector4* c = reinterpret_cast<const Tvector4*>(Cb + static_cast<size_t>(k) * ACCBLOCK);
            g0 += rv * c[0];
            g1 += rv * c[1];
            g2 += rv * c[2];
            g3 += rv * c[3];
        }
        for (int k = 1; k < i; ++k) {
            const double u = U[k - 1];
            const Tvector4 uv = {u, u, u, u};
            Tvector4* c = reinterpret_cast<Tvector4*>(Cb + static_cast<size_t>(k) * ACCBLOCK);
            c[0] -= g0 * uv;
            c[1] -= g1 * uv;
            c[2] -= g2 * uv;
            c[3] -= g3 * uv;
        }
        return;
    }
    double g[ACCBLOCK] = {};
    for (int k = 1; k < i; ++k) {
        const double r = R[k - 1];
        const double* c = Cb + static_cast<size_t>(k) * ACCBLOCK;
        for (int b = 0; b < width; ++b)
            g[b] += r * c[b];
    }
    for (int k = 1; k < i; ++k) {
        const double u = U[k - 1];
        double* c = Cb + static_cast<size_t>(k) * ACCBLOCK;
        for (int b = 0; b < width; ++b)
            c[b] -= g[b] * u;
    }
}

// false when a stop request ended it (a and d incomplete).
bool accumulate(TarrayDD& a, int n, TarrayD& d) {
    const auto at = [](int i) { return static_cast<size_t>(i - 1) * (i - 2) / 2; };
    std::vector<double> R(at(n + 1)), U(at(n + 1));
    std::vector<char> active(static_cast<size_t>(n) + 1, 0);
    for (int i = 1; i <= n; ++i) {
        active[i] = d[i] != 0;
        for (int k = 1; k < i; ++k) {
            R[at(i) + k - 1] = a[i][k];
            U[at(i) + k - 1] = a[k][i];
        }
    }
    std::vector<double> Cb(static_cast<size_t>(n + 1) * ACCBLOCK, 0.0);
    for (int j0 = 1; j0 <= n; j0 += ACCBLOCK) {
        if (nlstoprequested())
            return false;
        const int w = std::min(ACCBLOCK, n - j0 + 1);
        for (int k = 1; k <= n; ++k)
            for (int b = 0; b < w; ++b)
                Cb[static_cast<size_t>(k) * ACCBLOCK + b] = a[k][j0 + b];
        for (int i = j0; i <= n; ++i) {
            const int before = std::min(w, i - j0); // the block's columns left of i
            if (active[i] && before > 0)
                accumulationblock(&R[at(i)], &U[at(i)], i, before, Cb.data());
            for (int b = 0; b < before; ++b)
                Cb[static_cast<size_t>(i) * ACCBLOCK + b] = 0;
            if (i - j0 < w) {
                const int b = i - j0;
                for (int k = 1; k < i; ++k)
                    Cb[static_cast<size_t>(k) * ACCBLOCK + b] = 0;
                Cb[static_cast<size_t>(i) * ACCBLOCK + b] = 1;
            }
        }
        for (int k = 1; k <= n; ++k)
            for (int b = 0; b < w; ++b)
                a[k][j0 + b] = Cb[static_cast<size_t>(k) * ACCBLOCK + b];
    }
    return true;
}

} // namespace

// The loops are those of the textbook routine, reordered so that they walk rows; every entry gets
// the same operations in the same order, so the results are the same bits.
void tred2(TarrayDD& a, int n, TarrayD& d, TarrayD& e, bool vectors) {
    TarrayD g(static_cast<size_t>(std::max(n, 0)) + 1, 0.0);
    for (int i = n; i >= 2; --i) {
        if (nlstoprequested())
            return;
        const int l = i - 1;
        double h = 0;
        if (l > 1) {
            double scale = 0;
            for (int k = 1; k <= l; ++k)
                scale += std::abs(a[i][k]);
            if (scale == 0) {
                e[i] = a[i][l];
            } else {
                for (int k = 1; k <= l; ++k) {
                    a[i][k] /= scale;
                    h += a[i][k] * a[i][k];
                }
                double f = a[i][l];
                const double gi = -signof(std::sqrt(h), f);
                e[i] = scale * gi;
                h -= f * gi;
                a[i][l] = f - gi;
                for (int j = 1; j <= l; ++j)
                    a[j][i] = a[i][j] / h;
                reductionproducts(a, i, l, g.data());
                f = 0;
                for (int j = 1; j <= l; ++j) {
                    e[j] = g[j] / h;
                    f += e[j] * a[i][j];
                }
                reductionupdate(a, i, l, e, f / (h + h));
            }
        } else {
            e[i] = a[i][l];
        }
        d[i] = h;
    }
    if (n < 1)
        return;
    d[1] = 0;
    e[1] = 0;
    if (!vectors) {
        for (int i = 1; i <= n; ++i)
            d[i] = a[i][i];
        return;
    }
    // The diagonal of the tridiagonal form, before the accumulation replaces it.
    TarrayD diagonal(static_cast<size_t>(n) + 1, 0.0);
    for (int i = 1; i <= n; ++i)
        diagonal[i] = a[i][i];
    if (!accumulate(a, n, d))
        return;
    for (int i = 1; i <= n; ++i)
        d[i] = diagonal[i];
}

namespace {

// The rotations of the QL iteration depend on d and e alone: they are recorded and applied to z
// later, each to the columns i and i + 1 of every row (z[k][i + 1] := s·z[k][i] + c·z[k][i + 1],
// z[k][i] := c·z[k][i] - s·z[k][i + 1]), in the order in which they were made. Applied to a block
// of rows at a time, held column by column, the block stays in a core's own cache while the list
// passes over it; every entry gets the operations of the textbook loop, so the same bits.
struct Tqlrotation {
    int i;
    double s, c;
};
constexpr int QLBLOCK = 16;
constexpr size_t QLRECORDED = 1 << 18;

// A chain of rotations (i, i - 1, i - 2, ...) hands the new column i on to the next rotation in
// registers.
static_assert(QLBLOCK == 16 && ACCBLOCK == 16);

__attribute__((target_clones("avx2", "default"))) void applyqlrotations(const Tqlrotation* r, size_t count,
                                                                        double* zb) {
    Tvector4 k0 = {}, k1 = {}, k2 = {}, k3 = {};
    int carried = -1; // the column whose new entries are in k0..k3, not yet stored
    const auto store = [&](int i) {
        Tvector4* x = reinterpret_cast<Tvector4*>(zb + static_cast<size_t>(i) * QLBLOCK);
        x[0] = k0;
        x[1] = k1;
        x[2] = k2;
        x[3] = k3;
    };
    for (size_t t = 0; t < count; ++t) {
        const int i = r[t].i;
        const double sv = r[t].s, cv = r[t].c;
        const Tvector4 s = {sv, sv, sv, sv};
        const Tvector4 c = {cv, cv, cv, cv};
        Tvector4* x = reinterpret_cast<Tvector4*>(zb + static_cast<size_t>(i) * QLBLOCK);
        Tvector4* y = x + 4;
        Tvector4 f0, f1, f2, f3;
        if (carried == i + 1) {
            f0 = k0;
            f1 = k1;
            f2 = k2;
            f3 = k3;
        } else {
            if (carried >= 0)
                store(carried);
            f0 = y[0];
            f1 = y[1];
            f2 = y[2];
            f3 = y[3];
        }
        const Tvector4 x0 = x[0], x1 = x[1], x2 = x[2], x3 = x[3];
        y[0] = s * x0 + c * f0;
        y[1] = s * x1 + c * f1;
        y[2] = s * x2 + c * f2;
        y[3] = s * x3 + c * f3;
        k0 = c * x0 - s * f0;
        k1 = c * x1 - s * f1;
        k2 = c * x2 - s * f2;
        k3 = c * x3 - s * f3;
        carried = i;
    }
    if (carried >= 0)
        store(carried);
}

void applyqlrotations(const std::vector<Tqlrotation>& rotations, int n, TarrayDD& z, std::vector<double>& zb) {
    if (rotations.empty() || z.empty())
        return;
    int lo = n, hi = 1; // the columns the rotations touch
    for (const Tqlrotation& r : rotations) {
        lo = std::min(lo, r.i);
        hi = std::max(hi, r.i + 1);
    }
    zb.resize(static_cast<size_t>(n + 1) * QLBLOCK);
    for (int k0 = 1; k0 <= n; k0 += QLBLOCK) {
        const int rows = std::min(QLBLOCK, n - k0 + 1);
        for (int b = 0; b < rows; ++b) {
            const double* row = z[static_cast<size_t>(k0 + b)].data();
            for (int i = lo; i <= hi; ++i)
                zb[static_cast<size_t>(i) * QLBLOCK + b] = row[i];
        }
        for (int b = rows; b < QLBLOCK; ++b)
            for (int i = lo; i <= hi; ++i)
                zb[static_cast<size_t>(i) * QLBLOCK + b] = 0;
        applyqlrotations(rotations.data(), rotations.size(), zb.data());
        for (int b = 0; b < rows; ++b) {
            double* row = z[static_cast<size_t>(k0 + b)].data();
            for (int i = lo; i <= hi; ++i)
                row[i] = zb[static_cast<size_t>(i) * QLBLOCK + b];
        }
    }
}

} // namespace

namespace {

enum class Tqlend { done, stopped, stalled };

// tqli's iteration. With relative set, an off-diagonal entry also counts as negligible when it is
// below the rounding of the tridiagonal matrix's largest row, |e| <= eps·max(|d| + |e|): the test
// on the two neighbouring diagonal entries alone never passes among eigenvalues that are zero to
// rounding (a matrix of low rank), where the iteration then goes on for ever. The message on a
// stall is shown only when report is set.
Tqlend tqlirun(TarrayD& d, TarrayD& e, int n, TarrayDD& z, bool relative, bool report) {
    if (n < 1)
        return Tqlend::done;
    for (int i = 2; i <= n; ++i)
        e[i - 1] = e[i];
    e[n] = 0;
    double size = 0; // the largest |d| + |e| of a row
    if (relative)
        for (int i = 1; i <= n; ++i)
            size = std::max(size, std::abs(d[i]) + std::abs(e[i]));
    const double negligible = std::numeric_limits<double>::epsilon() * size;
    const bool vectors = !z.empty();
    std::vector<Tqlrotation> rotations;
    std::vector<double> zb;
    if (vectors)
        rotations.reserve(std::min(QLRECORDED, static_cast<size_t>(n) * n));
    const auto flush = [&] {
        applyqlrotations(rotations, n, z, zb);
        rotations.clear();
    };
    for (int l = 1; l <= n; ++l) {
        int iter = 0;
        int m;
        do {
            for (m = l; m <= n - 1; ++m) {
                const double dd = std::abs(d[m]) + std::abs(d[m + 1]);
                if (std::abs(e[m]) + dd == dd || (relative && std::abs(e[m]) <= negligible))
                    break;
            }
            if (m != l) {
                if (nlstoprequested()) {
                    flush();
                    return Tqlend::stopped;
                }
                if (iter == 100000) {
                    flush();
                    if (report)
                        nlmessage("Eigenanalysis did not converge");
                    return Tqlend::stalled;
                }
                ++iter;
                if (vectors && rotations.size() + static_cast<size_t>(m - l) > QLRECORDED)
                    flush();
                double g = (d[l + 1] - d[l]) / (2 * e[l]);
                double r = std::sqrt(g * g + 1);
                g = d[m] - d[l] + e[l] / (g + signof(r, g));
                double s = 1, c = 1, p = 0;
                bool underflow = false;
                for (int i = m - 1; i >= l; --i) {
                    const double f = s * e[i];
                    const double b = c * e[i];
                    r = std::sqrt(f * f + g * g);
                    e[i + 1] = r;
                    if (r < 1e-20) {
                        d[i + 1] -= p;
                        e[m] = 0;
                        underflow = true;
                        break;
                    }
                    s = f / r;
                    c = g / r;
                    g = d[i + 1] - p;
                    r = (d[i] - g) * s + 2 * c * b;
                    p = s * r;
                    d[i + 1] = g + p;
                    g = c * r - b;
                    if (vectors)
                        rotations.push_back({i, s, c});
                }
                if (underflow)
                    continue;
                d[l] -= p;
                e[l] = g;
                e[m] = 0;
            }
        } while (m != l);
    }
    flush();
    return Tqlend::done;
}

// tqli; where the iteration stalls (a matrix of low rank: many eigenvalues zero to rounding), it
// starts again from the same tridiagonal matrix with off-diagonal entries below the matrix's
// rounding taken as negligible. Every matrix that converges without the restart gets tqli's bits.
bool tqlirestarting(TarrayD& d, TarrayD& e, int n, TarrayDD& z) {
    const TarrayD d0 = d, e0 = e;
    const TarrayDD z0 = z;
    Tqlend end = tqlirun(d, e, n, z, false, false);
    if (end == Tqlend::stalled) {
        d = d0;
        e = e0;
        z = z0;
        end = tqlirun(d, e, n, z, true, true);
    }
    return end == Tqlend::done;
}

} // namespace

bool tqli(TarrayD& d, TarrayD& e, int n, TarrayDD& z) { return tqlirun(d, e, n, z, false, true) == Tqlend::done; }

bool eigen(TarrayDD& a, int n, TarrayD& d, TarrayDD& v, int& /*nrot*/) {
    d.resize(static_cast<size_t>(std::max(n, 0) + 1));
    TarrayD e(static_cast<size_t>(std::max(n, 0) + 1), 0.0);
    tred2(a, n, d, e);
    const bool converged = tqlirestarting(d, e, n, a);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            v[i][j] = a[i][j];
    return converged;
}

bool eigen(TarrayDD& a, int n, TarrayD& d, TarrayDD& v) {
    int nrot = 0;
    return eigen(a, n, d, v, nrot);
}

bool eigenvalues(TarrayDD& a, int n, TarrayD& d) {
    d.resize(static_cast<size_t>(std::max(n, 0) + 1));
    TarrayD e(static_cast<size_t>(std::max(n, 0) + 1), 0.0);
    tred2(a, n, d, e, false);
    TarrayDD none;
    return tqlirestarting(d, e, n, none);
}

void eigsrt(TarrayD& d, TarrayDD& v, int n) { eigsrt(d, v, n, n); }

void eigsrt(TarrayD& d, TarrayDD& v, int n, int rows) {
    for (int i = 1; i < n; ++i) {
        int k = i;
        double p = d[i];
        for (int j = i + 1; j <= n; ++j)
            if (d[j] >= p) {
                k = j;
                p = d[j];
            }
        if (k != i) {
            d[k] = d[i];
            d[i] = p;
            for (int j = 1; j <= rows; ++j)
                std::swap(v[j][i], v[j][k]);
        }
    }
}

void jacobi(TarrayDD& a, int n, TarrayD& d, TarrayDD& v, int& nrot, bool keepalive) {
    bool degenerate = n <= 0;
    if (!degenerate) {
        degenerate = true;
        for (int i = 1; i <= n && degenerate; ++i)
            for (int j = 1; j <= n; ++j)
                if (a[i][j] != a[1][1]) {
                    degenerate = false;
                    break;
                }
    }
    if (degenerate) {
        nlmessage("Degenerate input matrix for eigenanalysis - aborting");
        return;
    }
    // The rotations work on the upper triangle of one contiguous copy S of a (0-based, row-major)
    // and on the eigenvectors held as the rows of vt, so that the rotation of the eigenvectors runs
    // along two rows. Every entry gets exactly the arithmetic of the textbook loops; a and v receive
    // the results at the end.
    const size_t N = static_cast<size_t>(n);
    std::vector<double> S(N * N), vt(N * N, 0.0);
    for (size_t i = 0; i < N; ++i) {
        for (size_t j = i; j < N; ++j)
            S[i * N + j] = a[i + 1][j + 1];
        vt[i * N + i] = 1;
    }
    // b holds the eigenvalue estimates at the start of a sweep and z the sum of the sweep's
    // corrections; d is refreshed from them after every sweep.
    TarrayD b(N + 1), z(N + 1, 0.0);
    for (int p = 1; p <= n; ++p)
        b[p] = d[p] = a[p][p];
    std::unique_ptr<Tjacobivectors> later;
    if (n >= JACOBITHREADED && std::thread::hardware_concurrency() > 1)
        later = std::make_unique<Tjacobivectors>(vt, N);
    const auto finish = [&] {
        if (later) {
            later->flush();
            later->wait();
        }
        for (size_t i = 0; i < N; ++i)
            for (size_t j = i + 1; j < N; ++j)
                a[i + 1][j + 1] = S[i * N + j];
        for (size_t p = 0; p < N; ++p)
            for (size_t j = 0; j < N; ++j)
                v[j + 1][p + 1] = vt[p * N + j];
    };
    nrot = 0;
    for (int sweep = 1; sweep <= 50; ++sweep) {
        if (keepalive)
            nlkeepalive();
        double sm = 0;
        for (size_t p = 0; p + 1 < N; ++p) {
            const double* row = &S[p * N];
            for (size_t q = p + 1; q < N; ++q)
                sm += std::abs(row[q]);
        }
        if (sm == 0) {
            finish();
            return;
        }
        const double tresh = sweep < 4 ? 0.2 * sm / (static_cast<double>(n) * n) : 0.0;
        for (size_t p = 0; p + 1 < N; ++p) {
            double* Sp = &S[p * N];
            for (size_t q = p + 1; q < N; ++q) {
                const double apq = Sp[q];
                const double g = 100 * std::abs(apq);
                if (sweep > 4 && g <= jacobitiny * std::abs(d[p + 1]) && g <= jacobitiny * std::abs(d[q + 1])) {
                    Sp[q] = 0;
                } else if (std::abs(apq) > tresh) {
                    double h = d[q + 1] - d[p + 1];
                    double t;
                    if (g <= jacobitiny * std::abs(h)) {
                        t = apq / h;
                    } else {
                        const double theta = 0.5 * h / apq;
                        t = 1 / (std::abs(theta) + std::sqrt(1 + theta * theta));
                        if (theta < 0)
                            t = -t;
                    }
                    const double c = 1 / std::sqrt(1 + t * t);
                    const double s = t * c;
                    const double tau = s / (1 + c);
                    h = t * apq;
                    z[p + 1] -= h;
                    z[q + 1] += h;
                    d[p + 1] -= h;
                    d[q + 1] += h;
                    Sp[q] = 0;
                    for (size_t j = 0; j < p; ++j)
                        rotate(S[j * N + p], S[j * N + q], s, tau);
                    for (size_t j = p + 1; j < q; ++j)
                        rotate(Sp[j], S[j * N + q], s, tau);
                    rotaterows(Sp + q + 1, &S[q * N] + q + 1, N - q - 1, s, tau);
                    if (later)
                        later->add(p, q, s, tau);
                    else
                        rotaterows(&vt[p * N], &vt[q * N], N, s, tau);
                    ++nrot;
                }
            }
        }
        for (int p = 1; p <= n; ++p) {
            b[p] += z[p];
            d[p] = b[p];
            z[p] = 0;
        }
        if (later)
            later->flush();
    }
    finish();
    nlmessage("Jacobi did not converge");
}

void jacobisorted(TarrayDD& a, int n, TarrayD& d, TarrayDD& v) {
    d.assign(static_cast<size_t>(n > 0 ? n + 1 : 1), 0.0);
    v = makematrix(n, n);
    int nrot = 0;
    jacobi(a, n, d, v, nrot, false);
    eigsrt(d, v, n);
}

namespace {

// Up to this order symmetriceigen rotates (a few hundredths of a millisecond; exact zeros where the
// rotations give them).
constexpr int JACOBIORDER = 16;

// Whether every entry of a[1..n][1..n] equals a[1][1] (or n <= 0): jacobi's refusal.
bool degenerate(const TarrayDD& a, int n) {
    if (n <= 0)
        return true;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            if (a[i][j] != a[1][1])
                return false;
    return true;
}

// While it lives, every period-th question for a stop request (tred2 and tqli ask at every step)
// also lets pending events run; the questions still reach the handler installed before.
class Tkeepalivesteps {
public:
    explicit Tkeepalivesteps(int period) {
        previous = setnlstophandler([this, period]() {
            if (++asked % period == 0)
                nlkeepalive();
            return previous ? previous() : false;
        });
    }
    ~Tkeepalivesteps() { setnlstophandler(std::move(previous)); }
    Tkeepalivesteps(const Tkeepalivesteps&) = delete;
    Tkeepalivesteps& operator=(const Tkeepalivesteps&) = delete;

private:
    TnlStopHandler previous;
    long asked = 0;
};

} // namespace

bool symmetriceigen(TarrayDD& a, int n, TarrayD& d, TarrayDD& v, bool keepalive) {
    if (degenerate(a, n)) {
        nlmessage("Degenerate input matrix for eigenanalysis - aborting");
        return false;
    }
    if (n <= JACOBIORDER) {
        int nrot = 0;
        jacobi(a, n, d, v, nrot, keepalive);
        return true;
    }
    if (keepalive)
        nlkeepalive();
    std::unique_ptr<Tkeepalivesteps> events;
    if (keepalive)
        events = std::make_unique<Tkeepalivesteps>(std::max(1, n / 4));
    // tred2 reads the lower triangle, jacobi the upper one. The matrix is scaled by a power of 2
    // (exactly) to a largest entry between 0.5 and 1, so that the absolute bound of tqli (1e-20)
    // means the same at every scale of the data.
    double largest = 0;
    for (int i = 1; i <= n; ++i)
        for (int j = i; j <= n; ++j)
            largest = std::max(largest, std::abs(a[i][j]));
    int exponent = 0;
    if (std::isfinite(largest) && largest > 0)
        std::frexp(largest, &exponent);
    const double down = std::ldexp(1.0, -exponent), up = std::ldexp(1.0, exponent);
    for (int i = 1; i <= n; ++i)
        for (int j = i; j <= n; ++j)
            a[j][i] = a[i][j] = a[i][j] * down;
    TarrayD dd(static_cast<size_t>(n) + 1, 0.0), e(static_cast<size_t>(n) + 1, 0.0);
    tred2(a, n, dd, e);
    const bool converged = tqlirestarting(dd, e, n, a);
    for (int i = 1; i <= n; ++i) {
        d[i] = dd[i] * up;
        for (int j = 1; j <= n; ++j)
            v[i][j] = a[i][j];
    }
    return converged;
}
