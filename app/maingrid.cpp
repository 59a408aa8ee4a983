/*
 * Draws and drives an editable table over a Tdocument: two header views, a cell delegate and the
 * table view, with helpers for icons, symbols and number text. Grid numbers run one ahead of model
 * indexes, because grid column 0 and row 0 are the headers; the code converts wherever it crosses
 * over. Header presses go through the grid's fixed-cell click or drop methods, which change the
 * selection or reorder the document. Selection mode and focused cell are stored in the document as
 * well as the view, so applyselection can restore them. A mode must be set before a selection is
 * made in it.
 */
#include "app/maingrid.h"

#include <limits>

#include <QLineEdit>

#include <charconv>
#include <cmath>

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHash>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTimer>
#include <QUrl>

#include "platform/colors.h"
#include "platform/numberformat.h"

// ---- drawing helpers ----------------------------------------------------------------------------

QString typepicturename(const QString& type) {
    // The names returned here are the keys typepicturepixmap understands. The comparison is
    // case-sensitive, and any other type text gives an empty name, for which no picture is drawn.
    if (type == QLatin1String("Group"))
        return QStringLiteral("g_blue");
    if (type == QLatin1String("Ordinal"))
        return QStringLiteral("o_blue");
    if (type == QLatin1String("Nominal"))
        return QStringLiteral("n_blue");
    if (type == QLatin1String("Binary"))
        return QStringLiteral("b_blue");
    if (type == QLatin1String("String"))
        return QStringLiteral("s_blue");
    return QString();
}

// Accepts only names of the form letter plus "_blue", six characters in all, with a letter out of
// G, O, N, B and S. Everything else gives a null pixmap, which callers test with isNull.
QPixmap typepicturepixmap(const QString& name) {
    // Each picture is painted once and then shared, since headers ask for it on every repaint. The
    // font is the application font at the time of the first request; a later font change does not
    // reach pictures already stored.
    static QHash<QString, QPixmap> cache;
    if (name.size() != 6 || !name.endsWith(QLatin1String("_blue")))
        return QPixmap();
    const QChar letter = name.at(0).toUpper();
    if (!QStringLiteral("GONBS").contains(letter))
        return QPixmap();
    const auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return it.value();
    // A blue tile with a white letter.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x1F, 0x4E, 0xA8));
    p.setBrush(QColor(0x3A, 0x78, 0xD8));
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont f = QApplication::font();
    f.setBold(true);
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString(letter));
    // The painter has to let go of the pixmap before it is copied into the cache.
    p.end();
    cache.insert(name, pm);
    return pm;
}

// Draws at the right edge of a W by H area whose top left corner is the painter's origin, so
// callers translate first. With W = 80 and H = 20 a plain symbol fills x 70 to 76 and y 7 to 13.
// The painter state is saved and restored around all drawing.
void drawrowsymbol(QPainter& painter, int W, int H, uint32_t argb, const QString& symbol,
                   const std::array<QImage, 9>* images) {
    const double w = W, h2 = H / 2.0;
    if (symbol.startsWith(QLatin1String("Image ")) && symbol.size() == 7) {
        // Only "Image 1" to "Image 8" count as pictures, and the digit is used directly as the
        // array index, so entry 0 of the nine is not read here. "Image 9" fails the range test and
        // falls through to the dot at the end.
        const int k = symbol.at(6).digitValue();
        if (k >= 1 && k <= 8 && Tdocument::symbolnames().contains(symbol)) {
            // The image scaled to the row height at the right edge; an empty image draws nothing.
            if (!images)
                return;
            const QImage& img = (*images)[static_cast<size_t>(k)];
            if (img.isNull() || img.width() <= 0 || img.height() <= 0)
                return;
            // The width follows from the height to keep the proportions. A 32 by 16 image in a row
            // of W = 80 and H = 20 starts at 80 - 19 * 2 = 42 and ends at 79.
            const double x0 = w - (H - 1) * static_cast<double>(img.width()) / img.height();
            painter.save();
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(QPointF(x0, 1), QPointF(w - 1, H - 1)), img);
            painter.restore();
            return;
        }
    }
    const QColor colour = QColor::fromRgba(argb);
    painter.save();
    // Straight symbols stay on whole pixels; round and slanted ones are smoothed.
    static const QStringList straight = {"Plus", "Square", "Fill square", "X", "Star", "Dash", "Bar"};
    painter.setRenderHint(QPainter::Antialiasing, !straight.contains(symbol));
    QPen pen(colour);
    pen.setWidthF(1.0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF box(QPointF(w - 10, h2 - 3), QPointF(w - 4, h2 + 3));
    const QPolygonF diamond({QPointF(w - 7, h2 - 3), QPointF(w - 4, h2), QPointF(w - 7, h2 + 3), QPointF(w - 10, h2)});
    const QPolygonF triangle({QPointF(w - 7, h2 - 3), QPointF(w - 10, h2 + 3), QPointF(w - 4, h2 + 3)});
    const QPolygonF invtriangle({QPointF(w - 10, h2 - 3), QPointF(w - 4, h2 - 3), QPointF(w - 7, h2 + 3)});
    auto fill = [&](const QPainterPath& path) { painter.fillPath(path, colour); };
    auto plus = [&] {
        painter.drawLine(QPointF(w - 10, h2), QPointF(w - 4, h2));
        painter.drawLine(QPointF(w - 7, h2 - 3), QPointF(w - 7, h2 + 3));
    };
    auto cross = [&] {
        painter.drawLine(box.topLeft(), box.bottomRight());
        painter.drawLine(box.topRight(), box.bottomLeft());
    };
    // The filled variants go through a path because fill() paints the bare area in the symbol's
    // colour, while drawPolygon with no brush gives only the outline.
    auto polygonpath = [](const QPolygonF& poly) {
        QPainterPath p;
        p.addPolygon(poly);
        p.closeSubpath();
        return p;
    };
    if (symbol == QLatin1String("Plus")) {
        plus();
    } else if (symbol == QLatin1String("Square")) {
        painter.drawRect(box);
    } else if (symbol == QLatin1String("Fill square")) {
        painter.fillRect(box, colour);
    } else if (symbol == QLatin1String("X")) {
        cross();
    } else if (symbol == QLatin1String("O")) {
        painter.drawEllipse(box);
    } else if (symbol == QLatin1String("Diamond")) {
        painter.drawPolygon(diamond);
    } else if (symbol == QLatin1String("Star")) {
        plus();
        cross();
    } else if (symbol == QLatin1String("Triangle")) {
        painter.drawPolygon(triangle);
    } else if (symbol == QLatin1String("Dash")) {
        painter.fillRect(QRectF(QPointF(w - 10, h2 - 1), QPointF(w - 4, h2 + 1)), colour);
    } else if (symbol == QLatin1String("Bar")) {
        painter.fillRect(QRectF(QPointF(w - 8, h2 - 3), QPointF(w - 6, h2 + 3)), colour);
    } else if (symbol == QLatin1String("Oval")) {
        painter.drawEllipse(QRectF(QPointF(w - 9, h2 - 3), QPointF(w - 5, h2 + 3)));
    } else if (symbol == QLatin1String("Fill triang")) {
        fill(polygonpath(triangle));
    } else if (symbol == QLatin1String("Inv. triang")) {
        painter.drawPolygon(invtriangle);
    } else if (symbol == QLatin1String("Fill inv. tri")) {
        fill(polygonpath(invtriangle));
    } else if (symbol == QLatin1String("Fill diamond")) {
        fill(polygonpath(diamond));
    } else {
        // "Dot", and any text that names no symbol.
        QPainterPath p;
        p.addEllipse(box);
        fill(p);
    }
    painter.restore();
}

