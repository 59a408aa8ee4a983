/*
 * Drives the ANOVA window as a user would and compares its texts, tables and residual graph with
 * reference values from R. Each case types columns into the fixture's sheet, selects a block and
 * calls execute, which reads the selection, so typing and selecting must come first. After that,
 * changing a combo box, spin box or edit field updates the open window without another execute,
 * and the checks read the same grids and graph pane again. Refused input is seen through the last
 * entry of the fixture's dialog list. One case ends by exporting the graph and passing the files
 * to external readers.
 */
#include <algorithm>
#include <utility>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>

#include "analyses/univariate/ANOVAUnit.h"
#include "app/graphpane.h"
#include "graphics/graphrender.h"
#include "graphics/windows/graphprefUnit.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"
#include "tests/support/windowfixture.h"

namespace {

class AnovaFormTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        // Needed by the Graph settings check, which expects the graph's prefForm to be a
        // TgraphprefForm.
        installgraphprefform();
        typecolumn(4, "A", numbers({4.2, 5.1, 3.8, 6.0, 5.5}));
        typecolumn(5, "B", numbers({6.8, 7.2, 5.9, 8.1, 7.7, 6.5}));
        typecolumn(6, "C", {"5", "4.4", "?", "6.1", "5.8"}); // a missing value is skipped
    }
    // Rows 3 to 8 hold six cells, the length of the longest sample. With columns 4 to 6 that gives
    // 5 + 6 + 4 = 15 values, the total that the dot and bar counts below rely on.
    TANOVAForm* open(int left, int right) {
        auto* w = new TANOVAForm(form);
        select(left, 3, right, 8);
        w->execute();
        return w;
    }
    // Grid cells are addressed column first, so cells(2, 1) is row A, column B. Index 0 holds the
    // headings in both directions.
    static QStringList row(const TresultGrid* g, int r) {
        QStringList s;
        for (int c = 0; c < g->colcount(); ++c)
            s << g->cells(c, r);
        return s;
    }
    // The histogram's bars: their number and the count they add up to.
    static std::pair<int, double> bars(const TgraphPane* pane) {
        int n = 0;
        double total = 0;
        for (const auto& o : pane->grc->grobjects)
            if (o->otyp == otype::Rec) {
                ++n;
                // The larger y is the bar's height whichever corner was stored first; with bars
                // standing on 0 the heights add up to the number of residuals.
                total += std::max(o->y1, o->y2);
            }
        return {n, total};
    }
    static int countobjects(const TgraphPane* pane, otype kind) {
        int n = 0;
        for (const auto& o : pane->grc->grobjects)
            n += o->otyp == kind ? 1 : 0;
        return n;
    }
};

