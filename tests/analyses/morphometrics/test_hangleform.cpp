// The window "Hangle Fourier shape analysis" opened through Geometry > "Hangle Fourier (2D outlines)".
#include <cmath>

#include <QAction>
#include <QComboBox>
#include <QSpinBox>

#include "analyses/morphometrics/hangleUnit.h"
#include "analyses/morphometrics/morphometricsforms.h"
#include "app/graphpane.h"
#include "graphics/graphmodel.h"
#include "platform/forms.h"
#include "platform/resultgrid.h"
#include "tests/support/windowfixture.h"

namespace {

class HangleFormTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        registermorphometricsforms();
        form->updatemenus();
    }
    ThangleForm* open() {
        return openwindow<ThangleForm>({"Geometry", "Hangle Fourier (2D outlines)", "Hangle coefficients"});
    }
    // Row r (from 0) holds an outline of np points round r(t) = 1 + a cos 2t, starting at point
    // start, from column 4; cells past its values stay empty.
    void typeoutline(int r, const QString& name, int np, double a, int start = 0) {
        Tdocument& d = form->document();
        if (d.colcount() < 4 + 2 * np)
            d.setcolcount(4 + 2 * np);
        if (d.rowcount() < 4 + r)
            d.setrowcount(4 + r);
        d.setcell(3, 3 + r, name);
        for (int p = 0; p < np; ++p) {
            const double t = 2 * 3.14159265358979323846 * ((p + start) % np) / np;
            const double radius = 1 + a * std::cos(2 * t) + 0.1 * std::sin(3 * t);
            d.setcell(4 + 2 * p, 3 + r, QString::number(radius * std::cos(t), 'g', 17));
            d.setcell(5 + 2 * p, 3 + r, QString::number(radius * std::sin(t), 'g', 17));
        }
    }
    QStringList tablerow(ThangleForm* w, int r) {
        QStringList s;
        for (int c = 0; c < w->coeffGrid->colcount(); ++c)
            s << w->coeffGrid->cells(c, r);
        return s;
    }
};

TEST_F(HangleFormTest, SelectionsThatCannotBeOutlines) {
    struct Case {
        int last; // values in row 3
        const char* message;
    } cases[] = {{9, "Even number of columns required (x/y pairs), rowthird"},
                 {6, "At least 8 columns required (four x/y pairs), rowthird"}};
    for (const Case& c : cases) {
        form->document().initializeGrid();
        typecolumn(4, "x", {});
        for (int r = 0; r < 3; ++r)
            for (int v = 0; v < (r == 2 ? c.last : 10 + 2 * r); ++v)
                form->document().setcell(4 + v, 3 + r, QString::number(r == 2 ? v : (v * 37 % 11)));
        form->document().setcell(3, 5, "third");
        select(4, 3, 17, 5);
        dialogs.clear();
        ThangleForm* w = open();
        EXPECT_EQ(dialogs.last(), c.message);
        EXPECT_TRUE(!w || !w->isVisible());
    }
    form->document().initializeGrid();
    typeoutline(0, "a", 3, 0.2);
    select(4, 3, 9, 3);
    dialogs.clear();
    open();
    EXPECT_EQ(dialogs.last(), "At least 8 columns required (four x/y pairs)");
    // Four points of which two are repeats: too few distinct points for tangents.
    for (int v = 0; v < 8; ++v)
        form->document().setcell(4 + v, 3, QString::number(v < 4 ? v % 2 : (v == 4 ? 5 : v % 2)));
    form->document().setcell(3, 3, "flat");
    select(4, 3, 11, 3);
    dialogs.clear();
    open();
    EXPECT_EQ(dialogs.last(), "At least 3 distinct points required, rowflat");
}

TEST_F(HangleFormTest, TableMatchingAndShape) {
    typeoutline(0, "one", 40, 0.3);
    typeoutline(1, "two", 40, 0.3, 11);
    typeoutline(2, "three", 40, 0.2, 5);
    // A missing cell inside a row is skipped: row two's values move one column to the right.
    Tdocument& d = form->document();
    d.setcolcount(4 + 81);
    for (int c = 4 + 80; c > 4 + 6; --c)
        d.setcell(c, 4, d.cell(c - 1, 4));
    d.setcell(4 + 6, 4, "");
    select(4, 3, 4 + 80, 5);
    ThangleForm* w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
    EXPECT_EQ(w->coeffGrid->colcount(), 47);
    EXPECT_EQ(w->coeffGrid->rowcount(), 4);
    EXPECT_EQ(w->coeffGrid->cells(1, 0), "cos 2");
    EXPECT_EQ(w->coeffGrid->cells(46, 0), "sin 24");
    EXPECT_EQ(w->coeffGrid->cells(0, 2), "two");
    // Matched (the start value): outlines one and two are one shape from two starts.
    const QStringList matched1 = tablerow(w, 1), matched2 = tablerow(w, 2);
    EXPECT_NEAR(matched1[1].toDouble(), matched2[1].toDouble(), 2e-3);
    EXPECT_NEAR(matched1[2].toDouble(), matched2[2].toDouble(), 2e-3);
    // "None" leaves every start as given: every row differs from the matched table.
    const QStringList matched3 = tablerow(w, 3);
    w->startCombo->setCurrentIndex(0);
    EXPECT_NE(tablerow(w, 1), matched1);
    EXPECT_NE(tablerow(w, 2), matched2);
    EXPECT_NE(tablerow(w, 3), matched3);
    EXPECT_NE(tablerow(w, 1)[1], tablerow(w, 2)[1]);
    // The shape: one closed polygon, filled, titled by its number.
    w->shapeCombo->setCurrentIndex(2);
    w->modeSpin->setValue(23);
    grcontext* grc = w->shapePane->grc;
    ASSERT_NE(grc, nullptr);
    EXPECT_EQ(grc->title, "Shape 3");
    ASSERT_EQ(grc->grobjects.size(), 1u);
    const grobject& o = *grc->grobjects[0];
    EXPECT_EQ(o.otyp, otype::Polygon);
    EXPECT_EQ(o.pointlistx.size(), 1025u);
    EXPECT_EQ(o.pointlistx.front(), o.pointlistx.back());
    EXPECT_NEAR(grc->xscaleend - grc->xscalestart, grc->yscaleend - grc->yscalestart, 1e-12);
}

TEST_F(HangleFormTest, EachMessageOnceWithItsRows) {
    for (int r = 0; r < 3; ++r)
        typeoutline(r, QStringLiteral("r%1").arg(r), 30, 0.2, r);
    Tdocument& d = form->document();
    // A repeated point in each row, and row r2 closed by a repeat of its first point.
    d.setcolcount(4 + 64);
    for (int r = 3; r <= 5; ++r) {
        d.setcell(4 + 60, r, d.cell(4 + 58, r));
        d.setcell(4 + 61, r, d.cell(4 + 59, r));
    }
    d.setcell(4 + 62, 5, d.cell(4, 5));
    d.setcell(4 + 63, 5, d.cell(5, 5));
    select(4, 3, 4 + 63, 5);
    ThangleForm* w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(dialogs.texts.size(), 1u);
    EXPECT_EQ(dialogs.last(), "Warning: Have discarded duplicate of point\nRows: r0, r1, r2");
}

} // namespace
