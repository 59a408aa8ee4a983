// The analysis window classes the program has, by class name. Each window library registers its
// classes at start-up; a menu item whose class is not registered is shown disabled.
#pragma once

#include <QString>

#include "platform/forms.h"

void registerformclass(const Tformclass& formclass);
// Registers T under its class name.
template <typename T> void registerformclass() { registerformclass(formclassof<T>()); }
// The registered class of that name, or nullptr.
const Tformclass* findformclass(const QString& classname);
