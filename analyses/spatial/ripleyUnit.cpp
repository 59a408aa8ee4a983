/*
 * Compares Ripley's K of a point set with an envelope from random patterns. execute takes over the
 * points, sets the distances and calls compute, which gets K of the data at once and leaves the
 * random patterns to a task. The task and the window share fields such as dist, rect and
 * simulated, so execute and compute both return while processing is set. When the task ends, its
 * completion step derives the envelope if the runs succeeded, then redraws the plot and fills the
 * table.
 */
#include "analyses/spatial/ripleyUnit.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "app/graphpane.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "numlib/ran1stream.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

namespace {
constexpr int ripleyruns = 400;
}

TripleyForm::TripleyForm(QWidget* owner)
    : TpointtaskForm(owner, QStringLiteral("Ripley's K"), QStringLiteral("ripley.htm")) {
    buildplotandnumbers(360, 380, 8, 80);
    plotCombo = addcombo(QStringLiteral("Plot style"), {QStringLiteral("Graph"), QStringLiteral("Points")});
    curveCombo = addcombo(QStringLiteral("Plot function"),
                          {QStringLiteral("K(d)"), QStringLiteral("L(d)"), QStringLiteral("L(d) - d")}, 2);
    confCheck = addcheck(QStringLiteral("95% confidence"), true);
    areaEdit = addedit(QStringLiteral("Area:"), QString());
    addcomputebutton([this] { compute(); });
    resize(560, 470);
}

// The task is stopped here because the vectors it uses are destroyed before the base class
// destructor runs.
TripleyForm::~TripleyForm() { stoptask(); }

void TripleyForm::execute() {
    if (processing)
        return;
    // The points are read into locals first, so that a failed read changes no field.
    Tpointset fresh;
    Tpointrect r;
    if (!readpointsinarea(fresh, r))
        return;
    // Only now the previous run's data go: a refused selection leaves the window as it was.
    columns = std::move(fresh.columns);
    vec1 = std::move(fresh.x);
    vec2 = std::move(fresh.y);
    N = fresh.n;
    BINS = 100;
    rect = r;
    A = (r.maxy - r.miny) * (r.maxx - r.minx);
    areaEdit->setText(formatg(A, 6));
    // From the second call on the size is unchanged and resize keeps the old values; only the
    // first call fills with zeros.
    kd.resize(static_cast<size_t>(BINS) + 1, 0.0);
    dist.resize(static_cast<size_t>(BINS) + 1, 0.0);
    kdlo.resize(static_cast<size_t>(BINS) + 1, 0.0);
    kdhi.resize(static_cast<size_t>(BINS) + 1, 0.0);
    // The distances reach half the shorter side: a 10 by 6 rectangle gives dmax = 3 and steps of
    // 0.03.
    const double dmax = std::min(r.maxx - r.minx, r.maxy - r.miny) / 2;
    for (int i = 1; i <= BINS; ++i)
        dist[static_cast<size_t>(i)] = i * dmax / BINS;
    show();
    compute();
}

void TripleyForm::compute() {
    // The button can call this before any points are read, when N is still 0.
    if (processing || N < 2)
        return;
    double typed = 0;
    // Text that doesn't parse, or a value of 0 or less, leaves A as it was.
    if (parsedecimal(areaEdit->text().trimmed(), typed) && typed > 0)
        A = typed;
    computeripley(vec1, vec2, kd, dist, BINS, N, A, rect);
    // The seed is stored before the task starts, and the task builds its own generator from it.
    seed = Tran1stream::seedfromlibrary();
    starttask(
        [this] {
            // All rows exist before the runs begin, so parallel runs each replace their own
            // element and the outer vector never moves.
            simulated.assign(ripleyruns + 1, TarrayD());
            Tran1stream gen(seed);
            const int n = N, bins = BINS;
            const double area = A;
            simulatepatterns(
                n, ripleyruns, rect, gen,
                [&](int run, const TarrayD& x, const TarrayD& y) {
                    TarrayD K(static_cast<size_t>(bins) + 1, 0.0);
                    // Each random pattern uses the same n, area, distances and rectangle as the
                    // data, so the curves differ only by where the points lie.
                    computeripley(x, y, K, dist, bins, n, area, rect);
                    simulated[static_cast<size_t>(run)] = std::move(K);
                },
                [this](int percent) { progress(percent); }, [this] { return cancelled(); });
        },
        [this](bool ok) {
            // Of 400 sorted values the 10th and 390th mark 2.5% and 97.5%. After a cancelled task
            // the old envelope stays, as some rows may be empty.
            if (ok)
                envelopes(simulated, ripleyruns, BINS, 10, 390, kdlo, kdhi, nullptr);
            simulated.clear();
            simulated.shrink_to_fit();
            columnsplot();
            filltable();
        });
    // K of the new data is drawn at once, with the envelope of the previous computation.
    columnsplot();
}

