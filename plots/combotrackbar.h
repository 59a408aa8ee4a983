// A number that can be typed or dragged: an edit box with 3 decimals above a track bar, both over
// 0 .. 100 and starting at 0. Each change of the value (from either) emits changed once.
#pragma once

#include <QWidget>

class QDoubleSpinBox;
class QSlider;

class TcomboTrackBar : public QWidget {
    Q_OBJECT
public:
    explicit TcomboTrackBar(QWidget* parent);
    double value() const;
    void setValue(double v);

    QDoubleSpinBox* edit = nullptr;
    QSlider* track = nullptr;

signals:
    void changed();
};
