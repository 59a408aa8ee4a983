/*
 * Runs a hierarchical clustering of the selected rows from a window and shows the result as a
 * dendrogram. execute reads the selection and hands over to dendroplot, which reads the controls,
 * builds the row tree root and then either draws it alone, with bootstrap support and cophenetic
 * correlation, or adds a column tree through buildtwoway. The layout struct carries settings and
 * measured sizes between the drawing code, FormResize and the Nexus export. errflag tells execute
 * and saveButtonClick whether the last run left a usable tree.
 */
#include "analyses/multivariate_tests/clusterUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "analyses/multivariate_tests/nexustree.h"
#include "analyses/multivariate_tests/treewindows.h"
#include "app/graphpane.h"
#include "graphics/graphmodel.h"
#include "graphics/graphscale.h"
#include "numlib/distanceindex.h"
#include "numlib/random.h"
#include "numlib/stats.h"
#include "numlib/ui/mixeddistUnit.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"

using namespace clustertree;

namespace {

// The mean of the present values of each column.
TarrayD varmeans(const Tmyarray& data) {
    // Rows and columns count from 1, so each array has one spare element and slot 0 stays 0.0.
    TarrayD means(static_cast<size_t>(data.numcolumns + 1), 0.0);
    for (int j = 1; j <= data.numcolumns; ++j) {
        TarrayD column(static_cast<size_t>(data.numrows + 1), 0.0);
        for (int i = 1; i <= data.numrows; ++i)
            column[static_cast<size_t>(i)] = data.arr[static_cast<size_t>(i)][static_cast<size_t>(j)];
        means[static_cast<size_t>(j)] = vecmean(column);
    }
    return means;
}

} // namespace

TclusterForm::TclusterForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Hierarchical clustering"), QStringLiteral("clustering.htm")) {
    const Ttreelayout layoutparts = treelayout(this);
    QWidget* body = layoutparts.body;
    QVBoxLayout* panel = layoutparts.panel;
    graphbox = layoutparts.graphbox;
    graphbox->onresize = [this] { FormResize(); };
    algoCombo = new QComboBox(body);
    // The order has to match the values of Tjoiner, because dendroplot casts the current index
    // straight to it; algoComboChange also relies on Ward's method being index 2.
    algoCombo->addItems({"Paired group (UPGMA)", "Single linkage", "Ward's method"});
    panel->addWidget(algoCombo);
    corrCombo = addindexcombo(body, panel);
    twowayCheck = new QCheckBox(QStringLiteral("Two-way"), body);
    panel->addWidget(twowayCheck);
    auto* box = new QGroupBox(QStringLiteral("Constraints"), body);
    auto* boxlayout = new QVBoxLayout(box);
    noneRadio = new QRadioButton(QStringLiteral("None"), box);
    stratRadio = new QRadioButton(QStringLiteral("Stratigraphic"), box);
    groupRadio = new QRadioButton(QStringLiteral("Groups"), box);
    noneRadio->setChecked(true);
    for (QRadioButton* b : {noneRadio, stratRadio, groupRadio})
        boxlayout->addWidget(b);
    panel->addWidget(box);
    collapseCheck = new QCheckBox(QStringLiteral("Collapse to groups"), body);
    collapseCheck->setEnabled(false);
    panel->addWidget(collapseCheck);
    bootEdit = addbootedit(body, panel);
    cophLabel1 = new QLabel(QStringLiteral("Cophen. corr.:"), body);
    cophLabel2 = new QLabel(body);
    panel->addWidget(cophLabel1);
    panel->addWidget(cophLabel2);
    progressBar = new QProgressBar(body);
    progressBar->setRange(0, 100);
    progressBar->hide();
    panel->addWidget(progressBar);
    panel->addStretch(1);
    setpane(body);

    recomputeButton = addbutton(QStringLiteral("Compute"), [this] { dendroplot(); });
    saveButton = addbutton(QStringLiteral("Save Nexus"), [this] { saveButtonClick(); });
    // Connected only now because addItems on an empty combo box already emits currentIndexChanged,
    // and algoComboChange would then have used corrCombo while it was still null.
    connect(algoCombo, &QComboBox::currentIndexChanged, this, [this] { algoComboChange(); });
    connect(groupRadio, &QRadioButton::toggled, this, [this] { groupRadioChange(); });
    resize(640, 480);
}

// Ward's method forces the Euclidean index in dendroplot, so there is nothing to choose; a single
// column disables the choice too. N changes with the selection, which is why execute calls this as
// well.
void TclusterForm::algoComboChange() { corrCombo->setEnabled(algoCombo->currentIndex() != 2 && N != 1); }

