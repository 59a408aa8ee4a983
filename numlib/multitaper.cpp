/*
 * Builds Slepian tapers and turns a series multiplied by each of them into one spectrum with
 * degrees of freedom and F values. multitap sets up a tridiagonal matrix, gets its K smallest
 * eigenvalues from jtridib and their vectors from jtinvit, and then overwrites lam with
 * concentration ratios. These two routines are coupled: zeros that jtridib writes into e2 split
 * the matrix into blocks, and the tags in ind tell jtinvit which block an eigenvalue came from.
 * domtapspec needs the lam, tapers and tapsum of multitap; it calls mtgetspec per taper, then
 * hires or adaptspec for the spectrum and getfvalues for the line test.
 */
#include "numlib/multitaper.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>

#include "numlib/fft.h"
#include "numlib/messages.h"

namespace {

// Machine precision of the tridiagonal eigen routines.
constexpr double machep = 1.25e-15;

const std::string indexmessage = "Error in index";
const std::string lengthmessage = "The transform length must be a power of 2 not below the series length";

// L = 1 is refused although it is a power of 2, because the packed transform needs separate places
// for F_0 and F_{L/2}. An empty series (m = 0) passes.
bool transformlengthok(int m, int L) { return L >= 2 && ispowerof2(L) && L >= m && m >= 0; }

} // namespace

// ---------------------------------------------------------------------------------------------
// Bisection for selected eigenvalues of a symmetric tridiagonal matrix (Sturm sequences).

