/*
 * Compares complex and real Fourier transforms with numpy results, round trips and small cases
 * worked out by hand; bit reversal, line removal and zero padding are checked on short arrays. The
 * transforms overwrite their argument, so the tests copy or rebuild the input before comparing.
 * One 16-point series and two stored spectra, scaled the way four1 scales, serve both four1 and
 * jfour1. Data start at index 0 for four1 and bitreverse but at index 1 for jfour1, jrealft and
 * detrend. Library messages reach the tests through a handler that the fixture installs and later
 * puts back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "numlib/fft.h"
#include "numlib/messages.h"
#include "numlib/outlines.h"

namespace {

// Records the library's messages for the life of a test.
class FftTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambda holds this fixture's address, so it may stay installed only while the fixture
        // lives; the handler it replaces is kept for TearDown.
        old = setnlmessagehandler([this](const std::string& s) { messages.push_back(s); });
    }
    // gtest runs this after a failed ASSERT too, so the handler never outlives the messages vector
    // it writes to.
    void TearDown() override { setnlmessagehandler(old); }
    std::vector<std::string> messages;
    TnlMessageHandler old;
};

// 16 complex points from index 0: re = cos(0.7j) + 0.1j, im = sin(1.3j) - 0.05j².
TarrayD complexseries(size_t offset) {
    // Sixteen interleaved pairs take 32 cells after the offset. With offset 1 there are 33 cells,
    // cell 0 stays zero and point j = 1 sits in cells 3 and 4.
    TarrayD d(offset + 32, 0.0);
    for (int j = 0; j < 16; ++j) {
        d[offset + 2 * j] = std::cos(0.7 * j) + 0.1 * j;
        d[offset + 2 * j + 1] = std::sin(1.3 * j) - 0.05 * j * j;
    }
    return d;
}

// numpy 1.24: numpy.fft.ifft(z) / 2, i.e. 1/(2N)·Σ z_j e^{+2πijk/N}, interleaved.
const std::vector<double> four1forward = {
    0.34553946626979953,  -1.9238416852149607,    -1.0884506838928771,   -0.26715012659566023, -0.34801769968026108,
    0.23923375299712829,  -0.40247910009711163,   0.31682824349224947,   -0.14540793624266243, 0.074628529101831764,
    -0.11697199743435646, 0.12899093794556227,    -0.078164353413616827, 0.14529710126628587,  -0.041831330027955194,
    0.15302183187864027,  -0.0069621420496120967, 0.15670740140933948,   0.028410525291777899, 0.15732344688111138,
    0.066462636406248971, 0.15404318606687523,    0.10905645951276402,   0.14234782587131953,  0.14608747248808843,
    0.092064820640493983, 0.42896745972412387,    0.33144733958569661,   0.66435402584957781,  0.054910276461592689,
    0.93940719729607203,  0.044147118212494341};
// numpy 1.24: 2·numpy.fft.fft(z), i.e. 2·Σ z_j e^{-2πijk/N}, interleaved.
const std::vector<double> four1backward = {
    22.11452584126717,   -123.12586785375748,  60.12206062694861,   2.8254155655996378,  42.51865765437298,
    3.5142576935419321,  27.453917422343928,   21.212629733484583,  9.3495982392376593,  5.8921485209916149,
    6.9796134088168973,  9.1102608557644498,   4.2536087299999341,  9.8587639082800145,  1.8182736186737856,
    10.068700600391129,  -0.44557709117517419, 10.029273690197726,  -2.6772051217891324, 9.7933972402329772,
    -5.0025186184714769, 9.2990144810422954,   -7.4862078357988135, 8.2554200285159851,  -9.3061079195303957,
    4.7762258625172329,  -25.758662406215144,  20.277007583503966,  -22.273132779536709, 15.310960191816211,
    -69.660843769144137, -17.097608102122255};

// Rounding of a 16-point radix-2 transform with values up to ~120: well below 1e-12.
constexpr double tol16 = 1e-12;

} // namespace

// Forward carries the factor 1/(2N) and backward the factor 2. One after the other they give 2 · N
// / (2N) = 1, which is why the round trip below needs no rescaling.
TEST_F(FftTest, Four1MatchesNumpyInBothDirections) {
    TarrayD f = complexseries(0);
    four1(f, 16, true);
    TarrayD b = complexseries(0);
    four1(b, 16, false);
    for (size_t i = 0; i < 32; ++i) {
        EXPECT_NEAR(f[i], four1forward[i], tol16) << i;
        EXPECT_NEAR(b[i], four1backward[i], tol16) << i;
    }
    // Forward then backward returns the data.
    four1(f, 16, false);
    const TarrayD orig = complexseries(0);
    for (size_t i = 0; i < 32; ++i)
        EXPECT_NEAR(f[i], orig[i], tol16) << i;
    EXPECT_TRUE(messages.empty());
}

// An impulse at point 0 has a flat spectrum: each real part is 1/(2·4) = 0.125 and each imaginary
// part 0.
TEST_F(FftTest, Four1ImpulseAndSinglePoint) {
    TarrayD d = {1, 0, 0, 0, 0, 0, 0, 0};
    four1(d, 4, true);
    for (int k = 0; k < 4; ++k) {
        EXPECT_DOUBLE_EQ(d[2 * k], 0.125);
        EXPECT_DOUBLE_EQ(d[2 * k + 1], 0.0);
    }
    four1(d, 4, false);
    const TarrayD impulse = {1, 0, 0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_NEAR(d[i], impulse[i], 1e-15);

    // With one point only the scale factor is left: forward halves 3 to 1.5, backward doubles it
    // again.
    TarrayD one = {3.0, -5.0};
    four1(one, 1, true);
    EXPECT_DOUBLE_EQ(one[0], 1.5);
    EXPECT_DOUBLE_EQ(one[1], -2.5);
    four1(one, 1, false);
    EXPECT_DOUBLE_EQ(one[0], 3.0);
    EXPECT_DOUBLE_EQ(one[1], -5.0);
}

// Eight points have three-bit indices, so point 1 (001) changes places with point 4 (100) and 3
// (011) with 6 (110), while 0, 2, 5 and 7 stay. The imaginary parts 10 + k show that both halves
// of a pair move together.
TEST_F(FftTest, BitreverseOrdersPointsByReversedIndex) {
    TarrayD d(16);
    for (int k = 0; k < 8; ++k) {
        d[2 * k] = k;
        d[2 * k + 1] = 10 + k;
    }
    // The length counts doubles, not points: 16 for 8 complex values.
    bitreverse(d, 16);
    const int reversed[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(d[2 * k], reversed[k]);
        EXPECT_EQ(d[2 * k + 1], 10 + reversed[k]);
    }
}

TEST_F(FftTest, Jfour1IsUnscaledAndMatchesFour1) {
    // From index 1; isign -1 is the unscaled e^{-} sum = four1 backward / 2,
    // isign +1 the unscaled e^{+} sum = four1 forward · 2N.
    TarrayD minus = complexseries(1);
    jfour1(minus, 16, -1);
    TarrayD plus = complexseries(1);
    jfour1(plus, 16, 1);
    for (size_t i = 0; i < 32; ++i) {
        // Result cell i + 1 belongs to table entry i, because jfour1 leaves cell 0 out.
        EXPECT_NEAR(minus[i + 1], four1backward[i] / 2, tol16) << i;
        EXPECT_NEAR(plus[i + 1], four1forward[i] * 32, tol16) << i;
    }
    // The two directions in turn multiply by nn.
    jfour1(plus, 16, -1);
    const TarrayD orig = complexseries(1);
    for (size_t i = 1; i <= 32; ++i)
        EXPECT_NEAR(plus[i], 16 * orig[i], tol16) << i;
}

TEST_F(FftTest, JrealftPackedSpectrum) {
    // Four ones: cell 1 holds their sum, 4, and cell 2 the alternating sum 1 - 1 + 1 - 1 = 0.
    // Cells 3 and 4 are the real and imaginary part of F1.
    TarrayD c = {0, 1, 1, 1, 1};
    jrealft(c, 4, 1);
    EXPECT_DOUBLE_EQ(c[1], 4.0);
    for (int i = 2; i <= 4; ++i)
        EXPECT_NEAR(c[i], 0.0, 1e-15) << i;

    TarrayD x(17);
    for (int j = 0; j < 16; ++j)
        x[j + 1] = std::sin(0.9 * j) + 0.2 * j - 1;
    const TarrayD orig = x;
    jrealft(x, 16, 1);
    // numpy 1.24: conj(numpy.fft.rfft(x)) packed as F0, F8, Re F1, Im F1, …, Re F7, Im F7.
    const double expected[16] = {8.8211811986558324,  -2.387109466110009,   -0.45043027279179693, -7.4324655793691043,
                                 3.6884320668495532,  0.1305250596044803,   -4.1480009977635506,  -4.2615687391395278,
                                 -2.876613485297292,  -2.3767392946060384,  -2.5741438942844734,  -1.5132545539312339,
                                 -2.4541829924285601, -0.91969005330512288, -2.4020962905567922,  -0.43781454124736507};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(x[i + 1], expected[i], tol16) << i;
    // Back: the series times n/2.
    jrealft(x, 16, -1);
    // For n = 16 the factor is 8, so a caller who wants the series back has to divide by n/2.
    for (int i = 1; i <= 16; ++i)
        EXPECT_NEAR(x[i], 8 * orig[i], tol16) << i;
}

TEST_F(FftTest, WrongLengthsShowMessageAndLeaveDataUntouched) {
    struct Case {
        const char* name;
        // Takes the array by reference, so the loop below sees whatever the call did to it.
        std::function<void(TarrayD&)> call;
    };
    const std::vector<Case> cases = {
        {"four1 nn=3", [](TarrayD& d) { four1(d, 3, true); }},
        {"four1 nn=0", [](TarrayD& d) { four1(d, 0, false); }},
        {"four1 array too short", [](TarrayD& d) { four1(d, 16, true); }},
        {"bitreverse n=12", [](TarrayD& d) { bitreverse(d, 12); }},
        {"jfour1 nn=6", [](TarrayD& d) { jfour1(d, 6, 1); }},
        {"jfour1 nn=8 without index 0 room", [](TarrayD& d) { jfour1(d, 8, 1); }},
        {"jrealft n=12", [](TarrayD& d) { jrealft(d, 12, 1); }},
        {"jrealft n=1", [](TarrayD& d) { jrealft(d, 1, -1); }},
        {"four1hangle nn=5", [](TarrayD& d) { four1hangle(d, 5, -1); }},
    };
    for (const Case& c : cases) {
        messages.clear();
        // Sixteen cells hold exactly 8 points from index 0. That is too short for four1 with 16
        // points, which needs 32 cells, and for jfour1 with 8 points, which would reach index 16.
        TarrayD d(16);
        // Distinct nonzero values, so that a swap or an overwritten cell would show.
        for (size_t i = 0; i < d.size(); ++i)
            d[i] = 1.0 + static_cast<double>(i);
        const TarrayD before = d;
        c.call(d);
        EXPECT_EQ(d, before) << c.name;
        // Exactly one message per call; the ASSERT also protects the read of messages[0].
        ASSERT_EQ(messages.size(), 1u) << c.name;
        EXPECT_EQ(messages[0], fftlengthmessage) << c.name;
    }
}

// In the noisy case the fitted line is 0.6 + 0.8t. At t = 1 it gives 1.4, so y = 1 leaves -0.4,
// and at t = 4 it gives 3.8, so y = 5 leaves 1.2.
TEST_F(FftTest, DetrendRemovesLeastSquaresLine) {
    struct Case {
        const char* name;
        TarrayD t, y, expected;
    };
    const std::vector<Case> cases = {
        {"exact line, uneven times", {0, -1.5, 0.25, 2, 7, 7.5}, {0, 0, 3.5, 7, 17, 18}, {0, 0, 0, 0, 0, 0}},
        {"constant", {0, 1, 2, 3, 4}, {0, 5, 5, 5, 5}, {0, 0, 0, 0, 0}},
        // numpy 1.24: y - numpy.polyval(numpy.polyfit(t, y, 1), t)
        {"noisy", {0, 1, 2, 3, 4, 5}, {0, 1, 3, 2, 5, 4}, {0, -0.4, 0.8, -1, 1.2, -0.6}},
        // all times equal: only the mean comes off
        {"equal times", {0, 2, 2, 2}, {0, 1, 2, 6}, {0, -2, -1, 3}},
    };
    for (const Case& c : cases) {
        TarrayD y = c.y;
        // Cell 0 is a filler and does not count as a point.
        const int n = static_cast<int>(y.size()) - 1;
        detrend(c.t, y, n);
        for (int i = 1; i <= n; ++i)
            EXPECT_NEAR(y[i], c.expected[i], 1e-13) << c.name << " " << i;
    }
}

TEST_F(FftTest, ZeropadZeroesHalfOpenRange) {
    TarrayD a(10, 9.0);
    zeropad(a, 5, 8);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(a[i], (i >= 5 && i < 8) ? 0.0 : 9.0) << i;
    // An empty range and a reversed one write nothing. Treating the end as included would clear
    // a[8], and swapping the bounds would clear a[3].
    zeropad(a, 8, 8);
    zeropad(a, 9, 3);
    EXPECT_EQ(a[8], 9.0);
    EXPECT_EQ(a[3], 9.0);
}
