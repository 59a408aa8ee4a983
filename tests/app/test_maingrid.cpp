// The main grid through its widgets: headers, symbols, decimals, binary squares, editors, clicks,
// dragging rows and columns, dropping files.
#include <gtest/gtest.h>

#include <set>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "app/maingrid.h"
#include "app/mainUnit.h"
#include "platform/colors.h"
#include "platform/numberformat.h"
#include "tests/support/dialogrecorder.h"

namespace {

class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TmainForm>();
        mainForm = form.get();
        form->resize(1000, 700);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        grid = form->maingrid();
    }
    void TearDown() override {
        setdecimalseparator(QChar());
        mainForm = nullptr;
    }
    Tdocument& doc() { return form->document(); }
    int snapshots() const {
        int n = 0;
        for (const auto& e : form->document().undostatelist)
            n += e->wholegrid;
        return n;
    }
    // Centre of a header section (grid column or row) in the header's viewport.
    QPoint columnheaderpoint(int col) {
        QHeaderView* h = grid->horizontalHeader();
        return QPoint(h->sectionViewportPosition(col - 1) + h->sectionSize(col - 1) / 2, h->height() / 2);
    }
    QPoint rowheaderpoint(int row) {
        QHeaderView* h = grid->verticalHeader();
        return QPoint(h->width() / 2, h->sectionViewportPosition(row - 1) + h->sectionSize(row - 1) / 2);
    }
    QPoint cellpoint(int col, int row) { return grid->visualRect(grid->model()->index(row - 1, col - 1)).center(); }

    DialogRecorder dialogs;
    std::unique_ptr<TmainForm> form;
    TmainGrid* grid = nullptr;
};

// Pixels of colour c in img (exact RGB match, any alpha above half).
QRect paintedbox(const QImage& img, QRgb c) {
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (qAlpha(p) > 127 && qRed(p) == qRed(c) && qGreen(p) == qGreen(c) && qBlue(p) == qBlue(c))
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

QImage symbolimage(const QString& symbol, uint32_t argb, const std::array<QImage, 9>* images = nullptr) {
    QImage img(80, 20, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    drawrowsymbol(p, 80, 20, argb, symbol, images);
    p.end();
    return img;
}

TEST_F(GridTest, HeadersShowNamesNotNumbersAndLetters) {
    doc().setcell(3, 9, "Sample 7");
    doc().setcell(4, 2, "Length");
    EXPECT_EQ(grid->MainGridGetCellData(0, 9), "Sample 7");
    EXPECT_EQ(grid->MainGridGetCellData(4, 0), "Length");
    EXPECT_EQ(grid->model()->headerData(8, Qt::Vertical).toString(), "Sample 7");
    EXPECT_EQ(grid->model()->headerData(3, Qt::Horizontal).toString(), "Length");
    // The stored row number and letter stay.
    EXPECT_EQ(doc().cell(0, 9), "7");
    EXPECT_EQ(doc().cell(4, 0), "A");
}

TEST_F(GridTest, RowSymbolsInTheirColour) {
    // Outline triangle: red pixels only inside the 6 x 6 box at the right edge, hollow inside.
    const QImage tri = symbolimage("Triangle", 0xFFFF0000u);
    QRect nonwhite;
    bool red = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 80; ++x) {
            const QRgb p = tri.pixel(x, y);
            if (p != qRgb(255, 255, 255))
                nonwhite |= QRect(x, y, 1, 1);
            red |= qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80;
        }
    EXPECT_GE(nonwhite.left(), 80 - 11);
    EXPECT_LE(nonwhite.right(), 80 - 3);
    EXPECT_GE(nonwhite.top(), 10 - 4);
    EXPECT_LE(nonwhite.bottom(), 10 + 4);
    EXPECT_TRUE(red);
    const QRgb centre = tri.pixel(73, 11);
    EXPECT_GT(qGreen(centre), 100) << "an outline triangle is hollow";
    EXPECT_EQ(symbolimage("Fill triang", 0xFFFF0000u).pixel(73, 11), qRgb(255, 0, 0));

    // Unknown names, lower case and the empty text draw as a filled dot.
    for (const QString& name : {QString("dot"), QString(), QString("Dot"), QString("Sparkle")})
        EXPECT_EQ(symbolimage(name, clBlack).pixel(73, 10), qRgb(0, 0, 0)) << name.toStdString();

    // Through the header: a row coloured "Reddish" draws black, "Red" draws red.
    doc().setcell(1, 4, "Red");
    doc().setcell(2, 4, "Fill square");
    doc().setcell(1, 5, "Reddish");
    doc().setcell(2, 5, "Fill square");
    QHeaderView* vh = grid->verticalHeader();
    const QImage header = vh->grab().toImage();
    const int y4 = vh->sectionViewportPosition(3) + 10, y5 = vh->sectionViewportPosition(4) + 10;
    const int x = vh->width() - 7;
    EXPECT_EQ(QColor(header.pixel(x, y4)).rgb(), qRgb(255, 0, 0));
    EXPECT_EQ(QColor(header.pixel(x, y5)).rgb(), qRgb(0, 0, 0));
}

TEST_F(GridTest, EverySymbolStaysInItsBoxAtTheRightEdge) {
    for (const QString& name : Tdocument::symbolnames()) {
        if (name.startsWith("Image"))
            continue;
        const QImage img = symbolimage(name, clBlack);
        QRect painted;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 80; ++x)
                if (img.pixel(x, y) != qRgb(255, 255, 255))
                    painted |= QRect(x, y, 1, 1);
        // Box (W - 10, H/2 - 3) - (W - 4, H/2 + 3), one pixel of pen or smoothing around it.
        EXPECT_FALSE(painted.isEmpty()) << name.toStdString();
        EXPECT_GE(painted.left(), 69) << name.toStdString();
        EXPECT_LE(painted.right(), 77) << name.toStdString();
        EXPECT_GE(painted.top(), 6) << name.toStdString();
        EXPECT_LE(painted.bottom(), 14) << name.toStdString();
    }
}

