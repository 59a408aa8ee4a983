#include <cmath>

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include "analyses/model/logspiral.h"
#include "analyses/model/logspiralUnit.h"
#include "analyses/model/regressionforms.h"
#include "app/graphpane.h"
#include "platform/resulttext.h"
#include "tests/support/menuopening.h"
#include "tests/support/windowfixture.h"

namespace {

struct Tspiralcase {
    const char* name;
    int type;
    double cx, cy, a, b, th0, th1;
    int n;
};

// Points on an exact spiral at n equal angle steps from th0 to th1.
void spiralpoints(const Tspiralcase& c, TarrayD& x, TarrayD& y) {
    x.assign(static_cast<size_t>(c.n + 1), 0.0);
    y = x;
    for (int i = 1; i <= c.n; ++i) {
        const double th = c.th0 + (c.th1 - c.th0) * (i - 1) / (c.n - 1);
        const double r = c.type == spirallogarithmic ? c.a * std::exp(c.b * th) : c.a + c.b * th;
        x[static_cast<size_t>(i)] = c.cx + r * std::cos(th);
        y[static_cast<size_t>(i)] = c.cy + r * std::sin(th);
    }
}

// The same points as grid texts.
void spiraltexts(const Tspiralcase& c, QStringList& xs, QStringList& ys) {
    TarrayD x, y;
    spiralpoints(c, x, y);
    for (int i = 1; i <= c.n; ++i) {
        xs << QString::number(x[static_cast<size_t>(i)], 'g', 17);
        ys << QString::number(y[static_cast<size_t>(i)], 'g', 17);
    }
}

TEST(LogSpiral, ExactSpiralsGiveBackCentreAndParameters) {
    const Tspiralcase cases[] = {
        {"logarithmic", spirallogarithmic, 2, -1, 1.5, 0.2, 0, 4 * M_PI, 15},
        {"shrinking", spirallogarithmic, -5, 3, 40, -0.15, 0.5, 3 * M_PI, 12},
        {"archimedean", spiralarchimedean, -3, 4, 1, 0.5, 0.3, 5 * M_PI, 20},
        // The curvature start lies at the origin: the start simplex steps by a tenth of the range.
        {"centred", spirallogarithmic, 0, 0, 1, 0.25, 0, 3 * M_PI, 16},
    };
    for (const Tspiralcase& c : cases) {
        SCOPED_TRACE(c.name);
        TarrayD x, y;
        spiralpoints(c, x, y);
        const Tspiralfit f = logspiralfit(x, y, c.n, c.type);
        EXPECT_NEAR(f.xfit, c.cx, 1e-4);
        EXPECT_NEAR(f.yfit, c.cy, 1e-4);
        // The first point's angle is th0 (within one turn of 0), so a is the spiral's own.
        EXPECT_NEAR(f.afit, c.a, 1e-4 * c.a);
        EXPECT_NEAR(f.bfit, c.b, 1e-4);
        EXPECT_NEAR(f.th_max - f.th_min, c.th1 - c.th0, 1e-4);
        EXPECT_LT(f.rms, 1e-4);
        // An exact logarithmic spiral ends with all three values 0; the Archimedean misfit of a
        // nearby centre stays just above 0, where the relative tolerance cannot be met.
        if (c.type == spirallogarithmic)
            EXPECT_FALSE(f.capped) << f.nfunk;
    }
}

class LogSpiralFormTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        registerregressionforms();
        form->updatemenus();
    }
};

TEST_F(LogSpiralFormTest, ShrinkingSpiralThroughTheMenu) {
    const Tspiralcase c = {"shrinking", spirallogarithmic, -5, 3, 40, -0.15, 0.5, 3 * M_PI, 12};
    QStringList xs, ys;
    spiraltexts(c, xs, ys);
    xs.insert(3, "?"); // a row without x is skipped
    ys.insert(3, "1");
    typecolumn(4, "x", xs);
    typecolumn(5, "y", ys);
    select(4, 3, 5, 2 + c.n + 1);
    auto* w = openthroughmenu<TlogspiralForm>(form, {"Model", "Logarithmic spiral"});
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->N, 12);
    // b < 0: the exponent line shows |b|; W = exp(2 pi 0.15).
    const QString text = htmltotext(w->stat_HTMLText->markup());
    EXPECT_TRUE(text.startsWith("Scale a:\t40\nExponent b:\t0.15\nExpansion ratio W:\t2.5663\nCenter x:\t-5\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Angle (degrees):\t"));
    EXPECT_FALSE(text.contains("evaluation limit"));
    EXPECT_EQ(w->wLabel->text(), "2.5663");
    // Extrapolating prolongs the curve beyond th_max, inwards.
    const auto lastradius = [&] {
        for (const auto& o : w->PaintBox1->grc->grobjects)
            if (o->otyp == otype::Polyline)
                return std::hypot(o->pointlistx.back() - w->fit.xfit, o->pointlisty.back() - w->fit.yfit);
        return -1.0;
    };
    const double plain = lastradius();
    w->extraCheck->setChecked(true);
    const double range = w->fit.th_max - w->fit.th_min;
    EXPECT_NEAR(lastradius(), plain * std::exp(w->fit.bfit * range), 1e-6 * plain);
    // The Archimedean fit replaces the text.
    w->archimedesRadioButton->setChecked(true);
    EXPECT_EQ(w->fit.spirtype, spiralarchimedean);
    EXPECT_TRUE(htmltotext(w->stat_HTMLText->markup()).startsWith("Inner radius a:\t"));

    // Two complete rows and one without x; three columns.
    select(4, 5, 5, 7);
    w->execute();
    EXPECT_EQ(dialogs.last(), "Need at least 3 rows");
    typecolumn(6, "z", {"1", "2", "3"});
    select(4, 3, 6, 5);
    w->execute();
    EXPECT_EQ(dialogs.last(), "Two columns must be selected");
}

TEST_F(LogSpiralFormTest, SearchAtTheEvaluationLimitSaysSo) {
    // An exact Archimedean spiral: the misfit near the centre never meets the relative tolerance
    // (which spiral does so depends on the rounding of the line fit of r on the angle).
    const Tspiralcase c = {"archimedean", spiralarchimedean, -3, 4, 2, 0.7, 0.1, 4 * M_PI, 18};
    QStringList xs, ys;
    spiraltexts(c, xs, ys);
    typecolumn(4, "x", xs);
    typecolumn(5, "y", ys);
    select(4, 3, 5, 2 + c.n);
    auto* w = openthroughmenu<TlogspiralForm>(form, {"Model", "Logarithmic spiral"});
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->fit.capped); // the logarithmic fit ends by its tolerance
    EXPECT_FALSE(w->stat_HTMLText->markup().contains("evaluation limit"));
    w->archimedesRadioButton->setChecked(true);
    ASSERT_TRUE(w->fit.capped);
    EXPECT_TRUE(w->stat_HTMLText->markup().endsWith("Search stopped at the evaluation limit<br>"));
    EXPECT_NEAR(w->fit.xfit, -3, 1e-4);
}

} // namespace
