// Range confidence intervals: the classical intervals from the number of horizons, and the
// distribution-free gap ranks, with their windows opened through the Stratigraphy menu.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>

#include "analyses/stratigraphy/rangeconf.h"
#include "analyses/stratigraphy/rangeconfUnit.h"
#include "analyses/stratigraphy/rangefree.h"
#include "analyses/stratigraphy/rangefreeUnit.h"
#include "analyses/stratigraphy/stratigraphyforms.h"
#include "app/graphpane.h"
#include "graphics/graphmodel.h"
#include "platform/forms.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"
#include "tests/support/windowfixture.h"

namespace {

// The numbers of a result line "80% conf: (a, b)".
std::pair<double, double> interval(const QString& line) {
    static const QRegularExpression re(QStringLiteral("\\(([^,]+), ([^)]+)\\)"));
    const QRegularExpressionMatch m = re.match(line);
    return {m.captured(1).toDouble(), m.captured(2).toDouble()};
}

} // namespace

// Used by the tests that open a window; the purely numeric ones are plain TESTs and need neither
// document nor menu.
class RangeWindowTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        registerstratigraphyforms();
        form->updatemenus();
    }
};

TEST(RangeConf, FactorsAgainstBrent) {
    // Whole-range roots: scipy.optimize.brentq (SciPy 1.10) on the same function, xtol 1e-14.
    struct Case {
        int H;
        // In the order 80, 95 and 99%. The alphas equal (1 - C)^(-1/(H - 1)) - 1: for H = 2 and C
        // = 0.8 that is 1/0.2 - 1 = 4. The gammas are the whole-range roots.
        double alpha[3], gamma[3];
    } cases[] = {{5,
                  {0.4953487812212207, 1.1147425268811277, 2.1622776601683786},
                  {0.7206917294960942, 1.4647272995930394, 2.7070192687056838}},
                 {2, {4, 19, 99}, {6.316624790355396, 28.829523311823326, 148.83258845065637}},
                 {50,
                  {0.033391045432878075, 0.06304495944939159, 0.09854114198755815},
                  {0.046822522984123885, 0.07782529664494053, 0.11409548837761795}}};
    for (const Case& c : cases) {
        const rangeconf::Trangeconfresult r = rangeconf::rangefactors(c.H);
        for (int i = 0; i < 3; ++i) {
            // Alpha is held to a relative 1e-12, gamma only to the 5e-5 at which the bisection
            // stops.
            EXPECT_NEAR(r.alpha[size_t(i)], c.alpha[i], 1e-12 * c.alpha[i]) << c.H;
            EXPECT_NEAR(r.gamma[size_t(i)], c.gamma[i], 5e-5) << c.H;
        }
    }
    // No root between the ends: 0.
    EXPECT_EQ(rangeconf::rtbis(0, 0.1, 5e-5, 5, 0.8), 0.0);
    EXPECT_EQ(rangeconf::rtbis(1, 7, 5e-5, 5, 0.8), 0.0);
}

