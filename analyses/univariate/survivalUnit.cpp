/*
 * Shows the survival analysis in a window with three tabs: plot, step table and test text. execute
 * checks the selected columns, runs survivalanalysis and stores its result together with the group
 * names and the curve count. It then writes the text and calls columnsplot and fillgrid, which
 * read those stored fields and compute no statistics themselves. The three fields must therefore
 * be set together before either is called. Toggling the censoring marks redraws the plot from the
 * stored result.
 */
#include "analyses/univariate/survivalUnit.h"

#include <algorithm>

#include <QCheckBox>
#include <QHeaderView>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/graphpane.h"
#include "graphics/graphlines.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "graphics/graphticks.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"

namespace {

QString survfmt(double v, int digits = 5) { return formatg(v, digits, 2); }

QString survtestline(const char* name, const Tsurvivaltest& t) {
    const QString caption = QString::fromUtf8(name);
    if (t.failed)
        return QStringLiteral("<b>") + caption + QStringLiteral(" failed</b><br>");
    return QStringLiteral("<b>") + caption + QStringLiteral("</b><br><b>chi<sup>2</sup>:</b><ind x=\"100\">") +
           survfmt(t.chi2) + QStringLiteral("<ind x=\"200\"><b><i>p</i> (same):</b><ind x=\"300\">") + survfmt(t.p) +
           QStringLiteral("<br><br>");
}

} // namespace

TsurvivalForm::TsurvivalForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Survival analysis"), QStringLiteral("survival.htm")) {
    TabControl1 = new QTabWidget(this);
    QVBoxLayout* side = nullptr;
    PaintBox1 = addgraphpage(TabControl1, QStringLiteral("Kaplan-Meier plot"), side);
    censorCheck = new QCheckBox(QStringLiteral("Censoring marks"));
    side->addWidget(censorCheck);
    TMSFMXGrid1 = new TresultGrid(TabControl1);
    TMSFMXGrid1->setSelectionMode(QAbstractItemView::NoSelection);
    TMSFMXGrid1->setfixed(0, 1);
    TMSFMXGrid1->horizontalHeader()->setDefaultSectionSize(100);
    TMSFMXGrid1->verticalHeader()->setDefaultSectionSize(20);
    TabControl1->addTab(TMSFMXGrid1, QStringLiteral("Kaplan-Meier table"));
    survival_HTMLText = new TresultText(TabControl1);
    TabControl1->addTab(survival_HTMLText, QStringLiteral("Tests"));
    settabs(TabControl1);
    // The box can be toggled before there is a result; columnsplot then returns at once because
    // the group list is empty.
    connect(censorCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
    resize(560, 460);
}

void TsurvivalForm::execute() {
    TcolumnsP columns;
    if (!readcolumns(columns, false))
        return;
    const int ncol = columns->numcolumns;
    if (ncol == 0) {
        showerror(QStringLiteral("No data selected"));
        return;
    }
    if (ncol % 2 != 0) {
        showerror(QStringLiteral("Even number of columns must be selected"));
        return;
    }
    const auto column = [&](int i) -> const Tcolumn& { return *columns->columnlist[static_cast<size_t>(i)]; };
    for (int i = 0; i < ncol; ++i)
        if (column(i).nall < 2) {
            showerror(QStringLiteral("More than one value must be given"));
            return;
        }
    std::vector<TarrayD> times, codes;
    QStringList groupnames;
    for (int g = 0; g < ncol / 2; ++g) {
        // Columns come in pairs, time first: group 0 uses columns 0 and 1, group 1 uses columns 2
        // and 3.
        const Tcolumn &t = column(2 * g), &c = column(2 * g + 1);
        if (t.nall != c.nall) {
            showerror(QStringLiteral("Unequal number of time and censor values"));
            return;
        }
        times.push_back(t.vec);
        codes.push_back(c.vec);
        groupnames << QString::fromStdString(t.name);
    }
    // The outcome is held in a local until it is known to be good, so refused data leave the
    // previous result, names and plot as they were.
    Tsurvivalresult res = survivalanalysis(times, codes);
    if (!res.error.empty()) {
        showerror(QString::fromStdString(res.error));
        return;
    }
    result = std::move(res);
    names = groupnames;
    numcurves = ncol / 2;
    QString text;
    // The averages cover at most two groups, the ones the tests compare; further groups appear in
    // the plot and the table.
    for (int g = 0; g < std::min(numcurves, 2); ++g) {
        const Tkaplanmeier& km = result.groups[static_cast<size_t>(g)];
        text += QStringLiteral("<b>") + names[g] + QStringLiteral("</b><br><b>Average time:</b><ind x=\"100\">") +
                survfmt(km.meantime) + QStringLiteral("<ind x=\"200\"><b>Average hazard:</b><ind x=\"300\">") +
                survfmt(km.hazard) + QStringLiteral("<br><br>");
    }
    if (result.tested)
        text += survtestline("Log rank test", result.logrank) + survtestline("Wilcoxon test", result.wilcoxon) +
                survtestline("Tarone-Ware test", result.taroneware);
    survival_HTMLText->setmarkup(text);
    columnsplot();
    fillgrid();
    show();
}

