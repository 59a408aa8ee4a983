// The window "Constrained optimization", opened through the Stratigraphy menu.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "analyses/stratigraphy/conopUnit.h"
#include "analyses/stratigraphy/stratigraphyforms.h"
#include "app/graphpane.h"
#include "graphics/graphmodel.h"
#include "numlib/random.h"
#include "platform/forms.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"
#include "tests/support/windowfixture.h"

// Tests the window from typed table to drawn result. Each test writes sections into the document
// with typesections, which also selects them, opens the window through the menu, fills its fields
// and calls the Go handler directly. The results are then read from the engine, the grid and the
// graph panes, while the messages collect in dialogs, which a test clears when only later ones
// should count. The data must be typed before the window opens, because the size warnings and the
// section list are checked as soon as it is open.
class ConopFormTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        // The base goes first because form is used right below. Registration comes before
        // updatemenus so that the menu can offer the windows, and the fixed seed makes each random
        // search repeatable.
        UnivariateWindowTest::SetUp();
        registerstratigraphyforms();
        form->updatemenus();
        setplatformseed(21);
    }
    // One row per section (named S1, S2, ...), the FAD and LAD levels of each taxon in turn; the
    // taxa are named after their FAD columns.
    void typesections(const std::vector<std::vector<QString>>& rows) {
        // The width comes from the first row, so rows must not be empty and no row may be shorter
        // than the first. Names stand in row 2 and column 3, data from column 4 and row 3 on.
        Tdocument& d = form->document();
        const int cols = int(rows[0].size());
        d.setcolcount(4 + cols);
        d.setrowcount(3 + int(rows.size()));
        // Even columns hold FADs and odd ones LADs: c = 4 gives T3 and c = 5 gives L3. An odd
        // column count leaves the last taxon without a partner.
        for (int c = 0; c < cols; ++c)
            d.setcell(4 + c, 2,
                      c % 2 == 0 ? QStringLiteral("T%1").arg(c / 2 + 1) : QStringLiteral("L%1").arg(c / 2 + 1));
        for (size_t r = 0; r < rows.size(); ++r) {
            d.setcell(3, 3 + int(r), QStringLiteral("S%1").arg(r + 1));
            for (int c = 0; c < cols; ++c)
                d.setcell(4 + c, 3 + int(r), rows[r][size_t(c)]);
        }
        // Both corners are included: three sections with eight columns select columns 4 to 11 and
        // rows 3 to 5.
        select(4, 3, 3 + cols, 2 + int(rows.size()));
    }
    TconopForm* open() { return openwindow<TconopForm>({"Stratigraphy", "Constrained optimization"}); }
    // A short run.
    static void shortrun(TconopForm* w, const QString& steps = "30") {
        // The handler returns only when the run has ended or was stopped, so callers can read the
        // results straight away.
        w->coolstepsEdit->setText(steps);
        w->trialsEdit->setText("10");
        w->goButtonClick();
    }
    // Three sections that agree with one order of the events (T3 seen at one level in S1 and S3).
    const std::vector<std::vector<QString>> threesections = {{"1", "3", "2", "5", "4", "4", "6", "7"},
                                                             {"1", "2", "1", "5", "3", "4", "6", "8"},
                                                             {"2", "4", "3", "6", "5", "5", "7", "8"}};
};

TEST_F(ConopFormTest, SizeWarnings) {
    struct Case {
        int rows, cols;
        std::vector<QString> messages;
    } cases[] = {{21, 76, {"21 sections - will be slow!", "76 taxa - will be slow!"}}, {20, 75, {}}};
    // The first case lies one above each limit and raises both warnings, sections first; the
    // second lies exactly on the limits and raises none.
    for (const Case& c : cases) {
        std::vector<std::vector<QString>> rows(size_t(c.rows), std::vector<QString>(size_t(c.cols)));
        // Levels start at 1, as a zero would count as not observed. They rise along the row and
        // shift by 0 to 2 between sections: r = 4, k = 2 gives 1 + 2 + 1 = 4.
        for (int r = 0; r < c.rows; ++r)
            for (int k = 0; k < c.cols; ++k)
                rows[size_t(r)][size_t(k)] = QString::number(1 + k + r % 3);
        form->document().initializeGrid();
        typesections(rows);
        // Cleared after typing, so that the comparison sees only what opening the window reports.
        dialogs.clear();
        TconopForm* w = open();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(dialogs.texts, c.messages);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->sectionCombo->count(), c.rows);
        w->close();
    }
}

