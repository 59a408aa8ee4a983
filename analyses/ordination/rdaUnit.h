// The window "Redundancy analysis": responses regressed on explanatory variables, the canonical and
// residual axes, the triplot with fitted or plain site scores, and the overall permutation test.
#pragma once

#include "analyses/ordination/constrainedform.h"
#include "analyses/ordination/rda.h"

class QCheckBox;
class QDoubleSpinBox;
class TresultText;

class TrdaForm : public TconstrainedForm {
    Q_OBJECT
public:
    explicit TrdaForm(QWidget* owner);

    void fillgrid2();

    rda::Trdaresult res;

    QDoubleSpinBox* colSpin = nullptr;
    QCheckBox* fittedCheck = nullptr;
    TresultText* TMSFMXHTMLText1 = nullptr;

protected:
    int axescount(const constrained::Tcounts& c) const override;
    void compute() override;
    void fillgrid1() override;
    double speciescoord(int j, int k) const override;
    int siterows() const override;
    double sitecoord(int i, int k) const override;
    double arrowcoord(int a, int k) const override;
};
