/*
 * Computes a canonical correspondence analysis and its permutation test. Counts become weighted
 * deviations from independence (Qb), which are regressed on the standardised environmental
 * variables; the eigenvalues of the fitted values' cross-products are the axes' eigenvalues.
 * ccaregression leaves its matrices in a work record, and either the M x M or the P x P eigen step
 * continues from there, so the regression has to run first. ccacompute stores the weights, Qb and
 * eigenvalues in its result, and ccapermutation repeats the regression against them with the
 * variables' rows shuffled.
 */
#include "analyses/ordination/cca.h"

#include <algorithm>
#include <cmath>

#include "analyses/ordination/pcaresample.h"
#include "numlib/eigen.h"
#include "numlib/messages.h"
#include "numlib/svd.h"

namespace cca {

namespace {

using constrained::Tcounts;

// A matrix that already has the right shape is kept, which spares the permutations an allocation
// per round. Its old contents stay too, so code that adds into it must clear it first.
void ccasize(TarrayDD& m, int rows, int cols) {
    if (static_cast<int>(m.size()) != rows + 1 || (rows > 0 && static_cast<int>(m[1].size()) != cols + 1))
        m = makematrix(rows, cols);
}

// Unlike the matrix form, this one resets the entries to 0, which the running sums in r.fi and
// w.colsum rely on.
void ccasize(TarrayD& v, int n) { v.assign(static_cast<size_t>(n) + 1, 0.0); }

enum class Tfit { done, zerosd, svdfailed };

// Steps 8 to 12: J standardised with the weights p_i into Xs (zerosd names the variable in
// zerovar), then Z = D^½·Xs, A = Xsᵀ·D·Xs and its pseudo-inverse, E = Zᵀ·Qb and B = A⁺·E.
Tfit ccaregression(const Tccaresult& r, const TarrayDD& J, Tccawork& w, int& zerovar,
                   const constrained::Tprogress* progress, bool& stopped) {
    const int N = r.counts.N, M = r.counts.M, P = r.counts.P;
    // Without a progress callback the regression cannot be stopped. After a stop it returns
    // Tfit::done with w half filled, so the caller has to look at stopped before it uses w.
    const auto step = [&](int percent) {
        if (progress && !stopped && !(*progress)(percent))
            stopped = true;
        return !stopped;
    };
    ccasize(w.Xs, N, M);
    ccasize(w.Z, N, M);
    ccasize(w.m, M);
    ccasize(w.s, M);
    for (int a = 1; a <= M; ++a) {
        // The weights are row totals over the grand total and add up to 1. Totals 10 and 30 give
        // weights 0.25 and 0.75; values 2 and 6 then have mean 5, and ss is 0.25 * 9 + 0.75 * 1 =
        // 3.
        double m = 0;
        for (int i = 1; i <= N; ++i)
            m += r.fi[i] / r.fpp * J[i][a];
        double ss = 0;
        for (int i = 1; i <= N; ++i) {
            const double d = J[i][a] - m;
            ss += r.fi[i] / r.fpp * d * d;
        }
        const double s = std::sqrt(ss);
        // A variable without spread cannot be standardised, so its index goes back for the
        // message.
        if (s == 0) {
            zerovar = a;
            return Tfit::zerosd;
        }
        w.m[a] = m;
        w.s[a] = s;
    }
    for (int i = 1; i <= N; ++i) {
        // With the root of the weight in each factor, plain products of Z columns are weighted
        // products of Xs columns.
        const double sp = std::sqrt(r.fi[i] / r.fpp);
        for (int a = 1; a <= M; ++a) {
            w.Xs[i][a] = (J[i][a] - w.m[a]) / w.s[a];
            w.Z[i][a] = sp * w.Xs[i][a];
        }
    }
    // A = Zᵀ·Z (the weighted cross-products).
    ccasize(w.A, M, M);
    for (int a = 1; a <= M; ++a)
        for (int b = a; b <= M; ++b) {
            double sum = 0;
            for (int i = 1; i <= N; ++i)
                sum += w.Z[i][a] * w.Z[i][b];
            w.A[a][b] = w.A[b][a] = sum;
        }
    if (!step(15))
        return Tfit::done;
    ccasize(w.Av, M, M);
    ccasize(w.w, M);
    int err = 0;
    // svdcmp replaces w.A by the left singular vectors, which the pseudo-inverse below reads from
    // there.
    svdcmp(w.A, M, M, w.w, w.Av, err, false);
    if (err != 0)
        return Tfit::svdfailed;
    if (!step(35))
        return Tfit::done;
    double wmax = 0;
    for (int k = 1; k <= M; ++k)
        wmax = std::max(wmax, w.w[k]);
    ccasize(w.Ainv, M, M);
    for (int a = 1; a <= M; ++a)
        for (int b = 1; b <= M; ++b) {
            // Singular values below 1e-6 of the largest are left out, so collinear variables do
            // not blow up the inverse. Two identical variables give A with all entries 1 and
            // singular values 2 and 0; the inverse then has 0.25 in all four places. The test
            // against 0 matters when the largest value is itself 0.
            double sum = 0;
            for (int k = 1; k <= M; ++k)
                if (w.w[k] >= 1e-6 * wmax && w.w[k] != 0)
                    sum += w.Av[a][k] / w.w[k] * w.A[b][k];
            w.Ainv[a][b] = sum;
        }
    if (!step(40))
        return Tfit::done;
    ccasize(w.E, M, P);
    // E may still hold the previous round's values, and ccasmalleigen also uses it as scratch
    // space.
    for (int a = 1; a <= M; ++a)
        std::fill(w.E[a].begin(), w.E[a].end(), 0.0);
    for (int i = 1; i <= N; ++i) {
        const TarrayD& q = r.Qb[i];
        for (int a = 1; a <= M; ++a) {
            const double z = w.Z[i][a];
            double* e = w.E[a].data();
            for (int j = 1; j <= P; ++j)
                e[j] += z * q[j];
        }
    }
    ccasize(w.B, M, P);
    for (int a = 1; a <= M; ++a) {
        double* b = w.B[a].data();
        std::fill(w.B[a].begin(), w.B[a].end(), 0.0);
        for (int c = 1; c <= M; ++c) {
            const double f = w.Ainv[a][c];
            const double* e = w.E[c].data();
            for (int j = 1; j <= P; ++j)
                b[j] += f * e[j];
        }
    }
    step(45);
    return Tfit::done;
}

// Sorts lam[1..n] descending and sets negative values to 0.
void ccasortclip(TarrayD& lam, int n) {
    // The range starts after index 0, which is not part of the data.
    std::sort(lam.begin() + 1, lam.begin() + n + 1, [](double a, double b) { return a > b; });
    for (int k = 1; k <= n; ++k)
        lam[k] = std::max(lam[k], 0.0);
}

// The M x M route of step 15 on the regression in w.
void ccasmalleigen(const Tccaresult& r, Tccawork& w) {
    // The centred cross-products of the fitted values are Bᵀ·G·B = RBᵀ·RB, a P x P matrix. RB·RBᵀ
    // has the same nonzero eigenvalues but is M x M, which is less work when there are fewer
    // variables than species.
    const int N = r.counts.N, M = r.counts.M, P = r.counts.P;
    ccasize(w.colsum, M);
    for (int i = 1; i <= N; ++i)
        for (int a = 1; a <= M; ++a)
            w.colsum[a] += w.Z[i][a];
    ccasize(w.G, M, M);
    for (int a = 1; a <= M; ++a)
        for (int b = a; b <= M; ++b) {
            double sum = 0;
            for (int i = 1; i <= N; ++i)
                sum += w.Z[i][a] * w.Z[i][b];
            // Z was centred with the row weights, so its plain column means need not be 0 and are
            // taken out here, as ccacrossproducts does for the fitted values.
            w.G[a][b] = w.G[b][a] = sum - w.colsum[a] * w.colsum[b] / N;
        }
    // G = V·Λ·Vᵀ, R = Λ^½·Vᵀ; RB = R·B (M x P) into E, K = RB·RBᵀ.
    ccasize(w.Gv, M, M);
    eigen(w.G, M, w.lam, w.Gv);
    for (int k = 1; k <= M; ++k) {
        // G has no negative eigenvalues except through rounding, and those would break the root.
        const double root = std::sqrt(std::max(w.lam[k], 0.0));
        // The regression's E can be overwritten, as B has already been computed from it.
        double* e = w.E[k].data();
        std::fill(w.E[k].begin(), w.E[k].end(), 0.0);
        for (int a = 1; a <= M; ++a) {
            const double f = root * w.Gv[a][k];
            const double* b = w.B[a].data();
            for (int j = 1; j <= P; ++j)
                e[j] += f * b[j];
        }
    }
    ccasize(w.K, M, M);
    for (int a = 1; a <= M; ++a)
        for (int b = a; b <= M; ++b) {
            double sum = 0;
            const double* ea = w.E[a].data();
            const double* eb = w.E[b].data();
            for (int j = 1; j <= P; ++j)
                sum += ea[j] * eb[j];
            w.K[a][b] = w.K[b][a] = sum;
        }
    // w.lam held the eigenvalues of G until here and now receives those of K, the ones the caller
    // wants.
    eigenvalues(w.K, M, w.lam);
    ccasortclip(w.lam, M);
}

// Steps 13 and 14: the fitted values Ŷ = Z·B and their cross-products centred on plain column
// means, P x P, into w.S.
void ccacrossproducts(const Tccaresult& r, Tccawork& w) {
    const int N = r.counts.N, M = r.counts.M, P = r.counts.P;
    TarrayDD Yhat = makematrix(N, P);
    for (int i = 1; i <= N; ++i) {
        double* y = Yhat[i].data();
        for (int a = 1; a <= M; ++a) {
            const double z = w.Z[i][a];
            const double* b = w.B[a].data();
            for (int j = 1; j <= P; ++j)
                y[j] += z * b[j];
        }
    }
    TarrayD sums(static_cast<size_t>(P) + 1, 0.0);
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= P; ++j)
            sums[j] += Yhat[i][j];
    w.S = makematrix(P, P);
    for (int i = 1; i <= N; ++i) {
        const double* y = Yhat[i].data();
        for (int j = 1; j <= P; ++j) {
            const double yj = y[j];
            double* s = w.S[j].data();
            for (int l = j; l <= P; ++l)
                s[l] += yj * y[l];
        }
    }
    // Only the upper triangle was summed; it is centred and mirrored in one pass. Subtracting the
    // product of the column sums over N equals centring both columns beforehand.
    for (int j = 1; j <= P; ++j)
        for (int l = j; l <= P; ++l)
            w.S[l][j] = w.S[j][l] = w.S[j][l] - sums[j] * sums[l] / N;
}

// The eigen decomposition of the P x P cross-products of w.S into lam and U (sorted, negatives 0).
void ccafulleigen(int P, Tccawork& w, TarrayD& lam, TarrayDD& U) {
    lam.assign(static_cast<size_t>(P) + 1, 0.0);
    U = makematrix(P, P);
    symmetriceigen(w.S, P, lam, U, false);
    // eigsrt reorders the columns of U together with lam, so axis k keeps its own eigenvector.
    eigsrt(lam, U, P);
    for (int k = 1; k <= P; ++k)
        lam[k] = std::max(lam[k], 0.0);
}

} // namespace

