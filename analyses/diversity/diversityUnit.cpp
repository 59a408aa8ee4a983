/*
 * Runs the indices over the selected columns and shows them as a table and a plot. execute reads
 * and keeps the columns, then calls compute, which collects every sample's indices and limits in
 * local arrays and stores them only when all samples have succeeded. fillgrid and columnsplot draw
 * from that stored state, so a change of a plot option redraws without computing. Samples are
 * numbered from 1 in the stored arrays, but from 0 in columnlist and names.
 */
#include "analyses/diversity/diversityUnit.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/graphpane.h"
#include "graphics/graphlines.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "platform/dialogs.h"
#include "platform/resultgrid.h"

namespace {

// Indexed by Tdivrow, so the order must follow that enum; entry 0 belongs to the heading row.
const char* const divrowlabels[DIVROWS] = {
    "",          "Taxa_S",    "Individuals", "Dominance_D",    "Simpson_1-D",  "Shannon_H",     "Evenness_e^H/S",
    "Brillouin", "Menhinick", "Margalef",    "Equitability_J", "Fisher_alpha", "Berger-Parker", "Chao-1"};

// The index combo lists the rows in table order; each with its axis title.
const char* const divindexitems[DIVROWS - 1] = {
    "Taxa S",    "Individuals", "Dominance D", "Simpson 1-D",    "Shannon H",     "Evenness", "Brillouin",
    "Menhinick", "Margalef",    "Equitabiliy", "Fisher's alpha", "Berger-Parker", "Chao-1"};
// Counted from 0 like the combo: entry k belongs to table row k + 1, and the order must match
// divindexitems.
const char* const divaxistitles[DIVROWS - 1] = {
    "S", "N", "D", "1-D", "H", "exp(H)/S", "Brillouin", "Menhinick", "Margalef", "J", "alpha", "Berger", "Chao-1"};

constexpr TAlphaColor divblack = 0xFF000000;

QString divg4(double v) { return divformat(v, 4); }

} // namespace

// Builds the two tabs first and connects the signals last.
TdiversityForm::TdiversityForm(QWidget* owner)
    : TdivForm(owner, QStringLiteral("Alpha diversity indices"), QStringLiteral("diversity.htm")) {
    TabControl1 = new QTabWidget(this);

    auto* numbers = new QWidget(TabControl1);
    auto* numberslayout = new QVBoxLayout(numbers);
    divGrid = new TresultGrid(numbers);
    // DIVROWS is 14: thirteen indices below the heading row 0.
    divGrid->setrowcount(DIVROWS);
    divGrid->setcolcount(1);
    divGrid->setcolwidth(0, 120);
    divGrid->verticalHeader()->setDefaultSectionSize(20);
    numberslayout->addWidget(divGrid, 1);
    auto* options = new QHBoxLayout;
    options->addWidget(new QLabel(QStringLiteral("Bootstrap N:"), numbers));
    bootEdit = new QLineEdit(QStringLiteral("9999"), numbers);
    bootEdit->setAlignment(Qt::AlignRight);
    bootEdit->setFixedWidth(80);
    options->addWidget(bootEdit);
    options->addWidget(new QLabel(QStringLiteral("Bootstrap type:"), numbers));
    bootCombo = new QComboBox(numbers);
    // compute casts the position in this list to Tboottype, so the items must keep the order of
    // that enum.
    bootCombo->addItems({QStringLiteral("None"), QStringLiteral("Percentiles"), QStringLiteral("Centered")});
    options->addWidget(bootCombo);
    unbiasCheck = new QCheckBox(QStringLiteral("Unbiased"), numbers);
    options->addWidget(unbiasCheck);
    computeButton = new QPushButton(QStringLiteral("Recompute"), numbers);
    options->addWidget(computeButton);
    options->addStretch(1);
    numberslayout->addLayout(options);
    TabControl1->addTab(numbers, QStringLiteral("Numbers"));

    auto* plot = new QWidget(TabControl1);
    auto* plotrow = new QHBoxLayout(plot);
    PaintBox1 = addgraphpane(plotrow, 378, 336);
    auto* sidewidget = new QWidget(plot);
    auto* side = new QVBoxLayout(sidewidget);
    side->setContentsMargins(0, 0, 0, 0);
    side->addWidget(new QLabel(QStringLiteral("Index"), sidewidget));
    indexCombo = new QComboBox(sidewidget);
    for (const char* item : divindexitems)
        indexCombo->addItem(QString::fromLatin1(item));
    side->addWidget(indexCombo);
    errorCheck = new QCheckBox(QStringLiteral("Error bars"), sidewidget);
    errorCheck->setChecked(true);
    fenceCheck = new QCheckBox(QStringLiteral("Connecting line"), sidewidget);
    flipCheck = new QCheckBox(QStringLiteral("Flip axes"), sidewidget);
    side->addWidget(errorCheck);
    side->addWidget(fenceCheck);
    side->addWidget(flipCheck);
    plotrow->addWidget(sidewidget, 0, Qt::AlignTop);
    TabControl1->addTab(plot, QStringLiteral("Plot"));
    settabs(TabControl1);

    recomputeButton = computeButton;
    setbusycontrols({computeButton});
    // The bootstrap options and Unbiased have no connection here and take effect at the next
    // compute, while the plot options redraw at once. Connecting after the combo is filled matters
    // because its first item already changes the current index.
    connect(computeButton, &QPushButton::clicked, this, [this] { compute(); });
    connect(indexCombo, &QComboBox::currentIndexChanged, this, [this] { columnsplot(); });
    for (QCheckBox* box : {errorCheck, fenceCheck, flipCheck})
        connect(box, &QCheckBox::toggled, this, [this] { columnsplot(); });
    resize(620, 420);
}

