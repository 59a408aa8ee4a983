/*
 * Registers each window class of the regression and model-fitting group with the form registry in
 * a single call.
 */
#include "analyses/model/regressionforms.h"

#include "analyses/model/abundanceUnit.h"
#include "analyses/model/changepointUnit.h"
#include "analyses/model/deboorUnit.h"
#include "analyses/model/glimUnit.h"
#include "analyses/model/linmultimultiUnit.h"
#include "analyses/model/linmultipleUnit.h"
#include "analyses/model/linmultivarUnit.h"
#include "analyses/model/loessUnit.h"
#include "analyses/model/logspiralUnit.h"
#include "analyses/model/mixtureUnit.h"
#include "analyses/model/nonlinearUnit.h"
#include "analyses/model/polynomialUnit.h"
#include "analyses/model/sinusoidalUnit.h"
#include "analyses/model/speciespackUnit.h"
#include "app/formregistry.h"

// The class is passed to the registry as a template argument and no window is constructed in this
// function, which is why the header of each window is included above. A new window of this group
// needs both its include and a line here, as nothing else in this function would make it known to
// the registry.
void registerregressionforms() {
    registerformclass<TlinmultipleForm>();
    registerformclass<TlinmultivarForm>();
    registerformclass<TlinmultimultiForm>();
    registerformclass<TpolynomialForm>();
    registerformclass<TnonlinearForm>();
    registerformclass<TsinusoidalForm>();
    registerformclass<TglimForm>();
    registerformclass<TdeboorForm>();
    registerformclass<TloessForm>();
    registerformclass<TchangepointForm>();
    registerformclass<TabundanceForm>();
    registerformclass<TspeciespackForm>();
    registerformclass<TmixtureForm>();
    registerformclass<TlogspiralForm>();
}
