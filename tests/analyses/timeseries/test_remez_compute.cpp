// The Parks-McClellan design and the FIR window's computations, against SciPy's remez.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "analyses/timeseries/firfilter.h"
#include "analyses/timeseries/remez.h"

namespace {

struct RemezPeer {
    Tfiltertype type;
    int taps;
    double lo, hi;
    std::vector<double> first; // taps 0.. as SciPy gives them
    double middle;             // tap taps div 2 (or taps / 2 - 1 for an even count)
};

// SciPy 1.10: remez(taps, bands, desired, weight=..., fs=1, grid_density=16) with the bands of the
// window's layout (transition 0.02).
const RemezPeer remezpeers[] = {
    {Tfiltertype::lowpass,
     67,
     0,
     0.1,
     {0.0010805405, 0.0126321048, 0.0103589371, 0.0111874269, 0.0084597515},
     0.2168575676309631},
    {Tfiltertype::bandpass,
     255,
     0.12,
     0.2,
     {-9.3247511080e-06, 1.0354144975e-05, 1.0298581311e-05},
     0.19773131697487675},
    {Tfiltertype::lowpass,
     20,
     0,
     0.1,
     {-0.0285620596, -0.0869307567, -0.0622959739, -0.0760993287},
     0.21585722036199775},
    {Tfiltertype::bandstop,
     31,
     0.12,
     0.2,
     {0.0290377011, -0.0520041586, 0.1191396919, 0.0573153877},
     0.7897435416148264},
};

TEST(Remez, TapsMatchSciPy) {
    for (const RemezPeer& p : remezpeers) {
        SCOPED_TRACE(p.taps);
        Tfirsettings s;
        s.type = p.type;
        s.tapn = p.taps;
        s.lo = p.lo;
        s.hi = p.hi;
        Tfirdesign d;
        std::string message;
        ASSERT_TRUE(firdesign(s, d, message));
        EXPECT_FALSE(d.filterfailed);
        ASSERT_EQ(static_cast<int>(d.h.size()), p.taps);
        for (size_t i = 0; i < p.first.size(); ++i)
            EXPECT_NEAR(d.h[i], p.first[i], 1e-6);
        EXPECT_NEAR(d.h[static_cast<size_t>(p.taps % 2 ? p.taps / 2 : p.taps / 2 - 1)], p.middle, 1e-6);
        for (int i = 0; i < p.taps; ++i)
            EXPECT_NEAR(d.h[i], d.h[p.taps - 1 - i], 1e-12);
    }
}

TEST(Remez, DefaultLowpassResponse) {
    Tfirsettings s;
    Tfirdesign d;
    std::string message;
    ASSERT_TRUE(firdesign(s, d, message));
    EXPECT_EQ(d.specN, 2048);
    const double sum = std::accumulate(d.h.begin(), d.h.end(), 0.0);
    // The passband ripple: the largest deviation from 1 over 0..0.1.
    double ripple = 0;
    for (int i = 1; i <= d.specN; ++i) {
        const double f = (i - 1) * 0.5 / d.specN;
        if (f <= 0.1)
            ripple = std::max(ripple, std::fabs(d.hspec[i] - 1));
    }
    EXPECT_GT(ripple, 0);
    EXPECT_LE(std::fabs(sum - 1), ripple + 1e-9);
    EXPECT_NEAR(d.hspec[1], std::fabs(sum), 1e-12);
    // The response at the frequency of row i is |sum h[k] e^(2 pi i k f)|.
    const int row = 300;
    const double f = (row - 1) * 0.5 / d.specN;
    double re = 0, im = 0;
    for (size_t k = 0; k < d.h.size(); ++k) {
        re += d.h[k] * std::cos(2 * M_PI * f * k);
        im += d.h[k] * std::sin(2 * M_PI * f * k);
    }
    EXPECT_NEAR(d.hspec[row], std::hypot(re, im), 1e-12);
    // An even count has a zero at 0.5.
    s.tapn = 20;
    ASSERT_TRUE(firdesign(s, d, message));
    double nyquist = 0;
    for (size_t k = 0; k < d.h.size(); ++k)
        nyquist += (k % 2 ? -1 : 1) * d.h[k];
    EXPECT_NEAR(nyquist, 0, 1e-12);
}

TEST(FirLayout, CorrectionsKeepEveryBandPositive) {
    struct Case {
        Tfiltertype type;
        double lo, hi, t;
        double wantlo, wanthi;
        bool ok;
    };
    const Case cases[] = {
        {Tfiltertype::lowpass, 0.3, 0.49, 0.02, 0, 0.478, true},
        {Tfiltertype::lowpass, 0, 0, 0.02, 0, 0.01, true},
        {Tfiltertype::highpass, 0, 0.2, 0.02, 0.01, 0.5, true},
        {Tfiltertype::bandpass, 0.01, 0.3, 0.02, 0.022, 0.3, true},
        // "From" above the clamped "To": the pair lo, lo + 0.01 is moved down to end at 0.498 - t.
        {Tfiltertype::bandpass, 0.45, 0.45, 0.2, 0.288, 0.298, true},
        {Tfiltertype::bandstop, 0.45, 0.45, 0.2, 0.296, 0.298, true},
        // No room for the three bands.
        {Tfiltertype::bandpass, 0.3, 0.3, 0.25, 0, 0, false},
    };
    for (const Case& c : cases) {
        Tfirsettings s;
        s.type = c.type;
        s.lo = c.lo;
        s.hi = c.hi;
        s.t = c.t;
        Tfirbands b;
        ASSERT_EQ(firlayout(s, b), c.ok);
        if (!c.ok)
            continue;
        EXPECT_NEAR(s.lo, c.wantlo, 1e-12);
        EXPECT_NEAR(s.hi, c.wanthi, 1e-12);
        for (int i = 0; i < b.numband; ++i) {
            EXPECT_GT(b.bands[2 * i + 1], b.bands[2 * i]);
            EXPECT_GE(b.bands[2 * i], 0);
            EXPECT_LE(b.bands[2 * i + 1], 0.5);
        }
    }
    // A refused layout leaves the previous design.
    Tfirsettings s;
    s.type = Tfiltertype::bandpass;
    s.lo = s.hi = 0.3;
    s.t = 0.25;
    Tfirdesign d;
    d.h = {1, 2, 3};
    std::string message;
    EXPECT_FALSE(firdesign(s, d, message));
    EXPECT_EQ(message, "Transition band too wide");
    EXPECT_EQ(d.h, (TarrayD{1, 2, 3}));
    // A grid with no more points than extremal frequencies is refused.
    bool failed = false;
    TarrayD h(255, 0.0);
    EXPECT_FALSE(remez(h, 255, 1, {0, 0.001}, {1}, {1}, 1, failed));
}

TEST(FirFilter, CentredConvolutionWithZerosOutside) {
    const TarrayD h{0.25, 0.5, 0.25};
    const TarrayD x{0, 4, 8, 4, 0};
    TarrayD out;
    filterData(h, x, 4, out);
    EXPECT_EQ(out, (TarrayD{0, 4, 6, 4, 1}));
}

} // namespace
