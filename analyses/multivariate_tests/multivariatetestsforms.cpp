#include "analyses/multivariate_tests/multivariatetestsforms.h"

#include "analyses/multivariate_tests/boxmUnit.h"
#include "analyses/multivariate_tests/manovaUnit.h"
#include "analyses/multivariate_tests/multinormUnit.h"
#include "analyses/multivariate_tests/pairhotelUnit.h"
#include "app/formregistry.h"

void registermultivariatetestsforms() {
    registerformclass<TmultinormForm>();
    registerformclass<TboxmForm>();
    registerformclass<TmanovaForm>();
    registerformclass<TpairhotelForm>();
}
