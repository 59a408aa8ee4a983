/*
 * Counts the present values of each selected column in bins over one common range, draws the
 * counts as histograms and lists them with 95% limits in a grid. execute pools the columns to
 * choose numbins, startbin and endbin and shows these in the boxes, where the user can change
 * them. columnsplot and fillgrid both read the three members, so each change calls the two
 * together to keep graph and grid in step. Both do nothing while err is set or columns is empty.
 */
#include "plots/histogramUnit.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

#include "app/graphpane.h"
#include "app/mainUnit.h"
#include "graphics/graphlines.h"
#include "graphics/graphplots.h"
#include "graphics/graphscale.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"
#include "plots/plotcalc.h"

ThistogramForm::ThistogramForm(QWidget* owner)
    : TplotForm(owner, QStringLiteral("Histogram"), QStringLiteral("histogram.htm")) {
    buildtabs();
    addgraphtab(QStringLiteral("Histogram"), 392, 360, true);
    TMSFMXGrid1 = new TresultGrid(TabControl1);
    TMSFMXGrid1->setfixed(0, 1);
    TMSFMXGrid1->horizontalHeader()->setDefaultSectionSize(100);
    addgridtab(QStringLiteral("Numbers"), TMSFMXGrid1);

    addlabel(QStringLiteral("Bins:"));
    binsSpin = new QSpinBox(Panel2);
    binsSpin->setRange(1, 1000);
    addoption(binsSpin);
    addlabel(QStringLiteral("Start:"));
    startEdit = new QLineEdit(Panel2);
    addoption(startEdit);
    addlabel(QStringLiteral("End:"));
    endEdit = new QLineEdit(Panel2);
    addoption(endEdit);
    confidenceCheck = addcheck(QStringLiteral("95% confidence"), false);
    normalCheck = addcheck(QStringLiteral("Fit normal"), false);
    kernelCheck = addcheck(QStringLiteral("Kernel density"), false);
    flipCheck = addcheck(QStringLiteral("Flip axes"), false);
    bihistogramCheck = addcheck(QStringLiteral("Bihistogram"), false);
    connect(binsSpin, &QSpinBox::valueChanged, this, [this](int v) {
        numbins = v;
        columnsplot();
        fillgrid();
    });
    connect(startEdit, &QLineEdit::textChanged, this, [this] { editchanged(startEdit, startbin); });
    connect(endEdit, &QLineEdit::textChanged, this, [this] { editchanged(endEdit, endbin); });
    resize(540, 430);
}

void ThistogramForm::editchanged(QLineEdit* edit, double& bound) {
    double v = 0;
    // This runs at each change of the text, so unfinished entries are normal. Text that does not
    // parse leaves the bound, the graph and the grid as they were.
    if (!parsedecimal(edit->text(), v))
        return;
    bound = v;
    columnsplot();
    fillgrid();
}

void ThistogramForm::execute() {
    err = false;
    TcolumnsP fresh;
    if (!fetchcolumns(fresh))
        return;
    for (const TcolumnP& c : fresh->columnlist)
        if (c->nall < 2) {
            showerror(QStringLiteral("Need more than one value for histogram"));
            // Drawing stays off only while there is nothing else to draw.
            err = !columns;
            return;
        }
    columns = std::move(fresh);
    replacegraph();
    // Slot 0 is a filler, and each column's own slot 0 is skipped when it is added; otherwise the
    // fillers would count as data. Columns of 2, 5 and 7, 9 give a pool of 0, 2, 5, 7, 9.
    TarrayD pool(1, 0.0);
    for (const TcolumnP& c : columns->columnlist) {
        const TarrayD v = presentvalues(*c);
        pool.insert(pool.end(), v.begin() + 1, v.end());
    }
    // Clamped to the box's range: a far outlier can ask for millions of bins.
    numbins = std::clamp(optimalbins(pool), 1, 1000);
    // A size of 1 means that no value is present. The minimum of an empty range is an end iterator
    // that must not be read, so both bounds become 0.
    startbin = pool.size() > 1 ? *std::min_element(pool.begin() + 1, pool.end()) : 0;
    endbin = pool.size() > 1 ? *std::max_element(pool.begin() + 1, pool.end()) : 0;
    {
        // The boxes show the new values without drawing: the graph is drawn once below, so that a
        // column without spread says so once, not once for each box that changed.
        const QSignalBlocker quietbins(binsSpin), quietstart(startEdit), quietend(endEdit),
            quietbihistogram(bihistogramCheck);
        binsSpin->setValue(numbins);
        startEdit->setText(formatg(startbin, 15));
        endEdit->setText(formatg(endbin, 15));
        const bool two = columns->numcolumns == 2;
        // A bihistogram sets two columns against each other. For another number the box is cleared
        // as well as disabled, so that it does not come back checked with a later pair.
        if (!two)
            bihistogramCheck->setChecked(false);
        bihistogramCheck->setEnabled(two);
    }
    columnsplot();
    fillgrid();
    show();
}

