/*
 * Runs the taxonomic distinctness analysis on a selected block and tabulates it with one column
 * for each sample. The control path is linear: execute checks the block, prepares the captions and
 * calls compute, which builds the group lists, fills the grid and hands the block to freearray.
 * Another run of compute therefore needs a block newly read by execute.
 */
#include "analyses/diversity/distinctUnit.h"

#include <new>
#include <stdexcept>

#include <QHeaderView>

#include "analyses/diversity/distinct.h"
#include "analyses/diversity/divform.h"
#include "platform/dialogs.h"
#include "platform/resultgrid.h"

TdistinctForm::TdistinctForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Taxonomic distinctness with pooled 95% conf."),
                    QStringLiteral("distinctness.htm")) {
    distinctGrid = new TresultGrid(this);
    distinctGrid->verticalHeader()->setDefaultSectionSize(20);
    distinctGrid->setcolwidth(0, 100);
    setpane(distinctGrid);
    resize(520, 260);
}

void TdistinctForm::execute() {
    TmyarrayP selected;
    if (!readarray(selected, false))
        return;
    // Both indices rest on pairs of different taxa, so one row could not give a result.
    if (selected->numrows < 2) {
        showerror(QStringLiteral("At least two rows must be selected"));
        return;
    }
    if (selected->numgroups < 1) {
        showerror(QStringLiteral("At least one Group column must be included"));
        return;
    }
    arr = std::move(selected);
    M = arr->numrows;
    N = arr->numcolumns;
    // Group columns after the sixth are left out of the path lengths.
    levels = std::min(arr->numgroups, 6);
    distinctGrid->beginupdate();
    distinctGrid->clear();
    distinctGrid->setcolcount(N + 1);
    distinctGrid->setrowcount(7);
    const char* const captions[] = {"Diversity",    "Lower limit", "Upper limit",
                                    "Distinctness", "Lower limit", "Upper limit"};
    for (int r = 1; r <= 6; ++r)
        distinctGrid->setcell(0, r, QString::fromLatin1(captions[r - 1]));
    distinctGrid->endupdate();
    compute();
    show();
}

void TdistinctForm::compute() {
    // Level L is stored at L - 1, as distinctweights expects. The first Group column is thus the
    // closest level, and sharing it gives path length 1.
    std::vector<TarrayI> groups;
    for (int L = 1; L <= levels; ++L)
        groups.push_back(arr->groupnums(L));
    std::vector<Tdistinctsample> r;
    // The pool takes one entry for each individual, so large counts can exhaust memory or exceed
    // the size limit of a vector; both end in the same message.
    try {
        r = distinctness(arr->arr, M, N, distinctweights(groups, M));
    } catch (const std::bad_alloc&) {
        showerror(QStringLiteral("Out of memory"));
        freearray(arr);
        return;
    } catch (const std::length_error&) {
        showerror(QStringLiteral("Out of memory"));
        freearray(arr);
        return;
    }
    const auto g4 = [](double v) { return divformat(v, 4); };
    distinctGrid->beginupdate();
    for (int s = 1; s <= N; ++s) {
        const Tdistinctsample& d = r[static_cast<size_t>(s)];
        distinctGrid->setcell(s, 0, QString::fromStdString(arr->colnames[static_cast<size_t>(s - 1)]));
        // A sample with fewer than two taxa keeps its name in the grid but gets no values.
        if (!d.defined)
            continue;
        // The order must match the captions that execute put in rows 1 to 6.
        const double values[] = {d.delta, d.deltalo, d.deltahi, d.dstar, d.dstarlo, d.dstarhi};
        for (int row = 1; row <= 6; ++row)
            distinctGrid->setcell(s, row, g4(values[row - 1]));
    }
    distinctGrid->endupdate();
    freearray(arr);
}
