/*
 * Tests whether groups of rows differ by comparing a pseudo-F built from squared distances with
 * the pseudo-F of permuted labellings. The distances are computed and squared once and stay fixed;
 * only labels move. The one-way and pairwise tests run through dostat, pseudoF and countF, while
 * the two-way test fills a loop of its own that counts three F values at once. In both, a shuffle
 * changes the label vectors in place, so each permutation starts from the last one, and copies
 * them into the loop's buffer, from which batches are evaluated. permp turns the counts into p
 * values.
 */
#include "analyses/multivariate_tests/permanova.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace permanova {

using namespace distperm;

namespace {

// The squared distances of the rows by the index, packed; err set on failure.
Ttriangle squared(const Tmyarray& a, int index, Tindexoptions& options, const std::vector<int>* rows, int& err) {
    TarrayDD d;
    int n = a.numrows;
    if (rows) {
        rowsdistance(a, index, options, *rows, d, err);
        n = static_cast<int>(rows->size());
    } else {
        indexdistance(index, a.arr, d, n, a.numcolumns, err, options);
    }
    // The triangle is empty on failure, so callers test err before using it.
    if (err != 0)
        return {};
    Ttriangle t = packlower(d, n);
    for (double& v : t.v)
        v *= v;
    return t;
}

// The group sizes by label of group column 1 (index 0 unused).
std::vector<int> groupsizes(const Tmyarray& a) {
    std::vector<int> n(static_cast<size_t>(a.numgroups1) + 1, 0);
    for (int k = 1; k <= a.numrows; ++k) {
        const int g = a.group1nums[static_cast<size_t>(k)];
        // Labels outside 1..numgroups1 are left out of the sizes, which also keeps the index in
        // range.
        if (g >= 1 && g <= a.numgroups1)
            ++n[static_cast<size_t>(g)];
    }
    return n;
}

// P permutations of the labels; shuffle draws ndraws values; the F* of each counted when >= F.
long countF(const Ttriangle& d, std::vector<int>& work, const std::vector<int>& size, const Tss& s, double F, int G,
            bool repeated, int B, int P, int ndraws, const std::function<void(const double*)>& shuffle,
            const std::function<void(int)>& pause, int threads) {
    const int n = d.n;
    std::vector<long> counts;
    Tloop loop;
    loop.P = P;
    loop.pause = pause;
    loop.ndraws = ndraws;
    loop.width = n;
    loop.shuffle = [&](const double* u, int* l) {
        // The shuffle alters work through the caller's captured reference; the copy gives the
        // batch its own snapshot, since work has moved on by the time the batch is evaluated.
        shuffle(u);
        std::copy(work.begin(), work.end(), l);
    };
    // Shuffling only reorders the labels, so their maximum holds for every permutation.
    const int top = maxlabel(work.data(), n);
    loop.batch = permutationbatch;
    loop.evalbatch = [&](int, int count, const int* l, Tscratch& w) {
        double within[permutationbatch];
        withinsquaresbatch(d.v.data(), l, n, count, size.data(), n, top, w.ints, w.reals, within);
        for (int q = 0; q < count; ++q) {
            // Only SSW is recomputed. SST does not depend on the labels, and SSS depends on row
            // positions alone, which no shuffle changes.
            Tss t = s;
            t.SSW = within[q];
            // Ties count as hits, so a labelling that reproduces the observed F is counted.
            w.hits[q] = pseudoF(t, G, n, repeated, B) >= F;
        }
    };
    loop.scratchints = batchworksize(n, top, permutationbatch);
    loop.scratchsize = batchrealsize(n, permutationbatch);
    loop.nhits = 1;
    loop.counts = &counts;
    loop.threads = threads;
    // The number of row pairs read for one labelling: 10 rows give 45.
    loop.cost = n * (n - 1) / 2.0;
    runloop(loop);
    return counts[0];
}

// The within sums of one labelling: by A, by B and by cell, each row's sum divided by the size of
// its level or cell. cell[k] = (A[k] - 1)·b + B[k].
struct Ttwowaysums {
    double A = 0, B = 0, cell = 0;
};
struct Ttwowaydesign {
    int n = 0, na = 0, nb = 0;
    std::vector<int> nA, nB, ncell; // sizes by label
};
Ttwowaysums twowaysums(const double* tri, const int* A, const int* B, const int* cell, const Ttwowaydesign& t,
                       int* ints, double* reals) {
    Ttwowaysums w;
    w.A = withinsquares(tri, A, t.nA.data(), t.n, t.na, ints, reals);
    w.B = withinsquares(tri, B, t.nB.data(), t.n, t.nb, ints, reals);
    w.cell = withinsquares(tri, cell, t.ncell.data(), t.n, t.na * t.nb, ints, reals);
    return w;
}

// The sums of squares, mean squares and F values of the two-way table from SST and the sums.
void twowaytable(Ttwoway& r, double SST, const Ttwowaysums& w) {
    r.SS[4] = SST;
    r.SS[3] = w.cell;
    r.SS[0] = SST - w.A;
    r.SS[1] = SST - w.B;
    // The interaction is what the other three leave, so it comes last. With SST = 100 and within
    // sums 70 for A, 80 for B and 40 for the cells, A gets 30, B 20, the residual 40 and the
    // interaction 10.
    r.SS[2] = SST - r.SS[0] - r.SS[1] - r.SS[3];
    // df must be filled before the call; both the observed table and each permuted one rely on it.
    for (int k = 0; k < 4; ++k)
        r.MS[k] = r.SS[k] / r.df[k];
    for (int k = 0; k < 3; ++k)
        r.F[k] = r.MS[k] / r.MS[3];
}

} // namespace

