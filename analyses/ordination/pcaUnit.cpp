#include "analyses/ordination/pcaUnit.h"

#include <algorithm>
#include <cmath>
#include <new>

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

#include "analyses/ordination/ordinationrows.h"
#include "app/graphpane.h"
#include "graphics/graphgroups.h"
#include "graphics/graphlines.h"
#include "graphics/graphplots.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "graphics/graphtext.h"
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

constexpr TAlphaColor pcablue = 0xFF0000FF;
constexpr TAlphaColor pcagreen = 0xFF008000;
constexpr TAlphaColor pcablack = 0xFF000000;

} // namespace

TpcaForm::TpcaForm(QWidget* owner)
    : TordinationForm(owner, QStringLiteral("Principal components analysis"), QStringLiteral("pca.htm")) {
    auto* tabs = new QTabWidget(this);

    // Summary: the eigenvalue table and the options of the computation.
    auto* summary = new QWidget(tabs);
    auto* srow = new QHBoxLayout(summary);
    summaryGrid = new TresultGrid(summary);
    srow->addWidget(summaryGrid, 1);
    QVBoxLayout* options = pcaoptioncolumn(srow);
    matrixCombo = addlabelledcombo(summary, options, QStringLiteral("Matrix"),
                                   {QStringLiteral("Variance-covariance"), QStringLiteral("Correlation")});
    groupsCombo = addlabelledcombo(
        summary, options, QStringLiteral("Groups"),
        {QStringLiteral("Disregard"), QStringLiteral("Within-group"), QStringLiteral("Between-group")});
    missingCombo = addlabelledcombo(summary, options, QStringLiteral("Missing values"),
                                    {QStringLiteral("Mean value imputation"), QStringLiteral("Iterative imputation")});
    options->addWidget(new QLabel(QStringLiteral("Bootstrap N:"), summary));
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
    pc1Combo = addlabelledcombo(scatter, decorations, QStringLiteral("X axis:"), {});
    pc2Combo = addlabelledcombo(scatter, decorations, QStringLiteral("Y axis:"), {});
    ellipseCheck = addcheck(scatter, decorations, QStringLiteral("95% ellipses"));
    convexCheck = addcheck(scatter, decorations, QStringLiteral("Convex hulls"));
    mstCheck = addcheck(scatter, decorations, QStringLiteral("Min. spanning tree"));
    labelsCheck = addcheck(scatter, decorations, QStringLiteral("Row labels"));
    grouplabelsCheck = addcheck(scatter, decorations, QStringLiteral("Group labels"));
    biplotCheck = addcheck(scatter, decorations, QStringLiteral("Biplot"));
    scaleCheck = addcheck(scatter, decorations, QStringLiteral("Eigenvalue scale"));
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
    coeffRadio->setChecked(true);
    vlayout->addWidget(coeffRadio);
    vlayout->addWidget(corrRadio);
    lcolumn->addWidget(values);
    compoCombo = addlabelledcombo(loadplot, lcolumn, QStringLiteral("Component"), {});
    lcolumn->addStretch(1);
    tabs->addTab(loadplot, QStringLiteral("Loadings plot"));

    TMSFMXGrid2 = new TresultGrid(tabs);
    tabs->addTab(TMSFMXGrid2, QStringLiteral("Loadings"));

    auto* scree = new QWidget(tabs);
    auto* erow = new QHBoxLayout(scree);
    PaintBox3 = addgraphpane(erow, 420, 346);
    QVBoxLayout* ecolumn = pcaoptioncolumn(erow);
    brstickCheck = addcheck(scree, ecolumn, QStringLiteral("Broken stick"));
    ecolumn->addStretch(1);
    tabs->addTab(scree, QStringLiteral("Scree plot"));
    settabs(tabs);

    addrecomputebutton([this] { recompute(); });
    addprogressbar();

    connect(pc1Combo, &QComboBox::currentIndexChanged, this, [this] { columnsplot1(); });
    connect(pc2Combo, &QComboBox::currentIndexChanged, this, [this] { columnsplot1(); });
    for (QCheckBox* check : {ellipseCheck, convexCheck, mstCheck, labelsCheck, grouplabelsCheck, biplotCheck})
        connect(check, &QCheckBox::toggled, this, [this] { columnsplot1(); });
    connect(scaleCheck, &QCheckBox::toggled, this, [this] {
        columnsplot1();
        fillscoretable();
    });
    connect(compoCombo, &QComboBox::currentIndexChanged, this, [this] { columnsplot2(false); });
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
    freearray(orgarr);
    if (!readarray(orgarr, false))
        return;
    M = orgarr->numrows;
    N = orgarr->numcolumns;
    if (M < 2 || N < 2 || N > 10000) {
        showerror(M < 2 || N < 2 ? QStringLiteral("At least 2 rows and 2 columns required")
                                 : QStringLiteral("PCA handles maximum 10,000 columns"));
        freearray(orgarr);
        return;
    }
    nmiss = 0;
    for (int i = 1; i <= M; ++i)
        nmiss += static_cast<int>(std::count(orgarr->arr[i].begin() + 1, orgarr->arr[i].end(), MISSING));
    missingCombo->setEnabled(nmiss > 0);
    groupsCombo->setEnabled(orgarr->numgroups1 > 1);
    QPointer<TpcaForm> self(this);
    recompute();
    // The window may have gone while the bootstrap let events run.
    if (!self)
        return;
    if (err == 0)
        show();
    else
        freearray(orgarr);
}

