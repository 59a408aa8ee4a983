// The main grid: a table view of the document with its own header painting (row names with the row
// symbol in the row colour, column names with the column type picture), cell painting (fixed
// decimals, binary squares, bands), the cell editors of the attribute cells, selection by clicks
// on cells and headers, dragging of rows and columns, and dropping of files.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include <QHeaderView>
#include <QImage>
#include <QStyledItemDelegate>
#include <QTableView>

#include "app/document.h"

class QComboBox;
class QPainter;

// ---- drawing helpers shared with other windows -----------------------------------------------

// The 16 x 16 picture of a column type picture name ("g_blue" … "s_blue"); null for other names.
QPixmap typepicturepixmap(const QString& name);
// The picture name of a column type text: "g_blue" for "Group" … "s_blue" for "String", empty for
// any other text.
QString typepicturename(const QString& type);
// Draws a row symbol at the right edge of a cell of width W and height H whose top-left corner is
// the painter's origin: a 6 x 6 symbol in colour, or user image k for "Image k" (images indexed
// 1..8; an empty image draws nothing). Any other name draws as "Dot".
void drawrowsymbol(QPainter& painter, int W, int H, uint32_t argb, const QString& symbol,
                   const std::array<QImage, 9>* images);
// Whether a data cell text gets a binary square, and its colour: white for 0, black for any other
// number; no square for a text that does not read as a number.
bool binarysquare(const QString& text, uint32_t& argb);
// A number in fixed-point notation with 15 significant digits and the given decimals, with the
// system's decimal separator.
QString formatfixed(double value, int decimals);

// A combo box of the named colours with swatches, the current colour selected (added at the top
// when it has no name).
QComboBox* makecolorcombo(QWidget* parent, uint32_t current);
// The colour chosen in a combo box made by makecolorcombo.
uint32_t colorcombovalue(const QComboBox* combo);
// A combo box offering only items, with current selected; the row symbols get their pictures.
QComboBox* makelistcombo(QWidget* parent, const QStringList& items, const QString& current);

class TmainGrid;

// The header of the main grid: grid row 0 (horizontal) or column 0 (vertical).
class TgridHeader : public QHeaderView {
    Q_OBJECT
public:
    TgridHeader(Qt::Orientation orientation, TmainGrid* grid);
    QSize sizeHint() const override;
    // The section a drag would drop on, -1 while none.
    int droptarget() const { return dropsection; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool onhandle(const QPoint& pos) const;
    int grididx(int logical) const { return logical + 1; }
    TmainGrid* grid;
    int presssection = -1;
    QPoint presspos;
    bool dragstarted = false;
    bool ownpress = false;
    int dropsection = -1;
};

// Paints the cells and makes their editors.
class TgridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TgridDelegate(TmainGrid* grid);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    // Enter and Tab in a text editor commit the cell and move on (see TmainGrid::movefocus).
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    TmainGrid* grid;
};

class TmainGrid : public QTableView {
    Q_OBJECT
public:
    TmainGrid(Tdocument* document, QWidget* parent = nullptr);
    Tdocument& doc() const { return *document; }

    // ---- display ----------------------------------------------------------------------------
    // Decimals shown in numeric data cells, -1 for none ("-").
    int decimals = -1;
    // Binary squares over the data cells.
    bool binarysquares = false;
    // The user symbol images (1..8) drawn for "Image 1" … "Image 8".
    const std::array<QImage, 9>* symbolimages = nullptr;
    // The text a cell shows (the stored text is never changed).
    QString MainGridGetCellData(int col, int row) const;
    // The kind of editor a cell gets: 0 text, 1 colour, 2 symbol list, 3 type list.
    int MainGridGetCellEditorType(int col, int row) const;

    // ---- selection --------------------------------------------------------------------------
    // Configures the view for a selection mode and records it in the document.
    void setselectionmode(TselectionMode mode);
    TselectionMode selectionmode() const { return document->selection.mode; }
    // The selection as the document keeps it, read from the view.
    Tselection currentselection() const;
    // Shows the document's selection and focused cell in the view.
    void applyselection();
    // Clicks on cells and headers (grid column and row; 0 for the headers).
    void MainGridCellClick(int col, int row);
    // A header click; false when the view's own handling applies. Shift extends the selection
    // from the last clicked row or column header (from the focused cell when the selection is of
    // another kind), also at the first Shift+click.
    bool MainGridFixedCellClick(int col, int row, Qt::KeyboardModifiers modifiers);
    // Ends any cell editing, keeping what was typed.
    void endediting();
    void selectgridrow(int row);
    void selectgridcolumn(int col);
    // Selects (left, top) to (right, bottom), grid coordinates from 1, in the current mode.
    void selectrange(int left, int top, int right, int bottom);
    // The focused cell in grid coordinates ((1, 1) when there is none).
    void focusedcell(int& col, int& row) const;
    void setfocusedcell(int col, int row);
    // Scrolls so that grid row and column are the first visible ones.
    void scrolltofirst(int col, int row);
    // Moves the focused cell by dcol columns and drow rows, as spreadsheets do after Enter (down),
    // Shift+Enter (up), Tab (right) and Shift+Tab (left): hidden rows and columns are passed over,
    // and at the edge of the grid the focus stays. The moved-to cell alone is selected.
    void movefocus(int dcol, int drow);

    // ---- dragging rows and columns -----------------------------------------------------------
    bool dragenabled = false;
    bool MainGridCanDragRow(int row) const { return dragenabled && row >= FIXEDROWS; }
    bool MainGridCanDragColumn(int col) const { return dragenabled && col >= FIXEDCOLS; }
    // Drops dragged column f on column t (grid columns); false when nothing moved.
    bool MainGridBeforeColumnDrop(int f, int t);
    // Drops dragged row f on row t (grid rows), as a column drop does.
    bool rowdrop(int f, int t);

    // ---- dropping files ----------------------------------------------------------------------
    // Opens a dropped file (points to the main window's hook); drops are refused while there is
    // none or it is empty.
    const std::function<void(const QString&)>* dropfile = nullptr;
    void MainGridDragDrop(const QStringList& files);
    // Runs a main window command by name ("copy", "cut", "paste", "selectall") for the keys.
    std::function<void(const QString&)> runcommand;

    // The corner button and the view's own select-all run the Edit command.
    void selectAll() override;

signals:
    // A column or row was moved by dragging (grid indexes after the move).
    void moved();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QModelIndex gridindex(int col, int row) const { return model()->index(row - 1, col - 1); }
    // Selects whole rows or columns from..to (grid indexes, either order) with the selection
    // command; the focused cell goes to "to".
    void selectheaders(bool rows, int from, int to, QItemSelectionModel::SelectionFlags command);
    Tdocument* document;
    // The last row and column header clicked without Shift, while their kind is selected; -1 when
    // none.
    int rowanchor = -1, columnanchor = -1;
    QModelIndex pressindex;
};
