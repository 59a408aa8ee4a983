// The spectral windows opened through Timeseries > Spectral analysis: selections refused with
// their messages, the Lomb task (progress, busy state, quit), REDFIT's Compute with its limits,
// the multitaper options and the Walsh spectrum; the tables against SciPy on typed series.
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "analyses/timeseries/multitaperUnit.h"
#include "analyses/timeseries/redfitUnit.h"
#include "analyses/timeseries/spectralUnit.h"
#include "analyses/timeseries/walshUnit.h"
#include "app/graphpane.h"
#include "numlib/random.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"
#include "tests/analyses/timeseries/spectralfixture.h"

namespace {

class SpectralFormTest : public SpectralWindowTest {
protected:
    // n values of a deterministic red series.
    static QStringList redseries(int n) {
        QStringList s;
        double x = 0;
        for (int i = 1; i <= n; ++i) {
            x = 0.7 * x + std::sin(i * i * 0.713);
            s << QString::number(x, 'g', 17);
        }
        return s;
    }
};

TEST_F(SpectralFormTest, LombTablesMatchSciPy) {
    // One column with a gap: the positions are the times (SciPy 1.10 lombscargle / var as the
    // compute test). 11 values over 1 .. 12: 4n + 1 = 45 rows, the plot ends at n/(2 tdif) = 0.5.
    typeseries({"2.1", "3.5", "1.2", "0.7", "?", "4.4", "3.9", "1.1", "0.2", "2.8", "3.3", "1.9"});
    TspectralForm* w = spectral<TspectralForm>("Simple periodogram");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    waitidle(w);
    EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
    EXPECT_TRUE(w->closeButton->isEnabled());
    ASSERT_EQ(w->TMSFMXGrid1->rowcount(), 46);
    EXPECT_EQ(w->TMSFMXGrid1->cells(0, 0), "Frequency");
    EXPECT_EQ(w->TMSFMXGrid1->cells(1, 0), "Power");
    const struct {
        int row;
        double f, p;
    } one[] = {{1, 0.011363636363636364, 1.7897834561157554e-06},
               {10, 0.11363636363636363, 0.2503649658296247},
               {23, 0.26136363636363635, 2.008928744982012},
               {45, 0.5113636363636364, 0.2206320443025342}};
    for (const auto& c : one) {
        EXPECT_NEAR(cell(w->TMSFMXGrid1, 0, c.row), c.f, 5e-5 * c.f);
        EXPECT_NEAR(cell(w->TMSFMXGrid1, 1, c.row), c.p, 5e-5 * c.p);
    }
    EXPECT_EQ(w->fLabel->text(), "0.2273");
    EXPECT_EQ(w->powLabel->text(), "4.063");
    EXPECT_EQ(w->pLabel->text(), "0.3172");
    EXPECT_NEAR(w->PaintBox1->grc->xscaleend, 0.5, 1e-12);
    EXPECT_EQ(w->PaintBox1->grc->xscalestart, 0.0);

    // Two columns, times out of order: sorted before the transform.
    typecolumn(4, "t", {"3.1", "0.5", "1.2", "2.9", "4.8", "6.0", "6.4", "8.1", "9.7", "13.0", "11.9", "10.2"});
    typecolumn(5, "y", {"0.7", "2.1", "3.5", "1.2", "2.5", "4.4", "3.9", "1.1", "0.2", "1.9", "3.3", "2.8"});
    select(4, 3, 5, 14);
    ASSERT_EQ(spectral<TspectralForm>("Simple periodogram"), w);
    waitidle(w);
    ASSERT_EQ(w->TMSFMXGrid1->rowcount(), 50);
    const struct {
        int row;
        double f, p;
    } two[] = {{1, 0.01, 1.0322722005093377e-05}, {23, 0.23, 1.524621259644376}, {49, 0.49, 0.9712063283370075}};
    for (const auto& c : two) {
        EXPECT_NEAR(cell(w->TMSFMXGrid1, 0, c.row), c.f, 5e-5 * c.f);
        EXPECT_NEAR(cell(w->TMSFMXGrid1, 1, c.row), c.p, 5e-5 * c.p);
    }
    EXPECT_EQ(w->fLabel->text(), "0.2");
    EXPECT_EQ(w->pLabel->text(), "0.3337");
    EXPECT_NEAR(w->PaintBox1->grc->xscaleend, 0.48, 1e-12);
}

TEST_F(SpectralFormTest, LombRefusals) {
    const struct {
        QStringList x, y; // y empty: one column
        const char* message;
    } cases[] = {
        {{"1", "?", "?"}, {}, "More than one value pair must be given"},
        {{"1", "2", "3"}, {"4", "?", "6", "8"}, "Equal number of values in the two columns required"},
        // Two present values each, but over 2 and 4 rows.
        {{"1", "2", "", ""}, {"4", "?", "?", "7"}, "Equal number of values in the two columns required"},
        {{"2", "2", "2"}, {"4", "5", "7"}, "Times must not all be equal"},
        {{"a", "b"}, {}, "No valid data in column x"},
        // Nothing is left after the mean and the line are removed: a constant, a straight line
        // (uneven times too), and any two points. The powers would be 0/0.
        {{"0.1", "0.1", "0.1", "0.1", "0.1"}, {}, "The series has no variance after detrending"},
        {{"0", "0", "0"}, {}, "The series has no variance after detrending"},
        {{"1", "2.5", "7", "7.25"}, {"3.1", "6.1", "15.1", "15.6"}, "The series has no variance after detrending"},
        {{"1", "5"}, {}, "The series has no variance after detrending"},
    };
    for (const auto& c : cases) {
        form->document().setrowcount(3);
        typecolumn(4, "x", c.x, c.x[0] == "a" ? "String" : "-");
        if (c.y.isEmpty())
            select(4, 3, 4, 2 + c.x.size());
        else {
            typecolumn(5, "y", c.y);
            select(4, 3, 5, 2 + std::max(c.x.size(), c.y.size()));
        }
        dialogs.clear();
        TspectralForm* w = spectral<TspectralForm>("Simple periodogram");
        EXPECT_TRUE(w == nullptr || !w->isVisible()) << c.message;
        EXPECT_EQ(dialogs.last(), c.message);
    }
    // Three points off a line are enough: 24 frequencies, 13 rows, the peak a number.
    form->document().setrowcount(3);
    typeseries({"1", "5", "2"});
    dialogs.clear();
    TspectralForm* w = spectral<TspectralForm>("Simple periodogram");
    ASSERT_NE(w, nullptr);
    waitidle(w);
    EXPECT_TRUE(dialogs.texts.empty());
    EXPECT_EQ(w->nout, 24);
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 14);
    EXPECT_TRUE(std::isfinite(cell(w->TMSFMXGrid1, 1, 1)));
}

