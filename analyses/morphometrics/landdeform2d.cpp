/*
 * Draws a 2D landmark deformation into a graph pane and holds the option widgets that steer it. A
 * window builds its widgets with the two build functions, turns their state into plain values
 * through deformoptions and deformscore, splits its coordinate vectors with landxy, and passes the
 * result to drawland2ddeform. The grid rectangle belongs to the caller: a call with first set must
 * fill it before later calls can lay a grid over the same area. Landmark arrays count from 1
 * throughout, so index 0 is left unused.
 */
#include "analyses/morphometrics/landdeform2d.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSignalBlocker>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "analyses/morphometrics/landlinks.h"
#include "app/graphpane.h"
#include "app/mainUnit.h"
#include "graphics/graphlines.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "graphics/graphtext.h"
#include "graphics/graphtps.h"
#include "numlib/messages.h"
#include "numlib/thinplate.h"

namespace {

// Keeps the messages of the numerical library from opening dialogs while it lives: the deformation
// is redrawn at every change of an option, and the pane itself says why a grid is missing.
class Tquietmessages {
public:
    // The setter hands back the handler it replaces, which the destructor puts back. Copying is
    // deleted because a second destructor would restore the handler again at the wrong time.
    Tquietmessages() : previous(setnlmessagehandler([](const std::string&) {})) {}
    ~Tquietmessages() { setnlmessagehandler(previous); }
    Tquietmessages(const Tquietmessages&) = delete;
    Tquietmessages& operator=(const Tquietmessages&) = delete;

private:
    TnlMessageHandler previous;
};

} // namespace

void drawland2ddeform(TgraphPane* pane, const std::vector<TarrayD>& source, const std::vector<TarrayD>& target, int k,
                      const Tland2ddeform& options, bool first, Tlandgridrect& rect) {
    // These settings are applied only when startplot returns true; on other calls the context
    // keeps the ones it has.
    if (pane->startplot()) {
        pane->grc->axes = false;
        pane->grc->frame = false;
        pane->grc->colorscheme = 0;
    }
    grcontext* grc = pane->grc.get();
    updatescale(grc);
    adddots(grc, target[0], target[1], 0xFF000000, false);
    if (options.links && mainForm)
        addlandmarklinks(grc, mainForm->landmarkpolygons, target[0], target[1], k);
    // At this point the graph holds only the target dots and links, so the rectangle is measured
    // without the grid or the vectors.
    if (first) {
        // The grid keeps the rectangle of this drawing while the score changes (recorded also when
        // the grid is off, so that a grid switched on later has it).
        autoscale(grc, true, true);
        rect.xstart = grc->xscalestart;
        rect.ystart = grc->yscalestart;
        rect.xend = grc->xscaleend;
        rect.yend = grc->yscaleend;
    }
    // A spline needs three landmarks; with fewer the grid is left out rather than failing. Its
    // system is singular exactly when the source landmarks coincide or lie on one line (a mean
    // shape of specimens and their mirror images, for example): the pane says so in its middle.
    if (options.grid && k >= 3) {
        // The spline is handed to addtpsgrid only after a successful solve. The inner block ends
        // right after the solve, so the drawing below runs with the former message handler back in
        // place.
        Tthinplate spline;
        bool solved = false;
        {
            const Tquietmessages quiet;
            solved = tpssolve(source[0], source[1], target[0], target[1], k, spline);
        }
        if (solved) {
            addtpsgrid(grc, spline, options.jacobi, rect.xstart, rect.ystart, rect.xend, rect.yend, options.gridlines);
        } else {
            // The text sits at the centroid of the source landmarks. With x values 0, 3 and 6 and
            // k = 3 the sum runs 0 + 1 + 2, giving cx = 3.
            double cx = 0, cy = 0;
            for (int j = 1; j <= k; ++j) {
                cx += source[0][j] / k;
                cy += source[1][j] / k;
            }
            addtextcenter(grc, 1, 0xFF000000,
                          QStringLiteral("No grid: the landmarks of the mean shape coincide or lie on a line"), true,
                          cx, cy);
        }
    }
    if (options.vectors)
        for (int j = 1; j <= k; ++j)
            addline(grc, 1, options.vectorcolor, TStrokeDash::Solid, source[0][j], source[1][j], target[0][j],
                    target[1][j], options.vectorwidth);
    // This second scaling takes in the grid and the vectors as well. It leaves rect alone, so the
    // grid does not grow from one drawing to the next.
    autoscale(grc, true, true);
    pane->showplot();
}

