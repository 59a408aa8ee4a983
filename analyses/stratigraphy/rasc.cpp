/*
 * Orders events by their relative position in the wells and then places them on a distance scale.
 * ranking selects the events, counts for each pair how often one precedes the other, presorts, and
 * exchanges events until the counts agree with the order; scaling turns the counts into normal
 * deviates and repeats distance estimates and reordering until the order is stable. The steps
 * share one Trasc, and scaling needs the events and rank that ranking leaves. Vectors and matrices
 * count from 1, and s2 and z are indexed by position, so they must be permuted together with the
 * order they belong to. The remaining functions derive plot data from the finished result.
 */
#include "analyses/stratigraphy/rasc.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <tuple>
#include <utility>

#include "numlib/distributions.h"
#include "numlib/parallel.h"
#include "numlib/stats.h"
#include "numlib/svdfit.h"

namespace rasc {

namespace {

// Two pi to about nine digits; ZTOF and the weights share it, so a change shifts distances and
// weights in their last digits.
constexpr double rasctwopi = 6.283185308;

// Scores of the ordered pairs of the events order[1..N] over the wells: wells where the first lies
// above (smaller value) count 1, ties count half; pairs seen together in fewer than threshold
// wells are dropped both ways.
TarrayDD rascpairscores(const Trasc& r, const TarrayI& order, int threshold) {
    const int N = r.N;
    // The wells' values in the order asked for, one contiguous row per well.
    std::vector<TarrayD> bywell(size_t(r.M), TarrayD(size_t(N) + 1, 0.0));
    // order maps positions to retained events, so the result is indexed by position. compute_s
    // passes the identity, compute_s_again the ranking.
    for (int k = 1; k <= r.M; ++k)
        for (int p = 1; p <= N; ++p)
            bywell[size_t(k - 1)][size_t(p)] = r.events[size_t(k)][size_t(order[size_t(p)])];
    TarrayDD s = makematrix(N, N);
    // For event i against every later event j: the score of i first (its smaller values plus half
    // the ties) and the number of wells with both, the opposite score being their difference. Rows
    // i in blocks on the available cores; each block writes only its own cells.
    constexpr int block = 16;
    // The division rounds up: N = 40 gives 3 blocks, for i = 1..16, 17..32 and 33..40. The cells
    // (i, j) and (j, i) with i < j belong to the block of i, so no two blocks write the same cell.
    parallelfor((N + block - 1) / block, [&](int b) {
        TarrayD first(size_t(N) + 1), both(size_t(N) + 1);
        for (int i = 1 + b * block; i <= std::min(N, (b + 1) * block); ++i) {
            std::fill(first.begin(), first.end(), 0.0);
            std::fill(both.begin(), both.end(), 0.0);
            for (const TarrayD& row : bywell) {
                const double a = row[size_t(i)];
                // 0 marks an event that is absent from the well, so the well says nothing about
                // its pairs.
                if (a == 0)
                    continue;
                const double* v = row.data();
                double* f = first.data();
                double* n = both.data();
                for (int j = i + 1; j <= N; ++j) {
                    const double present = v[j] != 0 ? 1.0 : 0.0;
                    // Written without branches over plain pointers. Values 100, 200, 150 against
                    // 120, 200, absent add 1 and 0.5, giving first = 1.5 and both = 2, hence
                    // scores 1.5 and 0.5.
                    f[j] += present * ((a < v[j] ? 1.0 : 0.0) + (a == v[j] ? 0.5 : 0.0));
                    n[j] += present;
                }
            }
            for (int j = i + 1; j <= N; ++j) {
                s[size_t(i)][size_t(j)] = first[size_t(j)];
                s[size_t(j)][size_t(i)] = both[size_t(j)] - first[size_t(j)];
            }
        }
    });
    // Clearing one cell lowers the sum seen at the mirrored cell, so that one is cleared too: with
    // threshold 3 and scores 1.5 and 0.5, the second test compares 3 with 0.5.
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= N; ++j)
            if (threshold > s[size_t(i)][size_t(j)] + s[size_t(j)][size_t(i)])
                s[size_t(i)][size_t(j)] = 0;
    return s;
}

TarrayI rascidentity(int N) {
    TarrayI order(size_t(N) + 1, 0);
    for (int p = 1; p <= N; ++p)
        order[size_t(p)] = p;
    return order;
}

// Exchanges positions e and h of the current order: rows and columns of s2 and the ranks.
void rascexchange(Trasc& r, int e, int h) {
    // Rows and columns must both move, so that s2[p][q] remains the score of the event at p before
    // the event at q.
    std::swap(r.s2[size_t(e)], r.s2[size_t(h)]);
    for (int p = 1; p <= r.N; ++p)
        std::swap(r.s2[size_t(p)][size_t(e)], r.s2[size_t(p)][size_t(h)]);
    std::swap(r.rank[size_t(e)], r.rank[size_t(h)]);
}

int rascposition(const Trasc& r, double event) {
    // The comparison of doubles is exact because rank holds whole event numbers; 0 tells that the
    // event was not found.
    for (int p = 1; p <= r.N; ++p)
        if (r.rank[size_t(p)] == event)
            return p;
    return 0;
}

// Links broken during Hay's method: the two events and their two scores.
struct Trasccyclestore {
    // Parallel vectors, one entry per broken link. Events are stored rather than positions,
    // because later exchanges move them.
    std::vector<double> first, second, forward, backward;
};

// Breaks the weakest link of the cycle formed by the events history[1..L].
void rascbreakcycle(Trasc& r, const double* history, int L, Trasccyclestore& store) {
    std::vector<int> pos(size_t(L) + 1);
    // The events have moved since they entered the history, so their present positions are looked
    // up.
    for (int m = 1; m <= L; ++m)
        pos[size_t(m)] = rascposition(r, history[m]);
    double weakest = std::numeric_limits<double>::infinity();
    int a = 0, b = 0;
    for (int m = 1; m <= L; ++m) {
        // The last event links back to the first, which closes the cycle. Scores 5:2, 4:3 and 6:1
        // have strengths 3, 1 and 5, so the second link is broken; among equals the first is
        // taken.
        const int pa = pos[size_t(m)], pb = m < L ? pos[size_t(m + 1)] : pos[1];
        const double strength = std::fabs(r.s2[size_t(pa)][size_t(pb)] - r.s2[size_t(pb)][size_t(pa)]);
        if (strength < weakest) {
            weakest = strength;
            a = pa;
            b = pb;
        }
    }
    store.first.push_back(r.rank[size_t(a)]);
    store.second.push_back(r.rank[size_t(b)]);
    store.forward.push_back(r.s2[size_t(a)][size_t(b)]);
    store.backward.push_back(r.s2[size_t(b)][size_t(a)]);
    // With both scores 0 and a tolerance of at least 0 the test in haymethod fails in both
    // directions, so this pair causes no further exchange.
    r.s2[size_t(a)][size_t(b)] = 0;
    r.s2[size_t(b)][size_t(a)] = 0;
}

void rascrestorecycles(Trasc& r, const Trasccyclestore& store) {
    for (size_t c = 0; c < store.first.size(); ++c) {
        // The positions are looked up anew, since the order went on changing after the link was
        // broken.
        const int a = rascposition(r, store.first[c]), b = rascposition(r, store.second[c]);
        r.s2[size_t(a)][size_t(b)] = store.forward[c];
        r.s2[size_t(b)][size_t(a)] = store.backward[c];
    }
}

// Inverse variance weight of a deviate u whose opposite-order count is m.
double rascweight(double u, double m) {
    // m is the share 1 - w of the pair's wells, so D recovers their number. For u = 0 and m = 2, w
    // = 0.5, D = 4 and the weight is 4 / (2 pi * 0.25) = 2.55.
    const double w = ZTOF(u);
    const double D = m / (1 - w);
    return std::exp(-u * u) * D / (rasctwopi * w * (1 - w));
}

// Weight of a saturated deviate after the continuity correction; u receives the corrected deviate.
double rasccorrected(double& u, double m, double h) {
    // compute_z stored m as h times the number of wells, so D is that number. Half a well is taken
    // off to keep the share below 1: D = 4 gives w = 0.875 and u = 1.15.
    const double D = m / h;
    const double w = (D - 0.5) / D;
    u = norminv(w);
    return std::exp(-u * u) * D / (rasctwopi * w * (1 - w));
}

// The deviates that dist and wdist accept; the saturation value must lie inside this range and
// nodata outside it.
bool rascvalid(double v) { return v >= -3 && v <= 3; }

} // namespace

