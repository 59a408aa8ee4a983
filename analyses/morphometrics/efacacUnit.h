// The window "EFA Common Allometric Component": the common allometric component (the direction of
// the pooled within-group regression of the normalised elliptic Fourier coefficients on log size)
// and the residual shape components of closed outlines (one per selected row, x, y pairs). The
// computation is the shared CAC module (cac.h) applied to the coefficients; it runs on "Compute"
// under the window's busy state, and its results replace the shown ones only when complete.
#pragma once

#include "analyses/morphometrics/cac.h"
#include "analyses/morphometrics/efacomponents.h"
#include "analyses/ordination/ordinationrows.h"

class QLabel;
class QLineEdit;

class TefacacForm : public TefacomponentsForm {
    Q_OBJECT
public:
    explicit TefacacForm(QWidget* owner);

    void recompute() override;
    void fillscoretable() override;
    void filloadtable() override;
    void columnsplot1() override;
    void columnsplot2() override;
    void columnsplot3() override;

    // The analysis is running: Compute and the component lists' changes do nothing.
    bool computing = false;
    TarrayD sizevec;     // [1..M] of the results shown: the size of each outline
    cac::Tcacresult res; // meanshape, the centred coefficients (landcenter), a, d, V

    QLabel* bootLabel = nullptr;
    QLineEdit* bootEdit = nullptr;

private:
    bool hasresults() const { return numcomp > 0; }
    Trowattributes shown; // of the rows behind the results shown
};
