/*
 * Registers the TlinmodForm window class with the application's form registry.
 */
#include "analyses/model/linfitforms.h"

#include "analyses/model/linmodUnit.h"
#include "app/formregistry.h"

void registerlinfitforms() { registerformclass<TlinmodForm>(); }
