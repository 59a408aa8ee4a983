// A main window with a document the window tests type their data into.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QStringList>

#include "app/mainUnit.h"
#include "platform/forms.h"
#include "tests/support/dialogrecorder.h"
#include "tests/support/menuopening.h"

class UnivariateWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = new TmainForm;
        mainForm = form;
    }
    void TearDown() override {
        delete form;
        mainForm = nullptr;
    }
    // Types a column: its name, type and cells from row 3 on.
    void typecolumn(int col, const QString& name, const QStringList& cells, const QString& type = "-") {
        Tdocument& d = form->document();
        if (d.colcount() <= col)
            d.setcolcount(col + 1);
        if (d.rowcount() < 3 + cells.size())
            d.setrowcount(static_cast<int>(3 + cells.size()));
        d.setcell(col, 1, type);
        d.setcell(col, 2, name);
        for (int i = 0; i < cells.size(); ++i)
            d.setcell(col, 3 + i, cells[i]);
    }
    void select(int left, int top, int right, int bottom) {
        form->document().selection = Tselection{left, top, right, bottom, TselectionMode::CellRange, {}};
    }
    // Triggers the menu item at path and returns the last open window of class T (null when the
    // item is missing or no such window was created).
    template <typename T> T* openwindow(const QStringList& path) {
        QAction* item = form->menuaction(path);
        EXPECT_NE(item, nullptr) << path.join(" > ").toStdString();
        if (!item)
            return nullptr;
        item->trigger();
        return lastopenwindow<T>();
    }
    static QStringList numbers(std::initializer_list<double> v) {
        QStringList s;
        for (double x : v)
            s << QString::number(x, 'g', 17);
        return s;
    }
    TmainForm* form = nullptr;
    DialogRecorder dialogs;
};
