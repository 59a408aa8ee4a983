/*
 * Wraps a long resampling run so that the window stays responsive but cannot be operated in a
 * conflicting way. A run calls beginbusy, then progress repeatedly, then endbusy, all working on
 * the one list of controls.
 */
#include "analyses/diversity/divform.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/numberformat.h"
#include "platform/resultgrid.h"

TdivForm::TdivForm(QWidget* owner, const QString& caption, const QString& helppage)
    : TanalysisForm(owner, caption, helppage) {
    TMSFMXProgressBar1 = addprogressbar();
    busycontrols = {closeButton};
}

// Replaces the list instead of extending it, so one call must name all controls. It should not
// happen during a run, as endbusy enables what the list holds at that moment.
void TdivForm::setbusycontrols(std::initializer_list<QWidget*> controls) {
    busycontrols = {closeButton};
    busycontrols.insert(busycontrols.end(), controls.begin(), controls.end());
}

void TdivForm::beginbusy() {
    for (QWidget* w : busycontrols)
        w->setEnabled(false);
    TMSFMXProgressBar1->setValue(0);
    TMSFMXProgressBar1->show();
    beginprocessing();
}

void TdivForm::progress(int percent) {
    TMSFMXProgressBar1->setValue(std::clamp(percent, 0, 100));
    // Pending events run in the middle of the computation, which is why beginbusy disables the
    // controls first.
    QApplication::processEvents();
}

void TdivForm::endbusy() {
    for (QWidget* w : busycontrols)
        w->setEnabled(true);
    TMSFMXProgressBar1->hide();
    endprocessing();
}

QString divformat(double v, int digits) {
    if (!std::isfinite(v))
        return QStringLiteral("NA");
    return formatg(v, digits, 2);
}

TresultGrid* divsigmapage(QTabWidget* tabs, QComboBox*& gridCombo) {
    auto* numbers = new QWidget(tabs);
    auto* layout = new QVBoxLayout(numbers);
    gridCombo = new QComboBox(numbers);
    gridCombo->addItems({QStringLiteral("One-sigma"), QStringLiteral("Two-sigma"), QStringLiteral("None")});
    layout->addWidget(gridCombo, 0, Qt::AlignLeft);
    auto* grid = new TresultGrid(numbers);
    grid->verticalHeader()->setDefaultSectionSize(20);
    layout->addWidget(grid, 1);
    tabs->addTab(numbers, QStringLiteral("Numbers"));
    return grid;
}