// r is reset at the start and filled step by step, so after a failure or a stop it holds partial
// results. X is taken by value because it moves into r, where the permutation test finds it.
Tstatus ccacompute(const Tcounts& c, TarrayDD X, const TarrayDD& Y, const TarrayDD& Ym, const TStringList& rownames,
                   const TStringList& speciesnames, Tccaresult& r, const constrained::Tprogress& progress) {
    const int N = c.N, M = c.M, P = c.P, Nm = c.Nmyst;
    bool stopped = false;
    const auto step = [&](int percent) {
        if (!stopped && !progress(percent))
            stopped = true;
        return !stopped;
    };
    const auto fail = [](const std::string& text) {
        nlmessage(text);
        return Tstatus::failed;
    };
    r = Tccaresult();
    r.counts = c;
    // The constraints allow at most M axes, and centring costs one dimension of the species and
    // one of the rows: N = 30, M = 4 and P = 12 give min(11, 4, 29) = 4.
    r.numaxes = std::min({P - 1, M, N - 1});
    // Negative counts are caught before the totals are formed, since they could cancel to 0 or put
    // a negative number under the roots below.
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= P; ++j)
            if (Y[i][j] < 0)
                return fail("Count data must not be negative");
    for (int i = 1; i <= Nm; ++i)
        for (int j = 1; j <= P; ++j)
            if (Ym[i][j] < 0)
                return fail("Count data must not be negative");
    const auto columnerror = [&](int j) {
        return fail("Zero column total for column \"" + speciesnames[j - 1] + "\"");
    };

    ccasize(r.fi, N);
    r.fpp = 0;
    for (int i = 1; i <= N; ++i) {
        for (int j = 1; j <= P; ++j)
            r.fi[i] += Y[i][j];
        if (r.fi[i] == 0)
            return fail("Zero row total for row " + rownames[static_cast<size_t>(i - 1)]);
        r.fpp += r.fi[i];
    }
    ccasize(r.fimyst, Nm);
    // The grand total for the extra rows includes the N fitted rows, as if the table had been
    // extended by them.
    r.fppmyst = r.fpp;
    for (int i = 1; i <= Nm; ++i) {
        for (int j = 1; j <= P; ++j)
            r.fimyst[i] += Ym[i][j];
        // rownames lists the N fitted rows first and the extra rows after them.
        if (r.fimyst[i] == 0)
            return fail("Zero row total for row " + rownames[static_cast<size_t>(N + i - 1)]);
        r.fppmyst += r.fimyst[i];
    }
    if (!step(5))
        return Tstatus::stopped;
    ccasize(r.fj, P);
    for (int j = 1; j <= P; ++j) {
        for (int i = 1; i <= N; ++i)
            r.fj[j] += Y[i][j];
        if (r.fj[j] == 0)
            return columnerror(j);
    }
    r.Qb = makematrix(N, P);
    // This is the deviation from the count expected under independence. With fpp = 100, fi = 20,
    // fj = 30 and a count of 12, where 6 is expected, it is (1200 - 600) / (100 * √600), about
    // 0.245.
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= P; ++j)
            r.Qb[i][j] = (r.fpp * Y[i][j] - r.fi[i] * r.fj[j]) / (r.fpp * std::sqrt(r.fi[i] * r.fj[j]));
    r.Qbmyst = makematrix(Nm, P);
    if (Nm > 0) {
        ccasize(r.fjmyst, P);
        for (int j = 1; j <= P; ++j) {
            // The extra rows add to a separate copy of the column totals, so r.fj, Qb and the
            // fitted axes do not depend on them.
            r.fjmyst[j] = r.fj[j];
            for (int i = 1; i <= Nm; ++i)
                r.fjmyst[j] += Ym[i][j];
            if (r.fjmyst[j] == 0)
                return columnerror(j);
        }
        const double fm = r.fppmyst;
        for (int i = 1; i <= Nm; ++i)
            for (int j = 1; j <= P; ++j)
                r.Qbmyst[i][j] =
                    (fm * Ym[i][j] - r.fimyst[i] * r.fjmyst[j]) / (fm * std::sqrt(r.fimyst[i] * r.fjmyst[j]));
    }
    if (!step(10))
        return Tstatus::stopped;

    r.X = std::move(X);
    Tccawork w;
    int zerovar = 0;
    const Tfit fit = ccaregression(r, r.X, w, zerovar, &progress, stopped);
    // This comes before the tests of fit because a stopped regression also reports Tfit::done.
    if (stopped)
        return Tstatus::stopped;
    if (fit == Tfit::zerosd)
        return fail("Zero standard deviation in envir. variable " + std::to_string(zerovar));
    if (fit == Tfit::svdfailed)
        return fail("SVD failed");
    ccacrossproducts(r, w);
    if (!step(50))
        return Tstatus::stopped;
    // The loop below runs down to k = 1 so that lambda[1] remains the yardstick until the other
    // eigenvalues have been compared with it.
    ccafulleigen(P, w, r.lambda, r.U);
    // An eigenvalue below 1e-12 of the first is rounding, and so is every one when the first is
    // below 1e-12 of 1, the bound of the eigenvalues (all rows with the same proportions): it is 0.
    for (int k = P; k >= 1; --k)
        if (r.lambda[1] < 1e-12 || r.lambda[k] < 1e-12 * r.lambda[1])
            r.lambda[k] = 0;
    if (!step(70))
        return Tstatus::stopped;

    // The site scores project the observed deviations on the axes, not the fitted values, and the
    // extra rows use the same U.
    TarrayDD Uhat = makematrix(N, P), Uhatmyst = makematrix(Nm, P);
    const auto project = [&](const TarrayDD& q, int rows, TarrayDD& out) {
        for (int i = 1; i <= rows; ++i) {
            double* o = out[i].data();
            for (int j = 1; j <= P; ++j) {
                const double qj = q[i][j];
                const double* u = r.U[j].data();
                for (int k = 1; k <= P; ++k)
                    o[k] += qj * u[k];
            }
        }
    };
    project(r.Qb, N, Uhat);
    project(r.Qbmyst, Nm, Uhatmyst);
    if (!step(75))
        return Tstatus::stopped;
    // Dividing by the root of the row's weight undoes the weighting in Qb. Axes with eigenvalue 0
    // are skipped, as their root cannot be divided by.
    r.Vhat = makematrix(N, P);
    for (int i = 1; i <= N; ++i)
        for (int k = 1; k <= P; ++k)
            if (r.lambda[k] > 0)
                r.Vhat[i][k] = Uhat[i][k] / std::sqrt(r.fi[i] / r.fpp) / std::sqrt(r.lambda[k]);
    if (!step(80))
        return Tstatus::stopped;
    r.Vhatmyst = makematrix(Nm, P);
    for (int i = 1; i <= Nm; ++i)
        for (int k = 1; k <= P; ++k)
            if (r.lambda[k] > 0)
                r.Vhatmyst[i][k] = Uhatmyst[i][k] / std::sqrt(r.fimyst[i] / r.fppmyst) / std::sqrt(r.lambda[k]);
    if (!step(85))
        return Tstatus::stopped;
    // w.Xs still holds the standardised variables from the regression, so w must not be reused
    // before this point.
    r.Cor = makematrix(M, r.numaxes);
    for (int k = 1; k <= r.numaxes; ++k)
        for (int a = 1; a <= M; ++a) {
            bool zero = false;
            r.Cor[a][k] = pca::corrvec(w.Xs, r.Vhat, N, a, k, zero);
            if (zero)
                return fail("Zero standard deviation in site scores, axis " + std::to_string(k));
        }
    if (!step(100))
        return Tstatus::stopped;
    return Tstatus::done;
}