TEST_F(RangeWindowTest, ConfidenceIntervalTexts) {
    auto* w = openwindow<TrangeconfForm>({"Stratigraphy", "Range confidence interval"});
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->p_HTMLText->markup().isEmpty());
    // Runs on the preset fields; the expected texts are those for 5 horizons between 0 and 1.
    w->computeButtonClick();
    const QStringList lines = w->p_HTMLText->markup().split(QStringLiteral("<br>"));
    // Three blocks of five: a heading, three intervals and an empty string. The last empty string
    // comes from the closing <br>.
    ASSERT_EQ(lines.size(), 15) << w->p_HTMLText->markup().toStdString();
    EXPECT_EQ(lines.mid(0, 5).join("|"), "<b>Oldest occurrence</b>|80% conf: (-0.49535, 0)|95% conf: (-1.1147, 0)|"
                                         "99% conf: (-2.1623, 0)|");
    // The youngest end grows upwards by alpha times the range: 1 + 0.49535 is shown as 1.4953,
    // with five significant digits.
    EXPECT_EQ(lines.mid(5, 5).join("|"), "<b>Youngest occurrence</b>|80% conf: (1, 1.4953)|95% conf: (1, 2.1147)|"
                                         "99% conf: (1, 3.1623)|");
    EXPECT_EQ(lines[10], "<b>Total range:</b>");
    const double gammas[] = {0.7206917294960942, 1.4647272995930394, 2.7070192687056838}; // brentq
    for (int i = 0; i < 3; ++i) {
        const auto [lo, hi] = interval(lines[11 + i]);
        // The first term allows for the bisection, the second for rounding the text to five
        // significant digits.
        EXPECT_NEAR(lo, -gammas[i], 5e-5 + 5e-5 * gammas[i]);
        EXPECT_NEAR(hi, 1 + gammas[i], 5e-5 + 5e-5 * gammas[i]);
    }
    EXPECT_EQ(lines[14], "");
    const QString keep = qEnvironmentVariable("TAVO_RENDER_DIR");
    if (!keep.isEmpty()) {
        QApplication::processEvents();
        w->grab().save(keep + "/rangeconf.png");
    }

    // Two horizons; ages instead of levels (x1 above x2) turn the intervals round; a comma as the
    // decimal separator.
    setdecimalseparator(QChar(','));
    w->NEdit->setText("2");
    w->x1Edit->setText("10,5");
    w->x2Edit->setText("0,5");
    w->computeButtonClick();
    const QStringList two = w->p_HTMLText->markup().split(QStringLiteral("<br>"));
    setdecimalseparator(QChar());
    // The range is 10 long and H = 2 has the factors 4, 19 and 99: 10.5 + 40 = 50.5, 10.5 + 990 =
    // 1000.5 and 0.5 - 190 = -189.5.
    EXPECT_EQ(two[1], "80% conf: (50,5, 10,5)");
    EXPECT_EQ(two[3], "99% conf: (1000,5, 10,5)");
    EXPECT_EQ(two[7], "95% conf: (0,5, -189,5)");
    // Bisection accuracy 5e-5 times the length 10, and 5 significant digits.
    const auto [lo, hi] = interval(QString(two[11]).replace(',', '.').replace(". ", ", "));
    EXPECT_NEAR(lo, 10.5 + 10 * 6.316624790355396, 1.1e-3);
    EXPECT_NEAR(hi, 0.5 - 10 * 6.316624790355396, 1.1e-3);

    struct Case {
        // Each case has one bad field. A single horizon is refused as well, since the exponent
        // 1/(H - 1) has no value for H = 1.
        const char *n, *x1, *x2, *text;
    } refused[] = {{"1", "0", "1", "Invalid value for number of horizons<br>"},
                   {"0", "0", "1", "Invalid value for number of horizons<br>"},
                   {"five", "0", "1", "Invalid value for number of horizons<br>"},
                   {"2.5", "0", "1", "Invalid value for number of horizons<br>"},
                   {"5", "old", "1", "Invalid value for oldest occurrence date<br>"},
                   {"5", "0", "", "Invalid value for youngest occurrence date<br>"}};
    for (const Case& c : refused) {
        w->NEdit->setText(c.n);
        w->x1Edit->setText(c.x1);
        w->x2Edit->setText(c.x2);
        w->computeButtonClick();
        EXPECT_EQ(w->p_HTMLText->markup(), c.text) << c.n << " " << c.x1 << " " << c.x2;
    }
    // Errors replace the result text and open no dialog.
    EXPECT_TRUE(dialogs.texts.empty());
    w->copyButtonClick();
    // Still the message of the last refused case, with its <br> copied as a line break.
    EXPECT_EQ(QApplication::clipboard()->text(), "Invalid value for youngest occurrence date\n");
}

TEST(RangeFree, RanksAgainstBinomialQuantiles) {
    // Lower rank = qbinom(0.025, t, C), upper rank = qbinom(0.975, t, C) + 1, in R 4.2; a rank that
    // falls outside 1..t is undefined (0 here).
    struct Case {
        int t;
        double C;
        int lower, upper;
    } cases[] = {{5, 0.5, 0, 0},         {5, 0.8, 2, 0},          {5, 0.95, 4, 0},         {10, 0.5, 2, 9},
                 {10, 0.8, 5, 0},        {10, 0.95, 8, 0},        {19, 0.5, 5, 15},        {19, 0.8, 12, 19},
                 {19, 0.95, 16, 0},      {30, 0.5, 10, 21},       {30, 0.8, 19, 29},       {1050, 0.5, 493, 558},
                 {1999, 0.5, 956, 1044}, {1999, 0.8, 1564, 1635}, {1999, 0.95, 1880, 1919}};
    // The large t matter: in a double, 0.5^1050 has already lost precision and 0.5^1999 is zero,
    // so a sum built up from that first term would give wrong ranks.
    for (const Case& c : cases) {
        int lower = 0, upper = 0;
        rangefree::computeranks(c.t, lower, upper, c.C, 0.025);
        // The ranks come back counted from 0, so -1 means no lower rank and a value of t or more
        // no upper one. For t = 5 and C = 0.5, no successes already have probability 0.03125,
        // above 0.025, so the lower quantile is 0 and the rank undefined.
        EXPECT_EQ(lower + 1, c.lower) << c.t << " " << c.C;
        EXPECT_EQ(upper < c.t ? upper + 1 : 0, c.upper) << c.t << " " << c.C;
    }
}