TEST_F(SpectralFormTest, LombBusyWindowIgnoresAStartAndQuitCancels) {
    // 20000 points: 3.2·10^9 inner steps, still running below.
    typeseries(redseries(20000));
    TspectralForm* w = spectral<TspectralForm>("Simple periodogram");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->processing);
    EXPECT_TRUE(w->TMSFMXProgressBar1->isVisible());
    EXPECT_FALSE(w->closeButton->isEnabled());
    EXPECT_FALSE(w->close());
    typeseries({"1", "2", "3"});
    w->execute(); // ignored while computing
    EXPECT_TRUE(w->processing);
    EXPECT_TRUE(dialogs.texts.empty());
    // Exit: the task is cancelled, the window leaves its busy state and keeps its (empty) table.
    emit form->closed();
    EXPECT_FALSE(w->processing);
    EXPECT_TRUE(w->closeButton->isEnabled());
    EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
    EXPECT_EQ(w->nout, 0);
    EXPECT_TRUE(w->close());
}

TEST_F(SpectralFormTest, RedfitLimitsAndRefusals) {
    // 6000 points are accepted, 6001 refused, for one column as for two.
    for (const bool twocolumns : {false, true})
        for (const int n : {6000, 6001}) {
            form->document().setrowcount(3);
            QStringList times;
            for (int i = 1; i <= n; ++i)
                times << QString::number(i * 0.5);
            if (twocolumns) {
                typecolumn(4, "t", times);
                typecolumn(5, "x", redseries(n));
                select(4, 3, 5, 2 + n);
            } else
                typeseries(redseries(n));
            dialogs.clear();
            TredfitForm* w = spectral<TredfitForm>("REDFIT");
            ASSERT_NE(w, nullptr);
            if (n == 6000) {
                EXPECT_TRUE(w->isVisible());
                EXPECT_TRUE(dialogs.texts.empty());
                EXPECT_EQ(w->est.np, 6000);
            } else
                EXPECT_EQ(dialogs.last(), "Max N=6000 for REDFIT");
            w->hide();
        }
    // The memory the tables would need is refused before anything is allocated (6000 points).
    TredfitForm* w = spectral<TredfitForm>("REDFIT");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->est.np, 6000);
    w->ofacSpinBox->setValue(64);
    w->segSpinBox->setValue(1);
    dialogs.clear();
    w->computeButton->click();
    EXPECT_EQ(dialogs.last(),
              "Not enough memory for these settings (about 18 GB needed): use less oversampling or more segments");
    EXPECT_FALSE(w->processing);
    EXPECT_TRUE(w->ofacSpinBox->isEnabled());
    EXPECT_TRUE(w->closeButton->isEnabled());
    EXPECT_EQ(w->tauLabel->text(), "-");

    const struct {
        QStringList t, x;
        const char* message;
    } cases[] = {
        {{"1", "2", "2", "3"}, {"1", "3", "2", "5"}, "Duplicate time values not supported"},
        {{"1", "2", "3"}, {"1", "?", "?"}, "More than one value pair must be given"},
        {{"1", "2", "3", "4"}, {"1", "2", "3"}, "Equal number of values in the two columns required"},
    };
    for (const auto& c : cases) {
        form->document().setrowcount(3);
        typecolumn(4, "t", c.t);
        typecolumn(5, "x", c.x);
        select(4, 3, 5, 2 + c.t.size());
        dialogs.clear();
        w->hide();
        spectral<TredfitForm>("REDFIT");
        EXPECT_FALSE(w->isVisible()) << c.message;
        EXPECT_EQ(dialogs.last(), c.message);
    }
}

