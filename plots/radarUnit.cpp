/*
 * Draws a block of values as polygons over spokes radiating from the origin. execute validates and
 * stores the block, and columnsplot redraws it from the stored copy and the current controls.
 * radargeometry supplies angles, vertices, ring radii and vmax; the spokes, labels, rings and
 * scale are all sized relative to that vmax so that they fit together.
 */
#include "plots/radarUnit.h"

#include <cmath>

#include <QCheckBox>
#include <QRadioButton>

#include "app/graphpane.h"
#include "app/mainUnit.h"
#include "graphics/graphellipses.h"
#include "graphics/graphlines.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "graphics/graphtext.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "plots/plotgeometry.h"

TradarForm::TradarForm(QWidget* owner) : TplotForm(owner, QStringLiteral("Radar chart"), QStringLiteral("radar.htm")) {
    buildgraph(381, 380);
    const auto type =
        addradios(QStringLiteral("Grid type"),
                  {QStringLiteral("None"), QStringLiteral("Radar"), QStringLiteral("Polar")}, 1, Tradioredraw::Checked);
    typeNonebutton = type[0];
    typeRadarbutton = type[1];
    typePolarbutton = type[2];
    const auto density = addradios(QStringLiteral("Grid density"), {QStringLiteral("Coarse"), QStringLiteral("Fine")},
                                   0, Tradioredraw::Checked);
    densityCoarsebutton = density[0];
    densityFinebutton = density[1];
    pointsCheck = addcheck(QStringLiteral("Show points"), false);
    resize(529, 420);
}

void TradarForm::execute() {
    // The new array goes into a local first, so a failed fetch or a refused column count leaves
    // the previous data, M and N in place.
    TmyarrayP fresh;
    if (!mainForm->getarray(fresh, true))
        return;
    // Two columns would give just two opposite spokes and polygons without area. One column is
    // accepted because its rows then become the spokes.
    if (fresh->numcolumns == 2 || fresh->numcolumns == 0) {
        showerror(QStringLiteral("Either one, or at least three, columns must be given"));
        return;
    }
    arr = std::move(fresh);
    M = arr->numrows;
    N = arr->numcolumns;
    columnsplot();
    show();
}

void TradarForm::columnsplot() {
    // A redraw can be requested before execute has stored an array.
    if (!arr)
        return;
    if (PaintBox1->startplot()) {
        PaintBox1->grc->axes = false;
        PaintBox1->grc->frame = false;
        PaintBox1->grc->filledpoly = true;
    }
    grcontext* g = PaintBox1->grc;
    updatescale(g);
    // With one row or one column there is a single polygon, so a legend would have nothing to
    // distinguish.
    g->legend = !(M == 1 || N == 1);
    // The names are appended below, so a fresh list is needed for each drawing.
    g->legendstringlist = std::make_unique<QStringList>();
    const Tradar r = radargeometry(arr->arr, M, N, densityFinebutton->isChecked());
    const double vmax = r.vmax;
    constexpr TAlphaColor black = 0xFF000000, blue = 0xFF0000FF, grey = 0xFF808080;
    // k counts from 1 while the list counts from 0; a k outside the list gives an empty name.
    const auto name = [](const TStringList& list, int k) {
        return k >= 1 && k <= static_cast<int>(list.size()) ? QString::fromStdString(list[static_cast<size_t>(k - 1)])
                                                            : QString();
    };
    for (int b = 1; b <= r.S; ++b) {
        const double theta = r.theta[static_cast<size_t>(b)];
        // Spokes reach 1.2 vmax and so pass the outermost ring, which stays below 1.15 vmax.
        const double x = 1.2 * vmax * std::cos(theta), y = 1.2 * vmax * std::sin(theta);
        addline(g, 1, black, TStrokeDash::Solid, 0, 0, x, y, -1);
        const QString spoke = N == 1 ? name(arr->rownames, b) : name(arr->colnames, b);
        // Names in the left half use the right-aligned call so that they extend away from the
        // chart. The strict comparisons leave spokes pointing straight up or down to the other
        // branch.
        if (theta > M_PI / 2 && theta < 3 * M_PI / 2)
            addtextright(g, 1, blue, spoke, true, x, y);
        else
            addtext(g, 1, blue, spoke, true, x, y);
    }
    // Colours are stored from index 1, but the names are appended from 0, so polygon p has colour
    // p and name p - 1.
    g->legendcolors.assign(static_cast<size_t>(M) + 1, 0);
    for (int p = 1; p <= r.P; ++p) {
        const TAlphaColor colour = arr->rowcolors[static_cast<size_t>(p)];
        g->legendstringlist->append(name(arr->rownames, p));
        g->legendcolors[static_cast<size_t>(p)] = colour;
        auto polygon = std::make_unique<grobject>();
        polygon->otyp = otype::Polygon;
        polygon->tag = 0;
        polygon->Color = colour;
        polygon->fillColor = 0;
        polygon->style = TStrokeDash::Solid;
        polygon->colormapped = polygon->transparent = polygon->nostroke = polygon->force_nofill = false;
        polygon->pointlistx = r.px[static_cast<size_t>(p)];
        polygon->pointlisty = r.py[static_cast<size_t>(p)];
        // The symbols read the vertex lists through polygon, so they must be added before it is
        // moved into the graph, which leaves the pointer null.
        if (pointsCheck->isChecked())
            for (int b = 1; b <= r.S; ++b)
                addsymbol(g, 1, name(arr->rowsymbols, p), colour, polygon->pointlistx[static_cast<size_t>(b - 1)],
                          polygon->pointlisty[static_cast<size_t>(b - 1)]);
        addobject(g, std::move(polygon));
    }
    if (!typeNonebutton->isChecked())
        for (double rho : r.rings) {
            if (typeRadarbutton->isChecked())
                for (int b = 1; b <= r.S; ++b) {
                    // For the last spoke a2 is the extra angle of 2 pi, which joins the ring back
                    // to the first spoke.
                    const double a1 = r.theta[static_cast<size_t>(b)], a2 = r.theta[static_cast<size_t>(b) + 1];
                    addline(g, 0, grey, TStrokeDash::Solid, rho * std::cos(a1), rho * std::sin(a1), rho * std::cos(a2),
                            rho * std::sin(a2), -1);
                }
            else
                addellipse(g, 0, grey, TStrokeDash::Solid, 0, true, 0, 0, rho, rho, 2 * M_PI, true);
            // The value is written slightly below the horizontal spoke, for straight and round
            // rings alike.
            addtextcenter(g, 1, black, formatg(rho, 15), true, rho, -vmax / 16);
        }
    // The limits lie beyond the spoke ends at 1.2 vmax to make room for the names, with more space
    // sideways, where the text runs.
    g->xscalestart = -1.4 * vmax;
    g->xscaleend = 1.4 * vmax;
    g->yscalestart = -1.3 * vmax;
    g->yscaleend = 1.3 * vmax;
    PaintBox1->showplot();
}
