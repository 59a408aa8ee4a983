/*
 * Fits a calibration by weighted averaging partial least squares and tests it by leaving out each
 * modern sample in turn. computepls builds the components one after another: site values give
 * taxon scores, these give site scores, and the residuals of a regression on the components so far
 * start the next one. It ends with one coefficient per taxon, which waplspredict averages by
 * abundance. wapls runs this once on all samples and then once per omitted sample in parallel. The
 * data must have passed waplscheck, because row totals are used as divisors.
 */
#include "analyses/multivariate_tests/wapls.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "analyses/multivariate_tests/mat.h"
#include "numlib/linalg.h"
#include "numlib/messages.h"
#include "numlib/parallel.h"

std::string waplscheck(const Tmyarray& a, int nmod, int npal) {
    const int ntax = a.numcolumns - 1;
    // Missing cells are looked for first because MISSING is an ordinary number that would
    // otherwise enter the sums below.
    for (int i = 1; i <= nmod + npal; ++i)
        for (int k = 2; k <= a.numcolumns; ++k)
            if (a.arr[static_cast<size_t>(i)][static_cast<size_t>(k)] == MISSING)
                return "Missing values not supported";
    // Only modern rows need a non-zero total, since computepls divides by it. A downcore row of
    // zeros is accepted and gets a missing reconstruction from waplspredict.
    for (int i = 1; i <= nmod; ++i) {
        double sum = 0;
        for (int k = 2; k <= a.numcolumns; ++k)
            sum += a.arr[static_cast<size_t>(i)][static_cast<size_t>(k)];
        if (sum == 0)
            return "Row " + a.rownames[static_cast<size_t>(i - 1)] + " has zero total";
    }
    // Names count from 0 and column 1 is the environmental value, so taxon 1 is table column 2 and
    // its name is colnames[1].
    for (int k = 1; k <= ntax; ++k) {
        double sum = 0;
        for (int i = 1; i <= nmod; ++i)
            sum += a.arr[static_cast<size_t>(i)][static_cast<size_t>(k) + 1];
        if (sum == 0)
            return "Column " + a.colnames[static_cast<size_t>(k)] + " has zero total";
    }
    return "";
}

namespace {

// r_i := Σ_k Y[i][k] u[k] / R[i] for the training rows, four rows at a time (four independent sums,
// each in taxon order).
void waplssitescores(const TarrayDD& Y, const std::vector<int>& train, const TarrayD& u, const TarrayD& R, int ntax,
                     TarrayD& r) {
    const double* uk = u.data();
    size_t t = 0;
    // With 10 training rows this loop handles two groups of four and the loop after it the last
    // two. Only rows listed in train are written, so the omitted sample keeps its score of 0.
    for (; t + 4 <= train.size(); t += 4) {
        const double *y0 = Y[static_cast<size_t>(train[t])].data(), *y1 = Y[static_cast<size_t>(train[t + 1])].data(),
                     *y2 = Y[static_cast<size_t>(train[t + 2])].data(),
                     *y3 = Y[static_cast<size_t>(train[t + 3])].data();
        double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        for (int k = 1; k <= ntax; ++k) {
            s0 += y0[k] * uk[k];
            s1 += y1[k] * uk[k];
            s2 += y2[k] * uk[k];
            s3 += y3[k] * uk[k];
        }
        const double s[] = {s0, s1, s2, s3};
        for (size_t q = 0; q < 4; ++q)
            r[static_cast<size_t>(train[t + q])] = s[q] / R[static_cast<size_t>(train[t + q])];
    }
    for (; t < train.size(); ++t) {
        const double* y = Y[static_cast<size_t>(train[t])].data();
        double s = 0;
        for (int k = 1; k <= ntax; ++k)
            s += y[k] * uk[k];
        r[static_cast<size_t>(train[t])] = s / R[static_cast<size_t>(train[t])];
    }
}

} // namespace

