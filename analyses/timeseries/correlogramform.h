// What the correlogram windows (autocorrelation, cross correlation, autoassociation) share: a "Plot" tab with the
// correlogram and at its right "Plot style" ("Line", "Bars", "Points") and a check box, and a "Numbers" tab with the
// values. Changing the style or the check box redraws the last result only.
#pragma once

#include "analyses/univariate/taskform.h"
#include "graphics/graphmodel.h"
#include "numlib/records.h"

class QCheckBox;
class QComboBox;
class QTabWidget;
class QVBoxLayout;
class TresultGrid;

class TcorrelogramForm : public TtaskForm {
    Q_OBJECT
public:
    TcorrelogramForm(QWidget* owner, const QString& caption, const QString& helppage, const QString& checkcaption);

    virtual void columnsplot() = 0;

    TcolumnsP columns;
    QTabWidget* TabControl1 = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    QComboBox* plotCombo = nullptr;
    QCheckBox* confCheck = nullptr; // null when the window has no check box (caption "")
    TresultGrid* TMSFMXGrid1 = nullptr;

protected:
    // The option panel of the "Plot" tab, for controls a window adds below the check box.
    QVBoxLayout* panel = nullptr;
    // Begins a plot with axes and the titles "Lag" and ytitle.
    grcontext* startcorrelogram(const QString& ytitle);
    // y[1..] drawn in the chosen style with row i at lag start + i - 1: a line in linecolour, bars
    // (series k of m) in barcolour, points in dotcolour.
    void addcorrelogram(const TarrayD& y, int start, TAlphaColor linecolour, TAlphaColor barcolour,
                        TAlphaColor dotcolour, int k, int m);
};
