// The graphics engine: include this to reach every graph routine at once.
#pragma once

#include "graphics/colormap.h"
#include "graphics/graphaxes.h"
#include "graphics/graphcanvas.h"
#include "graphics/graphfile.h"
#include "graphics/graphformat.h"
#include "graphics/graphlines.h"
#include "graphics/graphmodel.h"
#include "graphics/graphrender.h"
#include "graphics/graphscale.h"
#include "graphics/graphsymbols.h"
#include "graphics/graphtext.h"
#include "graphics/graphticks.h"
#include "graphics/pdfellipse.h"
#include "numlib/fdist.h"
