#include "analyses/morphometrics/morphometricsforms.h"

#include "analyses/morphometrics/hangleUnit.h"
#include "app/formregistry.h"

void registermorphometricsforms() { registerformclass<ThangleForm>(); }
