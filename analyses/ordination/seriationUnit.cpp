/*
 * Shows a seriation as a grid of black and white squares with its criterion and, in constrained
 * mode, the Monte Carlo figures, and saves it as SVG. execute reads the data block and sets
 * missing cells to 0; compute then orders it and refills the grid and labels, and runs again
 * whenever the other mode is chosen. The result is kept in res, which the cell painter reads
 * directly and the SVG is written from, so picture and window show the same ordering.
 */
#include "analyses/ordination/seriationUnit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "platform/savefile.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

namespace {

// The column headings of the ordered matrix, written upwards.
class Tserheader : public QHeaderView {
public:
    explicit Tserheader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    // The painter is moved and turned for the text, so its state is saved and restored to keep the
    // next section from being drawn askew.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        painter->save();
        painter->fillRect(rect, QColor(0xE8, 0xE8, 0xE8));
        painter->setPen(QColor(0xC0, 0xC0, 0xC0));
        // drawRect draws its right and bottom edges one pixel outside the given size, hence the
        // reduction by 1.
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
        painter->setPen(Qt::black);
        painter->translate(rect.left(), rect.bottom());
        painter->rotate(-90);
        // After the turn, x runs up the section and y across it, so height and width change roles:
        // a section 64 high leaves 60 pixels for the text.
        const QRect text(2, 0, rect.height() - 4, rect.width());
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          model()->headerData(logicalIndex, Qt::Horizontal).toString());
        painter->restore();
    }
};

// A data cell: a black square for a value of at least 1, white otherwise, over the number.
class Tsersquares : public QStyledItemDelegate {
public:
    // Holds a reference, not a copy: the form assigns each new result to the same res, and the
    // squares follow without a new delegate.
    Tsersquares(QObject* parent, const seriation::Tseriationresult& r) : QStyledItemDelegate(parent), res(r) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const int i = index.row() + 1, j = index.column() + 1;
        // Keeps the index inside serdata if the grid has more cells than the result.
        if (i > res.M || j > res.N)
            return;
        const QRect r = option.rect;
        // The square leaves a margin of 1 pixel at the left and top and 2 at the right and bottom,
        // so a 20 pixel cell gets 17 pixels of colour. serdata holds whole numbers, so >= 1 picks
        // the same cells as the > 0 in the SVG.
        painter->fillRect(QRect(r.left() + 1, r.top() + 1, r.width() - 3, r.height() - 3),
                          res.serdata[i][j] >= 1 ? Qt::black : Qt::white);
    }

private:
    const seriation::Tseriationresult& res;
};

} // namespace

TseriationForm::TseriationForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Seriation"), QStringLiteral("seriation.htm")) {
    auto* pane = new QWidget(this);
    auto* row = new QHBoxLayout(pane);
    auto* side = new QVBoxLayout;
    row->addLayout(side);
    auto* constraints = new QGroupBox(QStringLiteral("Constraints"), pane);
    auto* cl = new QVBoxLayout(constraints);
    constrainedRadio = new QRadioButton(QStringLiteral("Constrained"), constraints);
    unconstrainedRadio = new QRadioButton(QStringLiteral("Unconstrained"), constraints);
    constrainedRadio->setChecked(true);
    cl->addWidget(constrainedRadio);
    cl->addWidget(unconstrainedRadio);
    side->addWidget(constraints);
    auto* values = new QGridLayout;
    values->addWidget(new QLabel(QStringLiteral("Criterion:"), pane), 0, 0);
    critLabel = new QLabel(pane);
    values->addWidget(critLabel, 0, 1);
    auto* heading = new QLabel(QStringLiteral("Monte Carlo:"), pane);
    values->addWidget(heading, 1, 0, 1, 2);
    montecarlolabels.push_back(heading);
    // Caption and value both go into montecarlolabels, so that compute can show or hide the whole
    // block in one loop.
    const auto valuelabel = [&](int r, const QString& caption, QLabel*& value) {
        auto* c = new QLabel(caption, pane);
        values->addWidget(c, r, 0);
        value = new QLabel(pane);
        values->addWidget(value, r, 1);
        montecarlolabels.push_back(c);
        montecarlolabels.push_back(value);
    };
    valuelabel(2, QStringLiteral("Mean:"), meanLabel);
    valuelabel(3, QStringLiteral("StdDev:"), stdLabel);
    valuelabel(4, QStringLiteral("Z:"), zLabel);
    valuelabel(5, QStringLiteral("p(random):"), pLabel);
    side->addLayout(values);
    saveButton = new QPushButton(QStringLiteral("Save as SVG"), pane);
    side->addWidget(saveButton);
    side->addStretch(1);
    seriGrid = new TresultGrid(pane);
    // The header is replaced before its sizes are set, as they would otherwise go to the header
    // being replaced.
    seriGrid->setHorizontalHeader(new Tserheader(seriGrid));
    seriGrid->horizontalHeader()->setDefaultSectionSize(20);
    seriGrid->horizontalHeader()->setFixedHeight(64);
    seriGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    seriGrid->verticalHeader()->setDefaultSectionSize(20);
    seriGrid->verticalHeader()->setFixedWidth(64);
    // The view does not take ownership of a delegate, so the grid is also made its parent.
    seriGrid->setItemDelegate(new Tsersquares(seriGrid, res));
    row->addWidget(seriGrid, 1);
    setpane(pane);

    // A change of mode toggles both buttons, one off and one on; acting only on the checked one
    // gives a single computation. The connection comes after setChecked, so building the window
    // starts none.
    for (QRadioButton* radio : {constrainedRadio, unconstrainedRadio})
        connect(radio, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                compute();
        });
    connect(saveButton, &QPushButton::clicked, this, [this] { saveButtonClick(); });
    resize(600, 480);
}

