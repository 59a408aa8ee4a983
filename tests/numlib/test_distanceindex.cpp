#include <gtest/gtest.h>

#include <algorithm>

#include "numlib/distanceindex.h"
#include "numlib/distances.h"
#include "numlib/mixeddist.h"
#include "numlib/padistances.h"
#include "numlib/random.h"
#include "numlib/seqdistances.h"
#include "tests/numlib/distancetesting.h"

using namespace distancetesting;

namespace {

TEST(DistanceIndex, ListsByComboPosition) {
    EXPECT_EQ(indexlistnames(Tindexlist::common), TStringList(distanceindexnames, distanceindexnames + 25));
    EXPECT_EQ(indexlistnames(Tindexlist::geographical), geoindexnames());
    EXPECT_EQ(indexlistnames(Tindexlist::geographicalnotamura), geoindexnamesnotamura());
    EXPECT_EQ(indexlistnames(Tindexlist::correlogram), correlogramindexnames());
    const struct {
        Tindexlist list;
        int position, index;
    } cases[] = {{Tindexlist::common, 24, USERDISTANCEINDEX},
                 {Tindexlist::common, 25, -1},
                 {Tindexlist::common, -1, -1},
                 {Tindexlist::geographical, 22, GEOGRAPHICALINDEX},
                 {Tindexlist::geographical, 23, MIXEDINDEX},
                 {Tindexlist::geographical, 25, USERDISTANCEINDEX},
                 {Tindexlist::geographical, 26, -1},
                 {Tindexlist::geographicalnotamura, 20, TAJIMANEIINDEX},
                 {Tindexlist::geographicalnotamura, 21, GEOGRAPHICALINDEX},
                 {Tindexlist::geographicalnotamura, 24, USERDISTANCEINDEX},
                 {Tindexlist::geographicalnotamura, 25, -1},
                 {Tindexlist::correlogram, 22, USERSIMILARITYINDEX},
                 {Tindexlist::correlogram, 23, USERDISTANCEINDEX},
                 {Tindexlist::correlogram, 24, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(indexatposition(c.list, c.position), c.index) << c.position;
    EXPECT_STREQ(indexname(GEOGRAPHICALINDEX), "Geographical distance");
    EXPECT_STREQ(indexname(26), "");
}

TEST(DistanceIndex, DistanceKindOfTheClustering) {
    const int distance[] = {0, 1, 2, 3, 8, 17, 18, 19, 20, 21, 24, 25};
    for (int i = 0; i <= 26; ++i) {
        const bool expected = std::find(std::begin(distance), std::end(distance), i) != std::end(distance);
        EXPECT_EQ(isdistanceindex(i), expected) << i;
    }
    EXPECT_TRUE(isuserindex(USERSIMILARITYINDEX));
    EXPECT_TRUE(isuserindex(USERDISTANCEINDEX));
    EXPECT_FALSE(isuserindex(MIXEDINDEX));
}

TEST(DistanceIndex, DispatchCallsTheNamedRoutines) {
    const TarrayDD data = matrix({{1, 2, 3, 4}, {2, 1, 4, 3}, {1, 3, 2, 4}, {4, 4, 1, 1}});
    const TarrayDD geo = matrix({{60, 10}, {59, 11}, {61, 9}});
    auto same = [](const TarrayDD& a, const TarrayDD& b) { return a == b; };
    const struct {
        int index;
        Distfn dist, sim;
    } named[] = {{GOWERINDEX, gowerdist, gowersim},    {BRAYCURTISINDEX, braydist, braysim},
                 {HORNINDEX, horndist, hornsim},       {JACCARDINDEX, jaccarddist, jaccardsim},
                 {KIMURAINDEX, kimuradist, kimurasim}, {TAMURAINDEX, tamuradist, nullptr}};
    for (const auto& c : named) {
        TarrayDD a, b;
        int e1 = 0, e2 = 0;
        indexdistance(c.index, data, a, 4, 4, e1);
        c.dist(data, b, 4, 4, e2, false);
        EXPECT_TRUE(same(a, b)) << c.index;
        EXPECT_EQ(e1, e2);
        indexsimilarity(c.index, data, a, 4, 4, e1);
        if (c.sim) {
            c.sim(data, b, 4, 4, e2, false);
        } else {
            negatedistances(b, 4); // Tamura: the distances negated
        }
        EXPECT_TRUE(same(a, b)) << c.index;
    }
    TarrayDD a, b;
    int err = 0;
    indexsimilarity(EUCLIDEANINDEX, data, a, 4, 4, err);
    euclidsim(data, b, 4, 4, err);
    EXPECT_TRUE(same(a, b));
    indexsimilarity(GEOGRAPHICALINDEX, geo, a, 3, 2, err);
    geodist(geo, b, 3, 2, err);
    EXPECT_EQ(a[1][2], -b[1][2]);
    EXPECT_GT(b[1][2], 100000);
    // The user-supplied forms read the block as a square matrix.
    indexdistance(USERSIMILARITYINDEX, data, a, 4, 4, err);
    EXPECT_EQ(a[2][3], data[1][1] - data[2][3]);
    indexsimilarity(USERDISTANCEINDEX, data, a, 4, 4, err);
    EXPECT_EQ(a[4][1], -data[4][1]);
    EXPECT_EQ(err, 0);
    // An unknown index fails.
    indexdistance(30, data, a, 4, 4, err);
    EXPECT_EQ(err, 1);
}

TEST(DistanceIndex, MixedAsksTheChooserAndReturnsTheChoices) {
    const TarrayDD data = matrix({{1, 0, 2}, {2, 1, 3}, {4, 1, 1}});
    Tindexoptions options;
    options.types = {"-", "Binary", "-"};
    int asked = 0;
    options.chooser = [&](const TStringList& types, int& cont, int&, int&, int& bin) {
        ++asked;
        EXPECT_EQ(types.size(), 3u);
        cont = 3; // Cosine
        bin = 1;
    };
    TarrayDD a, b;
    int err = 0, e2 = 0, c = 0, o = 0, n = 0, bi = 0;
    indexsimilarity(MIXEDINDEX, data, a, 3, 3, err, options);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(options.contchoice, 3);
    mixedsim(data, b, 3, 3, options.types, e2, true, c = 3, o, n, bi = 1, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(err, 0);
}

} // namespace
