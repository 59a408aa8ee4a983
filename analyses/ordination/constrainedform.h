// What the canonical correspondence and redundancy analysis windows share: the selection protocol
// (the count of constraining columns typed into an input dialog, mystery rows at the bottom, the
// size check; the counts are taken only when every check passed, so that results on screen keep
// the counts they were built with), the "Scatter plot" tab with its axis combos and decorations,
// the triplot of sites, species and arrows, the score and eigenvalue tabs, and the display handlers. A window supplies
// its computation and the coordinates it plots.
#pragma once

#include <functional>
#include <initializer_list>

#include <QStringList>

#include "analyses/ordination/constrained.h"
#include "analyses/ordination/ordinationform.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QTabWidget;
class QVBoxLayout;
class TgraphPane;
class TresultGrid;

// The texts by which the two windows differ.
struct Tconstrainedtexts {
    QString caption, helppage;
    QString dialogcaption, prompt;
    QString mysteryerror, sizeerror;
    QString triplotcaption, spincaption;
    bool triplotticked = false;
    double spinmax = 9.5;
    int width = 410, height = 374; // the bitmap
};

class TconstrainedForm : public TordinationForm {
    Q_OBJECT
public:
    TconstrainedForm(QWidget* owner, const Tconstrainedtexts& texts);

    // Asks for the count, checks the selection and computes; the window is shown before the
    // computation and hidden again when it fails.
    void execute();
    // The plot of the chosen axes.
    void scatplot();

    TmyarrayP arr;
    constrained::Tcounts counts;
    int numaxes = 0;
    int err = 0;
    bool computed = false;

    QTabWidget* tabs = nullptr;
    QComboBox* pc1Combo = nullptr;
    QComboBox* pc2Combo = nullptr;
    QCheckBox* rowCheck = nullptr;
    QCheckBox* rowlabelsCheck = nullptr;
    QCheckBox* grouplabelsCheck = nullptr;
    QCheckBox* ellipseCheck = nullptr;
    QCheckBox* convexCheck = nullptr;
    QCheckBox* dotCheck = nullptr;
    QCheckBox* labelCheck = nullptr;
    QCheckBox* triplotCheck = nullptr;
    QCheckBox* scalingCheck = nullptr;
    QDoubleSpinBox* triplotSpin = nullptr;
    TgraphPane* PaintBox1 = nullptr;

    // The tables both windows show (made by addscoretables).
    TresultGrid* TMSFMXGrid1 = nullptr; // "Scores"
    TresultGrid* TMSFMXGrid2 = nullptr; // "Eigenvalues"

protected:
    // Ends the column of decorations with its stretch and adds the "Scores" and "Eigenvalues" tabs.
    void addscoretables();

    // The number of axes reported for counts that passed the checks.
    virtual int axescount(const constrained::Tcounts& c) const = 0;
    // The computation on arr; sets err on failure.
    virtual void compute() = 0;
    // The score table (redrawn with the scaling).
    virtual void fillgrid1() = 0;
    // Coordinates on axis k: species j = 1..P (x[j]); sites 1..rows (the active rows, then the
    // mystery rows where the window shows them); arrow end of constraining variable a before the
    // amplitude factor.
    virtual double speciescoord(int j, int k) const = 0;
    virtual int siterows() const = 0;
    virtual double sitecoord(int i, int k) const = 0;
    virtual double arrowcoord(int a, int k) const = 0;

    // The column of controls at the right of the plot, for a window's own controls (before the
    // stretch that ends it).
    QVBoxLayout* decorations = nullptr;
    // Connects a control that redraws the plot (and, with table, refills the score table).
    void redrawon(QCheckBox* check, bool table = false);
    void redrawon(QDoubleSpinBox* spin);
    // A spin box 0.5..max in steps of 0.5 with one decimal, value 1.0, under caption.
    QDoubleSpinBox* ampspin(const QString& caption, double max);
    // Runs work in the busy state (Close and controls disabled, the progress bar shown) with the
    // progress function work reports to; true when work succeeded. A failure sets err (a shortage of
    // memory shows "Out of memory" first). False also when the window went away meanwhile: the
    // caller returns at once on false.
    bool runbusy(std::initializer_list<QWidget*> controls,
                 const std::function<bool(const constrained::Tprogress&)>& work);
    // "NA" for a value that is not a number, else the general format with digits.
    static QString numbertext(double v, int digits);

private:
    Tconstrainedtexts texts;
};
