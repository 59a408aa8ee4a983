/*
 * Sets up the plot page, the option check boxes and the number grid for spectral windows that
 * compute in a task. A derived window adds its options first and calls addnumbers after them,
 * since that closes the panel with a stretch.
 */
#include "analyses/timeseries/spectraltaskform.h"

#include <QCheckBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/timeseries/spectralpanes.h"
#include "app/plotpage.h"

TspectraltaskForm::TspectraltaskForm(QWidget* owner, const QString& caption, const QString& helppage)
    : TprogresstaskForm(owner, caption, helppage) {
    TabControl1 = new QTabWidget(this);
    const Tplotpage page = addplotpage(TabControl1);
    PaintBox1 = addgraphpane(page.graph, 419, 380);
    panel = page.panel;
}

QCheckBox* TspectraltaskForm::addredrawcheck(const QString& caption, bool checked) {
    auto* box = new QCheckBox(caption, this);
    box->setChecked(checked);
    panel->addWidget(box);
    // Connected only after setChecked: the initial state would otherwise emit toggled and call the
    // virtual columnsplot while the window is still being built.
    connect(box, &QCheckBox::toggled, this, [this] { columnsplot(); });
    redrawchecks.push_back(box);
    return box;
}

void TspectraltaskForm::addnumbers(int cols, int width) {
    panel->addStretch(1);
    TMSFMXGrid1 = addnumberstab(TabControl1, cols, width);
    settabs(TabControl1);
}

bool TspectraltaskForm::readselection(TcolumnsP& columns) {
    if (processing)
        return false;
    return readcolumns(columns, false);
}

void TspectraltaskForm::setbusy(bool busy) {
    TprogresstaskForm::setbusy(busy);
    for (QCheckBox* box : redrawchecks)
        box->setEnabled(!busy);
}
