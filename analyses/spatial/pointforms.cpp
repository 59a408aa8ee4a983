/*
 * Supplies the point windows with checked input, a common layout and a way to compute in the
 * background. Reading turns two columns into coordinate arrays counted from 1 and fills the
 * caller's set only once the checks have passed. A background run locks the buttons, executes the
 * work on the task, then unlocks them and hands over the outcome. The failed flag carries a lack
 * of memory from the task to that last step.
 */
#include "analyses/spatial/pointforms.h"

#include <new>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include "app/mainUnit.h"
#include "platform/dialogs.h"
#include "platform/resultgrid.h"
#include "platform/task.h"

TpointForm::TpointForm(QWidget* owner, const QString& caption, const QString& helppage)
    : TplotForm(owner, caption, helppage) {}

bool TpointForm::readpoints(Tpointset& fresh) {
    TcolumnsP taken;
    if (!fetchcolumns(taken))
        return false;
    if (taken->numcolumns != 2) {
        showerror(QStringLiteral("Two columns must be selected"));
        return false;
    }
    const Tcolumn& c1 = *taken->columnlist[0];
    const Tcolumn& c2 = *taken->columnlist[1];
    if (c1.nall != c2.nall) {
        showerror(QStringLiteral("Equal number of values in the two columns required"));
        return false;
    }
    // Element 0 is a filler, so that point i sits at index i and each size is the number of points
    // plus one.
    TarrayD px(1, 0.0), py(1, 0.0);
    TarrayI pr(1, 0);
    // Limits the rows to what both vectors really hold, less their unused element 0: nall = 10
    // with a vector of 9 elements reads rows 1 to 8.
    const int nall = std::min<int>(c1.nall, static_cast<int>(std::min(c1.vec.size(), c2.vec.size())) - 1);
    for (int i = 1; i <= nall; ++i)
        if (!ismissing(c1.vec[static_cast<size_t>(i)]) && !ismissing(c2.vec[static_cast<size_t>(i)])) {
            px.push_back(c1.vec[static_cast<size_t>(i)]);
            py.push_back(c2.vec[static_cast<size_t>(i)]);
            // Keeps the link to the selection: if row 2 of 4 has a missing value, points 1, 2, 3
            // come from rows 1, 3, 4.
            pr.push_back(i);
        }
    // The filler counts here, so a size below 3 means fewer than two complete pairs.
    if (px.size() < 3) {
        showerror(QStringLiteral("More than one value pair must be given"));
        return false;
    }
    fresh.columns = std::move(taken);
    fresh.n = static_cast<int>(px.size()) - 1;
    fresh.x = std::move(px);
    fresh.y = std::move(py);
    fresh.rows = std::move(pr);
    return true;
}

bool TpointForm::readpointsinarea(Tpointset& fresh, Tpointrect& study) {
    if (!readpoints(fresh))
        return false;
    study = studyrectangle(boundingrect(fresh.x, fresh.y, fresh.n));
    // Points on one horizontal or vertical line give a zero product. The negated test also rejects
    // a NaN area, which a plain <= 0 would let through.
    if (!((study.maxy - study.miny) * (study.maxx - study.minx) > 0)) {
        showerror(QStringLiteral("Zero area"));
        return false;
    }
    return true;
}

void TpointForm::buildplotandnumbers(int width, int height, int gridcols, int colwidth) {
    buildtabs();
    addgraphtab(QStringLiteral("Plot"), width, height, true);
    TMSFMXGrid1 = new TresultGrid(TabControl1);
    TMSFMXGrid1->setfixed(0, 1);
    TMSFMXGrid1->setcolcount(gridcols);
    TMSFMXGrid1->setrowcount(1);
    TMSFMXGrid1->horizontalHeader()->setDefaultSectionSize(colwidth);
    for (int c = 0; c < gridcols; ++c)
        TMSFMXGrid1->setcolwidth(c, colwidth);
    addgridtab(QStringLiteral("Numbers"), TMSFMXGrid1);
}

QLineEdit* TpointForm::addedit(const QString& label, const QString& text) {
    addlabel(label);
    auto* edit = new QLineEdit(text, Panel2);
    addoption(edit);
    return edit;
}

QLabel* TpointForm::addvalue(const QString& caption) {
    // Caption and value share one container, so the option panel receives them as a single item.
    auto* box = new QWidget(Panel2);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(caption, box));
    auto* value = new QLabel(QStringLiteral("-"), box);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(value, 1);
    addoption(box);
    return value;
}

TpointtaskForm::TpointtaskForm(QWidget* owner, const QString& caption, const QString& helppage)
    : TpointForm(owner, caption, helppage) {
    TMSFMXProgressBar1 = addprogressbar();
    task = new Tbackgroundtask(this);
    // Exit during a run: the task is cancelled, so the program ends instead of running on hidden.
    if (mainForm)
        connect(mainForm, &TmainForm::closed, this, [this] {
            if (processing)
                task->cancelandwait(true);
        });
}

TpointtaskForm::~TpointtaskForm() { stoptask(); }

void TpointtaskForm::stoptask() { task->cancelandwait(false); }

void TpointtaskForm::addcomputebutton(const std::function<void()>& onclick) {
    computeButton = new QPushButton(QStringLiteral("Compute"), Panel2);
    addoption(computeButton);
    // The lambda holds its own copy of onclick, so the caller may pass a temporary.
    connect(computeButton, &QPushButton::clicked, this, [onclick] { onclick(); });
}

void TpointtaskForm::progress(int percent) {
    // Widgets may be touched only on the user-interface thread, so the value travels through
    // handover.
    task->handover([this, percent] { TMSFMXProgressBar1->setValue(percent); });
}

bool TpointtaskForm::cancelled() const { return task->cancelled(); }

bool TpointtaskForm::starttask(std::function<void()> work, std::function<void(bool ok)> handback) {
    // Refuses before any control or flag changes, leaving the current run undisturbed; neither
    // work nor handback is called then.
    if (processing || task->running())
        return false;
    closeButton->setEnabled(false);
    if (computeButton)
        computeButton->setEnabled(false);
    TMSFMXProgressBar1->setValue(0);
    TMSFMXProgressBar1->show();
    beginprocessing();
    // Must be cleared before the start, or a failure of an earlier run would make this one report
    // ok as false.
    failed = false;
    return task->start(
        [this, work = std::move(work)](Tbackgroundtask&) {
            // Only lack of memory is caught. It is just recorded here, because the message has to
            // be shown on the user-interface thread.
            try {
                work();
            } catch (const std::bad_alloc&) {
                failed = true;
            }
        },
        [this, handback = std::move(handback)] {
            // A cancelled run gives false without a message; lack of memory gives false with one.
            const bool ok = !failed && !task->cancelled();
            closeButton->setEnabled(true);
            if (computeButton)
                computeButton->setEnabled(true);
            TMSFMXProgressBar1->hide();
            // Comes before the message and handback, so both find the processing state already
            // ended.
            endprocessing();
            if (failed)
                showerror(QStringLiteral("Not enough memory for this computation"));
            handback(ok);
        });
}
