// A window that computes in a background task and shows its progress: a progress bar (0 to 100)
// in the button panel instead of the busy indicator, shown at 0 while the task runs.
#pragma once

#include "analyses/univariate/taskform.h"

class QProgressBar;

class TprogresstaskForm : public TtaskForm {
    Q_OBJECT
public:
    TprogresstaskForm(QWidget* owner, const QString& caption, const QString& helppage);

protected:
    // Runs work in the task. After it returned true, finished() runs on the user-interface thread;
    // a cancelled work (false) shows nothing new, and one that ran out of memory shows
    // "Out of memory". False (nothing started) while a task runs.
    bool runprogresstask(std::function<bool(const Tcancelprobe&)> work, std::function<void()> finished);
    // From the work: sets the bar to percent on the user-interface thread and waits for it.
    void reportprogress(int percent);
    void setbusy(bool busy) override;
    QProgressBar* progressbar = nullptr;
};
