/*
 * Runs the smoothing-spline window, from the selected columns to plot and tables. execute checks
 * the columns and has them turned into data, then compute fits the merged points with agterbergSF,
 * evaluates the curve at the points and the interpolation abscissae, and hands over to columnsplot
 * and fillgrid, which read the stored fit. The Compute and Optimize buttons change agterbergSF and
 * go through compute again. The bootstrap stores its limits in boot; haveboot tells plot and
 * tables that they belong to the present data, so execute clears it. Arrays of points count from
 * 1, names and grid columns from 0.
 */
#include "analyses/model/deboorUnit.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/model/regressionpanes.h"
#include "analyses/model/smoothpanes.h"
#include "app/graphpane.h"
#include "graphics/graphlines.h"
#include "graphics/graphseries.h"
#include "numlib/distributions.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

TdeboorForm::TdeboorForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Smoothing spline"), QStringLiteral("smoothspline.htm")) {
    TabControl1 = new QTabWidget(this);
    const Tplotpage page = addplotpage(TabControl1);
    PaintBox1 = addgraphpane(page.graph, 381, 345);
    smoothEdit = addpaneledit(this, page.panel, QStringLiteral("Smooth:"), QStringLiteral("1"));
    auto button = [&](const QString& caption, void (TdeboorForm::*slot)()) {
        QPushButton* b = addpanelbutton(this, page.panel, caption);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    // With redraw set, a toggle repaints the stored curve without a new fit. The monotone box
    // passes false because it is read when an optimization or a bootstrap starts.
    auto check = [&](const QString& caption, bool checked, bool redraw) {
        QCheckBox* c = addpanelcheck(this, page.panel, caption, checked);
        if (redraw)
            connect(c, &QCheckBox::toggled, this, &TdeboorForm::columnsplot);
        return c;
    };
    computeButton = button(QStringLiteral("Compute"), &TdeboorForm::computeButtonClick);
    monotoneCheck = check(QStringLiteral("Monotone optimizatn"), false, false);
    crossvalButton = button(QStringLiteral("Optimize smoothing"), &TdeboorForm::crossvalButtonClick);
    bootstrapButton = button(QStringLiteral("Bootstrap"), &TdeboorForm::bootstrapButtonClick);
    labelsCheck = check(QStringLiteral("Labels"), false, true);
    pointsCheck = check(QStringLiteral("Data points"), true, true);
    flipCheck = check(QStringLiteral("Flip axes"), false, true);
    errorbarCheck = check(QStringLiteral("Data error bars"), false, true);
    confCheck = check(QStringLiteral("95% confidence"), false, true);
    page.panel->addStretch(1);
    TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("Given points"), 1);
    TMSFMXGrid2 = addgridtab(TabControl1, QStringLiteral("Interpolations"), 0);
    settabs(TabControl1);
    TMSFMXProgressBar1 = addprogressbar(helpButton);
    resize(640, 460);
}

