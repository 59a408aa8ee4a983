// The button row of the small tool windows: an action button ("computeButton") and "Close"
// ("closeButton", which closes the window), right-aligned.
#pragma once

class QHBoxLayout;
class QPushButton;
class QString;
class QWidget;

// Makes both buttons and gives the row; the window connects the action button and places the row.
QHBoxLayout* addactionbuttons(QWidget* owner, const QString& action, QPushButton*& actionButton,
                              QPushButton*& closeButton);