void selectevents(Trasc& r, const TarrayDD& arr, int M, int C) {
    r.M = M;
    r.C = C;
    // Entry 0 is a filler, so that the events are numbered from 1 and N is the size less one.
    r.eventindices.assign(1, 0);
    for (int col = 1; col <= C; ++col) {
        int count = 0;
        for (int k = 1; k <= M; ++k)
            count += occurs(arr[size_t(k)][size_t(col)]);
        if (count >= r.kc)
            r.eventindices.push_back(col);
    }
    r.N = int(r.eventindices.size()) - 1;
    r.events = makematrix(M, r.N);
    for (int k = 1; k <= M; ++k)
        for (int t = 1; t <= r.N; ++t) {
            // Whatever does not count as an occurrence becomes 0, the one mark of absence that the
            // pair counts test for.
            const double v = arr[size_t(k)][size_t(r.eventindices[size_t(t)])];
            r.events[size_t(k)][size_t(t)] = occurs(v) ? v : 0;
        }
}

void compute_s(Trasc& r) { r.s = rascpairscores(r, rascidentity(r.N), r.mc1); }

void presort(Trasc& r) {
    const int N = r.N;
    r.Ai.assign(size_t(N) + 1, 0.0);
    for (int i = 1; i <= N; ++i) {
        int n = 0;
        double sum = 0;
        for (int j = 1; j <= N; ++j) {
            const double sij = r.s[size_t(i)][size_t(j)], sji = r.s[size_t(j)][size_t(i)];
            // A pair without scores was not seen together often enough; it would give 0 / 0 and is
            // left out of the average.
            if (j == i || (sij == 0 && sji == 0))
                continue;
            ++n;
            // The share is reduced to lost (0), even (0.5) or won (1), so a narrow majority weighs
            // as much as a clear one.
            double q = sij / (sij + sji);
            if (q < 0.5)
                q = 0;
            else if (q > 0.5)
                q = 1;
            sum += q;
        }
        // The average over the n compared partners is stretched to N - 1 partners, which makes
        // events with different n comparable: N = 5 with two wins and one tie gives 4 * 2.5 / 3 =
        // 3.33.
        r.Ai[size_t(i)] = n == 0 ? 0 : (N - 1) * sum / n;
    }
    r.rank.assign(size_t(N) + 1, 0.0);
    for (int p = 1; p <= N; ++p)
        r.rank[size_t(p)] = p;
    // Sorts by falling Ai and carries rank along; equal values are not exchanged.
    for (int p = 1; p < N; ++p)
        for (int q = p + 1; q <= N; ++q)
            if (r.Ai[size_t(q)] > r.Ai[size_t(p)]) {
                std::swap(r.rank[size_t(p)], r.rank[size_t(q)]);
                std::swap(r.Ai[size_t(p)], r.Ai[size_t(q)]);
            }
    r.s2 = makematrix(N, N);
    for (int p = 1; p <= N; ++p)
        for (int q = 1; q <= N; ++q)
            r.s2[size_t(p)][size_t(q)] = r.s[size_t(int(r.rank[size_t(p)]))][size_t(int(r.rank[size_t(q)]))];
}

