// The window "Kernel density map": the 2D kernel density of a point pattern on a grid of nodes over
// a square around the points (Gaussian, paraboloid, triangular or uniform kernel), computed in a
// background task when Compute is pressed, drawn as a colour map with optional contours, points,
// labels and group hulls, optionally cropped to the points' convex hull, and listed in a table.
#pragma once

#include "analyses/spatial/kerneldensity.h"
#include "analyses/spatial/pointforms.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

class Tkerneldens2dForm : public TpointtaskForm {
    Q_OBJECT
public:
    explicit Tkerneldens2dForm(QWidget* owner);
    // The task reads the window's fields: it ends before they go.
    ~Tkerneldens2dForm() override;

    void execute();
    // The start step: reads rows, columns, kernel and radius, then starts the task.
    void computeButtonClick();
    void filltable();
    void columnsplot() override;

    QComboBox* functionCombo = nullptr;
    QLineEdit* radiusEdit = nullptr;
    QSpinBox* columnNumberBox = nullptr;
    QSpinBox* rowNumberBox = nullptr;
    QCheckBox* dataCheck = nullptr;
    QCheckBox* labelsCheck = nullptr;
    QCheckBox* convexhullCheck = nullptr;
    QCheckBox* contourCheck = nullptr;
    QCheckBox* cropCheck = nullptr;

    bool computed = false;
    TcolumnsP columns;
    TarrayD arrx, arry;       // 1..arrM
    TarrayI arrrows;          // 1..arrM: each point's row in the selection
    TarrayD convexx, convexy; // hull vertices from 1
    TarrayDD grid;            // [1..rows][1..columns], row 1 the top
    int gridrows = 0, gridcols = 0;
    Tpointrect square;
    double radius = 0;
    int arrM = 0;

private:
    Tdensitykernel kernel = Tdensitykernel::Gaussian;
};
