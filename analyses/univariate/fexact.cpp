/*
 * Computes the p value of Fisher's exact test for a two-way table: the summed probability of the
 * tables with the same margins that are at most as probable as the observed one. fexact checks the
 * input and owns the work arrays; f2xact peels off one line of the table per stage and merges
 * partial tables that leave the same remaining totals into one node. Nodes live in a hash table
 * (f6xact), each with a search tree of its past path values (f5xact). Both use two halves that
 * swap roles after each stage, one being read while the other is filled. Path values are sums of
 * -ln(cell!), and bounds on the rest of a path decide early which ones to count, carry on or drop.
 * A failure sets exact_err and unwinds through early returns.
 */
#include "analyses/univariate/fexact.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

// A node's past path values in ascending order with their frequencies, and the running sums of
// frequency x exp(value - the largest value), for its daughters (reused between nodes).
struct Tfexactpast {
    std::vector<double> value;
    std::vector<int32_t> freq;
    // One entry longer than value: cumweight[k] covers the k smallest values, so cumweight[0] is
    // 0.
    std::vector<double> cumweight;
    // The stack of the tree walk: entries whose left side is being visited.
    std::vector<int32_t> pending;
};

} // namespace

void Tfexact::fail(const char* message) {
    errmsg = message;
    exact_err = true;
}

// True when the run must stop. A cancelled run also goes through fail, with an empty message, so
// exact_err is set in both cases and cancelled tells them apart. A null seconds pointer means no
// time limit.
bool Tfexact::timedout() {
    if (seconds && seconds->load(std::memory_order_relaxed) > 60) {
        fail("Fisher exact test timed out after 60 seconds");
        return true;
    }
    if (cancel && cancel()) {
        cancelled = true;
        fail("");
        return true;
    }
    return false;
}

void Tfexact::fexact(int32_t nrow, int32_t ncol, const TarrayII& table, int32_t ldtabl, double expect, double percnt,
                     double emin, double& prt, double& pre) {
    if (ldtabl < nrow) {
        fail("Exact: NROW must be less than or equal to LDTABL");
        return;
    }
    int64_t total = 0;
    for (int32_t i = 1; i <= nrow; ++i)
        for (int32_t j = 1; j <= ncol; ++j) {
            if (table[i][j] < 0) {
                fail("Exact: All elements of table must be positive");
                return;
            }
            total += table[i][j];
        }
    if (total == 0) {
        fail("Exact: All elements of table are zero");
        return;
    }
    // Up to 6 cells the total may go on to the maxtotal test; larger tables stop at 120. A 2 x 3
    // table with 121 counts passes here, a 3 x 3 one does not.
    if (nrow * ncol > 60 || (nrow * ncol > 6 && total > 120)) {
        fail("Table too large for Fisher\u00B4s exact test");
        return;
    }
    // The log-factorial table grows with the total: beyond ten million counts it would take
    // hundreds of megabytes.
    if (total > maxtotal) {
        fail("Table too large for Fisher\u00B4s exact test");
        return;
    }
    const int32_t k = nrow + ncol + 1;
    const int32_t nco = std::max(nrow, ncol), nro = std::min(nrow, ncol);
    // Allocated without initialising: pages the run never touches cost nothing.
    const auto make = [](auto* tag, int64_t n) {
        using T = std::remove_pointer_t<decltype(tag)>;
        return Twork<T>(new T[static_cast<size_t>(n)]);
    };
    // Holds ln 0! to ln total! at indices 1 to total + 1; index 0 is unused.
    auto fact = make(static_cast<double*>(nullptr), total + 2);
    auto ico = make(static_cast<int32_t*>(nullptr), nco + 1);
    // Sized by the longer side although it holds the shorter one, because f2xact may swap iro and
    // ico entry by entry.
    auto iro = make(static_cast<int32_t*>(nullptr), nco + 1);
    auto kyy = make(static_cast<int32_t*>(nullptr), nco + 1);
    auto idif = make(static_cast<int32_t*>(nullptr), nro + 1);
    auto irn = make(static_cast<int32_t*>(nullptr), nro + 1);
    auto iwk = make(static_cast<int32_t*>(nullptr), std::max(5 * k + 2 * k * nco, 7 * nco + 800) + 1);
    auto rwk = make(static_cast<double*>(nullptr), std::max(nco + 401, k) + 1);
    // Two halves of ldkey slots, numbered from 1, one for the current stage and one for the next.
    auto key = make(static_cast<int32_t*>(nullptr), 2 * int64_t{ldkey} + 1);
    auto ipoin = make(static_cast<int32_t*>(nullptr), 2 * int64_t{ldkey} + 1);
    auto key2 = make(static_cast<int32_t*>(nullptr), 2 * int64_t{ldkey} + 1);
    auto dlp = make(static_cast<double*>(nullptr), 2 * int64_t{ldkey} + 1);
    auto dsp = make(static_cast<double*>(nullptr), 2 * int64_t{ldkey} + 1);
    auto tm = make(static_cast<double*>(nullptr), 2 * int64_t{ldkey} + 1);
    auto stp = make(static_cast<double*>(nullptr), 2 * int64_t{ldstp} + 1);
    // Three blocks of two halves each: frequencies, left links and right links of the tree
    // entries.
    auto ifrq = make(static_cast<int32_t*>(nullptr), 6 * int64_t{ldstp} + 1);
    f2xact(nrow, ncol, table, ldtabl, expect, percnt, emin, prt, pre, fact.get(), ico.get(), iro.get(), kyy.get(),
           idif.get(), irn.get(), key.get(), ldkey, ipoin.get(), stp.get(), ldstp, ifrq.get(), dlp.get(), dsp.get(),
           tm.get(), key2.get(), iwk.get(), rwk.get());
    // The members point into arrays that are freed on return, so they must not outlive this call.
    factp = nullptr;
    keyp = ipoinp = ifrqp = key2p = nullptr;
    stpp = nullptr;
}