TEST_F(GridTest, ToolBarGroupsAndControls) {
    EXPECT_EQ(form->ToolBar1->height(), 73);
    const QList<QGroupBox*> boxes = {form->gridGroupBox, form->selGroup, form->editGroupBox, form->viewGroupBox};
    QStringList titles;
    int lastx = -1;
    for (QGroupBox* b : boxes) {
        titles << b->title();
        EXPECT_GT(b->x(), lastx);
        lastx = b->x();
    }
    EXPECT_EQ(titles, (QStringList{"Show", "Click mode", "Edit", "View"}));
    EXPECT_EQ(form->rowAttribCheck->text(), "Row attributes");
    EXPECT_EQ(form->colAttribCheck->text(), "Column attributes");
    EXPECT_EQ(form->bandCheck->text(), "Bands");
    EXPECT_EQ(form->squareCheck->text(), "Binary");
    EXPECT_EQ(form->recoverButton->text(), "Recover windows");
    EXPECT_EQ(form->selectRadio->text(), "Select");
    EXPECT_EQ(form->dragRadio->text(), "Drag rows/columns");
    EXPECT_TRUE(form->selectRadio->isChecked());
    EXPECT_EQ(form->cutButton->text(), " Cut");
    EXPECT_EQ(form->selectallButton->text(), " Select all");
    EXPECT_FALSE(form->copyButton->icon().isNull());
    QStringList items;
    for (int i = 0; i < form->decimalCombo->count(); ++i)
        items << form->decimalCombo->itemText(i);
    EXPECT_EQ(items, (QStringList{"-", "0", "1", "2", "3", "4"}));
    EXPECT_EQ(form->decimalCombo->currentIndex(), 0);
    bool label = false;
    for (QLabel* l : form->viewGroupBox->findChildren<QLabel*>())
        label |= l->text() == "Decimals:";
    EXPECT_TRUE(label);
    // Bands follow their box.
    form->bandCheck->setChecked(true);
    EXPECT_TRUE(grid->alternatingRowColors());
}

TEST_F(GridTest, ImageSymbolScaledToRowHeight) {
    std::array<QImage, 9> images;
    images[3] = QImage(40, 20, QImage::Format_ARGB32);
    images[3].fill(qRgb(0, 128, 0));
    // A 40 x 20 image in a row 20 high goes into (W - 38, 1) - (W - 1, 19).
    const QRect box = paintedbox(symbolimage("Image 3", clBlack, &images), qRgb(0, 128, 0));
    EXPECT_EQ(box.left(), 80 - 38);
    EXPECT_EQ(box.right(), 80 - 2);
    EXPECT_EQ(box.top(), 1);
    EXPECT_EQ(box.bottom(), 18);
    // An image that was never loaded draws nothing (and divides by nothing).
    const QImage empty = symbolimage("Image 5", clBlack, &images);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ(empty.pixel(x, y), qRgb(255, 255, 255));
}

