/*
 * Turns one line of text into new values for the document's selected columns. A click on the
 * button reads the columns, translates the formula, resolves its variable names once, then works
 * through the columns from left to right and writes the result over each present value. The column
 * statistics and the neighbours of the current cell travel to the parser through member fields, so
 * computecolumn has to fill them before it evaluates. A variable lookup cannot report failure by
 * its return value; it leaves a message in varerror, which is tested after the evaluation. The
 * first failing cell ends the whole run.
 */
#include "app/expressionUnit.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/document.h"
#include "app/gridwrite.h"
#include "app/maingrid.h"
#include "app/mainUnit.h"
#include "numlib/random.h"
#include "numlib/stats.h"
#include "platform/buttonrow.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"

namespace {

// The text before " (" is what a click inserts, so it must be a name that resolve knows in upper
// case: "stdev (standard deviation)" inserts "stdev", found as STDEV.
const char* const valueitems[] = {"x (current cell)",           "l (left cell, or 0)",   "r (right cell, or 0)",
                                  "u (cell above, or 0)",       "d (cell below, or 0)",  "i (row index)",
                                  "j (column index)",           "n (cells in column)",   "mean (of current column)",
                                  "stdev (standard deviation)", "min (minimum)",         "max (maximum)",
                                  "random (uniform 0-1)",       "normal (gauss random)", "integral (running sum)",
                                  "sum (column total)"};
const char* const functionitems[] = {"abs ()",   "atan ()", "asin ()", "cos ()",  "exp ()",  "ln ()",
                                     "round ()", "sin ()",  "sqr ()",  "sqrt ()", "trunc ()"};
const char* const operatoritems[] = {"+", "-", "*", "/", "^", "mod"};

QListWidget* addlist(QWidget* owner, QHBoxLayout* row, const char* name, const QString& caption, int stretch = 1) {
    auto* box = new QGroupBox(caption, owner);
    auto* list = new QListWidget(box);
    list->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(list);
    row->addWidget(box, stretch);
    return list;
}

} // namespace

TexpressionForm::TexpressionForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Evaluate expression"));
    // Closing must not destroy the window, because the formula history and the translated program
    // live in it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Both callbacks capture this; the parser is a member, so it cannot outlive the window they
    // point to.
    parser.MathParserGetVar = [this](const std::string& name, long double& value, bool& found) {
        MathParserGetVar(name, value, found);
    };
    parser.MathParserParseError = [this](int code) { MathParserParseError(code); };

    auto* lists = new QHBoxLayout;
    colListBox = addlist(this, lists, "colListBox", QStringLiteral("Columns"));
    valListBox = addlist(this, lists, "valListBox", QStringLiteral("Values"), 2);
    funListBox = addlist(this, lists, "funListBox", QStringLiteral("Functions"));
    opsListBox = addlist(this, lists, "opsListBox", QStringLiteral("Operators"));
    for (const char* item : valueitems)
        valListBox->addItem(QString::fromLatin1(item));
    for (const char* item : functionitems)
        funListBox->addItem(QString::fromLatin1(item));
    for (const char* item : operatoritems)
        opsListBox->addItem(QString::fromLatin1(item));
    connect(colListBox, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { insertitem(item, false); });
    // The value list alone passes true: its entries carry an explanation to cut off, while a
    // function such as "abs ()" is inserted with its parentheses.
    connect(valListBox, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { insertitem(item, true); });
    connect(funListBox, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { insertitem(item, false); });
    connect(opsListBox, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { insertitem(item, false); });

    auto* editbox =
        new QGroupBox(QStringLiteral("Expression (type and/or click in lists, arrow up-down for history)"), this);
    Edit1 = new QLineEdit(editbox);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // A line edit handles its own keys, so the window has to filter them to see Up and Down first.
    Edit1->installEventFilter(this);
    auto* editlayout = new QVBoxLayout(editbox);
    editlayout->addWidget(Edit1);

    QHBoxLayout* buttons = addactionbuttons(this, QStringLiteral("Compute"), computeButton, closeButton);
    connect(computeButton, &QPushButton::clicked, this, &TexpressionForm::computeButtonClick);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addWidget(editbox);
    layout->addLayout(buttons);
    resize(640, 400);
}