void haymethod(Trasc& r) {
    const int N = r.N;
    r.exchanges = 0;
    r.cycles = 0;
    r.rankingerror.clear();
    // Starts at 1 and grows by 2 per broken cycle, so the final count is (cyclecounter - 1) / 2; a
    // value of 5 means 2 cycles.
    int cyclecounter = 1;
    Trasccyclestore store;
    // Entries 1..10 hold the last ten events brought to position e, the newest at 10; 0 marks an
    // entry not yet filled.
    double history[11];
    for (int e = 1; e <= N; ++e) {
        bool restart = true;
        // Runs again for the same e after a cycle was broken, with an empty history and a new
        // count k.
        while (restart) {
            restart = false;
            if (cyclecounter > maxcycleindex) {
                r.rankingerror = cyclesexceeded;
                return;
            }
            int k = 0;
            std::fill(history, history + 11, 0.0);
            for (;;) {
                int h = 0;
                // Takes the first later event that should precede e, not the strongest, and
                // searches from e + 1 again after the exchange. The lead must exceed tol: scores 2
                // and 3 with tol = 1 leave the order as it is.
                for (int q = e + 1; q <= N; ++q)
                    if (r.s2[size_t(e)][size_t(q)] < r.s2[size_t(q)][size_t(e)] - r.tol) {
                        h = q;
                        break;
                    }
                if (h == 0)
                    break;
                rascexchange(r, e, h);
                std::copy(history + 2, history + 11, history + 1);
                history[10] = r.rank[size_t(e)];
                if (++r.exchanges >= maxexchanges) {
                    r.rankingerror = exchangesexceeded;
                    return;
                }
                ++k;
                // Cycles are looked for after more than 100 exchanges at one position, which also
                // means that the history is full.
                if (k >= 101 && history[1] != 0) {
                    // A contradiction needs at least three events, so the oldest entry can recur
                    // at index 4 at the earliest. A match at v gives a cycle of v - 1 events, from
                    // 3 up to 9.
                    int v = 4;
                    while (v <= 10 && history[v] != history[1])
                        ++v;
                    if (v <= 10) {
                        rascbreakcycle(r, history, v - 1, store);
                        cyclecounter += 2;
                        restart = true;
                        break;
                    }
                }
            }
        }
    }
    // The broken links come back before computeranges reads s2, so the ranges rest on the counted
    // scores.
    rascrestorecycles(r, store);
    r.cycles = (cyclecounter - 1) / 2;
}

