/*
 * Turns the observed levels of first and last appearances into tables and computes what it costs
 * to impose one composite sequence on every section. setup reads the observations, then builds the
 * sorted rows of each section, the target row of each event and the coexistence of taxa, each step
 * relying on the one before. FNABR then prices a sequence: BVENT lists its events from the top
 * down, and for each section BTGT looks up targets and cost factors and PLACES assigns rows. The
 * work arrays are members sized in setup and overwritten by each evaluation, so setup must come
 * first and one engine can evaluate only one sequence at a time.
 */
#include "analyses/stratigraphy/conop.h"

#include <algorithm>
#include <bit>

#include "analyses/stratigraphy/conopinternal.h"

std::string Tconopengine::checkinput(const TarrayDD& arr, int rows, int cols,
                                     const std::vector<std::string>& colnames) {
    // Column numbers count from 1 but the names from 0; a column without a name is shown by its
    // number.
    const auto name = [&](int c) { return cix(c - 1) < colnames.size() ? colnames[cix(c - 1)] : std::to_string(c); };
    if (cols % 2 != 0)
        return "Column " + name(cols) +
               " has no partner column: each taxon needs two columns, the levels of its first and its last "
               "appearance";
    for (int t = 1; t <= cols / 2; ++t)
        for (int type = 1; type <= 2; ++type) {
            bool seen = false;
            // One observation in one section is enough, so the scan stops at the first.
            for (int s = 1; s <= rows && !seen; ++s)
                seen = conopobserved(arr[cix(s)][cix(2 * t - 2 + type)]);
            if (!seen)
                return "Taxon " + name(2 * t - 1) + " has no " + (type == 1 ? "first" : "last") +
                       " appearance in any section";
        }
    return {};
}

void Tconopengine::readobservations(const TarrayDD& arr, int cols) {
    // Relies on A, B and EXIST having been cleared by setup: unobserved cells are skipped and keep
    // their 0.
    for (int s = 1; s <= NSCT; ++s)
        for (int c = 1; c <= cols && c <= TWOSPC; ++c) {
            const double v = arr[cix(s)][cix(c)];
            if (!conopobserved(v))
                continue;
            // Columns 5 and 6 both give taxon 3, as type 1 and type 2.
            const int t = (c - 1) / 2 + 1, type = (c - 1) % 2 + 1;
            (type == 1 ? A : B)[cix(t)][cix(s)] = v;
            EXIST[cix(t)][cix(type)] = 1;
        }
    NOBS = 0;
    for (int t = 1; t <= NSPC; ++t) {
        for (int s = 1; s <= NSCT; ++s) {
            W[1][cix(t)][cix(s)] = A[cix(t)][cix(s)] != 0.0 ? 1.0 : 0.0;
            W[2][cix(t)][cix(s)] = B[cix(t)][cix(s)] != 0.0 ? 1.0 : 0.0;
        }
        // With input that passed checkinput both flags are 1 for each taxon, so NOBS equals
        // TWOSPC. BVENT depends on that: with a smaller NOBS it would leave out the lowest
        // positions of the sequence.
        NOBS += EXIST[cix(t)][1] + EXIST[cix(t)][2];
    }
}