void TclusterForm::groupRadioChange() { collapseCheck->setEnabled(groupRadio->isChecked()); }

void TclusterForm::execute() {
    if (processing)
        return;
    // The old trees go before the new selection is read, so a read that fails leaves no root for
    // saveButtonClick to export.
    freetree(root);
    freetree(root2);
    if (!readtreeselection(data, M, N))
        return;
    colmeans = varmeans(*data);
    algoComboChange();
    dendroplot();
    if (errflag == 0)
        show();
}

void TclusterForm::dendroplot() {
    if (!data || processing)
        return;
    // Set before the checks: a return below leaves it at 1, so execute does not show the window
    // and saveButtonClick writes nothing.
    errflag = 1;
    int32_t boot = 0;
    if (!readinteger(bootEdit->text(), boot))
        return;
    bootn = boot;
    auto noboot = [this] {
        bootn = 0;
        bootEdit->setText(QStringLiteral("0"));
    };
    // An out-of-range count does not stop the run; it goes on without a bootstrap, and the edit
    // field shows 0 to match.
    if (bootn < 0 || bootn > 100000) {
        showerror(QStringLiteral("Invalid bootstrap value"));
        noboot();
    }
    const bool twoway = twowayCheck->isChecked();
    int index = corrCombo->currentIndex();
    const auto joiner = static_cast<Tjoiner>(algoCombo->currentIndex());
    const Tconstraint constraint = stratRadio->isChecked()   ? Tconstraint::stratigraphic
                                   : groupRadio->isChecked() ? Tconstraint::groups
                                                             : Tconstraint::none;
    // Judged on the index in the combo box, before Ward's method replaces it below. The run stops
    // on any message; the flags only say which controls to reset.
    const Tclusterrefusal refusal = clusterrefusal(twoway, M, N, bootn, index, constraint);
    if (!refusal.message.empty()) {
        showerror(QString::fromStdString(refusal.message));
        if (refusal.clearsboot)
            noboot();
        if (refusal.unchecktwoway)
            twowayCheck->setChecked(false);
        return;
    }
    if (joiner == Tjoiner::ward) {
        index = EUCLIDEANINDEX;
        corrCombo->setCurrentIndex(index);
    }
    const bool distance = isdistanceindex(index) || joiner == Tjoiner::ward;
    // Leaves sit at the value an item has with itself: 0 for a distance, 1 for a similarity.
    leaflevel = distance ? 0 : 1.0;
    const TarrayI groups = data->numgroups > 0 ? data->group1nums : TarrayI();
    std::vector<nodetypeP> leaves = makeleaves(M, data->rownames, data->rowcolors, groups, leaflevel);

    freetree(root);
    graphbox->pane->startplot();
    grcontext* grc = graphbox->pane->grc;
    grc->frame = false;
    grc->nohorizaxis = true;
    grc->filledpoly = true;
    if (twoway) {
        grc->axes = false;
        grc->ylabeltext.clear();
    } else {
        grc->axes = true;
        grc->negativey = isdistanceindex(index);
        grc->ylabeltext = grc->negativey ? QStringLiteral("Distance") : QStringLiteral("Similarity");
    }
    updatescale(grc);
    clevel = 0;
    errflag = 0;
    // The same seed in each run makes the draws from this generator repeat when Compute is pressed
    // again.
    setplatformseed(5);
    TarrayDD Z;
    Tindexoptions options;
    options.types = data->datatypes;
    options.chooser = mixeddistdialog(this);
    // A pairwise index keeps no n x n matrix: Z stays empty and the cophenetic correlation takes its
    // values again from the source.
    Tindexsource source;
    source.index = index;
    source.data = &data->arr;
    source.nrows = M;
    source.ncols = N;
    root = indextree(joiner, constraint, source, options, std::move(leaves), Z, errflag, clevel);
    if (errflag == 0 && constraint == Tconstraint::stratigraphic) {
        set_tree_ordpos(root.get());
        fixconstraintree(root.get());
    }
    layout.M = M;
    layout.N = N;
    layout.leaflevel = leaflevel;
    // A positive value makes plotree print support, so this stays 0 in two-way mode, which runs no
    // bootstrap.
    layout.bootn = 0;
    // A disabled check box keeps its tick, so the constraint is tested here as well.
    layout.collapse = constraint == Tconstraint::groups && collapseCheck->isChecked() && joiner != Tjoiner::ward;
    if (errflag != 0) {
        showerror(QStringLiteral("Ill conditioned data, cannot cluster"));
        freetree(root);
    } else if (!twoway) {
        // Has to come before plotpage, which prints support from the counts held in the nodes.
        if (bootn > 0)
            runbootstrap(index, joiner, constraint, groups);
        layout.bootn = bootn;
        double r = 0;
        const bool defined = Z.empty() ? cophenetic(source, root.get(), r) : cophenetic(Z, M, root.get(), r);
        cophLabel2->setText(defined ? formatg(r, 4, 2) : QStringLiteral("Undef"));
        Z.clear();
        plotpage(grc, root.get(), layout);
        cophLabel1->show();
        cophLabel2->show();
    } else {
        cophLabel1->hide();
        cophLabel2->hide();
        buildtwoway(index, joiner, constraint);
    }
    graphbox->pane->showplot();
    // Comes last because the two-way size depends on label and matrix widths that the drawing has
    // just measured.
    FormResize();
}

