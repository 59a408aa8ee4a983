#include "analyses/spatial/spatialforms.h"

#include "analyses/spatial/coordtransUnit.h"
#include "app/formregistry.h"

void registerspatialforms() { registerformclass<TcoordtransForm>(); }
