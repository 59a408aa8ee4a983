// The window "EFA PCA": the principal components of the normalised elliptic Fourier coefficients
// of closed outlines (one per selected row, x, y pairs), plain, within or between groups, with
// bootstrap limits of the explained variance. The analysis runs on "Compute" on the user-interface
// thread under the window's busy state; its results are built apart and replace the shown ones only
// when complete.
#pragma once

#include "analyses/morphometrics/efacomponents.h"
#include "analyses/ordination/pca.h"
#include "analyses/ordination/pcaresample.h"

class QLineEdit;

class TefapcaForm : public TefacomponentsForm {
    Q_OBJECT
public:
    explicit TefapcaForm(QWidget* owner);

    void recompute() override;
    void fillscoretable() override;
    void filloadtable() override;
    void columnsplot1() override;
    void columnsplot2() override;
    void columnsplot3() override;

    int bootn = 0, ng = 0;
    pca::Tpcaresult res;          // the centred coefficients (arr), their means (the mean outline), d, V
    pca::Tbootstraplimits limits; // empty unless the bootstrap of the shown results ran to its end

    QComboBox* groupsCombo = nullptr;
    QLineEdit* bootEdit = nullptr;

protected:
    void datataken() override;

private:
    bool hasresults() const { return numcomp > 0; }
    Tpcalabels shown;
};
