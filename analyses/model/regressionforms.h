// The windows of the Model menu besides the bivariate linear fit: multiple, multivariate and
// multivariate multiple linear regression, the polynomial, nonlinear and sinusoid fits, the
// generalized linear model, smoothing, change points, abundance models, species packing, mixture
// analysis and the spiral fit.
#pragma once

// Registers the window classes so that their menu items open them.
void registerregressionforms();