TEST_F(SpectralFormTest, RedfitComputeTablesAndRunsTest) {
    typeseries(redseries(60));
    TredfitForm* w = spectral<TredfitForm>("REDFIT");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 1); // nothing computed by execute
    // Defaults: Rectangle, oversampling 2, two segments, no Monte Carlo: 8 columns, the
    // uncorrected spectrum, no runs test.
    w->computeButton->click();
    EXPECT_FALSE(w->processing);
    ASSERT_GT(w->res.nout, 2);
    EXPECT_EQ(w->TMSFMXGrid1->colcount(), 8);
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), w->res.nout + 1);
    EXPECT_EQ(w->TMSFMXGrid1->cells(7, 0), "chi2 crit.");
    EXPECT_EQ(w->TMSFMXGrid1->cells(1, 3), formatg(w->res.gxx[3], 5));
    EXPECT_EQ(w->tauLabel->text(), formatg(w->res.tau, 5));
    EXPECT_FALSE(w->mc95Check->isEnabled());
    EXPECT_FALSE(w->runsCaption->isEnabled());
    EXPECT_TRUE(w->runsLabel->isHidden());
    // Rectangle, oversampling 1, one segment, Monte Carlo: 12 columns and the runs test.
    w->ofacSpinBox->setValue(1);
    w->segSpinBox->setValue(1);
    w->monteCheck->setChecked(true);
    setplatformseed(5);
    w->computeButton->click();
    ASSERT_EQ(w->TMSFMXGrid1->colcount(), 12);
    const char* headers[12] = {"Freq",     "Power",      "Theor.AR(1)", "chi2 80%", "chi2 90%", "chi2 95%",
                               "chi2 99%", "chi2 crit.", "MoCa 80%",    "MoCa 90%", "Moca 95%", "Moca 99%"};
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(w->TMSFMXGrid1->cells(c, 0), headers[c]);
    EXPECT_EQ(w->TMSFMXGrid1->cells(1, 3), formatg(w->res.gxxc[3], 5));
    EXPECT_EQ(w->TMSFMXGrid1->cells(10, 3), formatg(w->res.ci95[3], 5));
    EXPECT_TRUE(w->mc95Check->isEnabled());
    EXPECT_TRUE(w->runsCaption->isEnabled());
    EXPECT_FALSE(w->runsLabel->isHidden());
    EXPECT_EQ(w->runsLabel->text(), QString::number(w->res.runs));
    int lo = 0, hi = 0;
    redfitrunsinterval(w->res.nout, lo, hi);
    EXPECT_EQ(w->runsintLabel->text(), QString("%1-%2").arg(lo).arg(hi));
    EXPECT_EQ(w->alLabel->text(), formatg((1 - 1.0 / 60) * 100, 4));
    // Lines: the spectrum alone, then with the theoretical AR(1) and a Monte Carlo level.
    const size_t alone = w->PaintBox1->grc->grobjects.size();
    w->AR1Check->setChecked(true);
    w->mc95Check->setChecked(true);
    EXPECT_EQ(w->PaintBox1->grc->grobjects.size(), alone + 2);
    // Too few points per segment for ten segments of 60 points (nseg 10 is enough; 8 points are not).
    form->document().setrowcount(3);
    typeseries(redseries(8));
    spectral<TredfitForm>("REDFIT");
    w->segSpinBox->setValue(3);
    const QString before = w->TMSFMXGrid1->cells(1, 3);
    dialogs.clear();
    w->computeButton->click();
    EXPECT_EQ(dialogs.last(), "Too few points per segment");
    EXPECT_EQ(w->TMSFMXGrid1->cells(1, 3), before);
    // An alternating series: one warning for all segments, then no tau; the results stay.
    QStringList alternating;
    for (int i = 1; i <= 60; ++i)
        alternating << QString::number((i % 2 ? 1.0 : -1.0) + 0.1 * std::sin(i * 0.9), 'g', 17);
    form->document().setrowcount(3);
    typeseries(alternating);
    spectral<TredfitForm>("REDFIT");
    dialogs.clear();
    w->computeButton->click();
    EXPECT_EQ(dialogs.texts, (std::vector<QString>{"Warning: rho estimation: < 0", "Error in GETTAU"}));
    EXPECT_EQ(dialogs.requests.front().kind, TdialogKind::Warning);
    EXPECT_EQ(w->TMSFMXGrid1->cells(1, 3), before);
    EXPECT_TRUE(w->segSpinBox->isEnabled());
    EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
}