void TpcaForm::recompute() {
    if (!orgarr || processing)
        return;
    err = 0;
    int32_t count = 0;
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

    pca::Tpcaresult r;
    TarrayDD arr_bootfrom;
    const pca::Tpcastatus status = pca::pcacompute(*orgarr, nmiss, options, r, bootn > 0 ? &arr_bootfrom : nullptr);
    if (status == pca::Tpcastatus::failed)
        err = 1;
    if (status != pca::Tpcastatus::done)
        return;

    res = std::move(r);
    numcomp = res.numcomp;
    limits = pca::Tbootstraplimits();
    shown.rownames = qstringlist(orgarr->rownames);
    shown.rowsymbols = qstringlist(orgarr->rowsymbols);
    shown.colnames = qstringlist(orgarr->colnames);
    shown.group1names = qstringlist(orgarr->group1names);
    shown.rowcolors = orgarr->rowcolors;
    shown.group1nums = orgarr->group1nums;
    shown.numgroups1 = orgarr->numgroups1;
    fillaxiscombos({pc1Combo, pc2Combo, compoCombo}, QStringLiteral("PC "), res.d, numcomp);
    fillsummarytable();

    if (bootn > 0) {
        if (res.mode != pca::Tpcamode::plain) {
            showerror(QStringLiteral("Bootstrapping not yet supported for within- or between-group PCA"));
            bootn = 0;
            bootEdit->setText(QStringLiteral("0"));
        } else if (!runbootstrap(arr_bootfrom, options.correlation)) {
            return; // the window is gone
        }
    }
    arr_bootfrom = TarrayDD();

    selectaxiscombos(pc1Combo, pc2Combo);
    compoCombo->setCurrentIndex(0);
    columnsplot1();
    columnsplot2(true);
    columnsplot3();
    fillscoretable();
}

void TpcaForm::fillsummarytable() {
    const double total = pca::pcatotalvariance(res.d, numcomp);
    summaryGrid->beginupdate();
    summaryGrid->clear();
    summaryGrid->setcolcount(bootn != 0 ? 5 : 3);
    summaryGrid->setrowcount(numcomp + 1);
    summaryGrid->setcell(0, 0, QStringLiteral("PC"));
    summaryGrid->setcell(1, 0, QStringLiteral("Eigenvalue"));
    summaryGrid->setcell(2, 0, QStringLiteral("% variance"));
    for (int c = 1; c <= numcomp; ++c) {
        summaryGrid->setcell(0, c, QString::number(c));
        summaryGrid->setcell(1, c, formatg(res.d[c], 6, 2));
        summaryGrid->setcell(2, c, formatg(100 * res.d[c] / total, 5, 2));
    }
    summaryGrid->autosizecolumns();
    summaryGrid->endupdate();
}

bool TpcaForm::runbootstrap(const TarrayDD& arr_bootfrom, bool correlation) {
    pca::Tbootstrapoptions options;
    options.eventinterval = 100;
    options.correlation = correlation;
    options.loadings = true;
    pca::Tbootstraplimits found;
    QPointer<TpcaForm> self(this);
    beginprogress({recomputeButton});
    bool done = false;
    try {
        done = pca::bootstrap(arr_bootfrom, M, N, res.V, res.nv, numcomp, bootn, options, found,
                              [self](int percent) { return self && self->progressstep(percent); });
    } catch (const std::bad_alloc&) {
        if (self)
            showerror(QStringLiteral("Out of memory"));
    }
    if (!self)
        return false;
    endprogress();
    if (!done)
        return true;
    limits = std::move(found);
    summaryGrid->beginupdate();
    summaryGrid->setcell(3, 0, QStringLiteral("Eig 2.5%"));
    summaryGrid->setcell(4, 0, QStringLiteral("Eig 97.5%"));
    for (int p = 1; p <= numcomp; ++p) {
        summaryGrid->setcell(3, p, formatg(limits.booteiglo[p], 5, 2));
        summaryGrid->setcell(4, p, formatg(limits.booteighi[p], 5, 2));
    }
    summaryGrid->autosizecolumns();
    summaryGrid->endupdate();
    return true;
}

void TpcaForm::fillscoretable() {
    if (!hasresults())
        return;
    const TarrayDD scores = pca::pcascores(res, numcomp, scaleCheck->isChecked());
    fillscoregrid(TMSFMXGrid1, shown.rownames, M, QStringLiteral("PC "), numcomp, 5,
                  [&](int i, int c) { return scores[i][c]; });
}

