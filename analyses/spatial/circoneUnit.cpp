/*
 * Analyses one column of angles and draws it as a rose or arrow plot beside a page of statistics.
 * execute checks the selection and stores it, recompute fills the numeric members and the text,
 * and columnsplot draws from those members without calculating statistics again. Options that
 * change the data go through recompute first; the others only redraw. The member error stays 1
 * while recompute runs, and its callers plot only once it is back at 0.
 */
#include "analyses/spatial/circoneUnit.h"

#include <cmath>

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "analyses/spatial/circtext.h"
#include "analyses/spatial/circular.h"
#include "app/graphpane.h"
#include "graphics/graphellipses.h"
#include "graphics/graphlines.h"
#include "graphics/graphplots.h"
#include "graphics/graphscale.h"
#include "graphics/graphshapes.h"
#include "graphics/graphtext.h"
#include "platform/dialogs.h"
#include "platform/resulttext.h"

namespace {

constexpr TAlphaColor circonegrey = 0xFF808080, circoneblack = 0xFF000000, circonered = 0xFFFF0000;

QString circonetext(const Tcircone& r) {
    const QString plabel = circind(160) + QStringLiteral("<b><i>p</i> (uniform):</b>") + circind(250);
    QString s = QStringLiteral("<b>Circular mean:</b>") + circind(130) + circg(r.theta, 5) + QStringLiteral("<br>");
    s += QStringLiteral("<b>95% confidence:</b>") + circind(130) + QStringLiteral("(") + circg(r.conflow, 4) +
         QStringLiteral(", ") + circg(r.confhigh, 4) + QStringLiteral(")<br>");
    s += QStringLiteral("<b>Bootstrapped 95%:</b>") + circind(130) + QStringLiteral("(") + circg(r.bconflow, 4) +
         QStringLiteral(", ") + circg(r.bconfhigh, 4) + QStringLiteral(")<br>");
    s += QStringLiteral("<b>kappa:</b>") + circind(130) + circg(r.kappa, 5) + QStringLiteral("<br><br>");
    s += QStringLiteral("<b>Watson\u00b4s <i>U</i><sup>2</sup> test for von Mises distribution</b><br>");
    // watsonp already holds entities for its "<" signs, so it goes in without circescape.
    s += QStringLiteral("<b><i>U</i><sup>2</sup>:</b>") + circind(90) + circg(r.U2, 4) + circind(160) +
         QStringLiteral("<b><i>p</i> (von Mises):</b>") + circind(250) + QString::fromStdString(r.watsonp) +
         QStringLiteral("<br><br>");
    s += QStringLiteral("<b>Tests for preferred direction</b><br>");
    s += QStringLiteral("<b>Rayleigh\u00b4s <i>R</i>:</b>") + circind(90) + circg(r.Rbar, 4) + plabel +
         circg(r.rayleighp, 5) + QStringLiteral("<br>");
    s += QStringLiteral("<b>Rao\u00b4s <i>U</i>:</b>") + circind(90) + circg(r.U, 4) + plabel + circg(r.raop, 5) +
         QStringLiteral("<br>");
    s += QStringLiteral("<b><i>chi</i><sup>2</sup> (df=") + circg(r.df, 15) + QStringLiteral("):</b>") + circind(90) +
         circg(r.chi2, 4) + plabel + circg(r.chip, 5) + QStringLiteral("<br>");
    return s;
}

} // namespace

TcirconeForm::TcirconeForm(QWidget* owner)
    : TplotForm(owner, QStringLiteral("Circular analysis, one sample"), QStringLiteral("circ_onesample.htm")) {
    buildtabs();
    addgraphtab(QStringLiteral("Plot"), 385, 405, true);
    // The paint box keeps its height at its width plus 20 (a square polar plot and its title), at
    // the top of the page.
    PaintBox1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    PaintBox1->setFixedHeight(405);
    PaintBox1->parentWidget()->layout()->setAlignment(PaintBox1, Qt::AlignTop);
    // The resize events of the paint box, not of the window, drive FormResize, since the height
    // depends on the width the layout gave the box.
    PaintBox1->installEventFilter(this);
    TMSFMXHTMLText1 = new TresultText(TabControl1);
    addpagetab(QStringLiteral("Statistics"), TMSFMXHTMLText1, Tcopy::Text);

    const auto type = addradios(QStringLiteral("Plot type"),
                                {QStringLiteral("Rose plot"), QStringLiteral("Arrow plot")}, 0, Tradioredraw::Checked);
    roseRadio = type[0];
    arrowRadio = type[1];
    const auto grid =
        addradios(QStringLiteral("Grid type"),
                  {QStringLiteral("None"), QStringLiteral("Coarse"), QStringLiteral("Fine")}, 2, Tradioredraw::Checked);
    noneRadio = grid[0];
    coarseRadio = grid[1];
    fineRadio = grid[2];
    // The two options that change the data recompute before they redraw.
    orientCheck = new QCheckBox(QStringLiteral("Axial (orientations)"), Panel2);
    addoption(orientCheck);
    geoCheck = new QCheckBox(QStringLiteral("Geogr. convention"), Panel2);
    addoption(geoCheck);
    for (QCheckBox* c : {orientCheck, geoCheck})
        connect(c, &QCheckBox::toggled, this, [this] {
            // column is null until a selection has been accepted, and processing blocks a toggle
            // that arrives while recompute is handling events.
            if (!column || processing)
                return;
            recompute();
            if (error == 0)
                columnsplot();
        });
    equalareaCheck = addcheck(QStringLiteral("Equal area"), false);
    meanCheck = addcheck(QStringLiteral("Mean"), false);
    countsCheck = addcheck(QStringLiteral("Counts"), false);
    kdeCheck = addcheck(QStringLiteral("Kernel density"), false);
    addlabel(QStringLiteral("Plot bins:"));
    plotbinsEdit = new QLineEdit(QStringLiteral("10"), Panel2);
    addoption(plotbinsEdit);
    // This fires at every keystroke; columnsplot returns early on text that is not a positive
    // whole number, so the drawn plot stays while the field is empty.
    connect(plotbinsEdit, &QLineEdit::textChanged, this, [this] { redraw(); });
    AniIndicator1 = addbusyindicator();
    resize(560, 480);
}

