/*
 * Tests whether the rows of a matrix fit a multivariate normal distribution, by the Doornik-Hansen
 * omnibus test and by Mardia's skewness and kurtosis. multinormtests does not repeat the checks of
 * multinormcheck, so those have to pass first. It centres the data, derives covariance and
 * correlation from them and refuses degenerate matrices before anything is divided by their
 * variances or eigenvalues. Both tests then work from the same centred rows.
 */
#include "analyses/multivariate_tests/multinorm.h"

#include <cmath>

#include "analyses/multivariate_tests/mvcommon.h"
#include "numlib/distributions.h"
#include "numlib/eigen.h"
#include "numlib/linalg.h"

namespace {

// The working matrix: each group centred on its own means (rows without a group zero) or a copy,
// then every column centred on its mean over all rows.
TarrayDD centred(const TarrayDD& x, int n, int p, const TarrayI* group, int G) {
    TarrayDD c = makematrix(n, p);
    if (group) {
        TarrayI size(static_cast<size_t>(G + 1), 0);
        for (int k = 1; k <= n; ++k)
            if ((*group)[k] >= 1 && (*group)[k] <= G)
                ++size[(*group)[k]];
        const TarrayDD m = groupmeans(x, n, p, *group, G, size);
        for (int k = 1; k <= n; ++k) {
            const int g = (*group)[k];
            if (g >= 1 && g <= G)
                for (int j = 1; j <= p; ++j)
                    c[k][j] = x[k][j] - m[g][j];
        }
    } else {
        c = x;
    }
    // Group centring already brings the column means to 0 up to rounding; without groups this step
    // does the centring.
    const TarrayD mean = columnmeans(c, n, p);
    for (int k = 1; k <= n; ++k)
        for (int j = 1; j <= p; ++j)
            c[k][j] -= mean[j];
    return c;
}

// Mardia's b1,p = Σ_k Σ_l g_kl³/n² and b2,p = Σ_k g_kk²/n with g_kl = x_kᵀ S⁻¹ x_l, accumulated
// row by row (memory of order n·p, not n²).
void mardia(const TarrayDD& c, int n, int p, const TarrayDD& Sinv, double& b1p, double& b2p) {
    std::vector<double> flat(static_cast<size_t>(n) * static_cast<size_t>(p));
    for (int k = 1; k <= n; ++k)
        for (int j = 1; j <= p; ++j)
            flat[static_cast<size_t>(k - 1) * p + (j - 1)] = c[k][j];
    std::vector<double> z(static_cast<size_t>(p));
    double s3 = 0, s4 = 0;
    for (int k = 0; k < n; ++k) {
        const double* xk = &flat[static_cast<size_t>(k) * p];
        // z = S⁻¹ x_k is formed once per row, so each of the n products with x_l costs just p
        // multiplications.
        for (int i = 0; i < p; ++i) {
            double s = 0;
            for (int j = 0; j < p; ++j)
                s += Sinv[i + 1][j + 1] * xk[j];
            z[i] = s;
        }
        for (int l = 0; l < n; ++l) {
            const double* xl = &flat[static_cast<size_t>(l) * p];
            double g = 0;
            for (int j = 0; j < p; ++j)
                g += z[j] * xl[j];
            s3 += g * g * g;
            if (l == k)
                s4 += g * g;
        }
    }
    b1p = s3 / (static_cast<double>(n) * n);
    b2p = s4 / n;
}

} // namespace

std::string multinormcheck(const TarrayDD& x, int n, int p) {
    if (n <= 3 || p <= 1)
        return "At least 4 rows and 2 columns required";
    if (anymissing(x, n, p))
        return missingrefusal;
    return {};
}

// No mean is subtracted here, so the result is a covariance only if the columns of x are already
// centred, as centred leaves them.
void covar(const TarrayDD& x, int n, int p, TarrayDD& S) {
    S = makematrix(p, p);
    for (int i = 1; i <= p; ++i)
        for (int j = 1; j <= p; ++j) {
            double s = 0;
            for (int k = 1; k <= n; ++k)
                s += x[k][i] * x[k][j];
            S[i][j] = s / (n - 1);
        }
}

bool doornikhansen(double n, double sqrtb1, double b2, double& z1, double& z2, double& omega2) {
    const double b1 = sqrtb1 * sqrtb1;
    double beta = 3 * (n * n + 27 * n - 70) * (n + 1) * (n + 3) / ((n - 2) * (n + 5) * (n + 7) * (n + 9));
    if (beta < 1)
        beta = 1;
    // delta needs the logarithm of omega2 to be positive, hence omega2 > 1, which means beta > 3.
    // With n = 7 beta is 40320/13440 = 3 and omega2 is exactly 1, so the function returns false; n
    // = 8 gives a beta of about 3.14 and goes on.
    omega2 = std::sqrt(2 * (beta - 1)) - 1;
    if (omega2 <= 1)
        return false;
    const double delta = 1 / std::sqrt(std::log(std::sqrt(omega2)));
    const double y1 = sqrtb1 * std::sqrt((omega2 - 1) / 2 * (n + 1) * (n + 3) / (6 * n - 12));
    z1 = delta * std::log(y1 + std::sqrt(y1 * y1 + 1));
    const double D = (n - 3) * (n + 1) * (n * n + 15 * n - 4);
    const double a = (n - 2) * (n + 5) * (n + 7) * (n * n + 27 * n - 70) / (6 * D);
    const double c = (n - 7) * (n + 5) * (n + 7) * (n * n + 2 * n - 5) / (6 * D);
    const double k = (n + 5) * (n + 7) * (n * n * n + 37 * n * n + 11 * n - 313) / (12 * D);
    // alpha must be positive, since z2 divides by it and takes the root of 9 alpha.
    const double alpha = a + b1 * c;
    if (alpha <= 0)
        return false;
    const double chi = std::fabs(2 * k * (b2 - 1 - b1));
    z2 = (std::cbrt(chi / (2 * alpha)) - 1 + 1 / (9 * alpha)) * std::sqrt(9 * alpha);
    return true;
}

