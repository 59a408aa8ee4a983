/*
 * Fits curve models by least squares. lmmin first evaluates the residuals at the start and gives
 * up if one is not finite; otherwise lmdif drives the fit, reaching modelresiduals through a
 * callback that carries the data in a Tlmcallback. Afterwards the residuals are evaluated once
 * more, so that the reported norm belongs to the returned parameters.
 */
#include "numlib/levenberg.h"

#include <cmath>
#include <vector>

#include <cminpack.h>

void modelresiduals(const double* par, int m, double* fvec, const TarrayD& x, const TarrayD& y, int& status, int code,
                    bool zero) {
    (void)status;
    if (code < 2 || code > 9)
        return;
    const double a = par[0], b = par[1];
    for (int i = 1; i <= m; ++i) {
        const double xi = x[static_cast<size_t>(i)];
        double f = 0;
        switch (code) {
        case 2:
            // With zero set par[2] is not read, so two parameters are enough here and in the next
            // case.
            f = a * std::pow(xi, b) + (zero ? 0.0 : par[2]);
            break;
        case 3:
            f = a * std::exp(b * xi) + (zero ? 0.0 : par[2]);
            break;
        case 4:
            f = a * (1 - b * std::exp(-par[2] * xi));
            break;
        case 5:
            f = a * xi / (xi + b);
            break;
        case 6:
            f = a / (b * std::exp(-par[2] * xi) + 1);
            break;
        case 7: {
            // Capped from above only, so that the doubled exponential cannot overflow.
            double t = par[2] * xi;
            if (t > 70)
                t = 70;
            // A negative b needs no lower cap: with b = -1 and t = 70, u is about -2.5e30 and f
            // becomes 0.
            double u = b * std::exp(t);
            if (u > 70)
                u = 70;
            f = a * std::exp(u);
            break;
        }
        case 8: {
            const double c = par[2];
            // The sign of c has no effect, since only its square enters.
            f = a * std::exp((xi - b) * (xi - b) / (-2 * c * c));
            break;
        }
        default: {
            const double d = par[3];
            // At xi = b the power is 1 and f lies midway between a and d: a = 10 and d = 2 give 6.
            f = d + (a - d) / (std::pow(b / xi, par[2]) + 1);
            break;
        }
        }
        fvec[i - 1] = y[static_cast<size_t>(i)] - f;
    }
}

namespace {

struct Tlmcallback {
    const TarrayD* x;
    const TarrayD* y;
    int code;
    bool zero;
    bool nonfinite = false;
};

int lmresidualcallback(void* p, int m, int n, const double* par, double* fvec, int iflag) {
    (void)n;
    (void)iflag;
    auto* cb = static_cast<Tlmcallback*>(p);
    int status = 0;
    modelresiduals(par, m, fvec, *cb->x, *cb->y, status, cb->code, cb->zero);
    for (int i = 0; i < m; ++i)
        if (!std::isfinite(fvec[i])) {
            // Recorded here as well as returned, so that lmmin can report lm_nonfinite whatever
            // code lmdif hands back.
            cb->nonfinite = true;
            return -1; // stops lmdif
        }
    return 0;
}

} // namespace

bool lmmin(int n_par, double* par, const TarrayD& x, const TarrayD& y, int m, int code, bool zero,
           const lm_control_struct& control, lm_status_struct& status, bool printflag) {
    (void)printflag;
    Tlmcallback cb{&x, &y, code, zero};
    // At least one element, so that data() can be passed on even when m is 0.
    std::vector<double> fvec(static_cast<size_t>(m > 0 ? m : 1), 0.0);
    status = lm_status_struct();
    if (m > 0 && n_par > 0) {
        int dummy = 0;
        modelresiduals(par, m, fvec.data(), x, y, dummy, code, zero);
        for (int i = 0; i < m; ++i)
            if (!std::isfinite(fvec[static_cast<size_t>(i)])) {
                status.info = lm_nonfinitestart;
                status.fnorm = NAN;
                return false;
            }
    }
    const int n = n_par;
    const size_t nn = static_cast<size_t>(n > 0 ? n : 1), mm = fvec.size();
    std::vector<double> diag(nn, 1.0), fjac(mm * nn, 0.0), qtf(nn, 0.0), wa1(nn), wa2(nn), wa3(nn), wa4(mm);
    std::vector<int> ipvt(nn, 0);
    int nfev = 0;
    // With maxcall 100 and three parameters the limit is 400 evaluations, as each
    // forward-difference Jacobian costs n of them.
    const int info =
        lmdif(lmresidualcallback, &cb, m, n, par, fvec.data(), control.ftol, control.xtol, control.gtol,
              control.maxcall * (n + 1), control.epsilon, diag.data(), 1, control.stepbound, 0, &nfev, fjac.data(),
              m > 0 ? m : 1, ipvt.data(), qtf.data(), wa1.data(), wa2.data(), wa3.data(), wa4.data());
    status.nfev = nfev;
    if (cb.nonfinite || info < 0) {
        status.info = lm_nonfinite;
        status.fnorm = NAN;
        return false;
    }
    status.info = info;
    // The residuals at the returned parameters (lmdif leaves those of its last accepted step).
    int dummy = 0;
    modelresiduals(par, m, fvec.data(), x, y, dummy, code, zero);
    double s = 0;
    for (int i = 0; i < m; ++i)
        s += fvec[static_cast<size_t>(i)] * fvec[static_cast<size_t>(i)];
    status.fnorm = std::sqrt(s);
    // Code 0, which lmdif gives for improper input such as fewer pairs than parameters, yields
    // false here.
    return lmusable(info);
}