void TripleyForm::filltable() {
    TMSFMXGrid1->beginupdate();
    TMSFMXGrid1->setrowcount(BINS + 1);
    const QStringList titles = {"d", "K(d)", "L(d)", "L(d)-d", "K(d) 2.5%", "K(d) 97.5%", "L(d) 2.5%", "L(d) 97.5%"};
    for (int c = 0; c < 8; ++c)
        TMSFMXGrid1->setcell(c, 0, titles[c]);
    for (int i = 1; i <= BINS; ++i) {
        const size_t k = static_cast<size_t>(i);
        // Under complete randomness K(d) is near pi * d^2, so L(d) is near d and L(d) - d near 0.
        // The square root keeps order, so the limits of K convert directly into limits of L.
        const double L = std::sqrt(kd[k] / M_PI);
        const double v[8] = {
            dist[k], kd[k], L, L - dist[k], kdlo[k], kdhi[k], std::sqrt(kdlo[k] / M_PI), std::sqrt(kdhi[k] / M_PI)};
        for (int c = 0; c < 8; ++c)
            TMSFMXGrid1->setcell(c, i, formatg(v[c], 5));
    }
    TMSFMXGrid1->endupdate();
}

void TripleyForm::columnsplot() {
    if (!PaintBox1 || N < 2)
        return;
    if (PaintBox1->startplot()) {
        PaintBox1->grc->axes = true;
        PaintBox1->grc->xlabels = false;
        PaintBox1->grc->xlabeltext = QStringLiteral("Distance");
    }
    grcontext* grc = PaintBox1->grc;
    const int curve = curveCombo->currentIndex();
    grc->ylabeltext = curve == 0   ? QStringLiteral("K(d)")
                      : curve == 1 ? QStringLiteral("L(d)")
                                   : QStringLiteral("L(d)-d");
    updatescale(grc);
    // Applies the chosen curve to K values; the data and both limits pass through it, so they stay
    // comparable. It reads the current dist, index 0 staying 0.
    auto transformed = [&](const TarrayD& k) {
        TarrayD out(static_cast<size_t>(BINS) + 1, 0.0);
        for (int i = 1; i <= BINS; ++i) {
            const size_t j = static_cast<size_t>(i);
            out[j] = curve == 0 ? k[j] : curve == 1 ? std::sqrt(k[j] / M_PI) : std::sqrt(k[j] / M_PI) - dist[j];
        }
        return out;
    };
    auto add = [&](const TarrayD& k, TAlphaColor colour) {
        const TarrayD yv = transformed(k);
        if (plotCombo->currentIndex() == 0)
            addpolyline(grc, dist, yv, 2, colour, TStrokeDash::Solid, false);
        else
            adddots(grc, dist, yv, colour, false);
    };
    add(kd, 0xFF000000);
    if (confCheck->isChecked()) {
        add(kdlo, 0xFFFF0000);
        add(kdhi, 0xFFFF0000);
    }
    // Scaling comes after the series are added, so that it can take the limits into account when
    // they are shown.
    autoscale(grc, false, true);
    PaintBox1->showplot();
}