// Walks the stages from the last line to the second and adds to p as soon as a group of tables is
// decided. prt is the probability of the observed table. On a failure during the stages pre is
// left unwritten, so the caller has to look at exact_err first.
void Tfexact::f2xact(int32_t nrow, int32_t ncol, const TarrayII& table, int32_t ldtabl, double /*expect*/,
                     double /*percnt*/, double /*emin*/, double& prt, double& pre, double* fact, int32_t* ico,
                     int32_t* iro, int32_t* kyy, int32_t* idif, int32_t* irn, int32_t* key, int32_t /*ldkey_*/,
                     int32_t* ipoin, double* stp, int32_t /*ldstp_*/, int32_t* ifrq, double* dlp, double* dsp,
                     double* tm, int32_t* key2, int32_t* iwk, double* /*rwk*/) {
    if (nrow > ldtabl) {
        fail("Exact: NROW must be less than or equal to LDTABL");
        return;
    }
    if (ncol <= 1) {
        fail("Exact: NCOL must be greater than 1");
        return;
    }
    int64_t ntot = 0;
    for (int32_t i = 1; i <= nrow; ++i)
        for (int32_t j = 1; j <= ncol; ++j) {
            if (table[i][j] < -0.0001) {
                fail("Exact: All elements of table must be positive");
                return;
            }
            ntot += table[i][j];
        }
    if (ntot == 0) {
        fail("Exact: All elements of table are zero");
        prt = -12345;
        pre = -12345;
        return;
    }
    factp = fact;
    keyp = key;
    ipoinp = ipoin;
    stpp = stp;
    ifrqp = ifrq;
    key2p = key2;

    // fact[i + 1] = ln i!, summed in extended precision: with millions of counts a double sum
    // would lose digits of the probabilities.
    long double lf = 0.0L;
    fact[1] = 0.0;
    for (int64_t i = 1; i <= ntot; ++i) {
        lf += std::log(static_cast<double>(i));
        fact[i + 1] = static_cast<double>(lf);
    }

    // The nodes are multisets of the remaining totals of the smaller dimension (iro, nro values);
    // the stages are the lines of the other (ico, nco values). Empty lines take no part.
    const bool transposed = nrow > ncol;
    const int32_t nkey = transposed ? ncol : nrow, nstage = transposed ? nrow : ncol;
    const auto cell = [&](int32_t s, int32_t k) { return transposed ? table[s][k] : table[k][s]; };
    int32_t nro = 0, nco = 0;
    // The log probability of a table is lconst, the log factorials of the margins minus that of
    // the total, plus its path value. obs is the observed path value raised by tolerance, so that
    // equally probable tables still count when rounding differs; prt takes the tolerance off
    // again.
    double obs = tolerance, lconst = -lfact(static_cast<int32_t>(ntot));
    for (int32_t k = 1; k <= nkey; ++k) {
        int32_t t = 0;
        for (int32_t s = 1; s <= nstage; ++s)
            t += cell(s, k);
        if (t > 0)
            iro[++nro] = t;
    }
    for (int32_t s = 1; s <= nstage; ++s) {
        int32_t t = 0;
        for (int32_t k = 1; k <= nkey; ++k) {
            t += cell(s, k);
            obs -= lfact(cell(s, k));
        }
        if (t > 0)
            ico[++nco] = t;
    }
    // Dropping empty lines can reverse which side is shorter: a 3 x 4 table with two empty columns
    // leaves nro = 3 and nco = 2. Swapping is possible here because cell is not used any more.
    if (nro > nco) {
        std::swap_ranges(iro + 1, iro + 1 + std::max(nro, nco), ico + 1);
        std::swap(nro, nco);
    }
    for (int32_t i = 1; i <= nro; ++i)
        lconst += lfact(iro[i]);
    for (int32_t j = 1; j <= nco; ++j)
        lconst += lfact(ico[j]);
    prt = std::exp(lconst + obs - tolerance);
    if (nro <= 1) { // one table only
        prt = 1.0;
        pre = 1.0;
        return;
    }
    // Ascending order is a precondition of the keys and of the bounds in f10act and f11act.
    if (!isort(nro, iro) || !isort(nco, ico))
        return;

    // Key multipliers: the first nro - 1 sorted remaining totals in mixed radix (the last follows
    // from the stage's total).
    kyy[1] = 1;
    int64_t radix = 1;
    for (int32_t i = 1; i < nro; ++i) {
        // The i-th smallest remaining total never exceeds the i-th smallest original one, so each
        // digit fits its radix. Totals 2, 3, 5 give multipliers 1 and 3, and the root key is 2 + 3
        // * 3 = 11. The final radix, here 12, exceeds the largest key, so this test also keeps
        // keys within 32 bits.
        radix *= iro[i] + 1;
        if (radix > INT32_MAX) {
            fail("Exact: The hash table key cannot be computed");
            return;
        }
        kyy[i + 1] = static_cast<int32_t>(radix);
    }
    const auto keyof = [&](const int32_t* r) {
        int32_t kv = 0;
        for (int32_t i = 1; i < nro; ++i)
            kv += r[i] * kyy[i];
        return kv;
    };
    // Totals and log-factorial sums of the stage lines 1..j.
    std::vector<int32_t> ncum(static_cast<size_t>(nco) + 1, 0);
    std::vector<double> lcols(static_cast<size_t>(nco) + 1, 0.0);
    for (int32_t j = 1; j <= nco; ++j) {
        ncum[j] = ncum[j - 1] + ico[j];
        lcols[j] = lcols[j - 1] + lfact(ico[j]);
    }

    // Keys are never negative, so -1 marks a free slot.
    std::fill(key + 1, key + 1 + 2 * ldkey, -1);
    nslots[0] = nslots[1] = 0;
    int32_t cur = 0;
    f5xact_itp = 0;
    bool isnew = false;
    const int32_t root = f6xact(keyof(iro), cur, isnew);
    ipoin[root] = 0;
    // The root starts with one past path of value 0, the empty partial table.
    if (!f5xact(0.0, 1, root, cur))
        return;

    int32_t* x = iwk;             // the daughter's split of the stage total
    int32_t* rem = iwk + nro + 1; // remaining totals while splitting
    int32_t* nrn = irn;           // the daughter's sorted remaining totals
    int32_t* scratch = iwk + 2 * (nro + 1);
    static thread_local Tfexactpast past;
    double p = 0.0;
    for (int32_t j = nco; j >= 2; --j) {
        const int32_t nxt = 1 - cur;
        // Clears just the slots listed in key2, which is cheaper than wiping the whole half at
        // every stage.
        for (int32_t i = 1; i <= nslots[nxt]; ++i)
            key[nxt * ldkey + key2[nxt * ldkey + i]] = -1;
        nslots[nxt] = 0;
        // Restarts the entry numbering, so the trees of the new stage overwrite those of two
        // stages ago.
        f5xact_itp = 0;
        const bool last = j == 2;
        for (int32_t ns = 1; ns <= nslots[cur]; ++ns) {
            const int32_t slot = key2[cur * ldkey + ns];
            const int32_t top = ipoin[cur * ldkey + slot];
            // A node without a tree received no past value: what reached it was already counted or
            // dropped.
            if (top == 0)
                continue;
            // Decode the node's remaining totals.
            int32_t kv = key[cur * ldkey + slot], sum = 0;
            // Undoes keyof from the highest digit down. With multipliers 1 and 3, key 11 gives 11
            // / 3 = 3, then 2; a stage total of 10 leaves 5 for the last row.
            for (int32_t i = nro - 1; i >= 1; --i) {
                idif[i] = kv / kyy[i];
                kv %= kyy[i];
                sum += idif[i];
            }
            idif[nro] = ncum[j] - sum;
            // Its past path values, in order (the tree's in-order walk).
            past.value.clear();
            past.freq.clear();
            past.pending.clear();
            const int32_t base = cur * ldstp;
            const int32_t* left = ifrq + 2 * ldstp + base;
            const int32_t* right = ifrq + 4 * ldstp + base;
            // Uses its own stack instead of recursion, since the tree is not balanced and can be
            // deep. Index 0 means no entry.
            for (int32_t t = top; t != 0 || !past.pending.empty();) {
                while (t != 0) {
                    past.pending.push_back(t);
                    t = left[t];
                }
                t = past.pending.back();
                past.pending.pop_back();
                past.value.push_back(stp[base + t]);
                past.freq.push_back(ifrq[base + t]);
                t = right[t];
            }
            const size_t nv = past.value.size();
            // Weights are taken relative to the largest value, so exp does not underflow for
            // strongly negative path values; vmax is added back in the exponent where p grows.
            const double vmax = past.value[nv - 1];
            past.cumweight.resize(nv + 1);
            past.cumweight[0] = 0.0;
            for (size_t v = 0; v < nv; ++v)
                past.cumweight[v + 1] = past.cumweight[v] + past.freq[v] * std::exp(past.value[v] - vmax);
            // The number of past values (from the smallest) for which a test holds.
            const auto leading = [&](size_t from, const auto& holds) {
                return static_cast<size_t>(std::partition_point(past.value.begin() + static_cast<std::ptrdiff_t>(from),
                                                                past.value.end(), holds) -
                                           past.value.begin());
            };
            for (bool more = f7xact(nro, idif, ico[j], x, rem, true); more;
                 more = f7xact(nro, idif, ico[j], x, rem, false)) {
                if (timedout())
                    return;
                // What this split of line j adds to the path value.
                const double seg = -f9xact(nro, x);
                f8xact(nro, idif, x, nrn);
                if (last) { // the one remaining line takes what is left
                    const double rest = seg - f9xact(nro, nrn);
                    // The table is complete here, so the comparison with obs is exact and no
                    // bounds are needed.
                    const size_t k = leading(0, [&](double v) { return v + rest <= obs; });
                    if (k > 0)
                        p += std::exp(lconst + vmax + rest) * past.cumweight[k];
                    continue;
                }
                const int32_t ds = f6xact(keyof(nrn), nxt, isnew);
                if (ds < 0)
                    return;
                const int32_t di = nxt * ldkey + ds;
                // Several parents can lead to the same daughter; its bounds depend on the
                // remaining totals alone and are worked out once.
                if (isnew) {
                    ipoin[di] = 0;
                    dlp[di] = f4xact(nro, nrn, j - 1, ico, scratch);
                    dsp[di] = f3xact(nro, nrn, j - 1, ico, scratch);
                    tm[di] = lfact(ncum[j - 1]) - f9xact(nro, nrn) - lcols[j - 1];
                }
                // Past values whose every completion is at most as probable as the observed table
                // add all their completions; those with some completion more probable and some not
                // go on; the others are dropped.
                const double longest = dlp[di], shortest = dsp[di];
                const size_t all = leading(0, [&](double v) { return (v + seg) + longest <= obs; });
                if (all > 0)
                    p += std::exp(lconst + vmax + seg + tm[di]) * past.cumweight[all];
                // Starts at all, so a value already counted in full is not carried on as well.
                const size_t some = leading(all, [&](double v) { return (v + seg) + shortest <= obs; });
                for (size_t v = all; v < some; ++v)
                    if (!f5xact(past.value[v] + seg, past.freq[v], ds, nxt))
                        return;
            }
        }
        cur = nxt;
    }
    // Rounding can push the sum slightly above 1.
    pre = std::min(p, 1.0);
}

