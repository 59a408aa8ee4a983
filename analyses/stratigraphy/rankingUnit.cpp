/*
 * Runs the ranking and scaling of a block of wells and events and presents the outcome in two
 * tables and four plots. execute stores the block and marks it as not computed; goButtonClick
 * reads the parameters, lets rasc::ranking and then rasc::scaling fill result, and refreshes the
 * tables and plots. These read the shared arr, M, N and result, and the plots return at once while
 * computed is false. Positions in result lead to events in two steps: rank or ircode gives the
 * number of a retained event, and eventindices turns that into a column of arr.
 */
#include "analyses/stratigraphy/rankingUnit.h"

#include <cmath>

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/stratigraphy/stratcontrols.h"
#include "app/graphpane.h"
#include "graphics/graphlines.h"
#include "graphics/graphplots.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "graphics/graphtext.h"
#include "numlib/stats.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

namespace {

constexpr int rankingbitmapwidth = 424, rankingbitmapheight = 370;
// Alpha is the top byte, so these colours are opaque.
constexpr TAlphaColor rankingred = 0xFFFF0000, rankingblue = 0xFF0000FF, rankingblack = 0xFF000000;

// A threshold typed into a parameter field: the whole number, or -1 when the text is not one.
int rankingthreshold(const QString& text) {
    // The callers test for a value below 0, so a typed negative number is refused by the same test
    // as text. 0 passes: as well threshold it retains each column, as pair threshold it drops no
    // pair.
    int v = -1;
    return readwholenumber(text, v) ? v : -1;
}

QString rankingnumber(double v) { return formatg(v, 4); }

} // namespace

TrankingForm::TrankingForm(QWidget* owner) : TanalysisForm(owner, QStringLiteral("Ranking-scaling"), QString()) {
    auto* tabs = new QTabWidget(this);

    auto* control = new QWidget(tabs);
    auto* clayout = new QVBoxLayout(control);
    Tcaptiongrid fields(control);
    TMSFMXEdit1 = fields.field(QStringLiteral("Well threshold"), QStringLiteral("1"));
    TMSFMXEdit2 = fields.field(QStringLiteral("Tolerance"), QStringLiteral("0"));
    TMSFMXEdit3 = fields.field(QStringLiteral("Pair threshold"), QStringLiteral("1"));
    TMSFMXEdit4 = fields.field(QStringLiteral("Scaling threshold"), QStringLiteral("1"));
    fields.close(clayout);
    goButton = addcomputebutton(clayout, control);
    Tcaptiongrid status(control);
    Label8 = status.value(QStringLiteral("Ranking iterations:"), QStringLiteral("0"));
    Label6 = status.value(QStringLiteral("Scaling iterations:"), QStringLiteral("0"));
    Label10 = status.value(QStringLiteral("Number of cycles:"), QStringLiteral("0"));
    status.close(clayout);
    clayout->addStretch(1);
    tabs->addTab(control, QStringLiteral("Control"));

    rankingGrid = new TresultGrid(tabs);
    rankingGrid->setcolcount(3);
    rankingGrid->setrowcount(1);
    rankingGrid->setSelectionMode(QAbstractItemView::NoSelection);
    tabs->addTab(rankingGrid, QStringLiteral("Ranking"));
    scalingGrid = new TresultGrid(tabs);
    scalingGrid->setcolcount(7);
    scalingGrid->setrowcount(1);
    tabs->addTab(scalingGrid, QStringLiteral("Scaling"));
    settableheaders();

    pane1 = addgraphpane(tabs, QStringLiteral("Event distrib."), rankingbitmapwidth, rankingbitmapheight);

    // A page with a graph and, at its right, a column of controls.
    const auto graphpage = [&](const QString& caption, QVBoxLayout*& side) {
        auto* page = new QWidget(tabs);
        auto* layout = new QHBoxLayout(page);
        TgraphPane* pane = addgraphpane(layout, rankingbitmapwidth, rankingbitmapheight);
        side = new QVBoxLayout;
        layout->addLayout(side);
        tabs->addTab(page, caption);
        return pane;
    };
    const auto addspin = [&](QVBoxLayout* side, const QString& caption, QSpinBox*& spin, QLabel*& label) {
        side->addWidget(new QLabel(caption));
        spin = new QSpinBox;
        // The range stays at 1..1 until goButtonClick knows the number of wells and events. The
        // widgets get no parent here, because the layout installed on the page adopts them.
        spin->setRange(1, 1);
        spin->setValue(1);
        side->addWidget(spin);
        label = new QLabel;
        side->addWidget(label);
    };
    const auto addcheck = [&](QVBoxLayout* side, const QString& caption) {
        auto* check = new QCheckBox(caption);
        side->addWidget(check);
        return check;
    };
    QVBoxLayout* side = nullptr;
    pane2 = graphpage(QStringLiteral("Scattergrams"), side);
    addspin(side, QStringLiteral("Well"), wellSpin, wellLabel);
    rankdepthCheck = addcheck(side, QStringLiteral("Ranked depths"));
    scaledoptseqCheck = addcheck(side, QStringLiteral("Scaled opt.seq."));
    LOCCheck = addcheck(side, QStringLiteral("Line of corr."));
    labelCheck = addcheck(side, QStringLiteral("Event labels"));
    side->addStretch(1);

    pane3 = addgraphpane(tabs, QStringLiteral("Dendrogram"), rankingbitmapwidth, rankingbitmapheight);

    pane4 = graphpage(QStringLiteral("Variance"), side);
    addspin(side, QStringLiteral("Event"), varianceSpin, eventLabel);
    rankdepthvarCheck = addcheck(side, QStringLiteral("Ranked depths"));
    scaledoptseqvarCheck = addcheck(side, QStringLiteral("Scaled opt.seq."));
    side->addStretch(1);
    settabs(tabs);

    // The signals are connected after the last control exists, since the plot methods read several
    // of them.
    connect(goButton, &QPushButton::clicked, this, [this] { goButtonClick(); });
    connect(wellSpin, &QSpinBox::valueChanged, this, [this] { plotscatter(); });
    // The two graph pages have separate depth and scaling switches, so a change on one page
    // redraws that page alone.
    for (QCheckBox* c : {rankdepthCheck, scaledoptseqCheck, LOCCheck, labelCheck})
        connect(c, &QCheckBox::toggled, this, [this] { plotscatter(); });
    connect(varianceSpin, &QSpinBox::valueChanged, this, [this] { plotvariance(); });
    for (QCheckBox* c : {rankdepthvarCheck, scaledoptseqvarCheck})
        connect(c, &QCheckBox::toggled, this, [this] { plotvariance(); });
    resize(640, 500);
}

