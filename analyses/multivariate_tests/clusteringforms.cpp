/*
 * Enters the three clustering window classes in the form registry, so that one call makes them all
 * known.
 */
#include "analyses/multivariate_tests/clusteringforms.h"

#include "analyses/multivariate_tests/clusterUnit.h"
#include "analyses/multivariate_tests/kmeansUnit.h"
#include "analyses/multivariate_tests/neighjoinUnit.h"
#include "app/formregistry.h"

void registerclusteringforms() {
    registerformclass<TclusterForm>();
    registerformclass<TneighjoinForm>();
    registerformclass<TkmeansForm>();
}