void jtridib(int n, double& eps1, const TarrayD& d, const TarrayD& e, TarrayD& e2, double& lb, double& ub, int m11,
             int m, TarrayD& w, TarrayI& ind, int& ierr, TarrayD& rv4, TarrayD& rv5) {
    ierr = 0;
    if (n < 1)
        return;
    int tag = 0;
    double xu = d[1];
    double x0 = d[1];
    double u = 0.0;
    // Look for small subdiagonal entries and find an interval holding all eigenvalues.
    for (int i = 1; i <= n; ++i) {
        // prev is the size of the coupling to row i-1 and u that to row i+1. Row i confines
        // eigenvalues to d[i] ± (prev + u): with d = 2 and couplings 1 and 0.5 that is 0.5 to 3.5.
        const double prev = u;
        u = i != n ? std::fabs(e[i + 1]) : 0.0;
        xu = std::min(d[i] - (prev + u), xu);
        x0 = std::max(d[i] + (prev + u), x0);
        // A zero in e2[i] cuts the matrix between rows i-1 and i. Testing i == 1 first keeps d[0]
        // and e[1] from being read, and makes e2[1] zero, which jtinvit relies on for its ordering
        // sign.
        if (i == 1 || std::fabs(e[i]) <= machep * (std::fabs(d[i]) + std::fabs(d[i - 1])))
            e2[i] = 0.0;
    }
    // Widens the interval by a rounding margin that grows with n, so that an eigenvalue on the
    // very edge is not lost. t1 and t2 keep the ends while xu and x0 are moved by the bisection.
    double x1 = std::max(std::fabs(xu), std::fabs(x0)) * machep * n;
    xu -= x1;
    double t1 = xu;
    x0 += x1;
    double t2 = x0;

    int p = 1;
    int q = n;
    // Number of eigenvalues below x of the submatrix p..q, counted from p-1.
    auto sturm = [&](double x) {
        // Counts the negative pivots met when eliminating T - x·I, which equals the number of
        // eigenvalues below x. Starting at p-1 makes the count a global index: in block 4..6 with
        // two eigenvalues below x it returns 5. p and q are captured by reference, so the result
        // follows the current block.
        int s = p - 1;
        double uu = 1.0;
        for (int i = p; i <= q; ++i) {
            double v;
            // A zero pivot would divide by zero; the coupling divided by machep stands in as a
            // huge quotient. Where e2[i] is zero a new block begins and nothing is carried over.
            if (uu != 0.0)
                v = e2[i] / uu;
            else
                v = e2[i] == 0.0 ? 0.0 : std::fabs(e[i]) / machep;
            uu = d[i] - x - v;
            if (uu < 0.0)
                ++s;
        }
        return s;
    };
    // Bisects [xu, x0] until exactly `target` eigenvalues lie below x1; false when the interval
    // cannot be split any further.
    auto bisectcount = [&](int target, int isturm) {
        for (;;) {
            const double v = x1;
            x1 = xu + (x0 - xu) * 0.5;
            // The midpoint has stopped moving, so no double separates the eigenvalues on either
            // side of the wanted count. ierr becomes 3n+1 for the lower end and 3n+2 for the
            // upper; the NaN test keeps the loop from running forever.
            if (x1 == v || std::isnan(x1)) {
                ierr = 3 * n + isturm;
                return false;
            }
            const int s = sturm(x1);
            if (s < target)
                xu = x1;
            else if (s > target)
                x0 = x1;
            else
                return true;
        }
    };

    // Determine an interval holding exactly the wanted eigenvalues.
    int m1 = m11 - 1;
    // m1 eigenvalues lie below the wanted ones. With m11 = 1, as multitap passes, there are none
    // and the lower end stays at the outer bound.
    if (m1 != 0) {
        if (!bisectcount(m1, 1)) {
            lb = t1;
            ub = t2;
            return;
        }
        xu = x1;
        t1 = x1;
    }
    const int m22 = m1 + m;
    if (m22 != n) {
        // The search for the lower end may have pulled x0 down, so it is put back to the upper
        // bound; xu already equals t1.
        x0 = t2;
        if (!bisectcount(m22, 2)) {
            lb = t1;
            ub = t2;
            return;
        }
        t2 = x1;
    }

    // Process each submatrix, refining the interval by its Gerschgorin bounds.
    q = 0;
    // r counts the eigenvalues stored in w so far. The loop ends when all m are found or the last
    // block is done.
    int r = 0;
    for (;;) {
        if (r == m)
            break;
        ++tag;
        p = q + 1;
        xu = d[p];
        x0 = d[p];
        u = 0.0;
        // The block grows until the next coupling is zero. At q = n, v stays 0, so the break is
        // taken there at the latest and q ends as the last row of the block.
        for (q = p; q <= n; ++q) {
            const double prev = u;
            u = 0.0;
            double v = 0.0;
            if (q != n) {
                u = std::fabs(e[q + 1]);
                v = e2[q + 1];
            }
            xu = std::min(d[q] - (prev + u), xu);
            x0 = std::max(d[q] + (prev + u), x0);
            if (v == 0.0)
                break;
        }
        x1 = std::max(std::fabs(xu), std::fabs(x0)) * machep;
        // A non-positive eps1 is replaced by a negative tolerance, so that it is worked out afresh
        // for each later block; the convergence test uses its absolute value.
        if (eps1 <= 0.0)
            eps1 = -x1;

        int m2 = 0;
        bool found = false;
        // A block of one row is its own eigenvalue, kept when t1 <= d[p] < t2.
        if (p == q) {
            // An isolated root within the interval.
            if (!(t1 > d[p] || d[p] >= t2)) {
                m1 = p;
                m2 = p;
                rv5[p] = d[p];
                found = true;
            }
        } else {
            x1 *= q - p + 1;
            lb = std::max(t1, xu - x1);
            ub = std::min(t2, x0 + x1);
            x1 = lb;
            // m1 and m2 are the global indices of the first and last eigenvalue of this block
            // inside lb..ub. If sturm gives 3 at lb and 5 at ub, they are 4 and 5; m1 > m2 means
            // that the block contributes nothing.
            m1 = sturm(x1) + 1;
            x1 = ub;
            m2 = sturm(x1);
            if (m1 <= m2) {
                found = true;
                // Roots by bisection, from the largest down.
                x0 = ub;
                // rv4[i] and rv5[i] bracket the i-th root. Each Sturm count made for one root also
                // tightens the brackets of lower ones, which therefore need fewer steps later.
                for (int i = m1; i <= m2; ++i) {
                    rv5[i] = ub;
                    rv4[i] = lb;
                }
                for (int k = m2; k >= m1; --k) {
                    xu = lb;
                    // A lower bound of root i is also one for root k >= i, so the search can start
                    // from the nearest known bound at or below k.
                    for (int i = k; i >= m1; --i) {
                        if (xu < rv4[i]) {
                            xu = rv4[i];
                            break;
                        }
                    }
                    if (x0 > rv5[k])
                        x0 = rv5[k];
                    for (;;) {
                        x1 = (xu + x0) * 0.5;
                        // (a NaN width counts as converged, so bisection always ends)
                        if (!((x0 - xu) > 2.0 * machep * (std::fabs(x0) + std::fabs(x1)) + std::fabs(eps1)))
                            break;
                        // With s roots below x1, x1 is an upper bound for root s and a lower bound
                        // for root s+1. For k = 5 and s = 3, rv4[4] is raised to x1 and rv5[3]
                        // lowered to it, while xu moves up for root 5 itself.
                        const int s = sturm(x1);
                        if (s >= k) {
                            x0 = x1;
                        } else {
                            xu = x1;
                            if (s >= m1) {
                                rv4[s + 1] = x1;
                                if (rv5[s] > x1)
                                    rv5[s] = x1;
                            } else {
                                rv4[m1] = x1;
                            }
                        }
                    }
                    rv5[k] = x1;
                }
            }
        }

        if (found) {
            // Merge the new eigenvalues, tagged with their submatrix, into ascending order.
            const int s = r;
            // w[1..s] and rv5[m1..m2] are both ascending, so this is an insertion merge. j walks
            // the old values, k the new ones and l the place to fill. With w = 1, 4 and a new 2,
            // the 1 stays, the 4 moves to w[3] and the 2 goes into w[2].
            r = r + m2 - m1 + 1;
            int j = 1;
            int k = m1;
            for (int l = 1; l <= r; ++l) {
                if (j <= s) {
                    if (k > m2)
                        break;
                    if (rv5[k] >= w[l]) {
                        ++j;
                        continue;
                    }
                    // Moves the remaining old entries up one place, the highest first, so that
                    // none is overwritten before it is copied.
                    for (int ii = j; ii <= s; ++ii) {
                        const int i = l + s - ii;
                        w[i + 1] = w[i];
                        ind[i + 1] = ind[i];
                    }
                }
                w[l] = rv5[k];
                ind[l] = tag;
                ++k;
            }
        }
        if (q >= n)
            break;
    }
    lb = t1;
    ub = t2;
}

