// The window "Reconstruction from CABFAC": applies a saved CABFAC transfer function to the selected
// samples (the species columns of the transfer function, in its order) and shows one reconstructed
// value of the environmental variable per row.
#pragma once

#include "app/analysisform.h"

class TresultGrid;

class TcabreconForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TcabreconForm(QWidget* owner);

    // Reads the selection, asks for the file, computes and shows the table.
    void execute();

    TresultGrid* stringGrid1 = nullptr;
};
