/*
 * Writes each change of a control straight into the graph's grcontext and draws the graph again,
 * so the window has no apply or cancel step. Data goes the other way in init, which fills the
 * controls with their signals held, and in showrange, which refreshes the four range edits. A
 * change of range passes through updatescale before the drawing, and updatescale leads back to
 * showrange, so the edits must not answer that refresh. The windows come from a factory registered
 * at program start, and showgraphprefs finds a graph's own one through prefForm.
 */
#include "graphics/windows/graphprefUnit.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include "graphics/graphmodel.h"
#include "graphics/graphrender.h"
#include "graphics/graphscale.h"
#include "platform/numberformat.h"

namespace {

// The numeric edit rule: a text that starts or ends with a separator is unfinished; otherwise it
// counts when it reads as a number under the user's decimal separator (no grouping, nothing
// infinite or undefined).
bool editnumber(const QLineEdit* edit, double& value) {
    const QString t = edit->text();
    if (t.isEmpty())
        return false;
    auto separator = [](QChar c) { return c == u',' || c == u'.'; };
    // On the way to "0.05" the text "0." ends with a separator and is turned away here, so value
    // keeps its last number. ".5" is turned away as well and counts only once a digit stands
    // before the separator.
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
    // Unblocked, setText would emit textChanged, and the handler would write the text, rounded to
    // 15 digits, back into the graph and call updatescale again from within.
    const QSignalBlocker blocker(edit);
    edit->setText(formatg(value, 15));
}

} // namespace

TgraphprefForm::TgraphprefForm(grcontext* grc, QWidget* ownerwindow)
    : QWidget(ownerwindow, Qt::Window), mygrc(grc), owner(ownerwindow) {
    setWindowTitle(QStringLiteral("Graph preferences"));
    // The controls must exist before they are connected, and the starting values that
    // buildcontrols gives them are set while no handler can carry them into the graph.
    buildcontrols();
    connecthandlers();
    resize(435, 495);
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
    // The control shows twice the stored size, 1.5 as 3.0, and symbolsizeSpinChange halves it
    // again.
    symbolsizeSpin->setValue(2 * g->symbolsize);
    pointCheck->setChecked(g->pointsymbols);
    rotationSpin->setValue(g->vertfontrotation);
    // A level of 97.5 shows as 98, but the graph keeps 97.5 until the spin box itself is changed.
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
        // Finds the first entry not smaller than the size, so that 13 goes between 12 and 14 and
        // the list stays in rising order.
        while (at < FontSizePicker1->count() && FontSizePicker1->itemText(at).toFloat() < g->fontsize)
            ++at;
        FontSizePicker1->insertItem(at, size);
    }
    // The list is not editable, so setCurrentText selects only a text that is already in it; the
    // insertion has to come first.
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
    // editnumber writes directly into the graph's field, and updatescale brings showrange, which
    // leaves this edit alone because its text already reads as the new number.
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
    // The plot area is reckoned as the box less 120 pixels across and 140 down: a box of 620 by
    // 540 gives 500 by 400.
    const double pw = box->width() - 120, ph = box->height() - 140;
    // The ratio of the lengths: a reversed range stays reversed.
    const double d = std::fabs(dx / dy);
    // Without a plot area or with an empty range there is no ratio to match.
    if (pw <= 0 || ph <= 0 || !(d > 0) || !std::isfinite(d))
        return;
    const double p = pw / ph;
    if (p > d) {
        // The x range is too short for the plot's shape and is widened about its centre. With 500
        // by 400 pixels and both ranges 0 to 10, p is 1.25 and d is 1, h is 6.25 and x becomes
        // -1.25 to 11.25: 12.5/500 equals 10/400.
        const double c = (g->xscaleend + g->xscalestart) / 2, h = dx * (p / d) / 2;
        g->xscalestart = c - h;
        g->xscaleend = c + h;
    } else {
        // Otherwise y grows, so neither case cuts off a part of the graph. With x 0 to 20 and y 0
        // to 10, d is 2, h is 8 and y becomes -3 to 13: 20/500 equals 16/400.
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
    // A linear range may reach 0 or below, where there is no logarithm, so autoscale has to come
    // before the drawing.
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

// The space around the graph is kept: an owner 700 wide with a graph 500 wide becomes 800 for a
// value of 600. If value equals current, the owner keeps its size.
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
    // The graph may have been changed elsewhere since the window was last shown. The range edits
    // are not filled here, as showrange looks after them.
    form->init();
    form->show();
    form->raise();
    form->activateWindow();
}

namespace {
// Graphs made by any window of the program get their preferences window.
const bool prefforminstalled = (installgraphprefform(), true);
} // namespace
