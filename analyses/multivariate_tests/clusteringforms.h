// Registers the clustering windows (Multivariate > Clustering).
#pragma once

void registerclusteringforms();
