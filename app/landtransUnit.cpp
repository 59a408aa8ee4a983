/*
 * Turns and mirrors the landmarks selected in the grid, as chosen with radio buttons. execute has
 * to run first: it reads the selection into arr, fills the gaps and only then shows the window.
 * computeButtonClick maps the checked buttons to a rotation and a flip, has landtransform work on
 * arr in place and writes arr back to the document. The arbitrary angle takes its own path:
 * rotEditChange keeps it in rotval until the button needs it.
 */
#include "app/landtransUnit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/landmarkgrid.h"
#include "app/landmarks.h"
#include "app/maingrid.h"
#include "app/mainUnit.h"
#include "numlib/stats.h"
#include "platform/buttonrow.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"

// The integer division drops an odd last column, which has no partner to make a coordinate pair: 7
// columns give 6, so column 7 is not filled.
bool imputelandmarks(TmyarrayP& arr) { return imputecolumns(arr, 2 * (arr->numcolumns / 2)); }

TlandtransForm::TlandtransForm(QWidget* owner) : QWidget(owner, Qt::Window) {
    // The cast gives null for a missing owner as well as for one of another class; both cases fall
    // back on the global main window.
    main = qobject_cast<TmainForm*>(owner);
    if (!main)
        main = mainForm;
    setWindowTitle(QStringLiteral("Transform landmarks"));
    // Closing the window also deletes it, and the destructor then releases arr, so a pointer to
    // this form must not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);

    auto radio = [](QWidget* parent, const char* name, const QString& caption) {
        auto* r = new QRadioButton(caption, parent);
        r->setObjectName(QString::fromLatin1(name));
        return r;
    };
    auto* rotbox = new QGroupBox(QStringLiteral("Rotation (degrees)"), this);
    rot0Radio = radio(rotbox, "rot0Radio", QStringLiteral("0"));
    rotm90Radio = radio(rotbox, "rotm90Radio", QStringLiteral("-90"));
    rot90Radio = radio(rotbox, "rot90Radio", QStringLiteral("90"));
    rot180Radio = radio(rotbox, "rot180Radio", QStringLiteral("180"));
    rotarbRadio = radio(rotbox, "rotarbRadio", QStringLiteral("Arbitrary"));
    rotEdit = new QLineEdit(QStringLiteral("0"), rotbox);
    rotEdit->setObjectName(QStringLiteral("rotEdit"));
    rotEdit->setFixedWidth(70);
    rot0Radio->setChecked(true);
    auto* rotlayout = new QGridLayout(rotbox);
    rotlayout->addWidget(rot0Radio, 0, 0);
    rotlayout->addWidget(rotm90Radio, 1, 0);
    rotlayout->addWidget(rot90Radio, 2, 0);
    rotlayout->addWidget(rot180Radio, 3, 0);
    rotlayout->addWidget(rotarbRadio, 4, 0);
    rotlayout->addWidget(rotEdit, 4, 1);

    auto* flipbox = new QGroupBox(QStringLiteral("Flip"), this);
    flipnoneRadio = radio(flipbox, "flipnoneRadio", QStringLiteral("None"));
    fliptopRadio = radio(flipbox, "fliptopRadio", QStringLiteral("Top-bottom"));
    flipleftRadio = radio(flipbox, "flipleftRadio", QStringLiteral("Left-right"));
    flipnoneRadio->setChecked(true);
    auto* fliplayout = new QVBoxLayout(flipbox);
    fliplayout->addWidget(flipnoneRadio);
    fliplayout->addWidget(fliptopRadio);
    fliplayout->addWidget(flipleftRadio);
    fliplayout->addStretch(1);

    QHBoxLayout* buttons = addactionbuttons(this, QStringLiteral("OK"), computeButton, closeButton);
    connect(computeButton, &QPushButton::clicked, this, &TlandtransForm::computeButtonClick);
    connect(rotarbRadio, &QRadioButton::toggled, rotEdit, &QWidget::setEnabled);
    connect(rotEdit, &QLineEdit::editingFinished, this, &TlandtransForm::rotEditChange);
    // toggled reports changes only, so the edit field's starting state has to be set by hand.
    rotEdit->setEnabled(rotarbRadio->isChecked());

    auto* boxes = new QHBoxLayout;
    boxes->addWidget(rotbox);
    boxes->addWidget(flipbox);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
}

TlandtransForm::~TlandtransForm() { freearray(arr); }

void TlandtransForm::execute() {
    if (!main || !main->getarray(arr, false) || !imputelandmarks(arr))
        return;
    show();
    raise();
}

void TlandtransForm::rotEditChange() {
    double v = 0.0;
    const Ttyped typed = readtyped(rotEdit->text(), v);
    if (typed != Ttyped::invalid)
        rotval = typed == Ttyped::number ? v : 0.0;
}

void TlandtransForm::computeButtonClick() {
    if (main && arr) {
        // None stands for rot0Radio, which has no branch below. The buttons of one group box
        // exclude each other, so the order of the tests does not matter.
        Tlandrotation rotation = Tlandrotation::None;
        if (rotm90Radio->isChecked())
            rotation = Tlandrotation::Minus90;
        else if (rot90Radio->isChecked())
            rotation = Tlandrotation::Plus90;
        else if (rot180Radio->isChecked())
            rotation = Tlandrotation::Half;
        else if (rotarbRadio->isChecked())
            rotation = Tlandrotation::Arbitrary;
        const Tlandflip flip = fliptopRadio->isChecked()    ? Tlandflip::TopBottom
                               : flipleftRadio->isChecked() ? Tlandflip::LeftRight
                                                            : Tlandflip::None;
        landtransform(arr->arr, arr->numrows, arr->numcolumns, rotation, rotval, flip);
        Tdocument& doc = main->document();
        main->maingrid()->endediting();
        // Writes back the same even number of columns that imputelandmarks filled, so an odd last
        // column stays out of the write as well.
        writeback(doc, [&] { writelandmarks(doc, *arr, 2 * (arr->numcolumns / 2), 7, 2); });
    }
    close();
}