// Repeats the regression for other rows of variables J while the species side in r stays fixed. On
// success the eigenvalues are in w.lam[1..count], in descending order; on failure the message has
// already been given.
bool ccaeigenvalues(const Tccaresult& r, const TarrayDD& J, bool small, Tccawork& w, int& count) {
    int zerovar = 0;
    bool stopped = false;
    const Tfit fit = ccaregression(r, J, w, zerovar, nullptr, stopped);
    if (fit != Tfit::done) {
        nlmessage(fit == Tfit::svdfailed ? "SVD failed"
                                         : "Zero standard deviation in envir. variable " + std::to_string(zerovar));
        return false;
    }
    // The small route yields eigenvalues alone, while the full one also leaves eigenvectors in
    // w.Sv.
    if (small) {
        ccasmalleigen(r, w);
        count = r.counts.M;
    } else {
        ccacrossproducts(r, w);
        ccafulleigen(r.counts.P, w, w.lam, w.Sv);
        count = r.counts.P;
    }
    return true;
}

// Shuffling whole rows keeps the relations among the variables but breaks their link to the
// species rows. Each round shuffles the order left by the round before, and result is assigned
// only if all n rounds complete.
Tstatus ccapermutation(const Tccaresult& r, int n, Tccapermutation& result, const constrained::Tprogress& progress) {
    const int N = r.counts.N, numaxes = r.numaxes;
    Tccapermutation out;
    out.pvec.assign(static_cast<size_t>(numaxes) + 1, 0.0);
    for (int k = 1; k <= numaxes; ++k)
        out.trace += r.lambda[k];
    TarrayDD J = r.X;
    Tccawork w;
    for (int rep = 1; rep <= n; ++rep) {
        if (rep % 100 == 0 && !progress(100 * rep / n))
            return Tstatus::stopped;
        constrained::shufflerows(J, N);
        int count = 0;
        if (!ccaeigenvalues(r, J, true, w, count))
            return Tstatus::failed;
        double sum = 0;
        // numaxes is at most M, so these axes all lie within the M eigenvalues of the small route.
        for (int k = 1; k <= numaxes; ++k) {
            // A tie counts against the observed axis.
            if (w.lam[k] >= r.lambda[k])
                out.pvec[k] += 1;
            sum += w.lam[k];
        }
        if (sum >= out.trace)
            out.tracep += 1;
    }
    // The observed arrangement counts as one of the permutations, so p cannot be 0: 19 hits in 999
    // rounds give 20 / 1000 = 0.02, and no hits give 0.001.
    for (int k = 1; k <= numaxes; ++k)
        out.pvec[k] = (out.pvec[k] + 1) / (n + 1);
    out.tracep = (out.tracep + 1) / (n + 1.0);
    result = std::move(out);
    return Tstatus::done;
}

// The root of the eigenvalue goes to the species in scaling 2 and to the sites otherwise, so
// exactly one of the two sets carries it. With an eigenvalue of 0.25 that set is multiplied by
// 0.5.
double speciesscore(const Tccaresult& r, int j, int k, bool scaling2) {
    const double v = r.U[j][k] / std::sqrt(r.fj[j] / r.fpp);
    return scaling2 ? v * std::sqrt(r.lambda[k]) : v;
}

// Rows above N are the extra ones: with N = 30, i = 32 reads row 2 of Vhatmyst.
double sitescore(const Tccaresult& r, int i, int k, bool scaling2) {
    const int N = r.counts.N;
    const double v = i <= N ? r.Vhat[i][k] : r.Vhatmyst[i - N][k];
    return scaling2 ? v : v * std::sqrt(r.lambda[k]);
}

} // namespace cca
