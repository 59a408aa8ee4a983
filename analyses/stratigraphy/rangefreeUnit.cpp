/*
 * Shows how far a stratigraphic range may extend beyond its lowest and highest level, for the
 * columns the user selects. execute reads the columns, takes ranks and gap bounds from
 * rangefree::rangefreecolumn, writes them to the grid and keeps the bounds in one lo/hi pair of
 * arrays per confidence level. columnsplot draws from these arrays and the stored columns, so
 * switching the confidence level redraws without computing the bounds again.
 */
#include "analyses/stratigraphy/rangefreeUnit.h"

#include <algorithm>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/stratigraphy/rangefree.h"
#include "app/graphpane.h"
#include "graphics/graphlines.h"
#include "graphics/graphscale.h"
#include "graphics/graphsymbols.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

namespace {

constexpr TAlphaColor rangefreeblack = 0xFF000000;

} // namespace

TrangefreeForm::TrangefreeForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Distrib. free range conf. intervals"), QString()) {
    auto* tabs = new QTabWidget(this);
    stringgrid1 = new TresultGrid(tabs);
    stringgrid1->setfixed(2, 1);
    stringgrid1->setrowcount(13);
    stringgrid1->setcolcount(2);
    stringgrid1->horizontalHeader()->setDefaultSectionSize(100);
    tabs->addTab(stringgrid1, QStringLiteral("Numbers"));

    auto* plot = new QWidget(tabs);
    auto* playout = new QHBoxLayout(plot);
    plotPane = addgraphpane(playout);
    auto* level = new QGroupBox(QStringLiteral("Confidence level"), plot);
    auto* radios = new QVBoxLayout(level);
    Radio50 = new QRadioButton(QStringLiteral("0.50"), level);
    Radio80 = new QRadioButton(QStringLiteral("0.80"), level);
    Radio95 = new QRadioButton(QStringLiteral("0.95"), level);
    // Checked before the connections are made, so building the window does not start a plot.
    Radio50->setChecked(true);
    for (QRadioButton* r : {Radio50, Radio80, Radio95}) {
        radios->addWidget(r);
        // A switch makes two buttons emit toggled, the one going off and the one going on; acting
        // on the latter alone gives one redraw.
        connect(r, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                columnsplot();
        });
    }
    radios->addStretch(1);
    playout->addWidget(level, 0, Qt::AlignTop);
    tabs->addTab(plot, QStringLiteral("Plot"));
    settabs(tabs);
    resize(560, 470);
}

void TrangefreeForm::execute() {
    TcolumnsP selected;
    if (!readcolumns(selected, false))
        return;
    columns = std::move(selected);
    cols = columns->numcolumns;
    for (TarrayD* a : {&lo50, &hi50, &lo80, &hi80, &lo95, &hi95})
        a->assign(size_t(cols) + 1, 0.0);
    // Both lists must run in the order of result.bounds, C = 0.5, 0.8, 0.95, or bounds end up
    // under the wrong button.
    TarrayD* lows[] = {&lo50, &lo80, &lo95};
    TarrayD* highs[] = {&hi50, &hi80, &hi95};

    stringgrid1->beginupdate();
    stringgrid1->clear();
    stringgrid1->setcolcount(cols + 2);
    const char* const blocklabels[] = {"C=0.5", "C=0.8", "C=0.95"};
    const char* const rowlabels[] = {"Lower rank", "Upper rank", "Lower bound", "Upper bound"};
    // A block takes four rows below the header: b = 0, 1, 2 start at rows 1, 5 and 9, which fills
    // the 13 rows.
    for (int b = 0; b < 3; ++b) {
        stringgrid1->setcell(0, 1 + 4 * b, QString::fromLatin1(blocklabels[b]));
        for (int r = 0; r < 4; ++r)
            stringgrid1->setcell(1, 1 + 4 * b + r, QString::fromLatin1(rowlabels[r]));
    }
    const QString star = QStringLiteral("*");
    for (int m = 1; m <= cols; ++m) {
        const Tcolumn& col = *columns->columnlist[size_t(m - 1)];
        stringgrid1->setcell(m + 1, 0, QString::fromStdString(col.name));
        rangefree::Trangefreecolumn result;
        if (!rangefree::rangefreecolumn(col.vec, col.nall, result)) {
            // This exit has to close the grid update as well, before the message appears.
            stringgrid1->endupdate();
            showerror(QStringLiteral("At least 6 levels must be given in each column"));
            return;
        }
        for (int b = 0; b < 3; ++b) {
            const rangefree::Trangefreebound& bound = result.bounds[size_t(b)];
            const int row = 1 + 4 * b;
            // computeranks gives ranks one below that of the bounding gap. By its definition 10
            // gaps at C = 0.5 give lower = 1 (F(1) = 0.011, F(2) = 0.055) and upper = 8 (F(7) =
            // 0.945, F(8) = 0.989), shown as 2 and 9.
            stringgrid1->setcell(m + 1, row, bound.lowerdefined ? QString::number(bound.lower + 1) : star);
            // Without a lower gap the bound is 0, the smallest size a gap can have; a missing
            // upper bound has no such limit and gets the star.
            stringgrid1->setcell(m + 1, row + 2, bound.lowerdefined ? formatg(bound.lo, 15) : QStringLiteral("0"));
            stringgrid1->setcell(m + 1, row + 1, bound.upperdefined ? QString::number(bound.upper + 1) : star);
            stringgrid1->setcell(m + 1, row + 3, bound.upperdefined ? formatg(bound.hi, 15) : star);
            (*lows[b])[size_t(m)] = bound.lo;
            (*highs[b])[size_t(m)] = bound.hi;
        }
    }
    stringgrid1->endupdate();
    columnsplot();
    show();
}