bool computepls(const TarrayDD& Y, const TarrayD& x, int nmod, int ntax, int p, int leftout, Twaplsmodel& model,
                TarrayD* fitted) {
    const auto at = [](int i) { return static_cast<size_t>(i); };
    // Totals over the training samples.
    TarrayD R(at(nmod) + 1, 0.0), C(at(ntax) + 1, 0.0);
    double Q = 0, weighted = 0;
    for (int i = 1; i <= nmod; ++i) {
        const double* y = Y[at(i)].data();
        double s = 0;
        for (int k = 1; k <= ntax; ++k)
            s += y[k];
        // The row total is stored for every sample, but an omitted sample adds nothing to the
        // taxon totals, to Q or to the weighted mean.
        R[at(i)] = s;
        if (i == leftout)
            continue;
        double* c = C.data();
        for (int k = 1; k <= ntax; ++k)
            c[k] += y[k];
        Q += s;
        weighted += s * x[at(i)];
    }
    // Samples with totals 10 and 30 and values 4 and 8 give m = (40 + 240) / 40 = 7. The fit works
    // on deviations from m, and m is added back to fitted values and predictions.
    const double m = weighted / Q;
    model.temp_bias = m;
    // A taxon found only in the omitted sample has a training total of 0. The flag keeps it out of
    // the division by C below and out of waplspredict.
    model.used.assign(at(ntax) + 1, 0);
    for (int k = 1; k <= ntax; ++k)
        model.used[at(k)] = C[at(k)] != 0;
    model.allu = makematrix(p, ntax);
    model.allr = makematrix(p, nmod);
    TarrayD z(at(nmod) + 1, 0.0), r(at(nmod) + 1, 0.0), f(at(nmod) + 1, 0.0);
    std::vector<int> train;
    train.reserve(at(nmod));
    for (int i = 1; i <= nmod; ++i)
        if (i != leftout)
            train.push_back(i);
    // z keeps the centred values as the regression target throughout, while r starts equal to it
    // and is overwritten in each pass.
    for (int i = 1; i <= nmod; ++i)
        if (i != leftout)
            z[at(i)] = r[at(i)] = x[at(i)] - m;
    TarrayD beta;
    for (int c = 1; c <= p; ++c) {
        // Taxon scores: weighted averages of the site scores (the left-out site has r = 0).
        TarrayD& u = model.allu[at(c)];
        for (int i = 1; i <= nmod; ++i) {
            const double ri = r[at(i)];
            if (ri == 0)
                continue;
            const double* y = Y[at(i)].data();
            for (int k = 1; k <= ntax; ++k)
                u[at(k)] += y[k] * ri;
        }
        for (int k = 1; k <= ntax; ++k)
            u[at(k)] = model.used[at(k)] ? u[at(k)] / C[at(k)] : 0.0;
        // Site scores: weighted averages of the taxon scores.
        waplssitescores(Y, train, u, R, ntax, r);
        // Orthogonal to the earlier components in the abundance-weighted sense.
        for (int e = 1; e < c; ++e) {
            const TarrayD& se = model.allr[at(e)];
            double phi = 0;
            for (int i = 1; i <= nmod; ++i)
                if (i != leftout)
                    phi += R[at(i)] * r[at(i)] * se[at(i)];
            phi /= Q;
            for (int i = 1; i <= nmod; ++i)
                if (i != leftout)
                    r[at(i)] -= phi * se[at(i)];
        }
        // A copy is kept because r is replaced by residuals at the end of the pass, while later
        // passes still need these scores.
        model.allr[at(c)] = r;
        // Weighted regression of z on 1, s[1], ..., s[c].
        const int n = c + 1;
        TarrayDD A = makematrix(n, n), none = makematrix(n, 0);
        TarrayD v(at(n) + 1, 0.0), row(at(n) + 1, 0.0);
        for (int i = 1; i <= nmod; ++i) {
            if (i == leftout)
                continue;
            row[1] = 1;
            for (int e = 1; e <= c; ++e)
                row[at(e) + 1] = model.allr[at(e)][at(i)];
            const double w = R[at(i)];
            for (int a = 1; a <= n; ++a) {
                v[at(a)] += w * row[at(a)] * z[at(i)];
                for (int b = 1; b <= n; ++b)
                    A[at(a)][at(b)] += w * row[at(a)] * row[at(b)];
            }
        }
        // Dividing both sides by Q leaves the solution unchanged and turns the sums into weighted
        // means; A[1][1] becomes 1 apart from rounding.
        for (int a = 1; a <= n; ++a) {
            v[at(a)] /= Q;
            for (int b = 1; b <= n; ++b)
                A[at(a)][at(b)] /= Q;
        }
        int err = 0;
        // There are no right-hand sides: gaussj replaces A by its inverse, which is multiplied by
        // v below. A singular system ends the fit before h and the fitted values are written.
        gaussj(A, n, none, 0, err);
        if (err != 0)
            return false;
        beta.assign(at(n) + 1, 0.0);
        for (int a = 1; a <= n; ++a)
            for (int b = 1; b <= n; ++b)
                beta[at(a)] += A[at(a)][at(b)] * v[at(b)];
        // Fitted values; their residuals are the next component's site scores.
        for (int i = 1; i <= nmod; ++i) {
            if (i == leftout)
                continue;
            double fi = beta[1];
            for (int e = 1; e <= c; ++e)
                fi += beta[at(e) + 1] * model.allr[at(e)][at(i)];
            f[at(i)] = fi;
            r[at(i)] = z[at(i)] - fi;
        }
    }
    model.beta = beta;
    // One coefficient per taxon: the intercept plus each component's coefficient times the taxon
    // score. A taxon that is not used has scores of 0 and so gets the bare intercept, but
    // waplspredict skips it.
    model.h.assign(at(ntax) + 1, 0.0);
    for (int k = 1; k <= ntax; ++k) {
        double h = beta[1];
        for (int c = 1; c <= p; ++c)
            h += beta[at(c) + 1] * model.allu[at(c)][at(k)];
        model.h[at(k)] = h;
    }
    // f holds the values of the last pass, the regression on all p components, still as deviations
    // from m.
    if (fitted)
        for (int i = 1; i <= nmod; ++i)
            (*fitted)[at(i)] = i == leftout ? MISSING : f[at(i)] + m;
    return true;
}