// Writes the headers of both grids. It runs at construction and again after each clear() in
// fillranking and fillscaling, which would otherwise leave row 0 without its captions.
void TrankingForm::settableheaders() {
    rankingGrid->setcolwidth(0, 60);
    rankingGrid->setcolwidth(1, 120);
    rankingGrid->setcolwidth(2, 200);
    rankingGrid->setcell(0, 0, QStringLiteral("Position"));
    rankingGrid->setcell(1, 0, QStringLiteral("Range"));
    rankingGrid->setcell(2, 0, QStringLiteral("Event"));
    const char* const scalingheads[] = {"Position",    "Event",  "Distance", "Cum. Dist.",
                                        "Sample size", "Weight", "Stdev"};
    for (int c = 0; c < 7; ++c) {
        scalingGrid->setcolwidth(c, c == 0 ? 60 : c == 1 ? 170 : 75);
        scalingGrid->setcell(c, 0, QString::fromLatin1(scalingheads[c]));
    }
}

void TrankingForm::execute() {
    // The selection goes into a local first, so a failed read keeps the previous block and its
    // results in place.
    TmyarrayP selected;
    if (!readarray(selected, false))
        return;
    arr = std::move(selected);
    M = arr->numrows;
    N = arr->numcolumns;
    // result still belongs to the previous block. Clearing the flag keeps the spin boxes and check
    // boxes from plotting old event indices against the names and sizes of the new block.
    computed = false;
    show();
}

