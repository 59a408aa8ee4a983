/*
 * Asks for a number of clusters, runs k-means on the selected rows and lists each row's cluster in
 * a grid. The checks work on a local selection and guard the random draw, which needs enough
 * distinct non-zero rows to finish. Only an accepted selection reaches the members, from which the
 * computation and the grid are filled.
 */
#include "analyses/multivariate_tests/kmeansUnit.h"

#include <QHeaderView>

#include "analyses/multivariate_tests/kmeans.h"
#include "numlib/stats.h"
#include "platform/dialogs.h"
#include "platform/resultgrid.h"

TkmeansForm::TkmeansForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("K-means clustering"), QStringLiteral("kmeans.htm")) {
    kmeansGrid = new TresultGrid(this);
    kmeansGrid->setfixed(0, 1);
    kmeansGrid->setcolcount(2);
    kmeansGrid->setrowcount(1);
    kmeansGrid->setcolwidth(0, 150);
    kmeansGrid->setcolwidth(1, 150);
    kmeansGrid->setSelectionMode(QAbstractItemView::NoSelection);
    setpane(kmeansGrid);
    resize(360, 420);
}

void TkmeansForm::execute() {
    TmyarrayP selection;
    if (!readarray(selection, false))
        return;
    // Gaps are filled before the checks below, because both the distinctness test and the
    // clustering work on plain distances and can't handle missing cells.
    meanimpute(selection->arr);
    QString answer;
    if (!inputquery(QStringLiteral("K-means clustering"), QStringLiteral("Number of clusters:"), answer) ||
        answer.isEmpty())
        return;
    int32_t k = 0;
    if (!readinteger(answer, k))
        return;
    // A number outside 2 to 100 ends the command without a message, as does a cancelled or empty
    // answer.
    if (k < 2 || k > 100)
        return;
    if (selection->numrows <= k) {
        showerror(QStringLiteral("Need more items than clusters"));
        return;
    }
    // The starting centres must differ from each other and from the zero vector.
    if (!kmeansdrawable(selection->arr, selection->numrows, selection->numcolumns, k)) {
        showerror(QStringLiteral("Need at least as many distinct non-zero items as clusters"));
        return;
    }
    // From here the run can't be refused, so an earlier result stays intact through the returns
    // above.
    arr = std::move(selection);
    nc = k;
    n = arr->numrows;
    d = arr->numcolumns;
    compute();
    show();
}

void TkmeansForm::compute() {
    TarrayI s;
    kmeans(arr->arr, n, d, nc, s);
    kmeansGrid->beginupdate();
    kmeansGrid->clear();
    kmeansGrid->setrowcount(n + 1);
    kmeansGrid->setcell(0, 0, QStringLiteral("Item"));
    kmeansGrid->setcell(1, 0, QStringLiteral("Cluster"));
    for (int i = 1; i <= n; ++i) {
        // Grid row 0 is the heading and items count from 1, while rownames counts from 0; an item
        // without a name gets an empty cell.
        kmeansGrid->setcell(0, i,
                            static_cast<size_t>(i - 1) < arr->rownames.size()
                                ? QString::fromStdString(arr->rownames[static_cast<size_t>(i - 1)])
                                : QString());
        kmeansGrid->setcell(1, i, QString::number(s[static_cast<size_t>(i)]));
    }
    kmeansGrid->endupdate();
}
