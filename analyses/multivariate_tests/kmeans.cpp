/*
 * Groups the rows of a matrix around nc centres. Random rows become the starting centres, then
 * assignment and averaging alternate until no row changes its cluster. The draw repeats until it
 * finds a usable row, so the check for enough distinct non-zero rows has to come first or the draw
 * may never end. Matrices and vectors are used from index 1, so a row needs d + 1 elements.
 */
#include "analyses/multivariate_tests/kmeans.h"

#include <cmath>

#include "numlib/random.h"

namespace {

// Euclidean distance between two vectors of d dimensions (from index 1).
double normdiff(const double* a, const double* b, int d) {
    double s = 0;
    for (int j = 1; j <= d; ++j) {
        const double t = a[j] - b[j];
        s += t * t;
    }
    return std::sqrt(s);
}

// The nearest of the nc centres (rows of C) to a point: the first of equally near ones; with a
// single centre no distance is computed.
void nearest(const TarrayDD& C, int nc, int d, const double* point, int& which, double& distance) {
    // The early return leaves the distance at 0 for a single centre, so kmeansstart must test nc
    // == 1 separately before it reads a distance of 0 as a rejected draw.
    which = 1;
    distance = 0;
    if (nc == 1)
        return;
    distance = 1e300;
    for (int e = 1; e <= nc; ++e) {
        const double t = normdiff(C[static_cast<size_t>(e)].data(), point, d);
        if (t < distance) {
            distance = t;
            which = e;
        }
    }
}

} // namespace

// Collects pointers to the distinct non-zero rows found so far and stops once there are nc of
// them, so large inputs are rarely scanned in full. The pointers refer to rows of items, which is
// not changed here. For rows (0,0), (1,2), (1,2), (3,1) and nc = 3 it finds two and returns false.
bool kmeansdrawable(const TarrayDD& items, int n, int d, int nc) {
    std::vector<const double*> distinct;
    const TarrayD zero(static_cast<size_t>(d + 1), 0.0);
    for (int i = 1; i <= n && static_cast<int>(distinct.size()) < nc; ++i) {
        const double* x = items[static_cast<size_t>(i)].data();
        if (normdiff(x, zero.data(), d) == 0)
            continue;
        bool seen = false;
        for (const double* y : distinct)
            if (normdiff(x, y, d) == 0) {
                seen = true;
                break;
            }
        if (!seen)
            distinct.push_back(x);
    }
    return static_cast<int>(distinct.size()) >= nc;
}

TarrayDD kmeansstart(const TarrayDD& items, int n, int d, int nc) {
    TarrayDD C = makematrix(nc, d);
    for (int e = 1; e <= nc; ++e) {
        while (true) {
            const int f = platformrandomint(n) + 1;
            int which = 0;
            double distance = 0;
            nearest(C, nc, d, items[static_cast<size_t>(f)].data(), which, distance);
            // A distance of 0 means that the row equals a centre already chosen, or the zero
            // vector while unfilled rows of C remain. Even the last draw still sees its own
            // unfilled row, so with nc above 1 no starting centre is the zero vector.
            if (nc == 1 || distance != 0) {
                C[static_cast<size_t>(e)] = items[static_cast<size_t>(f)];
                // Rows of items may be longer than the d columns in use; trimming keeps the centre
                // at indices 0 to d.
                C[static_cast<size_t>(e)].resize(static_cast<size_t>(d + 1));
                break;
            }
        }
    }
    return C;
}

// Example with one column, items 1, 2, 9, 10 and centres 1 and 2: the first pass assigns 1, 2, 2,
// 2 and moves the centres to 1 and 7. The second moves item 2 to cluster 1, giving 1.5 and 9.5.
// The third changes nothing and ends the loop.
void kmeanslloyd(const TarrayDD& items, int n, int d, int nc, TarrayDD& C, TarrayI& s) {
    // Centres are kept as rows C[e][1..d] (the transposed layout of the items gives the same sums).
    TarrayDD P = makematrix(nc, d);
    s.assign(static_cast<size_t>(n + 1), 0);
    TarrayDD W = makematrix(nc, n);
    TarrayI next(static_cast<size_t>(n + 1), 0), sizes(static_cast<size_t>(nc + 1), 0);
    while (true) {
        // W caches the squared distances, and a centre equal to its previous position in P keeps
        // its row. P and W start at zero, so the first pass relies on the starting centres being
        // non-zero when there are several.
        for (int e = 1; e <= nc; ++e) {
            bool moved = false;
            for (int j = 1; j <= d && !moved; ++j)
                moved = C[static_cast<size_t>(e)][static_cast<size_t>(j)] !=
                        P[static_cast<size_t>(e)][static_cast<size_t>(j)];
            if (!moved)
                continue;
            for (int i = 1; i <= n; ++i) {
                double sq = 0;
                for (int j = 1; j <= d; ++j) {
                    const double t = items[static_cast<size_t>(i)][static_cast<size_t>(j)] -
                                     C[static_cast<size_t>(e)][static_cast<size_t>(j)];
                    sq += t * t;
                }
                W[static_cast<size_t>(e)][static_cast<size_t>(i)] = sq;
            }
        }
        P = C;
        int changed = 0;
        for (int i = 1; i <= n; ++i) {
            // If no squared distance is below this bound, the item gets cluster 0 and is left out
            // of the sums below.
            double best = 1e40;
            int which = 0;
            for (int e = 1; e <= nc; ++e)
                if (W[static_cast<size_t>(e)][static_cast<size_t>(i)] < best) {
                    best = W[static_cast<size_t>(e)][static_cast<size_t>(i)];
                    which = e;
                }
            next[static_cast<size_t>(i)] = which;
            if (which != s[static_cast<size_t>(i)])
                ++changed;
        }
        s = next;
        // The centres become the means of their items; an empty cluster keeps its centre.
        sizes.assign(static_cast<size_t>(nc + 1), 0);
        TarrayDD sums = makematrix(nc, d);
        for (int i = 1; i <= n; ++i) {
            const int e = s[static_cast<size_t>(i)];
            if (e < 1)
                continue;
            ++sizes[static_cast<size_t>(e)];
            for (int j = 1; j <= d; ++j)
                sums[static_cast<size_t>(e)][static_cast<size_t>(j)] +=
                    items[static_cast<size_t>(i)][static_cast<size_t>(j)];
        }
        for (int e = 1; e <= nc; ++e)
            if (sizes[static_cast<size_t>(e)] > 0)
                for (int j = 1; j <= d; ++j)
                    C[static_cast<size_t>(e)][static_cast<size_t>(j)] =
                        sums[static_cast<size_t>(e)][static_cast<size_t>(j)] / sizes[static_cast<size_t>(e)];
        // The test comes after the means are updated, so the centres returned belong to the final
        // assignment.
        if (changed == 0)
            break;
    }
}

void kmeans(const TarrayDD& items, int n, int d, int nc, TarrayI& s) {
    TarrayDD C = kmeansstart(items, n, d, nc);
    kmeanslloyd(items, n, d, nc, C, s);
}
