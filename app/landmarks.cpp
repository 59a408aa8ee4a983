/*
 * Superimposes landmark configurations and computes shape coordinates on plain matrices.
 * procrustesfit drives the Procrustes part: it copies the 1-based matrix into flat 0-based
 * vectors, centres and scales them, runs the 2D or 3D iteration and writes back only after all of
 * it succeeded. Both iterations rest on orthogonalfit, which turns one configuration onto a
 * target, and they stop once a measure of misfit hardly improves. The Bookstein and rotation
 * functions are independent of this and change the matrix directly.
 */
#include "app/landmarks.h"

#include <cmath>
#include <numbers>

#include "numlib/linalg.h"
#include "numlib/svd.h"

namespace {

double sumsquares(const std::vector<double>& x) {
    double s = 0.0;
    for (double v : x)
        s += v * v;
    return s;
}

double dot(const std::vector<double>& x, const std::vector<double>& y) {
    double s = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
        s += x[i] * y[i];
    return s;
}

void scale(std::vector<double>& x, double f) {
    for (double& v : x)
        v *= f;
}

// The plain mean of the configurations.
std::vector<double> meanconfig(const Tconfigs& x) {
    std::vector<double> m(x.front().size(), 0.0);
    for (const auto& c : x)
        for (size_t j = 0; j < m.size(); ++j)
            m[j] += c[j];
    scale(m, 1.0 / static_cast<double>(x.size()));
    return m;
}

// The landmarks of all specimens pooled, turned onto their principal axes.
void rotatetomajoraxis(Tconfigs& x, int d) {
    const int k = static_cast<int>(x.front().size()) / d;
    const int total = static_cast<int>(x.size()) * k;
    // The arrays are used from index 1, hence total + 1 elements. Pooling gives one common turn
    // for all specimens, which keeps the fit between them; turning each by its own axes would undo
    // it. In 2D the third array stays empty.
    TarrayD p[3];
    for (int a = 0; a < d; ++a)
        p[a].assign(static_cast<size_t>(total + 1), 0.0);
    int idx = 0;
    for (const auto& c : x)
        for (int l = 0; l < k; ++l) {
            ++idx;
            for (int a = 0; a < d; ++a)
                p[a][static_cast<size_t>(idx)] = c[static_cast<size_t>(l * d + a)];
        }
    if (d == 2)
        alignpca2d(p[0], p[1], total);
    else
        alignpca3d(p[0], p[1], p[2], total);
    idx = 0;
    for (auto& c : x)
        for (int l = 0; l < k; ++l) {
            ++idx;
            for (int a = 0; a < d; ++a)
                c[static_cast<size_t>(l * d + a)] = p[a][static_cast<size_t>(idx)];
        }
}

} // namespace

std::string procrustesmessage(Tprocrustesstatus status) {
    switch (status) {
    case Tprocrustesstatus::TooSmall:
        return "At least 2 rows and 4 columns required";
    case Tprocrustesstatus::WrongColumns:
        return "Wrong number of columns";
    case Tprocrustesstatus::Missing:
        return "Missing values not supported";
    case Tprocrustesstatus::ZeroVariance:
        return "Zero variance in column";
    case Tprocrustesstatus::Done:
    case Tprocrustesstatus::SvdFailed:
        break;
    }
    return {};
}

// Works on copies that are swapped in at the end, so a failure leaves x and cs untouched. In 2D,
// (0, 0), (2, 0) is centred to (−1, 0), (1, 0), has size √2 and ends as about (−0.707, 0), (0.707,
// 0).
bool prepareconfigs(Tconfigs& x, int d, std::vector<double>& cs) {
    const size_t n = x.size();
    std::vector<double> sizes(n);
    Tconfigs centred = x;
    for (size_t i = 0; i < n; ++i) {
        auto& c = centred[i];
        const size_t k = c.size() / static_cast<size_t>(d);
        for (int a = 0; a < d; ++a) {
            double mean = 0.0;
            for (size_t l = 0; l < k; ++l)
                mean += c[l * static_cast<size_t>(d) + static_cast<size_t>(a)];
            mean /= static_cast<double>(k);
            for (size_t l = 0; l < k; ++l)
                c[l * static_cast<size_t>(d) + static_cast<size_t>(a)] -= mean;
        }
        sizes[i] = std::sqrt(sumsquares(c));
        // The negated test also catches a NaN size, which "<= 0.0" would let through.
        if (!(sizes[i] > 0.0))
            return false;
        scale(c, 1.0 / sizes[i]);
    }
    x.swap(centred);
    cs.swap(sizes);
    return true;
}

