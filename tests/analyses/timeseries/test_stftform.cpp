// The window "Short-time Fourier": refusals, the table against NumPy on a typed series with a gap,
// the window size larger than the series.
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>

#include "analyses/timeseries/stftUnit.h"
#include "tests/analyses/timeseries/spectralfixture.h"

namespace {

class StftFormTest : public SpectralWindowTest {
protected:
    // y_t = sin(0.9 t) + 0.3 cos(0.05 t²), t = 1..n, the tenth value missing.
    static QStringList series(int n) {
        QStringList s;
        for (int t = 1; t <= n; ++t)
            s << (t == 10 ? QStringLiteral("?")
                          : QString::number(std::sin(0.9 * t) + 0.3 * std::cos(t * t * 0.05), 'g', 17));
        return s;
    }
};

TEST_F(StftFormTest, Refusals) {
    const struct {
        int n, columns;
        const char* message;
    } cases[] = {{40, 2, "One column must be selected"}, {31, 1, "At least 32 values must be given"}};
    for (const auto& c : cases) {
        typeseries(series(c.n));
        typecolumn(5, "y", series(c.n));
        if (c.columns == 2)
            select(4, 3, 5, 2 + c.n);
        expectrefusal<TstftForm>("Short-time Fourier", c.message);
    }
    // A constant (0.1 leaves rounding after the mean is removed, 2.5 exact zeros) or a straight
    // line, a gap in it filled on the line: no variance, whose powers would be rounding noise.
    for (const QStringList& flat : serieswithoutvariance()) {
        typeseries(flat);
        expectrefusal<TstftForm>("Short-time Fourier", "The series has no variance after detrending");
    }
}

TEST_F(StftFormTest, TableMatchesNumPy) {
    // NumPy 1.24 (see the compute test): |ifft(segment · w, 128) · 128/256|², W = 32, Hanning.
    typeseries(series(64));
    TstftForm* w = spectral<TstftForm>("Short-time Fourier");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->TMSFMXProgressBar1->isVisible());
    // A new window takes effect with Recompute.
    w->winCombo->setCurrentIndex(2);
    EXPECT_EQ(w->TMSFMXGrid1->cells(10, 21), formatg(w->powmatrix[10][20], 5));
    w->computeButton->click();
    TresultGrid* g = w->TMSFMXGrid1;
    ASSERT_EQ(g->rowcount(), 65);
    ASSERT_EQ(g->colcount(), 65);
    EXPECT_EQ(g->cells(0, 0), "Frequency");
    EXPECT_EQ(g->cells(0, 1), "0");
    EXPECT_EQ(g->cells(0, 2), formatg(0.5 / 63, 5));
    EXPECT_EQ(g->cells(0, 64), "0.5");
    EXPECT_EQ(g->cells(1, 0), "1");
    EXPECT_EQ(g->cells(64, 0), "64");
    const struct {
        int C, m;
        double power;
    } cells[] = {{1, 0, 8.7869516468511623e-06},
                 {20, 9, 4.5720752257907377e-07},
                 {40, 30, 5.487416772913606e-06},
                 {64, 63, 3.6023773169834763e-06}};
    for (const auto& c : cells)
        EXPECT_NEAR(cell(g, c.C, c.m + 1), c.power, 5e-5 * c.power) << c.C << " " << c.m;
    ASSERT_NE(w->PaintBox1->grc, nullptr);
    EXPECT_EQ(w->PaintBox1->grc->yscaleend, 0.5);
    EXPECT_EQ(w->PaintBox1->grc->xscaleend, 64.0);
    EXPECT_EQ(w->PaintBox1->grc->colorscalemax, 0.0);
    EXPECT_EQ(w->PaintBox1->grc->colorscalemin, -8.0);
    EXPECT_TRUE(w->closeButton->isEnabled());
    EXPECT_TRUE(w->computeButton->isEnabled());
    EXPECT_FALSE(w->processing);
}

TEST_F(StftFormTest, WindowLargerThanSeries) {
    // N = 32 with window size 64: refused, computed with the size accepted before (32).
    typeseries(series(32));
    TstftForm* w = spectral<TstftForm>("Short-time Fourier");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(dialogs.texts.empty());
    w->winsizeCombo->setCurrentIndex(1);
    w->computeButton->click();
    ASSERT_EQ(dialogs.texts.size(), 1u);
    EXPECT_EQ(dialogs.texts[0], "Window size must be <= N");
    EXPECT_EQ(w->winsize, 32);
    EXPECT_EQ(w->winsizeCombo->currentText(), "64");
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 65);
    EXPECT_EQ(w->PaintBox1->grc->colorscalemax, 0.0);
}

} // namespace
