// The window "Ripley's K": Ripley's K of a point pattern with the isotropic edge correction at 100
// distances, and a 95% envelope from 400 random patterns in the study rectangle computed in a
// background task; K(d), L(d) or L(d) - d as a graph and all values in a table.
#pragma once

#include "analyses/spatial/pointforms.h"
#include "analyses/spatial/pointpattern.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class TripleyForm : public TpointtaskForm {
    Q_OBJECT
public:
    explicit TripleyForm(QWidget* owner);
    // The task reads the window's fields: it ends before they go.
    ~TripleyForm() override;

    void execute();
    // The start step: reads the area, computes K of the data and starts the envelope's task.
    void compute();
    void filltable();
    void columnsplot() override;

    QComboBox* plotCombo = nullptr;
    QComboBox* curveCombo = nullptr;
    QCheckBox* confCheck = nullptr;
    QLineEdit* areaEdit = nullptr;

    TcolumnsP columns;
    int N = 0;
    int BINS = 100;
    TarrayD vec1, vec2;           // 1..N
    TarrayD kd, dist, kdlo, kdhi; // 1..BINS
    Tpointrect rect;              // the study rectangle
    double A = 0;

private:
    // The task's buffers: K of every random pattern (rows 1..400).
    std::vector<TarrayD> simulated;
    int32_t seed = 1;
};
