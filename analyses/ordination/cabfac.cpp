/*
 * Fits a factor model to an abundance table and, given a measured variable, a quadratic regression
 * that predicts it from the factor loadings. cabfacfit runs the steps in a fixed order, scalerows,
 * cabfaceigen, cabfacrotate and then cabfacregress, each feeding the next, and stops early on a
 * row of zeros or too few components. A new row takes the shorter path through cabfacloadings,
 * cabfacterms and cabfacpredict. cabfaccrossvalidate joins the two: it fits the training rows of a
 * fold, then predicts the rows held out.
 */
#include "analyses/ordination/cabfac.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "numlib/eigen.h"
#include "numlib/linalg.h"
#include "numlib/messages.h"
#include "numlib/random.h"
#include "numlib/varimax.h"

namespace cabfac {

namespace {

TarrayEE cabmatrix(int rows, int cols) {
    return TarrayEE(static_cast<size_t>(rows) + 1, TarrayE(static_cast<size_t>(cols) + 1, 0.0L));
}

// Collects the messages of the folds and shows each distinct one once when it goes.
class Tfoldmessages {
public:
    Tfoldmessages() {
        // The handler holds the address of this object, which is why copying is deleted below. A
        // message repeated in ten folds is stored once, in the order of first arrival.
        previous = setnlmessagehandler([this](const std::string& text) {
            for (const std::string& t : texts)
                if (t == text)
                    return;
            texts.push_back(text);
        });
    }
    ~Tfoldmessages() {
        // The earlier handler must be back before the loop: otherwise nlmessage would call the
        // lambda above, which finds each text already stored and drops it.
        setnlmessagehandler(previous);
        for (const std::string& t : texts)
            nlmessage(t);
    }
    Tfoldmessages(const Tfoldmessages&) = delete;
    Tfoldmessages& operator=(const Tfoldmessages&) = delete;

private:
    TnlMessageHandler previous;
    std::vector<std::string> texts;
};

} // namespace

// f squares, f(f - 1)/2 products, f linear terms and the intercept: f = 2 gives 2 + 1 + 2 + 1 = 6,
// f = 4 gives 15.
int coefficientcount(int f) { return f * (f + 3) / 2 + 1; }

bool cabfacregress(const TarrayEE& B, const TarrayD& y, int rows, int f, TarrayD& beta, TarrayD& fitted) {
    const int K = coefficientcount(f);
    TarrayDD XtX = makematrix(K, K);
    TarrayD Xty(static_cast<size_t>(K) + 1, 0.0), design(static_cast<size_t>(K) + 1, 0.0),
        terms(static_cast<size_t>(K), 0.0);
    TarrayE b(static_cast<size_t>(f) + 1, 0.0L);
    std::vector<TarrayD> designs(static_cast<size_t>(rows) + 1);
    // The regression of y about its mean (the design has a constant column, so only the intercept
    // takes the mean back): y at calendar years or UTM metres would otherwise leave its magnitude's
    // rounding, times the condition of the normal matrix, in every coefficient.
    double ymean = 0;
    for (int i = 1; i <= rows; ++i)
        ymean += y[i];
    ymean = rows > 0 ? ymean / rows : 0.0;
    for (int i = 1; i <= rows; ++i) {
        for (int a = 1; a <= f; ++a)
            b[a] = B[i][a];
        cabfacterms(b, f, terms);
        // The constant takes place 1, so term j moves to design[j + 1]; cabfacpredict relies on
        // the same shift.
        design[1] = 1;
        for (int j = 1; j < K; ++j)
            design[j + 1] = terms[j];
        for (int p = 1; p <= K; ++p) {
            Xty[p] += design[p] * (y[i] - ymean);
            for (int q = 1; q <= K; ++q)
                XtX[p][q] += design[p] * design[q];
        }
        designs[i] = design;
    }
    // With fewer rows than coefficients the normal matrix is singular, whatever rounding leaves of it.
    if (rows < K) {
        nlmessage("Error in Gauss - singular matrix");
        return false;
    }
    // Only the inverse that gaussj leaves in XtX is wanted. The right-hand side is a dummy column
    // of zeros, and the coefficients come from the product with Xty below.
    TarrayDD rhs = makematrix(K, 1);
    int err = 0;
    gaussj(XtX, K, rhs, 1, err);
    if (err != 0)
        return false;
    beta.assign(static_cast<size_t>(K) + 1, 0.0);
    for (int p = 1; p <= K; ++p)
        for (int q = 1; q <= K; ++q)
            beta[p] += XtX[p][q] * Xty[q];
    fitted.assign(static_cast<size_t>(rows) + 1, 0.0);
    for (int i = 1; i <= rows; ++i) {
        double s = 0;
        for (int p = 1; p <= K; ++p)
            s += designs[i][p] * beta[p];
        fitted[i] = ymean + s;
    }
    // This follows the fitted values, which add ymean themselves; placed before that loop it would
    // count the mean twice.
    beta[1] += ymean;
    return true;
}

int scalerows(TarrayEE& W, int rows, int N) {
    int zero = 0;
    for (int i = 1; i <= rows; ++i) {
        long double s = 0;
        for (int j = 1; j <= N; ++j)
            s += W[i][j] * W[i][j];
        // A row of zeros has no length to divide by. It is passed over without ending the loop, so
        // the other rows are still scaled; with zero rows 3 and 5 the result is 3.
        if (s == 0) {
            if (zero == 0)
                zero = i;
            continue;
        }
        const long double len = std::sqrt(s);
        for (int j = 1; j <= N; ++j)
            W[i][j] /= len;
    }
    return zero;
}

int cabfaceigen(const TarrayEE& W, int rows, int N, TarrayD& lambda, TarrayDD& V) {
    TarrayDD S = makematrix(N, N);
    for (int i = 1; i <= rows; ++i) {
        const TarrayE& w = W[i];
        for (int p = 1; p <= N; ++p) {
            const double wp = static_cast<double>(w[p]);
            // Only the upper triangle is summed here and mirrored afterwards. A zero abundance
            // adds nothing to its row of S, which saves the inner loop in sparse tables.
            if (wp == 0)
                continue;
            double* row = S[p].data();
            for (int q = p; q <= N; ++q)
                row[q] += wp * static_cast<double>(w[q]);
        }
    }
    for (int p = 1; p <= N; ++p)
        for (int q = 1; q < p; ++q)
            S[p][q] = S[q][p];
    V = makematrix(N, N);
    eigen(S, N, lambda, V);
    eigsrt(lambda, V, N);
    int r = 0;
    // The count stops at the first small eigenvalue, so it needs the descending order made by
    // eigsrt. Eigenvalues 5.1, 0.8 and 0.00005 give r = 2.
    while (r + 1 <= N && r + 1 <= 10 && lambda[r + 1] >= 0.0001)
        ++r;
    return r;
}

bool cabfacrotate(const TarrayEE& W, int rows, int N, const TarrayDD& V, int r, int f, TarrayEE& U, TarrayEE& B) {
    TarrayEE L = cabmatrix(rows, r);
    for (int i = 1; i <= rows; ++i)
        for (int k = 1; k <= r; ++k) {
            long double s = 0;
            for (int j = 1; j <= N; ++j)
                s += W[i][j] * V[j][k];
            L[i][k] = s;
        }
    TarrayEE T = cabmatrix(f, f);
    TarrayE h(static_cast<size_t>(rows) + 1, 0.0L);
    const bool settled = varimax(f, rows, 0, L, T, h, 0);
    if (!settled)
        nlmessage("Varimax rotation did not converge");
    U = cabmatrix(N, f);
    for (int j = 1; j <= N; ++j)
        for (int c = 1; c <= f; ++c) {
            long double s = 0;
            for (int a = 1; a <= f; ++a)
                s += V[j][a] * T[a][c];
            U[j][c] = s;
        }
    // The loadings come from W and U, not from L. cabfacloadings forms the same product for a
    // single row, so fitted rows and new rows lie on the same axes.
    B = cabmatrix(rows, f);
    for (int i = 1; i <= rows; ++i)
        for (int c = 1; c <= f; ++c) {
            long double s = 0;
            for (int j = 1; j <= N; ++j)
                s += W[i][j] * U[j][c];
            B[i][c] = s;
        }
    return settled;
}

// For f = 2 the order is b1², b2², b1·b2, b1, b2. Regression and prediction both take their terms
// from here; an order that differed between them would pair coefficients with the wrong terms.
// terms must reach index K - 1.
void cabfacterms(const TarrayE& b, int f, TarrayD& terms) {
    int t = 0;
    for (int a = 1; a <= f; ++a)
        terms[++t] = static_cast<double>(b[a] * b[a]);
    for (int a = 1; a < f; ++a)
        for (int c = a + 1; c <= f; ++c)
            terms[++t] = static_cast<double>(b[a] * b[c]);
    for (int a = 1; a <= f; ++a)
        terms[++t] = static_cast<double>(b[a]);
}

// w itself stays unscaled, as the division happens inside the sum. On false, b keeps its former
// contents and must not be used.
bool cabfacloadings(const TarrayE& w, int N, const TarrayEE& U, int f, TarrayE& b) {
    long double s = 0;
    for (int j = 1; j <= N; ++j)
        s += w[j] * w[j];
    if (s == 0)
        return false;
    const long double len = std::sqrt(s);
    for (int c = 1; c <= f; ++c) {
        long double sum = 0;
        for (int j = 1; j <= N; ++j)
            sum += w[j] / len * U[j][c];
        b[c] = sum;
    }
    return true;
}

double cabfacpredict(const TarrayD& beta, const TarrayD& terms, int K) {
    double s = beta[1];
    for (int j = 1; j < K; ++j)
        s += terms[j] * beta[j + 1];
    return s;
}

Tcabfacstatus cabfacfit(const TarrayDD& abundances, const TarrayD* y, int rows, int N, int f, Tcabfacmodel& model,
                        int& zerorow) {
    model = Tcabfacmodel();
    model.rows = rows;
    model.N = N;
    model.f = f;
    model.K = coefficientcount(f);
    model.W = cabmatrix(rows, N);
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= N; ++j)
            model.W[i][j] = abundances[i][j];
    zerorow = scalerows(model.W, rows, N);
    if (zerorow != 0)
        return Tcabfacstatus::zerorow;
    model.r = cabfaceigen(model.W, rows, N, model.lambda, model.V);
    // cabfacrotate reads f columns of a matrix that has only r, so too few components must end the
    // fit here.
    if (model.r < f)
        return Tcabfacstatus::fewcomponents;
    model.settled = cabfacrotate(model.W, rows, N, model.V, model.r, f, model.U, model.B);
    if (y)
        model.regression = cabfacregress(model.B, *y, rows, f, model.beta, model.fitted);
    return Tcabfacstatus::done;
}