void Tland2ddeformcontrols::builddeformcontrols(QObject* context, QVBoxLayout* panel,
                                                const std::function<void()>& redraw) {
    // The box gets its state before the signal is connected, so building the panel does not call
    // redraw. The inner lambda copies redraw because the connection outlives this function's
    // reference parameter, and the connection ends with context.
    const auto check = [&](const QString& caption, bool on) {
        auto* c = new QCheckBox(caption);
        c->setChecked(on);
        panel->addWidget(c);
        QObject::connect(c, &QCheckBox::toggled, context, [redraw] { redraw(); });
        return c;
    };
    vectorCheck = check(QStringLiteral("Vectors"), true);
    splineCheck = check(QStringLiteral("Grid (relative warp)"), true);
    jacobiCheck = check(QStringLiteral("Expansion factors"), false);
    linkCheck = check(QStringLiteral("Links"), true);
    panel->addWidget(new QLabel(QStringLiteral("Grid lines")));
    gridlinesSpin = new QSpinBox;
    gridlinesSpin->setRange(4, 50);
    gridlinesSpin->setValue(20);
    panel->addWidget(gridlinesSpin);
    QObject::connect(gridlinesSpin, &QSpinBox::valueChanged, context, [redraw] { redraw(); });
}

Tland2ddeform Tland2ddeformcontrols::deformoptions(double e, bool zeroplain) const {
    Tland2ddeform o;
    o.grid = splineCheck->isChecked();
    jacobiCheck->setEnabled(o.grid);
    gridlinesSpin->setEnabled(o.grid);
    // With zeroplain set, a score of 0 gives false and 0.1 gives the state of the box; without it
    // the score plays no part. The box may stay checked while the grid is off, which has no effect
    // because drawland2ddeform reads jacobi only when it lays a grid.
    o.jacobi = jacobiCheck->isChecked() && (!zeroplain || e != 0);
    o.vectors = vectorCheck->isChecked();
    o.links = linkCheck->isChecked();
    o.gridlines = gridlinesSpin->value();
    return o;
}

std::vector<TarrayD> landxy(const TarrayD& v, const TarrayD* dir, double e, int k) {
    std::vector<TarrayD> s(2, TarrayD(static_cast<size_t>(k) + 1, 0.0));
    // Landmark i takes its x from v[2i - 1] and its y from v[2i], so landmark 3 reads v[5] and
    // v[6]. Both v and dir must therefore reach index 2k; a null dir gives the undisplaced shape.
    for (int i = 1; i <= k; ++i)
        for (int a = 0; a < 2; ++a)
            s[a][i] = v[2 * i - 1 + a] + (dir ? e * (*dir)[2 * i - 1 + a] : 0.0);
    return s;
}

void Tcomponentdeformcontrols::buildcomponentcontrols(QObject* context, QVBoxLayout* panel, double score,
                                                      const std::function<void()>& oncomponent,
                                                      const std::function<void()>& onchange) {
    panel->addWidget(new QLabel(QStringLiteral("Component")));
    compoCombo = new QComboBox;
    panel->addWidget(compoCombo);
    eigenvalCheck = new QCheckBox(QStringLiteral("Eigenvalue scale"));
    panel->addWidget(eigenvalCheck);
    panel->addWidget(new QLabel(QStringLiteral("Score")));
    scoreSpin = new QDoubleSpinBox;
    scoreSpin->setRange(-10, 10);
    scoreSpin->setSingleStep(0.1);
    scoreSpin->setDecimals(1);
    scoreSpin->setValue(score);
    panel->addWidget(scoreSpin);
    // The combo box is still empty here. Adding the first entry later moves its index from -1 to 0
    // and so calls oncomponent, unless the window blocks the signals while it fills the list.
    QObject::connect(compoCombo, &QComboBox::currentIndexChanged, context, [oncomponent] { oncomponent(); });
    QObject::connect(eigenvalCheck, &QCheckBox::toggled, context, [onchange] { onchange(); });
    QObject::connect(scoreSpin, &QDoubleSpinBox::valueChanged, context, [onchange] { onchange(); });
}

double Tcomponentdeformcontrols::deformscore(bool reset) const {
    if (reset) {
        // Without the blocker, setting the value would call onchange while the caller is still
        // preparing its own drawing.
        const QSignalBlocker block(scoreSpin);
        scoreSpin->setValue(0);
    }
    // The rounding turns 0.1 into about 0.10000000149 but leaves 0 exact, so the comparison with 0
    // in deformoptions still holds.
    return static_cast<float>(scoreSpin->value());
}
