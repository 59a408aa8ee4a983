/*
 * Supplies the outline windows with the drawing of a closed outline, the checks of a selection and
 * two groups of controls. The builders create the widgets and return them through reference
 * parameters, leaving the caller to connect them.
 */
#include "analyses/morphometrics/efapanes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/morphometrics/efa.h"
#include "app/graphpane.h"
#include "graphics/graphmodel.h"
#include "graphics/graphscale.h"
#include "platform/resultgrid.h"

void drawefaoutline(TgraphPane* pane, const TarrayD& x, const TarrayD& y, int n) {
    // Axes and fill are set only when startplot returns true; otherwise the pane's present
    // settings stay.
    if (pane->startplot()) {
        pane->grc->axes = false;
        pane->grc->filledpoly = true;
    }
    grcontext* grc = pane->grc;
    updatescale(grc);
    auto o = std::make_unique<grobject>();
    o->otyp = otype::Polygon;
    o->tag = 0;
    o->Color = 0xFF0000FF;
    o->style = TStrokeDash::Solid;
    o->fillColor = 0;
    // The coordinates start at index 1, so element 0 is skipped: n = 100 copies elements 1 to 100,
    // and both vectors need at least 101.
    o->pointlistx.assign(x.begin() + 1, x.begin() + n + 1);
    o->pointlisty.assign(y.begin() + 1, y.begin() + n + 1);
    addobject(grc, std::move(o));
    autoscale(grc, true, true);
    // Follows autoscale, which fits the ranges; without equal units on both axes the outline would
    // look stretched.
    equalaspect(grc);
    pane->showplot();
}

// Gives the message of the first check that fails, or an empty string when the data can be used.
// The column checks come first because the search for missing cells works on N / 2 complete pairs;
// 21 columns would leave an x without its y.
QString efadataproblem(const Tmyarray& data, bool tworows, bool maxcolumns) {
    const int N = data.numcolumns;
    if (N < 20)
        return QStringLiteral("At least 20 columns required (10 x,y pairs)");
    if (N % 2 != 0)
        return QStringLiteral("Even number of columns required (x/y)");
    if (tworows && data.numrows < 2)
        return QStringLiteral("At least two rows required");
    if (maxcolumns && N > 10000)
        return QStringLiteral("PCA handles maximum 10,000 columns");
    // A missing cell would enter the outline as the point 2147483647.
    if (const int r = efa::firstmissingrow(data, N / 2); r > 0)
        return QStringLiteral("Missing values not supported, row ") +
               QString::fromStdString(data.rownames[static_cast<size_t>(r - 1)]);
    return {};
}

TresultGrid* addefasummarypage(QTabWidget* tabs, QVBoxLayout*& side, QSpinBox*& modesSpin, QCheckBox*& rotCheck) {
    auto* page = new QWidget(tabs);
    auto* row = new QHBoxLayout(page);
    auto* grid = new TresultGrid(page);
    row->addWidget(grid, 1);
    // The layout and its widgets are created without a parent; being placed in the page's layout
    // makes them the page's, which deletes them.
    side = new QVBoxLayout;
    row->addLayout(side);
    side->addWidget(new QLabel(QStringLiteral("Modes:")));
    modesSpin = new QSpinBox;
    // 4 to 40 harmonics correspond to 16 to 160 coefficients for each outline.
    modesSpin->setRange(4, 40);
    modesSpin->setValue(20);
    side->addWidget(modesSpin);
    rotCheck = new QCheckBox(QStringLiteral("Invariant to rotation+start"));
    side->addWidget(rotCheck);
    tabs->addTab(page, QStringLiteral("Summary"));
    return grid;
}

void addefadeformcontrols(QVBoxLayout* side, QComboBox*& shapeCombo, QDoubleSpinBox*& scoreSpin,
                          QCheckBox*& eigenvalCheck) {
    side->addWidget(new QLabel(QStringLiteral("Component:")));
    // Left empty here, since the number of components is known only after a computation.
    shapeCombo = new QComboBox;
    side->addWidget(shapeCombo);
    side->addWidget(new QLabel(QStringLiteral("Score")));
    scoreSpin = new QDoubleSpinBox;
    // The score multiplies the component's direction: 0 shows the base outline itself, and a
    // negative value deforms it the opposite way.
    scoreSpin->setRange(-10, 10);
    scoreSpin->setSingleStep(0.01);
    scoreSpin->setDecimals(2);
    scoreSpin->setValue(0.1);
    side->addWidget(scoreSpin);
    eigenvalCheck = new QCheckBox(QStringLiteral("Eigenvalue scale"));
    side->addWidget(eigenvalCheck);
}
