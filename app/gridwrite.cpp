/*
 * Carries numbers between the user, numeric blocks and the document grid. Typed text is sorted
 * into blank, number or invalid, and missing block entries are filled with column means. Results
 * go back through writeblock, which maps matrix entries to grid cells; writeback wraps such
 * writing in a single update and a single undo step.
 */
#include "app/gridwrite.h"

#include <cmath>

#include "app/document.h"
#include "numlib/stats.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"

Ttyped readtyped(const QString& text, double& value) {
    if (text.isEmpty() || text == QLatin1String("-"))
        return Ttyped::blank;
    if (parsedecimal(text.trimmed(), value))
        return Ttyped::number;
    showerror(QStringLiteral("Invalid numerical value"));
    return Ttyped::invalid;
}

bool imputecolumns(TmyarrayP& arr, int ncols) {
    // All columns are checked before any is imputed, since a column without values has no mean.
    for (int j = 1; j <= ncols; ++j) {
        bool present = false;
        for (int i = 1; i <= arr->numrows && !present; ++i)
            present = !ismissing(arr->arr[static_cast<size_t>(i)][static_cast<size_t>(j)]);
        if (!present) {
            showerror(QStringLiteral("No valid data in column ") +
                      QString::fromStdString(arr->colnames[static_cast<size_t>(j - 1)]));
            freearray(arr);
            return false;
        }
    }
    meanimpute(arr->arr);
    return true;
}

void writeblock(Tdocument& doc, const Tmyarray& place, const TarrayDD& values, const Tblockwrite& how) {
    const QString question = QStringLiteral("?");
    for (int i = 1; i <= how.rows; ++i) {
        // With firstrow 3, value row 1 goes to grid row 3 and value row 4 to grid row 6.
        const int row = place.firstrow + i - 1;
        if (row < 1 || row >= doc.rowcount())
            continue;
        const TarrayD& v = values[static_cast<size_t>(i)];
        for (int j = how.firstcolumn; j <= how.lastcolumn; ++j) {
            const int col = place.datacolnums[static_cast<size_t>(j)] + how.coloffset;
            if (col < 1 || col >= doc.colcount())
                continue;
            const double x = v[static_cast<size_t>(j)];
            if (how.skipmissing && x == MISSING)
                continue;
            doc.setcell(col, row, how.skipmissing && std::isnan(x) ? question : formatg(x, how.digits, how.expdigits));
        }
    }
}

void writeback(Tdocument& doc, const std::function<void()>& write, bool pauseundo) {
    if (pauseundo)
        doc.doundo = false;
    doc.beginupdate();
    write();
    doc.endupdate();
    doc.dirtyflag = true;
    // Recording must be on again before undosave takes the snapshot of the finished change.
    if (pauseundo)
        doc.doundo = true;
    doc.undosave(true);
}
