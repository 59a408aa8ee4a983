// The search of the constrained optimization engine: the first sequence, the random moves and the
// annealing schedule.
#include <algorithm>
#include <cmath>
#include <utility>

#include "analyses/stratigraphy/conop.h"
#include "analyses/stratigraphy/conopinternal.h"
#include "numlib/random.h"

double Tconopengine::UNIF() { return platformrandom(); }

int Tconopengine::IRAND(int n) { return platformrandomint(n) + 1; }

// Expects setup to have been done for the data. T is a copy of the initial temperature, since
// ANNEAL lowers it in place.
void Tconopengine::run(const Tconopparams& params, const Tconophooks& hooks) {
    TarrayI current(cix(TWOSPC) + 1, 0);
    START(1, params.startmode, current);
    double T = params.T0;
    ANNEAL(current, params.S, params.R, bestpenalty, BSTPRM, params.rho, T, hooks);
    // EVENTS describes the best sequence.
    double p = 0.0;
    // Evaluated again because the last sequence evaluated in ANNEAL was a trial, not necessarily
    // the best one; p is not used further.
    FNABR(BSTPRM, p);
}

// Brings the LAD of taxon i above the FAD of each taxon that coexisted with it by swapping
// positions: a LAD at 3 and a FAD at 5 become 5 and 3. A swap raises a LAD and lowers a FAD, so
// pairs already in order stay so and one pass is enough. Position 0 marks an event without a
// place.
void Tconopengine::repaircoexistence(TarrayI& sequence) const {
    for (int i = 1; i <= NSPC; ++i) {
        int& lad = sequence[cix(NSPC + i)];
        if (lad == 0)
            continue;
        for (int d = 1; d <= NSPC; ++d)
            if (i != d && COEXST[cix(i)][cix(d)] == 1 && lad < sequence[cix(d)])
                std::swap(lad, sequence[cix(d)]);
    }
}

void Tconopengine::START(int section, Tconopstart mode, TarrayI& sequence) {
    std::fill(sequence.begin(), sequence.end(), 0);
    TarrayI q(cix(TWOSPC) + 1, 0);
    TarrayD u(cix(TWOSPC) + 1, 0.0);
    if (mode == Tconopstart::random) {
        for (int k = 1; k <= TWOSPC; ++k)
            u[cix(k)] = UNIF();
        // q lists the events in the order of their random keys, so giving the k-th of them
        // position k makes a random permutation.
        ASORT(u, q, TWOSPC);
        for (int k = 1; k <= TWOSPC; ++k)
            sequence[cix(q[cix(k)])] = k;
        // A taxon cannot end before it appears: a FAD drawn at 7 and a LAD at 3 trade places.
        for (int t = 1; t <= NSPC; ++t)
            if (sequence[cix(t)] > sequence[cix(NSPC + t)])
                std::swap(sequence[cix(t)], sequence[cix(NSPC + t)]);
    } else {
        const int s = section;
        int j = 0, c = 0;
        // j counts the FADs and c the LADs that exist in the data but have weight 0 in section s.
        // With 8 events, j = 1 and c = 2, the missing FAD gets position 1, the observed events 2
        // to 6 and the missing LADs 7 and 8.
        for (int t = 1; t <= NSPC; ++t) {
            j += EXIST[cix(t)][1] == 1 && W[1][cix(t)][cix(s)] == 0.0;
            c += EXIST[cix(t)][2] == 1 && W[2][cix(t)][cix(s)] == 0.0;
        }
        TarrayD key(cix(TWOSPC) + 1, 0.0);
        for (int t = 1; t <= NSPC; ++t) {
            key[cix(t)] = A[cix(t)][cix(s)];
            key[cix(NSPC + t)] = B[cix(t)][cix(s)];
        }
        ASORT(key, q, TWOSPC);
        // The events observed in the section keep its order, above the missing FADs.
        int position = j;
        for (int k = 1; k <= TWOSPC; ++k) {
            const int e = q[cix(k)];
            const int taxon = e <= NSPC ? e : e - NSPC, type = e <= NSPC ? 1 : 2;
            if (W[cix(type)][cix(taxon)][cix(s)] != 0.0)
                sequence[cix(e)] = ++position;
        }
        // The missing FADs at the bottom and the missing LADs at the top, each in random order.
        const auto scatter = [&](int count, int first, int offset) {
            if (count <= 0)
                return;
            for (int k = 1; k <= count; ++k)
                u[cix(k)] = UNIF();
            ASORT(u, q, count);
            int k = 0;
            // Entries already placed are passed over; q is a permutation of 1 to count, shifted by
            // offset.
            for (int e = first; e < first + NSPC && k < count; ++e)
                if (sequence[cix(e)] == 0)
                    sequence[cix(e)] = offset + q[cix(++k)];
        };
        scatter(j, 1, 0);
        scatter(c, NSPC + 1, TWOSPC - c);
    }
    if (COXSTF == 1)
        repaircoexistence(sequence);
}

