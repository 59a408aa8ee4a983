// Colour schemes.
#include <gtest/gtest.h>

#include "graphtestutil.h"

namespace {

// An opaque ARGB value: rgb(0, 0, 255) is 0xFF0000FF. Each part must be 0 to 255, or it would
// spill into its neighbour.
uint32_t rgb(int r, int g, int b) { return 0xFF000000u + r * 65536u + g * 256u + b; }

TEST(Colormap, EndsMiddleAndMissing) {
    struct Case {
        int scheme;
        uint32_t low, middle, high;
    };
    // Middle colours are cut, not rounded: halfway between 0 and 255 is 127.5, expected here as
    // 127.
    const Case cases[] = {
        {0, rgb(0, 0, 255), rgb(127, 255, 127), rgb(255, 0, 0)},
        {1, rgb(255, 255, 255), rgb(127, 127, 127), rgb(0, 0, 0)},
        {2, rgb(0, 0, 50), rgb(255, 63, 50), rgb(255, 255, 254)},
        {3, rgb(155, 0, 0), rgb(255, 0, 0), rgb(255, 255, 0)},
        {4, rgb(127, 0, 0), rgb(255, 255, 255), rgb(0, 0, 127)},
    };
    Tgraphfixture f;
    for (const auto& c : cases) {
        f.grc->colorscheme = c.scheme;
        f.grc->colorscalemin = 10;
        f.grc->colorscalemax = 20;
        // Values outside the limits take the colour of the nearer end: -5 gives the same as 10,
        // and 99 the same as 20.
        EXPECT_EQ(colormap(f.grc, -5), c.low) << c.scheme;
        EXPECT_EQ(colormap(f.grc, 10), c.low) << c.scheme;
        EXPECT_EQ(colormap(f.grc, 20), c.high) << c.scheme;
        EXPECT_EQ(colormap(f.grc, 99), c.high) << c.scheme;
        EXPECT_EQ(colormap(f.grc, MISSING), 0xFFFFFFFFu) << c.scheme;
        // A value that is not a number is white like a missing one (not a colour of no scheme).
        EXPECT_EQ(colormap(f.grc, std::nan("")), 0xFFFFFFFFu) << c.scheme;
        // Reversed range reverses the ramp.
        f.grc->colorscalemin = 20;
        f.grc->colorscalemax = 10;
        // With limits 20 to 10, the value 10 is now the end of the range and so gets the high
        // colour.
        EXPECT_EQ(colormap(f.grc, 10), c.high) << c.scheme;
        // Equal limits: the middle colour for every value.
        f.grc->colorscalemin = f.grc->colorscalemax = 3;
        // -100 lies far below 3 and still gets the middle colour, so the clamping to the ends does
        // not apply when the limits are equal.
        EXPECT_EQ(colormap(f.grc, -100), c.middle) << c.scheme;
        EXPECT_EQ(colormap(f.grc, MISSING), 0xFFFFFFFFu) << c.scheme;
    }
    // A number that is no scheme gives opaque black, which differs from the white of missing
    // values.
    f.grc->colorscheme = 7;
    EXPECT_EQ(colormap(f.grc, 1), 0xFF000000u);
}

TEST(Colormap, SegmentBoundaries) {
    Tgraphfixture f;
    f.grc->colorscalemin = 0;
    f.grc->colorscalemax = 3;
    f.grc->colorscheme = 0;
    // Over 0 to 3 the values 1 and 2 are the thirds of the range, where scheme 0 turns at cyan and
    // at yellow.
    EXPECT_EQ(colormap(f.grc, 1), rgb(0, 255, 255));
    EXPECT_EQ(colormap(f.grc, 2), rgb(255, 255, 0));
    f.grc->colorscheme = 4;
    f.grc->colorscalemax = 4;
    // Scheme 4 has its inner turning points at the quarters, hence the range of 0 to 4: pure red
    // at 1 and pure blue at 3.
    EXPECT_EQ(colormap(f.grc, 1), rgb(255, 0, 0));
    EXPECT_EQ(colormap(f.grc, 3), rgb(0, 0, 255));
}

TEST(ColourTexts, SvgPdfAndGrey) {
    EXPECT_EQ(svgcolor(0xFFADD8E6), "rgb(173,216,230)");
    // PDF colour parts run from 0 to 1: 0xAD is 173, and 173 / 255 = 0.678.
    EXPECT_EQ(pdfcolor(0xFFADD8E6), "0.678 0.847 0.902");
    EXPECT_EQ(pdfcolor(0xFF000000), "0 0 0");
    EXPECT_EQ(pdfcolor(0xFFFFFFFF), "1 1 1");
    // Three significant digits, not three decimals: 1 / 255 = 0.0039216 becomes 0.00392.
    EXPECT_EQ(pdfcolor(0xFF010000), "0.00392 0 0");
    EXPECT_EQ(graycolor(0xFF0A0B0D), 0xFF0B0B0Bu); // (10 + 11 + 13) div 3 = 11
}

TEST(NumberTexts, GeneralFormatAndPdfForm) {
    struct Case {
        double x;
        const char *svg, *pdf;
    };
    // Both forms keep 15 significant digits. PDF numbers have no exponent notation, so small
    // values are written out with all their zeros, where the SVG text changes to an exponent below
    // 0.00001.
    const Case cases[] = {
        {60, "60", "60"},
        {300.5, "300.5", "300.5"},
        {3.4641016151377544, "3.46410161513775", "3.46410161513775"},
        {-0.25, "-0.25", "-0.25"},
        {0.00001, "0.00001", "0.00001"},
        {0.000001234, "1.234E-6", "0.000001234"},
        {4.440892098500626e-16, "4.44089209850063E-16", "0.000000000000000444089209850063"},
        // Beyond the plain 15 digits a PDF number is written at the integer limit of the readers,
        // like an infinite one (-2.5e20 written out stopped qpdf --check).
        {1e15, "1E15", "2147483647"},
        {-2.5e20, "-2.5E20", "-2147483647"},
        {-4.8e302, "-4.8E302", "-2147483647"},
        {123456789012345.6, "123456789012346", "123456789012346"},
        {999999999999999.4, "999999999999999", "999999999999999"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fmtg(c.x), c.svg);
        EXPECT_EQ(pdfnum(c.x), c.pdf);
    }
    EXPECT_EQ(fmtg(std::numeric_limits<double>::infinity()), "INF");
    EXPECT_EQ(pdfnum(std::numeric_limits<double>::infinity()), "2147483647");
    EXPECT_EQ(pdfnum(-std::numeric_limits<double>::infinity()), "-2147483647");
    // Not a number has no sign to choose a limit by, so it is written as 0.
    EXPECT_EQ(pdfnum(std::numeric_limits<double>::quiet_NaN()), "0");
    // The second argument sets the count of significant digits, here 3 in place of the 15 used
    // above.
    EXPECT_EQ(fmtg(0.678431372549, 3), "0.678");
}

} // namespace
