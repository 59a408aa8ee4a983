#include "analyses/ordination/ordinationforms.h"

#include "analyses/ordination/ccaUnit.h"
#include "analyses/ordination/detrendUnit.h"
#include "analyses/ordination/pcaUnit.h"
#include "analyses/ordination/rdaUnit.h"
#include "app/formregistry.h"

void registerordinationforms() {
    registerformclass<TpcaForm>();
    registerformclass<TccaForm>();
    registerformclass<TrdaForm>();
    registerformclass<TdetrendForm>();
}