TEST_F(AnovaFormTest, TypedSamplesMatchRInEveryTab) {
    TANOVAForm* w = open(4, 6);
    ASSERT_TRUE(w->isVisible());
    EXPECT_TRUE(w->anovaOK);
    const QString text = htmltotext(w->anova_HTMLText->markup());
    // R 4.2 summary(aov), oneway.test, Levene by anova(lm(abs(y - ave(y, g)) ~ g)), 4 and 6 digits.
    EXPECT_TRUE(text.startsWith("Test for equal means\n\n\tSum of sqrs\tdf\tMean square\tF\tp (same)\n"
                                "Between groups:\t13.8205\t2\t6.91025\t9.956\t0.002827\n"
                                "Within groups:\t8.32883\t12\t0.694069\tPermutation p (n=99999)\n"
                                "Total:\t22.1493\t14\t"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Var(group):\t1.26004\tVar(error):\t0.694069\tICC:\t0.644815\n\nomega2:\t0.5442\n\n"));
    EXPECT_TRUE(
        text.contains(QString::fromUtf8("Levene\u00B4s test for homogeneity of variance, from means\tp "
                                        "(same):\t0.8736\nLevene\u00B4s test, from medians\tp (same):\t0.9541")));
    EXPECT_TRUE(text.endsWith("Welch F test in the case of unequal variances: F=9.138, df=7.41, p=0.009995"));

    // Tukey: Q below, p above the diagonal (TukeyHSD p adj), significant p coloured.
    const TresultGrid* t = w->TMSFMXGrid1;
    EXPECT_EQ(row(t, 0), (QStringList{"", "A", "B", "C"}));
    EXPECT_EQ(row(t, 1), (QStringList{"A", "", "0.003323", "0.7539"}));
    EXPECT_EQ(row(t, 3)[0], "C");
    EXPECT_EQ(row(t, 3)[3], "");
    // Column 2 of row 1 is A against B, p 0.003323, and is coloured; column 3 is A against C, p
    // 0.7539, and stays white.
    EXPECT_EQ(t->cellcolor(2, 1), 0xFFFAEBD7u);
    EXPECT_EQ(t->cellcolor(3, 1), 0xFFFFFFFFu);
    EXPECT_EQ(t->cells(1, 2), "5.924"); // Q(A, B) = 2.11333 / sqrt(0.694069 (1/5 + 1/6) / 2)
    // The table is refilled in place, so t still points at the grid shown. The wide tolerance
    // allows for the approximation, and the check after it proves that the cells really changed.
    w->ComboBox2->setCurrentIndex(0);   // AS 190 differs from TukeyHSD by a few thousandths
    EXPECT_NEAR(t->cells(3, 2).toDouble(), 0.020193816581, 3e-3);
    EXPECT_NE(t->cells(2, 1), "0.003323");

    // Shapiro-Wilk of the residuals: R shapiro.test W = 0.93226, p = 0.29491.
    EXPECT_EQ(w->WLabel->text(), "0.9323");
    EXPECT_EQ(w->pLabel->text(), "0.2949");

    // Kruskal-Wallis (kruskal.test) and the pairwise tables.
    EXPECT_EQ(htmltotext(w->kruskal_HTMLText->markup()),
              "Kruskal-Wallis test for equal medians\n\nH (chi2):\t8.898\nHc (tie corrected):\t8.898\n"
              "p (same):\t0.01169\n\nThere is a significant difference between sample medians\n");
    const TresultGrid* m = w->TMSFMXGrid2;
    EXPECT_EQ(row(m, 1), (QStringList{"A", "", "0.01371", "0.5403"}));
    EXPECT_EQ(m->cellcolor(2, 1), 0xFFFAEBD7u);
    EXPECT_EQ(m->cellcolor(3, 1), 0xFFFFFFFFu);
    // Each p is multiplied by the 3 pairs and limited to 1: 0.01371 becomes 0.04113, while 0.5403
    // would give 1.62 and shows as 1.
    w->mannwhitCombo->setCurrentIndex(2); // Bonferroni: 3 p
    EXPECT_EQ(row(m, 1), (QStringList{"A", "", "0.04113", "1"}));
    EXPECT_EQ(m->cellcolor(3, 2), 0xFFFFFFFFu); // 0.0755
    // This choice shows the statistic U instead of p, without colours. For A and B only one pair
    // has the A value above the B value (6.0 over 5.9), so U is 1.
    w->mannwhitCombo->setCurrentIndex(3);
    EXPECT_EQ(row(m, 2), (QStringList{"B", "1", "", "1"}));
    EXPECT_EQ(m->cellcolor(2, 1), 0xFFFFFFFFu);
    // The smallest p is held against 0.05 / 3 = 0.0167, which 0.01371 passes. The next must pass
    // 0.025, and 0.0252 just fails, so a plain 0.05 limit would wrongly colour (B, C) here.
    w->mannwhitCombo->setCurrentIndex(1); // sequential Bonferroni marks (A, B); 0.0252 > 0.05 / 2
    EXPECT_EQ(m->cellcolor(2, 1), 0xFFFAEBD7u);
    EXPECT_EQ(m->cellcolor(3, 2), 0xFFFFFFFFu);
    EXPECT_EQ(m->cellcolor(3, 1), 0xFFFFFFFFu);
    const TresultGrid* d = w->TMSFMXGrid3;
    EXPECT_EQ(row(d, 2), (QStringList{"B", "0.005203", "", "0.03266"}));
    // Shows Dunn's z in place of p: 2.794 belongs to the two-sided 0.005203, and 2.136 to 0.03266.
    w->dunnsCombo->setCurrentIndex(3);
    EXPECT_EQ(row(d, 2), (QStringList{"B", "2.794", "", "2.136"}));

    // Copy by tab: texts as plain text, tables as tab-separated text, the residual graph as its bitmap.
    w->TabControl1->setCurrentIndex(0);
    // Copying goes by the current tab, so the tab index has to be set before each call.
    w->copyButtonClick();
    EXPECT_EQ(QApplication::clipboard()->text(), text);
    w->TabControl1->setCurrentIndex(2);
    w->copyButtonClick();
    EXPECT_EQ(QApplication::clipboard()->text(), gridtotext(*t));
    w->TabControl1->setCurrentIndex(5);
    w->copyButtonClick();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("\tA\tB\tC\nA\t\t"));
    w->TabControl1->setCurrentIndex(1);
    w->copyButtonClick();
    // QImage equality also depends on the pixel format, which can change on the way through the
    // clipboard, so both sides are converted to one format first.
    EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32),
              w->PaintBox1->bitmap.convertToFormat(QImage::Format_ARGB32));

    // With the variable unset, keep is empty and the loop ends before its first pass; with it set,
    // a picture of each tab is saved there.
    const QString keep = qEnvironmentVariable("TAVO_RENDER_DIR");
    for (int tab = 0; !keep.isEmpty() && tab < w->TabControl1->count(); ++tab) {
        w->TabControl1->setCurrentIndex(tab);
        QApplication::processEvents();
        w->grab().save(QStringLiteral("%1/anova-tab%2.png").arg(keep).arg(tab));
    }
}

