#include "numlib/eigen.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "numlib/messages.h"

namespace {

double signof(double x, double y) { return y >= 0 ? std::abs(x) : -std::abs(x); }

// Relative bound below which an off-diagonal entry counts as negligible against the diagonal.
constexpr double jacobitiny = 6e-8;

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

void tred2(TarrayDD& a, int n, TarrayD& d, TarrayD& e, bool vectors) {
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
                double g = -signof(std::sqrt(h), f);
                e[i] = scale * g;
                h -= f * g;
                a[i][l] = f - g;
                f = 0;
                for (int j = 1; j <= l; ++j) {
                    a[j][i] = a[i][j] / h;
                    g = 0;
                    for (int k = 1; k <= j; ++k)
                        g += a[j][k] * a[i][k];
                    for (int k = j + 1; k <= l; ++k)
                        g += a[k][j] * a[i][k];
                    e[j] = g / h;
                    f += e[j] * a[i][j];
                }
                const double hh = f / (h + h);
                for (int j = 1; j <= l; ++j) {
                    f = a[i][j];
                    g = e[j] - hh * f;
                    e[j] = g;
                    for (int k = 1; k <= j; ++k)
                        a[j][k] -= (f * e[k] + g * a[i][k]);
                }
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
    for (int i = 1; i <= n; ++i) {
        if (nlstoprequested())
            return;
        const int l = i - 1;
        if (d[i] != 0) {
            for (int j = 1; j <= l; ++j) {
                double g = 0;
                for (int k = 1; k <= l; ++k)
                    g += a[i][k] * a[k][j];
                for (int k = 1; k <= l; ++k)
                    a[k][j] -= g * a[k][i];
            }
        }
        d[i] = a[i][i];
        a[i][i] = 1;
        for (int j = 1; j <= l; ++j) {
            a[j][i] = 0;
            a[i][j] = 0;
        }
    }
}

bool tqli(TarrayD& d, TarrayD& e, int n, TarrayDD& z) {
    if (n < 1)
        return true;
    for (int i = 2; i <= n; ++i)
        e[i - 1] = e[i];
    e[n] = 0;
    for (int l = 1; l <= n; ++l) {
        int iter = 0;
        int m;
        do {
            for (m = l; m <= n - 1; ++m) {
                const double dd = std::abs(d[m]) + std::abs(d[m + 1]);
                if (std::abs(e[m]) + dd == dd)
                    break;
            }
            if (m != l) {
                if (nlstoprequested())
                    return false;
                if (iter == 100000) {
                    nlmessage("Eigenanalysis did not converge");
                    return false;
                }
                ++iter;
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
                    for (int k = 1; k <= n && !z.empty(); ++k) {
                        const double zf = z[k][i + 1];
                        z[k][i + 1] = s * z[k][i] + c * zf;
                        z[k][i] = c * z[k][i] - s * zf;
                    }
                }
                if (underflow)
                    continue;
                d[l] -= p;
                e[l] = g;
                e[m] = 0;
            }
        } while (m != l);
    }
    return true;
}

bool eigen(TarrayDD& a, int n, TarrayD& d, TarrayDD& v, int& /*nrot*/) {
    d.resize(static_cast<size_t>(std::max(n, 0) + 1));
    TarrayD e(static_cast<size_t>(std::max(n, 0) + 1), 0.0);
    tred2(a, n, d, e);
    const bool converged = tqli(d, e, n, a);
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
    return tqli(d, e, n, none);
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