Tss dostat(const Ttriangle& d, const int* labels, const int* size, bool repeated, int B, int q) {
    const int n = d.n;
    Tss s;
    double total = 0;
    for (double v : d.v)
        total += v;
    // For Euclidean distances this equals the sum of squares about the centroid: points 0, 1 and 2
    // have squared distances 1, 1 and 4, and 6 / 3 = 2.
    s.SST = total / n;
    const int top = maxlabel(labels, n);
    std::vector<int> ints(static_cast<size_t>(worksize(n, top)));
    std::vector<double> reals(static_cast<size_t>(n));
    s.SSW = withinsquares(d.v.data(), labels, size, n, top, ints.data(), reals.data());
    if (repeated && B > 0) {
        double same = 0;
        const double* tri = d.v.data();
        // Row i of the packed triangle holds its i distances to earlier rows, so tri advances by
        // i. Subjects are found by position: the rows must lie in group blocks of B with the
        // subjects in the same order in each block. With B = 3, rows 1 and 4 (from 0) are the same
        // subject.
        for (int i = 1; i < n; ++i) {
            for (int j = 0; j < i; ++j)
                if (i % B == j % B)
                    same += tri[j];
            tri += i;
        }
        // Each subject has q rows, one in each group, hence the divisor.
        s.SSS = s.SST - same / q;
    }
    return s;
}

double pseudoF(const Tss& s, int G, int n, bool repeated, int B) {
    const double among = (s.SST - s.SSW) / (G - 1);
    // With SST = 100, SSW = 60, G = 3, n = 15, the plain F is 20 / (60 / 12) = 4. With SSS = 28
    // and B = 5 the error is 32 / 8 = 4 and F is 5.
    if (repeated)
        return among / ((s.SSW - s.SSS) / (static_cast<double>(G - 1) * (B - 1)));
    return among / (s.SSW / (n - G));
}

std::string onewaycheck(const Tmyarray& a) {
    if (a.numrows < 2)
        return "At least two rows required";
    if (a.numgroups1 < 2)
        return "At least two groups required";
    for (int k = 1; k <= a.numrows; ++k)
        if (a.group1nums[static_cast<size_t>(k)] == MISSINGINT)
            return "Group column can not contain unknown values";
    return "";
}

Toneway onewaytest(const Tmyarray& a, int index, Tindexoptions& options, int P, bool repeated,
                   const Tprogress& progress, int threads) {
    Toneway r;
    r.P = P;
    r.repeated = repeated;
    const int M = a.numrows, G = a.numgroups1;
    const std::vector<int> size = groupsizes(a);
    if (repeated) {
        // The subject arithmetic, here and in dostat, finds a row as block times B plus subject,
        // which needs blocks of equal length.
        for (int g = 2; g <= G; ++g)
            if (size[static_cast<size_t>(g)] != size[1]) {
                r.error = "Repeated measures requires equal N in each group";
                r.unequal = true;
                return r;
            }
        r.B = size[1];
    }
    int err = 0;
    const Ttriangle d = squared(a, index, options, nullptr, err);
    if (err != 0) {
        r.error = "Error in distance computation";
        return r;
    }
    // Labels move from index 1 to index 0, the base used by the triangle and the shuffles.
    std::vector<int> work(a.group1nums.begin() + 1, a.group1nums.begin() + 1 + M);
    r.ss = dostat(d, work.data(), size.data(), repeated, r.B, G);
    // SSS stays 0 without repeated measures, so SSE is then SSW.
    r.SSE = r.ss.SSW - r.ss.SSS;
    // Without repeated measures SSW is the divisor of F; p keeps its default of 1 here.
    if (r.ss.SSW == 0) {
        r.error = "Zero within-group sum of squares";
        return r;
    }
    r.F = pseudoF(r.ss, G, M, repeated, r.B);
    const int B = r.B;
    const auto shuffle = [&](const double* u) {
        if (!repeated) {
            fisheryates(work.data(), M, u);
            return;
        }
        // Labels are exchanged only among the rows of one subject, which keeps subjects intact.
        // With B = 4 and G = 3, subject 2 owns positions 1, 5 and 9.
        for (int s = 1; s <= B; ++s)
            for (int E = G; E >= 2; --E) {
                // The cap keeps J within the first E blocks even if the product reaches E.
                const int J = std::min(static_cast<int>(E * *u++), E - 1);
                std::swap(work[static_cast<size_t>(J * B + s - 1)], work[static_cast<size_t>((E - 1) * B + s - 1)]);
            }
    };
    const auto pause = [&](int c) {
        if (progress)
            progress(static_cast<int>(100.0 * c / P));
    };
    // The draw count must match what shuffle consumes: with 12 rows in 3 groups, 11 draws for the
    // full pass, or 4 * 2 = 8 with repeated measures.
    r.count =
        countF(d, work, size, r.ss, r.F, G, repeated, B, P, repeated ? B * (G - 1) : M - 1, shuffle, pause, threads);
    r.p = permp(r.count, P);
    return r;
}

