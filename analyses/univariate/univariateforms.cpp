#include "analyses/univariate/univariateforms.h"

#include "analyses/univariate/ANOVAUnit.h"
#include "analyses/univariate/FandtUnit.h"
#include "analyses/univariate/contingencyUnit.h"
#include "analyses/univariate/normalityUnit.h"
#include "analyses/univariate/onesampleUnit.h"
#include "analyses/univariate/onewayRepmeasUnit.h"
#include "analyses/univariate/proportionforms.h"
#include "analyses/univariate/twosampleUnit.h"
#include "analyses/univariate/twosamplepairedUnit.h"
#include "analyses/univariate/unisummaryUnit.h"
#include "app/formregistry.h"

void registerunivariateforms() {
    registerformclass<TunisummaryForm>();
    registerformclass<TonesampleForm>();
    registerformclass<TnormalityForm>();
    registerformclass<TtwosampleForm>();
    registerformclass<TtwosamplepairedForm>();
    registerformclass<TFandtForm>();
    registerformclass<TANOVAForm>();
    registerformclass<TonewayrepmeasForm>();
    registerformclass<TcontingencyForm>();
    registerformclass<TmantelcochranForm>();
    registerformclass<TriskoddsForm>();
    registerformclass<TproportionForm>();
    registerformclass<TmultiplepropForm>();
}
