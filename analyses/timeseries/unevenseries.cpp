/*
 * Turns a column selection into a compact series of times and values without missing entries.
 * buildunevenseries checks the selection before it touches t, y and n, so a refusal leaves them as
 * they were. It keeps row order and does not sort, so two-column times must be put in ascending
 * order before hasduplicatetimes can be relied on.
 */
#include "analyses/timeseries/unevenseries.h"

std::string buildunevenseries(const Tcolumns& columns, TarrayD& t, TarrayD& y, int& n) {
    const int ncol = static_cast<int>(columns.columnlist.size());
    if (ncol == 0)
        return "No data selected";
    if (ncol > 2)
        return "One or two columns must be selected";
    // Values are read at 1..nall, so five values need a vec of six elements.
    for (const TcolumnP& c : columns.columnlist)
        if (c->vec.size() <= static_cast<size_t>(c->nall)) // a "String" column holds no numbers
            return "No valid data in column " + c->name;
    const Tcolumn& first = *columns.columnlist[0];
    if (ncol == 2 && columns.columnlist[1]->nall != first.nall)
        return "Equal number of values in the two columns required";
    const int nall = first.nall;
    // Sized for the case that nothing is missing and cut to n + 1 at the end; element 0 is unused.
    t.assign(static_cast<size_t>(nall + 1), 0.0);
    y.assign(static_cast<size_t>(nall + 1), 0.0);
    n = 0;
    for (int i = 1; i <= nall; ++i) {
        // With one column the time is the row position: 3, missing, 5 gives times 1 and 3.
        double ti = i, yi = first.vec[static_cast<size_t>(i)];
        if (ncol == 2) {
            ti = yi;
            yi = columns.columnlist[1]->vec[static_cast<size_t>(i)];
            if (ismissing(ti))
                continue;
        }
        if (ismissing(yi))
            continue;
        ++n;
        t[static_cast<size_t>(n)] = ti;
        y[static_cast<size_t>(n)] = yi;
    }
    t.resize(static_cast<size_t>(n + 1));
    y.resize(static_cast<size_t>(n + 1));
    return {};
}

// Compares neighbours exactly; fewer than two times give false.
bool hasduplicatetimes(const TarrayD& t, int n) {
    for (int i = 2; i <= n; ++i)
        if (t[static_cast<size_t>(i)] == t[static_cast<size_t>(i - 1)])
            return true;
    return false;
}
