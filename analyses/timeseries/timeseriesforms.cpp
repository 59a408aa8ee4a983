/*
 * Connects the time-series windows with the form registry, one registration per window class. Each
 * class is named as a template argument, so its header has to be included here: a new window needs
 * both an include and a call. Shared base classes such as TspectraltaskForm are left out, being
 * abstract and not windows to open by themselves.
 */
#include "analyses/timeseries/timeseriesforms.h"

#include "analyses/timeseries/armaUnit.h"
#include "analyses/timeseries/autoassocUnit.h"
#include "analyses/timeseries/autocorrUnit.h"
#include "analyses/timeseries/crosscorrUnit.h"
#include "analyses/timeseries/mannkendallUnit.h"
#include "analyses/timeseries/mantelcorrUnit.h"
#include "analyses/timeseries/markovUnit.h"
#include "analyses/timeseries/pointeventsUnit.h"
#include "analyses/timeseries/pointspectrumUnit.h"
#include "analyses/timeseries/runsUnit.h"
#include "analyses/timeseries/filterUnit.h"
#include "analyses/timeseries/insolationUnit.h"
#include "analyses/timeseries/multitaperUnit.h"
#include "analyses/timeseries/redfitUnit.h"
#include "analyses/timeseries/smoothUnit.h"
#include "analyses/timeseries/spectralUnit.h"
#include "analyses/timeseries/stftUnit.h"
#include "analyses/timeseries/timetransUnit.h"
#include "analyses/timeseries/walshUnit.h"
#include "analyses/timeseries/waveletUnequalUnit.h"
#include "analyses/timeseries/waveletUnit.h"
#include "app/formregistry.h"

// Has to run before a menu item can open one of these windows. The calls take no arguments and
// return nothing that is used here, so none relies on the result of another.
void registertimeseriesforms() {
    registerformclass<TinsolationForm>();
    registerformclass<TtimetransForm>();
    registerformclass<TarmaForm>();
    registerformclass<TsmoothForm>();
    registerformclass<TfilterForm>();
    registerformclass<TautocorrForm>();
    registerformclass<TautoassocForm>();
    registerformclass<TcrosscorrForm>();
    registerformclass<TmantelcorrForm>();
    registerformclass<TrunsForm>();
    registerformclass<TmannkendallForm>();
    registerformclass<TpointeventsForm>();
    registerformclass<TmarkovForm>();
    registerformclass<TspectralForm>();
    registerformclass<TredfitForm>();
    registerformclass<TmultitaperForm>();
    registerformclass<TwalshForm>();
    registerformclass<TwaveletForm>();
    registerformclass<TstftForm>();
    registerformclass<TwaveletUnequalForm>();
    registerformclass<TpointspectrumForm>();
}
