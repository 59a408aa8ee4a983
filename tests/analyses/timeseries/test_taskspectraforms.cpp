// The spectral windows that compute in a background task: "Wavelets for unequal spacing" and
// "Point events spectrum" — refusals, tables against NumPy on typed data (unsorted, with gaps),
// the controls disabled while running, and quitting during a run.
#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "analyses/timeseries/pointspectrumUnit.h"
#include "analyses/timeseries/waveletUnequalUnit.h"
#include "numlib/random.h"
#include "tests/analyses/timeseries/spectralfixture.h"

namespace {

class TaskSpectraTest : public SpectralWindowTest {
protected:
    // The pairs t_d = d + 0.4 sin(1.7 d), x_d = sin(2π t/7) + 0.3 cos(0.13 t²), d = 1..40, typed
    // from the last to the first, with a row missing its value in the middle.
    void typepairs() {
        QStringList t, x;
        for (int d = 40; d >= 1; --d) {
            const double td = d + 0.4 * std::sin(d * 1.7);
            t << QString::number(td, 'g', 17);
            x << QString::number(std::sin(2 * 3.14159265358979323846 * td / 7) + 0.3 * std::cos(td * td * 0.13), 'g',
                                 17);
            if (d == 20) {
                t << "25.5";
                x << "?";
            }
        }
        typecolumn(4, "age", t);
        typecolumn(5, "x", x);
        select(4, 3, 5, 2 + static_cast<int>(t.size()));
    }
    static QStringList manyvalues(int n, double scale) {
        QStringList s;
        for (int i = 1; i <= n; ++i)
            s << QString::number(scale * std::fmod(i * 0.618033988749895, 1.0) + i, 'g', 17);
        return s;
    }
};

TEST_F(TaskSpectraTest, WwzRefusals) {
    const QStringList t = manyvalues(40, 1), x = manyvalues(40, 3);
    QStringList t31 = t.mid(0, 32), x31 = x.mid(0, 32);
    x31[4] = "?";
    QStringList equal;
    for (int i = 0; i < 40; ++i)
        equal << "3";
    const struct {
        QStringList t, x; // x empty: one column
        const char* message;
    } cases[] = {{t, {}, "Two columns must be selected"},
                 {t, x.mid(0, 39), "Columns must have equal number of data points"},
                 {t31, x31, "At least 32 values must be given"},
                 {equal, x, "Times must not all be equal"}};
    for (const auto& c : cases) {
        form->document().setrowcount(3);
        typecolumn(4, "t", c.t);
        if (c.x.isEmpty())
            select(4, 3, 4, 2 + static_cast<int>(c.t.size()));
        else {
            typecolumn(5, "x", c.x);
            select(4, 3, 5, 2 + static_cast<int>(c.t.size()));
        }
        expectrefusal<TwaveletUnequalForm>("Wavelets for unequal spacing", c.message);
    }
}

TEST_F(TaskSpectraTest, WwzTableMatchesNumPy) {
    // NumPy 1.24 weighted least squares (see the compute test) on the sorted pairs.
    typepairs();
    auto* w = spectral<TwaveletUnequalForm>("Wavelets for unequal spacing");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->processing);
    EXPECT_FALSE(w->coiCheck->isEnabled());
    EXPECT_FALSE(w->closeButton->isEnabled());
    waitidle(w);
    EXPECT_TRUE(w->coiCheck->isEnabled());
    EXPECT_TRUE(w->closeButton->isEnabled());
    EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
    TresultGrid* g = w->TMSFMXGrid1;
    ASSERT_EQ(g->colcount(), 402);
    ASSERT_EQ(g->rowcount(), 1002);
    EXPECT_EQ(g->cells(0, 0), "Freq\\time");
    EXPECT_EQ(g->cells(1, 0), "1.39666592418099");
    EXPECT_EQ(g->cells(0, 1), "0.0261478");
    EXPECT_EQ(g->cells(0, 1001), "2.61478");
    const struct {
        int i, j;
        double Z;
    } cells[] = {{1, 1, 0.54449512384455256},
                 {100, 30, 0.80272259494462583},
                 {201, 47, 78.145054215143077},
                 {50, 47, 134.33933551822491},
                 {350, 120, 0.051263033925262803}};
    for (const auto& c : cells)
        EXPECT_NEAR(cell(g, c.i, c.j), c.Z, 5e-5 * c.Z) << c.i << " " << c.j;
    EXPECT_EQ(g->cells(401, 1001), "0");
    grcontext* grc = w->PaintBox1->grc;
    ASSERT_NE(grc, nullptr);
    EXPECT_EQ(grc->xlabeltext, "age");
    EXPECT_EQ(countobjects(w->PaintBox1, otype::Polyline), 1);
    w->coiCheck->setChecked(false);
    EXPECT_EQ(countobjects(w->PaintBox1, otype::Polyline), 0);
    EXPECT_EQ(countobjects(w->PaintBox1, otype::Matrix), 1);
}

