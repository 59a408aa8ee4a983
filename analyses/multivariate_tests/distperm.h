// The machinery shared by the distance-based permutation tests (one- and two-way ANOSIM and
// PERMANOVA): packed distance triangles, the permutation loop, the data of a subset of rows, the
// pairwise tests between groups with their Bonferroni and sequential Bonferroni (Holm) marks.
//
// Random numbers: every permutation draws its ran1 values serially, in permutation order, and
// builds its labelling serially; only the evaluation of the statistics runs on several threads, so
// the results do not depend on the number of threads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "numlib/distanceindex.h"
#include "numlib/records.h"
#include "numlib/types.h"

namespace distperm {

// The progress of a run in whole percent; the window sets its bar and lets pending events run.
using Tprogress = std::function<void(int percent)>;

// The p value of a pair that was not computed.
inline constexpr double notcomputed = -2147483647.0;

// The strict lower triangle of an n x n matrix, row by row: (2,1), (3,1), (3,2), (4,1), …; entry
// (i, j), j < i (1-based), at index (i - 1)(i - 2)/2 + j - 1.
struct Ttriangle {
    int n = 0;
    std::vector<double> v;
    double at(int i, int j) const {
        if (i < j)
            std::swap(i, j);
        return v[static_cast<size_t>((i - 1) * (i - 2) / 2 + j - 1)];
    }
};
Ttriangle packlower(const TarrayDD& d, int n);

// The number of threads of a run: threads > 0 as given, otherwise the available cores (at most 8).
int runthreads(int threads);

// Ranks of distances (whole numbers or halves, for ties) doubled into whole numbers and packed like
// Ttriangle: 32 bits an entry while n(n - 1) fits, doubles otherwise. Sums of ranks over any set of
// pairs are exact either way, so they do not depend on the order of summation.
struct Tranktriangle {
    int n = 0;
    std::vector<uint32_t> twice; // 2·rank, when n(n - 1) < 2^32
    std::vector<double> ranks;   // the ranks themselves, otherwise
    uint32_t largest = 0;        // the largest entry of twice
};
Tranktriangle packranks(const TarrayDD& d, int n);

// One permutation loop. Permutations c = 1..P; pause(c) is called before permutation c when
// c >= firstpause and c - firstpause is a multiple of 1000 (between blocks, on the caller's thread).
// Each permutation takes ndraws successive ran1 values; shuffle(u, labels) advances the caller's
// state with them and writes the permutation's width numbers into labels. eval(c, labels, scratch)
// then evaluates permutation c, on one of up to threads threads (threads <= 0: as runthreads, and
// one thread while a block is small), each with its own scratch of scratchsize doubles and
// scratchints whole numbers, and nhits flags that it sets for the permutation's tests; the loop
// adds the flags up into counts[0..nhits-1]. Nothing is allocated per permutation.
// With evalbatch set instead of eval, a thread evaluates up to batch successive permutations at
// once: evalbatch(c, count, labels, scratch) with the labels of permutation c + q at labels +
// q·width and its flags at scratch.hits + q·nhits (the scratch sizes are then for a whole batch),
// so that a large distance triangle is read from memory once for the whole batch.
struct Tscratch {
    double* reals;
    int* ints;
    char* hits;
};
struct Tloop {
    int P = 0;
    int firstpause = 1000;
    std::function<void(int)> pause;
    int ndraws = 0;
    int width = 0;
    std::function<void(const double* u, int* labels)> shuffle;
    std::function<void(int c, const int* labels, Tscratch& scratch)> eval;
    std::function<void(int c, int count, const int* labels, Tscratch& scratch)> evalbatch;
    int batch = 1;
    int scratchsize = 0;
    int scratchints = 0;
    int nhits = 0;
    std::vector<long>* counts = nullptr;
    int threads = 0;
    double cost = 0; // work of one evaluation, in pair visits (decides threading when threads <= 0)
};
void runloop(const Tloop& loop);

// A Fisher-Yates pass over labels[0..n-1]: for e = n down to last, k = Trunc(e·u) + 1 with the next
// uniform value u, exchange labels k and e (1-based positions). last = 2 is the full pass (n - 1
// values); last = 3 leaves out the final exchange of positions 1 and 2 (n - 2 values).
void fisheryates(int* labels, int n, const double* u, int last = 2);
// count exchanges of two positions of labels[0..n-1], each from two successive uniform values:
// a := Trunc(n·u) + 1, then b := Trunc(n·u') + 1, labels a and b exchanged (2·count values).
void randomexchanges(int* labels, int n, int count, const double* u);

// The sums over the pairs of rows with equal labels visit only those pairs: the rows (0-based,
// n of them) are grouped by label first. Labels lie in 0..maxlabel; ints is a work area of
// worksize(n, maxlabel) whole numbers, reals one of n doubles.
inline int worksize(int n, int maxlabel) { return n + maxlabel + 2; }
// Σ over the pairs j < i with equal labels of the packed triangle's entries. Exact for
// half-integral ranks.
double samelabelsum(const double* tri, const int* labels, int n, int maxlabel, int* ints);
// Σ over the rows i of (Σ_{j < i, label j = label i} tri(i, j)) / size[label i], taken in row
// order: the within sum of squares of squared distances. The same partition gives the same bits
// under any labelling.
double withinsquares(const double* tri, const int* labels, const int* size, int n, int maxlabel, int* ints,
                     double* reals);
// The same sums for count labellings at once, the labelling q (n labels) at labels + q·stride: the
// triangle is read once for all the labellings; every sum comes out as samelabelsum (sums[q]) and
// withinsquares (within[q], the same bits) give it. ints is a work area of batchworksize(n,
// maxlabel, count) whole numbers, reals one of batchrealsize(n, count).
// The rank sums take one of two forms: gathered (the triangle in tiles of rows; each row's entries
// picked out through the sorted rows of its label) or dense (every entry of each row, masked by a
// compare of labels, which vectorises); cheaper picks the dense form when a good share of the pairs
// has equal labels (few groups) and the 32-bit ranks allow long vector sums. All forms give the
// same sums: the doubled ranks are whole numbers.
enum class Tsumform { cheaper, gathered, dense };
int batchworksize(int n, int maxlabel, int count);
int batchrealsize(int n, int count);
void samelabelsums(const Tranktriangle& t, const int* labels, int stride, int count, int maxlabel, int* ints,
                   double* sums, Tsumform form = Tsumform::cheaper);
void withinsquaresbatch(const double* tri, const int* labels, int stride, int count, const int* size, int n,
                        int maxlabel, int* ints, double* reals, double* within);
// The number of permutations that a thread evaluates at once in the loops over large triangles.
inline constexpr int permutationbatch = 16;
// The rank sums of samelabelsums take up to this many labellings at once (the dense form reads the
// triangle once for all of them; the gathered form goes permutationbatch at a time).
inline constexpr int densebatch = 128;
// The largest of n labels.
int maxlabel(const int* labels, int n);

// The data of some rows (1-based row numbers of a) for a distance index: the square sub-matrix of
// those rows and of the columns at the same positions for the user-supplied indices, otherwise the
// rows with all columns; ncols is set.
TarrayDD rowsdata(const Tmyarray& a, int index, const std::vector<int>& rows, int& ncols);
// The distance matrix of those rows by the index; err set on failure.
void rowsdistance(const Tmyarray& a, int index, Tindexoptions& options, const std::vector<int>& rows, TarrayDD& d,
                  int& err);

// The pairwise tests between the G groups: p values (notcomputed where not computed), Bonferroni
// values min(1, K·p), the pair statistic, and the sequential Bonferroni marks. All (G+1)x(G+1),
// symmetric, from index 1.
struct Tpairresults {
    int G = 0;
    TarrayDD pvals, bonfvals, stat;
    std::vector<std::vector<bool>> seqbonfsig;
};
void initpairs(Tpairresults& r, int G);

// Runs the pairs (2,1), (3,1), (3,2), (4,1), … of the groups of group column 1: for each, the rows of
// the two groups in row order, the distance matrix of the pair by the index, then test(c, e, rows,
// d, p, stat). A failing distance ends the stage (the remaining pairs stay not computed). Then the
// sequential Bonferroni marks.
using Tpairtest = std::function<void(int c, int e, const std::vector<int>& rows, TarrayDD& d, double& p, double& stat)>;
void pairwisetests(const Tmyarray& a, int index, Tindexoptions& options, Tpairtest test, Tpairresults& r);

// Holm's procedure at the 0.05 level over the pairs i > j whose p is not negative (pairs not
// computed take no part): the smallest p first (the first met on ties), marked while
// 0.05/(K - marked) exceeds it, K = G(G - 1)/2.
void sequentialbonferroni(const TarrayDD& p, int G, std::vector<std::vector<bool>>& sig);

// p = (count + 1)/(P + 1).
inline double permp(long count, int P) { return (static_cast<double>(count) + 1.0) / (P + 1.0); }

// The refusal of a selection for a two-way test (group column 1 factor A, group column 2 factor
// B), or "".
enum class Ttwowaykind { anosim, norep, permanova };
std::string twowaycheck(const Tmyarray& a, Ttwowaykind kind);

// Reads a labelling: the numbers of group column k of a.
TarrayI grouplabels(const Tmyarray& a, int k);

} // namespace distperm
