/*
 * Resamples a selected series at regular positions and writes it back over its own block in the
 * grid. takeselection copies the selection into arr, fills its missing cells and sorts the
 * positions into series, so it must succeed before either Apply handler can work. Each handler
 * turns its field into the pair newdt and newM, checks that the longer series would fit the grid,
 * and hands over to compute, which interpolates, clears the old rows and writes the new ones. The
 * window closes only when compute returns true.
 */
#include "app/reginterpolUnit.h"

#include <algorithm>
#include <cmath>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/gridwrite.h"
#include "app/maingrid.h"
#include "app/mainUnit.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"

namespace {

// The columns the data need once the interpolated series is in the grid: the document's and the
// series' own. Only data cells count against the cell limit, as when a file is read.
int64_t datacolumnsafter(const Tdocument& doc, const Tmyarray& a) {
    // Entries of datacolnums count from 1, so index 0 is skipped. A grid column is turned into a
    // column count by adding 1: a series reaching column 7 needs 8 columns.
    int64_t cols = doc.datacolumns();
    for (int j = 1; j < static_cast<int>(a.datacolnums.size()); ++j)
        cols = std::max<int64_t>(cols, a.datacolnums[static_cast<size_t>(j)] + 1);
    return cols;
}

} // namespace

TreginterpolForm::TreginterpolForm(QWidget* owner) : TtransformForm(owner, QStringLiteral("Regular interpolation")) {
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    nLabel = static_cast<QLabel*>(named(new QLabel(this), "nLabel"));
    dtLabel = static_cast<QLabel*>(named(new QLabel(this), "dtLabel"));
    dtEdit = static_cast<QLineEdit*>(named(new QLineEdit(this), "dtEdit"));
    nEdit = static_cast<QLineEdit*>(named(new QLineEdit(this), "nEdit"));
    dtButton = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("Apply"), this), "dtButton"));
    nButton = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("Apply"), this), "nButton"));
    closeButton = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("Close"), this), "closeButton"));
    dtEdit->setFixedWidth(90);
    nEdit->setFixedWidth(90);

    auto* box = new QGroupBox(QStringLiteral("Interpolation method"), this);
    auto radio = [box](const char* name, const QString& caption) {
        auto* r = new QRadioButton(caption, box);
        r->setObjectName(QString::fromLatin1(name));
        return r;
    };
    nearestRadio = radio("nearestRadio", QStringLiteral("Nearest"));
    linearRadio = radio("linearRadio", QStringLiteral("Linear"));
    quadRadio = radio("quadRadio", QStringLiteral("Quadratic"));
    sincRadio = radio("sincRadio", QStringLiteral("Antialiasing"));
    linearRadio->setChecked(true);
    auto* boxlayout = new QVBoxLayout(box);
    for (QRadioButton* r : {nearestRadio, linearRadio, quadRadio, sincRadio})
        boxlayout->addWidget(r);

    connect(dtButton, &QPushButton::clicked, this, &TreginterpolForm::dtButtonClick);
    connect(nButton, &QPushButton::clicked, this, &TreginterpolForm::nButtonClick);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("N:"), this), 0, 0);
    fields->addWidget(nLabel, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Mean spacing:"), this), 1, 0);
    fields->addWidget(dtLabel, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("New spacing:"), this), 2, 0);
    fields->addWidget(dtEdit, 2, 1);
    fields->addWidget(dtButton, 2, 2);
    fields->addWidget(new QLabel(QStringLiteral("New N:"), this), 3, 0);
    fields->addWidget(nEdit, 3, 1);
    fields->addWidget(nButton, 3, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(box);
    layout->addLayout(buttons);
}

// The window owns arr from takeselection on, and it stays allocated between clicks because both
// handlers and compute read it.
TreginterpolForm::~TreginterpolForm() { freearray(arr); }

bool TreginterpolForm::takeselection() {
    if (!main || !main->getarray(arr, false))
        return false;
    // newM starts equal to M, the number of selected rows, and nButtonClick goes back to that
    // value after a refused entry.
    M = arr->numrows;
    newM = M;
    N = arr->numcolumns;
    if (N < 2) {
        showerror(QStringLiteral("Need at least two selected columns"));
        freearray(arr);
        return false;
    }
    if (!imputecolumns(arr, N))
        return false;
    series = sortseries(arr->arr, M, N);
    // The sorted positions run from xvals[1] to xvals[M], so equal ends mean that all positions
    // are the same. Refusing that here keeps the range used by both handlers above zero.
    if (M < 2 || series.xvals[static_cast<size_t>(M)] == series.xvals[1]) {
        showerror(QStringLiteral("Need at least two different positions"));
        freearray(arr);
        return false;
    }
    newdt = series.meandt;
    nLabel->setText(QString::number(M));
    nEdit->setText(QString::number(M));
    dtLabel->setText(formatg(series.meandt, 4));
    dtEdit->setText(formatg(series.meandt, 4));
    return true;
}

