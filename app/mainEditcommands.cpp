// The Edit menu's commands on the shape and contents of the grid: inserting and removing rows and
// columns, Find, Find previous, Replace and Fill, and the registration of the Edit tool windows.
#include <QItemSelectionModel>

#include "app/analysisform.h"
#include "app/counterUnit.h"
#include "app/findreplace.h"
#include "app/formats/staging.h"
#include "app/formregistry.h"
#include "app/maingrid.h"
#include "app/mainUnit.h"
#include "app/rearrange.h"
#include "app/removenodataUnit.h"
#include "platform/colors.h"
#include "platform/dialogs.h"
#include "platform/findreplacedialog.h"

namespace {

// Asks for a count; false on Cancel, an empty answer or a text that is not an integer (after its
// message).
bool askcount(const QString& caption, const QString& prompt, int32_t& n) {
    // The box opens with 1 already filled in. Zero and negative numbers are accepted here, which
    // is why the callers test n > 0 before they insert.
    QString answer = QStringLiteral("1");
    if (!inputquery(caption, prompt, answer) || answer.isEmpty())
        return false;
    return TanalysisForm::readinteger(answer, n);
}

// Returns false whatever the sizes, so that fitsgrid can chain it with || and give the message and
// the refusal in one expression.
bool toolarge(int64_t rows, int64_t cols) {
    showerror(QStringLiteral("The grid cannot grow to %1 rows and %2 columns: it holds at most %3 rows, %4 columns "
                             "and %5 cells")
                  .arg(rows)
                  .arg(cols)
                  .arg(MAXGRIDROWS)
                  .arg(MAXGRIDCOLS)
                  .arg(MAXGRIDCELLS));
    return false;
}

} // namespace

// The message appears only when gridfits fails, because || stops at the first true. Callers can
// simply return on false, as the user has been told.
bool TmainForm::fitsgrid(int64_t rows, int64_t cols) { return gridfits(rows, cols) || toolarge(rows, cols); }

// The same check for a grid whose data fill only datacols of its cols columns. The message still
// names the full cols.
bool TmainForm::fitsgrid(int64_t rows, int64_t cols, int64_t datacols) {
    return datagridfits(rows, cols, datacols) || toolarge(rows, cols);
}

void TmainForm::registereditcommands() {
    commands["insertrows"] = [this] { MenuItemInsertrowsClick(); };
    commands["insertcols"] = [this] { MenuItemInsertcolsClick(); };
    commands["remove"] = [this] { MenuItemRemoveClick(); };
    commands["find"] = [this] { MenuItemFindClick(); };
    commands["replace"] = [this] { MenuItemReplaceClick(); };
    commands["fill"] = [this] { MenuItemFillClick(); };
    registerrearrangecommands();
    registerformclass<TremovenodataForm>();
    registerformclass<TcounterForm>();
}

// Both tests are needed: the document remembers its last range even when the view has no cell
// selected, and acting on that range would change cells the user does not see marked.
bool TmainForm::cellsselected() const {
    return doc->selection.mode != TselectionMode::None && MainGrid->selectionModel()->hasSelection();
}

void TmainForm::MenuItemInsertrowsClick() {
    int32_t n = 0;
    if (!askcount(QStringLiteral("Insert more rows"), QStringLiteral("Number of rows:"), n))
        return;
    // A tall document counts only its data cells against the limit, not the empty columns the
    // grid shows beside them.
    if (n > 0 && !fitsgrid(int64_t{doc->rowcount()} + n, doc->colcount(), doc->datacolumns()))
        return;
    maingrid()->endediting();
    // At the first selected row, never among the attribute rows nor beyond the last row.
    const int p = std::min(doc->selection.top <= 2 ? FIXEDROWS : doc->selection.top, doc->rowcount());
    // Switched off while the rows go in and on again before undosave, which records the whole
    // insertion at the end.
    doc->doundo = false;
    doc->beginupdate();
    if (n > 0) {
        doc->insertrows(p, n);
        for (int k = p; k < p + n; ++k) {
            // At the first data row there is no data row above to copy from, so the defaults Black
            // and Dot are used. Elsewhere each new row takes colour and symbol from row p - 1, the
            // one just above the block.
            const bool top = p == FIXEDROWS;
            // Data rows are numbered from 1 below the attribute rows: grid row 5 gets the number 3
            // and, further down, the name r3.
            doc->setcell(0, k, QString::number(k - 2));
            doc->setcell(1, k, top ? QStringLiteral("Black") : doc->cell(1, p - 1));
            // The swatch is stored apart from the colour name in column 1, so both are set
            // together to stay in step.
            doc->setrowswatch(k, top ? clBlack : doc->rowswatch(p - 1));
            doc->setcell(2, k, top ? QStringLiteral("Dot") : doc->cell(2, p - 1));
            doc->setcell(3, k, QStringLiteral("r") + QString::number(k - 2));
        }
    }
    doc->endupdate();
    doc->dirtyflag = true;
    doc->doundo = true;
    doc->undosave(false);
}

