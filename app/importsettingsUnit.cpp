/*
 * Builds the radio groups that say what an imported table's rows and columns contain, and turns
 * the checked buttons into a start column and start row. The groups must be created before their
 * layout is read, since the button pointers are null until then. The modal dialog around them gets
 * its answer from the user or, when one is set, from a handler held in a file-wide variable.
 */
#include "app/importsettingsUnit.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

TimportsettingsHandler testhandler;

// Buttons and texts are walked in step, so there must be at least as many texts as buttons. preset
// counts from 0. Sharing the group box as parent makes the buttons exclude each other,
// independently of the other group.
QGroupBox* radiogroup(QWidget* parent, const QString& caption, std::initializer_list<QRadioButton**> buttons,
                      std::initializer_list<const char*> texts, int preset) {
    auto* group = new QGroupBox(caption, parent);
    auto* layout = new QVBoxLayout(group);
    int i = 0;
    auto text = texts.begin();
    for (QRadioButton** b : buttons) {
        *b = new QRadioButton(QString::fromUtf8(*text++), group);
        (*b)->setChecked(i++ == preset);
        layout->addWidget(*b);
    }
    layout->addStretch();
    return group;
}

} // namespace

void Tlayoutgroups::create(QWidget* parent) {
    rowsGroup =
        radiogroup(parent, QStringLiteral("Rows contain"), {&norowRadio, &rownameRadio, &rowsymRadio, &rowcolorRadio},
                   {"Only data cells", "Names, data", "Symbols, names, data", "Colors, symbols, names, data"}, 1);
    columnsGroup =
        radiogroup(parent, QStringLiteral("Columns contain"), {&nocolumnRadio, &columnnameRadio, &columntypeRadio},
                   {"Only data cells", "Names, data", "Types, names, data"}, 1);
}

Timportlayout Tlayoutgroups::layout() const {
    Timportlayout l;
    // The last value is the "Names, data" case. "Symbols, names, data" for rows with "Only data
    // cells" for columns gives start column 2 and start row 3.
    l.startcol = norowRadio->isChecked() ? 4 : rowsymRadio->isChecked() ? 2 : rowcolorRadio->isChecked() ? 1 : 3;
    l.startrow = nocolumnRadio->isChecked() ? 3 : columntypeRadio->isChecked() ? 1 : 2;
    return l;
}

TimportsettingsForm::TimportsettingsForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Import settings"));
    setModal(true);
    groups.create(this);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* choices = new QHBoxLayout;
    choices->addWidget(groups.rowsGroup);
    choices->addWidget(groups.columnsGroup);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(buttons);
}

bool TimportsettingsForm::ask() {
    if (testhandler)
        return testhandler(*this);
    return exec() == QDialog::Accepted;
}

TimportsettingsHandler setimportsettingshandler(TimportsettingsHandler handler) {
    TimportsettingsHandler old = std::move(testhandler);
    testhandler = std::move(handler);
    return old;
}