bool TcirconeForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == PaintBox1 && event->type() == QEvent::Resize)
        FormResize();
    return TplotForm::eventFilter(watched, event);
}

void TcirconeForm::FormResize() {
    const int w = PaintBox1->width();
    // Setting the height raises another resize event. The comparison ends that chain, because the
    // second call finds the height already at w + 20, for example 405 for a width of 385.
    if (w > 0 && PaintBox1->height() != w + 20)
        PaintBox1->setFixedHeight(w + 20);
}

void TcirconeForm::execute() {
    if (processing)
        return;
    TcolumnsP fresh;
    if (!fetchcolumns(fresh))
        return;
    if (fresh->numcolumns != 1) {
        showerror(QStringLiteral("Please select one column"));
        return;
    }
    const Tcolumn& c = *fresh->columnlist[0];
    bool any = false;
    for (int i = 1; i <= c.nall && i < static_cast<int>(c.vec.size()); ++i)
        any = any || !ismissing(c.vec[i]);
    if (!any) {
        showerror(QStringLiteral("No data selected"));
        return;
    }
    // The new selection replaces the old one only after all checks, so a refused one leaves the
    // plot and its data intact. column points into columns and must be set again after the move.
    columns = std::move(fresh);
    column = columns->columnlist[0].get();
    // columnsplot sets the title only when startplot returns true, so a graph that already exists
    // gets the new column's name here.
    if (PaintBox1->grc)
        PaintBox1->grc->title = QString::fromStdString(column->name);
    recompute();
    if (error == 0)
        columnsplot();
    show();
}

void TcirconeForm::recompute() {
    error = 1;
    AniIndicator1->show();
    geoCheck->setEnabled(false);
    orientCheck->setEnabled(false);
    closeButton->setEnabled(false);
    // Processing must be announced before processEvents, which can deliver clicks that would
    // otherwise start a second run inside this one.
    beginprocessing();
    QCoreApplication::processEvents();

    // Rows beyond the end of the stored vector keep MISSING and are skipped like empty cells.
    TarrayD values(static_cast<size_t>(column->nall) + 1, MISSING);
    for (int i = 1; i <= column->nall && i < static_cast<int>(column->vec.size()); ++i)
        values[i] = column->vec[i];
    Tcircone r = circonecompute(values, column->nall, orientCheck->isChecked(), geoCheck->isChecked());
    n = r.n;
    vec = std::move(r.vec);
    vecd = std::move(r.vecd);
    origrow = std::move(r.origrow);
    theta = r.theta;
    bconflow = r.bconflow;
    bconfhigh = r.bconfhigh;
    TMSFMXHTMLText1->setmarkup(circonetext(r));

    error = 0;
    AniIndicator1->hide();
    geoCheck->setEnabled(true);
    orientCheck->setEnabled(true);
    closeButton->setEnabled(true);
    endprocessing();
}