// Solves the orthogonal Procrustes problem: with B = targetᵀ·x = U·W·Vᵀ, the matrix H = V·Uᵀ
// minimises the squared distance between x·H and target. The determinant of H is not forced to +1,
// which is why reflections can occur. Nothing is centred here, so both arguments should already
// be. d may be at most 3, the size of the local buffers. If the decomposition fails, x is
// unchanged.
bool orthogonalfit(std::vector<double>& x, const std::vector<double>& target, int d) {
    const size_t k = x.size() / static_cast<size_t>(d);
    TarrayDD b = makematrix(d, d);
    for (size_t l = 0; l < k; ++l)
        for (int r = 0; r < d; ++r)
            for (int c = 0; c < d; ++c)
                b[static_cast<size_t>(r + 1)][static_cast<size_t>(c + 1)] +=
                    target[l * static_cast<size_t>(d) + static_cast<size_t>(r)] *
                    x[l * static_cast<size_t>(d) + static_cast<size_t>(c)];
    TarrayD w(static_cast<size_t>(d + 1), 0.0);
    TarrayDD v = makematrix(d, d);
    int err = 0;
    svdcmp(b, d, d, w, v, err, false);
    if (err)
        return false;
    // H = V·Uᵀ (b now holds U); each landmark's row vector is multiplied by H.
    double h[3][3] = {};
    for (int r = 0; r < d; ++r)
        for (int c = 0; c < d; ++c)
            for (int j = 0; j < d; ++j)
                h[r][c] += v[static_cast<size_t>(r + 1)][static_cast<size_t>(j + 1)] *
                           b[static_cast<size_t>(c + 1)][static_cast<size_t>(j + 1)];
    // The new coordinates are collected first, because each of them needs all the old coordinates
    // of the landmark.
    double row[3];
    for (size_t l = 0; l < k; ++l) {
        double* p = &x[l * static_cast<size_t>(d)];
        for (int c = 0; c < d; ++c) {
            row[c] = 0.0;
            for (int r = 0; r < d; ++r)
                row[c] += p[r] * h[r][c];
        }
        for (int c = 0; c < d; ++c)
            p[c] = row[c];
    }
    return true;
}

// Alternates rotation onto the mean with rescaling until n·(1 − ‖m‖²) changes by at most 0.0001.
// The starting mean comes from one pass onto the first configuration. Reaching 1000 rounds also
// ends the loop and still returns true; false comes only from a failed decomposition.
bool RohlfSliceLs2D(Tconfigs& x) {
    const size_t n = x.size();
    const double nd = static_cast<double>(n);
    std::vector<double> m = x.front();
    for (size_t i = 1; i < n; ++i)
        if (!orthogonalfit(x[i], m, 2))
            return false;
    m = meanconfig(x);
    double sprev = nd * (1.0 - sumsquares(m));
    std::vector<double> beta(n);
    for (int t = 1;; ++t) {
        for (auto& c : x)
            if (!orthogonalfit(c, m, 2))
                return false;
        m = meanconfig(x);
        const double q = sumsquares(m);
        // Each factor is measured against the same mean, so m may be rebuilt only after this loop.
        for (size_t i = 0; i < n; ++i) {
            beta[i] = std::sqrt(dot(x[i], m) / (sumsquares(x[i]) * q));
            scale(x[i], beta[i]);
        }
        std::fill(m.begin(), m.end(), 0.0);
        double betasum = 0.0;
        for (size_t i = 0; i < n; ++i) {
            betasum += beta[i];
            for (size_t j = 0; j < m.size(); ++j)
                m[j] += beta[i] * x[i][j];
        }
        scale(m, 1.0 / betasum);
        const double s = nd * (1.0 - sumsquares(m));
        if (std::fabs(sprev - s) <= 0.0001 || t == 1000)
            break;
        sprev = s;
    }
    return true;
}

// The identity needs one pass over the specimens instead of a loop over all pairs. For two
// one-coordinate configurations 1 and 3: 2·(1 + 9) − 4² = 4 = (1 − 3)².
double pairwisespread(const Tconfigs& x) {
    // Σ_{i<j} ‖X_i − X_j‖² = n·Σ‖X_i‖² − ‖ΣX_i‖².
    std::vector<double> total(x.front().size(), 0.0);
    double squares = 0.0;
    for (const auto& c : x) {
        squares += sumsquares(c);
        for (size_t j = 0; j < total.size(); ++j)
            total[j] += c[j];
    }
    return static_cast<double>(x.size()) * squares - sumsquares(total);
}

