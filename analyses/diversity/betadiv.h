// Presence-absence indices of beta diversity over a sequence of samples: Whittaker, Harrison,
// Cody, Routledge, Wilson-Shmida, Mourelle, Harrison 2 and Williams.
#pragma once

#include "numlib/types.h"

inline constexpr int betaindices = 8;

// The eight indices (in the order above) over the samples cols[0 .. K-1] (column numbers of arr, in
// sequence order) of the taxa in rows 1 .. N; an entry above 0 is a presence. Without any presence
// every index is undefined (not a number).
void betadiversity(const TarrayDD& arr, int N, const TarrayI& cols, double (&index)[betaindices]);