void Tconopengine::setup(const TarrayDD& arr, int rows, int cols) {
    NSCT = rows;
    NSPC = cols / 2;
    TWOSPC = 2 * NSPC;
    // Tables are indexed from 1, so makematrix gets the highest index and assign gets one entry
    // more than the count.
    A = makematrix(NSPC, NSCT);
    B = makematrix(NSPC, NSCT);
    EXIST.assign(cix(NSPC) + 1, TarrayI(3, 0));
    W.assign(3, makematrix(NSPC, NSCT));
    NSE.assign(cix(NSCT) + 1, 0);
    BLDSCT = makematrix(TWOSPC, 3 * NSCT + 1);
    HOF.assign(cix(NSCT) + 1, 0.0);
    LOL.assign(cix(NSCT) + 1, 0.0);
    HOFROW.assign(cix(NSCT) + 1, 0);
    LOLROW.assign(cix(NSCT) + 1, 0);
    ROWREF.assign(cix(NSPC) + 1, TarrayI(cix(2 * NSCT) + 1, 0));
    COEXST.assign(cix(NSPC) + 1, TarrayI(cix(NSPC) + 1, 0));
    EVENTS = makematrix(TWOSPC, NSCT + 5);
    BSTPRM.assign(cix(TWOSPC) + 1, 0);
    byposition.assign(cix(TWOSPC) + 1, 0);
    neighbour.assign(cix(TWOSPC) + 1, 0);
    rowlevels.assign(cix(NSCT) + 1, TarrayD());
    rowpenalty.assign(cix(TWOSPC) + 1, 0.0);
    evtarget.assign(cix(TWOSPC) + 1, 0.0);
    evbelow.assign(cix(TWOSPC) + 1, 0.0);
    evabove.assign(cix(TWOSPC) + 1, 0.0);
    evtargetrow.assign(cix(TWOSPC) + 1, 0);
    evrow.assign(cix(TWOSPC) + 1, 0);
    emptysections.clear();
    histnum = 0;
    Thistory.assign(1, 0.0);
    Phistory.assign(1, 0.0);
    readobservations(arr, cols);
    // The order is fixed: FTGTS searches the rows BBSCT sorted, and BROREF takes its fallback rows
    // from FTGTS.
    BBSCT();
    FTGTS();
    BROREF();
    if (COXSTF == 1)
        BCOXST();
}

void Tconopengine::BBSCT() {
    TarrayD key(cix(TWOSPC) + 1, 0.0);
    TarrayI q(cix(TWOSPC) + 1, 0);
    emptysections.clear();
    for (int s = 1; s <= NSCT; ++s) {
        for (int t = 1; t <= NSPC; ++t) {
            key[cix(t)] = A[cix(t)][cix(s)];
            // Keys 1..NSPC are the first appearances and the next NSPC the last ones, the same
            // numbering as the events.
            key[cix(NSPC + t)] = B[cix(t)][cix(s)];
        }
        ASORT(key, q, TWOSPC);
        // The observed events fill the rows in the sorted order (the unobserved ones, at level 0,
        // may sort between negative and positive levels).
        int rows = 0;
        for (int k = 1; k <= TWOSPC; ++k) {
            const int e = q[cix(k)];
            const int taxon = e <= NSPC ? e : e - NSPC, type = e <= NSPC ? 1 : 2;
            // The weight decides, not the position in the order, because an unobserved level 0 can
            // lie anywhere among the sorted keys.
            if (W[cix(type)][cix(taxon)][cix(s)] == 0.0)
                continue;
            ++rows;
            BLDSCT[cix(rows)][cix(3 * s - 2)] = taxon;
            BLDSCT[cix(rows)][cix(3 * s - 1)] = type;
            BLDSCT[cix(rows)][cix(3 * s)] = key[cix(e)];
        }
        NSE[cix(s)] = rows;
        rowlevels[cix(s)].assign(cix(rows) + 1, 0.0);
        // The level column again as one array per section, which the placement reads without going
        // through the wide table.
        for (int r = 1; r <= rows; ++r)
            rowlevels[cix(s)][cix(r)] = BLDSCT[cix(r)][cix(3 * s)];
        if (rows == 0)
            emptysections.push_back(s);
    }
}

// Finds the lowest row holding a last appearance and the highest holding a first one. For rows of
// types 1, 1, 2, 1, 2 from the bottom these are rows 3 and 4.
void Tconopengine::FTGTS() {
    for (int s = 1; s <= NSCT; ++s) {
        const int nse = NSE[cix(s)];
        if (nse == 0) {
            LOLROW[cix(s)] = HOFROW[cix(s)] = 0;
            LOL[cix(s)] = HOF[cix(s)] = 0.0;
            continue;
        }
        // The defaults stand when the section has no event of that type, so a section with any row
        // always yields valid rows.
        int lol = 1, hof = nse;
        for (int r = 1; r <= nse; ++r)
            if (BLDSCT[cix(r)][cix(3 * s - 1)] == 2.0) {
                lol = r;
                break;
            }
        for (int r = nse; r >= 1; --r)
            if (BLDSCT[cix(r)][cix(3 * s - 1)] == 1.0) {
                hof = r;
                break;
            }
        LOLROW[cix(s)] = lol;
        HOFROW[cix(s)] = hof;
        LOL[cix(s)] = BLDSCT[cix(lol)][cix(3 * s)];
        HOF[cix(s)] = BLDSCT[cix(hof)][cix(3 * s)];
    }
}

