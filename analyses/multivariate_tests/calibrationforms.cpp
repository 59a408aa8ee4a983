/*
 * Makes the form classes TmatForm and TwaPLSForm known to the form registry together.
 */
#include "analyses/multivariate_tests/calibrationforms.h"

#include "analyses/multivariate_tests/matUnit.h"
#include "analyses/multivariate_tests/waPLSUnit.h"
#include "app/formregistry.h"

void registercalibrationforms() {
    registerformclass<TmatForm>();
    registerformclass<TwaPLSForm>();
}
