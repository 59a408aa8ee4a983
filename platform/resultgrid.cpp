/*
 * Shows a table of text cells through Qt's model/view classes, with links, colours, merged rows
 * and turned header texts. The grid writes into the model's storage, and the model maps view
 * indexes and header sections to grid coordinates by adding headercols and headerrows. A single
 * cell write sends a change signal for that cell, while changes of size, fixed counts or the whole
 * content go through changed, which resets the model. Between beginupdate and endupdate the quiet
 * flag holds back both, and one reset at the end covers them.
 */
#include "platform/resultgrid.h"

#include <algorithm>
#include <vector>

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QBrush>
#include <QColor>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QPainter>
#include <QPen>
#include <QSet>
#include <QStyledItemDelegate>
#include <QStylePainter>

// The cells of the table and the model the view shows. Every cell, fixed ones included, is an
// ordinary text cell; the first fixed row and column are shown through the header sections, so
// the model's index (r, c) is grid cell (c + headercols, r + headerrows). Further fixed rows and
// columns are body cells drawn as headings.
class TresultGridModel : public QAbstractTableModel {
public:
    explicit TresultGridModel(QObject* parent) : QAbstractTableModel(parent) {}

    int cols = 0, rows = 0;
    std::vector<QString> texts; // row after row
    // Sparse: only cells given a colour have an entry, under key(col, row).
    QHash<quint64, uint32_t> colors;
    QSet<int> mergedrows; // grid rows shown as one bold, centred cell
    int fixedcols = 1, fixedrows = 1;
    bool quiet = false; // inside beginupdate/endupdate: no signals per change

    // Column in the upper 32 bits, row in the lower: (2, 5) gives 0x0000000200000005. resize takes
    // keys apart the same way.
    static quint64 key(int col, int row) {
        return (static_cast<quint64>(static_cast<quint32>(col)) << 32) | static_cast<quint32>(row);
    }
    bool inside(int col, int row) const { return col >= 0 && row >= 0 && col < cols && row < rows; }
    // At most one fixed column moves into the header. With fixedcols 3, columns 1 and 2 stay body
    // cells, which data marks as headings and which scroll with the rest.
    int headercols() const { return fixedcols > 0 ? 1 : 0; }
    int headerrows() const { return fixedrows > 0 ? 1 : 0; }

    // The shared empty string keeps the returned reference valid for coordinates outside the grid.
    // A reference into texts lasts only until texts is resized.
    const QString& cell(int col, int row) const {
        static const QString empty;
        return inside(col, row) ? texts[static_cast<size_t>(row) * cols + col] : empty;
    }

    // Has to run inside a model reset, since it changes the row and column counts without a signal
    // of its own; changed provides that.
    void resize(int ncols, int nrows) {
        ncols = std::max(0, ncols);
        nrows = std::max(0, nrows);
        // With the same column count every offset row * cols + col stays as it is, so rows are
        // simply added or cut at the end.
        if (ncols == cols) {
            texts.resize(static_cast<size_t>(ncols) * nrows);
        } else {
            // A new column count moves the offsets: going from 3 to 4 columns, cell (1, 2) moves
            // from 2 * 3 + 1 = 7 to 2 * 4 + 1 = 9.
            std::vector<QString> t(static_cast<size_t>(ncols) * nrows);
            const int kc = std::min(cols, ncols), kr = std::min(rows, nrows);
            for (int r = 0; r < kr; ++r)
                for (int c = 0; c < kc; ++c)
                    t[static_cast<size_t>(r) * ncols + c] = std::move(texts[static_cast<size_t>(r) * cols + c]);
            texts.swap(t);
        }
        // Set only now, because the copy above reads with the old column count and the colour loop
        // below compares with the new sizes.
        cols = ncols;
        rows = nrows;
        // Drops the colours of cells cut off; otherwise they would reappear when the grid grows
        // again.
        for (auto it = colors.begin(); it != colors.end();) {
            const int c = static_cast<int>(it.key() >> 32), r = static_cast<int>(it.key() & 0xFFFFFFFFu);
            if (c >= cols || r >= rows)
                it = colors.erase(it);
            else
                ++it;
        }
    }

