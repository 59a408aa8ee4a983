// What the ordination window tests look at: a row of a result table, the objects of one kind in a
// graph, and the tab shown.
#pragma once

#include <QStringList>
#include <QTabWidget>

#include "graphics/graphmodel.h"
#include "platform/resultgrid.h"

inline QStringList gridrow(const TresultGrid* g, int r) {
    QStringList s;
    for (int c = 0; c < g->colcount(); ++c)
        s << g->cells(c, r);
    return s;
}

inline int countobjects(const grcontext* grc, otype kind) {
    int n = 0;
    for (const auto& o : grc->grobjects)
        n += o->otyp == kind;
    return n;
}

// Shows the tab of the window's tab control with that caption.
inline void showtab(const QWidget* w, const QString& caption) {
    auto* tabs = w->findChild<QTabWidget*>();
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == caption)
            tabs->setCurrentIndex(i);
}
