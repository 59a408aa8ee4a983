/*
 * Registers six form classes by type through the form registry, while the chart form is set up by
 * its own install function. The forms' headers are needed here because the template calls name the
 * classes.
 */
#include "analyses/stratigraphy/stratigraphyforms.h"

#include "analyses/stratigraphy/conopUnit.h"
#include "analyses/stratigraphy/rangeconfUnit.h"
#include "analyses/stratigraphy/rangefreeUnit.h"
#include "analyses/stratigraphy/rankingUnit.h"
#include "analyses/stratigraphy/stratchartUnit.h"
#include "analyses/stratigraphy/uacontdetailUnit.h"
#include "analyses/stratigraphy/unitaryUnit.h"
#include "app/formregistry.h"

void registerstratigraphyforms() {
    registerformclass<TconopForm>();
    registerformclass<TrangeconfForm>();
    registerformclass<TrangefreeForm>();
    registerformclass<TrankingForm>();
    registerformclass<TuacontdetailForm>();
    registerformclass<TunitaryForm>();
    installstratchartform();
}