void pairtests(const Tmyarray& a, int index, Tindexoptions& options, int P, bool repeated, Tpairresults& r,
               const Tprogress& progress, int threads) {
    const int G = a.numgroups1;
    initpairs(r, G);
    const std::vector<int> size = groupsizes(a);
    const int B = size.size() > 1 ? size[1] : 0;
    // The permutations over all pairs, the base of the progress percentage: 4 groups with P = 9999
    // give 6 * 9999 = 59994.
    const double all = static_cast<double>(G) * P * (G - 1) / 2;
    long before = 0;
    pairwisetests(
        a, index, options,
        [&](int, int, const std::vector<int>& rows, TarrayDD& dm, double& p, double& stat) {
            const int w = static_cast<int>(rows.size());
            Ttriangle d = packlower(dm, w);
            for (double& v : d.v)
                v *= v;
            std::vector<int> work(static_cast<size_t>(w));
            // The pair's rows keep their original labels, such as 2 and 5, so the sizes of the
            // whole design can be indexed by them unchanged.
            for (int i = 0; i < w; ++i)
                work[static_cast<size_t>(i)] = a.group1nums[static_cast<size_t>(rows[static_cast<size_t>(i)])];
            const Tss s = dostat(d, work.data(), size.data(), repeated, B, 2);
            // Zero SSW leaves no F to compare, so the pair is settled without permutations.
            if (s.SSW == 0) {
                p = 1;
                stat = std::numeric_limits<double>::quiet_NaN();
                return;
            }
            stat = pseudoF(s, 2, w, repeated, B);
            const auto shuffle = [&](const double* u) {
                if (!repeated) { // w exchanges of two random rows of the pair
                    randomexchanges(work.data(), w, w, u);
                    return;
                }
                for (int sub = 1; sub <= B; ++sub) {
                    // A draw below one half gives J = 0 and swaps the subject's two labels;
                    // otherwise J = 1 and the second row is swapped with itself, which changes
                    // nothing.
                    const int J = std::min(static_cast<int>(2 * *u++), 1);
                    std::swap(work[static_cast<size_t>(J * B + sub - 1)], work[static_cast<size_t>(B + sub - 1)]);
                }
            };
            const auto pause = [&](int c) {
                if (progress)
                    progress(static_cast<int>(static_cast<double>(before + c - 1) / all * 100));
            };
            p = permp(countF(d, work, size, s, stat, 2, repeated, B, P, repeated ? B : 2 * w, shuffle, pause, threads),
                      P);
            // Carries the finished permutations into the next pair, so progress continues instead
            // of restarting.
            before += std::max(P, 0);
        },
        r);
}

