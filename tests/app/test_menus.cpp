/*
 * These tests drive the application's menus and check how a form class becomes a window. The
 * fixture builds a real main window, looks up actions by their caption path, triggers them or
 * sends keys, and then examines the document, the open windows or the last recorded dialog text. A
 * small test-only form stands in for an analysis window and reads the selection through the global
 * mainForm, so that pointer must be set before the form is executed. The last two tests need no
 * main window and call the window registry and the help address function directly.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "app/formregistry.h"
#include "app/helpUnit.h"
#include "app/mainUnit.h"
#include "app/startup.h"
#include "platform/forms.h"
#include "tests/support/dialogrecorder.h"

// A window class used only by the tests: reads the selected columns and shows itself.
class TmenutestForm : public QWidget {
    Q_OBJECT
public:
    // Qt::Window makes this a separate top-level window although it has a parent; the parent still
    // owns and deletes it.
    explicit TmenutestForm(QWidget* owner) : QWidget(owner, Qt::Window) {}
    void execute() {
        // Counted before the selection is read, so a run that ends without data counts too.
        ++executed;
        TcolumnsP columns;
        // On failure the method leaves before show(), so a hidden window stays hidden and
        // numcolumns keeps its earlier value.
        if (!mainForm->getcolumns(columns))
            return;
        numcolumns = columns->numcolumns;
        show();
    }
    int executed = 0;
    int numcolumns = 0;
};

namespace {

// Keeps the order of the actions and does not descend: a submenu contributes just its own title.
QStringList captions(const QList<QAction*>& actions) {
    QStringList out;
    for (QAction* a : actions)
        out << a->text();
    return out;
}

// Walks depth first in menu order, so the leaves come out as a reader meets them from the first
// menu to the last. Whatever has no submenu is a leaf, a separator included, while an empty
// submenu adds nothing.
void collectleaves(const QList<QAction*>& actions, QList<QAction*>& leaves) {
    for (QAction* a : actions) {
        if (a->menu())
            collectleaves(a->menu()->actions(), leaves);
        else
            leaves << a;
    }
}

class MenuTest : public ::testing::Test {
protected:
    // The main window is created anew for each test, and mainForm must point to it because forms
    // such as TmenutestForm reach the document through that global.
    void SetUp() override {
        registerappforms();
        form = new TmainForm;
        mainForm = form;
    }
    // Deleting the main window also deletes its child windows, so pointers to forms opened in a
    // test are dead afterwards.
    void TearDown() override { delete form; }
    TmainForm* form = nullptr;
    // As a fixture member it is constructed before SetUp and destroyed after TearDown, so it
    // outlives the main window.
    DialogRecorder dialogs;
};

TEST_F(MenuTest, MenuBarOrderAndSpecialCaptions) {
    EXPECT_EQ(captions(form->menuBar()->actions()),
              (QStringList{"File", "Edit", "Transform", "Plot", "Univariate", "Multivariate", "Model", "Diversity",
                           "Timeseries", "Geometry", "Stratigraphy", "Script", "Help"}));
    // The caption has two blanks between its words. The lookup matches text exactly, so the next
    // line, with one blank, must find nothing and return null.
    EXPECT_NE(form->menuaction({"Multivariate", "Clustering", "Neighbour  joining"}), nullptr);
    EXPECT_EQ(form->menuaction({"Multivariate", "Clustering", "Neighbour joining"}), nullptr);
    QAction* efa = form->menuaction({"Geometry", "Elliptic Fourier (2D outlines)", "EFA linear regression, 1 indep."});
    ASSERT_NE(efa, nullptr);
    EXPECT_FALSE(efa->isEnabled());
    EXPECT_EQ(captions(form->menuaction({"Edit", "Rearrange"})->menu()->actions()).size(), 8);
    EXPECT_EQ(form->menuaction({"Edit", "Undo"})->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_TRUE(form->menuaction({"Edit", "Redo"})->shortcut().isEmpty());
    EXPECT_EQ(form->menuaction({"File", "Exit"})->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
}

// Each title has a mnemonic letter (its first, or another where titles share one): Alt with it
// opens that menu at its first item, F10 opens the bar at the first title, and Alt alone highlights
// the first title; the underlined letters show on the bar, whose captions stay as they are.
TEST_F(MenuTest, TitlesHaveMnemonicsAndF10OpensTheBar) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // Taken before any Alt key is sent, as the plain state that the highlighted bar is compared
    // with at the end.
    const QImage before = form->menuBar()->grab().toImage();
    // Letters must be unique across the bar: Transform has T, so Timeseries uses I; Multivariate
    // has M, so Model uses O; Stratigraphy has S, so Script uses C.
    const std::pair<const char*, Qt::Key> keys[] = {
        {"File", Qt::Key_F},       {"Edit", Qt::Key_E},         {"Transform", Qt::Key_T},    {"Plot", Qt::Key_P},
        {"Univariate", Qt::Key_U}, {"Multivariate", Qt::Key_M}, {"Model", Qt::Key_O},        {"Diversity", Qt::Key_D},
        {"Timeseries", Qt::Key_I}, {"Geometry", Qt::Key_G},     {"Stratigraphy", Qt::Key_S}, {"Script", Qt::Key_C},
        {"Help", Qt::Key_H}};
    for (const auto& [caption, key] : keys) {
        SCOPED_TRACE(caption);
        QTest::keyClick(form, key, Qt::AltModifier);
        auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!form->menuaction({caption})->isEnabled()) { // no window of the menu is linked in
            EXPECT_EQ(open, nullptr);
            continue;
        }
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open, form->menuaction({caption})->menu());
        // value(0) gives null for an empty menu, where indexing the list would be out of range.
        EXPECT_EQ(open->activeAction(), open->actions().value(0));
        // An open popup would still be the active one in the next round and would be taken for the
        // next title's menu.
        open->close();
    }
    QTest::keyClick(form, Qt::Key_F10);
    auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open, form->menuaction({"File"})->menu());
    open->close();
    // Alt alone: the bar takes the keyboard with its first title drawn highlighted
    form->activateWindow();
    // Activation arrives from the window system asynchronously, so the key must wait until the
    // window is active again.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    QTest::keyClick(form, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(form->menuBar()->activeAction(), form->menuaction({"File"}));
    EXPECT_TRUE(form->menuBar()->hasFocus());
    const QImage highlighted = form->menuBar()->grab().toImage();
    const QRect file = form->menuBar()->actionGeometry(form->menuaction({"File"}));
    // Just the rectangle of the File title is compared, so a change elsewhere on the bar cannot
    // satisfy the check.
    EXPECT_NE(highlighted.copy(file), before.copy(file));
    // Sent to the menu bar because it holds the keyboard focus at this point.
    QTest::keyClick(form->menuBar(), Qt::Key_Escape);
}

// The comparison covers order as well as content: a newly enabled item must be added to the list
// at the place where the depth-first walk meets it.
TEST_F(MenuTest, OnlyBuiltItemsAreEnabled) {
    QList<QAction*> leaves;
    collectleaves(form->menuBar()->actions(), leaves);
    QStringList enabled;
    for (QAction* a : leaves)
        if (a->isEnabled())
            enabled << a->text();
    // Nothing but the commands that exist and the help window: start-up placeholders do not count.
    EXPECT_EQ(enabled, (QStringList{"New",
                                    "Open ...",
                                    "Save",
                                    "Save as ...",
                                    "Exit",
                                    "Undo",
                                    "Redo",
                                    "Cut",
                                    "Copy",
                                    "Paste",
                                    "Select all",
                                    "Insert more rows ...",
                                    "Insert more columns ...",
                                    "Remove",
                                    "Remove uninformative rows/columns ...",
                                    "Row colors/symbols ...",
                                    "Find ...",
                                    "Replace ...",
                                    "Fill ...",
                                    "Counter ...",
                                    "Transpose",
                                    "Grouped columns to multivar ...",
                                    "Grouped rows to multivar ...",
                                    "Observations to contingency table",
                                    "Stack grouped rows into columns",
                                    "Value pairs to matrix",
                                    "Sort ascending",
                                    "Sort descending",
                                    "Log",
                                    "Subtract mean",
                                    "Remove trend",
                                    "Convert to ranks",
                                    "Row percentage",
                                    "Row normalize length",
                                    "Box-Cox",
                                    "Compositional data transforms",
                                    "Remove size from distances",
                                    "Procrustes (2D+3D)",
                                    "Bookstein fitting (2D)",
                                    "Transform (2D)",
                                    "Regular interpolation",
                                    "Open Help",
                                    "About Tavo"}));
    // The list above holds enabled items alone, so it would still match if the grey ones vanished;
    // this lower bound catches that.
    EXPECT_GT(leaves.size(), 150);
}

TEST_F(MenuTest, MenusWithoutAnEnabledItemAreDisabled) {
    // No multivariate window is built yet: those menus are grey, so none opens onto nothing but grey
    // items; a menu with one enabled item stays enabled.
    EXPECT_TRUE(form->menuaction({"Edit", "Rearrange"})->isEnabled());
    EXPECT_FALSE(form->menuaction({"Multivariate"})->isEnabled());
    EXPECT_FALSE(form->menuaction({"Geometry", "Elliptic Fourier (2D outlines)"})->isEnabled());
    for (const char* open : {"File", "Edit", "Help"})
        EXPECT_TRUE(form->menuaction({open})->isEnabled()) << open;
    // Every menu still stands in the menu bar.
    EXPECT_EQ(form->menuBar()->actions().size(), 13);
}

TEST_F(MenuTest, UndoAndRedoFromTheMenu) {
    form->document().editcell(4, 3, "7");
    form->menuaction({"Edit", "Undo"})->trigger();
    EXPECT_EQ(form->document().cell(4, 3), "");
    form->menuaction({"Edit", "Redo"})->trigger();
    EXPECT_EQ(form->document().cell(4, 3), "7");
    // The one undone edit has already been redone, so this request must give a message. The action
    // has to stay enabled even then, since Qt ignores trigger() on a disabled action.
    form->menuaction({"Edit", "Redo"})->trigger();
    EXPECT_EQ(dialogs.last(), "Cannot redo");
}

TEST_F(MenuTest, AnalysisItemOpensOneWindowPerClass) {
    registerformclass<TmenutestForm>();
    // Stand the test class in for a menu item's class.
    const Tformclass* fc = findformclass("TmenutestForm");
    ASSERT_NE(fc, nullptr);

    // Nothing selected: the message, and no window shown.
    QWidget* w = showform(*fc, form);
    // The form exists but has not been shown; execute() decides whether it appears.
    fc->execute(w);
    EXPECT_EQ(dialogs.last(), "No data columns selected");
    EXPECT_FALSE(w->isVisible());

    form->document().setcell(4, 3, "1");
    form->document().setcell(5, 3, "2");
    form->document().selection = Tselection{4, 3, 4, 3, TselectionMode::CellRange, {}};
    QWidget* again = showform(*fc, form);
    // The window is found again although it is still hidden, so reuse does not depend on
    // visibility.
    EXPECT_EQ(again, w);
    fc->execute(again);
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(static_cast<TmenutestForm*>(again)->numcolumns, 1);
    // The selection now spans columns 4 to 5 in row 3, which gives two columns where the previous
    // one, 4 to 4, gave one.
    form->document().selection = Tselection{4, 3, 5, 3, TselectionMode::CellRange, {}};
    fc->execute(showform(*fc, form));
    EXPECT_EQ(static_cast<TmenutestForm*>(again)->numcolumns, 2);
    // Three runs on the same object: one without a selection, one with one column and one with
    // two. A second window would have split the count.
    EXPECT_EQ(static_cast<TmenutestForm*>(again)->executed, 3);
    EXPECT_EQ(again->parent(), form); // owned by the main window
}

TEST_F(MenuTest, AboutOpensOneWindow) {
    form->menuaction({"Help", "About Tavo"})->trigger();
    form->menuaction({"Help", "About Tavo"})->trigger();
    // Searches the main window's children by object name, so a second trigger that built another
    // window would give two here.
    const auto abouts = form->findChildren<QWidget*>("aboutForm");
    ASSERT_EQ(abouts.size(), 1);
    EXPECT_TRUE(abouts[0]->isVisible());
    EXPECT_EQ(abouts[0]->windowTitle(), "About");
}

TEST(ShowForm, LastOfTwoWindowsInCreationOrder) {
    QWidget owner;
    auto* first = new TmenutestForm(&owner);
    auto* second = new TmenutestForm(&owner);
    registerform(first);
    registerform(second);
    EXPECT_EQ(showform(formclassof<TmenutestForm>(), &owner), second);
    // Deleting a child removes it from its parent, so the owner will not delete it again. The
    // registry must forget it too, or the next call would return a dangling pointer instead of the
    // first window.
    delete second;
    EXPECT_EQ(showform(formclassof<TmenutestForm>(), &owner), first);
    delete first;
    // With both windows gone a new one is made, registered but left hidden for the caller to show.
    QWidget* created = showform(formclassof<TmenutestForm>(), &owner);
    EXPECT_NE(created, nullptr);
    EXPECT_FALSE(created->isVisible());
    EXPECT_TRUE(openforms().contains(created));
}

TEST(HelpWindow, BaseAddressEndsWithSlash) {
    qputenv("TAVO_MANUAL_URL", "http://127.0.0.1:1/manual");
    EXPECT_EQ(manualbaseaddress(), "http://127.0.0.1:1/manual/");
    // Removes the override so that the default address is checked next and later tests in this
    // process do not inherit it.
    qunsetenv("TAVO_MANUAL_URL");
    EXPECT_TRUE(manualbaseaddress().endsWith('/'));
}

} // namespace

#include "test_menus.moc"
