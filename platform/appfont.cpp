/*
 * Picks the interface font by asking the font database, and sets it application-wide.
 */
#include "platform/appfont.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

QFont interfacefont() {
    QFont font;
    if (QFontDatabase::hasFamily(QStringLiteral("Liberation Sans")))
        font.setFamily(QStringLiteral("Liberation Sans"));
    else
        font.setStyleHint(QFont::SansSerif);
    // The size applies to both the named family and the substitute.
    font.setPointSize(8);
    return font;
}

void installinterfacefont() { QApplication::setFont(interfacefont()); }
