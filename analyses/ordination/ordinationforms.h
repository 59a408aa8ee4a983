// Registers the ordination windows, so that their menu items are enabled.
#pragma once

void registerordinationforms();
