/*
 * Compares a distance statistic of a point pattern, by distance class, with the same statistic of
 * 999 simulated patterns, and shows the curves, a table and a p value. execute stores the points
 * and calls compute, which evaluates the data at once and passes the simulations to a task. When
 * the task ends, its second function derives the envelope and p, then refreshes plot and table.
 * The two forms at the end differ only in the texts, default bin count and statistic they pass to
 * the shared class.
 */
#include "analyses/spatial/corrlengthUnit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "app/graphpane.h"
#include "graphics/graphlines.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "numlib/ran1stream.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

namespace {
// The ranks 25 and 974 given to envelopes are chosen for this count (about 2.5% and 97.5% of 999),
// so change them together.
constexpr int classdistruns = 999;
}

TclassdistForm::TclassdistForm(QWidget* owner, const QString& caption, const QString& helppage, int defaultbins,
                               const QString& name, Tstatistic statistic)
    : TpointtaskForm(owner, caption, helppage), BINS(defaultbins), statistic(statistic), defaultbins(defaultbins),
      name(name) {
    buildplotandnumbers(360, 380, 5, 80);
    confCheck = addcheck(QStringLiteral("95% confidence"), true);
    meanCheck = addcheck(QStringLiteral("Expected mean"), false);
    residCheck = addcheck(QStringLiteral("Residual"), false);
    binsEdit = addedit(QStringLiteral("Bins:"), QString::number(defaultbins));
    addcomputebutton([this] { compute(); });
    distLabel = addvalue(QStringLiteral("Mean dist:"));
    expLabel = addvalue(QStringLiteral("Exp. dist:"));
    pLabel = addvalue(QStringLiteral("p(random):"));
    resize(560, 470);
}

// The task's functions use this form's members, so it has to be stopped here, before those members
// are destroyed.
TclassdistForm::~TclassdistForm() { stoptask(); }

void TclassdistForm::execute() {
    // A running task still reads N, BINS, rect and the ranges, so they must not be replaced under
    // it.
    if (processing)
        return;
    Tpointset fresh;
    Tpointrect r;
    if (!readpointsinarea(fresh, r))
        return;
    // Measured before the coordinate arrays are moved out of fresh. These extents go to the
    // statistic, while the simulated patterns are given the area r.
    const Tpointrect b = boundingrect(fresh.x, fresh.y, fresh.n);
    // Only now the previous run's data go: a refused selection leaves the window as it was.
    columns = std::move(fresh.columns);
    vec1 = std::move(fresh.x);
    vec2 = std::move(fresh.y);
    N = fresh.n;
    BINS = defaultbins;
    binsEdit->setText(QString::number(defaultbins));
    rangex = b.width();
    rangey = b.height();
    rect = r;
    show();
    compute();
}

void TclassdistForm::compute() {
    if (processing || N < 2)
        return;
    bool ok = false;
    const int typed = binsEdit->text().trimmed().toInt(&ok);
    // Text that is no number, or one below 1, leaves the present bin count in force.
    if (ok && typed >= 1)
        BINS = typed;
    // Slot 0 is unused, as classes run from 1 to BINS. resize keeps existing values, which is how
    // the earlier envelope survives for the first plot; added classes start at 0.
    for (TarrayD* a : {&dist, &fd, &fdlo, &fdhi, &fdmean})
        a->resize(static_cast<size_t>(BINS) + 1, 0.0);
    sbar = statistic(vec1, vec2, N, BINS, rangex, rangey, fd, dist);
    distLabel->setText(formatg(sbar, 4));
    seed = Tran1stream::seedfromlibrary();
    starttask(
        [this] {
            const int n = N, bins = BINS;
            const double rx = rangex, ry = rangey;
            simulated.assign(classdistruns + 1, TarrayD());
            means.assign(classdistruns + 1, 0.0);
            Tran1stream gen(seed);
            simulatepatterns(
                n, classdistruns, rect, gen,
                [&](int run, const TarrayD& x, const TarrayD& y) {
                    // Each run gets fresh zeroed arrays and stores its result under its own run
                    // number. The centres are needed only for the call and are then dropped.
                    TarrayD counts(static_cast<size_t>(bins) + 1, 0.0), centres(static_cast<size_t>(bins) + 1, 0.0);
                    means[static_cast<size_t>(run)] = statistic(x, y, n, bins, rx, ry, counts, centres);
                    simulated[static_cast<size_t>(run)] = std::move(counts);
                },
                [this](int percent) { progress(percent); }, [this] { return cancelled(); });
            double sum = 0;
            for (int run = 1; run <= classdistruns; ++run)
                sum += means[static_cast<size_t>(run)];
            // Also reached after a cancelled run, when means may be incomplete; the value is used
            // only if the task reports ok.
            csr_sbar = sum / classdistruns;
        },
        [this](bool ok) {
            if (ok) {
                // Skipped unless the task completed, so the earlier envelope and p are not
                // overwritten from partial runs.
                envelopes(simulated, classdistruns, BINS, 25, 974, fdlo, fdhi, &fdmean);
                p = montecarlop(means, classdistruns, sbar, csr_sbar);
            }
            // The simulated curves take 999 arrays of BINS + 1 numbers and are no longer needed;
            // shrink_to_fit asks for the outer array's memory back as well.
            simulated.clear();
            simulated.shrink_to_fit();
            means.clear();
            columnsplot();
            filltable();
            if (ok) {
                expLabel->setText(formatg(csr_sbar, 4));
                pLabel->setText(formatg(p, 4));
            }
        });
    // The data's new counts at once, with the previous envelope.
    columnsplot();
}