// Bounds the path value over all ways to fill the remaining lines, from above for longest and from
// below otherwise. A loose bound does not change the p value: it just sends more past values on to
// the next stage, where they are tested again.
double Tfexact::relaxedpath(bool longest, int32_t nro, const int32_t* irow, int32_t nco, const int32_t* icol) const {
    // Two relaxations: each line of the stage split over the room of the rows alone, and each row
    // over the room of the lines alone. Each bounds the true extreme; the tighter one is taken.
    double bycol = 0.0, byrow = 0.0;
    for (int32_t j = 1; j <= nco; ++j)
        bycol += longest ? f10act(icol[j], nro, irow) : f11act(icol[j], nro, irow);
    for (int32_t i = 1; i <= nro; ++i)
        byrow += longest ? f10act(irow[i], nco, icol) : f11act(irow[i], nco, icol);
    return longest ? std::min(bycol, byrow) : std::max(bycol, byrow);
}

double Tfexact::f3xact(int32_t nro, const int32_t* irow, int32_t nco, const int32_t* icol, int32_t* /*iwk*/) const {
    return relaxedpath(false, nro, irow, nco, icol);
}

double Tfexact::f4xact(int32_t nro, const int32_t* irow, int32_t nco, const int32_t* icol, int32_t* /*iwk*/) const {
    return relaxedpath(true, nro, irow, nco, icol);
}

