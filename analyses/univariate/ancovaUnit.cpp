/*
 * Compares the group means of y after adjusting for a covariate x, with the selected columns taken
 * as x/y pairs, one pair per group. execute checks the pairs and copies them into the matrix arr;
 * columnsplot then runs the computation, stores it in result and writes both the plot and the
 * text, and filltable shows the stored values per group. err carries a refusal from columnsplot to
 * the other two, so it must be cleared before each new run.
 */
#include "analyses/univariate/ancovaUnit.h"

#include <algorithm>

#include <QCheckBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/univariate/meansgraphform.h"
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

// Converts to Qt strings in the same order, so position i still belongs to data row i + 1.
QStringList ancovalist(const TStringList& list) {
    QStringList q;
    q.reserve(static_cast<int>(list.size()));
    for (const std::string& s : list)
        q << QString::fromStdString(s);
    return q;
}

} // namespace

TancovaForm::TancovaForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("One-way ANCOVA"), QStringLiteral("ancova.htm")) {
    TabControl1 = new QTabWidget(this);
    ancova_HTMLText = new TresultText(TabControl1);
    TabControl1->addTab(ancova_HTMLText, QStringLiteral("One-way ANCOVA"));
    QVBoxLayout* side = nullptr;
    plot = addgraphpage(TabControl1, QStringLiteral("Plot"), side);
    labelsCheck = new QCheckBox(QStringLiteral("Row labels"));
    side->addWidget(labelsCheck);
    TMSFMXGrid1 = new TresultGrid(TabControl1);
    TMSFMXGrid1->setSelectionMode(QAbstractItemView::NoSelection);
    TMSFMXGrid1->setcolcount(4);
    TabControl1->addTab(TMSFMXGrid1, QStringLiteral("Groups"));
    settabs(TabControl1);
    connect(labelsCheck, &QCheckBox::toggled, this, [this] { labelsCheckChange(); });
    resize(560, 480);
}

void TancovaForm::execute() {
    TcolumnsP selection;
    if (!readcolumns(selection, false))
        return;
    const int n = selection->numcolumns;
    const auto column = [&](int i) -> const Tcolumn& { return *selection->columnlist[static_cast<size_t>(i)]; };
    // Two columns would be a single group, with nothing to compare and k - 1 = 0 degrees of
    // freedom. Three columns pass here and are caught by the next test, so at least two groups
    // remain.
    if (n <= 2) {
        showerror(QStringLiteral("At least four columns required"));
        return;
    }
    if (n % 2 != 0) {
        showerror(QStringLiteral("Even number of columns required"));
        return;
    }
    int longest = 0;
    for (int g = 0; g < n / 2; ++g) {
        const Tcolumn &x = column(2 * g), &y = column(2 * g + 1);
        if (x.nall != y.nall) {
            showerror(QStringLiteral("Unequal number of points in x/y columns"));
            return;
        }
        // Complete pairs count too: a group needs three points with both values.
        int pairs = 0;
        for (int i = 1; i <= x.nall; ++i)
            if (!ismissing(x.vec[i]) && !ismissing(y.vec[i]))
                ++pairs;
        // Three complete pairs per group also keep the degrees of freedom positive: two groups of
        // three give N = 6, with 6 - 2 - 1 = 3 for the error and 6 - 4 = 2 for the slopes test.
        if (x.nall < 3 || pairs < 3) {
            showerror(QStringLiteral("At least three points are required in each group"));
            return;
        }
        longest = std::max(longest, x.nall);
    }
    columns = std::move(selection);
    N2 = n / 2;
    // Sized for the longest group; the rows below a shorter group stay MISSING.
    arr = makematrix(longest, 2 * N2, MISSING);
    Nall.assign(static_cast<size_t>(N2 + 1), 0);
    Nnonmiss.assign(static_cast<size_t>(N2 + 1), 0);
    for (int g = 1; g <= N2; ++g) {
        // Groups count from 1 but columnlist from 0: group 2 takes elements 2 and 3, which go to
        // matrix columns 3 and 4. The lambda above cannot be used here, as selection has been
        // moved from.
        const Tcolumn &x = *columns->columnlist[static_cast<size_t>(2 * g - 2)],
                      &y = *columns->columnlist[static_cast<size_t>(2 * g - 1)];
        Nall[g] = x.nall;
        for (int i = 1; i <= x.nall; ++i) {
            arr[i][2 * g - 1] = x.vec[i];
            arr[i][2 * g] = y.vec[i];
            if (!ismissing(x.vec[i]) && !ismissing(y.vec[i]))
                ++Nnonmiss[g];
        }
    }
    err = 0;
    // columnsplot must run before filltable, which reads the result it stores. On a refusal the
    // user has already seen the message, so the window is closed instead of shown.
    columnsplot();
    filltable();
    if (err)
        close();
    else
        show();
}

