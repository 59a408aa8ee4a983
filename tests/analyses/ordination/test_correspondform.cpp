// The window "Correspondence analysis" on tables typed into the grid, against R 4.2
// MASS::corresp(Y, nf): $cor is Dalpha, the principal coordinates are $rscore and $cscore times it,
// up to the sign of each axis.
#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>

#include "analyses/ordination/ca.h"
#include "analyses/ordination/correspondUnit.h"
#include "app/graphpane.h"
#include "tests/analyses/ordination/ordinationwindowtest.h"

namespace {

class CorrespondFormTest : public OrdinationWindowTest {
protected:
    TcorrespondForm* openca() { return open<TcorrespondForm>(QStringLiteral("Correspondence (CA)")); }
    // Compares a score matrix with the peer's, axis by axis up to sign.
    static void expectscores(const TarrayDD& ours, const std::vector<std::vector<double>>& peer, const TarrayD& factor,
                             double tolerance) {
        for (size_t k = 1; k <= peer[0].size(); ++k) {
            const double sign = ours[1][k] * peer[0][k - 1] < 0 ? -1 : 1;
            for (size_t i = 1; i <= peer.size(); ++i)
                EXPECT_NEAR(sign * ours[i][k], peer[i - 1][k - 1] * factor[k], tolerance) << i << ", " << k;
        }
    }
};

const std::vector<std::vector<double>> fivebyfour = {
    {10, 2, 5, 1}, {3, 8, 2, 6}, {1, 4, 12, 3}, {6, 6, 1, 9}, {2, 1, 3, 2}};

TEST_F(CorrespondFormTest, TableScoresAndScalingsMatchCorresp) {
    typerows(fivebyfour);
    TcorrespondForm* w = openca();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
    EXPECT_FALSE(w->processing);
    EXPECT_TRUE(w->closeButton->isEnabled());
    EXPECT_FALSE(w->AniIndicator1->isVisible());
    // R: corresp(Y, nf = 3)$cor^2 and their percentages.
    EXPECT_EQ(w->summaryGrid->rowcount(), 4);
    EXPECT_EQ(gridrow(w->summaryGrid, 0), QStringList({"Axis", "Eigenvalue", "% of total", "Cumulative"}));
    EXPECT_EQ(gridrow(w->summaryGrid, 1), QStringList({"1", "0.235336", "56.941", "56.941"}));
    EXPECT_EQ(gridrow(w->summaryGrid, 2), QStringList({"2", "0.15993", "38.696", "95.638"}));
    EXPECT_EQ(gridrow(w->summaryGrid, 3), QStringList({"3", "0.0180291", "4.3623", "100"}));
    const TarrayD cor = {0, 0.4851146, 0.3999130, 0.1342726};
    const TarrayD one = {0, 1, 1, 1};
    const std::vector<std::vector<double>> rscore = {{0.4001985, 1.82595270, -0.54849520},
                                                     {-0.8496925, -0.71869558, -1.40506180},
                                                     {1.4495981, -0.92219401, 0.03541827},
                                                     {-1.0943677, -0.06733695, 1.07558440},
                                                     {0.5030888, 0.08917014, 1.52473310}};
    const std::vector<std::vector<double>> cscore = {{-0.2490061, 1.6998657, -0.05475508},
                                                     {-0.6146675, -0.7265017, -1.49573940},
                                                     {1.6232547, -0.3450514, 0.16909258},
                                                     {-0.9023194, -0.6763965, 1.36790520}};
    expectscores(w->res.F, rscore, cor, 2e-6);
    expectscores(w->res.G, cscore, cor, 2e-6);
    // Row principal: the table shows the rows in principal, the columns in standard coordinates.
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 6);
    EXPECT_EQ(gridrow(w->TMSFMXGrid1, 0), QStringList({"", "Axis 1", "Axis 2", "Axis 3"}));
    EXPECT_NEAR(std::abs(w->TMSFMXGrid1->cells(1, 1).toDouble()), 0.4001985 * 0.4851146, 1e-6);
    EXPECT_NEAR(std::abs(w->TMSFMXGrid2->cells(2, 3).toDouble()), 0.3450514, 1e-6);
    EXPECT_EQ(w->TMSFMXGrid2->cells(0, 4), "c4");
    const QStringList summary = gridrow(w->summaryGrid, 1);
    w->scaleCombo->setCurrentIndex(1);
    EXPECT_NEAR(std::abs(w->TMSFMXGrid1->cells(1, 1).toDouble()), 0.4001985, 1e-6);
    EXPECT_NEAR(std::abs(w->TMSFMXGrid2->cells(2, 3).toDouble()), 0.3450514 * 0.3999130, 1e-6);
    EXPECT_EQ(gridrow(w->summaryGrid, 1), summary);