// Adds ifreq paths of value pastp to the tree of a node. Returns false, after fail, when the half
// has no free entry left; all trees of a stage share its ldstp entries.
bool Tfexact::f5xact(double pastp, int64_t ifreq, int32_t node, int32_t half) {
    const int32_t base = half * ldstp;
    int32_t* left = ifrqp + 2 * ldstp + base;
    int32_t* right = ifrqp + 4 * ldstp + base;
    // Points at the link to follow, the root or a child alike, so a new entry is hooked in the
    // same way into an empty tree and below a leaf.
    int32_t* link = &ipoinp[half * ldkey + node];
    while (*link != 0) {
        const int32_t t = *link;
        const double v = stpp[base + t];
        // Values within tolerance count as equal: the same cells added in another order may differ
        // by rounding, and separate entries would swell the tree.
        if (pastp < v - tolerance)
            link = &left[t];
        else if (pastp > v + tolerance || ifrqp[base + t] + ifreq > INT32_MAX)
            link = &right[t]; // a frequency that would overflow starts an entry of its own
        else {
            ifrqp[base + t] += static_cast<int32_t>(ifreq);
            return true;
        }
    }
    if (f5xact_itp >= ldstp) {
        fail("Exact: Table is too large");
        return false;
    }
    const int32_t t = ++f5xact_itp;
    stpp[base + t] = pastp;
    ifrqp[base + t] = static_cast<int32_t>(ifreq);
    left[t] = 0;
    right[t] = 0;
    *link = t;
    return true;
}

