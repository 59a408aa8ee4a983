// Landmark tools: Procrustes fitting in 2D and 3D, Bookstein coordinates, the rotation and flip of a
// landmark set, and their windows and command on the main grid.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>

#include "app/landmarks.h"
#include "app/landtransUnit.h"
#include "app/maingrid.h"
#include "app/mainUnit.h"
#include "app/procrustesUnit.h"
#include "platform/forms.h"
#include "tests/support/gridwindowtest.h"

namespace {

// A matrix from rows of values (used from index 1).
TarrayDD matrix(const std::vector<std::vector<double>>& rows) {
    // The first row sets the width for the whole matrix, so rows must not be empty and no later
    // row may be longer than the first.
    TarrayDD a = makematrix(static_cast<int>(rows.size()), static_cast<int>(rows.front().size()));
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < rows[i].size(); ++j)
            a[i + 1][j + 1] = rows[i][j];
    return a;
}

// Row i of a as a flat configuration.
std::vector<double> config(const TarrayDD& a, int i) {
    // Skips the unused index 0, so the result counts from 0 and coordinate ax of landmark l sits
    // at l * d + ax.
    return {a[static_cast<size_t>(i)].begin() + 1, a[static_cast<size_t>(i)].end()};
}

// Square root of the summed squared distances of the landmarks from their centroid. For the
// rectangle (0,0), (2,0), (2,1), (0,1) the centroid is (1, 0.5), each corner adds 1.25, and the
// size is √5.
double centroidsize(const std::vector<double>& c, int d) {
    const size_t k = c.size() / static_cast<size_t>(d);
    double s = 0.0;
    for (int ax = 0; ax < d; ++ax) {
        double m = 0.0;
        for (size_t l = 0; l < k; ++l)
            m += c[l * static_cast<size_t>(d) + static_cast<size_t>(ax)];
        m /= static_cast<double>(k);
        for (size_t l = 0; l < k; ++l) {
            const double v = c[l * static_cast<size_t>(d) + static_cast<size_t>(ax)] - m;
            s += v * v;
        }
    }
    return std::sqrt(s);
}

// Specimen 2 = specimen 1 turned by angle, scaled by s and moved (2D), optionally mirrored.
std::vector<std::vector<double>> similar2d(const std::vector<double>& base, double angle, double s, bool mirror) {
    std::vector<double> other(base.size());
    const double c = std::cos(angle), sn = std::sin(angle);
    for (size_t l = 0; l < base.size() / 2; ++l) {
        // The mirror negates x before the turn, so the copy differs from the base by a reflection
        // that no rotation alone can undo.
        const double x = mirror ? -base[2 * l] : base[2 * l], y = base[2 * l + 1];
        other[2 * l] = s * (c * x - sn * y) + 5.0;
        other[2 * l + 1] = s * (sn * x + c * y) - 3.0;
    }
    return {base, other};
}

// The largest difference between two sets of configurations after one orthogonal transform common
// to the whole set (found by fitting the pooled landmarks of a onto those of b), each specimen first
// scaled to centroid size 1.
double commondifference(const TarrayDD& a, const TarrayDD& b, int n, int m, int d) {
    // Pooling the landmarks of all specimens allows just one transform for the whole set. Fitting
    // each specimen by itself would hide specimens that are turned wrongly relative to each other.
    std::vector<double> pa, pb;
    for (int i = 1; i <= n; ++i) {
        std::vector<double> ca = config(a, i), cb = config(b, i);
        const double sa = centroidsize(ca, d), sb = centroidsize(cb, d);
        for (int j = 0; j < m; ++j) {
            // Dividing by its own size makes results with kept size comparable with results of
            // size 1. Nothing is centred here, so both sets should come in centred.
            pa.push_back(ca[static_cast<size_t>(j)] / sa);
            pb.push_back(cb[static_cast<size_t>(j)] / sb);
        }
    }
    // The comparison below reads pa again after this call, so it relies on the fit leaving the
    // transformed landmarks in pa.
    EXPECT_TRUE(orthogonalfit(pa, pb, d));
    double worst = 0.0;
    for (size_t j = 0; j < pa.size(); ++j)
        worst = std::max(worst, std::fabs(pa[j] - pb[j]));
    return worst;
}

