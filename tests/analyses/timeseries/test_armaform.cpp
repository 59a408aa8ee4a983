// The window "ARMA models" opened through Timeseries > "ARMA".
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "analyses/timeseries/armaUnit.h"
#include "platform/resultgrid.h"
#include "tests/analyses/timeseries/armaseries.h"
#include "tests/analyses/timeseries/serieswindowfixture.h"

namespace {

// Drives the ARMA window as a user would: cells are typed and selected, the menu item opens the
// form, and edits or spin changes trigger new fits whose labels and grids are then read back.
class ArmaFormTest : public SeriesWindowTest {
protected:
    // Index 0 of the series is unused, so copying starts at 1. Seventeen significant digits let a
    // double survive the trip through text unchanged, which the exact comparison with the form's
    // data relies on.
    QStringList seriescells() {
        const TarrayD x = armaseries();
        QStringList s;
        for (size_t i = 1; i < x.size(); ++i)
            s << QString::number(x[i], 'g', 17);
        return s;
    }
    // The order is log-likelihood, AIC, then the three intervention labels; expected lists must
    // follow it.
    static QStringList labels(const TarmaForm* w) {
        return {w->lhoodLabel->text(), w->akaLabel->text(), w->magLabel->text(), w->errLabel->text(),
                w->deltaLabel->text()};
    }
    // setText alone does not emit editingFinished, so the signal is raised by hand to make the
    // form act on the new text.
    static void edit(QLineEdit* e, const QString& text) {
        e->setText(text);
        emit e->editingFinished();
    }
};

TEST_F(ArmaFormTest, DefaultRangeFitsWithoutIntervention) {
    QStringList cells = seriescells();
    cells.insert(10, "?"); // a gap: the present values are taken in row order
    typeseries(cells);
    TarmaForm* w = open<TarmaForm>("ARMA");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(dialogs.texts.empty());
    EXPECT_EQ(w->n, 60);
    // The gap was inserted just before the eleventh value, so finding that value at index 11 shows
    // the missing cell was dropped.
    EXPECT_EQ(w->dat[11], armaseries()[11]);
    // R 4.2 arima ML, AR(2): log-likelihood -70.3286, AIC 146.6572 (here 2 less).
    EXPECT_EQ(labels(w), (QStringList{"-70.33", "144.7", "-", "-", "-"}));
    EXPECT_EQ(w->lastNEdit->text(), "60");
    EXPECT_EQ(w->residualGrid->rowcount(), 61);
    EXPECT_EQ(w->residualGrid->cells(2, 0), "Intervention");
    for (int t = 1; t <= 60; ++t)
        EXPECT_EQ(w->residualGrid->cells(2, t), "0");
    // A header plus 1001 rows, one for each delta from 0 to 1 in steps of 0.001.
    EXPECT_EQ(w->optimGrid->rowcount(), 1002);
    // With the whole range fitted there is no step to estimate, so even the last row holds 0 where
    // a real search would show delta 1.
    EXPECT_EQ(w->optimGrid->cells(0, 1001), "0");
    EXPECT_EQ(w->optimGrid->cells(1, 1001), "0");
    // A positively correlated series: the first "AR" value is negative.
    EXPECT_EQ(w->coeffGrid->rowcount(), 3);
    EXPECT_TRUE(w->coeffGrid->cells(0, 1).startsWith("-"));
    EXPECT_EQ(w->coeffGrid->cells(1, 1), "");
}

// The edits build on each other: each range depends on the end points left by the steps before it.
TEST_F(ArmaFormTest, RangesAndTheirRefusals) {
    typeseries(seriescells());
    TarmaForm* w = open<TarmaForm>("ARMA");
    ASSERT_NE(w, nullptr);
    // Range 1..40: the step starts at 41.
    edit(w->lastNEdit, "40");
    EXPECT_TRUE(dialogs.texts.empty());
    EXPECT_NE(w->magLabel->text(), "-");
    EXPECT_EQ(w->residualGrid->cells(2, 40), "0");
    EXPECT_NE(w->residualGrid->cells(2, 41), "0");
    // A middle range has no intervention: the five labels show "-".
    edit(w->firstNedit, "5");
    EXPECT_EQ(dialogs.last(), "Analyzed range must include one end point");
    EXPECT_EQ(labels(w), (QStringList{"-", "-", "-", "-", "-"}));
    // Out of bounds, or fewer than 4 samples: "Invalid value" and the edit's reset.
    dialogs.clear();
    edit(w->firstNedit, "57");
    EXPECT_EQ(dialogs.texts.front(), "Invalid value");
    EXPECT_EQ(w->firstNedit->text(), "1");
    edit(w->lastNEdit, "60");
    edit(w->firstNedit, "55");
    // Drops messages from the edits above, so that front() below belongs to the next edit. That
    // edit asks for 55 to 57, only three samples.
    dialogs.clear();
    edit(w->lastNEdit, "57");
    EXPECT_EQ(dialogs.texts.front(), "Invalid value");
    EXPECT_EQ(w->lastNEdit->text(), "60");
    EXPECT_EQ(w->lastsamp, 60);
    edit(w->lastNEdit, "abc");
    EXPECT_EQ(w->lastNEdit->text(), "60");
    // p and q both zero.
    dialogs.clear();
    // q is still 0 here, so this single change makes both orders zero.
    w->pSpin->setValue(0);
    EXPECT_EQ(dialogs.last(), "p and q can not both be zero");
    EXPECT_EQ(w->lhoodLabel->text(), "-");
    EXPECT_EQ(w->akaLabel->text(), "-");
}

TEST_F(ArmaFormTest, AFailedFitChangesNoResult) {
    QStringList line;
    for (int i = 1; i <= 30; ++i)
        line << QString::number(i);
    typeseries(line);
    // AR(2) on a straight line runs into a unit root.
    TarmaForm* w = open<TarmaForm>("ARMA");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(dialogs.last(), "Error in optimization");
    EXPECT_EQ(labels(w), (QStringList{"-", "-", "-", "-", "-"}));
    EXPECT_EQ(w->residualGrid->rowcount(), 1);
    w->pSpin->setValue(1);
    EXPECT_EQ(w->lhoodLabel->text(), "-45.21");
    const QString residual = w->residualGrid->cells(1, 5);
    // Snapshot of the successful AR(1) fit. The failing AR(2) fit below may blank the labels but
    // must leave the residuals and the coefficient grid, a header and one row, as they were.
    const TarrayD e = w->e;
    w->pSpin->setValue(2);
    EXPECT_EQ(dialogs.last(), "Error in optimization");
    EXPECT_EQ(w->lhoodLabel->text(), "-");
    EXPECT_EQ(w->residualGrid->cells(1, 5), residual);
    EXPECT_EQ(w->e, e);
    EXPECT_EQ(w->coeffGrid->rowcount(), 2);
}

TEST_F(ArmaFormTest, OneColumnOnly) {
    typecolumn(4, "a", {"1", "2", "3", "4", "5"});
    typecolumn(5, "b", {"1", "2", "3", "4", "5"});
    select(4, 3, 5, 7);
    TarmaForm* w = open<TarmaForm>("ARMA");
    EXPECT_TRUE(w == nullptr || !w->isVisible());
    EXPECT_EQ(dialogs.last(), "One column must be selected");
    typecolumn(5, "b", {"x", "y", "z", "w", "v"}, "String");
    // Selecting column b alone gets past the one-column check, so the refusal comes from its text
    // cells.
    select(5, 3, 5, 7);
    w = open<TarmaForm>("ARMA");
    EXPECT_TRUE(w == nullptr || !w->isVisible());
    EXPECT_EQ(dialogs.last(), "No valid data in column b");
}

} // namespace