TEST_F(SpectralFormTest, MultitaperOptions) {
    QStringList values;
    for (int i = 1; i <= 100; ++i)
        values << QString::number(std::sin(2 * M_PI * 0.2 * i) + 0.3 * std::cos(i * i * 0.05) + 0.01 * i, 'g', 17);
    typeseries(values);
    TmultitaperForm* w = spectral<TmultitaperForm>("Multitaper");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->numbersGrid->rowcount(), 130);
    EXPECT_EQ(w->numbersGrid->cells(5, 0), "Smoothed");
    EXPECT_EQ(w->numbersGrid->cells(0, 129), "0.5");
    // NumPy 1.24 periodogram at 51/256 (compute test).
    EXPECT_NEAR(cell(w->numbersGrid, 4, 52), 0.23492950977386476, 5e-5 * 0.235);
    EXPECT_EQ(w->PaintBox1->grc->ylabeltext, "Power");
    // The F test and the spectra exclude each other.
    w->FvaluesCheck->setChecked(true);
    EXPECT_FALSE(w->multitaperCheck->isChecked());
    EXPECT_EQ(w->PaintBox1->grc->ylabeltext, "F");
    w->dofCheck->setChecked(true);
    EXPECT_EQ(w->PaintBox1->grc->ylabeltext, "F and DOF");
    w->simpleCheck->setChecked(true);
    EXPECT_FALSE(w->FvaluesCheck->isChecked());
    EXPECT_FALSE(w->dofCheck->isChecked());
    EXPECT_EQ(w->PaintBox1->grc->ylabeltext, "Power");
    // Three tapers recompute: F levels 6.94 and 18.
    w->taper3Radio->setChecked(true);
    EXPECT_EQ(w->res.p95level, 6.94);
    EXPECT_EQ(w->res.p99level, 18.0);

    // Refusals.
    const struct {
        QStringList cells;
        const char* message;
    } cases[] = {{{"1", "?"}, "More than one value must be given"},
                 {{"1", "2", "4"}, "At least as many values as tapers must be given"},
                 // A constant and a straight line leave nothing after detrending: F would be 0/0.
                 {{"0.1", "0.1", "0.1", "0.1", "0.1", "0.1"}, "The series has no variance after detrending"},
                 {{"3", "5", "7", "9", "11", "13", "15"}, "The series has no variance after detrending"}};
    w->taper5Radio->setChecked(true);
    for (const auto& c : cases) {
        form->document().setrowcount(3);
        typeseries(c.cells);
        w->hide();
        dialogs.clear();
        spectral<TmultitaperForm>("Multitaper");
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(dialogs.last(), c.message);
    }
    // Four values with three tapers; then five tapers are refused, the results of three stay and
    // the buttons say so.
    w->taper3Radio->setChecked(true);
    form->document().setrowcount(3);
    typeseries({"1", "3", "2", "5"});
    spectral<TmultitaperForm>("Multitaper");
    ASSERT_EQ(w->num_points, 4);
    dialogs.clear();
    w->taper5Radio->setChecked(true);
    EXPECT_EQ(dialogs.last(), "At least as many values as tapers must be given");
    EXPECT_TRUE(w->taper3Radio->isChecked());
    EXPECT_EQ(w->res.p95level, 6.94);
}

