/*
 * Supplies what the ordination windows share: the busy state around a long computation, reading
 * input, building pages and filling axis choices. A computation is bracketed by beginprogress and
 * endprogress, with progressstep called in between to move the bar and let events run. Since those
 * events can destroy the window, progressstep, runbusy and computeandshow watch it through a
 * QPointer and leave its members alone once it is gone.
 */
#include "analyses/ordination/ordinationform.h"

#include <algorithm>
#include <new>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/ordination/ordinationrows.h"
#include "app/graphpane.h"
#include "platform/dialogs.h"
#include "platform/resultgrid.h"

void TordinationForm::beginprogress(std::initializer_list<QWidget*> controls) {
    // Kept as QPointers, so a control deleted while events run turns null and endprogress skips
    // it.
    busycontrols.assign(controls.begin(), controls.end());
    busycontrols.emplace_back(closeButton);
    for (QWidget* w : busycontrols)
        if (w)
            w->setEnabled(false);
    if (TMSFMXProgressBar1) {
        TMSFMXProgressBar1->setValue(0);
        TMSFMXProgressBar1->show();
    }
    if (AniIndicator1)
        AniIndicator1->show();
    beginprocessing();
}

void TordinationForm::endprogress() {
    // Enables every remembered control whatever its state was before, so beginprogress should be
    // given only controls that are meant to be usable afterwards.
    for (const QPointer<QWidget>& w : busycontrols)
        if (w)
            w->setEnabled(true);
    busycontrols.clear();
    if (TMSFMXProgressBar1)
        TMSFMXProgressBar1->hide();
    if (AniIndicator1)
        AniIndicator1->hide();
    endprocessing();
}

bool TordinationForm::progressstep(int percent) {
    // processEvents may destroy this object, so the answer comes from the local pointer. After
    // false the caller must stop and use no member.
    QPointer<TordinationForm> self(this);
    if (TMSFMXProgressBar1)
        TMSFMXProgressBar1->setValue(percent);
    QCoreApplication::processEvents();
    return !self.isNull();
}

// The result tells whether the window still exists, done whether the loop succeeded. done is
// written after the loop even if the window has gone, so it must not be a member of the window.
bool TordinationForm::runbusy(std::initializer_list<QWidget*> controls,
                              const std::function<bool(const std::function<bool(int percent)>& progress)>& loop,
                              bool& done) {
    QPointer<TordinationForm> self(this);
    beginprogress(controls);
    done = false;
    try {
        // Testing self first lets a loop that asks again after the window has gone get false
        // instead of calling into a destroyed object.
        done = loop([self](int percent) { return self && self->progressstep(percent); });
    } catch (const std::bad_alloc&) {
        if (self)
            showerror(QStringLiteral("Out of memory"));
    }
    if (!self)
        return false;
    endprogress();
    return true;
}

void TordinationForm::connectredraw(std::initializer_list<QComboBox*> combos, std::initializer_list<QCheckBox*> checks,
                                    const std::function<void()>& redraw) {
    // Each lambda holds its own copy of redraw, since the caller's function object may end with
    // the call.
    for (QComboBox* combo : combos)
        connect(combo, &QComboBox::currentIndexChanged, this, [redraw] { redraw(); });
    for (QCheckBox* check : checks)
        connect(check, &QCheckBox::toggled, this, [redraw] { redraw(); });
}

grcontext* TordinationForm::startcentredplot(TgraphPane* pane) {
    if (pane->startplot()) {
        pane->grc->axes = true;
        pane->grc->centerAx = true;
        pane->grc->frame = false;
    }
    return pane->grc;
}