Ttwoway twowaytest(const Tmyarray& a, int index, Tindexoptions& options, int P, const Tprogress& progress,
                   int threads) {
    Ttwoway r;
    const int M = a.numrows, na = a.numgroups1, nb = a.numgroups2;
    const Ttriangle d = squared(a, index, options, nullptr, r.err);
    if (r.err != 0)
        return r;
    std::vector<int> A(a.group1nums.begin() + 1, a.group1nums.begin() + 1 + M),
        B(a.group2nums.begin() + 1, a.group2nums.begin() + 1 + M), cell(static_cast<size_t>(M));
    Ttwowaydesign t;
    t.n = M;
    t.na = na;
    t.nb = nb;
    t.nA.assign(static_cast<size_t>(na) + 1, 0);
    t.nB.assign(static_cast<size_t>(nb) + 1, 0);
    t.ncell.assign(static_cast<size_t>(na) * nb + 1, 0);
    for (int k = 0; k < M; ++k) {
        // Numbers the cells from 1 to na * nb: with nb = 3, A = 2 and B = 1 give cell 4. The
        // labels index the size vectors directly, so they must lie in 1..na and 1..nb.
        cell[static_cast<size_t>(k)] = (A[static_cast<size_t>(k)] - 1) * nb + B[static_cast<size_t>(k)];
        ++t.nA[static_cast<size_t>(A[static_cast<size_t>(k)])];
        ++t.nB[static_cast<size_t>(B[static_cast<size_t>(k)])];
        ++t.ncell[static_cast<size_t>(cell[static_cast<size_t>(k)])];
    }
    double total = 0;
    for (double v : d.v)
        total += v;
    const double SST = total / M;
    r.df[0] = na - 1;
    r.df[1] = nb - 1;
    r.df[2] = (na - 1) * (nb - 1);
    // With na = 2, nb = 3 and M = 24 the degrees of freedom are 1, 2, 2 and 18, which add up to
    // the total 23.
    r.df[3] = M - na * nb;
    r.df[4] = M - 1;
    // Sized for the cells, the labelling with the most labels, so the same buffers serve all three
    // sums.
    const int work = worksize(M, na * nb);
    std::vector<int> ints(static_cast<size_t>(work));
    std::vector<double> reals(static_cast<size_t>(M));
    twowaytable(r, SST, twowaysums(d.v.data(), A.data(), B.data(), cell.data(), t, ints.data(), reals.data()));
    if (r.SS[3] == 0) {
        r.zeroresidual = true;
        return r;
    }
    std::vector<long> counts;
    Tloop loop;
    loop.P = P;
    loop.pause = [&](int c) {
        if (progress)
            progress(static_cast<int>(100.0 * c / P));
    };
    // A row's A and B labels move together, so its cell moves with them; the exchanges run for
    // e = M down to 3 (the final exchange of rows 1 and 2 is not made).
    loop.ndraws = std::max(M - 2, 0);
    // One permutation fills three stretches of M labels: A, then B, then cell.
    loop.width = 3 * M;
    loop.shuffle = [&](const double* u, int* l) {
        for (int e = M; e >= 3; --e) {
            const int k = std::min(static_cast<int>(e * *u++), e - 1);
            std::swap(A[static_cast<size_t>(k)], A[static_cast<size_t>(e - 1)]);
            std::swap(B[static_cast<size_t>(k)], B[static_cast<size_t>(e - 1)]);
            std::swap(cell[static_cast<size_t>(k)], cell[static_cast<size_t>(e - 1)]);
        }
        std::copy(A.begin(), A.end(), l);
        std::copy(B.begin(), B.end(), l + M);
        std::copy(cell.begin(), cell.end(), l + 2 * M);
    };
    // A fixed copy of the observed table, from which the batches read df and F.
    const Ttwoway observed = r;
    loop.batch = permutationbatch;
    loop.evalbatch = [&](int, int count, const int* l, Tscratch& w) {
        Ttwowaysums sums[permutationbatch];
        double within[permutationbatch];
        const struct {
            int offset;
            const int* size;
            int top;
            double Ttwowaysums::*sum;
        } labellings[] = {{0, t.nA.data(), na, &Ttwowaysums::A},
                          {M, t.nB.data(), nb, &Ttwowaysums::B},
                          {2 * M, t.ncell.data(), na * nb, &Ttwowaysums::cell}};
        // Each pass evaluates one labelling over the whole batch: the offset selects its stretch,
        // the stride of 3 * M steps to the next permutation, and the member pointer names the sum
        // to fill.
        for (const auto& f : labellings) {
            withinsquaresbatch(d.v.data(), l + f.offset, 3 * M, count, f.size, M, f.top, w.ints, w.reals, within);
            for (int q = 0; q < count; ++q)
                sums[q].*f.sum = within[q];
        }
        for (int q = 0; q < count; ++q) {
            Ttwoway x;
            // twowaytable divides by df, which permuting leaves unchanged.
            std::copy(observed.df, observed.df + 5, x.df);
            twowaytable(x, SST, sums[q]);
            // Three hits for each permutation, in the order A, B, interaction; counts and p follow
            // it.
            for (int k = 0; k < 3; ++k)
                w.hits[q * 3 + k] = x.F[k] >= observed.F[k];
        }
    };
    loop.scratchints = batchworksize(M, na * nb, permutationbatch);
    loop.scratchsize = batchrealsize(M, permutationbatch);
    loop.nhits = 3;
    loop.counts = &counts;
    loop.threads = threads;
    // Three labellings of M(M - 1) / 2 pairs each.
    loop.cost = 1.5 * M * (M - 1);
    runloop(loop);
    for (int k = 0; k < 3; ++k)
        r.p[k] = permp(counts[static_cast<size_t>(k)], P);
    return r;
}

} // namespace permanova
