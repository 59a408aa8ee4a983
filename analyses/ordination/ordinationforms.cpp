/*
 * Hands each of the eight ordination window classes to the form registry, one registerformclass
 * call per class. The unit headers are included to supply those classes, so a new window needs
 * both its include and its call here.
 */
#include "analyses/ordination/ordinationforms.h"

#include "analyses/ordination/PLSunit.h"
#include "analyses/ordination/cabfacUnit.h"
#include "analyses/ordination/cabreconUnit.h"
#include "analyses/ordination/ccaUnit.h"
#include "analyses/ordination/detrendUnit.h"
#include "analyses/ordination/discrimUnit.h"
#include "analyses/ordination/pcaUnit.h"
#include "analyses/ordination/rdaUnit.h"
#include "app/formregistry.h"

void registerordinationforms() {
    registerformclass<TpcaForm>();
    registerformclass<TccaForm>();
    registerformclass<TrdaForm>();
    registerformclass<TdetrendForm>();
    registerformclass<TdiscrimForm>();
    registerformclass<TplsForm>();
    registerformclass<TcabfacForm>();
    registerformclass<TcabreconForm>();
}
