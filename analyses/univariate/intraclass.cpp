/*
 * Derives the mean squares, F ratios, six coefficients and their confidence limits from the sums
 * of squares that twowaytable returns. A refusal from there is copied and ends the computation
 * before any division. The coefficients come first because the limits of model 2 need ICC(2,1) for
 * their degrees of freedom.
 */
#include "analyses/univariate/intraclass.h"

#include "numlib/fdist.h"

Tintraclass intraclass(const TarrayDD& x, int n, int k) {
    Tintraclass t;
    t.n = n;
    t.k = k;
    const Ttwowaytable s = twowaytable(x, n, k);
    t.refusal = s.refusal;
    if (!t.refusal.empty())
        return t;
    const int N = n * k;
    t.raters = {s.sscolumns, k - 1};
    t.cases = {s.ssrows, n - 1};
    // What is not between cases is within them, so this line equals raters plus residual: with n =
    // 5 and k = 3 its df is 10 = 2 + 8.
    t.within = {s.sstotal - s.ssrows, N - n};
    t.residual = {s.sserror, (k - 1) * (n - 1)};
    t.total = {s.sstotal, N - 1};
    // The total is left out, so its ms is not set here.
    for (Tanovaline* line : {&t.raters, &t.cases, &t.within, &t.residual})
        line->ms = line->ss / line->df;
    const double JMS = t.raters.ms, BMS = t.cases.ms, WMS = t.within.ms, EMS = t.residual.ms;
    t.raters.F = JMS / EMS;
    t.cases.F = BMS / EMS;
    const double dn = n, dk = k;

    t.icc[0] = (BMS - WMS) / (BMS + (dk - 1) * WMS);
    t.icc[1] = (BMS - WMS) / BMS;
    t.icc[2] = (BMS - EMS) / (BMS + (dk - 1) * EMS + dk * (JMS - EMS) / dn);
    t.icc[3] = (BMS - EMS) / (BMS + (JMS - EMS) / dn);
    t.icc[4] = (BMS - EMS) / (BMS + (dk - 1) * EMS);
    t.icc[5] = (BMS - EMS) / BMS;

    // Limits of a single rating and of the mean of k from the F limits of a one- or two-way model.
    auto single = [&](double FL, double FU, int i) {
        // Slot i takes the single rating and i + 1 the mean: FL = 4 with k = 3 gives 3 / 6 = 0.5
        // and 1 - 1/4 = 0.75.
        t.lower[i] = (FL - 1) / (FL + dk - 1);
        t.upper[i] = (FU - 1) / (FU + dk - 1);
        t.lower[i + 1] = 1 - 1 / FL;
        t.upper[i + 1] = 1 - 1 / FU;
    };
    // Model 1: one-way random.
    double F0 = BMS / WMS;
    // The upper limit swaps the degrees of freedom because the reciprocal of an F variable is
    // again F with them exchanged.
    single(F0 / finv(dn - 1, dn * (dk - 1), 0.025), F0 * finv(dn * (dk - 1), dn - 1, 0.025), 0);
    // Model 2: two-way random, with Satterthwaite's degrees of freedom.
    const double r = t.icc[2], Fj = JMS / EMS;
    const double A = dn * (1 + (dk - 1) * r), B = dk * r, C = B * Fj;
    const double v = (dk - 1) * (dn - 1) * (A + C - B) * (A + C - B) / ((A - B) * (A - B) + (dn - 1) * C * C);
    const double F1 = finv(dn - 1, v, 0.025), F2 = finv(v, dn - 1, 0.025);
    const double D = dk * JMS + (dk * dn - dk - dn) * EMS;
    const double L = dn * (BMS - F1 * EMS) / (F1 * D + dn * BMS), U = dn * (F2 * BMS - EMS) / (D + dn * F2 * BMS);
    t.lower[2] = L;
    t.upper[2] = U;
    // Steps a single-rating limit up to the mean of k: 0.5 with k = 3 becomes 1.5 / 2 = 0.75.
    t.lower[3] = L * dk / (L * (dk - 1) + 1);
    t.upper[3] = U * dk / (U * (dk - 1) + 1);
    // Model 3: two-way mixed.
    F0 = BMS / EMS;
    single(F0 / finv(dn - 1, (dn - 1) * (dk - 1), 0.025), F0 * finv((dn - 1) * (dk - 1), dn - 1, 0.025), 4);
    return t;
}
