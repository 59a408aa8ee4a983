#include "analyses/timeseries/timeseriesforms.h"

#include "analyses/timeseries/armaUnit.h"
#include "analyses/timeseries/filterUnit.h"
#include "analyses/timeseries/insolationUnit.h"
#include "analyses/timeseries/multitaperUnit.h"
#include "analyses/timeseries/redfitUnit.h"
#include "analyses/timeseries/smoothUnit.h"
#include "analyses/timeseries/spectralUnit.h"
#include "analyses/timeseries/timetransUnit.h"
#include "analyses/timeseries/walshUnit.h"
#include "app/formregistry.h"

void registertimeseriesforms() {
    registerformclass<TinsolationForm>();
    registerformclass<TtimetransForm>();
    registerformclass<TarmaForm>();
    registerformclass<TsmoothForm>();
    registerformclass<TfilterForm>();
    registerformclass<TspectralForm>();
    registerformclass<TredfitForm>();
    registerformclass<TmultitaperForm>();
    registerformclass<TwalshForm>();
}
