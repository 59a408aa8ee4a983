#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/numberformat.h"

namespace {

struct Tcase {
    double v;
    int digits, expdigits;
    const char* expected;
};

// The general floating format: fixed notation up to `digits` integer digits and down to 0.00001,
// otherwise mantissa "E" exponent (minus only when negative, padded to expdigits); rounding half
// away from zero on the exact binary value.
TEST(Formatg, CasesWithPointSeparator) {
    const double inf = std::numeric_limits<double>::infinity();
    const Tcase cases[] = {
        {0.0, 5, 0, "0"},
        {-0.0, 5, 2, "0"},
        {1234.5678, 5, 0, "1234.6"},
        {12345.678, 5, 0, "12346"},
        {123456.0, 5, 0, "1.2346E5"},
        {123456.0, 5, 2, "1.2346E05"},
        {99999.5, 5, 2, "1E05"}, // rounding carries into a sixth integer digit
        {9.9999996, 7, 2, "10"}, // carry stays in fixed notation
        {0.125, 2, 0, "0.13"},   // exact half: away from zero
        {2.5, 1, 0, "3"},        // exact half
        {-2.5, 1, 0, "-3"},      // exact half, negative
        {1.005, 3, 0, "1"},      // 1.00499999999999989… is below the half
        {0.15, 1, 0, "0.1"},     // 0.149999999999999994…
        {0.00001, 4, 0, "0.00001"},
        {0.0000099999, 4, 2, "0.00001"}, // rounds up to the fixed-notation limit
        {0.0000099, 4, 0, "9.9E-6"},
        {0.00000123456, 4, 0, "1.235E-6"},
        {0.00000123456, 4, 2, "1.235E-06"},
        {0.000000123456, 4, 4, "1.235E-0007"},
        {0.000012345678, 4, 4, "0.00001235"},
        {0.1, 15, 0, "0.1"},
        {0.1, 17, 0, "0.10000000000000001"},
        {0.30000000000000004, 15, 0, "0.3"},
        {1.0 / 3.0, 15, 0, "0.333333333333333"},
        {2.0 / 3.0, 4, 0, "0.6667"},
        {-1234.5, 15, 0, "-1234.5"},
        {999999999999999.0, 15, 0, "999999999999999"},
        {1e15, 15, 0, "1E15"},
        {123456789012345678.0, 15, 0, "1.23456789012346E17"},
        {2147483647.0, 15, 0, "2147483647"},
        {12345678.0, 7, 2, "1.234568E07"},
        {1234567.0, 7, 2, "1234567"},
        {-0.000001, 7, 2, "-1E-06"},
        {100.0, 2, 0, "1E2"},
        {99.5, 2, 0, "1E2"},
        {10.0, 2, 0, "10"},
        {1e100, 5, 2, "1E100"},
        {1.5e-300, 4, 2, "1.5E-300"},
        {5e-324, 3, 0, "4.94E-324"}, // smallest subnormal
        {std::numeric_limits<double>::max(), 15, 0, "1.79769313486232E308"},
        {inf, 5, 0, "INF"},
        {-inf, 5, 0, "-INF"},
        {std::nan(""), 5, 0, "NAN"},
    };
    for (const Tcase& c : cases)
        EXPECT_EQ(formatg(c.v, c.digits, c.expdigits, u'.'), QString::fromLatin1(c.expected))
            << "value " << c.v << " digits " << c.digits << " expdigits " << c.expdigits;
}

TEST(Formatg, SeparatorAndDefaults) {
    EXPECT_EQ(formatg(3.25, 5, 0, u','), QStringLiteral("3,25"));
    EXPECT_EQ(formatg(1.5e-7, 4, 0, u','), QStringLiteral("1,5E-7"));
    EXPECT_EQ(formatg(-0.05, 4, 0, u','), QStringLiteral("-0,05"));
    setdecimalseparator(u',');
    EXPECT_EQ(formatg(1.5, 4), QStringLiteral("1,5"));
    setdecimalseparator(u'.');
    EXPECT_EQ(formatg(1.5, 4), QStringLiteral("1.5"));
    setdecimalseparator(QChar());
    // Out-of-range digit counts are clamped to 1..17 and 0..4.
    EXPECT_EQ(formatg(0.123456789, 0, 0, u'.'), QStringLiteral("0.1"));
    EXPECT_EQ(formatg(1.5e-9, 2, 9, u'.'), QStringLiteral("1.5E-0009"));
}

// Every written number reads back to the value rounded to its digits.
TEST(Formatg, RoundTripsThroughTheParser) {
    const double values[] = {3.14159265358979, -2.718281828459045, 6.02214076e23, 1.602176634e-19, 0.0001234, 42.0};
    for (double v : values) {
        double back = 0;
        ASSERT_TRUE(parsedecimalascii(formatg(v, 15, 0, u'.').toLatin1().constData(),
                                      static_cast<size_t>(formatg(v, 15, 0, u'.').size()), back));
        EXPECT_NEAR(back, v, std::fabs(v) * 1e-14) << v;
    }
}

} // namespace