TEST_F(GridTest, DecimalsChangeOnlyWhatIsShown) {
    doc().setcell(4, 3, "3,14159");
    doc().setcell(4, 4, "?");
    doc().setcell(4, 5, "abc");
    doc().setcell(5, 1, "Group");
    doc().setcell(5, 3, "1.5");
    doc().setcell(6, 3, "-0.001");
    EXPECT_EQ(grid->MainGridGetCellData(4, 3), "3,14159");
    form->decimalCombo->setCurrentIndex(3); // "2"
    struct Case {
        QChar separator;
        int col, row;
        const char* shown;
    };
    const Case cases[] = {{u'.', 4, 3, "3.14"}, {u',', 4, 3, "3,14"}, {u'.', 4, 4, "?"},   {u'.', 4, 5, "abc"},
                          {u'.', 5, 3, "1.5"},  {u'.', 6, 3, "0.00"}, {u',', 6, 3, "0,00"}};
    for (const Case& c : cases) {
        setdecimalseparator(c.separator);
        EXPECT_EQ(grid->MainGridGetCellData(c.col, c.row), c.shown) << c.col << "," << c.row;
    }
    setdecimalseparator(u'.');
    form->decimalCombo->setCurrentIndex(1); // "0"
    EXPECT_EQ(grid->MainGridGetCellData(4, 3), "3");
    EXPECT_EQ(doc().cell(4, 3), "3,14159");
    // Copy takes the stored text.
    doc().selection = Tselection{4, 3, 4, 3, TselectionMode::CellRange, {}};
    EXPECT_EQ(form->selectiontext(), "3,14159\r\n");
    EXPECT_EQ(formatfixed(123456789012.3456, 4), "123456789012.3460");
}

TEST_F(GridTest, BinarySquareRules) {
    struct Case {
        const char* text;
        bool square;
        uint32_t colour;
    };
    const Case cases[] = {
        {"0", true, 0xFFFFFFFFu}, {"1", true, 0xFF000000u}, {"-2", true, 0xFF000000u}, {"0.5", true, 0xFF000000u},
        {"?", false, 0},          {"", false, 0},           {"x", false, 0},           {"2147483647", false, 0}};
    setdecimalseparator(u'.');
    for (const Case& c : cases) {
        uint32_t argb = 0;
        EXPECT_EQ(binarysquare(c.text, argb), c.square) << c.text;
        if (c.square) {
            EXPECT_EQ(argb, c.colour) << c.text;
        }
    }
    // On screen: a data cell holding 1 is covered; an attribute cell holding 1 is not.
    form->rowAttribCheck->setChecked(true);
    doc().setcell(4, 3, "1");
    doc().setcell(3, 3, "1");
    form->squareCheck->setChecked(true);
    grid->clearSelection();
    QApplication::processEvents();
    const QImage shot = grid->viewport()->grab().toImage();
    const QPoint data = cellpoint(4, 3), name = cellpoint(3, 3);
    EXPECT_EQ(QColor(shot.pixel(data)).rgb(), qRgb(0, 0, 0));
    EXPECT_EQ(QColor(shot.pixel(name)).rgb(), QColor::fromRgba(clAntiqueWhite).rgb());
}

TEST_F(GridTest, ClicksSelectRowsColumnsAndCells) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellpoint(4, 3));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, cellpoint(5, 4));
    EXPECT_EQ(doc().selection.mode, TselectionMode::CellRange);

    QTest::mouseClick(grid->verticalHeader()->viewport(), Qt::LeftButton, {}, rowheaderpoint(7));
    Tselection s = doc().selection;
    EXPECT_EQ(s.mode, TselectionMode::Rows);
    EXPECT_EQ(s.top, 7);
    EXPECT_EQ(s.bottom, 7);
    EXPECT_EQ(s.left, 0);
    EXPECT_EQ(s.right, doc().colcount() - 1);
    EXPECT_TRUE(grid->selectionModel()->isRowSelected(6, {}));

    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, columnheaderpoint(8)); // E
    s = doc().selection;
    EXPECT_EQ(s.mode, TselectionMode::Columns);
    EXPECT_EQ(s.markedcols, std::set<int>{8});
    EXPECT_EQ(s.left, 8);
    EXPECT_EQ(s.right, 8);
    // A further column with Ctrl joins the marked columns; the rectangle is the last one.
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, Qt::ControlModifier, columnheaderpoint(6));
    s = doc().selection;
    EXPECT_EQ(s.markedcols, (std::set<int>{6, 8}));
    EXPECT_EQ(s.left, 6);
    EXPECT_EQ(s.right, 6);

    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellpoint(5, 6));
    s = doc().selection;
    EXPECT_EQ(s.mode, TselectionMode::CellRange);
    EXPECT_EQ(s.left, 5);
    EXPECT_EQ(s.right, 5);
    EXPECT_EQ(s.top, 6);
    EXPECT_EQ(s.bottom, 6);
}