const std::vector<std::vector<double>> peerset2d = {
    {0, 0, 2, 0.1, 2.2, 1.9, 0.9, 3.1, -0.2, 1.8},
    {1, 1, 3.1, 1.3, 3.0, 3.2, 1.7, 4.0, 0.9, 2.7},
    {0.3, -0.2, 2.5, 0.2, 2.4, 2.3, 1.1, 3.3, 0.1, 2.2},
    {-1, 0.5, 1.2, 0.3, 1.5, 2.6, 0.2, 3.4, -1.3, 2.0},
};

// The significant digits of a written number.
int significantdigits(QString text) {
    // The exponent goes first and the point before the leading zeros, so zeros after the point are
    // dropped too: "-0.050" becomes "0050", then "50", which counts as 2. Trailing zeros count,
    // and a plain zero gives 0.
    text = text.section('E', 0, 0);
    text.remove('-');
    text.remove('.');
    while (text.startsWith('0'))
        text.remove(0, 1);
    return static_cast<int>(text.size());
}

// ---- Procrustes ------------------------------------------------------------------------------

TEST(Procrustes, RefusesBadSelectionsAndLeavesTheValues) {
    struct Case {
        int n, m, dims;
        Tprocrustesstatus status;
    };
    // The size check comes before the column check: three columns in 2D are also an odd number,
    // yet the status is TooSmall. Four columns in 3D pass the minimum but are no multiple of 3, so
    // they give WrongColumns.
    const Case cases[] = {
        {1, 6, 2, Tprocrustesstatus::TooSmall},     {2, 3, 2, Tprocrustesstatus::TooSmall},
        {2, 5, 2, Tprocrustesstatus::WrongColumns}, {2, 4, 3, Tprocrustesstatus::WrongColumns},
        {2, 5, 3, Tprocrustesstatus::WrongColumns}, {3, 6, 2, Tprocrustesstatus::Done},
        {3, 6, 3, Tprocrustesstatus::Done},
    };
    for (const Case& c : cases) {
        TarrayDD a = makematrix(c.n, c.m);
        for (int i = 1; i <= c.n; ++i)
            for (int j = 1; j <= c.m; ++j)
                a[static_cast<size_t>(i)][static_cast<size_t>(j)] = std::sin(3.0 * i + 1.7 * j) + 0.1 * j;
        // A refused fit must leave every cell as it was, so the whole matrix is compared with this
        // copy.
        const TarrayDD before = a;
        TarrayD cs;
        Tprocrustesoptions o;
        o.dims = c.dims;
        EXPECT_EQ(procrustesfit(a, c.n, c.m, o, cs), c.status) << c.n << " " << c.m << " " << c.dims;
        if (c.status != Tprocrustesstatus::Done) {
            EXPECT_EQ(a, before);
        }
    }
    EXPECT_EQ(procrustesmessage(Tprocrustesstatus::TooSmall), "At least 2 rows and 4 columns required");
    EXPECT_EQ(procrustesmessage(Tprocrustesstatus::WrongColumns), "Wrong number of columns");

    // A missing cell, and a specimen whose landmarks all coincide, in either dimension.
    for (int dims : {2, 3}) {
        Tprocrustesoptions o;
        o.dims = dims;
        TarrayD cs;
        // Six columns divide by both 2 and 3, so the same rows serve as three 2D or two 3D
        // landmarks. In 3D the first row is the point (0, 0, 1) twice, so this also shows that a
        // missing cell is reported ahead of zero variance.
        TarrayDD missing = matrix({{0, 0, 1, 0, 0, 1}, {0, 0, 2, 0, MISSING, 2}});
        EXPECT_EQ(procrustesfit(missing, 2, 6, o, cs), Tprocrustesstatus::Missing);
        EXPECT_EQ(missing[2][5], MISSING);
        // The second specimen has the same point throughout in both dimensions, so its centroid
        // size is 0 and it can't be scaled to size 1.
        TarrayDD same = matrix({{0, 0, 1, 0, 0, 1}, {4, 4, 4, 4, 4, 4}});
        EXPECT_EQ(procrustesfit(same, 2, 6, o, cs), Tprocrustesstatus::ZeroVariance);
        EXPECT_EQ(same[2][1], 4.0);
    }
    EXPECT_EQ(procrustesmessage(Tprocrustesstatus::Missing), "Missing values not supported");
    EXPECT_EQ(procrustesmessage(Tprocrustesstatus::ZeroVariance), "Zero variance in column");
}

