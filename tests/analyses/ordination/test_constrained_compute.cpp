// Canonical correspondence and redundancy analysis computations on 30 sites with three
// environmental variables and twelve species (ccadata.h), against an R 4.2 transcription of the
// computation and against vegan 2.6-4 (cca, rda, RsquareAdj, anova) on the same data.
#include <algorithm>
#include <cmath>

#include "analyses/ordination/cca.h"
#include "analyses/ordination/rda.h"
#include "numlib/random.h"
#include "tests/analyses/ordination/ccadata.h"
#include "tests/support/numlibtesting.h"

namespace {

using constrained::Tcounts;

class ConstrainedTest : public NumlibTest {
protected:
    // The block of the first rows sites with the environmental columns envcols (0-based in ccadata)
    // first, then the twelve species; the last mystery rows of them with missing environment.
    Tmyarray block(int rows, std::initializer_list<int> envcols, int mystery = 0) {
        Tmyarray a;
        const int M = static_cast<int>(envcols.size());
        a.numrows = rows;
        a.numcolumns = M + 12;
        a.arr = makematrix(rows, a.numcolumns);
        for (int i = 1; i <= rows; ++i) {
            int c = 1;
            for (int e : envcols)
                a.arr[i][c++] = i > rows - mystery ? MISSING : ccadata[i - 1][e];
            for (int j = 0; j < 12; ++j)
                a.arr[i][c++] = ccadata[i - 1][3 + j];
            a.rownames.push_back("r" + std::to_string(i));
        }
        for (int e : envcols)
            a.colnames.push_back("e" + std::to_string(e + 1));
        for (int j = 1; j <= 12; ++j)
            a.colnames.push_back("sp" + std::to_string(j));
        return a;
    }
    bool split(const Tmyarray& a, int M) {
        return constrained::splitcounts(a, M, counts) == constrained::Tsplit::ok &&
               constrained::copyimpute(a, counts, X, Y, Ym);
    }
    cca::Tstatus runcca(const Tmyarray& a, int M) {
        if (!split(a, M))
            return cca::Tstatus::failed;
        const TStringList species(a.colnames.begin() + M, a.colnames.end());
        return cca::ccacompute(counts, X, Y, Ym, a.rownames, species, c, [this](int p) {
            progress.push_back(p);
            return true;
        });
    }
    rda::Tstatus runrda(const Tmyarray& a, int M) {
        if (!split(a, M))
            return rda::Tstatus::failed;
        return rda::rdacompute(counts, X, Y, Ym, r, [this](int p) {
            progress.push_back(p);
            return true;
        });
    }
    // Expects v[k] = sign_k · expected[k] for one sign per axis given by the first entry.
    static void expectuptosign(const std::vector<double>& got, const std::vector<double>& expected, double tol,
                               std::vector<double>& signs) {
        for (size_t k = 0; k < expected.size(); ++k) {
            if (signs.size() <= k)
                signs.push_back(got[k] * expected[k] < 0 ? -1.0 : 1.0);
            EXPECT_NEAR(signs[k] * got[k], expected[k], tol * std::max(1.0, std::fabs(expected[k])))
                << "axis " << k + 1;
        }
    }
    Tcounts counts;
    TarrayDD X, Y, Ym;
    cca::Tccaresult c;
    rda::Trdaresult r;
    std::vector<int> progress;
};

TEST_F(ConstrainedTest, CcaMatchesTheTranscriptionAndVeganLoosely) {
    ASSERT_EQ(runcca(block(30, {0, 1, 2}), 3), cca::Tstatus::done) << messages.front();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(progress, std::vector<int>({5, 10, 15, 35, 40, 45, 50, 70, 75, 80, 85, 100}));
    EXPECT_EQ(c.numaxes, 3);
    // R transcription of the computation (eigen of S centred on plain column means).
    const double lambda[] = {0.46110650473571, 0.01000049483399, 0.00756016018797};
    for (int k = 1; k <= 3; ++k)
        EXPECT_NEAR(c.lambda[k], lambda[k - 1], 1e-12) << k;
    for (int k = 4; k <= 12; ++k)
        EXPECT_LT(c.lambda[k], 1e-12);
    // vegan::cca(Y ~ ., data = X)$CCA$eig centres on weighted means: within 0.2 % on axis 1.
    EXPECT_NEAR(c.lambda[1] / 0.461900032116, 1, 0.003);
    EXPECT_NEAR(c.lambda[2] / 0.010000587087, 1, 0.003);
    std::vector<double> signs;
    std::vector<double> got;
    for (int k = 1; k <= 3; ++k)
        got.push_back(cca::speciesscore(c, 1, k, false));
    expectuptosign(got, {-2.0465143229, 1.1232855096, -0.7789078778}, 1e-8, signs);
    got.clear();
    for (int k = 1; k <= 3; ++k)
        got.push_back(cca::sitescore(c, 1, k, false));
    expectuptosign(got, {0.10285133302, -0.14852896655, 0.02776430636}, 1e-8, signs);
    // The correlations of the first variable with the site scores.
    got.clear();
    for (int k = 1; k <= 3; ++k)
        got.push_back(c.Cor[1][k]);
    expectuptosign(got, {-0.98161976558, 0.02699672075, 0.02050209235}, 1e-8, signs);
    // and of every variable with axis 1.
    for (int a = 1; a <= 3; ++a)
        EXPECT_NEAR(signs[0] * c.Cor[a][1],
                    (std::vector<double>{-0.98161976558, -0.08706557123, -0.14065708195}[a - 1]), 1e-8);
}

TEST_F(ConstrainedTest, CcaMysteryRowsAgainstTheCombinedMarginsAndScaling2) {
    ASSERT_EQ(runcca(block(30, {0, 1, 2}, 2), 3), cca::Tstatus::done);
    EXPECT_EQ(counts.N, 28);
    EXPECT_EQ(counts.Nmyst, 2);
    const double lambda[] = {0.47839237137722, 0.01090111176587, 0.00866574036514};
    for (int k = 1; k <= 3; ++k)
        EXPECT_NEAR(c.lambda[k], lambda[k - 1], 1e-12);
    std::vector<double> signs, got;
    for (int k = 1; k <= 3; ++k)
        got.push_back(cca::sitescore(c, 29, k, false));
    expectuptosign(got, {0.03590941990, -0.01798219924, 0.16993836844}, 1e-8, signs);
    got.clear();
    for (int k = 1; k <= 3; ++k)
        got.push_back(cca::sitescore(c, 30, k, false));
    expectuptosign(got, {0.5469618740, -0.1046898951, -0.1204154501}, 1e-8, signs);
    // Scaling type 2 moves sqrt(lambda) from the sites to the species.
    got.clear();
    for (int k = 1; k <= 3; ++k)
        got.push_back(cca::speciesscore(c, 1, k, true));
    expectuptosign(got, {-1.33246197248, 0.13230940183, -0.06229166576}, 1e-8, signs);
    got.clear();
    for (int k = 1; k <= 3; ++k)
        got.push_back(cca::sitescore(c, 1, k, true));
    expectuptosign(got, {0.1839422406, -1.4733622303, -0.1887282474}, 1e-8, signs);
}

TEST_F(ConstrainedTest, CcaSmallEigenproblemAgreesWithTheFullOne) {
    ASSERT_EQ(runcca(block(30, {0, 1, 2}), 3), cca::Tstatus::done);
    setplatformseed(7);
    TarrayDD J = c.X;
    cca::Tccawork small, full;
    for (int rep = 0; rep < 20; ++rep) {
        constrained::shufflerows(J, counts.N);
        int ns = 0, nf = 0;
        ASSERT_TRUE(cca::ccaeigenvalues(c, J, true, small, ns));
        ASSERT_TRUE(cca::ccaeigenvalues(c, J, false, full, nf));
        EXPECT_EQ(ns, 3);
        EXPECT_EQ(nf, 12);
        for (int k = 1; k <= c.numaxes; ++k)
            EXPECT_NEAR(small.lam[k], full.lam[k], 1e-10) << "permutation " << rep << " axis " << k;
    }
    // The unpermuted matrix gives the analysis' own eigenvalues.
    int count = 0;
    ASSERT_TRUE(cca::ccaeigenvalues(c, c.X, true, small, count));
    for (int k = 1; k <= 3; ++k)
        EXPECT_NEAR(small.lam[k], c.lambda[k], 1e-12);
}

TEST_F(ConstrainedTest, CcaPermutationTest) {
    ASSERT_EQ(runcca(block(30, {0, 1, 2}), 3), cca::Tstatus::done);
    setplatformseed(11);
    cca::Tccapermutation p;
    progress.clear();
    ASSERT_EQ(cca::ccapermutation(c, 999, p,
                                  [this](int percent) {
                                      progress.push_back(percent);
                                      return true;
                                  }),
              cca::Tstatus::done);
    EXPECT_EQ(progress, std::vector<int>({10, 20, 30, 40, 50, 60, 70, 80, 90}));
    // The gradient of the first variable: the smallest p value of 999 permutations.
    EXPECT_DOUBLE_EQ(p.pvec[1], 0.001);
    EXPECT_DOUBLE_EQ(p.tracep, 0.001);
    EXPECT_NEAR(p.trace, c.lambda[1] + c.lambda[2] + c.lambda[3], 1e-15);
    for (int k = 1; k <= 3; ++k)
        EXPECT_GE(p.pvec[k], 0.001);

    // Two variables unrelated to the species: the R transcription of the test with 20000
    // permutations gives p = 0.8873 for the trace (vegan's anova.cca, on its own statistic, 0.9202).
    ASSERT_EQ(runcca(block(30, {1, 2}), 2), cca::Tstatus::done);
    ASSERT_EQ(cca::ccapermutation(c, 9999, p, [](int) { return true; }), cca::Tstatus::done);
    EXPECT_NEAR(p.tracep, 0.8873, 0.01);
    // A stop from the progress function ends the test at once.
    EXPECT_EQ(cca::ccapermutation(c, 999, p, [](int) { return false; }), cca::Tstatus::stopped);
}

TEST_F(ConstrainedTest, CcaErrors) {
    struct Case {
        const char* what;
        int row, col; // 1-based cell of the block to change
        double value;
        std::string message;
    };
    const Case cases[] = {
        {"negative count", 4, 6, -1, "Count data must not be negative"},
        {"negative count of a mystery row", 30, 6, -2, "Count data must not be negative"},
        {"environmental column all missing", 0, 1, MISSING, "No values for variable e1"},
        {"species column all missing", 0, 5, MISSING, "No values for variable sp2"},
        {"zero row total", 3, 0, 0, "Zero row total for row r3"},
        {"zero row total of a mystery row", 30, 0, 0, "Zero row total for row r30"},
        {"zero species total", 0, 9, 0, "Zero column total for column \"sp6\""},
        {"constant environmental variable", 0, 2, 5, "Zero standard deviation in envir. variable 2"},
    };
    for (const Case& k : cases) {
        Tmyarray a = block(30, {0, 1, 2}, 1);
        for (int i = 1; i <= 30; ++i)
            for (int j = 1; j <= 15; ++j) {
                const bool row = k.row == 0 || k.row == i, col = k.col == 0 ? j > 3 : k.col == j;
                // A column change leaves the mystery row's environment missing.
                if (row && col && !(k.row == 0 && j <= 3 && i == 30))
                    a.arr[i][j] = k.value;
            }
        messages.clear();
        const cca::Tstatus s = runcca(a, 3);
        EXPECT_EQ(s, cca::Tstatus::failed) << k.what;
        ASSERT_EQ(messages.size(), 1u) << k.what;
        EXPECT_EQ(messages[0], k.message) << k.what;
    }
    // A species present only in the mystery rows has no total among the active rows.
    Tmyarray a = block(30, {0, 1, 2}, 1);
    for (int i = 1; i <= 29; ++i)
        a.arr[i][4] = 0;
    a.arr[30][4] = 3;
    messages.clear();
    EXPECT_EQ(runcca(a, 3), cca::Tstatus::failed);
    EXPECT_EQ(messages, std::vector<std::string>({"Zero column total for column \"sp1\""}));
}

TEST_F(ConstrainedTest, SplitCountsAndMysteryRows) {
    struct Case {
        int M, mystery;
        bool interleaved;
        constrained::Tsplit expected;
        int N, Nmyst;
    };
    const Case cases[] = {
        {3, 0, false, constrained::Tsplit::ok, 30, 0},
        {3, 5, false, constrained::Tsplit::ok, 25, 5},
        {3, 29, false, constrained::Tsplit::toosmall, 0, 0}, // one active row
        {3, 2, true, constrained::Tsplit::misplaced, 0, 0},
        {14, 0, false, constrained::Tsplit::toosmall, 0, 0}, // one species column
        {1, 0, false, constrained::Tsplit::toosmall, 0, 0},
        {0, 0, false, constrained::Tsplit::toosmall, 0, 0},
        {-2, 0, false, constrained::Tsplit::toosmall, 0, 0},
    };
    for (const Case& k : cases) {
        Tmyarray a = block(30, {0, 1, 2}, k.mystery);
        if (k.interleaved)
            std::swap(a.arr[29], a.arr[10]);
        Tcounts got{-1, -1, -1, -1};
        EXPECT_EQ(constrained::splitcounts(a, k.M, got), k.expected) << k.M << " " << k.mystery;
        if (k.expected == constrained::Tsplit::ok) {
            EXPECT_EQ(got.N, k.N);
            EXPECT_EQ(got.Nmyst, k.Nmyst);
            EXPECT_EQ(got.P, 15 - k.M);
        } else {
            EXPECT_EQ(got.N, -1); // untouched
        }
    }
    // Missing environmental values of ordinary rows take the mean of the ordinary rows.
    Tmyarray a = block(5, {0, 1, 2}, 1);
    a.arr[2][1] = MISSING;
    ASSERT_TRUE(split(a, 3));
    EXPECT_DOUBLE_EQ(X[2][1], (ccadata[0][0] + ccadata[2][0] + ccadata[3][0]) / 3);
}

TEST_F(ConstrainedTest, RdaMatchesVegan) {
    setplatformseed(3);
    ASSERT_EQ(runrda(block(30, {0, 1, 2}), 3), rda::Tstatus::done);
    EXPECT_EQ(r.numaxes, 3);
    EXPECT_EQ(r.numnon, 12);
    // vegan::rda(Y ~ ., data = X): $CCA$eig and $CA$eig.
    const double d[] = {53.740232601, 1.997400546, 1.702342530};
    for (int k = 1; k <= 3; ++k)
        EXPECT_NEAR(r.d[k], d[k - 1], 1e-8 * d[k - 1]);
    const double dnon[] = {52.5676335333, 12.7314726503, 7.5456562143, 5.4485573297, 4.5424766618, 3.4649232797,
                           2.7661791882,  1.4745184502,  1.2186449680, 1.0489694162, 0.7698574221, 0.3340087721};
    for (int k = 1; k <= 12; ++k)
        EXPECT_NEAR(r.dnon[k], dnon[k - 1], 1e-8 * dnon[k - 1]);
    // RsquareAdj and anova (F).
    EXPECT_NEAR(r.R2, 0.3795103, 1e-7);
    EXPECT_NEAR(r.R2adj, 0.3079153, 1e-7);
    EXPECT_NEAR(r.Fstat, 5.3008, 1e-4);
    EXPECT_DOUBLE_EQ(r.p, 0.001);
    EXPECT_EQ(progress, std::vector<int>({10, 20, 30, 40, 50, 60, 70, 80, 90}));
    // The sum of all eigenvalues is the total variance.
    double total = 0;
    for (int k = 1; k <= 3; ++k)
        total += d[k - 1];
    for (int k = 1; k <= 12; ++k)
        total += dnon[k - 1];
    EXPECT_NEAR(r.sumeig, total, 1e-8 * total);
    // Site scores F = Y·U: R, scale(Y, scale = FALSE) %*% rda(...)$CCA$v; the correlations of the
    // explanatory variables with the fitted scores: rda(...)$CCA$biplot (signs per axis).
    std::vector<double> signs;
    const std::vector<std::vector<double>> sites = {{-0.9426505863, -1.8890151056, 1.536465826},
                                                    {-7.2679628136, 0.6051245276, -7.049738856},
                                                    {-10.6514707944, 4.9585802369, 2.360652700}};
    for (int i = 1; i <= 3; ++i)
        expectuptosign({r.F[i][1], r.F[i][2], r.F[i][3]}, sites[static_cast<size_t>(i - 1)], 1e-8, signs);
    const std::vector<std::vector<double>> biplot = {{0.9999854910, 0.004063480021, 0.003536358132},
                                                     {0.1229986155, 0.089623607035, -0.988351632587},
                                                     {0.1537478662, -0.974621302536, -0.162711125253}};
    for (int a = 1; a <= 3; ++a)
        expectuptosign({r.Rxz[a][1], r.Rxz[a][2], r.Rxz[a][3]}, biplot[static_cast<size_t>(a - 1)], 1e-8, signs);
    for (int k = 1; k <= 3; ++k)
        EXPECT_GT(r.corr[k], 0);

    // Two variables unrelated to the responses: vegan anova (9999 permutations) p = 0.8529.
    ASSERT_EQ(runrda(block(30, {1, 2}), 2), rda::Tstatus::done);
    EXPECT_NEAR(r.p, 0.8529, 0.05);
}

TEST_F(ConstrainedTest, RdaAxisCountsAndUndefinedStatistics) {
    struct Case {
        int rows;
        std::initializer_list<int> env;
        int species; // response columns kept
        int numaxes, numnon;
        bool defined;
    };
    const Case cases[] = {
        {10, {0, 1, 2}, 2, 2, 2, true}, {10, {0, 1}, 5, 2, 5, true}, {3, {0, 1}, 4, 2, 2, false}, // N <= M + 1
    };
    for (const Case& k : cases) {
        Tmyarray a = block(k.rows, k.env);
        const int M = static_cast<int>(k.env.size());
        a.numcolumns = M + k.species;
        for (auto& row : a.arr)
            row.resize(static_cast<size_t>(a.numcolumns) + 1);
        messages.clear();
        ASSERT_EQ(runrda(a, M), rda::Tstatus::done) << k.rows;
        EXPECT_EQ(r.numaxes, k.numaxes);
        EXPECT_EQ(r.numnon, k.numnon);
        EXPECT_EQ(std::isfinite(r.Fstat), k.defined);
        EXPECT_EQ(std::isfinite(r.R2adj), k.defined);
        EXPECT_EQ(std::isfinite(r.p), k.defined);
        EXPECT_TRUE(std::isfinite(r.R2));
    }
    // A constant response makes one canonical axis without spread: its correlations are not numbers.
    Tmyarray a = block(10, {0, 1});
    a.numcolumns = 4;
    for (int i = 1; i <= 10; ++i) {
        a.arr[i].resize(5);
        a.arr[i][4] = 7;
    }
    ASSERT_EQ(runrda(a, 2), rda::Tstatus::done);
    EXPECT_EQ(r.numaxes, 2);
    EXPECT_EQ(r.d[2], 0);
    EXPECT_TRUE(std::isnan(r.corr[2]));
    EXPECT_EQ(rda::sitescore(r, 1, 2, true, false), 0.0);
    EXPECT_EQ(rda::explanatoryscore(r, 1, 2, false), 0.0);
    EXPECT_EQ(rda::explanatoryscore(r, 1, 2, true), 0.0);
    EXPECT_TRUE(std::isfinite(rda::sitescore(r, 1, 2, false, false)));
    // Collinear explanatory variables: gaussj's message.
    Tmyarray b = block(10, {0, 0});
    messages.clear();
    EXPECT_EQ(runrda(b, 2), rda::Tstatus::failed);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Error in Gauss", 0), 0u);
}

// Six sites with two environmental variables (R: E) and their rows of counts or responses, typed
// as a block of 2 + columns.
Tmyarray sixsites(const std::vector<std::vector<double>>& rows) {
    const double env[6][2] = {{1.2, 0.3}, {3.4, 0.9}, {2.2, 1.7}, {5.1, 0.2}, {4.0, 1.1}, {0.7, 1.4}};
    Tmyarray a;
    a.numrows = 6;
    a.numcolumns = 2 + static_cast<int>(rows[0].size());
    a.arr = makematrix(6, a.numcolumns);
    for (int i = 1; i <= 6; ++i) {
        a.arr[i][1] = env[i - 1][0];
        a.arr[i][2] = env[i - 1][1];
        for (int j = 3; j <= a.numcolumns; ++j)
            a.arr[i][j] = rows[static_cast<size_t>(i - 1)][static_cast<size_t>(j - 3)];
        a.rownames.push_back("r" + std::to_string(i));
    }
    a.colnames = {"e1", "e2"};
    for (int j = 3; j <= a.numcolumns; ++j)
        a.colnames.push_back("y" + std::to_string(j - 2));
    return a;
}

TEST_F(ConstrainedTest, CcaEigenvaluesOfRoundingAreZero) {
    // Every site with the same species proportions: nothing to constrain. R 4.2, vegan 2.6-4
    // cca(P ~ e1 + e2): total inertia 1.2e-32, constrained rank 0. The first eigenvalue (rounding,
    // shown before as 100 %) is 0, and the site scores of axis 1 have no spread.
    const Tmyarray same = sixsites({{0.1, 0.2, 0.3, 0.4},
                                    {0.3, 0.6, 0.9, 1.2},
                                    {0.7, 1.4, 2.1, 2.8},
                                    {1.3, 2.6, 3.9, 5.2},
                                    {0.2, 0.4, 0.6, 0.8},
                                    {1.1, 2.2, 3.3, 4.4}});
    EXPECT_EQ(runcca(same, 2), cca::Tstatus::failed);
    EXPECT_EQ(messages, std::vector<std::string>{"Zero standard deviation in site scores, axis 1"});
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(c.lambda[k], 0.0) << k;

    // A third variable that is the sum of the first two (vegan: aliased, two constrained axes): the
    // third eigenvalue is rounding of either sign, now always 0, and its axis has no spread.
    Tmyarray sum = block(30, {0, 1, 1});
    for (int i = 1; i <= 30; ++i)
        sum.arr[i][3] = ccadata[i - 1][0] + ccadata[i - 1][1];
    messages.clear();
    EXPECT_EQ(runcca(sum, 3), cca::Tstatus::failed);
    EXPECT_EQ(messages, std::vector<std::string>{"Zero standard deviation in site scores, axis 3"});
    EXPECT_GT(c.lambda[2], 1e-3);
    EXPECT_EQ(c.lambda[3], 0.0);
}

TEST_F(ConstrainedTest, RdaAxesOfRoundingAreEmpty) {
    // Six sites, two explanatory variables, five responses: the residuals have rank 6 - 1 - 2 = 3,
    // so residual axes 4 and 5 of min(P, N - 1) = 5 are rounding. R 4.2, vegan 2.6-4
    // rda(Y ~ e1 + e2): $CCA$eig 5.882678188 0.787898929, $CA$eig 5.797982111 2.617107850
    // 1.580999588 (three axes). Axes 4 and 5 get eigenvalues 0 and scores 0 in both scalings.
    const Tmyarray five = sixsites(
        {{1, 4, 2, 6, 3}, {3, 1, 5, 2, 2}, {2, 2, 2, 7, 1}, {5, 3, 1, 1, 4}, {4, 6, 3, 2, 2}, {1, 1, 4, 3, 5}});
    setplatformseed(3);
    ASSERT_EQ(runrda(five, 2), rda::Tstatus::done);
    ASSERT_EQ(r.numaxes, 2);
    ASSERT_EQ(r.numnon, 5);
    EXPECT_FALSE(r.empty);
    const double d[] = {5.882678188, 0.787898929}, dnon[] = {5.797982111, 2.617107850, 1.580999588};
    for (int k = 1; k <= 2; ++k)
        EXPECT_NEAR(r.d[k], d[k - 1], 1e-8 * d[k - 1]) << k;
    for (int k = 1; k <= 3; ++k)
        EXPECT_NEAR(r.dnon[k], dnon[k - 1], 1e-8 * dnon[k - 1]) << k;
    for (int k = 4; k <= 5; ++k) {
        EXPECT_EQ(r.dnon[k], 0.0) << k;
        for (int j = 1; j <= 5; ++j)
            for (bool scaling2 : {false, true})
                EXPECT_EQ(rda::responsescore(r, j, 2 + k, scaling2), 0.0) << k << " " << j;
        for (int i = 1; i <= 6; ++i)
            for (bool scaling2 : {false, true})
                EXPECT_EQ(rda::sitescore(r, i, 2 + k, scaling2, false), 0.0) << k << " " << i;
    }
    EXPECT_NE(rda::sitescore(r, 1, 5, true, false), 0.0);
    EXPECT_TRUE(std::isfinite(r.p));

    // Responses without variance (0.1 everywhere leaves rounding once centred). vegan: total
    // inertia 0, proportions NaN. Every eigenvalue and score is 0; R², F and p are not numbers.
    const Tmyarray flat = sixsites(std::vector<std::vector<double>>(6, {0.1, 0.1, 0.1}));
    ASSERT_EQ(runrda(flat, 2), rda::Tstatus::done);
    EXPECT_TRUE(r.empty);
    EXPECT_EQ(r.sumeig, 0.0);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(r.d[k], 0.0) << k;
        EXPECT_EQ(r.dnon[k], 0.0) << k;
    }
    for (int col = 1; col <= r.numaxes + r.numnon; ++col)
        for (bool scaling2 : {false, true}) {
            EXPECT_EQ(rda::responsescore(r, 1, col, scaling2), 0.0) << col;
            EXPECT_EQ(rda::sitescore(r, 2, col, scaling2, false), 0.0) << col;
        }
    for (int k = 1; k <= r.numaxes; ++k)
        for (bool scaling2 : {false, true})
            EXPECT_EQ(rda::explanatoryscore(r, 1, k, scaling2), 0.0) << k;
    EXPECT_TRUE(std::isnan(r.R2));
    EXPECT_TRUE(std::isnan(r.Fstat));
    EXPECT_TRUE(std::isnan(r.p));
}

} // namespace
