/*
 * Draws how one landmark shape is deformed into another. execute() checks and stores the selection
 * and fills the two shape lists; columnsplot() then rebuilds the whole picture from the stored
 * array and the current state of the controls. It solves the spline before drawing, because the
 * grid and the strains both depend on it. If that fails, those two are left out, while the points,
 * links and vectors can still be drawn.
 */
#include "analyses/morphometrics/landTPSUnit.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>
#include <QSpinBox>

#include "analyses/morphometrics/landlinks.h"
#include "app/graphpane.h"
#include "app/mainUnit.h"
#include "graphics/graphlines.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "graphics/graphtext.h"
#include "graphics/graphtps.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"

namespace {

constexpr TAlphaColor tpsblack = 0xFF000000;
constexpr TAlphaColor tpsmaroon = 0xFF800000;

} // namespace

TlandTPSForm::TlandTPSForm(QWidget* owner)
    : TplotForm(owner, QStringLiteral("Thin-plate spline deformation"), QStringLiteral("landspline.htm")) {
    buildgraph(381, 369, 160);
    fromCombo = addcombo(QStringLiteral("From shape"), {QStringLiteral("Mean shape")});
    toCombo = addcombo(QStringLiteral("To shape"), {});
    vectorCheck = addcheck(QStringLiteral("Vectors"), true);
    splineCheck = addcheck(QStringLiteral("Grid"), true);
    jacobiCheck = addcheck(QStringLiteral("Expansion factors"), false);
    linkCheck = addcheck(QStringLiteral("Links"), true);
    strainCheck = addcheck(QStringLiteral("Principal strains"), false);
    addlabel(QStringLiteral("Grid lines"));
    gridlinesSpin = new QSpinBox(Panel2);
    gridlinesSpin->setRange(4, 50);
    gridlinesSpin->setValue(20);
    addoption(gridlinesSpin);
    connect(gridlinesSpin, &QSpinBox::valueChanged, this, [this] { redraw(); });
    extendxCheck = addcheck(QStringLiteral("Extend grid x"), false);
    extendyCheck = addcheck(QStringLiteral("Extend grid y"), false);
    resize(541, 409);
}

void TlandTPSForm::execute() {
    TmyarrayP fresh;
    if (!readarray(fresh, false))
        return;
    // A missing coordinate would enter the spline as 2147483647.
    const int landmarks = fresh->numcolumns / 2;
    // The integer division ignores an odd last column: 7 columns give 3 landmarks, and only
    // columns 1 to 6 are checked.
    for (int i = 1; i <= fresh->numrows; ++i)
        for (int j = 1; j <= 2 * landmarks; ++j)
            if (fresh->arr[i][j] == MISSING) {
                showerror(QStringLiteral("Missing values not supported"));
                return;
            }
    // Only a selection that passed the check gets here, so a refused one leaves the earlier data
    // in place.
    arr = std::move(fresh);
    M = arr->numrows;
    k = landmarks;
    fx.assign(static_cast<size_t>(k) + 1, 0.0);
    fy.assign(static_cast<size_t>(k) + 1, 0.0);
    {
        // Changing the lists must not start a drawing while one of them is still empty or half
        // filled. The blockers end with this scope, before the explicit call to columnsplot().
        const QSignalBlocker b1(fromCombo), b2(toCombo);
        fromCombo->clear();
        toCombo->clear();
        // The mean shape is item 0 here and has no entry in toCombo. The specimen in row 3 is
        // therefore item 3 in fromCombo but item 2 in toCombo, an offset columnsplot() relies on.
        fromCombo->addItem(QStringLiteral("Mean shape"));
        for (int i = 0; i < M; ++i) {
            const QString name = QString::fromStdString(arr->rownames[static_cast<size_t>(i)]);
            fromCombo->addItem(name);
            toCombo->addItem(name);
        }
        fromCombo->setCurrentIndex(0);
        toCombo->setCurrentIndex(0);
    }
    // From now stands at the mean shape, so this first drawing also sets the box that later
    // drawings from a specimen reuse.
    columnsplot();
    show();
}

