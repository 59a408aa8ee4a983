/*
 * Builds the tabs, plot pane and controls common to the correlogram windows and draws a series in
 * the chosen style. A subclass's columnsplot calls startcorrelogram first, then addcorrelogram for
 * its series, and finishes by scaling and showing the plot itself.
 */
#include "analyses/timeseries/correlogramform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/graphpane.h"
#include "app/plotpage.h"
#include "graphics/graphplots.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "platform/resultgrid.h"

TcorrelogramForm::TcorrelogramForm(QWidget* owner, const QString& caption, const QString& helppage,
                                   const QString& checkcaption)
    : TtaskForm(owner, caption, helppage) {
    TabControl1 = new QTabWidget(this);
    const Tplotpage page = addplotpage(TabControl1);
    PaintBox1 = addgraphpane(page.graph, 419, 380);
    // No stretch is added here; the subclass constructors add their own controls and then the
    // stretch.
    panel = page.panel;
    panel->addWidget(new QLabel(QStringLiteral("Plot style"), this));
    plotCombo = new QComboBox(this);
    plotCombo->addItems({QStringLiteral("Line"), QStringLiteral("Bars"), QStringLiteral("Points")});
    panel->addWidget(plotCombo);
    if (!checkcaption.isEmpty()) {
        confCheck = new QCheckBox(checkcaption, this);
        panel->addWidget(confCheck);
        connect(confCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
    }
    TMSFMXGrid1 = new TresultGrid(TabControl1);
    TMSFMXGrid1->setfixed(0, 1);
    TabControl1->addTab(TMSFMXGrid1, QStringLiteral("Numbers"));
    settabs(TabControl1);
    // Connected after addItems, because filling an empty combo box changes its index from -1 to 0
    // and would call columnsplot while it is still pure virtual.
    connect(plotCombo, &QComboBox::currentIndexChanged, this, [this] { columnsplot(); });
    resize(640, 470);
}

grcontext* TcorrelogramForm::startcorrelogram(const QString& ytitle) {
    // Axes and titles are set only when startplot returns true; otherwise the graph keeps those it
    // has.
    if (PaintBox1->startplot()) {
        grcontext* g = PaintBox1->grc;
        g->axes = true;
        g->xlabels = false;
        g->xlabeltext = QStringLiteral("Lag");
        g->ylabeltext = ytitle;
    }
    updatescale(PaintBox1->grc);
    return PaintBox1->grc;
}

void TcorrelogramForm::addcorrelogram(const TarrayD& y, int start, TAlphaColor linecolour, TAlphaColor barcolour,
                                      TAlphaColor dotcolour, int k, int m) {
    grcontext* grc = PaintBox1->grc;
    switch (plotCombo->currentIndex()) {
    case 1:
        // The colour array has one entry per element of y, including the unused element 0.
        addbars(grc, y, k, m, TarrayCol(y.size(), barcolour), false, start);
        break;
    case 2:
        addindexdots(grc, y, start, dotcolour, false);
        break;
    default:
        addindexline(grc, y, start, linecolour, TStrokeDash::Solid, false);
    }
}
