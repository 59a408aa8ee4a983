// The window "Point alignments": points whose neighbours within a search radius lie along a
// common axis (Rayleigh test on doubled angles), listed with the axis direction and drawn as
// short segments over the points.
#pragma once

#include "analyses/spatial/alignments.h"
#include "analyses/spatial/pointforms.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

class TpointalignForm : public TpointForm {
    Q_OBJECT
public:
    explicit TpointalignForm(QWidget* owner);

    void execute();
    // Reads radius and alpha and finds the alignments; false after an invalid value.
    bool compute();
    void filltable();
    void columnsplot() override;

    QLineEdit* alphaEdit = nullptr;
    QLineEdit* radiusEdit = nullptr;
    QCheckBox* dispersionCheck = nullptr;
    QPushButton* computeButton = nullptr;

    bool autoradius = false;
    TcolumnsP columns;
    TarrayD vec1, vec2; // 1..NP
    int NP = 0;
    Talignments found;
    double R = 0, alpha = 0.1;
    Tpointrect box; // bounding box of the points
};
