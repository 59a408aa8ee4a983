/*
 * Keeps one process-wide list of open windows, from which showform reuses a window or to which it
 * adds a new one; destruction takes a window off again.
 */
#include "platform/forms.h"

#include <QMetaObject>
#include <QObject>
#include <QWidget>

namespace {
QList<QWidget*>& formlist() {
    static QList<QWidget*> list;
    return list;
}
} // namespace

QString Tformclass::name() const { return metaobject ? QString::fromLatin1(metaobject->className()) : QString(); }

QList<QWidget*> openforms() { return formlist(); }

void registerform(QWidget* form) {
    if (!form || formlist().contains(form))
        return;
    formlist().append(form);
    // By now the widget part is already destroyed, so the pointer is only compared, not used.
    QObject::connect(form, &QObject::destroyed, [form] { formlist().removeAll(form); });
}

QWidget* showform(const Tformclass& formclass, QWidget* owner) {
    QWidget* found = nullptr;
    // No break, so the latest match wins; windows of derived classes match too.
    for (QWidget* w : formlist())
        if (w->metaObject()->inherits(formclass.metaobject))
            found = w;
    if (!found) {
        found = formclass.create(owner);
        registerform(found);
    }
    found->raise();
    if (found->isVisible())
        found->activateWindow();
    return found;
}
