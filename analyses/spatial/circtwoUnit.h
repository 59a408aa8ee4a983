// The window "Circular analysis, two samples": mean directions and resultant lengths of two angle
// columns, the Watson-Williams test for equal means and the Mardia-Watson-Wheeler test for equal
// distributions.
#pragma once

#include "analyses/spatial/circpairform.h"
#include "numlib/types.h"

class TcirctwoForm : public TcircpairForm {
    Q_OBJECT
public:
    explicit TcirctwoForm(QWidget* owner);

    void execute();
    void compute() override;

    TresultText* circtwo_HTMLText = nullptr;
    TarrayD vec1, vec2; // 1..n1, 1..n2: the present values of each column
    int n1 = 0, n2 = 0;
};
