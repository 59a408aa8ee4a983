#include "analyses/diversity/divform.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>

#include "platform/numberformat.h"

TdivForm::TdivForm(QWidget* owner, const QString& caption, const QString& helppage)
    : TanalysisForm(owner, caption, helppage) {
    TMSFMXProgressBar1 = addprogressbar();
    busycontrols = {closeButton};
}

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