TEST_F(RangeWindowTest, GapTableAndPlot) {
    // Column a: six levels (five gaps 1..5 in scrambled order); column b: eleven levels with a
    // missing cell, gaps 1..10.
    typecolumn(4, "a", numbers({0, 6, 3, 15, 10, 1}));
    typecolumn(5, "b", {"0", "1", "3", "", "6", "10", "15", "21", "28", "36", "45", "55"});
    // Twelve rows, as many as column b needs; below its six levels column a is empty.
    select(4, 3, 5, 14);
    auto* w = openwindow<TrangefreeForm>({"Stratigraphy", "Distrib. free range conf. interval"});
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_TRUE(dialogs.texts.empty());
    TresultGrid* g = w->stringgrid1;
    ASSERT_EQ(g->colcount(), 4);
    QStringList rows;
    // A header and four rows for each of the three confidences. As the gaps are 1, 2, 3 and so on,
    // the k-th smallest gap is k, and each defined bound repeats its rank. Without a lower rank
    // the lower bound is 0; a star marks what is undefined.
    for (int r = 0; r <= 12; ++r) {
        QStringList cells;
        for (int c = 0; c < 4; ++c)
            cells << g->cells(c, r);
        rows << cells.join(",");
    }
    EXPECT_EQ(rows.join("\n").toStdString(), ",,a,b\n"
                                             "C=0.5,Lower rank,*,2\n"
                                             ",Upper rank,*,9\n"
                                             ",Lower bound,0,2\n"
                                             ",Upper bound,*,9\n"
                                             "C=0.8,Lower rank,2,5\n"
                                             ",Upper rank,*,*\n"
                                             ",Lower bound,2,5\n"
                                             ",Upper bound,*,*\n"
                                             "C=0.95,Lower rank,4,8\n"
                                             ",Upper rank,*,*\n"
                                             ",Lower bound,4,8\n"
                                             ",Upper bound,*,*");

    // C = 0.5: column a has lo = 0, so only its ticks at the ends and empty lines; column b runs
    // from min - 2 to min - 9 and max + 2 to max + 9.
    grcontext* grc = w->plotPane->grc;
    ASSERT_NE(grc, nullptr);
    // Captures grc by reference, so after grc is reassigned further down the same lambdas search
    // the new graph.
    const auto lines = [&] {
        std::vector<std::array<double, 4>> v;
        for (const grobjectP& o : grc->grobjects)
            if (o->otyp == otype::Line)
                v.push_back({o->x1, o->y1, o->x2, o->y2});
        return v;
    };
    const auto has = [&](double x1, double y1, double x2, double y2) {
        // The x values get a small tolerance because positions such as 0.9 and 1.1 are not exact
        // in binary; the y values are whole numbers and are compared exactly.
        for (const auto& l : lines())
            if (std::abs(l[0] - x1) < 1e-9 && l[1] == y1 && std::abs(l[2] - x2) < 1e-9 && l[3] == y2)
                return true;
        return false;
    };
    size_t dots = 0;
    for (const grobjectP& o : grc->grobjects)
        dots += o->otyp == otype::Dot;
    // One dot per level: 6 in column a and 11 in column b.
    EXPECT_EQ(dots, 17u);
    // Column b runs from 0 to 55 and has the bounds 2 and 9, hence -2 to -9 below and 57 to 64
    // above.
    EXPECT_TRUE(has(2, -2, 2, -9));
    EXPECT_TRUE(has(2, 57, 2, 64));
    // The end tick of column a at its lowest level, reaching 0.1 to each side of x = 1.
    EXPECT_TRUE(has(0.9, 0, 1.1, 0));
    EXPECT_EQ(grc->xscalestart, 0);
    EXPECT_EQ(grc->xscaleend, 3);
    ASSERT_TRUE(grc->xlabelstringlist);
    EXPECT_EQ(grc->xlabelstringlist->join(","), "a,b");
    // C = 0.95: no upper bound, so the extension is open, from lo to 1.5 lo.
    w->Radio95->setChecked(true);
    // Fetched again because choosing another confidence redraws the pane, and the old pointer may
    // no longer be its graph.
    grc = w->plotPane->grc;
    // Column a has lo = 4, so the line runs from 4 to 6 beyond each end: -4 to -6 and 15 + 4 to 15
    // + 6. Column b has lo = 8 and reaches from 55 + 8 to 55 + 12.
    EXPECT_TRUE(has(1, -4, 1, -6));
    EXPECT_TRUE(has(1, 19, 1, 21));
    EXPECT_TRUE(has(2, 63, 2, 67));

    const QString keep = qEnvironmentVariable("TAVO_RENDER_DIR");
    auto* tabs = w->findChild<QTabWidget*>();
    for (int tab = 0; !keep.isEmpty() && tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        QApplication::processEvents();
        w->grab().save(QStringLiteral("%1/rangefree-tab%2.png").arg(keep).arg(tab));
    }
    // The loop above may have left another tab in front, and Copy depends on the current one.
    tabs->setCurrentIndex(0);

    // Copy on the table gives its text.
    w->copyButtonClick();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("\t\ta\tb\nC=0.5\tLower rank\t*\t2\n"));
}

TEST_F(RangeWindowTest, TooFewLevelsStopBeforeShowing) {
    typecolumn(4, "a", numbers({1, 2, 3, 4, 5, 6, 7}));
    // The question mark and the blank are missing values, which leaves five levels, one too few.
    // Column a has seven, so b alone causes the refusal.
    typecolumn(5, "b", {"1", "2", "?", "4", "5", "6", ""});
    select(4, 3, 5, 9);
    auto* w = openwindow<TrangefreeForm>({"Stratigraphy", "Distrib. free range conf. interval"});
    EXPECT_EQ(dialogs.last(), "At least 6 levels must be given in each column");
    // The window object exists but stays hidden, and the column names are already in its grid when
    // the check fails.
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->stringgrid1->cells(2, 0), "a");
}
