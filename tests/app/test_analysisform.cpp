/*
 * Tests an analysis window built on TanalysisForm through a small subclass with one table page and
 * one text page. The fixture creates the main window, fills a group column and a value column in
 * its document and selects both. execute() turns that selection into columns, fills both pages
 * from them and shows the window last, so visibility tells whether reading succeeded. The tests
 * then press the window's buttons and look at the clipboard, the recorded dialogs and the window's
 * lifetime. The moc include at the end is needed because a Q_OBJECT class is declared in a .cpp
 * file.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

#include "app/analysisform.h"
#include "app/helpUnit.h"
#include "app/mainUnit.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"
#include "tests/support/dialogrecorder.h"

// A window used only by these tests: one table of column means and one text page.
class TbasetestForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TbasetestForm(QWidget* owner) : TanalysisForm(owner, "Base test", "basetest.htm") {
        auto* tabs = new QTabWidget(this);
        grid = new TresultGrid(tabs);
        text = new TresultText(tabs);
        tabs->addTab(grid, "Table");
        tabs->addTab(text, "Text");
        settabs(tabs);
        tabcontrol = tabs;
    }
    void execute() {
        if (!readcolumns(columns, true))
            return;
        grid->setcolcount(2);
        // One row more than there are columns, since row 0 holds the heading: groups x and y give
        // three rows.
        grid->setrowcount(columns->numcolumns + 1);
        grid->setcell(1, 0, "n");
        for (int i = 0; i < columns->numcolumns; ++i) {
            grid->setcell(0, i + 1, QString::fromStdString(columns->columnlist[i]->name));
            grid->setcell(1, i + 1, QString::number(columns->columnlist[i]->n));
        }
        text->setmarkup("<b>Columns:</b><ind x=\"100\">" + QString::number(columns->numcolumns) + "<br>a &lt; b");
        show();
    }
    TcolumnsP columns;
    TresultGrid* grid;
    TresultText* text;
    QTabWidget* tabcontrol;
};

namespace {

class AnalysisFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = new TmainForm;
        mainForm = form;
        Tdocument& d = form->document();
        d.setcell(4, 1, "Group");
        d.setcell(4, 3, "x");
        d.setcell(4, 4, "y");
        d.setcell(4, 5, "x");
        d.setcell(5, 3, "1");
        d.setcell(5, 4, "2");
        d.setcell(5, 5, "3");
        // Columns 4 to 5, rows 3 to 5. The group column is part of the selection, but only column
        // 5 is counted, once for each group.
        d.selection = Tselection{4, 3, 5, 5, TselectionMode::CellRange, {}};
    }
    void TearDown() override { delete form; }
    TmainForm* form = nullptr;
    DialogRecorder dialogs;
};

TEST_F(AnalysisFormTest, OneColumnIsSplitByGroupsAndCopiedByPane) {
    auto* w = new TbasetestForm(form);
    w->execute();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->columns->numcolumns, 2); // groups x and y
    w->tabcontrol->setCurrentIndex(0);
    w->copyButtonClick();
    // The corner cell is empty, so the text starts with a tab. Rows 3 and 5 belong to x, row 4 to
    // y, hence 2 and 1.
    EXPECT_EQ(QApplication::clipboard()->text(), "\tn\nx\t2\ny\t1\n");
    w->tabcontrol->setCurrentIndex(1);
    w->copyButtonClick();
    EXPECT_EQ(QApplication::clipboard()->text(), "Columns:\t2\na < b");
    delete w;
}

TEST_F(AnalysisFormTest, BadSelectionLeavesTheWindowHidden) {
    form->document().selection = Tselection{10, 10, 10, 10, TselectionMode::CellRange, {}};
    auto* w = new TbasetestForm(form);
    w->execute();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(dialogs.last(), "No data columns selected");
    delete w;
}

TEST_F(AnalysisFormTest, CloseIsRefusedWhileProcessing) {
    // A QPointer turns null when its object is destroyed, so the test can ask whether the window
    // still exists without touching freed memory.
    QPointer<TbasetestForm> w = new TbasetestForm(form);
    w->execute();
    w->processing = true;
    w->closeButton->click();
    QApplication::processEvents();
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(w->isVisible());
    w->processing = false;
    w->closeButton->click();
    // No event loop runs here, so the deferred deletion has to be delivered by hand before the
    // pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull()); // freed when closed
}

TEST_F(AnalysisFormTest, EachHelpButtonOpensItsOwnHelpWindow) {
    // Points the manual at the local machine, so no outside network is needed. The variable is
    // removed below so that later tests do not inherit it.
    qputenv("TAVO_MANUAL_URL", "http://127.0.0.1:9/");
    auto* a = new TbasetestForm(form);
    auto* b = new TbasetestForm(form);
    a->helpButton->click();
    b->helpButton->click();
    ASSERT_EQ(a->findChildren<ThelpForm*>().size(), 1u);
    ASSERT_EQ(b->findChildren<ThelpForm*>().size(), 1u);
    EXPECT_TRUE(a->findChildren<ThelpForm*>().first()->isVisible());
    qunsetenv("TAVO_MANUAL_URL");
    delete a;
    delete b;
}

} // namespace

#include "test_analysisform.moc"