// Loads the selected columns, resets what depended on the former ones and makes a first fit with
// factor 1.
void TdeboorForm::execute() {
    // The bootstrap holds data by reference, so the points must not be replaced while it runs.
    if (processing)
        return;
    TcolumnsP columns;
    if (!readcolumns(columns, false))
        return;
    ncols = columns->numcolumns;
    haveboot = false;
    confCheck->setEnabled(false);
    const auto& list = columns->columnlist;
    auto nall = [&](int k) { return list[static_cast<size_t>(k)]->nall; };
    QString message;
    // The order matters: nall(1) may be read once fewer than two columns are ruled out. Column 4,
    // index 3, is left out of the length checks because the interpolation abscissae may have a
    // length of their own. Exactly five columns would give x a lower boundary without its upper
    // one.
    if (ncols < 2)
        message = QStringLiteral("At least two columns must be selected");
    else if (nall(1) != nall(0) || (ncols >= 3 && nall(2) != nall(1)))
        message = QStringLiteral("Unequal numbers of points");
    else if (ncols == 5)
        message = QStringLiteral("Need additional column with x upper boundaries");
    else if ((ncols >= 6 && (nall(4) != nall(1) || nall(5) != nall(1))) || (ncols >= 7 && nall(6) != nall(1)))
        message = QStringLiteral("Unequal numbers of points");
    std::vector<TarrayD> cols;
    for (int k = 0; k < std::min(ncols, 7) && message.isEmpty(); ++k)
        cols.push_back(list[static_cast<size_t>(k)]->vec);
    // Built in a local, so that a rejected selection does not overwrite the points in data.
    Tsplinedata d;
    if (message.isEmpty())
        message = QString::fromStdString(buildsplinedata(cols, d));
    if (!message.isEmpty()) {
        showerror(message);
        return;
    }
    data = std::move(d);
    const Tcolumn& cx = *list[0];
    // Rows lacking x or y have no point, so the attributes are fetched through data.rows to keep
    // entry i - 1 with point i.
    const Tcolumnrowattributes attr = columnrowattributes(*columns, cx, data.rows);
    names = attr.names;
    symbols = attr.symbols;
    colours = attr.colours;
    xname = QString::fromStdString(cx.name);
    yname = QString::fromStdString(list[1]->name);
    agterbergSF = 1;
    smoothEdit->setText(QStringLiteral("1"));
    if (ncols < 3)
        errorbarCheck->setChecked(false);
    errorbarCheck->setEnabled(ncols >= 3);
    // Cross-validation predicts the inner merged points 2..m-1; with two points there would be
    // none.
    monotoneCheck->setEnabled(data.npointsred > 2);
    crossvalButton->setEnabled(data.npointsred > 2);
    // Drops a cached second deviate, so the first bootstrap of these data starts with a new pair.
    normal = Tnormalstate();
    // compute leaves fit alone when it fails; emptying it here lets the test of fit.n below
    // recognize a failed first fit.
    fit = Tsplinecurve();
    compute();
    if (fit.n < 2) {
        // The first fit of these data did not converge: nothing of the former data stays shown.
        if (PaintBox1->grc) {
            PaintBox1->startplot();
            PaintBox1->showplot();
        }
        TMSFMXGrid1->clear();
        TMSFMXGrid2->clear();
    }
    show();
}

void TdeboorForm::compute() {
    if (data.npointsred < 2)
        return;
    // Fitted into a local because a failed smooth leaves an unusable result. The bound is SF²
    // times the number of merged points: SF = 0.5 with 12 points allows a weighted residual sum of
    // 3, and SF = 0 interpolates.
    Tsplinecurve c;
    if (fitspline(core, data, agterbergSF, c) != 0) {
        // The curve and tables of the last fit stay.
        showerror(QStringLiteral("Smoothing did not converge"));
        return;
    }
    fit = std::move(c);
    core.ilo = 1;
    expy.assign(static_cast<size_t>(data.npoints + 1), 0);
    for (int i = 1; i <= data.npoints; ++i)
        expy[static_cast<size_t>(i)] = splinevalue(core, fit, data.x[static_cast<size_t>(i)]);
    interpy.assign(static_cast<size_t>(data.ninterp + 1), 0);
    for (int k = 1; k <= data.ninterp; ++k)
        interpy[static_cast<size_t>(k)] = splinevalue(core, fit, data.interpx[static_cast<size_t>(k)]);
    // One difference fewer than abscissae, in their given order: interpy 2, 5, 4 gives diff[1] = 3
    // and diff[2] = -1. The max keeps the unused entry 0 when there are no abscissae.
    diff.assign(static_cast<size_t>(std::max(data.ninterp, 1)), 0);
    for (int k = 1; k <= data.ninterp - 1; ++k)
        diff[static_cast<size_t>(k)] = interpy[static_cast<size_t>(k + 1)] - interpy[static_cast<size_t>(k)];
    columnsplot();
    fillgrid();
}

