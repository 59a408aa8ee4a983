/*
 * Runs a change-point analysis from a window and shows the outcome as three plots and a table.
 * execute comes first: it loads the selection into arr and fills the column list. compute then
 * runs the sampler on arr and stores the outcome in result, which columnsplot and filltable read.
 * The flag computed ties them together: it is cleared before arr or result changes and set once
 * result belongs to arr, so the plot controls draw nothing in between.
 */
#include "analyses/model/changepointUnit.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/model/regressionpanes.h"
#include "analyses/model/smoothpanes.h"
#include "app/graphpane.h"
#include "graphics/graphlines.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "graphics/graphshapes.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

TchangepointForm::TchangepointForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Change-point model"), QStringLiteral("changepoint.htm")) {
    TabControl1 = new QTabWidget(this);
    const Tplotpage page = addplotpage(TabControl1);
    PaintBox1 = addgraphpane(page.graph, 440, 406);
    auto edit = [&](const QString& caption, const QString& text) {
        QLineEdit* e = addpaneledit(this, page.panel, caption, text);
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    chpmaxEdit = edit(QStringLiteral("Max chpoints:"), QStringLiteral("10"));
    NsimEdit = edit(QStringLiteral("Simulations:"), QStringLiteral("100000"));
    computeButton = addpanelbutton(this, page.panel, QStringLiteral("Compute"));
    connect(computeButton, &QPushButton::clicked, this, &TchangepointForm::compute);
    page.panel->addWidget(new QLabel(QStringLiteral("Av. # chpoints:"), this));
    nLabel = new QLabel(QStringLiteral("-"), this);
    page.panel->addWidget(nLabel);
    auto* box = new QGroupBox(QStringLiteral("Plot"), this);
    auto* boxlayout = new QVBoxLayout(box);
    cpRadio = new QRadioButton(QStringLiteral("Change points"), box);
    modelRadio = new QRadioButton(QStringLiteral("Av. model"), box);
    historyRadio = new QRadioButton(QStringLiteral("History"), box);
    cpRadio->setChecked(true);
    // Choosing a button toggles two of them, the one going off and the one going on; acting on the
    // latter alone draws once per choice. The first button is checked before the connections
    // exist, so building the window triggers no drawing.
    for (QRadioButton* r : {cpRadio, modelRadio, historyRadio}) {
        boxlayout->addWidget(r);
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                columnsplot();
        });
    }
    page.panel->addWidget(box);
    page.panel->addWidget(new QLabel(QStringLiteral("Model plot"), this));
    varComboBox = new QComboBox(this);
    page.panel->addWidget(varComboBox);
    connect(varComboBox, &QComboBox::currentIndexChanged, this, &TchangepointForm::columnsplot);
    flipCheck = addpanelcheck(this, page.panel, QStringLiteral("Flip axes"), false);
    connect(flipCheck, &QCheckBox::toggled, this, &TchangepointForm::columnsplot);
    page.panel->addStretch(1);
    TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("Numbers"), 0);
    settabs(TabControl1);
    TMSFMXProgressBar1 = addprogressbar(helpButton);
    resize(700, 500);
}

void TchangepointForm::execute() {
    computed = false;
    if (processing)
        return;
    // The selection is read into a local holder and moved to arr after the checks, so a refused
    // selection leaves the earlier arr in place.
    TmyarrayP a;
    if (!readarray(a, false))
        return;
    // interimpute cannot fill a column without a single value, so such a column is refused before
    // the sampler could see it.
    for (int j = 1; j <= a->numcolumns; ++j) {
        bool any = false;
        for (int i = 1; i <= a->numrows && !any; ++i)
            any = !ismissing(a->arr[static_cast<size_t>(i)][static_cast<size_t>(j)]);
        if (!any) {
            showerror(QStringLiteral("No valid data in column ") +
                      QString::fromStdString(a->colnames[static_cast<size_t>(j - 1)]));
            return;
        }
    }
    // The filling is done in place, so both the sampler and the data points of the model plot use
    // the interpolated values: 2, missing, 4 becomes 2, 3, 4.
    interimpute(a->arr, a->numrows, a->numcolumns);
    arr = std::move(a);
    result = Tchangepointresult();
    // Clearing and refilling the list changes its current index; with signals blocked, columnsplot
    // is not called for a half-filled list.
    const QSignalBlocker block(varComboBox);
    varComboBox->clear();
    for (int j = 0; j < arr->numcolumns; ++j)
        varComboBox->addItem(QString::fromStdString(arr->colnames[static_cast<size_t>(j)]));
    varComboBox->setCurrentIndex(0);
    show();
}

void TchangepointForm::compute() {
    if (processing || !arr)
        return;
    // Both counts are read before the run starts, so a bad text leaves the window usable.
    int32_t nsims = 0, kmax = 0;
    if (!readinteger(NsimEdit->text(), nsims) || !readinteger(chpmaxEdit->text(), kmax))
        return;
    // With the default burn-in of 20000 iterations, the minimum leaves 30000 iterations after it.
    if (nsims < 50000) {
        showerror(QStringLiteral("Number of simulations must be at least 50000"));
        return;
    }
    // result keeps the previous run until computechangepoint returns; clearing the flag stops the
    // plot controls from drawing it when events are handled during the run.
    computed = false;
    closeButton->setEnabled(false);
    computeButton->setEnabled(false);
    TMSFMXProgressBar1->setValue(0);
    TMSFMXProgressBar1->show();
    beginprocessing();
    result = computechangepoint(arr->arr, arr->numrows, arr->numcolumns, kmax, nsims, [this](int percent, bool events) {
        if (events)
            showpercent(TMSFMXProgressBar1, percent);
        else
            TMSFMXProgressBar1->setValue(percent);
    });
    // Has to precede columnsplot, which returns at once while the flag is false.
    computed = true;
    nLabel->setText(formatg(result.avchp, 3));
    columnsplot();
    filltable();
    closeButton->setEnabled(true);
    computeButton->setEnabled(true);
    TMSFMXProgressBar1->hide();
    endprocessing();
}

