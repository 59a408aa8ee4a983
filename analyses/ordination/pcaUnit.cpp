/*
 * Builds the principal components window and drives its computation, with the numerical work left
 * to the pca namespace. execute reads the selection into orgarr and has recompute run on it; the
 * recompute button starts the same method again with the options as they then stand. recompute
 * replaces res, numcomp, limits and shown together, and the plot and table methods draw from these
 * members, so changing a display option needs no new analysis. A bootstrap lets events run, hence
 * the tests of processing at the entry points and the early return when the window has been
 * destroyed.
 */
#include "analyses/ordination/pcaUnit.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/graphpane.h"
#include "graphics/graphlines.h"
#include "graphics/graphplots.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

namespace {

// A column of labelled option controls at the right of a tab.
QVBoxLayout* pcaoptioncolumn(QHBoxLayout* row) {
    auto* column = new QVBoxLayout;
    row->addLayout(column);
    return column;
}

QComboBox* pcacombo(QWidget* page, QVBoxLayout* column, const QString& caption, const QStringList& items) {
    column->addWidget(new QLabel(caption, page));
    auto* combo = new QComboBox(page);
    combo->addItems(items);
    column->addWidget(combo);
    return combo;
}

QCheckBox* pcacheck(QWidget* page, QVBoxLayout* column, const QString& caption) {
    auto* check = new QCheckBox(caption, page);
    column->addWidget(check);
    return check;
}

// Fully opaque black, for the bootstrap interval lines over the loading bars.
constexpr TAlphaColor pcablack = 0xFF000000;

} // namespace

TpcaForm::TpcaForm(QWidget* owner)
    : TordinationForm(owner, QStringLiteral("Principal components analysis"), QStringLiteral("pca.htm")) {
    auto* tabs = new QTabWidget(this);

    // Summary: the eigenvalue table and the options of the computation.
    QVBoxLayout* options = nullptr;
    QWidget* summary = tablecolumnpage(tabs, summaryGrid, options);
    // The order of the items is part of the logic: recompute takes index 1 as correlation here and
    // as iterative imputation in missingCombo, and passes the index of groupsCombo on unchanged as
    // groupsitem.
    matrixCombo = pcacombo(summary, options, QStringLiteral("Matrix"),
                           {QStringLiteral("Variance-covariance"), QStringLiteral("Correlation")});
    groupsCombo =
        pcacombo(summary, options, QStringLiteral("Groups"),
                 {QStringLiteral("Disregard"), QStringLiteral("Within-group"), QStringLiteral("Between-group")});
    missingCombo = pcacombo(summary, options, QStringLiteral("Missing values"),
                            {QStringLiteral("Mean value imputation"), QStringLiteral("Iterative imputation")});
    options->addWidget(new QLabel(QStringLiteral("Bootstrap N:"), summary));
    // Starts at 0, so the first computation runs without a bootstrap.
    bootEdit = new QLineEdit(QStringLiteral("0"), summary);
    bootEdit->setAlignment(Qt::AlignRight);
    options->addWidget(bootEdit);
    options->addStretch(1);
    tabs->addTab(summary, QStringLiteral("Summary"));

    // Scatter plot: the graph and, at its right, the axes and decorations.
    auto* scatter = new QWidget(tabs);
    auto* crow = new QHBoxLayout(scatter);
    PaintBox1 = addgraphpane(crow, 420, 346);
    QVBoxLayout* decorations = pcaoptioncolumn(crow);
    // The first callback redraws the scatter plot and the second refills the score table, which
    // depends on the scaling box. Both test hasresults() before they touch anything.
    buildscattercontrols(
        this, decorations, [this] { columnsplot1(); }, [this] { fillscoretable(); });
    decorations->addStretch(1);
    tabs->addTab(scatter, QStringLiteral("Scatter plot"));

    TMSFMXGrid1 = new TresultGrid(tabs);
    tabs->addTab(TMSFMXGrid1, QStringLiteral("Scores"));

    // Loadings plot: the bars of one component.
    auto* loadplot = new QWidget(tabs);
    auto* lrow = new QHBoxLayout(loadplot);
    PaintBox2 = addgraphpane(lrow, 420, 346);
    QVBoxLayout* lcolumn = pcaoptioncolumn(lrow);
    auto* values = new QGroupBox(QStringLiteral("Values"), loadplot);
    auto* vlayout = new QVBoxLayout(values);
    coeffRadio = new QRadioButton(QStringLiteral("Coefficients"), values);
    corrRadio = new QRadioButton(QStringLiteral("Correlations"), values);
    // Set before the signals are connected below, so it triggers no drawing.
    coeffRadio->setChecked(true);
    vlayout->addWidget(coeffRadio);
    vlayout->addWidget(corrRadio);
    lcolumn->addWidget(values);
    // Empty until recompute knows the number of components; columnsplot2 returns early as long as
    // it is.
    compoCombo = pcacombo(loadplot, lcolumn, QStringLiteral("Component"), {});
    lcolumn->addStretch(1);
    tabs->addTab(loadplot, QStringLiteral("Loadings plot"));

    TMSFMXGrid2 = new TresultGrid(tabs);
    tabs->addTab(TMSFMXGrid2, QStringLiteral("Loadings"));

    auto* scree = new QWidget(tabs);
    auto* erow = new QHBoxLayout(scree);
    PaintBox3 = addgraphpane(erow, 420, 346);
    QVBoxLayout* ecolumn = pcaoptioncolumn(erow);
    brstickCheck = pcacheck(scree, ecolumn, QStringLiteral("Broken stick"));
    ecolumn->addStretch(1);
    tabs->addTab(scree, QStringLiteral("Scree plot"));
    settabs(tabs);

    addrecomputebutton([this] { recompute(); });
    addprogressbar();

    // The loadings table lists all components at once, so another component needs only a new plot,
    // hence false.
    connect(compoCombo, &QComboBox::currentIndexChanged, this, [this] { columnsplot2(false); });
    // One click toggles both buttons, one off and one on. Acting only on the one switched on draws
    // once, and the table is refilled because its values change as well.
    for (QRadioButton* radio : {coeffRadio, corrRadio})
        connect(radio, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                columnsplot2(true);
        });
    connect(brstickCheck, &QCheckBox::toggled, this, [this] { columnsplot3(); });
    resize(640, 480);
}