void TclassdistForm::filltable() {
    TMSFMXGrid1->beginupdate();
    TMSFMXGrid1->setrowcount(BINS + 1);
    const QStringList titles = {"d", name + "(d)", name + "(d) 2.5%", name + "(d) 97.5%", name + "(d) mean"};
    for (int c = 0; c < 5; ++c)
        TMSFMXGrid1->setcell(c, 0, titles[c]);
    for (int i = 1; i <= BINS; ++i) {
        const size_t k = static_cast<size_t>(i);
        const double v[5] = {dist[k], fd[k], fdlo[k], fdhi[k], fdmean[k]};
        for (int c = 0; c < 5; ++c)
            TMSFMXGrid1->setcell(c, i, formatg(v[c], 5));
    }
    TMSFMXGrid1->endupdate();
}

void TclassdistForm::columnsplot() {
    // Before the first computation dist is empty, and the code below reads dist[1].
    if (N < 2 || dist.size() < 2)
        return;
    if (PaintBox1->startplot()) {
        PaintBox1->grc->axes = true;
        PaintBox1->grc->xlabels = false;
        PaintBox1->grc->xlabeltext = QStringLiteral("Distance");
        PaintBox1->grc->ylabeltext = QStringLiteral("f(d)");
    }
    grcontext* grc = PaintBox1->grc;
    updatescale(grc);
    const bool resid = residCheck->isChecked();
    auto curve = [&](const TarrayD& v, TAlphaColor colour) {
        TarrayD yv(static_cast<size_t>(BINS) + 1, 0.0);
        // With Residual checked, the simulated mean is taken off every curve, limits included: a
        // value of 0.8 where the mean is 0.5 plots at 0.3.
        for (int i = 1; i <= BINS; ++i)
            yv[static_cast<size_t>(i)] = v[static_cast<size_t>(i)] - (resid ? fdmean[static_cast<size_t>(i)] : 0.0);
        addpolyline(grc, dist, yv, 1, colour, TStrokeDash::Solid, false);
    };
    curve(fd, 0xFF000000);
    if (confCheck->isChecked()) {
        curve(fdlo, 0xFFFF0000);
        curve(fdhi, 0xFFFF0000);
    }
    if (meanCheck->isChecked()) {
        // The mean minus itself is zero in every class, so a flat line from the first to the last
        // distance stands for it.
        if (resid)
            addline(grc, 1, 0xFF0000FF, TStrokeDash::Solid, dist[1], 0, dist[static_cast<size_t>(BINS)], 0, -1);
        else
            addpolyline(grc, dist, fdmean, 1, 0xFF0000FF, TStrokeDash::Solid, false);
    }
    autoscale(grc, false, true);
    // Set after autoscale so that the distance axis begins at zero, not at the first class.
    grc->xscalestart = 0;
    PaintBox1->showplot();
}

// The name "f" becomes the table headings, such as f(d); computecorr supplies both the class
// values and the mean distance.
TcorrlengthForm::TcorrlengthForm(QWidget* owner)
    : TclassdistForm(owner, QStringLiteral("Correlation length analysis"), QStringLiteral("corrlength.htm"), 100,
                     QStringLiteral("f"), &computecorr) {}

// Starts with 10 bins instead of 100, and execute goes back to that number for each new selection.
TmstForm::TmstForm(QWidget* owner)
    : TclassdistForm(owner, QStringLiteral("Minimal Spanning Tree analysis"), QStringLiteral("minspan.htm"), 10,
                     QStringLiteral("m"), &computemst) {}
