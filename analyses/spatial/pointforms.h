// What the point pattern windows share: reading the x/y points of two selected columns with the
// three checks, the plot-and-numbers tabs, and the background task of the windows that compute
// in one (Ripley's K, correlation length, spanning tree, kernel density).
//
// The task windows follow one pattern: the start step reads and checks every input on the
// user-interface thread, disables Close and Compute, shows the progress bar at 0, sets processing
// and starts one task; the task writes only its own buffers, hands progress to the progress bar
// through synchronous calls and ends with the hand-back on the user-interface thread, which takes
// the results, redraws and enables the controls again. While the task runs, execute does nothing,
// closing is refused, and quitting the program cancels the task (its loops test cancelled()).
#pragma once

#include <functional>

#include "analyses/spatial/pointpattern.h"
#include "app/plotform.h"
#include "numlib/types.h"

class QLineEdit;
class QProgressBar;
class QPushButton;
class Tbackgroundtask;

// The points of a selection: the two columns as read, the x and y of the rows where both are present
// (1..n) and those rows' numbers in the selection.
struct Tpointset {
    TcolumnsP columns;
    TarrayD x, y;
    TarrayI rows;
    int n = 0;
};

class TpointForm : public TplotForm {
    Q_OBJECT
public:
    TpointForm(QWidget* owner, const QString& caption, const QString& helppage);

    TresultGrid* TMSFMXGrid1 = nullptr; // the table of the "Numbers" tab

protected:
    // The points of two selected columns, in row order. On "Two columns must be selected", "Equal
    // number of values in the two columns required" or "More than one value pair must be given"
    // (after its message) or a failed fetch: false.
    static bool readpoints(Tpointset& fresh);
    // readpoints, then the study rectangle (the bounding rectangle enlarged by 1.001) into study;
    // false after "Zero area" when it has none.
    static bool readpointsinarea(Tpointset& fresh, Tpointrect& study);

    // Tabs "Plot" (a graph with the option panel) and "Numbers" (a table of the given columns).
    void buildplotandnumbers(int width, int height, int gridcols, int colwidth);
    // An edit box below a label in the option panel.
    QLineEdit* addedit(const QString& label, const QString& text);
    // A caption with a value label beside it ("-" until a result), in the option panel.
    QLabel* addvalue(const QString& caption);
};

class TpointtaskForm : public TpointForm {
    Q_OBJECT
public:
    TpointtaskForm(QWidget* owner, const QString& caption, const QString& helppage);
    ~TpointtaskForm() override;

    QPushButton* computeButton = nullptr;
    QProgressBar* TMSFMXProgressBar1 = nullptr;

    // The running task's progress: from the task, a synchronous call that sets the progress bar.
    void progress(int percent);
    bool cancelled() const;

protected:
    // Adds "Compute" to the option panel, calling onclick.
    void addcomputebutton(const std::function<void()>& onclick);
    // The start step's end: disables Close and Compute, shows the progress bar at 0, sets
    // processing and starts work on the task thread. After work the controls are enabled,
    // processing is cleared and handback runs on the user-interface thread, with ok false when the
    // work failed (lack of memory: a message is shown first) or was cancelled.
    bool starttask(std::function<void()> work, std::function<void(bool ok)> handback);
    // Cancels a running task and waits for its end without the hand-back (destructors of windows
    // whose task reads their fields call it first).
    void stoptask();

private:
    Tbackgroundtask* task = nullptr;
    bool failed = false;
};