// Also the slot of the check boxes, which can be toggled before a curve exists; hence the test
// before fit.bp is read.
void TdeboorForm::columnsplot() {
    if (fit.n < 2)
        return;
    const bool flip = flipCheck->isChecked();
    grcontext* grc = startxyplot(PaintBox1, flip, xname, yname);
    // Fifty steps per point up to 5000: 20 points give 1000 steps, 100 or more give 5000. Step K +
    // 1 reaches the last breakpoint.
    const int K = std::min(50 * data.npoints, 5000);
    const double x1 = fit.bp[1], x2 = fit.bp[static_cast<size_t>(fit.n)];
    TarrayD cx(static_cast<size_t>(K + 2), 0), cy = cx;
    // The abscissae ascend from the first breakpoint, so the interval search begins at 1; the
    // start affects speed, not the value.
    core.ilo = 1;
    for (int i = 1; i <= K + 1; ++i) {
        const double x = x1 + (x2 - x1) * (i - 1) / K;
        cx[static_cast<size_t>(i)] = x;
        cy[static_cast<size_t>(i)] = splinevalue(core, fit, x);
    }
    addpolyline(grc, cx, cy, 2, 0xFFFF0000, TStrokeDash::Solid, flip);
    // The band comes from the last successful bootstrap, whose replicates choose their own
    // smoothing factors; a new factor set by hand does not move it.
    if (haveboot && confCheck->isChecked()) {
        addpolyline(grc, boot.confx, boot.conflo, 1, 0xFF0000FF, TStrokeDash::Solid, flip);
        addpolyline(grc, boot.confx, boot.confhi, 1, 0xFF0000FF, TStrokeDash::Solid, flip);
    }
    addxypoints(grc, data.x, data.y, pointsCheck->isChecked(), symbols, colours, names, labelsCheck->isChecked(), flip);
    if (errorbarCheck->isChecked()) {
        const TarrayD& e = ncols >= 7 ? data.dy2 : data.dy;
        for (int i = 1; i <= data.npoints; ++i) {
            const auto k = static_cast<size_t>(i);
            const double x = data.x[k], y = data.y[k];
            // Two standard errors to either side: y = 10 with e = 0.5 gives a bar from 9 to 11.
            // When flipped, y runs horizontally and the bar turns with it.
            const double ylo = y - 2 * e[k], yhi = y + 2 * e[k];
            if (flip)
                addhorizbarline(grc, 1, 0xFF000000, TStrokeDash::Solid, ylo, yhi, x);
            else
                addvertbarline(grc, 1, 0xFF000000, TStrokeDash::Solid, ylo, yhi, x);
            if (ncols >= 6) {
                // A dx2 of 0 marks dx1 as a standard error; otherwise the two are the bounds
                // themselves. x = 5 with dx1 = 0.2 and dx2 = 0 gives 4.6 to 5.4, while dx1 = 4.5
                // and dx2 = 5.8 are drawn as they stand.
                const bool se = data.dx2[k] == 0;
                const double xlo = se ? x - 2 * data.dx1[k] : data.dx1[k];
                const double xhi = se ? x + 2 * data.dx1[k] : data.dx2[k];
                if (flip)
                    addvertbarline(grc, 1, 0xFF000000, TStrokeDash::Solid, xlo, xhi, y);
                else
                    addhorizbarline(grc, 1, 0xFF000000, TStrokeDash::Solid, xlo, xhi, y);
            }
        }
    }
    showxyplot(PaintBox1, flip);
}

