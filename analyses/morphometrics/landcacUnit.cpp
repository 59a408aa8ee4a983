/*
 * Relates landmark shapes to size, with the size in column 1 and the coordinates in the columns
 * after it. execute() checks and stores the selection, recompute() turns it into the result res,
 * and the tables and plots are all filled from res. The 2D and 3D windows share this path and add
 * their own shape check and deformation page. Display options redraw from the existing result,
 * while the log option waits for the next recompute(). The computing flag holds back handlers
 * while res and the component lists are being replaced.
 */
#include "analyses/morphometrics/landcacUnit.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/model/smoothpanes.h"
#include "analyses/morphometrics/landdeformpage.h"
#include "analyses/ordination/ordinationrows.h"
#include "app/graphpane.h"
#include "app/mainUnit.h"
#include "numlib/messages.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

namespace {

// Components count from 1 and the first is the common one, so the residual numbers lag by one: c =
// 3 gives "Residual Shape Component 2".
QString landcacaxis(int c) {
    return c <= 1 ? QStringLiteral("Commmon Allometric Component")
                  : QStringLiteral("Residual Shape Component ") + QString::number(c - 1);
}

} // namespace

// Builds the pages both windows share. The deformation page is not among them: each derived
// constructor inserts its own at tab index 3 once this one has finished.
TlandcacForm::TlandcacForm(QWidget* owner, const QString& helppage, int dimension, const QString& scattercaption)
    : TordinationForm(owner, QStringLiteral("Landmark Common Allometric Component"), helppage), dim(dimension) {
    TabControl1 = new QTabWidget(this);

    QVBoxLayout* Panel2 = nullptr;
    QWidget* summary = tablecolumnpage(TabControl1, summaryGrid, Panel2);
    auto* r2row = new QHBoxLayout;
    r2row->addWidget(new QLabel(QStringLiteral("CAC R2:"), summary));
    R2Label = new QLabel(QStringLiteral("-"), summary);
    r2row->addWidget(R2Label);
    Panel2->addLayout(r2row);
    logCheck = addpanelcheck(summary, Panel2, QStringLiteral("Log transform sizes"), true);
    recomputeButton = new QPushButton(QStringLiteral("Recompute"), summary);
    Panel2->addWidget(recomputeButton);
    Panel2->addStretch(1);
    TabControl1->addTab(summary, QStringLiteral("Summary"));

    QVBoxLayout* Panel3 = nullptr;
    PaintBox1 = addgraphpage(TabControl1, scattercaption, Panel3);
    // The second handler reads scaletable when it is called, not here. This matters because the
    // derived constructors set that member only after this constructor has run.
    buildscattercontrols(
        this, Panel3,
        [this] {
            if (!computing)
                columnsplot1();
        },
        [this] {
            if (scaletable && !computing)
                fillscoretable();
        });
    // columnsplot1() hands only scores to the plot and no loadings, so there would be nothing for
    // a biplot to draw.
    biplotCheck->hide();

    addcomponentpages(TabControl1, TMSFMXGrid1, TMSFMXGrid2, PaintBox3, brstickCheck, [this] { columnsplot3(); });
    settabs(TabControl1);
    addbusyindicator();

    connect(recomputeButton, &QPushButton::clicked, this, [this] { recompute(); });
}

// Both handlers go through updatedeformation(), so each window redraws in its own way, and both do
// nothing while there are no results.
void TlandcacForm::adddeformationoptions(QVBoxLayout* panel, double score) {
    buildcomponentcontrols(
        this, panel, score,
        [this] {
            if (!computing && hasresults())
                updatedeformation();
        },
        [this] {
            if (!processing && hasresults())
                updatedeformation();
        });
}