// Right after File > Open: a click on a header and a Shift+click on another select the rows or
// columns between them, the first time as well; further Shift+clicks extend from the same header;
// Ctrl+click adds a column, and a Shift+click then extends from it.
TEST_F(GridTest, ShiftAndCtrlClicksOnHeadersRightAfterOpening) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("small.dat");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(":\t\t\t-\t-\t-\t-\t-\t\n\t\t\ta\tb\tc\td\te\t\n"
                "Black\tDot\t1\t1\t2\t3\t4\t5\t\nBlack\tDot\t2\t6\t7\t8\t9\t10\t\n"
                "Black\tDot\t3\t1\t2\t3\t4\t5\t\nBlack\tDot\t4\t6\t7\t8\t9\t10\t\n");
    }
    struct Click {
        bool row; // a row header, else a column header
        int index;
        Qt::KeyboardModifiers modifiers;
    };
    struct Case {
        std::vector<Click> clicks;
        std::set<int> selected; // grid columns, or rows when the clicks are on row headers
        int first, last;        // the block the commands read
    };
    const Qt::KeyboardModifiers none, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
    const Case cases[] = {
        {{{false, 4, none}, {false, 6, shift}}, {4, 5, 6}, 4, 6},
        {{{false, 6, none}, {false, 4, shift}}, {4, 5, 6}, 4, 6},
        {{{false, 4, none}, {false, 7, shift}, {false, 5, shift}}, {4, 5}, 4, 5},
        {{{false, 4, none}, {false, 6, ctrl}}, {4, 6}, 6, 6},
        {{{false, 4, none}, {false, 6, ctrl}, {false, 8, shift}}, {4, 6, 7, 8}, 6, 8},
        {{{true, 3, none}, {true, 5, shift}}, {3, 4, 5}, 3, 5},
        {{{true, 6, none}, {true, 4, shift}}, {4, 5, 6}, 4, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.selected));
        dialogs.answervalue(file);
        form->menuaction({"File", "Open ..."})->trigger();
        ASSERT_EQ(doc().cell(8, 6), "10");
        for (const Click& k : c.clicks) {
            if (k.row)
                QTest::mouseClick(grid->verticalHeader()->viewport(), Qt::LeftButton, k.modifiers,
                                  rowheaderpoint(k.index));
            else
                QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, k.modifiers,
                                  columnheaderpoint(k.index));
        }
        const bool rows = c.clicks.front().row;
        const Tselection s = doc().selection;
        EXPECT_EQ(s.mode, rows ? TselectionMode::Rows : TselectionMode::Columns);
        std::set<int> selected;
        const int count = rows ? doc().rowcount() : doc().colcount();
        for (int i = 1; i < count; ++i)
            if (rows ? grid->selectionModel()->isRowSelected(i - 1, {})
                     : grid->selectionModel()->isColumnSelected(i - 1, {}))
                selected.insert(i);
        EXPECT_EQ(selected, c.selected);
        if (!rows)
            EXPECT_EQ(s.markedcols, c.selected);
        EXPECT_EQ(rows ? s.top : s.left, c.first);
        EXPECT_EQ(rows ? s.bottom : s.right, c.last);
        // the focused cell is in the last clicked row or column
        int fc, fr;
        grid->focusedcell(fc, fr);
        EXPECT_EQ(rows ? fr : fc, c.clicks.back().index);
    }
}

TEST_F(GridTest, SelectAllTakesAttributesAndFocusesFirstCell) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellpoint(6, 8));
    grid->scrollTo(grid->model()->index(60, 20));
    // The corner button between the headers does the same as the Edit command.
    auto* corner = grid->findChild<QAbstractButton*>();
    ASSERT_TRUE(corner);
    corner->click();
    const Tselection& s = doc().selection;
    EXPECT_EQ(s.mode, TselectionMode::CellRange);
    EXPECT_EQ(s.left, 1);
    EXPECT_EQ(s.top, 1);
    EXPECT_EQ(s.right, doc().colcount() - 1);
    EXPECT_EQ(s.bottom, doc().rowcount() - 1);
    int c, r;
    grid->focusedcell(c, r);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(grid->columnAt(0), 3); // first visible: column A, the attributes being hidden
    EXPECT_EQ(grid->rowAt(0), 2);
}

