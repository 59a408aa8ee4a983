// Registers the windows of the spatial library (coordinates and maps).
#pragma once

void registerspatialforms();