// Black for any non-zero number, opaque white for zero. Text that is no number, or that parses to
// the MISSING marker itself, returns false and leaves argb untouched, so no square is drawn for
// it.
bool binarysquare(const QString& text, uint32_t& argb) {
    double v = MISSING;
    if (!parsedecimal(text, v))
        v = MISSING;
    if (v == MISSING)
        return false;
    argb = v != 0 ? 0xFF000000u : 0xFFFFFFFFu;
    return true;
}

// Turns a number into display text with a fixed count of decimals and the user's decimal
// separator. Infinite, NaN and very large values take the scientific branch and ignore the
// decimals argument.
QString formatfixed(double value, int decimals) {
    QString s;
    if (!std::isfinite(value) || std::fabs(value) >= 1e15) {
        // More digits before the point than the precision holds: scientific notation.
        s = QString::number(value, 'E', 14);
    } else {
        // Round to 15 significant digits first, then show the decimals asked for.
        char buf[64];
        // Scientific format with 14 decimals is 15 significant digits, which removes the noise of
        // earlier arithmetic before the real rounding. 0.37499999999999994 becomes 0.375 and then
        // "0.38" at two decimals; formatted directly it would give "0.37". The buffer suffices:
        // values here stay near 15 digits before the point and the decimals are capped at 20.
        auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
        double rounded = value;
        std::from_chars(buf, r.ptr, rounded);
        r = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, std::clamp(decimals, 0, 20));
        s = QString::fromLatin1(buf, r.ptr - buf);
        // Detects a result made of zeros only by counting them. "-0.00" has 5 characters, less the
        // sign and the point leaves 3, and there are 3 zeros, so the sign goes. "-0.01" has only 2
        // zeros and keeps it. With no decimals there is no point to subtract.
        if (s.startsWith(u'-') && rounded > -1 && s.count(u'0') == s.size() - 1 - (decimals > 0 ? 1 : 0))
            s.remove(0, 1); // no "-0.00"
    }
    // The conversions above always write a point, whatever the locale, so the separator is
    // exchanged last.
    const QChar sep = decimalseparator();
    if (sep != u'.')
        s.replace(u'.', sep);
    return s;
}

namespace {

QPixmap swatchpixmap(uint32_t argb) {
    QPixmap pm(16, 12);
    pm.fill(QColor::fromRgba(argb));
    QPainter p(&pm);
    p.setPen(Qt::gray);
    p.drawRect(0, 0, 15, 11);
    return pm;
}

QPixmap symbolpixmap(const QString& name) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // The width passed is one more than the pixmap's, which puts the 6 pixel symbol at x 7 to 13.
    // Without an image array the "Image" entries get a fully transparent icon.
    drawrowsymbol(p, 17, 16, clBlack, name, nullptr);
    return pm;
}

// The drop-down list of an editor in a narrow cell is as wide as its longest entry, so that no
// name is cut short.
void fitlistwidth(QComboBox* combo) {
    // Call this after the entries are added, since the width is measured from them. The
    // replacement delegate belongs to the list and is deleted with it. Frame and scroll bar are
    // added on top so that they do not cover the end of the longest entry.
    QAbstractItemView* list = combo->view();
    list->setItemDelegate(new QStyledItemDelegate(list));
    const int scrollbar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() + scrollbar);
}

} // namespace

QComboBox* makecolorcombo(QWidget* parent, uint32_t current) {
    auto* combo = new QComboBox(parent);
    combo->setEditable(false);
    // A colour outside the named list gets an entry of its own at the top. Without it the combo
    // could not show the cell's present colour, and closing it unchanged would suggest another
    // one.
    bool named = false;
    for (const Tnamedcolor& c : namedcolors())
        named |= c.argb == current;
    if (!named)
        combo->addItem(QIcon(swatchpixmap(current)), colortotext(current), QVariant::fromValue(current));
    int selected = -1;
    QList<uint32_t> listed;
    for (const Tnamedcolor& c : namedcolors()) {
        // Each colour once, under the name it is written with ("Gray", not also "Grey").
        if (listed.contains(c.argb))
            continue;
        listed.append(c.argb);
        // count() is read before the entry is added, so it is the index that entry is about to
        // get; the possible extra entry at the top is thus already included.
        if (selected < 0 && c.argb == current)
            selected = combo->count();
        combo->addItem(QIcon(swatchpixmap(c.argb)), QString::fromLatin1(c.name), QVariant::fromValue(c.argb));
    }
    // Nothing matched in the named list, so the colour is the extra entry at index 0.
    if (selected < 0)
        selected = 0;
    combo->setCurrentIndex(selected);
    combo->setMaxVisibleItems(20);
    fitlistwidth(combo);
    return combo;
}

// The ARGB value travels as item data, not as text, so the result does not depend on how the entry
// is labelled. A combo with no current entry gives 0.
uint32_t colorcombovalue(const QComboBox* combo) { return combo->currentData().toUInt(); }

QComboBox* makelistcombo(QWidget* parent, const QStringList& items, const QString& current) {
    auto* combo = new QComboBox(parent);
    combo->setEditable(false);
    combo->clear();
    // Icons are added only when the list passed in equals the document's symbol names; other
    // lists, such as the column types, stay plain text.
    const bool symbols = items == Tdocument::symbolnames();
    for (const QString& item : items) {
        if (symbols)
            combo->addItem(QIcon(symbolpixmap(item)), item);
        else
            combo->addItem(item);
    }
    // indexOf gives -1 for a cell text that is not in the list, and the first entry is then shown.
    combo->setCurrentIndex(std::max<int>(0, static_cast<int>(items.indexOf(current))));
    combo->setMaxVisibleItems(24);
    fitlistwidth(combo);
    return combo;
}

// ---- headers ------------------------------------------------------------------------------------

