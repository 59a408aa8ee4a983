// The deformation graph of the 2D landmark windows: the target landmarks as black dots, the links
// among them, the thin-plate spline grid from the source onto the target landmarks over a
// rectangle taken from the first drawing after a computation (with three landmarks or more), and
// the displacement vectors.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "numlib/types.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QObject;
class QSpinBox;
class QVBoxLayout;
class TgraphPane;

struct Tland2ddeform {
    bool vectors = true, grid = true, jacobi = false, links = true;
    int gridlines = 20;
    uint32_t vectorcolor = 0xFF000000;
    double vectorwidth = -1; // the graph's pen width when negative
};

// The rectangle of the grid; taken (and kept) by the first drawing after a computation.
struct Tlandgridrect {
    double xstart = 0, xend = 0, ystart = 0, yend = 0;
};

// Draws into pane the k landmarks source[0..1][1..k] moved to target; with first set the grid's
// rectangle is taken from the autoscaled graph before the grid is laid. Source landmarks that
// coincide or lie on one line give no grid but a line of text saying so, and no dialog.
void drawland2ddeform(TgraphPane* pane, const std::vector<TarrayD>& source, const std::vector<TarrayD>& target, int k,
                      const Tland2ddeform& options, bool first, Tlandgridrect& rect);

// The options of a 2D deformation as a window holds them: "Vectors", "Grid (relative warp)",
// "Expansion factors", "Links" and "Grid lines" (4 to 50, 20).
struct Tland2ddeformcontrols {
    QCheckBox* vectorCheck = nullptr;
    QCheckBox* splineCheck = nullptr;
    QCheckBox* jacobiCheck = nullptr;
    QCheckBox* linkCheck = nullptr;
    QSpinBox* gridlinesSpin = nullptr;
    // Adds them to panel; every change calls redraw.
    void builddeformcontrols(QObject* context, QVBoxLayout* panel, const std::function<void()>& redraw);
    // The options they show at score e ("Expansion factors" and "Grid lines" enabled with the grid);
    // expansion factors are coloured only away from score 0 when zeroplain is set.
    Tland2ddeform deformoptions(double e, bool zeroplain) const;
};

// The landmarks of a coordinate vector v[1..2k] (x, y pairs) pushed by e along dir (when given):
// [0] the x and [1] the y of landmarks 1..k.
std::vector<TarrayD> landxy(const TarrayD& v, const TarrayD* dir, double e, int k);

// The component options of a deformation (2D or 3D) as a window holds them: "Component",
// "Eigenvalue scale" and "Score" (-10 to 10 in steps of 0.1).
struct Tcomponentdeformcontrols {
    QComboBox* compoCombo = nullptr;
    QCheckBox* eigenvalCheck = nullptr;
    QDoubleSpinBox* scoreSpin = nullptr;
    // Adds them to panel with the score at score; a change of component calls oncomponent, one of
    // the other two onchange.
    void buildcomponentcontrols(QObject* context, QVBoxLayout* panel, double score,
                                const std::function<void()>& oncomponent, const std::function<void()>& onchange);
    // The score in single precision; with reset set first to 0 (without a change signal).
    double deformscore(bool reset) const;
};