TEST(Procrustes, SimilarSpecimensEndIdenticalAndMirrorsAreReflected) {
    const std::vector<double> base = {0, 0, 2, 0.3, 2.5, 2, 0.4, 2.8};
    for (bool mirror : {false, true}) {
        TarrayDD a = matrix(similar2d(base, 0.7, 2.5, mirror));
        TarrayD cs;
        Tprocrustesoptions o;
        o.majoraxis = false;
        ASSERT_EQ(procrustesfit(a, 2, 8, o, cs), Tprocrustesstatus::Done);
        for (int j = 1; j <= 8; ++j)
            EXPECT_NEAR(a[1][j], a[2][j], 1e-12) << mirror << " " << j;
        // The sizes handed back are those of the input, so the copy's scale of 2.5 survives here
        // although the fitted shapes are equal. Turning, mirroring and moving do not affect it.
        EXPECT_NEAR(cs[2], 2.5 * cs[1], 1e-12);
    }
    // 3D: a turned, scaled and moved copy; both end at centroid size 1.
    const std::vector<double> b3 = {0, 0, 0, 1, 0.2, 0.1, 0.3, 1.4, 0, 0.2, 0.1, 1.1};
    // The copy is turned by 0.5 radians in the x-z plane, with y left out of the rotation, then
    // tripled and shifted by (1, -2, 4).
    const double c = std::cos(0.5), s = std::sin(0.5);
    std::vector<double> o3(b3.size());
    for (size_t l = 0; l < 4; ++l) {
        const double x = b3[3 * l], y = b3[3 * l + 1], z = b3[3 * l + 2];
        o3[3 * l] = 3 * (c * x - s * z) + 1;
        o3[3 * l + 1] = 3 * y - 2;
        o3[3 * l + 2] = 3 * (s * x + c * z) + 4;
    }
    TarrayDD a = matrix({b3, o3});
    TarrayD cs;
    Tprocrustesoptions o;
    o.dims = 3;
    ASSERT_EQ(procrustesfit(a, 2, 12, o, cs), Tprocrustesstatus::Done);
    for (int j = 1; j <= 12; ++j)
        EXPECT_NEAR(a[1][j], a[2][j], 1e-9) << j;
    EXPECT_NEAR(centroidsize(config(a, 1), 3), 1.0, 1e-9);
    EXPECT_NEAR(centroidsize(config(a, 2), 3), 1.0, 1e-9);
}

