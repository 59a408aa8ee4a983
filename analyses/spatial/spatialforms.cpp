#include "analyses/spatial/spatialforms.h"

#include "analyses/spatial/circcorrUnit.h"
#include "analyses/spatial/circoneUnit.h"
#include "analyses/spatial/circtwoUnit.h"
#include "analyses/spatial/coordtransUnit.h"
#include "analyses/spatial/griddingUnit.h"
#include "analyses/spatial/spatautocorrUnit.h"
#include "analyses/spatial/sphericalUnit.h"
#include "app/formregistry.h"

// The windows of the Geometry menu; each new one is added here.
void registerspatialforms() {
    registerformclass<TcirconeForm>();
    registerformclass<TcirctwoForm>();
    registerformclass<TcirccorrForm>();
    registerformclass<TsphericalForm>();
    registerformclass<TcoordtransForm>();
    registerformclass<TspatautocorrForm>();
    registerformclass<TgriddingForm>();
}