void TdiversityForm::execute() {
    if (processing)
        return;
    // Read into a local first: if the reading fails or nothing is selected, columns and the
    // results on show stay as they were.
    TcolumnsP selected;
    if (!readcolumns(selected, false))
        return;
    if (selected->numcolumns == 0) {
        showerror(QStringLiteral("No data selected"));
        return;
    }
    columns = std::move(selected);
    ncols = columns->numcolumns;
    // A warning only, given once at the first such column; the computation still goes ahead.
    // Fractions matter to the bootstrap because it draws Nt individuals, the sum of the truncated
    // counts.
    for (const auto& col : columns->columnlist)
        if (hasnoninteger(col->vec)) {
            showerror(QStringLiteral("Noninteger species counts - bootstrapping invalidated"));
            break;
        }
    show();
    compute();
}

// The processing test stops a second run from starting out of the events that are handled between
// samples.
bool TdiversityForm::compute() {
    if (!columns || processing)
        return false;
    const auto type = static_cast<Tboottype>(bootCombo->currentIndex());
    // Bootstrap N is read only when it is needed, so unusable text in the field does not stop a
    // run with the type None.
    if (type != Tboottype::none) {
        int32_t B = 0;
        if (!readinteger(bootEdit->text(), B))
            return false;
        if (!validbootrep(B)) {
            showerror(QStringLiteral("Illegal value for bootstrap N"));
            return false;
        }
        BOOTREP = B;
    }
    const bool unbiased = unbiasCheck->isChecked();
    // One slot more than there are samples, since slot 0 stays unused.
    std::vector<Tdivobserved> obs(static_cast<size_t>(ncols) + 1);
    std::vector<Tdivlimits> lim(static_cast<size_t>(ncols) + 1);
    bool busy = false;
    for (int i = 1; i <= ncols; ++i) {
        const Tdivsample s = divsample(columns->columnlist[static_cast<size_t>(i - 1)]->vec);
        // Common exit for a refused sample. It closes the busy state if this run has opened it,
        // and returns false so that the caller can pass the result straight on. Every return
        // between beginbusy and endbusy has to go through it.
        const auto refuse = [&](const QString& message) {
            if (busy)
                endbusy();
            showerror(message);
            return false;
        };
        // Without a positive count N is 0 and the shares cannot be formed. One such column refuses
        // the whole run, even if earlier samples were finished.
        if (s.S == 0)
            return refuse(QStringLiteral("A column contains all zero or negative values"));
        obs[static_cast<size_t>(i)] = computeone(s, unbiased);
        if (type == Tboottype::none)
            continue;
        // Opened once, at the first sample to be bootstrapped; with the type None the run never
        // becomes busy. For four samples the progress goes 0, 25, 50, 75.
        if (!busy) {
            beginbusy();
            busy = true;
        }
        // Pending events run once per sample, before its replicates.
        progress(100 * (i - 1) / ncols);
        if (!bootstrapone(s, obs[static_cast<size_t>(i)], BOOTREP, type, unbiased, lim[static_cast<size_t>(i)]))
            return refuse(QStringLiteral("Out of memory"));
    }
    if (busy)
        endbusy();
    // From here on nothing can be refused, so names, indices and limits are replaced together and
    // belong to the same run.
    names.clear();
    for (const auto& col : columns->columnlist)
        names << QString::fromStdString(col->name);
    observed = std::move(obs);
    limits = std::move(lim);
    haveboot = type != Tboottype::none;
    {
        // Unticking would otherwise emit toggled and draw the plot here, before the table is
        // filled; columnsplot follows below in any case. A later bootstrap enables the box again
        // but does not tick it.
        const QSignalBlocker blocker(errorCheck);
        errorCheck->setEnabled(haveboot);
        if (!haveboot)
            errorCheck->setChecked(false);
    }
    fillgrid();
    columnsplot();
    return true;
}

