#include "platform/colors.h"

#include <QColor>

bool parsecolor(const QString& text, uint32_t& argb) {
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    if (t.startsWith(u'#')) {
        const QString hex = t.mid(1);
        if (hex.size() != 6 && hex.size() != 8)
            return false;
        bool ok = false;
        const uint32_t v = hex.toUInt(&ok, 16);
        if (!ok)
            return false;
        argb = hex.size() == 6 ? (v | 0xFF000000u) : v;
        return true;
    }
    if (t.at(0).isDigit()) {
        bool ok = false;
        const uint32_t v = t.toUInt(&ok, 10);
        if (!ok)
            return false;
        argb = v;
        return true;
    }
    if (t.startsWith(QLatin1String("cla"), Qt::CaseInsensitive))
        t = t.mid(3);
    // The named colours are the SVG/CSS colour keywords.
    const QString lower = t.toLower();
    if (!QColor::isValidColorName(lower) || lower == QLatin1String("transparent"))
        return false;
    argb = QColor::fromString(lower).rgba();
    return true;
}

uint32_t colorfromtext(const QString& text) {
    uint32_t c = clBlack;
    return parsecolor(text, c) ? c : clBlack;
}
