// The window "Canonical Correspondence": sites ordinated by their species counts under the
// constraint of environmental variables, the triplot in either scaling, the score and eigenvalue
// tables, and the permutation test of the eigenvalues and of their sum on demand.
#pragma once

#include "analyses/ordination/cca.h"
#include "analyses/ordination/constrainedform.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TresultGrid;

class TccaForm : public TconstrainedForm {
    Q_OBJECT
public:
    explicit TccaForm(QWidget* owner);

    // The permutation test on the results of the last computation ("Compute" of its tab).
    void permutation();
    void fillgrid2();
    void fillgrid3();

    cca::Tccaresult res;
    cca::Tccapermutation perm;

    TresultGrid* TMSFMXGrid3 = nullptr;
    QLineEdit* permEdit = nullptr;
    QPushButton* permButton = nullptr;
    QLabel* traceLabel = nullptr;
    QLabel* tracepLabel = nullptr;

protected:
    int axescount(const constrained::Tcounts& c) const override;
    void compute() override;
    void fillgrid1() override;
    double speciescoord(int j, int k) const override;
    int siterows() const override;
    double sitecoord(int i, int k) const override;
    double arrowcoord(int a, int k) const override;
};