void TdeboorForm::fillgrid() {
    TresultGrid* g = TMSFMXGrid1;
    g->beginupdate();
    g->clear();
    g->setcolcount(9);
    g->setrowcount(data.npoints + 1);
    g->setcolwidth(0, 100);
    const char* const heads[] = {"x", "y", "ys", "s(y)", "y-ys", "chi^2", "prob", "s(y)@p=.5"};
    for (int c = 0; c < 8; ++c)
        g->setcell(c + 1, 0, QString::fromLatin1(heads[c]));
    for (int i = 1; i <= data.npoints; ++i) {
        const auto k = static_cast<size_t>(i);
        const double y = data.y[k], ys = expy[k], s = data.dy[k];
        // gammq(0.5, chi2 / 2) is the upper tail of chi-square with one degree of freedom. In the
        // last column s cancels, leaving |y - ys| / 0.674, the standard error at which the
        // deviation would have probability one half. For y = 12, ys = 10, s = 1: chi2 = 4, prob
        // about 0.046, last column about 2.97.
        const double chi2 = (y - ys) * (y - ys) / (s * s);
        const double cells[] = {data.x[k], y, ys, s, y - ys, chi2, gammq(0.5, chi2 / 2), std::sqrt(chi2) * s / 0.674};
        g->setcell(0, i, names.value(i - 1));
        for (int c = 0; c < 8; ++c)
            g->setcell(c + 1, i, formatg(cells[c], 5));
    }
    g->endupdate();
    TresultGrid* h = TMSFMXGrid2;
    h->beginupdate();
    h->clear();
    // Without a fourth column there are no abscissae; the grid shrinks to one blank cell, and the
    // update begun above must still be ended before returning.
    if (ncols < 4) {
        h->setrowcount(1);
        h->setcolcount(1);
        h->endupdate();
        return;
    }
    const int ni = data.ninterp;
    const QStringList heads2 = haveboot ? QStringList{"x",
                                                      "ys",
                                                      "Lower 95% point",
                                                      "Upper 95% point",
                                                      "Difference",
                                                      "Diff lower 95%",
                                                      "Diff upper 95%"}
                                        : QStringList{"x", "ys", "Difference"};
    h->setcolcount(static_cast<int>(heads2.size()));
    h->setrowcount(ni + 1);
    for (int c = 0; c < heads2.size(); ++c)
        h->setcell(c, 0, heads2[c]);
    for (int k = 1; k <= ni; ++k) {
        const auto z = static_cast<size_t>(k);
        h->setcell(0, k, formatg(data.interpx[z], 15));
        h->setcell(1, k, formatg(interpy[z], 15));
        // c follows the headings: the difference stands in column 2 without a bootstrap, and in 4
        // with one, after the two limits, its own limits then taking 5 and 6.
        int c = 2;
        if (haveboot) {
            h->setcell(c++, k, formatg(boot.interplo[z], 15));
            h->setcell(c++, k, formatg(boot.interphi[z], 15));
        }
        // The last abscissa has no successor, so its difference cells stay blank.
        if (k < ni) {
            h->setcell(c, k, formatg(diff[z], 15));
            if (haveboot) {
                h->setcell(c + 1, k, formatg(boot.difflo[z], 15));
                h->setcell(c + 2, k, formatg(boot.diffhi[z], 15));
            }
        }
    }
    h->endupdate();
}

void TdeboorForm::computeButtonClick() {
    double v = 0;
    // Text that does not parse leaves the former factor in force, and the refit uses that.
    if (parsedecimal(smoothEdit->text(), v))
        agterbergSF = v;
    compute();
}

void TdeboorForm::crossvalButtonClick() {
    if (data.npointsred < 2)
        return;
    core.monotoneoption = monotoneCheck->isChecked();
    const double SF = core.crossvalidate(data.xred, data.yred, data.dyred, data.npointsred);
    // 0 is a valid result (interpolation); -1 means that no candidate succeeded, and the refit
    // then keeps the former factor.
    if (SF >= 0) {
        agterbergSF = SF;
        smoothEdit->setText(formatg(SF, 15));
    }
    compute();
}

void TdeboorForm::bootstrap() {
    if (processing || data.npointsred < 2)
        return;
    // The progress callback uses this window's bar, so closing is blocked until the call returns.
    closeButton->setEnabled(false);
    bootstrapButton->setEnabled(false);
    TMSFMXProgressBar1->setValue(0);
    TMSFMXProgressBar1->show();
    beginprocessing();
    // normal is advanced by the call, so a second bootstrap of the same data continues the
    // deviates instead of repeating them.
    Tsplineboot b = splinebootstrap(data, monotoneCheck->isChecked(), normal,
                                    [this](int percent) { showpercent(TMSFMXProgressBar1, percent); });
    // Stored on success alone; a failed run leaves an earlier band and its limits in place.
    if (b.ok) {
        boot = std::move(b);
        haveboot = true;
    } else {
        showerror(QStringLiteral("Bootstrapping failed"));
    }
    closeButton->setEnabled(true);
    bootstrapButton->setEnabled(true);
    TMSFMXProgressBar1->hide();
    endprocessing();
    confCheck->setEnabled(true);
}

void TdeboorForm::bootstrapButtonClick() {
    // Tested here as well as in bootstrap, whose early return would otherwise still be followed by
    // compute.
    if (processing)
        return;
    bootstrap();
    // Redraws the plot and rebuilds the tables, which now include the limits; the smoothing factor
    // is unchanged.
    compute();
}
