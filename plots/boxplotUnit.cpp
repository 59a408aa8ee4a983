/*
 * Draws the columns of a selection side by side, column k at index position k, as bars, boxes,
 * whiskers, jittered points or violins. The form's execute fetches the data, splits a lone column
 * into groups where it can, and empties the density cache before the first drawing. The drawing
 * method then works from the stored columns alone and reads the option controls anew each time it
 * runs, so changing an option needs no new fetch. Arrays of values and the violin cache count from
 * 1, leaving slot 0 unused.
 */
#include "plots/boxplotUnit.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>

#include "app/graphpane.h"
#include "app/mainUnit.h"
#include "graphics/graphlines.h"
#include "graphics/graphplots.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "graphics/graphshapes.h"
#include "graphics/graphsymbols.h"
#include "numlib/stats.h"
#include "platform/dialogs.h"

namespace {
// The order must match the entries of the plot type box, because its current index is compared
// with these values directly.
enum Tboxtype { btBars, btBox, btWhisker, btJitter, btBoxjitter, btViolin, btViolinbox };
constexpr TAlphaColor boxblack = 0xFF000000, boxtan = 0xFFD2B48C;
} // namespace

TboxplotForm::TboxplotForm(QWidget* owner) : TplotForm(owner, QStringLiteral("Box plot")) {
    buildgraph(404, 375);
    typeComboBox =
        addcombo(QStringLiteral("Plot type"),
                 {QStringLiteral("Bar chart"), QStringLiteral("Box plot"), QStringLiteral("Mean and whisker"),
                  QStringLiteral("Jitter plot"), QStringLiteral("Box and jitter"), QStringLiteral("Violin plot"),
                  QStringLiteral("Violin and box")});
    flipCheck = addcheck(QStringLiteral("Flip axes"), false);
    outlierCheck = addcheck(QStringLiteral("Outliers"), false);
    const auto quartile =
        addradios(QStringLiteral("Quartile method"), {QStringLiteral("Rounding"), QStringLiteral("Interpolation")}, 1,
                  Tradioredraw::Each);
    roundingButton = quartile[0];
    interpolButton = quartile[1];
    // The parent widget of the buttons is kept so that the whole group can be enabled or disabled
    // at once.
    quartileGroup = roundingButton->parentWidget();
    // These are two independent checks: both whiskers, one or neither can be drawn.
    const auto whiskers =
        addchecks(QStringLiteral("Whisker type"), {QStringLiteral("Standard error"), QStringLiteral("Standard devi.")},
                  {true, false});
    stderrCheck = whiskers[0];
    stdevCheck = whiskers[1];
    GroupBox1 = stderrCheck->parentWidget();
    const auto length = addradios(QStringLiteral("Whisker length"),
                                  {QStringLiteral("One sigma"), QStringLiteral("95% interval")}, 0, Tradioredraw::Each);
    onesigmaRadio = length[0];
    conf95Radio = length[1];
    GroupBox2 = onesigmaRadio->parentWidget();
    jitterLabel = addlabel(QStringLiteral("Jitter: 0%"));
    jitterTrack = new QSlider(Qt::Horizontal, Panel2);
    jitterTrack->setRange(0, 100);
    addoption(jitterTrack);
    connect(jitterTrack, &QSlider::valueChanged, this, [this] { redraw(); });
    notchCheck = addcheck(QStringLiteral("Notches"), false);
    resize(556, 448);
}

// When no columns are fetched it returns before touching any member, so the data of the previous
// plot stay in place.
void TboxplotForm::execute() {
    TcolumnsP temporary;
    if (!fetchcolumns(temporary))
        return;
    TcolumnsP fresh;
    bool grouped = false;
    if (temporary->numcolumns == 1) {
        mainForm->getgroups_ascolumns(temporary, fresh);
        grouped = true;
        // A split that yields fewer than two columns is dropped, and the single column is plotted
        // as it was selected.
        if (!fresh || fresh->numcolumns <= 1) {
            fresh.reset();
            grouped = false;
        }
    }
    // The selection itself when it is not split into groups.
    if (!fresh)
        fresh = std::move(temporary);
    columns = std::move(fresh);
    groupdata = grouped;
    // New data make the old densities invalid. The extra element lets column k use index k.
    violins.assign(static_cast<size_t>(columns->numcolumns) + 1, Tviolin{});
    violinmade.assign(static_cast<size_t>(columns->numcolumns) + 1, false);
    replacegraph();
    columnsplot();
    show();
}