void computeranges(Trasc& r) {
    const int N = r.N;
    r.irange.assign(size_t(N) + 1, TarrayI(3, 0));
    for (int i = 1; i <= N; ++i) {
        // Limits for an event with no decided neighbour on a side: just before the first and just
        // after the last position.
        int b = 0, c = N + 1;
        // Walks outward from i to the nearest event whose order relative to i is decided; ties and
        // dropped pairs are passed over. Strictly between the two limits the position of i is
        // open.
        for (int q = i - 1; q >= 1; --q)
            if (r.s2[size_t(q)][size_t(i)] > r.s2[size_t(i)][size_t(q)]) {
                b = q;
                break;
            }
        for (int q = i + 1; q <= N; ++q)
            if (r.s2[size_t(i)][size_t(q)] > r.s2[size_t(q)][size_t(i)]) {
                c = q;
                break;
            }
        r.irange[size_t(i)][1] = b;
        r.irange[size_t(i)][2] = c;
    }
}

void ranking(Trasc& r, const TarrayDD& arr, int M, int C) {
    // Each step reads what the one before it wrote: events, then s, then rank and s2, which
    // haymethod changes in place before the ranges are taken.
    selectevents(r, arr, M, C);
    compute_s(r);
    presort(r);
    haymethod(r);
    computeranges(r);
}

double ZTOF(double x) {
    // Standard normal distribution function by a polynomial approximation. It is evaluated for |x|
    // and mirrored for negative x, so ZTOF(-x) + ZTOF(x) = 1 for x > 0; compute_z and REORD depend
    // on that.
    const double a = std::fabs(x);
    const double t = 1 / (1 + 0.2316419 * a);
    const double phi = std::exp(-a * a / 2) / std::sqrt(rasctwopi);
    const double P =
        1 - phi * t * (0.31938153 + t * (-0.356563782 + t * (1.781477937 + t * (-1.821255978 + t * 1.330274429))));
    return x >= 0 ? P : 1 - P;
}

void compute_s_again(Trasc& r) {
    // The scores are counted again from events in ranked order with threshold mc2, so links and
    // thresholds of the ranking step have no influence here.
    TarrayI order(size_t(r.N) + 1, 0);
    for (int p = 1; p <= r.N; ++p)
        order[size_t(p)] = int(r.rank[size_t(p)]);
    r.s = rascpairscores(r, order, r.mc2);
}

void compute_z(Trasc& r, double x) {
    const double cl = ZTOF(-x), ch = ZTOF(x);
    for (int i = 1; i <= r.N; ++i)
        for (int j = i + 1; j <= r.N; ++j) {
            // Above the diagonal the count is replaced by a deviate, while below it the opposite
            // count stays; wdist and REORD need both to recover the number of wells.
            double& up = r.z[size_t(i)][size_t(j)];
            double& down = r.z[size_t(j)][size_t(i)];
            const double g = up + down;
            if (g == 0) {
                up = nodata;
                continue;
            }
            // Counts 3 and 1 give h = 0.75 and the deviate 0.67, with 1 left below the diagonal.
            const double h = up / g;
            if (h > 0 && h < 1)
                up = norminv(h);
            else if (h == 1) {
                // A share of 1 has no finite deviate and is set to x. The stored cl * g plays the
                // part of the opposite count, so that dividing by cl returns g.
                up = x;
                down = cl * g;
            } else {
                // The mirrored case, a share of 0: here 1 - ZTOF(-x) is ch, so rascweight recovers
                // g by its usual formula.
                up = -x;
                down = ch * g;
            }
        }
}

