/*
 * Builds the window shared by the two-column circular analyses and checks their selection. Derived
 * classes supply compute, which the check box calls through the virtual method.
 */
#include "analyses/spatial/circpairform.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/dialogs.h"
#include "platform/resulttext.h"

TcircpairForm::TcircpairForm(QWidget* owner, const QString& caption, const QString& helppage)
    : TanalysisForm(owner, caption, helppage) {
    auto* box = new QWidget(this);
    auto* lay = new QVBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    resulttext = new TresultText(box);
    lay->addWidget(resulttext, 1);
    auto* panel2 = new QHBoxLayout;
    orientationsCheck = new QCheckBox(QStringLiteral("Axial (orientations)"), box);
    panel2->addWidget(orientationsCheck);
    panel2->addStretch(1);
    lay->addLayout(panel2);
    setpanes(box, nullptr);
    connect(orientationsCheck, &QCheckBox::toggled, this, [this] {
        // columns is null until a derived window has accepted a selection, so an earlier toggle
        // has no data to compute from.
        if (columns)
            compute();
    });
    resize(450, 320);
}

bool TcircpairForm::readtwocolumns(TcolumnsP& taken) {
    if (!readcolumns(taken, false))
        return false;
    if (taken->numcolumns != 2) {
        // The message is shown here, so callers just return on false.
        showerror(QStringLiteral("Two columns must be selected"));
        return false;
    }
    return true;
}
