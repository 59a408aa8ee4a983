/*
 * Runs the landmark PCA windows, from reading the selection to filling tables and plots. execute()
 * reads the block into orgarr and hands recompute() to the base window. recompute() stores the
 * result in res, optionally bootstraps, then redraws every pane from res and the controls. The
 * flag computing is set throughout, so that refilling the component lists does not trigger
 * drawings of half-updated state. The 2D and 3D windows differ in their deformation page and in
 * columnsplot2(), which recompute() calls virtually.
 */
#include "analyses/morphometrics/landpcaUnit.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/morphometrics/landdeform2d.h"
#include "analyses/morphometrics/landdeformpage.h"
#include "app/graphpane.h"
#include "app/mainUnit.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "platform/dialogs.h"
#include "platform/resultgrid.h"

namespace {

// The combo is returned without a parent of its own; it gets one through the layout it is added
// to. The order of items matters to the callers, since recompute() reads the choice as an index.
QComboBox* landpcacombo(QVBoxLayout* column, const QString& caption, const QStringList& items) {
    column->addWidget(new QLabel(caption));
    auto* combo = new QComboBox;
    combo->addItems(items);
    column->addWidget(combo);
    return combo;
}

} // namespace

TlandpcabaseForm::TlandpcabaseForm(QWidget* owner, const QString& caption, const QString& helppage, int dimension)
    : TordinationForm(owner, caption, helppage), dim(dimension) {
    TabControl1 = new QTabWidget(this);

    // Summary: the eigenvalue table and the options of the computation.
    QVBoxLayout* Panel4 = nullptr;
    QWidget* summary = tablecolumnpage(TabControl1, summaryGrid, Panel4);
    groupsCombo =
        landpcacombo(Panel4, QStringLiteral("Groups"),
                     {QStringLiteral("Disregard"), QStringLiteral("Within-group"), QStringLiteral("Between-group")});
    // The items must stay in the order of Tlandmissing, because recompute() casts the current
    // index straight to that type: index 1 is iterative imputation.
    missingCombo = landpcacombo(Panel4, QStringLiteral("Missing values"),
                                {QStringLiteral("Mean value imputation"), QStringLiteral("Iterative imputation"),
                                 QStringLiteral("Pairwise deletion")});
    Panel4->addWidget(new QLabel(QStringLiteral("Bootstrap N:")));
    bootEdit = new QLineEdit(QStringLiteral("0"));
    bootEdit->setAlignment(Qt::AlignRight);
    Panel4->addWidget(bootEdit);
    recomputeButton = new QPushButton(QStringLiteral("Recompute"));
    Panel4->addWidget(recomputeButton);
    Panel4->addStretch(1);
    TabControl1->addTab(summary, QStringLiteral("Summary"));

    QVBoxLayout* Panel2 = nullptr;
    PaintBox1 = addgraphpage(TabControl1, QStringLiteral("Scatter plot"), Panel2);
    // The axis lists are refilled inside recompute(), which draws the scatter plot itself once
    // both are set; the test of computing drops the calls made in between.
    buildscattercontrols(
        this, Panel2,
        [this] {
            if (!computing)
                columnsplot1();
        },
        [this] { fillscoretable(); });

    // "Deformations" comes from the window's own constructor, as tab 3, after "Scores".
    addcomponentpages(TabControl1, TMSFMXGrid1, TMSFMXGrid2, PaintBox3, brstickCheck, [this] { columnsplot3(); });
    settabs(TabControl1);
    addprogressbar();

    connect(recomputeButton, &QPushButton::clicked, this, [this] { recompute(); });
}

// The first callback is silent during a computation, as recompute() refills the component list and
// draws the deformation at its end. The second redraws unconditionally.
void TlandpcabaseForm::adddeformationoptions(QVBoxLayout* panel, double score) {
    buildcomponentcontrols(
        this, panel, score,
        [this] {
            if (!computing)
                columnsplot2();
        },
        [this] { columnsplot2(); });
}

TlandpcaForm::TlandpcaForm(QWidget* owner)
    : TlandpcabaseForm(owner, QStringLiteral("Landmarks PCA"), QStringLiteral("landpca.htm"), 2) {
    toofew = QStringLiteral("At least two rows and two columns must be selected");
    QVBoxLayout* Panel3 = nullptr;
    QWidget* page = graphcolumnpage(TabControl1, PaintBox2, Panel3);
    builddeformcontrols(this, Panel3, [this] { columnsplot2(); });
    adddeformationoptions(Panel3, 0.1);
    Panel3->addStretch(1);
    // Index 3 puts the page behind Summary (0), Scatter plot (1) and Scores (2), and moves the
    // pages after them up by one. The base constructor must have added those pages first.
    TabControl1->insertTab(3, page, QStringLiteral("Deformations"));
    resize(555, 409);
}

