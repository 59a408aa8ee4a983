// Registers the stratigraphy windows, so that their menu items are enabled.
#pragma once

void registerstratigraphyforms();