TexpressionForm::~TexpressionForm() = default;

void TexpressionForm::execute() {
    cols.reset();
    colListBox->clear();
    if (mainForm) {
        const Tdocument& d = mainForm->document();
        // Row 2 holds the column names. The "%" in front is the mark by which resolve recognises a
        // column, so a clicked entry works in the formula as it stands.
        for (int c = FIXEDCOLS; c < d.colcount(); ++c)
            colListBox->addItem(QStringLiteral("%") + d.cell(c, 2));
    }
    show();
    raise();
    activateWindow();
}

void TexpressionForm::insertitem(QListWidgetItem* item, bool valuelist) {
    QString text = item->text();
    if (valuelist) {
        // Cuts at the first " (": "n (cells in column)" becomes "n". An entry without that text is
        // inserted whole.
        const qsizetype cut = text.indexOf(QStringLiteral(" ("));
        if (cut >= 0)
            text = text.left(cut);
    }
    QString formula = Edit1->text();
    formula.insert(Edit1->cursorPosition(), text);
    Edit1->setText(formula);
    Edit1->setCursorPosition(int(formula.size()));
}

// historypos runs from 0 to history.size(), where the last value stands for an empty line after
// the newest formula. Up and Down are swallowed even when there is nowhere to go, so the line edit
// does not act on them.
bool TexpressionForm::eventFilter(QObject* object, QEvent* event) {
    if (object == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up) {
            if (!history.isEmpty() && historypos > 0) {
                --historypos;
                Edit1->setText(history.at(historypos));
            }
            return true;
        }
        if (key == Qt::Key_Down) {
            if (!history.isEmpty() && historypos < history.size()) {
                ++historypos;
                // With three formulas, Down from position 2 reaches 3, which is no valid index, so
                // the line is cleared instead of read from the list.
                if (historypos == history.size())
                    Edit1->clear();
                else
                    Edit1->setText(history.at(historypos));
            }
            return true;
        }
    }
    return QWidget::eventFilter(object, event);
}

void TexpressionForm::MathParserParseError(int code) { showerror(QString::fromStdString(mathparsermessage(code))); }

// The per-column and per-cell variables and their fields.
struct Tnamedfield {
    const char* name;
    // A pointer to member rather than a value: the shared table says where a variable lives, and
    // this->*field reads what it holds at the moment of evaluation.
    double TexpressionForm::*field;
};

// Expects the name already in upper case. The result points into a static table and stays valid
// for the whole run; a null result means that the name is none of the fields.
const Tnamedfield* TexpressionForm::namedfield(const QString& upper) {
    static const Tnamedfield fields[] = {{"X", &TexpressionForm::pvarx},    {"L", &TexpressionForm::pvarxl},
                                         {"R", &TexpressionForm::pvarxr},   {"U", &TexpressionForm::pvarxu},
                                         {"D", &TexpressionForm::pvarxd},   {"I", &TexpressionForm::pvari},
                                         {"J", &TexpressionForm::pvarj},    {"N", &TexpressionForm::pn},
                                         {"MEAN", &TexpressionForm::pmean}, {"STDEV", &TexpressionForm::pstdev},
                                         {"MIN", &TexpressionForm::pmin},   {"MAX", &TexpressionForm::pmax},
                                         {"SUM", &TexpressionForm::psum},   {"INTEGRAL", &TexpressionForm::pintegral}};
    for (const Tnamedfield& f : fields)
        if (upper == QLatin1String(f.name))
            return &f;
    return nullptr;
}

