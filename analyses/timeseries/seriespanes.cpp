/*
 * Checks a column selection before a series window takes it over, and frames the drawing of its
 * graph. readseriesvalues builds on readseriescolumn, which moves a good selection to the window;
 * checkonecolumn leaves it with the caller. For a plot, a window calls newseriesgraph, adds its
 * series and then calls showseriesgraph, in that order.
 */
#include "analyses/timeseries/seriespanes.h"

#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

#include "app/graphpane.h"
#include "graphics/graphscale.h"
#include "platform/dialogs.h"

bool readseriescolumn(TcolumnsP& read, int minimum, TcolumnsP& columns, Tcolumn*& col1) {
    if (read->numcolumns != 1 || read->columnlist.size() != 1) {
        showerror(QStringLiteral("One column must be selected"));
        freecolumns(read);
        return false;
    }
    // A "String" column holds no numbers.
    if (read->columnlist[0]->vec.size() <= static_cast<size_t>(read->columnlist[0]->nall)) {
        // The message needs the column's name, so it must come before freecolumns.
        showerror(QStringLiteral("No valid data in column ") + QString::fromStdString(read->columnlist[0]->name));
        freecolumns(read);
        return false;
    }
    if (minimum > 0 && read->columnlist[0]->nall < minimum) {
        showerror(QStringLiteral("At least 3 values must be given"));
        freecolumns(read);
        return false;
    }
    columns = std::move(read);
    // col1 does not own the column: it is valid only while columns keeps this selection.
    col1 = columns->columnlist[0].get();
    return true;
}

bool checkonecolumn(TcolumnsP& read, int minimum, const QString& toofew, bool positions) {
    // An empty message means success, so toofew must hold some text.
    QString message;
    if (read->columnlist.size() != 1)
        message = QStringLiteral("One column must be selected");
    else {
        const Tcolumn& col = *read->columnlist[0];
        // A "String" column holds no numbers.
        if (col.vec.size() <= static_cast<size_t>(col.nall) || (positions ? col.nall : col.n) < minimum)
            message = toofew;
    }
    if (message.isEmpty())
        return true;
    showerror(message);
    freecolumns(read);
    return false;
}

bool readseriesvalues(TcolumnsP& read, TcolumnsP& columns, Tcolumn*& col1, int& ndata, TarrayD& vec) {
    if (!readseriescolumn(read, 3, columns, col1))
        return false;
    ndata = col1->nall;
    // Slot 0 is copied too, ndata + 1 elements in all; readseriescolumn has already checked that
    // the column holds that many.
    vec.assign(col1->vec.begin(), col1->vec.begin() + ndata + 1);
    return true;
}

grcontext* newseriesgraph(TgraphPane* pane) {
    freegraph(pane->grc);
    pane->startplot();
    // The pointer is read only after startplot, because the earlier graph has just been freed.
    grcontext* grc = pane->grc;
    grc->axes = true;
    updatescale(grc);
    return grc;
}

void showseriesgraph(TgraphPane* pane) {
    autoscale(pane->grc, false, false);
    pane->showplot();
}
