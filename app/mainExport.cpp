// Save as text, Excel workbook and RTF table.
#include "app/mainUnit.h"

#include <QIODevice>

#include "platform/savefile.h"
#include "app/formats/staging.h"
#include "app/formats/textexport.h"
#include "app/formats/xlsfile.h"
#include "platform/dialogs.h"
#include "platform/xlswriter.h"

// Like writeTavo, gives 0 once the file is written and 1 after an error message; writeExcel and
// writeRTF keep to the same rule.
int TmainForm::writeText(const QString& FileName) {
    QString error;
    if (!savefile(
            FileName, [&](QIODevice& out) { return writetextgrid(out, *doc); }, error)) {
        showerror(error);
        return 1;
    }
    return 0;
}

int TmainForm::writeExcel(const QString& FileName) {
    const Timportlayout start{excelstartcol, excelstartrow};
    // Counts from the start cell to the end of the grid: 103 rows with a start row of 3 leave 100
    // to write.
    const int rows = doc->rowcount() - excelstartrow, cols = doc->colcount() - excelstartcol;
    if (rows > XLSMAXROWS || cols > XLSMAXCOLS) {
        // Checked before the file is made, so nothing is written.
        showerror(QStringLiteral("An Excel workbook holds at most %1 rows and %2 columns; the grid has %3 rows and %4 "
                                 "columns to write from its start cell")
                      .arg(XLSMAXROWS)
                      .arg(XLSMAXCOLS)
                      .arg(rows)
                      .arg(cols));
        return 1;
    }
    QString error, formaterror;
    if (!savefile(
            FileName, [&](QIODevice& out) { return writexls(out, *doc, start, formaterror); }, error)) {
        // The writer's own message says more about the cause, so savefile's is shown only when the
        // writer left none.
        showerror(formaterror.isEmpty() ? error : formaterror);
        return 1;
    }
    return 0;
}

int TmainForm::writeRTF(const QString& FileName) {
    // Indexed by grid column. Entry 0 keeps 80, because columnwidth subtracts 1 for the view and
    // column 0 has no place there.
    std::vector<int> widths(static_cast<size_t>(doc->colcount()), 80);
    for (int c = 1; c < doc->colcount(); ++c)
        widths[static_cast<size_t>(c)] = columnwidth(c);
    QString error;
    if (!savefile(
            FileName, [&](QIODevice& out) { return writertftable(out, *doc, widths); }, error)) {
        showerror(error);
        return 1;
    }
    return 0;
}