TEST_F(TaskSpectraTest, WwzQuitDuringARunCancels) {
    // 30 000 points: far from done below.
    typecolumn(4, "t", manyvalues(30000, 1));
    typecolumn(5, "x", manyvalues(30000, 7));
    select(4, 3, 5, 30002);
    auto* w = spectral<TwaveletUnequalForm>("Wavelets for unequal spacing");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->processing);
    EXPECT_FALSE(w->close());
    emit form->closed();
    EXPECT_FALSE(w->processing);
    EXPECT_TRUE(w->closeButton->isEnabled());
    EXPECT_EQ(w->ntau, 0); // nothing shown of the cancelled run
    EXPECT_TRUE(w->close());
}

TEST_F(TaskSpectraTest, PointSpectrumRefusals) {
    const struct {
        QStringList t;
        bool two;
        const char* message;
    } cases[] = {{{"1", "2", "3", "4"}, true, "One column of event times must be selected"},
                 {{"1", "?", "2", "3"}, false, "At least 4 event times required"},
                 {{"2", "2", "2", "2", "2"}, false, "Times must not all be equal"}};
    for (const auto& c : cases) {
        form->document().setrowcount(3);
        typecolumn(4, "t", c.t);
        typecolumn(5, "u", c.t);
        select(4, 3, c.two ? 5 : 4, 2 + static_cast<int>(c.t.size()));
        expectrefusal<TpointspectrumForm>("Point events spectrum", c.message);
    }
}

TEST_F(TaskSpectraTest, PointSpectrumTableAndOptions) {
    // NumPy 1.24 mean resultant length (see the compute test); the times typed out of order with a
    // gap.
    typeseries({"5.2", "0.7", "2.9", "1.8", "?", "6.1", "8.4", "9.0", "11.6", "14.9", "12.2", "16.3", "17.0"});
    auto* w = spectral<TpointspectrumForm>("Point events spectrum");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->processing);
    EXPECT_FALSE(w->phaseCheck->isEnabled());
    EXPECT_FALSE(w->sigCheck->isEnabled());
    waitidle(w);
    EXPECT_TRUE(w->phaseCheck->isEnabled());
    EXPECT_FALSE(w->ProgressBar1->isVisible());
    TresultGrid* g = w->TMSFMXGrid1;
    ASSERT_EQ(g->rowcount(), 501);
    const char* headers[4] = {"Period", "R", "95% level", "Phase"};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(g->cells(c, 0), headers[c]);
    EXPECT_EQ(g->cells(0, 1), "1.48972");
    EXPECT_EQ(g->cells(1, 1), "0.187691");
    EXPECT_EQ(g->cells(3, 1), "0.122959");
    EXPECT_EQ(g->cells(1, 250), "0.333382");
    EXPECT_EQ(g->cells(0, 500), "5.43333");
    EXPECT_EQ(countobjects(w->PaintBox1, otype::Polyline), 2);
    EXPECT_EQ(w->PaintBox1->grc->xscalestart, 0.0);
    // Phases: one green line.
    w->phaseCheck->setChecked(true);
    EXPECT_EQ(countobjects(w->PaintBox1, otype::Polyline), 1);
    EXPECT_EQ(w->PaintBox1->grc->ylabeltext, "Phase");
    w->phaseCheck->setChecked(false);
    // Without the wrapping correction (a new run): every weight 1.
    w->wrapCheck->setChecked(false);
    EXPECT_TRUE(w->processing);
    waitidle(w);
    EXPECT_EQ(g->cells(1, 1), "0.193363");
    // k=2 starts a new run; the level changes, R does not.
    const QString level = g->cells(2, 1);
    w->gamma2Radio->setChecked(true);
    EXPECT_TRUE(w->processing);
    waitidle(w);
    EXPECT_EQ(g->cells(1, 1), "0.193363");
    EXPECT_NE(g->cells(2, 1), level);
    // Checking the checked button again starts nothing.
    w->gamma2Radio->setChecked(true);
    EXPECT_FALSE(w->processing);
}

TEST_F(TaskSpectraTest, PointSpectrumQuitDuringARunCancels) {
    // 20 000 events: 10^10 phases, far from done below.
    typeseries(manyvalues(20000, 0.5));
    auto* w = spectral<TpointspectrumForm>("Point events spectrum");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->processing);
    EXPECT_FALSE(w->close());
    emit form->closed();
    EXPECT_FALSE(w->processing);
    EXPECT_EQ(w->specN, 0);
    EXPECT_TRUE(w->close());
}

} // namespace