TEST(Procrustes, KeepSizeAndMajorAxis) {
    for (int dims : {2, 3}) {
        // Five landmarks in 2D and four in 3D, so the column count is a multiple of the dimension
        // in both runs.
        const int m = dims == 2 ? 10 : 12;
        TarrayDD a = makematrix(5, m);
        for (int i = 1; i <= 5; ++i)
            for (int j = 1; j <= m; ++j)
                a[static_cast<size_t>(i)][static_cast<size_t>(j)] = std::cos(1.3 * i * j) + j % dims + 0.3 * i;
        Tprocrustesoptions o;
        o.dims = dims;
        // Three copies of the same input, one for each option set, because the fit overwrites its
        // matrix. The untouched a stays the reference for the original sizes.
        TarrayDD keep = a, plain = a, major = a;
        TarrayD cs, cs2;
        o.keepsize = true;
        ASSERT_EQ(procrustesfit(keep, 5, m, o, cs), Tprocrustesstatus::Done);
        for (int i = 1; i <= 5; ++i) {
            // With keepsize on, each fitted specimen must have its input size again, and that same
            // number must be the one reported for it.
            EXPECT_NEAR(centroidsize(config(keep, i), dims), centroidsize(config(a, i), dims), 1e-12);
            EXPECT_NEAR(cs[static_cast<size_t>(i)], centroidsize(config(a, i), dims), 1e-12);
            for (int ax = 0; ax < dims; ++ax) {
                double sum = 0.0;
                // Steps through one axis of one specimen: in 3D with ax = 1 these are columns 2,
                // 5, 8 and 11. A sum of zero means the centroid lies at the origin.
                for (int j = 1 + ax; j <= m; j += dims)
                    sum += keep[static_cast<size_t>(i)][static_cast<size_t>(j)];
                EXPECT_NEAR(sum, 0.0, 1e-12);
            }
        }
        o.keepsize = false;
        o.majoraxis = false;
        ASSERT_EQ(procrustesfit(plain, 5, m, o, cs2), Tprocrustesstatus::Done);
        EXPECT_EQ(cs2, cs); // sizes from before the fit, whatever the options
        o.majoraxis = true;
        ASSERT_EQ(procrustesfit(major, 5, m, o, cs2), Tprocrustesstatus::Done);
        // Turning to the major axis must act on the whole set alike, so one common transform has
        // to bring the two results together. The next check makes sure that the option did change
        // something.
        EXPECT_LT(commondifference(plain, major, 5, m, dims), 1e-12) << dims;
        EXPECT_GT(std::fabs(plain[1][1] - major[1][1]), 1e-6) << dims;
    }
}

TEST(Procrustes, PairwiseSpreadIsTheSumOverPairs) {
    Tconfigs x = {{0, 1, 2, 3, 4, 5}, {1, 1, 0, 2, 5, 5}, {-1, 0, 3, 3, 1, 2}};
    // Direct sum of squared coordinate differences over each unordered pair of specimens. The
    // pairs give 7, 21 and 40 here, so the expected spread is 68.
    double brute = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
        for (size_t j = i + 1; j < x.size(); ++j)
            for (size_t c = 0; c < 6; ++c)
                brute += (x[i][c] - x[j][c]) * (x[i][c] - x[j][c]);
    EXPECT_NEAR(pairwisespread(x), brute, 1e-12);
}

TEST(Procrustes, AgreesWithPeer) {
    // R shapes::procGPA(x, scale = TRUE, reflect = TRUE), each rotated specimen scaled to centroid
    // size 1 (shapes 1.2.7).
    const TarrayDD peer2d = matrix({
        {-0.271094, -0.410548, 0.308923, -0.361791, 0.349288, 0.163082, -0.040188, 0.498874, -0.346930, 0.110384},
        {-0.315812, -0.412886, 0.323974, -0.369789, 0.336658, 0.205201, -0.037182, 0.475656, -0.307637, 0.101817},
        {-0.275062, -0.461477, 0.314543, -0.372120, 0.304374, 0.188472, -0.034322, 0.465253, -0.309533, 0.179872},
        {-0.290041, -0.355082, 0.310029, -0.384470, 0.365455, 0.243906, 0.003133, 0.446541, -0.388576, 0.049105},
    });
    TarrayDD a = matrix(peerset2d);
    TarrayD cs;
    ASSERT_EQ(procrustesfit(a, 4, 10, Tprocrustesoptions{}, cs), Tprocrustesstatus::Done);
    // The orientation of the whole set is free in a Procrustes fit, so values can't be compared
    // cell by cell. What must agree is the shapes and how the specimens lie relative to each
    // other.
    EXPECT_LT(commondifference(a, peer2d, 4, 10, 2), 1e-3);

    const TarrayDD peer3d = matrix({
        {-0.190088, -0.174600, -0.176259, 0.465993, -0.203476, -0.116254, -0.157395, 0.546380, -0.186753, -0.118509,
         -0.168304, 0.479266},
        {-0.168238, -0.147961, -0.208335, 0.518949, -0.183257, -0.216158, -0.138063, 0.419559, -0.118340, -0.212647,
         -0.088341, 0.542832},
        {-0.183947, -0.277287, -0.126477, 0.448312, -0.155211, -0.155884, -0.106164, 0.582047, -0.164269, -0.158201,
         -0.149549, 0.446630},
    });
    TarrayDD b = matrix({{0, 0, 0, 1, 0, 0.1, 0, 1.1, 0, 0.1, 0, 1},
                         {0.2, 0.1, 0, 1.3, 0.2, 0.1, 0.1, 1.0, 0.2, 0, 0.1, 1.2},
                         {0, 0, 0.1, 0.9, 0.1, 0, 0.2, 1.2, 0, 0.1, 0.2, 0.9}});
    Tprocrustesoptions o;
    o.dims = 3;
    ASSERT_EQ(procrustesfit(b, 3, 12, o, cs), Tprocrustesstatus::Done);
    EXPECT_LT(commondifference(b, peer3d, 3, 12, 3), 0.05); // coarse stopping thresholds
}

