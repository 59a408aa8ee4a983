/*
 * Keeps one program-wide table of window classes by name; registering a name again replaces its
 * earlier entry.
 */
#include "app/formregistry.h"

#include <QHash>

namespace {
QHash<QString, Tformclass>& registry() {
    // Created on first use, so classes can register during static initialisation in any order.
    static QHash<QString, Tformclass> classes;
    return classes;
}
} // namespace

void registerformclass(const Tformclass& formclass) { registry().insert(formclass.name(), formclass); }

const Tformclass* findformclass(const QString& classname) {
    const auto it = registry().constFind(classname);
    return it == registry().constEnd() ? nullptr : &it.value();
}
