// Unitary associations: the numbers of the result tables, the table files and the SVG of the UA
// table.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

#include "analyses/stratigraphy/uatables.h"
#include "tests/analyses/stratigraphy/uadata.h"

using ::testing::ElementsAre;

namespace {

// Z by the quadruple scan, as the statistics table defines it.
std::vector<long long> zbyquadruples(const TarrayII& BGD, int n) {
    std::vector<long long> Z(n + 1, 0);
    for (int a = 1; a <= n; ++a)
        for (int b = a + 1; b <= n; ++b)
            for (int c = a + 1; c <= n; ++c)
                for (int d = b + 1; d <= n; ++d) {
                    if (c == b || d == c)
                        continue;
                    if (BGD[a][b] == -1 && BGD[b][c] == -1 && BGD[c][d] == -1 && (BGD[d][a] == -1 || BGD[a][d] == -1) &&
                        BGD[a][c] >= 0 && BGD[b][d] >= 0) {
                        ++Z[a], ++Z[b], ++Z[c], ++Z[d];
                    }
                }
    return Z;
}

TarrayII relation(int n, const std::vector<std::pair<int, int>>& cooccur) {
    TarrayII m(n + 1, TarrayI(n + 1, 0));
    for (auto [a, b] : cooccur)
        m[a][b] = m[b][a] = -1;
    return m;
}

} // namespace

TEST(UaTables, ChordlessFourCycleCountsOnceForEachTaxon) {
    // 1-2-3-4-1 without chords: one cycle; the chord 1-3 removes it; taxon 5 takes no part.
    TarrayII m = relation(5, {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {4, 5}});
    for (int t = 1; t <= 5; ++t)
        m[t][t] = -1; // every taxon co-occurs with itself
    EXPECT_THAT(uastatsZ(m, 5), ElementsAre(0, 1, 1, 1, 1, 0));
    m[1][3] = m[3][1] = -1;
    EXPECT_THAT(uastatsZ(m, 5), ElementsAre(0, 0, 0, 0, 0, 0));
}

TEST(UaTables, ZOverAdjacencyRowsEqualsTheQuadrupleScan) {
    // Random relations: symmetric and lopsided co-occurrences, superposition counts, hard entries,
    // sizes across a word boundary of the bit rows.
    std::mt19937 rng(5);
    for (int trial = 0; trial < 40; ++trial) {
        const int n = 4 + static_cast<int>(rng() % 70);
        const double p = 0.1 + 0.6 * (rng() % 100) / 100.0;
        const bool symmetric = trial % 2 == 0;
        std::uniform_real_distribution<double> u(0, 1);
        TarrayII m(n + 1, TarrayI(n + 1, 0));
        for (int a = 1; a <= n; ++a)
            for (int b = symmetric ? a : 1; b <= n; ++b) {
                const double x = u(rng);
                const int v = x < p ? -1 : x < p + 0.2 ? 1 + static_cast<int>(rng() % 3) : x < p + 0.22 ? uamaxint : 0;
                m[a][b] = v;
                if (symmetric)
                    m[b][a] = v == -1 ? -1 : v > 0 ? 0 : v;
            }
        EXPECT_EQ(uastatsZ(m, n), zbyquadruples(m, n)) << "trial " << trial << ", n " << n;
    }
}

TEST(UaTables, SectionSimilarities) {
    struct Case {
        std::vector<Tsec> secs;
        std::vector<std::vector<std::string>> rows; // name1, name2, common, percentage
    } cases[] = {
        {{{"A", {"110", "011"}}, {"B", {"111"}}}, {{"A", "B", "3", "100"}}},
        {{{"A", {"1100"}}, {"B", {"0011"}}}, {{"A", "B", "0", "0"}}},
        // Sections without taxa: 0 / 0 shows 0.
        {{{"A", {"00"}}, {"B", {"00"}}}, {{"A", "B", "0", "0"}}},
        // Three sections: three pairs sorted by percentage (A-C 33, A-B 50, B-C 25).
        {{{"A", {"1100"}}, {"B", {"1000"}}, {"C", {"0110"}}},
         {{"A", "B", "1", "50"}, {"A", "C", "1", "33"}, {"B", "C", "0", "0"}}},
    };
    for (const Case& c : cases) {
        const TuaInput in = uainput(c.secs);
        std::vector<std::vector<std::string>> got;
        for (const Tuasecsim& s : uasectionsimilarities(in))
            got.push_back({s.name1, s.name2, std::to_string(s.common), std::to_string(s.percentage)});
        EXPECT_EQ(got, c.rows);
    }
}

