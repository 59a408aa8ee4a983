/*
 * Checks the repeated measures window: ANOVA with Tukey's test, Friedman's test and paired
 * Wilcoxon tests on one selected block. Columns are treatments and rows are subjects, so a missing
 * cell refuses the whole block. One execute fills the tabs, and the combo box then rewrites only
 * the Wilcoxon grid. The second test reuses a window to show which results survive a failed
 * analysis.
 */
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QTabWidget>

#include "analyses/univariate/onewayRepmeasUnit.h"
#include "analyses/univariate/univariateforms.h"
#include "app/formregistry.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"
#include "tests/support/windowfixture.h"

namespace {

class RepmeasFormTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        typecolumn(4, "T1", numbers({10.1, 12.3, 9.4, 14.0, 11.2, 13.5, 10.8}));
        typecolumn(5, "T2", numbers({12.0, 15.1, 11.6, 13.8, 14.6, 14.2, 12.4}));
        typecolumn(6, "T3", numbers({14.2, 16.3, 13.0, 17.5, 15.6, 18.9, 11.6}));
    }
    // Gives a whole grid row, with the group name in column 0, so one comparison covers a name and
    // its cells.
    static QStringList tablerow(const TresultGrid* g, int r) {
        QStringList s;
        for (int c = 0; c < g->colcount(); ++c)
            s << g->cells(c, r);
        return s;
    }
};