TEST_F(GridTest, DraggingColumnSixOntoFour) {
    for (int c = 4; c <= 7; ++c)
        for (int r = 0; r < doc().rowcount(); r += 7)
            doc().setcell(c, r, QString("c%1r%2").arg(c).arg(r));
    doc().setcell(6, 1, "Group");
    doc().settypepicture(6, "g_blue");
    doc().setcell(4, 1, "String");
    doc().settypepicture(4, "s_blue");
    doc().setcell(6, 2, "Six");
    doc().setcell(6, 3, "moved");
    doc().dirtyflag = false;
    const int before = snapshots();
    const size_t entries = doc().undostatelist.size();

    form->dragRadio->setChecked(true);
    EXPECT_EQ(doc().selection.mode, TselectionMode::None);
    QWidget* hv = grid->horizontalHeader()->viewport();
    QTest::mousePress(hv, Qt::LeftButton, {}, columnheaderpoint(6));
    QTest::mouseMove(hv, columnheaderpoint(5));
    QTest::mouseMove(hv, columnheaderpoint(4));
    QTest::mouseRelease(hv, Qt::LeftButton, {}, columnheaderpoint(4));

    EXPECT_EQ(doc().cell(4, 2), "Six");
    EXPECT_EQ(doc().cell(4, 3), "moved");
    EXPECT_EQ(doc().cell(4, 1), "Group");
    EXPECT_EQ(doc().typepicture(4), "g_blue");
    EXPECT_EQ(doc().cell(5, 0), "c4r0");
    EXPECT_EQ(doc().cell(5, 1), "String");
    EXPECT_EQ(doc().typepicture(5), "s_blue");
    EXPECT_EQ(doc().cell(6, 7), "c5r7");
    EXPECT_EQ(doc().typepicture(6), "");
    EXPECT_EQ(doc().cell(7, 7), "c7r7");
    EXPECT_TRUE(doc().dirtyflag);
    EXPECT_EQ(snapshots(), before + 1);
    EXPECT_EQ(doc().undostatelist.size(), entries + 1);

    // Attribute columns neither move nor take a drop.
    EXPECT_FALSE(grid->MainGridBeforeColumnDrop(2, 5));
    EXPECT_FALSE(grid->MainGridBeforeColumnDrop(5, 3));
    // A column dragged to the right lands before the target.
    ASSERT_TRUE(grid->MainGridBeforeColumnDrop(4, 7));
    EXPECT_EQ(doc().cell(6, 2), "Six");
}

TEST_F(GridTest, DraggingRowRecordsLikeAColumn) {
    doc().setcell(4, 5, "five");
    doc().setcell(1, 5, "Red");
    doc().setrowswatch(5, 0xFFFF0000u);
    doc().setcell(3, 5, "Row five");
    doc().setcell(4, 3, "three");
    doc().undosave(true);
    doc().dirtyflag = false;
    const int before = snapshots();
    form->dragRadio->setChecked(true);
    QWidget* vv = grid->verticalHeader()->viewport();
    QTest::mousePress(vv, Qt::LeftButton, {}, rowheaderpoint(5));
    QTest::mouseMove(vv, rowheaderpoint(4));
    QTest::mouseMove(vv, rowheaderpoint(3));
    QTest::mouseRelease(vv, Qt::LeftButton, {}, rowheaderpoint(3));
    EXPECT_EQ(doc().cell(4, 3), "five");
    EXPECT_EQ(doc().cell(3, 3), "Row five");
    EXPECT_EQ(doc().cell(1, 3), "Red");
    EXPECT_EQ(doc().rowswatch(3), 0xFFFF0000u);
    EXPECT_EQ(doc().cell(4, 4), "three");
    EXPECT_TRUE(doc().dirtyflag);
    EXPECT_EQ(snapshots(), before + 1);
    form->undo();
    EXPECT_EQ(doc().cell(4, 5), "five");
    EXPECT_EQ(doc().cell(4, 3), "three");
    // Rows 0-2 are never moved or dropped on.
    EXPECT_FALSE(grid->rowdrop(2, 6));
    EXPECT_FALSE(grid->rowdrop(6, 1));
    // Without the drag mode a header press selects and moves nothing.
    form->selectRadio->setChecked(true);
    EXPECT_EQ(doc().selection.mode, TselectionMode::Columns);
    EXPECT_FALSE(grid->MainGridCanDragRow(5));
}

