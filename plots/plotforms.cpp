/*
 * Hands the plot window classes to the form registry, one registerformclass instantiation per
 * class, all in a single call of registerplotforms. The class is passed purely as a template
 * argument, so no window is created here and nothing is kept between calls.
 */
#include "plots/plotforms.h"

#include "app/formregistry.h"
#include "plots/boxplotUnit.h"
#include "plots/bubbleplotUnit.h"
#include "plots/graphXYerrorUnit.h"
#include "plots/graphformUnit.h"
#include "plots/graphxyUnit.h"
#include "plots/histogramUnit.h"
#include "plots/matrixplotUnit.h"
#include "plots/mosaicUnit.h"
#include "plots/networkUnit.h"
#include "plots/normprobUnit.h"
#include "plots/paramsurfaceUnit.h"
#include "plots/percentilesUnit.h"
#include "plots/piechartUnit.h"
#include "plots/plot3dUnit.h"
#include "plots/polarplotUnit.h"
#include "plots/radarUnit.h"
#include "plots/stackedchartUnit.h"
#include "plots/surfaceUnit.h"
#include "plots/ternaryUnit.h"

// A new plot window needs two edits in step: its header among the includes, so that the class is
// declared here, and its own line in this list.
void registerplotforms() {
    registerformclass<TgraphForm>();
    registerformclass<TgraphxyForm>();
    registerformclass<TgraphXYerrorForm>();
    registerformclass<ThistogramForm>();
    registerformclass<TboxplotForm>();
    registerformclass<TpiechartForm>();
    registerformclass<TstackedchartForm>();
    registerformclass<TpercentilesForm>();
    registerformclass<TnormprobForm>();
    registerformclass<TpolarplotForm>();
    registerformclass<TternaryForm>();
    registerformclass<TbubbleplotForm>();
    registerformclass<TmatrixplotForm>();
    registerformclass<TmosaicForm>();
    registerformclass<TradarForm>();
    registerformclass<TnetworkForm>();
    registerformclass<Tplot3dForm>();
    registerformclass<TsurfaceForm>();
    registerformclass<TparamsurfaceForm>();
}