void Tconopengine::BROREF() {
    for (TarrayI& row : ROWREF)
        std::fill(row.begin(), row.end(), 0);
    for (int t = 1; t <= NSPC; ++t)
        for (int s = 1; s <= NSCT; ++s) {
            // First gives every event the fallback row, then the next loop overwrites it with the
            // event's own row where it was observed; swapping the loops would lose the observed
            // rows. Unobserved events have weight 0, so the fallback costs nothing and only
            // decides where PLACES tries them first.
            if (EXIST[cix(t)][1] == 1)
                ROWREF[cix(t)][cix(2 * s - 1)] = HOFROW[cix(s)];
            if (EXIST[cix(t)][2] == 1)
                ROWREF[cix(t)][cix(2 * s)] = LOLROW[cix(s)];
        }
    for (int s = 1; s <= NSCT; ++s)
        for (int r = 1; r <= NSE[cix(s)]; ++r) {
            const int t = static_cast<int>(BLDSCT[cix(r)][cix(3 * s - 2)]);
            const int type = static_cast<int>(BLDSCT[cix(r)][cix(3 * s - 1)]);
            ROWREF[cix(t)][cix(2 * s - 2 + type)] = r;
        }
}

// Marks pairs of taxa that must overlap in any sequence. The test asks whether an event of k lies
// within the range of j; a range of k that encloses j is caught when the two change roles, since
// mark writes both halves.
void Tconopengine::BCOXST() {
    const auto mark = [this](int j, int k) { COEXST[cix(j)][cix(k)] = COEXST[cix(k)][cix(j)] = 1; };
    for (int s = 1; s <= NSCT; ++s)
        for (int j = 1; j <= NSPC; ++j) {
            const double a = A[cix(j)][cix(s)], b = B[cix(j)][cix(s)];
            if (a <= 0.0 && b <= 0.0)
                continue;
            for (int k = 1; k <= NSPC; ++k) {
                const double ak = A[cix(k)][cix(s)], bk = B[cix(k)][cix(s)];
                bool together = false;
                // With j at 10 to 50, an event of k at 20 counts and so does one exactly at 10 or
                // 50. If the last appearance of j is unobserved its range is open upward.
                if (a > 0.0)
                    together = ak == a || bk == a || (ak > a && ak <= b) || (bk > a && bk <= b) ||
                               (b == 0.0 && (ak > a || bk > a));
                // If the first appearance of j is unobserved its range is open downward. The
                // weights are needed here because an unobserved level, stored as 0, would
                // otherwise pass as below b.
                if (!together && b > 0.0)
                    together = bk == b || (a == 0.0 && ((W[2][cix(k)][cix(s)] != 0.0 && bk < b) ||
                                                        (W[1][cix(k)][cix(s)] != 0.0 && ak < b)));
                if (together)
                    mark(j, k);
            }
        }
    // Taxa whose order is reversed between two sections coexisted too.
    for (int i = 1; i <= NSPC; ++i)
        for (int j = i + 1; j <= NSPC; ++j) {
            if (COEXST[cix(i)][cix(j)] == 1)
                continue;
            bool ibelowj = false, jbelowi = false;
            for (int s = 1; s <= NSCT; ++s) {
                const double ai = A[cix(i)][cix(s)], bi = B[cix(i)][cix(s)];
                const double aj = A[cix(j)][cix(s)], bj = B[cix(j)][cix(s)];
                // Needs both levels observed and a strict gap: last of i at 20 below first of j at
                // 30 in one section, and last of j at 15 below first of i at 40 in another, marks
                // the pair.
                ibelowj = ibelowj || (0.0 < bi && bi < aj);
                jbelowi = jbelowi || (0.0 < bj && bj < ai);
            }
            if (ibelowj && jbelowi)
                mark(i, j);
        }
    coexlist.assign(cix(NSPC) + 1, TarrayI());
    for (int i = 1; i <= NSPC; ++i)
        for (int j = 1; j <= NSPC; ++j)
            if (i != j && COEXST[cix(i)][cix(j)] == 1)
                coexlist[cix(i)].push_back(j);
}