// Needs doc to be set, since a "%" name is searched in the document. The result holds places, not
// values, so it can be kept while the cells change. Any name starting with "%" counts as known,
// even without a matching column; other unknown names keep the kind Unknown and make the lookup
// fail.
TexpressionForm::Tvariable TexpressionForm::resolve(const std::string& name) const {
    Tvariable v;
    const QString upper = QString::fromStdString(name).toUpper();
    if (upper.startsWith(u'%')) {
        // The first column of that name; an unknown name reads 0.
        v.kind = Tvariable::Column;
        const QString wanted = upper.mid(1);
        for (int c = FIXEDCOLS; c < doc->colcount(); ++c)
            if (doc->cell(c, 2).toUpper() == wanted) {
                // Stops at the first match, so of two columns with the same name the left one is
                // read.
                v.column = c;
                break;
            }
    } else if (const Tnamedfield* f = namedfield(upper)) {
        v.kind = Tvariable::Field;
        v.field = f->field;
    } else if (upper == QLatin1String("RANDOM"))
        v.kind = Tvariable::Random;
    else if (upper == QLatin1String("NORMAL"))
        v.kind = Tvariable::Normal;
    return v;
}

// Reads the value for the current cell, so pvari and the other fields must already be set. The
// generators draw anew at each call: a formula with "random" twice gets two separate numbers for
// one cell.
long double TexpressionForm::variablevalue(const Tvariable& v) {
    switch (v.kind) {
    case Tvariable::Field:
        return this->*v.field;
    case Tvariable::Random:
        return platformrandom();
    case Tvariable::Normal:
        return gasdev();
    case Tvariable::Column:
        break;
    case Tvariable::Unknown:
        return 0;
    }
    if (v.column < 0)
        return 0;
    // Data row I of the column, as the grid holds it now.
    const int row = int(pvari) + FIXEDROWS - 1;
    // Stays in force when the column has no such row, so the formula then sees a missing value
    // rather than 0.
    double value = MISSING;
    if (row < doc->rowcount() && Tdocument::readcelltext(doc->cell(v.column, row), value) == 2) {
        // Not a number: the computation stops at this cell, as with a formula error.
        if (varerror.isEmpty()) {
            QString t = doc->cell(v.column, row);
            Tdocument::changecommas(t);
            varerror = QStringLiteral("Invalid value \"") + t + QStringLiteral("\" in row ") + doc->cell(3, row) +
                       QStringLiteral(" column ") + doc->cell(v.column, 2);
        }
        // Lets the evaluation run to its end; the result is dropped because varerror is set.
        value = 0;
    }
    return value;
}

// The way in for Parse, which looks names up by text. It resolves the name at each call, unlike
// the translated path, which uses the list prepared by computeButtonClick.
void TexpressionForm::MathParserGetVar(const std::string& name, long double& value, bool& found) {
    const Tvariable v = resolve(name);
    found = v.kind != Tvariable::Unknown;
    value = found ? variablevalue(v) : 0;
}