void dist(Trasc& r, TarrayD& d, TarrayI& n, double x) {
    const int N = r.N;
    const TarrayDD& z = r.z;
    // The distance from i to i + 1 is the mean of the direct deviate and the indirect ones through
    // third events. With z12 = 0.5, z13 = 1.2 and z23 = 0.6, the first distance is (0.5 + (1.2 -
    // 0.6)) / 2 = 0.55.
    d[1] = 0;
    for (int i = 1; i < N; ++i) {
        int count = 0;
        double total = 0;
        // One direction: the deviates of the pair (i, i+1) against a third event; a run of five
        // saturated pairs ends the direction and is not counted, nor is a trailing shorter run.
        const auto side = [&](auto&& pairat, int from, int to, int step) {
            int run = 0;
            for (int j = from; j != to; j += step) {
                const auto [a, b, diff] = pairat(j);
                if (!rascvalid(a) || !rascvalid(b))
                    continue;
                ++count;
                // A pair saturated on both sides has difference 0 and adds nothing to total, so
                // taking it out again means correcting count alone.
                run = (a == x && b == x) ? run + 1 : 0;
                if (run == 5) {
                    count -= 5;
                    return;
                }
                total += diff;
            }
            if (run > 0 && run <= 4)
                count -= run;
        };
        side(
            [&](int j) {
                const double a = z[size_t(j)][size_t(i)], b = z[size_t(j)][size_t(i + 1)];
                return std::tuple{a, b, b - a};
            },
            i - 1, 0, -1);
        const double c = z[size_t(i)][size_t(i + 1)];
        // The test leaves out nodata, the mark of a pair without enough common wells.
        if (c >= -x && c <= x) {
            total += c;
            ++count;
        }
        side(
            [&](int k) {
                const double a = z[size_t(i)][size_t(k)], b = z[size_t(i + 1)][size_t(k)];
                return std::tuple{a, b, a - b};
            },
            i + 2, N + 1, 1);
        // Without any estimate the two events get the same place on the scale.
        d[size_t(i + 1)] = d[size_t(i)] + (count == 0 ? 0 : total / count);
        n[size_t(i)] = count;
    }
}

void ORDER(Trasc& r, TarrayD& d) {
    const int N = r.N;
    // After the sort temporder[p] tells from which position the event now at p came; REORD
    // permutes z by it.
    for (int p = 1; p <= N; ++p)
        r.temporder[size_t(p)] = p;
    d[1] = 0;
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        // Passes of neighbour exchanges until none is needed. Equal distances are left in place,
        // which is what lets the loop end.
        for (int p = 1; p < N; ++p)
            if (d[size_t(p)] > d[size_t(p + 1)]) {
                std::swap(d[size_t(p)], d[size_t(p + 1)]);
                std::swap(r.ircode[size_t(p)], r.ircode[size_t(p + 1)]);
                std::swap(r.temporder[size_t(p)], r.temporder[size_t(p + 1)]);
                exchanged = true;
            }
    }
}

