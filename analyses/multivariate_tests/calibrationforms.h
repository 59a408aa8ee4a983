// Registers the calibration windows of the Multivariate menu.
#pragma once

void registercalibrationforms();
