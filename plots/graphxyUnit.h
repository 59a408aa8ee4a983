// The window "XY graph": the selected columns in pairs (x, y) as points, lines and silhouettes, with
// group overlays, spanning trees, labels and the van Krevelen field lines.
#pragma once

#include "app/plotform.h"

class TgraphxyForm : public TplotForm {
    Q_OBJECT
public:
    explicit TgraphxyForm(QWidget* owner);
    void execute();
    void columnsplot() override;

    QCheckBox* pointsCheck = nullptr;
    QCheckBox* lineCheck = nullptr;
    QCheckBox* silhouetteCheck = nullptr;
    QCheckBox* logCheck = nullptr;
    QCheckBox* avgCheck = nullptr;
    QCheckBox* ellipseCheck = nullptr;
    QCheckBox* convexCheck = nullptr;
    QCheckBox* mstCheck = nullptr;
    QCheckBox* labelsCheck = nullptr;
    QCheckBox* grouplabelsCheck = nullptr;
    QCheckBox* vankrevelenCheck = nullptr;
    QCheckBox* flipCheck = nullptr;
    QCheckBox* columnCheck = nullptr;
    TcolumnsP columns;
    int N2 = 0;
};

// The overlays both XY windows draw for one series of n rows: labels (drawn while labels is on),
// convex hulls and ellipses of the groups (one group in the series colour when grouped, otherwise
// the first group column in the rows' colours), the spanning tree and the group labels.
struct Txyoverlays {
    bool labels, hulls, ellipses, mst, grouplabels, grouped, flip;
};
void addxyoverlays(grcontext* g, const Tcolumns& columns, const TarrayD& x, const TarrayD& y, TAlphaColor colour,
                   const Txyoverlays& o);