TEST_F(GridTest, AttributeCheckBoxesShowAndHide) {
    EXPECT_TRUE(grid->isColumnHidden(0));
    form->rowAttribCheck->setChecked(true);
    for (int c = 0; c < 3; ++c) {
        EXPECT_FALSE(grid->isColumnHidden(c));
        EXPECT_EQ(grid->columnWidth(c), 100);
    }
    EXPECT_EQ(form->findstartcol, 1);
    form->colAttribCheck->setChecked(true);
    EXPECT_FALSE(grid->isRowHidden(0));
    EXPECT_EQ(grid->rowHeight(1), 20);
    EXPECT_EQ(form->findstartrow, 1);
    form->rowAttribCheck->setChecked(false);
    EXPECT_TRUE(grid->isColumnHidden(2));
    EXPECT_EQ(form->findstartcol, 4);
    // A new grid unticks both.
    doc().initializeGrid();
    EXPECT_FALSE(form->colAttribCheck->isChecked());
    EXPECT_EQ(form->findstartrow, 3);
    EXPECT_TRUE(grid->isRowHidden(0));
}

// Opens the editor of a grid cell and picks an item of its list.
QComboBox* pick(TmainGrid* grid, int col, int row, const QString& item) {
    const QModelIndex i = grid->model()->index(row - 1, col - 1);
    grid->setCurrentIndex(i);
    grid->edit(i);
    auto* combo = qobject_cast<QComboBox*>(grid->indexWidget(i));
    if (!combo)
        return nullptr;
    const int k = combo->findText(item);
    combo->setCurrentIndex(k);
    emit combo->activated(k);
    QApplication::processEvents();
    return combo;
}

TEST_F(GridTest, AttributeEditorsAndTheirUndoEntries) {
    form->rowAttribCheck->setChecked(true);
    form->colAttribCheck->setChecked(true);
    EXPECT_EQ(grid->MainGridGetCellEditorType(1, 4), 1);
    EXPECT_EQ(grid->MainGridGetCellEditorType(2, 4), 2);
    EXPECT_EQ(grid->MainGridGetCellEditorType(5, 1), 3);
    EXPECT_EQ(grid->MainGridGetCellEditorType(5, 2), 0);
    EXPECT_EQ(grid->MainGridGetCellEditorType(3, 4), 0);

    // A bigger grid than undo snapshots cover still records each edit.
    doc().setrowcount(2000);
    size_t entries = doc().undostatelist.size();
    ASSERT_TRUE(pick(grid, 5, 1, "Group"));
    EXPECT_EQ(doc().cell(5, 1), "Group");
    EXPECT_EQ(doc().typepicture(5), "g_blue");
    EXPECT_EQ(doc().undostatelist.size(), ++entries);
    ASSERT_TRUE(pick(grid, 5, 1, "-"));
    EXPECT_EQ(doc().typepicture(5), "");
    EXPECT_EQ(doc().undostatelist.size(), ++entries);
    form->undo();
    EXPECT_EQ(doc().typepicture(5), "g_blue");
    EXPECT_TRUE(doc().dirtyflag);
    entries = static_cast<size_t>(doc().undopt) + 1; // the next edit drops the redo entry

    QComboBox* colours = pick(grid, 1, 4, "Red");
    ASSERT_TRUE(colours);
    EXPECT_EQ(doc().cell(1, 4), "Red");
    EXPECT_EQ(doc().rowswatch(4), 0xFFFF0000u);
    EXPECT_EQ(doc().undostatelist.size(), ++entries);

    const QModelIndex sym = grid->model()->index(3, 1);
    grid->edit(sym);
    auto* symbols = qobject_cast<QComboBox*>(grid->indexWidget(sym));
    ASSERT_TRUE(symbols);
    EXPECT_EQ(symbols->count(), 24);
    EXPECT_EQ(symbols->itemText(23), "Image 8");
    EXPECT_FALSE(symbols->isEditable());
}

