// Registers the window of the bivariate linear fit (Model > Linear > "Bivariate").
#pragma once

void registerlinfitforms();
