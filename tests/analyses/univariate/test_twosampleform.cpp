// The two-sample tests window: samples typed into the grid, the background task with its busy
// state, the input rules and the texts of its panes.
#include <new>
#include <stdexcept>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include "analyses/univariate/twosampleUnit.h"
#include "analyses/univariate/univariateforms.h"
#include "numlib/random.h"
#include "platform/forms.h"
#include "platform/resulttext.h"
#include "tests/support/windowfixture.h"

namespace {

class TwosampleFormTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        typecolumn(4, "x", numbers({12.1, 14.3, 9.8, 11.5, 13.2, 10.9, 15.4, 12.8, 11.1, 13.9, 10.2, 12.5}));
        typecolumn(5, "y", numbers({14.8, 16.2, 13.1, 15.5, 17.3, 14.1, 12.9, 16.8, 15.0, 13.7}));
        w = new TtwosampleForm(form);
        // Small counts keep the runs short; the numbers checked do not depend on them.
        for (QLineEdit* e : {w->bootEdit, w->permEdit, w->F_permEdit, w->mann_permEdit, w->ks_permEdit, w->CV_bootEdit})
            e->setText("99");
    }
    void waitidle() {
        while (w->processing)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    void open(int left, int right, int rows) {
        select(left, 3, right, 2 + rows);
        w->execute();
        waitidle();
    }
    TtwosampleForm* w = nullptr;
};

