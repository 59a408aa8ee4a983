// The frame of the 3D plot windows: a 3D view (platform/view3d) beside the option panel (Panel2,
// 152 wide), the button row (Close, Copy, Print), Copy and "Save JPG image" by grabbing the view,
// Print of the whole window content (Layout1). The view controls are track bars whose values may
// be fractional and an azimuth dial showing its value; labels of rounded values round halves to
// even.
#pragma once

#include <functional>

#include "app/plotform.h"

class QDial;
class QSlider;
class Tview3d;
struct T3dscene;

class Tview3dForm : public TplotForm {
    Q_OBJECT
public:
    Tview3dForm(QWidget* owner, const QString& caption);

    // The 3D windows redraw through their own handlers, not through the graph protocol.
    void columnsplot() override {}

    Tview3d* Viewport3D1 = nullptr;
    QPushButton* savejpgButton = nullptr;

    // Copy: the view's picture on the clipboard (nothing without a clipboard).
    void copyview();
    // "Save JPG image": the view's picture to a file chosen in the save dialog.
    void savejpgButtonClick();

    // A track bar's value (its steps are 1 / resolution wide).
    static double trackvalue(const QSlider* track);
    static void settrackvalue(QSlider* track, double value);
    // An integer label of a value, halves rounded to even.
    static QString roundedlabel(double value);

protected:
    // The view beside the option panel, showing scene.
    void buildview(T3dscene* scene);
    // A labelled track bar from min to max, in steps of 1 / resolution; its value label (made by
    // text from the value) below the caption; onchange runs after the label is updated.
    QSlider* addtrack(const QString& caption, double min, double max, double value, int resolution, QLabel*& valuelabel,
                      const std::function<QString(double)>& text, const std::function<void()>& onchange);
    // The azimuth dial from -180 to 180 degrees, showing its value.
    QDial* adddial(const QString& caption, int value, const std::function<void()>& onchange);
};
