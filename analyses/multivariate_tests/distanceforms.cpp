/*
 * Groups the registration of four form classes in one function, so that its caller need not
 * include the header of each window.
 */
#include "analyses/multivariate_tests/distanceforms.h"

#include "analyses/multivariate_tests/genestatUnit.h"
#include "analyses/multivariate_tests/mantelUnit.h"
#include "analyses/multivariate_tests/similarityUnit.h"
#include "analyses/multivariate_tests/simperUnit.h"
#include "app/formregistry.h"

void registerdistanceforms() {
    registerformclass<TmantelForm>();
    registerformclass<TsimperForm>();
    registerformclass<TsimilarityForm>();
    registerformclass<TgenestatForm>();
}