    // The biplot: rows with their hidden-or-shown labels, the columns as blue dots.
    const grcontext* grc = w->PaintBox1->grc;
    ASSERT_NE(grc, nullptr);
    EXPECT_EQ(countobjects(grc, otype::Txt), 9);
    EXPECT_EQ(w->pc1Combo->count(), 3);
    EXPECT_EQ(w->pc2Combo->currentIndex(), 1);
    // Hulls of the row groups without the row points.
    typecolumn(8, "g", {"a", "a", "a", "b", "b"}, "Group");
    select(4, 3, 8, 7);
    w->execute();
    w->rowsCheck->setChecked(false);
    w->convexCheck->setChecked(true);
    EXPECT_EQ(countobjects(w->PaintBox1->grc, otype::Polygon), 1);
    EXPECT_EQ(countobjects(w->PaintBox1->grc, otype::Txt), 4);
    w->columnsCheck->setChecked(false);
    EXPECT_EQ(countobjects(w->PaintBox1->grc, otype::Txt), 0);
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
}

TEST_F(CorrespondFormTest, ShapesAndMissingValues) {
    // More columns than rows: the transpose is decomposed; R: corresp(Z, nf = 2).
    typerows({{4, 0, 3, 5, 1, 2}, {1, 6, 2, 0, 3, 1}, {2, 2, 8, 1, 0, 4}});
    TcorrespondForm* w = openca();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->summaryGrid->rowcount(), 3);
    EXPECT_EQ(w->TMSFMXGrid2->colcount(), 3);
    EXPECT_EQ(w->TMSFMXGrid2->rowcount(), 7);
    expectscores(w->res.F, {{-1.0008670, -0.9991323}, {1.4899121, -0.4916304}, {-0.2562266, 1.2575400}},
                 {0, 0.6407157, 0.4269789}, 2e-6);
    expectscores(w->res.G,
                 {{-0.6746940, -0.6601462},
                  {1.6440637, -0.1272610},
                  {-0.2488311, 1.0952913},
                  {-1.3684077, -1.4591358},
                  {1.3535135, -1.4485629},
                  {-0.3426366, 0.8499131}},
                 {0, 0.6407157, 0.4269789}, 2e-6);

    // Missing values: replaced by the column means before the masses.
    typerows(fivebyfour);
    form->document().setcell(5, 4, "?");
    w->execute();
    TcorrespondForm* imputed = w;
    const TarrayDD F = imputed->res.F;
    std::vector<std::vector<double>> filled = fivebyfour;
    filled[1][1] = (2 + 4 + 6 + 1) / 4.0;
    typerows(filled);
    w->execute();
    for (int i = 1; i <= 5; ++i)
        EXPECT_NEAR(std::abs(w->res.F[i][1]), std::abs(F[i][1]), 1e-12);
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
}