void TseriationForm::execute() {
    if (!rereadblock(arr, 2, 2, QStringLiteral("At least 2 rows and 2 columns required")))
        return;
    M = arr->numrows;
    N = arr->numcolumns;
    // The zeros are written into the stored block, so later changes of mode work on them without
    // reading the data again. A missing cell thus counts as an absence.
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= N; ++j)
            if (ismissing(arr->arr[i][j]))
                arr->arr[i][j] = 0;
    compute();
    show();
}

void TseriationForm::compute() {
    // A mode can be chosen before any block has been read.
    if (!arr)
        return;
    const bool constrained = constrainedRadio->isChecked();
    // Starts again from the block in its original order, so the outcome does not depend on the
    // mode shown before. The random comparison is drawn anew each time.
    res = seriation::seriate(arr->arr, M, N, arr->rownames, arr->colnames, constrained);
    seriGrid->beginupdate();
    seriGrid->clear();
    // Row 0 and column 0 of the grid are the headings, hence the 1 extra; matrix cell (i, j) goes
    // to setcell(j, i), column first.
    seriGrid->setcolcount(N + 1);
    seriGrid->setrowcount(M + 1);
    for (int j = 1; j <= N; ++j)
        seriGrid->setcell(j, 0, QString::fromStdString(res.colnames[static_cast<size_t>(j - 1)]));
    for (int i = 1; i <= M; ++i) {
        seriGrid->setcell(0, i, QString::fromStdString(res.rownames[static_cast<size_t>(i - 1)]));
        for (int j = 1; j <= N; ++j)
            seriGrid->setcell(j, i, QString::number(res.serdata[i][j]));
    }
    seriGrid->endupdate();
    critLabel->setText(formatg(res.dcrit, 6, 2));
    if (constrained) {
        meanLabel->setText(formatg(res.mean, 6, 2));
        stdLabel->setText(formatg(res.sd, 6, 2));
        zLabel->setText(formatg(res.z, 6, 2));
        pLabel->setText(formatg(res.p, 6, 2));
    }
    // In unconstrained mode the labels keep their old texts but are hidden, since seriate makes no
    // comparison then.
    for (QLabel* l : montecarlolabels)
        l->setVisible(constrained);
}

void TseriationForm::saveButtonClick() {
    // M is 0 until the first result exists, so there is nothing to write.
    if (res.M == 0)
        return;
    const QString name =
        getsavefilename(QStringLiteral("Save as SVG"), QString(), QString(), {QStringLiteral("SVG (*.svg)")});
    // An empty name means no file was chosen; testing it first avoids asking about replacing a
    // file without a name.
    if (name.isEmpty() || !confirmreplace(name))
        return;
    const QByteArray text = QByteArray::fromStdString(seriation::svg(res));
    // A write that takes fewer bytes than the text has is reported as a failure, not only one that
    // takes none.
    savefileshowingerror(name, [&](QIODevice& out) { return out.write(text) == text.size(); });
}
