// The controls of the graph preferences window: its groups laid out in two columns, and the
// change handlers connected to them.

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "graphics/windows/graphprefUnit.h"

namespace {

// Has to stay in rising order: init puts a size that is missing before the first entry not smaller
// than it.
const int fontsizes[] = {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

} // namespace

// Creates the controls with their ranges and starting values; init and showrange later put the
// graph's own settings in. Calls of group fill each column from top to bottom, so the order of the
// blocks below is the order on screen.
void TgraphprefForm::buildcontrols() {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(5, 5, 5, 5);
    outer->setSpacing(5);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    left->setSpacing(4);
    right->setSpacing(4);
    outer->addLayout(left, 1);
    outer->addLayout(right, 1);

    auto group = [this](const QString& title, QVBoxLayout* column) {
        auto* box = new QGroupBox(title, this);
        column->addWidget(box);
        return box;
    };
    auto form = [](QGroupBox* box) {
        auto* f = new QFormLayout(box);
        f->setContentsMargins(4, 3, 4, 3);
        f->setVerticalSpacing(3);
        f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        return f;
    };
    // Three columns: captions, a stretching one, and numbers.
    auto grid = [](QGroupBox* box) {
        auto* g = new QGridLayout(box);
        g->setContentsMargins(4, 3, 4, 3);
        g->setVerticalSpacing(3);
        g->setHorizontalSpacing(4);
        g->setColumnStretch(1, 1);
        return g;
    };
    // Check boxes two by two over the whole width.
    auto checks = [this](QGridLayout* g, const QStringList& captions, std::initializer_list<QCheckBox**> targets) {
        auto* boxes = new QGridLayout;
        boxes->setHorizontalSpacing(4);
        boxes->setVerticalSpacing(3);
        int i = 0;
        // The targets are the addresses of the member pointers, so each new box lands in its own
        // member. Captions and targets are matched by position alone: both lists need the same
        // length and order.
        for (QCheckBox** t : targets) {
            *t = new QCheckBox(captions[i], this);
            // Five boxes fill three rows: box 3 goes to row 1, column 1, and box 4 to row 2,
            // column 0.
            boxes->addWidget(*t, i / 2, i % 2);
            ++i;
        }
        // An empty QGridLayout already counts one row, so the rows placed by rowCount start at 1;
        // without this call row 0 would stay blank.
        g->addLayout(boxes, 0, 0, 1, 3);
    };
    auto numberrow = [this](QGridLayout* g, const QString& caption, QWidget* field) {
        // Read once, before the caption is added: that makes the grid grow, and a second reading
        // would put the field one row lower. With rows 0 and 1 in use, caption and field both go
        // to row 2.
        const int row = g->rowCount();
        g->addWidget(new QLabel(caption, this), row, 0, 1, 2);
        // One width for all number fields lines them up and leaves the rest to the stretching
        // column.
        field->setFixedWidth(56);
        g->addWidget(field, row, 2);
    };
    auto textrow = [this](QGridLayout* g, const QString& caption, QWidget* field) {
        const int row = g->rowCount();
        g->addWidget(new QLabel(caption, this), row, 0);
        g->addWidget(field, row, 1, 1, 2);
    };
    auto spin = [this](int lo, int hi, int value) {
        auto* s = new QSpinBox(this);
        // The range must be set first: a new QSpinBox goes from 0 to 99, and the width's starting
        // value of 150 would be cut to 99.
        s->setRange(lo, hi);
        s->setValue(value);
        return s;
    };

    // Appearance: the check boxes and captions over the whole width, numbers in a column of
    // their own at the right.
    auto* appearance = grid(group(QStringLiteral("Appearance"), left));
    checks(appearance, {"Colors", "Thick lines", "Filled regions", "Frame", "Point symbols"},
           {&colorsCheck, &thickCheck, &filledregionsCheck, &frameCheck, &pointCheck});
    FontNamePicker1 = new QFontComboBox(this);
    FontNamePicker1->setMinimumWidth(60);
    // Ignored keeps the size hint of the font list, which follows its long names, from widening
    // the column; the box takes the room left beside the size list, at least 60 pixels.
    FontNamePicker1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    FontSizePicker1 = new QComboBox(this);
    for (const int s : fontsizes)
        FontSizePicker1->addItem(QString::number(s));
    FontSizePicker1->setCurrentText(QStringLiteral("11"));
    auto* fontrow = new QHBoxLayout;
    fontrow->addWidget(FontNamePicker1, 1);
    fontrow->addWidget(FontSizePicker1);
    const int fontat = appearance->rowCount();
    appearance->addWidget(new QLabel(QStringLiteral("Font"), this), fontat, 0);
    appearance->addLayout(fontrow, fontat, 1, 1, 2);
    symbolsizeSpin = new QDoubleSpinBox(this);
    symbolsizeSpin->setDecimals(1);
    // Twice the graph's symbolsize, which symbolsizeSpinChange halves: the graph gets 0 to 7.5, in
    // steps of 0.05 at the finest.
    symbolsizeSpin->setRange(0, 15);
    symbolsizeSpin->setValue(3);
    numberrow(appearance, QStringLiteral("Symbol size:"), symbolsizeSpin);
    rotationSpin = spin(0, 90, 90);
    numberrow(appearance, QStringLiteral("Font rotation:"), rotationSpin);
    ellipseSpin = spin(1, 99, 95);
    numberrow(appearance, QStringLiteral("Conc. ellipse %:"), ellipseSpin);

    // Viewport
    QFormLayout* viewport = form(group(QStringLiteral("Viewport"), left));
    for (auto [caption, edit] : {std::pair{"X start:", &xstartEdit}, std::pair{"X end:", &xendEdit},
                                 std::pair{"Y start:", &ystartEdit}, std::pair{"Y end:", &yendEdit}}) {
        *edit = new QLineEdit(this);
        viewport->addRow(QString::fromLatin1(caption), *edit);
    }
    equalButton = new QPushButton(QStringLiteral("Equal axes"), this);
    // With a single widget, addRow lets it span the caption column too.
    viewport->addRow(equalButton);

    // Size (pixels)
    QFormLayout* size = form(group(QStringLiteral("Size (pixels)"), left));
    // QSpinBox holds its value inside the range: init shows a bitmap 2400 wide as 2000, and since
    // signals are held then, the window is not resized by it.
    widthNumberBox = spin(1, 2000, 150);
    heightNumberBox = spin(150, 8000, 150);
    // A typed size counts once it is complete (Enter or leaving the box); the arrows count at once.
    // Without keyboard tracking, typing "600" does not pass through widths of 6 and 60.
    widthNumberBox->setKeyboardTracking(false);
    heightNumberBox->setKeyboardTracking(false);
    size->addRow(QStringLiteral("Width:"), widthNumberBox);
    size->addRow(QStringLiteral("Height:"), heightNumberBox);
    left->addStretch(1);

    // Axes
    auto* axes = grid(group(QStringLiteral("Axes"), right));
    checks(axes, {"Axes", "Centered axes", "Grid", "Log x", "Log y"},
           {&axesCheck, &centerAxCheck, &gridCheck, &logxCheck, &logyCheck});
    xtickSpinBox = spin(1, 25, 11);
    ytickSpinBox = spin(1, 25, 11);
    numberrow(axes, QStringLiteral("Minimal tick marks x:"), xtickSpinBox);
    numberrow(axes, QStringLiteral("Minimal tick marks y:"), ytickSpinBox);
    xlabelEdit = new QLineEdit(this);
    ylabelEdit = new QLineEdit(this);
    textrow(axes, QStringLiteral("X label:"), xlabelEdit);
    textrow(axes, QStringLiteral("Y label:"), ylabelEdit);

    // Color map
    QFormLayout* colormap = form(group(QStringLiteral("Color map"), right));
    colorCombo = new QComboBox(this);
    // The position of an entry is the graph's colorscheme, written unchanged by colorComboChange:
    // 0 is Cold-hot and 4 is Correlation. A new entry belongs at the end, or the numbers after it
    // shift.
    colorCombo->addItems({"Cold-hot", "Grayscale", "Flame", "Autumn", "Correlation"});
    colormap->addRow(colorCombo);
    colorminEdit = new QLineEdit(this);
    colormaxEdit = new QLineEdit(this);
    colormap->addRow(QStringLiteral("Min:"), colorminEdit);
    colormap->addRow(QStringLiteral("Max:"), colormaxEdit);

    // Export
    QGroupBox* exportbox = group(QStringLiteral("Export"), right);
    auto* exportgrid = new QGridLayout(exportbox);
    exportgrid->setContentsMargins(4, 3, 4, 3);
    exportgrid->setVerticalSpacing(3);
    expImageButton = new QPushButton(QStringLiteral("Save as..."), this);
    ComboBox1 = new QComboBox(this);
    // The position is the format that expImageButtonClick tests: 0 and 1 have writers of their
    // own, the others go through savebitmapfile. The number of entries has to match
    // exportformatcount, since a higher index is ignored there.
    ComboBox1->addItems({"SVG", "PDF", "JPG", "TIF", "GIF", "PNG", "BMP"});
    basketButton = new QPushButton(QStringLiteral("Put in basket"), this);
    expEllipsButton = new QPushButton(QStringLiteral("Save ellipses"), this);
    exportgrid->addWidget(expImageButton, 0, 0);
    exportgrid->addWidget(ComboBox1, 0, 1);
    exportgrid->addWidget(basketButton, 1, 0, 1, 2);
    exportgrid->addWidget(expEllipsButton, 2, 0, 1, 2);
    right->addStretch(1);
    closeButton = new QPushButton(QStringLiteral("Close"), this);
    auto* closerow = new QHBoxLayout;
    closerow->addStretch(1);
    closerow->addWidget(closeButton);
    right->addLayout(closerow);
}

void TgraphprefForm::connecthandlers() {
    auto check = [this](QCheckBox* c, void (TgraphprefForm::*handler)()) {
        // toggled comes from setChecked as well as from the mouse, which is why init holds the
        // signals. The handlers take no argument; they read the control.
        connect(c, &QCheckBox::toggled, this, handler);
    };
    check(colorsCheck, &TgraphprefForm::colorsCheckChange);
    check(thickCheck, &TgraphprefForm::thickCheckChange);
    check(filledregionsCheck, &TgraphprefForm::filledregionsCheckChange);
    check(frameCheck, &TgraphprefForm::frameCheckChange);
    check(pointCheck, &TgraphprefForm::pointCheckChange);
    check(axesCheck, &TgraphprefForm::axesCheckChange);
    check(centerAxCheck, &TgraphprefForm::centerAxCheckChange);
    check(gridCheck, &TgraphprefForm::gridCheckChange);
    check(logxCheck, &TgraphprefForm::logxCheckChange);
    check(logyCheck, &TgraphprefForm::logyCheckChange);
    connect(symbolsizeSpin, &QDoubleSpinBox::valueChanged, this, &TgraphprefForm::symbolsizeSpinChange);
    connect(rotationSpin, &QSpinBox::valueChanged, this, &TgraphprefForm::rotationSpinChange);
    connect(ellipseSpin, &QSpinBox::valueChanged, this, &TgraphprefForm::ellipseSpinChange);
    connect(xtickSpinBox, &QSpinBox::valueChanged, this, &TgraphprefForm::xtickSpinBoxChange);
    connect(ytickSpinBox, &QSpinBox::valueChanged, this, &TgraphprefForm::ytickSpinBoxChange);
    // A size box has two ways in. valueChanged comes with each step of the arrows and with a typed
    // number once it is confirmed; editingFinished comes on Enter or on leaving the box, even when
    // the number is the same, and then reckons from the paint box instead of the bitmap.
    connect(widthNumberBox, &QSpinBox::valueChanged, this, &TgraphprefForm::widthNumberBoxChangeTracking);
    connect(widthNumberBox, &QSpinBox::editingFinished, this, &TgraphprefForm::widthNumberBoxChange);
    connect(heightNumberBox, &QSpinBox::valueChanged, this, &TgraphprefForm::heightNumberBoxChangeTracking);
    connect(heightNumberBox, &QSpinBox::editingFinished, this, &TgraphprefForm::heightNumberBoxChange);
    connect(FontNamePicker1, &QFontComboBox::currentFontChanged, this,
            &TgraphprefForm::FontNamePicker1FontNameSelected);
    // The handler reads the text, not the index, so sizes inserted by init work like the others.
    connect(FontSizePicker1, &QComboBox::currentIndexChanged, this, &TgraphprefForm::FontSizePicker1FontSizeSelected);
    connect(colorCombo, &QComboBox::currentIndexChanged, this, &TgraphprefForm::colorComboChange);
    // textChanged also follows setText, unlike textEdited, so the new range from equalButtonClick
    // would come back through these handlers if shownumber did not block it.
    connect(xstartEdit, &QLineEdit::textChanged, this, &TgraphprefForm::xstartEditChange);
    connect(xendEdit, &QLineEdit::textChanged, this, &TgraphprefForm::xendEditChange);
    connect(ystartEdit, &QLineEdit::textChanged, this, &TgraphprefForm::ystartEditChange);
    connect(yendEdit, &QLineEdit::textChanged, this, &TgraphprefForm::yendEditChange);
    connect(xlabelEdit, &QLineEdit::textChanged, this, &TgraphprefForm::xlabelEditChange);
    connect(ylabelEdit, &QLineEdit::textChanged, this, &TgraphprefForm::ylabelEditChange);
    connect(colorminEdit, &QLineEdit::textChanged, this, &TgraphprefForm::colorminEditChange);
    connect(colormaxEdit, &QLineEdit::textChanged, this, &TgraphprefForm::colormaxEditChange);
    connect(equalButton, &QPushButton::clicked, this, &TgraphprefForm::equalButtonClick);
    connect(expImageButton, &QPushButton::clicked, this, &TgraphprefForm::expImageButtonClick);
    connect(basketButton, &QPushButton::clicked, this, &TgraphprefForm::basketButtonClick);
    connect(expEllipsButton, &QPushButton::clicked, this, &TgraphprefForm::expEllipsButtonClick);
    connect(closeButton, &QPushButton::clicked, this, &TgraphprefForm::closeButtonClick);
}