void Tconopengine::FNABR(const TarrayI& sequence, double& penalty) {
    // The events are listed once per sequence; only the targets, costs and placements differ
    // between sections.
    BVENT(sequence);
    penalty = 0.0;
    for (int s = 1; s <= NSCT; ++s) {
        double p = 0.0;
        SCTPEN(s, p);
        penalty += p;
    }
}

void Tconopengine::BVENT(const TarrayI& sequence) {
    // Positions are distinct: the index sort by position is the inverse of the sequence.
    for (int e = 1; e <= TWOSPC; ++e)
        byposition[cix(sequence[cix(e)])] = e;
    for (int i = 1; i <= NOBS; ++i) {
        // Row 1 takes the highest position: with 6 events, row 1 is position 6 and row 6 is
        // position 1.
        const int e = byposition[cix(TWOSPC + 1 - i)];
        TarrayD& row = EVENTS[cix(i)];
        row[1] = e <= NSPC ? e : e - NSPC;
        row[2] = e <= NSPC ? 1 : 2;
    }
}

void Tconopengine::SCTPEN(int section, double& penalty) {
    BTGT(section);
    PLACES(section, penalty);
}

void Tconopengine::BTGT(int section) {
    const TarrayD& levels = rowlevels[cix(section)];
    const double large = static_cast<double>(LARGE);
    for (int i = 1; i <= NOBS; ++i) {
        TarrayD& row = EVENTS[cix(i)];
        const int t = static_cast<int>(row[1]), type = static_cast<int>(row[2]);
        const int r = ROWREF[cix(t)][cix(2 * section - 2 + type)];
        // Row 0 occurs in a section without observations; otherwise an unobserved event gets the
        // level of its fallback row.
        const double z = r == 0 ? 0.0 : levels[cix(r)];
        row[3] = z;
        row[4] = r;
        row[5] = 0.0;
        // The factors of EPEN on either side of the target, with the weight.
        const double w = W[cix(type)][cix(t)][cix(section)];
        evtarget[cix(i)] = z;
        evtargetrow[cix(i)] = r;
        // The factor carries the sign, so the cost is never negative. With LARGE at 77, a first
        // appearance with target 10 costs 3 at level 7 but 154 at level 12; a last appearance with
        // target 40 costs 5 at 45 but 154 at 38.
        evbelow[cix(i)] = (type == 1 ? -1.0 : -large) * w;
        evabove[cix(i)] = (type == 1 ? large : 1.0) * w;
    }
}

double Tconopengine::EPEN(int i, double x, int section) const {
    const TarrayD& row = EVENTS[cix(i)];
    const int t = static_cast<int>(row[1]), type = static_cast<int>(row[2]);
    // The target comes from EVENTS, so the result holds only for the section BTGT handled last.
    const double z = row[3];
    double f;
    if (z >= x)
        f = type == 1 ? -1.0 : -static_cast<double>(LARGE);
    else
        f = type == 1 ? static_cast<double>(LARGE) : 1.0;
    return f * W[cix(type)][cix(t)][cix(section)] * (x - z);
}

// EPEN from the factors BTGT prepared: the same products, without the table look-ups.
inline double Tconopengine::fastEPEN(int i, double x) const {
    const double z = evtarget[cix(i)];
    return (z >= x ? evbelow[cix(i)] : evabove[cix(i)]) * (x - z);
}

// Returns the whole cost of the run at the upper row, not the difference. The run is found by
// walking back from i while the row is the same, which works because assigned rows never rise from
// one event to the next.
double Tconopengine::DPPEN(int i, int row, int rowabove, int section) const {
    const double x = rowlevels[cix(section)][cix(rowabove)];
    double g = 0.0;
    for (int k = i; k >= 1 && evrow[cix(k)] == row; --k)
        g += fastEPEN(k, x);
    return g;
}