TEST_F(RepmeasFormTest, TypedBlockMatchesRInEveryTab) {
    // Registration must precede the lookup by name. The ASSERT then stops the test before a null
    // class is dereferenced.
    registerunivariateforms();
    const Tformclass* formclass = findformclass("TonewayrepmeasForm");
    ASSERT_NE(formclass, nullptr);
    select(4, 3, 6, 9);
    auto* w = static_cast<TonewayrepmeasForm*>(showform(*formclass, form));
    formclass->execute(w);
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Several-sample repeated measures tests");

    // R 4.2 summary(aov(y ~ treat + subject)).
    const QString text = htmltotext(w->anova_HTMLText->markup());
    // Within groups splits into error and subjects: 68.1571 = 13.6905 + 54.4667, with 18 = 12 + 6
    // degrees of freedom. F is 23.7848 / 1.14087 = 20.85, tested against the error. The comparison
    // stops before the permutation p, which is therefore not pinned.
    EXPECT_TRUE(text.startsWith("Test for equal means\n\n\tSum of sqrs\tdf\tMean square\tF\tp (same)\n"
                                "Between groups:\t47.5695\t2\t23.7848\t20.85\t0.0001246\n"
                                "Within groups:\t68.1571\t18\t3.78651\tPerm. p\n"
                                "Error:\t13.6905\t12\t1.14087\t"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\nBetween subjects:\t54.4667\t6\t9.07778\nTotal:\t115.727\t20\n\n"));
    EXPECT_TRUE(text.endsWith(QString::fromUtf8("Levene\u00B4s test, homogeneity of variance, from means\tp (same):"
                                                "\t0.2407\nLevene\u00B4s test, from medians\tp (same):\t0.3419\n\n")));

    // Tukey: Q = d / sqrt(MS_err / n) below, ptukey(Q, 3, 12, lower.tail = FALSE) above.
    const TresultGrid* t = w->TMSFMXGrid1;
    EXPECT_EQ(tablerow(t, 0), (QStringList{"", "T1", "T2", "T3"}));
    EXPECT_EQ(tablerow(t, 1), (QStringList{"T1", "", "0.02306", "0.00008612"}));
    // The means 11.6143 and 13.3857 differ by 1.7714; divided by sqrt(1.14087 / 7) = 0.40371 this
    // is Q = 4.388.
    EXPECT_EQ(tablerow(t, 2), (QStringList{"T2", "4.388", "", "0.01471"}));
    EXPECT_EQ(t->cellcolor(3, 2), 0xFFFAEBD7u);
    EXPECT_EQ(t->cellcolor(1, 2), 0u); // Q cells are not coloured

    // friedman.test gives chi2 = 10.286; the asymptotic p is that of chi2_c = 9.94.
    EXPECT_EQ(htmltotext(w->friedman_HTMLText->markup()),
              "Test for equal medians\n\nchi2:\t10.286\tDegrees of freedom:\t2\nchi2, tie corrected:\t10.286\n"
              "chi2, continuity corrected:\t9.94\np (same), asymptotic:\t0.0069431\np (same), exact:\t0.003601\n");

    // wilcox.test(paired = TRUE), exact.
    const TresultGrid* x = w->TMSFMXGrid2;
    // Between T1 and T2 only the smallest difference goes the other way, so W is 28 - 1 = 27 and p
    // is 4/128 = 0.03125. T1 and T3 reach the full 28, with p = 2/128.
    EXPECT_EQ(tablerow(x, 2), (QStringList{"T2", "0.03125", "", "0.03125"}));
    EXPECT_EQ(x->cellcolor(1, 3), 0xFFFAEBD7u);
    w->mannwhitCombo->setCurrentIndex(1); // 0.0156 < 0.05/3, then 0.03125 > 0.05/2
    EXPECT_EQ(x->cellcolor(1, 3), 0xFFFAEBD7u);
    EXPECT_EQ(x->cellcolor(1, 2), 0xFFFFFFFFu);
    // Bonferroni multiplies by the three pairs: 0.015625 * 3 = 0.046875, shown as 0.04688.
    w->mannwhitCombo->setCurrentIndex(2);
    EXPECT_EQ(tablerow(x, 3), (QStringList{"T3", "0.04688", "0.09375", ""}));
    w->mannwhitCombo->setCurrentIndex(3);
    EXPECT_EQ(tablerow(x, 1), (QStringList{"T1", "", "27", "28"}));
    EXPECT_EQ(x->cellcolor(1, 3), 0xFFFFFFFFu);

    // The copy is the grid as displayed, here the statistics chosen just before.
    w->TabControl1->setCurrentIndex(3);
    w->copyButtonClick();
    EXPECT_EQ(QApplication::clipboard()->text(), gridtotext(*x));
    w->TabControl1->setCurrentIndex(2);
    w->copyButtonClick();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Test for equal medians\n"));

    // With the variable unset or empty the loop doesn't run. Otherwise an image of each tab is
    // saved in that directory, after processEvents has let the newly chosen tab be drawn.
    const QString keep = qEnvironmentVariable("TAVO_RENDER_DIR");
    for (int tab = 0; !keep.isEmpty() && tab < w->TabControl1->count(); ++tab) {
        w->TabControl1->setCurrentIndex(tab);
        QApplication::processEvents();
        w->grab().save(QStringLiteral("%1/repmeas-tab%2.png").arg(keep).arg(tab));
    }
}

TEST_F(RepmeasFormTest, RefusedBlocksAndConstantColumns) {
    struct Case {
        int left, top, right, bottom;
        QString message;
    };
    typecolumn(7, "gap", {"1", "2", "?", "4", "5", "6", "7"});
    // In turn one column, two rows, and a block with a gap. A new form per case keeps an earlier
    // result from making the window visible.
    const Case cases[] = {
        {4, 3, 4, 9, "Need at least two columns and three rows for repeated-measures ANOVA"},
        {4, 3, 6, 4, "Need at least two columns and three rows for repeated-measures ANOVA"},
        {4, 3, 7, 9, "Missing values not supported for repeated measures ANOVA"},
    };
    for (const Case& c : cases) {
        auto* w = new TonewayrepmeasForm(form);
        dialogs.clear();
        select(c.left, c.top, c.right, c.bottom);
        w->execute();
        EXPECT_EQ(dialogs.last(), c.message);
        EXPECT_FALSE(w->isVisible());
        delete w;
    }
    // Two columns of three rows are enough.
    auto* w = new TonewayrepmeasForm(form);
    select(4, 3, 5, 5);
    w->execute();
    EXPECT_TRUE(w->isVisible());
    // Kept to compare after the next run, which fails in the ANOVA part.
    const QString anova = w->anova_HTMLText->markup(), tukey = gridtotext(*w->TMSFMXGrid1);

    // A constant column: the message, the ANOVA and Tukey as they were, Friedman and Wilcoxon anew.
    typecolumn(7, "flat", {"2", "2", "2"}); // over the first rows of "gap"
    typecolumn(8, "e", {"3", "1", "2"});
    select(4, 3, 8, 5);
    w->execute();
    EXPECT_EQ(dialogs.last(), "Column contains all equal values (no variance)");
    EXPECT_EQ(w->anova_HTMLText->markup(), anova);
    EXPECT_EQ(gridtotext(*w->TMSFMXGrid1), tukey);
    // One name column and five groups show that the Wilcoxon grid was rebuilt for the new
    // selection, while the texts kept above still describe two columns.
    EXPECT_EQ(w->TMSFMXGrid2->colcount(), 6);
    EXPECT_TRUE(htmltotext(w->friedman_HTMLText->markup()).contains("Degrees of freedom:\t4\n"));
    EXPECT_FALSE(w->friedman_HTMLText->markup().contains("exact")); // no table for k = 5

    // Rows without spread: the error mean square is 0, F 0 and p 1, Q 0 and Tukey p 1; the tie
    // corrected Friedman statistics are undefined.
    typecolumn(9, "a", {"1", "2", "3"});
    typecolumn(10, "b", {"2", "3", "4"});
    typecolumn(11, "c", {"1", "2", "3"});
    typecolumn(12, "d", {"1", "2", "3"});
    // c and d are identical, so neither treatments nor error have any spread and F would be 0/0.
    // The paired differences are zero as well, which gives the Wilcoxon p of 1.
    select(11, 3, 12, 5);
    w->execute();
    EXPECT_TRUE(htmltotext(w->anova_HTMLText->markup()).contains("Between groups:\t0\t1\t0\t0\t1\n"));
    EXPECT_EQ(tablerow(w->TMSFMXGrid1, 1), (QStringList{"c", "", "1"}));
    EXPECT_EQ(tablerow(w->TMSFMXGrid1, 2), (QStringList{"d", "0", ""}));
    EXPECT_EQ(htmltotext(w->friedman_HTMLText->markup()),
              "Test for equal medians\n\nchi2:\t0\tDegrees of freedom:\t1\nchi2, tie corrected:\tNAN\n"
              "chi2, continuity corrected:\tNAN\np (same), asymptotic:\t1\n");
    EXPECT_EQ(tablerow(w->TMSFMXGrid2, 2), (QStringList{"d", "1", ""}));
    // b is a + 1 for each subject, so the between sum of squares is 3 * (0.25 + 0.25) = 1.5 while
    // the error stays 0.
    select(9, 3, 10, 5); // the means differ, yet with no error F is written as 0 and p as 1
    w->execute();
    EXPECT_TRUE(htmltotext(w->anova_HTMLText->markup()).contains("\t0\t1\nWithin groups:"));
}

} // namespace