    // beginResetModel and endResetModel are protected, so these two let the grid hold one reset
    // open from beginupdate to endupdate.
    void beginreset() { beginResetModel(); }
    void endreset() { endResetModel(); }

    void reset(const std::function<void()>& change) {
        // While quiet, the reset opened by beginupdate is still running, so the change is made
        // without nesting a second one.
        if (quiet) {
            change();
            return;
        }
        beginResetModel();
        change();
        endResetModel();
    }

    // Tells the view that one grid cell changed.
    void cellchanged(int col, int row) {
        if (quiet)
            return;
        const int hc = headercols(), hr = headerrows();
        if (row == 0 && hr == 1) {
            if (col >= hc) // cell (0, 0) is the corner, which the grid repaints itself
                emit headerDataChanged(Qt::Horizontal, col - hc, col - hc);
        } else if (col == 0 && hc == 1) {
            emit headerDataChanged(Qt::Vertical, row - hr, row - hr);
        } else {
            // With one fixed row and column, grid cell (3, 5) is the model's row 4, column 2.
            const QModelIndex i = index(row - hr, col - hc);
            emit dataChanged(i, i);
        }
    }

    // A table's cells have no children, hence 0 for a valid parent. The max covers an empty grid,
    // where 0 - 1 would be negative.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : std::max(0, rows - headerrows());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : std::max(0, cols - headercols());
    }

    // Takes grid coordinates and serves both data and headerData, so a cell looks alike in the
    // body and in a header section.
    QVariant cellrole(int col, int row, int role, bool heading) const {
        switch (role) {
        case Qt::DisplayRole: {
            const QString& t = cell(col, row);
            QString caption;
            // Only the display shows the caption; texts keeps the whole anchor, which cellclick
            // and gridtotext read.
            if (cellanchor(t, nullptr, &caption))
                return caption;
            return t;
        }
        case Qt::ForegroundRole:
            if (cellanchor(cell(col, row)))
                return QBrush(QColor(0, 0, 0xFF));
            return {};
        case Qt::FontRole:
            // Comes before the link test, so a link in a heading or merged row is bold and blue
            // but not underlined.
            if (heading || mergedrows.contains(row)) {
                QFont f;
                f.setBold(true);
                return f;
            }
            if (cellanchor(cell(col, row))) {
                QFont f;
                f.setUnderline(true);
                return f;
            }
            return {};
        case Qt::BackgroundRole: {
            const auto it = colors.constFind(key(col, row));
            if (it != colors.constEnd() && *it != 0)
                return QBrush(QColor::fromRgba(*it));
            return {};
        }
        case Qt::TextAlignmentRole:
            if (mergedrows.contains(row))
                return QVariant::fromValue(Qt::Alignment(Qt::AlignHCenter | Qt::AlignVCenter));
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        default:
            return {};
        }
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        const int col = index.column() + headercols(), row = index.row() + headerrows();
        const bool heading = col < fixedcols || row < fixedrows;
        QVariant v = cellrole(col, row, role, heading);
        // An explicit cell colour wins; the grey fills only headings for which cellrole returned
        // no background.
        if (role == Qt::BackgroundRole && !v.isValid() && heading)
            return QBrush(QColor(0xE8, 0xE8, 0xE8)); // header background of the heading cells
        return v;
    }

    // Sections count from the first body column or row: with one fixed column, horizontal section
    // 2 shows grid cell (3, 0).
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal)
            return headerrows() ? cellrole(section + headercols(), 0, role, true) : QVariant();
        return headercols() ? cellrole(0, section + headerrows(), role, true) : QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        // Leaves out the editable flag, so the view cannot change a cell, yet cells can still be
        // selected.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }
};