TEST_F(AnovaFormTest, OneColumnIsSplitByItsGroups) {
    // The third argument makes this a group column. The values of v fall into x = {1, 2}, y = {4,
    // 5} and z = {7, 8}, and the group names become the table headings.
    typecolumn(7, "site", {"x", "y", "z", "x", "y", "z"}, "Group");
    typecolumn(8, "v", numbers({1, 4, 7, 2, 5, 8}));
    auto* w = new TANOVAForm(form);
    select(7, 3, 8, 8);
    w->execute();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(row(w->TMSFMXGrid2, 0), (QStringList{"", "x", "y", "z"}));

    // Without a group column a single sample is refused and the window is not shown.
    auto* v = new TANOVAForm(form);
    // The group column is still in the sheet but outside the selection, so it does not split v.
    select(8, 3, 8, 8);
    v->execute();
    EXPECT_EQ(dialogs.last(), "Need at least two columns or groups for ANOVA");
    EXPECT_FALSE(v->isVisible());
    delete v;
}

TEST_F(AnovaFormTest, FailedAnovaKeepsTukeyAndStillRanksTheSamples) {
    TANOVAForm* w = open(4, 6);
    // Taken before the failing run, as the reference for a table that must stay untouched.
    const QString tukey = gridtotext(*w->TMSFMXGrid1);
    // Sample D has no spread, which makes the ANOVA refuse the data although the other three
    // samples vary.
    typecolumn(7, "D", {"3", "3", "3"});
    select(4, 3, 7, 8);
    w->execute();
    EXPECT_EQ(dialogs.last(), "Sample contains all equal values (no variance)");
    EXPECT_FALSE(w->anovaOK);
    EXPECT_EQ(w->anova_HTMLText->markup(), "ANOVA failed");
    EXPECT_EQ(w->WLabel->text(), "N/A");
    EXPECT_FALSE(w->startEdit->isEnabled());
    EXPECT_EQ(gridtotext(*w->TMSFMXGrid1), tukey);
    // With anovaOK false, changing the p method must not refill the table either.
    w->ComboBox2->setCurrentIndex(0);
    EXPECT_EQ(gridtotext(*w->TMSFMXGrid1), tukey);
    // One heading column plus four samples. The Tukey grid still shows the three samples of the
    // earlier run, so the two tables differ in size here.
    EXPECT_EQ(w->TMSFMXGrid2->colcount(), 5); // the rank tests take all four samples
    EXPECT_NE(w->TMSFMXGrid2->cells(4, 1), "");

    // A group whose cells are all missing is a sample without values: it stays out of the rank
    // tests and its cells stay empty.
    typecolumn(9, "site", {"x", "y", "z", "x", "y", "z"}, "Group");
    // Both z rows are missing, which leaves x = {1, 2} and y = {4, 5}.
    typecolumn(10, "v", {"1", "4", "?", "2", "5", "?"});
    select(9, 3, 10, 8);
    w->execute();
    EXPECT_EQ(dialogs.last(), "More than one value must be given in each sample");
    EXPECT_EQ(w->TMSFMXGrid2->cells(3, 1), "");
    EXPECT_EQ(w->TMSFMXGrid2->cells(1, 3), "");
    // The normal approximation with continuity correction: U = 0, mean 2, variance 2 · 2 · 5 / 12
    // = 1.667, so z = 1.5 / 1.291 = 1.162 and p = 0.2453.
    EXPECT_EQ(w->TMSFMXGrid2->cells(2, 1), "0.2453"); // (1, 2) against (4, 5): R wilcox.test
}

