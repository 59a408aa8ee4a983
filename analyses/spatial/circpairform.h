// What the two circular windows of two angle columns share: a result text filling the window and
// the check box "Axial (orientations)" above the buttons, which recomputes from the data held.
#pragma once

#include "app/analysisform.h"

class QCheckBox;
class TresultText;

class TcircpairForm : public TanalysisForm {
    Q_OBJECT
public:
    TcircpairForm(QWidget* owner, const QString& caption, const QString& helppage);

    // Recomputes the statistics and the text from the data held (nothing before a run succeeded).
    virtual void compute() = 0;

    QCheckBox* orientationsCheck = nullptr;

protected:
    // Reads exactly two selected columns into columns; a refused selection shows its message and
    // leaves the data of a previous run in place.
    bool readtwocolumns(TcolumnsP& taken);

    TresultText* resulttext = nullptr;
    TcolumnsP columns;
};