TEST_F(TwosampleFormTest, PanesMatchRAndSciPy) {
    open(4, 5, 12);
    ASSERT_TRUE(w->isVisible());
    // R 4.2.2 t.test(var.equal = TRUE) t -3.7844, p 0.001164; t.test() t -3.8266, p 0.0010638;
    // qt(0.975, 20) 2.086.
    const QString t = w->t_HTMLText->markup();
    EXPECT_TRUE(t.startsWith("<b>Tests for equal means</b><br><br><i><b>x</b></i><ind x=\"220\"><i><b>y</b></i><br>"
                             "<b>N:</b><ind x=\"100\">12<ind x=\"220\"><b>N:</b><ind x=\"320\">10<br>"))
        << t.toStdString();
    EXPECT_TRUE(t.contains("<b><i>t</i> :</b><ind x=\"100\">3.7844<ind x=\"220\"><b><i>p</i> (same mean)</b>:<ind "
                           "x=\"320\">0.001164<ind x=\"440\"><b>Critical <i>t</i> value (p=0.05):</b><ind "
                           "x=\"600\">2.086<br>"))
        << t.toStdString();
    EXPECT_TRUE(t.contains("<b>Uneq. var. <i>t</i> :</b><ind x=\"100\">3.8266<ind x=\"220\"><b><i>p</i> (same "
                           "mean)</b>:<ind x=\"320\">0.0010638<br>"));
    // The exact test over all C(22, 10) splits (R, combn): 0.0014877.
    EXPECT_TRUE(t.endsWith("<b>Exact permutation:</b><ind x=\"220\"><b><i>p</i> (same mean)</b>:<ind "
                           "x=\"320\">0.0014877<br>"))
        << t.toStdString();
    // R var.test: F 1.2625, p 0.73807; qf(0.975, 11, 9) 3.9121.
    const QString f = w->F_HTMLText->markup();
    EXPECT_TRUE(f.contains("<b><i>F</i> :</b><ind x=\"100\">1.2625<ind x=\"200\"><b><i>p</i> (same var.)</b>:<ind "
                           "x=\"310\">0.73807<br><b>Critical <i>F</i> value (p=0.05):</b><ind x=\"200\">3.9121<br>"))
        << f.toStdString();
    EXPECT_TRUE(f.endsWith("<ind x=\"310\">0.65923"));
    // R wilcox.test: W 15, exact p 0.0020135, with continuity correction 0.0033436.
    const QString m = w->mann_HTMLText->markup();
    EXPECT_TRUE(m.contains("<b>Mann-Whitn <i>U </i>:</b><ind x=\"100\">15<br>"));
    EXPECT_TRUE(m.contains("<ind x=\"310\">0.0033436<br>")) << m.toStdString();
    EXPECT_TRUE(m.endsWith("<b>Exact permutation:</b><ind x=\"200\"><b><i>p</i> (same med.)</b>:<ind "
                           "x=\"310\">0.0020135"));
    // R chisq.test(correct = FALSE) on the table of Mood's test: 6.6, p 0.010198.
    EXPECT_TRUE(
        w->mood_HTMLText->markup().endsWith("<b>Chi<sup>2</sup>:</b><ind x=\"100\">6.6<ind x=\"200\"><b><i>p</i> (same "
                                            "med.):</b><ind x=\"310\">0.010198<br>"));
    // R ks.test D 0.66667.
    EXPECT_TRUE(w->ks_HTMLText->markup().contains("<b><i>D</i> :</b><ind x=\"100\">0.66667<ind x=\"200\">"));
    // SciPy anderson_ksamp(midrank=False) 5.2753; p 0 above Z = 5 (4 digits).
    const QString a = w->ad_HTMLText->markup();
    EXPECT_TRUE(a.contains("<b><i>Z</i> :</b><ind x=\"100\">5.2753<ind x=\"230\"><b><i>p</i> (same dist.)</b>:<ind "
                           "x=\"330\">0<br><b>Monte Carlo permutation, N=999:</b>"))
        << a.toStdString();
    // SciPy epps_singleton_2samp with t rescaled to the library's quartiles: 11.252, p 0.023876.
    EXPECT_TRUE(w->es_HTMLText->markup().endsWith(
        "<b><i>W2</i> :</b><ind x=\"100\">11.252<ind x=\"200\"><b><i>p</i> (same dist.)</b>:<ind "
        "x=\"310\">0.023876<br><br>"
        "Small sample correction was applied<br><br>Distributions are significantly different<br>"));
    // The transcription of the test in R: T 4.6703, E 7.8438, z -1.349, p 0.17733.
    const QString c = w->cvar_HTMLText->markup();
    EXPECT_TRUE(c.startsWith("<b>Fligner-Kileen test for equal coefficients of variation</b>"));
    EXPECT_TRUE(c.contains("<b>CV:</b><ind x=\"100\">13.859<ind x=\"220\"><b>CV:</b><ind x=\"330\">10.162<br>"));
    EXPECT_TRUE(
        c.endsWith("<b><i>T </i>:</b><ind x=\"100\">4.6703<br><b>Expected <i>T </i>:</b><ind x=\"100\">7.8438<br>"
                   "<b><i>z </i>:</b><ind x=\"100\">-1.349<br><b><i>p</i> (one-tailed):</b><ind "
                   "x=\"100\">0.088666<br><b><i>p</i> (two-tailed):</b><ind x=\"100\">0.17733<br>"))
        << c.toStdString();

    // Copy on the Mood tab: tab stops as tabs, line breaks as line feeds.
    w->TabControl1->setCurrentIndex(3);
    w->copyButtonClick();
    EXPECT_EQ(QApplication::clipboard()->text(), "Tests for equal medians\n\nx\ty\nN:\t12\tN:\t10\n\nChi2:\t6.6\tp "
                                                 "(same med.):\t0.010198\n");
}