// ---------------------------------------------------------------------------------------------
// Eigenvectors of a symmetric tridiagonal matrix by inverse iteration.

void jtinvit(int nm, int n, const TarrayD& d, const TarrayD& e, const TarrayD& e2, int m, const TarrayD& w,
             const TarrayI& ind, TarrayD& z, int& ierr, TarrayD& rv1, TarrayD& rv2, TarrayD& rv3, TarrayD& rv4,
             TarrayD& rv6) {
    ierr = 0;
    if (m == 0 || n < 1)
        return;
    // Rows and vectors count from 1 here but z is packed from 0; the cast before the product keeps
    // large sizes out of int arithmetic.
    auto zat = [&](int i, int r) -> double& { return z[static_cast<size_t>(r - 1) * nm + static_cast<size_t>(i - 1)]; };
    int tag = 0;
    // jtridib leaves e2[1] at 0, which gives 1 for ascending eigenvalues. A 2 in that place would
    // give -1, for descending ones.
    const double order = 1.0 - e2[1];
    int q = 0;
    double x0 = 0.0;
    double xu = 0.0;
    double eps2 = 0.0;
    double eps3 = 0.0;
    double eps4 = 0.0;
    double uk = 0.0;
    int ip = 0;
    int group = 0;
    for (;;) {
        // Next submatrix p..q.
        const int p = q + 1;
        // Finds the blocks by the same zeros in e2 and numbers them in the same order as jtridib,
        // so e2 and ind must arrive as that routine left them.
        for (q = p; q < n; ++q)
            if (e2[q + 1] == 0.0)
                break;
        ++tag;
        // s is 0 until the block's tolerances are set. After that it is the row where the
        // iteration restarts if its vector vanishes.
        int s = 0;
        for (int r = 1; r <= m; ++r) {
            if (ind[r] != tag)
                continue;
            int its = 1;
            double x1 = w[r];
            bool isolated = false;
            if (s == 0) {
                // xu is the factor applied to rv6 when the vector is stored. For a block of one
                // row it stays 1 and the vector is a single 1 at row p.
                xu = 1.0;
                if (p == q) {
                    rv6[p] = 1.0;
                    isolated = true;
                } else {
                    double norm = std::fabs(d[p]);
                    ip = p + 1;
                    for (int i = ip; i <= q; ++i)
                        norm += std::fabs(d[i]) + std::fabs(e[i]);
                    // eps2 groups close roots, eps3 replaces zero pivots and separates equal
                    // roots, eps4 keeps the start vector small against overflow.
                    eps2 = 1.0e-3 * norm;
                    eps3 = machep * norm;
                    // For a block of 4 rows eps4 is 4·eps3 and each start entry uk is 4·eps3 / 2 =
                    // 2·eps3.
                    uk = q - p + 1;
                    eps4 = uk * eps3;
                    uk = eps4 / std::sqrt(uk);
                    s = p;
                    group = 0;
                }
            } else if (std::fabs(x1 - x0) >= eps2) {
                // A root at least eps2 away from the previous one needs no orthogonalisation, so
                // the group starts again.
                group = 0;
            } else {
                // A close or coincident root.
                ++group;
                // Equal shifts would yield the same vector twice. x0 is the shift last used, not
                // the eigenvalue, so three equal roots are solved at w, w + eps3 and w + 2·eps3; w
                // itself is not changed.
                if (order * (x1 - x0) <= 0.0)
                    x1 = x0 + order * eps3;
            }

            if (!isolated) {
                // Elimination with interchanges, and the start vector.
                double u = 0.0;
                double v = 0.0;
                for (int i = p; i <= q; ++i) {
                    rv6[i] = uk;
                    if (i != p) {
                        // Takes the larger of the two candidates as pivot. On an interchange row i
                        // moves up and brings a second superdiagonal entry, kept in rv3. rv1, rv2
                        // and rv3 hold the triangular factor and rv4 the multipliers, which the
                        // forward elimination below reuses.
                        if (std::fabs(e[i]) >= std::fabs(u)) {
                            xu = u / e[i];
                            rv4[i] = xu;
                            rv1[i - 1] = e[i];
                            rv2[i - 1] = d[i] - x1;
                            rv3[i - 1] = i != q ? e[i + 1] : 0.0;
                            u = v - xu * rv2[i - 1];
                            v = -xu * rv3[i - 1];
                            continue;
                        }
                        xu = e[i] / u;
                        rv4[i] = xu;
                        rv1[i - 1] = u;
                        rv2[i - 1] = v;
                        rv3[i - 1] = 0.0;
                    }
                    u = d[i] - x1 - xu * v;
                    if (i != q)
                        v = e[i + 1];
                }
                // An exact eigenvalue makes the last pivot zero; eps3 takes its place so that the
                // back substitution can divide by it.
                if (u == 0.0)
                    u = eps3;
                rv1[q] = u;
                rv2[q] = 0.0;
                rv3[q] = 0.0;

                for (;;) {
                    // Back substitution.
                    for (int i = q; i >= p; --i) {
                        // u and v are the solution entries of rows i+1 and i+2. At row q their
                        // leftover values are multiplied by the zeros in rv2[q] and rv3[q].
                        rv6[i] = (rv6[i] - u * rv2[i] - v * rv3[i]) / rv1[i];
                        v = u;
                        u = rv6[i];
                    }
                    // Orthogonalise against the earlier members of the group.
                    int j = r;
                    // Roots of other blocks may lie between those of this group in w and are
                    // stepped over. group counts earlier roots with this tag, so j cannot run
                    // below 1.
                    for (int jj = 1; jj <= group; ++jj) {
                        do
                            --j;
                        while (ind[j] != tag);
                        double dot = 0.0;
                        for (int i = p; i <= q; ++i)
                            dot += rv6[i] * zat(i, j);
                        for (int i = p; i <= q; ++i)
                            rv6[i] -= dot * zat(i, j);
                    }
                    double norm = 0.0;
                    for (int i = p; i <= q; ++i)
                        norm += std::fabs(rv6[i]);
                    // The start vector is tiny, so a sum of magnitudes of 1 or more shows the
                    // strong growth expected when the shift is very near an eigenvalue.
                    if (norm >= 1.0) {
                        // Converged: scale to unit length.
                        double ss = 0.0;
                        for (int i = p; i <= q; ++i)
                            ss += rv6[i] * rv6[i];
                        xu = 1.0 / std::sqrt(ss);
                        break;
                    }
                    // Five solves are allowed. ierr keeps the negative index of the last vector
                    // that failed, and the zero factor clears its column on storing.
                    if (its == 5) {
                        // Not converged: the vector is set to zero.
                        ierr = -r;
                        xu = 0.0;
                        break;
                    }
                    if (norm == 0.0) {
                        // Nothing was left after orthogonalisation, so the iteration restarts from
                        // a single entry at row s; the next such restart uses the following row.
                        rv6[s] = eps4;
                        ++s;
                        if (s > q)
                            s = p;
                    } else {
                        xu = eps4 / norm;
                        for (int i = p; i <= q; ++i)
                            rv6[i] *= xu;
                    }
                    // Forward elimination on the next vector.
                    for (int i = ip; i <= q; ++i) {
                        u = rv6[i];
                        // The exact comparison is reliable: an interchange stored e[i] itself in
                        // rv1[i-1], while without one the stored pivot is strictly larger in
                        // magnitude than e[i].
                        if (rv1[i - 1] == e[i]) {
                            // a row interchange was made in the triangularisation
                            u = rv6[i - 1];
                            rv6[i - 1] = rv6[i];
                        }
                        rv6[i] = u - rv4[i] * rv6[i - 1];
                    }
                    ++its;
                }
            }
            // The vector is nonzero in the rows of its own block alone, so the whole column is
            // cleared first.
            for (int i = 1; i <= n; ++i)
                zat(i, r) = 0.0;
            for (int i = p; i <= q; ++i)
                zat(i, r) = rv6[i] * xu;
            x0 = x1;
        }
        if (q >= n)
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Slepian tapers.

int multitap(int n, int K, TarrayD& lam, TarrayD& tapers, TarrayD& tapsum, double nw) {
    if (n < 1 || K < 1)
        return 1;
    constexpr double pi = std::numbers::pi;
    const double an = n;
    // The half bandwidth in cycles per sample: nw = 4 and n = 100 give 0.04.
    const double ww = nw / an;
    const double cs = std::cos(2.0 * pi * ww);
    TarrayD d(n + 1, 0.0);
    TarrayD e(n + 1, 0.0);
    TarrayD e2(n + 1, 0.0);
    // Slepian's tridiagonal matrix, whose eigenvectors are the tapers, with its sign reversed so
    // that the best concentrated tapers belong to the smallest eigenvalues. For n = 4, h runs 1.5,
    // 0.5, -0.5, -1.5 and e[2..4] is -1.5, -2, -1.5.
    for (int i = 0; i < n; ++i) {
        const double ai = i;
        const double h = (an - 1.0) / 2.0 - ai;
        d[i + 1] = -cs * h * h;
        e[i + 1] = -ai * (an - ai) / 2.0;
        e2[i + 1] = e[i + 1] * e[i + 1];
    }

    double eps1 = 1.0e-13;
    double rlb = 0.0;
    double rlu = 0.0;
    int ierr = 0;
    TarrayI ind(K + 1, 0);
    TarrayD rv1(n + 1), rv2(n + 1), rv3(n + 1), rv4(n + 1), rv5(n + 1), rv6(n + 1);
    // The K smallest eigenvalues and their vectors; their error codes are not examined.
    jtridib(n, eps1, d, e, e2, rlb, rlu, 1, K, lam, ind, ierr, rv4, rv5);
    const size_t len = static_cast<size_t>(n) * static_cast<size_t>(K);
    TarrayD z(len, 0.0);
    jtinvit(n, n, d, e, e2, K, lam, ind, z, ierr, rv1, rv2, rv3, rv4, rv6);

    // Concentration ratios by Slepian's asymptotic formulas: Thomson's first estimate, then the
    // estimate for k near 2NW where that one fails.
    double dfac = an * pi * ww;
    // Must be taken before dfac is reused on the next line.
    const double drat = 8.0 * dfac;
    dfac = 4.0 * std::sqrt(pi * dfac) * std::exp(-2.0 * dfac);
    // The matrix eigenvalues in lam have served jtinvit and can now be overwritten. dfac estimates
    // 1 - lam: with nw = 4, drat is about 100.5, so it grows by that factor from k = 0 to 1 and by
    // about 50.3 from 1 to 2, until the estimate falls below zero.
    for (int k = 0; k < K; ++k) {
        lam[k + 1] = 1.0 - dfac;
        dfac = dfac * drat / (k + 1);
    }
    const double gamma = std::log(8.0 * an * std::sin(2.0 * pi * ww)) + 0.5772156649;
    for (int k = 0; k < K; ++k) {
        // This estimate crosses one half at k = 2·nw - 0.5: for nw = 4 and n = 100 it is above 0.5
        // at k = 7 and below it at k = 8. Being positive, it wins the maximum wherever the first
        // estimate has gone negative.
        const double bh = -2.0 * pi * (an * ww - k / 2.0 - 0.25) / gamma;
        lam[k + 1] = std::max(1.0 / (1.0 + std::exp(pi * bh)), lam[k + 1]);
    }

    // Tapers with root-mean-square value 1 (power preserved for a white process).
    for (int k = 0; k < K; ++k) {
        const size_t kk = static_cast<size_t>(k) * n;
        double sum = 0.0;
        double sq = 0.0;
        for (int i = 0; i < n; ++i) {
            const double aa = z[kk + i];
            tapers[kk + i] = aa;
            sum += aa;
            sq += aa * aa;
        }
        // a is the taper's root-mean-square value, about 0.1 for a unit vector with n = 100.
        // Dividing the sum by it as well keeps tapsum equal to the sum of the scaled taper.
        const double a = std::sqrt(sq / an);
        tapsum[k] = sum / a;
        for (int i = 0; i < n; ++i)
            tapers[kk + i] /= a;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Spectra.

void mtgetspec(const TarrayD& series, int m, int L, TarrayD& result) {
    // The extra element of result is needed for the shift to index 1. On refusal result is left
    // untouched.
    if (!transformlengthok(m, L) || result.size() < static_cast<size_t>(L) + 1) {
        nlmessage(lengthmessage);
        return;
    }
    const double last = result[L]; // beyond the spectrum: left as it was
    std::copy(series.begin(), series.begin() + m, result.begin());
    zeropad(result, m, L);
    // The real transform works from index 1: shift by one place, transform, shift back.
    std::copy_backward(result.begin(), result.begin() + L, result.begin() + L + 1);
    fftdetail::realfft(result.data(), L, 1);
    std::copy(result.begin() + 1, result.begin() + L + 1, result.begin());
    result[L] = last;
}

// Averages the K eigenspectra, each divided by its concentration ratio. With K = 2, values 2 and 4
// and both ratios 1, the sum is 3 and the result sqrt(3).
void hires(const TarrayD& P, const TarrayD& lam, int K, int M, TarrayD& combined) {
    for (int j = 0; j < M; ++j) {
        double sum = 0.0;
        for (int k = 0; k < K; ++k)
            sum += P[static_cast<size_t>(k) * M + j] / (K * lam[k + 1]);
        combined[j] = sum;
        // A NaN sum also fails this test, so it is reported and stays in combined.
        if (sum > 0.0)
            combined[j] = std::sqrt(sum);
        else
            nlmessage("sqrt problem in hires");
    }
}

void adaptspec(const TarrayD& P, TarrayD& weights, const TarrayD& lam, int K, int M, TarrayD& combined, double sigma2,
               TarrayD& dof) {
    if (sigma2 == 0.0) {
        // An all-zero series: nothing to weight; the spectrum is 0 and carries no degrees of
        // freedom.
        for (int j = 0; j < M; ++j) {
            for (int k = 0; k < K; ++k)
                weights[static_cast<size_t>(k) * M + j] = 0.0;
            combined[j] = 0.0;
            dof[j] = 0.0;
        }
        return;
    }
    constexpr double tol = 3.0e-4;
    for (int j = 0; j < M; ++j) {
        // Eigenspectra in units of the variance, which makes the weight formula below free of the
        // data's scale.
        auto pk = [&](int k) {
            const size_t at = static_cast<size_t>(k) * M + j;
            return at < P.size() ? P[at] / sigma2 : 0.0;
        };
        // First guess from the first two eigenspectra (the second reads 0 with one taper).
        double S = (pk(0) + pk(1)) / 2.0;
        // Each pass weights the tapers by the current S and averages again. A ratio l = 1 gives
        // weight 1 for every S > 0; l = 0.5 gives 0.71 at S = 1 but 0.13 at S = 0.1, so leaky
        // tapers count less where the spectrum is weak. At most 20 passes are made.
        for (int iter = 0; iter < 20; ++iter) {
            double num = 0.0;
            double den = 0.0;
            for (int k = 0; k < K; ++k) {
                const double l = lam[k + 1];
                double a = std::sqrt(l) * S / (l * S + (1.0 - l));
                a *= a;
                num += a * pk(k);
                den += a;
            }
            const double Snew = num / den;
            if (std::fabs(Snew - S) / S < tol)
                break;
            S = Snew;
        }
        double sum = 0.0;
        // The weights are worked out once more because the loop kept none of them; these belong to
        // the final S.
        for (int k = 0; k < K; ++k) {
            const double l = lam[k + 1];
            const double a = std::sqrt(l) * S / (l * S + (1.0 - l));
            weights[static_cast<size_t>(k) * M + j] = a;
            sum += a * a;
        }
        const double w0 = weights[static_cast<size_t>(j)];
        // Relative to the weight of the first taper: K equal weights give 2K, so 14 for seven
        // tapers.
        dof[j] = 2.0 * sum / (w0 * w0);
        combined[j] = S * sigma2;
    }
}

// At each frequency the complex coefficients are fitted by least squares as mu·tapsum[k], the
// pattern a pure sine would leave, and the explained power is compared with the residual rho. With
// tapsum 1, 1, U = 3, 1 and V = 0, q is 2, mur 2 and rho 2, so F is 4. The ratio does not depend
// on the scale of U and V.
void getfvalues(const TarrayD& U, const TarrayD& V, int M, int K, TarrayD& fvalues, const TarrayD& tapsum) {
    double q = 0.0;
    for (int k = 0; k < K; ++k)
        q += tapsum[k] * tapsum[k];
    for (int i = 0; i < M; ++i) {
        double mur = 0.0;
        double mui = 0.0;
        for (int k = 0; k < K; ++k) {
            const size_t at = static_cast<size_t>(k) * M + i;
            mur += U[at] * tapsum[k];
            mui += V[at] * tapsum[k];
        }
        mur /= q;
        mui /= q;
        double rho = 0.0;
        for (int k = 0; k < K; ++k) {
            const size_t at = static_cast<size_t>(k) * M + i;
            const double dr = U[at] - mur * tapsum[k];
            const double di = V[at] - mui * tapsum[k];
            rho += dr * dr + di * di;
        }
        fvalues[i] = (K - 1) * (mur * mur + mui * mui) * q / rho;
    }
}

void domtapspec(const TarrayD& x, int n, int weighting, int K, int normalisation, TarrayD& spectrum, double dt,
                double /*nw*/, TarrayD& dof, TarrayD& fvalues, const TarrayD& lam, const TarrayD& tapers,
                const TarrayD& tapsum, int L, int /*taperlength*/) {
    if (!transformlengthok(n, L)) {
        nlmessage(lengthmessage);
        return;
    }
    const int M = L / 2 + 1;
    const size_t nK = static_cast<size_t>(n) * static_cast<size_t>(std::max(K, 0));
    // K is tested first because the later size tests convert it to an unsigned type. On refusal
    // the outputs keep their old values.
    if (K < 1 || x.size() < static_cast<size_t>(n) || tapers.size() < nK || tapsum.size() < static_cast<size_t>(K) ||
        lam.size() < static_cast<size_t>(K) + 1 || spectrum.size() < static_cast<size_t>(M) + 1 ||
        dof.size() < static_cast<size_t>(M) + 1 || fvalues.size() < static_cast<size_t>(M) + 1) {
        nlmessage(indexmessage);
        return;
    }

    double A = 1.0;
    switch (normalisation) {
    case 1:
        A = n;
        break;
    case 2:
        A = 1.0 / dt;
        break;
    case 3:
        A = std::sqrt(static_cast<double>(n));
        break;
    default:
        break;
    }
    // The factor on power: with n = 100 it is 0.0001 for code 1 and 0.01 for code 3; with dt = 0.5
    // it is 0.25 for code 2.
    const double g = 1.0 / (A * A);

    // Eigenspectra and eigencoefficients. With one taper the adaptive first guess reads the
    // second block of P, so P always holds at least two zero-filled blocks.
    const size_t MK = static_cast<size_t>(M) * K;
    TarrayD P(static_cast<size_t>(M) * std::max(K, 2), 0.0);
    TarrayD U(MK, 0.0);
    TarrayD V(MK, 0.0);
    TarrayD y(static_cast<size_t>(n));
    TarrayD R(static_cast<size_t>(L) + 1);
    for (int k = 0; k < K; ++k) {
        const size_t kn = static_cast<size_t>(k) * n;
        for (int j = 0; j < n; ++j)
            y[j] = x[j] * tapers[kn + j];
        mtgetspec(y, n, L, R);
        const size_t kf = static_cast<size_t>(k) * M;
        // The inner frequencies are stored as pairs: for L = 8, M is 5 and i = 1..3 reads R[2..7].
        // The two end frequencies are real and share R[0] and R[1], so they are handled after the
        // loop.
        for (int i = 1; i < M - 1; ++i) {
            if (2 * i + 1 > L || kf + i >= MK) {
                nlmessage(indexmessage);
                continue;
            }
            const double re = R[2 * i];
            const double im = R[2 * i + 1];
            U[kf + i] = re;
            V[kf + i] = im;
            P[kf + i] = g * (re * re + im * im);
        }
        P[kf] = g * R[0] * R[0];
        P[kf + M - 1] = g * R[1] * R[1];
        U[kf] = R[0];
        U[kf + M - 1] = R[1];
        V[kf] = 0.0;
        V[kf + M - 1] = 0.0;
    }

    TarrayD combined(M);
    TarrayD fv(M);
    // The helpers work from index 0, the outputs from 1, hence the shift when copying. A weighting
    // code other than 1 or 2 leaves the outputs unchanged.
    if (weighting == 1) {
        hires(P, lam, K, M, combined);
        getfvalues(U, V, M, K, fv, tapsum);
        for (int i = 0; i < M; ++i) {
            spectrum[i + 1] = combined[i];
            dof[i + 1] = K - 1;
            fvalues[i + 1] = fv[i];
        }
    } else if (weighting == 2) {
        // adaptspec divides P by sigma2, so both must carry the same scale. For codes 1, 2 and 3
        // the sum of squares gets the same factor g as the eigenspectra; with n = 100, code 1
        // divides both by 10000.
        double sigma2 = 0.0;
        for (int j = 0; j < n; ++j)
            sigma2 += x[j] * x[j];
        switch (normalisation) {
        case 1:
            sigma2 /= static_cast<double>(n) * n;
            break;
        case 2:
            sigma2 *= dt * dt;
            break;
        case 0:
        case 3:
            sigma2 /= n;
            break;
        default:
            break;
        }
        TarrayD weights(MK);
        TarrayD dofs(M);
        adaptspec(P, weights, lam, K, M, combined, sigma2, dofs);
        getfvalues(U, V, M, K, fv, tapsum);
        for (int i = 0; i < M; ++i) {
            spectrum[i + 1] = combined[i];
            dof[i + 1] = dofs[i];
            fvalues[i + 1] = fv[i];
        }
    }
}
