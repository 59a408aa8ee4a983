// The controls of the 3D views, shared by the 3D plot windows and the 3D deformation tabs: track
// bars whose values may be fractional, with a value label beside them; the azimuth dial showing
// its value; Copy and "Save JPG image" of a view's picture.
#pragma once

#include <functional>

#include <QString>

class QDial;
class QLabel;
class QSlider;
class QWidget;
class Tview3d;

// A track bar's value (its steps are 1 / resolution wide).
double view3dtrackvalue(const QSlider* track);
void setview3dtrackvalue(QSlider* track, double value);
// An integer label of a value, halves rounded to even.
QString view3droundedlabel(double value);

// A track bar from min to max in steps of 1 / resolution with its value label (made by text from
// the value) beside it, in a line widget made in parent; onchange runs after the label is updated.
QSlider* makeview3dtrack(QWidget* parent, double min, double max, double value, int resolution, QLabel*& valuelabel,
                         const std::function<QString(double)>& text, const std::function<void()>& onchange,
                         QWidget*& line);
// The azimuth dial from -180 to 180 degrees with its value label, in a line widget made in parent.
QDial* makeview3ddial(QWidget* parent, int value, const std::function<void()>& onchange, QWidget*& line);

// Copy: the view's picture on the clipboard (nothing without a clipboard or a picture).
void copyview3d(Tview3d* view);
// "Save JPG image": the view's picture to a file chosen in the save dialog.
void saveview3djpg(Tview3d* view);