// Rebuilds the whole table from the stored results; it depends on names, observed, limits and
// haveboot coming from one run.
void TdiversityForm::fillgrid() {
    const int n = static_cast<int>(names.size());
    divGrid->beginupdate();
    divGrid->clear();
    // Column 0 holds the labels. With limits each sample takes three columns, value, lower and
    // upper: three samples need 10 columns, and sample 2 starts at 3 * 2 - 2 = 4.
    divGrid->setcolcount(haveboot ? 3 * n + 1 : n + 1);
    divGrid->setrowcount(DIVROWS);
    for (int r = 1; r < DIVROWS; ++r)
        divGrid->setcell(0, r, QString::fromLatin1(divrowlabels[r]));
    for (int i = 1; i <= n; ++i) {
        const Tdivobserved& o = observed[static_cast<size_t>(i)];
        const int c = haveboot ? 3 * i - 2 : i;
        divGrid->setcell(c, 0, names[i - 1]);
        divGrid->setcell(c, dvTaxa, QString::number(o.S));
        divGrid->setcell(c, dvIndividuals, QString::number(o.Nt));
        for (int r = dvDominance; r < DIVROWS; ++r)
            divGrid->setcell(c, r, divg4(o.value(static_cast<Tdivrow>(r))));
        // This cell and the next overwrite what the loop has just put there, so they must come
        // after it. Margalef becomes a plain 0.
        if (o.Nt < 2)
            divGrid->setcell(c, dvMargalef, QStringLiteral("0"));
        // equitability returned a NaN for a single taxon; the cell is left blank instead.
        if (!o.hasequitability())
            divGrid->setcell(c, dvEquitability, QString());
        if (!haveboot)
            continue;
        const Tdivlimits& l = limits[static_cast<size_t>(i)];
        divGrid->setcell(c + 1, 0, QStringLiteral("Lower"));
        divGrid->setcell(c + 2, 0, QStringLiteral("Upper"));
        // Centered limits can end in a half, which is cut off here: 12.5 is shown as 12.
        divGrid->setcell(c + 1, dvTaxa, QString::number(static_cast<int64_t>(std::trunc(l.lo[dvTaxa]))));
        divGrid->setcell(c + 2, dvTaxa, QString::number(static_cast<int64_t>(std::trunc(l.hi[dvTaxa]))));
        divGrid->setcell(c + 1, dvIndividuals, QString::number(o.Nt));
        divGrid->setcell(c + 2, dvIndividuals, QString::number(o.Nt));
        for (int r = dvDominance; r < DIVROWS; ++r) {
            divGrid->setcell(c + 1, r, divg4(l.lo[r]));
            divGrid->setcell(c + 2, r, divg4(l.hi[r]));
        }
    }
    divGrid->endupdate();
}

// Draws the chosen index of each sample at the positions 1 to n; before the first successful
// compute there is nothing to draw.
void TdiversityForm::columnsplot() {
    const int n = static_cast<int>(names.size());
    if (n == 0)
        return;
    if (PaintBox1->startplot())
        PaintBox1->grc->axes = true;
    grcontext* grc = PaintBox1->grc;
    const bool flip = flipCheck->isChecked();
    grc->flipaxes = flip;
    grc->xlabels = true;
    grc->M = n;
    // The context gets its own copy of the names, so a later compute can clear the member without
    // touching it.
    grc->xlabelstringlist = std::make_unique<QStringList>(names);
    updatescale(grc);
    const int index = indexCombo->currentIndex();
    // The combo counts from 0 and the rows from 1: position 11 is row 12, dvBerger, with the axis
    // title at position 11.
    const auto row = static_cast<Tdivrow>(index + 1);
    (flip ? grc->xlabeltext : grc->ylabeltext) = QString::fromLatin1(divaxistitles[index]);
    // Values that are not finite stay MISSING. Counts of 0.4 and 0.3, for example, have Nt = 0,
    // which makes Menhinick over Nt infinite.
    TarrayD y(static_cast<size_t>(n) + 1, MISSING);
    for (int i = 1; i <= n; ++i) {
        const double v = observed[static_cast<size_t>(i)].plotvalue(row);
        if (std::isfinite(v))
            y[static_cast<size_t>(i)] = v;
    }
    addindexdots(grc, y, 1, divblack, flip);
    if (fenceCheck->isChecked())
        addindexline(grc, y, 1, divblack, TStrokeDash::Solid, flip);
    // Individuals is left out because its two limits are equal by construction.
    if (haveboot && errorCheck->isChecked() && row != dvIndividuals)
        for (int i = 1; i <= n; ++i) {
            const double lo = limits[static_cast<size_t>(i)].lo[row], hi = limits[static_cast<size_t>(i)].hi[row];
            // An interval without width, as Equitability has for a single taxon, gets no bar.
            if (lo == hi || !std::isfinite(lo) || !std::isfinite(hi))
                continue;
            // The arguments are the same either way: the limits run along the value axis and i is
            // the place on the sample axis.
            if (flip)
                addhorizbarline(grc, 1, divblack, TStrokeDash::Solid, lo, hi, i);
            else
                addvertbarline(grc, 1, divblack, TStrokeDash::Solid, lo, hi, i);
        }
    // The sample axis is set after autoscale so that its fixed range stands: three samples run
    // from 0 to 4, which leaves one unit free at each end.
    autoscale(grc, true, true);
    (flip ? grc->yscalestart : grc->xscalestart) = 0;
    (flip ? grc->yscaleend : grc->xscaleend) = n + 1;
    PaintBox1->showplot();
}