TEST_F(GridTest, DropDownListsShowWholeNames) {
    // The symbol list of a 100 pixel attribute cell draws each name as a wider list does.
    form->rowAttribCheck->setChecked(true);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellpoint(2, 5));
    QTest::qWait(20);
    auto* combo = qobject_cast<QComboBox*>(grid->indexWidget(grid->model()->index(4, 1)));
    ASSERT_TRUE(combo);
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(list->isVisible());
    auto item = [list](int k) {
        const QRect r = list->visualRect(list->model()->index(k, 0));
        const int w = std::min(r.right(), list->viewport()->width()) - r.left() - 6;
        return list->viewport()->grab(r).toImage().copy(0, 0, w, r.height());
    };
    std::vector<QImage> shown;
    for (int k = 0; k < combo->count(); ++k)
        shown.push_back(item(k));
    QWidget* popup = list->window();
    popup->resize(popup->width() + 300, popup->height());
    QApplication::processEvents();
    for (int k = 0; k < combo->count(); ++k) {
        const QImage& narrow = shown[static_cast<size_t>(k)];
        EXPECT_EQ(item(k).copy(narrow.rect()), narrow) << combo->itemText(k).toStdString();
    }
    popup->close();
}

TEST_F(GridTest, ColourNamesBothWays) {
    EXPECT_EQ(colortotext(0xFFFF0000u), "Red");
    EXPECT_EQ(colortotext(0xFF000000u), "Black");
    EXPECT_EQ(colortotext(0xFF00FFFFu), "Aqua");
    EXPECT_EQ(colortotext(0x80123456u), "#80123456");
    uint32_t c = 0;
    ASSERT_TRUE(parsecolor(colortotext(0x80123456u), c));
    EXPECT_EQ(c, 0x80123456u);
    for (const Tnamedcolor& n : namedcolors()) {
        ASSERT_TRUE(parsecolor(QString::fromLatin1(n.name), c)) << n.name;
        EXPECT_EQ(c, n.argb) << n.name;
    }
}

TEST_F(GridTest, DroppedFilesOpenTheFirst) {
    auto mime = std::make_unique<QMimeData>();
    mime->setUrls({QUrl::fromLocalFile("/tmp/first.dat"), QUrl::fromLocalFile("/tmp/second.dat")});
    const QPointF at = cellpoint(5, 5);
    {
        // Without the opening routine the grid refuses the drop.
        EXPECT_TRUE(form->openfilehook); // the File menu's openfile by default
        form->openfilehook = nullptr;
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime.get(), Qt::LeftButton, {});
        QApplication::sendEvent(grid->viewport(), &enter);
        EXPECT_FALSE(enter.isAccepted());
    }
    QStringList opened;
    form->openfilehook = [&opened](const QString& f) { opened << f; };
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(grid->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(grid->viewport(), &drop);
    EXPECT_EQ(opened, QStringList{"/tmp/first.dat"});
}

} // namespace

namespace {

// Types text into the focused cell of the grid and ends the edit with a key.
void typecell(TmainGrid* grid, const QString& text, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    // The first key opens the editor, which takes the rest.
    QTest::keyClicks(grid, text.left(1));
    QWidget* editor = grid->indexWidget(grid->currentIndex());
    ASSERT_NE(editor, nullptr) << text.toStdString();
    QTest::keyClicks(editor, text.mid(1));
    QTest::keyClick(editor, key, modifiers);
    QApplication::processEvents();
}

TEST_F(GridTest, EnterMovesDownAndTabRightAsInSpreadsheets) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellpoint(4, 3));
    typecell(grid, "1.5", Qt::Key_Return);
    typecell(grid, "2", Qt::Key_Enter);
    typecell(grid, "3", Qt::Key_Return);
    EXPECT_EQ(doc().cell(4, 3), "1.5");
    EXPECT_EQ(doc().cell(4, 4), "2");
    EXPECT_EQ(doc().cell(4, 5), "3");
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(5, 3)); // row 6, column 4
    // Shift+Enter goes up, Tab right and Shift+Tab left.
    typecell(grid, "4", Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(doc().cell(4, 6), "4");
    typecell(grid, "5", Qt::Key_Tab);
    EXPECT_EQ(doc().cell(4, 5), "5");
    typecell(grid, "6", Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(doc().cell(5, 5), "6");
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(4, 3));
    // Without an edit Enter moves as well; the selection follows the focused cell.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(5, 3));
    EXPECT_EQ(grid->selectionModel()->selectedIndexes(), QModelIndexList{grid->model()->index(5, 3)});
    // At the last row the focus stays, and the cell is still committed.
    const int last = grid->model()->rowCount() - 1;
    grid->setCurrentIndex(grid->model()->index(last, 3));
    typecell(grid, "7", Qt::Key_Return);
    EXPECT_EQ(doc().cell(4, last + 1), "7");
    EXPECT_EQ(grid->currentIndex().row(), last);
}

} // namespace

