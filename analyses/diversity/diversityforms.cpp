/*
 * Enters the ten window classes of the Diversity menu in the form registry, with one
 * registerformclass call for each; the class is passed as a template argument, so a further window
 * needs the include of its header above as well as its own line in the function.
 */
#include "analyses/diversity/diversityforms.h"

#include "analyses/diversity/betadivUnit.h"
#include "analyses/diversity/distinctUnit.h"
#include "analyses/diversity/divcompareUnit.h"
#include "analyses/diversity/divfamilyUnit.h"
#include "analyses/diversity/divttestUnit.h"
#include "analyses/diversity/diversityUnit.h"
#include "analyses/diversity/quadratUnit.h"
#include "analyses/diversity/rarefactUnit.h"
#include "analyses/diversity/samprarefactUnit.h"
#include "analyses/diversity/sheUnit.h"
#include "app/formregistry.h"

// The windows of the Diversity menu; each new one is added here.
void registerdiversityforms() {
    registerformclass<TdiversityForm>();
    registerformclass<TdivcompareForm>();
    registerformclass<TdivttestForm>();
    registerformclass<TdivfamilyForm>();
    registerformclass<TrarefactForm>();
    registerformclass<TsamprarefactForm>();
    registerformclass<TdistinctForm>();
    registerformclass<TquadratForm>();
    registerformclass<TbetadivForm>();
    registerformclass<TsheForm>();
}