bool Tconopengine::coexistenceholds(const TarrayI& q) const {
    for (int i = 1; i <= NSPC; ++i) {
        const int lad = q[cix(NSPC + i)];
        if (lad == 0)
            continue;
        for (const int j : coexlist[cix(i)])
            if (lad < q[cix(j)])
                return false;
    }
    return true;
}

// Makes q from p by moving one event and shifting those between its old and new position. After
// maxdraws failed draws it returns false, and q may then hold a rejected sequence.
bool Tconopengine::NABR(const TarrayI& p, TarrayI& q) {
    for (int e = 1; e <= TWOSPC; ++e)
        byposition[cix(p[cix(e)])] = e;
    for (int draw = 0; draw < maxdraws; ++draw) {
        const int a = IRAND(NOBS);
        const int e = byposition[cix(a + TWOSPC - NOBS)];
        const bool fad = e <= NSPC;
        const int d = p[cix(fad ? e + NSPC : e - NSPC)];
        int n;
        // With d the position of the taxon's other event, a FAD may go to 1 .. d - 1 and a LAD to
        // d + 1 .. NOBS: for NOBS = 10 and d = 6, to 1-5 or 7-10. An absent partner sets no limit.
        if (d == 0)
            n = IRAND(NOBS);
        else if (fad) {
            if (d - 1 < 1) // its LAD at the bottom: no place below it
                continue;
            n = IRAND(d - 1);
        } else {
            if (NOBS - d < 1) // its FAD at the top: no place above it
                continue;
            n = d + IRAND(NOBS - d);
        }
        if (n == a)
            continue;
        // With a = 2 and n = 5 the events at 3, 4 and 5 drop by one; with a = 5 and n = 2 those at
        // 2, 3 and 4 rise by one. The other events keep their order among themselves.
        for (int f = 1; f <= TWOSPC; ++f) {
            int x = p[cix(f)];
            if (a < n) {
                if (x > a && x <= n)
                    --x;
            } else if (x >= n && x < a)
                ++x;
            q[cix(f)] = x;
        }
        q[cix(e)] = n;
        if (COXSTF == 1 && !coexistenceholds(q))
            continue;
        return true;
    }
    return false;
}

void Tconopengine::ANNEAL(TarrayI& current, int S, int R, double& bestpenalty, TarrayI& best, double rho, double& T,
                          const Tconophooks& hooks) {
    double P = 0.0;
    FNABR(current, P);
    bestpenalty = P;
    best.assign(cix(TWOSPC) + 1, 0);
    IPUT(current, best, TWOSPC);
    // The histories grow step by step: a run with a huge step count can still be stopped early
    // without having reserved memory for every step.
    Thistory.assign(1, 0.0);
    Phistory.assign(1, 0.0);
    Thistory.reserve(cix(std::min(S, 1 << 20)) + 1);
    Phistory.reserve(cix(std::min(S, 1 << 20)) + 1);
    histnum = 0;
    TarrayI& next = neighbour;
    for (int l = 1; l <= S; ++l) {
        const bool tenth = l % 10 == 0;
        if (tenth && hooks.beforetrials)
            hooks.beforetrials(l, T);
        for (int trial = 1; trial <= R; ++trial) {
            if (!NABR(current, next))
                continue; // no move possible from here: the trial is skipped
            double Pn = 0.0;
            FNABR(next, Pn);
            const double delta = Pn - P;
            bool accept = delta <= 0.0;
            // Strictly less, so a tie keeps the earlier sequence. best is a separate copy because
            // current may move on to worse ones.
            if (accept && Pn < bestpenalty) {
                bestpenalty = Pn;
                IPUT(next, best, TWOSPC);
            }
            // A worse sequence passes with chance exp(-delta / T): for delta = 20 about 0.95 at T
            // = 400 but 0.37 at T = 20, so the search settles as it cools.
            if (!accept)
                accept = std::exp(-delta / T) > UNIF();
            if (accept) {
                // Exchanges the buffers instead of copying; NABR overwrites the old sequence left
                // in next.
                std::swap(current, next);
                P = Pn;
            }
        }
        T *= rho;
        if (tenth && hooks.aftercooling)
            hooks.aftercooling(bestpenalty);
        Thistory.push_back(T);
        Phistory.push_back(bestpenalty);
        histnum = l;
        // Asked after the histories have been extended, so a stopped run keeps them complete up to
        // step histnum.
        if (hooks.stop && hooks.stop())
            break;
    }
}