void TsurvivalForm::columnsplot() {
    if (result.groups.empty())
        return;
    TAlphaColor palette[24];
    defaultcolors(palette);
    // The axis titles and flags are set just when startplot returns true, while the legend and the
    // curves below are rebuilt on each call.
    if (PaintBox1->startplot()) {
        grcontext* g = PaintBox1->grc.get();
        g->axes = true;
        g->xlabeltext = QStringLiteral("Time");
        g->ylabeltext = QStringLiteral("Survival probability");
        g->legend = true;
    }
    grcontext* grc = PaintBox1->grc.get();
    grc->legendstringlist = std::make_unique<QStringList>();
    // Legend colours are stored from index 1, so the vector has one extra slot; the legend names
    // are appended from index 0.
    grc->legendcolors.assign(static_cast<size_t>(numcurves) + 1, 0);
    updatescale(grc);
    for (int g = 1; g <= numcurves; ++g) {
        const Tkaplanmeier& km = result.groups[static_cast<size_t>(g - 1)];
        // Colours repeat after 24 groups: group 25 gets palette[0] again.
        const TAlphaColor colour = palette[(g - 1) % 24];
        grc->legendstringlist->append(names[g - 1]);
        grc->legendcolors[static_cast<size_t>(g)] = colour;
        TarrayD x(1, 0.0), y(1, 0.0);
        x.push_back(km.t[1]);
        y.push_back(km.S[1]);
        for (int k = 2; k <= km.nt; ++k) {
            // Each step adds two points at the same time, the old survival and then the new one,
            // which draws a level run and a vertical drop. A first event at t = 1 with S = 0.75
            // gives (0, 1), (1, 1), (1, 0.75).
            x.push_back(km.t[k]);
            y.push_back(km.S[k - 1]);
            x.push_back(km.t[k]);
            y.push_back(km.S[k]);
        }
        // When the longest time is censored, the curve runs on level from the last event to that
        // time.
        if (km.maxt > km.t[km.nt]) {
            x.push_back(km.maxt);
            y.push_back(km.S[km.nt]);
        }
        addpolyline(grc, x, y, 2, colour, TStrokeDash::Solid, false);
        if (!censorCheck->isChecked())
            continue;
        for (int i = 1; i <= km.n; ++i) {
            if (km.codes[i] != 0.0)
                continue;
            const double t = km.times[i];
            // Finds the last step at or before t, so a case censored at an event time is marked on
            // the level after the drop. With steps at 0, 1, 2, 3 and S = 1, 0.75, 0.5, 0, a case
            // censored at 2 stops at k = 3 and its mark runs from 0.48 to 0.52.
            int k = 1;
            while (k < km.nt && km.t[k + 1] <= t)
                ++k;
            addline(grc, 2, colour, TStrokeDash::Solid, t, km.S[k] - 0.02, t, km.S[k] + 0.02, -1);
        }
    }
    // Only the time axis follows the data: the survival axis keeps its range (0 to 1 from the start).
    const double ystart = grc->yscalestart, yend = grc->yscaleend;
    autoscale(grc, true, false);
    grc->yscalestart = ystart;
    grc->yscaleend = yend;
    PaintBox1->showplot();
}

void TsurvivalForm::fillgrid() {
    // The group with the most steps sets the height, plus one row for the headings. Groups with 4
    // and 3 steps need 5 rows, and the last cells of the shorter group get no value.
    int rows = 0;
    for (const Tkaplanmeier& km : result.groups)
        rows = std::max(rows, km.nt);
    TMSFMXGrid1->beginupdate();
    TMSFMXGrid1->clear();
    TMSFMXGrid1->setcolcount(2 * numcurves);
    TMSFMXGrid1->setrowcount(rows + 1);
    for (int g = 1; g <= numcurves; ++g) {
        const Tkaplanmeier& km = result.groups[static_cast<size_t>(g - 1)];
        // Group g fills columns 2g - 2 and 2g - 1, so group 2 uses columns 2 and 3. Step k goes to
        // row k, below the headings in row 0.
        TMSFMXGrid1->setcell(2 * g - 2, 0, QStringLiteral("t"));
        TMSFMXGrid1->setcell(2 * g - 1, 0, QStringLiteral("S"));
        for (int k = 1; k <= km.nt; ++k) {
            TMSFMXGrid1->setcell(2 * g - 2, k, survfmt(km.t[k], 4));
            TMSFMXGrid1->setcell(2 * g - 1, k, survfmt(km.S[k], 4));
        }
    }
    TMSFMXGrid1->endupdate();
}
