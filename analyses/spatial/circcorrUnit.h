// The window "Circular correlation": the circular correlation coefficient of two angle columns,
// row by row, and the Jammalamadaka-SenGupta test of zero correlation.
#pragma once

#include "analyses/spatial/circpairform.h"
#include "numlib/types.h"

class TcirccorrForm : public TcircpairForm {
    Q_OBJECT
public:
    explicit TcirccorrForm(QWidget* owner);

    void execute();
    void compute() override;

    TresultText* circcorr_HTMLText = nullptr;
    TarrayD vec1, vec2; // 1..N: the rows where both values are present
    int N = 0;
};
