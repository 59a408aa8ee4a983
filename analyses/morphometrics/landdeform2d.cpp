#include "analyses/morphometrics/landdeform2d.h"

#include "analyses/morphometrics/landlinks.h"
#include "app/graphpane.h"
#include "app/mainUnit.h"
#include "graphics/graphlines.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "graphics/graphtps.h"
#include "numlib/thinplate.h"

void drawland2ddeform(TgraphPane* pane, const std::vector<TarrayD>& source, const std::vector<TarrayD>& target, int k,
                      const Tland2ddeform& options, bool first, Tlandgridrect& rect) {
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
    if (first) {
        // The grid keeps the rectangle of this drawing while the score changes (recorded also when
        // the grid is off, so that a grid switched on later has it).
        autoscale(grc, true, true);
        rect.xstart = grc->xscalestart;
        rect.ystart = grc->yscalestart;
        rect.xend = grc->xscaleend;
        rect.yend = grc->yscaleend;
    }
    // A spline needs three landmarks; with fewer the grid is left out rather than failing.
    if (options.grid && k >= 3) {
        Tthinplate spline;
        if (tpssolve(source[0], source[1], target[0], target[1], k, spline))
            addtpsgrid(grc, spline, options.jacobi, rect.xstart, rect.ystart, rect.xend, rect.yend, options.gridlines);
    }
    if (options.vectors)
        for (int j = 1; j <= k; ++j)
            addline(grc, 1, options.vectorcolor, TStrokeDash::Solid, source[0][j], source[1][j], target[0][j],
                    target[1][j], options.vectorwidth);
    autoscale(grc, true, true);
    pane->showplot();
}
