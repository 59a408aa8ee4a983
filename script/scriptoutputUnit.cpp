/*
 * Keeps what scripts write on three pages: plain text, a graph and a table. The drawing methods
 * only add objects to the graph context grc; paintgraph then renders the context into the bitmap
 * of PaintBox1, and repaintgraph asks Qt to show that bitmap. Screen, clipboard and bitmap files
 * therefore share one picture, while SVG and PDF files are drawn anew from grc. A changed axis
 * range or bitmap size must reach updatescale before the next paintgraph. The flags drawing and
 * resizepending keep a resize from replacing the bitmap in the middle of a redraw.
 */
#include "script/scriptoutputUnit.h"

#include <stdexcept>

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "graphics/graphUnit.h"
#include "graphics/windows/graphexport.h"
#include "graphics/windows/graphprefUnit.h"
#include "numlib/messages.h"
#include "platform/dialogs.h"
#include "platform/paintbox.h"
#include "platform/printing.h"
#include "platform/resultgrid.h"

TscriptoutputForm::TscriptoutputForm(QWidget* parent) : TstartupWindow(QStringLiteral("Script output"), parent) {
    setObjectName(QStringLiteral("scriptoutputForm"));
    resize(568, 418);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The order in which the pages are added fixes their index: 0 text, 1 graphic, 2 table.
    // copyButtonClick chooses by these numbers, so a page moved or inserted here needs a change
    // there too.
    TabControl1 = new QTabWidget(this);
    Memo1 = new QPlainTextEdit;
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    TabControl1->addTab(Memo1, QStringLiteral("Text"));

    auto* graphic = new QWidget;
    auto* graphiclayout = new QHBoxLayout(graphic);
    graphiclayout->setContentsMargins(0, 0, 0, 0);
    PaintBox1 = new TpaintBox(graphic);
    PaintBox1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The bitmap gets a size and a white ground before creategraph receives its address below.
    // Later resizes assign a new image to this same QImage object, so the address stays valid.
    PaintBox1->bitmap = QImage(408, 354, QImage::Format_ARGB32_Premultiplied);
    PaintBox1->bitmap.fill(Qt::white);
    graphiclayout->addWidget(PaintBox1, 1);
    auto* side = new QWidget(graphic);
    side->setFixedWidth(160);
    auto* sidelayout = new QVBoxLayout(side);
    sidelayout->addStretch(1);
    graphsetButton = new QPushButton(QStringLiteral("Graph settings"), side);
    sidelayout->addWidget(graphsetButton);
    graphiclayout->addWidget(side);
    TabControl1->addTab(graphic, QStringLiteral("Graphic"));

    TMSFMXGrid1 = new TresultGrid;
    TMSFMXGrid1->setfixed(0, 0);
    TMSFMXGrid1->setcolcount(5);
    TMSFMXGrid1->setrowcount(10);
    TMSFMXGrid1->verticalHeader()->setDefaultSectionSize(20);
    TMSFMXGrid1->horizontalHeader()->setDefaultSectionSize(80);
    TMSFMXGrid1->setSelectionMode(QAbstractItemView::NoSelection);
    TabControl1->addTab(TMSFMXGrid1, QStringLiteral("Table"));
    TabControl1->setCurrentIndex(0);
    layout->addWidget(TabControl1, 1);

    auto* bottom = new QWidget(this);
    bottom->setFixedHeight(40);
    auto* buttons = new QHBoxLayout(bottom);
    closeButton = new QPushButton(QStringLiteral("Close"), bottom);
    copyButton = new QPushButton(QStringLiteral("Copy"), bottom);
    printButton = new QPushButton(QStringLiteral("Print"), bottom);
    buttons->addWidget(closeButton);
    buttons->addWidget(copyButton);
    buttons->addWidget(printButton);
    buttons->addStretch(1);
    layout->addWidget(bottom);

    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(copyButton, &QPushButton::clicked, this, &TscriptoutputForm::copyButtonClick);
    connect(printButton, &QPushButton::clicked, this, &TscriptoutputForm::printButtonClick);
    connect(graphsetButton, &QPushButton::clicked, this, &TscriptoutputForm::graphsetButtonClick);

    // FormCreate
    grc = creategraph(&PaintBox1->bitmap, PaintBox1, this);
    updatescale(grc);
    // Connected last, when grc exists and has its scale, as the handler redraws the graph at once.
    PaintBox1->onresize = [this] { PaintBox1Resize(); };
}

// The body runs before Qt deletes the child widgets, so PaintBox1 and its bitmap, whose addresses
// creategraph was given, still exist while the context is freed.
TscriptoutputForm::~TscriptoutputForm() {
    if (grc)
        freegraph(grc);
}

// ---- text ----

void TscriptoutputForm::appendtext(const QString& block) { Memo1->appendPlainText(block); }

void TscriptoutputForm::cleartext() { Memo1->clear(); }