TgridHeader::TgridHeader(Qt::Orientation orientation, TmainGrid* g) : QHeaderView(orientation, g), grid(g) {
    // The base class leaves both switched off for a header made by hand: clicks would not be
    // reported and selected sections would not be marked.
    setSectionsClickable(true);
    setHighlightSections(true);
}

QSize TgridHeader::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    if (orientation() == Qt::Vertical)
        s.setWidth(std::max(s.width() + 12, 80)); // room for the row symbol
    else
        s.setHeight(std::max(s.height(), 22));
    return s;
}

// Paints one section in three layers: the style's background, the label in a narrower rectangle,
// and for rows the colour symbol on top. The option is filled by hand, so the type picture and the
// alignment can differ from what the base class would choose.
void TgridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!rect.isValid() || !model())
        return;
    const Tdocument& d = grid->doc();
    const int i = grididx(logicalIndex);
    const bool horizontal = orientation() == Qt::Horizontal;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    opt.orientation = orientation();
    opt.position = QStyleOptionHeader::Middle;
    opt.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    opt.textAlignment = horizontal ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter);
    if (QItemSelectionModel* sm = grid->selectionModel()) {
        const bool on = horizontal ? sm->columnIntersectsSelection(logicalIndex, grid->rootIndex())
                                   : sm->rowIntersectsSelection(logicalIndex, grid->rootIndex());
        if (on && highlightSections()) {
            opt.state |= QStyle::State_On;
            QFont f = painter->font();
            f.setBold(true);
            painter->setFont(f);
        }
    }
    // The picture belongs to data columns only; the attribute columns to their left have no type.
    // An empty or unknown picture name yields a null pixmap and the label is drawn without an
    // icon.
    if (horizontal && i >= FIXEDCOLS && i < d.colcount()) {
        const QPixmap pm = typepicturepixmap(d.typepicture(i));
        if (!pm.isNull()) {
            opt.icon = QIcon(pm);
            opt.iconAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        }
    }
    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    QStyleOptionHeader label = opt;
    // The row label stops 12 pixels before the right edge, because the symbol occupies the strip
    // from 10 to 4 pixels before it.
    label.rect = horizontal ? rect.adjusted(2, 0, -2, 0) : rect.adjusted(4, 0, -12, 0);
    style()->drawControl(QStyle::CE_HeaderLabel, &label, painter, this);
    painter->restore();
    // Column 1 holds the colour text and column 2 the symbol name, hence the check for more than
    // two columns before they are read. The translation gives drawrowsymbol the origin it expects,
    // and the clip keeps a wide image from spilling out of the section.
    if (!horizontal && i >= FIXEDROWS && i < d.rowcount() && d.colcount() > 2) {
        painter->save();
        painter->translate(rect.topLeft());
        painter->setClipRect(QRect(0, 0, rect.width(), rect.height()));
        drawrowsymbol(*painter, rect.width(), rect.height(), colorfromtext(d.cell(1, i)), d.cell(2, i),
                      grid->symbolimages);
        painter->restore();
    }
}

void TgridHeader::paintEvent(QPaintEvent* event) {
    QHeaderView::paintEvent(event);
    if (dropsection < 0)
        return;
    // The place a dragged row or column would go.
    QPainter p(viewport());
    // The line lies on the leading edge of the section under the pointer, because a drop puts the
    // moved row or column in front of its target. A dropsection of -1 means that nothing is being
    // dragged.
    const int at = sectionViewportPosition(dropsection);
    p.setPen(QPen(palette().color(QPalette::Highlight), 3));
    if (orientation() == Qt::Horizontal)
        p.drawLine(at, 0, at, height());
    else
        p.drawLine(0, at, width(), at);
}

// Tells whether a point lies where the base class would start resizing, so that such presses are
// left to it. For a section from 80 to 160 and a grip margin of 4, these are x up to 84 and from
// 156 on. The left edge of the first column does not count, as there is no column before it to
// resize.
bool TgridHeader::onhandle(const QPoint& pos) const {
    if (orientation() == Qt::Vertical)
        return false; // rows keep their height
    const int p = pos.x();
    const int logical = logicalIndexAt(p);
    if (logical < 0)
        return false;
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    const int start = sectionViewportPosition(logical);
    const int end = start + sectionSize(logical);
    return end - p <= grip || (p - start <= grip && visualIndex(logical) > 0);
}

void TgridHeader::mousePressEvent(QMouseEvent* event) {
    // The state is cleared on each press, so a drag whose release never arrived cannot carry over.
    // ownpress decides for the following move and release events whether this class or the base
    // class handles them.
    ownpress = false;
    dragstarted = false;
    presssection = -1;
    const QPoint pos = event->position().toPoint();
    const int logical = logicalIndexAt(pos);
    if (event->button() != Qt::LeftButton || logical < 0 || onhandle(pos)) {
        QHeaderView::mousePressEvent(event);
        return;
    }
    const int i = grididx(logical);
    const bool horizontal = orientation() == Qt::Horizontal;
    // With dragging enabled nothing is selected yet: only the release knows whether this was a
    // click or a drag. presssection keeps the section until then.
    if (grid->dragenabled) {
        // A press that moves drags the row or column; one that does not is a click.
        ownpress = true;
        presssection = logical;
        presspos = pos;
        event->accept();
        return;
    }
    // The grid has done the whole selection itself. presssection stays -1, so the following moves
    // and the release are swallowed and the base class cannot select a second time. A false result
    // means the view's normal header click should run.
    if (grid->MainGridFixedCellClick(horizontal ? i : 0, horizontal ? 0 : i, event->modifiers())) {
        ownpress = true;
        event->accept();
        return;
    }
    QHeaderView::mousePressEvent(event);
}

void TgridHeader::mouseMoveEvent(QMouseEvent* event) {
    if (!ownpress) {
        QHeaderView::mouseMoveEvent(event);
        return;
    }
    // The click was completed on the press, so there is nothing to drag.
    if (presssection < 0)
        return;
    const QPoint pos = event->position().toPoint();
    const int i = grididx(presssection);
    // Once a drag has begun it stays one, even if the pointer returns to its start. Until then the
    // pointer must travel the platform's drag distance, so that a slightly shaky click still
    // selects.
    const bool draggable =
        orientation() == Qt::Horizontal ? grid->MainGridCanDragColumn(i) : grid->MainGridCanDragRow(i);
    if (!dragstarted && draggable && (pos - presspos).manhattanLength() >= QApplication::startDragDistance())
        dragstarted = true;
    if (dragstarted) {
        // Past either end of the header the grid scrolls on.
        const bool horizontal = orientation() == Qt::Horizontal;
        const int p = horizontal ? pos.x() : pos.y();
        QScrollBar* bar = horizontal ? grid->horizontalScrollBar() : grid->verticalScrollBar();
        if (p < 0)
            bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        else if (p >= (horizontal ? viewport()->width() : viewport()->height()))
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        dropsection = logicalIndexAt(pos);
        viewport()->update();
    }
}