// The Anderson tab on tied samples gives the same statistic with either sample in the first column
// (SciPy 1.10.1 anderson_ksamp(midrank=True): A2akN 1.6071, statistic 0.91389).
TEST_F(TwosampleFormTest, AndersonDarlingWithTiesIgnoresTheColumnOrder) {
    const auto a = numbers({1, 2, 2, 3, 4, 5}), b = numbers({2, 3, 3, 4, 6, 7, 8});
    typecolumn(6, "a", a);
    typecolumn(7, "b", b);
    typecolumn(8, "b", b);
    typecolumn(9, "a", a);
    QString texts[2];
    for (const int first : {6, 8}) {
        open(first, first + 1, 7);
        const QString t = w->ad_HTMLText->markup();
        EXPECT_TRUE(t.contains("<b><i>A<sup>2</sup><sub>mn</sub></i> :</b><ind x=\"100\">1.6071<br>"))
            << t.toStdString();
        EXPECT_TRUE(t.contains("<b><i>Z</i> :</b><ind x=\"100\">0.91389<ind x=\"230\">")) << t.toStdString();
        texts[first == 8] = t.section("<b><i>A<sup>2</sup>", 1).section("<b>Monte Carlo", 0, 0);
    }
    EXPECT_EQ(texts[0], texts[1]);
}

TEST_F(TwosampleFormTest, WorkedCasesAndZeroVariance) {
    typecolumn(6, "a", {"1", "3", "6"});
    typecolumn(7, "b", {"2", "4", "5"});
    open(6, 7, 3);
    EXPECT_TRUE(w->mann_HTMLText->markup().contains(
        "<b><i>z</i> :</b><ind x=\"100\">0<ind x=\"200\"><b><i>p</i> (same med.)</b>:<ind x=\"310\">1<br>"));
    EXPECT_TRUE(w->mann_HTMLText->markup().endsWith("<ind x=\"310\">1"));
    typecolumn(6, "a", {"1", "2", "3"});
    typecolumn(7, "b", {"4", "5", "6"});
    open(6, 7, 3);
    EXPECT_TRUE(w->mood_HTMLText->markup().endsWith("<ind x=\"100\">6<ind x=\"200\"><b><i>p</i> (same "
                                                    "med.):</b><ind x=\"310\">0.014306<br>"));
    // A constant sample (0.1 three times, whose computed variance is not 0).
    typecolumn(7, "b", {"0.1", "0.1", "0.1"});
    open(6, 7, 3);
    // The variance shown is the computed one; the test sees equal values.
    EXPECT_TRUE(w->t_HTMLText->markup().contains("<b>Variance:</b><ind x=\"100\">1<ind x=\"220\">"));
    EXPECT_TRUE(w->t_HTMLText->markup().endsWith("<br><br><b>Zero variance, can not perform tests<br>"));
    EXPECT_TRUE(w->F_HTMLText->markup().endsWith("<b>Zero variance, can not perform tests</b><br>"));
    EXPECT_TRUE(w->mann_HTMLText->markup().contains("Mann-Whitn"));
    EXPECT_TRUE(w->cvar_HTMLText->markup().contains("<b>CV:</b><ind x=\"100\">50<ind x=\"220\"><b>CV:</b><ind "
                                                    "x=\"330\">0<br><b>95% conf.:</b><ind x=\"100\">"));
    EXPECT_TRUE(w->cvar_HTMLText->markup().contains("<ind x=\"330\">(0 0)<br><br>"));
    // Undefined Epps-Singleton statistic: one line.
    typecolumn(6, "a", {"5", "5", "5", "1"});
    typecolumn(7, "b", {"5", "5", "5", "9"});
    open(6, 7, 4);
    EXPECT_EQ(w->es_HTMLText->markup(),
              "Epps-Singleton statistic undefined for these data (no spread between the pooled quartiles)<br>");
    EXPECT_FALSE(w->ks_HTMLText->markup().isEmpty());
}

