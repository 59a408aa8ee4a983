/*
 * Enters the morphometrics window classes in the form registry, eleven through the class template
 * and the link window through its own registration function. A new window has to be added here by
 * hand, with its header and one call, because nothing in this code looks for form classes by
 * itself.
 */
#include "analyses/morphometrics/morphometricsforms.h"

#include "analyses/morphometrics/efacacUnit.h"
#include "analyses/morphometrics/efacoeffUnit.h"
#include "analyses/morphometrics/efapcaUnit.h"
#include "analyses/morphometrics/hangleUnit.h"
#include "analyses/morphometrics/landTPSUnit.h"
#include "analyses/morphometrics/landcacUnit.h"
#include "analyses/morphometrics/landlink3dUnit.h"
#include "analyses/morphometrics/landpcaUnit.h"
#include "analyses/morphometrics/landregUnit.h"
#include "app/formregistry.h"

void registermorphometricsforms() {
    registerformclass<TefacacForm>();
    registerformclass<TefacoeffForm>();
    registerformclass<TefapcaForm>();
    registerformclass<ThangleForm>();
    registerformclass<TlandpcaForm>();
    registerformclass<Tlandpca3dForm>();
    registerformclass<TlandTPSForm>();
    registerformclass<TlandlinregForm>();
    registerformclass<Tlandlinreg3dForm>();
    registerformclass<Tland2dCACForm>();
    registerformclass<Tlandmark3dCACForm>();
    registerlandlinkform();
}
