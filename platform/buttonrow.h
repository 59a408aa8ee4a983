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

// The button row of the transform windows: the action button ("computeButton"), "Close"
// ("closeButton", which closes the window) and "Help" ("helpButton"), left to right without a
// stretch; the window connects the action and Help buttons and places the row.
QHBoxLayout* addactionhelpbuttons(QWidget* owner, const QString& action, QPushButton*& actionButton,
                                  QPushButton*& closeButton, QPushButton*& helpButton);