void TmainForm::MenuItemInsertcolsClick() {
    int32_t n = 0;
    if (!askcount(QStringLiteral("Insert more columns"), QStringLiteral("Number of columns:"), n))
        return;
    // A selection that starts in columns 0 to 3 inserts at the first data column, and the upper
    // bound colcount() means appending after the last column.
    const int p = std::min(doc->selection.left <= 3 ? FIXEDCOLS : doc->selection.left, doc->colcount());
    // Columns inserted before the last data column move it right.
    const int64_t datacols = doc->datacolumns();
    // With datacols 10 and n 4, inserting at p = 6 gives 14, while p = 10 leaves 10. The sums are
    // made in 64 bits, so a huge count cannot overflow before the check.
    if (n > 0 && !fitsgrid(doc->rowcount(), int64_t{doc->colcount()} + n, p < datacols ? datacols + n : datacols))
        return;
    maingrid()->endediting();
    doc->beginupdate();
    if (n > 0) {
        doc->insertcols(p, n);
        for (int k = p; k < p + n; ++k) {
            doc->setcell(k, 1, QStringLiteral("-"));
            // Names count from the first data column: grid column 4 becomes c1.
            doc->setcell(k, 2, QStringLiteral("c") + QString::number(k - 3));
        }
    }
    doc->endupdate();
    doc->dirtyflag = true;
    doc->undosave(false);
}

void TmainForm::MenuItemRemoveClick() {
    if (!cellsselected())
        return;
    maingrid()->endediting();
    // Held as a copy, so that the bounds stay fixed while rows or columns are deleted.
    const Tselection s = doc->selection;
    doc->beginupdate();
    // Only whole rows or columns are deleted; a cell range, or a selection that reaches into the
    // attribute rows or columns, removes nothing. Both ends are included: rows 3 to 5 are 5 - 3 +
    // 1 = 3 rows.
    if (s.mode == TselectionMode::Rows && s.top >= FIXEDROWS)
        doc->deleterows(s.top, s.bottom - s.top + 1);
    else if (s.mode == TselectionMode::Columns && s.left >= FIXEDCOLS)
        doc->deletecols(s.left, s.right - s.left + 1);
    doc->endupdate();
    doc->dirtyflag = true;
    doc->undosave(false);
    syncselection();
}

void TmainForm::MenuItemFindClick() {
    // Made at the first use and kept, so the signals are connected once and one click on Find runs
    // one search.
    if (!TMSFMXFindDialog1) {
        TMSFMXFindDialog1 = new TfindDialog(this);
        connect(TMSFMXFindDialog1, &TfindDialog::find, this, &TmainForm::TMSFMXFindDialog1Find);
        connect(TMSFMXFindDialog1, &TfindDialog::findprevious, this, &TmainForm::TMSFMXFindDialog1FindPrevious);
    }
    TMSFMXFindDialog1->show();
    TMSFMXFindDialog1->raise();
    TMSFMXFindDialog1->activateWindow();
}

void TmainForm::MenuItemReplaceClick() {
    if (!TMSFMXReplaceDialog1) {
        TMSFMXReplaceDialog1 = new TreplaceDialog(this);
        connect(TMSFMXReplaceDialog1, &TreplaceDialog::replace, this, &TmainForm::TMSFMXReplaceDialog1Replace);
    }
    TMSFMXReplaceDialog1->show();
    TMSFMXReplaceDialog1->raise();
    TMSFMXReplaceDialog1->activateWindow();
}

void TmainForm::TMSFMXFindDialog1Find() { searchgrid(false); }

void TmainForm::TMSFMXFindDialog1FindPrevious() { searchgrid(true); }

// Searches from findstartcol and findstartrow. findcell gets copies in c and r and leaves the
// match there, so a failed search does not move the place where the next one starts.
void TmainForm::searchgrid(bool backward) {
    TfindDialog* d = TMSFMXFindDialog1;
    if (!d)
        return;
    const Tsearcharea area = searcharea(*doc);
    int c = findstartcol, r = findstartrow;
    if (!findcell(*doc, area, d->findtext(), Tfindoptions{d->casesensitive(), d->wholeword()}, c, r, backward)) {
        showerror(QStringLiteral("Not found"));
        return;
    }
    if (d->closeiffound())
        d->close();
    TmainGrid* g = maingrid();
    g->endediting();
    g->scrolltofirst(c, r);
    g->setselectionmode(TselectionMode::CellRange);
    g->setfocusedcell(c, r);
    g->selectrange(c, r, c, r);
    syncselection();
    // The next search goes on from the neighbour of the match.
    area.step(c, r, backward);
    findstartcol = c;
    findstartrow = r;
}

void TmainForm::TMSFMXReplaceDialog1Replace() {
    TreplaceDialog* d = TMSFMXReplaceDialog1;
    if (!d || !cellsselected())
        return;
    maingrid()->endediting();
    const int written = replacecells(*doc, doc->selection, d->findtext(), d->replacetext(),
                                     Tfindoptions{d->casesensitive(), d->wholeword()});
    // With nothing written, the document gets no changed mark and no undo step, and the dialog
    // stays open for another try.
    if (written == 0) {
        showerror(QStringLiteral("Not found"));
        return;
    }
    doc->dirtyflag = true;
    doc->undosave(true);
    d->close();
}

void TmainForm::MenuItemFillClick() {
    if (!cellsselected())
        return;
    QString value;
    // An empty answer counts as Cancel, so Fill cannot be used to clear cells.
    if (!inputquery(QStringLiteral("Fill selected area"), QStringLiteral("Value:"), value) || value.isEmpty())
        return;
    maingrid()->endediting();
    fillcells(*doc, doc->selection, value);
    doc->dirtyflag = true;
    doc->undosave(true);
}
