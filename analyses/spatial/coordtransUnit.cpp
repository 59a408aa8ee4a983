/*
 * Shows a window that converts the selected rows from one coordinate format to another. execute
 * takes the selection into arr with its row and column counts, and goButtonClick later converts it
 * as often as wanted, reading the formats from the two lists. Each row goes through readcoords,
 * writecoords and coordcells into the grid row of the same number. The list rows serve directly as
 * format codes, so the order of the names matters.
 */
#include "analyses/spatial/coordtransUnit.h"

#include <cmath>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "analyses/spatial/coordtrans.h"
#include "app/maingrid.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

namespace {

// Must stay in Tcoordformat order, because the row picked in a list is passed on as the code.
const char* const coordformatnames[coordformatcount] = {
    "Decimal degrees (WGS84)", "Deg/decimal mins (WGS84)", "Deg/min/sec (WGS84)", "UTM-ED50 (Intl 1924)",
    "UTM-WGS84 (WGS84)",       "UTM-NAD27 (Clarke 1866)",  "UTM-NAD83 (GRS80)",   "Sweden (RT90)",
};

// The number of headers sets the grid's column count, so it has to equal the count of texts
// coordcells returns for the same code, with the UTM zone as one column.
QStringList coordheaders(int code) {
    switch (code) {
    case cfdegrees:
        return {QStringLiteral("Lat deg"), QStringLiteral("Lon deg")};
    case cfdegmin:
        return {QStringLiteral("Lat deg"), QStringLiteral("Lat min"), QStringLiteral("Lon deg"),
                QStringLiteral("Lon min")};
    case cfdegminsec:
        return {QStringLiteral("Lat deg"), QStringLiteral("Lat min"), QStringLiteral("Lat sec"),
                QStringLiteral("Lon deg"), QStringLiteral("Lon min"), QStringLiteral("Lon sec")};
    case cfrt90:
        return {QStringLiteral("Easting (m)"), QStringLiteral("Northing (m)")};
    default:
        return {QStringLiteral("Easting (m)"), QStringLiteral("Northing (m)"), QStringLiteral("Zone")};
    }
}

// The texts of one converted row, in the target's formats.
QStringList coordcells(int code, const Tcoordout& out) {
    // Whole cells are tested first, so in the degree-minute formats only the last part of each
    // angle is printed with decimals. A latitude of -0.5 in degrees and minutes starts with "-0",
    // since converting to an integer would drop the sign.
    QStringList cells;
    for (int i = 0; i < out.count; ++i) {
        if (out.whole[i])
            cells << (out.negzero[i] ? QStringLiteral("-0") : QString::number(static_cast<long long>(out.v[i])));
        else if (code == cfdegrees)
            cells << formatg(out.v[i], 9);
        else if (code == cfdegmin)
            cells << formatg(out.v[i], 6);
        else if (code == cfdegminsec)
            cells << formatg(out.v[i], 4);
        else
            cells << formatfixed(out.v[i], 2);
    }
    // Zone number and hemisphere letter share one cell, such as 33N; out.count does not include
    // it.
    if (code >= cfutmed50 && code <= cfutmnad83)
        cells << QString::number(out.zone) + QLatin1Char(out.hemisphere);
    return cells;
}

QListWidget* coordlist(QWidget* parent) {
    auto* list = new QListWidget(parent);
    for (const char* name : coordformatnames)
        list->addItem(QString::fromLatin1(name));
    // The row height is taken from the first item, so the list must be filled before this. The
    // height leaves room for all the formats without scrolling.
    list->setFixedHeight(list->sizeHintForRow(0) * coordformatcount + 2 * list->frameWidth() + 4);
    return list;
}

} // namespace

TcoordtransForm::TcoordtransForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Map coordinate transformation"), QStringLiteral("coordtrans.htm")) {
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QGridLayout;
    panel->addWidget(new QLabel(QStringLiteral("Convert from"), body), 0, 0);
    panel->addWidget(new QLabel(QStringLiteral("Convert to"), body), 0, 2);
    fromListBox = coordlist(body);
    toListBox = coordlist(body);
    panel->addWidget(fromListBox, 1, 0);
    panel->addWidget(new QLabel(QStringLiteral("--->"), body), 1, 1);
    panel->addWidget(toListBox, 1, 2);
    goButton = new QPushButton(QStringLiteral("Convert"), body);
    connect(goButton, &QPushButton::clicked, this, &TcoordtransForm::goButtonClick);
    panel->addWidget(goButton, 1, 3, Qt::AlignTop);
    column->addLayout(panel);
    outGrid = new TresultGrid(body);
    outGrid->setfixed(1, 1);
    outGrid->setcolcount(3);
    outGrid->setrowcount(1);
    // Seven columns cover the widest result: the row name and six degree-minute-second cells.
    for (int c = 0; c < 7; ++c)
        outGrid->setcolwidth(c, 90);
    column->addWidget(outGrid, 1);
    setpanes(body, nullptr);
    resize(474, 480);
}

void TcoordtransForm::execute() {
    if (!readarray(arr, false))
        return;
    M = arr->numrows;
    numcols = arr->numcolumns;
    // Two columns is the smallest count a format reads. Dropping arr here makes a later Convert
    // stop at its own check instead of using the refused selection.
    if (numcols < 2) {
        showerror(QStringLiteral("At least two columns required"));
        arr.reset();
        return;
    }
    fromListBox->setCurrentRow(0);
    toListBox->setCurrentRow(0);
    show();
}

void TcoordtransForm::goButtonClick() {
    const int from = fromListBox->currentRow(), to = toListBox->currentRow();
    // currentRow is -1 when nothing is selected, and arr is empty when no usable selection was
    // taken.
    if (from < 0 || to < 0 || !arr) {
        showerror(QStringLiteral("Please select source and target formats"));
        return;
    }
    // Besides matching the format, this keeps numcols at six or less, which the fixed cells array
    // below relies on.
    if (numcols != coordcolumnsread(from)) {
        showerror(QStringLiteral("Incorrect number of input columns; expected ") +
                  QString::number(coordcolumnsread(from)));
        return;
    }
    const QStringList headers = coordheaders(to);
    outGrid->beginupdate();
    outGrid->clear();
    outGrid->setrowcount(M + 1);
    outGrid->setcolcount(static_cast<int>(headers.size()) + 1);
    for (int c = 0; c < headers.size(); ++c) {
        outGrid->setcolwidth(c + 1, 90);
        outGrid->setcell(c + 1, 0, headers[c]);
    }
    double cells[6] = {};
    for (int r = 1; r <= M; ++r) {
        // The name is written before the conversion, so a row that fails still shows which one it
        // is. rownames counts from 0, while the data rows and columns count from 1.
        outGrid->setcell(0, r, QString::fromStdString(arr->rownames[static_cast<size_t>(r - 1)]));
        for (int k = 0; k < numcols; ++k)
            cells[k] = arr->arr[static_cast<size_t>(r)][static_cast<size_t>(k + 1)];
        long double lat = 0, lon = 0;
        Tcoordout out;
        // writecoords runs only when readcoords succeeds, so it never gets a rejected position.
        if (!readcoords(from, cells, lat, lon) || !writecoords(to, lat, lon, out))
            continue; // a row with a missing cell or no position keeps empty cells
        const QStringList texts = coordcells(to, out);
        for (int c = 0; c < texts.size(); ++c)
            outGrid->setcell(c + 1, r, texts[c]);
    }
    outGrid->endupdate();
}