// ---- graph ----

void TscriptoutputForm::repaintgraph() { PaintBox1->update(); }

void TscriptoutputForm::PaintBox1Resize() {
    // A width or height of 0 would give a null image; the old bitmap is kept until the box has a
    // real size again.
    if (!grc || PaintBox1->width() <= 0 || PaintBox1->height() <= 0)
        return;
    if (drawing) { // the bitmap is being drawn: it is replaced when that redraw is done
        resizepending = true;
        return;
    }
    // A new QImage has undefined pixels, so the graph is scaled to the new size and drawn into it
    // before the screen is updated.
    PaintBox1->bitmap = QImage(PaintBox1->width(), PaintBox1->height(), QImage::Format_ARGB32_Premultiplied);
    updatescale(grc);
    paintgraph();
    repaintgraph();
}

void TscriptoutputForm::paintgraph() {
    // A long redraw of a running script lets events run (to see a stop), and a resize among them
    // must not replace the bitmap under the redraw.
    drawing = true;
    // If drawing stayed true after an exception, each later resize would only be noted and the
    // bitmap would keep its old size.
    try {
        drawgraph(grc);
    } catch (...) {
        drawing = false;
        throw;
    }
    drawing = false;
    // Both flags must be false before PaintBox1Resize is called. With drawing still true it would
    // only note the resize again; with resizepending still true the paintgraph inside it would
    // come back here without end. Several resizes during one redraw end in a single new bitmap,
    // made at the size the box has now.
    if (resizepending) {
        resizepending = false;
        PaintBox1Resize();
    }
}

void TscriptoutputForm::cleargraphic() { cleargraph(grc); }

void TscriptoutputForm::redrawgraphic() {
    autoscale(grc, true, true);
    paintgraph();
    repaintgraph();
    // update() only schedules a paint event. Letting events run here shows the new picture while
    // the script is still busy.
    letpendingeventsrun();
}

// Sets the range directly, without the autoscale call that redrawgraphic makes, so the limits
// drawn are those given.
void TscriptoutputForm::setaxes(double xmin, double xmax, double ymin, double ymax) {
    grc->xscalestart = xmin;
    grc->xscaleend = xmax;
    grc->yscalestart = ymin;
    grc->yscaleend = ymax;
    updatescale(grc);
    paintgraph();
    repaintgraph();
    letpendingeventsrun();
}

void TscriptoutputForm::savegraphic(const QString& filename, const QString& format) {
    QString error;
    // The comparison is exact: "svg" and "pdf" draw the graph again into a file, and anything
    // else, "SVG" included, saves the bitmap. Objects added since the last redraw are thus in an
    // SVG or PDF file but not in a bitmap file.
    if (format == QLatin1String("svg") || format == QLatin1String("pdf")) {
        const bool svg = format == QLatin1String("svg");
        Tgraphfile& file = svg ? grc->svgfile : grc->pdffile;
        if (!file.open(filename, error))
            throw std::runtime_error(error.toStdString());
        bool& flag = svg ? grc->svg : grc->pdf;
        // Set only once the file is open, so a failed open leaves the context as it was. It is
        // cleared on both ways out, or later screen redraws would still run with file output
        // switched on.
        flag = true;
        try {
            drawgraph(grc);
            flag = false;
            file.close();
        } catch (...) {
            flag = false;
            // A drawing that breaks off has its file discarded, not closed as if complete, and the
            // exception goes on to the caller.
            file.discard();
            throw;
        }
        return;
    }
    if (!savebitmapfile(PaintBox1->bitmap, filename, error))
        throw std::runtime_error(error.toStdString());
}

void TscriptoutputForm::drawline(TAlphaColor colour, double x1, double y1, double x2, double y2) {
    addline(grc, 1, colour, TStrokeDash::Solid, x1, y1, x2, y2, -1);
}

// The points of a long list are added in runs, between which a stopped run ends the adding.
constexpr size_t pointrun = 4096;

void TscriptoutputForm::drawpoints(const TarrayD& x, const TarrayD& y, TAlphaColor colour) {
    // Element 0 is unused, so an array of size 0 or 1 adds nothing. The length of x sets the
    // count, and y must be at least as long.
    for (size_t i = 1; i < x.size(); ++i) {
        // With 10000 points the test is made at i = 4096 and i = 8192. A stop seen at the first
        // leaves points 1 to 4095 in the graph.
        if (i % pointrun == 0 && nlstoprequested())
            return;
        adddot(grc, 1, colour, x[i], y[i]);
    }
}

void TscriptoutputForm::drawsymbols(const TarrayD& x, const TarrayD& y, TAlphaColor colour, const QString& symbol) {
    for (size_t i = 1; i < x.size(); ++i) {
        if (i % pointrun == 0 && nlstoprequested())
            return;
        addsymbol(grc, 1, symbol, colour, x[i], y[i]);
    }
}

