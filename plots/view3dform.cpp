#include "plots/view3dform.h"

#include <cmath>

#include <QApplication>
#include <QClipboard>
#include <QDial>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "platform/dialogs.h"
#include "platform/view3d/view3d.h"

namespace {
const char* resolutionproperty = "resolution";
}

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

double Tview3dForm::trackvalue(const QSlider* track) {
    const int resolution = track->property(resolutionproperty).toInt();
    return resolution > 0 ? double(track->value()) / resolution : track->value();
}

void Tview3dForm::settrackvalue(QSlider* track, double value) {
    const int resolution = std::max(1, track->property(resolutionproperty).toInt());
    track->setValue(static_cast<int>(std::lround(value * resolution)));
}

QString Tview3dForm::roundedlabel(double value) {
    // nearbyint rounds halves to even in the default rounding mode.
    return QString::number(static_cast<long long>(std::nearbyint(value)));
}

QSlider* Tview3dForm::addtrack(const QString& caption, double min, double max, double value, int resolution,
                               QLabel*& valuelabel, const std::function<QString(double)>& text,
                               const std::function<void()>& onchange) {
    addlabel(caption);
    auto* track = new QSlider(Qt::Horizontal, Panel2);
    track->setProperty(resolutionproperty, resolution);
    track->setRange(static_cast<int>(std::lround(min * resolution)), static_cast<int>(std::lround(max * resolution)));
    settrackvalue(track, value);
    auto* line = new QWidget(Panel2);
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(track, 1);
    valuelabel = new QLabel(text(value), line);
    valuelabel->setMinimumWidth(28);
    h->addWidget(valuelabel);
    addoption(line);
    QLabel* label = valuelabel;
    connect(track, &QSlider::valueChanged, this, [track, label, text, onchange] {
        label->setText(text(trackvalue(track)));
        onchange();
    });
    return track;
}

QDial* Tview3dForm::adddial(const QString& caption, int value, const std::function<void()>& onchange) {
    addlabel(caption);
    auto* line = new QWidget(Panel2);
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    auto* dial = new QDial(line);
    dial->setRange(-180, 180);
    dial->setWrapping(true);
    dial->setNotchesVisible(true);
    dial->setValue(value);
    dial->setFixedSize(72, 72);
    auto* label = new QLabel(QString::number(value), line);
    h->addWidget(dial);
    h->addWidget(label);
    addoption(line);
    connect(dial, &QDial::valueChanged, this, [label, onchange](int v) {
        label->setText(QString::number(v));
        onchange();
    });
    return dial;
}

void Tview3dForm::copyview() {
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard || !Viewport3D1)
        return;
    const QImage image = Viewport3D1->snapshot();
    if (!image.isNull())
        clipboard->setImage(image);
}

void Tview3dForm::savejpgButtonClick() {
    QString file =
        getsavefilename(QStringLiteral("Save JPG image"), QString(), QString(), {QStringLiteral("JPG image (*.jpg)")});
    if (file.isEmpty())
        return;
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".jpg");
    if (!Viewport3D1->savesnapshot(file))
        showerror(QStringLiteral("The image could not be written to %1").arg(file));
}
