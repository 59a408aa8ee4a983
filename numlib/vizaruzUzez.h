// The numerical library: include this to reach every routine at once.
#pragma once

#include "numlib/messages.h"
#include "numlib/records.h"
#include "numlib/types.h"