void TchangepointForm::columnsplot() {
    if (!computed)
        return;
    if (PaintBox1->startplot()) {
        PaintBox1->grc->axes = true;
        PaintBox1->grc->xlabels = false;
    }
    grcontext* grc = PaintBox1->grc.get();
    updatescale(grc);
    const int n = result.n;
    const bool flip = flipCheck->isChecked();
    const auto titles = [&](const QString& along, const QString& values) {
        grc->xlabeltext = flip ? values : along;
        grc->ylabeltext = flip ? along : values;
    };
    if (historyRadio->isChecked()) {
        grc->xlabeltext = QStringLiteral("Iteration");
        grc->ylabeltext = QStringLiteral("Log likelihood");
        const int h = result.nhistory;
        TarrayD x(static_cast<size_t>(h + 1), 0);
        // History entries are placed ten iterations apart, starting at 1: entry 2 stands at 11 and
        // entry 2001 at 20001, just past the default burn-in.
        for (int i = 1; i <= h; ++i)
            x[static_cast<size_t>(i)] = (i - 1) * 10.0 + 1;
        addpolyline(grc, x, result.history, 2, 0xFFFF0000, TStrokeDash::Solid, false);
        // The vertical line marks the end of the burn-in over the height of the trace, extended
        // down to 0 if all values are positive. The extremes skip the unused element 0 and need at
        // least one entry, as an empty range has no element to read.
        if (h > 0) {
            const auto first = result.history.begin() + 1, last = result.history.begin() + h + 1;
            const double lo = std::min(0.0, *std::min_element(first, last)), hi = *std::max_element(first, last);
            addline(grc, 1, 0xFF0000FF, TStrokeDash::Solid, result.burnin, lo, result.burnin, hi, -1);
        }
        autoscale(grc, false, true);
    } else if (cpRadio->isChecked()) {
        titles(QStringLiteral("Position"), QStringLiteral("Change points (%)"));
        // Counts become percentages of the recorded iterations: 300 changes in 1500 give 20. The
        // divisor 1 avoids a division by zero when nothing was recorded.
        const double c = result.nupdated > 0 ? static_cast<double>(result.nupdated) : 1;
        // Bar r is centred on row r and one row wide, so neighbours touch. Its height tells how
        // often a new segment began with row r + 1.
        for (int r = 1; r <= n; ++r) {
            const double v = 100.0 * result.histogram[static_cast<size_t>(r)] / c;
            if (flip)
                addrect(grc, 1, 0xFF008080, false, 0, r - 0.5, v, r + 0.5);
            else
                addrect(grc, 1, 0xFF008080, false, r - 0.5, 0, r + 0.5, v);
        }
        // The flag that is set follows the value axis: the second when upright, the first when
        // flipped.
        autoscale(grc, flip, !flip);
    } else {
        // The list counts from 0 and the columns of result from 1; the clamp also turns index -1,
        // a list without a choice, into column 1.
        const int v = std::clamp(varComboBox->currentIndex() + 1, 1, result.m);
        titles(QStringLiteral("Position"), varComboBox->itemText(v - 1));
        TarrayD pos(static_cast<size_t>(n + 1), 0), values = pos, model = pos;
        QStringList symbols;
        for (int i = 1; i <= n; ++i) {
            // arr is indexed by row first, the model by column first. rowsymbols counts from 0 and
            // rowcolors from 1, hence k - 1 here and k below; rows past the end of either get an
            // empty symbol or black.
            const auto k = static_cast<size_t>(i);
            pos[k] = i;
            values[k] = arr->arr[k][static_cast<size_t>(v)];
            model[k] = result.model(v, i);
            symbols << (k - 1 < arr->rowsymbols.size() ? QString::fromStdString(arr->rowsymbols[k - 1]) : QString());
        }
        TarrayCol colours(static_cast<size_t>(n + 1), 0xFF000000u);
        for (size_t k = 1; k <= static_cast<size_t>(n) && k < arr->rowcolors.size(); ++k)
            colours[k] = arr->rowcolors[k];
        addsymbolpoints(grc, pos, values, 1, symbols, colours, flip);
        addindexline(grc, model, 1, 0xFFFF0000, TStrokeDash::Solid, flip);
        autoscale(grc, flip, !flip);
    }
    PaintBox1->showplot();
}

// Row 0 and column 0 hold the headings, so the model value of column j and row i goes to cell (j,
// i) unshifted, while the names, counted from 0, need j - 1 and i - 1.
void TchangepointForm::filltable() {
    TresultGrid* g = TMSFMXGrid1;
    const int n = result.n, m = result.m;
    g->beginupdate();
    g->clear();
    g->setcolcount(m + 1);
    g->setrowcount(n + 1);
    for (int j = 1; j <= m; ++j) {
        g->setcolwidth(j, 125);
        g->setcell(j, 0, QString::fromStdString(arr->colnames[static_cast<size_t>(j - 1)]));
    }
    for (int i = 1; i <= n; ++i) {
        g->setcell(0, i, QString::fromStdString(arr->rownames[static_cast<size_t>(i - 1)]));
        for (int j = 1; j <= m; ++j)
            g->setcell(j, i, formatg(result.model(j, i), 5));
    }
    g->endupdate();
}
