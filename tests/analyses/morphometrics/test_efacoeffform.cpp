// The window "Elliptic Fourier shape coefficients" opened through Geometry > Elliptic Fourier
// (2D outlines) on outlines typed into the grid; numbers against the NumPy transcription
// (tests/data/morphometrics/efapeer.py).
#include <cmath>
#include <numbers>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QSpinBox>
#include <QTabWidget>

#include "analyses/morphometrics/efacoeffUnit.h"
#include "app/graphpane.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"
#include "tests/analyses/morphometrics/efafixture.h"

namespace {

class EfaCoeffFormTest : public EfaWindowTest {
protected:
    void TearDown() override {
        setdecimalseparator(QChar());
        EfaWindowTest::TearDown();
    }
    TefacoeffForm* open() {
        return openwindow<TefacoeffForm>({"Geometry", "Elliptic Fourier (2D outlines)", "EFA coefficients"});
    }
    // The drawn outline.
    static const grobject* outline(TefacoeffForm* w) {
        const auto polygons = objects(w->PaintBox1->grc.get(), otype::Polygon);
        return polygons.size() == 1 ? polygons[0] : nullptr;
    }
};

TEST_F(EfaCoeffFormTest, TableMatchesTheTranscriptionAndTheTickKeepsTheSize) {
    typeoutlines(4, 16);
    TefacoeffForm* w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible()) << dialogs.last().toStdString();
    EXPECT_EQ(w->windowTitle(), "Elliptic Fourier shape coefficients");
    // The regression item of the submenu stays disabled.
    const QAction* regression =
        form->menuaction({"Geometry", "Elliptic Fourier (2D outlines)", "EFA linear regression, 1 indep."});
    ASSERT_NE(regression, nullptr);
    EXPECT_FALSE(regression->isEnabled());
    TresultGrid* g = w->coeffGrid;
    EXPECT_EQ(g->colcount(), 122);
    EXPECT_EQ(g->rowcount(), 5);
    EXPECT_EQ(g->cells(1, 0), "Size");
    EXPECT_EQ(g->cells(2, 0), "cosx 1");
    EXPECT_EQ(g->cells(121, 0), "siny 30");
    EXPECT_EQ(g->cells(0, 4), "s4");
    // efapeer.py: size 1.3606102707138898, a1 0.9890287655332956 (row 1); b1 -0.749602593328833 (row 4).
    EXPECT_EQ(g->cells(1, 1), "1.36061");
    EXPECT_EQ(g->cells(2, 1), "0.989029");
    EXPECT_EQ(g->cells(3, 4), "-0.749603");
    EXPECT_EQ(w->shapeCombo->count(), 4);

    // Ticked: every coefficient row changes (a1 becomes 1), the sizes stay.
    const QString size4 = g->cells(1, 4), b14 = g->cells(3, 4);
    w->rotCheck->setChecked(true);
    EXPECT_EQ(g->cells(1, 4), size4);
    EXPECT_EQ(g->cells(2, 4), "1");
    EXPECT_NE(g->cells(3, 4), b14);
    // efapeer.py ticked: d1 of row 1 0.7066464764349571.
    EXPECT_EQ(g->cells(5, 1), "0.706646");

    // Copy on the table's tab gives its text.
    QApplication::clipboard()->clear();
    w->copyButtonClick();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("\tSize\tcosx 1\tsinx 1"));
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
}

TEST_F(EfaCoeffFormTest, ModesOneDrawsTheFirstEllipseFromTheTableTexts) {
    typeoutlines(4, 16);
    setdecimalseparator(QLatin1Char(','));
    TefacoeffForm* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->coeffGrid->cells(2, 1), "0,989029");
    const grobject* o = outline(w);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->pointlistx.size(), 100u);
    EXPECT_EQ(o->Color, 0xFF0000FFu);
    // The separator changes after the table was written: the shape reads it back as written.
    setdecimalseparator(QLatin1Char('.'));
    w->shapeCombo->setCurrentIndex(1);
    w->modesSpin->setValue(1);
    o = outline(w);
    ASSERT_NE(o, nullptr);
    const auto cell = [&](int col) { return w->coeffGrid->cells(col, 2).replace(',', '.').toDouble(); };
    const double a1 = cell(2), b1 = cell(3), c1 = cell(4), d1 = cell(5);
    for (int i = 0; i < 100; i += 17) {
        const double t = 2 * std::numbers::pi * i / 100;
        EXPECT_NEAR(o->pointlistx[i], w->ea0 + a1 * std::cos(t) + b1 * std::sin(t), 1e-12);
        EXPECT_NEAR(o->pointlisty[i], w->ec0 + c1 * std::cos(t) + d1 * std::sin(t), 1e-12);
    }
    // Equal ranges on both axes.
    grcontext* grc = w->PaintBox1->grc.get();
    EXPECT_NEAR(grc->xscaleend - grc->xscalestart, grc->yscaleend - grc->yscalestart, 1e-12);
    EXPECT_FALSE(grc->axes);
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
}

TEST_F(EfaCoeffFormTest, RefusedSelectionsKeepAnOpenWindowsData) {
    typeoutlines(3, 10);
    TefacoeffForm* w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible()) << dialogs.last().toStdString(); // 20 columns are enough
    const QString kept = w->coeffGrid->cells(2, 1);
    struct Case {
        int columns;
        QString cell; // a cell (row 2, column x3) set to this text
        QString message;
    } cases[] = {
        {18, {}, "At least 20 columns required (10 x,y pairs)"},
        {21, {}, "Even number of columns required (x/y)"},
        {20, "?", "Missing values not supported, row s2"},
        {20, "=", "Consecutive points identical - can not compute"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        form->document().initializeGrid();
        typeoutlines(3, 10, c.columns);
        if (c.cell == "=") {
            // The closing point of row 2 equal to its first.
            Tdocument& d = form->document();
            d.setcell(4 + 18, 4, QString(d.cell(4, 4)));
            d.setcell(4 + 19, 4, QString(d.cell(5, 4)));
        } else if (!c.cell.isEmpty()) {
            form->document().setcell(8, 4, c.cell);
        }
        dialogs.clear();
        w->execute();
        ASSERT_FALSE(dialogs.texts.empty());
        EXPECT_EQ(dialogs.texts.front(), c.message);
        // The earlier table and data stay, and the tick still recomputes them.
        EXPECT_EQ(w->coeffGrid->cells(2, 1), kept);
        EXPECT_EQ(w->arr->numcolumns, 20);
    }
    dialogs.clear();
    w->rotCheck->setChecked(true);
    EXPECT_EQ(w->coeffGrid->cells(2, 1), "1");
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
}

} // namespace