void wdist(Trasc& r, double x) {
    const int N = r.N;
    const TarrayDD& z = r.z;
    // z is still in the order of jircod, because ORDER does not permute it. The order found after
    // dist is therefore discarded, and the weighted distances are sorted from the order of z.
    r.ircode = r.jircod;
    const double h = ZTOF(-x);
    r.qdar[1] = 0;
    for (int i = 1; i < N; ++i) {
        // Sum of the weights, and the weighted sums of the estimates and of their squares.
        double W = 0, S1 = 0, S2 = 0;
        // One direction; deviate(j) gives (u, m of u, v, m of v, the two run flags' deviates).
        const auto side = [&](auto&& pairat, int from, int to, int step, bool above) {
            int run = 0;
            for (int j = from; j != to; j += step) {
                auto [u, mu, v, mv] = pairat(j);
                if (!rascvalid(u) || !rascvalid(v))
                    continue;
                // Kept because rasccorrected overwrites u and v; the test for a saturated pair
                // below needs the value before correction.
                const double firstdeviate = u;
                const bool saturated = u == x && v == x;
                const double diff = v - u;
                // The correction applies when one of the two deviates is saturated and the other
                // is not. If both are, they keep x and their difference stays 0.
                const double W1 = (u == x && diff != 0) ? rasccorrected(u, mu, h) : rascweight(u, mu);
                const double W2 = (v == x && diff != 0) ? rasccorrected(v, mv, h) : rascweight(v, mv);
                run = saturated ? run + 1 : 0;
                if (run == 5)
                    return;
                const double J = above ? v - u : u - v;
                // The variances of two deviates add up in their difference, so the weights combine
                // like this: 2 and 6 give 1.5.
                const double Mw = W1 * W2 / (W1 + W2);
                S2 += Mw * J * J;
                S1 += Mw * J;
                // A saturated pair carries no information on the distance, so its weight must not
                // pull the mean towards 0.
                if (!(Mw * J == 0 && firstdeviate == x))
                    W += Mw;
            }
        };
        side(
            [&](int k) {
                // A deviate is paired with the opposite count from the mirrored cell of z, as its
                // weight needs both.
                return std::tuple{z[size_t(k)][size_t(i)], z[size_t(i)][size_t(k)], z[size_t(k)][size_t(i + 1)],
                                  z[size_t(i + 1)][size_t(k)]};
            },
            i - 1, 0, -1, true);
        double t = z[size_t(i)][size_t(i + 1)];
        if (t >= -x && t <= x) {
            const double m = z[size_t(i + 1)][size_t(i)];
            double w = ZTOF(t), D = m / (1 - w);
            // The same continuity correction as in rasccorrected, with h = ZTOF(-x) turning the
            // stored count back into the number of wells.
            if (t == x) {
                D = m / h;
                w = (D - 0.5) / D;
                t = norminv(w);
            }
            const double A = std::exp(-t * t) * D / (rasctwopi * w * (1 - w));
            W += A;
            S2 += t * t * A;
            S1 += t * A;
        }
        side(
            [&](int k) {
                return std::tuple{z[size_t(i)][size_t(k)], z[size_t(k)][size_t(i)], z[size_t(i + 1)][size_t(k)],
                                  z[size_t(k)][size_t(i + 1)]};
            },
            i + 2, N + 1, 1, false);
        const double e = W == 0 ? 0 : S1 / W;
        // dist counted the estimates for the same order of z, so its index i refers to this
        // interval.
        const int mp = r.mpair[size_t(i)];
        const double V = W * (mp - 1);
        // Variance of the weighted mean. Estimates 0.2 and 0.6 with weights 1 and 3 give W = 4, e
        // = 0.5, S2 = 1.12 and (1.12 - 1) / 4 = 0.03, a deviation of 0.17.
        const double variance = V == 0 ? 0 : (S2 - W * e * e) / V;
        double sd = variance >= 0 ? std::sqrt(variance) : sdnegative;
        // A single estimate has no spread, so a marker value takes the place of the deviation.
        if (V == 0 || mp == 1)
            sd = sdnopairs;
        r.qdar[size_t(i + 1)] = r.qdar[size_t(i)] + e;
        r.st[size_t(i)] = sd;
        r.wgt[size_t(i)] = W;
        r.ssize[size_t(i)] = mp;
    }
}

void REORD(Trasc& r, double x) {
    const int N = r.N;
    const double cl = ZTOF(-x), ch = ZTOF(x);
    for (int i = 1; i <= N; ++i)
        for (int j = i + 1; j <= N; ++j) {
            double& up = r.z[size_t(i)][size_t(j)];
            double& down = r.z[size_t(j)][size_t(i)];
            const double l = up;
            // Turns the deviates back into counts. The mark for no data is tested first; its pair
            // returns to 0 and 0, which compute_z marks again.
            if (l >= 3) {
                up = 0;
                down = 0;
            } else if (l == x) {
                // Comparing with x exactly works because compute_z stored that very value;
                // dividing by cl gives the full number of wells.
                up = down / cl;
                down = 0;
            } else if (l == -x) {
                down = down / ch;
                up = 0;
            } else {
                // f is the share of the upper count: a deviate of 0.67 with opposite count 1 gives
                // f = 0.75 and the count 3 again.
                const double f = ZTOF(l);
                up = f * down / (1 - f);
            }
        }
    // A second matrix is needed because each cell is read from its old position. Counts of a pair
    // that changed order trade places across the diagonal by this.
    TarrayDD permuted = makematrix(N, N);
    for (int p = 1; p <= N; ++p)
        for (int q = 1; q <= N; ++q)
            permuted[size_t(p)][size_t(q)] = r.z[size_t(r.temporder[size_t(p)])][size_t(r.temporder[size_t(q)])];
    r.z = std::move(permuted);
}

