// An analysis window that computes in a background task: a busy indicator in the button panel,
// Close refused while the task runs, and a task that ends with the window or the program.
//
// runtask enters the busy state and starts the work on a worker thread; the completion step runs
// on the user-interface thread after the work, also when the work failed or was cancelled, and
// leaves the busy state. Closing the main window during a run cancels the task (the work's loops
// ask the cancel probe), so the program ends instead of running on hidden; destroying the window
// cancels the task and waits for it (stoptask) before the window's fields go.
#pragma once

#include <functional>

#include "app/analysisform.h"
#include "numlib/tests.h"

class QProgressBar;
class Tbackgroundtask;

class TtaskForm : public TanalysisForm {
    Q_OBJECT
public:
    TtaskForm(QWidget* owner, const QString& caption, const QString& helppage);
    ~TtaskForm() override;

    QProgressBar* AniIndicator1 = nullptr; // the busy indicator, hidden while idle

protected:
    using Twork = std::function<void(const Tcancelprobe&)>;
    // False (nothing started) while a task runs.
    bool runtask(Twork work, std::function<void()> completion);
    // The window's own controls to disable while busy (Close is handled here).
    virtual void setbusy(bool busy);
    // Cancels a running task and waits for its end, without the completion step. A window whose
    // task reads its own fields calls this first in its destructor, before those fields go.
    void stoptask();
    // Cancels a running task and waits for its end, then runs the completion step.
    void canceltask();
    // From the work (any thread): runs fn on the user-interface thread and waits until it has
    // run; false without running it once the task is cancelled.
    bool handover(const std::function<void()>& fn);

private:
    Tbackgroundtask* task = nullptr;
};

// Runs one test of a task and returns its text; a test that throws (out of memory included)
// gives one line saying so instead.
QString guardedtest(const std::function<QString()>& test);