// The checks run on a local block. orgarr, M and N change together only after all of them have
// passed, so a refused selection leaves the window as it was.
void TlandcacForm::execute() {
    if (processing || computing)
        return;
    TmyarrayP block;
    if (!readarray(block, false))
        return;
    // The size column is not counted: 9 selected columns are 8 coordinates, which make four
    // landmarks in 2D.
    const int rows = block->numrows, coordinates = block->numcolumns - 1;
    if (!checkshape(rows, coordinates))
        return;
    if (coordinates > 10000) {
        showerror(QStringLiteral("PCA handles maximum 10,000 columns"));
        return;
    }
    // A missing cell would enter the computation as a number.
    if (cac::hasmissing(block->arr, rows, coordinates + 1)) {
        showerror(QStringLiteral("Missing values not supported"));
        return;
    }
    // Checked even when the log option is off, since it can be switched on later and recompute()
    // does not repeat this test. The logarithm needs values above zero.
    for (int i = 1; i <= rows; ++i)
        if (block->arr[i][1] <= 0) {
            showerror(QStringLiteral("Size values (column 1) must be non-zero, positive"));
            return;
        }
    orgarr = std::move(block);
    M = rows;
    N = coordinates;
    err = 0;
    // The old result no longer fits the new M and N, so it must not be drawn from until
    // recompute() has succeeded.
    valid = false;
    shown.take(*orgarr);
    // The coordinates' names: the selection's columns 2 …
    shown.colnames.removeFirst();
    show();
    recompute();
}

// The status decides how much is replaced. After failed or undefined, the component lists and
// tables stay untouched; after zerovariance only the lists are refilled; with any other status the
// whole result is installed and everything is redrawn.
void TlandcacForm::recompute() {
    if (!orgarr || computing || processing)
        return;
    // Stays set until the last table is filled, so that option handlers do not act on a mixture of
    // old and new state. Each way out has to clear it, or every later call would return at the
    // test above.
    computing = true;
    err = 0;
    beginprogress({recomputeButton});
    // Shifts the coordinates one column to the left to separate them from the size: coords[i][1]
    // is column 2 of the selection.
    TarrayDD coords = makematrix(M, N);
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= N; ++j)
            coords[i][j] = orgarr->arr[i][j + 1];
    cac::Tcacinput in;
    // Only the address is passed, so coords has to live until caccompute() returns.
    in.coords = &coords;
    in.M = M;
    in.N = N;
    // Worked out from the stored selection at each run, so a change of the log option needs no new
    // reading of the data.
    in.sizes = cac::cacsizes(orgarr->arr, M, 1, logCheck->isChecked());
    in.groups = orgarr->group1nums;
    in.numgroups = orgarr->numgroups1;
    in.reserved = reserved;
    cac::Tcacresult r;
    const cac::Tcacstatus status = cac::caccompute(in, r);
    // Called before the status is examined, so that none of the early returns below can leave the
    // progress display running.
    endprogress();
    if (status == cac::Tcacstatus::failed || status == cac::Tcacstatus::undefined) {
        err = 1;
        computing = false;
        return;
    }
    // The component lists: "CAC", then the residual components before the first vanishing one.
    for (QComboBox* c : {pc1Combo, pc2Combo, compoCombo}) {
        const QSignalBlocker block(c);
        c->clear();
        for (int k = 1; k <= r.listcount; ++k)
            c->addItem(QString::fromStdString(cac::componentname(k)));
    }
    {
        // The blockers in the loop ended with each pass, so new ones are needed here. Choosing the
        // default axes must not start a drawing while res still holds the previous result.
        const QSignalBlocker b1(pc1Combo), b2(pc2Combo), b3(compoCombo);
        selectaxiscombos(pc1Combo, pc2Combo);
        compoCombo->setCurrentIndex(0);
    }
    if (status == cac::Tcacstatus::zerovariance) {
        // The earlier panes stay as drawn; their options act again after a computation.
        err = 1;
        valid = false;
        computing = false;
        return;
    }
    // The lists were filled from r, so from here their entries and res agree. r has been moved
    // from and is not read again.
    res = std::move(r);
    valid = true;
    // numcomp includes the common component, so one fewer is tabulated: 5 components give 4
    // residual ones.
    pcasummarytable(summaryGrid, res.d, res.numcomp - 1, false, QStringLiteral("RSC"));
    R2Label->setText(formatg(res.r2, 6, 2));
    columnsplot1();
    builddeformation();
    columnsplot3();
    fillscoretable();
    filloadtable();
    computing = false;
}