void TcirconeForm::columnsplot() {
    bool ok = false;
    const int k = plotbinsEdit->text().toInt(&ok);
    if (!ok || k <= 0 || !column)
        return;
    if (PaintBox1->startplot()) {
        grcontext* g = PaintBox1->grc;
        g->axes = false;
        g->polargrid = true;
        g->frame = false;
        g->title = QString::fromStdString(column->name);
    }
    grcontext* g = PaintBox1->grc;
    updatescale(g);
    const bool axial = orientCheck->isChecked(), geo = geoCheck->isChecked(), equal = equalareaCheck->isChecked();
    const bool arrow = arrowRadio->isChecked();
    const TarrayD& data = axial ? vecd : vec;
    int m = 0;
    // This first call passes its drawing flags as false and serves to obtain m, from which the
    // radius follows. The grid can then be added before the diagram itself.
    addrosediagram(g, data, 0, k, equal, axial, false, false, false, false, m);
    // With equal area the radius grows with the square root of the count, so area follows the
    // count. For m = 8 the outer circle is at 2.83 and the half-count circle at 2, against 8 and 4
    // otherwise.
    const double r = equal ? std::sqrt(static_cast<double>(m)) : m;
    const double h = equal ? std::sqrt(m / 2.0) : m / 2.0;

    auto circle = [g](double radius) {
        addellipse(g, 0, circonegrey, TStrokeDash::Solid, 0, true, 0, 0, radius, radius, 0, false);
    };
    auto label = [g](const QString& t, double x, double y) { addtextcenter(g, 2, circoneblack, t, true, x, y); };
    if (coarseRadio->isChecked()) {
        circle(r);
        if (!arrow)
            circle(h);
        addline(g, 0, circonegrey, TStrokeDash::Solid, -r, 0, r, 0, -1);
        addline(g, 0, circonegrey, TStrokeDash::Solid, 0, -r, 0, r, -1);
        label(geo ? QStringLiteral("90") : QStringLiteral("0"), 1.1 * r, 0);
        label(geo ? QStringLiteral("0") : QStringLiteral("90"), 0, 1.1 * r);
    } else if (fineRadio->isChecked()) {
        for (int i = 0; i < 12; ++i) {
            // In the arrow plot the spokes shrink to ticks over the outer tenth of the radius.
            const double a = i * 30 * M_PI / 180, from = arrow ? 0.9 * r : 0;
            addline(g, 0, circonegrey, TStrokeDash::Solid, from * std::cos(a), from * std::sin(a), r * std::cos(a),
                    r * std::sin(a), -1);
            // The spokes look the same in both conventions, so only the labels move: geographic 0
            // (i = 0) lands at 90 degrees, the top, and 90 (i = 3) at the right.
            const double b = geo ? (3 - i) * 30 * M_PI / 180 : a;
            label(QString::number(i * 30), 1.1 * r * std::cos(b), 1.1 * r * std::sin(b));
        }
        // Circles stand at quarters of the count, 2, 4, 6 and 8 for m = 8; the arrow plot keeps
        // the outermost alone.
        for (int j = arrow ? 4 : 1; j <= 4; ++j)
            circle(equal ? std::sqrt(j * m / 4.0) : j * m / 4.0);
    }

    if (meanCheck->isChecked()) {
        auto conv = [geo](double deg) { return geo ? M_PI / 2 - deg * M_PI / 180 : deg * M_PI / 180; };
        // theta and the interval are still in the convention of the typed data, unlike vec. The
        // geographic conversion reverses the sense of rotation, so the ends swap: 10 to 30 becomes
        // 60 to 80.
        const double lo = geo ? conv(bconfhigh) : conv(bconflow), hi = geo ? conv(bconflow) : conv(bconfhigh);
        const double t = conv(theta), R = 1.2 * r;
        addarc(g, 0, circonered, TStrokeDash::Solid, lo, hi, R);
        if (axial) {
            addarc(g, 0, circonered, TStrokeDash::Solid, lo + M_PI, hi + M_PI, R);
            addline(g, 2, circonered, TStrokeDash::Solid, R * std::cos(t + M_PI), R * std::sin(t + M_PI),
                    R * std::cos(t), R * std::sin(t), -1);
        } else
            addline(g, 2, circonered, TStrokeDash::Solid, 0, 0, R * std::cos(t), R * std::sin(t), -1);
    }

    if (!arrow)
        addrosediagram(g, data, 0, k, equal, axial, true, true, kdeCheck->isChecked(), countsCheck->isChecked(), m);
    else {
        for (int i = 1; i <= n; ++i) {
            // vec holds present values without gaps, so origrow leads back to the row whose colour
            // applies.
            const int row = origrow[i];
            const TAlphaColor colour = row < static_cast<int>(columns->rowcolors.size())
                                           ? columns->rowcolors[static_cast<size_t>(row)]
                                           : circoneblack;
            const double x = vec[i] * M_PI / 180;
            // An axis is drawn as a full diameter from its one entry in vec; the doubled list vecd
            // would draw each twice.
            const double x0 = axial ? -r * std::cos(x) : 0, y0 = axial ? -r * std::sin(x) : 0;
            addline(g, 1, colour, TStrokeDash::Solid, x0, y0, r * std::cos(x), r * std::sin(x), -1);
        }
        if (kdeCheck->isChecked())
            addrosediagram(g, data, 0, k, equal, axial, true, false, true, countsCheck->isChecked(), m);
    }
    // The margin holds the labels at 1.1 r and the mean arc at 1.2 r, and equal ranges on both
    // axes keep the circles round.
    g->xscalestart = g->yscalestart = -1.25 * r;
    g->xscaleend = g->yscaleend = 1.25 * r;
    PaintBox1->showplot();
}