void ThistogramForm::columnsplot() {
    if (err || !columns)
        return;
    if (PaintBox1->startplot())
        PaintBox1->grc->axes = true;
    grcontext* g = PaintBox1->grc;
    g->xlabeltext.clear();
    g->ylabeltext = QStringLiteral("Frequency");
    g->absolutey = true;
    updatescale(g);
    const bool flip = flipCheck->isChecked();
    g->flipaxes = flip;
    const int m = columns->numcolumns;
    const bool bihistogram = m == 2 && bihistogramCheck->isChecked();
    for (int k = 1; k <= m; ++k) {
        const TarrayD vec = presentvalues(*columns->columnlist[static_cast<size_t>(k - 1)]);
        // Copies made anew for each column: whatever addhistogram does with them, the next column
        // and the grid still start from the shared bounds.
        double start = startbin, end = endbin;
        addhistogram(g, vec, k - 1, m, 0, numbins, start, end, normalCheck->isChecked(), kernelCheck->isChecked(), flip,
                     confidenceCheck->isChecked(), bihistogram && k == 2);
    }
    autoscale(g, true, true);
    // The zero line between the two halves spans the x range, so it has to wait until autoscale
    // has set that range.
    if (bihistogram)
        addline(g, 1, 0xFF000000, TStrokeDash::Solid, g->xscalestart, 0, g->xscaleend, 0, -1);
    PaintBox1->showplot();
}

void ThistogramForm::fillgrid() {
    if (err || !columns)
        return;
    const int m = columns->numcolumns;
    TresultGrid* grid = TMSFMXGrid1;
    grid->beginupdate();
    // Two columns for the bin edges and three for each data column: a count and two limits. With m
    // = 2 there are 8, and the second data column fills 5, 6 and 7. Row 0 holds the headings, so
    // bin t is in row t.
    grid->setcolcount(3 * m + 2);
    grid->setrowcount(numbins + 1);
    grid->setcell(0, 0, QStringLiteral("Bin start"));
    grid->setcell(1, 0, QStringLiteral("Bin end"));
    for (int t = 1; t <= numbins; ++t) {
        // Each edge is worked out from t, not by adding up widths, so rounding errors do not build
        // up. From 0 to 10 with 4 bins, row 3 runs from 5 to 7.5. The product is a double before
        // it is divided by numbins, so no fraction is lost.
        grid->setcell(0, t, formatg(startbin + (endbin - startbin) * (t - 1) / numbins, 5));
        grid->setcell(1, t, formatg(startbin + (endbin - startbin) * t / numbins, 5));
    }
    for (int k = 1; k <= m; ++k) {
        const TarrayD vec = presentvalues(*columns->columnlist[static_cast<size_t>(k - 1)]);
        // The number of present values, without slot 0; it is the sample size for the binomial
        // limits.
        const int32_t N = static_cast<int32_t>(vec.size()) - 1;
        grid->setcell(3 * k - 1, 0, QString::fromStdString(columns->columnlist[static_cast<size_t>(k - 1)]->name));
        grid->setcell(3 * k, 0, QStringLiteral("95% CI lo"));
        grid->setcell(3 * k + 1, 0, QStringLiteral("95% CI hi"));
        // Uses the same bin number and bounds as the graph. The counts are read from slot 1, in
        // line with the grid rows.
        const std::vector<int32_t> counts = histogramcounts(vec, numbins, startbin, endbin);
        // Most bins share a few counts: each count's limits and texts are worked out once.
        std::unordered_map<int32_t, std::pair<QString, QString>> limits;
        for (int t = 1; t <= numbins; ++t) {
            const int32_t c = counts[static_cast<size_t>(t)];
            auto found = limits.find(c);
            if (found == limits.end()) {
                double lo = 0, hi = 0;
                // The limits depend on c and N. N can differ between columns, so the map is made
                // afresh for each k; one shared by the columns could return limits for the wrong
                // sample size.
                binomiallimits(c, N, lo, hi);
                found = limits.emplace(c, std::make_pair(formatg(lo, 5), formatg(hi, 5))).first;
            }
            grid->setcell(3 * k - 1, t, QString::number(c));
            grid->setcell(3 * k, t, found->second.first);
            grid->setcell(3 * k + 1, t, found->second.second);
        }
    }
    grid->endupdate();
}