// Nests two loops: the inner one rotates until the pairwise spread falls by less than 0.1; the
// outer one then rescales and starts over until the spread after scaling also falls by less than
// 0.1. n must be at least 2, since each target divides by n − 1.
bool procrustes3d(Tconfigs& x) {
    const size_t n = x.size();
    const size_t len = x.front().size();
    const double big = 2147483647.0;
    double lprev = big;
    for (;;) {
        // Rotation: each specimen onto the mean of all others, with the running total kept up to
        // date as specimens are refitted.
        double dprev = big;
        for (;;) {
            std::vector<double> total(len, 0.0);
            for (const auto& c : x)
                for (size_t j = 0; j < len; ++j)
                    total[j] += c[j];
            std::vector<double> target(len);
            for (auto& c : x) {
                for (size_t j = 0; j < len; ++j)
                    target[j] = (total[j] - c[j]) / static_cast<double>(n - 1);
                for (size_t j = 0; j < len; ++j)
                    total[j] -= c[j];
                if (!orthogonalfit(c, target, 3))
                    return false;
                for (size_t j = 0; j < len; ++j)
                    total[j] += c[j];
            }
            const double dd = pairwisespread(x);
            const bool again = dprev - dd >= 0.1;
            dprev = dd;
            if (!again)
                break;
        }
        // Scaling by the dominant eigenvector of the specimens' correlation matrix R = Z·Zᵀ/(3k−1),
        // with Z the standardised coordinate vectors; R·φ is formed as Z·(Zᵀ·φ).
        const double count = static_cast<double>(len);
        Tconfigs z(n, std::vector<double>(len));
        for (size_t i = 0; i < n; ++i) {
            double mean = 0.0;
            for (double v : x[i])
                mean += v;
            mean /= count;
            double ss = 0.0;
            for (double v : x[i])
                ss += (v - mean) * (v - mean);
            // sd·√(count − 1) equals √ss, so each row of z gets length 1 and the diagonal of R is
            // 1.
            const double sd = std::sqrt(ss / (count - 1.0));
            // Every coordinate of a specimen lies in a vector read as all x, then all y, then all z;
            // the order does not change the correlation.
            for (size_t j = 0; j < len; ++j)
                z[i][j] = (x[i][j] - mean) / (sd * std::sqrt(count - 1.0));
        }
        // Power iteration: from equal weights, phi is multiplied by R and normalised until it
        // moves by less than 0.01 or 100 steps are done. Going through zt avoids building the n ×
        // n matrix.
        std::vector<double> phi(n, 1.0 / std::sqrt(static_cast<double>(n))), next(n), zt(len);
        for (int step = 0; step < 100; ++step) {
            std::fill(zt.begin(), zt.end(), 0.0);
            for (size_t i = 0; i < n; ++i)
                for (size_t j = 0; j < len; ++j)
                    zt[j] += z[i][j] * phi[i];
            double norm = 0.0;
            for (size_t i = 0; i < n; ++i) {
                next[i] = dot(z[i], zt);
                norm += next[i] * next[i];
            }
            norm = std::sqrt(norm);
            double change = 0.0;
            for (size_t i = 0; i < n; ++i) {
                next[i] /= norm;
                change += (next[i] - phi[i]) * (next[i] - phi[i]);
            }
            phi.swap(next);
            if (std::sqrt(change) < 0.01)
                break;
        }
        double t = 0.0;
        std::vector<double> sq(n);
        for (size_t i = 0; i < n; ++i) {
            sq[i] = sumsquares(x[i]);
            t += sq[i];
        }
        // A specimen's new sum of squares is phi²·t. As phi has length 1, the total t is kept and
        // only shared out anew: t = 2 and phi = (0.6, 0.8) give 0.72 and 1.28.
        for (size_t i = 0; i < n; ++i)
            scale(x[i], phi[i] * std::sqrt(t / sq[i]));
        const double l = pairwisespread(x);
        const bool again = lprev - l >= 0.1;
        lprev = l;
        if (!again)
            break;
    }
    return true;
}