void TgridHeader::mouseReleaseEvent(QMouseEvent* event) {
    if (!ownpress) {
        QHeaderView::mouseReleaseEvent(event);
        return;
    }
    // The ownership ends before any action is taken, since a drop or a click can run other code
    // that leads back to this header.
    ownpress = false;
    const bool horizontal = orientation() == Qt::Horizontal;
    if (presssection >= 0) {
        const int f = grididx(presssection);
        if (dragstarted) {
            // From here on the section numbers are grid numbers. The two drop methods check the
            // range themselves and do nothing for attribute rows or columns, so no test is made
            // here.
            int target = logicalIndexAt(event->position().toPoint());
            if (target < 0) // beyond the last section
                target = logicalIndex(count() - 1);
            const int t = grididx(target);
            dropsection = -1;
            viewport()->update();
            if (horizontal)
                grid->MainGridBeforeColumnDrop(f, t);
            else
                grid->rowdrop(f, t);
        } else if (!grid->MainGridFixedCellClick(horizontal ? f : 0, horizontal ? 0 : f, event->modifiers())) {
            // The view's own handling of a further header click.
            const QModelIndex idx = horizontal ? model()->index(0, presssection) : model()->index(presssection, 0);
            if (grid->selectionmode() != TselectionMode::None && idx.isValid()) {
                QItemSelectionModel::SelectionFlags flags = (event->modifiers() & Qt::ControlModifier)
                                                                ? QItemSelectionModel::Toggle
                                                                : QItemSelectionModel::ClearAndSelect;
                flags |= horizontal ? QItemSelectionModel::Columns : QItemSelectionModel::Rows;
                grid->selectionModel()->setCurrentIndex(idx, flags);
            }
        }
    }
    presssection = -1;
    dragstarted = false;
    dropsection = -1;
    event->accept();
}

// With dragging enabled the first press was kept from the base class, so it must not get a double
// click on that section either. On a resize handle it still does.
void TgridHeader::mouseDoubleClickEvent(QMouseEvent* event) {
    if (grid->dragenabled && !onhandle(event->position().toPoint())) {
        event->accept();
        return;
    }
    QHeaderView::mouseDoubleClickEvent(event);
}

// ---- cells --------------------------------------------------------------------------------------

TgridDelegate::TgridDelegate(TmainGrid* g) : QStyledItemDelegate(g), grid(g) {}

// Paints a cell completely by itself, in this order: background, text, the square for binary
// values, and the focus frame, each over the one before.
void TgridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const Tdocument& d = grid->doc();
    const int col = index.column() + 1, row = index.row() + 1;
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = (option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
    const bool colourcell = col == 1 && row >= FIXEDROWS;
    // The first match wins: selection, then the row's own colour, then the tint of the attribute
    // cells, then the alternate stripe. If none applies the colour stays invalid and the
    // background already drawn by the view shows through.
    QColor background;
    if (selected)
        background = option.palette.color(group, QPalette::Highlight);
    else if (colourcell)
        background = QColor::fromRgba(d.rowswatch(row));
    else if ((col <= 3 && row >= FIXEDROWS) || (row <= 2 && col >= FIXEDCOLS))
        background = QColor::fromRgba(clAntiqueWhite);
    else if (option.features & QStyleOptionViewItem::Alternate)
        background = option.palette.color(group, QPalette::AlternateBase);
    if (background.isValid())
        painter->fillRect(r, background);

    const QString text = grid->MainGridGetCellData(col, row);
    if (!text.isEmpty()) {
        QColor fg = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
        // Dark swatches get white text. Navy (0, 0, 128) has a lightness of 64, below the limit of
        // 110; pure blue (0, 0, 255) has 127 and keeps the normal text colour.
        if (colourcell && !selected && background.lightness() < 110)
            fg = Qt::white;
        painter->setPen(fg);
        const QRect tr = r.adjusted(3, 0, -3, 0);
        const QFontMetrics& fm = option.fontMetrics;
        // A cell shows no more characters than it has pixels (a few more for narrow ones): a long
        // text is cut before it is measured, so painting does not depend on its length.
        QString shown = text;
        // A text width of 74 pixels allows 138 characters. If the 138th is the first half of a
        // surrogate pair, the cut comes one earlier, so that no broken character is drawn.
        if (const qsizetype most = std::max(tr.width(), 0) + 64; shown.size() > most)
            shown = shown.left(shown.at(most - 1).isHighSurrogate() ? most - 1 : most) + QChar(0x2026);
        // The text is drawn on a single line, so only the part before the first line break is
        // shown, with an ellipsis for the rest.
        if (shown.contains(u'\n') || shown.contains(u'\r'))
            shown = shown.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0) + QStringLiteral("…");
        if (fm.horizontalAdvance(shown) > tr.width())
            shown = fm.elidedText(shown, Qt::ElideRight, tr.width());
        painter->drawText(tr, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
    uint32_t square = 0;
    // The test uses the document's raw cell text, not the text formatted for display, so the
    // number of decimals shown cannot turn a small value into zero.
    if (grid->binarysquares && col >= FIXEDCOLS && row >= FIXEDROWS && binarysquare(d.cell(col, row), square))
        painter->fillRect(
            QRectF(QPointF(r.left() + 2, r.top() + 2), QPointF(r.left() + r.width() - 3, r.top() + r.height() - 3)),
            QColor::fromRgba(square));
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(option.palette.color(group, QPalette::Highlight).darker(130), 1));
        // drawRect with a one pixel pen reaches one pixel past the rectangle to the right and
        // below; the adjustment keeps the frame inside the cell.
        painter->drawRect(r.adjusted(0, 0, -1, -1));
    }
}

QWidget* TgridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    const Tdocument& d = grid->doc();
    const int col = index.column() + 1, row = index.row() + 1;
    QComboBox* combo = nullptr;
    // The codes come from MainGridGetCellEditorType: colour, symbol and column type get a closed
    // list, and everything else a line editor. The three list cases share the code after the
    // switch.
    switch (grid->MainGridGetCellEditorType(col, row)) {
    case 1:
        combo = makecolorcombo(parent, colorfromtext(d.cell(col, row)));
        break;
    case 2:
        combo = makelistcombo(parent, Tdocument::symbolnames(), d.cell(col, row));
        break;
    case 3:
        combo = makelistcombo(parent, Tdocument::columntypes(), d.cell(col, row));
        break;
    default: {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // A line editor keeps 32 767 characters unless told otherwise, which would cut a longer
        // cell when its edit is committed.
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setMaxLength(std::numeric_limits<int>::max());
        return editor;
    }
    }
    // A pick ends the edit; the list drops down at once.
    auto* self = const_cast<TgridDelegate*>(this);
    // The value is committed first because setModelData must still read the combo, and closing
    // gives it up. activated fires only for a pick by the user, also when the same entry is picked
    // again, so filling the combo does not end the edit. The cast is needed because this method is
    // const and the signals are not.
    connect(combo, &QComboBox::activated, self, [self, combo] {
        emit self->commitData(combo);
        emit self->closeEditor(combo);
    });
    // The view places and shows the editor only after this method returns, so the list is opened
    // from the event loop. With the combo as context the call is dropped if the combo is deleted
    // first.
    QTimer::singleShot(0, combo, [combo] {
        if (combo->isVisible())
            combo->showPopup();
    });
    return combo;
}

void TgridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (qobject_cast<QComboBox*>(editor))
        return; // set when made
    QStyledItemDelegate::setEditorData(editor, index);
}

void TgridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // The cell is classified again here, since the editor alone does not tell a colour list from
    // the others. An unnamed colour is written through colortotext as well, the same form in which
    // it was listed.
    const int col = index.column() + 1, row = index.row() + 1;
    // The colour cell stores the name of the chosen colour.
    const QString text =
        grid->MainGridGetCellEditorType(col, row) == 1 ? colortotext(colorcombovalue(combo)) : combo->currentText();
    model->setData(index, text, Qt::EditRole);
}

namespace {
// The move of the focused cell that a key asks for after an edit: Enter down, Shift+Enter up, Tab
// right, Shift+Tab left; false for every other key.
bool keymove(const QKeyEvent* key, int& dcol, int& drow) {
    // Both steps are cleared first, so they are defined even when the result is false. On success
    // exactly one of them is non-zero, which movefocus relies on. Qt reports Shift+Tab as the
    // separate key Backtab.
    dcol = drow = 0;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        drow = key->modifiers() & Qt::ShiftModifier ? -1 : 1;
        return true;
    case Qt::Key_Tab:
        dcol = 1;
        return true;
    case Qt::Key_Backtab:
        dcol = -1;
        return true;
    default:
        return false;
    }
}
} // namespace

bool TgridDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* editor = qobject_cast<QWidget*>(object);
    int dcol, drow;
    // The attribute lists keep their own keys (Enter picks the highlighted item).
    if (editor && !qobject_cast<QComboBox*>(editor) && event->type() == QEvent::KeyPress &&
        keymove(static_cast<QKeyEvent*>(event), dcol, drow)) {
        // The text is committed while the editor is still open, and only then does the focus move.
        // NoHint keeps the view from choosing a next cell itself, and returning true keeps the
        // base filter from handling Tab or Enter a second time.
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        grid->movefocus(dcol, drow);
        return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// ---- the grid -----------------------------------------------------------------------------------

TmainGrid::TmainGrid(Tdocument* doc, QWidget* parent) : QTableView(parent), document(doc) {
    // The headers and the delegate are children of the grid and are deleted with it.
    setHorizontalHeader(new TgridHeader(Qt::Horizontal, this));
    setVerticalHeader(new TgridHeader(Qt::Vertical, this));
    setItemDelegate(new TgridDelegate(this));
    setModel(doc);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(20);
    // A minimum of 0 lets sections become narrower than the style would otherwise allow.
    verticalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setDefaultSectionSize(80);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setWordWrap(false);
    // A single click is not among the triggers; mouseReleaseEvent opens the lists of the attribute
    // cells on its own.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    QPalette pal = palette();
    pal.setColor(QPalette::AlternateBase, QColor(0xEE, 0xF3, 0xFA));
    setPalette(pal);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // Files can be dropped in, but cells cannot be dragged out.
    setDragDropMode(QAbstractItemView::DropOnly);
    setDropIndicatorShown(false);
    setselectionmode(TselectionMode::CellRange);
    // This must follow setModel, which creates the selection model being connected. The document
    // keeps a copy of the focused cell; an invalid index, as after a model reset, is ignored so
    // that the last position survives for applyselection.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (current.isValid()) {
            document->focuscol = current.column() + 1;
            document->focusrow = current.row() + 1;
        }
    });
    // A new document (opened, imported, undone) measures its own row names: the header forgets the
    // width it measured for the previous one.
    connect(doc, &QAbstractItemModel::modelReset, this, [this] {
        // An empty header is skipped, since its last section would be number -1.
        if (const int n = verticalHeader()->count(); n > 0)
            verticalHeader()->headerDataChanged(Qt::Vertical, 0, n - 1);
        updateGeometries();
    });
    // Header texts follow the names; the symbol follows the colour and symbol cells.
    connect(doc, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& tl, const QModelIndex& br) {
        // Model rows 0 and 1 are grid rows 1 and 2, the type and the name of a column; model
        // columns 0 to 2 are the colour, symbol and name of a row. The top left corner is enough
        // for the test, because a range touching these cells must begin in them.
        if (tl.row() <= 1)
            horizontalHeader()->viewport()->update();
        if (tl.column() <= 2)
            verticalHeader()->viewport()->update();
        (void)br;
    });
}

// Gives the text to show, which can differ from the stored text. Column 0 repeats the row name
// from column 3, and row 0 the column name from row 2. The decimals setting changes only what is
// returned, never the document.
QString TmainGrid::MainGridGetCellData(int col, int row) const {
    const Tdocument& d = *document;
    if (col == 0 && row >= FIXEDROWS)
        return d.celldisplay(3, row);
    if (row == 0 && col >= FIXEDCOLS)
        return d.celldisplay(col, 2);
    const QString t = d.celldisplay(col, row);
    // A negative decimals setting means that cells are shown as stored. Attribute cells, empty
    // cells and "?" are passed through as well, and so are the Group and String columns below,
    // whose digits are labels.
    if (decimals < 0 || col < FIXEDCOLS || row < FIXEDROWS || t.isEmpty() || t == QLatin1String("?"))
        return t;
    const QString& type = d.cell(col, 1);
    if (type == QLatin1String("Group") || type == QLatin1String("String"))
        return t;
    QString copy = t;
    // Cells may hold either separator, so the text is brought to the user's one before parsing.
    // With decimals at 2, both "3.14159" and "3,14159" come out as 3.14 or 3,14. Text that does
    // not parse is shown unchanged.
    if (decimalseparator() == u',')
        copy.replace(u'.', u',');
    else
        copy.replace(u',', u'.');
    double v;
    if (!parsedecimal(copy, v))
        return t;
    return formatfixed(v, decimals);
}

// These codes are shared by createEditor, setModelData and mouseReleaseEvent: 1 colour list, 2
// symbol list, 3 column type list, 0 ordinary line editor.
int TmainGrid::MainGridGetCellEditorType(int col, int row) const {
    if (col == 1 && row >= FIXEDROWS)
        return 1;
    if (col == 2 && row >= FIXEDROWS)
        return 2;
    if (row == 1 && col >= FIXEDCOLS)
        return 3;
    return 0;
}