TEST_F(SpectralFormTest, WalshPeakAndRefusals) {
    typeseries({"1", "0", "1", "0"});
    TwalshForm* w = spectral<TwalshForm>("Walsh transform");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->fLabel->text(), "0.5");
    EXPECT_EQ(w->powLabel->text(), "1");
    EXPECT_EQ(w->numbersGrid->rowcount(), 4);
    EXPECT_EQ(w->numbersGrid->cells(1, 1), "0");
    form->document().setrowcount(3);
    typeseries({"1", "1", "0", "0", "1"});
    spectral<TwalshForm>("Walsh transform");
    EXPECT_EQ(w->numbersGrid->rowcount(), 6);
    EXPECT_EQ(w->numbersGrid->cells(0, 5), "0.5");
    EXPECT_EQ(w->fLabel->text(), "0.25");

    QStringList many;
    for (int i = 0; i < 32769; ++i)
        many << QString::number(i % 3 == 0 ? 1 : 0);
    const struct {
        QStringList cells;
        const char* message;
    } cases[] = {{{"1", "0", "?", "1"}, "At least four values must be given"},
                 {many, "At most 32768 values can be transformed"}};
    for (const auto& c : cases) {
        form->document().setrowcount(3);
        typeseries(c.cells);
        w->hide();
        dialogs.clear();
        spectral<TwalshForm>("Walsh transform");
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(dialogs.last(), c.message);
    }
    // 32768 values are transformed.
    many.removeLast();
    form->document().setrowcount(3);
    typeseries(many);
    spectral<TwalshForm>("Walsh transform");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->res.N, 32768);
}

} // namespace
