// A fixture for the commands and windows that change the main grid: a main window with its
// document, every dialog recorded, and helpers to fill and select a block and open a window.
#pragma once

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>

#include "app/mainUnit.h"
#include "platform/forms.h"
#include "tests/support/dialogrecorder.h"
#include "tests/support/gridtesting.h"

class GridWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TmainForm>();
        mainForm = form.get();
        doc = &form->document();
    }
    void TearDown() override { mainForm = nullptr; }
    // Fills rows 3.. with the given texts from column 4 on, selects them, and marks the document
    // unchanged with one snapshot.
    void fill(const std::vector<std::vector<QString>>& rows) {
        for (size_t i = 0; i < rows.size(); ++i)
            for (size_t j = 0; j < rows[i].size(); ++j)
                doc->setcell(FIXEDCOLS + static_cast<int>(j), FIXEDROWS + static_cast<int>(i), rows[i][j]);
        doc->undosave(false);
        doc->dirtyflag = false;
        selectcells(form->maingrid(), FIXEDCOLS, FIXEDROWS, FIXEDCOLS + static_cast<int>(rows[0].size()) - 1,
                    FIXEDROWS + static_cast<int>(rows.size()) - 1);
    }
    // The texts of the block of rows x cols from column 4 and row 3.
    std::vector<std::vector<QString>> block(int rows, int cols) const {
        std::vector<std::vector<QString>> b(static_cast<size_t>(rows));
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j)
                b[static_cast<size_t>(i)].push_back(doc->cell(FIXEDCOLS + j, FIXEDROWS + i));
        return b;
    }
    // Runs a menu target and returns the shown window of class F (null when it refused).
    template <class F> QPointer<F> open(const QString& target) {
        form->openmenutarget(target);
        QPointer<F> w;
        for (QWidget* f : openforms())
            if (auto* r = qobject_cast<F*>(f); r && r->isVisible())
                w = r;
        return w;
    }
    // Types text into a field and confirms it as Enter would.
    static void confirm(QLineEdit* edit, const QString& text) {
        edit->setText(text);
        emit edit->editingFinished();
    }
    QString cell(int c, int r) const { return doc->cell(c, r); }

    DialogRecorder dialogs;
    std::unique_ptr<TmainForm> form;
    Tdocument* doc = nullptr;
};
