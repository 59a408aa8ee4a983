// The help window lives with the other shared services in the platform layer.
#pragma once

#include "platform/helpwindow.h"
