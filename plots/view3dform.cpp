#include "plots/view3dform.h"

#include <QDial>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "platform/view3d/view3d.h"
#include "plots/view3dcontrols.h"

Tview3dForm::Tview3dForm(QWidget* owner, const QString& caption) : TplotForm(owner, caption) {
    disconnect(copyButton, &QPushButton::clicked, nullptr, nullptr);
    connect(copyButton, &QPushButton::clicked, this, [this] { copyview(); });
}

void Tview3dForm::buildview(T3dscene* scene) {
    auto* row = static_cast<QHBoxLayout*>(Layout1->layout());
    Viewport3D1 = new Tview3d(Layout1);
    Viewport3D1->setscene(scene);
    row->addWidget(Viewport3D1, 1);
    buildpanel(row, 152);
}

double Tview3dForm::trackvalue(const QSlider* track) { return view3dtrackvalue(track); }

void Tview3dForm::settrackvalue(QSlider* track, double value) { setview3dtrackvalue(track, value); }

QString Tview3dForm::roundedlabel(double value) { return view3droundedlabel(value); }

QSlider* Tview3dForm::addtrack(const QString& caption, double min, double max, double value, int resolution,
                               QLabel*& valuelabel, const std::function<QString(double)>& text,
                               const std::function<void()>& onchange) {
    addlabel(caption);
    QWidget* line = nullptr;
    QSlider* track = makeview3dtrack(Panel2, min, max, value, resolution, valuelabel, text, onchange, line);
    addoption(line);
    return track;
}

QDial* Tview3dForm::adddial(const QString& caption, int value, const std::function<void()>& onchange) {
    addlabel(caption);
    QWidget* line = nullptr;
    QDial* dial = makeview3ddial(Panel2, value, onchange, line);
    addoption(line);
    return dial;
}

void Tview3dForm::copyview() { copyview3d(Viewport3D1); }

void Tview3dForm::savejpgButtonClick() { saveview3djpg(Viewport3D1); }