// List index 0 is component 1, and the index -1 of an empty list also becomes 1. listcount must be
// at least 1, because std::clamp requires the lower bound not to exceed the upper.
int TlandcacForm::deformcomponent() const { return std::clamp(compoCombo->currentIndex() + 1, 1, res.listcount); }

// The loadings of the chosen component, one for each coordinate and indexed from 1. The
// deformation code combines this vector with a score to displace the mean shape.
TarrayD TlandcacForm::direction() const {
    const int c = deformcomponent();
    TarrayD v(static_cast<size_t>(N) + 1, 0.0);
    for (int j = 1; j <= N; ++j)
        v[j] = cac::loading(res, j, c, eigenvalCheck->isChecked());
    return v;
}

void TlandcacForm::columnsplot1() {
    if (!hasresults() || pc1Combo->count() == 0)
        return;
    const Tpcascatter o = scatteroptions();
    // Held to the components offered in the lists, which stop before the first vanishing one and
    // so can be fewer than numcomp.
    const int a = std::clamp(o.a, 1, res.listcount), b = std::clamp(o.b, 1, res.listcount);
    TarrayD x(static_cast<size_t>(M) + 1, 0.0), y = x;
    for (int i = 1; i <= M; ++i) {
        x[i] = cac::score(res, i, a, o.eigenvaluescale);
        y[i] = cac::score(res, i, b, o.eigenvaluescale);
    }
    scorescatterplot(PaintBox1, x, y, M, landcacaxis(a), landcacaxis(b), o, shown);
}

void TlandcacForm::columnsplot3() {
    if (hasresults())
        pcascreeplot(PaintBox3, res.d, res.numcomp - 1, nullptr, brstickCheck->isChecked());
}

void TlandcacForm::fillscoretable() {
    if (!hasresults())
        return;
    const TarrayDD S = cac::scores(res, res.numcomp, scaleCheck->isChecked());
    fillscoregrid(TMSFMXGrid1, shown.rownames, M, QString(), res.numcomp, 5, [&](int i, int c) { return S[i][c]; });
    // Written after fillscoregrid(), so that the component names are what remains in the heading
    // row.
    for (int c = 1; c <= res.numcomp; ++c)
        TMSFMXGrid1->setcell(c, 0, QString::fromStdString(cac::componentname(c)));
}

// The rows are coordinates here, not specimens, and take their names from shown.colnames, from
// which execute() removed the size column. The loadings are requested without eigenvalue scaling,
// whereas direction() follows the check box.
void TlandcacForm::filloadtable() {
    if (!hasresults())
        return;
    fillscoregrid(TMSFMXGrid2, shown.colnames, N, QString(), res.numcomp, 5,
                  [&](int j, int c) { return cac::loading(res, j, c, false); });
    for (int c = 1; c <= res.numcomp; ++c)
        TMSFMXGrid2->setcell(c, 0, QString::fromStdString(cac::componentname(c)));
}

// The 2D window.

Tland2dCACForm::Tland2dCACForm(QWidget* owner)
    : TlandcacForm(owner, QStringLiteral("land2dCAC.htm"), 2, QStringLiteral("Scatter")) {
    reserved = 3;
    // Lets the scale option refill the score table at once, without a new computation.
    scaletable = true;
    TabControl1->insertTab(3, makedeformations(TabControl1), QStringLiteral("Deformations"));
    resize(554, 409);
}

QWidget* Tland2dCACForm::makedeformations(QTabWidget* tabs) {
    QVBoxLayout* Panel4 = nullptr;
    QWidget* page = graphcolumnpage(tabs, PaintBox2, Panel4);
    builddeformcontrols(this, Panel4, [this] {
        if (!processing && hasresults())
            columnsplot2();
    });
    adddeformationoptions(Panel4, 0);
    Panel4->addStretch(1);
    return page;
}

