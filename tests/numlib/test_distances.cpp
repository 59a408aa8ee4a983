// Quantitative distance indices, the geographical distance and the rank helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "numlib/distances.h"
#include "numlib/padistances.h"
#include "numlib/seqdistances.h"
#include "tests/numlib/distancetesting.h"
#include "tests/support/shiftscale.h"

using namespace distancetesting;

namespace {

constexpr double M = MISSING;

// Abundance-like data: six samples, five taxa.
const Rows A = {{5, 0, 3, 1, 8}, {2, 4, 0, 0, 6}, {0, 1, 7, 2, 3}, {9, 3, 1, 0, 0}, {1, 1, 1, 1, 1}, {4, 0, 2, 6, 5}};
// The same with three cells missing.
const Rows B = {{5, 0, 3, 1, 8}, {2, 4, M, 0, 6}, {0, 1, 7, 2, 3}, {M, 3, 1, 0, 0}, {1, 1, 1, 1, 1}, {4, 0, 2, 6, M}};

// Direct formulas used as the independent reference where R has no twin.
double cosineref(const std::vector<double>& x, const std::vector<double>& y) {
    double sxy = 0, sxx = 0, syy = 0;
    for (size_t c = 0; c < x.size(); ++c) {
        sxy += x[c] * y[c];
        sxx += x[c] * x[c];
        syy += y[c] * y[c];
    }
    return std::min(1.0, 1 - sxy / std::sqrt(sxx * syy));
}

} // namespace