// Finds or claims the slot of a key in one half, by linear probing from kval % ldkey + 1. isnew
// tells the caller to set up the slot's other arrays, which still hold old data. Returns -1, after
// fail, when all slots hold other keys.
int32_t Tfexact::f6xact(int32_t kval, int32_t half, bool& isnew) {
    int32_t* keys = keyp + half * ldkey;
    int32_t s = kval % ldkey + 1;
    for (int32_t n = 0; n < ldkey; ++n) {
        if (keys[s] == kval) {
            isnew = false;
            return s;
        }
        if (keys[s] < 0) {
            keys[s] = kval;
            // The list of slots in use drives both the node loop and the clearing in f2xact.
            key2p[half * ldkey + ++nslots[half]] = s;
            isnew = true;
            return s;
        }
        // Steps to the next slot and wraps from ldkey to 1.
        s = s % ldkey + 1;
    }
    fail("Table is too large for Fisher exact test");
    return -1;
}

// Steps through the splits of total over n rows with x[i] <= irn[i], filling early rows first.
// Rows 1, 2 with total 2 give 1, 1, then 0, 2, then false. The caller must leave x and rem
// untouched between calls, because the next split is derived from them.
bool Tfexact::f7xact(int32_t n, const int32_t* irn, int32_t total, int32_t* x, int32_t* rem, bool first) {
    // above[i] = the room of the rows after i.
    int32_t above[64];
    // Under the limit of 60 cells the shorter side has at most 7 rows, well within the array.
    above[n] = 0;
    for (int32_t i = n - 1; i >= 1; --i)
        above[i] = above[i + 1] + irn[i + 1];
    int32_t from = 1;
    if (first)
        rem[1] = total;
    else {
        int32_t i = n - 1;
        // Looks for the last row that can give up one count: x[i] must stay at least 0 and leave
        // no more than the rows after it can hold.
        while (i >= 1 && x[i] <= std::max(0, rem[i] - above[i]))
            --i;
        if (i < 1)
            return false;
        --x[i];
        rem[i + 1] = rem[i] - x[i];
        from = i + 1;
    }
    for (int32_t i = from; i <= n; ++i) {
        x[i] = std::min(irn[i], rem[i]);
        if (i < n)
            rem[i + 1] = rem[i] - x[i];
    }
    // False when the total exceeds the room of all rows, which can happen on the first call alone.
    return x[n] == rem[n];
}

