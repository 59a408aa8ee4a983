// The result table of the analysis windows: a read-only grid of text cells addressed as
// (column, row) with fixed heading rows and columns, on Qt's model/view classes.
#pragma once

#include <cstdint>
#include <functional>

#include <QString>
#include <QTableView>

class QAbstractButton;
class QPainter;
class QRect;
class TresultGridModel;
class TresultHeader;

// Paints over a body cell after its text is drawn, given the cell's rectangle and its grid
// coordinates (column, row); the cell text stays what Copy takes.
using Tcellpainter = std::function<void(QPainter& painter, const QRect& rect, int col, int row)>;

class TresultGrid : public QTableView {
    Q_OBJECT
public:
    explicit TresultGrid(QWidget* parent = nullptr);
    ~TresultGrid() override;

    // Sizes include the fixed rows and columns.
    int colcount() const;
    int rowcount() const;
    // Resizing keeps the existing cells (and their colours); new cells are empty.
    void setcolcount(int n);
    void setrowcount(int n);
    // Cell text at (column, row); an empty text outside the grid.
    QString cells(int col, int row) const;
    // Writes outside the grid are ignored.
    void setcell(int col, int row, const QString& text);
    // Cell background as ARGB; 0 = none.
    void setcellcolor(int col, int row, uint32_t argb);
    uint32_t cellcolor(int col, int row) const;
    // Fixed rows and columns (default 1, 1) are drawn as headings. Row 0 and column 0, when fixed,
    // are shown as the table's header sections and stay in view while the table scrolls.
    int fixedcols() const;
    int fixedrows() const;
    void setfixed(int cols, int rows);
    // All cells empty, colours cleared, merged rows undone; the sizes stay.
    void clear();
    // Shows the body row as one cell across all columns, its text (that of its first cell) bold and
    // centred. Undone by clear.
    void mergerow(int row);
    bool ismerged(int row) const;
    // Changes between beginupdate and endupdate (which nest) are shown in one repaint at the end.
    void beginupdate();
    void endupdate();
    // Column widths in pixels, by grid column (column 0 included).
    void setcolwidth(int col, int width);
    void autosizecolumns(); // fits every column to its texts (sampling at most 1000 rows)

    // A painter called for every body cell after its text (none: the plain cells).
    void setcellpainter(Tcellpainter painter);
    // The header texts of the columns from fromcol on are drawn at 90 degrees, reading upwards from
    // the bottom of a header row height pixels high; fromcol < 0 returns to level texts and the
    // usual header height.
    void setrotatedheaders(int fromcol, int height);
    int rotatedfrom() const;

    // Link cells: a cell whose text is an anchor <a href="target">caption</a> shows its caption as a
    // link; a click on it emits anchorclicked with the target. Copy keeps the anchor text.
    // cellclick is what a mouse click on cell (col, row) does.
    void cellclick(int col, int row);

signals:
    void anchorclicked(const QString& target);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void changed(const std::function<void()>& change);
    void updateheaders();
    TresultGridModel* model_;
    QAbstractButton* corner = nullptr;
    int updating = 0;
    TresultHeader* header_ = nullptr;
    Tcellpainter cellpainter_;
    friend class TresultDelegate;
};

// Splits a link cell's text <a href="target">caption</a>; false for any other text.
bool cellanchor(const QString& text, QString* target = nullptr, QString* caption = nullptr);
// The inset fill of a marked cell: opaque, from (1, 1) to (width - 2, height - 2) of rect.
void paintcellinset(QPainter& painter, const QRect& rect, uint32_t argb);
// Both diagonals of a cell in black: (0, height) to (width - 1, 0) and (0, 0) to (width - 1,
// height - 1) of rect.
void paintcelldiagonals(QPainter& painter, const QRect& rect);

// The table as text for the clipboard: for every row from 0, every cell from column 0 followed by
// a tab, the last cell of a row by a line feed instead; fixed cells included, nothing quoted.
QString gridtotext(const TresultGrid& grid);
