// The window "Wavelet transform": refusals, the table against a NumPy transcription on a typed
// series with a gap, the options that recompute or redraw, the lag and interval edits and the
// filter tab.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "analyses/timeseries/waveletUnit.h"
#include "tests/analyses/timeseries/spectralfixture.h"

namespace {

class WaveletFormTest : public SpectralWindowTest {
protected:
    // y_t = sin(0.37 t) + 0.5 cos(0.11 t²) + 0.02 t, t = 1..n, the fifth value missing.
    static QStringList series(int n) {
        QStringList s;
        for (int t = 1; t <= n; ++t)
            s << (t == 5 ? QStringLiteral("?")
                         : QString::number(std::sin(0.37 * t) + 0.5 * std::cos(t * t * 0.11) + 0.02 * t, 'g', 17));
        return s;
    }
};

TEST_F(WaveletFormTest, Refusals) {
    const struct {
        int n, columns;
        const char* message;
    } cases[] = {{40, 2, "One column must be selected"},
                 {31, 1, "At least 32 values must be given"},
                 {32768, 1, "At most 32767 values can be transformed"}};
    for (const auto& c : cases) {
        typeseries(series(c.n));
        typecolumn(5, "y", series(c.n));
        if (c.columns == 2)
            select(4, 3, 5, 2 + c.n);
        expectrefusal<TwaveletForm>("Wavelet transform", c.message);
    }
    // A constant (0.1 leaves rounding after the mean is removed) or a straight line, a gap in it
    // filled on the line: no variance, whose powers would be rounding noise.
    for (const QStringList& flat : serieswithoutvariance()) {
        typeseries(flat);
        expectrefusal<TwaveletForm>("Wavelet transform", "The series has no variance after detrending");
    }
}

TEST_F(WaveletFormTest, TableMatchesNumPyAndOptions) {
    // NumPy 1.24 transcription (see the compute test): the gap filled by interpolation, the line
    // removed, Morlet, 53 scales, npad 128.
    typeseries(series(40));
    TwaveletForm* w = spectral<TwaveletForm>("Wavelet transform");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    TresultGrid* g = w->TMSFMXGrid1;
    ASSERT_EQ(g->rowcount(), 54);
    ASSERT_EQ(g->colcount(), 42);
    EXPECT_EQ(g->cells(0, 0), "log2 scale");
    EXPECT_EQ(g->cells(1, 0), "p=0.05 level");
    EXPECT_EQ(g->cells(0, 1), "1");
    EXPECT_EQ(g->cells(2, 0), "1");
    EXPECT_EQ(g->cells(41, 0), "40");
    const struct {
        int t, g;
        double power;
    } cells[] = {{7, 10, 0.8389391611092496}, {33, 40, 2.3606014987189958}, {1, 53, 15.065415126473749}};
    for (const auto& c : cells)
        EXPECT_NEAR(cell(g, c.t + 1, c.g), c.power, 5e-5 * c.power) << c.t << " " << c.g;
    // The level: the white background (variance · χ²(2, 0.05) / 2) times 4, on the scale of the
    // transform's power, which is four times the usual one; getchi2's tolerance.
    EXPECT_NEAR(cell(g, 1, 1), 4 * 1.8175966045899392, 5e-4 * 7.27);
    EXPECT_NEAR(cell(g, 1, 53), 4 * 1.8175966045899392, 5e-4 * 7.27);
    // Labels log2 s_1 + (log2 s_J − log2 s_1)(g − 1)/J.
    EXPECT_EQ(g->cells(0, 53), formatg(1 + (52.0 / 16) * 52 / 53, 6));
    grcontext* grc = w->PaintBox1->grc;
    ASSERT_NE(grc, nullptr);
    EXPECT_TRUE(grc->negativey);
    EXPECT_EQ(countobjects(w->PaintBox1, otype::Matrix), 1);
    EXPECT_EQ(countobjects(w->PaintBox1, otype::Polyline), 1); // the cone, no contour yet
    EXPECT_FALSE(w->lagEdit->isEnabled());

    // The significance contour: drawn only with the power, at a ratio of 1.
    w->sigCheck->setChecked(true);
    EXPECT_TRUE(w->lagEdit->isEnabled());
    EXPECT_GT(countobjects(w->PaintBox1, otype::Polyline), 1);
    w->coiCheck->setChecked(false);
    const int contours = countobjects(w->PaintBox1, otype::Polyline);
    EXPECT_GT(contours, 0);
    // Real parts: no contour, no level column, signed values without the logarithm.
    w->powerCheck->setChecked(false);
    EXPECT_EQ(countobjects(w->PaintBox1, otype::Polyline), 0);
    ASSERT_EQ(g->colcount(), 41);
    EXPECT_EQ(g->cells(1, 0), "1");
    EXPECT_NEAR(cell(g, 7, 10), 0.55158668797084232, 5e-5);
    // Linear scale units: the labels are the scales.
    w->linearCheck->setChecked(true);
    EXPECT_EQ(g->cells(0, 0), "Scale");
    EXPECT_EQ(g->cells(0, 1), "2");
    EXPECT_TRUE(grc->linearizey);
}

TEST_F(WaveletFormTest, LagAndIntervalEdits) {
    typeseries(series(40));
    TwaveletForm* w = spectral<TwaveletForm>("Wavelet transform");
    ASSERT_NE(w, nullptr);
    const QString before = w->TMSFMXGrid1->cells(1, 1);
    const struct {
        const char *lag, *interval, *message;
    } cases[] = {{"abc", "1", "Invalid numerical value for lag"},
                 {"1", "1", "Lag must be between 0 and 1"},
                 {"-0.1", "1", "Lag must be between 0 and 1"},
                 {"0.3", "x", "Invalid numerical value for sample interval"},
                 {"0.3", "0", "Sample interval must be positive"}};
    for (const auto& c : cases) {
        dialogs.clear();
        w->lagEdit->setText(c.lag);
        w->intervalEdit->setText(c.interval);
        w->computeButton->click();
        ASSERT_EQ(dialogs.texts.size(), 1u);
        EXPECT_EQ(dialogs.texts[0], c.message);
        EXPECT_EQ(w->TMSFMXGrid1->cells(1, 1), before); // results kept
    }
    // The lag stored by the last refused Recompute is used by the next computation.
    EXPECT_EQ(w->lagval, 0.3);
    // Interval 10: labels from log2(20), points at 10, 20, …, the x axis from 0 to 10·N.
    dialogs.clear();
    w->intervalEdit->setText("10");
    w->computeButton->click();
    EXPECT_TRUE(dialogs.texts.empty());
    EXPECT_EQ(w->TMSFMXGrid1->cells(0, 1), "4.32193");
    EXPECT_EQ(w->TMSFMXGrid1->cells(2, 0), "10");
    EXPECT_EQ(w->TMSFMXGrid1->cells(41, 0), "400");
    // NumPy transcription of the background with lag 0.3, times 4 (the scale of the power).
    EXPECT_NEAR(cell(w->TMSFMXGrid1, 1, 1), 4 * 0.98046191919008474, 5e-4 * 3.92);
    EXPECT_EQ(w->PaintBox1->grc->xscalestart, 0.0);
    EXPECT_EQ(w->PaintBox1->grc->xscaleend, 400.0);
    // A new execute resets the lag and the interval.
    w->execute();
    EXPECT_EQ(w->lagval, 0.0);
    EXPECT_EQ(w->TMSFMXGrid1->cells(0, 1), "1");
}

TEST_F(WaveletFormTest, FilterTab) {
    typeseries(series(40));
    TwaveletForm* w = spectral<TwaveletForm>("Wavelet transform");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->scaleLabel->text(), "2");
    EXPECT_EQ(w->logscaleLabel->text(), "1");
    ASSERT_NE(w->PaintBox2->grc, nullptr);
    EXPECT_EQ(w->PaintBox2->grc->xscalestart, 0.0);
    EXPECT_EQ(w->PaintBox2->grc->xscaleend, 39.0);
    // The cone edges at a small scale: two vertical lines.
    w->filtcoiCheck->setChecked(true);
    EXPECT_EQ(countobjects(w->PaintBox2, otype::Line), 2);
    // The largest scale lies above the cone at every point: no edge is drawn.
    w->scaleTrack->setValue(100);
    EXPECT_EQ(w->scaleLabel->text(), formatg(2 * std::pow(2.0, 52 / 16.0), 5));
    EXPECT_EQ(countobjects(w->PaintBox2, otype::Line), 0);
    EXPECT_EQ(countobjects(w->PaintBox2, otype::Polyline), 1);
}

} // namespace