void TscriptoutputForm::drawconvexhull(const TarrayD& x, const TarrayD& y, TAlphaColor colour) {
    // Both lists are as long as x, with the unused element 0 included, so they share its indices.
    // All points are in group 1, which gives one hull around the whole set.
    const TarrayI groups(x.size(), 1);
    const TarrayCol colours(x.size(), colour);
    addconvexhulls(grc, x, y, groups, 1, colours, false);
}

void TscriptoutputForm::drawtext(const QString& text, TAlphaColor colour, double x, double y) {
    addtext(grc, 2, colour, text, true, x, y);
}

void TscriptoutputForm::drawmatrix(const TarrayDD& matrix, int rows, int columns, bool interpolate) {
    // these starting values, not the largest numbers: a matrix above 999999 keeps 999999 as its low end
    double min = 999999, max = -999999;
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= columns; ++j) {
            const double v = matrix[static_cast<size_t>(i)][static_cast<size_t>(j)];
            if (ismissing(v))
                continue;
            // Two separate tests, not an else: the first value found has to set both ends. Values
            // 5, missing and 7 give the range 5 to 7.
            if (v > max)
                max = v;
            if (v < min)
                min = v;
        }
    addmatrix(grc, matrix, 0, 0, interpolate, 0, -rows, columns, 0);
    // These settings belong to the graph and not to the matrix just added, so a second matrix
    // replaces the colour range of the first.
    grc->colorscale = true;
    grc->colorscalemin = min;
    grc->colorscalemax = max;
    grc->xscalestart = 0;
    grc->xscaleend = columns;
    // The rows run downwards from 0, which is why y is negative: 3 rows and 5 columns give x from
    // 0 to 5 and y from -3 to 0.
    grc->yscalestart = -rows;
    grc->yscaleend = 0;
    grc->negativey = true;
    updatescale(grc);
    paintgraph();
    repaintgraph();
}

void TscriptoutputForm::drawhistogram(const TarrayD& sample, int bins, TAlphaColor colour, bool kerneldensity) {
    double min = MISSING, max = MISSING; // the range from the data
    addhistogram(grc, sample, 0, 1, colour, bins, min, max, false, kerneldensity, false, false, false);
}

void TscriptoutputForm::drawbars(const TarrayD& sample, TAlphaColor colour) {
    // One colour for each element, the unused element 0 included, so that colours and sample share
    // their indices.
    const TarrayCol colours(sample.size(), colour);
    addbars(grc, sample, 1, 1, colours, false, 1.0);
}

void TscriptoutputForm::drawboxplot(const TarrayD& sample, bool outliers, double position) {
    TarrayD values = sample; // sorted by the box plot
    addboxplot(grc, values, 1, false, outliers, false, position, 1.0);
}

void TscriptoutputForm::drawrose(const TarrayD& sample, int bins, bool equalarea, bool kerneldensity) {
    int maxcount = 0;
    addrosediagram(grc, sample, 0, bins, equalarea, false, true, true, kerneldensity, false, maxcount);
}

void TscriptoutputForm::drawellipse(TAlphaColor colour, double x, double y, double a, double b, double angle) {
    addellipse(grc, 1, colour, TStrokeDash::Solid, 0, true, x, y, a, b, angle, false);
}

void TscriptoutputForm::drawrectangle(TAlphaColor colour, double x1, double y1, double x2, double y2) {
    addrect(grc, 1, colour, false, x1, y1, x2, y2);
}

// ---- table ----

void TscriptoutputForm::tablesize(int rows, int columns) {
    TMSFMXGrid1->setrowcount(rows);
    TMSFMXGrid1->setcolcount(columns);
}

// The grid takes the column first, so the arguments change places: row 2, column 0 becomes
// setcell(0, 2, text).
void TscriptoutputForm::tableout(int row, int column, const QString& text) { TMSFMXGrid1->setcell(column, row, text); }

int TscriptoutputForm::tablerowcount() const { return TMSFMXGrid1->rowcount(); }

int TscriptoutputForm::tablecolumncount() const { return TMSFMXGrid1->colcount(); }

// ---- buttons ----

void TscriptoutputForm::copyButtonClick() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    switch (TabControl1->currentIndex()) {
    case 0:
        // Copies the selection only. Qt separates the lines of a selection with the Unicode
        // paragraph separator, which other programs may not show as a line break, hence the line
        // feeds.
        clipboard->setText(Memo1->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n'));
        break;
    case 1:
        // The picture as last drawn; objects added since then are not in it.
        clipboard->setImage(PaintBox1->bitmap);
        break;
    default:
        clipboard->setText(gridtotext(*TMSFMXGrid1));
    }
}

// Hands over the whole page, which for the graphic is the container with PaintBox1 and the button
// column.
void TscriptoutputForm::printButtonClick() { printwidget(TabControl1->currentWidget()); }

void TscriptoutputForm::graphsetButtonClick() { showgraphprefs(grc); }