TEST_F(TwosampleFormTest, ThresholdsOfTheExactTestsAndTheSmallSampleCorrection) {
    // 3 + 23 values show the exact lines, 3 + 24 do not; the Epps-Singleton correction applies up
    // to 24 values per sample.
    QStringList b;
    for (int i = 1; i <= 25; ++i)
        b << QString::number(i * 1.7 + (i % 4));
    typecolumn(6, "a", {"2", "9", "30"});
    typecolumn(7, "b", b);
    const struct {
        int rows;
        bool exact, corrected;
    } cases[] = {{23, true, true}, {24, false, true}, {25, false, false}};
    for (const auto& c : cases) {
        open(6, 7, c.rows);
        EXPECT_EQ(w->t_HTMLText->markup().contains("Exact permutation"), c.exact) << c.rows;
        EXPECT_EQ(w->F_HTMLText->markup().contains("Exact permutation"), c.exact) << c.rows;
        EXPECT_EQ(w->mann_HTMLText->markup().contains("Exact permutation"), c.exact) << c.rows;
        EXPECT_EQ(w->es_HTMLText->markup().contains("Small sample correction was applied"), c.corrected) << c.rows;
    }
}

TEST_F(TwosampleFormTest, SamplesFromGroupsAndRefusedSelections) {
    typecolumn(6, "g", {"p", "q", "p", "q", "p", "q", "r"}, "Group");
    typecolumn(7, "v", {"1", "2", "3", "4", "5", "6", "7"});
    typecolumn(8, "s", {"a", "b", "c"}, "String");
    typecolumn(9, "few", {"1", "?", "2"});
    typecolumn(10, "three", {"1", "5", "2"});
    // One column split by a group column of two groups: the samples are named after the groups.
    select(6, 3, 7, 8);
    w->execute();
    waitidle();
    EXPECT_TRUE(w->mood_HTMLText->markup().contains("<i><b>p</b></i><ind x=\"200\"><i><b>q</b></i>"));
    const QString kept = w->t_HTMLText->markup();
    const struct {
        int left, right, bottom;
        QString message;
    } cases[] = {
        {6, 7, 9, "Two columns or groups must be selected"},      // three groups
        {4, 7, 9, "Two columns or groups must be selected"},      // three data columns
        {6, 6, 9, "No data selected"},                            // only the group column
        {8, 9, 5, "At least 3 values required for each sample"},  // a "String" column has no values
        {9, 10, 5, "At least 3 values required for each sample"}, // two valid values
    };
    for (const auto& c : cases) {
        dialogs.clear();
        select(c.left, 3, c.right, c.bottom);
        w->execute();
        EXPECT_EQ(dialogs.last(), c.message) << c.message.toStdString() << " " << c.left;
        EXPECT_FALSE(w->processing);
        EXPECT_EQ(w->t_HTMLText->markup(), kept); // the last accepted samples and texts stay
    }
    // Exactly three valid values are enough.
    select(9, 3, 10, 5);
    typecolumn(9, "few", {"1", "4", "2"});
    w->execute();
    EXPECT_TRUE(w->processing);
    waitidle();
    EXPECT_TRUE(w->t_HTMLText->markup().contains("<i><b>few</b></i>"));
}

