// The window "Time transformation" opened through Timeseries > "Date/time conversion".
#include <QAction>
#include <QListWidget>
#include <QPushButton>

#include "analyses/timeseries/timeseriesforms.h"
#include "analyses/timeseries/timetransUnit.h"
#include "platform/forms.h"
#include "platform/resultgrid.h"
#include "tests/support/windowfixture.h"

namespace {

class TimetransFormTest : public UnivariateWindowTest {
protected:
    // The windows are registered before the menus are updated, because open() reaches the form
    // through its menu entry.
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        registertimeseriesforms();
        form->updatemenus();
    }
    TtimetransForm* open() { return openwindow<TtimetransForm>({"Timeseries", "Date/time conversion"}); }
    QStringList output(TtimetransForm* w) {
        // Row 0 already holds a result: the grid has no header row, so its row count equals the
        // number of converted rows.
        QStringList s;
        for (int r = 0; r < w->timeGrid->rowcount(); ++r)
            s << w->timeGrid->cells(0, r);
        return s;
    }
    DialogRecorder dialogs;
};

TEST_F(TimetransFormTest, DatesAndTimesFromTwoColumns) {
    typecolumn(4, "date", {"", "2014/8/14", "2014/8/15", "2000/1/1"});
    typecolumn(5, "time", {"", "16:45:00", "18:15:30", "12:00:00"});
    // Rows 3 to 6 are selected, but the first is empty in both columns; the window therefore
    // starts at row 4 with M = 3.
    select(4, 3, 5, 6);
    TtimetransForm* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->numcols, 2);
    EXPECT_EQ(w->top, 4);
    EXPECT_EQ(w->M, 3);
    EXPECT_TRUE(w->col2ListBox->isEnabled());
    w->outListBox->setCurrentRow(1);   // "Days"
    w->startListBox->setCurrentRow(4); // "Julian day"
    w->goButton->click();
    EXPECT_TRUE(dialogs.texts.empty());
    // Julian days begin at noon: 14 August 2014 starts at 2456883.5, and 16:45 adds 16.75 / 24 =
    // 0.69791667. The input formats were left at their initial choice, which fits these texts.
    EXPECT_EQ(output(w), (QStringList{"2456884.19791667", "2456885.26076389", "2451545"}));
    // Both lists naming dates convert nothing.
    w->col2ListBox->setCurrentRow(0);
    w->goButton->click();
    EXPECT_EQ(dialogs.last(), "Can not have days in both columns or time in both columns");
    // Times in the first list, dates in the second: the columns exchange their roles, and the
    // times "16:45:00" fail as dates; the grid keeps its texts.
    w->col1ListBox->setCurrentRow(3);
    w->goButton->click();
    EXPECT_EQ(dialogs.last(), "Illegal date");
    EXPECT_EQ(w->timeGrid->cells(0, 2), "2451545");
    EXPECT_EQ(output(w).size(), 3);
}

TEST_F(TimetransFormTest, OneColumnAndTheSelectionRules) {
    typecolumn(4, "time", {"16:45", "18:15"});
    typecolumn(6, "other", {"1", "2"});
    select(4, 3, 4, 4);
    TtimetransForm* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->col2ListBox->isEnabled());
    w->col1ListBox->setCurrentRow(2);
    w->outListBox->setCurrentRow(2);
    w->goButton->click();
    // Hours counted from the earlier time: 18:15 - 16:45 = 1.5.
    EXPECT_EQ(output(w), (QStringList{"0", "1.5"}));
    w->close();

    // Columns 4 and 6 marked: the second input column is column 5, right of the first.
    typecolumn(5, "dates", {"2014/8/14", "2014/8/15"});
    // The two marked columns are counted, not the span 4 to 6, which would be three. Column 6
    // holds "1" and "2", which are not dates, so the result below can only come from column 5.
    form->document().selection = Tselection{4, 1, 6, 4, TselectionMode::Columns, {4, 6}};
    w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->numcols, 2);
    EXPECT_EQ(w->left, 4);
    w->col1ListBox->setCurrentRow(2);
    w->col2ListBox->setCurrentRow(0);
    w->outListBox->setCurrentRow(2);
    w->goButton->click();
    // One day plus an hour and a half, counted from 16:45 on the 14th.
    EXPECT_EQ(output(w), (QStringList{"0", "25.5"}));
    // Closed before the refusal below, so that a window still open from this step cannot be
    // mistaken for one the refused selection opened.
    w->close();

    dialogs.clear();
    // An ordinary block over columns 4 to 6 counts as three columns and is refused.
    select(4, 3, 6, 4);
    w = open();
    EXPECT_EQ(dialogs.last(), "One or two columns required");
    // A refusal may yield no window or a hidden one; both are accepted, so the pointer is tested
    // before use.
    EXPECT_TRUE(w == nullptr || !w->isVisible());
}

} // namespace