// The column headers: level texts, or from one column on texts at 90 degrees in a taller row.
class TresultHeader : public QHeaderView {
public:
    TresultHeader(QWidget* parent, const TresultGridModel* model)
        : QHeaderView(Qt::Horizontal, parent), gridmodel(model) {}
    // A grid column, not a section number; negative means that all texts are level.
    int rotatedfrom = -1;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override {
        if (rotatedfrom < 0 || logical + gridmodel->headercols() < rotatedfrom) {
            QHeaderView::paintSection(painter, rect, logical);
            return;
        }
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = rect;
        opt.section = logical;
        opt.position = QStyleOptionHeader::Middle;
        // CE_HeaderSection draws the section's background and frame without its label, which is
        // drawn turned below.
        style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
        const QString text = model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
        painter->save();
        QFont f = font();
        f.setBold(true);
        painter->setFont(f);
        painter->setPen(palette().color(QPalette::ButtonText));
        // After the move and the turn, x runs up the section from 3 pixels above its bottom and y
        // runs to the right. The text rectangle therefore swaps the sides: a section 80 wide and
        // 120 high gives one 114 long and 80 high.
        painter->translate(rect.left(), rect.bottom() - 3);
        painter->rotate(-90);
        painter->drawText(QRect(0, 0, std::max(0, rect.height() - 6), rect.width()), Qt::AlignLeft | Qt::AlignVCenter,
                          text);
        painter->restore();
    }

private:
    const TresultGridModel* gridmodel;
};

// Draws the cells as usual, then lets the grid's cell painter paint over the body cells.
class TresultDelegate : public QStyledItemDelegate {
public:
    TresultDelegate(TresultGrid* grid, const TresultGridModel* model)
        : QStyledItemDelegate(grid), grid(grid), gridmodel(model) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        if (!grid->cellpainter_ || !index.isValid())
            return;
        // Keeps a pen, brush or transform set by the cell painter from reaching the cells drawn
        // next.
        painter->save();
        grid->cellpainter_(*painter, option.rect, index.column() + gridmodel->headercols(),
                           index.row() + gridmodel->headerrows());
        painter->restore();
    }

private:
    TresultGrid* grid;
    const TresultGridModel* gridmodel;
};

// The text must begin with the exact lower-case prefix and end with the closing tag; one with
// other text around the anchor is no link. Either output may be null, and neither is written when
// the result is false.
bool cellanchor(const QString& text, QString* target, QString* caption) {
    // <a href="target">caption</a>, quotes optional around the target.
    static const QString open = QStringLiteral("<a href=");
    if (!text.startsWith(open) || !text.endsWith(QLatin1String("</a>")))
        return false;
    // The first ">" after the prefix ends the target, so a target cannot contain one.
    const qsizetype close = text.indexOf(u'>', open.size());
    if (close < 0)
        return false;
    QString t = text.mid(open.size(), close - open.size());
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (t.size() >= 2 && t.front() == u'"' && t.back() == u'"')
        t = t.mid(1, t.size() - 2);
    if (target)
        *target = t;
    if (caption)
        *caption = text.mid(close + 1, text.size() - 4 - close - 1);
    return true;
}

void paintcellinset(QPainter& painter, const QRect& rect, uint32_t argb) {
    // A cell of 80 by 24 gets a fill of 77 by 21, leaving one pixel free at the left and top and
    // two at the right and bottom. The alpha bits are forced on, so the text below is covered.
    painter.fillRect(QRect(rect.left() + 1, rect.top() + 1, rect.width() - 3, rect.height() - 3),
                     QColor::fromRgba(argb | 0xFF000000u));
}

void paintcelldiagonals(QPainter& painter, const QRect& rect) {
    painter.setPen(QPen(Qt::black, 1));
    const int x = rect.left(), y = rect.top(), w = rect.width(), h = rect.height();
    painter.drawLine(x, y + h, x + w - 1, y);
    painter.drawLine(x, y, x + w - 1, y + h - 1);
}