// ---- Bookstein and the landmark transform ----------------------------------------------------

TEST(Bookstein, CoordinatesAgainstWorkedCaseAndPeer) {
    // The baseline from (1, 1) to (3, 1) has length 2 and goes to (0, 0) and (1, 0). The third
    // landmark lies (1, 1) from the start, which halves to (0.5, 0.5). The seventh column has no
    // partner and keeps its 9.
    TarrayDD a = matrix({{1, 1, 3, 1, 2, 2, 9}});
    EXPECT_EQ(booksteinfit(a, 1, 7), 0);
    const std::vector<double> want = {0, 0, 1, 0, 0.5, 0.5, 9};
    for (int j = 1; j <= 7; ++j)
        EXPECT_DOUBLE_EQ(a[1][j], want[static_cast<size_t>(j - 1)]) << j;

    // R shapes::bookstein2d puts the baseline at (-1/2, 0), (1/2, 0): u here is u there + 1/2.
    const std::vector<std::vector<double>> peer = {
        {0.6446384040, 0.8927680798, 0.0261845387, 1.5236907731, -0.5548628429, 0.9027431421},
        {0.5800000000, 0.8933333333, 0.0266666667, 1.3533333333, -0.4333333333, 0.8000000000},
        {0.6240000000, 0.9320000000, 0.1320000000, 1.4760000000, -0.3960000000, 1.0720000000},
        {0.5409836066, 1.0491803279, -0.0778688525, 1.3565573770, -0.6967213115, 0.6639344262},
    };
    TarrayDD b = matrix(peerset2d);
    EXPECT_EQ(booksteinfit(b, 4, 10), 0);
    for (int i = 1; i <= 4; ++i)
        for (int l = 0; l < 3; ++l) {
            // Columns 1 to 4 hold the baseline, so the free landmarks start at column 5. For l = 1
            // this compares columns 7 and 8 with peer entries 2 and 3. Only u needs the half
            // added, as the baselines differ by a shift along their own direction.
            EXPECT_NEAR(b[static_cast<size_t>(i)][static_cast<size_t>(5 + 2 * l)],
                        peer[static_cast<size_t>(i - 1)][static_cast<size_t>(2 * l)] + 0.5, 1e-9);
            EXPECT_NEAR(b[static_cast<size_t>(i)][static_cast<size_t>(6 + 2 * l)],
                        peer[static_cast<size_t>(i - 1)][static_cast<size_t>(2 * l + 1)], 1e-9);
        }

    // The first two landmarks coincide in the second row, which leaves no baseline to scale by.
    // The return value is that row's number, counted from 1, while 0 stands for success. The valid
    // first row must stay unconverted too.
    TarrayDD bad = matrix({{0, 0, 1, 0, 2, 2}, {1, 1, 1, 1, 2, 2}});
    const TarrayDD before = bad;
    EXPECT_EQ(booksteinfit(bad, 2, 6), 2);
    EXPECT_EQ(bad, before);
}

