#include "analyses/stratigraphy/stratcontrols.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

QLineEdit* addlabellededit(QGridLayout* grid, QWidget* parent, int row, const QString& caption, const QString& start,
                           int width) {
    grid->addWidget(new QLabel(caption, parent), row, 0);
    auto* edit = new QLineEdit(start, parent);
    edit->setFixedWidth(width);
    grid->addWidget(edit, row, 1);
    return edit;
}