void TancovaForm::labelsCheckChange() { columnsplot(); }

void TancovaForm::columnsplot() {
    if (!columns)
        return;
    const Tancova t = ancova(arr, Nall, N2);
    if (!t.refusal.empty()) {
        showerror(QString::fromStdString(t.refusal));
        err = 1;
        return;
    }
    result = t;
    slopes = t.slopes;
    bwg = t.bwg;
    if (plot->startplot())
        plot->grc->axes = true;
    grcontext* grc = plot->grc;
    TAlphaColor colours[24];
    defaultcolors(colours);
    updatescale(grc);
    const QStringList names = ancovalist(columns->rownames);
    for (int g = 1; g <= N2; ++g) {
        // The 24 colours repeat: group 25 gets the colour of group 1 again.
        const TAlphaColor colour = colours[(g - 1) % 24];
        // Rows keep their positions, gaps included, so that index i still matches the row names
        // passed to addlabels. Incomplete pairs get no symbol.
        TarrayD x(static_cast<size_t>(Nall[g] + 1), MISSING), y(x);
        for (int i = 1; i <= Nall[g]; ++i) {
            x[i] = arr[i][2 * g - 1];
            y[i] = arr[i][2 * g];
            if (ismissing(x[i]) || ismissing(y[i]))
                continue;
            const size_t s = static_cast<size_t>(i - 1);
            addsymbol(grc, 1,
                      s < columns->rowsymbols.size() ? QString::fromStdString(columns->rowsymbols[s]) : QString(),
                      colour, x[i], y[i]);
        }
        addlabels(grc, x, y, 0xFF0000FF, names, labelsCheck->isChecked(), false);
        const double a = t.intercepts[g], b = t.slopes[g];
        // Draws the group's own fitted line over its own x range only: a = 1, b = 2 and x from 0
        // to 5 give a line from (0, 1) to (5, 11).
        addline(grc, 1, colour, TStrokeDash::Solid, t.xmin[g], a + b * t.xmin[g], t.xmax[g], a + b * t.xmax[g], -1);
    }
    const QString ssline = QStringLiteral("<b>Adj. mean:</b>");
    ancova_HTMLText->setmarkup(
        QStringLiteral("<b>Test for equal means, adjusted for covariate</b><br><br>") + anovaheader() +
        anovaline(ssline, t.means.ss, t.means.df, t.means.ms, t.means.F, t.means.p) +
        anovaline(QStringLiteral("<b>Adj. error:</b>"), t.error.ss, t.error.df, t.error.ms) +
        anovaline(QStringLiteral("<b>Adj. total:</b>"), t.total.ss, t.total.df) + QStringLiteral("<br><br>") +
        QStringLiteral("<b>Homogeneity (equality) of slopes:</b><br><b><i>F</i> :</b><ind x=\"100\">") +
        formatg(t.Fslopes, 4, 2) + QStringLiteral("<br><b><i>p</i> (same)</b><ind x=\"100\">") +
        formatg(t.pslopes, 4, 2) + QStringLiteral("<br>"));
    autoscale(grc, true, true);
    plot->showplot();
}

void TancovaForm::filltable() {
    // After a refusal result was not updated, so it must not be shown for the new columns.
    if (!columns || err)
        return;
    const Tancova& t = result;
    TresultGrid* grid = TMSFMXGrid1;
    grid->beginupdate();
    grid->clear();
    grid->setcolcount(4);
    grid->setrowcount(N2 + 1);
    grid->setcell(1, 0, QStringLiteral("Mean"));
    grid->setcell(2, 0, QStringLiteral("Adjusted mean"));
    grid->setcell(3, 0, QStringLiteral("Slope"));
    for (int g = 1; g <= N2; ++g) {
        // A group is named after its y column: group 1 takes element 1, the second column of its
        // pair.
        grid->setcell(0, g, QString::fromStdString(columns->columnlist[static_cast<size_t>(2 * g - 1)]->name));
        grid->setcell(1, g, formatg(t.meany[g], 5, 2));
        grid->setcell(2, g, formatg(t.adjmean[g], 5, 2));
        grid->setcell(3, g, formatg(slopes[g], 5, 2));
    }
    grid->autosizecolumns();
    grid->endupdate();
}
