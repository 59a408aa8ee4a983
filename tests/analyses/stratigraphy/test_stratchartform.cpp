// The stratigraphic chart window: panels added, moved and deleted, zoom, Save as, and the chart
// travelling with the native data file.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include "analyses/stratigraphy/stratchart.h"
#include "analyses/stratigraphy/stratchartUnit.h"
#include "analyses/stratigraphy/stratigraphyforms.h"
#include "app/maingrid.h"
#include "tests/support/windowfixture.h"

namespace {

// Drives a live chart window through its own widgets and compares the chart model, the panel
// widgets and the dialogs that were raised. Each test starts from three selected columns, depth, a
// and b, already read by execute(), with no panels yet. Clicks and typed text change the window,
// which carries them into chart.graphs, and panels holds the matching widgets in the same order.
// Tests that save go through the main form, so the chart is written and read along with the grid.
// Dialog answers are queued before the action that asks for them.
class StratchartWindow : public UnivariateWindowTest {
protected:
    // The selection comes before execute(), which takes the chart's columns from it: columns 4 to
    // 6, rows 3 to 5. The global stratchartForm is set to the same window, because the main form
    // reaches the chart through it when files are opened or the menu item is used.
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        typecolumn(4, "depth", numbers({10, 25, 40}));
        typecolumn(5, "a", numbers({1, 2, 3}));
        typecolumn(6, "b", numbers({4, 5, 6}));
        select(4, 3, 6, 5);
        window = new TstratchartWindow;
        stratchartForm = window;
        window->execute();
        EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
        dialogs.clear();
    }
    // The global is cleared before the window is deleted, so the base teardown never sees a
    // dangling pointer.
    void TearDown() override {
        stratchartForm = nullptr;
        delete window;
        UnivariateWindowTest::TearDown();
    }
    TstratchartWindow* window = nullptr;
};

} // namespace

TEST_F(StratchartWindow, PanelsAreAddedMovedAndDeleted) {
    ASSERT_EQ(window->chart.columnnames, QStringList({"depth", "a", "b"}));
    for (int k = 0; k < 3; ++k)
        window->addgraphButton->click();
    ASSERT_EQ(window->panels.size(), 3u);
    // An empty chart is 60 wide and each new panel adds 100, so three panels give 60 + 3 * 100 =
    // 360.
    EXPECT_EQ(window->chart.chartwidth, 360);
    // Panel widgets stand 301 apart, so the third starts at 2 * 301 = 602.
    EXPECT_EQ(window->panels[2]->x(), 602);
    EXPECT_EQ(window->drawing().bitmap.width(), 360);
    // The first panel brackets the levels (10 to 40); later ones only extend.
    EXPECT_EQ(window->chart.bottomlevel, 10);
    EXPECT_EQ(window->chart.toplevel, 40);
    EXPECT_EQ(window->bottomlevelEdit->text(), "10");

    window->panels[0]->titleEdit->setText("first");
    window->panels[2]->titleEdit->setText("last");
    Tspanelwidget* first = window->panels[0];
    first->leftbutton->click(); // already first: nothing moves
    window->panels[2]->rightbutton->click();
    EXPECT_EQ(window->chart.graphs[0].titleEdit, "first");
    EXPECT_EQ(window->chart.graphs[2].titleEdit, "last");
    // A move swaps the model entry and the widget together. The same widget object is now second,
    // its x becomes 301 and the stored index follows the new position.
    first->rightbutton->click();
    EXPECT_EQ(window->chart.graphs[1].titleEdit, "first");
    EXPECT_EQ(window->panels[1], first);
    EXPECT_EQ(first->x(), 301);
    EXPECT_EQ(window->chart.graphs[1].index, 1);

    // Choosing a data start makes the range one column.
    first->data2combo->setCurrentIndex(2);
    // The data end was 2; choosing start 1 pulls it back to 1, in both the combo and the model.
    first->dataCombo->setCurrentIndex(1);
    EXPECT_EQ(first->data2combo->currentIndex(), 1);
    EXPECT_EQ(window->chart.graphs[1].data2combo, 1);
    EXPECT_EQ(window->chart.graphs[1].xstartEdit, "1"); // reset to the smallest value of "a"

    // Deleting shrinks panels, so the last one is looked up afresh at each click.
    for (int k = 0; k < 3; ++k)
        window->panels.back()->deletebutton->click();
    EXPECT_TRUE(window->chart.graphs.empty());
    EXPECT_EQ(window->chart.chartwidth, 60);
    EXPECT_EQ(window->chart.bottomlevel, 10); // the last delete keeps the range
    EXPECT_EQ(window->chart.toplevel, 40);
    EXPECT_TRUE(dialogs.texts.empty());
}

