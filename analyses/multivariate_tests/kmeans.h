// K-means clustering of the rows of a matrix with random starting centres drawn by the platform
// generator and Euclidean distance (Lloyd's iterations until no item changes its cluster).
//
// Starting centres, for e = 1..nc in turn: an item f = platformrandomint(n) + 1 is drawn, again
// while its distance to the nearest of the nc centres (those not chosen yet being zero vectors) is
// 0. Each iteration assigns every item to the nearest centre (squared distances; the lowest cluster
// number wins ties) and moves each centre to the mean of its items; a centre left without items
// stays where it is.
#pragma once

#include "numlib/types.h"

// True when the rows 1..n of items (columns 1..d, no missing cells) hold at least nc distinct rows
// that are not the zero vector, so that the starting centres can be drawn.
bool kmeansdrawable(const TarrayDD& items, int n, int d, int nc);

// The starting centres C[1..nc][1..d] drawn with the platform generator.
TarrayDD kmeansstart(const TarrayDD& items, int n, int d, int nc);
// Lloyd's iterations from the centres C (moved to the final means); the cluster of each row in s.
void kmeanslloyd(const TarrayDD& items, int n, int d, int nc, TarrayDD& C, TarrayI& s);
// The cluster (1..nc) of each row in s[1..n]. items is rows 1..n, columns 1..d without missing cells;
// call only when kmeansdrawable holds.
void kmeans(const TarrayDD& items, int n, int d, int nc, TarrayI& s);
