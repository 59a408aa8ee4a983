// The numerical library: include this to reach every routine at once.
#pragma once

#include "numlib/eigen.h"
#include "numlib/fft.h"
#include "numlib/geometry.h"
#include "numlib/linalg.h"
#include "numlib/messages.h"
#include "numlib/multitaper.h"
#include "numlib/outlines.h"
#include "numlib/records.h"
#include "numlib/svd.h"
#include "numlib/types.h"
#include "numlib/varimax.h"