void TrankingForm::goButtonClick() {
    if (!arr)
        return;
    // The three thresholds fall back to 1 after a message and the run goes on, whereas a tolerance
    // that cannot be read ends it.
    int kc = rankingthreshold(TMSFMXEdit1->text());
    if (kc < 0) {
        showerror(QStringLiteral("Invalid well threshold, using 1"));
        kc = 1;
    }
    int mc1 = rankingthreshold(TMSFMXEdit3->text());
    if (mc1 < 0) {
        showerror(QStringLiteral("Invalid pair threshold, using 1"));
        mc1 = 1;
    }
    int mc2 = rankingthreshold(TMSFMXEdit4->text());
    if (mc2 < 0) {
        showerror(QStringLiteral("Invalid scaling pair threshold, using 1"));
        mc2 = 1;
    }
    double tol = 0;
    // An infinite or NaN tolerance is refused too: the comparison in haymethod would then be false
    // for any pair of finite scores, and no event would be exchanged.
    if (!parsedecimal(TMSFMXEdit2->text().trimmed(), tol) || !std::isfinite(tol)) {
        showerror(QStringLiteral("'%1' is not a valid floating point value").arg(TMSFMXEdit2->text()));
        return;
    }
    // A negative tolerance would exchange even pairs without end: with scores 2 and 2 and tol =
    // -0.5, 2 < 2.5 holds before and after the exchange, until the exchange limit stops it.
    if (tol < 0) {
        showerror(QStringLiteral("Invalid tolerance value, using 0"));
        tol = 0;
    }
    // Starting from a fresh object removes what the previous run left; the parameters have to be
    // in place before ranking, which reads kc, mc1 and tol.
    result = rasc::Trasc();
    result.kc = kc;
    result.mc1 = mc1;
    result.mc2 = mc2;
    result.tol = tol;
    rasc::ranking(result, arr->arr, M, arr->numcolumns);
    // An error means that a limit stopped the exchanges. The two counts then keep their earlier
    // text, and scaling still runs, from the order reached so far.
    if (!result.rankingerror.empty())
        showerror(QString::fromLatin1(result.rankingerror.c_str()));
    else {
        Label8->setText(QString::number(result.exchanges));
        Label10->setText(QString::number(result.cycles));
        // Lets the two counts appear before scaling occupies the thread.
        QCoreApplication::processEvents();
    }
    rasc::scaling(result);
    Label6->setText(QString::number(result.scalingiterations));
    // From here N is the number of events that passed the well threshold, no longer the number of
    // columns in arr.
    N = result.N;
    computed = true;
    {
        // Lowering a maximum can change the value of a spin box and emit valueChanged; the
        // blockers keep that from drawing a plot in the middle of the update, as the plots are
        // drawn below anyway.
        const QSignalBlocker b1(wellSpin), b2(varianceSpin);
        wellSpin->setMaximum(std::max(1, M));
        // The event box runs over the columns of arr, including those that the well threshold
        // removed.
        varianceSpin->setMaximum(std::max(1, arr->numcolumns));
    }
    // The message does not end the run: the calls below still have to empty the tables and plots
    // of an earlier result.
    if (N == 0)
        showerror(QStringLiteral("No events pass the well threshold"));
    fillranking();
    fillscaling();
    plotevdistrib();
    plotscatter();
    plotdendro();
    plotvariance();
}

void TrankingForm::fillranking() {
    rankingGrid->beginupdate();
    rankingGrid->clear();
    rankingGrid->setrowcount(N + 1);
    settableheaders();
    for (int p = 1; p <= N; ++p) {
        // Position 1 goes to the bottom row, above it the later ones: with N = 5, position 1 is in
        // row 5 and position 5 in row 1, under the header.
        const int row = N - p + 1;
        // rank holds retained event numbers as doubles. If the threshold removed column 2 of 4,
        // eventindices is {0, 1, 3, 4}, so event 2 is column 3, whose name is colnames[2] because
        // the names count from 0.
        const int col = result.eventindices[size_t(int(result.rank[size_t(p)]))];
        rankingGrid->setcell(0, row, QString::number(p));
        rankingGrid->setcell(1, row, QString::fromStdString(rasc::rangetext(result, p)));
        rankingGrid->setcell(2, row, QString::fromStdString(arr->colnames[size_t(col - 1)]));
    }
    rankingGrid->endupdate();
}

