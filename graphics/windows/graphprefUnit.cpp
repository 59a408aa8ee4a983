#include "graphics/windows/graphprefUnit.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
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

#include "graphics/graphmodel.h"
#include "graphics/graphrender.h"
#include "graphics/graphscale.h"
#include "graphics/windows/basketUnit.h"
#include "graphics/windows/graphexport.h"
#include "platform/dialogs.h"
#include "platform/savefile.h"
#include "platform/numberformat.h"

namespace {

// The export formats of "Save as...", in the order of the format box.
const char* const exportextensions[] = {".svg", ".pdf", ".jpg", ".tif", ".gif", ".png", ".bmp"};

// The folders of the last exports, for this run only.
QString& lastexportfolder() {
    static QString folder;
    return folder;
}

// The numeric edit rule: a text that starts or ends with a separator is unfinished; otherwise it
// counts when it reads as a number under the user's decimal separator (no grouping, nothing
// infinite or undefined).
bool editnumber(const QLineEdit* edit, double& value) {
    const QString t = edit->text();
    if (t.isEmpty())
        return false;
    auto separator = [](QChar c) { return c == u',' || c == u'.'; };
    if (separator(t.front()) || separator(t.back()))
        return false;
    return parsedecimal(t, value);
}

// Shows a number in an edit without acting on it; an edit whose text already reads as that number
// keeps its text (so that "0.0" being typed on the way to "0.05" is not rewritten as "0").
void shownumber(QLineEdit* edit, double value) {
    double current;
    if (parsedecimal(edit->text(), current) && current == value)
        return;
    const QSignalBlocker blocker(edit);
    edit->setText(formatg(value, 15));
}

const int fontsizes[] = {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

} // namespace

TgraphprefForm::TgraphprefForm(grcontext* grc, QWidget* ownerwindow)
    : QWidget(ownerwindow, Qt::Window), mygrc(grc), owner(ownerwindow) {
    setWindowTitle(QStringLiteral("Graph preferences"));
    buildcontrols();
    connecthandlers();
    resize(435, 495);
}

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
        for (QCheckBox** t : targets) {
            *t = new QCheckBox(captions[i], this);
            boxes->addWidget(*t, i / 2, i % 2);
            ++i;
        }
        g->addLayout(boxes, 0, 0, 1, 3);
    };
    auto numberrow = [this](QGridLayout* g, const QString& caption, QWidget* field) {
        const int row = g->rowCount();
        g->addWidget(new QLabel(caption, this), row, 0, 1, 2);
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
    viewport->addRow(equalButton);

    // Size (pixels)
    QFormLayout* size = form(group(QStringLiteral("Size (pixels)"), left));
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
    connect(widthNumberBox, &QSpinBox::valueChanged, this, &TgraphprefForm::widthNumberBoxChangeTracking);
    connect(widthNumberBox, &QSpinBox::editingFinished, this, &TgraphprefForm::widthNumberBoxChange);
    connect(heightNumberBox, &QSpinBox::valueChanged, this, &TgraphprefForm::heightNumberBoxChangeTracking);
    connect(heightNumberBox, &QSpinBox::editingFinished, this, &TgraphprefForm::heightNumberBoxChange);
    connect(FontNamePicker1, &QFontComboBox::currentFontChanged, this,
            &TgraphprefForm::FontNamePicker1FontNameSelected);
    connect(FontSizePicker1, &QComboBox::currentIndexChanged, this, &TgraphprefForm::FontSizePicker1FontSizeSelected);
    connect(colorCombo, &QComboBox::currentIndexChanged, this, &TgraphprefForm::colorComboChange);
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

void TgraphprefForm::init() {
    // No change handler may act: every control's signals are held for the duration.
    const QList<QWidget*> controls = findChildren<QWidget*>();
    QList<bool> blocked;
    for (QWidget* c : controls)
        blocked << c->blockSignals(true);
    const grcontext* g = mygrc;
    gridCheck->setChecked(g->grid);
    axesCheck->setChecked(g->axes);
    centerAxCheck->setChecked(g->centerAx);
    logxCheck->setChecked(g->logx);
    logyCheck->setChecked(g->logy);
    xtickSpinBox->setValue(g->mintick);
    ytickSpinBox->setValue(g->mintick2);
    xlabelEdit->setText(g->xlabeltext);
    ylabelEdit->setText(g->ylabeltext);
    colorsCheck->setChecked(g->colors);
    thickCheck->setChecked(g->penwidth != 1);
    filledregionsCheck->setChecked(g->filledpoly);
    frameCheck->setChecked(g->frame);
    symbolsizeSpin->setValue(2 * g->symbolsize);
    pointCheck->setChecked(g->pointsymbols);
    rotationSpin->setValue(g->vertfontrotation);
    ellipseSpin->setValue(static_cast<int>(std::lround(g->ellipselevel)));
    if (g->bitmap) {
        widthNumberBox->setValue(g->bitmap->width());
        heightNumberBox->setValue(g->bitmap->height());
    }
    FontNamePicker1->setCurrentFont(QFont(g->font));
    // A size that the list lacks is added in its place.
    const QString size = QString::number(g->fontsize);
    if (FontSizePicker1->findText(size) < 0) {
        int at = 0;
        while (at < FontSizePicker1->count() && FontSizePicker1->itemText(at).toFloat() < g->fontsize)
            ++at;
        FontSizePicker1->insertItem(at, size);
    }
    FontSizePicker1->setCurrentText(size);
    colorminEdit->setText(formatg(g->colorscalemin, 15));
    colormaxEdit->setText(formatg(g->colorscalemax, 15));
    colorCombo->setCurrentIndex(g->colorscheme >= 0 && g->colorscheme < colorCombo->count() ? g->colorscheme : -1);
    for (qsizetype i = 0; i < controls.size(); ++i)
        controls[i]->blockSignals(blocked[i]);
}

void TgraphprefForm::showrange() {
    shownumber(xstartEdit, mygrc->xscalestart);
    shownumber(xendEdit, mygrc->xscaleend);
    shownumber(ystartEdit, mygrc->yscalestart);
    shownumber(yendEdit, mygrc->yscaleend);
}

QWidget* TgraphprefForm::paintbox() const { return qobject_cast<QWidget*>(mygrc->paintbox); }

void TgraphprefForm::redraw() {
    if (!mygrc->bitmap)
        return;
    drawgraph(mygrc);
    if (QWidget* box = paintbox())
        box->update();
}

void TgraphprefForm::colorsCheckChange() {
    mygrc->colors = colorsCheck->isChecked();
    redraw();
}

void TgraphprefForm::thickCheckChange() {
    mygrc->penwidth = thickCheck->isChecked() ? 2 : 1;
    redraw();
}

void TgraphprefForm::filledregionsCheckChange() {
    mygrc->filledpoly = filledregionsCheck->isChecked();
    redraw();
}

void TgraphprefForm::frameCheckChange() {
    mygrc->frame = frameCheck->isChecked();
    redraw();
}

void TgraphprefForm::pointCheckChange() {
    mygrc->pointsymbols = pointCheck->isChecked();
    redraw();
}

void TgraphprefForm::symbolsizeSpinChange() {
    mygrc->symbolsize = symbolsizeSpin->value() / 2;
    redraw();
}

void TgraphprefForm::rotationSpinChange() {
    mygrc->vertfontrotation = rotationSpin->value();
    redraw();
}

void TgraphprefForm::ellipseSpinChange() {
    mygrc->ellipselevel = ellipseSpin->value();
    redraw();
}

void TgraphprefForm::FontNamePicker1FontNameSelected() {
    mygrc->font = FontNamePicker1->currentFont().family();
    redraw();
}

void TgraphprefForm::FontSizePicker1FontSizeSelected() {
    bool ok = false;
    const float size = FontSizePicker1->currentText().toFloat(&ok);
    if (!ok)
        return;
    mygrc->fontsize = size;
    redraw();
}

void TgraphprefForm::xstartEditChange() {
    if (!editnumber(xstartEdit, mygrc->xscalestart))
        return;
    updatescale(mygrc);
    redraw();
}

void TgraphprefForm::xendEditChange() {
    if (!editnumber(xendEdit, mygrc->xscaleend))
        return;
    updatescale(mygrc);
    redraw();
}

void TgraphprefForm::ystartEditChange() {
    if (!editnumber(ystartEdit, mygrc->yscalestart))
        return;
    updatescale(mygrc);
    redraw();
}

void TgraphprefForm::yendEditChange() {
    if (!editnumber(yendEdit, mygrc->yscaleend))
        return;
    updatescale(mygrc);
    redraw();
}

void TgraphprefForm::equalButtonClick() {
    grcontext* g = mygrc;
    const QWidget* box = paintbox();
    if (!box)
        return;
    const double dx = g->xscaleend - g->xscalestart, dy = g->yscaleend - g->yscalestart;
    const double pw = box->width() - 120, ph = box->height() - 140;
    // The ratio of the lengths: a reversed range stays reversed.
    const double d = std::fabs(dx / dy);
    // Without a plot area or with an empty range there is no ratio to match.
    if (pw <= 0 || ph <= 0 || !(d > 0) || !std::isfinite(d))
        return;
    const double p = pw / ph;
    if (p > d) {
        const double c = (g->xscaleend + g->xscalestart) / 2, h = dx * (p / d) / 2;
        g->xscalestart = c - h;
        g->xscaleend = c + h;
    } else {
        const double c = (g->yscaleend + g->yscalestart) / 2, h = dy * (d / p) / 2;
        g->yscalestart = c - h;
        g->yscaleend = c + h;
    }
    updatescale(g);
    redraw();
}

void TgraphprefForm::axesCheckChange() {
    mygrc->axes = axesCheck->isChecked();
    redraw();
}

void TgraphprefForm::centerAxCheckChange() {
    mygrc->centerAx = centerAxCheck->isChecked();
    redraw();
}

void TgraphprefForm::gridCheckChange() {
    mygrc->grid = gridCheck->isChecked();
    redraw();
}

void TgraphprefForm::logxCheckChange() {
    mygrc->logx = logxCheck->isChecked();
    autoscale(mygrc, true, false);
    redraw();
}

void TgraphprefForm::logyCheckChange() {
    mygrc->logy = logyCheck->isChecked();
    autoscale(mygrc, true, false);
    redraw();
}

void TgraphprefForm::xtickSpinBoxChange() {
    mygrc->mintick = xtickSpinBox->value();
    redraw();
}

void TgraphprefForm::ytickSpinBoxChange() {
    mygrc->mintick2 = ytickSpinBox->value();
    redraw();
}

void TgraphprefForm::xlabelEditChange() {
    mygrc->xlabeltext = xlabelEdit->text();
    redraw();
}

void TgraphprefForm::ylabelEditChange() {
    mygrc->ylabeltext = ylabelEdit->text();
    redraw();
}

void TgraphprefForm::resizeowner(bool width, int current, int value) {
    if (owner) {
        owner->setUpdatesEnabled(false);
        if (width)
            owner->resize(static_cast<int>(std::trunc(owner->width() - current + value)), owner->height());
        else
            owner->resize(owner->width(), static_cast<int>(std::trunc(owner->height() - current + value)));
        owner->setUpdatesEnabled(true);
    }
    redraw();
}

void TgraphprefForm::widthNumberBoxChange() {
    if (QWidget* box = paintbox())
        resizeowner(true, box->width(), widthNumberBox->value());
}

void TgraphprefForm::widthNumberBoxChangeTracking() {
    if (mygrc->bitmap)
        resizeowner(true, mygrc->bitmap->width(), widthNumberBox->value());
}

void TgraphprefForm::heightNumberBoxChange() {
    if (QWidget* box = paintbox())
        resizeowner(false, box->height(), heightNumberBox->value());
}

void TgraphprefForm::heightNumberBoxChangeTracking() {
    if (mygrc->bitmap)
        resizeowner(false, mygrc->bitmap->height(), heightNumberBox->value());
}

void TgraphprefForm::colorComboChange() {
    mygrc->colorscheme = colorCombo->currentIndex();
    redraw();
}

void TgraphprefForm::colorminEditChange() {
    if (!editnumber(colorminEdit, mygrc->colorscalemin))
        return;
    redraw();
}

void TgraphprefForm::colormaxEditChange() {
    if (!editnumber(colormaxEdit, mygrc->colorscalemax))
        return;
    redraw();
}

void TgraphprefForm::expImageButtonClick() {
    const int format = ComboBox1->currentIndex();
    if (format < 0 || format > 6 || !mygrc->bitmap)
        return;
    const QString ext = QString::fromLatin1(exportextensions[format]);
    const QStringList filters{ComboBox1->currentText() + QStringLiteral(" files (*") + ext + u')',
                              QStringLiteral("All files (*)")};
    QString filename = getsavefilename(QStringLiteral("Save as"), lastexportfolder(), QString(), filters);
    if (filename.isEmpty())
        return;
    filename = changefileext(filename, ext);
    // The question is asked for the name that is written, once the extension is set.
    if (QFileInfo::exists(filename) &&
        !askyesno(QDir::toNativeSeparators(filename) + QStringLiteral(" already exists.\nDo you want to replace it?"),
                  false))
        return;
    lastexportfolder() = QFileInfo(filename).absolutePath();
    QString error;
    bool ok;
    if (format == 0)
        ok = savegraphsvg(mygrc, filename, error);
    else if (format == 1)
        ok = savegraphpdf(mygrc, filename, error);
    else
        ok = savebitmapfile(*mygrc->bitmap, filename, error);
    if (!ok)
        showerror(error);
    if (QWidget* box = paintbox())
        box->update();
}

void TgraphprefForm::basketButtonClick() {
    QString name = mygrc->name;
    if (!inputquery(QStringLiteral("Add to basket"), QStringLiteral("Name of graphic:"), name))
        return;
    mygrc->name = name;
    if (basketForm)
        basketForm->add(mygrc);
}

void TgraphprefForm::expEllipsButtonClick() {
    const QString filename = getsavefilename(QStringLiteral("Save ellipses"), lastexportfolder(), QString(),
                                             {QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*)")});
    if (filename.isEmpty())
        return;
    lastexportfolder() = QFileInfo(filename).absolutePath();
    const QByteArray bytes = ellipselines(mygrc).toUtf8();
    savefileshowingerror(filename, [&](QIODevice& file) { return file.write(bytes) == bytes.size(); });
}

void TgraphprefForm::closeButtonClick() { hide(); }

void installgraphprefform() {
    setprefformfactory(
        [](grcontext* grc, QObject* owner) -> QObject* {
            return new TgraphprefForm(grc, qobject_cast<QWidget*>(owner));
        },
        [](QObject* prefform, grcontext*) {
            if (auto* form = qobject_cast<TgraphprefForm*>(prefform))
                form->showrange();
        });
}

void showgraphprefs(grcontext* grc) {
    auto* form = grc ? qobject_cast<TgraphprefForm*>(grc->prefForm.data()) : nullptr;
    if (!form)
        return;
    form->init();
    form->show();
    form->raise();
    form->activateWindow();
}

namespace {
// Graphs made by any window of the program get their preferences window.
const bool prefforminstalled = (installgraphprefform(), true);
} // namespace
