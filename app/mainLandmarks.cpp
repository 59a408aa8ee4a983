// The Transform menu's landmark tools: Bookstein fitting (a command) and the registration of the
// Procrustes and landmark transform windows.
#include "app/formregistry.h"
#include "app/landmarkgrid.h"
#include "app/landmarks.h"
#include "app/landtransUnit.h"
#include "app/maingrid.h"
#include "app/mainUnit.h"
#include "app/procrustesUnit.h"
#include "platform/dialogs.h"

void TmainForm::registerlandmarkcommands() {
    // The key omits the "!" that the menu entry's target carries, because targetavailable and
    // openmenutarget strip it before the lookup.
    commands["bookstein"] = [this] { MenuItemBooksteinClick(); };
    registerformclass<TprocrustesForm>();
    registerformclass<TlandtransForm>();
}

void TmainForm::MenuItemBooksteinClick() {
    TmyarrayP arr;
    if (!getarray(arr, false))
        return;
    if (arr->numcolumns < 6) {
        showerror(QStringLiteral("At least six columns (three landmarks) must be selected"));
        return;
    }
    if (!imputelandmarks(arr))
        return;
    // A positive result is the one-based row of the selection that failed: 3 with firstrow 5 names
    // sheet row 7.
    const int bad = booksteinfit(arr->arr, arr->numrows, arr->numcolumns);
    if (bad > 0) {
        const int row = arr->firstrow + bad - 1;
        showerror(QStringLiteral("The first two landmarks coincide in row ") + doc->cell(0, row));
        return;
    }
    maingrid()->endediting();
    // Coordinates come in pairs, so an odd last column is left out: 7 selected columns give 2 * 3
    // = 6 to write.
    writeback(
        *doc, [&] { writelandmarks(*doc, *arr, 2 * (arr->numcolumns / 2), 15, 0); }, true);
}
