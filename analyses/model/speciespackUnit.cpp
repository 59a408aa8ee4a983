/*
 * Runs the Gaussian fits for a selection and presents them as curves and as a table. execute reads
 * the selection, fills the taxon list, and then calls compute, columnsplot and filltable in that
 * order, because the last two read the stored result. Changing the taxon or the axis flip calls
 * columnsplot alone, which redraws from that result without fitting again.
 */
#include "analyses/model/speciespackUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/graphpane.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "graphics/graphticks.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

TspeciespackForm::TspeciespackForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Species packing (Gaussian)"), QStringLiteral("speciespack.htm")) {
    TabControl1 = new QTabWidget(this);
    QVBoxLayout* side = nullptr;
    PaintBox1 = addgraphpage(TabControl1, QStringLiteral("Plot"), side);
    side->addWidget(new QLabel(QStringLiteral("Show taxa"), this));
    taxaCombo = new QComboBox(this);
    taxaCombo->setMinimumWidth(120);
    side->addWidget(taxaCombo);
    flipCheck = new QCheckBox(QStringLiteral("Flip axes"), this);
    side->addWidget(flipCheck);
    TMSFMXGrid1 = new TresultGrid(TabControl1);
    TMSFMXGrid1->setfixed(1, 1);
    TabControl1->addTab(TMSFMXGrid1, QStringLiteral("Numbers"));
    settabs(TabControl1);
    // A change before the first computation does nothing, because columnsplot returns while
    // computed is false.
    connect(taxaCombo, &QComboBox::currentIndexChanged, this, [this] { columnsplot(); });
    connect(flipCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
    resize(600, 460);
}

void TspeciespackForm::execute() {
    // The selection is read into a local, so a failed read or too few columns leaves the previous
    // data and result in place.
    TmyarrayP selected;
    if (!readarray(selected, false))
        return;
    if (selected->numcolumns < 2) {
        showerror(QStringLiteral("At least two columns required"));
        return;
    }
    arr = std::move(selected);
    M = arr->numrows;
    // The first column is the gradient; the remaining N are taxa.
    N = arr->numcolumns - 1;
    {
        // Refilling the list changes its current index, which would call columnsplot while result
        // still belongs to the previous selection. The blocker holds these signals back until the
        // list is complete.
        const QSignalBlocker block(taxaCombo);
        taxaCombo->clear();
        taxaCombo->addItem(QStringLiteral("All"));
        // colnames counts from 0 and starts with the gradient. With "All" at entry 0, the entry
        // index equals the taxon number, which columnsplot relies on.
        for (int j = 2; j <= N + 1; ++j)
            taxaCombo->addItem(QString::fromStdString(arr->colnames[static_cast<size_t>(j - 1)]));
        taxaCombo->setCurrentIndex(0);
    }
    compute();
    columnsplot();
    filltable();
    show();
}

void TspeciespackForm::compute() {
    result = speciespack(arr->arr, M, N);
    computed = true;
}

