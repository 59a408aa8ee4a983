#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include "platform/resultgrid.h"

namespace {

TEST(ResultGrid, GridToTextIncludesFixedCellsRowByRow) {
    TresultGrid g;
    g.setcolcount(3);
    g.setrowcount(2);
    const char* texts[] = {"a", "b", "c", "d", "e", "f"};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            g.setcell(c, r, QString::fromLatin1(texts[r * 3 + c]));
    EXPECT_EQ(gridtotext(g), QStringLiteral("a\tb\tc\nd\te\tf\n"));

    // Nothing is quoted or escaped; empty cells still get their separators.
    g.setcell(1, 1, QStringLiteral("x \"y\""));
    g.setcell(2, 0, QString());
    EXPECT_EQ(gridtotext(g), QStringLiteral("a\tb\t\nd\tx \"y\"\tf\n"));

    g.setrowcount(0);
    EXPECT_EQ(gridtotext(g), QString());
}

TEST(ResultGrid, ResizingKeepsCellsAndColours) {
    TresultGrid g;
    g.setcolcount(3);
    g.setrowcount(3);
    g.setcell(2, 2, QStringLiteral("keep"));
    g.setcell(1, 1, QStringLiteral("x"));
    g.setcellcolor(1, 1, 0xFFFAEBD7u);
    g.setcellcolor(2, 2, 0xFFFFFFFFu);

    g.setcolcount(5); // columns change the layout of the storage
    EXPECT_EQ(g.cells(2, 2), QStringLiteral("keep"));
    EXPECT_EQ(g.cells(4, 2), QString());
    EXPECT_EQ(g.cellcolor(1, 1), 0xFFFAEBD7u);

    g.setcolcount(2); // drops column 2 with its colour
    g.setcolcount(3);
    EXPECT_EQ(g.cells(2, 2), QString());
    EXPECT_EQ(g.cellcolor(2, 2), 0u);
    EXPECT_EQ(g.cells(1, 1), QStringLiteral("x"));

    // Outside the grid: writes ignored, reads empty.
    g.setcell(7, 1, QStringLiteral("no"));
    g.setcell(-1, 0, QStringLiteral("no"));
    EXPECT_EQ(g.cells(7, 1), QString());
    EXPECT_EQ(g.colcount(), 3);

    g.clear();
    EXPECT_EQ(g.cells(1, 1), QString());
    EXPECT_EQ(g.cellcolor(1, 1), 0u);
    EXPECT_EQ(g.rowcount(), 3);

    g.setcellcolor(1, 1, 0xFFFAEBD7u);
    g.setcellcolor(1, 1, 0);
    EXPECT_EQ(g.cellcolor(1, 1), 0u);
}

// Row 0 and column 0 are shown through the header sections; the body holds the rest.
TEST(ResultGrid, FixedRowAndColumnAreHeaders) {
    TresultGrid g;
    g.setcolcount(3);
    g.setrowcount(4);
    g.setcell(1, 0, QStringLiteral("W"));
    g.setcell(0, 2, QStringLiteral("Group 2"));
    g.setcell(2, 3, QStringLiteral("0.05"));
    g.setcellcolor(2, 3, 0xFFFAEBD7u);
    QAbstractItemModel* m = g.model();
    EXPECT_EQ(m->columnCount(), 2);
    EXPECT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("W"));
    EXPECT_EQ(m->headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("Group 2"));
    EXPECT_EQ(m->data(m->index(2, 1), Qt::DisplayRole).toString(), QStringLiteral("0.05"));
    EXPECT_EQ(m->data(m->index(2, 1), Qt::BackgroundRole).value<QBrush>().color().rgba(), 0xFFFAEBD7u);
    EXPECT_FALSE(g.horizontalHeader()->isHidden());
    EXPECT_FALSE(g.verticalHeader()->isHidden());

