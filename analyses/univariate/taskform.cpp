/*
 * Runs a window's long computation through a background task and keeps its busy state in step with
 * it. runtask enters that state, hands the work a probe for cancellation, and leaves the state
 * after the completion step.
 */
#include "analyses/univariate/taskform.h"

#include <exception>
#include <new>

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>

#include "app/mainUnit.h"
#include "platform/task.h"

TtaskForm::TtaskForm(QWidget* owner, const QString& caption, const QString& helppage)
    : TanalysisForm(owner, caption, helppage) {
    task = new Tbackgroundtask(this);
    AniIndicator1 = addbusyindicator();
    if (mainForm)
        connect(mainForm, &TmainForm::closed, this, [this] {
            if (processing)
                task->cancelandwait(true);
        });
}

// The members of a derived window are already destroyed here, so the task must end without a
// completion step that might use them.
TtaskForm::~TtaskForm() { stoptask(); }

void TtaskForm::stoptask() { task->cancelandwait(false); }

void TtaskForm::canceltask() { task->cancelandwait(true); }

bool TtaskForm::handover(const std::function<void()>& fn) { return task->handover(fn); }

bool TtaskForm::runtask(Twork work, std::function<void()> completion) {
    if (processing || task->running())
        return false;
    // The busy state is entered before the start, so the completion step cannot leave it too
    // early.
    setbusy(true);
    beginprocessing();
    return task->start(
        [work = std::move(work)](Tbackgroundtask& t) {
            const Tcancelprobe cancelled = [&t] { return t.cancelled(); };
            work(cancelled);
        },
        [this, completion = std::move(completion)] {
            completion();
            setbusy(false);
            endprocessing();
        });
}

void TtaskForm::setbusy(bool busy) {
    AniIndicator1->setVisible(busy);
    closeButton->setEnabled(!busy);
}

QString guardedtest(const std::function<QString()>& test) {
    // bad_alloc derives from std::exception, so its handler must come first to give its own
    // message.
    try {
        return test();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Not enough memory for this test<br>");
    } catch (const std::exception& e) {
        return QStringLiteral("Test failed: ") + QString::fromLocal8Bit(e.what()) + QStringLiteral("<br>");
    } catch (...) {
        return QStringLiteral("Test failed<br>");
    }
}
