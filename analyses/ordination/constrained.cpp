/*
 * Prepares the data block for a constrained ordination and supplies the row shuffle for its
 * permutation tests. splitcounts comes first, since copyimpute relies on its counts to cut the
 * block into matrices before filling their gaps.
 */
#include "analyses/ordination/constrained.h"

#include <utility>

#include "numlib/messages.h"
#include "numlib/random.h"
#include "numlib/stats.h"

namespace constrained {

// An M outside 1..numcolumns skips the scan and then fails the size check. With 10 rows, the last
// 2 of them mystery rows, N is 8.
Tsplit splitcounts(const Tmyarray& data, int M, Tcounts& counts) {
    const int rows = data.numrows, columns = data.numcolumns;
    int nmyst = 0;
    if (M >= 1 && M <= columns)
        for (int i = 1; i <= rows; ++i) {
            bool mystery = true;
            for (int a = 1; a <= M && mystery; ++a)
                mystery = data.arr[i][a] == MISSING;
            if (mystery)
                ++nmyst;
            else if (nmyst > 0)
                return Tsplit::misplaced;
        }
    const int N = rows - nmyst, P = columns - M;
    if (N < 2 || M < 2 || P < 2)
        return Tsplit::toosmall;
    counts = Tcounts{M, P, N, nmyst};
    return Tsplit::ok;
}

namespace {

// Mean imputation of one matrix with the check that every column has a present cell.
bool imputecolumns(TarrayDD& m, int rows, int cols, const Tmyarray& data, int firstcol) {
    for (int j = 1; j <= cols; ++j) {
        // The check precedes meanimpute because a column without values has no mean.
        bool present = false;
        for (int i = 1; i <= rows && !present; ++i)
            present = m[i][j] != MISSING;
        if (!present) {
            nlmessage("No values for variable " + data.colnames[static_cast<size_t>(firstcol + j - 1)]);
            return false;
        }
    }
    meanimpute(m);
    return true;
}

} // namespace

bool copyimpute(const Tmyarray& data, const Tcounts& c, TarrayDD& X, TarrayDD& Y, TarrayDD& Ym) {
    X = makematrix(c.N, c.M);
    Y = makematrix(c.N, c.P);
    Ym = makematrix(c.Nmyst, c.P);
    for (int i = 1; i <= c.N; ++i) {
        for (int a = 1; a <= c.M; ++a)
            X[i][a] = data.arr[i][a];
        for (int j = 1; j <= c.P; ++j)
            Y[i][j] = data.arr[i][c.M + j];
    }
    for (int i = 1; i <= c.Nmyst; ++i)
        for (int j = 1; j <= c.P; ++j)
            Ym[i][j] = data.arr[c.N + i][c.M + j];
    // Stops at the first matrix that fails, so only one message appears. Ym is skipped without
    // mystery rows, as its empty columns would count as having no values.
    return imputecolumns(X, c.N, c.M, data, 0) && imputecolumns(Y, c.N, c.P, data, c.M) &&
           (c.Nmyst == 0 || imputecolumns(Ym, c.Nmyst, c.P, data, c.M));
}

void shufflerows(TarrayDD& J, int N) {
    for (int s = 1; s <= N; ++s) {
        const int a = platformrandomint(N) + 1;
        const int b = platformrandomint(N) + 1;
        std::swap(J[a], J[b]);
    }
}

} // namespace constrained