TEST_F(TwosampleFormTest, CountsAreCheckedBeforeAnythingStarts) {
    select(4, 3, 5, 14);
    const struct {
        QLineEdit* TwosampleFormTest::*unused;
        int field; // 0 boot, 1 perm, 2 ks perm, 3 CV boot
        QString text, message;
    } cases[] = {
        {nullptr, 0, "9.5", "'9.5' is not a valid integer value"},
        {nullptr, 0, "0", "Bootstrap N must be at least 1"},
        {nullptr, 3, "-3", "Bootstrap N must be at least 1"},
        {nullptr, 1, "-1", "Permutation N must not be negative"},
        {nullptr, 2, "x", "'x' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        QLineEdit* fields[] = {w->bootEdit, w->permEdit, w->ks_permEdit, w->CV_bootEdit};
        fields[c.field]->setText(c.text);
        dialogs.clear();
        w->execute();
        EXPECT_EQ(dialogs.last(), c.message);
        EXPECT_FALSE(w->isVisible());
        EXPECT_FALSE(w->processing);
        fields[c.field]->setText("99");
    }
    // Zero permutations are valid: the Monte Carlo p values are 1.
    for (QLineEdit* e : {w->permEdit, w->F_permEdit, w->mann_permEdit, w->ks_permEdit})
        e->setText("0");
    w->execute();
    waitidle();
    EXPECT_TRUE(w->t_HTMLText->markup().contains("<b>Monte Carlo permutation:</b><ind x=\"220\"><b><i>p</i> (same "
                                                 "mean)</b>:<ind x=\"320\">1<br>"));
    EXPECT_TRUE(w->ks_HTMLText->markup().endsWith("<ind x=\"310\">1<br>"));
}

TEST_F(TwosampleFormTest, BusyWindowRefusesCloseAndRecomputeChangesOnlyItsPane) {
    open(4, 5, 12);
    const QString t = w->t_HTMLText->markup(), ks = w->ks_HTMLText->markup();
    w->ks_permEdit->setText("2000000000"); // long enough to still be running below
    w->ks_computeButton->click();
    ASSERT_TRUE(w->processing);
    EXPECT_TRUE(w->AniIndicator1->isVisible());
    EXPECT_FALSE(w->closeButton->isEnabled());
    EXPECT_FALSE(w->computeButton->isEnabled());
    EXPECT_FALSE(w->close()); // refused while busy
    w->execute();             // does nothing while busy
    EXPECT_TRUE(w->processing);
    // Exit: the main window closes, the task is cancelled and the window no longer holds the
    // program (its close is accepted).
    emit form->closed();
    EXPECT_FALSE(w->processing);
    EXPECT_TRUE(w->closeButton->isEnabled());
    EXPECT_FALSE(w->AniIndicator1->isVisible());
    EXPECT_EQ(w->t_HTMLText->markup(), t);
    EXPECT_EQ(w->ks_HTMLText->markup(), "Computation cancelled<br>");

    // A Recompute that runs to its end changes its pane only; the samples are sorted after KS,
    // which gives the same D.
    w->ks_permEdit->setText("99");
    const QString mood = w->mood_HTMLText->markup();
    w->ks_computeButton->click();
    waitidle();
    EXPECT_EQ(w->ks_HTMLText->markup(),
              ks.left(ks.indexOf("<b>Monte Carlo")) + w->ks_HTMLText->markup().mid(ks.indexOf("<b>Monte Carlo")));
    EXPECT_EQ(w->t_HTMLText->markup(), t);
    EXPECT_EQ(w->mood_HTMLText->markup(), mood);
    EXPECT_TRUE(w->close());
}

TEST_F(TwosampleFormTest, DestroyedDuringARunWaitsForTheTask) {
    open(4, 5, 12);
    w->ks_permEdit->setText("2000000000");
    w->ks_computeButton->click();
    ASSERT_TRUE(w->processing);
    delete w; // the task is cancelled and ends before the samples go; nothing reaches the window
    w = nullptr;
    QCoreApplication::processEvents();
}

TEST(GuardedTest, AFailingTestWritesOneLine) {
    EXPECT_EQ(guardedtest([] { return QString("ok"); }), "ok");
    EXPECT_EQ(guardedtest([]() -> QString { throw std::bad_alloc(); }), "Not enough memory for this test<br>");
    EXPECT_EQ(guardedtest([]() -> QString { throw std::runtime_error("division by zero"); }),
              "Test failed: division by zero<br>");
}

TEST_F(TwosampleFormTest, MenuItemOpensTheWindow) {
    registerunivariateforms();
    form->updatemenus();
    QAction* item =
        form->menuaction({"Univariate", "Two-sample tests", "Two-sample tests (F, t, Mann-Wh, Kolm-Sm etc.)"});
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    select(4, 3, 5, 14);
    item->trigger();
    TtwosampleForm* opened = nullptr;
    for (QWidget* f : openforms())
        if (auto* t = qobject_cast<TtwosampleForm*>(f); t && t != w)
            opened = t;
    ASSERT_NE(opened, nullptr);
    while (opened->processing)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(opened->isVisible());
    EXPECT_TRUE(opened->ks_HTMLText->markup().contains("0.66667"));
}

} // namespace