// A name of a million characters: the header shows a bounded part (it measures its texts to size
// itself), the cell keeps all of it, and the header stays of a usual width.
TEST_F(GridTest, HugeNamesShowABoundedPartAndKeepTheWhole) {
    const QString name = QString(u'x').repeated(1'000'000) + QStringLiteral("end");
    doc().setcell(3, 5, name);
    doc().setcell(6, 2, name);
    for (const auto& [section, orientation] : {std::pair{4, Qt::Vertical}, std::pair{5, Qt::Horizontal}}) {
        const QString shown = grid->model()->headerData(section, orientation).toString();
        EXPECT_EQ(shown.size(), 257);
        EXPECT_TRUE(shown.startsWith(name.left(256)));
        EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    }
    EXPECT_EQ(doc().cell(3, 5), name);
    EXPECT_EQ(doc().cell(6, 2), name);
    EXPECT_LT(grid->verticalHeader()->sizeHint().width(), 4000);
    // A name of two-unit characters is never cut between the two units.
    // One letter then two-unit characters: unit 256 would split a pair, so the header stops before.
    const QString wide = QStringLiteral("a") + QString::fromUtf8("\xF0\x9F\x90\x9F").repeated(300);
    doc().setcell(3, 6, wide);
    const QString shownwide = grid->model()->headerData(5, Qt::Vertical).toString();
    EXPECT_EQ(shownwide.size(), 256);
    EXPECT_TRUE(shownwide.at(254).isLowSurrogate());
    // The grid paints the cells of such names.
    QImage image(grid->viewport()->size(), QImage::Format_ARGB32);
    QPainter p(&image);
    grid->viewport()->render(&p);
}

// Editing a cell longer than a line editor's usual limit of 32 767 characters and committing it
// unchanged keeps every character.
TEST_F(GridTest, CommittingALongCellKeepsItWhole) {
    const QString text = QStringLiteral("0123456789").repeated(10'000);
    doc().setcell(5, 4, text);
    const QModelIndex i = grid->model()->index(3, 4);
    grid->setCurrentIndex(i);
    grid->edit(i);
    auto* line = qobject_cast<QLineEdit*>(grid->indexWidget(i));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), text);
    QTest::keyClick(line, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(doc().cell(5, 4).size(), 100'000);
    EXPECT_EQ(doc().cell(5, 4), text);
}

// The row header sizes itself to the names of the document it shows: after a file with long row
// names, a file without any gets the header of a grid without names again (through File > Open
// and through a text import alike).
TEST_F(GridTest, RowHeaderFitsTheOpenedDocument) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&dir](const QString& name, const QByteArray& content) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    };
    const QByteArray longnames = ":\t\t\t-\t\n"
                                 "\t\t\tCount\t\n"
                                 "Black\tDot\tA rather long name of the first sample, site one\t3\t\n"
                                 "Black\tDot\tA rather long name of the second sample, site two\t4\t\n";
    const QByteArray nonames = ":\t\t\t-\t\n"
                               "\t\t\tCount\t\n"
                               "Black\tDot\t\t3\t\n"
                               "Black\tDot\t\t4\t\n";
    const auto headerwidth = [this] {
        QApplication::processEvents();
        return grid->verticalHeader()->width();
    };
    form->openfile(write("plain.dat", nonames));
    const int plain = headerwidth();
    form->openfile(write("long.dat", longnames));
    const int wide = headerwidth();
    EXPECT_EQ(doc().cell(3, 3).toStdString(), "A rather long name of the first sample, site one")
        << dialogs.last().toStdString();
    EXPECT_GT(wide, plain + 100);
    form->openfile(write("plain2.dat", nonames));
    EXPECT_EQ(headerwidth(), plain);
    // A document swapped in by an import fits the same way.
    form->openfile(write("long2.dat", longnames));
    ASSERT_EQ(headerwidth(), wide);
    Tdocument imported;
    imported.initializeGrid();
    imported.setcell(4, 3, "3");
    form->takeimported(imported);
    EXPECT_EQ(headerwidth(), plain);
}
