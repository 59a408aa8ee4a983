/*
 * Enters the window classes of the circular, spherical and spatial analyses in the form registry,
 * one call for each class, so the program can offer them once registerspatialforms has run.
 */
#include "analyses/spatial/spatialforms.h"

#include "analyses/spatial/circcorrUnit.h"
#include "analyses/spatial/circoneUnit.h"
#include "analyses/spatial/circtwoUnit.h"
#include "analyses/spatial/coordtransUnit.h"
#include "analyses/spatial/corrlengthUnit.h"
#include "analyses/spatial/griddingUnit.h"
#include "analyses/spatial/kerneldens2dUnit.h"
#include "analyses/spatial/neighbourUnit.h"
#include "analyses/spatial/pointalignUnit.h"
#include "analyses/spatial/quadratcountUnit.h"
#include "analyses/spatial/ripleyUnit.h"
#include "analyses/spatial/spatautocorrUnit.h"
#include "analyses/spatial/sphericalUnit.h"
#include "app/formregistry.h"

// The windows of the Geometry menu; each new one is added here.
void registerspatialforms() {
    // The class is given only as a template argument, so a new window needs both its header
    // included above and a line here.
    registerformclass<TcirconeForm>();
    registerformclass<TcirctwoForm>();
    registerformclass<TcirccorrForm>();
    registerformclass<TsphericalForm>();
    registerformclass<TcoordtransForm>();
    registerformclass<TneighbourForm>();
    registerformclass<TripleyForm>();
    registerformclass<TcorrlengthForm>();
    // No header above carries this class's name; its declaration arrives through one of the other
    // window headers.
    registerformclass<TmstForm>();
    registerformclass<Tkerneldens2dForm>();
    registerformclass<TpointalignForm>();
    registerformclass<TquadratcountForm>();
    registerformclass<TspatautocorrForm>();
    registerformclass<TgriddingForm>();
}
