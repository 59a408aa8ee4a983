/*
 * Converts between colour texts and 32-bit ARGB values. parsecolor tells the forms apart by the
 * first character, in the order \"#\", digit, name, and leaves names to Qt's keyword table.
 * colortotext goes the other way through the list of namedcolors and falls back to hexadecimal
 * digits, a form parsecolor reads back to the same value. colorfromtext is the variant for callers
 * that need a colour whatever the text says.
 */
#include "platform/colors.h"

#include <QColor>

// argb is written only just before a return of true, so a rejected text leaves the caller's value
// as it was.
bool parsecolor(const QString& text, uint32_t& argb) {
    QString t = text.trimmed();
    // Also guards t.at(0) below, which needs at least one character.
    if (t.isEmpty())
        return false;
    if (t.startsWith(u'#')) {
        const QString hex = t.mid(1);
        // The length decides whether alpha is present, so the three-digit short form of CSS, such
        // as \"#FFF\", is rejected.
        if (hex.size() != 6 && hex.size() != 8)
            return false;
        bool ok = false;
        const uint32_t v = hex.toUInt(&ok, 16);
        if (!ok)
            return false;
        // Six digits leave the top byte zero, which would mean fully transparent, so it is set to
        // opaque: \"#FF0000\" becomes 0xFFFF0000. With eight digits the alpha is taken as written:
        // \"#80FF0000\" stays 0x80FF0000.
        argb = hex.size() == 6 ? (v | 0xFF000000u) : v;
        return true;
    }
    // No colour keyword starts with a digit, so this branch cannot hide a name. The number holds
    // alpha as well: opaque black is 4278190080, while 255 is a blue with alpha 0. Numbers above
    // 4294967295 do not fit and are rejected through ok.
    if (t.at(0).isDigit()) {
        bool ok = false;
        const uint32_t v = t.toUInt(&ok, 10);
        if (!ok)
            return false;
        argb = v;
        return true;
    }
    // No name in the colour list starts with \"cla\", so cutting the prefix cannot damage a plain
    // name; \"claRed\" becomes \"Red\".
    if (t.startsWith(QLatin1String("cla"), Qt::CaseInsensitive))
        t = t.mid(3);
    // The named colours are the SVG/CSS colour keywords.
    const QString lower = t.toLower();
    // Qt also knows \"transparent\", which is not in namedcolors; leaving it out keeps the
    // accepted names in step with that list.
    if (!QColor::isValidColorName(lower) || lower == QLatin1String("transparent"))
        return false;
    // rgba packs alpha, red, green and blue from the top byte down, the same layout as the
    // constants of the list.
    argb = QColor::fromString(lower).rgba();
    return true;
}

// Black stands both for a text that says black and for one that cannot be read; a caller that must
// tell them apart has to use parsecolor.
uint32_t colorfromtext(const QString& text) {
    uint32_t c = clBlack;
    return parsecolor(text, c) ? c : clBlack;
}

