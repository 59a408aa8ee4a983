/*
 * Computes the Fourier coefficients of the selected outlines, writes them into a table and
 * rebuilds one outline from that table. The coefficient matrix is not kept: drawing parses the
 * cell texts of the chosen row, so the table is the only store of the coefficients. The offsets
 * and the decimal separator are stored when the table is filled and used when an outline is drawn,
 * so they must change together with it. A new selection or a change of the rotation tick fills the
 * table first and draws afterwards, while the shape list and the number of modes only redraw.
 */
#include "analyses/morphometrics/efacoeffUnit.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/morphometrics/efa.h"
#include "analyses/morphometrics/efapanes.h"
#include "numlib/outlines.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

TefacoeffForm::TefacoeffForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Elliptic Fourier shape coefficients"), QStringLiteral("efacoeff.htm")) {
    TabControl1 = new QTabWidget(this);

    auto* coefficients = new QWidget(TabControl1);
    auto* clayout = new QVBoxLayout(coefficients);
    coeffGrid = new TresultGrid(coefficients);
    coeffGrid->setfixed(1, 1);
    clayout->addWidget(coeffGrid, 1);
    rotCheck = new QCheckBox(QStringLiteral("Invariant to rotation+start"), coefficients);
    clayout->addWidget(rotCheck);
    TabControl1->addTab(coefficients, QStringLiteral("Coefficients"));

    auto* shapes = new QWidget(TabControl1);
    auto* slayout = new QVBoxLayout(shapes);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Shape:"), shapes));
    shapeCombo = new QComboBox(shapes);
    row->addWidget(shapeCombo);
    row->addWidget(new QLabel(QStringLiteral("Modes:"), shapes));
    modesSpin = new QSpinBox(shapes);
    // The upper limit equals the number of harmonics in the table, which keeps the drawing within
    // its vector of 4 · 30 + 1 = 121 elements.
    modesSpin->setRange(1, efa::coeffharmonics);
    modesSpin->setValue(5);
    row->addWidget(modesSpin);
    row->addStretch(1);
    slayout->addLayout(row);
    PaintBox1 = addgraphpane(slayout);
    TabControl1->addTab(shapes, QStringLiteral("Shapes"));
    settabs(TabControl1);

    // Connected after the starting values are set, so building the window triggers no slot.
    connect(rotCheck, &QCheckBox::toggled, this, [this] { rotCheckChange(); });
    connect(shapeCombo, &QComboBox::currentIndexChanged, this, [this] { drawshape(); });
    connect(modesSpin, &QSpinBox::valueChanged, this, [this] { drawshape(); });
    resize(560, 480);
}

void TefacoeffForm::execute() {
    TmyarrayP selected;
    if (!readarray(selected, false))
        return;
    if (const QString problem = efadataproblem(*selected, false, false); !problem.isEmpty()) {
        showerror(problem);
        return;
    }
    err = 0;
    // The table is filled from the new selection before arr is replaced. When an outline fails,
    // the window therefore keeps its old data together with the old table.
    if (!filltable(*selected)) {
        err = 1;
        return;
    }
    arr = std::move(selected);
    M = arr->numrows;
    N2 = arr->numcolumns / 2;
    {
        // Each change of the current index would call drawshape while the list is being rebuilt;
        // one call below draws the finished state.
        const QSignalBlocker block(shapeCombo);
        shapeCombo->clear();
        for (int r = 1; r <= M; ++r)
            shapeCombo->addItem(QString::fromStdString(arr->rownames[static_cast<size_t>(r - 1)]));
        shapeCombo->setCurrentIndex(0);
    }
    drawshape();
    show();
}

bool TefacoeffForm::filltable(const Tmyarray& data) {
    // The table holds 30 harmonics whatever "Modes:" says, so changing the modes needs no new
    // computation.
    const int rows = data.numrows, n = data.numcolumns / 2, H = efa::coeffharmonics;
    TarrayDD coeffs;
    TarrayD sizes;
    double a0 = 0, c0 = 0;
    if (!efa::coefficients(data.arr, rows, n, rotCheck->isChecked(), H, coeffs, &sizes, a0, c0))
        return false;
    // Reached only when every row succeeded; until then neither the members nor the grid have been
    // touched.
    ea0 = a0;
    ec0 = c0;
    tablesep = decimalseparator();
    coeffGrid->beginupdate();
    coeffGrid->clear();
    // Column 0 holds the row names, column 1 the size, and coefficient p stands in column p + 1.
    // That makes 122 columns: "cosx 1" is in column 2, "cosx 2" (p = 5) in column 6 and "siny 30"
    // in column 121.
    coeffGrid->setcolcount(4 * H + 2);
    coeffGrid->setrowcount(rows + 1);
    coeffGrid->setcell(1, 0, QStringLiteral("Size"));
    for (int p = 1; p <= 4 * H; ++p)
        coeffGrid->setcell(p + 1, 0, QString::fromStdString(efa::coeffname(p)));
    for (int r = 1; r <= rows; ++r) {
        coeffGrid->setcell(0, r, QString::fromStdString(data.rownames[static_cast<size_t>(r - 1)]));
        coeffGrid->setcell(1, r, formatg(sizes[r], 6, 0, tablesep));
        for (int p = 1; p <= 4 * H; ++p)
            coeffGrid->setcell(p + 1, r, formatg(coeffs[r][p], 6, 0, tablesep));
    }
    coeffGrid->endupdate();
    return true;
}

void TefacoeffForm::rotCheckChange() {
    // Nothing to recompute before the first execute took its data.
    if (!arr)
        return;
    // All rows are computed again from the stored selection, because the normalisation is part of
    // the coefficient step and cannot be switched on in the finished table.
    err = 0;
    if (!filltable(*arr)) {
        err = 1;
        return;
    }
    drawshape();
}

void TefacoeffForm::drawshape() {
    // A single row would be the heading alone. Leaving here also guarantees that the upper bound
    // of the clamp below is at least 1.
    if (!arr || coeffGrid->rowcount() < 2)
        return;
    // An empty choice has index -1, which becomes 0 and is then raised to row 1.
    const int r = std::clamp(shapeCombo->currentIndex() + 1, 1, coeffGrid->rowcount() - 1);
    const int H = modesSpin->value();
    // The drawing uses the table's 6-digit values, read under the separator they were written with.
    TarrayD coeffs(4 * efa::coeffharmonics + 1, 0.0);
    for (int p = 1; p <= 4 * efa::coeffharmonics; ++p) {
        QString text = coeffGrid->cells(p + 1, r);
        if (tablesep != QLatin1Char('.'))
            text.replace(tablesep, QLatin1Char('.'));
        // The parser gets bytes with a point as separator, so "0,0123" arrives as "0.0123". A text
        // it cannot read leaves the coefficient at 0, and that term adds nothing to the outline.
        const QByteArray ascii = text.toLatin1();
        double v = 0;
        if (parsedecimalascii(ascii.constData(), static_cast<size_t>(ascii.size()), v))
            coeffs[p] = v;
    }
    TarrayD x, y;
    efa::shapeoutline(coeffs, nullptr, 0, H, ea0, ec0, x, y);
    drawefaoutline(PaintBox1, x, y, efa::shapepoints);
}
