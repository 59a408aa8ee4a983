/*
 * Keeps a spin box and a slider on one number: a change in either sets the other with its signals
 * blocked, so the two do not echo each other.
 */
#include "plots/combotrackbar.h"

#include <cmath>

#include <QDoubleSpinBox>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

TcomboTrackBar::TcomboTrackBar(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    edit = new QDoubleSpinBox(this);
    edit->setDecimals(3);
    edit->setRange(0, 100);
    // Typed digits take effect when the entry is finished, not at each key.
    edit->setKeyboardTracking(false);
    track = new QSlider(Qt::Horizontal, this);
    track->setRange(0, 1000); // tenths
    column->addWidget(edit);
    column->addWidget(track);
    connect(edit, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        const QSignalBlocker quiet(track);
        // Typing 12.345 puts the slider at 123; were its signal not blocked, it would write 12.3
        // back.
        track->setValue(static_cast<int>(std::lround(v * 10)));
        emit changed();
    });
    connect(track, &QSlider::valueChanged, this, [this](int v) {
        const QSignalBlocker quiet(edit);
        edit->setValue(v / 10.0);
        emit changed();
    });
}

double TcomboTrackBar::value() const { return edit->value(); }

void TcomboTrackBar::setValue(double v) { edit->setValue(v); }