void TmainGrid::setselectionmode(TselectionMode mode) {
    // The anchors serve Shift+click on headers and are valid only within one kind of selection.
    // Callers that want to keep an anchor must therefore set it after this call, not before.
    if (mode != document->selection.mode)
        rowanchor = columnanchor = -1;
    document->selection.mode = mode;
    switch (mode) {
    case TselectionMode::CellRange:
        setSelectionBehavior(QAbstractItemView::SelectItems);
        setSelectionMode(QAbstractItemView::ContiguousSelection);
        break;
    case TselectionMode::Rows:
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        break;
    case TselectionMode::Columns:
        setSelectionBehavior(QAbstractItemView::SelectColumns);
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        break;
    case TselectionMode::None:
        setSelectionMode(QAbstractItemView::NoSelection);
        break;
    }
}

// Translates the view's selection into grid numbers, starting from the one stored in the document.
// If the view has nothing selected, the stored bounds are returned with the marked columns
// cleared; in mode None the stored selection comes back as it is.
Tselection TmainGrid::currentselection() const {
    Tselection s = document->selection;
    if (s.mode == TselectionMode::None)
        return s;
    s.markedcols.clear();
    const QItemSelection sel = selectionModel()->selection();
    if (sel.isEmpty())
        return s;
    const QModelIndex current = currentIndex();
    const int lastrow = document->rowcount() - 1, lastcol = document->colcount() - 1;
    switch (s.mode) {
    case TselectionMode::CellRange: {
        // The extremes are starting values for the minimum and maximum search, so the result is
        // the smallest rectangle around all ranges.
        s.left = s.top = INT_MAX;
        s.right = s.bottom = INT_MIN;
        for (const QItemSelectionRange& r : sel) {
            s.left = std::min(s.left, r.left() + 1);
            s.right = std::max(s.right, r.right() + 1);
            s.top = std::min(s.top, r.top() + 1);
            s.bottom = std::max(s.bottom, r.bottom() + 1);
        }
        break;
    }
    case TselectionMode::Rows: {
        // The block of rows last clicked (the one holding the focused row).
        const QItemSelectionRange* block = &sel.last();
        for (const QItemSelectionRange& r : sel)
            if (current.isValid() && current.row() >= r.top() && current.row() <= r.bottom())
                block = &r;
        // A row selection reports one block only and spans from the header column 0 to the last
        // column.
        s.top = block->top() + 1;
        s.bottom = block->bottom() + 1;
        s.left = 0;
        s.right = lastcol;
        break;
    }
    case TselectionMode::Columns: {
        const QItemSelectionRange* block = &sel.last();
        for (const QItemSelectionRange& r : sel) {
            if (current.isValid() && current.column() >= r.left() && current.column() <= r.right())
                block = &r;
            // Only columns selected over their full height are marked. If the last grid row is
            // 102, the last model row is 101, which is what bottom must equal. With columns 4, 5
            // and 8 selected and the focus in 8, the bounds are 8 to 8 and the marked columns 4, 5
            // and 8.
            if (r.top() == 0 && r.bottom() == lastrow - 1)
                for (int c = r.left(); c <= r.right(); ++c)
                    s.markedcols.insert(c + 1);
        }
        s.left = block->left() + 1;
        s.right = block->right() + 1;
        s.top = 0;
        s.bottom = lastrow;
        break;
    }
    case TselectionMode::None:
        break;
    }
    return s;
}

// Does the reverse of currentselection: it brings the view into the state stored in the document.
// The stored selection is copied first, because the calls below can change the document through
// the view's signals.
void TmainGrid::applyselection() {
    const Tselection s = document->selection;
    setselectionmode(s.mode);
    const int rows = model()->rowCount(), cols = model()->columnCount();
    if (rows == 0 || cols == 0)
        return;
    // Converts a grid number to a model index and forces it into the table, so a stored selection
    // still fits after the table has shrunk. With 10 columns, column 0 becomes index 0 and column
    // 15 becomes index 9.
    auto clampc = [cols](int c) { return std::clamp(c - 1, 0, cols - 1); };
    auto clampr = [rows](int r) { return std::clamp(r - 1, 0, rows - 1); };
    QItemSelection sel;
    switch (s.mode) {
    case TselectionMode::CellRange:
        sel.select(model()->index(clampr(s.top), clampc(s.left)), model()->index(clampr(s.bottom), clampc(s.right)));
        break;
    case TselectionMode::Rows:
        sel.select(model()->index(clampr(s.top), 0), model()->index(clampr(s.bottom), cols - 1));
        break;
    case TselectionMode::Columns:
        // Columns are restored one by one from the marked set, which may have gaps; left and right
        // are not used for them.
        for (int c : s.markedcols)
            sel.select(model()->index(0, clampc(c)), model()->index(rows - 1, clampc(c)));
        break;
    case TselectionMode::None:
        break;
    }
    // The focused cell; one inside hidden attribute rows or columns moves to the selection.
    int fc = document->focuscol, fr = document->focusrow;
    if (fc < FIXEDCOLS && !document->rowattributesshown())
        fc = std::max(s.left, FIXEDCOLS);
    if (fr < FIXEDROWS && !document->columnattributesshown())
        fr = std::max(s.top, FIXEDROWS);
    // The focus is set with NoUpdate, so that it does not disturb the selection, which the next
    // line then replaces as a whole.
    selectionModel()->setCurrentIndex(model()->index(clampr(fr), clampc(fc)), QItemSelectionModel::NoUpdate);
    selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

// The view's current cell takes precedence; the copy in the document serves only when the view has
// none.
void TmainGrid::focusedcell(int& col, int& row) const {
    const QModelIndex i = currentIndex();
    if (i.isValid()) {
        col = i.column() + 1;
        row = i.row() + 1;
    } else {
        // No focused cell in the view yet: one inside hidden attribute rows or columns moves to
        // the selection.
        col = document->focuscol;
        row = document->focusrow;
        if (col < FIXEDCOLS && !document->rowattributesshown())
            col = std::max(document->selection.left, FIXEDCOLS);
        if (row < FIXEDROWS && !document->columnattributesshown())
            row = std::max(document->selection.top, FIXEDROWS);
    }
}

void TmainGrid::setfocusedcell(int col, int row) {
    // The document is written first, so the position is remembered even when the view has no such
    // cell to focus.
    document->focuscol = col;
    document->focusrow = row;
    const QModelIndex i = gridindex(col, row);
    if (i.isValid())
        selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
}

// Moves one step at a time until a visible cell is reached. Exactly one of the two steps must be
// non-zero, or the loop makes no progress. At the edge of the table it returns without changing
// focus or selection.
void TmainGrid::movefocus(int dcol, int drow) {
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    int row = current.row(), col = current.column();
    const int rows = model()->rowCount(), cols = model()->columnCount();
    do {
        row += drow;
        col += dcol;
        if (row < 0 || row >= rows || col < 0 || col >= cols)
            return; // nothing to move to
    } while (isRowHidden(row) || isColumnHidden(col));
    // Moving with a key always ends in a single selected cell, so a row or column selection is
    // given up before the new cell is selected.
    if (selectionmode() != TselectionMode::CellRange)
        setselectionmode(TselectionMode::CellRange);
    const QModelIndex next = model()->index(row, col);
    selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect);
    scrollTo(next);
}

