// The Numbers and Cross validation tabs of the gridding window: the grid (values or standard
// errors) as a table, and the leave-one-out estimates with their mean squared error.

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include "analyses/spatial/griddingUnit.h"
#include "numlib/geometry.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

// Row 0 and column 0 of the table hold the x and y coordinates, so node (i, j) of the grid goes to
// the cell with the same numbers.
void TgriddingForm::fillnumbers() {
    if (!computed)
        return;
    const TarrayDD& source = valuesRadio->isChecked() ? grd : varians;
    // Both grids count from 1 and leave element 0 unused: 101 stored rows mean 100 grid rows. The
    // width is taken from the unused row 0, which must therefore be as wide as the others.
    const int rows = static_cast<int>(source.size()) - 1, columns = static_cast<int>(source[0].size()) - 1;
    const bool crop = convexCheck->isChecked();
    numbersGrid->beginupdate();
    numbersGrid->clear();
    numbersGrid->setrowcount(rows + 1);
    numbersGrid->setcolcount(columns + 1);
    for (int j = 1; j <= columns; ++j)
        numbersGrid->setcell(j, 0, formatg(extent.cellx(j, columns), 15));
    for (int i = 1; i <= rows; ++i) {
        const double y = extent.celly(i, rows);
        numbersGrid->setcell(0, i, formatg(y, 15));
        for (int j = 1; j <= columns; ++j) {
            // The polygon test runs only when cropping is on; a node outside the hull is then
            // listed as 0.
            const bool outside = crop && !insidepolygon(convexx, convexy, extent.cellx(j, columns), y);
            numbersGrid->setcell(j, i,
                                 formatg(outside ? 0.0 : source[static_cast<size_t>(i)][static_cast<size_t>(j)], 15));
        }
    }
    numbersGrid->endupdate();
}

// Needs arrzjack filled for points 1 to n beforehand. The comparison uses the original z values in
// arrzorg, not the residuals in arrz.
void TgriddingForm::fillcrossval() {
    const int n = points.arrM;
    crossvalGrid->beginupdate();
    crossvalGrid->clear();
    crossvalGrid->setrowcount(n + 1);
    crossvalGrid->setcolcount(6);
    const QString heads[] = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("Cross val"),
                             QStringLiteral("Difference")};
    for (int c = 1; c <= 5; ++c)
        crossvalGrid->setcell(c, 0, heads[c - 1]);
    double sse = 0;
    for (int i = 1; i <= n; ++i) {
        const auto k = static_cast<size_t>(i);
        // Observed minus estimated, so a positive difference means the estimate is too low: 5
        // against 4.6 gives 0.4 and adds 0.16 to the sum.
        const double diff = points.arrzorg[k] - arrzjack[k];
        sse += diff * diff;
        crossvalGrid->setcell(0, i, rowname(i));
        const double cells[] = {points.arrx[k], points.arry[k], points.arrzorg[k], arrzjack[k], diff};
        for (int c = 1; c <= 5; ++c)
            crossvalGrid->setcell(c, i, formatg(cells[c - 1], 15));
    }
    crossvalGrid->endupdate();
    // Without points the mean is shown as 0 instead of dividing by zero.
    mseLabel->setText(formatg(n > 0 ? sse / n : 0.0, 5));
}