    // No fixed column: column 0 is a body column and the row headings disappear.
    g.setfixed(0, 1);
    EXPECT_EQ(m->columnCount(), 3);
    EXPECT_EQ(m->data(m->index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("Group 2"));
    EXPECT_TRUE(g.verticalHeader()->isHidden());
    EXPECT_EQ(gridtotext(g), QStringLiteral("\tW\t\n\t\t\nGroup 2\t\t\n\t\t0.05\n"));

    // A second fixed row is a body row drawn as a heading.
    g.setfixed(1, 2);
    EXPECT_TRUE(m->data(m->index(0, 1), Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(m->data(m->index(1, 1), Qt::FontRole).value<QFont>().bold());
}

// Fitting the columns also fits the row-heading column to the corner's bold heading, and again
// when a later table has a shorter one.
TEST(ResultGrid, AutosizeFitsTheCornerHeading) {
    TresultGrid g;
    g.resize(300, 200);
    g.setcolcount(3);
    g.setrowcount(3);
    QFont bold = g.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    for (const QString& heading : {QStringLiteral("Residual shape component"), QStringLiteral("PC")}) {
        g.beginupdate();
        g.setcell(0, 0, heading);
        g.setcell(1, 0, QStringLiteral("Eigenvalue"));
        g.setcell(0, 1, QStringLiteral("1"));
        g.setcell(0, 2, QStringLiteral("2"));
        g.autosizecolumns();
        g.endupdate();
        g.show();
        g.grab();
        EXPECT_GT(g.verticalHeader()->width(), metrics.horizontalAdvance(heading)) << heading.toStdString();
        if (heading == QStringLiteral("PC")) {
            EXPECT_LT(g.verticalHeader()->width(), metrics.horizontalAdvance(QStringLiteral("Residual")));
        }
    }
}

TEST(ResultGrid, BatchedUpdateOfManyRows) {
    TresultGrid g;
    g.beginupdate();
    g.setcolcount(4);
    g.setrowcount(100001);
    g.beginupdate(); // nests
    for (int r = 1; r <= 100000; ++r) {
        g.setcell(0, r, QString::number(r));
        g.setcell(3, r, QStringLiteral("v"));
    }
    g.endupdate();
    g.endupdate();
    EXPECT_EQ(g.model()->rowCount(), 100000);
    EXPECT_EQ(g.model()->headerData(99999, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("100000"));
    EXPECT_EQ(g.cells(3, 100000), QStringLiteral("v"));
    g.resize(400, 300);
    g.scrollToBottom();
    EXPECT_FALSE(g.grab().isNull());
}

// A link cell shows its caption and gives its target when clicked; Copy keeps the anchor.
TEST(ResultGrid, LinkCells) {
    TresultGrid g;
    g.setcolcount(3);
    g.setrowcount(3);
    g.setcell(2, 2, QStringLiteral("<a href=\"2\">Click</a>"));
    g.setcell(1, 2, QStringLiteral("<b>not a link</b>"));
    QAbstractItemModel* m = g.model();
    EXPECT_EQ(m->data(m->index(1, 1), Qt::DisplayRole).toString(), QStringLiteral("Click"));
    EXPECT_TRUE(m->data(m->index(1, 1), Qt::FontRole).value<QFont>().underline());
    EXPECT_EQ(m->data(m->index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("<b>not a link</b>"));
    EXPECT_EQ(gridtotext(g), QStringLiteral("\t\t\n\t\t\n\t<b>not a link</b>\t<a href=\"2\">Click</a>\n"));

    QSignalSpy spy(&g, &TresultGrid::anchorclicked);
    g.cellclick(1, 2); // a plain cell
    g.cellclick(2, 2);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("2"));
    // A mouse click on the cell does the same.
    g.resize(300, 200);
    g.show();
    emit g.clicked(m->index(1, 1));
    EXPECT_EQ(spy.count(), 2);

    QString target, caption;
    EXPECT_TRUE(cellanchor(QStringLiteral("<a href=17>Details</a>"), &target, &caption));
    EXPECT_EQ(target, QStringLiteral("17"));
    EXPECT_EQ(caption, QStringLiteral("Details"));
    EXPECT_FALSE(cellanchor(QStringLiteral("<a href=\"1\">open")));
}

// The cell painter paints over body cells: the inset fill leaves a one-pixel border, the
// diagonals cross the cell.
TEST(ResultGrid, CellPainterAndRotatedHeaders) {
    QImage img(20, 20, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        paintcellinset(p, QRect(0, 0, 20, 20), 0xFF808080u);
    }
    EXPECT_EQ(img.pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(img.pixel(1, 1), 0xFF808080u);
    EXPECT_EQ(img.pixel(16, 16), 0xFF808080u);
    EXPECT_EQ(img.pixel(18, 18), 0xFFFFFFFFu);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        paintcelldiagonals(p, QRect(0, 0, 20, 20));
    }
    EXPECT_EQ(img.pixel(10, 10), 0xFF000000u);
    EXPECT_EQ(img.pixel(3, 3), 0xFF000000u);
    EXPECT_EQ(img.pixel(3, 10), 0xFFFFFFFFu);

    TresultGrid g;
    g.setcolcount(4);
    g.setrowcount(3);
    g.setcell(2, 0, QStringLiteral("A long taxon name"));
    g.setcell(2, 1, QStringLiteral("x"));
    std::vector<std::pair<int, int>> painted;
    g.setcellpainter([&](QPainter& p, const QRect& r, int col, int row) {
        painted.push_back({col, row});
        if (col == 2 && row == 1)
            paintcellinset(p, r, 0xFF000000u);
    });
    g.setrotatedheaders(2, 80);
    EXPECT_EQ(g.rotatedfrom(), 2);
    g.resize(400, 300);
    const QImage shot = g.grab().toImage();
    EXPECT_EQ(g.horizontalHeader()->height(), 80);
    // Every body cell was painted, none of the headers.
    EXPECT_EQ(painted.size(), 6u);
    for (auto [col, row] : painted)
        EXPECT_TRUE(col >= 1 && row >= 1);
    const QRect cell = g.visualRect(g.model()->index(0, 1)).translated(g.viewport()->pos());
    EXPECT_EQ(shot.pixel(cell.center()), 0xFF000000u);
    g.setrotatedheaders(-1, 0);
    EXPECT_LT(g.horizontalHeader()->sizeHint().height(), 80);
}

} // namespace
