#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "analyses/univariate/contingencyUnit.h"
#include "numlib/random.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"
#include "tests/support/windowfixture.h"

namespace {

class ContingencyFormTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        w = new TcontingencyForm(form);
        w->permEdit->setText("999");
    }
    // Types rows of a table into columns 4.. from row 3 and selects it.
    void typetable(const std::vector<QStringList>& columns) {
        for (size_t j = 0; j < columns.size(); ++j)
            typecolumn(static_cast<int>(4 + j), QStringLiteral("c%1").arg(j + 1), columns[j]);
        select(4, 3, static_cast<int>(3 + columns.size()), static_cast<int>(2 + columns[0].size()));
    }
    void run() {
        setplatformseed(3);
        w->execute();
        while (w->processing)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QString text() const { return w->contingency_HTMLText->markup(); }
    // The Monte Carlo line of the text and the text without it.
    static QString withoutmontecarlo(QString s) {
        const int at = s.indexOf("<b>Monte Carlo");
        return s.remove(at, s.indexOf("</p>", at) - at);
    }
    TcontingencyForm* w = nullptr;
};

TEST_F(ContingencyFormTest, TableModeTextAndResidualsMatchR) {
    typetable({{"12", "2", "8"}, {"5", "9", "6"}, {"7", "3", "10"}, {"7", "4", "3"}});
    run();
    ASSERT_TRUE(w->isVisible());
    EXPECT_TRUE(dialogs.texts.empty());
    // R 4.2 chisq.test(O, correct = FALSE) and fisher.test(O)$p.value: 11.43, 6, 0.07595; 0.09074.
    const QString s = text();
    EXPECT_TRUE(s.startsWith("<p align=\"center\"><b>Chi squared</b></p><br><p align=\"left\"><b>Rows, "
                             "columns:</b><ind x=\"110\">3, 4<ind x=\"200\"><b>Degrees freedom:</b><ind "
                             "x=\"310\">6<br><b>Chi<sup>2</sup>:</b><ind x=\"110\">11.43<ind x=\"200\"><b><i>p</i> "
                             "(no assoc.):</b><ind x=\"310\">0.07595<br><b>Monte Carlo <i>p</i> :</b><ind x=\"110\">"))
        << s.toStdString();
    EXPECT_TRUE(s.contains("<p align=\"center\"><b>Fisher\u00B4s exact</b></p><br><p align=\"left\"><b><i>p</i> (no "
                           "assoc.):</b><ind x=\"110\">0.090738</p><hr><br>"));
    EXPECT_TRUE(s.endsWith("<p align=\"left\"><b>Cramer\u00B4s <i>V</i> :</b><ind x=\"110\">0.27423<ind "
                           "x=\"200\"><b>Contingency <i>C</i> :</b><ind x=\"310\">0.36158</p>"));
    // Residual tab: names, then R's $stdres (adjusted) and $residuals (standardized).
    const TresultGrid* g = w->TMSFMXGrid1;
    EXPECT_EQ(g->rowcount(), 4);
    EXPECT_EQ(g->colcount(), 5);
    EXPECT_EQ(g->cells(1, 0), "c1");
    EXPECT_EQ(g->cells(1, 1), "3.0263"); // 12 - 8.97368
    w->residCombo->setCurrentIndex(2);
    EXPECT_EQ(g->cells(1, 2), "-1.91");
    EXPECT_EQ(g->cells(2, 2), "2.6121");
    w->residCombo->setCurrentIndex(1);
    EXPECT_EQ(g->cells(2, 2), "1.9588");
    w->residCombo->setCurrentIndex(3);
    EXPECT_EQ(g->cells(1, 1), "8.9737");

    // Recompute with another count changes only the Monte Carlo p.
    w->permEdit->setText("99");
    w->computeButton->click();
    EXPECT_NE(text(), s);
    EXPECT_EQ(withoutmontecarlo(text()), withoutmontecarlo(s));
    // A count that is not a whole number, or a negative one: the message, nothing recomputed.
    const QString before = text();
    for (const char* bad : {"12.5", "-3", "abc"}) {
        dialogs.clear();
        w->permEdit->setText(bad);
        w->computeButton->click();
        EXPECT_EQ(dialogs.last(), QStringLiteral("'%1' is not a valid integer value").arg(bad));
        EXPECT_EQ(text(), before);
    }

    w->TabControl1->setCurrentIndex(0);
    w->copyButtonClick();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Chi squared\nRows, columns:\t3, 4\t"));
}

TEST_F(ContingencyFormTest, CountsAreTruncatedAndFisherRunsInTheTask) {
    typetable({{"2.9", "1"}, {"1", "3"}});
    w->execute();
    // Until the task hands over: busy, Recompute and the check box off, the combo live, a second
    // request ignored.
    EXPECT_TRUE(w->processing);
    EXPECT_EQ(text(), "Processing ...");
    EXPECT_FALSE(w->computeButton->isEnabled());
    EXPECT_FALSE(w->expectedCheck->isEnabled());
    EXPECT_FALSE(w->closeButton->isEnabled());
    EXPECT_TRUE(w->residCombo->isEnabled());
    w->execute();
    while (w->processing)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(w->computeButton->isEnabled());
    EXPECT_TRUE(w->expectedCheck->isEnabled());
    // [[2,1],[1,3]]: R 4.2 fisher.test gives 0.4857 for it.
    EXPECT_TRUE(text().contains("<ind x=\"110\">0.48571</p>")) << text().toStdString();
    EXPECT_TRUE(dialogs.texts.empty());
}