// Clusters the columns by making them the items: the M x N data become N rows of M values. It
// relies on root and leaflevel from the current dendroplot run. On failure root is kept, but
// errflag becomes 1 and the two-way picture is not drawn.
void TclusterForm::buildtwoway(int index, Tjoiner joiner, Tconstraint constraint) {
    const TarrayDD T = transposed(data->arr, M, N);
    freetree(root2);
    // Colours and group numbers belong to the rows, so the column leaves get none.
    std::vector<nodetypeP> leaves = makeleaves(N, data->colnames, {}, {}, leaflevel);
    TarrayDD Z;
    int err = 0, count = 0;
    if (joiner != Tjoiner::ward)
        indexsimilarity(index, T, Z, N, M, err);
    if (err == 0)
        root2 = buildtree(joiner, constraint, Z, T, M, std::move(leaves), err, count);
    if (err != 0) {
        errflag = 1;
        showerror(QStringLiteral("Ill conditioned data, cannot cluster"));
        freetree(root2);
        return;
    }
    plotpagetwoway(graphbox->pane->grc, root.get(), root2.get(), data->arr, layout);
}

// The progress callback handles pending events so that the bar repaints, which also lets clicks
// in. Compute and Close are therefore disabled while the tree is in use, and enabled again after a
// failure too.
void TclusterForm::runbootstrap(int index, Tjoiner joiner, Tconstraint constraint, const TarrayI& groups) {
    closeButton->setEnabled(false);
    recomputeButton->setEnabled(false);
    progressBar->setValue(0);
    progressBar->show();
    beginprocessing();
    Tclusterboot settings;
    settings.index = index;
    settings.joiner = joiner;
    settings.constraint = constraint;
    settings.groups = groups;
    settings.leaflevel = leaflevel;
    settings.bootn = bootn;
    const bool done = clusterboot(root.get(), data->arr, M, N, settings, [this](int percent) {
        progressBar->setValue(percent);
        QApplication::processEvents();
    });
    if (!done)
        showerror(QStringLiteral("Ill conditioned data, cannot cluster"));
    closeButton->setEnabled(true);
    recomputeButton->setEnabled(true);
    progressBar->hide();
    endprocessing();
}

void TclusterForm::FormResize() {
    grcontext* grc = graphbox->pane->grc;
    if (!grc)
        return;
    double width = graphbox->boxwidth(), height = graphbox->boxheight();
    if (twowayCheck->isChecked()) {
        // The matrix takes M graph units and the column tree beside it another M, hence twice
        // matrixwidth; scalex adds one unit of gap. With 340, 34 and labels of 60 the need is 680
        // + 34 + 60 + 50 = 824.
        const double need = 2 * layout.matrixwidth + grc->scalex + layout.maxrlabelwidth + 50;
        if (need > width)
            width = 2 * layout.matrixwidth + static_cast<int>(grc->scalex) + layout.maxrlabelwidth + 50;
        height = std::max(height, 24.0 * N + 100);
    } else {
        // The box width is the minimum: 80 rows need 9 * 80 + 100 = 820, so a box 1000 wide stays
        // at 1000.
        width = std::max(width, 9.0 * M + 100);
    }
    graphbox->setpicturesize(width, height);
}

void TclusterForm::saveButtonClick() {
    // Both tests are needed: a failed column tree leaves root in place with errflag 1, while a
    // failed row tree leaves no root, whatever nonzero code was set.
    if (errflag == 1 || !root)
        return;
    savenexus(clusternewick(root.get(), layout.bootn, nexuslength));
}
