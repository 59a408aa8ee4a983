// The Edit menu's "Rearrange" commands: each copies the grid, reshapes or sorts the copy (see
// app/rearrange.h) and puts it back in one model change with one undo snapshot.
#include "app/maingrid.h"
#include "app/mainUnit.h"
#include "app/rearrange.h"
#include "platform/dialogs.h"

namespace {

// Asks for a group size with an empty default; 0 for Cancel or an empty answer, -1 for a text that
// is not an integer.
int64_t askgroupsize(const QString& caption, const QString& prompt) {
    QString answer;
    // Both callers stop at g <= 0, so Cancel, an empty answer, a text that is no integer, "0" and
    // "-4" all end the command without a message.
    if (!inputquery(caption, prompt, answer) || answer.isEmpty())
        return 0;
    bool ok = false;
    // Blanks around the number are allowed: " 3 " gives 3. A number outside the range of int fails
    // the conversion and so gives -1, like any other unreadable text.
    const int v = answer.trimmed().toInt(&ok);
    return ok ? v : -1;
}

} // namespace

void TmainForm::registerrearrangecommands() {
    commands["transpose"] = [this] { MenuItemTransposeClick(); };
    commands["groupcolmulti"] = [this] { MenuItemGroupcolMultiClick(); };
    commands["grouprowmultivar"] = [this] { MenuItemGrouprowMultivarClick(); };
    commands["nomtoconting"] = [this] { MenuItemNomtoContingClick(); };
    commands["stackgroups"] = [this] { MenuItemStackGroupsClick(); };
    commands["valuepairs"] = [this] { MenuItemValuePairsClick(); };
    commands["sortasc"] = [this] { sortascMenuItemClick(); };
    commands["sortdesc"] = [this] { MenuItemSortdescClick(); };
}

// Takes the reshaped copy s and its outcome and touches the document only for changed. In that
// case s is moved from, so a caller may not read it afterwards; outcome stays valid.
void TmainForm::applyrearranged(Tsheet& s, const Trearranged& outcome) {
    switch (outcome.kind) {
    case Trearranged::nothing:
        return;
    case Trearranged::toolarge:
        // fitsgrid is called for the message it shows; its result is not needed, as the document
        // is left alone either way.
        fitsgrid(outcome.rows, outcome.cols);
        return;
    case Trearranged::error:
        showerror(outcome.message);
        return;
    case Trearranged::changed:
        break;
    }
    // Recording is off while the sheet is replaced and on again before undosave, so the command
    // leaves a single snapshot, taken of the finished grid.
    doc->doundo = false;
    doc->setsheet(std::move(s));
    doc->dirtyflag = true;
    doc->doundo = true;
    doc->undosave(false);
    syncselection();
}

void TmainForm::MenuItemTransposeClick() {
    // Editing ends before the sheet is copied; a cell changed after the copy would be overwritten
    // when the copy is put back.
    maingrid()->endediting();
    Tsheet s = doc->sheet();
    const Trearranged outcome = transposesheet(s);
    applyrearranged(s, outcome);
    // After a refusal the grid has not changed, so the view stays where the user left it.
    if (outcome.kind == Trearranged::changed)
        maingrid()->scrolltofirst(1, 1);
}

void TmainForm::MenuItemGroupcolMultiClick() {
    int R, C;
    doc->boundgrid(R, C);
    if (R < FIXEDROWS || C < FIXEDCOLS)
        return;
    const int64_t g = askgroupsize(QStringLiteral("Enter number of columns per group"), QStringLiteral("Cols/group:"));
    if (g <= 0)
        return;
    maingrid()->endediting();
    Tsheet s = doc->sheet();
    const Trearranged outcome = groupcolumns(s, g);
    applyrearranged(s, outcome);
}

void TmainForm::MenuItemGrouprowMultivarClick() {
    int R, C;
    doc->boundgrid(R, C);
    if (R < FIXEDROWS || C < FIXEDCOLS)
        return;
    const int64_t g = askgroupsize(QStringLiteral("Enter number of rows per group"), QStringLiteral("Rows/group:"));
    if (g <= 0)
        return;
    maingrid()->endediting();
    Tsheet s = doc->sheet();
    const Trearranged outcome = grouprows(s, g);
    applyrearranged(s, outcome);
}

void TmainForm::MenuItemNomtoContingClick() {
    maingrid()->endediting();
    TmyarrayP a;
    if (!getarray(a, false))
        return;
    Tsheet s = doc->sheet();
    const Trearranged outcome = contingencytable(s, *a);
    // The array was only input: s holds the new grid and outcome just a kind, a size and a
    // message, so it can go before the result is applied.
    freearray(a);
    applyrearranged(s, outcome);
}

void TmainForm::MenuItemStackGroupsClick() {
    maingrid()->endediting();
    TmyarrayP a;
    if (!getarray(a, false))
        return;
    Tsheet s = doc->sheet();
    const Trearranged outcome = stackgroups(s, *a);
    freearray(a);
    applyrearranged(s, outcome);
}

void TmainForm::MenuItemValuePairsClick() {
    maingrid()->endediting();
    Tsheet s = doc->sheet();
    const Trearranged outcome = valuepairs(s);
    applyrearranged(s, outcome);
}

void TmainForm::sortrows(bool descending) {
    maingrid()->endediting();
    int toprow, botrow, leftcol, rightcol;
    if (doc->boundselected(toprow, botrow, leftcol, rightcol) == 0) {
        showerror(QStringLiteral("No data columns selected"));
        return;
    }
    Tsheet s = doc->sheet();
    // Of the four bounds only leftcol is used: with columns 5 to 7 selected, sortsheet gets 5.
    sortsheet(s, leftcol, descending);
    // sortsheet returns no outcome, so changed is built here. The zero sizes and empty message are
    // never read for that kind. Rows already in order still mark the document as changed and add a
    // snapshot.
    applyrearranged(s, Trearranged{Trearranged::changed, 0, 0, {}});
}

void TmainForm::sortascMenuItemClick() { sortrows(false); }

void TmainForm::MenuItemSortdescClick() { sortrows(true); }