void TspeciespackForm::columnsplot() {
    if (!computed)
        return;
    if (PaintBox1->startplot()) {
        PaintBox1->grc->axes = true;
        PaintBox1->grc->xlabeltext = QString::fromStdString(arr->colnames[0]);
        PaintBox1->grc->ylabeltext = QStringLiteral("Abundance");
    }
    grcontext* grc = PaintBox1->grc.get();
    const bool flip = flipCheck->isChecked();
    grc->flipaxes = flip;
    TAlphaColor colours[24];
    defaultcolors(colours);
    updatescale(grc);
    // 200 points from index 1 span the range in 199 equal steps: k = 1 gives minx and k = 200
    // gives maxx. For a gradient from 0 to 398 the step is 2.
    TarrayD cx(201, 0.0), cy(201, 0.0);
    const auto curve = [&](int j, TAlphaColor colour) {
        // A taxon without usable parameters has no curve.
        if (!result.fitted[static_cast<size_t>(j)])
            return;
        for (int k = 1; k <= 200; ++k) {
            const auto i = static_cast<size_t>(k);
            cx[i] = result.minx + (result.maxx - result.minx) * (k - 1) / 199;
            cy[i] = speciespackvalue(result, j, cx[i]);
        }
        addpolyline(grc, cx, cy, 1, colour, TStrokeDash::Solid, flip);
    };
    const int chosen = taxaCombo->currentIndex();
    // Entry 0 is "All"; an index of -1, which Qt returns when nothing is chosen, is treated the
    // same way.
    if (chosen <= 0) {
        grc->title.clear();
        grc->legend = true;
        grc->legendstringlist = std::make_unique<QStringList>();
        // The legend colours count from 1 but the legend names from 0, so name j - 1 belongs to
        // colour j. Colours repeat after 24 taxa: taxon 25 looks like taxon 1. A taxon without
        // usable parameters keeps its legend entry although no curve is drawn.
        grc->legendcolors.assign(static_cast<size_t>(N + 1), 0);
        for (int j = 1; j <= N; ++j) {
            const TAlphaColor colour = colours[(j - 1) % 24];
            grc->legendstringlist->append(QString::fromStdString(arr->colnames[static_cast<size_t>(j)]));
            grc->legendcolors[static_cast<size_t>(j)] = colour;
            curve(j, colour);
        }
    } else {
        const int j = chosen;
        grc->title = QString::fromStdString(arr->colnames[static_cast<size_t>(j)]);
        grc->legend = false;
        curve(j, 0xFFFF0000);
        TarrayD x(1, 0.0), y(1, 0.0);
        QStringList symbols;
        TarrayCol rowcolours(1, 0);
        // The points shown are the pairs the fit used: rows missing either value are skipped. All
        // four lists grow together, so that a point keeps its symbol and colour; symbols starts at
        // 0, the others at 1.
        for (int i = 1; i <= M; ++i) {
            const auto& row = arr->arr[static_cast<size_t>(i)];
            if (ismissing(row[1]) || ismissing(row[static_cast<size_t>(j + 1)]))
                continue;
            x.push_back(row[1]);
            y.push_back(row[static_cast<size_t>(j + 1)]);
            symbols << QString::fromStdString(arr->rowsymbols[static_cast<size_t>(i - 1)]);
            rowcolours.push_back(arr->rowcolors[static_cast<size_t>(i)]);
        }
        addsymbolpoints(grc, x, y, 1, symbols, rowcolours, flip);
    }
    // The gradient axis spans the objects exactly; the abundance axis is rounded.
    autoscale(grc, flip, !flip);
    PaintBox1->showplot();
}

// Taxa run across the columns and the three parameters down the rows, with one extra row and
// column for the headings. The order of the headings must match that of the cell calls below.
void TspeciespackForm::filltable() {
    TresultGrid* g = TMSFMXGrid1;
    g->beginupdate();
    g->clear();
    g->setcolcount(N + 1);
    g->setrowcount(4);
    g->setcell(0, 1, QStringLiteral("Optimum"));
    g->setcell(0, 2, QStringLiteral("Tolerance"));
    g->setcell(0, 3, QStringLiteral("Maximum"));
    for (int j = 1; j <= N; ++j) {
        const auto k = static_cast<size_t>(j);
        g->setcell(j, 0, QString::fromStdString(arr->colnames[k]));
        // A taxon without positive abundance counts as fitted, so it shows optimum 1, tolerance 1
        // and maximum 0 instead of "NA".
        const bool ok = result.fitted[k];
        const auto cell = [&](int row, double v) { g->setcell(j, row, ok ? formatg(v, 5) : QStringLiteral("NA")); };
        cell(1, result.bvec[k]);
        cell(2, result.cvec[k]);
        cell(3, result.avec[k]);
    }
    g->endupdate();
}