TEST(LandTransform, RotationsAndFlips) {
    // The x values 1, 4, 3, 0, 2, 5 and the y values 2, 2, 7, 0, 1, 3 both sum to 15 over six
    // landmarks. The one centroid is shared by both specimens, so their positions relative to each
    // other are kept.
    const TarrayDD src = matrix({{1, 2, 4, 2, 3, 7}, {0, 0, 2, 1, 5, 3}});
    auto run = [&](Tlandrotation r, double angle, Tlandflip f) {
        TarrayDD a = src;
        landtransform(a, 2, 6, r, angle, f);
        return a;
    };
    // Even with no rotation and no flip the landmarks are moved to the common centroid, so this
    // result, not src, is the reference for the checks below.
    const TarrayDD centred = run(Tlandrotation::None, 0, Tlandflip::None);
    EXPECT_DOUBLE_EQ(centred[1][1], 1 - 2.5); // cx = cy = 2.5
    EXPECT_DOUBLE_EQ(centred[2][6], 3 - 2.5);
    TarrayDD back = run(Tlandrotation::Minus90, 0, Tlandflip::None);
    // The set is already centred by the first call, so centring again changes nothing and the
    // opposite turns must cancel.
    landtransform(back, 2, 6, Tlandrotation::Plus90, 0, Tlandflip::None);
    const TarrayDD m90 = run(Tlandrotation::Minus90, 0, Tlandflip::None);
    const TarrayDD arb = run(Tlandrotation::Arbitrary, 90, Tlandflip::None);
    // The flip follows the rotation: a half turn gives (-x, -y), and the top-bottom flip then
    // gives (-x, y), the same as a left-right flip alone.
    const TarrayDD tb180 = run(Tlandrotation::Half, 0, Tlandflip::TopBottom);
    const TarrayDD lr0 = run(Tlandrotation::None, 0, Tlandflip::LeftRight);
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 6; ++j) {
            EXPECT_NEAR(back[i][j], centred[i][j], 1e-12);
            EXPECT_NEAR(arb[i][j], m90[i][j], 1e-12);
            EXPECT_DOUBLE_EQ(tb180[i][j], lr0[i][j]);
        }
    // Minus90 maps (x, y) to (-y, x), as does an arbitrary angle of +90. The first landmark,
    // centred at (-1.5, -0.5), goes to (0.5, -1.5).
    EXPECT_DOUBLE_EQ(m90[1][1], -centred[1][2]);
    EXPECT_DOUBLE_EQ(m90[1][2], centred[1][1]);
    // An odd last column is left alone.
    TarrayDD odd = matrix({{1, 2, 3, 4, 99}});
    landtransform(odd, 1, 5, Tlandrotation::Half, 0, Tlandflip::None);
    EXPECT_EQ(odd[1][5], 99.0);
    EXPECT_DOUBLE_EQ(odd[1][1], 1.0);
}

// ---- windows and command on the grid ---------------------------------------------------------

using LandmarkWindows = GridWindowTest;

