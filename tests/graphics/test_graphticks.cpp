// Palette and tick spacing.
#include <gtest/gtest.h>

#include "graphtestutil.h"

namespace {

TEST(Niceticks, WorkedCases) {
    struct Case {
        int n;
        double min, max, step, first, last;
        int decimals;
    };
    const Case cases[] = {
        {6, 3, 97, 20, 0, 100, 0},
        {5, 0, 1, 0.25, 0, 1, 2},
        {5, -7, 13, 5, -5, 15, 0},
        {5, -13, -2, 5, -20, 0, 0},
        {5, 5, 5, 1.5, 0, 6, 1},
        {11, 0, 1, 0.1, 0, 1, 1},
        {3, 0, 1e-7, 5e-8, 0, 1e-7, 0},
        // A step below 1e-15: its labels read as zero, and the label loop still ends.
        {11, 0, 5e-300, 5e-301, 0, 5e-300, 0},
    };
    for (const auto& c : cases) {
        double first = 99, step = 99, last = 99;
        int failed = 9, decimals = 9;
        bool exponent = true;
        niceticks(c.n, first, step, last, failed, decimals, c.min, c.max, exponent);
        EXPECT_EQ(failed, 0);
        EXPECT_NEAR(step, c.step, 1e-12 * c.step) << c.min << " " << c.max;
        EXPECT_NEAR(first, c.first, 1e-12) << c.min << " " << c.max;
        EXPECT_NEAR(last, c.last, 1e-12 * std::max(1.0, std::fabs(c.last))) << c.min << " " << c.max;
        if (c.max > 1e-3) {
            EXPECT_EQ(decimals, c.decimals) << c.min << " " << c.max;
        }
    }
    // Tiny ranges are labelled in exponent form: 5E-08 has no decimals, exponent set.
    double first, step, last;
    int failed, decimals;
    bool exponent = false;
    niceticks(3, first, step, last, failed, decimals, 0, 1e-7, exponent);
    EXPECT_TRUE(exponent);
}

// Steps below 1e-15: the ticks near zero are labelled 0 and the ticks move on to the end.
TEST(Niceticks, StepsBelowTheZeroThreshold) {
    double first, step, last;
    int failed, decimals;
    bool exponent = true;
    niceticks(11, first, step, last, failed, decimals, 0, 1e-16, exponent);
    EXPECT_EQ(failed, 0);
    EXPECT_NEAR(step, 1e-17, 1e-30);
    EXPECT_EQ(first, 0);
    EXPECT_NEAR(last, 1e-16, 1e-30);
    EXPECT_EQ(decimals, 0);
    EXPECT_FALSE(exponent);
}

TEST(Niceticks, FailsWithoutChangingTheResults) {
    for (auto [n, min, max] : {std::tuple{1, 0.0, 1.0}, std::tuple{5, 2.0, 1.0}, std::tuple{5, 0.0, HUGE_VAL},
                               // A span beyond the largest double, a step below the smallest one.
                               std::tuple{11, -1e308, 1e308}, std::tuple{11, 0.0, 5e-324}}) {
        double first = 7, step = 8, last = 9;
        int failed = 0, decimals = 3;
        bool exponent = true;
        niceticks(n, first, step, last, failed, decimals, min, max, exponent);
        EXPECT_EQ(failed, 1);
        EXPECT_EQ(first, 7);
        EXPECT_EQ(step, 8);
        EXPECT_EQ(last, 9);
        EXPECT_EQ(decimals, 3);
        EXPECT_TRUE(exponent);
    }
}

TEST(Palette, TwentyFourColoursRepeating) {
    TAlphaColor table[24] = {};
    defaultcolors(table);
    EXPECT_EQ(table[0], 0xFF000000u);
    EXPECT_EQ(table[1], 0xFFFF0000u);
    EXPECT_EQ(table[14], 0xFF87CEEBu);
    EXPECT_EQ(table[23], 0xFFD2B48Cu);
    EXPECT_EQ(table[(25 - 1) % 24], table[0]); // the 25th series is black again
}

TEST(LabelFormats, TickAndPowerForms) {
    EXPECT_EQ(fmtexp(1500, 2, 2), "1.5E+03");
    EXPECT_EQ(fmtexp(3e-12, 2, 2), "3.0E-12");
    EXPECT_EQ(fmtfixed(0.5, 1), "0.5");
    EXPECT_EQ(fmtfixed(3e-12, 1), "0.0");
    EXPECT_EQ(fmtfixed(-3e-12, 1), "0.0");
    EXPECT_EQ(fmtfixed(-12.25, 2), "-12.25");
    EXPECT_EQ(fmtfixed(123456789, 0), "1.234568E+08");
    EXPECT_EQ(fmtg(12345, 3, 2), "1.23E04");
    EXPECT_EQ(fmtg(0.000001234, 3, 2), "1.23E-06");
    EXPECT_EQ(fmtg(0.5, 3, 2), "0.5");
}

} // namespace
