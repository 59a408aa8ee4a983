#include "plots/plotforms.h"

#include "app/formregistry.h"
#include "plots/boxplotUnit.h"
#include "plots/graphXYerrorUnit.h"
#include "plots/graphformUnit.h"
#include "plots/graphxyUnit.h"
#include "plots/histogramUnit.h"
#include "plots/normprobUnit.h"
#include "plots/paramsurfaceUnit.h"
#include "plots/percentilesUnit.h"
#include "plots/piechartUnit.h"
#include "plots/plot3dUnit.h"
#include "plots/stackedchartUnit.h"
#include "plots/surfaceUnit.h"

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
    registerformclass<Tplot3dForm>();
    registerformclass<TsurfaceForm>();
    registerformclass<TparamsurfaceForm>();
}