void TmainGrid::scrolltofirst(int col, int row) {
    // A number below 1 leaves that direction where it is, so one axis can be scrolled alone.
    if (row >= 1)
        verticalScrollBar()->setValue(verticalHeader()->sectionPosition(row - 1));
    if (col >= 1)
        horizontalScrollBar()->setValue(horizontalHeader()->sectionPosition(col - 1));
}

void TmainGrid::selectrange(int left, int top, int right, int bottom) {
    const int rows = model()->rowCount(), cols = model()->columnCount();
    if (rows == 0 || cols == 0)
        return;
    // Bounds outside the table are clamped to its edge. The focused cell and the selection mode
    // stay as they are; only the selected cells change.
    const QModelIndex a = model()->index(std::clamp(top - 1, 0, rows - 1), std::clamp(left - 1, 0, cols - 1));
    const QModelIndex b = model()->index(std::clamp(bottom - 1, 0, rows - 1), std::clamp(right - 1, 0, cols - 1));
    selectionModel()->select(QItemSelection(a, b), QItemSelectionModel::ClearAndSelect);
}

void TmainGrid::MainGridCellClick(int col, int row) {
    if (selectionmode() == TselectionMode::CellRange)
        return; // the view's own range selection
    // A click into the cells ends a row or column selection. The mode has to change before the
    // index is selected, or the old behaviour would extend it to a whole row or column.
    setselectionmode(TselectionMode::CellRange);
    const QModelIndex i = gridindex(col, row);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
}

// Handles a click on a header, given as grid column or row with the other number 0. True means
// that the selection is done; false means that the caller should let the view's own header
// handling run. The corner (0, 0) and mode None give false.
bool TmainGrid::MainGridFixedCellClick(int col, int row, Qt::KeyboardModifiers modifiers) {
    const TselectionMode m = selectionmode();
    const bool rowheader = col == 0 && row > 0, columnheader = row == 0 && col > 0;
    if (m == TselectionMode::None || (!rowheader && !columnheader))
        return false;
    const TselectionMode own = rowheader ? TselectionMode::Rows : TselectionMode::Columns;
    const int clicked = rowheader ? row : col;
    if (modifiers & Qt::ShiftModifier) {
        // From the last clicked header of the same kind; coming from another kind of selection,
        // from the focused cell's row or column.
        int from = rowheader ? rowanchor : columnanchor;
        if (m != own || from < 1) {
            // The focused cell has to be read before selectheaders runs, because that moves the
            // focus to the clicked header.
            int fc, fr;
            focusedcell(fc, fr);
            from = rowheader ? fr : fc;
        }
        // With column 4 as anchor, Shift+click on column 8 selects 4 to 8, and a further one on 6
        // selects 4 to 6. Within the same kind, SelectCurrent replaces only the latest block, so
        // blocks added earlier with Ctrl stay. The anchor is stored after the call, as a change of
        // mode clears it.
        selectheaders(rowheader, from, clicked,
                      m == own ? QItemSelectionModel::SelectCurrent : QItemSelectionModel::ClearAndSelect);
        (rowheader ? rowanchor : columnanchor) = from;
        return true;
    }
    // The first header click after another kind of selection is carried out here, as the mode must
    // be switched. Later ones are left to the view, which knows about Ctrl; only the anchor is
    // recorded for them.
    const bool viewhandles = m == own; // a further header of the kind selected
    if (!viewhandles)
        selectheaders(rowheader, clicked, clicked, QItemSelectionModel::ClearAndSelect);
    (rowheader ? rowanchor : columnanchor) = clicked;
    return !viewhandles;
}