void Tconopengine::PLACES(int section, double& penalty) {
    const int nse = NSE[cix(section)];
    const size_t placed = cix(5 + section);
    penalty = 0.0;
    if (nse == 0) {
        // A section without observations: nothing placed, nothing to pay.
        for (int i = 1; i <= NOBS; ++i)
            EVENTS[cix(i)][placed] = 0.0;
        return;
    }
    const TarrayD& levels = rowlevels[cix(section)];
    // The penalty of each row (the scratch column of the section table).
    std::fill(rowpenalty.begin(), rowpenalty.begin() + nse + 1, 0.0);
    // v is the ceiling: the row of the event placed last, above which the next one may not go.
    int v = nse;
    for (int i = 1; i <= NOBS; ++i) {
        const int b = evtargetrow[cix(i)];
        // The target lies at or below the ceiling, so the event takes it at no cost and the
        // ceiling drops to it.
        if (b <= v) {
            evrow[cix(i)] = b;
            v = b;
            continue;
        }
        // The target lies above the ceiling, so the event is first put at the ceiling and pays for
        // the distance. Take levels 10, 20, 30, a last appearance with target 10 and below it a
        // first appearance with target 20: the second pays 10 at row 1. At row 2 the pair also
        // costs 10, so both move up; row 3 would cost 790, so they stay.
        evrow[cix(i)] = v;
        rowpenalty[cix(v)] += fastEPEN(i, levels[cix(v)]);
        // Move the run of events at row v up while that costs no more (ties move up).
        while (v + 1 <= nse) {
            const double g = DPPEN(i, v, v + 1, section);
            // The cost of each event falls towards its target and rises beyond it, so once the sum
            // for the run goes up, higher rows cannot be cheaper.
            if (rowpenalty[cix(v)] < g)
                break;
            for (int k = i; k >= 1 && evrow[cix(k)] == v; --k)
                evrow[cix(k)] = v + 1;
            // Events already at the upper row join the run and their cost is added, so the next
            // comparison covers the merged run.
            rowpenalty[cix(v + 1)] += g;
            rowpenalty[cix(v)] = 0.0;
            ++v;
        }
    }
    for (int i = 1; i <= NOBS; ++i) {
        TarrayD& row = EVENTS[cix(i)];
        // Column 5 is overwritten by the next section; the level in the section's own column stays
        // for the whole sequence.
        row[5] = evrow[cix(i)];
        row[placed] = levels[cix(evrow[cix(i)])];
    }
    for (int r = 1; r <= nse; ++r)
        penalty += rowpenalty[cix(r)];
}

namespace {

// Shell's index sort shared by ASORT and IASORT: gaps 2^floor(log2 n) - 1, halved; an entry that
// is greater than the one a gap above it starts an insertion down its chain, past every entry
// whose key is greater than or equal to the inserted one.
template <typename Keys> void conopshellsort(const Keys& key, TarrayI& q, int n) {
    for (int i = 1; i <= n; ++i)
        q[cix(i)] = i;
    // Stops before the cast to unsigned, which would turn a negative n into a huge number.
    if (n < 1)
        return;
    // For n = 20 the gaps are 15, 7, 3, 1. Halving always ends at gap 1, a plain insertion pass
    // that completes the order.
    int g = static_cast<int>(std::bit_floor(static_cast<unsigned>(n))) - 1;
    while (g > 0) {
        for (int i = 1; i <= n - g; ++i) {
            if (!(key[cix(q[cix(i)])] > key[cix(q[cix(i + g)])]))
                continue;
            const int e = q[cix(i + g)];
            // Only indices move, so the key is read once and compared with the entries up the
            // chain.
            const auto ke = key[cix(e)];
            int j = i;
            while (j >= 1 && key[cix(q[cix(j)])] >= ke) {
                q[cix(j + g)] = q[cix(j)];
                j -= g;
            }
            q[cix(j + g)] = e;
        }
        g /= 2;
    }
}

} // namespace

// The keys stay where they are; a caller reads them in order through q, as BBSCT does.
void Tconopengine::ASORT(const TarrayD& key, TarrayI& q, int n) { conopshellsort(key, q, n); }

void Tconopengine::IASORT(const TarrayI& key, TarrayI& q, int n) { conopshellsort(key, q, n); }

// Entry 0 is not copied and nothing is resized: the target must already hold n + 1 entries.
void Tconopengine::IPUT(const TarrayI& from, TarrayI& to, int n) {
    for (int i = 1; i <= n; ++i)
        to[cix(i)] = from[cix(i)];
}