TEST(UaTables, ContradictionsSortedByRatioLargestFirst) {
    std::vector<contraT> list(3);
    list[0].ibelowj = 1, list[0].jbelowi = 2; // 0.5
    list[1].ibelowj = 3, list[1].jbelowi = 3; // 1
    list[2].ibelowj = 4, list[2].jbelowi = 1; // 4 -> 0.25
    list[0].cliq1 = 1, list[1].cliq1 = 2, list[2].cliq1 = 3;
    uasortcontradictions(list);
    std::vector<double> ratios;
    std::vector<int> order;
    for (const contraT& c : list) {
        ratios.push_back(c.ratio);
        order.push_back(c.cliq1);
    }
    EXPECT_THAT(ratios, ElementsAre(1.0, 0.5, 0.25));
    EXPECT_THAT(order, ElementsAre(2, 1, 3));
}

TEST(UaTables, UaTableCounts) {
    // UA 2 equals UA 1: D = 0; UA 3 loses taxon 1 (1/2) and gains taxon 3 (1/2): D = 1; UA 4 has
    // no taxon: its D stays empty, and so does UA 5's (its predecessor has none).
    TarrayII codes = {{}, {0, 2, 3, 0}, {0, 2, 2, 0}, {0, 0, 2, 3}, {0, 1, 0, 0}, {0, 2, 0, 0}};
    const Tuacounts c = uatablecounts(codes, 5, 3);
    EXPECT_THAT(c.N, ElementsAre(0, 2, 2, 2, 0, 1));
    EXPECT_THAT(c.dvalid, ElementsAre(false, false, true, true, false, false));
    EXPECT_DOUBLE_EQ(c.D[2], 0);
    EXPECT_DOUBLE_EQ(c.D[3], 1);
}

TEST(UaTables, TableFilesRoundTrip) {
    const std::vector<std::vector<std::string>> rows = {
        {"Globorotalia menardii", "G. tumida"}, {"", "t2"}, {"t3", "t & <4>"}};
    const std::string text = uawritetablefile(rows, 2);
    EXPECT_EQ(text, "Globorotalia menardii\tG. tumida\t\n.\tt2\t\nt3\tt & <4>\t\n");
    EXPECT_EQ(uareadtablefile(text, 2), rows);
    // Trailing empty rows are not written; rows between are, as "." fields.
    EXPECT_EQ(uawritetablefile({{"a", "b"}, {"", ""}, {"c", ""}, {"", ""}}, 2), "a\tb\t\n.\t.\t\nc\t.\t\n");
    EXPECT_EQ(uawritetablefile({{"", "", "bed"}}, 3), "");
}