TEST_F(AnovaFormTest, ResidualPlotFollowsItsControls) {
    TANOVAForm* w = open(4, 6);
    TgraphPane* pane = w->PaintBox1;
    ASSERT_NE(pane->grc, nullptr);
    EXPECT_EQ(pane->bitmap.size(), QSize(381, 346));
    // Normal probability: 14 dots and the fitted line; histogram controls disabled.
    EXPECT_EQ(countobjects(pane, otype::Dot), 15);
    EXPECT_EQ(countobjects(pane, otype::Line), 1);
    EXPECT_EQ(pane->grc->xlabeltext, "Normal order statistic medians");
    EXPECT_FALSE(w->binsSpin->isEnabled());
    // Gives the first end of the first line in the graph. The (0, 0) fallback would equal its own
    // mirror image, so the exchange check below means something only because one line was counted
    // above.
    const auto line = [pane] {
        for (const auto& o : pane->grc->grobjects)
            if (o->otyp == otype::Line)
                return std::make_pair(o->x1, o->y1);
        return std::make_pair(0.0, 0.0);
    };
    const auto upright = line();
    w->flipCheck->setChecked(true);
    EXPECT_TRUE(pane->grc->flipaxes);
    EXPECT_EQ(line(), std::make_pair(upright.second, upright.first)); // its ends given exchanged
    w->flipCheck->setChecked(false);

    w->ComboBox1->setCurrentIndex(1);
    EXPECT_EQ(pane->grc->xlabeltext, "Group means");
    EXPECT_EQ(countobjects(pane, otype::Line), 0);
    EXPECT_EQ(countobjects(pane, otype::Dot), 15);

    w->ComboBox1->setCurrentIndex(2);
    EXPECT_TRUE(w->binsSpin->isEnabled() && w->normalCheck->isEnabled());
    EXPECT_EQ(pane->grc->ylabeltext, "Frequency");
    // The limits start at the extreme residuals: 5.9 − 7.0333 = −1.133 in B and 6.0 − 4.92 = 1.08
    // in A.
    EXPECT_EQ(w->startEdit->text(), "-1.133");
    EXPECT_EQ(w->endEdit->text(), "1.08");
    // There can be fewer bars than bins, since an empty bin need not draw one; the counts must
    // still add up to all 15 residuals.
    EXPECT_LE(bars(pane).first, w->binsSpin->value());
    EXPECT_EQ(bars(pane).second, 15);
    w->binsSpin->setValue(2); // both bins hold residuals
    EXPECT_EQ(bars(pane), std::make_pair(2, 15.0));
    // Moving the start below the smallest residual widens the range, so no residual may drop out
    // of the bars.
    w->startEdit->setText("-3");
    EXPECT_EQ(w->startbin, -3.0);
    EXPECT_LE(pane->grc->xscalestart, -3.0);
    EXPECT_EQ(bars(pane).second, 15);
    const double start = pane->grc->xscalestart;
    w->startEdit->setText("-3x"); // not a number: nothing changes
    EXPECT_EQ(w->startbin, -3.0);
    EXPECT_EQ(pane->grc->xscalestart, start);
    w->normalCheck->setChecked(true);
    EXPECT_EQ(countobjects(pane, otype::Polygon), 1); // the fitted normal curve

    // Graph settings opens the graph's preferences; a resize redraws at the paint box's size.
    w->TabControl1->setCurrentIndex(1);
    w->show();
    w->resize(900, 700);
    // Lets the resize reach the pane before its bitmap is measured. The later comparison with 381
    // × 346 shows that the size did change, so the match is not just the starting state.
    QApplication::processEvents();
    EXPECT_EQ(pane->bitmap.size(), pane->size());
    if (const QString keep = qEnvironmentVariable("TAVO_RENDER_DIR"); !keep.isEmpty())
        w->grab().save(keep + "/anova-histogram.png");
    EXPECT_NE(pane->size(), QSize(381, 346));
    w->graphsetButton->click();
    auto* prefs = qobject_cast<TgraphprefForm*>(pane->grc->prefForm.data());
    ASSERT_NE(prefs, nullptr);
    EXPECT_TRUE(prefs->isVisible());
    prefs->hide();

    // The graph in real readers.
    QTemporaryDir dir;
    QString error;
    const QString svg = dir.filePath("residuals.svg"), pdf = dir.filePath("residuals.pdf");
    ASSERT_TRUE(savegraphsvg(pane->grc.get(), svg, error)) << error.toStdString();
    ASSERT_TRUE(savegraphpdf(pane->grc.get(), pdf, error)) << error.toStdString();
    // A reader that is not installed counts as success, so the export checks run only where the
    // tools exist. The wait has no time limit.
    const auto run = [](const QString& tool, const QStringList& args) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return 0;
        QProcess p;
        p.start(tool, args);
        p.waitForFinished(-1);
        return p.exitCode();
    };
    EXPECT_EQ(run("xmllint", {"--noout", svg}), 0);
    EXPECT_EQ(run("rsvg-convert", {"-o", svg + ".png", svg}), 0);
    EXPECT_EQ(run("qpdf", {"--check", pdf}), 0);
    // The last argument is the root of the output name, so the picture lands beside the PDF in the
    // temporary directory and is removed with it.
    EXPECT_EQ(run("pdftoppm", {"-png", "-singlefile", pdf, pdf}), 0);
}

} // namespace