TEST_F(ConopFormTest, RunFillsTheOutputs) {
    typesections(threesections);
    TconopForm* w = open();
    ASSERT_NE(w, nullptr);
    // Nothing before the first run.
    EXPECT_EQ(w->historyPane->grc, nullptr);
    // Choosing a section before a run must not draw, as there is no sequence to place the taxa in
    // yet.
    w->sectionCombo->setCurrentIndex(1);
    EXPECT_EQ(w->sectionPane->grc, nullptr);
    EXPECT_EQ(w->rangeGrid->rowcount(), 1);
    auto* tabs = w->findChild<QTabWidget*>();
    tabs->setCurrentIndex(0);
    // A marker text: if Copy wrote anything, even an empty string, the marker would be gone.
    QApplication::clipboard()->setText("unchanged");
    w->copyButtonClick();
    EXPECT_EQ(QApplication::clipboard()->text(), "unchanged");

    shortrun(w);
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
    EXPECT_TRUE(w->computed);
    EXPECT_EQ(w->goButton->text(), "Compute");
    EXPECT_FALSE(w->processing);
    EXPECT_EQ(w->engine.histnum, 30);
    // Thistory[1] is the temperature after the first step, so the 30th step ran at Thistory[29],
    // while Phistory[30] is the penalty it ended with. The trailing blanks belong to the label
    // texts.
    EXPECT_EQ(w->tempLabel->text(), formatg(w->engine.Thistory[29], 4) + "       ");
    EXPECT_EQ(w->penaltyLabel->text(), formatg(w->engine.Phistory[30], 5) + "   ");

    // Composite ranges: each taxon's two positions, all distinct, from 1 to 8.
    TresultGrid* g = w->rangeGrid;
    ASSERT_EQ(g->rowcount(), 5);
    EXPECT_EQ(g->cells(0, 0) + g->cells(1, 0) + g->cells(2, 0), "TaxonFADLAD");
    std::set<int> positions;
    for (int t = 1; t <= 4; ++t) {
        EXPECT_EQ(g->cells(0, t), QStringLiteral("T%1").arg(t));
        EXPECT_LT(g->cells(1, t).toInt(), g->cells(2, t).toInt());
        positions.insert(g->cells(1, t).toInt());
        positions.insert(g->cells(2, t).toInt());
    }
    // The set drops duplicates, so eight values from 1 to 8 can only come from four taxa with two
    // different positions each.
    EXPECT_EQ(positions, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));

    // History: the temperature dashed in red, the best penalty solid in blue.
    ASSERT_NE(w->historyPane->grc, nullptr);
    EXPECT_EQ(w->historyPane->grc->xlabeltext, "Cooling step");
    int red = 0, blue = 0;
    for (const grobjectP& o : w->historyPane->grc->grobjects) {
        red += o->Color == 0xFFFF0000 && o->style == TStrokeDash::Dash;
        blue += o->Color == 0xFF0000FF && o->style == TStrokeDash::Solid;
    }
    // One fewer than the 30 cooling steps, since each segment joins two neighbouring points.
    EXPECT_EQ(red, 29);
    EXPECT_EQ(blue, 29);

    // Section 1 of the best sequence: taxon 3 was seen at one level there and its placed FAD and
    // LAD coincide (a dot); the others span lines.
    const auto sectionobjects = [&](int section) {
        // Sections count from 1, combo entries from 0. Changing the entry redraws the pane, and
        // the objects are then keyed by x, which is the taxon number.
        w->sectionCombo->setCurrentIndex(section - 1);
        std::map<double, otype> kinds;
        for (const grobjectP& o : w->sectionPane->grc->grobjects)
            kinds[o->x1] = o->otyp;
        return kinds;
    };
    // The shapes below follow from a perfect fit, where placed levels equal observed ones. With a
    // penalty, taxon 3 could be stretched to a line, so the test stops here instead.
    ASSERT_EQ(w->engine.bestpenalty, 0.0) << "the data agree with one sequence";
    // Moves away from section 1 first: QComboBox sends no change signal when the index stays the
    // same, and nothing would be redrawn.
    w->sectionCombo->setCurrentIndex(1);
    std::map<double, otype> kinds = sectionobjects(1);
    ASSERT_NE(w->sectionPane->grc, nullptr);
    // Counted before the lookups, because operator[] on a map adds a missing key.
    EXPECT_EQ(kinds.size(), 4u);
    EXPECT_EQ(kinds[3], otype::Dot);
    EXPECT_EQ(kinds[1], otype::Line);
    EXPECT_EQ(w->sectionPane->grc->xscaleend, 5);
    EXPECT_EQ(w->sectionPane->grc->ylabeltext, "Ranked level");
    kinds = sectionobjects(2);
    // Section 2 has taxon 3 at levels 3 and 4, hence a line where section 1 has a dot.
    EXPECT_EQ(kinds[3], otype::Line);

    // Copy takes the current tab, and tab 2 holds the range table.
    tabs->setCurrentIndex(2);
    w->copyButtonClick();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Taxon\tFAD\tLAD\nT1\t"));

    const QString keep = qEnvironmentVariable("TAVO_RENDER_DIR");
    // Saves a picture of each tab, only when the environment variable names a folder. Pending
    // events are handled first so that the tab is laid out before it is grabbed.
    for (int tab = 0; !keep.isEmpty() && tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        QApplication::processEvents();
        w->grab().save(QStringLiteral("%1/conop-tab%2.png").arg(keep).arg(tab));
    }
}

