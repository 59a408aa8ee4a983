// The regression windows of the Model menu: multiple, multivariate and multivariate multiple linear
// regression, the polynomial fit and the generalized linear model.
#pragma once

// Registers the window classes so that their menu items open them.
void registerregressionforms();