void TrangefreeForm::columnsplot() {
    if (plotPane->startplot()) {
        plotPane->grc->axes = true;
        plotPane->grc->xlabels = true;
    }
    grcontext* grc = plotPane->grc;
    auto labels = std::make_unique<QStringList>();
    // columns is null and cols is 0 until a selection has been read, so an earlier redraw adds no
    // points.
    for (int i = 1; i <= cols && columns; ++i)
        *labels << QString::fromStdString(columns->columnlist[size_t(i - 1)]->name);
    grc->xlabelstringlist = std::move(labels);
    grc->M = cols;
    updatescale(grc);
    const TarrayD* lows = Radio50->isChecked()   ? &lo50
                          : Radio80->isChecked() ? &lo80
                          : Radio95->isChecked() ? &lo95
                                                 : nullptr;
    const TarrayD* highs = Radio50->isChecked()   ? &hi50
                           : Radio80->isChecked() ? &hi80
                           : Radio95->isChecked() ? &hi95
                                                  : nullptr;
    for (int i = 1; i <= cols && columns; ++i) {
        const Tcolumn& col = *columns->columnlist[size_t(i - 1)];
        const double lo = lows ? (*lows)[size_t(i)] : 0.0, hi = highs ? (*highs)[size_t(i)] : 0.0;
        // Start values of the search; min still equal to MISSING afterwards means that no value is
        // present. This needs MISSING to exceed any real level.
        double min = MISSING, max = -MISSING;
        for (int k = 1; k <= col.nall; ++k) {
            const double v = col.vec[size_t(k)];
            if (v == MISSING)
                continue;
            adddot(grc, 1, rangefreeblack, i, v);
            min = std::min(min, v);
            max = std::max(max, v);
        }
        if (min == MISSING)
            continue;
        const auto line = [&](double x1, double y1, double x2, double y2) {
            addline(grc, 2, rangefreeblack, TStrokeDash::Solid, x1, y1, x2, y2, -1);
        };
        // Below the lowest level (sign -1) and above the highest (sign +1).
        for (const auto& [end, sign] : {std::pair{min, -1.0}, std::pair{max, 1.0}}) {
            // With end levels 10 and 30, lo = 2 and hi = 5, the ticks come at 8 and 5 below and at
            // 32 and 35 above. An undefined lo is 0 and puts its tick on the end level itself.
            if (lo != -1)
                line(i - 0.1, end + sign * lo, i + 0.1, end + sign * lo);
            // An undefined hi is -1: the outer tick is left out and the stroke runs from lo to 1.5
            // lo, for lo = 4 from 4 to 6 units beyond the end.
            if (hi != -1)
                line(i - 0.1, end + sign * hi, i + 0.1, end + sign * hi);
            if (lo != -1 && hi != -1)
                line(i, end + sign * lo, i, end + sign * hi);
            else if (lo != -1)
                line(i, end + sign * lo, i, end + sign * 1.5 * lo); // open-ended
        }
    }
    autoscale(grc, true, true);
    // Set after autoscale so that these limits hold; the columns stand at 1..cols, which leaves
    // one unit free at either side.
    grc->xscalestart = 0;
    grc->xscaleend = cols + 1;
    plotPane->showplot();
}