// The list is built at the first call and lives until the program ends, so the returned reference
// and the name pointers stay valid. Its order matters to colortotext, which takes the first match.
// parsecolor does not read this list, so a name added here is only readable if Qt knows it with
// the same value.
const std::vector<Tnamedcolor>& namedcolors() {
    // The SVG/CSS colour keywords, which are also what parsecolor accepts; "Black" first.
    static const std::vector<Tnamedcolor> list = {
        {"Black", 0xFF000000u},
        {"AliceBlue", 0xFFF0F8FFu},
        {"AntiqueWhite", 0xFFFAEBD7u},
        {"Aqua", 0xFF00FFFFu},
        {"Aquamarine", 0xFF7FFFD4u},
        {"Azure", 0xFFF0FFFFu},
        {"Beige", 0xFFF5F5DCu},
        {"Bisque", 0xFFFFE4C4u},
        {"BlanchedAlmond", 0xFFFFEBCDu},
        {"Blue", 0xFF0000FFu},
        {"BlueViolet", 0xFF8A2BE2u},
        {"Brown", 0xFFA52A2Au},
        {"BurlyWood", 0xFFDEB887u},
        {"CadetBlue", 0xFF5F9EA0u},
        {"Chartreuse", 0xFF7FFF00u},
        {"Chocolate", 0xFFD2691Eu},
        {"Coral", 0xFFFF7F50u},
        {"CornflowerBlue", 0xFF6495EDu},
        {"Cornsilk", 0xFFFFF8DCu},
        {"Crimson", 0xFFDC143Cu},
        {"Cyan", 0xFF00FFFFu},
        {"DarkBlue", 0xFF00008Bu},
        {"DarkCyan", 0xFF008B8Bu},
        {"DarkGoldenrod", 0xFFB8860Bu},
        {"DarkGray", 0xFFA9A9A9u},
        {"DarkGreen", 0xFF006400u},
        {"DarkGrey", 0xFFA9A9A9u},
        {"DarkKhaki", 0xFFBDB76Bu},
        {"DarkMagenta", 0xFF8B008Bu},
        {"DarkOliveGreen", 0xFF556B2Fu},
        {"DarkOrange", 0xFFFF8C00u},
        {"DarkOrchid", 0xFF9932CCu},
        {"DarkRed", 0xFF8B0000u},
        {"DarkSalmon", 0xFFE9967Au},
        {"DarkSeaGreen", 0xFF8FBC8Fu},
        {"DarkSlateBlue", 0xFF483D8Bu},
        {"DarkSlateGray", 0xFF2F4F4Fu},
        {"DarkSlateGrey", 0xFF2F4F4Fu},
        {"DarkTurquoise", 0xFF00CED1u},
        {"DarkViolet", 0xFF9400D3u},
        {"DeepPink", 0xFFFF1493u},
        {"DeepSkyBlue", 0xFF00BFFFu},
        {"DimGray", 0xFF696969u},
        {"DimGrey", 0xFF696969u},
        {"DodgerBlue", 0xFF1E90FFu},
        {"FireBrick", 0xFFB22222u},
        {"FloralWhite", 0xFFFFFAF0u},
        {"ForestGreen", 0xFF228B22u},
        {"Fuchsia", 0xFFFF00FFu},
        {"Gainsboro", 0xFFDCDCDCu},
        {"GhostWhite", 0xFFF8F8FFu},
        {"Gold", 0xFFFFD700u},
        {"Goldenrod", 0xFFDAA520u},
        {"Gray", 0xFF808080u},
        {"Green", 0xFF008000u},
        {"GreenYellow", 0xFFADFF2Fu},
        {"Grey", 0xFF808080u},
        {"Honeydew", 0xFFF0FFF0u},
        {"HotPink", 0xFFFF69B4u},
        {"IndianRed", 0xFFCD5C5Cu},
        {"Indigo", 0xFF4B0082u},
        {"Ivory", 0xFFFFFFF0u},
        {"Khaki", 0xFFF0E68Cu},
        {"Lavender", 0xFFE6E6FAu},
        {"LavenderBlush", 0xFFFFF0F5u},
        {"LawnGreen", 0xFF7CFC00u},
        {"LemonChiffon", 0xFFFFFACDu},
        {"LightBlue", 0xFFADD8E6u},
        {"LightCoral", 0xFFF08080u},
        {"LightCyan", 0xFFE0FFFFu},
        {"LightGoldenrodYellow", 0xFFFAFAD2u},
        {"LightGray", 0xFFD3D3D3u},
        {"LightGreen", 0xFF90EE90u},
        {"LightGrey", 0xFFD3D3D3u},
        {"LightPink", 0xFFFFB6C1u},
        {"LightSalmon", 0xFFFFA07Au},
        {"LightSeaGreen", 0xFF20B2AAu},
        {"LightSkyBlue", 0xFF87CEFAu},
        {"LightSlateGray", 0xFF778899u},
        {"LightSlateGrey", 0xFF778899u},
        {"LightSteelBlue", 0xFFB0C4DEu},
        {"LightYellow", 0xFFFFFFE0u},
        {"Lime", 0xFF00FF00u},
        {"LimeGreen", 0xFF32CD32u},
        {"Linen", 0xFFFAF0E6u},
        {"Magenta", 0xFFFF00FFu},
        {"Maroon", 0xFF800000u},
        {"MediumAquamarine", 0xFF66CDAAu},
        {"MediumBlue", 0xFF0000CDu},
        {"MediumOrchid", 0xFFBA55D3u},
        {"MediumPurple", 0xFF9370DBu},
        {"MediumSeaGreen", 0xFF3CB371u},
        {"MediumSlateBlue", 0xFF7B68EEu},
        {"MediumSpringGreen", 0xFF00FA9Au},
        {"MediumTurquoise", 0xFF48D1CCu},
        {"MediumVioletRed", 0xFFC71585u},
        {"MidnightBlue", 0xFF191970u},
        {"MintCream", 0xFFF5FFFAu},
        {"MistyRose", 0xFFFFE4E1u},
        {"Moccasin", 0xFFFFE4B5u},
        {"NavajoWhite", 0xFFFFDEADu},
        {"Navy", 0xFF000080u},
        {"OldLace", 0xFFFDF5E6u},
        {"Olive", 0xFF808000u},
        {"OliveDrab", 0xFF6B8E23u},
        {"Orange", 0xFFFFA500u},
        {"OrangeRed", 0xFFFF4500u},
        {"Orchid", 0xFFDA70D6u},
        {"PaleGoldenrod", 0xFFEEE8AAu},
        {"PaleGreen", 0xFF98FB98u},
        {"PaleTurquoise", 0xFFAFEEEEu},
        {"PaleVioletRed", 0xFFDB7093u},
        {"PapayaWhip", 0xFFFFEFD5u},
        {"PeachPuff", 0xFFFFDAB9u},
        {"Peru", 0xFFCD853Fu},
        {"Pink", 0xFFFFC0CBu},
        {"Plum", 0xFFDDA0DDu},
        {"PowderBlue", 0xFFB0E0E6u},
        {"Purple", 0xFF800080u},
        {"Red", 0xFFFF0000u},
        {"RosyBrown", 0xFFBC8F8Fu},
        {"RoyalBlue", 0xFF4169E1u},
        {"SaddleBrown", 0xFF8B4513u},
        {"Salmon", 0xFFFA8072u},
        {"SandyBrown", 0xFFF4A460u},
        {"SeaGreen", 0xFF2E8B57u},
        {"Seashell", 0xFFFFF5EEu},
        {"Sienna", 0xFFA0522Du},
        {"Silver", 0xFFC0C0C0u},
        {"SkyBlue", 0xFF87CEEBu},
        {"SlateBlue", 0xFF6A5ACDu},
        {"SlateGray", 0xFF708090u},
        {"SlateGrey", 0xFF708090u},
        {"Snow", 0xFFFFFAFAu},
        {"SpringGreen", 0xFF00FF7Fu},
        {"SteelBlue", 0xFF4682B4u},
        {"Tan", 0xFFD2B48Cu},
        {"Teal", 0xFF008080u},
        {"Thistle", 0xFFD8BFD8u},
        {"Tomato", 0xFFFF6347u},
        {"Turquoise", 0xFF40E0D0u},
        {"Violet", 0xFFEE82EEu},
        {"Wheat", 0xFFF5DEB3u},
        {"White", 0xFFFFFFFFu},
        {"WhiteSmoke", 0xFFF5F5F5u},
        {"Yellow", 0xFFFFFF00u},
        {"YellowGreen", 0xFF9ACD32u},
    };
    return list;
}

// The comparison covers alpha too: 0xFFFF0000 gives \"Red\", but the half-transparent 0x80FF0000
// has no name and gives \"#80FF0000\".
QString colortotext(uint32_t argb) {
    // Among equal colours the first name of the list wins ("Aqua" before "Cyan", "Gray" before "Grey").
    for (const Tnamedcolor& c : namedcolors())
        if (c.argb == argb)
            return QString::fromLatin1(c.name);
    // Zero padding to eight digits keeps the alpha byte visible: 0x000000FF becomes \"#000000FF\".
    // Without it the text would be \"#FF\", which parsecolor rejects for its length.
    return QStringLiteral("#%1").arg(argb, 8, 16, QLatin1Char('0')).toUpper();
}