Tlandpca3dForm::Tlandpca3dForm(QWidget* owner)
    : TlandpcabaseForm(owner, QStringLiteral("3D landmarks PCA"), QStringLiteral("landpca3d.htm"), 3) {
    toofew = QStringLiteral("At least 2 rows and 3 columns required");
    // A 3D landmark takes three columns, so the base class's minimum of 2 is raised before
    // execute() can test it.
    mincolumns = 3;
    landscene::Tsceneoptions options;
    options.scale = landscene::Tscalerule::largestwidened;
    options.greyspheres = true;
    deformations = new Tlanddeformpage(TabControl1, options);
    adddeformationoptions(deformations->options, 0.1);
    // The page calls this whenever it needs the displaced shape, so component, score and scale are
    // read from the controls at that moment rather than captured. An empty component list has
    // index -1, which the max turns into component 1.
    deformations->displaced = [this] {
        const int k = N / 3;
        const landpca::Tlandshape s = landpca::displacedlandmarks(
            res, 3, k, std::max(1, compoCombo->currentIndex() + 1), deformscore(false), eigenvalCheck->isChecked());
        return landscene::Tshape3{s[0], s[1], s[2]};
    };
    TabControl1->insertTab(3, deformations, QStringLiteral("Deformations"));
    connectcopy3d(this, TabControl1, deformations);
    resize(575, 460);
}

void Tlandpca3dForm::columnsplot2() {
    if (!hasresults())
        return;
    // recompute() calls this while computing is still true, which selects the rebuild around the
    // new mean shape. Calls from the controls come with computing false and just move the existing
    // scene. Clearing the flag earlier in recompute() would leave the scene of the previous data
    // on screen.
    if (computing) {
        // A computation builds the scene anew.
        const landpca::Tlandshape m = landpca::meanlandmarks(res, 3, N / 3);
        deformations->plotpoints(landscene::Tshape3{m[0], m[1], m[2]},
                                 mainForm ? mainForm->landmarkpolygons : Tlandmarkpolygons());
        return;
    }
    setsticksize();
}

void Tlandpca3dForm::setsticksize() {
    if (hasresults())
        deformations->setsticksize();
}

void TlandpcabaseForm::execute() {
    // A request from the menu while the bootstrap lets events run.
    if (processing)
        return;
    err = 0;
    if (!readpcablock(orgarr, toofew, nmiss))
        return;
    // The common reader knows nothing of landmarks, so the column minimum is tested here; a
    // refused block is released before M and N are set from it.
    if (orgarr->numcolumns < mincolumns) {
        showerror(toofew);
        freearray(orgarr);
        return;
    }
    M = orgarr->numrows;
    N = orgarr->numcolumns;
    // The choice of treatment has an effect only with missing cells, and the group options only
    // with more than one group, so each list is enabled accordingly.
    missingCombo->setEnabled(nmiss > 0);
    groupsCombo->setEnabled(orgarr->numgroups1 > 1);
    computeandshow([this] { recompute(); }, err, orgarr);
}

