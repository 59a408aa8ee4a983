/*
 * Runs a computation in the base form's task and passes its percentages to a bar, while the result
 * travels from the worker to the closing step in a small shared record.
 */
#include "analyses/timeseries/progresstaskform.h"

#include <memory>
#include <new>

#include <QProgressBar>

#include "platform/dialogs.h"

TprogresstaskForm::TprogresstaskForm(QWidget* owner, const QString& caption, const QString& helppage)
    : TtaskForm(owner, caption, helppage) {
    progressbar = addprogressbar(AniIndicator1);
}

void TprogresstaskForm::reportprogress(int percent) {
    handover([this, percent] { progressbar->setValue(percent); });
}

void TprogresstaskForm::setbusy(bool busy) {
    TtaskForm::setbusy(busy);
    // Hidden after the base call, so that the indicator stays out of sight whatever the base did
    // with it.
    AniIndicator1->hide();
    progressbar->setValue(0);
    progressbar->setVisible(busy);
}

bool TprogresstaskForm::runprogresstask(std::function<bool(const Tcancelprobe&)> work, std::function<void()> finished) {
    struct Toutcome {
        bool done = false, outofmemory = false;
    };
    // Both callbacks hold this record, so it outlives whichever of them is released first.
    auto outcome = std::make_shared<Toutcome>();
    return runtask(
        [outcome, work = std::move(work)](const Tcancelprobe& cancelled) {
            try {
                outcome->done = work(cancelled);
            } catch (const std::bad_alloc&) {
                outcome->outofmemory = true;
            }
        },
        [outcome, finished = std::move(finished)] {
            if (outcome->outofmemory)
                showerror(QStringLiteral("Out of memory"));
            else if (outcome->done)
                finished();
        });
}
