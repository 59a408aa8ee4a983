#pragma once

// Registers the Mantel test, SIMPER, similarity matrix and genetic sequence statistics windows.
void registerdistanceforms();