void TmainGrid::endediting() {
    if (state() != EditingState)
        return;
    // The open editor is found through the focused cell, so this has to be called before the focus
    // moves. It commits the text and does not discard it.
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TmainGrid::selectgridrow(int row) { selectheaders(true, row, row, QItemSelectionModel::ClearAndSelect); }

void TmainGrid::selectgridcolumn(int col) { selectheaders(false, col, col, QItemSelectionModel::ClearAndSelect); }

// Selects the headers between two grid numbers in either order. From 9 to 5 gives model indexes 4
// to 8 with the focus at 4, the header clicked last.
void TmainGrid::selectheaders(bool rows, int from, int to, QItemSelectionModel::SelectionFlags command) {
    endediting();
    // Setting the current index can scroll the view to it. The positions are noted here and put
    // back at the end, so that a header click leaves the table where it was.
    const int h = horizontalScrollBar()->value(), v = verticalScrollBar()->value();
    setselectionmode(rows ? TselectionMode::Rows : TselectionMode::Columns);
    const int count = rows ? model()->rowCount() : model()->columnCount();
    if (count == 0)
        return;
    const int first = std::clamp(std::min(from, to) - 1, 0, count - 1);
    const int last = std::clamp(std::max(from, to) - 1, 0, count - 1);
    const int clicked = std::clamp(to - 1, 0, count - 1);
    // The focused cell goes to the clicked header, in the first visible column or row.
    if (rows) {
        // columnAt gives -1 when there is no column at the left edge, and 0 is used then. Staying
        // in the visible part keeps the focused cell in sight.
        const int keep = std::max(columnAt(0), 0);
        selectionModel()->setCurrentIndex(model()->index(clicked, keep), QItemSelectionModel::NoUpdate);
        selectionModel()->select(
            QItemSelection(model()->index(first, 0), model()->index(last, model()->columnCount() - 1)), command);
    } else {
        const int keep = std::max(rowAt(0), 0);
        selectionModel()->setCurrentIndex(model()->index(keep, clicked), QItemSelectionModel::NoUpdate);
        selectionModel()->select(
            QItemSelection(model()->index(0, first), model()->index(model()->rowCount() - 1, last)), command);
    }
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
}

// ---- moving rows and columns --------------------------------------------------------------------

bool TmainGrid::MainGridBeforeColumnDrop(int f, int t) {
    // Moves column f in front of column t. Moving 8 to 5 puts it at 5 and shifts 5, 6 and 7 right;
    // moving 5 to 8 puts it at 7 and shifts 6 and 7 left, since the target itself moves when the
    // dragged column leaves.
    Tdocument& d = *document;
    // Neither the attribute columns nor a drop onto them moves anything.
    if (f < FIXEDCOLS || t < FIXEDCOLS || f >= d.colcount() || t >= d.colcount() || f == t)
        return false;
    // Same result as inserting an empty column at t, copying the dragged column into it and
    // deleting the dragged column: the columns between shift by one, their pictures with them.
    const int p = t < f ? t : t - 1;
    d.beginupdate();
    for (int r = 0; r < d.rowcount(); ++r) {
        // The dragged cell is copied because its place is overwritten first. Both loops start at
        // that gap and walk towards the target, so each cell is read before it is overwritten. Row
        // 0 and the attribute rows are included.
        const QString dragged = d.cell(f, r);
        if (t < f)
            for (int c = f; c > t; --c)
                d.setcell(c, r, d.cell(c - 1, r));
        else
            for (int c = f; c < p; ++c)
                d.setcell(c, r, d.cell(c + 1, r));
        d.setcell(p, r, dragged);
    }
    if (t < f)
        for (int c = f; c > t; --c)
            d.settypepicture(c, d.typepicture(c - 1));
    else
        for (int c = f; c < p; ++c)
            d.settypepicture(c, d.typepicture(c + 1));
    // The new column has no picture; its type text gives it one.
    d.settypepicture(p, typepicturename(d.cell(p, 1)));
    // The update bracket is closed before the undo state is saved, and moved is emitted last, so
    // its receivers find the document in its final order.
    d.endupdate();
    d.dirtyflag = true;
    d.undosave(true);
    emit moved();
    return true;
}

// Works like the column move, for rows. Moving 10 to 6 gives p = 6 and step -1: row 9 goes to 10,
// 8 to 9, 7 to 8 and 6 to 7. Moving 6 to 10 gives p = 9 and step 1. False means that nothing was
// changed.
bool TmainGrid::rowdrop(int f, int t) {
    Tdocument& d = *document;
    if (f < FIXEDROWS || t < FIXEDROWS || f >= d.rowcount() || t >= d.rowcount() || f == t)
        return false;
    // The whole row moves, all its cells and its colour swatch, the rows between shift by one.
    const int p = t < f ? t : t - 1;
    const int step = t < f ? -1 : 1;
    d.beginupdate();
    // The loop overwrites row f first, so its cells and its swatch are kept here until place p is
    // free. The swatch is stored apart from the cells and has to be moved separately.
    std::vector<QString> dragged(static_cast<size_t>(d.colcount()));
    for (int c = 0; c < d.colcount(); ++c)
        dragged[static_cast<size_t>(c)] = d.cell(c, f);
    const uint32_t swatch = d.rowswatch(f);
    for (int r = f; r != p; r += step) {
        for (int c = 0; c < d.colcount(); ++c)
            d.setcell(c, r, d.cell(c, r + step));
        d.setrowswatch(r, d.rowswatch(r + step));
    }
    for (int c = 0; c < d.colcount(); ++c)
        d.setcell(c, p, dragged[static_cast<size_t>(c)]);
    d.setrowswatch(p, swatch);
    d.endupdate();
    d.dirtyflag = true;
    d.undosave(true);
    emit moved();
    return true;
}

// ---- events -------------------------------------------------------------------------------------

void TmainGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex i = indexAt(event->position().toPoint());
    // The pressed cell is remembered for the release. MainGridCellClick runs before the base
    // class, so that the base class already finds the cell range mode when it starts its own
    // selection.
    pressindex = i;
    if (event->button() == Qt::LeftButton && i.isValid())
        MainGridCellClick(i.column() + 1, i.row() + 1);
    QTableView::mousePressEvent(event);
}

void TmainGrid::mouseReleaseEvent(QMouseEvent* event) {
    // The base class finishes its selection first. The list opens only if the button is released
    // in the cell where it was pressed, so dragging a range across attribute cells does not start
    // an edit.
    QTableView::mouseReleaseEvent(event);
    const QModelIndex i = indexAt(event->position().toPoint());
    // The lists of the attribute cells drop down at the first click.
    if (event->button() == Qt::LeftButton && i.isValid() && i == pressindex && state() != EditingState &&
        MainGridGetCellEditorType(i.column() + 1, i.row() + 1) != 0)
        edit(i);
    pressindex = QModelIndex();
}

void TmainGrid::selectAll() {
    // With a command handler set, the request takes the same route as the key shortcut in
    // keyPressEvent; otherwise the table's own selection is used.
    if (runcommand)
        runcommand(QStringLiteral("selectall"));
    else
        QTableView::selectAll();
}

void TmainGrid::keyPressEvent(QKeyEvent* event) {
    // Enter moves down (Shift+Enter up) also where no cell is being edited.
    int dcol, drow;
    // keymove also recognises Tab; the test for a vertical step leaves that key to the table here.
    if (state() != EditingState && keymove(event, dcol, drow) && drow != 0) {
        movefocus(dcol, drow);
        event->accept();
        return;
    }
    // The shortcuts become commands only while no cell is being edited; during an edit the event
    // goes to the table's own handling.
    if (runcommand && state() != EditingState) {
        const char* name = nullptr;
        if (event->matches(QKeySequence::Copy))
            name = "copy";
        else if (event->matches(QKeySequence::Cut))
            name = "cut";
        else if (event->matches(QKeySequence::Paste))
            name = "paste";
        else if (event->matches(QKeySequence::SelectAll))
            name = "selectall";
        if (name) {
            runcommand(QString::fromLatin1(name));
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

namespace {
QStringList localfiles(const QMimeData* data) {
    QStringList files;
    // Returns an empty list for missing data or data without URLs. Web addresses are skipped, so a
    // drag that holds nothing else is refused by the handlers below.
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& u : data->urls())
        if (u.isLocalFile())
            files.append(u.toLocalFile());
    return files;
}
} // namespace

void TmainGrid::dragEnterEvent(QDragEnterEvent* event) {
    // dropfile is a pointer to a callable, and both the pointer and its target must be set. They
    // are tested on every event, so a handler set later takes effect at once.
    if (dropfile && *dropfile && !localfiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TmainGrid::dragMoveEvent(QDragMoveEvent* event) {
    // The answer has to be repeated on each move, because the table's own handler would decide by
    // what the model accepts.
    if (dropfile && *dropfile && !localfiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TmainGrid::dropEvent(QDropEvent* event) {
    const QStringList files = localfiles(event->mimeData());
    if (!dropfile || !*dropfile || files.isEmpty()) {
        event->ignore();
        return;
    }
    // The base class is not called, so the model never receives the drop as cell data.
    event->acceptProposedAction();
    MainGridDragDrop(files);
}

void TmainGrid::MainGridDragDrop(const QStringList& files) {
    // Only the first of several files is opened.
    if (dropfile && *dropfile && !files.isEmpty())
        (*dropfile)(files.first());
}