TresultGrid::TresultGrid(QWidget* parent) : QTableView(parent), model_(new TresultGridModel(this)) {
    header_ = new TresultHeader(this, model_);
    setHorizontalHeader(header_);
    // A QHeaderView made by hand does not react to clicks, unlike the one QTableView makes for
    // itself.
    header_->setSectionsClickable(true);
    setModel(model_);
    setItemDelegate(new TresultDelegate(this, model_));
    // The signal reports body indexes, so the fixed offsets are added to get grid coordinates.
    connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            cellclick(index.column() + model_->headercols(), index.row() + model_->headerrows());
    });
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setWordWrap(false);
    // Uniform row heights keep a table of 100 000 rows fast.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setDefaultSectionSize(80);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    // The corner button shows cell (0, 0).
    corner = findChild<QAbstractButton*>();
    // Everything that uses the corner checks for null, so the table also works when no button is
    // found.
    if (corner) {
        corner->installEventFilter(this);
    }
    updateheaders();
}

TresultGrid::~TresultGrid() = default;

int TresultGrid::colcount() const { return model_->cols; }
int TresultGrid::rowcount() const { return model_->rows; }
// The stored text, so a link cell gives its full anchor and not the caption.
QString TresultGrid::cells(int col, int row) const { return model_->cell(col, row); }
int TresultGrid::fixedcols() const { return model_->fixedcols; }
int TresultGrid::fixedrows() const { return model_->fixedrows; }

uint32_t TresultGrid::cellcolor(int col, int row) const {
    return model_->colors.value(TresultGridModel::key(col, row), 0);
}

void TresultGrid::changed(const std::function<void()>& change) {
    model_->reset(change);
    // During a batch this waits for endupdate, which calls updateheaders once.
    if (!updating)
        updateheaders();
}

void TresultGrid::updateheaders() {
    horizontalHeader()->setVisible(model_->headerrows() == 1);
    verticalHeader()->setVisible(model_->headercols() == 1);
    if (corner)
        corner->update();
}

void TresultGrid::setcolcount(int n) {
    // An unchanged count skips the model reset, which would lose the user's selection.
    if (n != model_->cols)
        changed([&] { model_->resize(n, model_->rows); });
}

void TresultGrid::setrowcount(int n) {
    if (n != model_->rows)
        changed([&] { model_->resize(model_->cols, n); });
}

void TresultGrid::setcell(int col, int row, const QString& text) {
    if (!model_->inside(col, row))
        return;
    model_->texts[static_cast<size_t>(row) * model_->cols + col] = text;
    model_->cellchanged(col, row);
    // cellchanged sends nothing for cell (0, 0) when a row is fixed, so the corner button is
    // repainted by hand.
    if (col == 0 && row == 0 && corner && !updating)
        corner->update();
}

void TresultGrid::setcellcolor(int col, int row, uint32_t argb) {
    if (!model_->inside(col, row))
        return;
    // Removing the entry, rather than storing 0, keeps the map sparse and lets a heading cell fall
    // back to its grey.
    if (argb == 0)
        model_->colors.remove(TresultGridModel::key(col, row));
    else
        model_->colors.insert(TresultGridModel::key(col, row), argb);
    model_->cellchanged(col, row);
    if (col == 0 && row == 0 && corner && !updating)
        corner->update();
}

void TresultGrid::setfixed(int cols, int rows) {
    // Clamped before the comparison, so a negative count equals 0 and causes no needless reset.
    cols = std::max(0, cols);
    rows = std::max(0, rows);
    if (cols == model_->fixedcols && rows == model_->fixedrows)
        return;
    changed([&] {
        model_->fixedcols = cols;
        model_->fixedrows = rows;
    });
}

void TresultGrid::clear() {
    changed([&] {
        for (QString& t : model_->texts)
            t.clear();
        model_->colors.clear();
        model_->mergedrows.clear();
    });
    // Spans belong to the view and not to the model, so emptying mergedrows does not undo them.
    clearSpans();
}

void TresultGrid::mergerow(int row) {
    const int hr = model_->headerrows(), hc = model_->headercols();
    if (row < hr || row >= model_->rows)
        return;
    // Recorded even when there is a single body column and no span is needed, because the bold,
    // centred look depends on this set.
    model_->mergedrows.insert(row);
    // The span covers body cells only: with 5 columns, one of them fixed, grid row 6 below one
    // fixed row becomes setSpan(5, 0, 1, 4).
    if (model_->cols - hc > 1)
        setSpan(row - hr, 0, 1, model_->cols - hc);
}

