// The time-series windows of this library.
#pragma once

// Registers the window classes so that their menu items open them.
void registertimeseriesforms();
