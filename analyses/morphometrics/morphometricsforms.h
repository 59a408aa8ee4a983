// Registers the morphometrics windows, so that their menu items are enabled.
#pragma once

void registermorphometricsforms();