void scaling(Trasc& r) {
    const int N = r.N;
    const double x = saturation;
    compute_s_again(r);
    r.z = r.s;
    compute_z(r, x);
    // One element more than the others, because dist, ORDER and wdist write element 1 even when N
    // is 0.
    r.qdar.assign(size_t(N) + 2, 0.0);
    for (TarrayI* a : {&r.mpair, &r.ircode, &r.jircod, &r.ssize, &r.temporder})
        a->assign(size_t(N) + 1, 0);
    r.st.assign(size_t(N) + 1, 0.0);
    r.wgt.assign(size_t(N) + 1, 0.0);
    for (int p = 1; p <= N; ++p)
        r.ircode[size_t(p)] = int(r.rank[size_t(p)]);
    // jircod names the order that z is in, ircode the order that the latest pass arrived at.
    r.jircod = r.ircode;
    const auto pass = [&] {
        dist(r, r.qdar, r.mpair, x);
        ORDER(r, r.qdar);
        wdist(r, x);
        ORDER(r, r.qdar);
    };
    pass();
    int m = 1;
    for (;;) {
        // Stable when a pass left the order of z unchanged; maxpasses ends a run that does not
        // settle.
        bool converged = r.jircod == r.ircode || m == maxpasses;
        if (!converged) {
            // REORD needs the temporder of the last pass and leaves counts, so compute_z must
            // follow; jircod has to name the new order before the pass, as wdist starts from it.
            REORD(r, x);
            r.jircod = r.ircode;
            compute_z(r, x);
            pass();
        }
        if (converged)
            break;
        ++m;
    }
    // m counts the passes including the first, so 1 means that the ranked order was confirmed at
    // once.
    r.scalingiterations = m;
    r.temporder.clear();
}

void run(Trasc& r, const TarrayDD& arr, int M, int C) {
    ranking(r, arr, M, C);
    scaling(r);
}

std::string rangetext(const Trasc& r, int p) {
    // Offsets from p to the ends of the open stretch: p = 4 with decided neighbours at 2 and 7
    // gives -1 and 2, written as -1-2. An event fixed on both sides gets an empty text.
    const int e = r.irange[size_t(p)][1] + 1 - p;
    const int f = r.irange[size_t(p)][2] - 1 - p;
    if (e == 0 && f == 0)
        return {};
    return std::to_string(e) + "-" + std::to_string(f);
}

TarrayD denseranks(const TarrayD& y, int n) {
    std::vector<double> sorted(y.begin() + 1, y.begin() + 1 + n);
    std::sort(sorted.begin(), sorted.end());
    // Removing duplicates gives equal depths the same rank with no gap after it: 30, 10, 30, 20
    // become 3, 1, 3, 2.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    TarrayD ranks(size_t(n) + 1, 0.0);
    for (int i = 1; i <= n; ++i)
        ranks[size_t(i)] = double(std::lower_bound(sorted.begin(), sorted.end(), y[size_t(i)]) - sorted.begin() + 1);
    return ranks;
}

bool fitquad(const TarrayD& x, const TarrayD& y, TarrayE& c, int n) {
    if (n < 3)
        return false;
    const TarrayD xs(x.begin(), x.begin() + n + 1), ys(y.begin(), y.begin() + n + 1);
    const double mx = vecmean(xs), my = vecmean(ys), sx = vecstd(xs);
    // Without spread in x the scaling below would divide by 0; written this way the test catches
    // NaN as well.
    if (!(sx > 0))
        return false;
    TarrayE u(size_t(n) + 1, 0.0L), v(size_t(n) + 1, 0.0L);
    for (int i = 1; i <= n; ++i) {
        // x is standardised and y centred to keep the powers of x in the fit at a moderate size.
        u[size_t(i)] = (x[size_t(i)] - mx) / sx;
        v[size_t(i)] = y[size_t(i)] - my;
    }
    constexpr int ma = 3;
    TarrayE a(ma + 1, 0.0L), w(ma + 1, 0.0L);
    TarrayEE U(size_t(n) + 1, TarrayE(ma + 1, 0.0L)), V(ma + 1, TarrayE(ma + 1, 0.0L));
    double chisq = 0, r2 = 0, F = 0;
    int err = 0;
    svdfit(
        u, v, n, a, ma, U, V, w, chisq, r2, F,
        [](long double t, TarrayE& basis) {
            basis[1] = 1;
            basis[2] = t;
            basis[3] = t * t;
        },
        err);
    c.assign(4, 0.0L);
    const long double lmx = mx, lsx = sx;
    // Undoes the scaling step by step. c[1] must use c[2] before its own correction. With mx = 2,
    // sx = 1, my = 10 and a = 1, 3, 0.5 the result is 7 + x + 0.5 x squared, which gives 11 at x =
    // 2, as a[1] + my does.
    c[2] = a[2] / lsx;
    c[1] = a[1] - c[2] * lmx;
    c[3] = a[3] / (lsx * lsx);
    c[1] = c[1] + c[3] * lmx * lmx;
    c[2] = c[2] - 2 * c[3] * lmx;
    c[1] = c[1] + my;
    // A parabola that turns between the first and last x is not monotone and gives way to a
    // straight line; this needs x in ascending order. With c[3] = 0 the quotient is infinite or
    // NaN, the test fails and the coefficients stay.
    const long double vertex = -c[2] / (2 * c[3]);
    if (vertex > x[1] && vertex < x[size_t(n)]) {
        double ia = 0, ib = 0, siga = 0, sigb = 0, chi2 = 0, q = 0;
        bool lerr = false;
        linfit(x, y, n, TarrayD(size_t(n) + 1, 1.0), false, ia, ib, siga, sigb, chi2, q, false, lerr);
        c[1] = ia;
        c[2] = ib;
        c[3] = 0;
    }
    return true;
}

