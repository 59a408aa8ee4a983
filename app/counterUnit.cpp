/*
 * Runs a tally over the cells of one data row. execute checks the selection, builds a panel per
 * cell from the cell's number and shows the window; clicks and typed characters then meet in
 * count, which keeps the panel, the total, the bars and the log in step. The grid is not touched
 * while counting: writeback stores the counts when the window closes, when the main form signals
 * closing, or when execute runs again. The flag unwritten tells whether there is anything to
 * store.
 */
#include "app/counterUnit.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/gridwrite.h"
#include "app/mainUnit.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"

namespace {
// Distances in pixels from one panel to the next. They exceed the fixed panel size of 115 by 127,
// which leaves gaps of 7 across and 18 down.
constexpr int panelstep = 122, linestep = 145, perline = 8;
constexpr int memowidth = 120;
// Counts stay within what sums and bars handle exactly.
constexpr double maxstart = 1e15;
} // namespace

QString counterkeycaption(int i) {
    if (i >= 1 && i <= 9)
        return QStringLiteral("+ ") + QString::number(i);
    if (i == 10)
        return QStringLiteral("+ 0");
    if (i >= 11 && i <= 36)
        return QStringLiteral("+ ") + QChar(static_cast<char16_t>(u'A' + i - 11));
    return QStringLiteral("+");
}

// Mirrors counterkeycaption: "1" to "9" give 1 to 9, "0" gives 10 and "a" to "z" give 11 to 36, so
// "c" counts on counter 13, captioned "+ C". Text that is not exactly one character long gives 0,
// and so do capitals.
int counterforkey(const QString& typed) {
    if (typed.size() != 1)
        return 0;
    const char16_t c = typed[0].unicode();
    if (c >= u'1' && c <= u'9')
        return c - u'0';
    if (c == u'0')
        return 10;
    if (c >= u'a' && c <= u'z')
        return 11 + (c - u'a');
    return 0;
}

int64_t counterstart(const QString& text) {
    double v = 0;
    if (!parsedecimal(text, v))
        return 0;
    // Rounded to the nearest integer, halves to the even one.
    return static_cast<int64_t>(std::nearbyint(std::clamp(v, -maxstart, maxstart)));
}

Tcpanel::Tcpanel(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    // Light panels on the dark board.
    QPalette pal = palette();
    // The colours come from the application, since a child widget would otherwise inherit the dark
    // background of its parent.
    pal.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    pal.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
    setPalette(pal);
    setAutoFillBackground(true);
    // The height is the sum of the fixed heights below, 32 + 20 + 22 + 30 + 23 = 127, as the
    // layout has no margins or spacing. Changing one of them means changing this too.
    setFixedSize(115, 127);
    namelabel = new QLabel(this);
    namelabel->setFixedHeight(32);
    namelabel->setContentsMargins(10, 0, 0, 0);
    progressbar = new QProgressBar(this);
    progressbar->setFixedHeight(20);
    progressbar->setRange(0, 100);
    progressbar->setValue(0);
    progressbar->setTextVisible(false);
    edit = new QLineEdit(this);
    edit->setReadOnly(true);
    // Without focus the field cannot swallow the characters that keyPressEvent counts.
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setFixedHeight(22);
    QFont f = edit->font();
    f.setPixelSize(14);
    edit->setFont(f);
    plusbutton = new QPushButton(this);
    plusbutton->setFixedHeight(30);
    minusbutton = new QPushButton(QStringLiteral("-"), this);
    minusbutton->setFixedHeight(23);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget* w : std::initializer_list<QWidget*>{namelabel, progressbar, edit, plusbutton, minusbutton})
        layout->addWidget(w);
}