void TpcaForm::execute() {
    // A request from the menu while the bootstrap lets events run.
    if (processing)
        return;
    err = 0;
    if (!readpcablock(orgarr, QStringLiteral("At least 2 rows and 2 columns required"), nmiss))
        return;
    M = orgarr->numrows;
    N = orgarr->numcolumns;
    // Each choice is offered only where it can matter: imputation with missing cells, groups with
    // at least two of them.
    missingCombo->setEnabled(nmiss > 0);
    groupsCombo->setEnabled(orgarr->numgroups1 > 1);
    // Must stay the last statement, since the window may be gone on return. err goes by reference,
    // so it is read after recompute has set it.
    computeandshow([this] { recompute(); }, err, orgarr);
}

void TpcaForm::recompute() {
    if (!orgarr || processing)
        return;
    err = 0;
    int32_t count = 0;
    // Tested before anything is replaced: unusable text leaves the previous results and plots
    // standing.
    if (!readcount(bootEdit->text(), count)) {
        err = 1;
        return;
    }
    bootn = count;
    ng = orgarr->numgroups1;
    pca::Tpcaoptions options;
    options.correlation = matrixCombo->currentIndex() == 1;
    options.groupsitem = groupsCombo->currentIndex();
    options.iterative = missingCombo->currentIndex() == 1;

    // Computes into a local result, so that a stopped or failed analysis leaves res and the plots
    // drawn from it untouched.
    pca::Tpcaresult r;
    TarrayDD arr_bootfrom;
    const pca::Tpcastatus status = pca::pcacompute(*orgarr, nmiss, options, r, bootn > 0 ? &arr_bootfrom : nullptr);
    // Only a failure sets err. A stopped analysis keeps it at 0, so computeandshow still shows the
    // window and other options can be tried.
    if (status == pca::Tpcastatus::failed)
        err = 1;
    if (status != pca::Tpcastatus::done)
        return;

    res = std::move(r);
    numcomp = res.numcomp;
    // Drops the limits of an earlier bootstrap, which would otherwise be drawn over the new
    // loadings.
    limits = pca::Tbootstraplimits();
    shown.take(*orgarr);
    // Has to precede the selections and plots below, which take the component number from these
    // lists. It blocks the signals, so nothing is drawn halfway through.
    fillaxiscombos({pc1Combo, pc2Combo, compoCombo}, QStringLiteral("PC "), res.d, numcomp);
    pcasummarytable(summaryGrid, res.d, numcomp, bootn != 0);

    if (bootn > 0) {
        // The setting is put back to 0 in the member and in the field, so the plots below draw no
        // limits and the next run does not repeat the message.
        if (res.mode != pca::Tpcamode::plain) {
            showerror(QStringLiteral("Bootstrapping not yet supported for within- or between-group PCA"));
            bootn = 0;
            bootEdit->setText(QStringLiteral("0"));
        } else if (!runbootstrap(arr_bootfrom, options.correlation)) {
            return; // the window is gone
        }
    }
    // Frees the uncentred copy, which only the bootstrap needs, before the plots are drawn.
    arr_bootfrom = TarrayDD();

    selectaxiscombos(pc1Combo, pc2Combo);
    // Often changes nothing, as a freshly filled combo box already stands at item 0, and Qt then
    // sends no change signal. The direct calls below therefore draw everything in any case.
    compoCombo->setCurrentIndex(0);
    columnsplot1();
    columnsplot2(true);
    columnsplot3();
    fillscoretable();
}

