// Opening an analysis window through its menu item in the window tests.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QStringList>

#include "app/mainUnit.h"
#include "platform/forms.h"

// The open window of class T opened last; null when there is none.
template <typename T> T* lastopenwindow() {
    T* found = nullptr;
    for (QWidget* f : openforms())
        if (auto* w = qobject_cast<T*>(f))
            found = w;
    return found;
}

// Chooses the menu item at path (which must exist and be enabled) and returns the open window of
// class T opened last; null when there is none.
template <typename T> T* openthroughmenu(TmainForm* form, const QStringList& path) {
    QAction* item = form->menuaction(path);
    EXPECT_NE(item, nullptr);
    if (!item)
        return nullptr;
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    return lastopenwindow<T>();
}
