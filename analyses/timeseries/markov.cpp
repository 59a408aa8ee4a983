/*
 * Builds a first-order transition table from state sequences and tests it against a model without
 * memory. markovcounts must succeed first: it fills the states, counts, row totals and observed
 * probabilities that markovexpected reads from the same Tmarkov. markovexpected leaves those
 * counts unchanged, so it can be repeated with the other setting of embedded. States are handled
 * by their rank among the sorted distinct values, starting at 1.
 */
#include "analyses/timeseries/markov.h"

#include <algorithm>

#include "numlib/distributions.h"

bool markovcounts(const std::vector<TarrayD>& sequences, Tmarkov& m) {
    TarrayD all;
    for (const TarrayD& s : sequences)
        for (size_t i = 1; i < s.size(); ++i)
            if (s[i] != MISSING)
                all.push_back(s[i]);
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    // Set before any failure return, so the caller can tell "no value at all" (0) from "a state
    // without successor".
    m.nsyms = static_cast<int>(all.size());
    m.states.assign(1, 0.0);
    m.states.insert(m.states.end(), all.begin(), all.end());
    if (m.nsyms == 0)
        return false;
    const int n = m.nsyms;
    m.obsfreq = makematrix(n, n);
    // Each value looked up was collected above, so the search finds it exactly. With the states 2,
    // 5 and 9, the value 5 gives state 2.
    const auto stateof = [&](double v) {
        return static_cast<size_t>(std::lower_bound(all.begin(), all.end(), v) - all.begin()) + 1;
    };
    for (const TarrayD& s : sequences) {
        // 0 means no predecessor yet. Resetting it for each sequence keeps the end of one from
        // pairing with the start of the next.
        size_t previous = 0;
        for (size_t i = 1; i < s.size(); ++i) {
            if (s[i] == MISSING)
                continue;
            const size_t state = stateof(s[i]);
            if (previous != 0)
                m.obsfreq[previous][state] += 1;
            previous = state;
        }
    }
    m.obsrowtots.assign(static_cast<size_t>(n) + 1, 0.0);
    m.obsgrandtot = 0;
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j)
            m.obsrowtots[static_cast<size_t>(i)] += m.obsfreq[static_cast<size_t>(i)][static_cast<size_t>(j)];
        m.obsgrandtot += m.obsrowtots[static_cast<size_t>(i)];
    }
    // A zero row total would be a zero divisor below. It arises when a state occurs only at the
    // end of a sequence, such as 3 in 1, 2, 1, 3.
    for (int i = 1; i <= n; ++i)
        if (m.obsrowtots[static_cast<size_t>(i)] == 0)
            return false;
    m.obsprob = makematrix(n, n);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            m.obsprob[static_cast<size_t>(i)][static_cast<size_t>(j)] =
                m.obsfreq[static_cast<size_t>(i)][static_cast<size_t>(j)] / m.obsrowtots[static_cast<size_t>(i)];
    return true;
}

void markovexpected(Tmarkov& m, bool embedded) {
    const int n = m.nsyms;
    const auto at = [](TarrayDD& a, int i, int j) -> double& {
        return a[static_cast<size_t>(i)][static_cast<size_t>(j)];
    };
    m.expfreq = makematrix(n, n);
    m.expprob = makematrix(n, n);
    if (!embedded) {
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) {
                // Every row gets the same probabilities, the share of each state in the row
                // totals. With totals 6 and 4, the expected count from state 1 to state 2 is 0.4 *
                // 6 = 2.4.
                at(m.expprob, i, j) = m.obsrowtots[static_cast<size_t>(j)] / m.obsgrandtot;
                at(m.expfreq, i, j) = at(m.expprob, i, j) * m.obsrowtots[static_cast<size_t>(i)];
            }
    } else {
        TarrayDD e = m.obsfreq;
        // The diagonal cannot be observed in an embedded chain, so it is estimated by iteration
        // from an arbitrary start. Each pass sets it to R * R / T. With two states and
        // off-diagonal counts of 4, the first pass has R = 1004 and T = 2008 and lowers 1000 to
        // 502. Any repeats counted in the data are overwritten here.
        for (int i = 1; i <= n; ++i)
            at(e, i, i) = 1000;
        TarrayD R(static_cast<size_t>(n) + 1, 0.0);
        double T = 0;
        for (int pass = 0; pass < 30; ++pass) {
            T = 0;
            for (int i = 1; i <= n; ++i) {
                double s = 0;
                for (int j = 1; j <= n; ++j)
                    s += at(e, i, j);
                R[static_cast<size_t>(i)] = s;
                T += s;
            }
            for (int i = 1; i <= n; ++i)
                at(e, i, i) = T * (R[static_cast<size_t>(i)] / T) * (R[static_cast<size_t>(i)] / T);
        }
        for (int i = 1; i <= n; ++i) {
            double rowsum = 0;
            for (int j = 1; j <= n; ++j)
                if (i != j) {
                    const double ri = R[static_cast<size_t>(i)] / T, rj = R[static_cast<size_t>(j)] / T;
                    at(m.expprob, i, j) = rj * ri;
                    at(m.expfreq, i, j) = T * rj * ri;
                    rowsum += at(m.expprob, i, j);
                }
            // Without the diagonal the products of a row sum to less than 1; rescaling makes them
            // probabilities of moving to another state.
            if (rowsum > 0)
                for (int j = 1; j <= n; ++j)
                    at(m.expprob, i, j) /= rowsum;
        }
    }
    m.chi2 = 0;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            if (embedded && i == j)
                continue;
            const double d = at(m.obsfreq, i, j) - at(m.expfreq, i, j);
            m.chi2 += d * d / at(m.expfreq, i, j);
        }
    // Three states give 4 degrees of freedom, or 1 when embedded; two embedded states give -1 and
    // hence no p.
    m.df = (n - 1) * (n - 1) - (embedded ? n : 0);
    // No degrees of freedom (one state, or two embedded): no p.
    m.p = m.df > 0 ? gammq(m.df / 2.0, m.chi2 / 2) : MISSING;
}
