// A spectral window that computes in a background task with a progress bar: a "Plot" tab with the
// graph (a bitmap of 419 x 380) and its option panel at the right, a "Numbers" tab with the result
// grid, and check boxes of the panel that only redraw the graph. Their redraw reads the results,
// so they are disabled while the task runs.
#pragma once

#include <vector>

#include "analyses/timeseries/progresstaskform.h"

class QCheckBox;
class QTabWidget;
class QVBoxLayout;
class TresultGrid;

class TspectraltaskForm : public TprogresstaskForm {
    Q_OBJECT
public:
    TspectraltaskForm(QWidget* owner, const QString& caption, const QString& helppage);

    // Draws the last finished result; nothing before the first.
    virtual void columnsplot() = 0;

    QTabWidget* TabControl1 = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;

protected:
    // The option panel of the "Plot" tab, filled top to bottom by the window.
    QVBoxLayout* panel = nullptr;
    // Adds to the panel a check box that redraws the graph when toggled.
    QCheckBox* addredrawcheck(const QString& caption, bool checked);
    // Closes the panel and adds the "Numbers" tab: a grid of cols columns of the given width.
    void addnumbers(int cols, int width);
    // Reads the selection for a new run: false, with nothing read, while a task runs or when the
    // reading fails (its message shown).
    bool readselection(TcolumnsP& columns);
    void setbusy(bool busy) override;

private:
    std::vector<QCheckBox*> redrawchecks;
};
