/*
 * Checks the multitaper spectrum chain from the inside out: eigenvalues and eigenvectors of
 * symmetric tridiagonal matrices, the tapers with their sums and concentration ratios, the packed
 * transform, and the final spectra with degrees of freedom and F values. The spectrum tests go
 * through runspectrum, which must call multitap before domtapspec because the second reads the
 * ratios, tapers and sums filled by the first. Index bases differ between arrays: ratios and
 * spectra start at entry 1, while the series, tapers and taper sums start at 0. The fixture
 * collects library messages, so a test can count them or require silence.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "numlib/messages.h"
#include "numlib/multitaper.h"

namespace {

class MultitaperTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambda captures this, so the old handler has to be back before the fixture is
        // destroyed; otherwise a later message would write into a dead vector.
        old = setnlmessagehandler([this](const std::string& s) { messages.push_back(s); });
    }
    void TearDown() override { setnlmessagehandler(old); }
    std::vector<std::string> messages;
    TnlMessageHandler old;
};

// Everything the spectrum routine needs for one series.
struct Spectrum {
    // Position i of taper k (both from 0) is tapers[k * n + i], and its sum is tapsum[k], but its
    // ratio is lam[k + 1].
    TarrayD lam, tapers, tapsum, spec, dof, fvalues;
};

// x_j = sin(2π·0.1j) + 0.5·cos(2π·0.23j) + 0.3·sin(0.37j²), j = 0..99.
TarrayD testseries() {
    // The quadratic phase spreads power between the two sine lines without a random generator, so
    // the series can be recomputed exactly from the formula.
    TarrayD x(100);
    for (int j = 0; j < 100; ++j)
        x[j] = std::sin(2 * std::numbers::pi * 0.1 * j) + 0.5 * std::cos(2 * std::numbers::pi * 0.23 * j) +
               0.3 * std::sin(0.37 * j * j);
    return x;
}

Spectrum runspectrum(const TarrayD& x, int K, int weighting, int normalisation = 1, double dt = 1.0, int L = 256) {
    const int n = static_cast<int>(x.size());
    Spectrum s;
    s.lam.assign(K + 1, 0.0);
    s.tapers.assign(static_cast<size_t>(n) * K + 1, 0.0);
    s.tapsum.assign(K + 1, 0.0);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(multitap(n, K, s.lam, s.tapers, s.tapsum, 3.0), 1);
    // A real series has L/2 + 1 distinct frequencies: L = 256 gives 129, held in entries 1 to 129
    // of arrays of 130.
    const int M = L / 2 + 1;
    // A spectrum, a degree of freedom or an F ratio cannot be negative, so -7 marks entries that
    // domtapspec did not write.
    s.spec.assign(M + 1, -7.0);
    s.dof.assign(M + 1, -7.0);
    s.fvalues.assign(M + 1, -7.0);
    domtapspec(x, n, weighting, K, normalisation, s.spec, dt, 3.0, s.dof, s.fvalues, s.lam, s.tapers, s.tapsum, L, n);
    return s;
}

// Frequencies compared with the reference (index i, entry i + 1 of the results).
const int freqs[8] = {0, 1, 13, 26, 40, 59, 100, 128};

} // namespace

TEST_F(MultitaperTest, TridiagonalEigenpairsOfSplitMatrix) {
    // Blocks [2 1; 1 2], [0 1 0; 1 0 1; 0 1 0] and [7]: eigenvalues -√2, 0, 1, √2, 3, 7.
    const int n = 6;
    const TarrayD d = {0, 2, 2, 0, 0, 0, 7};
    // e[i] couples rows i - 1 and i, and e[1] is not a matrix element. The zeros at e[3] and e[6]
    // split the matrix into rows 1-2, 3-5 and 6.
    const TarrayD e = {0, 0, 1, 0, 1, 1, 0};
    TarrayD e2(n + 1);
    for (int i = 1; i <= n; ++i)
        e2[i] = e[i] * e[i];
    TarrayD w(n + 1), rv1(n + 1), rv2(n + 1), rv3(n + 1), rv4(n + 1), rv5(n + 1), rv6(n + 1);
    TarrayI ind(n + 1);
    double eps1 = 0.0;
    double lb = 0.0;
    double ub = 0.0;
    int ierr = 99;
    jtridib(n, eps1, d, e, e2, lb, ub, 1, n, w, ind, ierr, rv4, rv5);
    EXPECT_EQ(ierr, 0);
    const double r2 = std::sqrt(2.0);
    const double values[6] = {-r2, 0, 1, r2, 3, 7};
    // The eigenvalues come back ascending across the whole matrix, and ind tells which block each
    // belongs to: 1 and 3 come from block 1, -√2, 0 and √2 from block 2, 7 from block 3.
    const int tags[6] = {2, 2, 1, 2, 1, 3};
    for (int r = 1; r <= n; ++r) {
        EXPECT_NEAR(w[r], values[r - 1], 1e-13) << r;
        EXPECT_EQ(ind[r], tags[r - 1]) << r;
    }
    // The -1 fill shows whether the components outside a vector's own block are set to zero: four
    // leftovers beside a unit vector of block 1 would give a squared length of 5.
    TarrayD z(n * n, -1.0);
    // Takes w and ind just as jtridib left them; the block tags tell it which rows each vector
    // lives on.
    jtinvit(n, n, d, e, e2, n, w, ind, z, ierr, rv1, rv2, rv3, rv4, rv6);
    EXPECT_EQ(ierr, 0);
    const double h = 0.5;
    const double s = 1 / r2;
    const double vectors[6][6] = {{0, 0, h, -s, h, 0}, {0, 0, s, 0, -s, 0}, {s, -s, 0, 0, 0, 0},
                                  {0, 0, h, s, h, 0},  {s, s, 0, 0, 0, 0},  {0, 0, 0, 0, 0, 1}};
    for (int r = 1; r <= n; ++r) {
        // unit length and parallel to the exact vector (sign is free)
        double dot = 0.0;
        double len = 0.0;
        for (int i = 0; i < n; ++i) {
            dot += z[(r - 1) * n + i] * vectors[r - 1][i];
            len += z[(r - 1) * n + i] * z[(r - 1) * n + i];
        }
        EXPECT_NEAR(len, 1.0, 1e-12) << r;
        EXPECT_NEAR(std::fabs(dot), 1.0, 1e-12) << r;
    }
}

TEST_F(MultitaperTest, TridibSelectsAnInnerRange) {
    // d = 2, e = -1, n = 6: eigenvalues 2 - 2cos(kπ/7); ask for k = 2, 3, 4.
    const int n = 6;
    TarrayD d(n + 1, 2.0), e(n + 1, -1.0), e2(n + 1, 1.0), w(4), rv4(n + 1), rv5(n + 1);
    TarrayI ind(4);
    double eps1 = 1e-13;
    double lb = 0.0;
    double ub = 0.0;
    int ierr = 99;
    // The arguments 2, 3 mean start at the second smallest eigenvalue and return three, so w and
    // ind need entries 1 to 3 only.
    jtridib(n, eps1, d, e, e2, lb, ub, 2, 3, w, ind, ierr, rv4, rv5);
    EXPECT_EQ(ierr, 0);
    for (int r = 1; r <= 3; ++r)
        EXPECT_NEAR(w[r], 2 - 2 * std::cos((r + 1) * std::numbers::pi / 7), 1e-12) << r;
    // The returned bounds must enclose just the chosen eigenvalues. Those are about 0.753, 1.555
    // and 2.445, with neighbours 0.198 and 3.247, so lb lies between 0.198 and 0.753 and ub
    // between 2.445 and 3.247.
    EXPECT_LT(lb, w[1]);
    EXPECT_GT(lb, 2 - 2 * std::cos(std::numbers::pi / 7));
    EXPECT_GT(ub, w[3]);
    EXPECT_LT(ub, 2 - 2 * std::cos(5 * std::numbers::pi / 7));
}

TEST_F(MultitaperTest, TapersMatchScipyDpssWithUnitRms) {
    const int n = 64;
    const int K = 4;
    TarrayD lam(K + 1), tapers(n * K + 1), tapsum(K + 1);
    EXPECT_EQ(multitap(n, K, lam, tapers, tapsum, 3.0), 1);
    // SciPy 1.10 scipy.signal.windows.dpss(64, 3, 4) · sqrt(64), at positions 0, 1, 5, 20, 31, 32, 63.
    const int pos[7] = {0, 1, 5, 20, 31, 32, 63};
    const double ref[4][7] = {{0.00285155368186989, 0.00632951028055082, 0.0456468998229635, 1.03516341551123,
                               1.83763208409402, 1.83763208409402, 0.0028515536818699},
                              {0.0200579397264291, 0.0388993490640521, 0.201960172006614, 1.59509309614641,
                               0.118914508860939, -0.118914508860944, -0.0200579397264289},
                              {0.0947137657775033, 0.158942109120121, 0.573193235797015, 0.953202189445351,
                               -1.22684551923218, -1.22684551923218, 0.0947137657775028},
                              {0.339322262900051, 0.488363216109294, 1.16266561393727, -0.467359974873942,
                               -0.130874929045123, 0.130874929045116, -0.339322262900051}};
    // Tapers 1 and 3 are antisymmetric about the middle, so their values cancel and the sums are
    // zero.
    const double refsum[4] = {48.125704281626476, 0.0, 32.192767418108744, 0.0};
    for (int k = 0; k < K; ++k) {
        double sq = 0.0;
        for (int i = 0; i < n; ++i)
            sq += tapers[k * n + i] * tapers[k * n + i];
        // The squares sum to n, not to 1, which is why the SciPy values are multiplied by sqrt(64)
        // = 8.
        EXPECT_NEAR(sq / n, 1.0, 1e-12) << k;
        // The sign of an eigenvector is free: align on the largest reference value.
        const double sign = tapers[k * n + 5] * ref[k][2] > 0 ? 1.0 : -1.0;
        // Inverse iteration on eigenvalues bisected to ~1e-12: tapers agree to well below 1e-8.
        for (int p = 0; p < 7; ++p)
            EXPECT_NEAR(sign * tapers[k * n + pos[p]], ref[k][p], 1e-8) << k << " " << pos[p];
        // A flipped taper flips its sum too, so the same sign is applied here.
        EXPECT_NEAR(sign * tapsum[k], refsum[k], 1e-7) << k;
    }
}

TEST_F(MultitaperTest, ConcentrationRatiosAreSlepiansAsymptoticValues) {
    const int n = 100;
    const int K = 5;
    TarrayD lam(K + 1), tapers(n * K + 1), tapsum(K + 1);
    multitap(n, K, lam, tapers, tapsum, 3.0);
    // Slepian's asymptotic formulas evaluated independently in Python (NumPy 1.24); they are not
    // the true ratios (SciPy's dpss gives 0.99999996, …), by design.
    const double ref[5] = {0.999999858253492, 0.99998931256509, 0.999597093196023, 0.989873847556348,
                           0.933992008695196};
    for (int k = 1; k <= K; ++k)
        EXPECT_NEAR(lam[k], ref[k - 1], 1e-13) << k;
}

TEST_F(MultitaperTest, SpectraMatchIndependentReference) {
    // Reference: the same estimator written in Python with SciPy 1.10 dpss tapers (scaled to RMS 1),
    // numpy.fft.rfft and the asymptotic ratios; tapers agree to ~1e-11, so 1e-7 relative suffices.
    struct Case {
        const char* name;
        int K, weighting;
        double spec[8], dof[8], F[8];
        // False for the single taper, whose empty braces fill the F reference with zeros that are
        // not meant for comparison. The two K=4 cases share their F values, since the weighting
        // does not enter them.
        bool checkF;
    };
    const Case cases[] = {
        {"adaptive K=4",
         4,
         2,
         {0.000474581500115747, 0.000460342351822222, 0.000738361843190655, 0.0505405679607079, 0.000499502103574336,
          0.0101821235981204, 0.000368113196059148, 0.000203246177640911},
         {7.54360009877194, 7.53137800865454, 7.69467543973078, 8.01591486638303, 7.56358765988539, 7.99481882107301,
          7.43413140624455, 7.11266015127104},
         {8.63783857571796, 5.54364317792289, 2.96834896419305, 32.4052277657023, 0.0992871574095562, 144.651647122592,
          0.201282089989986, 0.532485459107426},
         true},
        {"high resolution K=4",
         4,
         1,
         {0.021253050341101, 0.0208413406855937, 0.0269296620227658, 0.225070643375805, 0.0224510097527325,
          0.100879043821566, 0.019125561459913, 0.0144640724720321},
         {3, 3, 3, 3, 3, 3, 3, 3},
         {8.63783857571796, 5.54364317792289, 2.96834896419305, 32.4052277657023, 0.0992871574095562, 144.651647122592,
          0.201282089989986, 0.532485459107426},
         true},
        // One taper: the first guess reads the (zero) second eigenspectrum; the estimate is p_0.
        {"adaptive K=1",
         1,
         2,
         {0.00151212428925002, 0.00137654603962966, 0.000705921789213035, 0.137394756678725, 0.000117453576083912,
          0.0318108471777642, 7.66384126501858e-05, 7.26706396490429e-06},
         {2, 2, 2, 2, 2, 2, 2, 2},
         {},
         false},
    };
    const TarrayD x = testseries();
    for (const Case& c : cases) {
        // The vector belongs to the fixture and would otherwise carry messages from one case into
        // the next.
        messages.clear();
        const Spectrum s = runspectrum(x, c.K, c.weighting);
        EXPECT_TRUE(messages.empty()) << c.name;
        EXPECT_EQ(s.spec[0], -7.0) << c.name; // entry 0 is not used
        for (int q = 0; q < 8; ++q) {
            // Index f stands for the frequency f/256: 26 (0.1016) and 59 (0.2305) sit next to the
            // lines at 0.1 and 0.23, hence the two large F values there.
            const int i = freqs[q] + 1;
            // The tolerance is relative because the reference values span several powers of ten; a
            // fixed one would be meaningless for the smallest.
            EXPECT_NEAR(s.spec[i], c.spec[q], 1e-7 * c.spec[q]) << c.name << " f" << freqs[q];
            EXPECT_NEAR(s.dof[i], c.dof[q], 1e-7 * c.dof[q]) << c.name << " f" << freqs[q];
            if (c.checkF) {
                EXPECT_NEAR(s.fvalues[i], c.F[q], 1e-6 * c.F[q]) << c.name << " f" << freqs[q];
            }
        }
    }
}

TEST_F(MultitaperTest, NormalisationCodesScaleTheHighResolutionAmplitude) {
    // The amplitude is proportional to 1/A: A = n (1), 1/dt (2), sqrt(n) (3), 1 (others).
    const TarrayD x = testseries();
    const Spectrum base = runspectrum(x, 3, 1, 1);
    struct Case {
        int code;
        double dt, ratio;
    };
    // With n = 100 the base run has A = 100, so the ratio is 100/A: code 2 with dt = 0.5 has A = 2
    // and gives 50, code 3 has A = 10 and gives 10, and the codes 0 and 9 have A = 1 and give 100.
    const Case cases[] = {{0, 1.0, 100.0}, {2, 0.5, 50.0}, {3, 1.0, 10.0}, {9, 1.0, 100.0}};
    for (const Case& c : cases) {
        const Spectrum s = runspectrum(x, 3, 1, c.code, c.dt);
        for (int i = 1; i <= 129; i += 16)
            EXPECT_NEAR(s.spec[i] / base.spec[i], c.ratio, 1e-12 * c.ratio) << c.code << " " << i;
    }
}

TEST_F(MultitaperTest, ZeroSeries) {
    const TarrayD x(100, 0.0);
    // High resolution: one message per frequency, the non-positive sum kept as it is.
    Spectrum s = runspectrum(x, 3, 1);
    // 256/2 + 1 = 129 frequencies. The assertion is fatal, so a wrong count stops the test before
    // the texts are compared.
    ASSERT_EQ(messages.size(), 129u);
    for (const std::string& m : messages)
        EXPECT_EQ(m, "sqrt problem in hires");
    for (int i = 1; i <= 129; ++i) {
        EXPECT_EQ(s.spec[i], 0.0);
        // High resolution reports K - 1 degrees of freedom whatever the data: 2 for three tapers
        // here, 3 in the K=4 reference case.
        EXPECT_EQ(s.dof[i], 2.0);
    }
    // Adaptive: nothing to weight; a zero spectrum without degrees of freedom.
    messages.clear();
    s = runspectrum(x, 3, 2);
    EXPECT_TRUE(messages.empty());
    for (int i = 1; i <= 129; ++i) {
        EXPECT_EQ(s.spec[i], 0.0);
        EXPECT_EQ(s.dof[i], 0.0);
    }
}

TEST_F(MultitaperTest, BadTransformLengthOrWeightingLeavesResultsUntouched) {
    const TarrayD x = testseries();
    struct Case {
        const char* name;
        int weighting, L;
        // Expected number of messages: a bad length is reported once, an unknown weighting is
        // ignored silently.
        size_t messages;
    };
    const Case cases[] = {
        {"length not a power of 2", 2, 200, 1},
        {"length below the series", 2, 64, 1},
        {"unknown weighting", 3, 256, 0},
    };
    for (const Case& c : cases) {
        messages.clear();
        // Only domtapspec receives the length and the weighting, so multitap still succeeds inside
        // the helper and the refusal comes from the spectrum step.
        const Spectrum s = runspectrum(x, 3, c.weighting, 1, 1.0, c.L);
        EXPECT_EQ(messages.size(), c.messages) << c.name;
        // Starts at entry 0 to cover the whole array, whose size follows L: 102 entries for 200,
        // 34 for 64.
        for (size_t i = 0; i < s.spec.size(); ++i) {
            EXPECT_EQ(s.spec[i], -7.0) << c.name;
            EXPECT_EQ(s.dof[i], -7.0) << c.name;
            EXPECT_EQ(s.fvalues[i], -7.0) << c.name;
        }
    }
}

TEST_F(MultitaperTest, MtgetspecPacksTheZeroPaddedTransform) {
    // 1, 2, 3 padded to 8: F_k = 1 + 2 e^{iπk/4} + 3 e^{iπk/2}.
    const TarrayD series = {1, 2, 3};
    // One entry longer than the transform; the last 5.0 is a guard that must survive.
    TarrayD r(9, 5.0);
    mtgetspec(series, 3, 8, r);
    EXPECT_NEAR(r[0], 6.0, 1e-14);
    // The transforms at zero and at the highest frequency are both real, so r[1] is free to hold
    // the latter, the alternating sum 1 - 2 + 3 = 2.
    EXPECT_NEAR(r[1], 1 - 2 + 3, 1e-14);
    // Real and imaginary parts follow in pairs: k = 2 gives 1 + 0 - 3 = -2 in r[4] and 2 + 0 = 2
    // in r[5]. The exponent is positive, so the imaginary parts have the opposite sign to
    // numpy.fft.
    for (int k = 1; k < 4; ++k) {
        EXPECT_NEAR(r[2 * k], 1 + 2 * std::cos(std::numbers::pi * k / 4) + 3 * std::cos(std::numbers::pi * k / 2),
                    1e-14)
            << k;
        EXPECT_NEAR(r[2 * k + 1], 2 * std::sin(std::numbers::pi * k / 4) + 3 * std::sin(std::numbers::pi * k / 2),
                    1e-14)
            << k;
    }
    EXPECT_EQ(r[8], 5.0);
}
