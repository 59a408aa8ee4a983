#include "analyses/morphometrics/morphometricsforms.h"

#include "analyses/morphometrics/efacoeffUnit.h"
#include "analyses/morphometrics/hangleUnit.h"
#include "analyses/morphometrics/landTPSUnit.h"
#include "analyses/morphometrics/landlink3dUnit.h"
#include "analyses/morphometrics/landpcaUnit.h"
#include "app/formregistry.h"

void registermorphometricsforms() {
    registerformclass<TefacoeffForm>();
    registerformclass<ThangleForm>();
    registerformclass<TlandpcaForm>();
    registerformclass<TlandTPSForm>();
    registerlandlinkform();
}