TEST_F(StratchartWindow, ZoomLimits) {
    // Each click divides the scale by 1.25, and the widget width is the unscaled 60 times the
    // scale, rounded.
    for (int k = 0; k < 10; ++k)
        window->zoomoutButton->click();
    EXPECT_NEAR(window->chart.chartscale, 1 / std::pow(1.25, 10), 1e-12);
    EXPECT_EQ(window->PaintBox1->width(), std::lround(60 * window->chart.chartscale));
    for (int k = 0; k < 40; ++k)
        window->zoomoutButton->click();
    // The limit is tested before a step, so the last step may pass it once: 1 / 1.25^17 is about
    // 0.0225 and still shrinks, 1 / 1.25^18 is about 0.018 and stays.
    EXPECT_GE(window->chart.chartscale, 0.02 / 1.25);
    EXPECT_LT(window->chart.chartscale, 0.02);
    window->chart.chartscale = 1;
    for (int k = 0; k < 40; ++k)
        window->zoominButton->click();
    // The same holds upwards: from 1, 17 steps give about 44.4 and the 18th about 55.5, where
    // further clicks do nothing.
    EXPECT_GT(window->chart.chartscale, 50);
    EXPECT_LE(window->chart.chartscale, 50 * 1.25);
}

TEST_F(StratchartWindow, SaveAsTakesTheChosenType) {
    window->addgraphButton->click();
    QTemporaryDir dir;
    // The type chosen in the combo decides both the format and the extension, so the typed
    // chart.txt is saved as chart.pdf.
    window->ComboBox1->setCurrentIndex(1);
    dialogs.answervalue(dir.filePath("chart.txt"));
    window->expImageButton->click();
    QFile pdf(dir.filePath("chart.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF-1.4\r\n"));
    EXPECT_FALSE(QFile::exists(dir.filePath("chart.txt")));
    // Replacing asks first; No keeps the file.
    window->ComboBox1->setCurrentIndex(5);
    dialogs.answervalue(dir.filePath("chart.png"));
    window->expImageButton->click();
    EXPECT_TRUE(QFile::exists(dir.filePath("chart.png")));
    // Two answers are queued in the order they are asked for: the file name, then No to replacing.
    dialogs.answervalue(dir.filePath("chart.pdf"));
    dialogs.answerno();
    window->ComboBox1->setCurrentIndex(1);
    const qint64 size = QFileInfo(dir.filePath("chart.pdf")).size();
    window->panels[0]->titleEdit->setText("changed");
    window->expImageButton->click();
    EXPECT_TRUE(dialogs.last().contains("already exists"));
    EXPECT_EQ(QFileInfo(dir.filePath("chart.pdf")).size(), size);
}

// A saved chart with two panels comes back with exactly two panels and its stored X starts, even
// when the window held other panels before.
TEST_F(StratchartWindow, TwoPanelsFromAFile) {
    window->addgraphButton->click();
    window->addgraphButton->click();
    // The column is chosen before the X start is typed, since choosing a column resets the X
    // start. The smallest value of b is 4, so 4.5 can only come back from the file, not from a
    // reset.
    window->panels[1]->dataCombo->setCurrentIndex(2);
    window->panels[1]->titleEdit->setText("b col");
    window->panels[1]->xstartEdit->setText("4.5");
    window->panels[0]->levelsCheck->setChecked(true);
    QTemporaryDir dir;
    const QString name = dir.filePath("data.dat");
    ASSERT_EQ(form->writeTavo(name), 0);
    // The window now differs from the file, with a third panel and another title, so opening has
    // to drop one and overwrite the other.
    window->addgraphButton->click();
    window->panels[0]->titleEdit->setText("other");
    form->openfile(name);
    ASSERT_EQ(window->chart.graphs.size(), 2u);
    ASSERT_EQ(window->panels.size(), 2u);
    EXPECT_EQ(window->panels[1]->titleEdit->text(), "b col");
    EXPECT_EQ(window->chart.graphs[1].xstartEdit, "4.5");
    EXPECT_DOUBLE_EQ(window->chart.graphs[1].xstart, 4.5);
    EXPECT_EQ(window->panels[1]->dataCombo->currentIndex(), 2);
    EXPECT_TRUE(window->panels[0]->levelsCheck->isChecked());
    EXPECT_EQ(window->chart.chartwidth, 260);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
}