void TlandTPSForm::columnsplot() {
    if (!arr)
        return;
    if (PaintBox1->startplot()) {
        PaintBox1->grc->axes = false;
        PaintBox1->grc->frame = false;
    }
    grcontext* grc = PaintBox1->grc;
    updatescale(grc);
    error = 0;
    const int b = gridlinesSpin->value();
    // f is 0 for the mean shape and otherwise the row of the specimen; t is always a row, counted
    // from 1. An index of -1 from an empty list falls back to the mean shape and row 1.
    const int f = std::max(0, fromCombo->currentIndex());
    const int t = std::max(0, toCombo->currentIndex()) + 1;
    // Both options affect only the grid, so they are available only while the grid is shown.
    jacobiCheck->setEnabled(splineCheck->isChecked());
    gridlinesSpin->setEnabled(splineCheck->isChecked());

    TarrayD tx(static_cast<size_t>(k) + 1, 0.0), ty(static_cast<size_t>(k) + 1, 0.0);
    for (int i = 1; i <= k; ++i) {
        // Landmark i has its x in column 2i - 1 and its y in column 2i, so landmark 3 is read from
        // columns 5 and 6.
        if (f == 0) {
            double sx = 0, sy = 0;
            for (int r = 1; r <= M; ++r) {
                sx += arr->arr[r][2 * i - 1];
                sy += arr->arr[r][2 * i];
            }
            fx[i] = sx / M;
            fy[i] = sy / M;
        } else {
            fx[i] = arr->arr[f][2 * i - 1];
            fy[i] = arr->arr[f][2 * i];
        }
        tx[i] = arr->arr[t][2 * i - 1];
        ty[i] = arr->arr[t][2 * i];
    }
    // A singular system (reported by gaussj) gives no grid and no strains.
    const bool solved = tpssolve(fx, fy, tx, ty, k, spline);
    if (!solved)
        error = 1;
    adddots(grc, tx, ty, tpsblack, false);

    // The box spans the From and To landmarks. With a specimen as From it is left as it was, so
    // the extent of the grid stays the same from one specimen to the next.
    if (f == 0) {
        xstart = ystart = 2147483647;
        xend = yend = -2147483647;
        for (int i = 1; i <= k; ++i) {
            xstart = std::min({xstart, fx[i], tx[i]});
            xend = std::max({xend, fx[i], tx[i]});
            ystart = std::min({ystart, fy[i], ty[i]});
            yend = std::max({yend, fy[i], ty[i]});
        }
    }
    // Each side moves outwards by the factor less 1, times the size of the box. For x from 0 to
    // 10, the factor 1.25 gives x0 = 10 - 12.5 = -2.5 and x1 = 12.5; the factor 1.5 gives -5 and
    // 15.
    const double ex = extendxCheck->isChecked() ? 1.5 : 1.25, ey = extendyCheck->isChecked() ? 1.5 : 1.25;
    const double w = xend - xstart, h = yend - ystart;
    const double x0 = xend - ex * w, x1 = xstart + ex * w;
    const double y0 = yend - ey * h, y1 = ystart + ey * h;
    if (splineCheck->isChecked() && solved)
        addtpsgrid(grc, spline, jacobiCheck->isChecked(), x0, y0, x1, y1, b);
    // The links are held by the main window, so they are skipped when there is none. They join the
    // landmarks of the To shape.
    if (linkCheck->isChecked() && mainForm)
        addlandmarklinks(grc, mainForm->landmarkpolygons, tx, ty, k);
    if (strainCheck->isChecked() && solved)
        addstrains(grc, tx, ty);
    if (vectorCheck->isChecked())
        for (int i = 1; i <= k; ++i)
            addline(grc, 1, tpsblack, TStrokeDash::Solid, fx[i], fy[i], tx[i], ty[i], -1);
    autoscale(grc, true, true);
    PaintBox1->showplot();
}

// Evaluates the strains at each From landmark but draws the cross at the matching To landmark,
// where the point appears. Needs a solved spline. A failed decomposition ends the loop, and the
// crosses already added remain.
void TlandTPSForm::addstrains(grcontext* grc, const TarrayD& tx, const TarrayD& ty) {
    for (int i = 1; i <= k; ++i) {
        Tprincipalstrains s;
        if (!tpsstrains(spline, fx[i], fy[i], s, error))
            return;
        // Reach of each arm from the landmark, in coordinate units: w1 = 2 gives a1 = 0.1, so the
        // line runs 0.1 times the major direction to either side.
        const double a1 = 0.05 * s.w1, a2 = 0.05 * s.w2;
        addline(grc, 1, tpsblack, TStrokeDash::Solid, tx[i] - a1 * s.major[0], ty[i] - a1 * s.major[1],
                tx[i] + a1 * s.major[0], ty[i] + a1 * s.major[1], -1);
        addtext(grc, 1, tpsblack, formatg(s.w1, 4), true, tx[i] - a1 * s.major[0], ty[i] - a1 * s.major[1]);
        addline(grc, 1, tpsmaroon, TStrokeDash::Solid, tx[i] - a2 * s.minor[0], ty[i] - a2 * s.minor[1],
                tx[i] + a2 * s.minor[0], ty[i] + a2 * s.minor[1], -1);
        addtext(grc, 1, tpsmaroon, formatg(s.w2, 3), true, tx[i] - a2 * s.minor[0], ty[i] - a2 * s.minor[1]);
    }
}
