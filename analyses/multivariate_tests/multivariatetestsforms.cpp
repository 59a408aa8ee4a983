/*
 * Enters the multivariate test windows in the form registry, with one templated call per class.
 * The class is given only as the template argument, so a further window needs its unit header
 * included above as well as its own call in the function. The neighbour joining window is not
 * among those entered here.
 */
#include "analyses/multivariate_tests/multivariatetestsforms.h"

#include "analyses/multivariate_tests/anosimUnit.h"
#include "analyses/multivariate_tests/boxmUnit.h"
#include "analyses/multivariate_tests/manovaUnit.h"
#include "analyses/multivariate_tests/multinormUnit.h"
#include "analyses/multivariate_tests/pairhotelUnit.h"
#include "analyses/multivariate_tests/permanovaUnit.h"
#include "analyses/multivariate_tests/twowayanosimNorepUnit.h"
#include "analyses/multivariate_tests/twowayanosimUnit.h"
#include "analyses/multivariate_tests/twowaypermanovaUnit.h"
#include "app/formregistry.h"

void registermultivariatetestsforms() {
    registerformclass<TmultinormForm>();
    registerformclass<TboxmForm>();
    registerformclass<TmanovaForm>();
    registerformclass<TpairhotelForm>();
    registerformclass<TanosimForm>();
    registerformclass<TpermanovaForm>();
    registerformclass<TtwowayanosimForm>();
    registerformclass<TtwowayanosimNorepForm>();
    registerformclass<TtwowaypermanovaForm>();
}