Tmultinormresult multinormtests(const TarrayDD& x, int n, int p, const TarrayI* group, int G) {
    Tmultinormresult r;
    const TarrayDD c = centred(x, n, p, group, G);
    TarrayDD S;
    covar(c, n, p, S);
    for (int j = 1; j <= p; ++j)
        if (std::fabs(S[j][j]) < 1e-30) {
            r.error = "Data contains column with zero variance";
            return r;
        }

    // Correlation matrix and its eigen decomposition.
    TarrayDD R = makematrix(p, p);
    for (int i = 1; i <= p; ++i)
        for (int j = 1; j <= p; ++j)
            R[i][j] = S[i][j] / (std::sqrt(S[i][i]) * std::sqrt(S[j][j]));
    TarrayD lambda;
    TarrayDD V;
    jacobisorted(R, p, lambda, V);
    // H divides by the root of each eigenvalue, so a nearly zero one stops the tests. If the third
    // is the first below 1e-10, the message suggests two axes.
    for (int i = 1; i <= p; ++i)
        if (lambda[i] < 1e-10) {
            r.error =
                "Data do not have full rank. Suggest run test on PCA scores, first " + std::to_string(i - 1) + " axes";
            return r;
        }

    // Doornik-Hansen: y = V·diag(1/√λ)·Vᵀ·diag(1/√S_jj)·x, then each transformed variable.
    TarrayDD H = makematrix(p, p);
    for (int i = 1; i <= p; ++i)
        for (int j = 1; j <= p; ++j) {
            double s = 0;
            for (int k = 1; k <= p; ++k)
                s += V[i][k] / std::sqrt(lambda[k]) * V[j][k];
            H[i][j] = s / std::sqrt(S[j][j]);
        }
    const double nn = n;
    r.omnibus = true;
    for (int i = 1; i <= p && r.omnibus; ++i) {
        double s2 = 0, s3 = 0, s4 = 0;
        for (int k = 1; k <= n; ++k) {
            double y = 0;
            for (int j = 1; j <= p; ++j)
                y += H[i][j] * c[k][j];
            s2 += y * y;
            s3 += y * y * y;
            s4 += y * y * y * y;
        }
        // Skewness and kurtosis are ratios in which the scale of y cancels, so the n - 1 in the
        // covariance has no effect on them. y needs no centring because c is centred.
        const double sqrtb1 = std::sqrt(nn) * s3 / std::pow(s2, 1.5);
        const double b2 = nn * s4 / (s2 * s2);
        double z1 = 0, z2 = 0, omega2 = 0;
        // A failure ends the loop and pEp is then not computed, but Mardia's tests still run.
        if (!doornikhansen(nn, sqrtb1, b2, z1, z2, omega2)) {
            r.messages.push_back("Omnibus test failed");
            r.omnibus = false;
        } else {
            r.Ep += z1 * z1 + z2 * z2;
        }
    }

    // gaussj turns Sinv into the inverse in place; the single column rhs just fills its right-hand
    // side argument.
    TarrayDD Sinv = S, rhs = makematrix(p, 1);
    int err = 0;
    gaussj(Sinv, p, rhs, 1, err);
    if (err) {
        r.error = "Singular covariance matrix";
        return r;
    }
    mardia(c, n, p, Sinv, r.b1p, r.b2p);
    // In exact arithmetic b1p cannot be negative, so this is rounding error and is replaced by a
    // small positive value.
    if (r.b1p < 0) {
        r.b1p = 0.0001;
        r.messages.push_back("Ill-conditioned data, p for skewness may be inaccurate");
    }
    const double pp = p;
    // The degrees of freedom are the number of distinct third-order moments: p = 2 gives 2 · 3 · 4
    // / 6 = 4.
    r.df = pp * (pp + 1) * (pp + 2) / 6;
    r.A = nn * r.b1p / 6;
    r.pA = gammq(r.df / 2, r.A / 2);
    const double C = (nn + 1) * (nn + 3) * (pp + 1) / (nn * ((nn + 1) * (pp + 1) - 6));
    r.Ac = nn * r.b1p * C / 6;
    r.pAc = gammq(r.df / 2, r.Ac / 2);
    r.z = (r.b2p - pp * (pp + 2)) / std::sqrt(8 * pp * (pp + 2) / nn);
    // Equals erfc(|z|/√2), the two-sided normal p value: z = 1.96 gives about 0.05.
    r.pz = 2 * (1 - 0.5 * erfcc(-std::fabs(r.z) / std::sqrt(2.0)));
    if (r.omnibus)
        r.pEp = gammq(pp, r.Ep / 2);
    return r;
}