bool TpcaForm::runbootstrap(const TarrayDD& arr_bootfrom, bool correlation) {
    pca::Tbootstrapoptions options;
    options.eventinterval = 100;
    options.correlation = correlation;
    options.loadings = true;
    // Collected apart from the member limits, so that a run which ends early leaves no partial
    // limits behind.
    pca::Tbootstraplimits found;
    bool done = false;
    // The lambda uses this window's members and the locals by reference, so both must outlive the
    // loop. A false return means the window is gone: no member may be touched after it.
    if (!runbusy(
            {recomputeButton},
            [&](const pca::Tbootstrapprogress& progress) {
                return pca::bootstrap(arr_bootfrom, M, N, res.V, res.nv, numcomp, bootn, options, found, progress);
            },
            done))
        return false;
    // The window still exists although the loop did not finish, so true lets recompute go on and
    // draw without limits.
    if (!done)
        return true;
    limits = std::move(found);
    pcabootstraptable(summaryGrid, limits, numcomp);
    return true;
}

void TpcaForm::fillscoretable() {
    if (hasresults())
        pcascoretable(TMSFMXGrid1, res, numcomp, scaleCheck->isChecked(), shown.rownames);
}

void TpcaForm::filloadtable() {
    if (!hasresults())
        return;
    const bool correlations = corrRadio->isChecked();
    // Computed once before the table is filled, not for every cell, and only when correlations are
    // shown.
    const TarrayD variances = correlations ? pca::pcacolumnvariances(res) : TarrayD();
    pcaloadtable(TMSFMXGrid2, N, numcomp, shown.colnames, [&](int j, int c) {
        return correlations ? pca::pcaloadingcorrelation(res, variances, j, c) : res.V[j][c];
    });
}

void TpcaForm::columnsplot1() {
    if (!hasresults() || pc1Combo->count() == 0 || pc2Combo->count() == 0)
        return;
    pcascatterplot(PaintBox1, res, scatteroptions(), shown);
}

void TpcaForm::columnsplot2(bool fill) {
    if (!hasresults() || compoCombo->count() == 0)
        return;
    if (PaintBox2->startplot())
        PaintBox2->grc->centerAx = true;
    grcontext* grc = PaintBox2->grc;
    // The combo box counts from 0, components from 1: the item "PC 1" at index 0 is column 1 of V.
    const int c = compoCombo->currentIndex() + 1;
    const bool coefficients = coeffRadio->isChecked();
    // Left empty for coefficients, which are read straight from V.
    const TarrayD variances = coefficients ? TarrayD() : pca::pcacolumnvariances(res);
    TarrayD y(static_cast<size_t>(N) + 1, 0.0);
    for (int j = 1; j <= N; ++j)
        y[j] = coefficients ? res.V[j][c] : pca::pcaloadingcorrelation(res, variances, j, c);
    grc->xlabels = true;
    grc->xlabelstringlist = std::make_unique<QStringList>(shown.colnames);
    grc->M = N;
    addbars(grc, y, 1, 1, TarrayCol(static_cast<size_t>(N) + 1, 0xFF00FFFF), false, 1);
    // Limits exist only after a bootstrap that ran to its end.
    if (bootn > 0 && coefficients && !limits.bootloadlo.empty())
        for (int j = 1; j <= N; ++j)
            addvertbarline(grc, 1, pcablack, TStrokeDash::Solid, limits.bootloadlo[j][c], limits.bootloadhi[j][c], j);
    // Comes after the bars and interval lines, so that the scale takes both into account. The x
    // range is then set by hand: bar j stands at x = j, so 5 variables run from 0 to 6 with one
    // unit free at each side.
    autoscale(grc, true, true);
    grc->xscalestart = 0;
    grc->xscaleend = N + 1;
    grc->ylabeltext = coefficients ? QStringLiteral("Loading") : QStringLiteral("Correlation");
    PaintBox2->showplot();
    if (fill)
        filloadtable();
}

void TpcaForm::columnsplot3() {
    // A null pointer tells pcascreeplot that no bootstrap was asked for.
    if (hasresults())
        pcascreeplot(PaintBox3, res.d, numcomp, bootn > 0 ? &limits : nullptr, brstickCheck->isChecked());
}