double waplspredict(const Twaplsmodel& model, const TarrayD& y, int ntax) {
    // Abundances 2 and 6 with coefficients 1 and -1 and a mean of 7 give -4 / 8 + 7 = 6.5. The
    // divisor counts only taxa known to the model, so a sample without them has no prediction.
    double num = 0, den = 0;
    for (int k = 1; k <= ntax; ++k)
        if (model.used[static_cast<size_t>(k)]) {
            num += y[static_cast<size_t>(k)] * model.h[static_cast<size_t>(k)];
            den += y[static_cast<size_t>(k)];
        }
    return den == 0 ? MISSING : num / den + model.temp_bias;
}

namespace {

// Holds back the messages shown while it lives, from any thread, and shows the first one once when
// it goes.
class Twaplsmessages {
public:
    Twaplsmessages() {
        // The handler captures this, so the object must stay where it is; copying is therefore
        // disabled. The lock is needed because the parallel fits may report at the same time.
        previous = setnlmessagehandler([this](const std::string& text) {
            const std::lock_guard<std::mutex> lock(guard);
            if (first.empty())
                first = text;
        });
    }
    ~Twaplsmessages() {
        // The former handler goes back first, otherwise the message would be caught by this object
        // again instead of being shown.
        setnlmessagehandler(previous);
        if (!first.empty())
            nlmessage(first);
    }
    Twaplsmessages(const Twaplsmessages&) = delete;
    Twaplsmessages& operator=(const Twaplsmessages&) = delete;

private:
    TnlMessageHandler previous;
    std::mutex guard;
    std::string first;
};

} // namespace

Twaplsresult wapls(const TarrayDD& Y, const TarrayD& x, int nmod, const TarrayDD& pal, int npal, int ntax, int p) {
    Twaplsresult res;
    res.xhat.assign(static_cast<size_t>(nmod) + 1, MISSING);
    res.xpal.assign(static_cast<size_t>(npal) + 1, MISSING);
    res.crossval.assign(static_cast<size_t>(nmod) + 1, MISSING);
    {
        // The block ends this object's life after both the full fit and the parallel fits, so all
        // of them together show at most one message.
        const Twaplsmessages once;
        Twaplsmodel full;
        // Samples count from 1, so leftout = 0 matches none and the full model uses them all.
        res.fullok = computepls(Y, x, nmod, ntax, p, 0, full, &res.xhat);
        if (res.fullok)
            for (int j = 1; j <= npal; ++j)
                res.xpal[static_cast<size_t>(j)] = waplspredict(full, pal[static_cast<size_t>(j)], ntax);
        else
            res.xhat.assign(static_cast<size_t>(nmod) + 1, MISSING);
        // parallelfor counts from 0. Each turn has its own model and writes only its own element
        // of crossval, so the turns need no lock; a failed fit leaves that element missing.
        parallelfor(nmod, [&](int i0) {
            const int i = i0 + 1;
            Twaplsmodel model;
            if (computepls(Y, x, nmod, ntax, p, i, model, nullptr))
                res.crossval[static_cast<size_t>(i)] = waplspredict(model, Y[static_cast<size_t>(i)], ntax);
        });
    }
    res.rmse = calibrms(x, res.xhat, nmod);
    res.rmsep = calibrms(x, res.crossval, nmod);
    return res;
}
