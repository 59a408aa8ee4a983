#include "plots/view3dcontrols.h"

#include <cmath>

#include <QApplication>
#include <QClipboard>
#include <QDial>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QSlider>

#include "platform/dialogs.h"
#include "platform/view3d/view3d.h"

namespace {
const char* view3dresolution = "resolution";
}

double view3dtrackvalue(const QSlider* track) {
    const int resolution = track->property(view3dresolution).toInt();
    return resolution > 0 ? double(track->value()) / resolution : track->value();
}

void setview3dtrackvalue(QSlider* track, double value) {
    const int resolution = std::max(1, track->property(view3dresolution).toInt());
    track->setValue(static_cast<int>(std::lround(value * resolution)));
}

QString view3droundedlabel(double value) {
    // nearbyint rounds halves to even in the default rounding mode.
    return QString::number(static_cast<long long>(std::nearbyint(value)));
}

QSlider* makeview3dtrack(QWidget* parent, double min, double max, double value, int resolution, QLabel*& valuelabel,
                         const std::function<QString(double)>& text, const std::function<void()>& onchange,
                         QWidget*& line) {
    auto* track = new QSlider(Qt::Horizontal, parent);
    track->setProperty(view3dresolution, resolution);
    track->setRange(static_cast<int>(std::lround(min * resolution)), static_cast<int>(std::lround(max * resolution)));
    setview3dtrackvalue(track, value);
    line = new QWidget(parent);
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(track, 1);
    valuelabel = new QLabel(text(value), line);
    valuelabel->setMinimumWidth(28);
    h->addWidget(valuelabel);
    QLabel* label = valuelabel;
    QObject::connect(track, &QSlider::valueChanged, line, [track, label, text, onchange] {
        label->setText(text(view3dtrackvalue(track)));
        onchange();
    });
    return track;
}

QDial* makeview3ddial(QWidget* parent, int value, const std::function<void()>& onchange, QWidget*& line) {
    line = new QWidget(parent);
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
    QObject::connect(dial, &QDial::valueChanged, line, [label, onchange](int v) {
        label->setText(QString::number(v));
        onchange();
    });
    return dial;
}

void copyview3d(Tview3d* view) {
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard || !view)
        return;
    const QImage image = view->snapshot();
    if (!image.isNull())
        clipboard->setImage(image);
}

void saveview3djpg(Tview3d* view) {
    if (!view)
        return;
    QString file =
        getsavefilename(QStringLiteral("Save JPG image"), QString(), QString(), {QStringLiteral("JPG image (*.jpg)")});
    if (file.isEmpty())
        return;
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".jpg");
    if (!confirmreplace(file))
        return;
    if (!view->savesnapshot(file))
        showerror(QStringLiteral("The image could not be written to %1").arg(file));
}
