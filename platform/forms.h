// Window classes and the single window of each: showform finds the open window of a class or
// creates one, and brings it to the front.
#pragma once

#include <functional>

#include <QList>
#include <QString>

class QWidget;
struct QMetaObject;

// A window class: its meta-object (for "is an instance of"), how to create one with an owner, and
// how to run its entry point.
struct Tformclass {
    const QMetaObject* metaobject = nullptr;
    std::function<QWidget*(QWidget* owner)> create;
    std::function<void(QWidget* form)> execute;
    QString name() const;
};

// The window class T (a QWidget with a constructor taking the owner and a method execute()).
template <typename T> Tformclass formclassof() {
    return Tformclass{&T::staticMetaObject, [](QWidget* owner) -> QWidget* { return new T(owner); },
                      [](QWidget* form) { static_cast<T*>(form)->execute(); }};
}

// The open windows in the order they were created (a window leaves the list when destroyed).
QList<QWidget*> openforms();
// Adds a window to the list of open windows (showform does this for the windows it creates).
void registerform(QWidget* form);

// The last open window of formclass in creation order, or a new one owned by owner; brought to the
// front but not shown.
QWidget* showform(const Tformclass& formclass, QWidget* owner);
