/*
 * Turns the selected block into diversity curves and a table, with one curve and one table column
 * per sample. Control enters at execute, which checks the selection, stores it with its sizes and
 * then runs compute, columnsplot and fillgrid on that shared state. The bootstrap band is lazy:
 * columnsplot starts it when the box is on and haveboot is still false. The same flag tells
 * fillgrid whether bootlo and boothi belong to the present data.
 */
#include "analyses/diversity/divfamilyUnit.h"

#include <cmath>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/diversity/divfamily.h"
#include "analyses/diversity/divform.h"
#include "app/graphpane.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "graphics/graphticks.h"
#include "numlib/stats.h"
#include "platform/dialogs.h"
#include "platform/resultgrid.h"

TdivfamilyForm::TdivfamilyForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Diversity profiles"), QStringLiteral("diversityprofiles.htm")) {
    TabControl1 = new QTabWidget(this);
    auto* plot = new QWidget(TabControl1);
    auto* plotrow = new QHBoxLayout(plot);
    PaintBox1 = addgraphpane(plotrow, 381, 345);
    bootCheck = new QCheckBox(QStringLiteral("95% confidence"), plot);
    plotrow->addWidget(bootCheck, 0, Qt::AlignTop);
    TabControl1->addTab(plot, QStringLiteral("Plot"));
    TMSFMXGrid1 = new TresultGrid(TabControl1);
    TMSFMXGrid1->horizontalHeader()->setDefaultSectionSize(80);
    TMSFMXGrid1->setcolwidth(0, 80);
    TMSFMXGrid1->verticalHeader()->setDefaultSectionSize(20);
    TabControl1->addTab(TMSFMXGrid1, QStringLiteral("Numbers"));
    settabs(TabControl1);
    // The box can be toggled before execute has accepted a selection. There is no data to draw
    // then, so the handler waits for computed, which compute sets.
    connect(bootCheck, &QCheckBox::toggled, this, [this] {
        if (computed)
            columnsplot();
    });
    resize(560, 440);
}

void TdivfamilyForm::execute() {
    TmyarrayP selected;
    if (!readarray(selected, false))
        return;
    if (selected->numrows < 2) {
        showerror(QStringLiteral("At least two rows must be selected"));
        return;
    }
    meanimpute(selected->arr);
    // Proportions need a positive total; a column without any value has none.
    for (int i = 1; i <= selected->numcolumns; ++i) {
        double sum = 0.0;
        for (int j = 1; j <= selected->numrows; ++j) {
            const double v = selected->arr[static_cast<size_t>(j)][static_cast<size_t>(i)];
            // A value still missing after the imputation pulls the sum to minus infinity, and no
            // finite count can lift it again, so the test below refuses the column.
            sum += ismissing(v) ? -HUGE_VAL : v;
        }
        if (!(sum > 0.0)) {
            showerror(QStringLiteral("Sample sums must be positive"));
            return;
        }
    }
    // The previous selection is replaced here, so every refusal has to come earlier; a refused
    // block leaves the old results usable.
    arr = std::move(selected);
    m = arr->numrows;
    n = arr->numcolumns;
    // An existing band belongs to the previous selection. The flag must fall before columnsplot,
    // which would otherwise draw old limits, possibly for another number of samples.
    haveboot = false;
    compute();
    columnsplot();
    fillgrid();
    show();
}

void TdivfamilyForm::compute() {
    avec = divorderlist();
    divprofiles(arr->arr, m, n, avec, dxy);
    computed = true;
}

// The member hides the free function of the same name, so the call needs its leading colons to
// reach the one in divfamily.h. arr and avec must be set, so compute comes first.
void TdivfamilyForm::bootdivfamily() {
    ::bootdivfamily(arr->arr, m, n, avec, bootlo, boothi);
    haveboot = true;
    fillgrid();
}

void TdivfamilyForm::fillgrid() {
    const auto g5 = [](double v) { return divformat(v, 5); };
    TMSFMXGrid1->beginupdate();
    TMSFMXGrid1->clear();
    TMSFMXGrid1->setrowcount(divorders + 1);
    // With the band each sample takes three columns after the alpha column: sample 2 starts at 3 *
    // 2 - 2 = 4 and has its limits in 5 and 6. Without it sample i is simply column i.
    TMSFMXGrid1->setcolcount(haveboot ? 3 * n + 1 : n + 1);
    TMSFMXGrid1->setcell(0, 0, QStringLiteral("alpha"));
    for (int i = 1; i <= n; ++i) {
        const int c = haveboot ? 3 * i - 2 : i;
        TMSFMXGrid1->setcell(c, 0, QString::fromStdString(arr->colnames[static_cast<size_t>(i - 1)]));
        if (haveboot) {
            TMSFMXGrid1->setcell(c + 1, 0, QStringLiteral("Boot lo"));
            TMSFMXGrid1->setcell(c + 2, 0, QStringLiteral("Boot hi"));
        }
    }
    for (int k = 1; k <= divorders; ++k) {
        const auto K = static_cast<size_t>(k);
        TMSFMXGrid1->setcell(0, k, g5(avec[K]));
        for (int i = 1; i <= n; ++i) {
            const auto I = static_cast<size_t>(i);
            const int c = haveboot ? 3 * i - 2 : i;
            TMSFMXGrid1->setcell(c, k, g5(dxy[K][I]));
            if (haveboot) {
                TMSFMXGrid1->setcell(c + 1, k, g5(bootlo[K][I]));
                TMSFMXGrid1->setcell(c + 2, k, g5(boothi[K][I]));
            }
        }
    }
    TMSFMXGrid1->endupdate();
}

void TdivfamilyForm::columnsplot() {
    const bool band = bootCheck->isChecked();
    if (band && !haveboot)
        bootdivfamily();
    if (PaintBox1->startplot()) {
        grcontext* g = PaintBox1->grc;
        g->axes = true;
        g->xlabeltext = QStringLiteral("alpha");
        g->ylabeltext = QStringLiteral("Diversity");
        g->legend = true;
        g->mintick = 10;
    }
    grcontext* grc = PaintBox1->grc;
    TAlphaColor colours[24];
    defaultcolors(colours);
    updatescale(grc);
    grc->legendstringlist = std::make_unique<QStringList>();
    // Colours are stored at 1..n but names are appended from 0, so this list is one entry longer.
    grc->legendcolors.assign(static_cast<size_t>(n) + 1, 0);
    TarrayD y(divorders + 1, MISSING);
    const auto curve = [&](const TarrayDD& values, int i, TAlphaColor colour, TStrokeDash style) {
        for (int k = 1; k <= divorders; ++k) {
            const double v = values[static_cast<size_t>(k)][static_cast<size_t>(i)];
            // An infinite or undefined value becomes a missing point, matching the "NA" that
            // divformat writes in the table.
            y[static_cast<size_t>(k)] = std::isfinite(v) ? v : MISSING;
        }
        addpolyline(grc, avec, y, 2, colour, style, false);
    };
    for (int i = 1; i <= n; ++i) {
        // The palette has 24 entries and wraps: sample 25 gets the colour of sample 1.
        const TAlphaColor colour = colours[(i - 1) % 24];
        grc->legendstringlist->append(QString::fromStdString(arr->colnames[static_cast<size_t>(i - 1)]));
        grc->legendcolors[static_cast<size_t>(i)] = colour;
        curve(dxy, i, colour, TStrokeDash::Solid);
        if (band) {
            curve(bootlo, i, colour, TStrokeDash::Dash);
            curve(boothi, i, colour, TStrokeDash::Dash);
        }
    }
    autoscale(grc, false, true);
    PaintBox1->showplot();
}
