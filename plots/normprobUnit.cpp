/*
 * Fills a graph, a result text and a number grid from one pass over the selected columns. A new
 * selection is stored by execute(), which then replaces the graph and draws. The drawing in
 * columnsplot() works from the stored columns alone, so it can run again without a new selection.
 * The result of normprob() for a column feeds its grid cells, its line of text, its fitted line
 * and its symbols.
 */
#include "plots/normprobUnit.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QTabWidget>

#include "app/graphpane.h"
#include "app/mainUnit.h"
#include "graphics/graphlines.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"
#include "plots/plotcalc.h"

TnormprobForm::TnormprobForm(QWidget* owner) : TplotForm(owner, QStringLiteral("Normal probability plot")) {
    buildtabs();
    TgraphPane* pane = addgraphtab(QStringLiteral("Graph"), 392, 360, false);
    TMSFMXHTMLText1 = new TresultText(pane->parentWidget());
    TMSFMXHTMLText1->setFixedWidth(148);
    pane->parentWidget()->layout()->addWidget(TMSFMXHTMLText1);
    TMSFMXGrid = new TresultGrid(TabControl1);
    TMSFMXGrid->setfixed(0, 1);
    TMSFMXGrid->setrowcount(100);
    addgridtab(QStringLiteral("Numbers"), TMSFMXGrid);
    resize(540, 449);
}

void TnormprobForm::execute() {
    TcolumnsP fresh;
    // The selection goes into a local first, so a failed fetch leaves the stored columns and the
    // graph as they were.
    if (!mainForm->getcolumns(fresh))
        return;
    columns = std::move(fresh);
    replacegraph();
    columnsplot();
    show();
}

void TnormprobForm::columnsplot() {
    if (!columns)
        return;
    // The axes and their titles are set only when startplot() returns true; on other redraws they
    // are left as they stand.
    if (PaintBox1->startplot()) {
        PaintBox1->grc->axes = true;
        PaintBox1->grc->xlabeltext = QStringLiteral("Normal order statistic medians");
        PaintBox1->grc->ylabeltext = QStringLiteral("Sample values");
    }
    grcontext* g = PaintBox1->grc;
    const int m = columns->numcolumns;
    setlegend(g, m);
    updatescale(g);
    // Column k takes grid columns 2k - 2 (medians) and 2k - 1 (values), so the third one fills 4
    // and 5.
    TMSFMXGrid->setcolcount(2 * m);
    TMSFMXGrid->clear();
    TMSFMXGrid->beginupdate();
    QString text = QStringLiteral("<b>Correlation coefficient</b><br><br>");
    const QStringList symbols = qlist(columns->rowsymbols);
    for (int k = 1; k <= m; ++k) {
        const Tcolumn& col = *columns->columnlist[static_cast<size_t>(k - 1)];
        const QString name = QString::fromStdString(col.name);
        const Tnormprob p = normprob(columnvalues(col));
        // Row 0 holds the headings, so 150 values need 151 rows. The grid only grows here, since a
        // shorter column may follow a longer one.
        if (TMSFMXGrid->rowcount() < p.n + 1)
            TMSFMXGrid->setrowcount(p.n + 1);
        TMSFMXGrid->setcell(2 * k - 2, 0, QStringLiteral("NOSM"));
        TMSFMXGrid->setcell(2 * k - 1, 0, name);
        if (m > 1) {
            g->legendstringlist->append(name);
            g->legendcolors[static_cast<size_t>(k)] = seriescolor(k);
        }
        for (int i = 1; i <= p.n; ++i) {
            TMSFMXGrid->setcell(2 * k - 2, i, formatg(p.x[static_cast<size_t>(i)], 6));
            TMSFMXGrid->setcell(2 * k - 1, i, formatg(p.y[static_cast<size_t>(i)], 6));
        }
        if (p.zerox)
            showerror(QStringLiteral("Zero standard deviation on X"));
        if (p.zeroy)
            showerror(QStringLiteral("Zero standard deviation on Y"));
        text += name + QStringLiteral("<ind x=\"80\">") + (p.fitted ? formatg(p.r, 4) : QStringLiteral("N/A")) +
                QStringLiteral("<br>");
        // Two end points fix the straight line, at the first and the last median. With intercept
        // 10, slope 2 and medians from -1.5 to 1.5 it runs from 7 to 13. Without a fit there is no
        // line and the text shows N/A, but the symbols are still drawn.
        if (p.fitted) {
            const double lo = p.x[1], hi = p.x[static_cast<size_t>(p.n)];
            addline(g, 2, m == 1 ? 0xFFFF0000 : seriescolor(k), TStrokeDash::Solid, lo, p.intercept + p.slope * lo, hi,
                    p.intercept + p.slope * hi, -1);
        }
        addsymbolpoints(g, p.x, p.y, 1, symbols, columns->rowcolors, false);
    }
    TMSFMXGrid->endupdate();
    TMSFMXHTMLText1->setmarkup(text);
    // Scaling waits until the points and lines of all columns are in the graph.
    autoscale(g, true, true);
    PaintBox1->showplot();
}