TEST(UaTables, TableFileReading) {
    using R = std::vector<std::vector<std::string>>;
    struct Case {
        const char* text;
        int fields;
        R rows;
    } cases[] = {
        // Blank-separated lines: runs of blanks and tabs-free lines split at blanks.
        {"A   B\nC D\n", 2, {{"A", "B"}, {"C", "D"}}},
        // CR LF and CR line ends; a last line without its end.
        {"A\tB\r\nC\tD\rE\tF", 2, {{"A", "B"}, {"C", "D"}, {"E", "F"}}},
        // "." is an empty field; ".5" is a name.
        {".\tS2\tbed\t\n.5 x y\n", 3, {{"", "S2", "bed"}, {".5", "x", "y"}}},
        // Extra fields are ignored, missing ones empty.
        {"a\tb\tc\td\t\nx\n", 2, {{"a", "b"}, {"x", ""}}},
        // Blank lines are empty rows; blanks around a tab-separated field are dropped.
        {"a \t b c\t\n\n d\te", 2, {{"a", "b c"}, {"", ""}, {"d", "e"}}},
        {"", 2, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(uareadtablefile(c.text, c.fields), c.rows) << c.text;
}

TEST(UaTables, SvgOfTheUaTable) {
    // 3 taxa x 2 UAs: UA 2 (top row) holds taxon 1 (code 2) and taxon 3 (code 3); UA 1 taxon 2
    // known only from unmerged cliques (code 1).
    const TarrayII codes = {{}, {0, 0, 1, 0}, {0, 2, 0, 3}};
    const std::vector<std::string> headers = {"a&b", "<c>", "\xc3\xa9t\xc3\xa9"};
    const std::string svg = uatablesvg(headers, codes, 2, 3, false);
    const std::string expected =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "viewBox=\"0 0 170 140\" width=\"100%\" height=\"100%\">\n"
        "<line x1=\"120\" y1=\"100\" x2=\"120\" y2=\"140\" stroke-width=\"0.5\" stroke=\"black\" />\n"
        "<text transform=\"translate(117,96),rotate(90)\" font-size=\"12\" fill=\"black\" font-family=\"Arial\" "
        "text-anchor=\"end\">a&amp;b</text>\n"
        "<line x1=\"140\" y1=\"100\" x2=\"140\" y2=\"140\" stroke-width=\"0.5\" stroke=\"black\" />\n"
        "<text transform=\"translate(137,96),rotate(90)\" font-size=\"12\" fill=\"black\" font-family=\"Arial\" "
        "text-anchor=\"end\">&lt;c&gt;</text>\n"
        "<line x1=\"160\" y1=\"100\" x2=\"160\" y2=\"140\" stroke-width=\"0.5\" stroke=\"black\" />\n"
        "<text transform=\"translate(157,96),rotate(90)\" font-size=\"12\" fill=\"black\" font-family=\"Arial\" "
        "text-anchor=\"end\">\xc3\xa9t\xc3\xa9</text>\n"
        "<line x1=\"110\" y1=\"110\" x2=\"170\" y2=\"110\" stroke-width=\"0.5\" stroke=\"black\" />\n"
        "<text x=\"85\" y=\"115\" font-size=\"16\" fill=\"black\" font-family=\"Arial\">2</text>\n"
        "<rect x=\"112\" y=\"102\" width=\"16\" height=\"16\" fill=\"black\" stroke=\"none\" />\n"
        "<rect x=\"152\" y=\"102\" width=\"16\" height=\"16\" fill=\"black\" stroke=\"none\" />\n"
        "<line x1=\"110\" y1=\"130\" x2=\"170\" y2=\"130\" stroke-width=\"0.5\" stroke=\"black\" />\n"
        "<text x=\"85\" y=\"135\" font-size=\"16\" fill=\"black\" font-family=\"Arial\">1</text>\n"
        "<rect x=\"132\" y=\"122\" width=\"16\" height=\"16\" fill=\"gray\" stroke=\"none\" />\n"
        "</svg>\n";
    EXPECT_EQ(svg, expected);

    // With discontinuities, code 3 is a cross instead of a square.
    const std::string crossed = uatablesvg(headers, codes, 2, 3, true);
    EXPECT_EQ(crossed.find("<rect x=\"152\""), std::string::npos);
    EXPECT_NE(
        crossed.find("<line x1=\"152\" y1=\"102\" x2=\"168\" y2=\"118\" stroke-width=\"1\" stroke=\"black\" />\n"
                     "<line x1=\"168\" y1=\"102\" x2=\"152\" y2=\"118\" stroke-width=\"1\" stroke=\"black\" />\n"),
        std::string::npos);

    // Real readers accept both.
    if (std::system("which xmllint > /dev/null 2>&1 && which rsvg-convert > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint or rsvg-convert missing";
    for (const std::string& doc : {svg, crossed}) {
        const std::string path = ::testing::TempDir() + "uatable.svg";
        std::ofstream(path) << doc;
        EXPECT_EQ(std::system(("xmllint --noout " + path).c_str()), 0);
        EXPECT_EQ(std::system(("rsvg-convert -o " + path + ".png " + path).c_str()), 0);
        std::remove((path + ".png").c_str());
        std::remove(path.c_str());
    }
}