void TrankingForm::fillscaling() {
    scalingGrid->beginupdate();
    scalingGrid->clear();
    scalingGrid->setrowcount(N + 1);
    settableheaders();
    for (int p = 1; p <= N; ++p) {
        const int row = N - p + 1;
        // ircode is the order after scaling, which may differ from the rank order in the other
        // table.
        const int col = result.eventindices[size_t(result.ircode[size_t(p)])];
        scalingGrid->setcell(0, row, QString::number(p));
        scalingGrid->setcell(1, row, QString::fromStdString(arr->colnames[size_t(col - 1)]));
        // N events have N - 1 intervals, so the last position shows its name without interval
        // figures.
        if (p == N)
            continue;
        // The row of p describes the step from p to p + 1: with qdar = 0, 0.4, 1.1 the row of
        // position 2 shows distance 0.7 and cumulated distance 1.1.
        scalingGrid->setcell(2, row, rankingnumber(result.qdar[size_t(p + 1)] - result.qdar[size_t(p)]));
        scalingGrid->setcell(3, row, rankingnumber(result.qdar[size_t(p + 1)]));
        scalingGrid->setcell(4, row, QString::number(result.ssize[size_t(p)]));
        scalingGrid->setcell(5, row, rankingnumber(result.wgt[size_t(p)]));
        scalingGrid->setcell(6, row, rankingnumber(result.st[size_t(p)]));
    }
    scalingGrid->endupdate();
}

void TrankingForm::plotevdistrib() {
    if (!computed)
        return;
    pane1->startplot();
    grcontext* grc = pane1->grc;
    grc->xlabeltext = QStringLiteral("Wells");
    grc->ylabeltext = QStringLiteral("Events");
    updatescale(grc);
    // Without a retained event every plot is left empty.
    if (N > 0) {
        // The counts are taken from arr over its full set of columns, so events below the well
        // threshold are included.
        addindexline(grc, rasc::eventcounts(arr->arr, M, arr->numcolumns), 1, rankingred, TStrokeDash::Solid, false);
        autoscale(grc, true, true);
    }
    pane1->showplot();
}

void TrankingForm::plotscatter() {
    if (!computed)
        return;
    if (pane2->startplot()) {
        pane2->grc->xlabeltext = QStringLiteral("Optimal sequence");
        pane2->grc->ylabeltext = QStringLiteral("Depth in well");
    }
    grcontext* grc = pane2->grc;
    updatescale(grc);
    const int w = wellSpin->value();
    if (w < 1 || w > M)
        return;
    wellLabel->setText(QString::fromStdString(arr->rownames[size_t(w - 1)]));
    if (N > 0) {
        const rasc::Twellpoints pts =
            rasc::wellpoints(result, arr->arr, w, scaledoptseqCheck->isChecked(), rankdepthCheck->isChecked());
        adddots(grc, pts.x, pts.y, rankingblue, false);
        // The points come from index 1; cols holds columns of arr counted from 1, hence the step
        // down for the name.
        for (int i = 1; i <= pts.n; ++i)
            addtext(grc, 1, rankingblue, QString::fromStdString(arr->colnames[size_t(pts.cols[size_t(i)] - 1)]),
                    labelCheck->isChecked(), pts.x[size_t(i)], pts.y[size_t(i)]);
        TarrayE c;
        // The fit is skipped when the box is off; fitquad refuses fewer than three points or
        // points without spread in x, and the dots then stand alone.
        if (LOCCheck->isChecked() && rasc::fitquad(pts.x, pts.y, c, pts.n)) {
            TarrayD residuals(size_t(pts.n) + 1, 0.0);
            for (int i = 1; i <= pts.n; ++i)
                residuals[size_t(i)] = pts.y[size_t(i)] - rasc::quadat(c, pts.x[size_t(i)]);
            // The spread of the residuals sets the blue curves two standard deviations above and
            // below the fitted one.
            const double sd = vecstd(residuals);
            TarrayD cx(51, 0.0), cy(51, 0.0), up(51, 0.0), down(51, 0.0);
            const double x1 = pts.x[1], xn = pts.x[size_t(pts.n)];
            for (int k = 1; k <= 50; ++k) {
                // 50 samples make 49 steps, so k = 1 falls on the first point and k = 50 on the
                // last. wellpoints delivers x in ascending order, which makes these the ends of
                // the data.
                cx[size_t(k)] = x1 + (xn - x1) * (k - 1) / 49.0;
                cy[size_t(k)] = rasc::quadat(c, cx[size_t(k)]);
                up[size_t(k)] = cy[size_t(k)] + 2 * sd;
                down[size_t(k)] = cy[size_t(k)] - 2 * sd;
            }
            addpolyline(grc, cx, cy, 1, rankingred, TStrokeDash::Solid, false);
            addpolyline(grc, cx, up, 1, rankingblue, TStrokeDash::Solid, false);
            addpolyline(grc, cx, down, 1, rankingblue, TStrokeDash::Solid, false);
        }
    }
    autoscale(grc, true, true);
    // Widens the range that autoscale has just set, so it has to come after it.
    grc->xscaleend += 1;
    pane2->showplot();
}

