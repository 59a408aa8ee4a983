/*
 * Measures a selection of grid cells, reads its texts and shows them converted to decimal times.
 * The work has two stages that share numcols, left, top and M: execute records the bounds before
 * showing the window, and goButtonClick later reads the cells afresh from the document within
 * those bounds. The row numbers of the four lists are the settings themselves, cast straight to
 * the enums of timetrans.h. Parsing and arithmetic are left to timetransform, which hands back an
 * error text or the values. Until execute has found data, M is 0 and a click does nothing.
 */
#include "analyses/timeseries/timetransUnit.h"

#include <algorithm>
#include <climits>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "analyses/timeseries/timetrans.h"
#include "app/document.h"
#include "app/findreplace.h"
#include "app/mainUnit.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

namespace {

// Adds a captioned list whose fixed height is the height of its first row times the number of
// entries, plus the frame and 4 pixels, so the choices show without scrolling. The height comes
// from row 0, so items must not be empty.
QListWidget* addlist(QWidget* parent, QVBoxLayout* layout, const char* caption, const QStringList& items) {
    layout->addWidget(new QLabel(QString::fromLatin1(caption), parent));
    auto* list = new QListWidget(parent);
    list->addItems(items);
    list->setFixedHeight(list->sizeHintForRow(0) * static_cast<int>(items.size()) + 2 * list->frameWidth() + 4);
    layout->addWidget(list);
    return list;
}

// The text of a grid cell; empty outside the grid.
QString celltext(const Tdocument& doc, int col, int row) {
    if (col < 0 || row < 0 || col >= doc.colcount() || row >= doc.rowcount())
        return {};
    return doc.cell(col, row);
}

} // namespace

TtimetransForm::TtimetransForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Time transformation"), QStringLiteral("datetime.htm")) {
    auto* body = new QWidget(this);
    auto* row = new QHBoxLayout(body);
    auto* controls = new QVBoxLayout;
    // The order must follow Tdateformat, because the row number is cast to it: rows 0 and 1 are
    // dates, rows 2 and 3 clock times. goButtonClick tells the two kinds apart by the same split
    // at 2.
    const QStringList formats = {QStringLiteral("Year/Month/Day: 2014/8/14"),
                                 QStringLiteral("Day/Month/Year: 14/8/2014"), QStringLiteral("Hours:minutes: 16:45"),
                                 QStringLiteral("Hours:mins:secs: 16:45:32.76")};
    col1ListBox = addlist(body, controls, "First column contains:", formats);
    col2ListBox = addlist(body, controls, "Second column contains:", formats);
    // Same order as Ttimeunit, since the row number is cast to it.
    outListBox = addlist(body, controls, "Output unit:",
                         {QStringLiteral("Years"), QStringLiteral("Days"), QStringLiteral("Hours"),
                          QStringLiteral("Minutes"), QStringLiteral("seconds")});
    // Same order as Tzerotime, for the same reason.
    startListBox =
        addlist(body, controls, "Starting (zero) time:",
                {QStringLiteral("Smallest given time"), QStringLiteral("Start of first day"),
                 QStringLiteral("Start of first year"), QStringLiteral("Year 0"), QStringLiteral("Julian day")});
    goButton = new QPushButton(QStringLiteral("Convert"), body);
    connect(goButton, &QPushButton::clicked, this, &TtimetransForm::goButtonClick);
    controls->addWidget(goButton);
    controls->addStretch(1);
    row->addLayout(controls);
    timeGrid = new TresultGrid(body);
    timeGrid->setfixed(0, 0);
    timeGrid->setcolcount(1);
    timeGrid->setrowcount(0);
    timeGrid->setcolwidth(0, 200);
    timeGrid->horizontalHeader()->hide();
    row->addWidget(timeGrid, 1);
    setpane(body);
    resize(520, 560);
}