TcounterForm::TcounterForm(QWidget* owner) : QWidget(owner, Qt::Window) {
    main = qobject_cast<TmainForm*>(owner);
    if (!main)
        main = mainForm;
    setWindowTitle(QStringLiteral("Counter"));
    // Closing destroys the window and its counts, so closeEvent is the last moment to write them.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(300, 200);
    beep = [] { QApplication::beep(); };

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    Rectangle1 = new QWidget;
    Rectangle1->setObjectName(QStringLiteral("Rectangle1"));
    Rectangle1->setAutoFillBackground(true);
    QPalette pal = Rectangle1->palette();
    pal.setColor(QPalette::Window, QColor(0x2F, 0x4F, 0x4F)); // dark slate grey
    Rectangle1->setPalette(pal);
    ScrollBox1->setWidget(Rectangle1);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setFixedWidth(memowidth);

    closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    beepCheck = new QCheckBox(QStringLiteral("Beep each"), this);
    beepCheck->setObjectName(QStringLiteral("beepCheck"));
    beep10Check = new QCheckBox(QStringLiteral("Beep every 10"), this);
    beep10Check->setObjectName(QStringLiteral("beep10Check"));
    Edit1 = new QLineEdit(QStringLiteral("0"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Edit1->setFocusPolicy(Qt::NoFocus);
    Edit1->setFixedWidth(80);
    QFont big = Edit1->font();
    big.setPixelSize(18);
    Edit1->setFont(big);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);

    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    top->addWidget(ScrollBox1, 1);
    top->addWidget(Memo1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(closeButton);
    bottom->addWidget(beepCheck);
    bottom->addWidget(beep10Check);
    bottom->addStretch(1);
    bottom->addWidget(new QLabel(QStringLiteral("Total:"), this));
    bottom->addWidget(Edit1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    // Quitting the program writes the counts before it asks about unsaved changes.
    if (main)
        connect(main, &TmainForm::closing, this, &TcounterForm::writeback);
}

TcounterForm::~TcounterForm() = default;

void TcounterForm::clearpanels() {
    // Entry 0 is an unused null, because the counters are numbered from 1. Deleting a panel also
    // takes it off the board.
    for (size_t i = 1; i < cpanels.size(); ++i)
        delete cpanels[i];
    cpanels.assign(1, nullptr);
    N = 0;
    totalcount = 0;
}

void TcounterForm::execute() {
    if (!main)
        return;
    const Tdocument& doc = main->document();
    const Tselection& s = doc.selection;
    if (!main->cellsselected()) {
        showerror(QStringLiteral("Must select one row and at least one data column"));
        return;
    }
    if (s.top != s.bottom) {
        showerror(QStringLiteral("Must select one row only"));
        return;
    }
    if (s.top <= 2) {
        showerror(QStringLiteral("Must select one data row"));
        return;
    }
    // A selection that starts in the attribute columns is moved to the first data column; if it
    // ends before that column, n falls below 1 and the selection is refused.
    const int start = s.left <= 3 ? FIXEDCOLS : s.left;
    const int n = std::min(s.right, doc.colcount() - 1) - start + 1;
    if (n < 1 || s.top >= doc.rowcount()) {
        showerror(QStringLiteral("Must select one row and at least one data column"));
        return;
    }
    // A second run first writes the counts of the open set.
    if (N > 0 && unwritten)
        writeback();
    // Comes after writeback, which still needs the old panels, row and colstart.
    clearpanels();
    row = s.top;
    colstart = start;
    N = n;

    // With 10 counters, shown is 8, the window is 122 * 8 + 140 = 1116 wide and the board 145 * 1
    // + 149 = 294 high. Beyond the height limit of 640 the scroll area takes over.
    const int shown = std::min(N, perline);
    const int width = std::max(panelstep * shown + 140, 400);
    const int rectheight = linestep * (N / perline) + 149;
    Rectangle1->resize(panelstep * shown + 1, rectheight);
    resize(width, std::clamp(rectheight + 60, 280, 640));
    setWindowTitle(QStringLiteral("Counter, row ") + doc.cell(0, row));

    cpanels.assign(static_cast<size_t>(N) + 1, nullptr);
    for (int i = 1; i <= N; ++i) {
        auto* p = new Tcpanel(Rectangle1);
        p->index = i - 1;
        p->move(panelstep * ((i - 1) % perline) + 4, linestep * ((i - 1) / perline) + 4);
        p->namelabel->setText(doc.cell(colstart + i - 1, 2));
        p->plusbutton->setText(counterkeycaption(i));
        connect(p->plusbutton, &QPushButton::clicked, this, [this, p] { plusbuttonclick(p); });
        connect(p->minusbutton, &QPushButton::clicked, this, [this, p] { minusbuttonclick(p); });
        p->count = counterstart(doc.cell(colstart + i - 1, row));
        p->edit->setText(QString::number(p->count));
        totalcount += p->count;
        p->show();
        cpanels[static_cast<size_t>(i)] = p;
    }
    Edit1->setText(QString::number(totalcount));
    // Set even before the first click, so closing at once still writes the starting counts: a cell
    // with 2.5 becomes 2 and an empty one 0.
    unwritten = true;
    updateprogress();
    changefonts();
    show();
    raise();
}

// Takes a step of 1 or -1. The total is carried along rather than summed again, so a count must
// not be changed elsewhere without it.
void TcounterForm::count(Tcpanel* panel, int step) {
    panel->count += step;
    panel->edit->setText(QString::number(panel->count));
    totalcount += step;
    unwritten = true;
    // A step changes the total and with it the share of every panel, so all bars are set again.
    updateprogress();
    Memo1->appendPlainText(step > 0 ? panel->namelabel->text() : panel->namelabel->text() + QStringLiteral(" -"));
    Edit1->setText(QString::number(totalcount));
    // "Beep every 10" looks at the total of all counters, not at the one that was clicked.
    if (beep && (beepCheck->isChecked() || (beep10Check->isChecked() && totalcount != 0 && totalcount % 10 == 0)))
        beep();
}

void TcounterForm::plusbuttonclick(Tcpanel* panel) { count(panel, 1); }

// A count of 0 stays at 0, but a count that was read as negative from its cell can go on falling.
void TcounterForm::minusbuttonclick(Tcpanel* panel) {
    if (panel->count != 0)
        count(panel, -1);
}

void TcounterForm::updateprogress() {
    for (int i = 1; i <= N; ++i) {
        Tcpanel* p = cpanels[static_cast<size_t>(i)];
        double share = 0;
        // Counts of 1 and 2 show 33 and 67. With a total of 0 the share stays 0, which avoids the
        // division.
        if (totalcount != 0)
            share = std::nearbyint(100.0 * static_cast<double>(p->count) / static_cast<double>(totalcount));
        // The bar shows 0 to 100; shares outside (negative counts) stop at its ends.
        p->progressbar->setValue(static_cast<int>(std::clamp(share, 0.0, 100.0)));
    }
}

void TcounterForm::changefonts() {
    for (int i = 1; i <= N; ++i) {
        Tcpanel* p = cpanels[static_cast<size_t>(i)];
        for (QWidget* w : std::initializer_list<QWidget*>{p->namelabel, p->plusbutton, p->minusbutton}) {
            QFont f = w->font();
            f.setPixelSize(14);
            w->setFont(f);
        }
    }
}

// Writes through the free function of the same name; the "::" is needed because this member hides
// it. Rows or columns may have been deleted while the window was open, hence the range test per
// cell.
void TcounterForm::writeback() {
    if (!main || N < 1)
        return;
    Tdocument& doc = main->document();
    ::writeback(doc, [&] {
        for (int i = 1; i <= N; ++i) {
            const int c = colstart + i - 1;
            if (row < doc.rowcount() && c < doc.colcount())
                doc.setcell(c, row, QString::number(cpanels[static_cast<size_t>(i)]->count));
        }
    });
    // Keeps closeEvent from writing the same counts again after the main form's closing signal.
    unwritten = false;
}

void TcounterForm::keyPressEvent(QKeyEvent* event) {
    const int i = counterforkey(event->text());
    // A key whose counter does not exist goes on to the base class.
    if (i >= 1 && i <= N) {
        plusbuttonclick(cpanels[static_cast<size_t>(i)]);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TcounterForm::closeEvent(QCloseEvent* event) {
    if (unwritten)
        writeback();
    QWidget::closeEvent(event);
}