void TrankingForm::plotdendro() {
    if (!computed)
        return;
    if (pane3->startplot())
        pane3->grc->xlabeltext = QStringLiteral("Interevent distance");
    grcontext* grc = pane3->grc;
    updatescale(grc);
    // With no events there are no positions to label, and the pane is shown empty.
    if (N == 0) {
        pane3->showplot();
        return;
    }
    const std::vector<rasc::Tmerge> merges = rasc::dendrogram(result);
    for (const rasc::Tmerge& m : merges) {
        // A merge is drawn as a horizontal line at position j out to its distance and a vertical
        // one from j to q, the first position of the group it joins. For qdar = 0, 0.4, 1.1 the
        // verticals run from 2 to 1 at 0.4 and from 3 to 1 at 0.7.
        addline(grc, 1, rankingblue, TStrokeDash::Solid, 0, m.j, m.d, m.j, -1);
        addline(grc, 1, rankingblue, TStrokeDash::Solid, m.d, m.j, m.d, m.q, -1);
    }
    // dendrogram picks the smallest remaining distance first, so the last merge has the largest
    // one. A single event has no merge and gives 0.
    const double D = merges.empty() ? 0 : merges.back().d;
    for (int p = 1; p <= N; ++p) {
        const int col = result.eventindices[size_t(result.ircode[size_t(p)])];
        // The texts stand right of the tree: distances from D + 0.05, halfway between their two
        // events, and names from D + 0.4. The axis end D + 0.8 below has to leave room for both.
        addtext(grc, 0, rankingblack, QString::fromStdString(arr->colnames[size_t(col - 1)]), true, D + 0.4, p + 0.2);
        if (p < N)
            addtext(grc, 0, rankingblack, rankingnumber(result.qdar[size_t(p + 1)] - result.qdar[size_t(p)]), true,
                    D + 0.05, p + 0.6);
    }
    autoscale(grc, false, false);
    grc->xscaleend = D + 0.8;
    grc->yscalestart = 0;
    grc->yscaleend = N + 1;
    pane3->showplot();
}

void TrankingForm::plotvariance() {
    if (!computed)
        return;
    if (pane4->startplot()) {
        pane4->grc->axes = true;
        pane4->grc->centerAx = true;
        pane4->grc->xlabels = true;
        pane4->grc->ylabeltext = QStringLiteral("Deviation from LOC");
    }
    grcontext* grc = pane4->grc;
    updatescale(grc);
    const int c = varianceSpin->value();
    if (c < 1 || c > arr->numcolumns)
        return;
    eventLabel->setText(QString::fromStdString(arr->colnames[size_t(c - 1)]));
    grc->M = M;
    auto labels = std::make_unique<QStringList>();
    for (int g = 1; g <= M; ++g)
        *labels << QString::fromStdString(arr->rownames[size_t(g - 1)]);
    grc->xlabelstringlist = std::move(labels);
    if (N > 0) {
        // The curve of each well is fitted anew for this call. An event that the threshold removed
        // has no point in any well, so its deviations stay MISSING.
        const TarrayD dev =
            rasc::deviations(result, arr->arr, c, scaledoptseqvarCheck->isChecked(), rankdepthvarCheck->isChecked());
        addbars(grc, dev, 1, 1, TarrayCol(size_t(M) + 1, rankingblue), false, 1);
    }
    autoscale(grc, false, true);
    // Bars stand at 1..M; the limits follow autoscale and leave one unit free at both ends.
    grc->xscalestart = 0;
    grc->xscaleend = M + 1;
    pane4->showplot();
}