TarrayI foldstarts(int M, int k) {
    TarrayI start(static_cast<size_t>(k) + 2, 0);
    // M = 7 and k = 2 give the starts 1, 4 and 8: folds of 3 and 4 positions. M = 3 and k = 5 give
    // 1, 1, 2, 2, 3 and 4, so folds 1 and 3 are empty.
    for (int i = 1; i <= k; ++i)
        start[i] = static_cast<int>(std::floor(static_cast<double>(M) / k * (i - 1) + 1));
    start[k + 1] = M + 1;
    return start;
}

TarrayD cabfaccrossvalidate(const TarrayDD& abundances, const TarrayD& y, int M, int N, int f, int k,
                            bool leaveoneout) {
    TarrayI perm(static_cast<size_t>(M) + 1, 0);
    for (int i = 1; i <= M; ++i)
        perm[i] = i;
    // The shuffle also runs for leave-one-out, which ignores the order, so both ways draw the same
    // number of deviates. i = 5 with a deviate of 0.5 gives j = 3.
    for (int i = M; i >= 2; --i) {
        const int j = static_cast<int>(i * ran1()) + 1;
        std::swap(perm[i], perm[j]);
    }
    const TarrayI start = foldstarts(M, k);

    // All rows start as MISSING, so the continue statements below can skip a fold or a row without
    // further bookkeeping.
    TarrayD q(static_cast<size_t>(M) + 1, MISSING);
    const Tfoldmessages messages;
    TarrayDD train;
    TarrayD ytrain;
    std::vector<int> test;
    std::vector<char> intest(static_cast<size_t>(M) + 1, 0);
    const int K = coefficientcount(f);
    TarrayE w(static_cast<size_t>(N) + 1, 0.0L), b(static_cast<size_t>(f) + 1, 0.0L);
    TarrayD terms(static_cast<size_t>(K), 0.0);
    for (int fold = 1; fold <= k; ++fold) {
        test.clear();
        if (leaveoneout)
            test.push_back(fold);
        else
            for (int e = start[fold]; e < start[fold + 1]; ++e)
                test.push_back(perm[e]);
        if (test.empty())
            continue;
        std::fill(intest.begin(), intest.end(), 0);
        for (int row : test)
            intest[static_cast<size_t>(row)] = 1;
        // Entry 0 remains the unused one and the training rows follow from index 1, hence the row
        // count is the size less one.
        train.assign(1, TarrayD());
        ytrain.assign(1, 0.0);
        if (leaveoneout) {
            for (int i = 1; i <= M; ++i)
                if (!intest[static_cast<size_t>(i)]) {
                    train.push_back(abundances[i]);
                    ytrain.push_back(y[i]);
                }
        } else {
            for (int e = 1; e <= M; ++e)
                if (!intest[static_cast<size_t>(perm[e])]) {
                    train.push_back(abundances[perm[e]]);
                    ytrain.push_back(y[perm[e]]);
                }
        }
        const int rows = static_cast<int>(train.size()) - 1;
        if (rows < 1)
            continue;
        // Eigenvectors, rotation and coefficients are all fitted anew on the training rows, so the
        // tested rows have no part in the model that predicts them.
        Tcabfacmodel model;
        int zero = 0;
        if (cabfacfit(train, &ytrain, rows, N, f, model, zero) != Tcabfacstatus::done || !model.regression)
            continue;
        for (int row : test) {
            // The raw abundances are right here: cabfacloadings scales the row itself, as
            // cabfacfit does for the training rows.
            for (int j = 1; j <= N; ++j)
                w[j] = abundances[row][j];
            if (!cabfacloadings(w, N, model.U, f, b))
                continue;
            cabfacterms(b, f, terms);
            q[row] = cabfacpredict(model.beta, terms, K);
        }
    }
    return q;
}

} // namespace cabfac