// A chart of some columns only, saved and opened again, and again after columns were removed and
// inserted left of them and a column became a group: every panel keeps its columns.
TEST_F(StratchartWindow, PanelsReopenWithTheirColumnsAfterPartialSelectionsAndColumnEdits) {
    typecolumn(7, "Age_ka", numbers({1, 2, 3}));
    typecolumn(8, "d18O", numbers({3.1, 3.4, 2.9}));
    typecolumn(9, "Taxon", numbers({5, 0, 7}));
    // Only columns 7 to 9 are charted, so combo positions 0 to 2 do not match positions in the
    // whole grid.
    select(7, 3, 9, 5);
    window->execute();
    ASSERT_EQ(window->chart.columnnames, QStringList({"Age_ka", "d18O", "Taxon"}));
    window->addgraphButton->click();
    window->panels[0]->dataCombo->setCurrentIndex(1);
    window->addgraphButton->click();
    window->panels[1]->depthCombo->setCurrentIndex(1);
    window->panels[1]->dataCombo->setCurrentIndex(0);
    // The end is set after the start, which would otherwise pull it back to one column.
    window->panels[1]->data2combo->setCurrentIndex(2);
    using Tcolumnsof = std::vector<QStringList>;
    const Tcolumnsof expected = {{"Age_ka", "d18O", "d18O"}, {"d18O", "Age_ka", "Taxon"}};
    // Level, data start and data end of every panel, by the names of the chart's columns.
    const auto panelcolumns = [this] {
        // Names are compared instead of positions, which may shift as columns come and go. A
        // position outside the column list gives "?", so it fails the comparison without reading
        // past the end.
        Tcolumnsof names;
        const Tstratchartmodel& c = window->chart;
        for (const Tspanel& p : c.graphs) {
            QStringList n;
            for (const int i : {p.depthCombo, p.dataCombo, p.data2combo})
                n << (c.columns && i >= 0 && static_cast<size_t>(i) < c.columns->columnlist.size()
                          ? QString::fromStdString(c.columns->columnlist[static_cast<size_t>(i)]->name)
                          : QString("?"));
            names.push_back(n);
        }
        return names;
    };
    ASSERT_EQ(panelcolumns(), expected);
    QTemporaryDir dir;
    const QString name = dir.filePath("chart.dat");
    // Each round saves the current state over the same file and loads it, so a shift in one round
    // would carry into the next.
    const auto reopen = [&] {
        EXPECT_EQ(form->writeTavo(name), 0);
        form->openfile(name);
        EXPECT_EQ(window->chart.graphs.size(), 2u);
    };
    reopen();
    EXPECT_EQ(panelcolumns(), expected) << "saved from a partial selection";
    form->maingrid()->selectgridcolumn(5);
    form->openmenutarget("!remove");
    EXPECT_EQ(panelcolumns(), expected);
    reopen();
    EXPECT_EQ(panelcolumns(), expected) << "after a column left of them was removed";
    form->maingrid()->selectgridcolumn(4);
    form->openmenutarget("!remove");
    form->undo();
    reopen();
    EXPECT_EQ(panelcolumns(), expected) << "after the removal of a column left of them was undone";
    form->maingrid()->selectgridcolumn(4);
    dialogs.answervalue("2");
    form->openmenutarget("!insertcols");
    // The insertion raises one dialog, cleared here so that the final check for no dialogs does
    // not count it.
    ASSERT_EQ(dialogs.texts.size(), 1u);
    dialogs.clear();
    typecolumn(5, "new", numbers({8, 9, 10}));
    reopen();
    EXPECT_EQ(panelcolumns(), expected) << "after columns were inserted left of them";
    form->document().setcell(4, 1, "Group");
    reopen();
    EXPECT_EQ(panelcolumns(), expected) << "after a column left of them became a group";
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
}

TEST_F(StratchartWindow, BadTypedValues) {
    window->addgraphButton->click();
    window->heightEdit->setText("0");
    EXPECT_EQ(window->chart.chartheight, 375);
    window->heightEdit->setText("500");
    EXPECT_EQ(window->drawing().bitmap.height(), 500);
    window->panels[0]->widthEdit->setText("20001");
    EXPECT_EQ(window->chart.chartwidth, 160);
    // Setting text from code does not emit editingFinished, so it is emitted by hand. The refused
    // 0 and 20001 have raised no dialog so far; a bad value is reported only when editing ends,
    // and the last good value stays.
    emit window->heightEdit->editingFinished();
    EXPECT_TRUE(dialogs.texts.empty());
    window->heightEdit->setText("x");
    emit window->heightEdit->editingFinished();
    ASSERT_EQ(dialogs.texts.size(), 1u);
    EXPECT_EQ(window->chart.chartheight, 500);
    // A selection without the panel's level column: the mismatch is reported at each redraw.
    window->panels[0]->depthCombo->setCurrentIndex(2);
    // With one column selected, position 2 no longer exists.
    select(4, 3, 4, 5);
    window->execute();
    EXPECT_EQ(dialogs.last(), "Mismatch between data selection and chart setup");
}

// The stratigraphy library installs the real window for start-up, and the menu item shows it.
TEST_F(StratchartWindow, MenuAndFactory) {
    // Registration comes first, as it installs what makestratchartform() builds. The window made
    // here is a second one, separate from the fixture's.
    registerstratigraphyforms();
    const std::unique_ptr<TstratchartForm> made = makestratchartform();
    EXPECT_NE(qobject_cast<TstratchartWindow*>(made.get()), nullptr);
    // Hidden first, so that being visible later proves the menu item showed it.
    window->hide();
    select(5, 3, 6, 5);
    QAction* item = form->menuaction({"Stratigraphy", "Stratigraphic chart"});
    ASSERT_NE(item, nullptr);
    // The item's enabled state is refreshed for the new selection before it is checked.
    form->updatemenus();
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->chart.columnnames, QStringList({"a", "b"}));
}