// Subtracts the split and sorts by insertion in one pass, so that equal multisets get equal keys.
// Totals 1, 2 minus 0, 2 leave 1, 0, stored as 0, 1.
void Tfexact::f8xact(int32_t n, const int32_t* irn, const int32_t* x, int32_t* out) {
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t v = irn[i] - x[i];
        int32_t k = i - 1;
        while (k >= 1 && out[k] > v) {
            out[k + 1] = out[k];
            --k;
        }
        out[k + 1] = v;
    }
}

// The sum of ln x[i]!, the negative of a line's share in the path value.
double Tfexact::f9xact(int32_t n, const int32_t* x) const {
    double s = 0.0;
    for (int32_t i = 1; i <= n; ++i)
        s += lfact(x[i]);
    return s;
}

// The largest path value of one line, reached by splitting as evenly as the caps allow. caps must
// ascend: small ones are filled first, and once a cap exceeds the even share, all later ones have
// room too. Total 5 with caps 1, 3, 4 becomes 1, 2, 2.
double Tfexact::f10act(int32_t total, int32_t n, const int32_t* caps) const {
    double v = 0.0;
    int32_t left = total;
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t k = n - i + 1;
        if (caps[i] <= left / k) {
            v -= lfact(caps[i]);
            left -= caps[i];
        } else {
            const int32_t q = left / k, r = left % k;
            return v - r * lfact(q + 1) - (k - r) * lfact(q);
        }
    }
    return v;
}

// The smallest path value of one line, reached by packing the counts into the largest caps first.
// Total 5 with caps 1, 3, 4 becomes 0, 1, 4.
double Tfexact::f11act(int32_t total, int32_t n, const int32_t* caps) const {
    double v = 0.0;
    int32_t left = total;
    for (int32_t i = n; i >= 1 && left > 0; --i) {
        const int32_t y = std::min(caps[i], left);
        v -= lfact(y);
        left -= y;
    }
    return v;
}

// Sorts a[1..n] ascending in place: quicksort down to ranges of at most 8 values, then insertion
// sort on each.
bool Tfexact::isort(int32_t n, int32_t* a) {
    int32_t lo[10], hi[10];
    int32_t depth = 0, l = 1, r = n;
    for (;;) {
        while (r - l >= 8) {
            const int32_t pivot = a[l + (r - l) / 2];
            int32_t i = l, j = r;
            while (i <= j) {
                while (a[i] < pivot)
                    ++i;
                while (a[j] > pivot)
                    --j;
                if (i <= j)
                    std::swap(a[i++], a[j--]);
            }
            // The larger part waits on the stack, the smaller one goes on.
            if (depth >= 10) {
                fail("This should never occur");
                return false;
            }
            if (j - l > r - i) {
                lo[depth] = l;
                hi[depth++] = j;
                l = i;
            } else {
                lo[depth] = i;
                hi[depth++] = r;
                r = j;
            }
        }
        for (int32_t i = l + 1; i <= r; ++i) {
            const int32_t v = a[i];
            int32_t k = i - 1;
            while (k >= l && a[k] > v) {
                a[k + 1] = a[k];
                --k;
            }
            a[k + 1] = v;
        }
        if (depth == 0)
            return true;
        --depth;
        l = lo[depth];
        r = hi[depth];
    }
}
