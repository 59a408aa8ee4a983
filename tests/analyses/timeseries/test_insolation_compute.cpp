#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "analyses/timeseries/insolation.h"
#include "analyses/timeseries/orbital.h"
#include "tests/analyses/timeseries/orbitalfile.h"

namespace {

constexpr double pi = 3.141592653589793, deg = pi / 180;
constexpr double e0 = Tsyntheticorbit::e0, eps0 = Tsyntheticorbit::eps0, pibar0 = Tsyntheticorbit::pibar0;

TEST(InsolationFormulas, EdgeCases) {
    Tinsolation ins;
    const double e = 0.0167, pp = 1.8 + pi, eps = 0.409;
    // Equator at the equinox: S0/(pi rho^2).
    const double rho = (1 - e * e) / (1 + e * std::cos(0.0 - pp));
    EXPECT_NEAR(ins.cwj(0.0, e, pp, eps, 0.0), 1368.0 / (pi * rho * rho), 1e-9);
    // North Pole: S0 sin(delta)/rho^2 in northern summer, 0 in winter.
    const double lsummer = pi / 2, rhos = (1 - e * e) / (1 + e * std::cos(lsummer - pp));
    EXPECT_NEAR(ins.cwj(lsummer, e, pp, eps, pi / 2), 1368.0 * std::sin(eps) / (rhos * rhos), 1e-9);
    EXPECT_EQ(ins.cwj(3 * pi / 2, e, pp, eps, pi / 2), 0.0);
    // The longitude round trip is exact only to first order in e.
    double worst = 0;
    for (int k = 0; k < 360; ++k) {
        const double l = k * deg;
        worst = std::max(worst, std::fabs(Tinsolation::moyvrai(Tinsolation::vraimoy(l, 0.05, 2.0), 0.05, 2.0) - l));
    }
    EXPECT_GT(worst, 1e-3);
    EXPECT_LT(worst, 1e-2);
    EXPECT_DOUBLE_EQ(ins.wam(0.0), 342.0);
    // Month 1 at 80 degrees north lies in polar night.
    EXPECT_EQ(ins.wmcal(1, e0, eps0, pibar0, 80 * deg), 0.0);
    EXPECT_EQ(ins.toomanysteps, 0);
}

// Peer: a NumPy transcription of the formulas, the monthly mean by scipy.integrate.quad
// (epsrel 1e-12).
TEST(InsolationFormulas, MatchNumpyTranscription) {
    Tinsolation ins;
    EXPECT_NEAR(ins.wjour(90, e0, eps0, pibar0, 65 * deg), 480.3949081787503, 1e-9);
    EXPECT_NEAR(ins.wjour(200, e0, eps0, pibar0, -30 * deg), 423.27897047334284, 1e-9);
    EXPECT_NEAR(ins.wjcal(90, e0, eps0, pibar0, 65 * deg), 480.3677750500029, 1e-9);
    EXPECT_NEAR(ins.wjcal(300, 0.05, 0.42, 4.0, 10 * deg), 348.5478246790667, 1e-9);
    const struct {
        int month;
        double e, eps, pibar, phi, w;
    } months[] = {{1, e0, eps0, pibar0, 0.0, 415.8628057795138},
                  {7, e0, eps0, pibar0, 65 * deg, 465.78825349879867},
                  {5, e0, eps0, pibar0, 75 * deg, 361.3433187126529},
                  {2, 0.05, 0.42, 4.0, -40 * deg, 455.3660130727931}};
    for (const auto& m : months)
        // Romberg stops at an error estimate of 1e-6; the kink where polar day begins costs more.
        EXPECT_NEAR(ins.wmcal(m.month, m.e, m.eps, m.pibar, m.phi), m.w, 5e-6 * m.w) << m.month;
}

class OrbitalReaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        path = writeorbitalfile(*dir, "orbit.txt", 3200);
    }
    static void TearDownTestSuite() { delete dir; }
    static inline QTemporaryDir* dir = nullptr;
    static inline std::string path;
    Torbitalreader reader;

    // Writes a copy of the file with line `lineno` replaced (or the file cut before it when
    // `text` is null).
    std::string damaged(int lineno, const char* text) {
        std::ifstream in(path);
        const std::string out = QDir(dir->path()).filePath(QStringLiteral("damaged.txt")).toStdString();
        std::ofstream o(out);
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            if (n == lineno && !text)
                break;
            o << (n == lineno ? std::string(text) : line) << '\n';
        }
        return out;
    }
};