bool Tland2dCACForm::checkshape(int rows, int coordinates) {
    if (rows <= 1 || coordinates <= 4) {
        showerror(QStringLiteral("At least 2 rows and 5 columns required"));
        return false;
    }
    // Tests the coordinates while the message counts columns: an even number of coordinates plus
    // the size makes an odd number of columns, as in 8 + 1 = 9.
    if (coordinates % 2 != 0) {
        showerror(QStringLiteral("Odd number of columns required (size plus x-y landmarks)"));
        return false;
    }
    return true;
}

// Called by recompute() once res is in place. Setting first marks the next drawing as the start of
// a new computation; redraws after a change of option find it cleared.
void Tland2dCACForm::builddeformation() {
    first = true;
    columnsplot2();
}

void Tland2dCACForm::columnsplot2() {
    if (!hasresults())
        return;
    // Each computation starts from the undeformed mean shape.
    const double e = deformscore(first);
    const int k = N / 2;
    const TarrayD dir = direction();
    // src gets no direction and a score of 0, so it is the mean shape itself; tgt is displaced
    // along dir by the score e. With e = 0 the two shapes coincide.
    const std::vector<TarrayD> src = landxy(res.meanshape, nullptr, 0, k), tgt = landxy(res.meanshape, &dir, e, k);
    const Tland2ddeform options = deformoptions(e, true);
    drawland2ddeform(PaintBox2, src, tgt, k, options, first, gridrect);
    // Cleared only now, because both deformscore() and drawland2ddeform() need its value from the
    // start of this drawing.
    first = false;
}

// The 3D window.

Tlandmark3dCACForm::Tlandmark3dCACForm(QWidget* owner)
    : TlandcacForm(owner, QStringLiteral("land3dCAC.htm"), 3, QStringLiteral("Scatter plot")) {
    reserved = 5;
    // "Eigenvalue scale" on the scatter changes the score table at the next computation.
    scaletable = false;
    TabControl1->insertTab(3, makedeformations(TabControl1), QStringLiteral("Deformations"));
    // deformations is assigned inside makedeformations(), so this call has to follow the insertion
    // of the tab.
    connectcopy3d(this, TabControl1, deformations);
    resize(575, 460);
}

QWidget* Tlandmark3dCACForm::makedeformations(QTabWidget* tabs) {
    landscene::Tsceneoptions options;
    options.scale = landscene::Tscalerule::unwidenedbound;
    options.greyspheres = true;
    deformations = new Tlanddeformpage(tabs, options);
    adddeformationoptions(deformations->options, 0.1);
    // Runs when the page asks for the displaced shape, not now, so it uses the result, component
    // and score that are current at that moment. N / 3 is the number of landmarks.
    deformations->displaced = [this] {
        return landscene::shapefrom(res.meanshape, direction(), deformscore(false), N / 3);
    };
    return deformations;
}

bool Tlandmark3dCACForm::checkshape(int rows, int coordinates) {
    // Together with the test for multiples of three, this makes 6 coordinates the minimum: two
    // landmarks, or 7 columns with the size.
    if (!(rows > 1 && coordinates > 5)) {
        showerror(QStringLiteral("At least 2 rows and 7 columns required"));
        return false;
    }
    if (coordinates % 3 != 0) {
        showerror(QStringLiteral("Incorrect number of columns (require size plus x-y-z landmarks)"));
        return false;
    }
    return true;
}

// Plots the mean shape without displacement, joined by the links of the main window, or by none
// when there is no main window.
void Tlandmark3dCACForm::builddeformation() {
    deformations->plotpoints(landscene::shapefrom(res.meanshape, N / 3),
                             mainForm ? mainForm->landmarkpolygons : Tlandmarkpolygons());
}

// The mean points do not depend on the score or the component, so a change of option does not plot
// them again.
void Tlandmark3dCACForm::updatedeformation() { deformations->setsticksize(); }
