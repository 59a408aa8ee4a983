// The principal components computation and its shared imputation and bootstrap, against R 4.2
// (prcomp, svd, cor, vegan::bstick) on the same data.
#include <algorithm>
#include <cmath>

#include "analyses/ordination/pca.h"
#include "analyses/ordination/pcaresample.h"
#include "numlib/eigen.h"
#include "numlib/random.h"
#include "numlib/stats.h"
#include "numlib/svd.h"
#include "tests/support/pcadata.h"
#include "tests/support/numlibtesting.h"

namespace {

using pca::Tpcastatus;

class PcaTest : public NumlibTest {
protected:
    Tpcastatus run(const Tmyarray& data, bool correlation = false, int groupsitem = 0, bool iterative = false,
                   TarrayDD* bootfrom = nullptr) {
        int nmiss = 0;
        for (int i = 1; i <= data.numrows; ++i)
            nmiss += static_cast<int>(std::count(data.arr[i].begin() + 1, data.arr[i].end(), MISSING));
        pca::Tpcaoptions o;
        o.correlation = correlation;
        o.groupsitem = groupsitem;
        o.iterative = iterative;
        return pca::pcacompute(data, nmiss, o, r, bootfrom);
    }
    void expecteigenvalues(std::initializer_list<double> expected, double tol) {
        int c = 1;
        for (double e : expected) {
            EXPECT_NEAR(r.d[c], e, tol * std::max(1.0, e)) << "component " << c;
            ++c;
        }
    }
    // V against R's rotation with the column-sum sign rule, rotation[j][c].
    void expectvectors(const std::vector<std::vector<double>>& rotation, int columns, double tol) {
        for (int j = 1; j <= r.N; ++j)
            for (int c = 1; c <= columns; ++c)
                EXPECT_NEAR(r.V[j][c], rotation[j - 1][c - 1], tol) << "variable " << j << " component " << c;
    }
    pca::Tpcaresult r;
};

// Missing cells 2147483647 in iris rows 1-10, 51-60, 101-110.
TmyarrayP irisgaps() {
    std::vector<std::vector<double>> rows;
    for (int first : {1, 51, 101})
        for (int i = first; i < first + 10; ++i)
            rows.push_back({irisdata[i - 1][0], irisdata[i - 1][1], irisdata[i - 1][2], irisdata[i - 1][3]});
    rows[1][0] = rows[12][2] = rows[12][3] = rows[24][1] = rows[29][3] = MISSING;
    return pcablock(rows);
}

TEST_F(PcaTest, IrisCovarianceAndCorrelationMatchPrcomp) {
    const TmyarrayP iris = irisblock();
    ASSERT_EQ(run(*iris), Tpcastatus::done);
    EXPECT_EQ(r.numcomp, 4);
    EXPECT_EQ(r.nv, 4);
    // R: prcomp(iris[, 1:4])$sdev^2 and $rotation, columns negated where their sum is negative.
    expecteigenvalues({4.22824170603487, 0.242670747928633, 0.0782095000429193, 0.0238350929734494}, 1e-12);
    expectvectors({{0.3613865917853684, 0.6565887712868416, -0.5820298513060660, 0.315487192903976},
                   {-0.0845225140645688, 0.7301614347850282, 0.5979108301000852, -0.319723103666128},
                   {0.8566706059498355, -0.1733726627958564, 0.0762360758209634, -0.479838986994634},
                   {0.3582891971515507, -0.0754810199174638, 0.5458314320200752, 0.753657425264046}},
                  4, 1e-10);
    // R: scale(x, scale = FALSE) %*% rotation, rows 1, 2 and 150.
    const TarrayDD s = pca::pcascores(r, 4, false);
    EXPECT_NEAR(s[1][1], -2.68412562596954, 1e-11);
    EXPECT_NEAR(s[2][2], -0.177001225064781, 1e-11);
    EXPECT_NEAR(s[150][3], 0.3629096480853761, 1e-11);
    EXPECT_NEAR(s[150][4], -0.15503862823011239, 1e-11);
    EXPECT_EQ(pca::pcascores(r, 2, 3.0)[150], 3 * s[150][2]);
    const TarrayDD scaled = pca::pcascores(r, 4, true);
    EXPECT_NEAR(scaled[1][1], s[1][1] / std::sqrt(r.d[1]), 1e-12);
    // R: cor(x, scores).
    const TarrayD var = pca::pcacolumnvariances(r);
    EXPECT_NEAR(pca::pcaloadingcorrelation(r, var, 1, 1), 0.897401761958298, 1e-11);
    EXPECT_NEAR(pca::pcaloadingcorrelation(r, var, 2, 1), -0.398748472455700, 1e-11);
    EXPECT_NEAR(pca::pcaloadingcorrelation(r, var, 4, 2), -0.0487816029293947, 1e-11);
    EXPECT_TRUE(messages.empty());

    // R: prcomp(iris[, 1:4], scale. = TRUE).
    ASSERT_EQ(run(*iris, true), Tpcastatus::done);
    expecteigenvalues({2.918497816532, 0.91403047146807, 0.146756875571315, 0.0207148364286192}, 1e-12);
    expectvectors({{0.521065914670120, 0.3774176155645673, -0.719566352700817, -0.261286279952452},
                   {-0.269347442505942, 0.9232956595407146, 0.244381779514400, 0.123509619585519},
                   {0.580413095796294, 0.0244916090855855, 0.142126369333904, 0.801449246335988},
                   {0.564856535779361, 0.0669419869680580, 0.634272737110923, -0.523597134566191}},
                  4, 1e-10);
    EXPECT_NEAR(pca::pcascores(r, 1, 1.0)[1], -2.257141175648118, 1e-11);
    EXPECT_NEAR(pca::pcascores(r, 4, 1.0)[150], 0.1625335290636341, 1e-11);
}

TEST_F(PcaTest, WithinAndBetweenGroupsMatchPrcompOfDeviationsAndMeans) {
    const TmyarrayP iris = irisblock(1, 150, true);
    // Within groups: prcomp of the species-centred data; scores of the overall-centred rows.
    ASSERT_EQ(run(*iris, false, 1), Tpcastatus::done);
    EXPECT_EQ(r.mode, pca::Tpcamode::withingroup);
    EXPECT_EQ(r.numcomp, 4);
    expecteigenvalues({0.437612013669234, 0.0850264860029521, 0.054609369358354, 0.0220635403654336}, 1e-12);
    EXPECT_NEAR(r.V[1][1], 0.737752593568509, 1e-10);
    EXPECT_NEAR(r.V[2][2], 0.873231906544465, 1e-10);
    EXPECT_NEAR(pca::pcascores(r, 1, 1.0)[1], -1.914650656197564, 1e-10);
    EXPECT_NEAR(pca::pcascores(r, 3, 1.0)[150], 1.02204507431786, 1e-10);
    ASSERT_EQ(run(*iris, true, 1), Tpcastatus::done);
    expecteigenvalues({2.50376183027901, 0.725137281559785, 0.582401183455663, 0.188699704705543}, 1e-12);

    // Between groups: prcomp of the three species means; ng - 1 components.
    ASSERT_EQ(run(*iris, false, 2), Tpcastatus::done);
    EXPECT_EQ(r.mode, pca::Tpcamode::betweengroup);
    EXPECT_EQ(r.numcomp, 2);
    EXPECT_EQ(r.nv, 3);
    expecteigenvalues({5.87000249180466, 0.0507295081953393}, 1e-12);
    EXPECT_LT(std::abs(r.d[3]), 1e-25);
    EXPECT_EQ(r.d[4], 0);
    expectvectors({{0.326708705359388, 0.331227356750345},
                   {-0.111824995741020, 0.888482719043610},
                   {0.862834872767521, -0.133562535481673},
                   {0.369151154008991, 0.288180403943015}},
                  2, 1e-10);
    ASSERT_EQ(run(*iris, true, 2), Tpcastatus::done);
    expecteigenvalues({3.66512270664876, 0.33487729335124}, 1e-12);

    // A group option on data with a single group is plain PCA.
    const TmyarrayP single = irisblock();
    ASSERT_EQ(run(*single, false, 2), Tpcastatus::done);
    EXPECT_EQ(r.mode, pca::Tpcamode::plain);
    EXPECT_EQ(r.numcomp, 4);
}

TEST_F(PcaTest, FewerRowsThanColumnsGiveRowsLessOneComponents) {
    // R: prcomp(matrix(c(1,2,4, 3,1,0, 2,2,5, 7,3,1, 0,1,1), 3, 5)).
    const TmyarrayP wide = pcablock({{1, 3, 2, 7, 0}, {2, 1, 2, 3, 1}, {4, 0, 5, 1, 1}});
    ASSERT_EQ(run(*wide), Tpcastatus::done);
    EXPECT_EQ(r.numcomp, 2);
    EXPECT_EQ(r.nv, 3);
    expecteigenvalues({16.0226921635713, 1.31064116976203}, 1e-12);
    EXPECT_EQ(r.d[4], 0);
    expectvectors({{-0.371612924027613, 0.303418135341935},
                   {0.377277572576257, 0.200502657764554},
                   {-0.365948275478970, 0.807338928448427},
                   {0.754555145152513, 0.401005315529109},
                   {-0.127647407041633, -0.234807816957015}},
                  2, 1e-10);
}

TEST_F(PcaTest, ImputationsMatchTheirRTranscriptions) {
    const TmyarrayP gaps = irisgaps();
    TarrayDD imputed;
    // R: prcomp of the data with each gap replaced by the mean of its column.
    ASSERT_EQ(run(*gaps, false, 0, false, &imputed), Tpcastatus::done);
    expecteigenvalues({4.66881396749637, 0.315620749916765, 0.0787772817373869, 0.0343725090879755}, 1e-12);
    ASSERT_EQ(run(*gaps, true), Tpcastatus::done);
    expecteigenvalues({2.77879794940738, 0.989776903648797, 0.202052659376843, 0.0293724875669841}, 1e-12);

    // R transcription of the iterative rank-2 imputation (svd, 101 passes for the covariance run,
    // 73 for the correlation run); gaps in R's column order (2,1), (25,2), (13,3), (13,4), (30,4).
    struct Case {
        bool correlation;
        double gap[5];
        double eig[4];
    } cases[] = {{false,
                  {4.37583841952997, 2.70420520161626, 5.58920727541324, 1.83152505039777, 1.93045471788125},
                  {4.97492177070072, 0.267003875248495, 0.0623932665833559, 0.00939568378616266}},
                 {true,
                  {4.42969358686768, 2.47532189561502, 5.73430198733689, 1.91535956308414, 1.8806294392452},
                  {2.90119566256855, 0.966421132510489, 0.124153740979503, 0.00822946394146313}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.correlation);
        ASSERT_EQ(run(*gaps, c.correlation, 0, true, &imputed), Tpcastatus::done);
        const double found[5] = {imputed[2][1], imputed[25][2], imputed[13][3], imputed[13][4], imputed[30][4]};
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(found[k], c.gap[k], 1e-8) << k;
        EXPECT_EQ(imputed[1][1], 5.1); // present cells keep their values
        expecteigenvalues({c.eig[0], c.eig[1], c.eig[2], c.eig[3]}, 1e-8);
    }
    EXPECT_TRUE(messages.empty());
}

// The rank-2 reconstruction of cell (i, j) of a[1..M][1..N] centred on means, plus means[j].
double ranktwocell(const TarrayDD& a, int M, int N, const TarrayD& means, int i, int j) {
    TarrayDD u = makematrix(M, N), v = makematrix(N, N);
    TarrayD w(static_cast<size_t>(N) + 1);
    for (int r = 1; r <= M; ++r)
        for (int c = 1; c <= N; ++c)
            u[r][c] = a[r][c] - means[c];
    int err = 0;
    svdcmp(u, M, N, w, v, err, false);
    TarrayD order = w, column(static_cast<size_t>(N) + 1);
    for (int c = 1; c <= N; ++c)
        column[c] = c;
    heapsort2(N, order, column);
    double x = means[j];
    for (int t : {N, N - 1}) {
        const int c = static_cast<int>(column[t]);
        x += u[i][c] * w[c] * v[j][c];
    }
    return x;
}

TEST_F(PcaTest, OneMissingCellTakesAtLeastTwoPasses) {
    // The first pass compares its reconstruction with 0, so it cannot end the run: the value found
    // is not the first reconstruction but the fixed point, which reconstructs itself.
    TmyarrayP block = irisblock(1, 20);
    const int M = 20, N = 4;
    block->arr[7][3] = MISSING;
    TarrayD means(N + 1, 0.0);
    for (int c = 1; c <= N; ++c) {
        int k = 0;
        for (int r = 1; r <= M; ++r)
            if (block->arr[r][c] != MISSING) {
                means[c] += block->arr[r][c];
                ++k;
            }
        means[c] /= k;
    }
    TarrayDD start = block->arr;
    start[7][3] = means[3]; // centred: 0
    const double firstpass = ranktwocell(start, M, N, means, 7, 3);
    TarrayDD a = block->arr;
    int err = 0;
    pca::iterate_missing(a, M, N, false, err);
    ASSERT_EQ(err, 0);
    EXPECT_GT(std::abs(a[7][3] - firstpass), 1e-3);
    for (int c = 1; c <= N; ++c) {
        means[c] = 0;
        for (int r = 1; r <= M; ++r)
            means[c] += a[r][c];
        means[c] /= M;
    }
    EXPECT_NEAR(ranktwocell(a, M, N, means, 7, 3), a[7][3], 1e-4);
    EXPECT_EQ(a[7][4], block->arr[7][4]);
}

TEST_F(PcaTest, StopsAndFailuresWithTheirMessages) {
    struct Case {
        std::vector<std::vector<double>> rows;
        bool correlation;
        bool iterative;
        Tpcastatus status;
        std::vector<std::string> messages;
    } cases[] = {
        // A column without values, before either imputation divides by its zero count.
        {{{1, MISSING}, {2, MISSING}, {4, MISSING}}, false, false, Tpcastatus::stopped, {"No values for variable b"}},
        {{{1, MISSING}, {2, MISSING}, {4, MISSING}}, true, true, Tpcastatus::stopped, {"No values for variable b"}},
        {{{1, 5}, {2, 5}, {4, 5}}, true, false, Tpcastatus::stopped, {"Zero variance in column"}},
        // The imputation meets the constant column first, then the standardisation of the data.
        {{{1, 5}, {2, MISSING}, {4, 5}},
         true,
         true,
         Tpcastatus::stopped,
         {"Zero variance in column", "Zero variance in column"}},
        {{{3, 5}, {3, 5}, {3, 5}}, false, false, Tpcastatus::failed, {"Total variance is zero"}},
    };
    for (const Case& c : cases) {
        messages.clear();
        const TmyarrayP data = pcablock(c.rows);
        EXPECT_EQ(run(*data, c.correlation, 0, c.iterative), c.status);
        EXPECT_EQ(messages, c.messages);
    }
}

TEST_F(PcaTest, BrokenStickMatchesVegan) {
    // R: vegan::bstick(4, tot.var = 100) and bstick(18, tot.var = 100)[c(1, 18)].
    const TarrayD bs = pca::brokenstick(4);
    const double expected[] = {52.0833333333333, 27.0833333333333, 14.5833333333333, 6.25};
    for (int k = 1; k <= 4; ++k)
        EXPECT_NEAR(bs[k], expected[k - 1], 1e-12);
    EXPECT_NEAR(pca::brokenstick(18)[1], 19.4172671010906, 1e-12);
    EXPECT_NEAR(pca::brokenstick(18)[18], 0.308641975308642, 1e-12);
}

TEST_F(PcaTest, CorrvecIsPearsonAndReportsZeroVariance) {
    TarrayDD p = makematrix(30, 2), q = makematrix(30, 3);
    for (int i = 1; i <= 30; ++i) {
        p[i][2] = irisdata[i - 1][0];
        q[i][3] = irisdata[i - 1][2];
        q[i][1] = 4;
    }
    // R: cor(iris[1:30, 1], iris[1:30, 3]).
    EXPECT_NEAR(pca::corrvec(p, q, 30, 2, 3), 0.260234112253862, 1e-13);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(pca::corrvec(p, q, 30, 2, 1), 0);
    EXPECT_EQ(messages, std::vector<std::string>{"Zero variance"});
    bool zero = false;
    EXPECT_EQ(pca::corrvec(p, q, 30, 2, 1, zero), 0);
    EXPECT_TRUE(zero);
    EXPECT_EQ(messages.size(), 1u);
}

// The eigenvalues of the covariance matrix of rows drawn as the bootstrap draws them, by Jacobi
// rotations: an independent route to the replicates' percentages of variance.
double replicatepercent(const TarrayDD& a, int M, int N, int component) {
    TarrayDD b = makematrix(M, N);
    for (int i = 1; i <= M; ++i)
        b[i] = a[static_cast<size_t>(platformrandomint(M)) + 1];
    TarrayDD cov = makematrix(N, N);
    for (int j = 1; j <= N; ++j)
        for (int k = 1; k <= N; ++k) {
            TarrayD x(static_cast<size_t>(M) + 1), y(static_cast<size_t>(M) + 1);
            for (int i = 1; i <= M; ++i) {
                x[i] = b[i][j];
                y[i] = b[i][k];
            }
            cov[j][k] = veccov(x, y, M);
        }
    TarrayD d;
    TarrayDD v;
    jacobisorted(cov, N, d, v);
    double total = 0;
    for (int c = 1; c <= N; ++c)
        total += std::abs(d[c]);
    return 100 * d[component] / total;
}

class PcaBootstrapTest : public PcaTest {
protected:
    void SetUp() override {
        PcaTest::SetUp();
        iris = irisblock();
        ASSERT_EQ(run(*iris, false, 0, false, &from), Tpcastatus::done);
    }
    bool boot(
        int bootn, const pca::Tbootstrapoptions& o, pca::Tbootstraplimits& limits,
        const pca::Tbootstrapprogress& progress = [](int) { return true; }) {
        return pca::bootstrap(from, r.M, r.N, r.V, r.nv, r.numcomp, bootn, o, limits, progress);
    }
    TmyarrayP iris;
    TarrayDD from;
};

TEST_F(PcaBootstrapTest, LimitsAreTheOrderStatisticsOfTheReplicates) {
    // 1 replicate: both limits its value; 10: the 1st and the 9th; 40: the 2nd and the 39th; 1000:
    // the 26th and the 975th.
    const std::pair<int, std::pair<int, int>> cases[] = {{1, {1, 1}}, {10, {1, 9}}, {40, {2, 39}}, {1000, {26, 975}}};
    for (const auto& [bootn, positions] : cases) {
        SCOPED_TRACE(bootn);
        setplatformseed(7);
        TarrayD first(static_cast<size_t>(bootn) + 1);
        for (int k = 1; k <= bootn; ++k)
            first[k] = replicatepercent(from, r.M, r.N, 1);
        heapsort(bootn, first);
        setplatformseed(7);
        pca::Tbootstraplimits limits;
        pca::Tbootstrapoptions o;
        o.loadings = true;
        ASSERT_TRUE(boot(bootn, o, limits));
        EXPECT_NEAR(limits.booteiglo[1], first[positions.first], 1e-9);
        EXPECT_NEAR(limits.booteighi[1], first[positions.second], 1e-9);
        ASSERT_EQ(limits.bootloadlo.size(), 5u);
        ASSERT_EQ(limits.bootloadlo[1].size(), 5u);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(PcaBootstrapTest, LoadingLimitsBracketTheEstimatesAndEventsRunEveryInterval) {
    setplatformseed(11);
    pca::Tbootstraplimits limits;
    pca::Tbootstrapoptions o;
    o.loadings = true;
    std::vector<int> percents;
    ASSERT_TRUE(boot(250, o, limits, [&](int p) {
        percents.push_back(p);
        return true;
    }));
    EXPECT_EQ(percents, (std::vector<int>{39, 79}));
    // The signs of the replicates follow the analysis, so the limits hold the estimates of the
    // well separated first two components.
    for (int j = 1; j <= 4; ++j)
        for (int c = 1; c <= 2; ++c) {
            EXPECT_LE(limits.bootloadlo[j][c], r.V[j][c]) << j << " " << c;
            EXPECT_GE(limits.bootloadhi[j][c], r.V[j][c]) << j << " " << c;
            EXPECT_LT(limits.bootloadhi[j][c] - limits.bootloadlo[j][c], 0.5);
        }
    const double percent1 = 100 * r.d[1] / pca::pcatotalvariance(r.d, 4);
    EXPECT_LT(limits.booteiglo[1], percent1);
    EXPECT_GT(limits.booteighi[1], percent1);
    // Without loadings only the percentages are kept; the landmark windows let events run every 500.
    o.loadings = false;
    o.eventinterval = 500;
    percents.clear();
    setplatformseed(11);
    pca::Tbootstraplimits plain;
    ASSERT_TRUE(boot(1000, o, plain, [&](int p) {
        percents.push_back(p);
        return true;
    }));
    EXPECT_EQ(percents, (std::vector<int>{49, 99}));
    EXPECT_TRUE(plain.bootloadlo.empty());
    // 499 replicates never reach the first event.
    percents.clear();
    ASSERT_TRUE(boot(499, o, plain, [&](int p) {
        percents.push_back(p);
        return true;
    }));
    EXPECT_TRUE(percents.empty());
    // A progress that reports the window gone ends the run at once.
    int calls = 0;
    EXPECT_FALSE(boot(1000, o, plain, [&](int) { return ++calls < 1; }));
    EXPECT_EQ(calls, 1);
}

TEST_F(PcaBootstrapTest, EarlyEndsAndTheStoreLimit) {
    pca::Tbootstraplimits limits;
    pca::Tbootstrapoptions o;
    o.loadings = true;
    // A store above 2 GiB is refused before any replicate is drawn.
    setplatformseed(3);
    EXPECT_FALSE(boot(20000000, o, limits));
    EXPECT_EQ(messages,
              std::vector<std::string>{"Bootstrap N too large: the replicates would need more than 2 GB of memory"});
    const double next = platformrandom();
    setplatformseed(3);
    EXPECT_EQ(platformrandom(), next);

    // Two rows: half the replicates draw one row twice.
    const TmyarrayP two = pcablock({{1, 2}, {3, 5}});
    // Two variables on the correlation matrix also meet constant eigenvectors in the axis matching.
    struct Case {
        bool correlation;
        std::vector<std::string> messages;
    } cases[] = {{false, {"Total variance is zero in bootstrap replicate"}},
                 {true, {"Zero variance", "Zero variance in column in bootstrap replicate"}}};
    for (const Case& c : cases) {
        messages.clear();
        TarrayDD twofrom;
        ASSERT_EQ(run(*two, c.correlation, 0, false, &twofrom), Tpcastatus::done);
        o.correlation = c.correlation;
        setplatformseed(5);
        EXPECT_FALSE(pca::bootstrap(twofrom, 2, 2, r.V, r.nv, r.numcomp, 60, o, limits, [](int) { return true; }));
        EXPECT_EQ(messages, c.messages);
    }
}

TEST_F(PcaBootstrapTest, ConstantEigenvectorsReportZeroVarianceOncePerBootstrap) {
    // Two variables on the correlation matrix: both eigenvectors have entries of equal size, so the
    // axis matching meets constant vectors in every replicate.
    const TmyarrayP two = irisblock(1, 50);
    two->numcolumns = 2;
    for (auto& row : two->arr)
        row.resize(3);
    TarrayDD twofrom;
    ASSERT_EQ(run(*two, true, 0, false, &twofrom), Tpcastatus::done);
    pca::Tbootstraplimits limits;
    pca::Tbootstrapoptions o;
    o.correlation = true;
    o.loadings = true;
    setplatformseed(9);
    EXPECT_TRUE(pca::bootstrap(twofrom, 50, 2, r.V, r.nv, r.numcomp, 40, o, limits, [](int) { return true; }));
    EXPECT_EQ(messages, std::vector<std::string>{"Zero variance"});
}

} // namespace
