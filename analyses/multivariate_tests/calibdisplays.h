// The result displays shared by the calibration windows (modern analog technique and WA-PLS): the
// plot of observed against reconstructed values and the two result grids.
#pragma once

#include "numlib/records.h"
#include "numlib/types.h"

class QLabel;
class TgraphPane;
class TresultGrid;

struct Tcalibplotoptions {
    bool labels = false, ellipses = false, hulls = false;
};

// Observed (x axis, titled with the name of the block's first column) against reconstructed
// ("Reconstructed") values of the modern rows 1..nmod of arr, with the 1:1 line over the observed
// range, each row's symbol and colour, the row names and the first group column's ellipses and
// hulls. A series without spread shows "Zero variance on X" (or "on Y") and leaves the plot empty;
// otherwise Pearson's r of the two goes to r2Label.
void calibplot(TgraphPane* pane, const Tmyarray& arr, const TarrayD& observed, const TarrayD& reconstructed, int nmod,
               const Tcalibplotoptions& options, QLabel* r2Label);
// "Reconstructions": per downcore row (arr rows nmod + 1 ..) its name and reconstruction.
void fillrecon(TresultGrid* grid, const Tmyarray& arr, int nmod, const TarrayD& reconstructed, int npal);
// "Cross validation": per modern row its name, observed value, cross-validated reconstruction and
// their difference.
void fillcrossval(TresultGrid* grid, const Tmyarray& arr, const TarrayD& observed, const TarrayD& crossval, int nmod);
