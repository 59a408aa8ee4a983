/*
 * Checks the fit of a unimodal abundance curve per taxon along a gradient, first on the numeric
 * function alone and then through its window. The first test passes a matrix straight to the fit
 * and compares maximum, optimum and tolerance with R, then covers taxa that have too little data
 * for a fit. The second types the same gradient and taxa into the main grid, opens the window from
 * the menu and reads back its table and graph. The shared vectors tie both together, so changing
 * one alters the expected numbers in both.
 */
#include <cmath>

#include <QCheckBox>
#include <QComboBox>

#include "analyses/model/regressionforms.h"
#include "analyses/model/speciespack.h"
#include "analyses/model/speciespackUnit.h"
#include "app/graphpane.h"
#include "platform/resultgrid.h"
#include "tests/support/menuopening.h"
#include "tests/support/windowfixture.h"

namespace {

const std::vector<double> gradient = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
const std::vector<double> taxon1 = {0, 1, 3, 8, 14, 19, 17, 11, 6, 2, 1, 0};
const std::vector<double> taxon2 = {2, 5, 9, 12, 10, 7, 3, 1, 0, 0, 0, 0};

// Lays the columns out 1-based, leaving row 0 and column 0 at zero. The row count comes from the
// first column, so the others must be at least as long.
TarrayDD block(const std::vector<std::vector<double>>& columns) {
    const size_t M = columns[0].size();
    TarrayDD a(M + 1, TarrayD(columns.size() + 1, 0.0));
    for (size_t j = 0; j < columns.size(); ++j)
        for (size_t i = 0; i < M; ++i)
            a[i + 1][j + 1] = columns[j][i];
    return a;
}

TEST(SpeciesPack, FitsAgainstRnlsAndEdgeTaxa) {
    const double m = MISSING;
    const std::vector<double> zeros(12, 0.0), negative(12, -1.0);
    std::vector<double> single(12, 0.0), twopairs(12, m);
    single[4] = 7;
    twopairs[0] = 3;
    twopairs[1] = 5;
    // Six taxa are passed although the block has seven columns: the gradient is column 1, so taxon
    // k sits in column k + 1.
    const Tspeciespackresult r =
        speciespack(block({gradient, taxon1, taxon2, zeros, single, twopairs, negative}), 12, 6);
    // R 4.2 nls from the same starting values (A, weighted mean, spread of the occurrences).
    const double peers[2][3] = {{18.71293071, 6.280114442, 1.741316654}, {11.705977, 4.203684188, 1.699503581}};
    for (int j = 1; j <= 2; ++j) {
        const auto k = static_cast<size_t>(j);
        EXPECT_TRUE(r.fitted[k]);
        EXPECT_NEAR(r.avec[k], peers[j - 1][0], 1e-6);
        EXPECT_NEAR(r.bvec[k], peers[j - 1][1], 1e-6);
        // The sign of the width does not change a Gaussian, so only its size is compared.
        EXPECT_NEAR(std::fabs(r.cvec[k]), peers[j - 1][2], 1e-6);
    }
    EXPECT_EQ(r.minx, 1);
    EXPECT_EQ(r.maxx, 12);
    // All zeros, and no positive abundance at all: maximum 0, optimum 1, tolerance 1.
    for (size_t k : {size_t{3}, size_t{6}}) {
        EXPECT_EQ(r.avec[k], 0);
        EXPECT_EQ(r.bvec[k], 1);
        EXPECT_EQ(r.cvec[k], 1);
        EXPECT_TRUE(r.fitted[k]);
    }
    // One occurrence: no fit, tolerance (maxx - minx)/100.
    EXPECT_EQ(r.avec[4], 7);
    // The value 7 is at entry 4 counted from 0, where the gradient is 5.
    EXPECT_EQ(r.bvec[4], 5);
    EXPECT_DOUBLE_EQ(r.cvec[4], 0.11);
    // Two pairs for three parameters: the minimiser refuses them as improper input.
    EXPECT_FALSE(r.fitted[5]);
}

class SpeciesPackFormTest : public UnivariateWindowTest {
protected:
    // The base set-up comes first because it provides the form; the menus are refreshed after
    // registration so that the test can open the window through them.
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        registerregressionforms();
        form->updatemenus();
    }
    static QStringList texts(const std::vector<double>& v) {
        QStringList s;
        for (double x : v)
            s << (x == MISSING ? QStringLiteral("?") : QString::number(x));
        return s;
    }
};

TEST_F(SpeciesPackFormTest, TableCurvesAndColours) {
    typecolumn(4, "depth", texts(gradient));
    std::vector<double> twopairs(12, MISSING);
    twopairs[0] = 3;
    twopairs[1] = 5;
    typecolumn(5, "Alpha", texts(taxon1));
    typecolumn(6, "Beta", texts(twopairs));
    // Columns 7 to 30 add 24 taxa to Alpha and Beta, giving 26, two more than there are colours.
    for (int c = 7; c <= 30; ++c)
        typecolumn(c, "T" + QString::number(c), texts(taxon2));
    select(4, 3, 30, 14);
    auto* w = openthroughmenu<TspeciespackForm>(form, {"Model", "Species packing (Gaussian)"});
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    const TresultGrid* g = w->TMSFMXGrid1;
    EXPECT_EQ(g->colcount(), 27);
    EXPECT_EQ(g->cells(1, 0), "Alpha");
    EXPECT_EQ(g->cells(0, 1), "Optimum");
    EXPECT_EQ(g->cells(1, 1), "6.2801"); // R nls
    EXPECT_EQ(g->cells(1, 3), "18.713");
    EXPECT_EQ(g->cells(2, 1), "NA");
    EXPECT_EQ(g->cells(2, 2), "NA");
    EXPECT_EQ(g->cells(2, 3), "NA");
    EXPECT_EQ(w->taxaCombo->count(), 27);
    // "All": a legend entry per taxon; 25 curves (the unfitted taxon has none); colours repeat
    // after 24 taxa.
    grcontext* grc = w->PaintBox1->grc.get();
    EXPECT_TRUE(grc->legend);
    EXPECT_EQ(grc->legendstringlist->size(), 26);
    EXPECT_EQ(grc->legendcolors[25], grc->legendcolors[1]);
    EXPECT_NE(grc->legendcolors[24], grc->legendcolors[1]);
    EXPECT_EQ(grc->grobjects.size(), 25u);
    EXPECT_EQ(grc->xscalestart, 1);
    EXPECT_EQ(grc->xscaleend, 12);
    // One taxon: its name as the title, the red curve and its twelve points.
    w->taxaCombo->setCurrentIndex(1);
    EXPECT_EQ(grc->title, "Alpha");
    EXPECT_FALSE(grc->legend);
    EXPECT_EQ(grc->grobjects.size(), 13u);
    w->flipCheck->setChecked(true);
    EXPECT_TRUE(grc->flipaxes);
    EXPECT_EQ(grc->yscalestart, 1);
    EXPECT_EQ(grc->yscaleend, 12);

    select(4, 3, 4, 14);
    w->execute();
    EXPECT_EQ(dialogs.last(), "At least two columns required");
}

} // namespace