TEST_F(LandmarkWindows, ProcrustesWritesInPlaceWithSizeColumnAndOneUndo) {
    // The first row is a 2 by 1 rectangle with centroid size √5. The second is that rectangle
    // turned, doubled and moved, so its size is 2√5. The first data value sits at cell(4, 3):
    // column first, then row.
    fill({{"0", "0", "2", "0", "2", "1", "0", "1"}, {"10", "10", "10", "14", "8", "14", "8", "10"}});
    // Names the first data column, so that the checks can tell whether the name moves along when
    // the size column is put in front.
    doc->setcell(FIXEDCOLS, 2, "x1");
    auto w = open<TprocrustesForm>("TprocrustesForm");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Procrustes fit");
    EXPECT_TRUE(w->Radio2D->isChecked());
    EXPECT_TRUE(w->majorCheck->isChecked());
    EXPECT_FALSE(w->rescaleCheck->isChecked());
    w->majorCheck->setChecked(false);
    w->addsizeCheck->setChecked(true);
    const int cols = doc->colcount();
    w->computeButton->click();
    // The window goes away after the click, and w tests false once it is gone, so nothing may use
    // w past this point.
    QApplication::processEvents();
    EXPECT_FALSE(w);
    EXPECT_TRUE(dialogs.texts.empty());
    EXPECT_EQ(doc->colcount(), cols + 1);
    EXPECT_EQ(cell(4, 1), "-");
    EXPECT_EQ(cell(4, 2), "Size");
    EXPECT_EQ(cell(4, 3), "2.236068"); // √5, seven digits
    EXPECT_EQ(cell(4, 4), "4.472136");
    EXPECT_EQ(cell(4, 5), "");
    EXPECT_EQ(cell(5, 2), "x1");
    // Identical up to rounding: the second specimen is the first turned by 90° and doubled.
    for (int c = 5; c <= 12; ++c) {
        // The size column has pushed the eight coordinates to columns 5 to 12. The cells hold
        // rounded text, so the tolerance is wider than in the direct tests of the fit.
        EXPECT_NEAR(cell(c, 3).toDouble(), cell(c, 4).toDouble(), 2e-6) << c;
        EXPECT_LE(significantdigits(cell(c, 3)), 7) << cell(c, 3).toStdString();
    }
    EXPECT_TRUE(doc->dirtyflag);
    // A single undo must take back both the inserted column and the overwritten coordinates.
    form->undo();
    EXPECT_EQ(doc->colcount(), cols);
    EXPECT_EQ(cell(4, 3), "0");
    EXPECT_EQ(cell(5, 4), "10");
}

TEST_F(LandmarkWindows, ProcrustesRefusesMissingAndShrunkGridIsNotWrittenBeyond) {
    fill({{"0", "0", "2", "0", "2", "1"}, {"1", "1", "?", "5", "3", "2"}});
    auto w = open<TprocrustesForm>("TprocrustesForm");
    ASSERT_TRUE(w);
    w->computeButton->click();
    QApplication::processEvents();
    EXPECT_FALSE(w); // "OK" closes also after a message
    EXPECT_EQ(dialogs.last(), "Missing values not supported");
    EXPECT_EQ(cell(6, 4), "?");
    EXPECT_EQ(cell(4, 3), "0");
    EXPECT_FALSE(doc->dirtyflag);

    // Six columns as two 3D landmarks; the grid loses two of them before "OK": the rest is written.
    dialogs.clear();
    fill({{"0", "0", "0", "2", "1", "0"}, {"1", "1", "1", "3", "5", "2"}, {"0", "1", "0", "2", "0", "3"}});
    w = open<TprocrustesForm>("TprocrustesForm");
    ASSERT_TRUE(w);
    w->Radio3D->setChecked(true);
    // Keeps the first four data columns and deletes all columns after them, while the open window
    // was set up for six. The column count is taken after this, so the check below shows that
    // writing adds no columns back.
    doc->deletecols(FIXEDCOLS + 4, doc->colcount() - FIXEDCOLS - 4);
    const int cols = doc->colcount();
    w->computeButton->click();
    QApplication::processEvents();
    EXPECT_TRUE(dialogs.texts.empty());
    EXPECT_EQ(doc->colcount(), cols);
    EXPECT_NE(cell(4, 3), "0");
}

TEST_F(LandmarkWindows, BooksteinImputesWritesFifteenDigitsAndUndoes) {
    // The third row's baseline runs from (0, 0) to (0, 2), a quarter turn with length 2. Its third
    // landmark (3, 0) lies at right angles to it, 3 / 2 away on the negative side, hence 0 and
    // -1.5. The second row's baseline is already (0, 0) to (1, 0), so that row shows the imputed
    // value unchanged.
    fill({{"1", "1", "3", "1", "2", "2", "7"},
          {"0", "0", "1", "0", "?", "1", "8"},
          {"0", "0", "0", "2", "3", "0", "9"}});
    form->openmenutarget("!bookstein");
    EXPECT_TRUE(dialogs.texts.empty());
    EXPECT_EQ(cell(8, 3), "0.5");
    EXPECT_EQ(cell(9, 3), "0.5");
    EXPECT_EQ(cell(8, 4), "2.5"); // the missing x is the column mean 2.5
    EXPECT_EQ(cell(9, 4), "1");
    EXPECT_EQ(cell(8, 5), "0");
    EXPECT_EQ(cell(9, 5), "-1.5");
    EXPECT_EQ(cell(10, 3), "7");
    EXPECT_EQ(cell(6, 5), "1");
    EXPECT_TRUE(doc->doundo);
    EXPECT_TRUE(doc->dirtyflag);
    form->undo();
    // Undo must bring back the missing mark itself, not the mean that was put in its place for the
    // computation.
    EXPECT_EQ(cell(8, 4), "?");
    EXPECT_EQ(cell(8, 3), "2");
}