TEST_F(CorrespondFormTest, RefusedTables) {
    struct Case {
        std::vector<std::vector<double>> rows;
        QString message;
    } cases[] = {{{{1, 2, 3}, {4, 5, 6}}, "At least 3 rows and 3 columns required"},
                 {{{1, 2, 3}, {4, -5, 6}, {7, 8, 9}}, "Matrix contains negative values"},
                 {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, "Matrix is all zero"},
                 {{{1, 2, 3}, {0, 0, 0}, {7, 8, 9}}, "Matrix contains all-zero rows"},
                 {{{1, 0, 3}, {4, 0, 6}, {7, 0, 9}}, "Matrix contains all-zero columns"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        form->document().initializeGrid();
        typerows(c.rows);
        dialogs.clear();
        TcorrespondForm* w = openca();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(dialogs.texts, std::vector<QString>{c.message});
        EXPECT_FALSE(w->isVisible());
        EXPECT_FALSE(w->computed);
        EXPECT_FALSE(w->processing);
        EXPECT_TRUE(w->closeButton->isEnabled());
    }
    // A 3 x 3 table: two axes.
    typerows({{5, 1, 2}, {1, 6, 2}, {2, 1, 7}});
    dialogs.clear();
    TcorrespondForm* w = openca();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->summaryGrid->rowcount(), 3);
    EXPECT_EQ(w->pc1Combo->count(), 2);
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
}

TEST_F(CorrespondFormTest, EmptyAxesScoreZeroAsVegan) {
    // Row 3 is the sum of rows 1 and 2: the residuals have rank 2 and the third axis only rounding
    // (eigenvalue about 5e-33). R 4.2, vegan 2.6-4 cca(Y) lists two axes, 0.39450346243 and
    // 0.03882987091; here the third is listed with a share of 0 and scores 0.
    typerows({{5, 3, 0, 2}, {2, 4, 1, 3}, {7, 7, 1, 5}, {1, 1, 4, 0}});
    TcorrespondForm* w = openca();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->summaryGrid->rowcount(), 4);
    const double eig[] = {0.39450346243, 0.03882987091};
    for (int k = 1; k <= 2; ++k) {
        EXPECT_NEAR(w->summaryGrid->cells(1, k).toDouble(), eig[k - 1], 1e-6) << k; // 6 digits shown
        EXPECT_NEAR(w->summaryGrid->cells(2, k).toDouble(), 100 * eig[k - 1] / (eig[0] + eig[1]), 1e-3) << k;
    }
    EXPECT_LT(w->summaryGrid->cells(1, 3).toDouble(), 1e-30);
    EXPECT_EQ(w->summaryGrid->cells(2, 3), "0");
    EXPECT_EQ(w->summaryGrid->cells(3, 3), "100");
    // The third axis is not in the lists (below 1e-30), and has scores 0 in either scaling.
    EXPECT_EQ(w->pc1Combo->count(), 2);
    for (int scaling = 0; scaling <= 1; ++scaling) {
        w->scaleCombo->setCurrentIndex(scaling);
        for (int i = 1; i <= 4; ++i) {
            EXPECT_EQ(w->TMSFMXGrid1->cells(3, i), "0") << scaling << " " << i;
            EXPECT_EQ(w->TMSFMXGrid2->cells(3, i), "0") << scaling << " " << i;
            EXPECT_NE(w->TMSFMXGrid1->cells(2, i), "0") << scaling << " " << i;
        }
    }

    // Every row with the same proportions: no axis at all (vegan: total inertia 8e-33, rank 0).
    // Every eigenvalue is rounding: shares and scores 0, nothing listed to plot.
    typerows({{1, 2, 3, 4}, {2, 4, 6, 8}, {3, 6, 9, 12}, {0.5, 1, 1.5, 2}, {1, 2, 3, 4}});
    w->execute();
    ASSERT_TRUE(w->computed);
    ASSERT_EQ(w->summaryGrid->rowcount(), 4);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_LT(w->summaryGrid->cells(1, k).toDouble(), 1e-30) << k;
        EXPECT_EQ(w->summaryGrid->cells(2, k), "0") << k;
        EXPECT_EQ(w->summaryGrid->cells(3, k), "0") << k;
        for (int scaling = 0; scaling <= 1; ++scaling)
            for (int i = 1; i <= 5; ++i) {
                EXPECT_EQ(ca::rowscore(w->res, i, k, scaling), 0.0) << k << " " << i;
                EXPECT_EQ(ca::columnscore(w->res, std::min(i, 4), k, scaling), 0.0) << k << " " << i;
            }
    }
    EXPECT_EQ(w->pc1Combo->count(), 0);
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
}

} // namespace
