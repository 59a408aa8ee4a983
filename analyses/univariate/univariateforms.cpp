/*
 * Hands the window classes of the univariate analyses to the form registry, one call for each
 * class, all from a single function.
 */
#include "analyses/univariate/univariateforms.h"

#include "analyses/univariate/ANOVAUnit.h"
#include "analyses/univariate/FandtUnit.h"
#include "analyses/univariate/ancovaUnit.h"
#include "analyses/univariate/combineErrorsUnit.h"
#include "analyses/univariate/contingencyUnit.h"
#include "analyses/univariate/correlationUnit.h"
#include "analyses/univariate/countratioUnit.h"
#include "analyses/univariate/intraclassUnit.h"
#include "analyses/univariate/normalityUnit.h"
#include "analyses/univariate/onesampleUnit.h"
#include "analyses/univariate/onewayRepmeasUnit.h"
#include "analyses/univariate/proportionforms.h"
#include "analyses/univariate/survivalUnit.h"
#include "analyses/univariate/twosampleUnit.h"
#include "analyses/univariate/twosamplepairedUnit.h"
#include "analyses/univariate/twowayANOVAUnit.h"
#include "analyses/univariate/twowaynorepUnit.h"
#include "analyses/univariate/twowayrepmeasUnit.h"
#include "analyses/univariate/unisummaryUnit.h"
#include "app/formregistry.h"

// Registration happens only when this function runs; nothing here registers itself at program
// start. A new window needs both the include of its header, so that its class is known, and a line
// in this list.
void registerunivariateforms() {
    registerformclass<TunisummaryForm>();
    registerformclass<TonesampleForm>();
    registerformclass<TnormalityForm>();
    registerformclass<TtwosampleForm>();
    registerformclass<TtwosamplepairedForm>();
    registerformclass<TFandtForm>();
    registerformclass<TtwowayANOVAForm>();
    registerformclass<TtwowaynorepForm>();
    registerformclass<TtwowayrepmeasForm>();
    registerformclass<TancovaForm>();
    registerformclass<TintraclassForm>();
    registerformclass<TANOVAForm>();
    registerformclass<TonewayrepmeasForm>();
    registerformclass<TcontingencyForm>();
    // A class need not have a header of its own: the list names 22 classes, while 19 window
    // headers are included.
    registerformclass<TmantelcochranForm>();
    registerformclass<TriskoddsForm>();
    registerformclass<TproportionForm>();
    registerformclass<TmultiplepropForm>();
    registerformclass<TcorrelationForm>();
    registerformclass<TsurvivalForm>();
    registerformclass<TcountratioForm>();
    registerformclass<TcombineErrorsForm>();
}
