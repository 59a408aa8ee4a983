#include "analyses/ordination/ordinationforms.h"

#include "analyses/ordination/pcaUnit.h"
#include "app/formregistry.h"

void registerordinationforms() { registerformclass<TpcaForm>(); }