// The statistics come from the values as read before any cell is overwritten, so "mean" or "max"
// stays the same from the first row to the last.
bool TexpressionForm::computecolumn(int j) {
    const Tcolumn& col = *cols->columnlist[size_t(j)];
    M = col.nall;
    if (col.vec.empty()) // a "String" column has no values to compute
        return true;
    const TarrayD present = presentvalues(col);
    // The present values start at index 1, so the vector is one longer than their count.
    pn = double(present.size() - 1);
    // Start values that the first present value replaces. If there is none, they remain, but then
    // the loop below evaluates nothing either.
    pmin = MISSING;
    pmax = -MISSING;
    for (size_t k = 1; k < present.size(); ++k) {
        pmin = std::min(pmin, present[k]);
        pmax = std::max(pmax, present[k]);
    }
    // Guards the mean and the deviation against a column without present values.
    pmean = pn > 0 ? vecmean(present) : 0;
    pstdev = pn > 0 ? vecstd(present) : 0;
    psum = pn * pmean;
    pintegral = 0;
    // The neighbours are those in the list of selected columns, which need not touch in the grid.
    const Tcolumn* left = j > 0 ? cols->columnlist[size_t(j - 1)].get() : nullptr;
    const Tcolumn* right = j + 1 < N ? cols->columnlist[size_t(j + 1)].get() : nullptr;
    // Gives 0 outside the column, for an absent neighbour and for one without values. A missing
    // value inside the range is returned as it is and passes through the formula.
    const auto valueat = [](const Tcolumn* c, int i) {
        return c && i >= 1 && i <= c->nall && size_t(i) < c->vec.size() ? c->vec[size_t(i)] : 0.0;
    };
    for (int i = 1; i <= M; ++i) {
        const double x = col.vec[size_t(i)];
        // A missing cell is left untouched and does not enter the running sum.
        if (x == MISSING)
            continue;
        // Added before the evaluation, so "integral" includes the current cell: 2, 3, 5 give 2, 5,
        // 10.
        pintegral += x;
        pvarx = x;
        // Taken from the values read at the start, so "u" is the old value of the cell above
        // although its result is already in the grid. A "%" name reads the grid itself and does
        // see new results.
        pvarxu = valueat(&col, i - 1);
        pvarxd = valueat(&col, i + 1);
        pvarxl = valueat(left, i);
        pvarxr = valueat(right, i);
        pvari = i;
        pvarj = j + 1;
        // Must be emptied for each cell, or an earlier message would make this one fail.
        varerror.clear();
        // The index k counts program.variables, and variables was filled in the same order, so no
        // name is compared here.
        if (translated)
            parser.Evaluate(program, [this](int k) { return variablevalue(variables[size_t(k)]); });
        else
            parser.Parse();
        const int row = col.firstrow + i - 1;
        if (parser.ParseError || parser.MathError || !varerror.isEmpty()) {
            doc->setcell(col.colnum, row, QStringLiteral("Error"));
            if (!varerror.isEmpty())
                showerror(varerror);
            // The index leaves out grid row 0 and column 0, hence the minus 1 on both.
            if (parser.TokenError == 0 && mainForm && mainForm->maingrid())
                mainForm->maingrid()->scrollTo(doc->index(row - 1, col.colnum - 1));
            return false;
        }
        const long double v = parser.ParseValue;
        // A missing result is written as "?", not as its number.
        doc->setcell(col.colnum, row, v == MISSING ? QStringLiteral("?") : formatg(double(v), 15));
    }
    return true;
}

void TexpressionForm::computeButtonClick() {
    if (!mainForm)
        return;
    // Set before Translate, whose name test calls resolve and so reads doc.
    doc = &mainForm->document();
    // Cell editing has to be over before the columns are read and written.
    if (TmainGrid* grid = mainForm->maingrid())
        grid->endediting();
    if (!doc->getcolumns(cols))
        return;
    N = int(cols->columnlist.size());
    // The formula is translated once and its variables found once; a formula with a syntax error
    // is parsed cell by cell, so that its dialog comes where it would.
    parser.FInput = Edit1->text().replace(u',', u'.').toStdString();
    translated =
        parser.Translate([this](const std::string& name) { return resolve(name).kind != Tvariable::Unknown; }, program);
    variables.clear();
    if (translated)
        for (const std::string& name : program.variables)
            variables.push_back(resolve(name));
    // The grid as it was stays on the undo list, so Undo brings it back even after a failure.
    if (doc->undostatelist.empty())
        doc->undosave(true);
    bool ok = true;
    writeback(*doc, [&] {
        // A failure stops the remaining columns; results already written stay in the grid.
        for (int j = 0; j < N && ok; ++j)
            ok = computecolumn(j);
    });
    cols.reset();
    if (ok) {
        history.append(Edit1->text());
        // Points at the formula just computed, which is still in the line, so the first Up shows
        // the one before it.
        historypos = int(history.size()) - 1;
    }
}