TEST_F(LandmarkWindows, BooksteinRefusals) {
    struct Case {
        std::vector<std::vector<QString>> rows;
        QString message;
    };
    // The cases are five columns, a zero-length baseline in the second data row, and a column with
    // no valid value from which a mean could be taken.
    const Case cases[] = {
        {{{"1", "1", "3", "1", "2"}, {"0", "0", "1", "0", "5"}},
         "At least six columns (three landmarks) must be selected"},
        {{{"1", "1", "3", "1", "2", "2"}, {"4", "4", "4", "4", "5", "5"}}, "The first two landmarks coincide in row 2"},
        {{{"1", "1", "3", "1", "?", "2"}, {"4", "4", "5", "4", "?", "5"}}, "No valid data in column E"},
    };
    for (const Case& c : cases) {
        dialogs.clear();
        fill(c.rows);
        // Row 2 of the grid holds the column names, and the last message quotes this one. The row
        // in the message above counts data rows, so its row 2 is grid row 4.
        doc->setcell(FIXEDCOLS + 4, 2, "E");
        form->openmenutarget("!bookstein");
        EXPECT_EQ(dialogs.last(), c.message);
        EXPECT_EQ(cell(4, 3), "1");
        EXPECT_FALSE(doc->dirtyflag);
    }
}

TEST_F(LandmarkWindows, TransformTurnsAboutTheCommonCentroid) {
    fill({{"1", "2", "4", "2"}, {"3", "7", "0", "1"}});
    auto w = open<TlandtransForm>("TlandtransForm");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Transform landmarks");
    EXPECT_TRUE(w->rot0Radio->isChecked());
    EXPECT_TRUE(w->flipnoneRadio->isChecked());
    EXPECT_FALSE(w->rotEdit->isEnabled());
    w->rotarbRadio->setChecked(true);
    EXPECT_TRUE(w->rotEdit->isEnabled());
    // An empty field or a lone minus sign is a number still being typed, so it counts as 0 without
    // a message. Setting rotval to 5 first shows that the handler really resets it.
    for (const char* text : {"", "-"}) {
        w->rotval = 5;
        w->rotEdit->setText(text);
        w->rotEditChange();
        EXPECT_EQ(w->rotval, 0.0);
    }
    EXPECT_TRUE(dialogs.texts.empty());
    w->rotEdit->setText("abc");
    w->rotEditChange();
    // Text that can't begin a number brings up the message, and the angle is 0 afterwards.
    EXPECT_EQ(dialogs.last(), "Invalid numerical value");
    EXPECT_EQ(w->rotval, 0.0);
    w->rotEdit->setText("90");
    w->rotEditChange();
    EXPECT_EQ(w->rotval, 90.0);
    w->computeButton->click();
    QApplication::processEvents();
    EXPECT_FALSE(w);
    // Centroid (2, 3): (1, 2) → (−1, −1) → turned by +90° → (1, −1).
    EXPECT_EQ(cell(4, 3), "1");
    EXPECT_EQ(cell(5, 3), "-1");
    // The second landmark (4, 2) is (2, -1) from the centroid and turns to (1, 2).
    EXPECT_EQ(cell(6, 3), "1");
    EXPECT_EQ(cell(7, 3), "2");
    EXPECT_TRUE(doc->dirtyflag);
    form->undo();
    EXPECT_EQ(cell(4, 3), "1");
    // The first cell reads 1 both before and after the transform, so this cell, going from -1 back
    // to 2, is the one that proves the undo.
    EXPECT_EQ(cell(5, 3), "2");
}

} // namespace
