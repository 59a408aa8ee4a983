// Registers the directional and spatial windows (circular and spherical statistics, coordinates and
// maps), so that their menu items are enabled.
#pragma once

void registerspatialforms();
