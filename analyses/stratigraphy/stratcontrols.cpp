/*
 * Lays out captioned rows in a grid, with the caption in column 0 and the control in column 1, and
 * parses whole numbers typed into such fields. The free functions take the row from the caller,
 * while Tcaptiongrid counts rows itself and delegates to them. Its grid reaches the page when
 * close is called.
 */
#include "analyses/stratigraphy/stratcontrols.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

QLineEdit* addlabellededit(QGridLayout* grid, QWidget* parent, int row, const QString& caption, const QString& start,
                           int width) {
    grid->addWidget(new QLabel(caption, parent), row, 0);
    auto* edit = new QLineEdit(start, parent);
    edit->setFixedWidth(width);
    grid->addWidget(edit, row, 1);
    return edit;
}

QLineEdit* addnumberedit(QGridLayout* grid, QWidget* parent, int row, const QString& caption, const QString& start,
                         int width) {
    QLineEdit* edit = addlabellededit(grid, parent, row, caption, start, width);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

QLabel* addvaluelabel(QGridLayout* grid, QWidget* parent, int row, const QString& caption, const QString& start) {
    grid->addWidget(new QLabel(caption, parent), row, 0);
    auto* value = new QLabel(start, parent);
    grid->addWidget(value, row, 1);
    return value;
}

QPushButton* addcomputebutton(QBoxLayout* layout, QWidget* parent) {
    auto* row = new QHBoxLayout;
    auto* button = new QPushButton(QStringLiteral("Compute"), parent);
    row->addWidget(button);
    row->addStretch(1);
    layout->addLayout(row);
    return button;
}

// The grid starts without a parent; the column layout takes ownership of it in close.
Tcaptiongrid::Tcaptiongrid(QWidget* owner) : page(owner), grid(new QGridLayout) {}

QLineEdit* Tcaptiongrid::field(const QString& caption, const QString& start) {
    return addnumberedit(grid, page, rows++, caption, start, 80);
}

QLabel* Tcaptiongrid::value(const QString& caption, const QString& start) {
    return addvaluelabel(grid, page, rows++, caption, start);
}

void Tcaptiongrid::close(QBoxLayout* column) {
    // Column 2 holds nothing and takes the spare width, which keeps captions and controls together
    // at the left.
    grid->setColumnStretch(2, 1);
    column->addLayout(grid);
}

bool readwholenumber(const QString& text, int& value) {
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    const QString t = text.trimmed();
    bool ok = whole.match(t).hasMatch();
    // The pattern checks the form and toInt the range: 99999999999 matches but overflows, so the
    // result is false and value stays untouched.
    const int v = ok ? t.toInt(&ok) : 0;
    if (ok)
        value = v;
    return ok;
}