void TpcaForm::filloadtable() {
    if (!hasresults())
        return;
    const bool correlations = corrRadio->isChecked();
    const TarrayD variances = correlations ? pca::pcacolumnvariances(res) : TarrayD();
    fillscoregrid(TMSFMXGrid2, shown.colnames, N, QStringLiteral("PC "), numcomp, 5, [&](int j, int c) {
        return correlations ? pca::pcaloadingcorrelation(res, variances, j, c) : res.V[j][c];
    });
}

void TpcaForm::columnsplot1() {
    if (!hasresults() || pc1Combo->count() == 0 || pc2Combo->count() == 0)
        return;
    if (PaintBox1->startplot()) {
        PaintBox1->grc->axes = true;
        PaintBox1->grc->centerAx = true;
        PaintBox1->grc->frame = false;
    }
    grcontext* grc = PaintBox1->grc;
    const int a = pc1Combo->currentIndex() + 1, b = pc2Combo->currentIndex() + 1;
    grc->xlabeltext = QStringLiteral("Component %1").arg(a);
    grc->ylabeltext = QStringLiteral("Component %1").arg(b);
    const auto factor = [this](int c) {
        if (!scaleCheck->isChecked())
            return 1.0;
        return res.d[c] == 0 ? 0.0 : 1 / std::sqrt(res.d[c]);
    };
    const double fa = factor(a), fb = factor(b);
    const TarrayD x = pca::pcascores(res, a, fa), y = pca::pcascores(res, b, fb);
    addsymbolpoints(grc, x, y, 1, shown.rowsymbols, shown.rowcolors, false);
    if (biplotCheck->isChecked()) {
        const auto [ymin, ymax] = std::minmax_element(y.begin() + 1, y.end());
        const double L = 0.7 * (*ymax - *ymin);
        for (int j = 1; j <= N; ++j) {
            const double ex = L * fa * res.V[j][a], ey = L * fb * res.V[j][b];
            addline(grc, 1, pcagreen, TStrokeDash::Solid, 0, 0, ex, ey, -1);
            addtext(grc, 1, pcablue, shown.colnames.value(j - 1), true, ex, ey);
        }
    }
    addlabels(grc, x, y, pcablue, shown.rownames, labelsCheck->isChecked(), false);
    if (convexCheck->isChecked())
        addconvexhulls(grc, x, y, shown.group1nums, shown.numgroups1, shown.rowcolors, false);
    if (ellipseCheck->isChecked())
        addgroupellipses(grc, x, y, shown.group1nums, shown.rowcolors, false);
    if (mstCheck->isChecked())
        addmst(grc, x, y, M, false);
    if (grouplabelsCheck->isChecked())
        addgrouplabels(grc, x, y, shown.group1nums, shown.group1names, false);
    autoscale(grc, true, true);
    PaintBox1->showplot();
}

void TpcaForm::columnsplot2(bool fill) {
    if (!hasresults() || compoCombo->count() == 0)
        return;
    if (PaintBox2->startplot())
        PaintBox2->grc->centerAx = true;
    grcontext* grc = PaintBox2->grc;
    const int c = compoCombo->currentIndex() + 1;
    const bool coefficients = coeffRadio->isChecked();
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
    autoscale(grc, true, true);
    grc->xscalestart = 0;
    grc->xscaleend = N + 1;
    grc->ylabeltext = coefficients ? QStringLiteral("Loading") : QStringLiteral("Correlation");
    PaintBox2->showplot();
    if (fill)
        filloadtable();
}

void TpcaForm::columnsplot3() {
    if (!hasresults())
        return;
    if (PaintBox3->startplot()) {
        PaintBox3->grc->axes = true;
        PaintBox3->grc->xlabeltext = QStringLiteral("Component");
        PaintBox3->grc->ylabeltext = QStringLiteral("Eigenvalue %");
    }
    grcontext* grc = PaintBox3->grc;
    const int n = numcomp;
    const double total = pca::pcatotalvariance(res.d, n);
    TarrayD p(static_cast<size_t>(n) + 1, 0.0), index(static_cast<size_t>(n) + 1, 0.0);
    for (int c = 1; c <= n; ++c) {
        p[c] = 100 * res.d[c] / total;
        index[c] = c;
    }
    addindexline(grc, p, 1, pcablue, TStrokeDash::Solid, false);
    adddots(grc, index, p, pcablue, false);
    if (bootn > 0 && !limits.booteiglo.empty())
        for (int c = 1; c <= n; ++c)
            addvertbarline(grc, 1, pcablack, TStrokeDash::Solid, limits.booteiglo[c], limits.booteighi[c], c);
    if (brstickCheck->isChecked())
        addindexline(grc, pca::brokenstick(n), 1, 0xFFFF0000, TStrokeDash::DashDot, false);
    autoscale(grc, true, true);
    grc->xscalestart = 0;
    grc->xscaleend = n + 1;
    if (n <= 18)
        grc->mintick = n + 2;
    PaintBox3->showplot();
}
