#include "analyses/timeseries/timeseriesforms.h"

#include "analyses/timeseries/insolationUnit.h"
#include "analyses/timeseries/timetransUnit.h"
#include "app/formregistry.h"

void registertimeseriesforms() {
    registerformclass<TinsolationForm>();
    registerformclass<TtimetransForm>();
}
