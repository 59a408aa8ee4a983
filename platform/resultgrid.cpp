#include "platform/resultgrid.h"

#include <algorithm>
#include <vector>

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QBrush>
#include <QColor>
#include <QEvent>
#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QStyleOptionHeader>
#include <QSet>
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
    QHash<quint64, uint32_t> colors;
    QSet<int> mergedrows; // grid rows shown as one bold, centred cell
    int fixedcols = 1, fixedrows = 1;
    bool quiet = false; // inside beginupdate/endupdate: no signals per change

    static quint64 key(int col, int row) {
        return (static_cast<quint64>(static_cast<quint32>(col)) << 32) | static_cast<quint32>(row);
    }
    bool inside(int col, int row) const { return col >= 0 && row >= 0 && col < cols && row < rows; }
    int headercols() const { return fixedcols > 0 ? 1 : 0; }
    int headerrows() const { return fixedrows > 0 ? 1 : 0; }

    const QString& cell(int col, int row) const {
        static const QString empty;
        return inside(col, row) ? texts[static_cast<size_t>(row) * cols + col] : empty;
    }

    void resize(int ncols, int nrows) {
        ncols = std::max(0, ncols);
        nrows = std::max(0, nrows);
        if (ncols == cols) {
            texts.resize(static_cast<size_t>(ncols) * nrows);
        } else {
            std::vector<QString> t(static_cast<size_t>(ncols) * nrows);
            const int kc = std::min(cols, ncols), kr = std::min(rows, nrows);
            for (int r = 0; r < kr; ++r)
                for (int c = 0; c < kc; ++c)
                    t[static_cast<size_t>(r) * ncols + c] = std::move(texts[static_cast<size_t>(r) * cols + c]);
            texts.swap(t);
        }
        cols = ncols;
        rows = nrows;
        for (auto it = colors.begin(); it != colors.end();) {
            const int c = static_cast<int>(it.key() >> 32), r = static_cast<int>(it.key() & 0xFFFFFFFFu);
            if (c >= cols || r >= rows)
                it = colors.erase(it);
            else
                ++it;
        }
    }

    void beginreset() { beginResetModel(); }
    void endreset() { endResetModel(); }

    void reset(const std::function<void()>& change) {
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
            const QModelIndex i = index(row - hr, col - hc);
            emit dataChanged(i, i);
        }
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : std::max(0, rows - headerrows());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : std::max(0, cols - headercols());
    }

    QVariant cellrole(int col, int row, int role, bool heading) const {
        switch (role) {
        case Qt::DisplayRole:
            return cell(col, row);
        case Qt::FontRole:
            if (heading || mergedrows.contains(row)) {
                QFont f;
                f.setBold(true);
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
        if (role == Qt::BackgroundRole && !v.isValid() && heading)
            return QBrush(QColor(0xE8, 0xE8, 0xE8)); // header background of the heading cells
        return v;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal)
            return headerrows() ? cellrole(section + headercols(), 0, role, true) : QVariant();
        return headercols() ? cellrole(0, section + headerrows(), role, true) : QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }
};

TresultGrid::TresultGrid(QWidget* parent) : QTableView(parent), model_(new TresultGridModel(this)) {
    setModel(model_);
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
    if (corner) {
        corner->installEventFilter(this);
    }
    updateheaders();
}

TresultGrid::~TresultGrid() = default;

int TresultGrid::colcount() const { return model_->cols; }
int TresultGrid::rowcount() const { return model_->rows; }
QString TresultGrid::cells(int col, int row) const { return model_->cell(col, row); }
int TresultGrid::fixedcols() const { return model_->fixedcols; }
int TresultGrid::fixedrows() const { return model_->fixedrows; }

uint32_t TresultGrid::cellcolor(int col, int row) const {
    return model_->colors.value(TresultGridModel::key(col, row), 0);
}

void TresultGrid::changed(const std::function<void()>& change) {
    model_->reset(change);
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
    if (col == 0 && row == 0 && corner && !updating)
        corner->update();
}

void TresultGrid::setcellcolor(int col, int row, uint32_t argb) {
    if (!model_->inside(col, row))
        return;
    if (argb == 0)
        model_->colors.remove(TresultGridModel::key(col, row));
    else
        model_->colors.insert(TresultGridModel::key(col, row), argb);
    model_->cellchanged(col, row);
    if (col == 0 && row == 0 && corner && !updating)
        corner->update();
}

void TresultGrid::setfixed(int cols, int rows) {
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
    clearSpans();
}

void TresultGrid::mergerow(int row) {
    const int hr = model_->headerrows(), hc = model_->headercols();
    if (row < hr || row >= model_->rows)
        return;
    model_->mergedrows.insert(row);
    if (model_->cols - hc > 1)
        setSpan(row - hr, 0, 1, model_->cols - hc);
}

bool TresultGrid::ismerged(int row) const { return model_->mergedrows.contains(row); }

void TresultGrid::beginupdate() {
    if (updating++ == 0) {
        model_->beginreset();
        model_->quiet = true;
        setUpdatesEnabled(false);
    }
}

void TresultGrid::endupdate() {
    if (updating == 0 || --updating > 0)
        return;
    model_->quiet = false;
    model_->endreset();
    updateheaders();
    setUpdatesEnabled(true);
}

void TresultGrid::setcolwidth(int col, int width) {
    if (col == 0 && model_->headercols() == 1)
        verticalHeader()->setFixedWidth(width);
    else
        setColumnWidth(col - model_->headercols(), width);
}

void TresultGrid::autosizecolumns() {
    horizontalHeader()->setResizeContentsPrecision(1000);
    resizeColumnsToContents();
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
            s += c + 1 < cols ? u'\t' : u'\n';
        }
    return s;
}
