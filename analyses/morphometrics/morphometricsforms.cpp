#include "analyses/morphometrics/morphometricsforms.h"

#include "analyses/morphometrics/efacacUnit.h"
#include "analyses/morphometrics/efacoeffUnit.h"
#include "analyses/morphometrics/efapcaUnit.h"
#include "analyses/morphometrics/hangleUnit.h"
#include "analyses/morphometrics/landTPSUnit.h"
#include "analyses/morphometrics/landlink3dUnit.h"
#include "analyses/morphometrics/landpcaUnit.h"
#include "app/formregistry.h"

void registermorphometricsforms() {
    registerformclass<TefacacForm>();
    registerformclass<TefacoeffForm>();
    registerformclass<TefapcaForm>();
    registerformclass<ThangleForm>();
    registerformclass<TlandpcaForm>();
    registerformclass<TlandTPSForm>();
    registerlandlinkform();
}
