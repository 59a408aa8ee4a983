// The Transform menu: the six commands that change the selected block in place, and the registration
// of the transform windows.
#include "app/boxcoxUnit.h"
#include "app/compositionalUnit.h"
#include "app/formregistry.h"
#include "app/gridwrite.h"
#include "app/maingrid.h"
#include "app/mainUnit.h"
#include "app/reginterpolUnit.h"
#include "app/remsizedistUnit.h"
#include "app/transforms.h"
#include "platform/dialogs.h"

namespace {

// Writes the transformed block back in one change: entries left MISSING keep their cells, NaN
// entries become "?".
void writetransformed(Tdocument& doc, const Tmyarray& a, int firstcolumn, int lastcolumn, bool pauseundo) {
    writeback(
        doc,
        [&] {
            writeblock(doc, a, a.arr, {a.numrows, firstcolumn, lastcolumn, 15, 0, 0, true});
        },
        pauseundo);
}

// Reads the selection, transforms it and writes it back; nothing happens after a selection error.
void transformselection(TmainForm& form, void (*transform)(TarrayDD&, int, int), bool pauseundo) {
    TmyarrayP arr;
    if (!form.getarray(arr, false))
        return;
    transform(arr->arr, arr->numrows, arr->numcolumns);
    form.maingrid()->endediting();
    writetransformed(form.document(), *arr, 1, arr->numcolumns, pauseundo);
}

} // namespace

void TmainForm::registertransformcommands() {
    commands["logtrans"] = [this] { MenuItemLogtransClick(); };
    commands["subtractmean"] = [this] { MenuItemSubtractmeanClick(); };
    commands["removetrend"] = [this] { MenuItemRemovetrendClick(); };
    commands["rank"] = [this] { MenuItemRankClick(); };
    commands["rowperc"] = [this] { MenuItemRowpercClick(); };
    commands["rownormalize"] = [this] { MenuItemRownormalizeClick(); };
    registerformclass<TboxcoxForm>();
    registerformclass<TcompositionalForm>();
    registerformclass<TremsizedistForm>();
    registerformclass<TreginterpolForm>();
}

void TmainForm::MenuItemLogtransClick() {
    TmyarrayP arr;
    if (!getarray(arr, false))
        return;
    // Every value is checked before anything is written: a refused block stays as it was.
    if (!logtrans(arr->arr, arr->numrows, arr->numcolumns)) {
        showerror(QStringLiteral("Can not log-transform zero or negative values"));
        doc->doundo = true;
        return;
    }
    maingrid()->endediting();
    writetransformed(*doc, *arr, 1, arr->numcolumns, true);
}

void TmainForm::MenuItemSubtractmeanClick() { transformselection(*this, subtractmean, true); }

void TmainForm::MenuItemRemovetrendClick() {
    TmyarrayP arr;
    if (!getarray(arr, false))
        return;
    TarrayD resid;
    int ycol = 0;
    const Ttrendstatus status = removetrend(arr->arr, arr->numrows, arr->numcolumns, resid, ycol);
    if (status != Ttrendstatus::done && status != Ttrendstatus::fitfailed) {
        showerror(QString::fromLatin1(trendmessage(status)));
        return;
    }
    maingrid()->endediting();
    if (status == Ttrendstatus::fitfailed) {
        // No complete pair with spread in x: nothing to write, but the command still counts.
        writeback(
            *doc, [] {}, true);
        return;
    }
    for (int i = 1; i <= arr->numrows; ++i)
        arr->arr[static_cast<size_t>(i)][static_cast<size_t>(ycol)] = resid[static_cast<size_t>(i)];
    writetransformed(*doc, *arr, ycol, ycol, true);
}

void TmainForm::MenuItemRankClick() { transformselection(*this, rankcolumns, true); }

void TmainForm::MenuItemRowpercClick() { transformselection(*this, rowperc, false); }

void TmainForm::MenuItemRownormalizeClick() { transformselection(*this, rownormalize, false); }