TEST_F(OrbitalReaderTest, LoadsTheBlocksARequestNeeds) {
    ASSERT_EQ(reader.transbin(path, -2, 0), "");
    EXPECT_EQ(reader.numbinfile(), 23);
    EXPECT_EQ(reader.at(1, 1, 1), -2099.0);
    EXPECT_EQ(reader.at(21, 1, 100), 0.0);
    EXPECT_EQ(reader.at(22, 1, 1), 0.0);
    EXPECT_EQ(reader.at(22, 1, 3), 2.0);
    EXPECT_EQ(reader.ddate_pas, 1000.0);
    EXPECT_EQ(reader.at(23, 1, 1), -2.0);
    EXPECT_EQ(reader.linesread, 2100);
    // The same stretch again reads nothing.
    ASSERT_EQ(reader.transbin(path, -2, 0), "");
    EXPECT_EQ(reader.linesread, 2100);

    Torbitalreader past;
    ASSERT_EQ(past.transbin(path, -3, -1), "");
    EXPECT_EQ(past.numbinfile(), 23); // blocks -31 .. -10
    EXPECT_EQ(past.at(1, 1, 1), -3099.0);
    EXPECT_EQ(past.at(22, 1, 100), -900.0);
    EXPECT_EQ(past.linesread, 1 + 2200); // the first record is checked, 899 more lines skipped

    Torbitalreader older;
    ASSERT_EQ(older.transbin(path, -2.5, 0), "");
    EXPECT_EQ(older.at(1, 1, 1), -2599.0);
}

TEST_F(OrbitalReaderTest, InterpolatesTheElements) {
    ASSERT_EQ(reader.transbin(path, -2, 0), "");
    reader.ddate_itdebut = -2099;
    reader.resettelor();
    double el[4];
    reader.telor(el, -1234000.0); // a record time gives its record
    EXPECT_EQ(el[0], Tsyntheticorbit::ecc(-1234));
    EXPECT_EQ(el[1], Tsyntheticorbit::obl(-1234));
    EXPECT_NEAR(std::atan2(el[3], el[2]), std::remainder(Tsyntheticorbit::peri(-1234), 2 * pi), 1e-15);
    for (const double t : {-1234567.0, -1999999.5, -4500.0}) {
        reader.telor(el, t);
        EXPECT_NEAR(el[0], Tsyntheticorbit::ecc(t / 1000), 1e-9) << t;
        EXPECT_NEAR(el[1], Tsyntheticorbit::obl(t / 1000), 1e-9) << t;
    }
    // Near the present the nodes include the built-in records 1 and 2 kyr, which do not follow the
    // synthetic curves, and both copies of the record t = 0: still close and finite.
    for (const double t : {-1500.0, -700.0, -0.25}) {
        reader.telor(el, t);
        EXPECT_NEAR(el[0], Tsyntheticorbit::ecc(t / 1000), 1e-4) << t;
        EXPECT_NEAR(el[1], Tsyntheticorbit::obl(t / 1000), 1e-3) << t;
    }
    EXPECT_GT(reader.cachecopies, 0);
    // No time a request may ask for (t <= 0) reads a future record that does not exist.
    reader.resettelor();
    for (double t = -5000; t <= 0; t += 1)
        reader.telor(el, t);
    reader.telor(el, 0.0);
    EXPECT_EQ(reader.futurereads, 0);
    EXPECT_EQ(el[0], e0);
    EXPECT_TRUE(std::isfinite(el[0]));
}

TEST_F(OrbitalReaderTest, DamagedFilesStopWithAMessageAndKeepTheTable) {
    ASSERT_EQ(reader.transbin(path, -1, 0), "");
    const int kept = reader.numbinfile();
    const struct {
        int line;
        const char* text;
        const char* message;
    } cases[] = {
        {500, "-498 0.01 0.4", "Orbital file line 500: four numbers expected"},
        {500, "-498 0.01 0.4 1.0 7", "Orbital file line 500: four numbers expected"},
        {2, "1 0.01 0.4 1.0", "Orbital file line 2: time should be 0 kyr"},
        {700, "-699 0.01 0.4 1.0", "Orbital file line 700: time should be -698 kyr"},
        {1200, nullptr, "Orbital file ends at line 1199, before the records needed"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reader.transbin(damaged(c.line, c.text), -1.2, 0), c.message);
        EXPECT_EQ(reader.numbinfile(), kept);
        EXPECT_EQ(reader.at(kept, 1, 1), -1.0);
    }
    EXPECT_EQ(reader.transbin("", -1.5, 0), "La04 orbital file not found");
    EXPECT_EQ(reader.transbin(path + ".missing", -1.5, 0), "La04 orbital file not found");
}

TEST_F(OrbitalReaderTest, SeriesRowsAndMeans) {
    ASSERT_EQ(reader.transbin(path, -2, 0), "");
    Tinsolrequest request;
    Tinsolseries s = insolationseries(reader, request);
    ASSERT_EQ(s.w.size(), 2001u);
    EXPECT_EQ(s.kyr.front(), -2000.0);
    EXPECT_EQ(s.kyr.back(), 0.0);
    // The last row uses the present elements.
    Tinsolation ins;
    EXPECT_DOUBLE_EQ(s.w.back(), ins.wmcal(1, e0, eps0, pibar0, 0.0));
    request.step = 3000;
    s = insolationseries(reader, request);
    ASSERT_EQ(s.w.size(), 667u);
    EXPECT_EQ(s.kyr.back(), -2.0);
    // The mean annual insolation does not depend on latitude.
    request.kind = Tinsolkind::annual;
    const Tinsolseries equator = insolationseries(reader, request);
    request.phi = 60 * deg;
    EXPECT_EQ(insolationseries(reader, request).w, equator.w);
}

} // namespace