TEST_F(ContingencyFormTest, RefusedAndUndefinedTables) {
    // One column: Fisher refuses after the task, chi-square has nothing to test.
    typetable({{"3", "4", "5"}});
    run();
    EXPECT_EQ(dialogs.texts, std::vector<QString>{"Exact: NCOL must be greater than 1"});
    EXPECT_TRUE(text().contains("<p align=\"left\">Not available</p>"));
    EXPECT_TRUE(text().contains("Degrees freedom:</b><ind x=\"310\">0<br>"));
    EXPECT_TRUE(text().contains("Monte Carlo <i>p</i> :</b><ind x=\"110\">-1</p>"));

    // All zeros: every statistic NA, the zero-row message of the Monte Carlo test, Fisher refused.
    dialogs.clear();
    typetable({{"0", "0"}, {"0", "0"}});
    run();
    EXPECT_EQ(dialogs.texts,
              (std::vector<QString>{"Exact: All elements of table are zero", "Error in Monte Carlo: zero row total"}));
    EXPECT_TRUE(text().contains("<ind x=\"110\">NA<ind x=\"200\">")) << text().toStdString();
    EXPECT_TRUE(text().contains("Cramer\u00B4s <i>V</i> :</b><ind x=\"110\">NA"));
    EXPECT_EQ(w->TMSFMXGrid1->cells(1, 1), "NA");

    // Too large for Fisher: 2 x 4 with total 121.
    dialogs.clear();
    typetable({{"15", "15"}, {"15", "15"}, {"15", "15"}, {"16", "15"}});
    run();
    EXPECT_EQ(dialogs.texts, std::vector<QString>{"Table too large for Fisher\u00B4s exact test"});
    EXPECT_TRUE(text().contains("Not available"));

    // A missing value: the message, no window, the previous table kept.
    dialogs.clear();
    auto* fresh = new TcontingencyForm(form);
    typetable({{"1", "", "3"}, {"4", "5", "6"}});
    fresh->execute();
    EXPECT_EQ(dialogs.last(), "Missing values not supported");
    EXPECT_FALSE(fresh->isVisible());
    EXPECT_FALSE(fresh->processing);
}

TEST_F(ContingencyFormTest, SampleVersusExpected) {
    typetable({{"18", "25", "30", "27"}, {"20", "30", "25", "25"}});
    run();
    w->expectedCheck->setChecked(true);
    // R 4.2 by formula: sum((o - e)^2 / e) = 2.1933, pchisq(2.1933, 3, lower.tail = FALSE) = 0.53326.
    EXPECT_TRUE(
        text().contains("Degrees freedom:</b><ind x=\"310\">3<br><b>Chi<sup>2</sup>:</b><ind "
                        "x=\"110\">2.1933<ind x=\"200\"><b><i>p</i> (no assoc.):</b><ind x=\"310\">0.53326<br>"))
        << text().toStdString();
    EXPECT_FALSE(text().contains("Fisher"));
    const TresultGrid* g = w->TMSFMXGrid1;
    EXPECT_EQ(g->cells(1, 1), "-2");
    EXPECT_EQ(g->cells(2, 1), "0");
    w->residCombo->setCurrentIndex(1);
    EXPECT_EQ(g->cells(1, 2), "-0.91287"); // -5 / sqrt(30)
    w->residCombo->setCurrentIndex(2);
    EXPECT_EQ(g->cells(1, 1), "N/A");
    EXPECT_EQ(g->cells(2, 1), "N/A");

    // One row: no degree of freedom, p 1.
    typetable({{"3"}, {"5"}});
    run();
    EXPECT_TRUE(text().contains("Degrees freedom:</b><ind x=\"310\">0<br><b>Chi<sup>2</sup>:</b><ind "
                                "x=\"110\">0.8<ind x=\"200\"><b><i>p</i> (no assoc.):</b><ind x=\"310\">1<br>"))
        << text().toStdString();

    // Other than two columns: the message, the text kept; residuals "N/A".
    dialogs.clear();
    typetable({{"3", "4", "5"}});
    w->execute();
    while (w->processing)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(dialogs.texts, (std::vector<QString>{"Exact: NCOL must be greater than 1",
                                                   "Two columns required (sample and expected values)"}));
    EXPECT_EQ(text(), "Processing ...");
    w->residCombo->setCurrentIndex(0);
    EXPECT_EQ(w->TMSFMXGrid1->cells(1, 1), "N/A");
}

TEST_F(ContingencyFormTest, TimeOutEndsTheTaskWithItsMessage) {
    // A 5 x 6 table whose exact test runs for many seconds; the counter set past 60 ends it at
    // its next node.
    typetable({{"4", "0", "7", "22", "6"},
               {"6", "0", "0", "20", "4"},
               {"0", "0", "3", "1", "10"},
               {"1", "5", "0", "2", "0"},
               {"0", "0", "18", "0", "0"},
               {"0", "1", "0", "0", "7"}});
    w->permEdit->setText("9");
    w->execute();
    ASSERT_TRUE(w->processing);
    w->exact_seconds.store(61);
    while (w->processing)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(dialogs.texts, std::vector<QString>{"Fisher exact test timed out after 60 seconds"});
    EXPECT_TRUE(text().contains("<p align=\"left\">Not available</p>"));
}

} // namespace
