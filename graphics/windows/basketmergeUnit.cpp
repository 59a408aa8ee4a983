/*
 * Shows one graph of the basket, or all of them merged, in a window with a graph of its own.
 * execute drops the former graph, notes the index and calls columnsplot, which gathers the objects
 * from the basket, settles the scale and draws into the bitmap. That bitmap belongs to the paint
 * box, so drawing is followed by an update of the box. A resize replaces the picture and draws the
 * same graph again without going back to the basket.
 */
#include "graphics/windows/basketmergeUnit.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "graphics/graphrender.h"
#include "graphics/graphscale.h"
#include "graphics/windows/basketUnit.h"
#include "graphics/windows/graphprefUnit.h"
#include "platform/paintbox.h"
#include "platform/printing.h"

TbasketmergeForm::TbasketmergeForm(QWidget* owner) : QWidget(owner, Qt::Window) {
    setWindowTitle(QStringLiteral("Merged basket graphics"));
    // Closing deletes the window, so a pointer to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Layout1 = new QWidget(this);
    outer->addWidget(Layout1);
    auto* grid = new QGridLayout(Layout1);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    PaintBox1 = new TpaintBox(Layout1);
    // The box's own size hint is ignored; it takes whatever the fixed panels leave.
    PaintBox1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    grid->addWidget(PaintBox1, 0, 0);
    auto* rightpanel = new QWidget(Layout1);
    rightpanel->setFixedWidth(148);
    grid->addWidget(rightpanel, 0, 1);
    auto* bottompanel = new QWidget(Layout1);
    bottompanel->setFixedHeight(40);
    grid->addWidget(bottompanel, 1, 0, 1, 2);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 1);
    auto* buttons = new QHBoxLayout(bottompanel);
    buttons->setContentsMargins(8, 4, 8, 4);
    closeButton = new QPushButton(QStringLiteral("Close"), bottompanel);
    copyButton = new QPushButton(QStringLiteral("Copy"), bottompanel);
    graphsetButton = new QPushButton(QStringLiteral("Graph settings"), bottompanel);
    printButton = new QPushButton(QStringLiteral("Print"), bottompanel);
    for (QPushButton* b : {closeButton, copyButton, graphsetButton, printButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    connect(closeButton, &QPushButton::clicked, this, &TbasketmergeForm::closeButtonClick);
    connect(copyButton, &QPushButton::clicked, this, &TbasketmergeForm::copyButtonClick);
    connect(graphsetButton, &QPushButton::clicked, this, &TbasketmergeForm::graphsetButtonClick);
    connect(printButton, &QPushButton::clicked, this, &TbasketmergeForm::printButtonClick);

    // The size left for the box in the window of 540 x 400 set below: 540 - 148 = 392 and 400 - 40
    // = 360.
    PaintBox1->bitmap = QImage(392, 360, QImage::Format_ARGB32_Premultiplied);
    PaintBox1->bitmap.fill(Qt::white);
    // Points into the paint box. A resize assigns a new image to the same object, so the address
    // given to creategraph stays valid.
    bitmap = &PaintBox1->bitmap;
    PaintBox1->onresize = [this] { PaintBox1Resize(); };
    resize(540, 400);
}

TbasketmergeForm::~TbasketmergeForm() {
    // Done here because the child widgets, and with them the bitmap the graph draws into, are
    // destroyed only after this body.
    if (grc)
        freegraph(grc);
}

// The global basketForm steps in when the parent is missing or of another class; the result can
// still be null, which columnsplot treats as an empty basket.
TbasketForm* TbasketmergeForm::owningbasket() const {
    auto* owner = qobject_cast<TbasketForm*>(parentWidget());
    return owner ? owner : basketForm;
}

void TbasketmergeForm::execute(int index) {
    if (grc)
        freegraph(grc);
    indx = index;
    columnsplot();
    show();
}

void TbasketmergeForm::columnsplot() {
    if (!grc)
        grc = creategraph(bitmap, PaintBox1, this);
    else
        cleargraph(grc);
    const TbasketForm* source = owningbasket();
    const int count = source ? static_cast<int>(source->basket.size()) : 0;
    // An index outside the basket, other than -1, adds no objects and an empty graph is drawn.
    if (indx >= 0 && indx < count) {
        const grcontext* g = source->basket[static_cast<size_t>(indx)];
        appendobjects(grc, g->grobjects);
        grc->xscalestart = g->xscalestart;
        grc->yscalestart = g->yscalestart;
        grc->ellipselevel = g->ellipselevel;
        grc->symbolsize = g->symbolsize;
        grc->xscaleend = g->xscaleend;
        grc->yscaleend = g->yscaleend;
        grc->penwidth = g->penwidth;
    } else if (indx == -1) {
        for (int i = 0; i < count; ++i)
            appendobjects(grc, source->basket[static_cast<size_t>(i)]->grobjects);
    }
    updatescale(grc);
    // A single graph keeps the ends copied above; merged graphs have no common ends to copy.
    if (indx == -1)
        autoscale(grc, true, true);
    drawgraph(grc);
    PaintBox1->update();
}

void TbasketmergeForm::PaintBox1Resize() {
    // Resizes can arrive before execute has made a graph, and a box without area has nothing to
    // draw on.
    if (!grc || PaintBox1->width() <= 0 || PaintBox1->height() <= 0)
        return;
    *bitmap = QImage(PaintBox1->width(), PaintBox1->height(), QImage::Format_ARGB32_Premultiplied);
    updatescale(grc);
    drawgraph(grc);
    PaintBox1->update();
}

void TbasketmergeForm::closeButtonClick() { close(); }

void TbasketmergeForm::copyButtonClick() { QApplication::clipboard()->setImage(*bitmap); }

void TbasketmergeForm::graphsetButtonClick() {
    if (grc)
        showgraphprefs(grc);
}

// Layout1 holds the paint box and both panels, whereas Copy takes the bitmap alone.
void TbasketmergeForm::printButtonClick() { printwidget(Layout1); }