bool TordinationForm::readpcablock(TmyarrayP& block, const QString& toofew, int& nmiss) {
    // The old block is released first, and a block of unsuitable size is released again below, so
    // a size error leaves no half-accepted data behind.
    freearray(block);
    if (!readarray(block, false))
        return false;
    const int M = block->numrows, N = block->numcolumns;
    if (M < 2 || N < 2 || N > 10000) {
        showerror(M < 2 || N < 2 ? toofew : QStringLiteral("PCA handles maximum 10,000 columns"));
        freearray(block);
        return false;
    }
    nmiss = 0;
    // Counts cells equal to MISSING in columns 1..N of each row; element 0 is left out.
    for (int i = 1; i <= M; ++i)
        nmiss += static_cast<int>(std::count(block->arr[i].begin() + 1, block->arr[i].begin() + N + 1, MISSING));
    return true;
}

// error is a reference so that it is read after compute has set it; a copy would hold the value
// from before. It and block may belong to the window, hence the test of self first.
void TordinationForm::computeandshow(const std::function<void()>& compute, const int& error, TmyarrayP& block) {
    QPointer<TordinationForm> self(this);
    compute();
    // The window may have gone while the bootstrap let events run.
    if (!self)
        return;
    if (error == 0)
        show();
    else
        freearray(block);
}

QWidget* TordinationForm::graphcolumnpage(QTabWidget* tabs, TgraphPane*& pane, QVBoxLayout*& column) {
    // The page gets tabs as parent but is not added as a tab here; that is left to the caller.
    auto* page = new QWidget(tabs);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    pane = addgraphpane(row);
    column = new QVBoxLayout;
    row->addLayout(column);
    return page;
}

void TordinationForm::addcomponentpages(QTabWidget* tabs, TresultGrid*& scores, TresultGrid*& loadings,
                                        TgraphPane*& scree, QCheckBox*& brokenstick,
                                        const std::function<void()>& screeplot) {
    scores = new TresultGrid(tabs);
    tabs->addTab(scores, QStringLiteral("Scores"));
    loadings = new TresultGrid(tabs);
    tabs->addTab(loadings, QStringLiteral("Loadings"));
    QVBoxLayout* column = nullptr;
    scree = addgraphpage(tabs, QStringLiteral("Scree plot"), column);
    brokenstick = new QCheckBox(QStringLiteral("Broken stick"), this);
    brokenstick->setChecked(false);
    column->addWidget(brokenstick);
    connect(brokenstick, &QCheckBox::toggled, this, [screeplot] { screeplot(); });
}

// value is written only on success: "-3" gives the message and leaves the caller's number as it
// was.
bool TordinationForm::readcount(const QString& text, int32_t& value) {
    int32_t v = 0;
    if (!readinteger(text, v))
        return false;
    if (v < 0) {
        showerror(QStringLiteral("'%1' is not a valid integer value").arg(text));
        return false;
    }
    value = v;
    return true;
}

QStringList TordinationForm::qstrings(const TStringList& list) { return qstringlist(list); }

int fillaxiscombos(std::initializer_list<QComboBox*> combos, const QString& prefix, const TarrayD& eig, int count) {
    QStringList items;
    // Stops at the first eigenvalue below 1e-30, so eig should be in descending order. Values 3.2,
    // 0.4, 0 with count 3 give two items, and the returned 2 is the number of usable axes.
    for (int c = 1; c <= count && eig[static_cast<size_t>(c)] >= 1e-30; ++c)
        items << prefix + QString::number(c);
    for (QComboBox* combo : combos) {
        // clear and addItems change the current index; blocking the signals avoids redraws from
        // half-filled lists.
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(items);
    }
    return static_cast<int>(items.size());
}

void selectaxiscombos(QComboBox* first, QComboBox* second) {
    first->setCurrentIndex(0);
    // A single axis has to serve for both directions; otherwise the second combo takes the second
    // axis.
    second->setCurrentIndex(second->count() == 1 ? 0 : 1);
}

void selectaxiscombosquietly(QComboBox* first, QComboBox* second) {
    // Both blockers last until the function returns, so neither change starts a redraw and the
    // caller draws when ready.
    const QSignalBlocker b1(first), b2(second);
    selectaxiscombos(first, second);
}