// Finds the rows and columns in use and presets the lists. The bounds are reset first, so without
// a main form the column check below refuses.
void TtimetransForm::execute() {
    numcols = 0;
    left = top = M = 0;
    if (mainForm) {
        const Tdocument& doc = mainForm->document();
        const Tselectedcells area(doc, doc.selection, true);
        int bottom = INT_MIN;
        top = INT_MAX;
        // The selection is clipped to the data cells, which leaves out the fixed header columns
        // and rows.
        for (int c = std::max(area.left, FIXEDCOLS); c <= std::min(area.right, doc.colcount() - 1); ++c) {
            if (!area.column(c))
                continue;
            bool used = false;
            for (int r = std::max(area.top, FIXEDROWS); r <= std::min(area.bottom, doc.rowcount() - 1); ++r)
                if (!doc.cell(c, r).isEmpty()) {
                    used = true;
                    top = std::min(top, r);
                    bottom = std::max(bottom, r);
                }
            // A selected column without text is not counted; left is set by the first one that has
            // some.
            if (used && numcols++ == 0)
                left = c;
        }
        // One row range serves both columns, from the highest to the lowest filled cell: texts in
        // rows 5 to 7 of one and 6 to 9 of the other give top = 5 and M = 5. Blank cells inside
        // the range stay in it.
        M = numcols > 0 ? bottom - top + 1 : 0;
    }
    col2ListBox->setEnabled(numcols != 1);
    if (numcols != 1 && numcols != 2) {
        showerror(QStringLiteral("One or two columns required"));
        return;
    }
    col1ListBox->setCurrentRow(0);
    // With the first list at a date, a time here makes the preset pair pass the check for one date
    // and one time column.
    col2ListBox->setCurrentRow(3);
    outListBox->setCurrentRow(0);
    startListBox->setCurrentRow(0);
    show();
}

void TtimetransForm::goButtonClick() {
    if (!mainForm || M <= 0)
        return;
    timeGrid->setrowcount(M);
    // currentRow is -1 when nothing is current, so the first entry is taken then.
    const int item1 = std::max(col1ListBox->currentRow(), 0), item2 = std::max(col2ListBox->currentRow(), 0);
    const auto isdate = [](int item) { return item < 2; };
    // A column number of -1 marks a column as absent. The format preset for it is still a valid
    // enum value, though its list of texts stays empty.
    int datecol = -1, timecol = -1, dateitem = 0, timeitem = 2;
    if (numcols == 1) {
        (isdate(item1) ? datecol : timecol) = left;
        (isdate(item1) ? dateitem : timeitem) = item1;
    } else {
        // With two columns one must be a date and the other a time, in either order; formats 0 and
        // 3 pass, 0 and 1 are refused.
        if (isdate(item1) == isdate(item2)) {
            showerror(QStringLiteral("Can not have days in both columns or time in both columns"));
            return;
        }
        datecol = isdate(item1) ? left : left + 1;
        timecol = isdate(item1) ? left + 1 : left;
        dateitem = isdate(item1) ? item1 : item2;
        timeitem = isdate(item1) ? item2 : item1;
    }
    const Tdocument& doc = mainForm->document();
    QStringList dates, times;
    // A present column adds one text per row, even an empty one, so both lists keep the same
    // length and entry r belongs to grid row top + r.
    for (int r = 0; r < M; ++r) {
        if (datecol >= 0)
            dates << celltext(doc, datecol, top + r);
        if (timecol >= 0)
            times << celltext(doc, timecol, top + r);
    }
    const Ttimetransresult result =
        timetransform(dates, static_cast<Tdateformat>(dateitem), times, static_cast<Tdateformat>(timeitem),
                      static_cast<Ttimeunit>(std::max(outListBox->currentRow(), 0)),
                      static_cast<Tzerotime>(std::max(startListBox->currentRow(), 0)));
    // On an error no cell is written, since values need not hold M entries then.
    if (!result.error.isEmpty()) {
        showerror(result.error);
        return;
    }
    timeGrid->beginupdate();
    for (int r = 0; r < M; ++r)
        timeGrid->setcell(0, r, formatg(result.values[static_cast<size_t>(r)], 15));
    timeGrid->endupdate();
}