void TboxplotForm::columnsplot() {
    if (!columns)
        return;
    if (PaintBox1->startplot()) {
        PaintBox1->grc->xlabels = true;
        PaintBox1->grc->filledpoly = true;
    }
    grcontext* g = PaintBox1->grc;
    const bool flip = flipCheck->isChecked();
    g->flipaxes = flip;
    const int m = columns->numcolumns;
    QStringList names;
    for (const TcolumnP& c : columns->columnlist)
        names << QString::fromStdString(c->name);
    g->xlabelstringlist = std::make_unique<QStringList>(names);
    g->M = m;

    const int type = typeComboBox->currentIndex();
    const bool whiskers = type == btBars || type == btWhisker;
    const bool boxes = type == btBox || type == btBoxjitter || type == btViolinbox;
    const bool jittered = type == btJitter || type == btBoxjitter;
    // Only the options that affect the chosen plot type stay enabled; the others keep their
    // settings.
    GroupBox1->setEnabled(whiskers);
    GroupBox2->setEnabled(whiskers);
    for (QWidget* w : {static_cast<QWidget*>(outlierCheck), static_cast<QWidget*>(notchCheck), quartileGroup})
        w->setEnabled(boxes);
    jitterTrack->setEnabled(jittered);
    jitterLabel->setEnabled(jittered);
    const int J = jitterTrack->value();
    jitterLabel->setText(QStringLiteral("Jitter: %1 %").arg(J));

    // Restarting the generator with a fixed seed gives each point the same random offset on every
    // redraw, so points don't jump when another option changes.
    jitter.reseed(100);
    updatescale(g);
    const int method = roundingButton->isChecked() ? 0 : 1;
    // The point (p, q): p on the index axis, q on the value axis.
    const auto at = [flip](double p, double q) { return flip ? std::pair{q, p} : std::pair{p, q}; };
    const auto line = [&](double p1, double q1, double p2, double q2) {
        const auto [x1, y1] = at(p1, q1);
        const auto [x2, y2] = at(p2, q2);
        addline(g, 2, boxblack, TStrokeDash::Solid, x1, y1, x2, y2, -1);
    };
    // Keeps the cache indexable by 1 to m should its size not fit the current columns.
    if (violins.size() != static_cast<size_t>(m) + 1) {
        violins.assign(static_cast<size_t>(m) + 1, Tviolin{});
        violinmade.assign(static_cast<size_t>(m) + 1, false);
    }
    for (int k = 1; k <= m; ++k) {
        const Tcolumn& col = *columns->columnlist[static_cast<size_t>(k - 1)];
        TarrayD values = presentvalues(col);
        // Slot 0 holds no value, hence the subtraction.
        const int n = static_cast<int>(values.size()) - 1;
        if (type == btBars || type == btWhisker) {
            // A column without values is skipped but keeps its position and its label on the axis.
            if (n == 0)
                continue;
            const double mean = vecmean(values);
            double s = vecstd(values);
            // The factor widens both kinds of whisker, since the standard error is derived from s
            // below. With s = 10 and n = 25 the standard error whisker grows from 2 to 3.92, the
            // standard deviation whisker from 10 to 19.6.
            if (conf95Radio->isChecked())
                s *= 1.96;
            if (type == btBars) {
                // The bar is half an index unit wide and starts at zero, so a negative mean gives
                // a bar on the other side of the zero line.
                const auto [x1, y1] = at(k - 0.25, 0);
                const auto [x2, y2] = at(k + 0.25, mean);
                addrect(g, 1, boxtan, false, x1, y1, x2, y2);
            } else {
                const auto [x, y] = at(k, mean);
                adddot(g, 1, boxblack, x, y);
            }
            const auto whisker = [&](double w) {
                line(k - 0.1, mean + w, k + 0.1, mean + w);
                line(k - 0.1, mean - w, k + 0.1, mean - w);
                line(k, mean + w, k, mean - w);
            };
            if (stdevCheck->isChecked())
                whisker(s);
            if (stderrCheck->isChecked())
                whisker(s / std::sqrt(static_cast<double>(n)));
        }
        // The box of the combined violin type is left out here and added after its polygon further
        // down.
        if (boxes && type != btViolinbox && n > 0)
            addboxplot(g, values, method, notchCheck->isChecked(), outlierCheck->isChecked(), flip, k, 1);
        if (jittered) {
            // Takes the column's values by row instead of the present ones only, so that row
            // symbols and colours stay matched to their points.
            const TarrayD v = columnvalues(col);
            TarrayD xr(v.size(), MISSING);
            // One random number is drawn per row, whether or not its value is missing. For k = 2,
            // J = 40 and a random number of 0.75 the point lies at 2 + 0.25 * 0.4 = 2.1.
            for (size_t r = 1; r < v.size(); ++r)
                xr[r] = k + (jitter.next() - 0.5) * J / 100.0;
            if (groupdata)
                adddots(g, xr, v, boxblack, flip);
            else
                addsymbolpoints(g, xr, v, 2, qlist(columns->rowsymbols), columns->rowcolors, flip);
        }
        if (type == btViolin || type == btViolinbox) {
            // The density is computed at the first violin drawing of a column and reused until new
            // data arrive, as none of the options enter into it.
            if (!violinmade[static_cast<size_t>(k)]) {
                violins[static_cast<size_t>(k)] = violindensity(values, kernelbandwidth(values));
                violinmade[static_cast<size_t>(k)] = true;
            }
            const Tviolin& violin = violins[static_cast<size_t>(k)];
            if (violin.drawn) {
                auto poly = std::make_unique<grobject>();
                poly->otyp = otype::Polygon;
                poly->tag = 2;
                poly->Color = 0xFF0000FF;
                // The outline has 200 points on each side. The right side fills 0 to 199 and the
                // left side 399 down to 200, so t = 1 sets elements 0 and 399, t = 200 sets 199
                // and 200. The path thus runs along one side and back along the other without
                // crossing itself.
                poly->pointlistx.assign(400, 0.0);
                poly->pointlisty.assign(400, 0.0);
                for (int t = 1; t <= 200; ++t) {
                    const auto right = at(k + violin.d[static_cast<size_t>(t)], violin.y[static_cast<size_t>(t)]);
                    const auto left = at(k - violin.d[static_cast<size_t>(t)], violin.y[static_cast<size_t>(t)]);
                    poly->pointlistx[static_cast<size_t>(t - 1)] = right.first;
                    poly->pointlisty[static_cast<size_t>(t - 1)] = right.second;
                    poly->pointlistx[static_cast<size_t>(400 - t)] = left.first;
                    poly->pointlisty[static_cast<size_t>(400 - t)] = left.second;
                }
                addobject(g, std::move(poly));
            }
            if (type == btViolinbox && n > 0)
                addboxplot(g, values, method, notchCheck->isChecked(), outlierCheck->isChecked(), flip, k, 0.2);
        }
    }
    autoscale(g, true, true);
    // Set after the automatic scaling so that these limits stand: the index axis, which is y when
    // flipped, runs from 0 to m + 1. Three columns at 1, 2 and 3 get an axis from 0 to 4, with a
    // full unit free at both ends.
    if (flip) {
        g->yscalestart = 0;
        g->yscaleend = m + 1;
    } else {
        g->xscalestart = 0;
        g->xscaleend = m + 1;
    }
    PaintBox1->showplot();
}