// The result goes into a local first and replaces res only when the status is done; an
// unsuccessful run therefore leaves the last result and its panes as they were. Each return that
// follows the setting of computing has to clear it, or later calls would be refused, except where
// the window itself is gone.
void TlandpcabaseForm::recompute() {
    if (!orgarr || processing || computing)
        return;
    err = 0;
    // An unreadable bootstrap count ends the call before computing is set, so there is nothing to
    // undo.
    int32_t count = 0;
    if (!readinteger(bootEdit->text(), count))
        return;
    bootn = count;
    ng = orgarr->numgroups1;
    computing = true;

    landpca::Tlandpcaresult r;
    TarrayDD arr_bootfrom;
    const auto missing = static_cast<landpca::Tlandmissing>(missingCombo->currentIndex());
    // The copy of the imputed data is requested only when replicates will be drawn from it.
    const pca::Tpcastatus status = landpca::landpcacompute(*orgarr, nmiss, groupsCombo->currentIndex(), missing, r,
                                                           bootn > 0 ? &arr_bootfrom : nullptr);
    if (status == pca::Tpcastatus::failed)
        err = 1;
    if (status != pca::Tpcastatus::done) {
        computing = false;
        return;
    }

    res = std::move(r);
    numcomp = res.pca.numcomp;
    // The old limits belong to the previous data and must not reach the scree plot if the coming
    // bootstrap is skipped or ends early.
    limits = pca::Tbootstraplimits();
    // This hook runs before any pane is drawn: the 2D window sets first in it, which its
    // columnsplot2() reads further down.
    computed();
    shown.take(*orgarr);
    fillaxiscombos({pc1Combo, pc2Combo, compoCombo}, QStringLiteral("PC "), res.pca.d, numcomp);
    pcasummarytable(summaryGrid, res.pca.d, numcomp, bootn != 0);

    if (bootn > 0) {
        // Only a plain PCA is bootstrapped. For the group modes the count is put back to 0 in both
        // the member and the edit field, so columnsplot3() passes no limits; the PCA itself is
        // still shown.
        if (res.pca.mode != pca::Tpcamode::plain) {
            showerror(QStringLiteral("Bootstrapping not yet supported for within- or between-group PCA"));
            bootn = 0;
            bootEdit->setText(QStringLiteral("0"));
        } else if (!runbootstrap(arr_bootfrom)) {
            // Nothing may touch a member from here on, not even computing, because the object no
            // longer exists.
            return; // the window is gone
        }
    }
    // Gives the memory of the imputed matrix back before the drawing starts.
    arr_bootfrom = TarrayDD();

    {
        // The signals are blocked while the starting choices are set, so each pane is drawn once,
        // by the calls below.
        const QSignalBlocker b1(pc1Combo), b2(pc2Combo), b3(compoCombo);
        selectaxiscombos(pc1Combo, pc2Combo);
        compoCombo->setCurrentIndex(0);
    }
    columnsplot1();
    columnsplot2();
    columnsplot3();
    fillscoretable();
    filloadtable();
    computing = false;
}

// The replicates fill the local found, and limits is replaced only after a complete run. As events
// are handled meanwhile, a redraw of the scree plot in that time meets empty limits, not partial
// ones.
bool TlandpcabaseForm::runbootstrap(const TarrayDD& arr_bootfrom) {
    pca::Tbootstraplimits found;
    bool done = false;
    if (!runbusy(
            {recomputeButton},
            [&](const pca::Tbootstrapprogress& progress) {
                return landpca::landbootstrap(arr_bootfrom, res, bootn, found, progress);
            },
            done))
        return false;
    // A run that ended early leaves no limits: the scree plot then draws none.
    if (done) {
        limits = std::move(found);
        pcabootstraptable(summaryGrid, limits, numcomp);
    }
    return true;
}

void TlandpcabaseForm::fillscoretable() {
    if (hasresults())
        pcascoretable(TMSFMXGrid1, res.pca, numcomp, scaleCheck->isChecked(), shown.rownames);
}

// The loadings are listed as they stand in V, variable j in the row and component c in the column;
// the eigenvalue scale of the deformation page does not enter.
void TlandpcabaseForm::filloadtable() {
    if (hasresults())
        pcaloadtable(TMSFMXGrid2, N, numcomp, shown.colnames, [this](int j, int c) { return res.pca.V[j][c]; });
}

void TlandpcabaseForm::columnsplot1() {
    if (!hasresults() || pc1Combo->count() == 0 || pc2Combo->count() == 0)
        return;
    pcascatterplot(PaintBox1, res.pca, scatteroptions(), shown);
}

void TlandpcaForm::columnsplot2() {
    if (!hasresults())
        return;
    // The first drawing after a computation shows the mean shape.
    const double e = deformscore(first);
    Tland2ddeform options = deformoptions(e, true);
    options.vectorwidth = 3;
    const int c = std::max(1, compoCombo->currentIndex() + 1);
    // Two columns make a landmark: N = 10 gives k = 5.
    const int k = N / 2;
    const landpca::Tlandshape source = landpca::meanlandmarks(res, 2, k);
    const landpca::Tlandshape target = landpca::displacedlandmarks(res, 2, k, c, e, eigenvalCheck->isChecked());
    // gridrect is a member so that the grid's rectangle outlives this call and is handed to the
    // next drawing. first goes along to tell a new computation from a changed control, and is
    // cleared only after both uses.
    drawland2ddeform(PaintBox2, source, target, k, options, first, gridrect);
    first = false;
}

// Limits are passed only after a requested bootstrap; they may still be empty when that run ended
// early.
void TlandpcabaseForm::columnsplot3() {
    if (hasresults())
        pcascreeplot(PaintBox3, res.pca.d, numcomp, bootn > 0 ? &limits : nullptr, brstickCheck->isChecked());
}
