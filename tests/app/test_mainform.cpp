#include <gtest/gtest.h>

#include <QCheckBox>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTableView>

#include "app/maingrid.h"
#include "app/mainUnit.h"
#include "app/osmapsUnit.h"
#include "numlib/random.h"
#include "app/startup.h"
#include "app/startupwindows.h"
#include "tests/support/dialogrecorder.h"

namespace {

TEST(MainForm, StartsWithEmptyUntitledDocument) {
    DialogRecorder dialogs;
    std::vector<std::unique_ptr<QWidget>> windows = createstartupwindows();
    ASSERT_EQ(windows.size(), 8u);
    EXPECT_EQ(windows[0].get(), mainForm);
    EXPECT_EQ(windows[1].get(), expressionForm);
    EXPECT_EQ(windows[7].get(), OSmapsForm);
    for (const auto& w : windows)
        EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(mainForm->windowTitle(), "Untitled");
    EXPECT_EQ(mainForm->document().rowcount(), 102);
    EXPECT_EQ(mainForm->MainGrid->model()->rowCount(), 101);
    // Attribute rows and columns are hidden: grid row 1 is model row 0.
    EXPECT_TRUE(mainForm->MainGrid->isRowHidden(0));
    EXPECT_TRUE(mainForm->MainGrid->isRowHidden(1));
    EXPECT_FALSE(mainForm->MainGrid->isRowHidden(2));
    EXPECT_TRUE(mainForm->MainGrid->isColumnHidden(2));
    EXPECT_FALSE(mainForm->MainGrid->isColumnHidden(3));
    EXPECT_EQ(mainForm->MainGrid->model()->headerData(3, Qt::Horizontal).toString(), "A");
    EXPECT_FALSE(mainForm->dirtyflag());
    EXPECT_EQ(mainForm->findstartcol, 4);
    EXPECT_EQ(mainForm->findstartrow, 3);
    mainForm->undo();
    EXPECT_EQ(dialogs.last(), "Cannot undo");
    while (!windows.empty())
        windows.pop_back();
}

TEST(MainForm, QuitAsksOnlyWithUnsavedChanges) {
    DialogRecorder dialogs;
    TmainForm form;
    bool canclose = false;
    form.FormCloseQuery(canclose);
    EXPECT_TRUE(canclose);
    EXPECT_TRUE(dialogs.texts.empty());

    // A cell typed through the grid's model.
    QAbstractItemModel* m = form.MainGrid->model();
    ASSERT_TRUE(m->setData(m->index(2, 3), "5", Qt::EditRole));
    EXPECT_EQ(form.document().cell(4, 3), "5");
    dialogs.answerno();
    form.FormCloseQuery(canclose);
    EXPECT_FALSE(canclose);
    EXPECT_EQ(dialogs.last(), "There are unsaved changes. Do you really want to quit?");
    EXPECT_EQ(form.document().cell(4, 3), "5");
    dialogs.answeryes();
    form.FormCloseQuery(canclose);
    EXPECT_TRUE(canclose);

    // Closing tells the program to end only when the close was allowed.
    QSignalSpy closed(&form, &TmainForm::closed);
    form.show();
    dialogs.answerno();
    EXPECT_FALSE(form.close());
    EXPECT_EQ(closed.count(), 0);
    dialogs.answeryes();
    EXPECT_TRUE(form.close());
    EXPECT_EQ(closed.count(), 1);
}

TEST(MainForm, LibraryRandomNumbersRepeatFromStart) {
    double first[2], normal[2];
    for (int run = 0; run < 2; ++run) {
        setseed(12345); // whatever happened before, creating the main window reseeds
        gasdev();       // leaves a cached normal deviate behind
        TmainForm form;
        first[run] = ran1();
        normal[run] = gasdev();
    }
    EXPECT_EQ(first[0], first[1]);
    EXPECT_EQ(normal[0], normal[1]);
    setseed(-2);
    EXPECT_EQ(ran1(), first[0]);
}

TEST(MainForm, ViewSelectionBecomesDocumentSelection) {
    TmainForm form;
    QAbstractItemModel* m = form.MainGrid->model();
    auto* sm = form.MainGrid->selectionModel();
    sm->select(QItemSelection(m->index(2, 3), m->index(5, 4)), QItemSelectionModel::ClearAndSelect);
    const Tselection& s = form.document().selection;
    EXPECT_EQ(s.mode, TselectionMode::CellRange);
    EXPECT_EQ(s.left, 4);
    EXPECT_EQ(s.right, 5);
    EXPECT_EQ(s.top, 3);
    EXPECT_EQ(s.bottom, 6);
    // A click on the header of column A selects it in the whole-columns mode.
    form.maingrid()->MainGridFixedCellClick(4, 0, Qt::NoModifier);
    EXPECT_EQ(form.document().selection.mode, TselectionMode::Columns);
    EXPECT_EQ(form.document().selection.markedcols, std::set<int>{4});
}

} // namespace

namespace {

// At its specified client size, with the program's font, the main window shows every menu and
// every group of its tool bar: neither the menu bar nor the tool bar needs its "»" button.
TEST(MainForm, EveryMenuAndToolGroupFitsTheSpecifiedSize) {
    TmainForm form;
    form.resize(768, 576);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.menuBar()->actions().size(), 13);
    const QRect bar = form.menuBar()->rect();
    for (QAction* menu : form.menuBar()->actions())
        EXPECT_TRUE(bar.contains(form.menuBar()->actionGeometry(menu))) << menu->text().toStdString();
    for (const char* extension : {"qt_menubar_ext_button", "qt_toolbar_ext_button"})
        for (QToolButton* b : form.findChildren<QToolButton*>(extension))
            EXPECT_FALSE(b->isVisible()) << extension;
    for (QToolBar* toolbar : form.findChildren<QToolBar*>())
        for (QAction* group : toolbar->actions())
            EXPECT_TRUE(toolbar->widgetForAction(group) && toolbar->widgetForAction(group)->isVisible());
}

// The focus frame of a focused control shows from the start, before any Tab.
TEST(MainForm, TheFocusFrameShowsFromTheStart) {
    QObject* frames = showfocusframes(*qApp);
    TmainForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_TRUE(form.testAttribute(Qt::WA_KeyboardFocusChange));
    form.rowAttribCheck->setFocus();
    ASSERT_TRUE(form.rowAttribCheck->hasFocus());
    const QImage shown = form.rowAttribCheck->grab().toImage();
    form.setAttribute(Qt::WA_KeyboardFocusChange, false);
    const QImage hidden = form.rowAttribCheck->grab().toImage();
    EXPECT_NE(shown, hidden);
    delete frames;
}

} // namespace
