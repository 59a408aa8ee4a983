// The window "Mantel correlogram": the rows as a multivariate sequence, the similarity of every
// pair of samples by a chosen index, and three views of it: the correlogram (mean similarity by
// lag), its cosine spectrum and the similarity scalogram.
#pragma once

#include "analyses/timeseries/correlogramform.h"

class TmantelcorrForm : public TcorrelogramForm {
    Q_OBJECT
public:
    explicit TmantelcorrForm(QWidget* owner);

    void execute();
    // Builds the similarity matrix of the chosen index and the three views; false (the views kept)
    // when the index cannot be computed (its message shown).
    bool compute();
    void columnsplot() override; // the correlogram
    void filltable();
    void computespec();
    void redrawspec();
    void specfilltable();
    void computearch();
    void redrawarch();

    TmyarrayP arr;
    int M = 0, N = 0;
    int errflag = 0;
    TarrayDD cmat, w2;
    TarrayD r, specy;
    double minsim = 0, maxsim = 0;

    QComboBox* corrCombo = nullptr;
    TgraphPane *PaintBox2 = nullptr, *PaintBox3 = nullptr;
    TresultGrid* TMSFMXGrid2 = nullptr;
};