// Values from R 4.2.2: stats::dist and vegan 2.6-4 vegdist on the matrices A and B above.
TEST(Distances, AgreeWithRPeers) {
    struct Case {
        const char* name;
        Distfn fn;
        const Rows* data;
        Rows want;
    };
    auto euclid = [](const TarrayDD& x, TarrayDD& d, int r, int c, int& e, bool) { eucliddist(x, d, r, c, e); };
    auto manhattan = [](const TarrayDD& x, TarrayDD& d, int r, int c, int& e, bool) { manhattandist(x, d, r, c, e); };
    const std::vector<Case> cases = {
        {"euclidean, stats::dist",
         euclid,
         &A,
         {{0, 6.2449979983983983, 8.2462112512353212, 9.6953597148326587, 8.3666002653407556, 6},
          {6.2449979983983983, 0, 8.6602540378443873, 9.3273790530888157, 6.0827625302982193, 7.810249675906654},
          {8.2462112512353212, 8.6602540378443873, 0, 11.575836902790225, 6.4807406984078604, 7.8740078740118111},
          {9.6953597148326587, 9.3273790530888157, 11.575836902790225, 0, 8.3666002653407556, 9.7979589711327115},
          {8.3666002653407556, 6.0827625302982193, 6.4807406984078604, 8.3666002653407556, 0, 7.2111025509279782},
          {6, 7.810249675906654, 7.8740078740118111, 9.7979589711327115, 7.2111025509279782, 0}}},
        // stats::dist scales a pair with missing values by ncols / k, as eucliddist does.
        {"euclidean with missing values, stats::dist",
         euclid,
         &B,
         {{0, 6.1237243569579451, 8.2462112512353212, 9.8742088290657488, 8.3666002653407556, 5.8094750193111251},
          {6.1237243569579451, 0, 5.7008771254956896, 7.8528126595931642, 6.7082039324993694, 9.6609178307929593},
          {8.2462112512353212, 5.7008771254956896, 0, 8.1394102980498531, 6.4807406984078604, 8.5146931829632013},
          {9.8742088290657488, 7.8528126595931642, 8.1394102980498531, 0, 2.7386127875258306, 8.755950357709132},
          {8.3666002653407556, 6.7082039324993694, 6.4807406984078604, 2.7386127875258306, 0, 6.7082039324993694},
          {5.8094750193111251, 9.6609178307929593, 8.5146931829632013, 8.755950357709132, 6.7082039324993694, 0}}},
        {"manhattan with missing values, stats::dist",
         manhattan,
         &B,
         {{0, 12.5, 16, 17.5, 14, 8.75},
          {12.5, 0, 12.5, 11.666666666666668, 12.5, 20},
          {16, 12.5, 0, 16.25, 10, 17.5},
          {17.5, 11.666666666666668, 16.25, 0, 5, 16.666666666666668},
          {14, 12.5, 10, 5, 0, 12.5},
          {8.75, 20, 17.5, 16.666666666666668, 12.5, 0}}},
        {"bray-curtis, vegdist bray",
         braydist,
         &A,
         {{0, 0.44827586206896552, 0.53333333333333333, 0.59999999999999998, 0.63636363636363635, 0.29411764705882354},
          {0.44827586206896552, 0, 0.68000000000000005, 0.59999999999999998, 0.6470588235294118, 0.51724137931034486},
          {0.53333333333333333, 0.68000000000000005, 0, 0.84615384615384615, 0.55555555555555558, 0.53333333333333333},
          {0.59999999999999998, 0.59999999999999998, 0.84615384615384615, 0, 0.66666666666666663, 0.66666666666666663},
          {0.63636363636363635, 0.6470588235294118, 0.55555555555555558, 0.66666666666666663, 0, 0.63636363636363635},
          {0.29411764705882354, 0.51724137931034486, 0.53333333333333333, 0.66666666666666663, 0.63636363636363635,
           0}}},
        {"bray-curtis with missing values, vegdist bray na.rm",
         braydist,
         &B,
         {{0, 0.38461538461538464, 0.53333333333333333, 0.875, 0.63636363636363635, 0.33333333333333331},
          {0.38461538461538464, 0, 0.55555555555555558, 0.53846153846153844, 0.625, 0.75},
          {0.53333333333333333, 0.55555555555555558, 0, 0.76470588235294112, 0.55555555555555558, 0.63636363636363635},
          {0.875, 0.53846153846153844, 0.76470588235294112, 0, 0.5, 0.83333333333333337},
          {0.63636363636363635, 0.625, 0.55555555555555558, 0.5, 0, 0.625},
          {0.33333333333333331, 0.75, 0.63636363636363635, 0.83333333333333337, 0.625, 0}}},
        // Our Morisita index is the Morisita-Horn index, vegan's "horn".
        {"morisita, vegdist horn",
         morisitadist,
         &A,
         {{0, 0.22260183968462555, 0.40540385826320902, 0.50694864048338362, 0.2627551020408162, 0.20000000000000007},
          {0.22260183968462555, 0, 0.62969356927060849, 0.58525345622119818, 0.32075471698113212, 0.44326343004883662},
          {0.40540385826320902, 0.62969356927060849, 0, 0.87012987012987009, 0.30165289256198347, 0.431840983195385},
          {0.50694864048338362, 0.58525345622119818, 0.87012987012987009, 0, 0.45833333333333337, 0.57997399219765922},
          {0.2627551020408162, 0.32075471698113212, 0.30165289256198347, 0.45833333333333337, 0, 0.16714697406340073},
          {0.20000000000000007, 0.44326343004883662, 0.431840983195385, 0.57997399219765922, 0.16714697406340073, 0}}},
        {"chord, vegdist chord",
         chorddist,
         &A,
         {{0, 0.66488766185293646, 0.89985837236225574, 0.99427196179635757, 0.68688692306908705, 0.62605071326950879},
          {0.66488766185293646, 0, 1.1221503764328464, 1.0768018749887147, 0.75214737172892376, 0.93357573086421464},
          {0.89985837236225574, 1.1221503764328464, 0, 1.3175192785749124, 0.73148202880902768, 0.92309690541502276},
          {0.99427196179635757, 1.0768018749887147, 1.3175192785749124, 0, 0.88379929823456638, 1.0558322278822638},
          {0.68688692306908705, 0.75214737172892376, 0.73148202880902768, 0.88379929823456638, 0, 0.55724897218403102},
          {0.62605071326950879, 0.93357573086421464, 0.92309690541502276, 1.0558322278822638, 0.55724897218403102, 0}}},
        {"gower, vegdist gower",
         gowerdist,
         &A,
         {{0, 0.43571428571428578, 0.43373015873015869, 0.52936507936507948, 0.37103174603174605, 0.29246031746031748},
          {0.43571428571428578, 0, 0.5361111111111112, 0.38412698412698409, 0.35912698412698413, 0.5265873015873016},
          {0.43373015873015869, 0.5361111111111112, 0, 0.61309523809523814, 0.276984126984127, 0.46507936507936504},
          {0.52936507936507948, 0.38412698412698409, 0.61309523809523814, 0, 0.33611111111111114, 0.61468253968253972},
          {0.37103174603174605, 0.35912698412698413, 0.276984126984127, 0.33611111111111114, 0, 0.41190476190476188},
          {0.29246031746031748, 0.5265873015873016, 0.46507936507936504, 0.61468253968253972, 0.41190476190476188, 0}}},
        // The constant row 5 has no correlation in R (NA); here it is 1 off the diagonal.
        {"correlation, 1 - cor(t(A))",
         corrdist,
         &A,
         {{0, 0.48619847745572242, 0.91927315164240109, 0.92172249507136028, 1, 0.54070074188660489},
          {0.48619847745572242, 0, 1.3264464495871042, 1.0304227717868064, 1, 1.1114627071772343},
          {0.91927315164240109, 1.3264464495871042, 0, 1.5823546088997267, 1, 1.1229460442890691},
          {0.92172249507136028, 1.0304227717868064, 1.5823546088997267, 0, 1, 1.170196130779287},
          {1, 1, 1, 1, 0, 1},
          {0.54070074188660489, 1.1114627071772343, 1.1229460442890691, 1.170196130779287, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TarrayDD data = matrix(*c.data);
        TarrayDD d;
        int err = 0;
        c.fn(data, d, 6, 5, err, false);
        EXPECT_EQ(err, 0);
        expectmatrix(d, c.want, 1e-12);
    }
}

// Negative values and missing cells in several places: the pairwise rules of Gower (ranges over
// the present values), chord (unit length over the common columns) and correlation (means over
// the common columns). Values from R 4.2.2 vegan 2.6-4 vegdist(na.rm = TRUE) and
// 1 - cor(t(C), use = "pairwise.complete.obs").
TEST(Distances, MissingValuesWithNegativesAgreeWithR) {
    const Rows C = {
        {2.5, -1, 0, 4, 3}, {-3, 2, 1.5, M, 0.5}, {1, M, -2.5, 6, 2}, {0, 4.5, 3, -1.5, M}, {M, -2, 1, 2, 5.5}};
    struct Case {
        const char* name;
        Distfn fn;
        Rows want;
    };
    const std::vector<Case> cases = {
        {"vegdist gower",
         gowerdist,
         {{0, 0.55856643356643354, 0.29848484848484852, 0.64487179487179491, 0.27558275058275056},
          {0.55856643356643354, 0, 0.58484848484848484, 0.4009324009324009, 0.56876456876456871},
          {0.29848484848484852, 0.58484848484848484, 0, 0.72727272727272718, 0.62323232323232325},
          {0.64487179487179491, 0.4009324009324009, 0.72727272727272718, 0, 0.61010101010101014},
          {0.27558275058275056, 0.56876456876456871, 0.62323232323232325, 0.61010101010101014, 0}}},
        {"vegdist chord",
         chorddist,
         {{0, 1.734403451016205, 0.55537363419222197, 1.6661283244885943, 0.58387688596620846},
          {1.734403451016205, 0, 1.7352377529338374, 0.84947190441404075, 1.4024863935198257},
          {0.55537363419222197, 1.7352377529338374, 0, 1.8697713448493378, 0.9922568485610509},
          {1.6661283244885943, 0.84947190441404075, 1.8697713448493378, 0, 1.7518689927188327},
          {0.58387688596620846, 1.4024863935198257, 0.9922568485610509, 1.7518689927188327, 0}}},
        {"pairwise correlation",
         corrdist,
         {{0, 1.6986045777666818, 0.044267848358330641, 1.9980059800697489, 0.24152023459402105},
          {1.6986045777666818, 0, 1.5, 0.029274656605849048, 1.9971764649527382},
          {0.044267848358330641, 1.5, 0, 1.9577677079477442, 0.75534463277834019},
          {1.9980059800697489, 0.029274656605849048, 1.9577677079477442, 0, 1.8461538461538463},
          {0.24152023459402105, 1.9971764649527382, 0.75534463277834019, 1.8461538461538463, 0}}},
    };
    const TarrayDD data = matrix(C);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TarrayDD d;
        int err = 0;
        c.fn(data, d, 5, 5, err, false);
        EXPECT_EQ(err, 0);
        expectmatrix(d, c.want, 1e-14);
    }
}

// R 4.2.2: 1 - cor(t(X), method = "spearman"), X = A, and X = B with each row's missing values
// replaced by the row's mean. R has no correlation for the constant row 5 (NA); here spear's
// tie-corrected coefficient is 0, so its distance is 1, on the diagonal too.
TEST(Distances, RhoAgreesWithR) {
    struct Case {
        const char* name;
        const Rows* data;
        Rows want;
    };
    const std::vector<Case> cases = {
        {"complete",
         &A,
         {{0, 0.64090757677019605, 0.80000000000000004, 1.153896752812773, 1, 0.60000000000000009},
          {0.64090757677019605, 0, 1.2051956704170308, 0.97368421052631582, 1, 1.153896752812773},
          {0.80000000000000004, 1.2051956704170308, 0, 1.6668859288553501, 1, 0.90000000000000002},
          {1.153896752812773, 0.97368421052631582, 1.6668859288553501, 0, 1, 1.6668859288553501},
          {1, 1, 1, 1, 1, 1},
          {0.60000000000000009, 1.153896752812773, 0.90000000000000002, 1.6668859288553501, 1, 0}}},
        {"missing values filled with row means",
         &B,
         {{0, 0.70000000000000007, 0.80000000000000004, 1.5270462766947299, 1, 0.70000000000000007},
          {0.70000000000000007, 0, 0.70000000000000007, 0.841886116991581, 1, 1.6999999999999997},
          {0.80000000000000004, 0.70000000000000007, 0, 1.3689323936863109, 1, 1.2},
          {1.5270462766947299, 0.841886116991581, 1.3689323936863109, 0, 1, 1.7378647873726218},
          {1, 1, 1, 1, 1, 1},
          {0.70000000000000007, 1.6999999999999997, 1.2, 1.7378647873726218, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TarrayDD d;
        int err = 0;
        rhodist(matrix(*c.data), d, 6, 5, err, false);
        EXPECT_EQ(err, 0);
        expectmatrix(d, c.want, 1e-13);
        rhosim(matrix(*c.data), d, 6, 5, err, false);
        EXPECT_NEAR(d[1][2], 1 - c.want[0][1], 1e-13);
    }
}

// The common list by position, and its variants: the similarity window and the first two Mantel
// boxes insert "Geographical distance" at 22, the third Mantel box leaves "Tamura" out of that
// list, the correlogram leaves "Mixed" out of the common list.
TEST(Distances, IndexListsAndTheirVariants) {
    const std::vector<std::string> common = {"Euclidean",
                                             "Gower",
                                             "Chord",
                                             "Manhattan",
                                             "Bray-Curtis",
                                             "Cosine",
                                             "Morisita",
                                             "Horn",
                                             "Mahalanobis",
                                             "Correlation",
                                             "Rho",
                                             "Dice",
                                             "Jaccard",
                                             "Ochiai",
                                             "Kulczynski",
                                             "Simpson",
                                             "Raup-Crick",
                                             "Hamming/p-distance",
                                             "Jukes-Cantor",
                                             "Kimura",
                                             "Tajima-Nei",
                                             "Tamura",
                                             "Mixed",
                                             "User-supplied similarity",
                                             "User-supplied distance"};
    auto list = [](const char* const* names, int n) { return std::vector<std::string>(names, names + n); };
    EXPECT_EQ(list(distanceindexnames, NUMDISTANCEINDICES), common);

    const TStringList geo = geoindexnames();
    ASSERT_EQ(geo.size(), 26u);
    EXPECT_EQ(geo[21], "Tamura");
    EXPECT_EQ(geo[22], "Geographical distance");
    EXPECT_EQ(geo[23], "Mixed");
    EXPECT_EQ(geo[25], "User-supplied distance");

    const TStringList notamura = geoindexnamesnotamura();
    ASSERT_EQ(notamura.size(), 25u);
    EXPECT_EQ(notamura[20], "Tajima-Nei");
    EXPECT_EQ(notamura[21], "Geographical distance");
    EXPECT_EQ(std::count(notamura.begin(), notamura.end(), "Tamura"), 0);

    const TStringList correlogram = correlogramindexnames();
    ASSERT_EQ(correlogram.size(), 24u);
    EXPECT_EQ(correlogram[21], "Tamura");
    EXPECT_EQ(correlogram[22], "User-supplied similarity");
    EXPECT_EQ(std::count(correlogram.begin(), correlogram.end(), "Mixed"), 0);
}

TEST(Distances, WorkedCases) {
    int err = 0;
    TarrayDD d;
    const TarrayDD three = matrix({{1, 2}, {4, 6}, {1, 2}});
    eucliddist(three, d, 3, 2, err);
    EXPECT_DOUBLE_EQ(d[1][2], 5);
    EXPECT_DOUBLE_EQ(d[1][3], 0);
    euclidsim(three, d, 3, 2, err);
    EXPECT_DOUBLE_EQ(d[1][2], -5);
    EXPECT_DOUBLE_EQ(d[1][3], 0);
    manhattandist(three, d, 3, 2, err);
    EXPECT_DOUBLE_EQ(d[1][2], 7);

    const TarrayDD gap = matrix({{1, M, 3}, {2, 5, 3}});
    eucliddist(gap, d, 2, 3, err);
    EXPECT_DOUBLE_EQ(d[1][2], std::sqrt(3.0 * 1 / 2));
    manhattandist(gap, d, 2, 3, err);
    EXPECT_DOUBLE_EQ(d[1][2], 3.0 * 1 / 2);
    EXPECT_EQ(err, 0);

    // Opposite rows: cosine distance capped at 1, similarity 0.
    const TarrayDD opposite = matrix({{1, 0}, {-1, 0}});
    cosinedist(opposite, d, 2, 2, err, false);
    EXPECT_DOUBLE_EQ(d[1][2], 1);
    cosinesim(opposite, d, 2, 2, err, false);
    EXPECT_DOUBLE_EQ(d[1][2], 0);
    EXPECT_EQ(err, 0);
}

// Cosine has no vegan twin: compare with the direct formula on the rows of A.
TEST(Distances, CosineOfAbundances) {
    const TarrayDD data = matrix(A);
    TarrayDD d;
    int err = 0;
    cosinedist(data, d, 6, 5, err, false);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            EXPECT_NEAR(d[i + 1][j + 1], cosineref(A[i], A[j]), 1e-14);
}

TEST(Distances, ZeroRowsAndConstantRows) {
    const TarrayDD zeros = matrix({{0, 0, 0}, {0, 0, 0}});
    TarrayDD d;
    int err = 0;
    braydist(zeros, d, 2, 3, err, false);
    expectmatrix(d, {{0, 0}, {0, 0}}, 0);
    braysim(zeros, d, 2, 3, err, false);
    expectmatrix(d, {{1, 1}, {1, 1}}, 0);
    for (Distfn fn : {Distfn(chorddist), Distfn(cosinedist), Distfn(morisitadist), Distfn(horndist)}) {
        fn(zeros, d, 2, 3, err, false);
        expectmatrix(d, {{1, 1}, {1, 1}}, 0);
    }
    // A constant row: correlation 1 against every other row, 0 to itself.
    const TarrayDD constant = matrix({{2, 2, 2}, {1, 2, 4}, {3, 1, 0}});
    corrdist(constant, d, 3, 3, err, false);
    EXPECT_EQ(d[1][1], 0);
    EXPECT_EQ(d[1][2], 1);
    EXPECT_EQ(d[3][1], 1);
    EXPECT_NEAR(d[2][2], 0, 1e-15);
    EXPECT_EQ(err, 0);
}

TEST(Distances, BrayCurtisKeepsNegativeDenominatorAndCapsAtOne) {
    TarrayDD d;
    int err = 0;
    // Sum of x + y is -2, sum of |x - y| is 2: the quotient -1 stands.
    braydist(matrix({{-1, 0}, {-1, 0}, {0, 0}}), d, 3, 2, err, false);
    EXPECT_DOUBLE_EQ(d[1][3], 1.0 / -1.0);
    // Sum |x - y| = 4 over sum x + y = 2 is capped at 1.
    braydist(matrix({{3, 0}, {-1, 0}}), d, 2, 2, err, false);
    EXPECT_DOUBLE_EQ(d[1][2], 1);
}

TEST(Distances, GowerRangeOfConstantColumnCountsButAddsNothing) {
    // Column 2 is constant: it adds nothing to the sum but counts in k = 2.
    TarrayDD d;
    int err = 0;
    gowerdist(matrix({{0, 7}, {4, 7}, {2, 7}}), d, 3, 2, err, false);
    EXPECT_DOUBLE_EQ(d[1][2], (4.0 / 4 + 0) / 2);
    EXPECT_DOUBLE_EQ(d[1][3], (2.0 / 4 + 0) / 2);
    gowersim(matrix({{0, 7}, {4, 7}, {2, 7}}), d, 3, 2, err, false);
    EXPECT_DOUBLE_EQ(d[1][2], -0.5);
    // The range search starts at min = 1e10: a column above 1e10 gets a range of max - 1e10.
    gowerdist(matrix({{2e10}, {3e10}}), d, 2, 1, err, false);
    EXPECT_DOUBLE_EQ(d[1][2], 1e10 / 2e10);
    EXPECT_EQ(err, 0);
}

TEST(Distances, HornReadsMissingCellsAsNumbers) {
    // Horn has no vegan twin (vegan's "horn" is our Morisita); reference by the formula.
    auto xlnx = [](double x) { return x > 0 ? x * std::log(x) : 0.0; };
    auto horn = [&](const std::vector<double>& x, const std::vector<double>& y) {
        double ni = 0, nj = 0, hi = 0, hj = 0, s = 0;
        for (size_t c = 0; c < x.size(); ++c) {
            if (x[c] > 0)
                ni += std::trunc(x[c]);
            if (y[c] > 0)
                nj += std::trunc(y[c]);
            hi += xlnx(x[c]);
            hj += xlnx(y[c]);
            s += xlnx(x[c] + y[c]);
        }
        const double den = xlnx(ni + nj) - xlnx(ni) - xlnx(nj);
        return 1 - (s - hi - hj) / den;
    };
    const Rows rows = {{2.5, 0, 3, 1}, {1, 4, 0, 2}, {0.5, M, 1, 1}};
    TarrayDD d;
    int err = 0;
    horndist(matrix(rows), d, 3, 4, err, false);
    EXPECT_NEAR(d[1][2], horn(rows[0], rows[1]), 1e-14);
    // The missing cell enters as the number 2147483647.
    EXPECT_NEAR(d[1][3], horn(rows[0], rows[2]), 1e-12);
    EXPECT_GT(std::fabs(d[1][3] - horn(rows[0], {0.5, 0, 1, 1})), 0.1);
    // Truncated totals below 1 give 1.
    horndist(matrix({{0.5, 0.4}, {3, 1}}), d, 2, 2, err, false);
    EXPECT_EQ(d[1][2], 1);
}

TEST(Distances, MorisitaConcentrationUsesWholeRow) {
    // Row 1's lambda includes column 2, which row 2 lacks.
    const TarrayDD data = matrix({{1, 3, 2}, {2, M, 1}});
    TarrayDD d;
    int err = 0;
    morisitadist(data, d, 2, 3, err, false);
    const double x1 = 6, l1 = (1 + 9 + 4) / 36.0, x2 = 3, l2 = 5 / 9.0;
    EXPECT_NEAR(d[1][2], 1 - 2 * (2 + 2) / ((l1 + l2) * x1 * x2), 1e-15);
}

TEST(Distances, PairsWithoutCommonValues) {
    const TarrayDD data = matrix({{1, M}, {M, 2}});
    struct Case {
        const char* name;
        Distfn fn;
        bool quiet;
        bool message;
    };
    auto euclid = [](const TarrayDD& x, TarrayDD& d, int r, int c, int& e, bool) { eucliddist(x, d, r, c, e); };
    const std::vector<Case> cases = {
        {"euclidean", euclid, true, true}, {"gower", gowerdist, false, true}, {"gower quiet", gowerdist, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Messages messages;
        TarrayDD d;
        int err = 0;
        c.fn(data, d, 2, 2, err, c.quiet);
        EXPECT_EQ(err, 1);
        EXPECT_EQ(messages.seen, c.message ? std::vector<std::string>{NOCOMMONVALUESMSG} : std::vector<std::string>{});
        EXPECT_EQ(d.size(), 3u);
    }
    // No failure for these: chord and cosine 1, Bray-Curtis 0, correlation 1, Manhattan missing.
    Messages messages;
    TarrayDD d;
    int err = 0;
    chorddist(data, d, 2, 2, err, false);
    EXPECT_EQ(d[1][2], 1);
    cosinedist(data, d, 2, 2, err, false);
    EXPECT_EQ(d[1][2], 1);
    braydist(data, d, 2, 2, err, false);
    EXPECT_EQ(d[1][2], 0);
    corrdist(data, d, 2, 2, err, false);
    EXPECT_EQ(d[1][2], 1);
    manhattandist(data, d, 2, 2, err);
    EXPECT_EQ(d[1][2], MISSING);
    EXPECT_EQ(d[1][1], 0);
    manhattansim(matrix({{1, M}, {M, 2}, {3, 1}}), d, 3, 2, err);
    EXPECT_EQ(d[1][2], MISSING);
    EXPECT_EQ(d[1][3], -2 * 2.0 / 1);
    EXPECT_EQ(err, 0);
    EXPECT_TRUE(messages.seen.empty());
}

TEST(Distances, SimilarityLeavesFailedMatrixAlone) {
    Messages messages;
    TarrayDD d;
    int err = 0;
    euclidsim(matrix({{3, M}, {4, M}, {M, 1}}), d, 3, 2, err);
    EXPECT_EQ(err, 1);
    // The first pairs were computed as distances and stay so.
    EXPECT_EQ(d[1][2], std::sqrt(2.0 * 1 / 1));
}

// Values from R 4.2.2 vegan 2.6-4 vegdist(method = "mahalanobis") (covariance with divisor n - 1).
TEST(Distances, MahalanobisAgreesWithVegan) {
    const TarrayDD data = matrix({{2.1, 3.5, 1.0},
                                  {4.4, 1.2, 0.5},
                                  {3.3, 2.8, 2.2},
                                  {1.9, 4.1, 1.7},
                                  {5.0, 0.7, 3.1},
                                  {2.6, 3.3, 0.2},
                                  {4.1, 2.0, 1.4},
                                  {3.0, 3.9, 2.8}});
    const Rows want = {{0, 2.6554028446404003, 1.7666412109978893, 0.98639024813639209, 2.9103211905181414,
                        1.9293428135878279, 2.6596484660033077, 3.3931520169161695},
                       {2.6554028446404003, 0, 2.2369384658752334, 2.9943157972958963, 2.8054696439184177,
                        1.6699946669740766, 1.2500228974771692, 3.4019078764545738},
                       {1.7666412109978893, 2.2369384658752334, 0, 1.3511339911041784, 1.9495547193665987,
                        1.9888555270944694, 1.5165790091466489, 1.9522061746873118},
                       {0.98639024813639209, 2.9943157972958963, 1.3511339911041784, 0, 2.9054701165174426,
                        2.0728256806224121, 2.5546270696278737, 2.6247897652687047},
                       {2.9103211905181414, 2.8054696439184177, 1.9495547193665987, 2.9054701165174426, 0,
                        3.5286511855465936, 2.6019609711883738, 3.4559787436532043},
                       {1.9293428135878279, 1.6699946669740766, 1.9888555270944694, 2.0728256806224121,
                        3.5286511855465936, 0, 1.5953017941750267, 2.8264572083320689},
                       {2.6596484660033077, 1.2500228974771692, 1.5165790091466489, 2.5546270696278737,
                        2.6019609711883738, 1.5953017941750267, 0, 2.1827031361682585},
                       {3.3931520169161695, 3.4019078764545738, 1.9522061746873118, 2.6247897652687047,
                        3.4559787436532043, 2.8264572083320689, 2.1827031361682585, 0}};
    TarrayDD d;
    int err = 0;
    mahaldist(data, d, 8, 3, err);
    EXPECT_EQ(err, 0);
    // Inverting the covariance matrix loses a few digits (vegan and stats::mahalanobis differ
    // from each other by 5e-15).
    expectmatrix(d, want, 1e-12);
    mahalsim(data, d, 8, 3, err);
    EXPECT_NEAR(d[1][2], -2.6554028446404003, 1e-12);
}

TEST(Distances, MahalanobisFailures) {
    {
        // Two equal columns: the covariance matrix is singular; gaussj reports it.
        Messages messages;
        TarrayDD d;
        int err = 0;
        mahaldist(matrix({{1, 1}, {2, 2}, {4, 4}}), d, 3, 2, err);
        EXPECT_EQ(err, 1);
        ASSERT_EQ(messages.seen.size(), 1u);
        EXPECT_EQ(messages.seen[0].rfind("Error in Gauss", 0), 0u);
    }
    {
        // Rows 1 and 4 share no column.
        Messages messages;
        TarrayDD d;
        int err = 0;
        mahaldist(matrix({{1, M}, {2, 5}, {4, 1}, {M, 3}, {3, 2}}), d, 5, 2, err);
        EXPECT_EQ(err, 1);
        EXPECT_EQ(messages.seen, std::vector<std::string>{NOCOMMONVALUESMSG});
    }
}

// Values from R 4.2.2 geosphere 1.5-18 distVincentyEllipsoid (longitude first) with a = 6378137,
// b = 6356752.3142, f = 1/298.257223563.
TEST(Distances, GeographicalDistanceAgreesWithGeosphere) {
    const TarrayDD pts = matrix({{59.91, 10.75, 99},
                                 {48.8566, 2.3522, 99},
                                 {-33.8688, 151.2093, 99},
                                 {0, 0, 99},
                                 {0, 90, 99},
                                 {40.7128, -74.006, 99},
                                 {-45.0, 170.0, 99}});
    const Rows want = {{0, 1343430.3247934678, 15939985.414166074, 6709063.4353615688, 9407264.9450040814,
                        5930922.5543761309, 17849999.104768433},
                       {1343430.3247934675, 0, 16957527.235484585, 5418401.7242144886, 9836672.1339092515,
                        5852935.2917672116, 18984559.805483799},
                       {15939985.414166074, 16957527.235484585, 0, 15210188.52698336, 7385913.9047638886,
                        15988007.484758047, 2027295.4734940613},
                       {6709063.4353615688, 5418401.7242144886, 15210188.52698336, 0, 10018754.17131917,
                        8667423.6763483156, 14923225.83553781},
                       {9407264.9450040814, 9836672.1339092515, 7385913.9047638886, 10018754.17131917, 0,
                        15216880.637566529, 9223804.0736651625},
                       {5930922.55437613, 5852935.2917672116, 15988007.484758047, 8667423.6763483156,
                        15216880.637566529, 0, 14903750.156179963},
                       {17849999.104768433, 18984559.805483799, 2027295.4734940613, 14923225.83553781,
                        9223804.0736651625, 14903750.156179963, 0}};
    TarrayDD d;
    int err = 0;
    geodist(pts, d, 7, 3, err);
    EXPECT_EQ(err, 0);
    expectmatrix(d, want, 1e-6);
    // Along the equator (the cos^2 alpha = 0 branch) the arc is b / (1 - f) times the longitude
    // difference (b as given is a(1 - f) rounded to 0.1 mm); the iteration stops within 1e-12 rad,
    // about 6e-6 m.
    EXPECT_NEAR(d[4][5], 6356752.3142 / (1 - 0.003352810664747481) * M_PI / 2, 1e-5);
}

TEST(Distances, GeographicalDistanceFailures) {
    TarrayDD d;
    int err = 0;
    // Nearly antipodal points: no convergence, NaN in those entries, no message, others computed.
    Messages messages;
    geodist(matrix({{0, 0}, {0.5, 179.7}, {10, 10}}), d, 3, 2, err);
    EXPECT_EQ(err, 1);
    EXPECT_TRUE(std::isnan(d[1][2]));
    EXPECT_TRUE(std::isnan(d[2][1]));
    EXPECT_GT(d[1][3], 1e6);
    EXPECT_EQ(d[3][3], 0);
    EXPECT_TRUE(messages.seen.empty());
    // One column only: reported through err without reading a second column.
    err = 0;
    TarrayDD onecol(3, TarrayD(2, 5.0));
    geodist(onecol, d, 2, 1, err);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(messages.seen.size(), 1u);
}

TEST(Distances, RankDistances) {
    // Lower triangle 0.5 | 0.2 0.5: ranks 2.5 | 1 2.5.
    TarrayDD d = matrix({{9, 8, 7}, {0.5, 9, 6}, {0.2, 0.5, 9}});
    rankdistances(d, 3);
    expectmatrix(d, {{9, 8, 7}, {2.5, 9, 6}, {1, 2.5, 9}}, 0);
    // Six entries with a triple tie: ranks as R's rank(ties.method = "average").
    d = matrix({{0, 0, 0, 0}, {3, 0, 0, 0}, {1, 3, 0, 0}, {3, 7, -2, 0}});
    rankdistances(d, 4);
    expectmatrix(d, {{0, 0, 0, 0}, {4, 0, 0, 0}, {2, 4, 0, 0}, {4, 6, 1, 0}}, 0);
    // Nothing to rank.
    d = matrix({{5}});
    rankdistances(d, 1);
    EXPECT_EQ(d[1][1], 5);
}

// Many entries with many ties: each entry's rank is (number below) + (number equal + 1)/2, the mean
// rank of its value, as R's rank(ties.method = "average") gives it.
TEST(Distances, RankDistancesAverageRanksOfManyTies) {
    const int n = 300;
    TarrayDD d = makematrix(n, n);
    std::vector<int> below(41, 0), equal(41, 0);
    for (int i = 2; i <= n; ++i)
        for (int j = 1; j < i; ++j) {
            const int v = (i * 7919 + j * 104729) % 41;
            d[i][j] = v == 0 ? -0.0 : v * 0.25;
            ++equal[static_cast<size_t>(v)];
        }
    for (int v = 1; v <= 40; ++v)
        below[static_cast<size_t>(v)] = below[static_cast<size_t>(v - 1)] + equal[static_cast<size_t>(v - 1)];
    rankdistances(d, n);
    for (int i = 2; i <= n; ++i)
        for (int j = 1; j < i; ++j) {
            const int v = (i * 7919 + j * 104729) % 41;
            ASSERT_EQ(d[i][j], below[static_cast<size_t>(v)] + (equal[static_cast<size_t>(v)] + 1) / 2.0) << i << j;
        }
}

// A large triangle of spread values (negative and positive, both zeros, runs of ties, values close
// together and far apart) gets the ranks of one sort of all its entries.
TEST(Distances, RankDistancesOfALargeTriangleAreThoseOfOneSort) {
    const int n = 1200;
    TarrayDD d = makematrix(n, n);
    std::mt19937_64 gen(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> values;
    for (int i = 2; i <= n; ++i)
        for (int j = 1; j < i; ++j) {
            const double u = unit(gen);
            double v = u < 0.05   ? std::round(unit(gen) * 20) / 4 // ties
                       : u < 0.06 ? (u < 0.055 ? -0.0 : 0.0)
                       : u < 0.5  ? unit(gen) * 1e-3 + 0.3 // close together
                                  : std::ldexp(unit(gen) - 0.5, static_cast<int>(unit(gen) * 40) - 20);
            d[i][j] = v;
            values.push_back(v);
        }
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    rankdistances(d, n);
    size_t k = 0;
    for (int i = 2; i <= n; ++i)
        for (int j = 1; j < i; ++j, ++k) {
            const auto [first, last] = std::equal_range(sorted.begin(), sorted.end(), values[k]);
            const double want =
                0.5 * (static_cast<double>(first - sorted.begin()) + 1 + static_cast<double>(last - sorted.begin()));
            ASSERT_EQ(d[i][j], want) << i << " " << j << " " << values[k];
        }
}

TEST(Distances, WithinGroupSum) {
    // Lower triangle 1 | 2 3 | 4 5 6; groups 1 1 2 2.
    TarrayDD d = makematrix(4, 4);
    d[2][1] = 1;
    d[3][1] = 2, d[3][2] = 3;
    d[4][1] = 4, d[4][2] = 5, d[4][3] = 6;
    const TarrayI groups = {0, 1, 1, 2, 2};
    double between = 0, within = 0;
    withingroupsum(d, groups, 4, 2, 4, between, 21, within);
    EXPECT_DOUBLE_EQ(within, (1 + 6) / 2.0);
    EXPECT_DOUBLE_EQ(between, (21 - 7) / 4.0);
    // Every row in its own group: a = 0.
    withingroupsum(d, {0, 1, 2, 3, 4}, 4, 0, 6, between, 21, within);
    EXPECT_EQ(within, 0);
    EXPECT_DOUBLE_EQ(between, 21 / 6.0);
}

TEST(Distances, EveryIndexAcceptsDegenerateSizes) {
    const std::vector<Distfn> all = {gowerdist,       chorddist,      braydist,      cosinedist,    morisitadist,
                                     horndist,        corrdist,       rhodist,       dicedist,      jaccarddist,
                                     ochiaidist,      kulczynskidist, simpsondist,   raupcrickdist, hammingdist,
                                     jukescantordist, kimuradist,     tajimaneidist, tamuradist};
    const TarrayDD onerow = makematrix(1, 0);
    for (size_t k = 0; k < all.size(); ++k) {
        SCOPED_TRACE(k);
        TarrayDD d;
        int err = 0;
        all[k](TarrayDD(1), d, 0, 0, err, true);
        EXPECT_EQ(d.size(), 1u);
        EXPECT_EQ(err, 0);
        // One row without columns: sized, whatever the index says of it.
        all[k](onerow, d, 1, 0, err, true);
        EXPECT_EQ(d.size(), 2u);
    }
    Messages messages;
    TarrayDD d;
    int err = 0;
    eucliddist(TarrayDD(1), d, 0, 0, err);
    mahaldist(TarrayDD(1), d, 0, 0, err);
    geodist(TarrayDD(1), d, 0, 0, err);
    EXPECT_EQ(err, 0);
    mahaldist(onerow, d, 1, 0, err);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(messages.seen, std::vector<std::string>{NOCOMMONVALUESMSG});
}

// Complete rows take the path that sums each pair once; a row with a missing cell sends the whole
// matrix through the pair-by-pair path. Both must give the same bits for the complete rows, and the
// similarity must be the distance negated, bit for bit.
TEST(Distances, EuclideanOfCompleteRowsMatchesThePairByPairPathBitForBit) {
    const int n = 37, m = 11;
    TarrayDD full = makematrix(n, m), holed = makematrix(n + 1, m);
    for (int i = 1; i <= n + 1; ++i)
        for (int c = 1; c <= m; ++c) {
            const double v = std::sin(i * 12.9898 + c * 78.233) * 437.5;
            if (i <= n)
                full[i][c] = v;
            holed[i][c] = i == n + 1 && c == 4 ? MISSING : v;
        }
    TarrayDD a, b, s;
    int err = 0;
    eucliddist(full, a, n, m, err);
    eucliddist(holed, b, n + 1, m, err);
    euclidsim(full, s, n, m, err);
    ASSERT_EQ(err, 0);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            EXPECT_EQ(std::signbit(a[i][j]), std::signbit(b[i][j])) << i << ", " << j;
            EXPECT_EQ(a[i][j], b[i][j]) << i << ", " << j;
            EXPECT_EQ(std::signbit(s[i][j]), !std::signbit(a[i][j])) << i << ", " << j;
            EXPECT_EQ(s[i][j], -a[i][j]) << i << ", " << j;
        }
}

// The complete-row paths sum each pair's columns in one fixed order: eight partial sums (columns
// c..c+7 of each group of eight), combined as ((p0 + p4) + (p1 + p5)) + ((p2 + p6) + (p3 + p7)),
// then the columns left over in turn. Every build and processor must give these bits (no fused
// multiply-add, no other grouping), and both halves of the matrix the same number.
TEST(Distances, CompleteRowSumsFollowTheirFixedOrderBitForBit) {
    const auto ordered = [](const std::vector<double>& x, const std::vector<double>& y, auto term) {
        double p[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        size_t c = 0;
        for (; c + 8 <= x.size(); c += 8)
            for (int k = 0; k < 8; ++k) {
                volatile double t = term(x[c + k], y[c + k]); // no contraction into the sum
                p[k] += t;
            }
        double s = ((p[0] + p[4]) + (p[1] + p[5])) + ((p[2] + p[6]) + (p[3] + p[7]));
        for (; c < x.size(); ++c) {
            volatile double t = term(x[c], y[c]);
            s += t;
        }
        return s;
    };
    for (const int m : {7, 8, 29}) {
        const int n = 41;
        Rows rows(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < m; ++c)
                rows[static_cast<size_t>(i)].push_back(std::fabs(std::sin(i * 12.9898 + c * 78.233)) * 437.5 /
                                                       (1 + (i + c) % 5));
        const TarrayDD data = matrix(rows);
        TarrayDD e, b, h;
        int err = 0;
        eucliddist(data, e, n, m, err);
        braydist(data, b, n, m, err, true);
        manhattandist(data, h, n, m, err);
        ASSERT_EQ(err, 0);
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) {
                const auto& x = rows[static_cast<size_t>(i - 1)];
                const auto& y = rows[static_cast<size_t>(j - 1)];
                const double sq = ordered(x, y, [](double u, double v) { return (u - v) * (u - v); });
                const double ab = ordered(x, y, [](double u, double v) { return std::fabs(u - v); });
                const double sum = ordered(x, y, [](double u, double v) { return u + v; });
                ASSERT_EQ(e[i][j], std::sqrt(m * sq / m)) << m << ": " << i << ", " << j;
                ASSERT_EQ(h[i][j], m * ab / m) << m << ": " << i << ", " << j;
                ASSERT_EQ(b[i][j], std::min(1.0, sum == 0 ? 0.0 : ab / sum)) << m << ": " << i << ", " << j;
            }
    }
}

namespace {

// The correlation distance of rows at a common level (years, UTM metres) or in another unit is
// that of the plain rows: the cross-products are of centred values.
TEST(CorrelationDistance, RowLevelsAndUnitsLeaveItUnchanged) {
    const TarrayD a = sweepnormals(8, 41), b = sweepnormals(8, 42), c = sweepnormals(8, 43);
    const auto rows = [&](const Tshiftscale& t) {
        Rows r(3);
        for (size_t k = 1; k <= 8; ++k) {
            r[0].push_back(t.apply(a[k]));
            r[1].push_back(t.apply(a[k] + 0.5 * b[k]));
            r[2].push_back(t.apply(c[k]));
        }
        return matrix(r);
    };
    TarrayDD want, got;
    int err = 0;
    corrdist(rows({}), want, 3, 8, err, false);
    for (const Tshiftscale& t : shiftscales) {
        SCOPED_TRACE(t.name());
        corrdist(rows(t), got, 3, 8, err, false);
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j)
                // 1 - r lies in [0, 2]: compared on the scale of 1.
                EXPECT_TRUE(sameresult(got[i][j], want[i][j], t.tolerance(), 1)) << i << "," << j;
    }
}

} // namespace