Twellpoints wellpoints(const Trasc& r, const TarrayDD& arr, int well, bool scaled, bool rankeddepth) {
    Twellpoints pts;
    pts.x.assign(1, 0.0);
    pts.y.assign(1, 0.0);
    pts.cols.assign(1, 0);
    for (int p = 1; p <= r.N; ++p) {
        // Follows the scaled order, so x ascends in both modes, as fitquad requires.
        const int col = r.eventindices[size_t(r.ircode[size_t(p)])];
        const double v = arr[size_t(well)][size_t(col)];
        if (!occurs(v))
            continue;
        pts.x.push_back(scaled ? r.qdar[size_t(p)] : p);
        pts.y.push_back(v);
        pts.cols.push_back(col);
    }
    pts.n = int(pts.x.size()) - 1;
    // The ranks run over this well's retained events, so they are not comparable between wells of
    // different size.
    if (rankeddepth)
        pts.y = denseranks(pts.y, pts.n);
    return pts;
}

TarrayD eventcounts(const TarrayDD& arr, int M, int C) {
    TarrayD counts(size_t(M) + 1, 0.0);
    for (int k = 1; k <= M; ++k)
        for (int col = 1; col <= C; ++col)
            counts[size_t(k)] += occurs(arr[size_t(k)][size_t(col)]);
    // Sorted from richest to poorest well, so an index no longer names a well; element 0 stays
    // outside.
    std::sort(counts.begin() + 1, counts.end(), std::greater<>());
    return counts;
}

std::vector<Tmerge> dendrogram(const Trasc& r) {
    const int N = r.N;
    std::vector<char> active(size_t(N) + 1, 1);
    std::vector<Tmerge> merges;
    for (;;) {
        Tmerge best;
        best.d = std::numeric_limits<double>::infinity();
        for (int p = 1; p < N; ++p) {
            // active[p + 1] is cleared once the boundary between p and p + 1 has been merged.
            if (!active[size_t(p + 1)])
                continue;
            const double d = r.qdar[size_t(p + 1)] - r.qdar[size_t(p)];
            if (d < best.d) {
                best.d = d;
                best.j = p + 1;
                int q = p;
                // Walks back over merged boundaries to the first position of the group that
                // contains p.
                while (q > 1 && !active[size_t(q)])
                    --q;
                best.q = q;
            }
        }
        // Each round removes one boundary, so the search comes up empty after the N - 1 boundaries
        // are used up.
        if (best.j == 0)
            break;
        active[size_t(best.j)] = 0;
        merges.push_back(best);
    }
    return merges;
}

TarrayD deviations(const Trasc& r, const TarrayDD& arr, int col, bool scaled, bool rankeddepth) {
    // Wells that lack the event or have no fit keep MISSING, which sets them apart from a
    // deviation of 0.
    TarrayD dev(size_t(r.M) + 1, MISSING);
    for (int g = 1; g <= r.M; ++g) {
        const Twellpoints pts = wellpoints(r, arr, g, scaled, rankeddepth);
        TarrayE c;
        if (!fitquad(pts.x, pts.y, c, pts.n))
            continue;
        for (int i = 1; i <= pts.n; ++i)
            if (pts.cols[size_t(i)] == col)
                dev[size_t(g)] = pts.y[size_t(i)] - quadat(c, pts.x[size_t(i)]);
    }
    return dev;
}

} // namespace rasc
