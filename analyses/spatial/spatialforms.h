// Registers the directional and spatial windows, so that their menu items are enabled.
#pragma once

void registerspatialforms();
