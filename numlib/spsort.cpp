/*
 * Sorts indexes rather than values: iperm starts as 1..n and is permuted while x is read through
 * it, so elements of x change places only in the last step of the modes 2 and -2. A loop over
 * labelled states splits the range i..j around a central element, keeps waiting ranges in il and
 * iu, and ends when none is left. Descending order is the ascending order of the negated values,
 * so x is negated before the loop and again after it.
 */
#include "numlib/spsort.h"

#include <cstdlib>

void SPSORT(TarrayD& x, int n, TarrayI& iperm, int kflag, int& ier) {
    ier = 0;
    if (n < 1) {
        ier = 1;
        return;
    }
    const int kk = std::abs(kflag);
    if (kk != 1 && kk != 2) {
        ier = 2;
        return;
    }
    // Comes before the return for n == 1, so iperm[1] is set there too.
    for (int i = 1; i <= n; ++i)
        iperm[i] = i;
    if (n == 1)
        return;
    if (kflag <= -1)
        for (int i = 1; i <= n; ++i)
            x[i] = -x[i];

    // Slots 1 to m - 1 hold the waiting ranges. Because the shorter part goes first, the depth
    // stays within about log2 n, which these arrays cover for an int n.
    int il[32], iu[32];
    int m = 1, i = 1, j = n, k = 0, l = 0, ij = 0, lm = 0;
    double r = 0.375;
    // The labels of the original are kept as the states of this loop.
    enum { L30, L40, L60, L80, L90, L100, DONE } state = L30;
    while (state != DONE) {
        switch (state) {
        case L30:
            if (i == j) {
                state = L80;
                break;
            }
            if (r <= 0.5898437)
                r += 0.0390625;
            else
                r -= 0.21875;
            [[fallthrough]];
        case L40:
            k = i;
            // A central element, saved in lm; the first and last are put in order around it.
            ij = i + static_cast<int>((j - i) * r);
            // r is below 1, so ij stays under j: the first split of n = 10 has r = 0.4140625 and
            // ij = 1 + 3 = 4.
            lm = iperm[ij];
            if (x[iperm[i]] > x[lm]) {
                iperm[ij] = iperm[i];
                iperm[i] = lm;
                lm = iperm[ij];
            }
            l = j;
            if (x[iperm[j]] < x[lm]) {
                iperm[ij] = iperm[j];
                iperm[j] = lm;
                lm = iperm[ij];
                if (x[iperm[i]] > x[lm]) {
                    iperm[ij] = iperm[i];
                    iperm[i] = lm;
                    lm = iperm[ij];
                }
            }
            [[fallthrough]];
        case L60:
            // The ordered end elements stop both scans, so no range test is needed. The strict
            // comparisons also halt at equal values, which may therefore change places.
            for (;;) {
                do
                    --l;
                while (x[iperm[l]] > x[lm]);
                do
                    ++k;
                while (x[iperm[k]] < x[lm]);
                if (k > l)
                    break;
                const int t = iperm[l];
                iperm[l] = iperm[k];
                iperm[k] = t;
            }
            // The longer piece waits on the stack; the shorter is sorted next.
            if (l - i > j - k) {
                il[m] = i;
                iu[m] = l;
                i = k;
            } else {
                il[m] = k;
                iu[m] = j;
                j = l;
            }
            ++m;
            state = L90;
            break;
        case L80:
            // m == 1 on entry means that no range is waiting.
            --m;
            if (m == 0) {
                state = DONE;
                break;
            }
            i = il[m];
            j = iu[m];
            [[fallthrough]];
        case L90:
            if (j - i >= 1) {
                state = L40;
                break;
            }
            if (i == 1) {
                state = L30;
                break;
            }
            --i;
            [[fallthrough]];
        case L100:
            // Straight insertion of a short piece whose left neighbour bounds it from below.
            for (;;) {
                ++i;
                if (i == j)
                    break;
                lm = iperm[i + 1];
                if (x[iperm[i]] <= x[lm])
                    continue;
                k = i;
                do {
                    iperm[k + 1] = iperm[k];
                    --k;
                } while (x[lm] < x[iperm[k]]);
                iperm[k + 1] = lm;
            }
            state = L80;
            break;
        case DONE:
            break;
        }
    }

    if (kflag <= -1)
        for (int p = 1; p <= n; ++p)
            x[p] = -x[p];
    if (kk == 2) {
        // x in the sorted order, following the cycles of the permutation.
        for (int start = 1; start <= n; ++start) {
            if (iperm[start] < 0)
                continue;
            int indx = start, indx0 = indx;
            const double temp = x[start];
            // A negative entry marks a finished position, which works because indexes start at 1.
            // For x = 30 10 20 and iperm = 2 3 1, the loop leaves 10 20 10.
            while (iperm[indx] > 0) {
                x[indx] = x[iperm[indx]];
                indx0 = indx;
                iperm[indx] = -iperm[indx];
                indx = std::abs(iperm[indx]);
            }
            // The cycle's last position was filled from its already overwritten start; the saved
            // value corrects it, here to 10 20 30.
            x[indx0] = temp;
        }
        // The cycles cover each position once, so all entries are negative by now and this
        // restores the permutation.
        for (int p = 1; p <= n; ++p)
            iperm[p] = -iperm[p];
    }
}