bool TresultGrid::ismerged(int row) const { return model_->mergedrows.contains(row); }

void TresultGrid::beginupdate() {
    // Only the outermost call opens the reset and stops painting. Each call needs its endupdate,
    // or the view stays frozen.
    if (updating++ == 0) {
        model_->beginreset();
        model_->quiet = true;
        setUpdatesEnabled(false);
    }
}

void TresultGrid::endupdate() {
    // Ignores a call without a matching beginupdate, and inner calls only count down.
    if (updating == 0 || --updating > 0)
        return;
    // Signals come back first, then the reset ends so that the view reads the new sizes, and
    // painting resumes last, which gives a single repaint.
    model_->quiet = false;
    model_->endreset();
    updateheaders();
    setUpdatesEnabled(true);
}

void TresultGrid::setcolwidth(int col, int width) {
    // A fixed column 0 is the vertical header and no section, so its width is the header's own.
    // Otherwise grid column 3 is section 2 when one column is fixed.
    if (col == 0 && model_->headercols() == 1)
        verticalHeader()->setFixedWidth(width);
    else
        setColumnWidth(col - model_->headercols(), width);
}

void TresultGrid::autosizecolumns() {
    horizontalHeader()->setResizeContentsPrecision(1000);
    resizeColumnsToContents();
    // The row-heading column also fits the corner's heading, which is drawn in bold ("RSC" above
    // row numbers 1, 2, ... would show clipped).
    if (model_->headercols() == 1) {
        QFont bold = font();
        bold.setBold(true);
        const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
        // A bold heading 30 pixels wide with a margin of 4 asks for 30 + 8 + 4 = 42 pixels.
        verticalHeader()->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(cells(0, 0)) + 2 * margin + 4);
        updateGeometries();
    }
}

void TresultGrid::setcellpainter(Tcellpainter painter) {
    cellpainter_ = std::move(painter);
    // The model sends no signal for a new painter, so the visible cells are redrawn here.
    viewport()->update();
}

void TresultGrid::setrotatedheaders(int fromcol, int height) {
    header_->rotatedfrom = fromcol;
    if (fromcol < 0) {
        // setFixedHeight sets both the minimum and the maximum, so both have to be released to get
        // the usual height back.
        header_->setMinimumHeight(0);
        header_->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        header_->setFixedHeight(height);
    }
    header_->viewport()->update();
}

int TresultGrid::rotatedfrom() const { return header_->rotatedfrom; }

// Takes any grid cell, fixed ones included; a cell without a link, or one outside the grid, does
// nothing.
void TresultGrid::cellclick(int col, int row) {
    QString target;
    if (cellanchor(cells(col, row), &target))
        emit anchorclicked(target);
}

bool TresultGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == corner && event->type() == QEvent::Paint) {
        QStylePainter painter(corner);
        QStyleOptionHeader opt;
        opt.initFrom(corner);
        opt.state = QStyle::State_Enabled | QStyle::State_Raised;
        opt.rect = corner->rect();
        opt.position = QStyleOptionHeader::OnlyOneSection;
        opt.text = cells(0, 0);
        opt.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        QFont f = painter.font();
        f.setBold(true);
        painter.setFont(f);
        painter.drawControl(QStyle::CE_Header, opt);
        // Stops the event here, so the button does not paint itself over the text; all other
        // events go on to the base class.
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

QString gridtotext(const TresultGrid& grid) {
    const int cols = grid.colcount(), rows = grid.rowcount();
    QString s;
    if (cols <= 0 || rows <= 0)
        return s;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            s += grid.cells(c, r);
            // The last row ends with a line feed too: two rows of two cells give a, tab, b, line
            // feed, c, tab, d, line feed.
            s += c + 1 < cols ? u'\t' : u'\n';
        }
    return s;
}