void TreginterpolForm::dtButtonClick() {
    double v = 0.0;
    // The spacing is read with the same number format as the grid, after outer blanks are dropped.
    if (!parsedecimal(dtEdit->text().trimmed(), v)) {
        showerror(QStringLiteral("Invalid numerical value"));
        return;
    }
    // Written as a negated comparison so that a NaN is refused along with zero and negative
    // values.
    if (!(v > 0.0)) {
        showerror(QStringLiteral("The new spacing must be positive"));
        return;
    }
    const double range = series.xvals[static_cast<size_t>(M)] - series.xvals[1];
    const double points = regularpoints(range, v);
    // Far more points than any grid holds: refused by the grid limits below without overflowing.
    const int64_t count = points < 4e9 ? static_cast<int64_t>(points) : int64_t{4000000000};
    // The row count asked for is the one compute may set: the rows above the block, count new rows
    // and one more after them. Checking it first means that nothing has been changed when the grid
    // would become too large.
    if (!main->fitsgrid(int64_t{arr->firstrow} + count + 1, main->document().colcount(),
                        datacolumnsafter(main->document(), *arr)))
        return;
    // Both values are stored only after the check has passed. The order matters for the cast too,
    // since the capped count 4000000000 does not fit an int.
    newdt = v;
    newM = static_cast<int>(count);
    if (compute())
        close();
}

void TreginterpolForm::nButtonClick() {
    bool ok = false;
    const int v = nEdit->text().trimmed().toInt(&ok);
    // Text that is not a whole number becomes -1, so one test below refuses it together with 0, 1
    // and negative numbers.
    newM = ok ? v : -1;
    if (newM < 2) {
        showerror(QStringLiteral("Invalid N value"));
        newM = M;
        return;
    }
    if (!main->fitsgrid(int64_t{arr->firstrow} + newM + 1, main->document().colcount(),
                        datacolumnsafter(main->document(), *arr))) {
        newM = M;
        return;
    }
    // newM points span newM - 1 intervals, so the first and last positions are kept: a range of 10
    // with 5 points gives a spacing of 2.5. The minimum of 2 points rules out a division by zero.
    newdt = (series.xvals[static_cast<size_t>(M)] - series.xvals[1]) / (newM - 1);
    if (compute())
        close();
}

bool TreginterpolForm::compute() {
    if (!main || !arr)
        return false;
    // A parabola needs three points, while takeselection accepts two.
    if (quadRadio->isChecked() && M < 3) {
        showerror(QStringLiteral("Quadratic interpolation needs at least three points"));
        return false;
    }
    const Tinterpolation method = nearestRadio->isChecked() ? Tinterpolation::nearest
                                  : quadRadio->isChecked()  ? Tinterpolation::quadratic
                                  : sincRadio->isChecked()  ? Tinterpolation::antialias
                                                            : Tinterpolation::linear;
    // The result goes into a separate array, so the source values in arr stay intact while they
    // are being read.
    TarrayDD out;
    reginterpolate(arr->arr, series, newdt, newM, method, out);
    Tdocument& doc = main->document();
    main->maingrid()->endediting();
    writeback(doc, [&] {
        // The old block is emptied over all M rows first, because the new series may be shorter.
        // With M = 10 and newM = 6, the last four rows would otherwise keep old values below the
        // new series. The bounds tests skip cells that the document no longer has.
        const int first = arr->firstrow;
        for (int r = first; r < first + M && r < doc.rowcount(); ++r)
            for (int j = 1; j <= N; ++j)
                if (const int c = arr->datacolnums[static_cast<size_t>(j)]; c < doc.colcount())
                    doc.setcell(c, r, QString());
        // Rows are added only when the last new row, first + newM - 1, would lie outside the grid.
        // With 20 rows, first = 3 and newM = 30, the grid grows to 34 rows; rows 20 to 32 get a
        // colour, a symbol and a name, and row 33 is left without them. The name is the row number
        // counted from the first data row, so row 20 is named 18.
        if (doc.rowcount() < first + newM) {
            const int old = doc.rowcount();
            doc.setrowcount(first + newM + 1);
            for (int r = old; r <= first + newM - 1; ++r) {
                doc.writecell(1, r, QStringLiteral("Black"));
                doc.setcell(2, r, QStringLiteral("Dot"));
                doc.setcell(3, r, QString::number(r - 2));
            }
        }
        // The positions in column 1 and the values in columns 2 to N are written by separate calls
        // because their last setting differs.
        writeblock(doc, *arr, out, {newM, 1, 1, 5});
        writeblock(doc, *arr, out, {newM, 2, N, 15});
    });
    return true;
}