TEST_F(ConopFormTest, ParametersAndTheirFallbacks) {
    typesections(threesections);
    TconopForm* w = open();
    ASSERT_NE(w, nullptr);
    struct Case {
        // The ratio is a percentage: 100 is accepted and keeps the temperature constant, while 0
        // and 150 fall back to 95.
        const char *steps, *trials, *temperature, *ratio;
        QChar separator;
        std::vector<QString> messages;
        int histnum;
        // The start temperature times ratio / 100: 400 at 95 gives 380 and 10 at 95 gives 9.5.
        // With a decimal comma "0,95" means 0.95 percent, so 10 becomes 0.095; with a point it is
        // no number and 95 is used.
        double T1; // temperature after the first step
    } cases[] = {
        {"1", "10", "400", "95", QChar('.'), {"Invalid cooling steps, using 300"}, 300, 380},
        {"20",
         "0",
         "x",
         "95",
         QChar('.'),
         {"Invalid trials per step, using 100", "Invalid initial temperature, using 400"},
         20,
         380},
        {"20",
         "5",
         "-3",
         "150",
         QChar('.'),
         {"Invalid initial temperature, using 400", "Invalid cooling ratio, using 95"},
         20,
         380},
        {"20", "5", "10", "0", QChar('.'), {"Invalid cooling ratio, using 95"}, 20, 9.5},
        {"20", "5", "10", "95", QChar(','), {}, 20, 9.5},
        {"20", "5", "10", "0,95", QChar(','), {}, 20, 0.095},
        {"20", "5", "10", "0,95", QChar('.'), {"Invalid cooling ratio, using 95"}, 20, 9.5},
        {"20", "5", "1,5", "100", QChar(','), {}, 20, 1.5},
    };
    for (const Case& c : cases) {
        setdecimalseparator(c.separator);
        w->coolstepsEdit->setText(c.steps);
        w->trialsEdit->setText(c.trials);
        w->tempEdit->setText(c.temperature);
        w->coolEdit->setText(c.ratio);
        dialogs.clear();
        w->goButtonClick();
        // Undone before the checks, so that a comma does not carry over into the next case.
        setdecimalseparator(QChar());
        EXPECT_EQ(dialogs.texts, c.messages) << c.steps << " " << c.ratio;
        EXPECT_EQ(w->engine.histnum, c.histnum);
        EXPECT_DOUBLE_EQ(w->engine.Thistory[1], c.T1) << c.steps << " " << c.ratio;
    }
}

TEST_F(ConopFormTest, RefusedAndSkippedSections) {
    // Five columns make two pairs and a lone T3, which refuses the whole run.
    typesections({{"1", "2", "3", "4", "5"}, {"1", "2", "3", "4", "5"}});
    TconopForm* w = open();
    ASSERT_NE(w, nullptr);
    shortrun(w);
    EXPECT_EQ(dialogs.last(), "Column T3 has no partner column: each taxon needs two columns, the levels of its first "
                              "and its last appearance");
    EXPECT_FALSE(w->computed);
    EXPECT_EQ(w->historyPane->grc, nullptr);

    form->document().initializeGrid();
    // S2 holds only zeros and is left out. S3 puts the first appearance of T1 before that of T2,
    // S4 puts T2 entirely before T1, so no single sequence suits both.
    typesections({{"1", "2", "", ""}, {"0", "0", "0", "0"}, {"1", "3", "2", "4"}, {"3", "4", "1", "2"}});
    dialogs.clear();
    w = open();
    shortrun(w);
    // Exactly one message: the blank pair in S1 is accepted silently.
    ASSERT_EQ(dialogs.texts.size(), 1u);
    EXPECT_EQ(dialogs.last(), "No event observed in section S2: left out of the optimization");
    EXPECT_TRUE(w->computed);
    // Taxon 2 is missing in section 1 and costs nothing there; sections 3 and 4 disagree.
    EXPECT_GT(w->engine.bestpenalty, 0.0);
    // Only the FAD and LAD of T1 count in section 1.
    EXPECT_EQ(w->engine.NSE[1], 2);
}

TEST_F(ConopFormTest, StopDuringTheRun) {
    typesections(threesections);
    TconopForm* w = open();
    ASSERT_NE(w, nullptr);
    QString during;
    // Starts as true, the opposite of what is expected, so the test fails if the timer never
    // fires.
    bool closed = true;
    // Runs at the first pending-event point of the run (cooling step 10).
    QTimer::singleShot(0, w, [&] {
        during = w->goButton->text();
        // Tried before the stop click, while the run is still going: the window must refuse to
        // close.
        closed = w->close();
        w->goButton->click();
    });
    // With 300 steps the run is far from its end when the click arrives at step 10.
    shortrun(w, "300");
    EXPECT_EQ(during, "Stop");
    EXPECT_FALSE(closed);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->engine.histnum, 10);
    // The starting penalty plus one entry for each of the 10 finished steps.
    EXPECT_EQ(w->engine.Phistory.size(), 11u);
    // A stopped run still counts as computed and fills the table from the best sequence so far.
    EXPECT_TRUE(w->computed);
    EXPECT_EQ(w->rangeGrid->rowcount(), 5);
    // The same call that was refused during the run succeeds now.
    EXPECT_TRUE(w->close());
}