// The fit runs on the copy x; a and cs are written only after the last step that can fail.
// options.dims must be 2 or 3.
Tprocrustesstatus procrustesfit(TarrayDD& a, int n, int m, const Tprocrustesoptions& options, TarrayD& cs) {
    const int d = options.dims;
    if (n < 2 || m < 4)
        return Tprocrustesstatus::TooSmall;
    // Multiplying back reveals a remainder lost by the integer division: m = 7 in 2D gives k = 3,
    // and 6 ≠ 7.
    const int k = m / d;
    if (k * d != m)
        return Tprocrustesstatus::WrongColumns;
    Tconfigs x(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(m)));
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= m; ++j) {
            const double v = a[static_cast<size_t>(i)][static_cast<size_t>(j)];
            if (ismissing(v))
                return Tprocrustesstatus::Missing;
            x[static_cast<size_t>(i - 1)][static_cast<size_t>(j - 1)] = v;
        }
    std::vector<double> sizes;
    if (!prepareconfigs(x, d, sizes))
        return Tprocrustesstatus::ZeroVariance;
    if (!(d == 2 ? RohlfSliceLs2D(x) : procrustes3d(x)))
        return Tprocrustesstatus::SvdFailed;
    if (options.majoraxis)
        rotatetomajoraxis(x, d);
    // Both fits rescale the specimens, so the current size is no longer 1 and has to be divided
    // out before the stored one is applied.
    if (options.keepsize)
        for (size_t i = 0; i < x.size(); ++i)
            scale(x[i], sizes[i] / std::sqrt(sumsquares(x[i])));
    cs.assign(static_cast<size_t>(n + 1), 0.0);
    for (int i = 1; i <= n; ++i) {
        cs[static_cast<size_t>(i)] = sizes[static_cast<size_t>(i - 1)];
        for (int j = 1; j <= m; ++j)
            a[static_cast<size_t>(i)][static_cast<size_t>(j)] =
                x[static_cast<size_t>(i - 1)][static_cast<size_t>(j - 1)];
    }
    return Tprocrustesstatus::Done;
}

// Shifts, turns and scales each row so that landmark 1 lands on (0, 0) and landmark 2 on (1, 0).
// With these at (1, 1) and (3, 1), a third landmark (2, 3) becomes (0.5, 1). m must be at least 4;
// an odd last column is left alone.
int booksteinfit(TarrayDD& a, int n, int m) {
    const int k = m / 2;
    // All baselines are checked before any row is changed, so that a failure leaves the matrix
    // whole.
    for (int i = 1; i <= n; ++i) {
        const TarrayD& r = a[static_cast<size_t>(i)];
        const double bx = r[3] - r[1], by = r[4] - r[2];
        if (bx * bx + by * by == 0.0)
            return i;
    }
    for (int i = 1; i <= n; ++i) {
        TarrayD& r = a[static_cast<size_t>(i)];
        // Taken before the loop, since j = 1 and j = 2 overwrite the baseline landmarks that the
        // later ones still need.
        const double x1 = r[1], y1 = r[2];
        const double bx = r[3] - x1, by = r[4] - y1;
        const double d2 = bx * bx + by * by;
        for (int j = 1; j <= k; ++j) {
            const double x = r[static_cast<size_t>(2 * j - 1)] - x1, y = r[static_cast<size_t>(2 * j)] - y1;
            r[static_cast<size_t>(2 * j - 1)] = (x * bx + y * by) / d2;
            r[static_cast<size_t>(2 * j)] = (y * bx - x * by) / d2;
        }
    }
    return 0;
}

// One centroid serves all rows, so specimens keep their positions relative to each other, and the
// result stays centred on the origin. The flip acts after the rotation. With centroid (2, 2), the
// point (3, 2) goes to (0, 1) under Minus90, and TopBottom then makes it (0, −1).
void landtransform(TarrayDD& a, int n, int m, Tlandrotation rotation, double angle, Tlandflip flip) {
    const int k = m / 2;
    if (n < 1 || k < 1)
        return;
    // The centroid needs a pass of its own, because the second loop overwrites the coordinates it
    // is made from.
    double cx = 0.0, cy = 0.0;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= k; ++j) {
            cx += a[static_cast<size_t>(i)][static_cast<size_t>(2 * j - 1)];
            cy += a[static_cast<size_t>(i)][static_cast<size_t>(2 * j)];
        }
    cx /= static_cast<double>(n) * k;
    cy /= static_cast<double>(n) * k;
    const double rad = angle * std::numbers::pi / 180.0;
    const double c = std::cos(rad), s = std::sin(rad);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= k; ++j) {
            double& px = a[static_cast<size_t>(i)][static_cast<size_t>(2 * j - 1)];
            double& py = a[static_cast<size_t>(i)][static_cast<size_t>(2 * j)];
            const double dx = px - cx, dy = py - cy;
            double x = dx, y = dy;
            switch (rotation) {
            case Tlandrotation::None:
                break;
            case Tlandrotation::Minus90:
                x = -dy;
                y = dx;
                break;
            case Tlandrotation::Plus90:
                x = dy;
                y = -dx;
                break;
            case Tlandrotation::Half:
                x = -dx;
                y = -dy;
                break;
            case Tlandrotation::Arbitrary:
                x = dx * c - dy * s;
                y = dx * s + dy * c;
                break;
            }
            if (flip == Tlandflip::TopBottom)
                y = -y;
            else if (flip == Tlandflip::LeftRight)
                x = -x;
            px = x;
            py = y;
        }
}
